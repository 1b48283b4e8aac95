#pragma once
// The player's forms: the target of a transformation request, and the form a
// level started from. Field inspection shows them by name.

#include <cstdint>
#include <optional>
#include <string_view>

enum class TransformTo : std::int32_t { TO_CAR = 0, TO_BAT = 1, TO_ROBOT = 2, TO_FLYING_CAR = 3 };

enum class TransformFrom : std::int32_t { FROM_CAR = 0, FROM_BAT = 1, FROM_ROBOT = 2, FROM_FLYING_CAR = 3 };

std::string_view FieldName(TransformTo value);
std::string_view FieldName(TransformFrom value);

// The target a request text names: "TO_CAR", "TO_BAT", "TO_ROBOT" or
// "TO_FLYING_CAR", exactly (case-sensitive), compared in that order.
std::optional<TransformTo> ParseTransformRequest(std::string_view text);
