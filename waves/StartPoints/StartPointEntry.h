#pragma once
// What the three start areas share: finding their picker and turning its index
// into an entry of their list, without ever reading outside the list.

#include <cstddef>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "waves/StartPointPickers/IStartPointPicker.h"

namespace Skirmora::StartPoints::detail {

// Finds the picker on the area's object and tells it the number of entries.
void FindPicker(platform::Component& area, platform::Ref<StartPointPickers::IStartPointPicker>& picker,
                std::size_t entries);

// Asks the picker for the next index. Returns -1, after logging an error the
// first time (`reported`), when there is no picker or the index is outside the
// list of `entries`.
int PickIndex(platform::Component& area, platform::Ref<StartPointPickers::IStartPointPicker>& picker,
              std::size_t entries, bool& reported);

// Logs, the first time, that entry `index` has no transform.
void ReportMissingTransform(platform::Component& area, int index, bool& reported);

}  // namespace Skirmora::StartPoints::detail
