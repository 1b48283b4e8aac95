/*
 * Implements a component's access to its object and world. Updates, sequences and delayed calls
 * are handed to the world, which does the scheduling, while named handlers are looked up and
 * called directly.
 */
#include "platform/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace platform {

Transform& Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }
const std::string& Component::name() const { return gameObject_->name; }

void Component::Update() {
  // Runs when no override replaces it; clearing the flag first lets the refresh see that this
  // component no longer wants updates.
  wantsUpdate_ = false;
  if (gameObject_) world().RefreshUpdates(*this);
}

void Component::PauseUpdates(bool paused) {
  if (gameObject_) world().PauseUpdates(*this, paused);
}

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // Without an object, or during destruction, the flag still changes but the world is not told.
  if (gameObject_ && !destroying_) world().Sync(*this);
}

SequenceHandle Component::StartCoroutine(Sequence sequence) {
  // Checks the whole hierarchy, so an inactive parent also prevents the start.
  if (!gameObject_->activeInHierarchy()) {
    world().log().Error("Coroutine couldn't be started because the game object '" + gameObject_->name +
                        "' is inactive!");
    return {};
  }
  return world().sequences().Start(std::move(sequence), this);
}

void Component::StopCoroutine(const SequenceHandle& handle) { world().sequences().Stop(handle); }
void Component::StopAllCoroutines() { world().sequences().StopAllOwnedBy(this); }

void Component::Invoke(std::string_view method, float seconds) { world().InvokeLater(*this, method, seconds); }
void Component::CancelInvoke() { world().CancelInvokes(*this); }
void Component::CancelInvoke(std::string_view method) {
  // An empty name is ignored and cancels nothing.
  if (!method.empty()) world().CancelInvokes(*this, method);
}
bool Component::IsInvoking() const { return world().IsInvoking(*this); }
bool Component::IsInvoking(std::string_view method) const {
  return !method.empty() && world().IsInvoking(*this, method);
}

bool Component::CallHandler(std::string_view method, const HandlerArg& arg) {
  const HandlerTable* table = Handlers();
  const HandlerEntry* entry = table ? table->Find(method) : nullptr;
  if (!entry) {
    world().log().Warning(TypeName() + " has no handler named " + std::string(method));
    return false;
  }
  // The entry reports a mismatched argument by returning false, kept apart from an unknown name by
  // its own warning.
  if (!entry->call(*this, arg)) {
    world().log().Warning("Handler " + TypeName() + "." + std::string(method) + " does not take the given argument");
    return false;
  }
  return true;
}

std::string Component::TypeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string full = (status == 0 && demangled) ? demangled : mangled;
  // The demangler allocates its result with malloc; on failure it is null, which free accepts.
  std::free(demangled);
  // Keeps the part after the last "::", so "platform::Transform" becomes "Transform".
  auto pos = full.rfind("::");
  return pos == std::string::npos ? full : full.substr(pos + 2);
}

}  // namespace platform
