/*
 * Lets one tap activate the cutscene: Start arms the flag, and the first tap clears it, even when
 * cutscene is unset.
 */
#include "ads/counter.h"

void counter::Start() { check = true; }

void counter::click_cross() {
  if (!check) return;
  if (cutscene) cutscene->SetActive(true);
  check = false;
}

const platform::HandlerTable* counter::Handlers() const {
  static const platform::HandlerTable table{{PLATFORM_HANDLER(counter, click_cross)}};
  return &table;
}
