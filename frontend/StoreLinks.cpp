/*
 * Keeps one shared set of store links, which Apply replaces as a whole.
 */
#include "frontend/StoreLinks.h"

#include "platform/core/StaticReset.h"

namespace {
StoreLinks active;
platform::StaticReset reset{[] { active = StoreLinks{}; }};
}  // namespace

const StoreLinks& StoreLinks::Active() { return active; }

void StoreLinks::Apply(const StoreLinks& links) { active = links; }
