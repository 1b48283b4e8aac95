/*
 * Checks the subscriber list of Event: call order, duplicates, removal, and changes made while a
 * raise is running. Subscribers write their names into one list owned by the fixture, so an
 * expected list of names states both who was called and in which order. The fields of a Subscriber
 * arm a change that its handler then carries out from inside the raise. They have to be set after
 * Make and before the raise they are meant for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// A subscriber that records its calls and can change the event from inside them.
class Subscriber : public Behaviour<Subscriber> {
 public:
  // Points at the fixture's list, shared by the subscribers, so their calls appear in one common
  // order.
  std::vector<std::string>* calls = nullptr;
  Event<>* event = nullptr;
  Subscriber* removeOnCall = nullptr;  // may be this
  Subscriber* addOnCall = nullptr;
  bool raiseAgain = false;

  // Records the call first, then removes, adds and raises, in that order, so a nested raise
  // already sees the changed list. Each armed change is cleared before it is carried out and
  // therefore happens once; with raiseAgain left set, the nested raise would call this handler
  // without end.
  void Hit() {
    calls->push_back(name());
    if (removeOnCall) {
      Subscriber* victim = removeOnCall;
      removeOnCall = nullptr;
      event->Remove<&Subscriber::Hit>(*victim);
    }
    if (addOnCall) {
      Subscriber* newcomer = addOnCall;
      addOnCall = nullptr;
      event->Add<&Subscriber::Hit>(*newcomer);
    }
    if (raiseAgain) {
      raiseAgain = false;
      event->Raise();
    }
  }
  void Other() { calls->push_back(name() + ".Other"); }
  // Destroys `victim` at once from inside the call.
  Subscriber* destroyOnCall = nullptr;
  void Destroyer() {
    calls->push_back(name() + ".Destroyer");
    if (destroyOnCall) world().DestroyImmediate(destroyOnCall->gameObject());
  }
  // Changes its own copy of the argument; the next handler must not see that.
  void Count(int& n) {
    // Records the value as received, before the increment, so a change leaking from an earlier
    // handler would appear in the text.
    calls->push_back(name() + "=" + std::to_string(n));
    ++n;
  }
};

class EventTest : public robo::test::WorldFixture {
 protected:
  // Connects the new subscriber to the fixture's event and list but does not add it to the event;
  // each test does that itself.
  Subscriber& Make(const std::string& name) {
    return world().CreateGameObject(name).AddComponent<Subscriber>([&](Subscriber& s) {
      s.calls = &calls;
      s.event = &event;
    });
  }
  // Clears the list first, so the result holds the calls of this raise alone, nested ones
  // included.
  std::vector<std::string> RaiseAndTake() {
    calls.clear();
    event.Raise();
    return calls;
  }

  Event<> event;
  std::vector<std::string> calls;
};

TEST_F(EventTest, CallsInOrderListsDuplicatesAndRemovesTheLastOccurrence) {
  Subscriber& a = Make("a");
  Subscriber& b = Make("b");
  event.Add<&Subscriber::Hit>(a);
  event.Add<&Subscriber::Hit>(b);
  event.Add<&Subscriber::Hit>(a);
  event.Add<&Subscriber::Other>(a);
  EXPECT_EQ(RaiseAndTake(), (std::vector<std::string>{"a", "b", "a", "a.Other"}));

  // Of a, b, a, a.Other the third entry goes. Removing the first instead would leave b, a,
  // a.Other.
  EXPECT_TRUE(event.Remove<&Subscriber::Hit>(a));
  EXPECT_EQ(RaiseAndTake(), (std::vector<std::string>{"a", "b", "a.Other"}));
  EXPECT_TRUE(event.Remove<&Subscriber::Hit>(a));
  EXPECT_FALSE(event.Remove<&Subscriber::Hit>(a));  // another method of a stays
  EXPECT_EQ(RaiseAndTake(), (std::vector<std::string>{"b", "a.Other"}));
  EXPECT_EQ(event.Count(), 2u);
}

TEST_F(EventTest, ChangesDuringARaise) {
  // The list first holds the calls of the raise in which the change happens, second those of the
  // raise after it. A removed handler that has not been called yet is skipped at once, while an
  // added one waits for the next raise.
  struct Case {
    const char* name;
    int remover;  // index of the subscriber that removes, -1 none
    int removed;  // index it removes
    int adder;    // index of the subscriber that adds "late", -1 none
    std::vector<std::string> first, second;
  };
  const std::vector<Case> cases = {
      {"a handler removing itself", 0, 0, -1, {"s0", "s1", "s2"}, {"s1", "s2"}},
      {"a handler removing itself in the middle", 1, 1, -1, {"s0", "s1", "s2"}, {"s0", "s2"}},
      {"a handler removing a later one", 0, 2, -1, {"s0", "s1"}, {"s0", "s1"}},
      {"a handler removing an earlier one", 2, 0, -1, {"s0", "s1", "s2"}, {"s1", "s2"}},
      {"a handler adding one", 1, -1, 1, {"s0", "s1", "s2"}, {"s0", "s1", "s2", "late"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one event, so entries of the previous row must go before new subscribers are
    // added.
    event.Clear();
    std::vector<Subscriber*> subs{&Make("s0"), &Make("s1"), &Make("s2")};
    Subscriber& late = Make("late");
    for (Subscriber* s : subs) event.Add<&Subscriber::Hit>(*s);
    if (c.remover >= 0 && c.removed >= 0) subs[static_cast<std::size_t>(c.remover)]->removeOnCall = subs[static_cast<std::size_t>(c.removed)];
    if (c.adder >= 0) subs[static_cast<std::size_t>(c.adder)]->addOnCall = &late;
    EXPECT_EQ(RaiseAndTake(), c.first);
    EXPECT_EQ(RaiseAndTake(), c.second);
  }
}

TEST_F(EventTest, ARaiseFromInsideAHandlerSeesTheListAsItIsThen) {
  Subscriber& a = Make("a");
  Subscriber& b = Make("b");
  event.Add<&Subscriber::Hit>(a);
  event.Add<&Subscriber::Hit>(b);
  a.raiseAgain = true;
  a.removeOnCall = &a;
  // Here a records itself, leaves the list and raises again. The inner raise finds only b; then
  // the outer one goes on to b, which gives a, b, b.
  EXPECT_EQ(RaiseAndTake(), (std::vector<std::string>{"a", "b", "b"}));
  EXPECT_EQ(RaiseAndTake(), (std::vector<std::string>{"b"}));
}

TEST_F(EventTest, DestroyedSubscribersAreSkippedAndDropped) {
  Subscriber& a = Make("a");
  Subscriber& b = Make("b");
  event.Add<&Subscriber::Hit>(a);
  event.Add<&Subscriber::Hit>(b);
  world().DestroyImmediate(a.gameObject());
  EXPECT_EQ(RaiseAndTake(), (std::vector<std::string>{"b"}));
  EXPECT_EQ(event.Count(), 1u);
}

TEST_F(EventTest, AnObjectDestroyedDuringARaiseIsSkippedAmongHandlersOfTheSameMethod) {
  // Handlers of one method in a row are called as a run: a destruction inside it
  // must still be seen before the next call.
  Subscriber& a = Make("a");
  Subscriber& b = Make("b");
  Subscriber& c = Make("c");
  Subscriber& d = Make("d");
  // The second handler destroys c before the run of b, c and d begins, so c drops out and four
  // entries remain.
  a.destroyOnCall = &c;
  event.Add<&Subscriber::Hit>(b);
  event.Add<&Subscriber::Destroyer>(a);
  event.Add<&Subscriber::Hit>(b);
  event.Add<&Subscriber::Hit>(c);
  event.Add<&Subscriber::Hit>(d);
  EXPECT_EQ(RaiseAndTake(), (std::vector<std::string>{"b", "a.Destroyer", "b", "d"}));
  EXPECT_EQ(event.Count(), 4u);
  a.destroyOnCall = nullptr;
  b.destroyOnCall = &d;
  event.Clear();
  // Now the destruction happens inside a run of one method: b destroys d, which would have been
  // called next.
  for (Subscriber* s : {&a, &b, &d}) event.Add<&Subscriber::Destroyer>(*s);
  EXPECT_EQ(RaiseAndTake(), (std::vector<std::string>{"a.Destroyer", "b.Destroyer"}));
  EXPECT_EQ(RaiseAndTake(), (std::vector<std::string>{"a.Destroyer", "b.Destroyer"}));
}

TEST_F(EventTest, EachHandlerGetsItsOwnCopyOfTheArguments) {
  // A local event, because the fixture's takes no arguments; the calls still land in the fixture's
  // list.
  Event<int> counted;
  Subscriber& a = Make("a");
  Subscriber& b = Make("b");
  counted.Add<&Subscriber::Count>(a);
  counted.Add<&Subscriber::Count>(b);
  counted.Add<&Subscriber::Count>(a);
  counted.Raise(7);
  // If the handlers shared one argument, the increments would show as 7, 8, 9.
  EXPECT_EQ(calls, (std::vector<std::string>{"a=7", "b=7", "a=7"}));
}

}  // namespace
