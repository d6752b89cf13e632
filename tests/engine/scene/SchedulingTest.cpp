/*
 * Checks how a World runs delayed method calls, routines and messages sent by name, on the game
 * clock that World::Step advances. The Scheduled component is the probe: its methods write their
 * name and the current game time to a log, and each test steps the world by known amounts and
 * compares the log, or the world's counts of pending calls and running routines. Invoke,
 * SendMessage and StartRoutine find their targets by the names given in Describe.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/World.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace scheduling_test {

namespace {

class Scheduled : public Component {
public:
    std::vector<std::pair<std::string, double>> log;
    int received = 0;
    void Step() { log.emplace_back("Step", Time::timeAsDouble()); }
    void Other() { log.emplace_back("Other", Time::timeAsDouble()); }
    // Adds up instead of overwriting, so a message delivered twice would show as 50 and not 25.
    void TakeDamage(int d) { received += d; }
    // The three log entries mark the three stretches between waits, so the log size tells how far
    // the routine has got.
    Routine Ticking() {
        log.emplace_back("begin", Time::timeAsDouble());
        co_await WaitSeconds{0.5f};
        log.emplace_back("half", Time::timeAsDouble());
        co_await NextFrame{};
        log.emplace_back("next", Time::timeAsDouble());
    }
    // Not named in Describe, so a test calls it and hands the Routine to StartRoutine. The shared
    // pointer is taken by value: the coroutine keeps its own reference while suspended and can
    // still read the error code afterwards.
    Routine Waiting(std::shared_ptr<AsyncOperation> op) {
        co_await op;
        log.emplace_back("done" + std::to_string(op->errorCode()), Time::timeAsDouble());
    }
    static void Describe(TypeBuilder<Scheduled>& t) {
        t.Method("Step", &Scheduled::Step);
        t.Method("Other", &Scheduled::Other);
        t.Method("TakeDamage", &Scheduled::TakeDamage);
        t.Routine("Ticking", &Scheduled::Ticking);
    }
};
STONEWOOD_COMPONENT(Scheduled, "SchedulingTestComponent");

constexpr float kDt = 0.1f;

TEST(Scheduling, DelayedCallsRunWhenDueInDueThenScheduleOrder) {
    World w;
    auto* s = w.CreateObject("s")->AddComponent<Scheduled>();
    // Scheduled out of due order on purpose. The frames fall at 0.1, 0.2 and 0.3, so the call due
    // at 0.2 runs in the second frame and both calls due at 0.25 share the third.
    s->Invoke("Other", 0.25f);
    s->Invoke("Step", 0.2f);
    s->Invoke("Step", 0.25f);
    for (int i = 0; i < 3; ++i) w.Step(kDt);
    ASSERT_EQ(s->log.size(), 3u);
    EXPECT_EQ(s->log[0].first, "Step");
    EXPECT_NEAR(s->log[0].second, 0.2, 1e-6);  // due at 0.2, run in the frame at 0.2
    EXPECT_EQ(s->log[1].first, "Other");        // same due time: the earlier scheduled first
    EXPECT_EQ(s->log[2].first, "Step");
    EXPECT_NEAR(s->log[2].second, 0.3, 1e-6);
}

TEST(Scheduling, CancelAndUnknownMethod) {
    World w;
    auto* s = w.CreateObject("s")->AddComponent<Scheduled>();
    s->Invoke("Step", 0.1f);
    EXPECT_TRUE(s->IsInvoking("Step"));
    s->CancelInvoke("Step");
    EXPECT_FALSE(s->IsInvoking("Step"));
    Diag::SetQuiet(true);
    s->Invoke("NoSuchStep", 0.1f);
    Diag::SetQuiet(false);
    EXPECT_FALSE(Diag::Take().empty());
    // One step to 0.2 passes the due time of 0.1, so the empty log shows that the cancelled call
    // was dropped and not merely late.
    w.Step(0.2f);
    EXPECT_TRUE(s->log.empty());
}

TEST(Scheduling, DelayedCallsRunOnDisabledComponentsButNotDestroyedOnes) {
    World w;
    GameObject* go = w.CreateObject("s");
    auto* s = go->AddComponent<Scheduled>();
    s->Invoke("Step", 0.1f);
    go->SetActive(false);
    w.Step(kDt);
    EXPECT_EQ(s->log.size(), 1u);
    GameObject* other = w.CreateObject("o");
    other->AddComponent<Scheduled>()->Invoke("Step", 0.1f);
    // Destroyed at clock 0.1, before its call falls due at 0.2. The two steps go past that time,
    // and the call must not stay in the queue.
    Destroy(other);
    w.Step(kDt);
    w.Step(kDt);
    EXPECT_EQ(w.PendingCalls(), 0u);
}

TEST(Scheduling, RoutineTimedOnTheGameClock) {
    World w;
    auto* s = w.CreateObject("s")->AddComponent<Scheduled>();
    // Starting at 0.1 and not at zero shows that the wait counts from the moment the routine
    // starts.
    w.Step(kDt);  // clock 0.1
    s->StartRoutine("Ticking");
    ASSERT_EQ(s->log.size(), 1u);  // runs at once up to its first wait
    for (int i = 0; i < 4; ++i) w.Step(kDt);  // 0.5: not yet
    EXPECT_EQ(s->log.size(), 1u);
    w.Step(kDt);  // 0.6 >= 0.1 + 0.5
    ASSERT_EQ(s->log.size(), 2u);
    EXPECT_NEAR(s->log[1].second, 0.6, 1e-6);
    w.Step(kDt);
    ASSERT_EQ(s->log.size(), 3u);
    EXPECT_NEAR(s->log[2].second, 0.7, 1e-6);
    EXPECT_EQ(w.RunningRoutines(), 0u);
}

TEST(Scheduling, RoutineStoppedByDeactivation) {
    World w;
    GameObject* go = w.CreateObject("s");
    auto* s = go->AddComponent<Scheduled>();
    s->StartRoutine("Ticking");
    go->SetActive(false);
    // Ten steps cover a full second, well past the 0.5 wait. The one entry is "begin", written
    // inside StartRoutine before the deactivation.
    for (int i = 0; i < 10; ++i) w.Step(kDt);
    EXPECT_EQ(s->log.size(), 1u);
    EXPECT_EQ(w.RunningRoutines(), 0u);
    go->SetActive(true);
    for (int i = 0; i < 10; ++i) w.Step(kDt);
    EXPECT_EQ(s->log.size(), 1u);  // not resumed
}

TEST(Scheduling, RoutineAwaitsAnAsyncOperation) {
    World w;
    auto* s = w.CreateObject("s")->AddComponent<Scheduled>();
    auto op = std::make_shared<AsyncOperation>();
    s->StartRoutine(s->Waiting(op));
    w.Step(kDt);
    EXPECT_TRUE(s->log.empty());
    op->Finish(3);
    w.Step(kDt);
    ASSERT_EQ(s->log.size(), 1u);
    EXPECT_EQ(s->log[0].first, "done3");
}

TEST(Scheduling, NamedMessages) {
    World w;
    GameObject* go = w.CreateObject("s");
    auto* a = go->AddComponent<Scheduled>();
    auto* b = go->AddComponent<Scheduled>();
    SendMessage(go, "TakeDamage", Arg{25});
    EXPECT_EQ(a->received, 25);
    EXPECT_EQ(b->received, 25);
    SendMessage(go, "NobodyHasThis", Arg{1});  // no receiver is not an error
    SendMessage(nullptr, "TakeDamage", Arg{1});
    // The raw pointer must not be used once the object is destroyed, so a Ref is taken beforehand.
    Ref<GameObject> ref = go;
    Destroy(go);
    w.Step(kDt);
    SendMessage(ref.get(), "TakeDamage", Arg{1});  // destroyed: nothing happens
    EXPECT_FALSE(ref);
}

TEST(Scheduling, SceneClearCancelsOldCallsAndRoutines) {
    World w;
    auto* s = w.CreateObject("s")->AddComponent<Scheduled>();
    s->Invoke("Step", 0.05f);
    s->StartRoutine("Ticking");
    w.ClearScene();
    EXPECT_EQ(w.PendingCalls(), 0u);
    // Long enough for both the call due at 0.05 and the 0.5 wait to have come up.
    w.Step(1.0f);
    EXPECT_EQ(w.RunningRoutines(), 0u);
}

}  // namespace

}  // namespace scheduling_test
