// Game events: notification order, registration while enabled, changes to the
// listener list during a raise, response lists, and a raise that allocates
// nothing (counted with the test support's replaced allocation operators).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/CountingAllocator.h"
#include "support/WorldFixture.h"
#include "waves/Events/BoolEventListener.h"
#include "waves/Events/IntEventListener.h"
#include "waves/Events/VoidEventListener.h"

using namespace platform;
using namespace Skirmora::Events;

namespace {

// A scene component whose named handlers responses bind to.
class Counter : public Behaviour<Counter> {
 public:
  // Flag and Ping count calls while Add sums values, so a repeated call shows up as a wrong
  // number.
  int flags = 0, total = 0, pings = 0;
  bool last = false;
  void Flag(bool v) {
    ++flags;
    last = v;
  }
  void Add(int v) { total += v; }
  void Ping() { ++pings; }
  // The table is built on the first call and shared by all Counter objects. Responses look
  // handlers up by these names, so the strings given to AddListener must match the method names.
  const HandlerTable* Handlers() const override {
    static const HandlerTable table{
        {PLATFORM_HANDLER(Counter, Flag), PLATFORM_HANDLER(Counter, Add), PLATFORM_HANDLER(Counter, Ping)}};
    return &table;
  }
};

class GameEventsTest : public robo::test::WorldFixture {
 protected:
  // Held by the test and not by the world, so a test can drop the event before its listeners or
  // keep it after the world is gone.
  std::shared_ptr<BoolEvent> event = std::make_shared<BoolEvent>();
  std::vector<std::string> calls;

  // A listener on its own object whose response records its label.
  BoolEventListener& Listener(const std::string& label, bool withEvent = true) {
    // The label is captured by value because the response outlives this call. A raise of true
    // records "A+" and a raise of false "A-". Without an event the listener is enabled but
    // registered nowhere.
    return world().CreateGameObject(label).AddComponent<BoolEventListener>([&](BoolEventListener& l) {
      if (withEvent) l.gameEvent = event.get();
      l.response.AddListener([this, label](bool v) { calls.push_back(label + (v ? "+" : "-")); });
    });
  }
};

TEST_F(GameEventsTest, RaisingWithoutListenersDoesNothing) {
  event->Raise(true);
  EXPECT_EQ(event->listenerCount(), 0u);
}

TEST_F(GameEventsTest, LastRegisteredIsNotifiedFirstOncePerRaise) {
  Listener("A");
  Listener("B");
  Listener("C");
  event->Raise(true);
  event->Raise(false);
  // Each raise runs through the listeners from newest to oldest, so the second raise repeats the
  // same order.
  EXPECT_EQ(calls, (std::vector<std::string>{"C+", "B+", "A+", "C-", "B-", "A-"}));
}

TEST_F(GameEventsTest, RegisteringTwiceKeepsOneEntryAndUnknownUnregisterChangesNothing) {
  BoolEventListener& a = Listener("A");
  BoolEventListener& b = Listener("B", false);
  // A already registered when it was enabled, so this second call must not add another entry. B
  // was made without an event and is unknown to it.
  event->RegisterListener(a);
  EXPECT_EQ(event->listenerCount(), 1u);
  event->UnregisterListener(b);
  EXPECT_EQ(event->listenerCount(), 1u);
  event->Raise(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"A+"}));
}

// The quitter is in turn the first, middle and last entry, since removing an entry during the walk
// could shift its neighbors differently in each position.
TEST_F(GameEventsTest, ListenerThatUnregistersItselfMidRaiseSkipsNobody) {
  // Each case: which listener disables its own component when notified.
  for (const char* quitter : {"A", "B", "C"}) {
    SCOPED_TRACE(quitter);
    // Each case gets its own world, event and record, so listeners from the previous case cannot
    // add calls or change the count.
    Reset();
    event = std::make_shared<BoolEvent>();
    calls.clear();
    for (const char* label : {"A", "B", "C"}) {
      BoolEventListener& l = Listener(label);
      // Added after the response that records the label, so the quitter still records itself
      // before it disables. That is why the first raise shows three calls and the second only two.
      if (std::string(label) == quitter) l.response.AddListener([&l](bool) { l.SetEnabled(false); });
    }
    event->Raise(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"C+", "B+", "A+"}));
    EXPECT_EQ(event->listenerCount(), 2u);
    calls.clear();
    event->Raise(true);
    EXPECT_EQ(calls.size(), 2u);
  }
}

TEST_F(GameEventsTest, ListenerRegisteredMidRaiseWaitsForTheNextRaise) {
  BoolEventListener& late = Listener("late");
  // Taken off the list first, so that A's response registers it again in the middle of a raise.
  late.SetEnabled(false);
  BoolEventListener& a = Listener("A");
  a.response.AddListener([&late](bool) { late.SetEnabled(true); });
  event->Raise(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"A+"}));
  calls.clear();
  event->Raise(true);
  // The late listener was added behind A during the first raise, so it now comes first. Enabling
  // it again from A's response has no further effect.
  EXPECT_EQ(calls, (std::vector<std::string>{"late+", "A+"}));
}

TEST_F(GameEventsTest, RegistrationFollowsTheEnabledStateAndTheEventAtThatMoment) {
  BoolEventListener& a = Listener("A");
  Listener("B");
  // Disabling and enabling moves A to the end: notified first.
  a.SetEnabled(false);
  // Enabling registers anew at the end of the list, and the end is notified first, so A now comes
  // before B.
  a.SetEnabled(true);
  event->Raise(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"A+", "B+"}));

  // An event set after enabling takes effect only at the next enable.
  calls.clear();
  BoolEventListener& c = Listener("C", false);
  // C is already enabled, and assigning the event does not register it. The disable and enable
  // below do.
  c.GameEvent() = event.get();
  event->Raise(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"A+", "B+"}));
  c.SetEnabled(false);
  c.SetEnabled(true);
  calls.clear();
  event->Raise(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"C+", "A+", "B+"}));

  // Deactivating the object and destroying the component unregister too.
  c.gameObject().SetActive(false);
  world().DestroyImmediate(a);
  // Three were registered; C left by deactivation and A by destruction, so only B remains.
  EXPECT_EQ(event->listenerCount(), 1u);
}

TEST_F(GameEventsTest, AListenerOutlivingItsEventAssetDoesNothing) {
  BoolEventListener& a = Listener("A");
  // This was the only owner, so the asset is gone while the listener still refers to it. Its
  // reference must then read as empty, and disabling and enabling must cope with that.
  event.reset();
  EXPECT_FALSE(a.GameEvent());
  a.SetEnabled(false);
  a.SetEnabled(true);
  EXPECT_TRUE(calls.empty());
}

TEST_F(GameEventsTest, AnEventOutlivingTheWorldSkipsItsReleasedListeners) {
  Listener("A");
  // The event is kept, along with its entry for a listener that no longer exists. The raise below
  // has to pass over that entry.
  Reset();  // the world ends without any further lifecycle call
  event->Raise(true);
  EXPECT_TRUE(calls.empty());
  Listener("B");
  // The count is 1 and not 2: the entry left from the old world is no longer counted.
  EXPECT_EQ(event->listenerCount(), 1u);
  event->Raise(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"B+"}));
}

TEST_F(GameEventsTest, ResponsesCallNamedHandlersAndSkipDestroyedTargets) {
  Counter& counter = world().CreateGameObject("counter").AddComponent<Counter>();
  auto boolEvent = event;
  auto intEvent = std::make_shared<IntEvent>();
  auto voidEvent = std::make_shared<VoidEvent>();
  auto& host = world().CreateGameObject("listeners");
  host.AddComponent<BoolEventListener>([&](BoolEventListener& l) {
    l.gameEvent = boolEvent.get();
    l.response.AddListener(counter, "Flag");
  });
  host.AddComponent<IntEventListener>([&](IntEventListener& l) {
    l.gameEvent = intEvent.get();
    l.response.AddListener(counter, "Add");
    // The same handler bound twice is called twice, unlike a listener registered twice with an
    // event.
    l.response.AddListener(counter, "Add");  // callbacks run in the order added, each once
  });
  host.AddComponent<VoidEventListener>([&](VoidEventListener& l) {
    l.gameEvent = voidEvent.get();
    l.response.AddListener(counter, "Ping");
  });
  boolEvent->Raise(true);
  intEvent->Raise(3);
  intEvent->Raise(-1);
  voidEvent->Raise();
  // Raise() and Raise(Void{}) both notify, which makes two pings.
  voidEvent->Raise(Void{});
  EXPECT_EQ(counter.flags, 1);
  EXPECT_TRUE(counter.last);
  // Each raise reaches Add twice: 2 * 3 + 2 * -1 = 4.
  EXPECT_EQ(counter.total, 4);
  EXPECT_EQ(counter.pings, 2);

  // The listeners sit on another object and stay registered, so the raise still reaches their
  // responses. The missing target is skipped without a warning.
  world().DestroyImmediate(counter.gameObject());
  intEvent->Raise(5);
  EXPECT_EQ(log().CountLevel(LogLevel::Warning), 0u);
}

TEST_F(GameEventsTest, AListenerWithAnEmptyResponseIgnoresItems) {
  world().CreateGameObject("quiet").AddComponent<BoolEventListener>(
      [&](BoolEventListener& l) { l.gameEvent = event.get(); });
  // The listener is registered although it has nothing to call, so the raise really reaches an
  // empty response.
  EXPECT_EQ(event->listenerCount(), 1u);
  event->Raise(true);
  EXPECT_EQ(log().entries().size(), 0u);
}

TEST_F(GameEventsTest, RaisingAllocatesNothing) {
  Counter& counter = world().CreateGameObject("counter").AddComponent<Counter>();
  auto ints = std::make_shared<IntEvent>();
  for (int i = 0; i < 20; ++i) {
    world().CreateGameObject("l").AddComponent<IntEventListener>([&](IntEventListener& l) {
      l.gameEvent = ints.get();
      l.response.AddListener(counter, "Add");
    });
    world().CreateGameObject("b").AddComponent<BoolEventListener>([&](BoolEventListener& l) {
      l.gameEvent = event.get();
      l.response.AddListener(counter, "Flag");
    });
  }
  // One listener that unregisters itself during the raise.
  BoolEventListener& quitter = world().CreateGameObject("quitter").AddComponent<BoolEventListener>(
      [&](BoolEventListener& l) { l.gameEvent = event.get(); });
  // Added once the listener exists, because the lambda needs a reference to it. It registered last
  // and is therefore notified first, so the list changes while the other 20 are still waiting.
  quitter.response.AddListener([&quitter](bool) { quitter.SetEnabled(false); });
  // Building the table may allocate, so it must happen before the count is taken. Raising 0 leaves
  // the total unchanged.
  ints->Raise(0);  // first use of the handler table builds it
  // Everything up to the second reading is measured, including the raise in which a listener
  // unregisters. No checks stand in between, as they could allocate themselves.
  std::uint64_t before = robo::test::AllocationCount();
  for (int i = 0; i < 100; ++i) ints->Raise(1);
  event->Raise(true);
  std::uint64_t used = robo::test::AllocationCount() - before;
  EXPECT_EQ(used, 0u);
  // 20 listeners * 100 raises * 1 = 2000. The single bool raise gives 20 flags, as the quitter
  // does not call the counter.
  EXPECT_EQ(counter.total, 2000);
  EXPECT_EQ(counter.flags, 20);
  EXPECT_FALSE(quitter.enabled());
}

TEST_F(GameEventsTest, AnInstantiatedListenerListensToTheSameAsset) {
  GameObject& prototype = world().CreateTemplate("prototype");
  prototype.AddComponent<BoolEventListener>([&](BoolEventListener& l) {
    l.gameEvent = event.get();
    l.response.AddListener([this](bool) { calls.push_back("copy"); });
  });
  // A component on a template does not register; only the instances made from it do.
  EXPECT_EQ(event->listenerCount(), 0u);
  world().Instantiate(prototype);
  world().Instantiate(prototype);
  event->Raise(true);
  // Each instance carries its own copy of the response and refers to the same event, so one raise
  // records two calls.
  EXPECT_EQ(calls, (std::vector<std::string>{"copy", "copy"}));
}

}  // namespace
