/*
 * Pins down when an engine calls the lifecycle methods of its components and in what order, then
 * covers delayed destruction, templates, searches through the hierarchy and transform poses. Probe
 * components append their calls to one shared log; a test changes the scene or steps a frame,
 * empties the log with Take() and compares it with the exact list expected. Each comparison thus
 * covers only the calls since the last one, and an extra call fails it just as a missing one does.
 * Creation, activation and enabling act at once, while Start and the frame methods need a Step, so
 * the place of each Take() between the steps is part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/facades.h"

using namespace engine;

namespace {

// One log for all probes, so that the order between different objects is recorded and not just the
// order within each. It outlives the engine of each test, which is why SetUp clears it.
std::vector<std::string> g_log;

// Records every lifecycle call as "<tag>:<step>".
class Probe : public Behaviour {
public:
    std::string tag;
    int updates = 0;
    // Silences Update, LateUpdate and OnGUI only. updates keeps counting, so a test can check that
    // frames ran without listing every call.
    bool logFrames = true;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        if (logFrames) Note("Update");
    }
    void LateUpdate() override {
        if (logFrames) Note("LateUpdate");
    }
    void OnGUI() override {
        if (logFrames) Note("OnGUI");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* step) { g_log.push_back(tag + ":" + step); }
};

// The tag is set after AddComponent returns. Tests that check Awake or OnEnable therefore add
// probes inside Build, which holds those calls back until the tag is in place, or on an inactive
// object.
Probe& AddProbe(GameObject& go, const std::string& tag) {
    auto& p = go.AddComponent<Probe>();
    p.tag = tag;
    return p;
}

using Calls = std::vector<std::string>;

class Lifecycle : public testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    // Hands over the calls so far and leaves the log empty for the next comparison.
    Calls Take() { return std::exchange(g_log, {}); }
    Engine eng;
};

TEST_F(Lifecycle, CreationThenFirstFrameThenEveryFrameInHierarchyOrder) {
    eng.Build([&] {
        GameObject& a = eng.CreateObject("a");
        AddProbe(a, "a");
        GameObject& child = eng.CreateObject("a/child", &a.transform());
        AddProbe(child, "child");
        AddProbe(eng.CreateObject("b"), "b");
        EXPECT_TRUE(g_log.empty());  // held back until the whole build has its fields
    });
    // Awake and OnEnable come as a pair for each object, parent before child, and the roots follow
    // in the order they were made.
    EXPECT_EQ(Take(), (Calls{"a:Awake", "a:OnEnable", "child:Awake", "child:OnEnable", "b:Awake",
                             "b:OnEnable"}));
    eng.Step(0.02);
    // Within a frame the grouping is the other way round: one step runs through all objects before
    // the next step begins. Every LateUpdate can therefore rely on every Update of that frame
    // being done.
    EXPECT_EQ(Take(), (Calls{"a:Start", "child:Start", "b:Start", "a:Update", "child:Update",
                             "b:Update", "a:LateUpdate", "child:LateUpdate", "b:LateUpdate",
                             "a:OnGUI", "child:OnGUI", "b:OnGUI"}));
    eng.Step(0.02);
    EXPECT_EQ(Take(),
              (Calls{"a:Update", "child:Update", "b:Update", "a:LateUpdate", "child:LateUpdate",
                     "b:LateUpdate", "a:OnGUI", "child:OnGUI", "b:OnGUI"}));
}

// Made during a frame: awake at once, first frame step at the next frame, never the same frame.
TEST_F(Lifecycle, ObjectMadeDuringAFrameStartsNextFrame) {
    class Spawner : public Behaviour {
    protected:
        void Update() override {
            // Update runs every frame, so the flag keeps the spawner from making a second object
            // in the next Step.
            if (done) return;
            done = true;
            Engine& e = gameObject().engine();
            e.Build([&] { AddProbe(e.CreateObject("late"), "late").logFrames = false; });
        }
        bool done = false;
    };
    eng.CreateObject("spawner").AddComponent<Spawner>();
    eng.Step(0.02);
    EXPECT_EQ(Take(), (Calls{"late:Awake", "late:OnEnable"}));
    auto* late = eng.Find("late")->GetComponent<Probe>();
    // Frame calls are not logged for this probe, so only the counter can show that no Update ran
    // in the frame that made the object.
    EXPECT_EQ(late->updates, 0);
    eng.Step(0.02);
    EXPECT_EQ(Take(), (Calls{"late:Start"}));
    EXPECT_EQ(late->updates, 1);
}

TEST_F(Lifecycle, InactiveObjectsWaitUntilActivated) {
    GameObject* parent = nullptr;
    GameObject* self = nullptr;
    eng.Build([&] {
        parent = &eng.CreateObject("parent");
        // The child's own active flag stays on; it is held back only by its parent. self covers
        // the other case, an object switched off directly.
        parent->SetActive(false);
        AddProbe(eng.CreateObject("child", &parent->transform()), "child").logFrames = false;
        self = &eng.CreateObject("self");
        self->SetActive(false);
        AddProbe(*self, "self").logFrames = false;
    });
    eng.Run(0.2, 0.02);
    EXPECT_EQ(Take(), Calls{});
    EXPECT_EQ(eng.Find("child"), nullptr);  // Find sees active objects only

    parent->SetActive(true);
    // Activation calls Awake and OnEnable inside SetActive itself, but Start still waits for the
    // next frame.
    EXPECT_EQ(Take(), (Calls{"child:Awake", "child:OnEnable"}));
    eng.Step(0.02);
    EXPECT_EQ(Take(), (Calls{"child:Start"}));

    // No frame runs between these three switches. Awake comes only the first time, OnEnable with
    // each activation, and Start not at all.
    self->SetActive(true);
    self->SetActive(false);
    self->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"self:Awake", "self:OnEnable", "self:OnDisable", "self:OnEnable"}));
}

TEST_F(Lifecycle, DisabledComponentIsAwokenButNotEnabledStartedOrUpdated) {
    Probe* p = nullptr;
    eng.Build([&] {
        p = &AddProbe(eng.CreateObject("o"), "o");
        // Disabled while Build still holds the calls back, so the component gets its Awake but no
        // OnEnable.
        p->SetEnabled(false);
    });
    eng.Run(0.1, 0.02);
    EXPECT_EQ(Take(), Calls{"o:Awake"});
    EXPECT_EQ(p->updates, 0);

    p->logFrames = false;
    p->SetEnabled(true);
    // Enabling calls OnEnable immediately, without a frame. Awake is not repeated, as it already
    // ran at the end of Build.
    EXPECT_EQ(Take(), Calls{"o:OnEnable"});
    eng.Step(0.02);
    EXPECT_EQ(Take(), Calls{"o:Start"});
    EXPECT_EQ(p->updates, 1);
    p->SetEnabled(false);
    eng.Step(0.02);
    EXPECT_EQ(Take(), Calls{"o:OnDisable"});
    EXPECT_EQ(p->updates, 1);
}

// Components that end before their first frame, or after it, leave a waiting one its Start.
TEST_F(Lifecycle, ADisabledComponentStartsWhenEnabledAfterOthersEnded) {
    // Three components in different states: started has had its Start, unstarted ends without ever
    // getting one, and waiting is still owed one. The end of the first two must not use up or lose
    // the Start of the third.
    GameObject& o = eng.CreateObject("o");
    Probe& started = AddProbe(o, "started");
    Probe* unstarted = nullptr;
    Probe* waiting = nullptr;
    eng.Build([&] {
        unstarted = &AddProbe(eng.CreateObject("u"), "unstarted");
        unstarted->SetEnabled(false);
        waiting = &AddProbe(eng.CreateObject("w"), "waiting");
        waiting->SetEnabled(false);
    });
    for (Probe* p : {&started, unstarted, waiting})
        p->logFrames = false;
    eng.Step(0.02);
    eng.Destroy(started);
    eng.Destroy(*unstarted);
    eng.Step(0.02);
    // Drops the calls from creation and destruction, which are not the subject here.
    Take();

    waiting->SetEnabled(true);
    eng.Step(0.02);
    EXPECT_EQ(Take(), (Calls{"waiting:OnEnable", "waiting:Start"}));
    EXPECT_EQ(waiting->updates, 1);
}

// A pass sees the tree as it is at each call: switching off a later object's parent mid-pass
// spares it from the rest of that pass.
TEST_F(Lifecycle, ObjectSwitchedOffDuringAPassIsSkippedForTheRestOfIt) {
    class Switcher : public Behaviour {
    public:
        GameObject* target = nullptr;

    protected:
        void Update() override {
            if (target) target->SetActive(false);
        }
    };
    // Made before parent, so its Update comes earlier in the same pass and can switch the child
    // off before the child's turn.
    auto& switcher = eng.CreateObject("switcher").AddComponent<Switcher>();
    GameObject& parent = eng.CreateObject("parent");
    Probe& child = AddProbe(eng.CreateObject("child", &parent.transform()), "child");
    child.logFrames = false;
    eng.Step(0.02);
    Take();
    // Set only after one ordinary frame. The child's count is then 1, and it must still be 1 after
    // the next frame, in which its parent goes inactive before its Update is due.
    switcher.target = &parent;
    eng.Step(0.02);
    EXPECT_EQ(Take(), (Calls{"child:OnDisable"}));
    EXPECT_EQ(child.updates, 1);
}

TEST_F(Lifecycle, DestroyEndsTheTreeAtTheEndOfTheFrame) {
    GameObject& root = eng.CreateObject("root");
    Probe& rp = AddProbe(root, "root");
    rp.logFrames = false;
    Probe& cp = AddProbe(eng.CreateObject("child", &root.transform()), "child");
    cp.logFrames = false;
    eng.Step(0.02);
    Take();
    // Refs can be asked after the frame whether their target is gone; root, rp and cp must not be
    // used once it has ended.
    Ref<GameObject> rootRef = &root;
    Ref<Probe> childProbe = &cp;

    // Destroyed from inside a frame: still there for the rest of that frame.
    class Killer : public Behaviour {
    public:
        Ref<GameObject> victim;
        bool aliveInLateUpdate = false;

    protected:
        void Update() override {
            if (GameObject* v = victim.Get()) Destroy(*v);
        }
        // Every frame overwrites this value, so the test steps exactly one frame between setting
        // the victim and reading the result.
        void LateUpdate() override { aliveInLateUpdate = victim.Get() != nullptr; }
    };
    auto& killer = eng.CreateObject("killer").AddComponent<Killer>();
    killer.victim = rootRef;
    eng.Step(0.02);
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childProbe);
    EXPECT_TRUE(killer.aliveInLateUpdate);
    // The whole tree is disabled first, parent before child, and only then does OnDestroy run in
    // the same order, so no component sees OnDestroy while another in the tree is still enabled.
    EXPECT_EQ(Take(),
              (Calls{"root:OnDisable", "child:OnDisable", "root:OnDestroy", "child:OnDestroy"}));
    EXPECT_EQ(eng.Find("child"), nullptr);
}

TEST_F(Lifecycle, RefReadsEmptyOnlyAfterTheFrameFlush) {
    GameObject& o = eng.CreateObject("o");
    Ref<GameObject> ref = &o;
    // Destroy only queues the object. It stays usable, and the Ref stays set, until the end of the
    // next Step.
    Destroy(o);
    Destroy(o);  // queued once
    EXPECT_TRUE(ref);
    EXPECT_TRUE(o.destroyQueued());
    eng.Step(0.02);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);

    // A never-awoken object gets no OnDestroy.
    GameObject& sleeping = eng.CreateObject("sleeping");
    // Switched off before the probe is added, so Awake never runs. The empty log at the end shows
    // that OnDisable and OnDestroy are left out as well.
    sleeping.SetActive(false);
    AddProbe(sleeping, "sleeping");
    Destroy(sleeping);
    eng.Step(0.02);
    EXPECT_EQ(Take(), Calls{});
}

TEST_F(Lifecycle, DestroyAfterADelayInScaledTime) {
    GameObject& o = eng.CreateObject("o");
    Ref<GameObject> ref = &o;
    // The delay counts scaled time: 0.4 of the 0.5 seconds pass first, the two seconds at time
    // scale 0 add nothing, and the last step of 0.1 uses up the rest.
    Destroy(o, 0.5f);
    eng.Run(0.4, 0.1);
    EXPECT_TRUE(ref);
    eng.SetTimeScale(0);
    eng.Run(2.0, 0.1);
    EXPECT_TRUE(ref);  // frozen time holds it
    eng.SetTimeScale(1);
    eng.Step(0.1);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
    GameObject& o = eng.CreateObject("o");
    Probe& p = AddProbe(o, "p");
    p.logFrames = false;
    Ref<Probe> ref = &p;
    eng.Step(0.02);
    Take();
    // A component is queued like an object: it goes at the end of the frame, while its object
    // stays in the scene and can still be found.
    eng.Destroy(p);
    EXPECT_TRUE(ref);
    eng.Step(0.02);
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.GetComponent<Probe>(), nullptr);
    EXPECT_EQ(Take(), (Calls{"p:OnDisable", "p:OnDestroy"}));
    EXPECT_EQ(eng.Find("o"), &o);
}

// ---- templates ---------------------------------------------------------------------------

class Tile : public Behaviour {
public:
    // The starting values differ on purpose. After Awake, -2 in idSeenInAwake would mean that
    // Awake never ran, -1 that it ran before the template set ID, and 7 that the order was right.
    int ID = -1;
    int idSeenInAwake = -2;
    std::vector<std::string> childrenSeenInAwake;

protected:
    void Awake() override {
        idSeenInAwake = ID;
        for (int i = 0; i < transform().ChildCount(); ++i)
            childrenSeenInAwake.push_back(transform().GetChild(i).gameObject().name);
    }
};

TEST_F(Lifecycle, EachInstantiateBuildsAFreshTreeWithTheTemplatesValues) {
    // This function builds the tree anew for each Instantiate, so instances share no objects or
    // components. The mark is switched off before its probe is added and so never logs a call.
    Template tile{"Tile", [](GameObject& root) {
                      root.AddComponent<Tile>().ID = 7;
                      root.transform().SetLocalScale({2, 2, 1});
                      GameObject& mark = root.engine().CreateObject("Mark", &root.transform());
                      mark.SetActive(false);
                      AddProbe(mark, "mark");
                  }};
    GameObject& board = eng.CreateObject("Board");
    board.transform().SetLocalPosition({10, 0, 0});
    GameObject& a = Instantiate(tile, &board.transform());
    // The position given here is a world position. The board stands at x = 10, so b gets x = -9 in
    // local terms and reads (1, 2, 0) in world terms. Without a position, a keeps its local (0, 0,
    // 0) and moves with the board.
    GameObject& b = Instantiate(tile, Vec3{1, 2, 0}, 0, &board.transform());

    for (GameObject* go : {&a, &b}) {
        Tile* t = go->GetComponent<Tile>();
        ASSERT_TRUE(t);
        EXPECT_EQ(go->name, "Tile");
        EXPECT_EQ(t->ID, 7);
        EXPECT_EQ(t->idSeenInAwake, 7);  // the template's fields are set before Awake
        EXPECT_EQ(t->childrenSeenInAwake, std::vector<std::string>{"Mark"});
        EXPECT_EQ(go->transform().localScale(), (Vec3{2, 2, 1}));
        EXPECT_EQ(go->transform().parent(), &board.transform());
    }
    EXPECT_EQ(a.transform().localPosition(), (Vec3{0, 0, 0}));  // local values kept
    EXPECT_EQ(b.transform().position(), (Vec3{1, 2, 0}));
    EXPECT_EQ(Take(), Calls{});  // the inactive mark waits

    // Changes one instance only. A new instance and the existing b must both keep the template's
    // values, which would fail if anything were shared between them.
    a.GetComponent<Tile>()->ID = 3;
    a.transform().GetChild(0).gameObject().name = "Changed";
    GameObject& c = Instantiate(tile);
    EXPECT_EQ(c.GetComponent<Tile>()->ID, 7);
    EXPECT_EQ(c.transform().GetChild(0).gameObject().name, "Mark");
    EXPECT_EQ(b.GetComponent<Tile>()->ID, 7);
    EXPECT_NE(&a.transform().GetChild(0), &b.transform().GetChild(0));
}

// ---- hierarchy queries --------------------------------------------------------------------

TEST_F(Lifecycle, FindObjectsOfTypeInHierarchyOrder) {
    class Marker : public Behaviour {
    public:
        std::string tag;
    };
    auto mark = [](GameObject& go, const std::string& tag) { go.AddComponent<Marker>().tag = tag; };
    GameObject& survivor = eng.CreateObject("survivor");
    mark(survivor, "survivor");
    // The survivor is made first but is expected last in the results, after all the ordinary
    // roots.
    eng.DontDestroyOnLoad(survivor);
    GameObject& a = eng.CreateObject("a");
    mark(a, "a");
    mark(a, "a#2");
    GameObject& a1 = eng.CreateObject("a1", &a.transform());
    mark(a1, "a1");
    // A grandchild, so that the order shows depth first: a1x comes directly after a1 and before
    // its parent's sibling a2.
    mark(eng.CreateObject("a1x", &a1.transform()), "a1x");
    GameObject& off = eng.CreateObject("off", &a.transform());
    mark(off, "off");
    // Left out by default and included when true is passed, in which case it takes its place in
    // the tree between a1x and a2 and is not added at the end.
    off.SetActive(false);
    GameObject& a2 = eng.CreateObject("a2", &a.transform());
    mark(a2, "a2");
    a2.GetComponent<Marker>()->SetEnabled(false);  // disabled still counts
    mark(eng.CreateObject("b"), "b");

    auto tags = [](const std::vector<Marker*>& found) {
        std::vector<std::string> out;
        for (Marker* m : found)
            out.push_back(m->tag);
        return out;
    };
    EXPECT_EQ(tags(eng.FindObjectsOfType<Marker>()),
              (std::vector<std::string>{"a", "a#2", "a1", "a1x", "a2", "b", "survivor"}));
    EXPECT_EQ(tags(eng.FindObjectsOfType<Marker>(true)),
              (std::vector<std::string>{"a", "a#2", "a1", "a1x", "off", "a2", "b", "survivor"}));
    EXPECT_EQ(eng.FindObjectOfType<Marker>()->tag, "a");
    EXPECT_EQ(eng.Find("a1x"), &a1.transform().GetChild(0).gameObject());
}

// ---- transforms --------------------------------------------------------------------------

// The draw list walks poses down the tree; they must equal the per-object world values bit for
// bit, or drawn items would drift from hit tests.
TEST_F(Lifecycle, PoseFromTheParentsEqualsTheWorldValues) {
    // Every level has its own rotation, and the upper two have uneven scales, so a different order
    // of the arithmetic would show up as rounding differences.
    GameObject& a = eng.CreateObject("a");
    a.transform().SetLocalPosition({3.3f, -1.7f, 0.2f});
    a.transform().SetLocalScale({1.3f, 0.7f, 1});
    a.transform().SetLocalRotation(33.3f);
    GameObject& b = eng.CreateObject("b", &a.transform());
    b.transform().SetLocalPosition({-0.9f, 2.1f, 0});
    b.transform().SetLocalScale({0.6f, 1.9f, 1});
    b.transform().SetLocalRotation(-71.1f);
    GameObject& c = eng.CreateObject("c", &b.transform());
    c.transform().SetLocalPosition({5.7f, 0.3f, -1});
    c.transform().SetLocalRotation(12.9f);

    Transform::Pose pose = a.transform().pose();
    for (Transform* t : {&b.transform(), &c.transform()}) {
        // Each result is fed into the next step, so the pose of c rests on the computed pose of b
        // and not on a world value read from b. An error at one level would carry on to the next.
        pose = t->PoseFrom(pose);
        EXPECT_EQ(pose.position, t->position()) << t->gameObject().name;
        EXPECT_EQ(pose.scale, t->lossyScale()) << t->gameObject().name;
        EXPECT_EQ(pose.rotation, t->rotation()) << t->gameObject().name;
    }
}

}  // namespace
