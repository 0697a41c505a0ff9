#pragma once
// The texts of one language, keyed by stable ids. A table file is a JSON object (comments
// allowed) whose objects nest ids: {"menu": {"play": "PLAY"}} holds "menu.play". A text may
// name placeholders in braces ("Level {n}"); "{{" and "}}" stand for literal braces.
//
// Lookups take a string_view and never allocate: the entries sit sorted in one vector.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace td {

class StringTable {
public:
    // Replaces the table with a file's texts. False (and the problems, each naming the file and
    // the id) for a missing file, bad JSON, or a value that is neither a text nor an object.
    bool LoadFile(const std::string& path, std::vector<std::string>& errors);
    bool LoadText(std::string_view json, std::string_view name, std::vector<std::string>& errors);

    // The text of an id; null when the table has none.
    const std::string* Find(std::string_view id) const;
    bool Has(std::string_view id) const { return Find(id) != nullptr; }
    // Every id and text, sorted by id.
    const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }
    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }
    // Calls fn(id, text) for every entry; the texts may be changed.
    template <class Fn> void Transform(Fn fn) {
        for (auto& e : entries_)
            fn(std::string_view(e.first), e.second);
    }

    // The placeholder names of a text, sorted, each once ("{n} of {total}" gives n, total).
    static std::vector<std::string> Placeholders(std::string_view text);

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

} // namespace td
