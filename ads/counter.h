#pragma once
// A one-shot cross button: armed when the scene starts; the first click_cross
// after that activates `cutscene`, later taps do nothing.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"

class counter : public platform::Behaviour<counter> {
 public:
  bool check = false;
  platform::Ref<platform::GameObject> cutscene;

  void click_cross();
  const platform::HandlerTable* Handlers() const override;

 protected:
  void Start() override;
};
