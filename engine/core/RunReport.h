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
    // A text field and a list of texts (written as JSON strings, UTF-8 kept as it is).
    void SetString(std::string_view key, std::string_view value);
    void SetStrings(std::string_view key, std::vector<std::string> values);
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
    enum class Kind : unsigned char { Integer, Number, Text, Texts };
    struct Field {
        std::string key;
        double value = 0;
        Kind kind = Kind::Integer;
        std::vector<std::string> texts; // one for Text, any number for Texts
    };
    Field& FieldFor(std::string_view key);
    std::vector<Field> fields_;
    std::vector<std::pair<int, Provider>> providers_;
    int nextProvider_ = 1;
};

} // namespace td
