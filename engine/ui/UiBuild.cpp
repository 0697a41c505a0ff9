/*
 * Assembles UI objects in layers: NewRect creates the child and its rectangle, and the image, text
 * and button makers each add their component on top of it. NewButton goes furthest, combining an
 * image, the button and an optional label child. NewCanvas stands apart, since it takes the engine
 * directly and may have no parent.
 */
#include "engine/ui/UiBuild.h"
#include "engine/content/Language.h"

namespace td {

Canvas* UiBuild::NewCanvas(Engine& engine, std::string_view name, int sortOrder, Vec2 reference,
                           SceneObject* parent) {
    SceneObject* o = engine.CreateObject(name, parent);
    UiRect::Of(o);
    auto* c = o->AddComponent<Canvas>();
    c->SetReferenceResolution(reference);
    c->SetSortOrder(sortOrder);
    return c;
}

UiRect* UiBuild::NewRect(SceneObject* parent, std::string_view name, Vec2 size) {
    SceneObject* o = parent->GetEngine().CreateObject(name, parent);
    auto* r = o->AddComponent<UiRect>();
    r->SetSizeDelta(size);
    return r;
}

UiRect* UiBuild::NewStretched(SceneObject* parent, std::string_view name, float left, float bottom,
                              float right, float top) {
    UiRect* r = NewRect(parent, name);
    r->Stretch(left, bottom, right, top);
    return r;
}

UiImage* UiBuild::NewImage(SceneObject* parent, std::string_view name, Color color, Vec2 size, float radius) {
    UiRect* r = NewRect(parent, name, size);
    return r->Object().AddComponent<UiImage>(color, radius);
}

UiText* UiBuild::NewText(SceneObject* parent, std::string_view name, std::string_view text, float fontSize,
                         FontFace face, Color color, Vec2 size) {
    UiRect* r = NewRect(parent, name, size);
    // Starts empty because one of the two setters below supplies the content. A literal that
    // happens to equal a table id is shown as that table text.
    auto* t = r->Object().AddComponent<UiText>(std::string_view{}, fontSize, face);
    if (Language::Has(text))
        t->SetTextId(text);
    else
        t->SetText(text);
    t->SetColor(color);
    return t;
}

UiButton* UiBuild::NewButton(SceneObject* parent, std::string_view name, std::string_view label, Vec2 size,
                             Color fill, Color labelColor, float fontSize) {
    UiImage* img = NewImage(parent, name, fill, size, std::min(size.x, size.y) * 0.5f);
    auto* b = img->Object().AddComponent<UiButton>();
    b->SetTargetGraphic(img);
    // For a height of 100 the lip is 7 units and the press moves 4.2 down; under about 57 the
    // minimum of 4 applies.
    if (fill.a >= 0.99f) {
        // Opaque buttons stand on a darker lip and sink onto it when pressed.
        const float lip = std::max(4.0f, size.y * 0.07f);
        img->SetShadow(Color{fill.r * 0.72f, fill.g * 0.72f, fill.b * 0.72f, 1}, {0, -lip}, 0);
        b->GetLook().pressedOffset = {0, -lip * 0.6f};
        b->GetLook().pressedScale = 0.98f;
    }
    if (!label.empty()) {
        UiText* t = NewText(&img->Object(), "Label", label, fontSize, FontFace::Title, labelColor, size);
        // The side margins grow with the height: a 300 by 100 button leaves its label 240 units.
        t->GetRect()->Stretch(size.y * 0.3f, 0, size.y * 0.3f, 0);
        t->SetWrap(false);
    }
    return b;
}

// Finds the child by the name NewButton gives it, so renaming that child breaks the lookup. Null
// when the button, the child or its text component is absent.
UiText* UiBuild::LabelOf(UiButton* button) {
    if (!button) return nullptr;
    SceneObject* l = button->Object().Find("Label");
    return l ? l->GetComponent<UiText>() : nullptr;
}

} // namespace td
