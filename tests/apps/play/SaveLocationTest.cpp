/*
 * Checks where the game keeps its save and what the player is told about it. DefaultSavePath works
 * on values passed in, so its cases need no environment or disk. OpenSave reads XDG_DATA_HOME and
 * real files, so those tests run in a temporary folder and put the variable back afterwards. An
 * opened save bundles the path, the preferences and the notices; when there is something to
 * report, the first notice names the save and the later ones say what happened.
 */
#include "apps/robo/play/SaveLocation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/storage/FilePreferences.h"

namespace robo::play {
namespace {

namespace fs = std::filesystem;

TEST(SaveLocation, DefaultFollowsTheDataHomeConvention) {
  // A null xdg or home stands for an unset variable; an empty path means that no location can be
  // derived.
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<std::string> path;
  };
  // An empty or relative XDG_DATA_HOME counts as unset and the home folder is used; "relative/dir"
  // with "/home/p" gives a path below /home/p/.local/share. A home that is not absolute is refused
  // too.
  for (const Case& c : {Case{"/data", "/home/p", "/data/robo/preferences.txt"},
                        Case{nullptr, "/home/p", "/home/p/.local/share/robo/preferences.txt"},
                        Case{"", "/home/p", "/home/p/.local/share/robo/preferences.txt"},
                        Case{"relative/dir", "/home/p", "/home/p/.local/share/robo/preferences.txt"},
                        Case{nullptr, nullptr, std::nullopt}, Case{nullptr, "not/absolute", std::nullopt}}) {
    std::string error;
    EXPECT_EQ(DefaultSavePath(c.xdg, c.home, &error), c.path) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
    // Exactly one of the two is given: a path or an error text.
    EXPECT_EQ(error.empty(), c.path.has_value());
    if (!c.path) {
      EXPECT_NE(error.find("--prefs"), std::string::npos);
    }
  }
}

class SaveFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("robo-save-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Seed and test name keep the tests apart, but a seed can repeat between runs, so leftovers
    // are cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied, because the tests call setenv, which may invalidate the pointer from getenv.
    oldXdg = old ? std::optional<std::string>(old) : std::nullopt;
  }
  void TearDown() override {
    // A variable that was unset is removed again, not set to an empty string.
    if (oldXdg)
      setenv("XDG_DATA_HOME", oldXdg->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    fs::remove_all(dir);
  }
  fs::path dir;
  std::optional<std::string> oldXdg;
};

TEST_F(SaveFolder, FirstRunMakesTheFolderAndAGameIsSavedThere) {
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  std::string error;
  auto save = OpenSave({}, &error);
  ASSERT_TRUE(save) << error;
  EXPECT_EQ(save->path, (dir / "robo" / "preferences.txt").string());
  EXPECT_TRUE(fs::is_directory(dir / "robo"));
  EXPECT_TRUE(save->notices.empty());
  save->prefs->SetInt("Coins", 700);
  ASSERT_TRUE(save->prefs->Save());

  // A second game on the same save while the first runs is told so.
  auto second = OpenSave({}, &error);
  ASSERT_TRUE(second);
  ASSERT_EQ(second->notices.size(), 2u);
  EXPECT_NE(second->notices[1].find("Another instance"), std::string::npos) << second->notices[1];
  // Both saves are let go before the third open. That one must then read 700 from the file and
  // find no other instance to report.
  second.reset();

  save.reset();
  auto again = OpenSave({}, &error);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->prefs->GetInt("Coins", 0), 700);
  EXPECT_TRUE(again->notices.empty());
}

TEST_F(SaveFolder, FreshTouchesNoFile) {
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  std::string error;
  auto save = OpenSave(SaveChoice{"", true}, &error);
  ASSERT_TRUE(save);
  EXPECT_TRUE(save->path.empty());
  save->prefs->SetInt("Coins", 5);
  // The result does not matter here, only that saving leaves nothing on disk.
  save->prefs->Save();
  EXPECT_FALSE(fs::exists(dir / "robo"));
}

TEST_F(SaveFolder, ADamagedSaveIsReportedWithWhatHappenedToIt) {
  fs::path file = dir / "game.txt";
  {
    // The scope ends this writer before the file is edited and opened again. Its log is swallowed
    // to keep the test output quiet.
    platform::FilePreferences good(file.string(), [](platform::LogLevel, std::string_view) {});
    good.SetInt("Coins", 1200);
    ASSERT_TRUE(good.Save());
    good.SetInt("Coins", 1300);
    ASSERT_TRUE(good.Save());  // the first save is now the previous good copy
  }
  std::ofstream(file, std::ios::app) << "Coins=999999\n";  // a hand edit: the checksum no longer matches
  std::string error;
  auto save = OpenSave(SaveChoice{file.string(), false}, &error);
  ASSERT_TRUE(save) << error;
  // 1200 comes from the backup: 1300 was in the damaged file, and 999999 was the hand edit.
  EXPECT_EQ(save->prefs->GetInt("Coins", 0), 1200);
  ASSERT_FALSE(save->notices.empty());
  EXPECT_EQ(save->notices[0], "Saved game: " + file.string());
  // Joined into one text so the checks do not depend on which notice carries which sentence.
  std::string all;
  for (const auto& n : save->notices) all += n + "\n";
  EXPECT_NE(all.find("kept as " + file.string() + ".damaged-1"), std::string::npos) << all;
  EXPECT_NE(all.find(file.string() + ".bak was loaded"), std::string::npos) << all;
  EXPECT_TRUE(fs::exists(file.string() + ".damaged-1"));
}

TEST_F(SaveFolder, AnUnusableSaveIsReportedAndNotOverwritten) {
  // A folder at the save's path can be neither read nor replaced as a file. The game still gets
  // preferences to play with, but Save has to return false.
  fs::path folderAsFile = dir / "save-is-a-folder";
  fs::create_directories(folderAsFile);
  std::string error;
  auto save = OpenSave(SaveChoice{folderAsFile.string(), false}, &error);
  ASSERT_TRUE(save);
  ASSERT_EQ(save->notices.size(), 2u);
  EXPECT_NE(save->notices[1].find("will not be saved"), std::string::npos) << save->notices[1];
  save->prefs->SetInt("Coins", 1);
  EXPECT_FALSE(save->prefs->Save());
  EXPECT_TRUE(fs::is_directory(folderAsFile));
}

}  // namespace
}  // namespace robo::play
