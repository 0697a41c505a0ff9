#pragma once
// The toast's panel: one canvas above every screen, kept for the life of the app.
#include "engine/core/Component.h"
#include <string_view>

namespace td {
class UiGroup;
class UiText;
class UiRect;
class Engine;
} // namespace td

class ToastView : public td::Component {
public:
    static ToastView* Create(td::Engine& engine);
    void Begin(std::string_view text);
    void Update() override;
    void OnDestroy() override;
    bool Busy() const { return busy_; }

    td::UiGroup* group = nullptr;
    td::UiText* label = nullptr;
    td::UiRect* panel = nullptr;

private:
    float t_ = 0;
    bool busy_ = false;
};
