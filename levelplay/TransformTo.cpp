/*
 * Maps the form enumerations to their names, and request texts back to a target. The TransformTo
 * names and the texts the parser accepts are the same, so they must change together.
 */
#include "levelplay/TransformTo.h"

std::string_view FieldName(TransformTo value) {
  switch (value) {
    case TransformTo::TO_CAR: return "TO_CAR";
    case TransformTo::TO_BAT: return "TO_BAT";
    case TransformTo::TO_ROBOT: return "TO_ROBOT";
    case TransformTo::TO_FLYING_CAR: return "TO_FLYING_CAR";
  }
  // Reached only by a value outside the enumeration, such as a cast 7.
  return "";
}

std::string_view FieldName(TransformFrom value) {
  switch (value) {
    case TransformFrom::FROM_CAR: return "FROM_CAR";
    case TransformFrom::FROM_BAT: return "FROM_BAT";
    case TransformFrom::FROM_ROBOT: return "FROM_ROBOT";
    case TransformFrom::FROM_FLYING_CAR: return "FROM_FLYING_CAR";
  }
  return "";
}

std::optional<TransformTo> ParseTransformRequest(std::string_view text) {
  if (text == "TO_CAR") return TransformTo::TO_CAR;
  if (text == "TO_BAT") return TransformTo::TO_BAT;
  if (text == "TO_ROBOT") return TransformTo::TO_ROBOT;
  if (text == "TO_FLYING_CAR") return TransformTo::TO_FLYING_CAR;
  // An unmatched text, such as "to_car", yields no target instead of a default.
  return std::nullopt;
}
