/*
 * Turns ad requests into timers, and timers into notifications that reach subscribers on the main
 * thread. A request draws its outcome and adds a timer. FireDueLocked, run by the worker thread or
 * by Advance, applies the timers that fell due and queues notes in outbox_, and Deliver raises the
 * matching events later from the dispatcher. Units, timers, counters and the outbox are guarded by
 * mutex_, and methods ending in Locked expect the caller to hold it. Start has to come first,
 * since requests fail until its start-up timer has fired.
 */
#include "platform/SimulatedAdNetwork.h"
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace AdNetwork {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Time zero for the worker clock, fixed by the first call and shared by every network in the
// process. Timer due times are seconds from this point.
const SteadyClock::time_point& Epoch() {
    static const SteadyClock::time_point epoch = SteadyClock::now();
    return epoch;
}

// Accepts a number only when the whole text is used up. "1e3" gives 1000; "1-2" passes the
// character test but strtod stops at the second sign, so it is refused, and "1e999" overflows to
// infinity and fails the finite test.
bool ParseNumber(std::string_view text, double& out) {
    if (text.empty() || text.size() > 32) return false;
    // Plain decimal only: no blanks, no plus sign, no hexadecimal, no "inf".
    const char first = text[0];
    if (!((first >= '0' && first <= '9') || first == '-' || first == '.')) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    // strtod needs a terminated string, which a string_view into the middle of the options does
    // not give.
    std::string s(text);
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

} // namespace

// Walks the comma-separated parts from left to right, so a repeated key takes its last value. For
// "fill=0.5,offline" the first comma is at 8, the part is "fill=0.5" and its '=' is at 4; the
// rest, "offline", is handled in the next round.
bool ParseAdNetworkOptions(std::string_view options, AdNetworkOptions& out, std::string& error) {
    // Filled in place of out, so that a bad part leaves the caller's options as they were.
    AdNetworkOptions o;
    while (!options.empty()) {
        const std::size_t comma = options.find(',');
        const std::string_view part = options.substr(0, comma);
        options = comma == std::string_view::npos ? std::string_view{} : options.substr(comma + 1);
        // Whether '=' is present matters as well as the value: "fill=" gets the range message,
        // while a bare "fill" or "offline=1" falls through to the unknown-part message.
        const std::size_t eq = part.find('=');
        const std::string_view key = part.substr(0, eq);
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : part.substr(eq + 1);
        double v = 0;
        if (key == "offline" && eq == std::string_view::npos) {
            o.offline = true;
        } else if (key == "fill" && eq != std::string_view::npos) {
            if (!ParseNumber(value, v) || v < 0 || v > 1) {
                error = "--ads: fill must be a number from 0 to 1, got \"" + std::string(value) + "\"";
                return false;
            }
            o.fill = static_cast<float>(v);
        } else if (key == "latency" && eq != std::string_view::npos) {
            // The upper bound keeps the later cast to int in range, and the floor test refuses
            // fractions: "1e3" passes as 1000, "1.5" does not.
            if (!ParseNumber(value, v) || v < 0 || v > 600000 || v != std::floor(v)) {
                error = "--ads: latency must be whole milliseconds from 0 to 600000, got \"" +
                        std::string(value) + "\"";
                return false;
            }
            o.latencyMs = static_cast<int>(v);
        } else if (key == "expire" && eq != std::string_view::npos) {
            if (!ParseNumber(value, v) || v <= 0 || v > 7 * 86400.0) {
                error = "--ads: expire must be seconds above 0 (at most a week), got \"" +
                        std::string(value) + "\"";
                return false;
            }
            o.expireSeconds = v;
        } else {
            error = "--ads: unknown part \"" + std::string(part) +
                    "\" (expected fill=F, latency=MS, expire=S or offline, separated by commas)";
            return false;
        }
    }
    out = o;
    return true;
}

SimulatedAdNetwork::SimulatedAdNetwork(const AdNetworkOptions& options, std::uint64_t seed, Clock clock,
                                       std::string adUnitId, CorvidGames::MainThreadDispatcher& dispatcher)
    : options_(options), clock_(clock), adUnitId_(std::move(adUnitId)), dispatcher_(dispatcher),
      rng_(seed ^ 0x6a09e667f3bcc909ull) {
    timers_.reserve(8);
    outbox_.reserve(16);
    delivering_.reserve(16);
    // Fixes time zero now, before a timer is computed or the worker runs.
    Epoch();
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    {
        // The flag is set under the mutex so the worker either sees it at its loop test or is
        // already waiting when the notify comes. The lock must be gone before the join, as the
        // worker needs it to wake and leave.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

double SimulatedAdNetwork::NextRandom() {
    // splitmix64: the network's draws never disturb the game's own random sequence.
    std::uint64_t z = (rng_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // Keeps the top 53 bits and scales by 2^-53, giving a value from 0 up to but not including 1.
    // A fill of 1 therefore always succeeds and a fill of 0 never does.
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

double SimulatedAdNetwork::NowLocked() const {
    if (clock_ == Clock::Stepped) return steppedNow_;
    return std::chrono::duration<double>(SteadyClock::now() - Epoch()).count();
}

// The pointer goes into units_, so it holds only while the mutex is held and no unit is added.
SimulatedAdNetwork::Unit* SimulatedAdNetwork::FindLocked(std::string_view id) {
    for (Unit& u : units_)
        if (u.id == id) return &u;
    return nullptr;
}

const SimulatedAdNetwork::Unit* SimulatedAdNetwork::FindLocked(std::string_view id) const {
    for (const Unit& u : units_)
        if (u.id == id) return &u;
    return nullptr;
}

int SimulatedAdNetwork::LoadsStarted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return loadsStarted_;
}

int SimulatedAdNetwork::VideosShown() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return videosShown_;
}

int SimulatedAdNetwork::RewardsEarned() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rewardsEarned_;
}

void SimulatedAdNetwork::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (started_) return;
    started_ = true;
    SetInternetReachability(options_.offline ? NetworkReachability::NotReachable
                                             : NetworkReachability::ReachableViaLocalAreaNetwork);
    // Added before the thread exists; the new thread then blocks on mutex_ until Start returns.
    AddTimerLocked(Timer{NowLocked() + kInitSeconds, TimerKind::InitDone, {}});
    if (clock_ == Clock::Worker) worker_ = std::thread([this] { WorkerLoop(); });
}

// Has no effect on the worker clock. One long step can fire a chain: with a load due at 1.3 and a
// 2 second expiry, stepping to 5 queues both Loaded and Expired, in that order.
void SimulatedAdNetwork::Advance(double seconds) {
    if (clock_ != Clock::Stepped) return;
    std::lock_guard<std::mutex> lock(mutex_);
    steppedNow_ += seconds;
    if (!timers_.empty()) FireDueLocked();
}

void SimulatedAdNetwork::AddTimerLocked(Timer t) {
    timers_.push_back(std::move(t));
    // The worker may be sleeping towards a later timer, so it is woken to work out its wait again.
    wake_.notify_one();
}

// Fires due timers one by one, earliest first; on a tie the one added first wins. The search
// restarts each round because firing a load adds an expiry that may already be due.
bool SimulatedAdNetwork::FireDueLocked() {
    bool any = false;
    for (;;) {
        const double now = NowLocked();
        std::size_t best = timers_.size();
        for (std::size_t i = 0; i < timers_.size(); ++i)
            if (timers_[i].due <= now && (best == timers_.size() || timers_[i].due < timers_[best].due))
                best = i;
        if (best == timers_.size()) return any;
        // Taken out of the list before it is handled, since AddTimerLocked below can reallocate
        // timers_.
        Timer t = std::move(timers_[best]);
        timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(best));
        any = true;
        switch (t.kind) {
        case TimerKind::InitDone:
            initialized_ = true;
            NotifyLocked(Note::Initialized, adUnitId_);
            break;
        case TimerKind::LoadDone:
            if (Unit* u = FindLocked(t.unit)) {
                u->loading = false;
                if (t.filled) {
                    u->ready = true;
                    // Counted from the due time and not from now, so a late wake-up does not
                    // lengthen the video's life.
                    AddTimerLocked(Timer{t.due + options_.expireSeconds, TimerKind::Expire, t.unit, false,
                                         ++u->generation});
                    NotifyLocked(Note::Loaded, t.unit);
                } else {
                    NotifyLocked(Note::Failed, t.unit, options_.offline ? kOffline : kNoFill);
                }
            }
            break;
        case TimerKind::Expire:
            // The generation tells an old expiry from the current one. The first load stamps its
            // timer 1, showing the video makes the unit 2 and the next load makes it 3, so the
            // timer stamped 1 leaves the newer video alone.
            if (Unit* u = FindLocked(t.unit); u && u->ready && u->generation == t.generation) {
                u->ready = false;
                ++u->generation;
                NotifyLocked(Note::Expired, t.unit);
            }
            break;
        }
    }
}

void SimulatedAdNetwork::NotifyLocked(Note note, std::string_view unit, std::string_view text) {
    outbox_.push_back(Notification{note, std::string(unit), std::string(text)});
    // One posted action serves all notes queued before it runs. It must not run inside this call,
    // because Deliver locks mutex_, which is held here.
    if (!deliveryPosted_) {
        deliveryPosted_ = true;
        dispatcher_.QueueOnMainThread([this](void*) { Deliver(); });
    }
}

void SimulatedAdNetwork::Deliver() {
    {
        // Taking the notes and clearing the flag under one lock means a note queued afterwards
        // posts a delivery of its own. The events are raised unlocked, so a handler may call
        // straight back into the network.
        std::lock_guard<std::mutex> lock(mutex_);
        delivering_.swap(outbox_);
        deliveryPosted_ = false;
    }
    for (const Notification& n : delivering_) {
        switch (n.note) {
        case Note::Initialized:
            OnSdkInitializedEvent.Invoke(n.unit);
            break;
        case Note::Loaded:
            OnRewardedVideoLoadedEvent.Invoke(n.unit);
            break;
        case Note::Failed:
            OnRewardedVideoFailedEvent.Invoke(n.unit, n.text);
            break;
        case Note::Expired:
            OnRewardedVideoExpiredEvent.Invoke(n.unit);
            break;
        case Note::Clicked:
            OnRewardedVideoClickedEvent.Invoke(n.unit);
            break;
        case Note::Closed:
            OnRewardedVideoClosedEvent.Invoke(n.unit);
            break;
        case Note::Reward:
            OnRewardedVideoReceivedRewardEvent.Invoke(n.unit, n.text, 1.0f);
            break;
        }
    }
    delivering_.clear();
}

// Holds the lock except while waiting. Early wake-ups do no harm, as each round tests stop_, fires
// what is due and computes the wait afresh.
void SimulatedAdNetwork::WorkerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        FireDueLocked();
        if (timers_.empty()) {
            wake_.wait(lock);
            continue;
        }
        double next = timers_.front().due;
        for (const Timer& t : timers_)
            next = std::min(next, t.due);
        wake_.wait_until(lock, Epoch() + std::chrono::duration_cast<SteadyClock::duration>(
                                             std::chrono::duration<double>(next)));
    }
}

void SimulatedAdNetwork::LoadRewardedVideoPluginsForAdUnits(const std::vector<std::string>& adUnitIds) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& id : adUnitIds)
        if (!FindLocked(id)) units_.push_back(Unit{id});
}

// Every refusal is queued as a Failed note, not raised inside the call. When offline, no random
// number is drawn.
void SimulatedAdNetwork::RequestRewardedVideo(std::string_view adUnitId, const std::vector<MediationSetting>*,
                                              std::string_view, std::string_view, double, double,
                                              std::string_view) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialized_) {
        NotifyLocked(Note::Failed, adUnitId, kNotStarted);
        return;
    }
    Unit* u = FindLocked(adUnitId);
    if (!u) {
        NotifyLocked(Note::Failed, adUnitId, "Unknown ad unit (its plug-ins were not loaded)");
        return;
    }
    // A repeated request is dropped without a note; the load under way or the ready video already
    // answers it.
    if (u->ready || u->loading) return;
    u->loading = true;
    ++loadsStarted_;
    // The outcome is drawn now, in request order, so a seeded run answers the same way every time.
    const bool filled = !options_.offline && NextRandom() < static_cast<double>(options_.fill);
    AddTimerLocked(
        Timer{NowLocked() + options_.latencyMs / 1000.0, TimerKind::LoadDone, std::string(adUnitId), filled});
}

bool SimulatedAdNetwork::HasRewardedVideo(std::string_view adUnitId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Unit* u = FindLocked(adUnitId);
    return u && u->ready;
}

void SimulatedAdNetwork::ShowRewardedVideo(std::string_view adUnitId, std::string_view) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Unit* u = FindLocked(adUnitId);
        if (!u || !u->ready) {
            NotifyLocked(Note::Failed, adUnitId, kNothingToShow);
            return;
        }
        // The video is used up before it is presented, so closing it early does not give it back.
        // The new generation makes its pending expiry stale.
        u->ready = false;
        ++u->generation;
        ++videosShown_;
        showingUnit_.assign(adUnitId);
    }
    // Must run without the lock: OnAdFinished takes mutex_ itself, and a presenter may call it
    // before Present returns.
    if (presenter_)
        presenter_->Present(kVideoSeconds, *this);
    else
        OnAdFinished(true);
}

void SimulatedAdNetwork::OnAdClicked() {
    std::lock_guard<std::mutex> lock(mutex_);
    NotifyLocked(Note::Clicked, showingUnit_);
}

// A video closed early gives Closed without Reward. Both notes name showingUnit_, set by the last
// successful show.
void SimulatedAdNetwork::OnAdFinished(bool completed) {
    std::lock_guard<std::mutex> lock(mutex_);
    // As real networks do, the reward comes before the closed notification.
    if (completed) {
        ++rewardsEarned_;
        NotifyLocked(Note::Reward, showingUnit_, kRewardLabel);
    }
    NotifyLocked(Note::Closed, showingUnit_);
}

} // namespace AdNetwork
