/*
 * Replaces the live world behind a popup with one blurred still. OnEnable starts a routine that
 * waits and then calls TakeCapture, which draws the listed cameras into an offscreen target, blurs
 * the pixels on the CPU, hands them to the image and disables the cameras. OnDisable enables the
 * same cameras again, so cameraList has to stay the same while the popup is open.
 */
#include "ui/BlurOnce.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiImage.h"
#include <algorithm>

namespace CorvidGames::Popup {

void BlurOnce::OnEnable() {
    StartRoutine(CaptureRoutine());
}

void BlurOnce::OnDisable() {
    for (td::Camera* cam : cameraList)
        if (cam && !cam->IsDestroyed()) cam->SetEnabled(true);
}

td::Routine BlurOnce::CaptureRoutine() {
    // Hidden during the wait, so that the backdrop does not show an old or empty picture.
    if (image) image->SetEnabled(false);
    co_await td::Wait(waitTime);
    co_await td::EndOfFrame{};
    TakeCapture();
}

void BlurOnce::TakeCapture() {
    const int w = static_cast<int>(td::Screen::Width() * 0.5f);
    const int h = static_cast<int>(td::Screen::Height() * 0.5f);
    // Lower depths are drawn first, so higher ones land on top as on screen; a null entry sorts as
    // depth 0.
    std::sort(cameraList.begin(), cameraList.end(), [](const td::Camera* a, const td::Camera* b) {
        return (a ? a->Depth() : 0) < (b ? b->Depth() : 0);
    });

    td::RenderSystem* render = td::Engine::Current().GetSystem<td::RenderSystem>();
    td::RenderDevice* device = render ? render->Device() : nullptr;
    if (device && w > 0 && h > 0) {
        td::TexturePtr target = device->CreateRenderTarget(w, h, "popup blur");
        if (target) {
            device->SetTarget(target.get());
            device->Clear(td::Color::Black());
            for (td::Camera* cam : cameraList) {
                if (!cam || cam->IsDestroyed() || !cam->IsActiveAndEnabled()) continue;
                // Each camera's own target is put back right after its one render.
                td::TexturePtr keep = cam->TargetTexture();
                cam->SetTargetTexture(target);
                render->RenderCamera(*cam);
                cam->SetTargetTexture(keep);
            }
            td::Image pixels;
            if (device->ReadPixels(pixels, target.get())) {
                // The blur pass, on the CPU: the device has no shaders.
                pixels.BoxBlur(material.radius, material.passes);
                // An opaque picture: the capture replaces the world.
                std::uint32_t* px = pixels.Data();
                // Only the top byte, the alpha, is forced to 255: 0x40112233 becomes 0xff112233.
                for (int i = 0, n = pixels.Width() * pixels.Height(); i < n; ++i)
                    px[i] |= 0xff000000u;
                capture_ = td::Texture::FromImage(std::move(pixels), "popup blur still");
                ++captures_;
            } else {
                td::Log::Warning("Popup blur: could not read the capture back");
            }
            // Runs whether or not the read-back worked, so later drawing does not go on into the
            // offscreen target.
            device->SetTarget(nullptr);
        }
    }
    if (image) {
        // If this capture failed, the picture of an earlier one is shown again.
        if (capture_) image->SetSprite(td::Sprite::Make(capture_));
        image->SetEnabled(true);
    }
    for (td::Camera* cam : cameraList)
        if (cam && !cam->IsDestroyed()) {
            cam->SetTargetTexture(nullptr);
            cam->SetEnabled(false);
        }
}

} // namespace CorvidGames::Popup
