#pragma once
// Flight for bats and flying cars: "Vertical" flies forward and back at up to
// `speed`, "Horizontal" turns at up to `turnSpeed` degrees per second, "Altitude"
// climbs and sinks at up to `climbRate`, kept within `minHeight`..`maxHeight`.
// With no altitude input it holds its height. Moves only while enabled and active,
// on scaled time.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace platform {

class FlightController final : public Behaviour<FlightController>, public Inspectable {
 public:
  float speed = 10.0f;
  float turnSpeed = 120.0f;
  float climbRate = 5.0f;
  float minHeight = 1.0f;
  float maxHeight = 60.0f;
  std::string forwardAxis = "Vertical";
  std::string turnAxis = "Horizontal";
  std::string altitudeAxis = "Altitude";

  const FieldTable* Fields() const override;

 protected:
  void Update() override;
};

}  // namespace platform
