#pragma once

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace Skirmora::EndPoints {

// One destination. `enemies` lists the enemy templates that may use it; an empty
// list lets every template use it. `name` is a label kept as "End point N".
struct SinglePoint {
  std::string name;
  platform::Ref<platform::Transform> endPoint;
  std::vector<platform::Ref<platform::GameObject>> enemies;
};

}  // namespace Skirmora::EndPoints
