/*
 * Keeps the reset functions in a function-local list, so it exists before the first static
 * registration needs it.
 */
#include "platform/core/StaticReset.h"

#include <vector>

namespace platform {

namespace {
std::vector<StaticReset::Fn>& registry() {
  static std::vector<StaticReset::Fn> fns;
  return fns;
}
}  // namespace

StaticReset::StaticReset(Fn fn) { registry().push_back(fn); }

void StaticReset::RunAll() {
  for (Fn fn : registry()) fn();
}

}  // namespace platform
