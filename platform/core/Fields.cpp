/*
 * Looks up a component's field by name, and converts the wait types to their seconds.
 */
#include "platform/core/Fields.h"

#include "platform/core/Component.h"
#include "platform/time/Sequence.h"

namespace platform {

FieldValue ReadField(const Component& component, std::string_view name) {
  // Component does not derive from Inspectable, so this cast needs the object's run-time type and
  // gives null for classes without it.
  const auto* inspectable = dynamic_cast<const Inspectable*>(&component);
  if (!inspectable) return {};
  const FieldTable* table = inspectable->Fields();
  if (!table) return {};
  const FieldEntry* entry = table->Find(name);
  return entry ? entry->get(component) : FieldValue{};
}

FieldValue ToFieldValue(const WaitForSeconds& w) { return w.seconds; }
FieldValue ToFieldValue(const WaitForSecondsRealtime& w) { return w.seconds; }

}  // namespace platform
