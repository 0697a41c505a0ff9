#include "engine/core/RunReport.h"
#include <cmath>
#include <cstdio>
#include <utility>

namespace td {

RunReport& RunReport::Shared() {
    static RunReport report;
    return report;
}

RunReport::Field& RunReport::FieldFor(std::string_view key) {
    for (Field& f : fields_)
        if (f.key == key) return f;
    Field f;
    f.key = std::string(key);
    fields_.push_back(std::move(f));
    return fields_.back();
}

void RunReport::SetInt(std::string_view key, long long value) {
    Field& f = FieldFor(key);
    f.value = static_cast<double>(value);
    f.integral = true;
}

void RunReport::SetNumber(std::string_view key, double value) {
    Field& f = FieldFor(key);
    f.value = value;
    f.integral = false;
}

void RunReport::SetStrings(std::string_view key, std::vector<std::string> values) {
    Field& f = FieldFor(key);
    f.isList = true;
    f.strings = std::move(values);
}

namespace {
// A JSON string: quotes, backslashes and control characters escaped; other bytes as they are.
void appendQuoted(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}
} // namespace

void RunReport::AddInt(std::string_view key, long long delta) {
    Field& f = FieldFor(key);
    f.value += static_cast<double>(delta);
}

void RunReport::SetString(std::string_view key, std::string_view value) {
    Field& f = FieldFor(key);
    f.isText = true;
    f.text = std::string(value);
}

std::optional<double> RunReport::Get(std::string_view key) const {
    for (const Field& f : fields_)
        if (f.key == key) return f.value;
    return std::nullopt;
}

int RunReport::AddProvider(Provider provider) {
    const int id = nextProvider_++;
    providers_.emplace_back(id, std::move(provider));
    return id;
}

void RunReport::RemoveProvider(int id) {
    std::erase_if(providers_, [id](const auto& p) { return p.first == id; });
}

std::string RunReport::ToJson() {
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
        if (f.isList) {
            out += '[';
            for (std::size_t j = 0; j < f.strings.size(); ++j) {
                if (j) out += ", ";
                appendQuoted(out, f.strings[j]);
            }
            out += ']';
        } else if (f.isText) {
            appendQuoted(out, f.text);
        } else if (!std::isfinite(f.value))
            out += "null";
        else if (f.integral)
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
