/*
 * Checks that a PreferencesBatch holds back the saves asked for while it is open and makes one
 * save in their place when it ends. Purchase drives both the in-memory store, whose counters show
 * saves and unsaved writes, and the file store, where FailingRename counts the renames that put a
 * new file in place. Scopes matter throughout: a batch ends when its block closes or when End is
 * called, so the checks before and after that point differ.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/storage/FilePreferences.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/PrefsSupport.h"

using platform::FileOps;
using platform::FilePreferences;
using platform::MemoryPreferences;
using platform::PreferencesBatch;
using robo::test::PrefsLog;
using robo::test::ReadAll;
using robo::test::TempFolder;

namespace {

// Two writes, each saved, as the game writes them one accessor at a time.
void Purchase(platform::IPreferences& prefs, int price, int carID) {
  // The fallback of 500 is the starting balance, so a first purchase at 300 leaves 200 coins.
  prefs.SetInt("Coins", prefs.GetInt("Coins", 500) - price);
  // Inside a batch this still returns true although nothing has been saved yet.
  EXPECT_TRUE(prefs.Save());
  prefs.SetInt("Car " + std::to_string(carID), 1);
  EXPECT_TRUE(prefs.Save());
}

TEST(PreferencesBatch, DefersEverySaveInsideToOneSaveAtTheEnd) {
  MemoryPreferences prefs;
  {
    PreferencesBatch batch(prefs);
    EXPECT_TRUE(prefs.inBatch());
    Purchase(prefs, 300, 3);
    EXPECT_EQ(prefs.saves(), 0);
    EXPECT_EQ(prefs.unsavedWrites(), 2);
  }
  EXPECT_FALSE(prefs.inBatch());
  EXPECT_EQ(prefs.saves(), 1);
  EXPECT_EQ(prefs.unsavedWrites(), 0);
  EXPECT_EQ(prefs.GetInt("Coins", 0), 200);
  EXPECT_TRUE(prefs.HasKey("Car 3"));

  // Outside a batch every save is made at once, as before.
  Purchase(prefs, 100, 2);
  // One save from the batch plus two from this purchase makes three.
  EXPECT_EQ(prefs.saves(), 3);
}

TEST(PreferencesBatch, OnlyTheOutermostOfNestedBatchesSaves) {
  MemoryPreferences prefs;
  {
    PreferencesBatch outer(prefs);
    {
      PreferencesBatch inner(prefs);
      // The inner batch has a save pending when it closes, so that request must pass to the outer
      // one.
      Purchase(prefs, 100, 1);
    }
    EXPECT_EQ(prefs.saves(), 0) << "the inner batch's end must not save";
    EXPECT_TRUE(prefs.inBatch());
    Purchase(prefs, 100, 2);
    {
      PreferencesBatch empty(prefs);
    }
    EXPECT_EQ(prefs.saves(), 0);
  }
  EXPECT_EQ(prefs.saves(), 1);
  EXPECT_EQ(prefs.unsavedWrites(), 0);
}

TEST(PreferencesBatch, SavesNothingWhenNoSaveWasAsked) {
  MemoryPreferences prefs;
  {
    PreferencesBatch batch(prefs);
    prefs.SetInt("Coins", 1);  // written, never saved: stays unsaved, as outside a batch
  }
  EXPECT_EQ(prefs.saves(), 0);
  EXPECT_EQ(prefs.unsavedWrites(), 1);
}

TEST(PreferencesBatch, EndSavesEarlyAndReportsTheResultOnce) {
  MemoryPreferences prefs;
  PreferencesBatch batch(prefs);
  Purchase(prefs, 100, 1);
  EXPECT_TRUE(batch.End());
  EXPECT_EQ(prefs.saves(), 1);
  EXPECT_FALSE(prefs.inBatch());
  // A second End has nothing to save and reports success. The total of 3 below proves it: one save
  // from the first End and two from the later purchase.
  EXPECT_TRUE(batch.End());
  Purchase(prefs, 100, 2);
  EXPECT_EQ(prefs.saves(), 3) << "saves after End are made at once";
}

// The file store under a batch: one file written for the batch, and a failed save
// at its end reported by End and kept unsaved for the next save.
class FailingRename : public FileOps {
 public:
  // Switched by the test while the store is in use, so one store can go through a good save, a
  // failed one and a retry.
  bool fail = false;
  int renames = 0;
  // Both kinds of rename are counted and failed alike, so the test does not depend on which one a
  // save uses. The count goes up before the failure, so failed attempts are included.
  int Rename(const std::string& from, const std::string& to) override {
    ++renames;
    if (fail) {
      // A failing rename returns -1 and leaves the reason in errno, so the fake sets both.
      errno = EIO;
      return -1;
    }
    return FileOps::Rename(from, to);
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    ++renames;
    if (fail) {
      errno = EIO;
      return -1;
    }
    return FileOps::RenameNoReplace(from, to);
  }
};

TEST(PreferencesBatch, FileStoreWritesTheBatchAsOneFile) {
  TempFolder folder;
  PrefsLog log;
  auto ops = std::make_shared<FailingRename>();
  FilePreferences store(folder / "prefs.txt", log.log, ops);
  {
    PreferencesBatch batch(store);
    Purchase(store, 100, 3);
    EXPECT_EQ(ops->renames, 0) << "nothing reaches the disk inside the batch";
  }
  EXPECT_EQ(ops->renames, 1);
  EXPECT_EQ(ReadAll(folder / "prefs.txt"), FilePreferences::Format({{"Car 3", 1}, {"Coins", 400}}));

  ops->fail = true;
  PreferencesBatch batch(store);
  Purchase(store, 100, 2);
  EXPECT_FALSE(batch.End());
  EXPECT_TRUE(log.Has(platform::LogLevel::Error, "Preferences not saved")) << log.Dump();
  ops->fail = false;
  // Nothing is written again between the failure and this call. The retry succeeds only because
  // the store kept the failed values: 400 - 100 = 300 coins and Car 2.
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(FilePreferences(folder / "prefs.txt", log.log).values(),
            (std::map<std::string, std::int32_t, std::less<>>{{"Car 2", 1}, {"Car 3", 1}, {"Coins", 300}}));
}

}  // namespace
