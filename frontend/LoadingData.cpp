/*
 * Defines the shared scene name and registers its clearing with StaticReset.
 */
#include "frontend/LoadingData.h"

#include "platform/core/StaticReset.h"

std::string LoadingData::sceneName;

namespace {
platform::StaticReset reset{[] { LoadingData::sceneName.clear(); }};
}  // namespace
