#pragma once
// The key-value preferences store where the player's data lives. Values are
// signed 32-bit integers under case-sensitive keys (keys may contain spaces).
//
// Reads never fail and never touch the disk: a store keeps its values in memory
// once loaded. Write changes the value in memory; Save makes every written value
// durable and reports whether it did. A failed save keeps the values in memory, so
// the next successful save writes them.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace platform {

class IPreferences {
 public:
  virtual ~IPreferences() = default;
  virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const = 0;
  virtual void SetInt(std::string_view key, std::int32_t value) = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual bool Save() = 0;
};

// Values in memory only; for tests. Counts saves so tests can check that every
// write was flushed.
class MemoryPreferences final : public IPreferences {
 public:
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
  }
  void SetInt(std::string_view key, std::int32_t value) override {
    auto it = values_.find(key);
    if (it == values_.end())
      values_.emplace(std::string(key), value);
    else
      it->second = value;
    ++writes_;
  }
  bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }
  bool Save() override {
    ++saves_;
    savedWrites_ = writes_;
    return true;
  }

  int saves() const { return saves_; }
  // Writes made since the last save.
  int unsavedWrites() const { return writes_ - savedWrites_; }
  const std::map<std::string, std::int32_t, std::less<>>& values() const { return values_; }

 private:
  std::map<std::string, std::int32_t, std::less<>> values_;
  int saves_ = 0;
  int writes_ = 0;
  int savedWrites_ = 0;
};

}  // namespace platform
