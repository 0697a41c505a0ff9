#pragma once
// The one summary of a run, written as a flat JSON object by --report. Fields keep the
// order in which they were first set. Subsystems either set their figures as they change
// (rare events only: the first set of a name allocates) or register a provider that fills
// them in when the report is written.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace td {

class RunReport {
public:
    static RunReport& Shared();

    void SetInt(std::string_view key, long long value);
    void SetNumber(std::string_view key, double value);
    void AddInt(std::string_view key, long long delta);
    // A list of strings, written as a JSON array.
    void SetStrings(std::string_view key, std::vector<std::string> values);
    // A text field (a path, a name); written as a JSON string.
    void SetString(std::string_view key, std::string_view value);
    std::optional<double> Get(std::string_view key) const;

    // Called, in the order added, just before the report is written.
    using Provider = std::function<void(RunReport&)>;
    int AddProvider(Provider provider);
    void RemoveProvider(int id);

    // Runs the providers and renders the fields.
    std::string ToJson();
    // False with a message when the file cannot be written.
    bool WriteFile(const std::string& path, std::string& error);

    void Clear();

private:
    struct Field {
        std::string key;
        double value = 0;
        bool integral = true;
        bool isList = false;
        std::vector<std::string> strings;
        bool isText = false;
        std::string text;
    };
    Field& FieldFor(std::string_view key);
    std::vector<Field> fields_;
    std::vector<std::pair<int, Provider>> providers_;
    int nextProvider_ = 1;
};

} // namespace td
