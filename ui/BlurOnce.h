#pragma once
// The blur backdrop's picture: when the backdrop appears it waits a moment (so
// the popup's first frame is not in the capture), renders the game cameras
// once into a half-resolution target, blurs it, shows it as a still picture
// and switches the game cameras off, so an open popup costs no world drawing.
// When the backdrop goes away the cameras come back on.
#include "engine/core/Component.h"
#include "engine/render/Texture.h"
#include <vector>

namespace td {
class Camera;
class UiImage;
} // namespace td

namespace CorvidGames::Popup {

// How the capture is blurred: a box blur repeated (three passes look Gaussian).
struct BlurMaterial {
    int radius = 5; // half-resolution pixels
    int passes = 3;
};

class BlurOnce : public td::Component {
public:
    // Scene settings.
    std::vector<td::Camera*> cameraList;
    td::UiImage* image = nullptr;
    BlurMaterial material;
    float waitTime = 0.1f; // game time before the capture

    // The last capture (null before the first one or without a render device).
    const td::TexturePtr& Capture() const { return capture_; }
    int CaptureCount() const { return captures_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    td::Routine CaptureRoutine();
    void TakeCapture();

    td::TexturePtr capture_;
    int captures_ = 0;
};

} // namespace CorvidGames::Popup
