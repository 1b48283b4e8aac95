#pragma once
// The cross-promotion timer. When the scene starts it runs a sequence that waits
// `waitTime` seconds of scaled time (the one `wait` made with the component),
// activates `popup`, sets the time scale to 0, starts itself again and ends. The
// wait does not advance while the time scale is 0, so the next 30 seconds begin
// only once something (InGameMarketing::ResetTimeScale) sets it above 0 again: the
// pop-up opens once per 30 seconds of running game time while the object is active.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/time/Sequence.h"

class InGamePopUp : public platform::Behaviour<InGamePopUp> {
 public:
  platform::Ref<platform::GameObject> popup;
  static constexpr float waitTime = 30.0f;

 protected:
  void Start() override;

 private:
  platform::Sequence PopUpLoop();

  platform::WaitForSeconds wait{waitTime};
};
