#pragma once

namespace Skirmora::Events {

// The item of events that carry no data.
struct Void {};

}  // namespace Skirmora::Events
