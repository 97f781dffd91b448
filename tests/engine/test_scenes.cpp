/*
 * Checks scene loading, objects that survive a scene change, and messages sent by name, using a
 * fixture that registers three small scenes. Each scene's builder makes a root object with a
 * counting behaviour and a plain child, and counts its own runs. Load requests and messages sent
 * through the engine are queued and take effect in a later Step, so the tests look at the state
 * both before and after stepping. Objects report their end to a list in the fixture, which shows
 * what a scene change destroyed.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/facades.h"
#include "engine/core/log.h"

using namespace engine;

namespace {

// Counts its frames and the ticks of a routine; says when it ends.
class Counter : public Behaviour {
public:
    int updates = 0;
    int ticks = 0;
    // Null means that the end is not recorded; otherwise the list must outlive this component.
    std::vector<std::string>* ended = nullptr;
    std::vector<std::string> messages;
    using Behaviour::DeclareMessage;

protected:
    void Start() override { StartCoroutine(Tick()); }
    void Update() override { ++updates; }
    void OnDestroy() override {
        if (ended) ended->push_back(gameObject().name);
    }

private:
    // Adds one tick per frame, since a zero-second wait resumes in the next frame. It shows
    // whether the routine lives on, apart from Update.
    Routine Tick() {
        for (;;) {
            ++ticks;
            co_await WaitForSeconds{0};
        }
    }
};

class Scenes : public testing::Test {
protected:
    void SetUp() override {
        // The order of registration gives the build index: Boot is 0, Home is 1 and play is 2.
        for (const char* name : {"Boot", "Home", "play"})
            eng.RegisterScene(name, [this, name](Engine& e) {
                // Counts builder runs, which tells a reload from a scene that was merely left in
                // place.
                ++built[name];
                Counter& c = e.CreateObject(std::string(name) + "Object").AddComponent<Counter>();
                c.ended = &ended;
                e.CreateObject("child", &c.transform());
            });
    }
    // Gives null when no object has that name or it carries no Counter. The pointer is good only
    // until the object is destroyed, so tests that load another scene hold a Ref instead.
    Counter* Live(const std::string& name) {
        GameObject* go = eng.Find(name);
        return go ? go->GetComponent<Counter>() : nullptr;
    }

    // Before the engine: its objects report to them until it is gone.
    std::map<std::string, int> built;
    std::vector<std::string> ended;
    Engine eng;
};

TEST_F(Scenes, ByNameAndByPosition) {
    EXPECT_EQ(eng.sceneCount(), 3);
    eng.LoadScene(1);
    EXPECT_EQ(eng.Find("HomeObject"), nullptr);  // replaced at the start of the next frame
    eng.Step(0.02);
    EXPECT_EQ(eng.activeScene().name, "Home");
    EXPECT_EQ(eng.activeScene().buildIndex, 1);
    ASSERT_TRUE(Live("HomeObject"));
    // The new scene's objects already get their Update in the frame that builds them.
    EXPECT_EQ(Live("HomeObject")->updates, 1);

    SceneManager::LoadScene("play");
    eng.Step(0.02);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 2);
    EXPECT_EQ(eng.Find("HomeObject"), nullptr);
    EXPECT_TRUE(Live("playObject"));
    // One entry, because the child has no Counter to report its end.
    EXPECT_EQ(ended, std::vector<std::string>{"HomeObject"});

    // The active scene's own position reloads it afresh.
    Ref<Counter> old = Live("playObject");
    eng.LoadScene(eng.activeScene().buildIndex);
    eng.Step(0.02);
    EXPECT_FALSE(old);
    // Once for the load by name and once for the reload. The object's name is the same after both,
    // so the emptied Ref and this count are what prove the rebuild.
    EXPECT_EQ(built["play"], 2);

    LogCapture log;
    eng.LoadScene("Nowhere");
    // One past the last index, as three scenes take 0 to 2.
    eng.LoadScene(3);
    eng.LoadScene(-1);
    eng.Step(0.02);
    // One line for each refused request, and the running scene stays as it was.
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(eng.activeScene().name, "play");
    EXPECT_TRUE(Live("playObject"));
}

TEST_F(Scenes, BackgroundLoadKeepsTheSceneRunningUntilItIsReplaced) {
    eng.LoadScene("Home");
    eng.Step(0.02);
    Ref<Counter> home = Live("HomeObject");
    ASSERT_TRUE(home);

    GameObject& bridge = eng.CreateObject("Bridge");
    Counter& survivor = bridge.AddComponent<Counter>();
    // Reports to the same list, so the survivor's name would show up there if the scene change
    // destroyed it.
    survivor.ended = &ended;
    eng.DontDestroyOnLoad(bridge);
    eng.Step(0.02);
    int survivorTicks = survivor.ticks;

    SceneManager::LoadSceneAsync("play");
    eng.Step(0.02);
    ASSERT_TRUE(home);  // still running a frame after the request
    // One update in each of the three frames so far: the load, the step with the bridge, and the
    // step after the request.
    EXPECT_EQ(home->updates, 3);
    EXPECT_EQ(eng.Find("playObject"), nullptr);
    // Copied now, along with a Ref to the child, because home is gone by the time they are
    // checked.
    int homeTicks = home->ticks;
    Ref<GameObject> homeChild = &home->transform().GetChild(0).gameObject();

    // The number of frames a background load takes is left open: the loop ends when the old scene
    // goes, after five steps at most.
    for (int i = 0; i < 5 && home; ++i)
        eng.Step(0.02);
    EXPECT_FALSE(home);
    EXPECT_FALSE(homeChild);
    EXPECT_EQ(ended, std::vector<std::string>{"HomeObject"});
    EXPECT_GT(homeTicks, 0);
    ASSERT_TRUE(Live("playObject"));
    EXPECT_EQ(eng.activeScene().name, "play");

    // The survivor moved over with its routine; it ends with the engine only.
    int before = survivor.ticks;
    EXPECT_GT(before, survivorTicks);
    eng.Run(0.1, 0.02);
    // Run(0.1, 0.02) is five frames, so five more ticks: the routine neither stopped nor started
    // twice.
    EXPECT_EQ(survivor.ticks, before + 5);
    EXPECT_EQ(eng.Find("Bridge"), &bridge);
    // A second change, this time by a plain load, must spare the bridge as well.
    eng.LoadScene("Home");
    eng.Step(0.02);
    EXPECT_EQ(eng.Find("Bridge"), &bridge);
    EXPECT_EQ(eng.Roots().back(), &bridge);  // survivors come after the scene's roots
}

TEST_F(Scenes, SendMessageByName) {
    eng.LoadScene("Home");
    eng.Step(0.02);
    Counter* c = Live("HomeObject");
    ASSERT_TRUE(c);
    c->DeclareMessage("onAdCallBack", [c](const std::string& arg) {
        c->messages.push_back(arg + "@" + std::to_string(Time::frameCount()));
    });

    eng.SendMessage("HomeObject", "onAdCallBack", "0#6");
    EXPECT_TRUE(c->messages.empty());  // queued for the main loop
    // Messages from another thread arrive on the main thread too.
    std::thread platform([&] { eng.SendMessage("HomeObject", "onAdCallBack", "0#3"); });
    // Joining before the step guarantees that the second message is queued by then and comes after
    // the first.
    platform.join();
    eng.Step(0.02);
    // Both carry frame 2, the step that delivered them, and keep the order in which they were
    // sent.
    EXPECT_EQ(c->messages, (std::vector<std::string>{"0#6@2", "0#3@2"}));

    LogCapture log;
    eng.SendMessage("HomeObject", "initCallBack", "x");
    eng.SendMessage("Nobody", "onAdCallBack", "x");
    eng.Step(0.02);
    EXPECT_TRUE(log.Contains("message initCallBack for 'HomeObject' has no receiver"));
    EXPECT_TRUE(log.Contains("message onAdCallBack for 'Nobody' has no receiver"));
    // Still two: a message for an unknown object does not reach another one that declares the
    // method.
    EXPECT_EQ(c->messages.size(), 2u);

    // Immediate form on an object: every component that declares the method is called.
    Counter& second = c->gameObject().AddComponent<Counter>();
    second.DeclareMessage("onAdCallBack",
                          [&](const std::string& arg) { second.messages.push_back(arg); });
    // No Step follows before the checks, so delivery has to happen inside the call. The result
    // tells whether a receiver was found.
    EXPECT_TRUE(c->gameObject().SendMessage("onAdCallBack", "1#6"));
    EXPECT_FALSE(c->gameObject().SendMessage("missing"));
    EXPECT_EQ(second.messages, std::vector<std::string>{"1#6"});
    // The first component received it too, as its third message.
    EXPECT_EQ(c->messages.size(), 3u);
}

}  // namespace
