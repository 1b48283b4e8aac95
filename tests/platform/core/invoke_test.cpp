// Delayed calls and named handlers.

#include <gtest/gtest.h>

#include "support/WorldFixture.h"

using namespace platform;

namespace {

// Drives Invoke, IsInvoking, CancelInvoke and CallHandler on small behaviours whose methods append
// a line to a list the fixture owns. A name reaches its method through the table that Handlers()
// returns, and Derived's table continues into Target's. MakeTarget sets `out` in the configuration
// callback, because every handler writes through that pointer without checking it. The tests step
// the world and compare the list.
class Target : public Behaviour<Target> {
 public:
  std::vector<std::string>* out = nullptr;
  void Ping() { out->push_back("Ping"); }
  void Pong() { out->push_back("Pong"); }
  void Count(int n) { out->push_back("Count " + std::to_string(n)); }
  void Flag(bool b) { out->push_back(b ? "Flag on" : "Flag off"); }

  const HandlerTable* Handlers() const override {
    // A function-local static is built once and outlives the call, so the returned pointer stays
    // valid.
    static const HandlerTable table{
        {PLATFORM_HANDLER(Target, Ping), PLATFORM_HANDLER(Target, Pong), PLATFORM_HANDLER(Target, Count), PLATFORM_HANDLER(Target, Flag)}};
    return &table;
  }
};

class Derived : public Behaviour<Derived, Target> {
 public:
  void Extra() { out->push_back("Extra"); }
  const HandlerTable* Handlers() const override {
    // The qualified call skips virtual dispatch. A plain Handlers() would come back into this
    // function while its own table is still being built.
    static const HandlerTable table{{PLATFORM_HANDLER(Derived, Extra)}, Target::Handlers()};
    return &table;
  }
};

class InvokeTest : public robo::test::WorldFixture {
 protected:
  std::vector<std::string> calls;
  Target& MakeTarget() {
    return world().CreateGameObject("t").AddComponent<Target>([&](Target& t) { t.out = &calls; });
  }
};

TEST_F(InvokeTest, DelayedCallRunsOnScaledTimeInDueOrder) {
  Target& t = MakeTarget();
  t.Invoke("Ping", 0.3f);
  t.Invoke("Ping", 0.1f);
  EXPECT_TRUE(t.IsInvoking("Ping"));
  Step();
  // Only the 0.1 call is due, although the 0.3 one was requested first.
  EXPECT_EQ(calls.size(), 1u);
  world().time().timeScale = 0.0f;
  StepFrames(10);
  EXPECT_EQ(calls.size(), 1u);
  world().time().timeScale = 1.0f;
  StepFrames(2);
  EXPECT_EQ(calls.size(), 2u);
  // Without a name this asks about any pending call; both have run by now.
  EXPECT_FALSE(t.IsInvoking());
}

TEST_F(InvokeTest, CancelledOrDestroyedTargetsGetNoCall) {
  Target& t = MakeTarget();
  t.Invoke("Ping", 0.1f);
  t.Invoke("Pong", 0.1f);
  t.CancelInvoke("Ping");
  EXPECT_TRUE(t.IsInvoking("Pong"));
  Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"Pong"}));
  Target& u = MakeTarget();
  u.Invoke("Ping", 0.1f);
  world().DestroyImmediate(u.gameObject());
  // The call was still pending when its target went, so the list keeps its single entry.
  Step();
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(InvokeTest, UnknownNameIsAWarningAndSchedulesNothing) {
  Target& t = MakeTarget();
  t.Invoke("Nope", 0.1f);
  EXPECT_FALSE(t.IsInvoking());
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "Trying to Invoke method: Target.Nope couldn't be called."));
}

TEST_F(InvokeTest, HandlersTakeAnArgumentOfAFittingKindAndBaseTablesChain) {
  Derived& d = world().CreateGameObject("d").AddComponent<Derived>([&](Derived& x) { x.out = &calls; });
  EXPECT_TRUE(d.CallHandler("Extra"));
  EXPECT_TRUE(d.CallHandler("Count", 4));
  EXPECT_TRUE(d.CallHandler("Flag", true));
  // A string does not fit Count's int, so the call is refused with a warning; the unknown name
  // below gives the second one.
  EXPECT_FALSE(d.CallHandler("Count", std::string("x")));
  EXPECT_FALSE(d.CallHandler("Missing"));
  EXPECT_EQ(calls, (std::vector<std::string>{"Extra", "Count 4", "Flag on"}));
  EXPECT_EQ(log().CountLevel(LogLevel::Warning), 2u);
}

}  // namespace
