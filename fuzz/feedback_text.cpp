// The feedback form's text: typing (through the form's filter and length limit) mixed with
// editing keys, then the line written to the feedback file, which must read back as the
// very message. Control bytes 1-6 stand for Backspace, Delete, Left, Right, Home and End;
// every other run of bytes is typed.
#include "engine/content/Json.h"
#include "engine/core/Engine.h"
#include "engine/ui/UiInputField.h"
#include "fuzz/FuzzSupport.h"
#include "ui/menu/MenuForms.h"
#include <string>

namespace {

struct Form {
    td::Engine engine;
    td::UiInputField* field = nullptr;
    Form() {
        field = engine.CreateObject("Feedback")->AddComponent<td::UiInputField>();
        field->SetCharacterLimit(CorvidGames::FeedbackFrame::kLongMessage);
        field->SetValidator(&CorvidGames::FeedbackFrame::_OnValidateInput);
    }
};

// Every character is valid UTF-8 in the basic plane, no surrogate, no control character.
bool Clean(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        std::size_t n;
        if (c < 0x80) {
            cp = c, n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F, n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F, n = 3;
        } else {
            return false;
        }
        if (i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        static constexpr char32_t kMin[4] = {0, 0, 0x80, 0x800};
        if (cp < kMin[n] || cp < 0x20 || cp == 0x7F || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tdfuzz::Quiet();
    static Form form;
    td::UiInputField& f = *form.field;
    f.SetText("");
    const std::string_view in = tdfuzz::Text(data, size);
    std::size_t from = 0;
    for (std::size_t i = 0; i <= in.size(); ++i) {
        const bool key = i < in.size() && in[i] >= 1 && in[i] <= 6;
        if (!key && i < in.size()) continue;
        if (i > from) f.Insert(in.substr(from, i - from));
        from = i + 1;
        if (!key) break;
        switch (in[i]) {
        case 1:
            f.Backspace();
            break;
        case 2:
            f.DeleteForward();
            break;
        case 3:
            f.MoveCaret(-1);
            break;
        case 4:
            f.MoveCaret(1);
            break;
        case 5:
            f.CaretToStart();
            break;
        default:
            f.CaretToEnd();
            break;
        }
    }
    const std::string& text = f.Text();
    if (!Clean(text)) __builtin_trap();
    if (td::UiInputField::CharCount(text) > CorvidGames::FeedbackFrame::kLongMessage) __builtin_trap();
    if (f.CaretPosition() > td::UiInputField::CharCount(text)) __builtin_trap();

    const std::string line = CorvidGames::FeedbackFrame::FeedbackLine(text, 1'700'000'000'000);
    if (line.find('\n') != std::string::npos) __builtin_trap(); // one message, one line
    td::ContentFile file = td::ContentFile::Parse("feedback.jsonl", line);
    td::JsonReader root = file.Root();
    const std::string message = root.Req<std::string>("message");
    if (!file.Ok() || message != text) __builtin_trap();
    return 0;
}
