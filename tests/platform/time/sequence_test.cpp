// Sequences on virtual time: first step at once, waits on both clocks, stopping,
// ownership, and the allocation-free reuse of wait objects.

#include <gtest/gtest.h>

#include "support/WorldFixture.h"

using namespace platform;

namespace {

class Host : public Behaviour<Host> {};

class SequenceTest : public robo::test::WorldFixture {
 protected:
  // Creates the host on first use and returns the same one after that. A test that replaces the
  // world has to set host_ to null first.
  Host& host() {
    if (!host_) host_ = &world().CreateGameObject("host").AddComponent<Host>();
    return *host_;
  }
  std::vector<std::string> trace;
  Host* host_ = nullptr;
};

// Leaves one trace entry per stage, so the tests read progress from the size: 1 is waiting on the
// clock, 2 is waiting for the frame, 3 is finished.
Sequence Steps(std::vector<std::string>& trace, float wait) {
  trace.push_back("begin");
  co_await WaitForSeconds{wait};
  trace.push_back("after-wait");
  co_await NextFrame{};
  trace.push_back("after-frame");
}

TEST_F(SequenceTest, FirstStepRunsAtOnceAndScaledWaitEndsOnTheFrameThatCrossesTheDeadline) {
  host().StartCoroutine(Steps(trace, 0.25f));
  EXPECT_EQ(trace, (std::vector<std::string>{"begin"}));
  Step();  // 0.1
  Step();  // 0.2
  EXPECT_EQ(trace.size(), 1u);
  Step();  // 0.3 crosses 0.25
  EXPECT_EQ(trace.back(), "after-wait");
  Step();
  EXPECT_EQ(trace.back(), "after-frame");
}

TEST_F(SequenceTest, WaitOfExactlyTheAccumulatedFramesEndsWithoutAnExtraFrame) {
  host().StartCoroutine(Steps(trace, 1.0f));
  // Nine frames make 0.9 seconds, just short of the deadline.
  StepFrames(9);
  EXPECT_EQ(trace.size(), 1u);
  Step();  // 10 x 0.1 = exactly 1.0 on the microsecond clock
  EXPECT_EQ(trace.back(), "after-wait");
}

Sequence RealWait(std::vector<std::string>& trace) {
  co_await WaitForSecondsRealtime{1.0f};
  trace.push_back("real");
}
Sequence ScaledWait(std::vector<std::string>& trace) {
  co_await WaitForSeconds{1.0f};
  trace.push_back("scaled");
}

TEST_F(SequenceTest, TimeScaleZeroHoldsScaledWaitsButNotRealOnes) {
  world().time().timeScale = 0.0f;
  host().StartCoroutine(RealWait(trace));
  host().StartCoroutine(ScaledWait(trace));
  // Five seconds pass on the real clock and none on the scaled one, so only the real wait reaches
  // its single second.
  AdvanceSeconds(5.0f);
  EXPECT_EQ(trace, (std::vector<std::string>{"real"}));
  EXPECT_EQ(world().time().deltaTime(), 0.0f);
  // The scaled wait still has its whole second to go, which the next advance supplies.
  world().time().timeScale = 1.0f;
  AdvanceSeconds(1.0f);
  EXPECT_EQ(trace, (std::vector<std::string>{"real", "scaled"}));
}

// The deadline is already reached when the wait begins, yet the sequence gives up the current
// frame and resumes in the next.
TEST_F(SequenceTest, ZeroSecondWaitStillLastsOneFrame) {
  host().StartCoroutine(Steps(trace, 0.0f));
  EXPECT_EQ(trace.size(), 1u);
  Step();
  EXPECT_EQ(trace.back(), "after-wait");
}

Sequence Child(std::vector<std::string>& trace) {
  trace.push_back("child-begin");
  co_await WaitForSeconds{0.3f};
  trace.push_back("child-end");
}
// The child's first step runs inside StartCoroutine, so "child-begin" is recorded before the
// parent starts to wait.
Sequence Parent(Host& h, std::vector<std::string>& trace) {
  SequenceHandle child = h.StartCoroutine(Child(trace));
  co_await child;
  trace.push_back("parent-resumed");
}

TEST_F(SequenceTest, WaitingOnAnotherSequenceResumesWhenItEnds) {
  host().StartCoroutine(Parent(host(), trace));
  EXPECT_EQ(trace, (std::vector<std::string>{"child-begin"}));
  // Three frames of 0.1 end the child's 0.3 second wait, and the parent resumes in that same frame
  // without needing a fourth.
  StepFrames(3);
  EXPECT_EQ(trace, (std::vector<std::string>{"child-begin", "child-end", "parent-resumed"}));
}

TEST_F(SequenceTest, StoppedSequenceNeverResumesAndItsHandleReportsEnded) {
  SequenceHandle h = host().StartCoroutine(Steps(trace, 0.1f));
  EXPECT_TRUE(h.IsRunning());
  host().StopCoroutine(h);
  EXPECT_FALSE(h.IsRunning());
  StepFrames(5);
  EXPECT_EQ(trace.size(), 1u);
  EXPECT_EQ(world().sequences().RunningCount(), 0u);
}

// Receives a pointer to its own handle, because the handle exists only after StartCoroutine
// returns. The first NextFrame gives the test time to store it.
Sequence StopsItself(Host& h, SequenceHandle* self, std::vector<std::string>& trace) {
  co_await NextFrame{};
  // A stop cannot cut off the step that is running. The code up to the next co_await still
  // executes, and nothing after it does.
  h.StopCoroutine(*self);
  trace.push_back("still-running-until-next-wait");
  co_await NextFrame{};
  trace.push_back("never");
}

TEST_F(SequenceTest, SequenceThatStopsItselfEndsAtItsNextWait) {
  SequenceHandle self;
  self = host().StartCoroutine(StopsItself(host(), &self, trace));
  StepFrames(3);
  EXPECT_EQ(trace, (std::vector<std::string>{"still-running-until-next-wait"}));
  EXPECT_FALSE(self.IsRunning());
}

// Runs the same sequence against four ways of switching off its owner; `keepsRunning` is the
// expected outcome of each.
TEST_F(SequenceTest, DeactivatingOrDestroyingTheOwnerStopsItsSequencesButDisablingTheComponentDoesNot) {
  struct Case {
    const char* name;
    void (*act)(World&, Host&);
    bool keepsRunning;
  };
  const Case cases[] = {
      {"disable component", [](World&, Host& h) { h.SetEnabled(false); }, true},
      {"deactivate object", [](World&, Host& h) { h.gameObject().SetActive(false); }, false},
      {"destroy object", [](World& w, Host& h) { w.DestroyImmediate(h.gameObject()); }, false},
      {"destroy component", [](World& w, Host& h) { w.DestroyImmediate(h); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    trace.clear();
    // The pointer belongs to the previous case, where the object may have been destroyed. Clearing
    // it makes host() create a new one.
    host_ = nullptr;
    SequenceHandle h = host().StartCoroutine(Steps(trace, 0.1f));
    c.act(world(), host());
    // The 0.1 second wait ends in the first frame and the frame wait in the second, so three
    // frames are enough to finish.
    StepFrames(3);
    // A sequence that was left alone has finished by now and no longer reports running, so a full
    // trace of three entries counts as kept running too.
    EXPECT_EQ(h.IsRunning() || trace.size() == 3, c.keepsRunning);
    EXPECT_EQ(trace.size(), c.keepsRunning ? 3u : 1u);
  }
}

// The sequence is refused outright: not even its first step runs, the handle reports ended, and
// one error is logged.
TEST_F(SequenceTest, StartingOnAnInactiveObjectFailsWithAnError) {
  host().gameObject().SetActive(false);
  SequenceHandle h = host().StartCoroutine(Steps(trace, 0.1f));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 1u);
}

TEST_F(SequenceTest, DueSequencesResumeInTheOrderTheyBeganWaiting) {
  auto waitThen = [](std::vector<std::string>& t, float s, std::string tag) -> Sequence {
    co_await WaitForSeconds{s};
    t.push_back(tag);
  };
  // Due at 0.15, so it resumes in the second frame, at 0.2; the next one is due at 0.05 and
  // resumes in the first.
  host().StartCoroutine(waitThen(trace, 0.15f, "first"));
  host().StartCoroutine(waitThen(trace, 0.05f, "second"));
  // Its second wait begins only in the first frame and falls due in the second, together with
  // "first". That one has been waiting since the start and therefore goes before it.
  host().StartCoroutine(
      [](std::vector<std::string>& t) -> Sequence {
        co_await NextFrame{};
        co_await NextFrame{};
        t.push_back("third");
      }(trace));
  StepFrames(2);
  EXPECT_EQ(trace, (std::vector<std::string>{"second", "first", "third"}));
}

TEST_F(SequenceTest, SequencesOnAPersistentObjectSurviveASceneSwitch) {
  BuildList list;
  list.Add({"A", [](World& w) { w.CreateGameObject("inA"); }});
  list.Add({"B", [](World& w) { w.CreateGameObject("inB"); }});
  world().SetBuildList(list);
  world().LoadScene(0);
  // Marked before the switch, so the host stays while scene A's own object goes.
  world().DontDestroyOnLoad(host().gameObject());
  SequenceHandle h = host().StartCoroutine(Steps(trace, 0.5f));
  world().LoadScene(1);
  // The half second ends in the fifth frame and the frame wait in the sixth, both after the
  // switch.
  StepFrames(6);
  EXPECT_EQ(trace.size(), 3u);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_NE(world().Find("inB"), nullptr);
  EXPECT_EQ(world().Find("inA"), nullptr);
}

}  // namespace
