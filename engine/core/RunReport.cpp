/*
 * Gathers named figures and texts and renders them as one JSON object. The setters find a field by
 * key or append it, so a later set replaces the value but keeps the field's place. Rendering first
 * lets the registered providers write through those same setters, then walks the fields in order.
 * Nothing here locks, so threads must not use one report at the same time.
 */
#include "engine/core/RunReport.h"
#include <cmath>
#include <cstdio>

namespace td {

RunReport& RunReport::Shared() {
    static RunReport report;
    return report;
}

RunReport::Field& RunReport::FieldFor(std::string_view key) {
    for (Field& f : fields_)
        if (f.key == key) return f;
    // The returned reference points into the vector, so it holds only until another new key is
    // added.
    fields_.push_back(Field{std::string(key), 0, Kind::Integer, {}});
    return fields_.back();
}

void RunReport::SetInt(std::string_view key, long long value) {
    Field& f = FieldFor(key);
    f.value = static_cast<double>(value);
    f.kind = Kind::Integer;
}

void RunReport::SetNumber(std::string_view key, double value) {
    Field& f = FieldFor(key);
    f.value = value;
    f.kind = Kind::Number;
}

void RunReport::SetString(std::string_view key, std::string_view value) {
    Field& f = FieldFor(key);
    f.kind = Kind::Text;
    f.texts.assign(1, std::string(value));
}

void RunReport::SetStrings(std::string_view key, std::vector<std::string> values) {
    Field& f = FieldFor(key);
    f.kind = Kind::Texts;
    f.texts = std::move(values);
}

void RunReport::AddInt(std::string_view key, long long delta) {
    Field& f = FieldFor(key);
    // A new key starts as the integer 0; an existing one keeps its kind, so adding 2 to a Number
    // of 1.5 gives 3.5.
    f.value += static_cast<double>(delta);
}

std::optional<double> RunReport::Get(std::string_view key) const {
    for (const Field& f : fields_)
        if (f.key == key && (f.kind == Kind::Integer || f.kind == Kind::Number)) return f.value;
    return std::nullopt;
}

int RunReport::AddProvider(Provider provider) {
    // Ids are not reused, even after Clear, so removing by an old id cannot hit a newer provider.
    const int id = nextProvider_++;
    providers_.emplace_back(id, std::move(provider));
    return id;
}

void RunReport::RemoveProvider(int id) {
    std::erase_if(providers_, [id](const auto& p) { return p.first == id; });
}

namespace {
void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    char buf[8];
    for (char ch : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7f) {
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    out += '"';
}
} // namespace

std::string RunReport::ToJson() {
    // Providers may add fields, so they run before the field loop. They must not add or remove
    // providers, which would invalidate this iteration.
    for (auto& p : providers_)
        p.second(*this);
    std::string out = "{";
    char buf[64];
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const Field& f = fields_[i];
        if (i) out += ", ";
        out += '"';
        for (char c : f.key)
            if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) out += c;
        out += "\": ";
        if (f.kind == Kind::Text)
            AppendJsonString(out, f.texts.empty() ? std::string_view{} : std::string_view{f.texts[0]});
        else if (f.kind == Kind::Texts) {
            out += '[';
            for (std::size_t k = 0; k < f.texts.size(); ++k) {
                if (k) out += ", ";
                AppendJsonString(out, f.texts[k]);
            }
            out += ']';
        } else if (!std::isfinite(f.value))
            out += "null";
        else if (f.kind == Kind::Integer)
            out += (std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(f.value)), buf);
        else
            out += (std::snprintf(buf, sizeof buf, "%.4f", f.value), buf);
    }
    out += "}\n";
    return out;
}

bool RunReport::WriteFile(const std::string& path, std::string& error) {
    const std::string json = ToJson();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write the report " + path;
        return false;
    }
    const bool ok = std::fwrite(json.data(), 1, json.size(), f) == json.size();
    // fclose is tested first so that the file is closed even after a short write; buffered bytes
    // may also fail only here.
    if (std::fclose(f) != 0 || !ok) {
        error = "cannot write the report " + path;
        return false;
    }
    return true;
}

void RunReport::Clear() {
    fields_.clear();
    providers_.clear();
}

} // namespace td
