#pragma once
// A component that records its lifecycle calls into a shared list, as
// "name.Call" strings, for order tests.

#include <string>
#include <vector>

#include "platform/Engine.h"

namespace robo::test {

class Recorder : public platform::Behaviour<Recorder> {
 public:
  std::vector<std::string>* out = nullptr;
  std::string label;

  void Awake() override { Record("Awake"); }
  void OnEnable() override { Record("OnEnable"); }
  void Start() override { Record("Start"); }
  void Update() override {
    if (recordUpdates) Record("Update");
  }
  void OnDisable() override { Record("OnDisable"); }
  void OnDestroy() override { Record("OnDestroy"); }
  void OnTriggerEnter(platform::Collider&) override { Record("OnTriggerEnter"); }

  bool recordUpdates = true;

 private:
  void Record(const char* call) {
    if (out) out->push_back((label.empty() ? name() : label) + "." + call);
  }
};

}  // namespace robo::test
