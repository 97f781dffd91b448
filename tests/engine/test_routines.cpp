/*
 * Drives coroutines and delayed calls on a fresh engine in fixed time steps, then checks which
 * steps of a routine ran and in which frame. A routine is given to a behaviour's StartCoroutine,
 * and its body first runs in the next Step, which is why a routine started before the first step
 * notes "begin@1". Routines and callbacks report through the host's log or through counters held
 * by the test. Those are reached by reference, so they must stay alive as long as the routine may
 * still run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/facades.h"
#include "engine/core/log.h"

using namespace engine;

namespace {

// Runs whatever routine the test hands it, and records frames of interest.
class Host : public Behaviour {
public:
    std::vector<std::string> log;
    uint64_t Frame() const { return gameObject().engine().frameCount(); }
    // Appends the current frame number, so one string checks both order and timing: a note made in
    // the second step reads "ready@2".
    void Note(const std::string& what) { log.push_back(what + "@" + std::to_string(Frame())); }
    using Behaviour::DeclareMessage;
};

// The frame keeps its own copy of seconds but just a reference to the host, so the host must
// outlive the routine's last resumption.
Routine WaitThenNote(Host& h, float seconds) {
    h.Note("begin");
    co_await WaitForSeconds{seconds};
    h.Note("end");
}

// Frames between the start of a wait and its end, stepping at `dt`.
uint64_t FramesToWait(float seconds, float timeScale, double dt) {
    Engine eng;
    eng.SetTimeScale(timeScale);
    Host& h = eng.CreateObject("h").AddComponent<Host>();
    // Moves the routine's first note to frame 2. If a wait ended in the frame it began, begin
    // would stay 0 and the result would be 2. Without this step it would be 1, the same as a
    // correct one-frame wait.
    eng.Step(dt);
    h.StartCoroutine(WaitThenNote(h, seconds));
    uint64_t begin = 0;
    // The cap ends the loop for a wait that never finishes.
    for (int i = 0; i < 1000 && h.log.size() < 2; ++i) {
        eng.Step(dt);
        if (h.log.size() == 1 && begin == 0) begin = eng.frameCount();
    }
    // Returns 0 when the end was not reached, which no caller expects, so a hung wait fails the
    // comparison.
    return h.log.size() == 2 ? eng.frameCount() - begin : 0;
}

TEST(Routines, WaitsRunInScaledTime) {
    EXPECT_EQ(FramesToWait(1.0f, 1.0f, 0.1), 10u);
    // Each step adds 0.1 * 0.5 = 0.05 scaled seconds, so one second takes 20 steps.
    EXPECT_EQ(FramesToWait(1.0f, 0.5f, 0.1), 20u);  // half speed: twice as many frames
    EXPECT_EQ(FramesToWait(0.0f, 1.0f, 0.1), 1u);   // zero seconds: the next frame
    EXPECT_EQ(FramesToWait(0.0f, 0.0f, 0.1), 1u);   // even with time frozen
    // A wait shorter than a step is rounded up to a whole frame.
    EXPECT_EQ(FramesToWait(0.05f, 1.0f, 0.1), 1u);
}

TEST(Routines, FrozenTimeHoldsAWaitUntilTimeRunsAgain) {
    Engine eng;
    Host& h = eng.CreateObject("h").AddComponent<Host>();
    h.StartCoroutine(WaitThenNote(h, 0.5f));
    eng.Step(0.1);
    eng.SetTimeScale(0);
    // Run takes unscaled seconds, so this is 100 frames even though scaled time stands still.
    eng.Run(10, 0.1);
    EXPECT_EQ(h.log, std::vector<std::string>{"begin@1"});
    eng.SetTimeScale(1);
    // Brings the scaled wait to 0.3 of 0.5 seconds; the 0.2 run below completes it. The frozen
    // frames count for nothing.
    eng.Run(0.3, 0.1);
    EXPECT_EQ(h.log.size(), 1u);
    eng.Run(0.2, 0.1);
    EXPECT_EQ(h.log.size(), 2u);
}

TEST(Routines, WaitUntilChecksFromTheNextFrame) {
    Engine eng;
    Host& h = eng.CreateObject("h").AddComponent<Host>();
    bool ready = true;
    // The lambda captures nothing and takes its state as parameters, because a coroutine's frame
    // stores parameters but not the closure's captures.
    auto co = [](Host& host, bool& flag) -> Routine {
        host.Note("begin");
        co_await WaitUntil{[&flag] { return flag; }};
        host.Note("ready");
        // Cleared before the second wait, which would otherwise pass in the following frame.
        flag = false;
        co_await WaitUntil{[&flag] { return flag; }};
        host.Note("again");
    };
    h.StartCoroutine(co(h, ready));
    eng.Step(0.1);
    eng.Step(0.1);
    EXPECT_EQ(h.log, (std::vector<std::string>{"begin@1", "ready@2"}));
    eng.Run(1, 0.1);
    EXPECT_EQ(h.log.size(), 2u);
    ready = true;
    eng.Step(0.1);
    // Two single steps, ten frames from Run(1, 0.1) and this last step make frame 13.
    EXPECT_EQ(h.log.back(), "again@13");
}

TEST(Routines, SwitchingTheObjectOffStopsThemDisablingTheBehaviourDoesNot) {
    Engine eng;
    GameObject& parent = eng.CreateObject("parent");
    Host& h = eng.CreateObject("h", &parent.transform()).AddComponent<Host>();
    int ticks = 0;
    auto tick = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await WaitForSeconds{0};
        }
    };
    h.StartCoroutine(tick(ticks));
    eng.Run(0.3, 0.1);
    EXPECT_EQ(ticks, 3);
    h.SetEnabled(false);
    eng.Run(0.3, 0.1);
    EXPECT_EQ(ticks, 6);
    // Switching off the parent makes the child inactive too, which is enough to stop the child's
    // routine.
    parent.SetActive(false);
    eng.Run(0.3, 0.1);
    parent.SetActive(true);
    eng.Run(0.3, 0.1);
    EXPECT_EQ(ticks, 6);  // a stopped routine does not come back with its object

    // An inactive object cannot start one.
    parent.SetActive(false);
    // The id 0 means that no routine was started.
    EXPECT_EQ(h.StartCoroutine(tick(ticks)), 0u);
    parent.SetActive(true);
    eng.Run(0.3, 0.1);
    EXPECT_EQ(ticks, 6);
}

TEST(Routines, ARoutineMaySwitchOffOrDestroyItsOwnObject) {
    Engine eng;
    Host& off = eng.CreateObject("off").AddComponent<Host>();
    Host& gone = eng.CreateObject("gone").AddComponent<Host>();
    // The reference gone dangles once the object is destroyed, so the check at the end goes
    // through a Ref, which then reads as empty.
    Ref<GameObject> goneRef = &gone.gameObject();
    auto switchOff = [](Host& self) -> Routine {
        co_await WaitForSeconds{0};
        self.Note("off");
        self.gameObject().SetActive(false);
        self.Note("rest of the step");  // runs to its next wait, then never again
        co_await WaitForSeconds{0};
        self.Note("never");
    };
    auto destroySelf = [](Host& self) -> Routine {
        for (int i = 0;; ++i) {
            self.Note("tick");
            // True on the second pass, in frame 2, so the object is destroyed from a resumed step
            // and not from the routine's first one.
            if (i == 1) Destroy(self.gameObject());
            co_await WaitForSeconds{0};
        }
    };
    off.StartCoroutine(switchOff(off));
    gone.StartCoroutine(destroySelf(gone));
    eng.Run(0.5, 0.1);
    EXPECT_EQ(off.log, (std::vector<std::string>{"off@2", "rest of the step@2"}));
    EXPECT_FALSE(goneRef);
    off.gameObject().SetActive(true);
    eng.Run(0.5, 0.1);
    EXPECT_EQ(off.log.size(), 2u);
}

TEST(Routines, StopCoroutineAndStopAll) {
    Engine eng;
    Host& h = eng.CreateObject("h").AddComponent<Host>();
    int a = 0, b = 0;
    auto tick = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await WaitForSeconds{0};
        }
    };
    RoutineId ra = h.StartCoroutine(tick(a));
    h.StartCoroutine(tick(b));
    eng.Step(0.1);
    // Stops one routine by its id: a stays at 1 while b goes on to 2 in the next step.
    h.StopCoroutine(ra);
    eng.Step(0.1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    h.StopAllCoroutines();
    eng.Step(0.1);
    EXPECT_EQ(b, 2);
}

TEST(Routines, AnExceptionEndsOnlyItsRoutine) {
    Engine eng;
    Host& h = eng.CreateObject("h").AddComponent<Host>();
    auto thrower = []() -> Routine {
        // Waiting first makes the throw happen on resumption in frame 2, while the other routine
        // is in the middle of its own wait.
        co_await WaitForSeconds{0};
        throw std::runtime_error("bad data");
    };
    h.StartCoroutine(thrower());
    h.StartCoroutine(WaitThenNote(h, 0.2f));
    LogCapture log;
    eng.Run(0.5, 0.1);
    EXPECT_TRUE(log.Contains("a routine ended with an exception: bad data"));
    EXPECT_EQ(h.log.size(), 2u);
}

// ---- delayed calls ----------------------------------------------------------------------

TEST(Invoke, RunsAfterTheDelayUnlessItsOwnerIsDestroyed) {
    Engine eng;
    Host& h = eng.CreateObject("h").AddComponent<Host>();
    Host& doomed = eng.CreateObject("doomed").AddComponent<Host>();
    int calls = 0, doomedCalls = 0;
    h.Invoke([&] { ++calls; }, 0.5f);
    doomed.Invoke([&] { ++doomedCalls; }, 0.5f);
    eng.Run(0.3, 0.1);
    Destroy(doomed.gameObject());
    // Brings the total to 0.4 seconds, one step short of the delay.
    eng.Run(0.1, 0.1);
    EXPECT_EQ(calls, 0);
    eng.Run(0.1, 0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(doomedCalls, 0);
    // Another ten frames show that the call does not repeat.
    eng.Run(1, 0.1);
    EXPECT_EQ(calls, 1);
}

TEST(Invoke, CancelInvokeFromInsideADelayedCallCancelsTheRest) {
    Engine eng;
    Host& h = eng.CreateObject("h").AddComponent<Host>();
    int later = 0;
    // Queued first so that it runs ahead of the other call due in that frame, which must be
    // dropped although its time has come.
    h.Invoke([&] { h.CancelInvoke(); }, 0.1f);
    h.Invoke([&] { ++later; }, 0.1f);  // due in the same frame
    h.Invoke([&] { ++later; }, 1.0f);  // due later
    eng.Run(2, 0.1);
    EXPECT_EQ(later, 0);
}

TEST(Invoke, ByNameCallsADeclaredMethodAndLogsAMissingOne) {
    Engine eng;
    Host& h = eng.CreateObject("h").AddComponent<Host>();
    int calls = 0;
    h.DeclareMessage("Hide", [&](const std::string&) { ++calls; });
    h.Invoke("Hide", 0.2f);
    // A prefix of the declared name. calls staying at 1 shows that names must match in full.
    h.Invoke("Hid", 0.2f);
    // Opened after both Invoke calls, so the single line must come from the run, when the missing
    // name falls due.
    LogCapture log;
    eng.Run(0.3, 0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.ContainsSubstring("Hid"));
    EXPECT_EQ(log.Lines().size(), 1u);
}

// A temporary WaitUntil whose condition owns shared state: the state must be released exactly
// once (ASan catches a double destruction of the awaiter, a leak shows as a live weak_ptr).
Routine WaitOnShared(Host& h, std::weak_ptr<int>& watch) {
    auto flag = std::make_shared<int>(0);
    watch = flag;
    // The condition never reads flag; naming it in the capture list makes the closure a co-owner
    // of the shared int.
    auto woken = [flag, &h] { return h.Frame() >= 3; };
    co_await WaitUntil{woken};
    h.Note("woke");
}

TEST(Routines, TemporaryWaitUntilReleasesItsConditionOnce) {
    Engine eng;
    Host& h = eng.CreateObject("h").AddComponent<Host>();
    std::weak_ptr<int> watch;
    h.StartCoroutine(WaitOnShared(h, watch));
    // Four frames: the condition turns true in frame 3, and one more step follows.
    eng.Run(0.2, 0.05);
    // Stops the test here if nothing was logged, since the next line indexes the first entry.
    ASSERT_EQ(h.log.size(), 1u);
    EXPECT_EQ(h.log[0], "woke@3");
    // Holds once the local pointer, the closure and the awaiter's condition have all let go of the
    // int.
    EXPECT_TRUE(watch.expired());
}

}  // namespace
