/*
 * Writes the rotation only on request and offers that call by name through the handler table.
 */
#include "scene/SetRotation.h"

void SetRotation::SetRotationValue() { transform().SetRotation(rotaion); }

const platform::HandlerTable* SetRotation::Handlers() const {
  static const platform::HandlerTable table{{PLATFORM_HANDLER(SetRotation, SetRotationValue)}};
  return &table;
}
