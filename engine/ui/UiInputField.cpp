/*
 * Holds an editable UTF-8 string with a caret kept as a byte offset, and mirrors both into a text
 * component. Typed text enters through Insert, which decodes, filters and re-encodes one character
 * at a time, while SetText copies decodable characters without the filter. Insertions and
 * deletions finish in Changed, which restarts the blink, redraws and then notifies. Focus is a
 * small cycle: a click or selection turns text input on, and submitting, deselecting or disabling
 * leads to DeactivateInputField, which raises onEndEdit.
 */
#include "engine/ui/UiInputField.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include <cmath>

namespace td {

namespace {

// Decodes one UTF-8 character at s[i]; advances i. Malformed bytes and encoded surrogates give 0xFFFFFFFF.
char32_t Decode(std::string_view s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || c > 0xF4) return 0xFFFFFFFFu;
    // The mask keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 further
    // bytes. For the bytes C3 A9, C3 gives 3, and (3 << 6) | 0x29 makes U+00E9.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size()) return 0xFFFFFFFFu;
        const unsigned char n = static_cast<unsigned char>(s[i]);
        // The byte that breaks the sequence is not consumed, so the next call starts on it and a
        // valid character after a truncated one survives.
        if ((n & 0xC0) != 0x80) return 0xFFFFFFFFu;
        cp = (cp << 6) | (n & 0x3F);
        ++i;
    }
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    // The minimum per length rejects overlong forms: C0 80 decodes to 0, which is below the
    // two-byte minimum of 0x80.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFFFFFFu;
    return cp;
}

// Writes one to four bytes without a terminator, so the caller must use the returned length.
// U+20AC takes the three-byte branch and becomes E2 82 AC.
int Encode(char32_t cp, char out[4]) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// Continuation bytes have 10 as their top bits; in valid UTF-8 any other byte starts a character.
// Counting, caret moves and deletions rely on this to find boundaries without decoding.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

UiInputField::UiInputField() : validator_(&UiInputField::RejectOutsideBmp) {
    // A field does not shrink under the finger; focus shows as the caret.
    look_.pressedScale = 1;
    look_.pressed = Color{0.95f, 0.95f, 0.97f, 1};
}

char32_t UiInputField::RejectOutsideBmp(std::string_view, int, char32_t added) {
    if (added >= 0xD800 && added <= 0xDFFF) return 0;
    if (added > 0xFFFF) return 0;
    return added;
}

int UiInputField::CharCount(std::string_view s) {
    int n = 0;
    for (char c : s)
        n += !IsContinuation(c);
    return n;
}

int UiInputField::CaretPosition() const {
    return CharCount(std::string_view(text_).substr(0, static_cast<std::size_t>(caret_)));
}

// Skips what does not decode, without counting it towards the limit, so text_ stays valid UTF-8
// for the byte-stepping edits below. The validator is not consulted, and the caret lands at the
// end.
void UiInputField::SetTextWithoutNotify(std::string_view t) {
    text_.clear();
    std::size_t i = 0;
    int n = 0;
    while (i < t.size() && (limit_ == 0 || n < limit_)) {
        const std::size_t from = i;
        if (Decode(t, i) == 0xFFFFFFFFu) continue;
        text_.append(t.substr(from, i - from));
        ++n;
    }
    caret_ = static_cast<int>(text_.size());
    Refresh();
}

void UiInputField::SetText(std::string_view t) {
    const std::string before = text_;
    SetTextWithoutNotify(t);
    // Compares the stored result rather than the argument, so a string that is cut back to the
    // current text raises nothing.
    if (text_ != before) onValueChanged.Invoke(text_);
}

void UiInputField::Insert(std::string_view utf8) {
    if (!IsInteractable()) return;
    bool changed = false;
    std::size_t i = 0;
    int count = CharCount(text_);
    while (i < utf8.size()) {
        char32_t c = Decode(utf8, i);
        // Control characters are dropped before the validator sees them, so line breaks and tabs
        // inside a longer string never reach the field.
        if (c == 0xFFFFFFFFu || c < 0x20 || c == 0x7F) continue;
        // The validator may also substitute a character. It sees the text and caret as left by the
        // earlier characters of the same call.
        if (validator_) c = validator_(text_, CaretPosition(), c);
        if (c == 0) continue;
        if (limit_ > 0 && count >= limit_) break;
        char buf[4];
        const int n = Encode(c, buf);
        text_.insert(static_cast<std::size_t>(caret_), buf, static_cast<std::size_t>(n));
        caret_ += n;
        ++count;
        changed = true;
    }
    // One notification covers the whole string, however many characters went in.
    if (changed) Changed();
}

void UiInputField::Backspace() {
    if (caret_ <= 0 || !IsInteractable()) return;
    // Walks back to the lead byte so that a whole character goes at once: with the caret at 3
    // behind a three-byte character, from runs 2, 1, 0.
    int from = caret_ - 1;
    while (from > 0 && IsContinuation(text_[static_cast<std::size_t>(from)]))
        --from;
    text_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(caret_ - from));
    caret_ = from;
    Changed();
}

void UiInputField::DeleteForward() {
    if (caret_ >= static_cast<int>(text_.size()) || !IsInteractable()) return;
    int to = caret_ + 1;
    while (to < static_cast<int>(text_.size()) && IsContinuation(text_[static_cast<std::size_t>(to)]))
        ++to;
    text_.erase(static_cast<std::size_t>(caret_), static_cast<std::size_t>(to - caret_));
    Changed();
}

// Steps by whole characters, to the left when negative, and stops at either end of the text.
void UiInputField::MoveCaret(int chars) {
    const int size = static_cast<int>(text_.size());
    for (; chars > 0 && caret_ < size; --chars) {
        ++caret_;
        while (caret_ < size && IsContinuation(text_[static_cast<std::size_t>(caret_)]))
            ++caret_;
    }
    for (; chars < 0 && caret_ > 0; ++chars) {
        --caret_;
        while (caret_ > 0 && IsContinuation(text_[static_cast<std::size_t>(caret_)]))
            --caret_;
    }
    blink_ = 0;
    Refresh();
}

void UiInputField::CaretToStart() {
    caret_ = 0;
    blink_ = 0;
    Refresh();
}

void UiInputField::CaretToEnd() {
    caret_ = static_cast<int>(text_.size());
    blink_ = 0;
    Refresh();
}

// The display is refreshed before listeners run, so a handler finds the text component already up
// to date.
void UiInputField::Changed() {
    blink_ = 0;
    Refresh();
    onValueChanged.Invoke(text_);
}

void UiInputField::Submit() {
    if (!focused_) return;
    if (Engine::HasCurrent())
        if (auto* ui = Engine::Current().GetSystem<UiSystem>(); ui && ui->Selected() == this) {
            ui->SetSelected(nullptr); // deselecting ends the edit
            return;
        }
    // Reached when the field is being edited without being the selected element, or when there is
    // no engine or UI system to deselect it.
    DeactivateInputField();
}

void UiInputField::ActivateInputField() {
    // Both OnSelect and OnPointerClick lead here; the guard keeps a second call from throwing the
    // caret back to the end in the middle of an edit.
    if (focused_ || !IsInteractable()) return;
    focused_ = true;
    caret_ = static_cast<int>(text_.size());
    blink_ = 0;
    if (Engine::HasCurrent())
        if (auto* ui = Engine::Current().GetSystem<UiSystem>()) ui->SetTextInputActive(true);
    Refresh();
}

void UiInputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event fires, so a nested or later call returns at the guard and one edit
    // raises onEndEdit once.
    focused_ = false;
    if (Engine::HasCurrent())
        if (auto* ui = Engine::Current().GetSystem<UiSystem>()) ui->SetTextInputActive(false);
    Refresh();
    onEndEdit.Invoke(text_);
}

void UiInputField::OnPointerClick(const PointerEvent&) {
    ActivateInputField();
}

void UiInputField::OnSelect() {
    UiSelectable::OnSelect();
    ActivateInputField();
}

void UiInputField::OnDeselect() {
    UiSelectable::OnDeselect();
    DeactivateInputField();
}

void UiInputField::OnDisable() {
    UiSelectable::OnDisable();
    DeactivateInputField();
}

void UiInputField::Refresh() {
    if (textComponent_ && !textComponent_->IsDestroyed()) {
        textComponent_->SetText(text_);
        // The caret shows during the first half of each period: with the default of 1.06 it is on
        // up to 0.53, then off. Setting blink_ to 0 therefore shows it at once.
        const bool on = focused_ && std::fmod(blink_, caretBlinkPeriod) < caretBlinkPeriod * 0.5f;
        if (focused_)
            textComponent_->SetCaret(caret_, on, caretColor);
        else
            textComponent_->HideCaret();
    }
    // Hidden while typing, so the player never types over the hint.
    if (placeholder_ && !placeholder_->IsDestroyed()) placeholder_->SetEnabled(!focused_ && text_.empty());
}

void UiInputField::LateUpdate() {
    UiSelectable::LateUpdate();
    // Unscaled time keeps the caret blinking while the game's time scale is zero.
    if (focused_) blink_ += Time::unscaledDeltaTime();
    // Runs without focus too, so a text component or placeholder assigned later picks up the
    // current state.
    Refresh();
}

} // namespace td
