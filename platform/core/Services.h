#pragma once
// Outside services behind narrow interfaces, found by interface type. The world
// owns them; a test or front end replaces one with Set before the game uses it.

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace platform {

class Services {
 public:
  template <class I>
  void Set(std::shared_ptr<I> service) {
    map_[std::type_index(typeid(I))] = std::static_pointer_cast<void>(std::move(service));
  }
  template <class I>
  I* Get() const {
    auto it = map_.find(std::type_index(typeid(I)));
    return it == map_.end() ? nullptr : static_cast<I*>(it->second.get());
  }
  // The service registered for I; when there is none, the one `make()` returns
  // (a shared_ptr to I or to a class derived from it) is registered first.
  template <class I, class Make>
  I& GetOrAdd(Make&& make) {
    if (I* existing = Get<I>()) return *existing;
    std::shared_ptr<I> made = make();
    I& ref = *made;
    Set<I>(std::move(made));
    return ref;
  }
  template <class I>
  void Remove() {
    map_.erase(std::type_index(typeid(I)));
  }
  void Clear() { map_.clear(); }

 private:
  // Looked up by key only, never iterated: its order cannot leak into a run.
  std::unordered_map<std::type_index, std::shared_ptr<void>> map_;
};

}  // namespace platform
