/*
 * Runs coroutine routines on a real Engine and judges them by the strings they append to a shared
 * log. A test starts a routine through a component, which becomes its owner, then calls Frames to
 * tick the engine, 0.1 s at a time by default, and the routine resumes once what it awaits has
 * come. Several wait times fall between two ticks, such as 0.25 s, so rounding cannot decide which
 * frame resumes them. ActiveCount tells whether ended and stopped routines have left the engine's
 * books.
 */
#include "engine/core/Engine.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace td;

namespace {

struct Host : Component {};

struct RoutineTest : ::testing::Test {
    Engine engine;
    Host* host = nullptr;
    // Routines keep a reference to this list across their waits, so it must outlive every resume.
    // A test may end with one still suspended, like the 10 s wait in the stale handle test.
    std::vector<std::string> log;
    void SetUp() override { host = engine.CreateObject("host")->AddComponent<Host>(); }
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i)
            engine.Tick(dt);
    }
};

Routine Steps(std::vector<std::string>& log) {
    log.push_back("begin");
    co_await NextFrame{};
    log.push_back("frame");
    co_await Wait(0.25f);
    log.push_back("waited");
    co_await EndOfFrame{};
    log.push_back("eof");
}

Routine GameWait(std::vector<std::string>& log, float s) {
    co_await Wait(s);
    log.push_back("game");
}

Routine RealWait(std::vector<std::string>& log, float s) {
    co_await WaitRealtime(s);
    log.push_back("real");
}

Routine Child(std::vector<std::string>& log) {
    log.push_back("child-begin");
    co_await NextFrame{};
    log.push_back("child-end");
}

Routine Parent(std::vector<std::string>& log) {
    co_await Child(log);
    log.push_back("parent-after");
}

// Waiting again straight after resuming must land in the next frame's end phase, not the one now
// running, or all the strings would appear in a single frame.
Routine EveryEndOfFrame(std::vector<std::string>& log, int times) {
    for (int i = 0; i < times; ++i) {
        co_await EndOfFrame{};
        log.push_back("eof" + std::to_string(i));
    }
}

Routine ChildAtEndOfFrame(std::vector<std::string>& log) {
    co_await NextFrame{};
    co_await EndOfFrame{};
    log.push_back("child-eof");
}

Routine ParentOfEndOfFrame(std::vector<std::string>& log) {
    co_await ChildAtEndOfFrame(log);
    log.push_back("parent-after");
}

// Starts a routine from its late update, after the frame's routines have run.
struct LateStarter : Component {
    // Must be set before armed, since LateUpdate dereferences it unchecked.
    std::vector<std::string>* log = nullptr;
    bool armed = false;
    void LateUpdate() override {
        if (!armed) return;
        // One arming gives one start; left set, every later frame would start another routine.
        armed = false;
        StartRoutine(EveryEndOfFrame(*log, 1));
    }
};

} // namespace

// The end-of-frame phase runs only when a routine waits for it; whenever and however one came to
// wait (started late in the frame, again after resuming, deep in a nested routine), it runs.
TEST_F(RoutineTest, EveryWaitForTheEndOfTheFrameIsKeptInTheFrameItWasMade) {
    auto* late = engine.CreateObject("late")->AddComponent<LateStarter>();
    late->log = &log;
    Frames(2); // frames with nothing waiting
    late->armed = true;
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"eof0"})) << "started in a late update, ends in that frame";
    log.clear();
    host->StartRoutine(EveryEndOfFrame(log, 3));
    for (int f = 0; f < 3; ++f) {
        Frames(1);
        EXPECT_EQ(log.size(), static_cast<std::size_t>(f + 1)) << "once a frame, frame " << f;
    }
    EXPECT_EQ(log.back(), "eof2");
    log.clear();
    Frames(1);
    EXPECT_TRUE(log.empty());
    host->StartRoutine(ParentOfEndOfFrame(log));
    // One tick carries the whole chain: the child resumes from NextFrame, waits for the end of
    // that same frame, logs, and the parent goes on in the same end phase.
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"child-eof", "parent-after"}));
    EXPECT_EQ(engine.Routines().ActiveCount(), 0u);
}

TEST_F(RoutineTest, FirstPartRunsAtOnceThenEachWaitInTurn) {
    host->StartRoutine(Steps(log));
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
    Frames(1);
    EXPECT_EQ(log.back(), "frame");
    Frames(2); // 0.2 s of game time: not yet
    EXPECT_EQ(log.back(), "frame");
    // The third tick brings the wait to 0.3 s, past its 0.25 s, and the end-of-frame wait made on
    // resuming is met before Tick returns.
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "frame", "waited", "eof"}))
        << "end of frame resumes in the same frame's end phase";
    EXPECT_EQ(engine.Routines().ActiveCount(), 0u);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesGameWaitsButNotRealTimeWaits) {
    host->StartRoutine(GameWait(log, 0.5f));
    host->StartRoutine(RealWait(log, 0.5f));
    Time::SetTimeScale(0);
    // Ten ticks are 1 s of real time, enough for the 0.5 s real wait, while the game wait gains
    // nothing at scale 0.
    Frames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"real"}));
    Time::SetTimeScale(1);
    // The game wait starts counting only now: 0.6 s passes its 0.5 s with a tick to spare for
    // rounding.
    Frames(6);
    EXPECT_EQ(log, (std::vector<std::string>{"real", "game"}));
}

TEST_F(RoutineTest, ConditionAndNestedRoutines) {
    bool ready = false;
    // The captures live in the closure, not in the coroutine frame, so the lambda needs a name
    // that outlasts the routine. Calling a temporary lambda here would leave ready and log
    // dangling after the first suspension.
    auto waiter = [&]() -> Routine {
        co_await WaitUntil([&] { return ready; });
        log.push_back("ready");
    };
    host->StartRoutine(waiter());
    host->StartRoutine(Parent(log));
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"child-begin", "child-end", "parent-after"}));
    // Setting the flag resumes nothing by itself; the condition is seen as true in the next tick.
    ready = true;
    Frames(1);
    EXPECT_EQ(log.back(), "ready");
}

TEST_F(RoutineTest, StoppedWhenOwnerIsDisabledDeactivatedOrDestroyed) {
    for (int how = 0; how < 3; ++how) {
        auto* h = engine.CreateObject("h")->AddComponent<Host>();
        log.clear();
        // The wait is shorter than one tick, so a routine that survived the switch-off would log
        // within the three frames below.
        h->StartRoutine(GameWait(log, 0.05f));
        if (how == 0) h->SetEnabled(false);
        if (how == 1) h->Object().SetActive(false);
        // Nothing may use h after this; the next round makes a new object.
        if (how == 2) engine.DestroyImmediate(&h->Object());
        Frames(3);
        EXPECT_TRUE(log.empty()) << "case " << how;
    }
    EXPECT_EQ(engine.Routines().ActiveCount(), 0u);
}

TEST_F(RoutineTest, InactiveOwnerCannotStartAndStaleHandleIsHarmless) {
    auto* h = engine.CreateObject("h")->AddComponent<Host>();
    h->Object().SetActive(false);
    EXPECT_FALSE(h->StartRoutine(GameWait(log, 0.1f)).Valid());
    // Ends within the two frames below and so frees its slot, which the second routine then takes.
    // The second waits 10 s so that it is surely still running when the old handle is used.
    RoutineHandle first = host->StartRoutine(GameWait(log, 0.05f));
    Frames(2);
    EXPECT_FALSE(engine.Routines().IsRunning(first));
    RoutineHandle second = host->StartRoutine(GameWait(log, 10.0f));
    host->StopRoutine(first); // same slot, older generation
    EXPECT_TRUE(engine.Routines().IsRunning(second));
}

TEST_F(RoutineTest, RoutineMayStopItselfFromInside) {
    auto selfStop = [&]() -> Routine {
        log.push_back("a");
        // This runs inside StartRoutine, while the coroutine is executing. A running coroutine's
        // frame must not be destroyed, so the stop can only take hold once the body reaches its
        // next wait, from which it is never resumed.
        host->StopAllRoutines();
        co_await NextFrame{};
        log.push_back("never");
    };
    host->StartRoutine(selfStop());
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    EXPECT_EQ(engine.Routines().ActiveCount(), 0u);
}

// However another of its routines ended (by itself, stopped by handle, stopping itself from inside,
// finishing at once), an owner switched off stops the one it still has, and only its own.
TEST_F(RoutineTest, SwitchingOffStopsWhatIsLeftHoweverAnotherEnded) {
    enum Ending { ByItself, ByHandle, FromInside, AtOnce };
    for (Ending how : {ByItself, ByHandle, FromInside, AtOnce}) {
        SCOPED_TRACE(static_cast<int>(how));
        log.clear();
        auto* other = engine.CreateObject("other")->AddComponent<Host>();
        auto* h = engine.CreateObject("h")->AddComponent<Host>();
        // Belongs to another object, so it must survive h being switched off; it ends in the
        // fourth tick of the round.
        other->StartRoutine(GameWait(log, 0.35f));
        auto inside = [&]() -> Routine {
            h->StopAllRoutines();
            co_await NextFrame{};
            log.push_back("never");
        };
        auto atOnce = [&]() -> Routine {
            log.push_back("at-once");
            // Makes the lambda a coroutine although it never waits; it is finished before
            // StartRoutine returns.
            co_return;
        };
        RoutineHandle first = how == ByItself   ? h->StartRoutine(GameWait(log, 0.05f))
                              : how == ByHandle ? h->StartRoutine(GameWait(log, 5.0f))
                              : how == AtOnce   ? h->StartRoutine(atOnce())
                                                : h->StartRoutine(inside());
        // Has to start after first: in the FromInside case StopAllRoutines would otherwise take
        // this one too, and the count below would be 1 instead of 2.
        h->StartRoutine(GameWait(log, 0.25f)); // the one left
        // At 0.2 s the 0.05 s wait is over, while the 0.25 s and 0.35 s waits still run, which
        // leaves two active in each case once ByHandle has stopped its 5 s wait.
        Frames(2);
        if (how == ByHandle) h->StopRoutine(first);
        EXPECT_EQ(engine.Routines().ActiveCount(), 2u);
        h->Object().SetActive(false);
        EXPECT_EQ(engine.Routines().ActiveCount(), 1u);
        Frames(5);
        // The other owner's wait gives one "game" in every case. ByItself has a second from its
        // own short wait; a third would mean that the 0.25 s wait outlived its owner's switch-off.
        const std::vector<std::string> want = how == ByItself ? std::vector<std::string>{"game", "game"}
                                              : how == AtOnce ? std::vector<std::string>{"at-once", "game"}
                                                              : std::vector<std::string>{"game"};
        EXPECT_EQ(log, want) << "only the other owner's wait ended";
        EXPECT_EQ(engine.Routines().ActiveCount(), 0u);
    }
}
