// The text input: the character filter, the limit, editing, the placeholder and SDL typing.
#include "UiFixture.h"
#include "engine/input/SdlEvents.h"
#include "engine/ui/UiInputField.h"
#include <SDL.h>
#include <cstring>

using namespace td;

// Puts a text field in the middle of the canvas and edits it through taps, injected text, SDL
// events and direct calls. The listeners added in SetUp count changes and finished edits, so tests
// can check both the text and the events raised. Injected text and keys need focus first, which
// Focus gives by tapping the centre, while Insert, Backspace and SetText are called on the field
// directly.
class InputFieldTest : public UiFixture {
protected:
    UiInputField* field = nullptr;
    UiText* text = nullptr;
    UiText* hint = nullptr;
    int changes = 0, ends = 0;
    std::string ended;

    void SetUp() override {
        UiImage* bg = UiBuild::NewImage(root, "Field", Color::White(), {600, 100});
        field = bg->Object().AddComponent<UiInputField>();
        text = UiBuild::NewText(&bg->Object(), "Text", "", 40);
        hint = UiBuild::NewText(&bg->Object(), "Hint", "Your name", 40);
        field->SetTextComponent(text);
        field->SetPlaceholder(hint);
        field->onValueChanged.Add([this](std::string_view) { ++changes; });
        field->onEndEdit.Add([this](std::string_view t) {
            ++ends;
            // The text arrives as a view, so it is copied to remain valid after the callback
            // returns.
            ended.assign(t.data(), t.size());
        });
    }
    void Focus() { Tap({0, 0}); }
};

// The filter returns the character itself to keep it, so comparing the result with the input tells
// whether it was kept.
TEST(InputFilter, CharactersOutsideTheBasicPlaneAndSurrogatesAreDropped) {
    struct Case {
        char32_t c;
        bool kept;
    };
    const Case cases[] = {{U'a', true},           {U'\u00e9', true},
                          {U'\u263a', true},                               // é, ☺ (in the plane)
                          {0xD83D, false},        {0xDE00, false},         // lone surrogate halves
                          {U'\U0001F600', false}, {U'\U0001F44D', false}}; // emoji
    for (const Case& c : cases)
        EXPECT_EQ(UiInputField::RejectOutsideBmp("", 0, c.c) == c.c, c.kept) << static_cast<unsigned>(c.c);
}

TEST_F(InputFieldTest, TypingAnEmojiLeavesTheTextUnchanged) {
    Focus();
    ui.InjectText("Hi ");
    EXPECT_EQ(field->Text(), "Hi ");
    // Taken after the first typing, so the next comparison sees only what the emoji does.
    const int before = changes;
    ui.InjectText("\xF0\x9F\x98\x80"); // U+1F600
    EXPECT_EQ(field->Text(), "Hi ");
    EXPECT_EQ(changes, before) << "nothing changed, nothing raised";
    ui.InjectText("caf\xC3\xA9\xF0\x9F\x91\x8D!"); // café👍!
    EXPECT_EQ(field->Text(), "Hi caf\xC3\xA9!");
    // The text is nine bytes long but eight characters, because é takes two bytes in UTF-8.
    EXPECT_EQ(UiInputField::CharCount(field->Text()), 8);
}

// Each é is two bytes, so an edit that worked on bytes would split one and leave broken text.
TEST_F(InputFieldTest, TheLimitCountsCharactersAndEditingKeepsThemWhole) {
    field->SetCharacterLimit(5);
    Focus();
    ui.InjectText("\xC3\xA9\xC3\xA9\xC3\xA9 abc"); // ééé abc
    // Three é, the space and one letter fill the limit of five, and the rest of the typed text is
    // dropped.
    EXPECT_EQ(field->Text(), "\xC3\xA9\xC3\xA9\xC3\xA9 a");
    field->Backspace();
    field->Backspace();
    EXPECT_EQ(field->Text(), "\xC3\xA9\xC3\xA9\xC3\xA9");
    // Two characters back from the end of three puts the caret at 1. Backspace then removes the
    // first é, x goes in at 0, and the forward delete takes the é right after it.
    field->MoveCaret(-2);
    EXPECT_EQ(field->CaretPosition(), 1);
    field->Backspace();
    field->Insert("x");
    EXPECT_EQ(field->Text(), "x\xC3\xA9\xC3\xA9");
    field->DeleteForward();
    EXPECT_EQ(field->Text(), "x\xC3\xA9");
    field->SetText("a longer name than allowed");
    EXPECT_EQ(field->Text(), "a lon");
    // A custom filter replaces the default one.
    field->SetText("");
    field->SetValidator(
        [](std::string_view, int, char32_t c) -> char32_t { return c >= 'a' && c <= 'z' ? c - 32 : 0; });
    field->Insert("ab1c");
    EXPECT_EQ(field->Text(), "ABC");
}

TEST_F(InputFieldTest, ThePlaceholderHidesWhileTypingAndTheEditEndsOnReturn) {
    // A frame is run before the hint is read, here and after the later changes, so that its
    // visibility is up to date.
    Frame();
    EXPECT_TRUE(hint->Enabled());
    Focus();
    EXPECT_TRUE(field->IsFocused());
    EXPECT_FALSE(hint->Enabled()) << "hidden while selected, even with no text";
    EXPECT_TRUE(textInputOn);

    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    std::strcpy(ev.text.text, "Ada");
    EXPECT_TRUE(ui.HandleEvent(td::FromSdlEvent(ev)));
    // Cleared before reuse, because the event is a union and the typed text would otherwise remain
    // in the bytes of the key fields.
    ev = SDL_Event{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = SDLK_SPACE;
    EXPECT_TRUE(ui.HandleEvent(td::FromSdlEvent(ev)))
        << "keys go to the field while it has focus, not to the game";
    ev.key.keysym.sym = SDLK_RETURN;
    EXPECT_TRUE(ui.HandleEvent(td::FromSdlEvent(ev)));
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(ended, "Ada");
    EXPECT_FALSE(textInputOn);
    Frame();
    EXPECT_FALSE(hint->Enabled()) << "a field with text shows no placeholder";
    // The same Return event that was consumed a moment ago is now refused, so focus alone decides
    // who gets the key.
    EXPECT_FALSE(ui.HandleEvent(td::FromSdlEvent(ev))) << "without focus the keys are the game's";
    // With the text cleared and focus gone, the hint is back.
    field->SetText("");
    Frame();
    EXPECT_TRUE(hint->Enabled());
}
