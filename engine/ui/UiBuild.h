#pragma once
// Shorthands for code that builds UI trees (scenes, popups, tests): each makes
// a child object with its rectangle and the component asked for.
#include "engine/core/Engine.h"
#include "engine/render/Fonts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSelectable.h"
#include "engine/ui/UiText.h"
#include <string_view>

namespace td {

class UiBuild {
public:
    // A root canvas of the given reference size.
    static Canvas* NewCanvas(Engine& engine, std::string_view name, int sortOrder = 0,
                             Vec2 reference = {1080, 1920}, SceneObject* parent = nullptr);
    // A child with a rectangle; by default centred with the given size.
    static UiRect* NewRect(SceneObject* parent, std::string_view name, Vec2 size = {100, 100});
    // A child filling its parent, with margins.
    static UiRect* NewStretched(SceneObject* parent, std::string_view name, float left = 0, float bottom = 0,
                                float right = 0, float top = 0);
    static UiImage* NewImage(SceneObject* parent, std::string_view name, Color color, Vec2 size = {100, 100},
                             float cornerRadius = 0);
    // `text` is shown as it is, or, when it is the id of a text of the language tables
    // ("menu.play"), as that text in the current language (following later changes).
    static UiText* NewText(SceneObject* parent, std::string_view name, std::string_view text, float fontSize,
                           FontFace face = FontFace::Body, Color color = Color::White(),
                           Vec2 size = {400, 80});
    // A rounded button with a centred label (empty label: none; a text or an id, as NewText).
    static UiButton* NewButton(SceneObject* parent, std::string_view name, std::string_view label, Vec2 size,
                               Color fill, Color labelColor = Color::White(), float fontSize = 48);
    // The label of a button made by NewButton.
    static UiText* LabelOf(UiButton* button);
};

} // namespace td
