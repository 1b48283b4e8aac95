#pragma once
// A table of entries found by name, with an optional base table (the entries of
// a base class). Field tables (Fields.h) and handler tables (Handlers.h) are
// both this shape; an entry type only needs a `name` member.
//
// The table keeps a pointer to its base: the base must outlive it (tables are
// function-local statics, so they live for the whole program).

#include <initializer_list>
#include <string_view>
#include <vector>

namespace platform {

template <class Entry>
class NamedTable {
 public:
  NamedTable(std::initializer_list<Entry> entries, const NamedTable* base = nullptr)
      : entries_(entries), base_(base) {}

  // The first entry of that name, own entries before the base's; null if none.
  const Entry* Find(std::string_view name) const {
    for (const auto& e : entries_)
      if (e.name == name) return &e;
    return base_ ? base_->Find(name) : nullptr;
  }
  // Every name in declaration order, own entries first, then the base's.
  std::vector<std::string_view> Names() const {
    std::vector<std::string_view> names;
    for (const auto& e : entries_) names.push_back(e.name);
    if (base_)
      for (auto n : base_->Names()) names.push_back(n);
    return names;
  }

 private:
  std::vector<Entry> entries_;
  const NamedTable* base_;
};

}  // namespace platform
