// The language tables: reading them, choosing a language from a locale, plural and ordinal
// forms, numbers the language's way, data texts written in English shown translated, and
// the check that keeps a translation whole.
#include "engine/content/Language.h"
#include "engine/core/AllocationCounter.h"
#include <gtest/gtest.h>

using td::Language;
using td::StringTable;

namespace {

// A table that fails to load fails the test through EXPECT_TRUE, yet the helper still returns it,
// so the caller runs on with whatever was read. The first error is printed, guarded because the
// list may be empty.
StringTable Table(std::string_view json) {
    StringTable t;
    std::vector<std::string> errors;
    EXPECT_TRUE(t.LoadText(json, "test.json", errors)) << (errors.empty() ? "" : errors[0]);
    return t;
}

// The reference table for the tests below. With group_min 4 a four-digit number is already
// grouped, so 1500 is written 1,500. "Finish 1st" holds no placeholder and is therefore matched as
// fixed text.
const char* kEnglish = R"({
  // comments are allowed, as in every content file
  "locale": {"group": ",", "decimal": ".", "group_min": "4"},
  "fmt": {"ordinal": {"one": "{n}st", "two": "{n}nd", "few": "{n}rd", "other": "{n}th"}},
  "menu": {"play": "PLAY", "coins": {"one": "{n} coin", "other": "{n} coins"}},
  "goal": {"collect": {"one": "Collect {n} coin", "other": "Collect {n} coins"},
           "within": "Finish within {t} s", "first": "Finish 1st"}
})";

// Same ids as the English table, but the counted texts have four forms instead of two. The group
// sign is a no-break space, and group_min 5 leaves 1234 whole while 12345 is split.
const char* kRussian = R"({
  "locale": {"group": "\u00a0", "decimal": ",", "group_min": "5"},
  "fmt": {"ordinal": {"one": "{n}-й", "two": "{n}-й", "few": "{n}-й", "other": "{n}-й"}},
  "menu": {"play": "ИГРАТЬ", "coins": {"one": "{n} монета", "few": "{n} монеты", "many": "{n} монет", "other": "{n} монеты"}},
  "goal": {"collect": {"one": "Соберите {n} монету", "few": "Соберите {n} монеты", "many": "Соберите {n} монет",
                       "other": "Соберите {n} монеты"},
           "within": "Финиш за {t} с", "first": "Финиш 1-м"}
})";

class LanguageTest : public ::testing::Test {
protected:
    // English goes in beside the chosen language because FromEnglish has to recognise English
    // sentences while another language is shown.
    void Use(std::string_view code, const char* json) { Language::Use(code, Table(kEnglish), Table(json)); }
    // The language in use is static state shared by the whole process, so empty tables are put
    // back lest the next test see these texts.
    void TearDown() override { Language::Use("en", StringTable{}, StringTable{}); }
};

} // namespace

TEST(StringTableTest, NestedObjectsGiveDottedIdsAndBadValuesAreNamed) {
    StringTable t = Table(kEnglish);
    ASSERT_NE(t.Find("menu.play"), nullptr);
    EXPECT_EQ(*t.Find("menu.coins.other"), "{n} coins");
    // An object in the JSON only adds a part to the dotted id; it is no text itself, so "menu"
    // finds nothing.
    EXPECT_EQ(t.Find("menu"), nullptr);
    // Names come back sorted and once each, although the text has b first and a twice. Doubled
    // braces are literal braces and give no name.
    EXPECT_EQ(StringTable::Placeholders("{b} and {a}, {a} {{literal}}"),
              (std::vector<std::string>{"a", "b"}));

    StringTable bad;
    std::vector<std::string> errors;
    // Loading goes on after the first bad value: the number under "a" and the array under "b.c"
    // are both reported by this one call.
    EXPECT_FALSE(bad.LoadText(R"({"a": 3, "b": {"c": ["x"]}})", "bad.json", errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("bad.json: \"a\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("\"b.c\""), std::string::npos) << errors[1];
    EXPECT_FALSE(bad.LoadText("{not json", "broken.json", errors));
}

TEST(LanguageChoice, ALocaleNamePicksAnOfferedLanguage) {
    // Match can answer only from this list. pt_PT has no entry of its own and falls to pt-BR by
    // its language part, as de_AT falls to de; the encoding after the dot, letter case and "_"
    // against "-" make no difference. A locale naming no offered language gives an empty code.
    Language::SetAvailable(
        {{"en", "English"}, {"de", "Deutsch"}, {"pt-BR", "Português (Brasil)"}, {"ru", "Русский"}});
    const struct {
        const char* locale;
        const char* code;
    } cases[] = {{"de_DE.UTF-8", "de"},
                 {"de_AT", "de"},
                 {"pt_BR.UTF-8", "pt-BR"},
                 {"pt_PT.UTF-8", "pt-BR"},
                 {"ru_RU.KOI8-R", "ru"},
                 {"en_GB", "en"},
                 {"pt-br", "pt-BR"},
                 {"C", ""},
                 {"POSIX", ""},
                 {"xx_YY", ""},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(Language::Match(c.locale), c.code) << c.locale;
    EXPECT_TRUE(Language::IsAvailable("pt-BR"));
    EXPECT_FALSE(Language::IsAvailable("xx"));
}

TEST(LanguageRules, PluralAndOrdinalCategoriesFollowEachLanguage) {
    const struct {
        const char* code;
        long long n;
        // Russian looks at the last two digits before the last one: 21 ends in 1 and is "one", but
        // 11 and 111 end in 11 and are "many". Zero differs too: "one" in French, "other" in
        // English.
        const char* plural;
    } plurals[] = {{"en", 1, "one"},    {"en", 0, "other"},  {"en", 2, "other"}, {"de", 1, "one"},
                   {"es", 5, "other"},  {"fr", 0, "one"},    {"fr", 1, "one"},   {"fr", 2, "other"},
                   {"pt-BR", 0, "one"}, {"ru", 1, "one"},    {"ru", 2, "few"},   {"ru", 4, "few"},
                   {"ru", 5, "many"},   {"ru", 11, "many"},  {"ru", 12, "many"}, {"ru", 21, "one"},
                   {"ru", 22, "few"},   {"ru", 111, "many"}, {"ru", 0, "many"}};
    for (const auto& c : plurals)
        EXPECT_EQ(Language::PluralCategory(c.code, c.n), c.plural) << c.code << " " << c.n;
    const struct {
        long long n;
        // 11, 12 and 13 are exceptions to the last-digit rule, also at the end of a longer number:
        // 111 is "other", while 101 ends in 01 and is "one".
        const char* ordinal;
    } english[] = {{1, "one"},    {2, "two"},  {3, "few"},  {4, "other"}, {11, "other"},  {12, "other"},
                   {13, "other"}, {21, "one"}, {22, "two"}, {23, "few"},  {111, "other"}, {101, "one"}};
    for (const auto& c : english)
        EXPECT_EQ(Language::OrdinalCategory("en", c.n), c.ordinal) << c.n;
    EXPECT_EQ(Language::OrdinalCategory("fr", 1), "one");
    EXPECT_EQ(Language::OrdinalCategory("fr", 2), "other");
}

TEST_F(LanguageTest, NumbersPlacesAndPluralsAreWrittenTheLanguagesWay) {
    Use("en", kEnglish);
    EXPECT_EQ(Language::Integer(1234567), "1,234,567");
    EXPECT_EQ(Language::Integer(-1500), "-1,500");
    EXPECT_EQ(Language::Ordinal(2), "2nd");
    EXPECT_EQ(Language::Ordinal(13), "13th");
    EXPECT_EQ(Language::Format("menu.coins", {{"n", 1}}), "1 coin");
    // The form is chosen from the number 2500, then {n} is filled with its grouped text.
    EXPECT_EQ(Language::Format("menu.coins", {{"n", 2500}}), "2,500 coins");

    Use("ru", kRussian);
    EXPECT_EQ(Language::Integer(1234), "1234") << "four digits stay together in Russian";
    EXPECT_EQ(Language::Integer(12345), "12\u00a0345");
    std::string s;
    Language::AppendDecimal(s, 7.35, 2);
    EXPECT_EQ(s, "7,35");
    EXPECT_EQ(Language::Ordinal(1), "1-й");
    const struct {
        int n;
        const char* text;
    } coins[] = {{1, "1 монета"},  {3, "3 монеты"},   {5, "5 монет"},
                 {11, "11 монет"}, {21, "21 монета"}, {24, "24 монеты"}};
    for (const auto& c : coins)
        EXPECT_EQ(Language::Format("menu.coins", {{"n", c.n}}), c.text) << c.n;
    EXPECT_EQ(Language::Text("menu.play"), "ИГРАТЬ");
    EXPECT_EQ(Language::Text("no.such.id"), "no.such.id") << "a missing id shows itself, never nothing";
}

TEST_F(LanguageTest, DataTextsInEnglishAreShownInTheChosenLanguage) {
    Use("ru", kRussian);
    std::string out;
    const struct {
        const char* english;
        const char* shown;
    } cases[] = {{"Collect 40 coins", "Соберите 40 монет"},
                 {"Collect 1 coin", "Соберите 1 монету"},
                 {"Finish within 26.75 s", "Финиш за 26,75 с"},
                 {"Finish 1st", "Финиш 1-м"}};
    for (const auto& c : cases) {
        // The number is lifted out of the English sentence and the plural chosen anew: 40 matches
        // "Collect {n} coins" and takes the Russian "many" form. 26.75 is rewritten with a decimal
        // comma.
        EXPECT_TRUE(Language::FromEnglish(out, "goal.", c.english)) << c.english;
        EXPECT_EQ(out, c.shown) << c.english;
    }
    // A pattern has to cover the whole text; the extra word at the end is enough to refuse it.
    EXPECT_FALSE(Language::FromEnglish(out, "goal.", "Collect 40 coins quickly"));
    EXPECT_EQ(out, "Collect 40 coins quickly") << "an unknown text is shown as it is";
    EXPECT_FALSE(Language::FromEnglish(out, "menu.", "Finish 1st")) << "only the group asked for";
}

TEST_F(LanguageTest, LookingUpATextAllocatesNothing) {
    Use("ru", kRussian);
    // Addresses are compared, not contents: Text must hand out the stored string itself, since a
    // fresh copy would cost an allocation.
    const std::string* first = &Language::Text("menu.play");
    const long long before = td::NewAllocationCount();
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(&Language::Text("menu.play"), first);
    EXPECT_EQ(td::NewAllocationCount(), before);
}

TEST(LanguageCheck, ATableMissingAnIdOrAPluralFormOrChangingPlaceholdersIsRefused) {
    const StringTable en = Table(kEnglish);
    std::vector<std::string> problems;
    // A complete table adds no problem. The front() in the message is evaluated only when the
    // expectation fails, thus never on an empty list.
    Language::CheckTable(en, Table(kRussian), "ru", "ru.json", problems);
    EXPECT_TRUE(problems.empty()) << problems.front();

    problems.clear();
    // Two faults are planted: {n} became {count} in one form, and menu.play is gone. The absent
    // "few" and "many" are no fault, as German does not use them.
    Language::CheckTable(en, Table(R"({
      "locale": {"group": ".", "decimal": ",", "group_min": "4"},
      "fmt": {"ordinal": {"one": "{n}.", "two": "{n}.", "few": "{n}.", "other": "{n}."}},
      "menu": {"coins": {"one": "{n} Münze", "other": "{count} Münzen"}},
      "goal": {"collect": {"one": "Sammle {n} Münze", "other": "Sammle {n} Münzen"},
               "within": "Ziel in {t} s", "first": "Werde Erster"}
    })"),
                         "de", "de.json", problems);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("\"menu.coins.other\" has other placeholders"), std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find("lacks \"menu.play\""), std::string::npos) << problems[1];

    problems.clear();
    // The English coins text has no "few" or "many" either, so the demand for them comes from the
    // plural rules of the language being checked, not from comparing ids.
    Language::CheckTable(en, Table(R"({
      "locale": {"group": " ", "decimal": ",", "group_min": "5"},
      "fmt": {"ordinal": {"one": "{n}", "two": "{n}", "few": "{n}", "other": "{n}"}},
      "menu": {"play": "ИГРАТЬ", "coins": {"one": "{n} монета", "other": "{n} монеты"}},
      "goal": {"collect": {"one": "{n}", "few": "{n}", "many": "{n}", "other": "{n}"}, "within": "{t}", "first": "1"}
    })"),
                         "ru", "ru.json", problems);
    ASSERT_EQ(problems.size(), 2u) << "Russian needs few and many";
    EXPECT_NE(problems[0].find("menu.coins.few"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("menu.coins.many"), std::string::npos) << problems[1];
}
