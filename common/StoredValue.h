#pragma once
// One persistent value in the preferences store: its key and default, a cache
// filled by the first read, and write-through (every Set stores the key at
// once). Booleans are stored as the ints 1 and 0 and read as true only for 1.
// A cache filled before the store rolled a transaction back (or before another
// store was made current) reads the key again.
//
//   StoredValue<int> currency{"CurrencyKey", 0};
//   currency.Get();     // reads "CurrencyKey" once, then the cache
//   currency.Set(250);  // cache and store
#include "engine/prefs/PrefsStore.h"
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// Whether text from the game's data can name a stored value: not empty, at most 100 bytes,
// no control characters (they would break the store's listings and logs). `why` says why not.
inline bool IsUsableStoredKey(std::string_view key, std::string& why) {
    if (key.empty()) {
        why = "must not be empty";
        return false;
    }
    if (key.size() > 100) {
        why = "is longer than 100 bytes";
        return false;
    }
    for (char c : key)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            why = "must not hold control characters";
            return false;
        }
    return true;
}

template <class T> class StoredValue {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
                      std::is_same_v<T, std::string>,
                  "the preferences store keeps ints, floats and strings (and booleans as ints)");

public:
    StoredValue(std::string key, T fallback) : key_(std::move(key)), default_(std::move(fallback)) {}

    const std::string& Key() const { return key_; }
    // Moves the value to another key; the cache is dropped when the key changes.
    void SetKey(std::string key) {
        if (key == key_) return;
        key_ = std::move(key);
        loaded_ = false;
    }
    const T& Default() const { return default_; }
    // A default known only at run time (read with it from then on; a loaded value is kept).
    void SetDefault(T fallback) { default_ = std::move(fallback); }
    bool IsLoaded() const { return loaded_ && generation_ == td::Prefs::CacheGeneration(); }

    // The cached value; the first call reads the key (or the default when it is absent).
    const T& Get() {
        if (!IsLoaded()) Reload();
        return value_;
    }
    // Reads the key again, whatever the cache holds.
    void Reload() {
        value_ = Read();
        loaded_ = true;
        generation_ = td::Prefs::CacheGeneration();
    }
    void Set(T value) {
        value_ = std::move(value);
        loaded_ = true;
        generation_ = td::Prefs::CacheGeneration();
        Write(value_);
    }

private:
    T Read() const {
        td::Prefs& p = td::Prefs::Current();
        if constexpr (std::is_same_v<T, bool>)
            return p.GetInt(key_, default_ ? 1 : 0) == 1;
        else if constexpr (std::is_same_v<T, int>)
            return p.GetInt(key_, default_);
        else if constexpr (std::is_same_v<T, float>)
            return p.GetFloat(key_, default_);
        else
            return p.GetString(key_, default_);
    }
    void Write(const T& value) const {
        td::Prefs& p = td::Prefs::Current();
        if constexpr (std::is_same_v<T, bool>)
            p.SetInt(key_, value ? 1 : 0);
        else if constexpr (std::is_same_v<T, int>)
            p.SetInt(key_, value);
        else if constexpr (std::is_same_v<T, float>)
            p.SetFloat(key_, value);
        else
            p.SetString(key_, value);
    }

    std::string key_;
    T default_;
    T value_{};
    bool loaded_ = false;
    std::uint32_t generation_ = 0;
};
