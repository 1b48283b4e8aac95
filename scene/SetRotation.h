#pragma once
// Sets an object's rotation to a configured one when a scene event or an
// animation calls SetRotationValue (also a named handler).

#include "platform/Engine.h"

class SetRotation : public platform::Behaviour<SetRotation> {
 public:
  platform::Quaternion rotaion;

  void SetRotationValue();

  const platform::HandlerTable* Handlers() const override;
};
