// The scheduler's bookkeeping: stops that land in the frame lists, the order of
// frame and timed waits falling due together, and stopping one owner's sequences.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/WorldFixture.h"

using namespace platform;
using Trace = std::vector<std::string>;

namespace {

class Host : public Behaviour<Host> {};

class SequenceSchedulerTest : public robo::test::WorldFixture {
 protected:
  Host& MakeHost(const char* name) { return world().CreateGameObject(name).AddComponent<Host>(); }
  Trace trace;
};

// Records `tag` once when started and once in each later frame until stopped. The tag is copied
// into the coroutine, but the trace is only referenced and has to outlive it.
Sequence Ticks(Trace& trace, std::string tag) {
  for (;;) {
    trace.push_back(tag);
    co_await NextFrame{};
  }
}

// Stops `victim` when it runs, then waits a frame.
Sequence Stopper(Host& h, SequenceHandle* victim, Trace& trace) {
  // The first step runs inside StartCoroutine, before the test has assigned the victim's handle.
  // Waiting a frame, and taking the handle by pointer, lets the stop see the assigned value.
  co_await NextFrame{};
  trace.push_back("stop");
  h.StopCoroutine(*victim);
  co_await NextFrame{};
}

TEST_F(SequenceSchedulerTest, AStopDuringTheFramePassSkipsAStoppedSequenceStillQueuedInIt) {
  Host& h = MakeHost("h");
  SequenceHandle victim;
  // Started first so that it resumes first: in the next frame the victim is already queued behind
  // it when the stop comes.
  h.StartCoroutine(Stopper(h, &victim, trace));
  victim = h.StartCoroutine(Ticks(trace, "victim"));
  SequenceHandle other = h.StartCoroutine(Ticks(trace, "other"));
  // Drops the entries written by the first steps, leaving only what the frames add.
  trace.clear();
  StepFrames(3);
  EXPECT_EQ(trace, (Trace{"stop", "other", "other", "other"}));
  EXPECT_FALSE(victim.IsRunning());
  EXPECT_TRUE(other.IsRunning());
}

TEST_F(SequenceSchedulerTest, FrameAndTimedWaitsFallingDueTogetherResumeInTheOrderTheyBegan) {
  Host& h = MakeHost("h");
  auto frameThen = [](Trace& t, std::string tag) -> Sequence {
    co_await NextFrame{};
    t.push_back(tag);
  };
  // A wait of zero seconds is due in the next frame, the same one as NextFrame, on either clock.
  auto timedThen = [](Trace& t, std::string tag, bool real) -> Sequence {
    if (real)
      co_await WaitForSecondsRealtime{0.0f};
    else
      co_await WaitForSeconds{0.0f};
    t.push_back(tag);
  };
  h.StartCoroutine(frameThen(trace, "frame 1"));
  h.StartCoroutine(timedThen(trace, "scaled 2", false));
  h.StartCoroutine(frameThen(trace, "frame 3"));
  h.StartCoroutine(timedThen(trace, "real 4", true));
  h.StartCoroutine(timedThen(trace, "scaled 5", false));
  h.StartCoroutine(frameThen(trace, "frame 6"));
  Step();
  // The kinds alternate on purpose. Resuming all frame waits first and the timed ones after would
  // give 1, 3, 6, 2, 4, 5.
  EXPECT_EQ(trace, (Trace{"frame 1", "scaled 2", "frame 3", "real 4", "scaled 5", "frame 6"}));
}

// Hundreds of waits: the frame lists grow while a frame is resumed, and the places
// taken before and after a growth still order the timed waits merged in and mark
// the holes that stops leave.
TEST_F(SequenceSchedulerTest, LongFrameListsKeepTheirOrderAndHolesAcrossGrowth) {
  Host& h = MakeHost("h");
  constexpr int kCount = 300;
  auto worker = [](Trace& t, int i) -> Sequence {
    for (;;) {
      t.push_back(std::to_string(i));
      // Workers 0, 7, 14 up to 294 wait on the clock, so 43 timed waits have to be merged between
      // the frame waits.
      if (i % 7 == 0)
        co_await WaitForSeconds{0.0f};
      else
        co_await NextFrame{};
    }
  };
  std::vector<SequenceHandle> handles;
  for (int i = 0; i < kCount; ++i) handles.push_back(h.StartCoroutine(worker(trace, i)));
  // Last in every frame: stops sequences already resumed in that frame, whose
  // places are in the next frame's list.
  std::vector<int> stopInFrame = {64, 200, 7};
  // The lambda captures nothing because it is a temporary that is gone after this statement, while
  // its coroutine lives on. Captures would die with it; parameters are kept in the coroutine, and
  // what they refer to are locals of the test.
  h.StartCoroutine([](Host& host, Trace& t, std::vector<SequenceHandle>& all, const std::vector<int>& victims) -> Sequence {
    co_await NextFrame{};
    for (int v : victims) host.StopCoroutine(all[static_cast<std::size_t>(v)]);
    t.push_back("stop");
    co_await NextFrame{};
  }(h, trace, handles, stopInFrame));

  auto expected = [&](const std::vector<int>& stopped) {
    Trace e;
    for (int i = 0; i < kCount; ++i)
      if (std::find(stopped.begin(), stopped.end(), i) == stopped.end()) e.push_back(std::to_string(i));
    return e;
  };
  trace.clear();
  Step();
  // The victims are still in the first frame's trace, because they resumed before the stop ran.
  // They are missing from the second frame on.
  Trace first = expected({});
  first.push_back("stop");
  EXPECT_EQ(trace, first);

  trace.clear();
  Step();
  EXPECT_EQ(trace, expected(stopInFrame));

  std::vector<int> stopped = stopInFrame;
  // These stops come between frames and include the first and last workers, 0 and 299.
  for (int v : {0, 63, 65, 128, 256, 299}) {
    h.StopCoroutine(handles[static_cast<std::size_t>(v)]);
    stopped.push_back(v);
  }
  trace.clear();
  StepFrames(2);
  Trace twice = expected(stopped);
  // A separate copy is needed because a vector must not be given its own range to insert.
  Trace again = twice;
  twice.insert(twice.end(), again.begin(), again.end());
  EXPECT_EQ(trace, twice);
  // Three stops from inside and six from outside leave 300 - 9 = 291. The stopping sequence has
  // already ended and is not counted.
  EXPECT_EQ(world().sequences().RunningCount(), static_cast<std::size_t>(kCount) - stopped.size());
}

TEST_F(SequenceSchedulerTest, DestroyingOneOwnerStopsOnlyItsOwnSequencesAndWakesTheirWaiters) {
  std::vector<Host*> hosts;
  std::vector<SequenceHandle> handles;
  for (int i = 0; i < 5; ++i) {
    hosts.push_back(&MakeHost("h"));
    for (int k = 0; k < 3; ++k) handles.push_back(hosts.back()->StartCoroutine(Ticks(trace, "t")));
  }
  Host& watcher = MakeHost("watcher");
  // Handles are stored three per host, so index 7 belongs to host 7 / 3 = 2.
  SequenceHandle waited = handles[7];  // owned by hosts[2]
  watcher.StartCoroutine([](SequenceHandle target, Trace& t) -> Sequence {
    co_await target;
    t.push_back("woken");
  }(waited, trace));
  trace.clear();
  world().DestroyImmediate(hosts[2]->gameObject());
  // The waiter is resumed within DestroyImmediate itself, as no frame has been stepped yet.
  EXPECT_EQ(trace, (Trace{"woken"}));
  for (std::size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(handles[i].IsRunning(), i / 3 != 2) << i;
  // Of 15 sequences 3 were stopped. The watcher does not count either, since it ended when it was
  // woken.
  EXPECT_EQ(world().sequences().RunningCount(), 12u);
  hosts[0]->StopAllCoroutines();
  EXPECT_EQ(world().sequences().RunningCount(), 9u);
  trace.clear();
  Step();
  EXPECT_EQ(trace.size(), 9u);
}

}  // namespace
