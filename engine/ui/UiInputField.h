#pragma once
// A single-line text input. Pressing it selects it: it starts the platform's
// text input (the on-screen keyboard on phones), shows a blinking caret and
// hides its placeholder; pressing elsewhere, Return or Escape ends the edit.
// Typed characters pass a filter first; the default filter drops everything
// outside the basic multilingual plane (emoji and the like) because the
// game's fonts and services do not handle it. An optional character limit
// caps the length. Lengths and positions count characters, not bytes.
#include "engine/core/Event.h"
#include "engine/core/SmallFunction.h"
#include "engine/ui/UiSelectable.h"
#include <string>
#include <string_view>

namespace td {

class UiText;
class UiGraphic;

class UiInputField : public UiSelectable, public IPointerClickHandler {
public:
    // Gives the character to insert, or 0 to drop it. text is the text before the insertion.
    using Validator = SmallFunction<char32_t(std::string_view text, int charIndex, char32_t added)>;

    UiInputField();

    const std::string& Text() const { return text_; }
    // Cut to the character limit; raises onValueChanged when the text changes.
    void SetText(std::string_view t);
    void SetTextWithoutNotify(std::string_view t);
    int CharacterLimit() const { return limit_; }
    void SetCharacterLimit(int chars) { limit_ = chars > 0 ? chars : 0; }
    void SetValidator(Validator v) { validator_ = std::move(v); }
    // The default filter: characters in the surrogate range or beyond U+FFFF become 0.
    static char32_t RejectOutsideBmp(std::string_view text, int charIndex, char32_t added);

    void SetTextComponent(UiText* t) { textComponent_ = t; }
    UiText* TextComponent() const { return textComponent_; }
    void SetPlaceholder(UiGraphic* g) { placeholder_ = g; }
    UiGraphic* Placeholder() const { return placeholder_; }
    Color caretColor = Color::Hex(0x2b2d42);
    float caretBlinkPeriod = 1.06f;

    // Accepting typing.
    bool IsFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    // ---- editing (the UI system forwards typing here) ----
    // Inserts UTF-8 text at the caret, character by character through the filter and the limit.
    void Insert(std::string_view utf8);
    void Backspace();
    void DeleteForward();
    void MoveCaret(int chars);
    void CaretToStart();
    void CaretToEnd();
    // Return: ends the edit.
    void Submit();
    int CaretPosition() const;
    static int CharCount(std::string_view utf8);

    Event<std::string_view> onValueChanged;
    Event<std::string_view> onEndEdit;

    void OnPointerClick(const PointerEvent& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Changed();
    void Refresh();

    std::string text_;
    int caret_ = 0; // byte offset, always at a character boundary
    int limit_ = 0;
    Validator validator_;
    UiText* textComponent_ = nullptr;
    UiGraphic* placeholder_ = nullptr;
    bool focused_ = false;
    float blink_ = 0;
};

} // namespace td
