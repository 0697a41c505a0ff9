#pragma once
// The language the texts are shown in: the tables of the languages on offer (English always
// loaded behind the chosen one, so a missing text reads in English rather than as an id),
// the plural and ordinal rules of each, and the number formats its table gives
// ("locale.group", "locale.decimal", "locale.group_min").
//
// Lookups and formatting never allocate once the caller's buffer has grown: a label
// resolves its text once and looks again only when Revision() moves on.
#include "engine/content/StringTable.h"
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace td {

// One value for a placeholder: a text, a whole number (grouped the language's way) or a
// number with a fixed count of decimals.
struct TextArg {
    enum class Kind : unsigned char { Text, Integer, Real };
    TextArg(std::string_view n, std::string_view t) : name(n), kind(Kind::Text), text(t) {}
    TextArg(std::string_view n, const char* t) : name(n), kind(Kind::Text), text(t) {}
    TextArg(std::string_view n, const std::string& t) : name(n), kind(Kind::Text), text(t) {}
    template <class I>
    requires std::is_integral_v<I> TextArg(std::string_view n, I v)
        : name(n), kind(Kind::Integer), integer(static_cast<long long>(v)) {}
    TextArg(std::string_view n, double v, int decimals)
        : name(n), kind(Kind::Real), real(v), places(decimals) {}
    std::string_view name;
    Kind kind;
    std::string_view text;
    long long integer = 0;
    double real = 0;
    int places = 0;
};

class Language {
public:
    struct Info {
        std::string code; // "en", "pt-BR"
        std::string name; // as its speakers write it: "Deutsch"
    };
    static constexpr std::string_view kSource = "en";

    // The languages on offer, the source language first.
    static void SetAvailable(std::vector<Info> languages);
    static const std::vector<Info>& Available();
    static bool IsAvailable(std::string_view code);
    // The offered language a locale name asks for ("de_DE.UTF-8" → "de", "pt_BR" → "pt-BR",
    // "pt_PT" → "pt-BR" when only that Portuguese is offered); empty when none fits.
    static std::string Match(std::string_view locale);
    // The language of the desktop session: LC_ALL, then LC_MESSAGES, then LANG (the first one
    // set decides, as the C library does); empty when none names an offered language.
    static std::string FromEnvironment();

    // Loads `dir/en.json` and, for another code, `dir/<code>.json` over it. False with the
    // problems when a table cannot be read; the texts then stay as they were.
    static bool Load(const std::string& dir, std::string_view code, std::vector<std::string>& errors);
    // Installs tables directly (tests, tools).
    static void Use(std::string_view code, StringTable source, StringTable chosen);
    static const std::string& Code();
    // Pseudo texts, for finding what is not yet in the tables: every text of the chosen table is
    // shown with its letters swapped for accented look-alikes (placeholders and mark-up kept), so
    // a plain ASCII letter on screen came from somewhere else. Applies from the next Use/Load.
    static void SetPseudo(bool on);
    static bool Pseudo();
    // The text has an ASCII letter outside mark-up tags (what a pseudo text never has).
    static bool HasPlainLetters(std::string_view text);
    // Moves on every time the texts change.
    static unsigned Revision();

    // The text of an id in the chosen language, else in English, else the id itself.
    static const std::string& Text(std::string_view id);
    static bool Has(std::string_view id);
    // The chosen language's own table (without the English behind it).
    static const StringTable& Chosen();
    static const StringTable& Source();

    // The text of an id with its placeholders filled. When the id is a plural group
    // ("id.one", "id.other"...), the form is chosen by the whole-number argument "n" (or the
    // first whole-number argument).
    static void Format(std::string& out, std::string_view id, std::initializer_list<TextArg> args);
    static std::string Format(std::string_view id, std::initializer_list<TextArg> args);
    // Fills the placeholders of a pattern given as text.
    static void FormatPattern(std::string& out, std::string_view pattern,
                              std::initializer_list<TextArg> args);

    // A text of the game's data written in English ("Collect 40 coins") shown in the chosen
    // language: the English texts under the id group ("missions.") are read as patterns, each
    // placeholder standing for a number or for words, and the one that matches gives the id
    // and values. False, with the data text itself in `out`, when none matches.
    static bool FromEnglish(std::string& out, std::string_view group, std::string_view english);
    // The id of the English text a data text matches, and the values for its placeholders.
    static bool MatchEnglish(std::string_view group, std::string_view english, std::string& id,
                             std::vector<std::pair<std::string, std::string>>& values);

    // CLDR plural and ordinal categories of a count in a language: "one", "two", "few",
    // "many" or "other". The plural forms a language's tables must give are PluralForms().
    static std::string_view PluralCategory(std::string_view code, long long n);
    static std::string_view OrdinalCategory(std::string_view code, long long n);
    static std::vector<std::string_view> PluralForms(std::string_view code);

    // What keeps a language's table from standing in for the source table: an id the source has
    // and it lacks, a text whose placeholders differ from the source's, a plural group without a
    // form the language needs. One message each, naming the file; empty when the table is whole.
    static void CheckTable(const StringTable& source, const StringTable& table, std::string_view code,
                           std::string_view name, std::vector<std::string>& problems);

    // Numbers the chosen language's way ("12,345" / "12.345" / "12 345"; "1.50" / "1,50").
    static void AppendInteger(std::string& out, long long n);
    // The chosen language's decimal separator ("." or ",").
    static const std::string& DecimalSeparator();
    static void AppendDecimal(std::string& out, double v, int places);
    // The form of an ordinal group ("hud.place.ordinal.one", ".two", ".few", ".other") for a
    // place, with {n} the place and the other placeholders filled.
    static void FormatOrdinal(std::string& out, std::string_view group, long long n,
                              std::initializer_list<TextArg> args);
    // "1st" / "1er" / "1." / "1-й": the "fmt.ordinal" group of the table.
    static void AppendOrdinal(std::string& out, long long n);
    static std::string Integer(long long n);
    static std::string Ordinal(long long n);
};

} // namespace td
