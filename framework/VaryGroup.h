#pragma once
// A vary group: the configurable, ordered list behind every designer-edited
// table (colour levels, catalogues, missions, upgrade lines, sounds).
#include <algorithm>
#include <string>
#include <vector>

namespace CorvidGames {

class BaseVaryGroup {
public:
    virtual ~BaseVaryGroup() = default;
};

// Marks a group for the editing tools; no effect at run time.
struct VaryAttribute {
    std::string header;
    bool draggable = true;
    bool displayAddButton = true;
    bool displayRemoveButton = true;
};

template <class T> class VaryGroup : public BaseVaryGroup {
public:
    std::vector<T> List;

    void Add(T element) { List.push_back(std::move(element)); }
    void Remove(const T& element) {
        auto it = std::find(List.begin(), List.end(), element);
        if (it != List.end()) List.erase(it);
    }
    // A key outside the list is a programming error (std::out_of_range), never a default value.
    T& operator[](int key) { return List.at(static_cast<std::size_t>(key)); }
    const T& operator[](int key) const { return List.at(static_cast<std::size_t>(key)); }
    int Count() const { return static_cast<int>(List.size()); }
    auto begin() { return List.begin(); }
    auto end() { return List.end(); }
    auto begin() const { return List.begin(); }
    auto end() const { return List.end(); }
};

using WaveVaryGroup = VaryGroup<float>;

} // namespace CorvidGames
