#pragma once
// JSON content files with validation. A ContentFile owns the parsed document and
// the list of problems found while reading it; JsonReader is a cursor over one
// record. Every problem becomes one message naming the file, the record and the
// field, for example
//   data/cars.json: cars[12] "Police": field "Speed": expected number, got string
// All problems of a file are collected (and each is logged as an error when found),
// so one load reports everything wrong with it. A failed read answers the default
// (Opt) or a value-initialised T (Req); nothing throws across this interface.
//
// Comments (// and /* */) are allowed in content files.
#include "engine/content/Assets.h"
#include "engine/core/Math.h"
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace td {

namespace detail {
struct ContentState;
}

// The value types Req, Opt, ReqList and OptList read. Vec2 is [x, y], Vec3 is
// [x, y, z]; Color is "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] of 0..1
// numbers. Integers must be written without a fraction; bool must be true or false.
template <class T>
inline constexpr bool kIsContentValue =
    std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, std::int64_t> ||
    std::is_same_v<T, std::uint64_t> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
    std::is_same_v<T, std::string> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
    std::is_same_v<T, Color>;
template <class T>
inline constexpr bool kIsContentNumber =
    kIsContentValue<T>&& std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// A reader points into its ContentFile, which must outlive it (moving the file is fine).
class JsonReader {
public:
    // An absent record.
    JsonReader() = default;

    // False for a record that is not there (an absent OptRecord, or any record of a file
    // that failed to load). Reading from it answers defaults and reports nothing more:
    // its absence was reported where it was looked up, or it was optional.
    bool Present() const { return node_ != nullptr; }
    // How messages name this record: `cars[12] "Police"`, `levels[3].Roads[0]`; empty at the top.
    const std::string& Path() const { return path_; }
    // Names the record after one of its values, when the array it came from had no label field.
    void SetLabel(std::string_view label);

    bool Has(std::string_view field) const;

    template <class T>
    requires kIsContentValue<T> T Req(std::string_view field);
    template <class T>
    requires kIsContentNumber<T> T Req(std::string_view field, T lo, T hi);
    template <class T>
    requires kIsContentValue<T> T Opt(std::string_view field, T def);
    template <class T>
    requires kIsContentNumber<T> T Opt(std::string_view field, T def, T lo, T hi);

    // A string that must be one of `names`; answers its index (or `def` / 0 on error).
    int ReqChoice(std::string_view field, std::initializer_list<std::string_view> names);
    int OptChoice(std::string_view field, std::initializer_list<std::string_view> names, int def);

    // An array of values; an element of the wrong kind is reported and left out.
    template <class T>
    requires kIsContentValue<T> std::vector<T> ReqList(std::string_view field);
    template <class T>
    requires kIsContentValue<T> std::vector<T> OptList(std::string_view field);

    // Nested records. An array's records are named `field[i]`, followed by the string value
    // of their `labelField` when they have one.
    JsonReader Record(std::string_view field);
    JsonReader OptRecord(std::string_view field);
    std::vector<JsonReader> Records(std::string_view field, std::string_view labelField = {});
    std::vector<JsonReader> OptRecords(std::string_view field, std::string_view labelField = {});

    // Reports every field of this record that nothing has asked for (through this reader)
    // as unknown: catches misspelt names that would otherwise silently read as defaults.
    void RejectUnknownFields();

    // Reports a problem found by the caller's own checks, in the same form.
    void Error(std::string_view field, std::string_view what);
    void RecordError(std::string_view what);

    // The raw node for anything the typed reads do not cover; null when absent.
    const nlohmann::json* Node() const { return node_; }

private:
    friend class ContentFile;
    JsonReader(detail::ContentState* state, const nlohmann::json* node, std::string path);

    const nlohmann::json* member(std::string_view field, bool required, const char* expected);
    std::vector<JsonReader> records(std::string_view field, std::string_view labelField, bool required);
    template <class T> std::vector<T> list(std::string_view field, bool required);
    template <class T> bool readValue(std::string_view field, const nlohmann::json& v, T& out);
    template <class T> bool inRange(std::string_view field, T v, T lo, T hi);
    int choice(std::string_view field, std::initializer_list<std::string_view> names, int def, bool required);
    std::string childPath(std::string_view field) const;
    void markRead(std::string_view field);

    detail::ContentState* state_ = nullptr;
    const nlohmann::json* node_ = nullptr;
    std::string path_;
    std::vector<std::string> read_;
};

class ContentFile {
public:
    // Reads and parses a file. A missing file, a read error or malformed JSON (with its
    // line and column) is reported; so is a top level that is not an object.
    static ContentFile Load(const std::string& path);
    // The same for text already in memory; `name` stands for the file in messages.
    static ContentFile Parse(std::string name, std::string_view text);

    ContentFile(ContentFile&&) noexcept;
    ContentFile& operator=(ContentFile&&) noexcept;
    ~ContentFile();

    // The file was read and parsed.
    bool Loaded() const;
    // Loaded, and nothing read from it so far has been reported.
    bool Ok() const;
    const std::string& Name() const;
    // The top-level record; absent when the file did not load.
    JsonReader Root();

    // Messages in the order found. Only the first kMaxListedErrors are kept (and logged);
    // ErrorCount() counts them all.
    static constexpr std::size_t kMaxListedErrors = 100;
    const std::vector<std::string>& Errors() const;
    std::size_t ErrorCount() const;

private:
    ContentFile();
    std::unique_ptr<detail::ContentState> state_;
};

} // namespace td
