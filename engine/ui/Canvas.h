#pragma once
// The root of a UI tree drawn over the game picture. Its contents are laid out
// in reference units (1080 x 1920 portrait by default) scaled to the screen, so
// a panel keeps its proportions on every phone. Canvases draw after the world
// cameras in increasing sort order (ties: creation order); inside a canvas,
// parents draw before children and siblings in sibling order.
//
// A canvas under another canvas is part of its parent's tree and has no order
// of its own.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include <cstdint>
#include <vector>

namespace td {

class Canvas : public Component {
public:
    enum class ScaleMode : std::uint8_t {
        // The reference rectangle always fits inside the screen: on tall phones the
        // canvas grows taller, on tablets wider. Nothing designed for the reference is cut off.
        Expand,
        // Blend (in log space) between matching the width (0) and the height (1).
        MatchWidthOrHeight,
        // One reference unit is one screen pixel.
        ConstantPixelSize,
    };

    Canvas();
    ~Canvas() override;

    Vec2 ReferenceResolution() const { return reference_; }
    // The setters move the engine's layout stamp when they change a value.
    void SetReferenceResolution(Vec2 r) { Set(reference_, r); }
    ScaleMode GetScaleMode() const { return mode_; }
    void SetScaleMode(ScaleMode m) { Set(mode_, m); }
    float MatchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float m) { Set(match_, m); }
    int SortOrder() const { return sortOrder_; }
    void SetSortOrder(int order) { Set(sortOrder_, order); }

    // True when no ancestor carries a canvas.
    bool IsRoot() const;
    // Screen pixels per canvas unit, as of the last update.
    float ScaleFactor() const { return scale_; }
    // The canvas's size in its own units.
    Vec2 Size() const { return size_; }
    Vec2 ScreenSize() const { return screen_; }
    // Canvas units (origin at the centre) to screen pixels (origin bottom-left).
    Affine2D CanvasToScreen() const;

    // Fits the canvas to a screen of the given pixel size; the UI system calls it before each layout pass.
    void UpdateScale(Vec2 screenSize);
    static float ScaleFor(Vec2 screen, Vec2 reference, ScaleMode mode, float match);

    std::uint32_t Sequence() const { return seq_; }
    // Every enabled canvas of every engine.
    static const std::vector<Canvas*>& Enabled();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    template <class T> void Set(T& field, T v) {
        if (field == v) return;
        field = v;
        NoteChange();
    }
    void NoteChange() const;
    void Unregister();

    Vec2 reference_{1080, 1920};
    ScaleMode mode_ = ScaleMode::Expand;
    float match_ = 0;
    int sortOrder_ = 0;
    float scale_ = 0.5f;
    Vec2 size_{1080, 1920};
    Vec2 screen_{540, 960};
    std::uint32_t seq_;
    int slot_ = -1;
};

} // namespace td
