/*
 * Follows one component through its whole life and checks the order of its callbacks. Probe writes
 * each call to a shared list, which the test compares after the build, after single steps and
 * after longer runs. It also covers a coroutine that waits a second and a destroy that takes
 * effect in the next step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"

using namespace engine;

namespace {

// Kept outside Probe so that entries written during its destruction can still be read.
std::vector<std::string> g_calls;

class Probe : public Behaviour {
public:
    std::string tag;
    int updates = 0;
    void Awake() override { g_calls.push_back(tag + ":Awake"); }
    void OnEnable() override { g_calls.push_back(tag + ":OnEnable"); }
    void Start() override {
        g_calls.push_back(tag + ":Start");
        StartCoroutine(Co());
    }
    void Update() override { ++updates; }
    void OnDisable() override { g_calls.push_back(tag + ":OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tag + ":OnDestroy"); }
    Routine Co() {
        g_calls.push_back(tag + ":co0");
        co_await WaitForSeconds{1};
        g_calls.push_back(tag + ":co1");
    }
};

}  // namespace

TEST(CoreSmoke, LifecycleRoutineAndDestroy) {
    g_calls.clear();
    Engine eng;
    Ref<Probe> ref;
    eng.Build([&] {
        auto& go = eng.CreateObject("a");
        auto& p = go.AddComponent<Probe>();
        // Set in time for Awake, which uses the tag, because callbacks wait for the build to end.
        p.tag = "a";
        ref = &p;
        EXPECT_TRUE(g_calls.empty());  // held back until the build ends
    });
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    eng.Step(0.1);
    EXPECT_EQ(ref->updates, 1);
    EXPECT_EQ(g_calls.back(), "a:co0");
    // The wait began in the first step. Here 0.8 s of it have passed, and after the next run 1.1
    // s, so rounding in the 0.1 steps can't blur the one second mark.
    eng.Run(0.8, 0.1);
    EXPECT_EQ(g_calls.back(), "a:co0");
    eng.Run(0.3, 0.1);
    EXPECT_EQ(g_calls.back(), "a:co1");
    Destroy(ref->gameObject());
    // Destroy only marks the object. It lives until the next step, after which the Ref reads as
    // empty.
    EXPECT_TRUE(ref);
    eng.Step(0.1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(g_calls.back(), "a:OnDestroy");
}
