/*
 * Reads JSON of nested texts into a sorted list of dotted ids and looks them up by binary search.
 * LoadFile hands the bytes to LoadText, which strips comments, parses, flattens the objects, then
 * sorts and removes repeats; Find relies on that order. Problems are added to the caller's error
 * list, and a load succeeds when it has added none.
 */
#include "engine/content/StringTable.h"
#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace td {

namespace {

// Content files may carry // and /* */ comments; strings keep theirs.
std::string StripComments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            out += c;
            // An escaped character is copied along with its backslash, so an escaped quote does
            // not end the string.
            if (c == '\\' && i + 1 < text.size()) {
                out += text[++i];
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
            out += c;
        } else if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n')
                ++i;
            out += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            // Stops on the closing slash, which the loop then steps over. An unclosed comment
            // swallows the rest of the text.
            i = end == std::string_view::npos ? text.size() : end + 1;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

void Flatten(const nlohmann::json& node, const std::string& prefix, std::string_view name,
             std::vector<std::pair<std::string, std::string>>& out, std::vector<std::string>& errors) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        // An object "hud" holding "lap" gives the id "hud.lap". A value of another type is
        // reported and the walk goes on, so one load lists them all.
        const std::string id = prefix.empty() ? it.key() : prefix + "." + it.key();
        if (it->is_string())
            out.emplace_back(id, it->get<std::string>());
        else if (it->is_object())
            Flatten(*it, id, name, out, errors);
        else
            errors.push_back(std::string(name) + ": \"" + id + "\": expected a text or an object of texts");
    }
}

} // namespace

bool StringTable::LoadFile(const std::string& path, std::vector<std::string>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(path + ": cannot be read");
        entries_.clear();
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return LoadText(ss.str(), path, errors);
}

bool StringTable::LoadText(std::string_view json, std::string_view name, std::vector<std::string>& errors) {
    entries_.clear();
    const std::size_t before = errors.size();
    // With exceptions turned off, malformed JSON comes back as a discarded value.
    nlohmann::json doc = nlohmann::json::parse(StripComments(json), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        errors.push_back(std::string(name) + ": not a JSON object of texts");
        return false;
    }
    Flatten(doc, {}, name, entries_, errors);
    // Sorting by id, then text, puts equal ids side by side, and the one with the lesser text is
    // kept. A key "a.b" beside an object "a" holding "b" makes such a pair.
    std::sort(entries_.begin(), entries_.end());
    for (std::size_t i = 1; i < entries_.size(); ++i)
        if (entries_[i].first == entries_[i - 1].first)
            errors.push_back(std::string(name) + ": \"" + entries_[i].first + "\" is given twice");
    entries_.erase(std::unique(entries_.begin(), entries_.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   entries_.end());
    return errors.size() == before;
}

const std::string* StringTable::Find(std::string_view id) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id, [](const auto& e, std::string_view k) {
        return std::string_view(e.first) < k;
    });
    if (it == entries_.end() || it->first != id) return nullptr;
    // Points into entries_, so it holds until the table changes.
    return &it->second;
}

std::vector<std::string> StringTable::Placeholders(std::string_view text) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') continue;
        // Doubled braces are skipped as literals, as in FormatPattern, so "{{n}}" names no
        // placeholder.
        if (i + 1 < text.size() && text[i + 1] == '{') {
            ++i;
            continue;
        }
        const std::size_t end = text.find('}', i + 1);
        if (end == std::string_view::npos) break;
        names.emplace_back(text.substr(i + 1, end - i - 1));
        i = end;
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace td
