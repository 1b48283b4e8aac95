// Durations outside the clock's range: an infinite (or enormous) wait or delay
// stays pending for good instead of overflowing into the past; NaN counts as no
// time.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "support/WorldFixture.h"

using namespace platform;

namespace {

class Host : public Behaviour<Host> {
 public:
  int pings = 0;
  void Ping() { ++pings; }
  // Lets Invoke and IsInvoking find Ping by its name. The table is static, so the returned pointer
  // stays valid and all hosts share it.
  const HandlerTable* Handlers() const override {
    static const HandlerTable table{{PLATFORM_HANDLER(Host, Ping)}};
    return &table;
  }
};

// `resumed` is a reference to the test's flag, so the result can be read without asking the
// sequence.
Sequence WaitThenMark(float seconds, bool& resumed) {
  co_await WaitForSeconds{seconds};
  resumed = true;
}
Sequence RealWaitThenMark(float seconds, bool& resumed) {
  co_await WaitForSecondsRealtime{seconds};
  resumed = true;
}

class TimeLimitsTest : public robo::test::WorldFixture {};

TEST_F(TimeLimitsTest, EndlessWaitsNeverResumeAndNanWaitsLastOneFrame) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float seconds;
    bool realClock;
    bool resumesNextFrame;
  };
  // Minus infinity behaves like NaN: neither gives a time to wait for, so both end in the next
  // frame like a wait of zero.
  const Case cases[] = {
      {"scaled infinity", inf, false, false},   {"real infinity", inf, true, false},
      {"scaled 1e30 s", 1e30f, false, false},   {"scaled -infinity", -inf, false, true},
      {"scaled NaN", nan, false, true},         {"real NaN", nan, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Host& host = world().CreateGameObject("host").AddComponent<Host>();
    bool resumed = false;
    host.StartCoroutine(c.realClock ? RealWaitThenMark(c.seconds, resumed) : WaitThenMark(c.seconds, resumed));
    Step();
    EXPECT_EQ(resumed, c.resumesNextFrame);
    // Fifty long frames move the clocks far ahead, which would expose a deadline that had wrapped
    // round to an earlier time.
    StepFrames(50, 1000.0f);
    EXPECT_EQ(resumed, c.resumesNextFrame);
  }
}

TEST_F(TimeLimitsTest, InfiniteDelayedCallStaysPending) {
  Host& host = world().CreateGameObject("host").AddComponent<Host>();
  host.Invoke("Ping", std::numeric_limits<float>::infinity());
  StepFrames(50, 1000.0f);
  EXPECT_EQ(host.pings, 0);
  // Zero pings alone could also mean that the call was dropped, so the test checks that it is
  // still pending.
  EXPECT_TRUE(host.IsInvoking("Ping"));
}

}  // namespace
