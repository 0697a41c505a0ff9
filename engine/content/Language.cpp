/*
 * Turns text ids into strings in the chosen language, with English behind it, and writes numbers
 * and ordinals that language's way. The static methods share one State reached through S(). Load
 * reads tables into locals and passes them to Use, which installs them, rereads the number format
 * and moves the revision on. Format finds a pattern by id, or by id plus plural form, and
 * FormatPattern fills it, handing numbers to AppendInteger and AppendDecimal. FromEnglish first
 * matches an English sentence against the source patterns to recover an id and values, then calls
 * Format.
 */
#include "engine/content/Language.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace td {

namespace {

// The defaults let Match and the number writers work before a table is loaded: English is on offer
// and 12345 is written 12,345.
struct State {
    std::vector<Language::Info> available{{"en", "English"}};
    std::string code{Language::kSource};
    StringTable source, chosen;
    unsigned revision = 1;
    std::string group = ",", decimal = ".";
    int groupMin = 4; // digits a number needs before it is grouped
    bool pseudo = false;
    std::string key; // scratch for "id.form"
    // Holds the id Text hands back when no table has it. It is kept apart from key so that a later
    // plural or ordinal lookup does not overwrite a string a caller still refers to.
    std::string scratch;
};

State& S() {
    // Built on the first call, so code that runs during static initialisation can already use it.
    static State s = [] {
        State st;
        st.key.reserve(192);
        st.scratch.reserve(64);
        return st;
    }();
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: std::tolower is undefined for negative values other than EOF, and a plain
    // char above 127 can be negative.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Each setting comes from the chosen table, then the source table, then the default, so a table
// without locale.decimal inherits the English one.
void ReadNumberFormat(State& s) {
    auto text = [&](std::string_view id, std::string_view def) -> std::string {
        if (const std::string* t = s.chosen.Find(id)) return *t;
        if (const std::string* t = s.source.Find(id)) return *t;
        return std::string(def);
    };
    s.group = text("locale.group", ",");
    s.decimal = text("locale.decimal", ".");
    const std::string min = text("locale.group_min", "4");
    // atoi gives 0 for text that is not a number, which the clamp makes 1. Values from 1 to 4
    // behave alike, as a separator first appears in a four-digit number; with 5, 1234 stays whole
    // and 12345 is grouped.
    s.groupMin = std::clamp(std::atoi(min.c_str()), 1, 9);
}

// The form of a plural group for a count, falling back to "other".
const std::string* PluralText(State& s, std::string_view id, std::string_view category) {
    // Looks in the chosen table alone; on null, Format turns to SourcePluralText. The key is
    // rebuilt for the second try because the category has already been appended to it.
    s.key.assign(id);
    s.key += '.';
    s.key += category;
    if (const std::string* t = s.chosen.Find(s.key)) return t;
    s.key.assign(id);
    s.key += ".other";
    if (const std::string* t = s.chosen.Find(s.key)) return t;
    return nullptr;
}

// Picks the form by the English rule instead of reusing the chosen language's category: for 21
// Russian says "one", but English needs "other". Null when the source has neither form.
const std::string* SourcePluralText(State& s, std::string_view id, long long n) {
    s.key.assign(id);
    s.key += '.';
    s.key += Language::PluralCategory(Language::kSource, n);
    if (const std::string* t = s.source.Find(s.key)) return t;
    s.key.assign(id);
    s.key += ".other";
    return s.source.Find(s.key);
}

} // namespace

void Language::SetAvailable(std::vector<Info> languages) {
    S().available = std::move(languages);
}

const std::vector<Language::Info>& Language::Available() {
    return S().available;
}

bool Language::IsAvailable(std::string_view code) {
    for (const Info& i : S().available)
        if (i.code == code) return true;
    return false;
}

std::string Language::Match(std::string_view locale) {
    // "de_DE.UTF-8@euro": language, region; the encoding and modifier say nothing here.
    const std::size_t cut = locale.find_first_of(".@");
    std::string name = Lower(locale.substr(0, cut));
    std::replace(name.begin(), name.end(), '_', '-');
    // "C" and "POSIX" are the C library's neutral locales and name no language.
    if (name.empty() || name == "c" || name == "posix") return {};
    const std::string lang = name.substr(0, name.find('-'));
    // Three passes, strictest first: the full name, the bare language, then an offered code with
    // the same language part. "pt_PT" becomes "pt-pt"; with "pt-BR" the only Portuguese on offer,
    // the first two passes fail and the third compares "pt" with "pt". Within a pass the earlier
    // entry wins.
    for (const Info& i : S().available)
        if (Lower(i.code) == name) return i.code;
    for (const Info& i : S().available)
        if (Lower(i.code) == lang) return i.code;
    for (const Info& i : S().available) {
        const std::string c = Lower(i.code);
        if (c.substr(0, c.find('-')) == lang) return i.code;
    }
    return {};
}

std::string Language::FromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // A variable set to an empty string counts as unset. A non-empty one ends the search even
        // when Match finds nothing for it.
        if (v && *v) return Match(v);
    }
    return {};
}

bool Language::Load(const std::string& dir, std::string_view code, std::vector<std::string>& errors) {
    // Reading into locals keeps the current language in place if either file fails. LoadFile also
    // fails on a repeated id or a value that is not a text, so one such entry stops the whole
    // load.
    StringTable source, chosen;
    if (!source.LoadFile(dir + "/" + std::string(kSource) + ".json", errors)) return false;
    if (code != kSource && !chosen.LoadFile(dir + "/" + std::string(code) + ".json", errors)) return false;
    // A copy, not a move: Use still needs a full source, and may turn chosen into pseudo text
    // while source stays plain.
    if (code == kSource) chosen = source;
    Use(code, std::move(source), std::move(chosen));
    return true;
}

namespace {
// Each ASCII letter as a look-alike from Latin-1 and Latin Extended-A.
std::string PseudoText(std::string_view t) {
    static const char* const kUpper[26] = {
        "\xC3\x84", "\xC3\x9F", "\xC3\x87", "\xC3\x90", "\xC3\x89", "\xC5\xA6", "\xC4\x9E",
        "\xC4\xA4", "\xC3\x8D", "\xC4\xB4", "\xC4\xB6", "\xC4\xBB", "\xC3\x91", "\xC5\x83",
        "\xC3\x96", "\xC3\x9E", "\xC7\xAA", "\xC5\x94", "\xC5\xA0", "\xC5\xA2", "\xC3\x9C",
        "\xC5\xB4", "\xC5\xB5", "\xC3\x97", "\xC3\x9D", "\xC5\xBD"};
    static const char* const kLower[26] = {
        "\xC3\xA4", "\xC6\x80", "\xC3\xA7", "\xC4\x8F", "\xC3\xA9", "\xC6\x92", "\xC4\x9F",
        "\xC4\xA5", "\xC3\xAD", "\xC4\xB5", "\xC4\xB7", "\xC4\xBC", "\xC9\xB1", "\xC5\x84",
        "\xC3\xB6", "\xC3\xBE", "\xC9\x8B", "\xC5\x95", "\xC5\xA1", "\xC5\xA3", "\xC3\xBC",
        "\xC5\xBF", "\xC5\xB5", "\xC3\x97", "\xC3\xBD", "\xC5\xBE"};
    std::string out;
    bool inTag = false, inHole = false;
    for (char c : t) {
        // The flags are raised before the character is judged and dropped after it is copied, so
        // brackets and what they hold come through unchanged. In "<b>Lap {n}</b>" just "Lap"
        // changes; an altered n would no longer match an argument name in FormatPattern.
        if (c == '<') inTag = true;
        if (c == '{') inHole = true;
        if (!inTag && !inHole && c >= 'A' && c <= 'Z')
            out += kUpper[c - 'A'];
        else if (!inTag && !inHole && c >= 'a' && c <= 'z')
            out += kLower[c - 'a'];
        else
            out += c;
        if (c == '>') inTag = false;
        if (c == '}') inHole = false;
    }
    return out;
}
} // namespace

void Language::SetPseudo(bool on) {
    S().pseudo = on;
}

bool Language::Pseudo() {
    return S().pseudo;
}

// Letters inside {holes} count too, unlike in PseudoText, so this suits text whose placeholders
// are already filled.
bool Language::HasPlainLetters(std::string_view text) {
    bool inTag = false;
    for (char c : text) {
        if (c == '<') inTag = true;
        if (!inTag && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return true;
        if (c == '>') inTag = false;
    }
    return false;
}

void Language::Use(std::string_view code, StringTable source, StringTable chosen) {
    State& s = S();
    // Ids under "locale." are settings that the number writers use as they stand, so they keep
    // their text. The source table is not altered, which lets MatchEnglish go on comparing against
    // plain English.
    if (s.pseudo)
        chosen.Transform([](std::string_view id, std::string& text) {
            if (id.rfind("locale.", 0) != 0) text = PseudoText(text);
        });
    s.code.assign(code);
    s.source = std::move(source);
    s.chosen = std::move(chosen);
    // The new tables must be in place by now, since the format is read from them.
    ReadNumberFormat(s);
    ++s.revision;
}

const std::string& Language::Code() {
    return S().code;
}

unsigned Language::Revision() {
    return S().revision;
}

const StringTable& Language::Chosen() {
    return S().chosen;
}

const StringTable& Language::Source() {
    return S().source;
}

// The reference points into a table or, for an unknown id, at the shared scratch string. The first
// lasts until the next Use, the second until the next lookup here that finds nothing.
const std::string& Language::Text(std::string_view id) {
    State& s = S();
    if (const std::string* t = s.chosen.Find(id)) return *t;
    if (const std::string* t = s.source.Find(id)) return *t;
    s.scratch.assign(id);
    return s.scratch;
}

bool Language::Has(std::string_view id) {
    return S().chosen.Has(id) || S().source.Has(id);
}

// Clears out first, so neither the pattern nor a text argument may point into out.
void Language::FormatPattern(std::string& out, std::string_view p, std::initializer_list<TextArg> args) {
    out.clear();
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        // A doubled brace stands for one literal brace: "{{n}}" gives "{n}" and is no placeholder.
        // This test has to come before the placeholder test below.
        if ((c == '{' || c == '}') && i + 1 < p.size() && p[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        const std::size_t end = p.find('}', i + 1);
        // A brace that is never closed leaves the rest of the pattern as it stands.
        if (end == std::string_view::npos) {
            out.append(p.substr(i));
            break;
        }
        const std::string_view name = p.substr(i + 1, end - i - 1);
        const TextArg* arg = nullptr;
        // There is no break, so when two arguments share a name the later one is used.
        for (const TextArg& a : args)
            if (a.name == name) arg = &a;
        if (!arg) {
            out.append(p.substr(i, end - i + 1)); // left visible, so a missing value is seen
        } else if (arg->kind == TextArg::Kind::Text) {
            out.append(arg->text);
        } else if (arg->kind == TextArg::Kind::Integer) {
            AppendInteger(out, arg->integer);
        } else {
            AppendDecimal(out, arg->real, arg->places);
        }
        i = end;
    }
}

void Language::Format(std::string& out, std::string_view id, std::initializer_list<TextArg> args) {
    State& s = S();
    // The bare id is tried in both tables before any plural form, so a plain text wins over a
    // group of the same name.
    const std::string* pattern = s.chosen.Find(id);
    if (!pattern) pattern = s.source.Find(id);
    if (!pattern) {
        const TextArg* count = nullptr;
        // Takes the first whole number unless one named "n" turns up: with laps = 3 and n = 1, the
        // count is 1. Without a whole number the count is 0, which gives "many" in Russian and
        // "other" in English.
        for (const TextArg& a : args)
            if (a.kind == TextArg::Kind::Integer && (!count || a.name == "n")) count = &a;
        const long long n = count ? count->integer : 0;
        pattern = PluralText(s, id, PluralCategory(s.code, n));
        if (!pattern) pattern = SourcePluralText(s, id, n);
    }
    if (!pattern) {
        out.assign(id);
        return;
    }
    FormatPattern(out, *pattern, args);
}

std::string Language::Format(std::string_view id, std::initializer_list<TextArg> args) {
    std::string out;
    Format(out, id, args);
    return out;
}

namespace {
// Matches text against a pattern whose {holes} take at least one character; the values go
// to `values` in order. Plain backtracking: patterns are short and have few holes.
bool MatchHoles(std::string_view p, std::string_view t,
                std::vector<std::pair<std::string, std::string>>& values) {
    if (p.empty()) return t.empty();
    if (p[0] == '{' && !(p.size() > 1 && p[1] == '{')) {
        const std::size_t end = p.find('}');
        if (end == std::string_view::npos) return false;
        const std::string name(p.substr(1, end - 1));
        const std::string_view rest = p.substr(end + 1);
        // Tries the shortest value first, so an early hole takes as little as it can: "{a} {b}" on
        // "x y z" gives a = "x" and b = "y z". The pop_back undoes a failed try, so a failed match
        // leaves values as it found them.
        for (std::size_t n = 1; n <= t.size(); ++n) {
            values.emplace_back(name, std::string(t.substr(0, n)));
            if (MatchHoles(rest, t.substr(n), values)) return true;
            values.pop_back();
        }
        return false;
    }
    // A doubled brace takes two characters in the pattern but one in the text, in step with what
    // FormatPattern writes for it.
    const std::size_t step = (p[0] == '{' || p[0] == '}') && p.size() > 1 && p[1] == p[0] ? 2 : 1;
    return !t.empty() && t[0] == p[0] && MatchHoles(p.substr(step), t.substr(1), values);
}

bool IsInteger(std::string_view v) {
    // At most fifteen digits, so the value fits a long long and a double holds it exactly. Signs
    // and separators are refused, which leaves "-5" and "1,000" as text.
    if (v.empty() || v.size() > 15) return false;
    for (char c : v)
        if (c < '0' || c > '9') return false;
    return true;
}
} // namespace

bool Language::MatchEnglish(std::string_view group, std::string_view english, std::string& id,
                            std::vector<std::pair<std::string, std::string>>& values) {
    const auto& entries = S().source.Entries();
    // Entries are sorted by id, so ids that begin with the group stand together. The scan starts
    // at the first id not below the group, stops at the first without the prefix, and takes the
    // first match in id order.
    auto it = std::lower_bound(entries.begin(), entries.end(), group, [](const auto& e, std::string_view k) {
        return std::string_view(e.first) < k;
    });
    for (; it != entries.end() && std::string_view(it->first).substr(0, group.size()) == group; ++it) {
        values.clear();
        if (!MatchHoles(it->second, english, values)) continue;
        id = it->first;
        // A form of a plural group stands for the group.
        for (std::string_view form : {".one", ".two", ".few", ".many", ".other"})
            if (id.size() > form.size() && std::string_view(id).substr(id.size() - form.size()) == form) {
                // With the suffix cut off, Format can choose the form the chosen language needs
                // for the number, whichever form the English text used.
                id.resize(id.size() - form.size());
                break;
            }
        return true;
    }
    return false;
}

bool Language::FromEnglish(std::string& out, std::string_view group, std::string_view english) {
    std::string id;
    std::vector<std::pair<std::string, std::string>> values;
    if (!MatchEnglish(group, english, id, values)) {
        out.assign(english);
        return false;
    }
    // Up to four values; numbers are written the chosen language's way.
    std::vector<TextArg> args;
    // The arguments hold views into values, which must stay unchanged until Format returns. "3.50"
    // has its dot at 1 and digits on both sides, so it becomes a real with 4 - 1 - 1 = 2 places,
    // written "3,50" where the separator is a comma.
    for (const auto& [name, v] : values) {
        const std::size_t dot = v.find('.');
        if (IsInteger(v))
            args.emplace_back(name, std::atoll(v.c_str()));
        else if (dot != std::string::npos && IsInteger(v.substr(0, dot)) && IsInteger(v.substr(dot + 1)))
            args.emplace_back(name, std::atof(v.c_str()), static_cast<int>(v.size() - dot - 1));
        else
            args.emplace_back(name, std::string_view(v));
    }
    // An initializer_list has its length fixed where it is written, hence the padding to four. The
    // fillers are texts, so they cannot be taken for the plural count.
    while (args.size() < 4)
        args.emplace_back("", std::string_view{});
    Format(out, id, {args[0], args[1], args[2], args[3]});
    return true;
}

std::string_view Language::PluralCategory(std::string_view code, long long n) {
    const long long a = n < 0 ? -n : n;
    const std::string_view lang = code.substr(0, code.find('-'));
    // The last digit decides, apart from the teens: 21 is "one" and 22 "few", but 11, 12, 5 and 0
    // are "many". A form returned here must also be in PluralForms, or CheckTable will not ask for
    // it by language.
    if (lang == "ru") {
        if (a % 10 == 1 && a % 100 != 11) return "one";
        if (a % 10 >= 2 && a % 10 <= 4 && (a % 100 < 12 || a % 100 > 14)) return "few";
        return "many";
    }
    if (lang == "fr" || lang == "pt") return a <= 1 ? "one" : "other";
    return a == 1 ? "one" : "other";
}

std::string_view Language::OrdinalCategory(std::string_view code, long long n) {
    const long long a = n < 0 ? -n : n;
    const std::string_view lang = code.substr(0, code.find('-'));
    if (lang == "en") {
        // 1, 21 and 101 give "one", while 11, 12, 13 and 111 drop through to "other", as in 11th.
        if (a % 10 == 1 && a % 100 != 11) return "one";
        if (a % 10 == 2 && a % 100 != 12) return "two";
        if (a % 10 == 3 && a % 100 != 13) return "few";
        return "other";
    }
    if (lang == "fr") return a == 1 ? "one" : "other";
    return "other";
}

std::vector<std::string_view> Language::PluralForms(std::string_view code) {
    const std::string_view lang = code.substr(0, code.find('-'));
    // PluralCategory does not return "other" for Russian whole numbers, so it is not listed;
    // CheckTable still asks for it where the source has that id.
    if (lang == "ru") return {"one", "few", "many"};
    return {"one", "other"};
}

void Language::CheckTable(const StringTable& source, const StringTable& table, std::string_view code,
                          std::string_view name, std::vector<std::string>& problems) {
    auto groupOf = [](std::string_view id) -> std::string_view {
        for (std::string_view form : {".one", ".two", ".few", ".many", ".other"})
            if (id.size() > form.size() && id.substr(id.size() - form.size()) == form)
                return id.substr(0, id.size() - form.size());
        return {};
    };
    for (const auto& [id, text] : source.Entries()) {
        const std::string* t = table.Find(id);
        if (!t) {
            problems.push_back(std::string(name) + ": lacks \"" + id + "\"");
            continue;
        }
        // Placeholders gives sorted lists without repeats, so a translation may reorder or repeat
        // them.
        if (StringTable::Placeholders(*t) != StringTable::Placeholders(text))
            problems.push_back(std::string(name) + ": \"" + id +
                               "\" has other placeholders than the English \"" + text + "\"");
        // A plural group: every form this language needs, with the English placeholders.
        const std::string_view group = groupOf(id);
        // Ordinal groups ("fmt.ordinal", "hud.place.ordinal") fall back to "other": no form of their own.
        const bool ordinal = group.size() >= 8 && group.substr(group.size() - 8) == ".ordinal";
        // The ".other" entry stands for its group, so the forms are checked once. For Russian
        // against coins.one and coins.other, the loop skips "one", which the source has, and looks
        // for coins.few and coins.many.
        if (group.empty() || id.substr(group.size()) != ".other" || ordinal) continue;
        for (std::string_view form : PluralForms(code)) {
            const std::string formId = std::string(group) + "." + std::string(form);
            if (source.Has(formId)) continue; // checked above as an English id
            const std::string* f = table.Find(formId);
            if (!f)
                problems.push_back(std::string(name) + ": lacks \"" + formId +
                                   "\", a plural form its language needs");
            else if (StringTable::Placeholders(*f) != StringTable::Placeholders(text))
                problems.push_back(std::string(name) + ": \"" + formId +
                                   "\" has other placeholders than the English \"" + text + "\"");
        }
    }
}

const std::string& Language::DecimalSeparator() {
    return S().decimal;
}

void Language::AppendInteger(std::string& out, long long n) {
    const State& s = S();
    char digits[24];
    const int len = std::snprintf(digits, sizeof digits, "%lld", n < 0 ? -n : n);
    if (n < 0) out += '-';
    // A separator goes in where the count of digits still to write, len - i, is a multiple of
    // three: for 12345 that is at i = 2. The test i > 0 keeps 123456 from starting with one.
    for (int i = 0; i < len; ++i) {
        if (i > 0 && len >= s.groupMin && (len - i) % 3 == 0) out += s.group;
        out += digits[i];
    }
}

void Language::AppendDecimal(std::string& out, double v, int places) {
    const State& s = S();
    places = std::clamp(places, 0, 6);
    double scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    // Rounding once before the split lets a carry reach the whole part: 1.999 with 2 places gives
    // r = 200, whole 2 and frac 0, written 2.00.
    const double r = std::round(std::fabs(v) * scale);
    const long long whole = static_cast<long long>(r / scale);
    const long long frac = static_cast<long long>(r - static_cast<double>(whole) * scale);
    // Testing r too keeps a minus off a value that rounds to zero: -0.001 with 2 places is 0.00.
    if (v < 0 && r > 0) out += '-';
    AppendInteger(out, whole);
    if (places == 0) return;
    out += s.decimal;
    char buf[16];
    // The zero padding keeps the place value: 1.05 with 2 places has frac 5 and prints 05.
    std::snprintf(buf, sizeof buf, "%0*lld", places, frac);
    out += buf;
}

void Language::AppendOrdinal(std::string& out, long long n) {
    State& s = S();
    s.key.assign("fmt.ordinal.");
    s.key += OrdinalCategory(s.code, n);
    // The source table is not asked, unlike in FormatOrdinal, so a language without these texts
    // gets the bare number with no English ending.
    const std::string* p = s.chosen.Find(s.key);
    if (!p) p = s.chosen.Find("fmt.ordinal.other");
    if (!p) {
        AppendInteger(out, n);
        return;
    }
    // The pattern holds {n}; the digits of a place are never grouped.
    const std::size_t at = p->find("{n}");
    if (at == std::string::npos) {
        out += *p;
        return;
    }
    out.append(*p, 0, at);
    char buf[24];
    std::snprintf(buf, sizeof buf, "%lld", n);
    out += buf;
    out.append(*p, at + 3);
}

void Language::FormatOrdinal(std::string& out, std::string_view group, long long n,
                             std::initializer_list<TextArg> args) {
    State& s = S();
    s.key.assign(group);
    s.key += '.';
    s.key += OrdinalCategory(s.code, n);
    // The exact form is tried in both tables before ".other", so an English text for that form
    // comes ahead of the chosen language's ".other".
    const std::string* p = s.chosen.Find(s.key);
    if (!p) p = s.source.Find(s.key);
    if (!p) {
        s.key.assign(group);
        s.key += ".other";
        p = s.chosen.Find(s.key);
        if (!p) p = s.source.Find(s.key);
    }
    if (!p) {
        out.assign(group);
        return;
    }
    // {n} is the place itself: digits only, never grouped.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", n);
    const std::string_view place = digits;
    // The lists are written out by case, with up to two of the caller's arguments. One also named
    // "n" would replace the place, since FormatPattern takes the last of equal names.
    switch (args.size()) {
    case 0:
        FormatPattern(out, *p, {{"n", place}});
        break;
    case 1:
        FormatPattern(out, *p, {{"n", place}, args.begin()[0]});
        break;
    default:
        FormatPattern(out, *p, {{"n", place}, args.begin()[0], args.begin()[1]});
        break;
    }
}

std::string Language::Integer(long long n) {
    std::string out;
    AppendInteger(out, n);
    return out;
}

std::string Language::Ordinal(long long n) {
    std::string out;
    AppendOrdinal(out, n);
    return out;
}

} // namespace td
