/*
 * Checks the text form of an analytics event: the name, then its parameters in order, with quotes
 * around strings only.
 */
#include <gtest/gtest.h>

#include "platform/services/Analytics.h"

using namespace platform;

namespace {

TEST(AnalyticsEventText, ShowsEveryParameterKindInOrder) {
  AnalyticsEvent e{"shop_open", {{"coins", std::int64_t{-20}}, {"ratio", 0.25}, {"screen", std::string("car")}}, 7};
  EXPECT_EQ(ToString(e), "shop_open coins=-20 ratio=0.25 screen=\"car\"");
  EXPECT_EQ(ToString(AnalyticsEvent{"boot", {}, 0}), "boot");
}

}  // namespace
