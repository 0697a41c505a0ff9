#pragma once
// The desktop's remote configuration service. Values come from
// remote_config.json in the data folder (a flat JSON object of strings) and from
// values given on the command line, which win over the file. The file is read
// at start-up and then checked about once a second on a thread of its own; a
// changed file is read and parsed there, and the new values reach the game on
// the main thread through the dispatcher, followed by the refresh notification.
// A malformed file gives one warning naming the file and the problem, and the
// last good values stay.
#include "platform/MainThreadDispatcher.h"
#include "platform/RemoteConfig.h"
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace HalyardSDK {

class RemoteConfigService {
public:
    static constexpr const char* kFileName = "remote_config.json";

    // overrides: "key=value" texts, in order (a later one wins).
    RemoteConfigService(
        std::filesystem::path dataDir, std::vector<std::string> overrides,
        CorvidGames::MainThreadDispatcher& dispatcher = CorvidGames::MainThreadDispatcher::Shared());
    ~RemoteConfigService();

    // Start-up: reads the file and applies the values at once (main thread); the first refresh
    // notification is posted, so that it reaches those who subscribe while the scenes are built.
    void LoadNow();
    // Checks the file every intervalSeconds on the watcher thread.
    void StartWatching(double intervalSeconds = 1.0);
    void StopWatching();
    // One check on the calling thread: when the file changed, read it and post the outcome
    // (new values and the refresh, or the warning). True when something was posted.
    bool CheckOnce();

    const std::filesystem::path& Path() const { return path_; }
    // Parses a flat object of strings; false with the problem.
    static bool Parse(std::string_view text, RemoteConfig::Values& out, std::string& problem);
    // "key=value" -> pair; false when there is no '=' or the key is empty.
    static bool SplitOverride(std::string_view text, std::string& key, std::string& value);

private:
    struct Stamp {
        bool exists = false;
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp StampNow() const;
    // Reads and parses; posts values or a warning. Called with the stamp already taken.
    bool ReadAndPost(bool atStartup);
    RemoteConfig::Values Merged(const RemoteConfig::Values& fileValues) const;

    std::filesystem::path path_;
    std::vector<std::pair<std::string, std::string>> overrides_;
    CorvidGames::MainThreadDispatcher& dispatcher_;

    // What the watcher hands to the main thread; shared with the posted actions, so a
    // delivery still waiting when the service goes away finds it alive.
    struct Outbox {
        std::mutex mutex;
        bool hasValues = false;
        RemoteConfig::Values values;
        std::vector<std::string> warnings;
    };
    void Post();
    static void Apply(Outbox& box);
    std::shared_ptr<Outbox> outbox_ = std::make_shared<Outbox>();

    std::mutex mutex_; // guards the watcher's state below
    Stamp stamp_;
    std::string lastText_;
    // Why the file was last not read (told once until it changes); empty when it was.
    std::string lastRefusal_;
    // A remote configuration is a few keys; a file this large is not one.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;
    bool lastWasBad_ = false;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread watcher_;
};

} // namespace HalyardSDK
