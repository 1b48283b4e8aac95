/*
 * Checks a queue of timed events that hands due ones to a callback, ordered by due time and then
 * by push order. The clock is passed in as a function, so the tests fix the time themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/DueQueue.h"

using namespace platform;

namespace {

TEST(DueQueue, DeliversDueEventsEarliestFirstTiesInPushOrder) {
  DueQueue<std::string> q;
  q.Push(300, "late");
  q.Push(100, "first");
  q.Push(200, "tie a");
  q.Push(200, "tie b");
  q.Push(900, "not due");
  std::vector<std::string> got;
  // An event due at exactly the current time counts as due: 300 is delivered at 300, 900 stays
  // queued.
  q.DeliverDue([] { return Micros{300}; }, [&](std::string& e) { got.push_back(e); });
  EXPECT_EQ(got, (std::vector<std::string>{"first", "tie a", "tie b", "late"}));
  EXPECT_EQ(q.size(), 1u);
}

TEST(DueQueue, AnEventPushedWhileDeliveringWaitsForTheNextPass) {
  DueQueue<int> q;
  std::vector<int> got;
  auto deliver = [&](int& e) {
    got.push_back(e);
    if (e < 3) q.Push(0, e + 1);  // already due, but pushed during the pass
  };
  q.Push(0, 1);
  q.DeliverDue([] { return Micros{0}; }, deliver);
  EXPECT_EQ(got, (std::vector<int>{1}));
  q.DeliverDue([] { return Micros{0}; }, deliver);
  q.DeliverDue([] { return Micros{0}; }, deliver);
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(q.size(), 0u);
}

}  // namespace
