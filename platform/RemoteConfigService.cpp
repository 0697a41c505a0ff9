/*
 * Loads string settings from a JSON file, lays the overrides given at construction over them and
 * delivers the result to RemoteConfig. Reading fills a shared outbox with values and warnings;
 * applying empties it on the main thread, so the watcher thread touches neither RemoteConfig nor
 * the log. LoadNow does both halves directly at startup, while later changes go from the watcher
 * through CheckOnce to a queued Apply. Where both locks are held, mutex_ is taken before the
 * outbox's own mutex.
 */
#include "platform/RemoteConfigService.h"
#include "engine/core/Log.h"
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace HalyardSDK {

namespace fs = std::filesystem;

bool RemoteConfigService::SplitOverride(std::string_view text, std::string& key, std::string& value) {
    const std::size_t eq = text.find('=');
    // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c", and "a=" gives an empty
    // value. An empty key is refused.
    if (eq == std::string_view::npos || eq == 0) return false;
    key.assign(text.substr(0, eq));
    value.assign(text.substr(eq + 1));
    return true;
}

bool RemoteConfigService::Parse(std::string_view text, RemoteConfig::Values& out, std::string& problem) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 20: ..." without the bracket.
        std::string what = e.what();
        const std::size_t close = what.find("] ");
        problem = close == std::string::npos ? what : what.substr(close + 2);
        return false;
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double (1e999) is no parse error to the reader, but it is to us.
        std::string what = e.what();
        const std::size_t close = what.find("] ");
        problem = close == std::string::npos ? what : what.substr(close + 2);
        return false;
    }
    if (!doc.is_object()) {
        problem = std::string("expected a JSON object of strings, found ") + doc.type_name();
        return false;
    }
    RemoteConfig::Values values;
    // All or nothing: values collect in a local map, so one non-string entry refuses the document
    // and leaves out as it was.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!it.value().is_string()) {
            problem = "the value of \"" + it.key() + "\" is a " + it.value().type_name() +
                      ", expected a string (write it in quotes)";
            return false;
        }
        values[it.key()] = it.value().get<std::string>();
    }
    out = std::move(values);
    return true;
}

RemoteConfigService::RemoteConfigService(fs::path dataDir, std::vector<std::string> overrides,
                                         CorvidGames::MainThreadDispatcher& dispatcher)
    : path_(std::move(dataDir) / kFileName), dispatcher_(dispatcher) {
    for (const std::string& o : overrides) {
        std::string key, value;
        // Texts that do not split are dropped without a warning; the rest keep their order, which
        // settles duplicates in Merged.
        if (SplitOverride(o, key, value)) overrides_.emplace_back(std::move(key), std::move(value));
    }
}

RemoteConfigService::~RemoteConfigService() {
    StopWatching();
}

RemoteConfigService::Stamp RemoteConfigService::StampNow() const {
    Stamp s;
    std::error_code ec;
    if (!fs::is_regular_file(path_, ec)) return s;
    s.time = fs::last_write_time(path_, ec);
    if (ec) return s;
    s.size = fs::file_size(path_, ec);
    if (ec) return s;
    // Set last, so a file that vanishes between the queries counts as absent.
    s.exists = true;
    return s;
}

RemoteConfig::Values RemoteConfigService::Merged(const RemoteConfig::Values& fileValues) const {
    RemoteConfig::Values v = fileValues;
    for (const auto& [key, value] : overrides_)
        v[key] = value;
    return v;
}

void RemoteConfigService::Post() {
    // The callback shares ownership of the outbox and does not capture the service, so it can
    // still run after the service is destroyed.
    std::shared_ptr<Outbox> box = outbox_;
    dispatcher_.QueueOnMainThread([box](void*) { Apply(*box); });
}

void RemoteConfigService::Apply(Outbox& box) {
    std::vector<std::string> warnings;
    RemoteConfig::Values values;
    bool hasValues = false;
    {
        // The lock covers only the hand-over; logging and the refresh notification run without it.
        // If two deliveries were queued, the first Apply takes the newest values and the second
        // finds nothing.
        std::lock_guard<std::mutex> lock(box.mutex);
        warnings.swap(box.warnings);
        hasValues = box.hasValues;
        if (hasValues) values = std::move(box.values);
        box.hasValues = false;
    }
    for (const std::string& w : warnings)
        td::Log::Warning(w);
    if (hasValues) RemoteConfig::ReplaceAll(std::move(values));
}

// Returns true when the outbox holds something to apply. The caller must hold mutex_, which guards
// lastText_ and lastRefusal_.
bool RemoteConfigService::ReadAndPost(bool atStartup) {
    std::string text;
    bool exists = false;
    std::string refused;
    {
        // Only a regular file of a sensible size is read: a FIFO would block the start, a
        // device such as /dev/zero would never end.
        std::error_code ec;
        const fs::file_status st = fs::status(path_, ec);
        if (!ec && fs::exists(st) && !fs::is_regular_file(st)) {
            refused = "is not a regular file";
        } else if (!ec && fs::exists(st)) {
            const std::uintmax_t size = fs::file_size(path_, ec);
            if (!ec && size >= kMaxFileBytes) {
                refused = "is " + std::to_string(size) + " bytes, more than a remote configuration can be";
            } else {
                std::ifstream in(path_, std::ios::binary);
                if (in) {
                    text.resize(kMaxFileBytes);
                    in.read(text.data(), static_cast<std::streamsize>(text.size()));
                    text.resize(static_cast<std::size_t>(in.gcount()));
                    exists = true;
                    // A full buffer means the end of the file was not seen, so a possibly cut-off
                    // text is refused and not parsed.
                    if (text.size() >= kMaxFileBytes) {
                        refused = "grew past " + std::to_string(kMaxFileBytes) + " bytes while it was read";
                        exists = false;
                    }
                }
            }
        }
    }
    // The same refusal is warned of once, not at each check; a readable file clears lastRefusal_,
    // so a relapse warns again.
    if (!refused.empty() && refused != lastRefusal_) {
        std::lock_guard<std::mutex> lock(outbox_->mutex);
        outbox_->warnings.push_back(path_.filename().string() + " (" + path_.string() + ") " + refused +
                                    "; it is not read");
    }
    lastRefusal_ = refused;
    if (!exists) {
        // No file (or none to read): nothing delivered from it; the last values stay.
        std::lock_guard<std::mutex> lock(outbox_->mutex);
        if (!atStartup) return !outbox_->warnings.empty();
        if (!overrides_.empty()) {
            outbox_->values = Merged({});
            outbox_->hasValues = true;
        }
        return outbox_->hasValues || !outbox_->warnings.empty();
    }
    // A file rewritten with the same text causes no refresh. The text is remembered before
    // parsing, so a malformed one is also reported only once.
    if (!atStartup && text == lastText_) return false;
    lastText_ = text;
    RemoteConfig::Values values;
    std::string problem;
    std::lock_guard<std::mutex> lock(outbox_->mutex);
    if (!Parse(text, values, problem)) {
        outbox_->warnings.push_back(path_.filename().string() + " (" + path_.string() +
                                    ") is malformed: " + problem + "; the last good remote values stay");
        // At startup there are no earlier values to keep, so the overrides are delivered alone.
        if (atStartup && !overrides_.empty()) {
            outbox_->values = Merged({});
            outbox_->hasValues = true;
        }
        return true;
    }
    outbox_->values = Merged(values);
    outbox_->hasValues = true;
    return true;
}

void RemoteConfigService::LoadNow() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The stamp is taken before the read: a write in between leaves the stored stamp stale,
        // and the next check reads again. The other way round, that write would be missed.
        stamp_ = StampNow();
    }
    bool delivered = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        delivered = ReadAndPost(true);
    }
    if (!delivered) return;
    // Apply at once so the first frame sees the values, then let the refresh reach the subscribers.
    bool hasValues = false;
    {
        std::lock_guard<std::mutex> lock(outbox_->mutex);
        // Read before Apply, which clears the flag.
        hasValues = outbox_->hasValues;
    }
    Apply(*outbox_);
    if (hasValues) dispatcher_.QueueOnMainThread([](void*) { RemoteConfig::Updated().Invoke(); });
}

bool RemoteConfigService::CheckOnce() {
    std::lock_guard<std::mutex> lock(mutex_);
    const Stamp now = StampNow();
    if (now == stamp_) return false;
    stamp_ = now;
    if (!ReadAndPost(false)) return false;
    Post();
    return true;
}

void RemoteConfigService::StartWatching(double intervalSeconds) {
#ifdef __EMSCRIPTEN__
    // A browser has no threads, and nothing else can change its file: what LoadNow read stays.
    (void)intervalSeconds;
    return;
#endif
    // A second call while the watcher runs does nothing; after StopWatching, watching can start
    // again.
    if (watcher_.joinable()) return;
    stop_ = false;
    watcher_ = std::thread([this, intervalSeconds] {
        const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(intervalSeconds));
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            // Waits first, so the first check comes one interval after the start. A stop ends the
            // wait at once, and a spurious wake-up resumes it.
            if (wake_.wait_for(lock, interval, [this] { return stop_; })) break;
            // CheckOnce locks mutex_ itself, and the mutex is not recursive.
            lock.unlock();
            CheckOnce();
            lock.lock();
        }
    });
}

void RemoteConfigService::StopWatching() {
    {
        // Setting stop_ under the lock keeps the wake-up from falling between the watcher's test
        // of it and its sleep. The lock must be released before the join, as the watcher needs it
        // to leave its loop.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

} // namespace HalyardSDK
