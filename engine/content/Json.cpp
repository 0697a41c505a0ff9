/*
 * Parses JSON text and hands out its values with type and range checks, gathering every complaint
 * in one shared ContentState. ContentFile::Load reads the bytes and passes them to Parse, which
 * marks the state loaded only if the whole text is acceptable. Root then starts a tree of
 * JsonReaders that point into that state. Typed reads go through member for the lookup and
 * readValue for the conversion, and each failure ends in ContentState::Report. Ask
 * RejectUnknownFields last on a reader, since it compares the record with what that reader has
 * looked up so far.
 */
#include "engine/content/Json.h"
#include "engine/core/Log.h"
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

namespace td {
using nlohmann::json;

namespace detail {

// It lives on the heap behind ContentFile's unique_ptr, so its address, and with it every reader's
// pointers, survives a move of the file.
struct ContentState {
    std::string name;
    json doc;
    bool loaded = false;
    std::vector<std::string> errors;
    std::size_t errorCount = 0;

    void Report(const std::string& path, std::string_view field, std::string_view what) {
        // Counting comes before the cut-off, so errorCount goes on rising after messages stop
        // being stored: with a limit of 100, problem 101 is only counted.
        if (++errorCount > ContentFile::kMaxListedErrors) return;
        std::string m = name + ": ";
        if (!path.empty()) m += path + ": ";
        if (!field.empty()) {
            m += "field \"";
            m += field;
            m += "\": ";
        }
        m += what;
        Log::Error(m);
        errors.push_back(std::move(m));
        // This notice goes to the log alone; it is neither stored in errors nor counted.
        if (errorCount == ContentFile::kMaxListedErrors)
            Log::Error(name + ": further problems are not listed");
    }
};

} // namespace detail

namespace {

// A short rendering of a value for "got ..." when its kind was right but its value was not.
std::string brief(const json& v) {
    // A long array is summed up by its element count, because a cut-off list would hide the usual
    // mistake, a wrong number of elements. Other values are cut to 37 characters plus the dots, 40
    // in all.
    if (v.is_array()) {
        std::string s = v.dump();
        if (s.size() <= 40) return s;
        return "array of " + std::to_string(v.size());
    }
    if (v.is_object()) return "object";
    std::string s = v.dump();
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

bool unitNumber(const json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // Written as a negated test so that NaN, which fails both comparisons, is refused as well.
    if (!(d >= 0.0 && d <= 1.0)) return false;
    out = static_cast<float>(d);
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseHexColor(const std::string& s, Color& out) {
    // Only '#' plus three or four digit pairs passes. Both lengths are odd, so the pair loop below
    // never reads past the end at i + 1.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Alpha stays 1 when the text has no fourth pair: "#FF8000" gives 1, 128/255 (about 0.502), 0
    // and alpha 1.
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
        const int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

// Writes out even when it then answers false for a non-finite value, so callers must drop out on
// failure.
bool finiteNumber(const json& v, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return std::isfinite(out);
}

template <class T> const char* expectedName() {
    // The order of the tests matters: bool and uint64_t are integral types too, and would be
    // described as plain "integer" if the general case came first.
    if constexpr (std::is_same_v<T, bool>)
        return "true or false";
    else if constexpr (std::is_same_v<T, std::uint64_t>)
        return "non-negative integer";
    else if constexpr (std::is_integral_v<T>)
        return "integer";
    else if constexpr (std::is_floating_point_v<T>)
        return "number";
    else if constexpr (std::is_same_v<T, std::string>)
        return "string";
    else if constexpr (std::is_same_v<T, Vec2>)
        return "[x, y]";
    else if constexpr (std::is_same_v<T, Vec3>)
        return "[x, y, z]";
    else
        return "colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] of 0..1";
}

// Converts `v` into `out`; when it does not fit, `got` says what was there instead.
template <class T> bool convert(const json& v, T& out, std::string& got) {
    // Starts with the kind of value found; once the kind is right, the branches below replace it
    // with the value itself. A message thus says "got string" for a wrong kind but "got 1.5" for a
    // fraction where an integer belongs.
    got = v.type_name();
    if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean()) return false;
        out = v.get<bool>();
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        if (!v.is_number()) return false;
        got = brief(v);
        // The parser stores 1.0 as a floating-point number, so it is refused here even though its
        // value is whole.
        if (!v.is_number_integer()) return false;
        // Non-negative integers are parsed as unsigned, and are compared as such so that values
        // above the int64 range are not misread. For an int, 3000000000 exceeds 2147483647 and is
        // refused.
        if (v.is_number_unsigned()) {
            const std::uint64_t u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
            out = static_cast<T>(u);
            return true;
        }
        const std::int64_t i = v.get<std::int64_t>();
        if constexpr (std::is_signed_v<T>) {
            if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max()) return false;
        } else {
            // Negative numbers arrive as signed, so -5 for an unsigned T stops here instead of
            // wrapping to a huge value.
            if (i < 0) return false;
        }
        out = static_cast<T>(i);
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!v.is_number()) return false;
        got = brief(v);
        const double d = v.get<double>();
        // The test is made after narrowing to T: 1e39 is finite as a double but not as a float, so
        // it is refused for float and accepted for double.
        if (!std::isfinite(static_cast<T>(d))) return false;
        out = static_cast<T>(d);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) return false;
        out = v.get<std::string>();
        return true;
    } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3>) {
        constexpr std::size_t n = std::is_same_v<T, Vec2> ? 2 : 3;
        if (!v.is_array()) return false;
        got = brief(v);
        // Sized for the larger vector; out is assigned only after every component has passed.
        double c[3] = {0, 0, 0};
        if (v.size() != n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (!finiteNumber(v[i], c[i])) return false;
        if constexpr (n == 2)
            out = Vec2(static_cast<float>(c[0]), static_cast<float>(c[1]));
        else
            out = Vec3(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
        return true;
    } else {
        // Colour is the one content type left for this branch. A type added to kIsContentValue
        // without a branch of its own would land here.
        if (v.is_string()) {
            got = brief(v);
            return parseHexColor(v.get_ref<const std::string&>(), out);
        }
        if (!v.is_array()) return false;
        got = brief(v);
        if (v.size() != 3 && v.size() != 4) return false;
        // An array of three leaves alpha at 1, as the six-digit text form does.
        float c[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < v.size(); ++i)
            if (!unitNumber(v[i], c[i])) return false;
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
}

template <class T> std::string numberText(T v) {
    if constexpr (std::is_floating_point_v<T>) {
        char buf[32];
        // Six significant digits keep range messages readable: a float 0.1 prints as "0.1", not
        // with the extra digits it gains when widened to double.
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
        return buf;
    } else {
        return std::to_string(v);
    }
}

} // namespace

// ---- JsonReader ----

JsonReader::JsonReader(detail::ContentState* state, const json* node, std::string path)
    : state_(state), node_(node), path_(std::move(path)) {}

// Changes this reader's own path only; nested readers made earlier hold a copy without the label.
// A second call appends a second label.
void JsonReader::SetLabel(std::string_view label) {
    path_ += " \"";
    path_ += label;
    path_ += '"';
}

// Does not count as reading the field: one that is only tested with Has is still reported by
// RejectUnknownFields.
bool JsonReader::Has(std::string_view field) const {
    return node_ && node_->is_object() && node_->find(field) != node_->end();
}

// The list belongs to this reader object, so two readers over the same record do not share what
// they have read.
void JsonReader::markRead(std::string_view field) {
    if (std::find(read_.begin(), read_.end(), field) == read_.end()) read_.emplace_back(field);
}

// The top-level record has an empty path and must not produce a leading dot: "" and "levels" give
// "levels", while "levels[3]" and "Roads" give "levels[3].Roads".
std::string JsonReader::childPath(std::string_view field) const {
    std::string p = path_;
    if (!p.empty()) p += '.';
    p += field;
    return p;
}

// The lookup behind all the field reads. An absent reader leaves at the first test, before state_
// is used, because its state_ is null.
const json* JsonReader::member(std::string_view field, bool required, const char* expected) {
    if (!node_ || !node_->is_object()) return nullptr;
    // Marked before the lookup and whatever the outcome, so a field with a wrong value is not
    // reported a second time as unknown.
    markRead(field);
    auto it = node_->find(field);
    if (it != node_->end()) return &*it;
    if (required) state_->Report(path_, field, std::string("missing (expected ") + expected + ")");
    return nullptr;
}

template <class T> bool JsonReader::readValue(std::string_view field, const json& v, T& out) {
    std::string got;
    // Conversion goes into a local, so a failed read leaves the caller's out as it was.
    T value{};
    try {
        if (convert(v, value, got)) {
            out = std::move(value);
            return true;
        }
    } catch (const json::exception& e) {
        // Exceptions from the JSON library end here as an ordinary report, which keeps them from
        // reaching the code that reads content.
        got = e.what();
    }
    state_->Report(path_, field, std::string("expected ") + expectedName<T>() + ", got " + got);
    return false;
}

// Both ends are included, and NaN fails. With lo above hi every value is refused.
template <class T> bool JsonReader::inRange(std::string_view field, T v, T lo, T hi) {
    if (v >= lo && v <= hi) return true;
    state_->Report(path_, field,
                   numberText(v) + " is out of range " + numberText(lo) + ".." + numberText(hi));
    return false;
}

template <class T>
requires kIsContentValue<T> T JsonReader::Req(std::string_view field) {
    T out{};
    if (const json* v = member(field, true, expectedName<T>())) readValue(field, *v, out);
    return out;
}

// A value outside the range is reported and replaced by T{}, which may itself lie outside: reading
// 12 with limits 1..8 answers 0. Callers have to consult Ok() before relying on the result.
template <class T>
requires kIsContentNumber<T> T JsonReader::Req(std::string_view field, T lo, T hi) {
    T out{};
    if (const json* v = member(field, true, expectedName<T>()))
        if (readValue(field, *v, out) && !inRange(field, out, lo, hi)) out = T{};
    return out;
}

// The default stands in both for a missing field, which is silent, and for a value of the wrong
// type, which is reported. A JSON null counts as a wrong type, not as missing.
template <class T>
requires kIsContentValue<T> T JsonReader::Opt(std::string_view field, T def) {
    if (const json* v = member(field, false, expectedName<T>())) {
        T out{};
        if (readValue(field, *v, out)) return out;
    }
    return def;
}

// The default itself is not checked against lo..hi.
template <class T>
requires kIsContentNumber<T> T JsonReader::Opt(std::string_view field, T def, T lo, T hi) {
    if (const json* v = member(field, false, expectedName<T>())) {
        T out{};
        if (readValue(field, *v, out) && inRange(field, out, lo, hi)) return out;
    }
    return def;
}

// Bad elements are dropped, so positions in the result can differ from those in the file: [1, "x",
// 3] read as int gives {1, 3}, with the report naming element [1]. An absent optional array and an
// empty one both give an empty vector.
template <class T> std::vector<T> JsonReader::list(std::string_view field, bool required) {
    std::vector<T> out;
    const std::string expected = std::string("array of ") + expectedName<T>();
    const json* v = member(field, required, expected.c_str());
    if (!v) return out;
    if (!v->is_array()) {
        state_->Report(path_, field, "expected " + expected + ", got " + v->type_name());
        return out;
    }
    out.reserve(v->size());
    for (std::size_t i = 0; i < v->size(); ++i) {
        T item{};
        if (readValue(std::string(field) + "[" + std::to_string(i) + "]", (*v)[i], item))
            out.push_back(std::move(item));
    }
    return out;
}

template <class T>
requires kIsContentValue<T> std::vector<T> JsonReader::ReqList(std::string_view field) {
    return list<T>(field, true);
}

template <class T>
requires kIsContentValue<T> std::vector<T> JsonReader::OptList(std::string_view field) {
    return list<T>(field, false);
}

int JsonReader::choice(std::string_view field, std::initializer_list<std::string_view> names, int def,
                       bool required) {
    std::string expected = "one of";
    for (std::string_view n : names) {
        // "one of" is 6 characters long, so a longer string means a name has already been added
        // and a comma is due: one of "a", "b".
        expected += expected.size() > 6 ? ", \"" : " \"";
        expected += n;
        expected += '"';
    }
    const json* v = member(field, required, expected.c_str());
    if (!v) return def;
    if (v->is_string()) {
        const auto& s = v->get_ref<const std::string&>();
        int index = 0;
        for (std::string_view n : names) {
            // The match is exact, including case, and the answer is the zero-based position in
            // names, so reordering a caller's list changes what its results mean.
            if (n == s) return index;
            ++index;
        }
    }
    state_->Report(path_, field,
                   "expected " + expected + ", got " + (v->is_string() ? brief(*v) : v->type_name()));
    return def;
}

// On failure this answers 0, the same as a valid match of the first name; only the reported error
// tells them apart.
int JsonReader::ReqChoice(std::string_view field, std::initializer_list<std::string_view> names) {
    return choice(field, names, 0, true);
}

int JsonReader::OptChoice(std::string_view field, std::initializer_list<std::string_view> names, int def) {
    return choice(field, names, def, false);
}

JsonReader JsonReader::Record(std::string_view field) {
    const json* v = member(field, true, "record");
    if (!v) return JsonReader();
    if (!v->is_object()) {
        state_->Report(path_, field, std::string("expected record, got ") + v->type_name());
        // The absent reader has no state, so reads through it stay silent and one wrong field does
        // not cause a string of further messages.
        return JsonReader();
    }
    return JsonReader(state_, v, childPath(field));
}

JsonReader JsonReader::OptRecord(std::string_view field) {
    const json* v = member(field, false, "record");
    if (!v) return JsonReader();
    // A field that is present but null is reported here; leaving the field out is what makes the
    // record absent.
    if (!v->is_object()) {
        state_->Report(path_, field, std::string("expected record, got ") + v->type_name());
        return JsonReader();
    }
    return JsonReader(state_, v, childPath(field));
}

std::vector<JsonReader> JsonReader::records(std::string_view field, std::string_view labelField,
                                            bool required) {
    std::vector<JsonReader> out;
    const json* v = member(field, required, "array of records");
    if (!v) return out;
    if (!v->is_array()) {
        state_->Report(path_, field, std::string("expected array of records, got ") + v->type_name());
        return out;
    }
    out.reserve(v->size());
    const std::string base = childPath(field);
    for (std::size_t i = 0; i < v->size(); ++i) {
        const json& item = (*v)[i];
        // The index is the element's place in the file, even when earlier elements were skipped,
        // so messages point at the right entry.
        std::string path = base + "[" + std::to_string(i) + "]";
        if (!item.is_object()) {
            state_->Report(path, {}, std::string("expected record, got ") + item.type_name());
            continue;
        }
        JsonReader r(state_, &item, std::move(path));
        if (!labelField.empty()) {
            // Looked up directly on the node, so the label is not marked as read. Unless the
            // caller also reads that field, RejectUnknownFields will report it.
            auto label = item.find(labelField);
            if (label != item.end() && label->is_string()) r.SetLabel(label->get_ref<const std::string&>());
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<JsonReader> JsonReader::Records(std::string_view field, std::string_view labelField) {
    return records(field, labelField, true);
}

std::vector<JsonReader> JsonReader::OptRecords(std::string_view field, std::string_view labelField) {
    return records(field, labelField, false);
}

// Covers this record's own fields and does not descend; nested records need the call on their own
// readers. Called too early, it would report fields that are about to be read.
void JsonReader::RejectUnknownFields() {
    if (!node_ || !node_->is_object()) return;
    for (const auto& item : node_->items())
        if (std::find(read_.begin(), read_.end(), item.key()) == read_.end())
            state_->Report(path_, item.key(), "unknown field");
}

void JsonReader::Error(std::string_view field, std::string_view what) {
    // An absent reader has nowhere to report to, so the problem is dropped.
    if (state_) state_->Report(path_, field, what);
}

void JsonReader::RecordError(std::string_view what) {
    if (state_) state_->Report(path_, {}, what);
}

// ---- ContentFile ----

ContentFile::ContentFile() : state_(std::make_unique<detail::ContentState>()) {}
// Defaulted here, where ContentState is a complete type, because unique_ptr needs that to delete
// it. A moved-from file holds a null state_, which is why the accessors below test for it.
ContentFile::ContentFile(ContentFile&&) noexcept = default;
// Assigning destroys the state the target held, so readers taken from the target's former content
// are left dangling.
ContentFile& ContentFile::operator=(ContentFile&&) noexcept = default;
ContentFile::~ContentFile() = default;

// Each failure returns the file with its report but with loaded still false, so Root answers an
// absent reader while Errors stays available.
ContentFile ContentFile::Parse(std::string name, std::string_view text) {
    ContentFile file;
    detail::ContentState& s = *file.state_;
    s.name = std::move(name);
    // A key written twice in one object would quietly let the last one win: refused instead.
    struct Frame {
        // Arrays get a frame as well, so that start and end events pair up; this flag tells the
        // two kinds apart.
        bool object = false;
        std::vector<std::string> keys;
        std::string key; // the member being read (objects)
    };
    std::vector<Frame> frames;
    std::string duplicate;
    const json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start:
            frames.push_back({event == json::parse_event_t::object_start, {}, {}});
            break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            if (!frames.empty()) frames.pop_back();
            break;
        case json::parse_event_t::key: {
            if (frames.empty() || !frames.back().object || !parsed.is_string()) break;
            Frame& f = frames.back();
            f.key = parsed.get<std::string>();
            // Only the first repeat is remembered, since it alone is enough to refuse the file.
            if (std::find(f.keys.begin(), f.keys.end(), f.key) != f.keys.end()) {
                if (duplicate.empty()) {
                    std::string where;
                    // Joins the keys leading to the object, leaving out its own frame and any
                    // arrays. In {"cars": [{"Speed": 1, "Speed": 2}]} the frames are object,
                    // array, object, and the place is given as "cars".
                    for (std::size_t i = 0; i + 1 < frames.size(); ++i)
                        if (frames[i].object) where += (where.empty() ? "" : ".") + frames[i].key;
                    duplicate = "the key \"" + f.key + "\" appears twice in one object" +
                                (where.empty() ? std::string() : " (in \"" + where + "\")");
                }
            } else {
                f.keys.push_back(f.key);
            }
            break;
        }
        default:
            break;
        }
        // Returning false would make the parser discard the value, so the watcher always keeps it
        // and the repeat is dealt with after parsing.
        return true;
    };
    try {
        s.doc = json::parse(text.begin(), text.end(), watch, true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
        // nlohmann words it "[json.exception.parse_error.101] parse error at line 3, column 5: <reason>".
        const std::string what = e.what();
        std::size_t line = 0, column = 0;
        const std::size_t at = what.find("at line ");
        // The byte offset and the full text are fallbacks in case the library's wording does not
        // match the pattern below.
        std::string where = "at byte " + std::to_string(e.byte);
        std::string reason = what;
        if (at != std::string::npos &&
            std::sscanf(what.c_str() + at, "at line %zu, column %zu", &line, &column) == 2) {
            where = "line " + std::to_string(line) + ", column " + std::to_string(column);
            const std::size_t colon = what.find(": ", at);
            // The search starts at the position text, so a ": " earlier in the message is not
            // taken for the one before the reason.
            if (colon != std::string::npos) reason = what.substr(colon + 2);
        }
        s.Report(where, {}, "malformed JSON: " + reason);
        return file;
    } catch (const json::exception& e) {
        // Reached for library errors other than syntax errors, such as a number too large for a
        // double.
        s.Report({}, {}, std::string("malformed JSON: ") + e.what());
        return file;
    }
    // Checked once parsing has succeeded, so a syntax error takes precedence over a repeated key.
    if (!duplicate.empty()) {
        s.Report({}, {}, "malformed JSON: " + duplicate);
        return file;
    }
    if (!s.doc.is_object()) {
        s.Report({}, {}, std::string("expected an object at the top level, got ") + s.doc.type_name());
        return file;
    }
    s.loaded = true;
    return file;
}

ContentFile ContentFile::Load(const std::string& path) {
    // Binary mode hands the parser the bytes unchanged, with no line-ending translation.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        ContentFile file;
        file.state_->name = path;
        file.state_->Report({}, {}, std::string("cannot open: ") + std::strerror(errno));
        return file;
    }
    std::string text;
    char buf[16384];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    // fread answers 0 both at the end of the file and on an error; only ferror tells them apart.
    // An empty file is not an error here, and Parse then reports it as malformed.
    const bool failed = std::ferror(f) != 0;
    // Saved before fclose, which may overwrite errno.
    const int err = errno;
    std::fclose(f);
    if (failed) {
        ContentFile file;
        file.state_->name = path;
        file.state_->Report({}, {}, std::string("cannot read: ") + std::strerror(err));
        return file;
    }
    return Parse(path, text);
}

bool ContentFile::Loaded() const {
    return state_ && state_->loaded;
}

// Values are checked as they are read, so this can turn false long after loading; ask once the
// reads are done.
bool ContentFile::Ok() const {
    return Loaded() && state_->errorCount == 0;
}

const std::string& ContentFile::Name() const {
    // Gives the returned reference something lasting to refer to when state_ is null.
    static const std::string none;
    return state_ ? state_->name : none;
}

// Each call makes a new reader with an empty list of read fields, so read the top level and call
// RejectUnknownFields through the same one.
JsonReader ContentFile::Root() {
    if (!Loaded()) return JsonReader();
    return JsonReader(state_.get(), &state_->doc, {});
}

const std::vector<std::string>& ContentFile::Errors() const {
    static const std::vector<std::string> none;
    return state_ ? state_->errors : none;
}

std::size_t ContentFile::ErrorCount() const {
    return state_ ? state_->errorCount : 0;
}

// The templates are defined in this file and only declared in the header, so other files link only
// against the types instantiated here. A new content type needs a line below as well as its cases
// in expectedName and convert.
#define TD_CONTENT_VALUE(T)                                                                                  \
    template T JsonReader::Req<T>(std::string_view);                                                         \
    template T JsonReader::Opt<T>(std::string_view, T);                                                      \
    template std::vector<T> JsonReader::ReqList<T>(std::string_view);                                        \
    template std::vector<T> JsonReader::OptList<T>(std::string_view);
// Adds the overloads with limits. bool and the non-numeric types use the plain macro, because
// kIsContentNumber rejects them.
#define TD_CONTENT_NUMBER(T)                                                                                 \
    TD_CONTENT_VALUE(T)                                                                                      \
    template T JsonReader::Req<T>(std::string_view, T, T);                                                   \
    template T JsonReader::Opt<T>(std::string_view, T, T, T);

TD_CONTENT_VALUE(bool)
TD_CONTENT_NUMBER(int)
TD_CONTENT_NUMBER(std::int64_t)
TD_CONTENT_NUMBER(std::uint64_t)
TD_CONTENT_NUMBER(float)
TD_CONTENT_NUMBER(double)
TD_CONTENT_VALUE(std::string)
TD_CONTENT_VALUE(Vec2)
TD_CONTENT_VALUE(Vec3)
TD_CONTENT_VALUE(Color)

} // namespace td
