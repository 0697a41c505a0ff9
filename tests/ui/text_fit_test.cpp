// Texts that do not fit are found without drawing: a text shrunk to its minimum and still too
// big, or cut with an ellipsis, is listed once as "screen/label: text"; hidden texts are not.
#include "UiFixture.h"
#include "engine/content/Language.h"
#include "engine/ui/UiGroup.h"

using namespace td;

namespace {

class TextFitTest : public UiFixture {
protected:
    UiText* Label(SceneObject* parent, const char* name, const char* text, Vec2 box, TextOverflow mode) {
        UiText* t = UiBuild::NewText(parent, name, text, 60, FontFace::Title, Color::White(), box);
        t->SetOverflow(mode);
        t->SetMinFontSize(48);
        return t;
    }
};

TEST_F(TextFitTest, OnlyTextsOnScreenThatCannotFitAreListed) {
    SceneObject* popup = &UiBuild::NewRect(root, "Shop", {1000, 1000})->Object();
    SceneObject* button = &UiBuild::NewRect(popup, "BuyButton", {300, 100})->Object();
    Label(button, "Label", "BUY", {300, 100}, TextOverflow::Shrink);
    Label(button, "Long", "A FAR TOO LONG CAPTION FOR THIS", {300, 100}, TextOverflow::Shrink);
    Label(button, "Cut", "ANOTHER CAPTION THAT IS CUT", {300, 100}, TextOverflow::Ellipsis);
    Label(button, "Wide", "SPILLS OVER ITS BOX", {200, 100}, TextOverflow::Overflow)->SetWrap(false);
    // The same text on a hidden screen is not on screen.
    SceneObject* hidden = &UiBuild::NewRect(root, "Hidden", {1000, 1000})->Object();
    hidden->AddComponent<UiGroup>()->SetAlpha(0);
    Label(hidden, "Long", "A FAR TOO LONG CAPTION FOR THIS", {300, 100}, TextOverflow::Shrink);
    ui.LayoutNow();

    ui.CheckTextFit();
    ui.CheckTextFit();
    EXPECT_EQ(ui.TextFitProblems(),
              (std::vector<std::string>{"Shop/BuyButton/Long: A FAR TOO LONG CAPTION FOR THIS",
                                        "Shop/BuyButton/Cut: ANOTHER CAPTION THAT IS CUT",
                                        "Shop/BuyButton/Wide: SPILLS OVER ITS BOX"}));
}

TEST_F(TextFitTest, ATextFromTheTablesFollowsTheLanguage) {
    StringTable en, de;
    std::vector<std::string> errors;
    ASSERT_TRUE(en.LoadText(R"({"shop": {"buy": "BUY"}})", "en.json", errors));
    ASSERT_TRUE(de.LoadText(R"({"shop": {"buy": "KAUFEN"}})", "de.json", errors));
    Language::Use("en", en, en);
    UiText* t = UiBuild::NewText(root, "Buy", "shop.buy", 40);
    EXPECT_EQ(t->Text(), "BUY");
    EXPECT_EQ(t->TextId(), "shop.buy");
    Language::Use("de", en, de);
    ui.CheckTextFit();
    EXPECT_EQ(t->Text(), "KAUFEN");
    t->SetText("25");
    EXPECT_TRUE(t->TextId().empty()) << "a text set as shown no longer follows the tables";
    Language::Use("en", StringTable{}, StringTable{});
}

} // namespace
