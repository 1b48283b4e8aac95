#pragma once
// The key-value preferences store where the player's data lives. Values are
// signed 32-bit integers under case-sensitive keys (keys may contain spaces).
//
// Reads never fail and never touch the disk: a store keeps its values in memory
// once loaded. Write changes the value in memory; Save makes every written value
// durable and reports whether it did. A failed save keeps the values in memory, so
// the next successful save writes them.
//
// Batches. While at least one PreferencesBatch is open on a store, Save does not
// save: it remembers that a save was asked for and returns true. When the
// outermost batch ends, the store makes one save if any was asked for, so every
// write inside the batch becomes durable together or not at all. Outside a batch
// every Save saves at once. Main loop only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace platform {

class PreferencesBatch;

class IPreferences {
 public:
  virtual ~IPreferences() = default;
  virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const = 0;
  virtual void SetInt(std::string_view key, std::int32_t value) = 0;
  virtual bool HasKey(std::string_view key) const = 0;

  // Saves at once (SaveNow), or, inside a batch, defers the save to the batch's end
  // and returns true.
  bool Save() {
    if (batchDepth_ > 0) {
      saveDeferred_ = true;
      return true;
    }
    return SaveNow();
  }

  bool inBatch() const { return batchDepth_ > 0; }

 protected:
  // Makes every written value durable; true once it is.
  virtual bool SaveNow() = 0;

 private:
  friend class PreferencesBatch;
  int batchDepth_ = 0;
  bool saveDeferred_ = false;
};

// A scope whose saves are deferred to one save at its end (see above). Batches
// nest; only the outermost one saves. The store must outlive the batch.
//
//   {
//     PreferencesBatch purchase(prefs);
//     prefs.SetInt("Coins", coins - price);
//     prefs.Save();                 // deferred
//     prefs.SetInt("Car 3", 1);
//     prefs.Save();                 // deferred
//   }                               // one save of both writes
class PreferencesBatch {
 public:
  explicit PreferencesBatch(IPreferences& prefs) : prefs_(&prefs) { ++prefs_->batchDepth_; }
  ~PreferencesBatch() { End(); }
  PreferencesBatch(const PreferencesBatch&) = delete;
  PreferencesBatch& operator=(const PreferencesBatch&) = delete;

  // Ends the batch before its scope does. Returns the result of the save the
  // outermost batch makes; true when it made none (nothing was deferred, or an
  // outer batch is still open). Ending again does nothing and returns true.
  bool End() {
    if (!prefs_) return true;
    IPreferences& prefs = *prefs_;
    prefs_ = nullptr;
    if (--prefs.batchDepth_ > 0 || !prefs.saveDeferred_) return true;
    prefs.saveDeferred_ = false;
    return prefs.SaveNow();
  }

 private:
  IPreferences* prefs_;
};

// Values in memory only; for tests. Counts saves so tests can check that every
// write was flushed (a batch counts as the one save it makes).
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

  int saves() const { return saves_; }
  // Writes made since the last save.
  int unsavedWrites() const { return writes_ - savedWrites_; }
  const std::map<std::string, std::int32_t, std::less<>>& values() const { return values_; }

 protected:
  bool SaveNow() override {
    ++saves_;
    savedWrites_ = writes_;
    return true;
  }

 private:
  std::map<std::string, std::int32_t, std::less<>> values_;
  int saves_ = 0;
  int writes_ = 0;
  int savedWrites_ = 0;
};

}  // namespace platform
