#pragma once
// A store backend of our own for fault tests inside one process: values in memory, with
// real transactions (the writes between Begin and Commit are kept apart until the commit),
// and faults on demand. A write can fail the way SQLite's do on a full disk (ending the
// transaction it was in, after which every write lands on its own), and commits can fail.
#include "engine/prefs/PrefsStore.h"
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fault {

class FaultBackend : public td::PrefsBackend {
public:
    int failWriteAt = 0;      // 1-based count of writes; 0: none fails
    bool failCommits = false; // every commit fails while set
    std::map<std::string, td::PrefValue, std::less<>> durable, pending;

    bool Read(std::string_view key, td::PrefValue& out) override {
        for (auto* m : {&pending, &durable})
            if (auto it = m->find(key); it != m->end()) return out = it->second, true;
        return false;
    }
    bool Write(std::string_view key, const td::PrefValue& value) override {
        if (++writes_ == failWriteAt) {
            open_ = false;
            pending.clear();
            return false;
        }
        (open_ ? pending : durable)[std::string(key)] = value;
        return true;
    }
    bool List(std::vector<td::PrefEntry>& out) override {
        for (const auto& [k, v] : durable)
            if (!pending.count(k)) out.push_back({k, v});
        for (const auto& [k, v] : pending)
            out.push_back({k, v});
        return true;
    }
    bool Keep(std::string_view, std::string_view) override { return false; }
    bool Persistent() const override { return true; }
    std::string Location() const override { return "/full/disk/prefs.sqlite3"; }
    bool Begin() override { return open_ = true; }
    bool Commit() override {
        if (!open_ || failCommits) return false;
        for (auto& [k, v] : pending)
            durable[k] = v;
        pending.clear();
        open_ = false;
        return true;
    }
    void Rollback() override {
        pending.clear();
        open_ = false;
    }
    td::SaveFault LastFault() const override { return td::SaveFault::DiskFull; }

private:
    int writes_ = 0;
    bool open_ = false;
};

} // namespace fault
