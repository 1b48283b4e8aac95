/*
 * Drives a preferences store against real files in a temporary folder and, through replaceable
 * file operations, against injected failures. A typical test prepares a file, opens a store on it,
 * checks the load result, the logged reasons and the folder's contents, then changes a value,
 * saves, and reads it back through a fresh store. An open store holds a lock on its file, so a
 * setup store has to be closed before another one can save. Across the tests, damage is moved
 * aside, a file that cannot be judged blocks saving, and a failed save keeps the new values in
 * memory.
 */
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/storage/FilePreferences.h"
#include "platform/storage/PrefsSupport.h"

using platform::FileOps;
using platform::FilePreferences;
using platform::LogLevel;
using platform::PreferencesLoad;
using robo::test::Exists;
using robo::test::PrefsLog;
using robo::test::ReadAll;
using robo::test::TempFolder;
using robo::test::WriteAll;

namespace {

using Values = std::map<std::string, std::int32_t, std::less<>>;

// A file with the given entry lines and a correct checksum; the header fields can
// be overridden to build files that are well-formed but wrong.
std::string Crafted(std::string_view body, int version = 1, long entries = -1) {
  // By default the count is the number of newlines, so a body without a final newline declares one
  // entry fewer than it has lines: "a=1\nb=2" gets entries=1. Cases that test the count itself
  // pass it explicitly.
  if (entries < 0) {
    entries = 0;
    for (char c : body) entries += c == '\n';
  }
  // Eight hex digits and the terminating NUL.
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08X", FilePreferences::Checksum(body));
  return "robo-preferences version=" + std::to_string(version) + " entries=" + std::to_string(entries) +
         " crc32=" + crc + "\n" + std::string(body);
}

// Counts every call, and fails the chosen kind of call with `error`.
class FaultOps : public FileOps {
 public:
  // Selects the operation to break. One value covers both rename variants, while opens and flushes
  // are split by what the descriptor is for, so a test can break the flush of the new file without
  // also breaking that of its folder.
  enum class Call { None, Create, Write, Fsync, Close, Rename, Link, FolderOpen, FolderFsync, OpenRead, Read };
  Call fail = Call::None;
  int error = EIO;
  int calls = 0;
  int writes = 0;

  int Stat(const std::string& path, struct stat* out) override {
    ++calls;
    return FileOps::Stat(path, out);
  }
  int Open(const std::string& path, int flags, mode_t mode) override {
    ++calls;
    // The flags tell the purposes of an open apart: O_DIRECTORY means a folder to be flushed,
    // O_CREAT a file to be written, and neither an existing file to be read. A store that changed
    // its flags would slip past the faults chosen here.
    bool folder = (flags & O_DIRECTORY) != 0;
    bool create = (flags & O_CREAT) != 0;
    if ((create && fail == Call::Create) || (folder && fail == Call::FolderOpen) ||
        (!folder && !create && fail == Call::OpenRead))
      return Fail();
    int fd = FileOps::Open(path, flags, mode);
    // The purpose is remembered per descriptor, because Fsync and Close receive nothing but the
    // number and have to know whether their fault applies.
    if (fd >= 0) kinds_[fd] = folder ? Kind::Folder : create ? Kind::Written : Kind::Read;
    return fd;
  }
  int Fstat(int fd, struct stat* out) override {
    ++calls;
    return FileOps::Fstat(fd, out);
  }
  ssize_t Read(int fd, void* buffer, std::size_t size) override {
    ++calls;
    // Unlike flushes, reads are not told apart by descriptor: with this fault set, each read
    // fails, whichever file it is for.
    if (fail == Call::Read) return Fail();
    return FileOps::Read(fd, buffer, size);
  }
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    ++calls;
    // Counted before the fault check, so a refused write counts as an attempt too.
    ++writes;
    if (fail == Call::Write) return Fail();
    return FileOps::Write(fd, data, size);
  }
  int Fsync(int fd) override {
    ++calls;
    // A descriptor that was not recorded gets a new entry with the value Read, which matches
    // neither flush fault, so its flush goes through.
    Kind kind = kinds_[fd];
    if ((kind == Kind::Written && fail == Call::Fsync) || (kind == Kind::Folder && fail == Call::FolderFsync))
      return Fail();
    return FileOps::Fsync(fd);
  }
  int Close(int fd) override {
    ++calls;
    // The kind is taken out and the entry erased before the real close, since the system may give
    // the same number to the next file opened.
    Kind kind = kinds_[fd];
    kinds_.erase(fd);
    int r = FileOps::Close(fd);
    // Like a deferred write error reported by close: the descriptor is gone anyway.
    if (kind == Kind::Written && fail == Call::Close) return Fail();
    return r;
  }
  int Rename(const std::string& from, const std::string& to) override {
    ++calls;
    if (fail == Call::Rename) return Fail();
    return FileOps::Rename(from, to);
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    ++calls;
    if (fail == Call::Rename) return Fail();
    return FileOps::RenameNoReplace(from, to);
  }
  int Link(const std::string& from, const std::string& to) override {
    ++calls;
    if (fail == Call::Link) return Fail();
    return FileOps::Link(from, to);
  }
  int Unlink(const std::string& path) override {
    ++calls;
    return FileOps::Unlink(path);
  }

 private:
  enum class Kind { Read, Written, Folder };
  int Fail() {
    // Failure is reported the way the system calls do it, by -1 with the reason in errno; tests
    // find that reason again as text in the log.
    errno = error;
    return -1;
  }
  std::map<int, Kind> kinds_;
};

// Keys that exercise the escaping: spaces (inner and at the edges), the escape and
// separator characters, control bytes, non-ASCII and invalid UTF-8, a NUL, the
// empty key and a long one.
const std::vector<std::string>& OddKeys() {
  // "%41" is here as a literal key: if the percent sign were not escaped on writing, it would come
  // back as "A". The key with a NUL needs its explicit length of 8, or it would end at "nul".
  static const std::vector<std::string> keys = {
      "Coins",  "Robot 2",      "Car 10", "",        " ",         " lead", "trail ", "a=b",
      "=",      "%",            "%41",    "100%",    "line\nbreak", "cr\rlf\n", "tab\t", "\x7F",
      "\x01",   "\xC3\xA9t\xC3\xA9", "\xFF\xFE", std::string("nul\0byte", 8), std::string(1000, 'k')};
  return keys;
}

// Each test gets its own folder and two logs. Setup and reloading mostly write to the quiet one,
// so that counts and searches in the other see just the store under test.
class FilePreferencesTest : public ::testing::Test {
 protected:
  std::string file() const { return folder / "prefs.txt"; }
  std::string backup() const { return file() + ".bak"; }
  std::string damaged(int n) const { return file() + ".damaged-" + std::to_string(n); }

  // A file saved by the store itself.
  std::string SaveFile(const Values& values) {
    // The store loads what is already there and is closed on return, which frees the lock for the
    // test's own store. Calling this twice therefore leaves the second values in the file and the
    // first file as its backup.
    FilePreferences store(file(), quiet.log);
    for (const auto& [k, v] : values) store.SetInt(k, v);
    EXPECT_TRUE(store.Save());
    return ReadAll(file());
  }

  TempFolder folder;
  PrefsLog quiet;
  PrefsLog log;
};

// --- format ----------------------------------------------------------------

TEST(FilePreferencesFormat, IsTheDocumentedText) {
  // The text is spelled out in full because files already on players' disks have this form; a
  // change in spacing, order or checksum would make them unreadable.
  EXPECT_EQ(FilePreferences::Format({{"Coins", 500}, {"Robot 2", 1}}),
            "robo-preferences version=1 entries=2 crc32=5873339A\n"
            "Coins=500\n"
            "Robot 2=1\n");
  // With no entries the checksum covers zero bytes, and the CRC-32 of nothing is 0.
  EXPECT_EQ(FilePreferences::Format({}), "robo-preferences version=1 entries=0 crc32=00000000\n");
  // The header is 52 characters long here, newline included, so the rest is the entry alone. The
  // leading space, '=', '%' and the newline are escaped, whereas the space inside "Robot 2" above
  // is not.
  EXPECT_EQ(FilePreferences::Format({{" a=b%\n", -7}}).substr(52), "%20a%3Db%25%0A=-7\n");
}

TEST_F(FilePreferencesTest, RoundTripsOddKeysAndExtremeValues) {
  const std::int32_t values[] = {0, 1, -1, 500, INT32_MIN, INT32_MAX};
  Values expected;
  // Values repeat every six keys, so "Coins" at index 0 gets 0 and "Robot 2" at index 1 gets 1,
  // the two lines looked for in the text below.
  for (std::size_t i = 0; i < OddKeys().size(); ++i) expected[OddKeys()[i]] = values[i % std::size(values)];

  std::string text = SaveFile(expected);
  FilePreferences reloaded(file(), log.log);
  EXPECT_EQ(reloaded.loadResult(), PreferencesLoad::Loaded);
  EXPECT_EQ(reloaded.values(), expected);
  EXPECT_EQ(log.Lines(), 0u) << log.Dump();

  // Readable: printable ASCII lines, a space inside a key left as it is.
  for (char c : text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7E)) << int(c);
  EXPECT_NE(text.find("\nRobot 2=1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nCoins=0\n"), std::string::npos) << text;
}

TEST_F(FilePreferencesTest, LaterWritesReplaceEarlierOnesAcrossSaves) {
  {
    // The inner scope closes this store before the file is loaded again, so the second store finds
    // the lock free and logs nothing about it.
    FilePreferences store(file(), log.log);
    store.SetInt("Coins", 500);
    ASSERT_TRUE(store.Save());
    store.SetInt("Coins", -20);
    store.SetInt("Robot 2", 1);
    EXPECT_EQ(store.GetInt("Coins", 0), -20);
    ASSERT_TRUE(store.Save());
  }
  FilePreferences reloaded(file(), log.log);
  EXPECT_EQ(reloaded.values(), (Values{{"Coins", -20}, {"Robot 2", 1}}));
}

// A read that went to the disk could fail and return the default, and `Coins + 10`
// would then overwrite the real balance.
TEST_F(FilePreferencesTest, ReadsAndUnchangedSavesNeverTouchTheDisk) {
  SaveFile({{"Coins", 740}});
  auto ops = std::make_shared<FaultOps>();
  FilePreferences store(file(), log.log, ops);
  // Loading itself makes calls, so the count restarts here and covers just the reads and the save
  // that follow.
  ops->calls = 0;
  ops->fail = FaultOps::Call::Read;  // the disk goes bad after loading
  // With the file gone, a read that went to the disk could not find 740 any more.
  std::filesystem::remove(file());

  EXPECT_EQ(store.GetInt("Coins", 0), 740);
  EXPECT_TRUE(store.HasKey("Coins"));
  EXPECT_FALSE(store.HasKey("coins"));
  // Setting the value a key already has leaves nothing to save, so Save succeeds without a single
  // file operation.
  store.SetInt("Coins", 740);
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(ops->calls, 0);

  ops->fail = FaultOps::Call::None;
  store.SetInt("Coins", 750);
  EXPECT_TRUE(store.Save());
  // The first store is still open and holds the lock, which keeps this one from saving but not
  // from loading.
  EXPECT_EQ(FilePreferences(file(), log.log).GetInt("Coins", 0), 750);
}

// --- loading -----------------------------------------------------------------

TEST_F(FilePreferencesTest, MissingFileIsAFreshInstall) {
  FilePreferences store(file(), log.log);
  EXPECT_EQ(store.loadResult(), PreferencesLoad::Fresh);
  EXPECT_EQ(log.Lines(), 0u) << log.Dump();
  EXPECT_EQ(store.GetInt("Coins", 500), 500);
  EXPECT_FALSE(store.HasKey("Robot 1"));
  // Saving with no changes counts as success and creates no file; the next start is then a fresh
  // install again.
  EXPECT_TRUE(store.Save());
  EXPECT_FALSE(Exists(file())) << "nothing to write yet";

  store.SetInt("Robot 1", 1);
  EXPECT_TRUE(store.Save());
  // The first save has no earlier file to keep, so there is no backup yet, and its temporary file
  // is gone.
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"prefs.txt"}));
}

TEST_F(FilePreferencesTest, EachSaveKeepsThePreviousFileAsTheBackup) {
  FilePreferences store(file(), log.log);
  store.SetInt("Coins", 1);
  ASSERT_TRUE(store.Save());
  // The backup is compared with these exact bytes: it must be the earlier file itself, not a copy
  // formatted anew from the values in memory.
  std::string first = ReadAll(file());
  store.SetInt("Coins", 2);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(ReadAll(backup()), first);
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"prefs.txt", "prefs.txt.bak"}));
  EXPECT_EQ(log.Lines(), 0u) << log.Dump();
}

// One way a file can be broken, with the words the log must contain for it, so that a case
// rejected for a different reason than intended fails.
struct DamagedCase {
  const char* name;
  std::string text;
  const char* reason;  // part of the logged reason
};

std::vector<DamagedCase> DamagedCases() {
  std::string good = FilePreferences::Format({{"Coins", 500}, {"Robot 2", 1}});
  std::string flipped = good;
  // 500 becomes 900, still a valid entry of the same length, which leaves the checksum as the one
  // thing that can expose it.
  flipped[flipped.find("500")] = '9';
  return {
      {"empty", "", "empty"},
      {"cut in the header", good.substr(0, 20), "line 1"},
      {"not a preferences file", "Coins=500\n", "line 1: not a preferences header"},
      {"changed digit", flipped, "checksum mismatch"},
      {"format version 0", Crafted("Coins=5\n", 0), "unsupported format version 0"},
      {"bad escape", Crafted("%G1=1\n"), "line 2: bad character or escape"},
      {"cut escape", Crafted("a%4=1\n"), "line 2: bad character or escape"},
      {"raw tab in key", Crafted("a\tb=1\n"), "line 2: bad character or escape"},
      {"no separator", Crafted("Coins=1\nCoins\n"), "line 3: no '='"},
      {"value too large", Crafted("Coins=2147483648\n"), "line 2: the value is not a 32-bit integer"},
      {"value not a number", Crafted("Coins=12a\n"), "not a 32-bit integer"},
      {"value with plus", Crafted("Coins=+1\n"), "not a 32-bit integer"},
      {"empty value", Crafted("Coins=\n"), "not a 32-bit integer"},
      {"repeated key", Crafted("a=1\na=2\n"), "line 3: the key appears twice"},
      {"repeated key, escaped", Crafted("a=1\n%61=2\n"), "the key appears twice"},
      {"empty line", Crafted("a=1\n\n"), "line 3: no '='"},
      {"wrong entry count", Crafted("a=1\nb=2\n", 1, 3), "says 3 entries, the file has 2"},
      {"last line incomplete", Crafted("a=1\nb=2"), "line 3: the last line is incomplete"},
      {"bad crc field", "robo-preferences version=1 entries=0 crc32=xyz\n", "bad crc32 field"},
      {"binary junk", std::string("\x00\xFF\x13robo\n\x01", 10), "line 1"},
  };
}

TEST_F(FilePreferencesTest, DamagedFileIsKeptAsideAndNeverOverwritten) {
  for (const DamagedCase& c : DamagedCases()) {
    SCOPED_TRACE(c.name);
    // A fresh folder per case keeps the number at 1; a damaged copy left from the case before
    // would push the next one to 2.
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directory(folder.path());
    PrefsLog caseLog;
    WriteAll(file(), c.text);

    FilePreferences store(file(), caseLog.log);
    EXPECT_EQ(store.loadResult(), PreferencesLoad::StartedEmpty);
    EXPECT_TRUE(store.values().empty());
    EXPECT_TRUE(caseLog.Has(LogLevel::Error, "Preferences file " + file() + " is damaged", c.reason,
                            "kept it as " + damaged(1), "no previous good copy " + backup()))
        << caseLog.Dump();
    EXPECT_EQ(ReadAll(damaged(1)), c.text);
    // The file is moved rather than copied, which leaves its name free for the save below.
    EXPECT_FALSE(Exists(file()));

    store.SetInt("Coins", 9);
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(FilePreferences(file(), caseLog.log).GetInt("Coins", 0), 9);
    // Checked again after the save, since that is the moment at which the player's damaged
    // original could be lost.
    EXPECT_EQ(ReadAll(damaged(1)), c.text);
  }
}

// Every prefix of a good file is caught: a torn write can never load as a file
// with fewer entries.
TEST_F(FilePreferencesTest, EveryTruncationIsDetected) {
  std::string good = FilePreferences::Format({{"Coins", 1234}, {"LevelsUnlocked", 3}, {"Robot 2", 1}});
  // Starts at length 0, the empty file, and stops one byte short of the whole, where just the
  // final newline is missing.
  for (std::size_t length = 0; length < good.size(); ++length) {
    WriteAll(file(), good.substr(0, length));
    FilePreferences store(file(), quiet.log);
    EXPECT_EQ(store.loadResult(), PreferencesLoad::StartedEmpty) << "length " << length;
    // Removed so that the next length is again kept under number 1 and copies do not pile up over
    // the loop.
    std::filesystem::remove(damaged(1));
  }
}

TEST_F(FilePreferencesTest, DamagedFileFallsBackToThePreviousGoodCopy) {
  SaveFile({{"Coins", 100}});
  SaveFile({{"Coins", 200}});  // the file with 100 becomes the backup
  std::string backupText = ReadAll(backup());
  // Cut inside "Coins=200": what is left reads as a plausible balance of 2, which must not be
  // believed.
  WriteAll(file(), "robo-preferences version=1 entries=1 crc32=00000000\nCoins=2");

  FilePreferences store(file(), log.log);
  EXPECT_EQ(store.loadResult(), PreferencesLoad::FromBackup);
  EXPECT_EQ(store.GetInt("Coins", 0), 100);
  EXPECT_TRUE(log.Has(LogLevel::Error, file() + " is damaged", "kept it as " + damaged(1),
                      "loaded the previous good copy " + backup()))
      << log.Dump();

  // The next save writes the file anew and leaves the good backup alone.
  store.SetInt("Coins", 150);
  // The damaged file has been moved away, so this save finds nothing to turn into a backup. The
  // copy with 100 stays until a later save has a good file to put in its place.
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(ReadAll(backup()), backupText);
  EXPECT_EQ(FilePreferences(file(), quiet.log).GetInt("Coins", 0), 150);
}

TEST_F(FilePreferencesTest, MissingFileWithABackupLoadsTheBackup) {
  SaveFile({{"Coins", 100}});
  SaveFile({{"Coins", 200}});
  std::filesystem::remove(file());

  FilePreferences store(file(), log.log);
  EXPECT_EQ(store.loadResult(), PreferencesLoad::FromBackup);
  EXPECT_EQ(store.GetInt("Coins", 0), 100);
  // A missing file with a backup is logged as a warning, in contrast to the error for a damaged
  // one; there is nothing to keep aside.
  EXPECT_TRUE(log.Has(LogLevel::Warning, file() + " is missing", "loaded the previous good copy " + backup()))
      << log.Dump();
}

TEST_F(FilePreferencesTest, DamagedCopiesAreNumberedAndKept) {
  // Number 1 is taken by earlier damage, so this file goes to number 2. The damaged backup is
  // numbered under its own name and starts at 1.
  WriteAll(damaged(1), "older damage");
  WriteAll(file(), "garbage");
  WriteAll(backup(), "more garbage");

  FilePreferences store(file(), log.log);
  EXPECT_EQ(store.loadResult(), PreferencesLoad::StartedEmpty);
  EXPECT_EQ(ReadAll(damaged(1)), "older damage");
  EXPECT_EQ(ReadAll(damaged(2)), "garbage");
  EXPECT_EQ(ReadAll(backup() + ".damaged-1"), "more garbage");
  EXPECT_TRUE(log.Has(LogLevel::Error, "kept it as " + damaged(2), backup() + " is damaged too",
                      "kept it as " + backup() + ".damaged-1", "starting empty"))
      << log.Dump();
}

TEST_F(FilePreferencesTest, DamagedFileThatCannotBeKeptAsideDisablesSaving) {
  SaveFile({{"Coins", 100}});
  SaveFile({{"Coins", 200}});
  WriteAll(file(), "garbage");
  auto ops = std::make_shared<FaultOps>();
  // Moving the damaged file aside is a rename, so this fault leaves it in place, where a save
  // would replace the player's only original.
  ops->fail = FaultOps::Call::Rename;
  ops->error = EROFS;

  FilePreferences store(file(), log.log, ops);
  EXPECT_EQ(store.loadResult(), PreferencesLoad::SavingDisabled);
  EXPECT_EQ(store.GetInt("Coins", 0), 100) << "the good copy is still read";
  EXPECT_TRUE(log.Has(LogLevel::Error, file() + " is damaged", "could not keep it aside", "saving is disabled"))
      << log.Dump();

  // The decision was made at load and stands: with renames working again, Save still refuses and
  // the garbage is untouched.
  ops->fail = FaultOps::Call::None;
  store.SetInt("Coins", 5);
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(ReadAll(file()), "garbage");
}

// A path that can be neither loaded nor declared damaged. The fault is injected while loading and
// is None where the thing at the path is trouble enough by itself.
struct UnusableCase {
  const char* name;
  std::function<std::string(const TempFolder&)> make;  // returns the path to load
  FaultOps::Call fault;
  const char* reason;
};

TEST_F(FilePreferencesTest, UnusablePathDisablesSavingAndTouchesNothing) {
  // These differ from damage in that the content was not judged, so it is not moved aside either.
  // The size case is one byte over the limit, 1048576 + 1, as its message shows.
  const UnusableCase cases[] = {
      {"folder", [](const TempFolder& f) { std::filesystem::create_directory(f / "p"); return f / "p"; },
       FaultOps::Call::None, "is a folder"},
      {"FIFO", [](const TempFolder& f) { ::mkfifo((f / "p").c_str(), 0600); return f / "p"; },
       FaultOps::Call::None, "is a FIFO"},
      {"device", [](const TempFolder&) { return std::string("/dev/null"); }, FaultOps::Call::None, "is a device"},
      {"over 1 MiB",
       [](const TempFolder& f) { WriteAll(f / "p", std::string(FilePreferences::kMaxFileBytes + 1, 'x')); return f / "p"; },
       FaultOps::Call::None, "is larger than 1 MiB (1048577 bytes)"},
      {"open refused", [](const TempFolder& f) { WriteAll(f / "p", "x"); return f / "p"; }, FaultOps::Call::OpenRead,
       "cannot be read"},
      {"read error", [](const TempFolder& f) { WriteAll(f / "p", "x"); return f / "p"; }, FaultOps::Call::Read,
       "cannot be read (Input/output error)"},
      {"under a file", [](const TempFolder& f) { WriteAll(f / "p", "x"); return f / "p" + "/prefs.txt"; },
       FaultOps::Call::None, "cannot be examined (Not a directory)"},
  };
  for (const UnusableCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder caseFolder;
    PrefsLog caseLog;
    std::string path = c.make(caseFolder);
    std::set<std::string> before = caseFolder.Entries();
    // Content is read for regular files alone; opening the FIFO for reading would block the test
    // with no writer at the other end.
    std::string content = Exists(caseFolder / "p") && std::filesystem::is_regular_file(caseFolder / "p")
                              ? ReadAll(caseFolder / "p")
                              : std::string();
    auto ops = std::make_shared<FaultOps>();
    ops->fail = c.fault;
    ops->error = c.fault == FaultOps::Call::OpenRead ? EACCES : EIO;

    FilePreferences store(path, caseLog.log, ops);
    EXPECT_EQ(store.loadResult(), PreferencesLoad::SavingDisabled);
    EXPECT_FALSE(store.savingEnabled());
    EXPECT_TRUE(caseLog.Has(LogLevel::Error, "Preferences file " + path, c.reason, "saving is disabled"))
        << caseLog.Dump();

    // The fault is cleared so that the refusal below comes from the state set at load, not from an
    // operation that still fails.
    ops->fail = FaultOps::Call::None;
    store.SetInt("Coins", 7);
    EXPECT_EQ(store.GetInt("Coins", 0), 7) << "the game goes on in memory";
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(caseLog.Has(LogLevel::Error, "Preferences not saved", "saving is disabled")) << caseLog.Dump();
    // The names are unchanged: no damaged copy, no backup and no temporary file came into being.
    EXPECT_EQ(caseFolder.Entries(), before);
    if (!content.empty()) {
      EXPECT_EQ(ReadAll(caseFolder / "p"), content);
    }
  }
  // A process running as root could rename a file over the device, so the test confirms that it is
  // still a character device.
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(FilePreferencesTest, SizeLimitIsOneMebibyte) {
  // One entry whose key pads the file to exactly the limit loads; one byte more does not.
  std::size_t overhead = Crafted("=1\n").size();
  // The overhead is the 52-byte header and "=1\n", 55 bytes, so the key gets 1048576 - 55 =
  // 1048521 characters. The header does not grow with the key, as the count stays 1 and the
  // checksum is eight digits wide.
  std::string key(FilePreferences::kMaxFileBytes - overhead, 'k');
  WriteAll(file(), Crafted(key + "=1\n"));
  ASSERT_EQ(std::filesystem::file_size(file()), FilePreferences::kMaxFileBytes);
  EXPECT_EQ(FilePreferences(file(), quiet.log).loadResult(), PreferencesLoad::Loaded);

  // Too large is not treated as damaged: the result is disabled saving, so the file stays under
  // its name.
  WriteAll(file(), Crafted(key + "k=1\n"));
  EXPECT_EQ(FilePreferences(file(), quiet.log).loadResult(), PreferencesLoad::SavingDisabled);
}

// Permission bits do not stop root, so as root the check runs in a child that has
// given up its privileges.
TEST_F(FilePreferencesTest, UnreadableFileDisablesSaving) {
  WriteAll(file(), FilePreferences::Format({{"Coins", 3}}));
  ::chmod(file().c_str(), 0);
  // Returns a number for the step that failed, because a test failure recorded inside a child
  // process would not show up in the parent.
  auto check = [&]() -> int {
    PrefsLog childLog;
    FilePreferences store(file(), childLog.log);
    if (store.loadResult() != PreferencesLoad::SavingDisabled) return 1;
    if (!childLog.Has(LogLevel::Error, "cannot be read (Permission denied)", "saving is disabled")) return 2;
    return store.Save() ? 3 : 0;
  };
  int result = 0;
  // The folder is opened up as well, so that the unprivileged child can reach the file and is
  // refused by the file's own mode.
  if (::geteuid() == 0) {
    ::chmod(folder.path().c_str(), 0755);
    result = robo::test::RunInChild([&] {
      // The order matters: groups go first and the user last, since a process that has given up
      // root may no longer change its groups. 77 stands for "could not set this up" and becomes a
      // skip.
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return 77;
      return check();
    });
    if (result == 77) GTEST_SKIP() << "cannot drop privileges";
  } else {
    result = check();
  }
  EXPECT_EQ(result, 0);
  ::chmod(file().c_str(), 0600);
  EXPECT_EQ(FilePreferences(file(), quiet.log).GetInt("Coins", 0), 3) << "the file is left as it was";
}

// --- saving ------------------------------------------------------------------

struct SaveFaultCase {
  const char* name;
  FaultOps::Call call;
  int error;
  const char* reason;
};

TEST_F(FilePreferencesTest, FailedSaveKeepsTheOldFileAndTheNewValues) {
  const SaveFaultCase cases[] = {
      {"create", FaultOps::Call::Create, EROFS, "creating"},
      {"write", FaultOps::Call::Write, ENOSPC, "writing"},
      {"fsync", FaultOps::Call::Fsync, EIO, "flushing"},
      {"close", FaultOps::Call::Close, EIO, "closing"},
      {"rename", FaultOps::Call::Rename, EACCES, "renaming"},
  };
  for (const SaveFaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directory(folder.path());
    PrefsLog caseLog;
    auto ops = std::make_shared<FaultOps>();
    FilePreferences store(file(), caseLog.log, ops);
    store.SetInt("Coins", 1);
    // A good save first, so there is an old file that the failing one could harm.
    ASSERT_TRUE(store.Save());
    std::string old = ReadAll(file());

    ops->fail = c.call;
    ops->error = c.error;
    store.SetInt("Coins", 2);
    store.SetInt("Robot 2", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(caseLog.Has(LogLevel::Error, "Preferences not saved to " + file(), c.reason,
                            std::strerror(c.error)))
        << caseLog.Dump();
    EXPECT_EQ(ReadAll(file()), old);
    // The failed save must clear up after itself: neither the half-made file nor the half-made
    // backup stays behind.
    EXPECT_FALSE(Exists(file() + ".tmp"));
    EXPECT_FALSE(Exists(backup() + ".tmp"));
    EXPECT_TRUE(robo::test::TempNames(folder.path()).empty());
    EXPECT_EQ(store.GetInt("Coins", 0), 2);

    ops->fail = FaultOps::Call::None;
    // No value is set between the two saves. This one writes because the failed save did not mark
    // the values as saved; if it had, the file would still hold 1.
    EXPECT_TRUE(store.Save()) << "the values are still unsaved and get written";
    EXPECT_EQ(FilePreferences(file(), quiet.log).values(), (Values{{"Coins", 2}, {"Robot 2", 1}}));
  }
}

// Once the rename is done the old file is gone; an unconfirmed folder flush is
// still reported as a failure and the next save writes again.
TEST_F(FilePreferencesTest, UnconfirmedFolderFlushIsAFailedSave) {
  // Opening the folder and flushing it are separate steps and either can fail; both leave the new
  // file's name unconfirmed on disk.
  for (FaultOps::Call call : {FaultOps::Call::FolderOpen, FaultOps::Call::FolderFsync}) {
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directory(folder.path());
    PrefsLog caseLog;
    auto ops = std::make_shared<FaultOps>();
    FilePreferences store(file(), caseLog.log, ops);
    ops->fail = call;
    store.SetInt("Coins", 2);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(caseLog.Has(LogLevel::Error, file(), "not made durable", "folder " + folder.path()))
        << caseLog.Dump();

    ops->fail = FaultOps::Call::None;
    // Restarted so that the count shows this save wrote the data again. Returning true alone would
    // also fit a store that believed it had nothing left to do.
    ops->writes = 0;
    EXPECT_TRUE(store.Save());
    EXPECT_GT(ops->writes, 0);
  }
}

TEST_F(FilePreferencesTest, NoHardLinksMeansNoBackupButSavesSucceed) {
  auto ops = std::make_shared<FaultOps>();
  ops->fail = FaultOps::Call::Link;
  ops->error = EPERM;
  FilePreferences store(file(), log.log, ops);
  // The first save has no file to back up, while the second and third both meet the refused link;
  // one warning in total shows that it is not repeated on each save.
  for (int coins : {1, 2, 3}) {
    store.SetInt("Coins", coins);
    EXPECT_TRUE(store.Save());
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << log.Dump();
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Preferences backup " + backup() + " not kept")) << log.Dump();
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"prefs.txt"}));
}

// A real full disk: a 64 KiB tmpfs in a private mount namespace, filled up.
TEST_F(FilePreferencesTest, FullDiskFailsTheSaveAndKeepsTheOldFile) {
  std::string mountPoint = folder / "small";
  std::filesystem::create_directory(mountPoint);
  int result = robo::test::RunInChild([&]() -> int {
    // A private namespace needs privileges, so a refusal leads to a skip. It belongs to the child,
    // and the small file system disappears with it.
    if (::unshare(CLONE_NEWNS) != 0) return 77;
    // Mounts may be shared between namespaces; marking the whole tree private first keeps the new
    // mount from showing up outside the child.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    if (::mount("robo-prefs-test", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) return 77;
    std::string path = mountPoint + "/prefs.txt";
    PrefsLog childLog;
    FilePreferences store(path, childLog.log);
    store.SetInt("Coins", 1);
    if (!store.Save()) return 1;
    std::string old = ReadAll(path);

    int fd = ::open((mountPoint + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    std::string block(4096, 'f');
    // Writes until the system refuses; a partial last block still counts as progress, and the
    // attempt after it fails. The check that follows makes sure it was lack of space that ended
    // the loop.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    if (errno != ENOSPC) return 2;
    ::close(fd);

    store.SetInt("Coins", 2);
    if (store.Save()) return 3;
    if (!childLog.Has(LogLevel::Error, "Preferences not saved to " + path, "No space left on device")) return 4;
    if (ReadAll(path) != old) return 5;
    if (Exists(path + ".tmp")) return 6;
    if (!robo::test::TempNames(mountPoint).empty()) return 9;

    ::unlink((mountPoint + "/filler").c_str());
    // With the filler gone there is room again, and the pending value 2 is written without being
    // set a second time.
    if (!store.Save()) return 7;
    if (FilePreferences(path, childLog.log).GetInt("Coins", 0) != 2) return 8;
    return 0;
  });
  if (result == 77) GTEST_SKIP() << "no private mount namespace here (needs CAP_SYS_ADMIN)";
  EXPECT_EQ(result, 0);
}

// --- what a load may not throw away ----------------------------------------

// The backup is the player's last copy once the file is missing or damaged: if it
// cannot be read it must survive, whatever the game does next.
TEST_F(FilePreferencesTest, UnusableBackupIsLeftAloneAndNeverOverwritten) {
  // Combines the two states of the main file that make the store turn to the backup with backups
  // it cannot use.
  struct Case {
    const char* name;
    bool fileDamaged;  // else missing
    std::function<void(const std::string&)> makeBackup;
    const char* reason;
  };
  const Case cases[] = {
      {"missing file, backup over 1 MiB", false,
       [](const std::string& b) { WriteAll(b, std::string(FilePreferences::kMaxFileBytes + 1, 'x')); },
       "is larger than 1 MiB"},
      {"damaged file, backup over 1 MiB", true,
       [](const std::string& b) { WriteAll(b, std::string(FilePreferences::kMaxFileBytes + 1, 'x')); },
       "is larger than 1 MiB"},
      {"missing file, backup is a folder", false,
       [](const std::string& b) {
         std::filesystem::create_directory(b);
         WriteAll(b + "/inside", "kept");
       },
       "is a folder"},
      {"damaged file, backup is a FIFO", true, [](const std::string& b) { ::mkfifo(b.c_str(), 0600); }, "is a FIFO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directory(folder.path());
    PrefsLog caseLog;
    if (c.fileDamaged) WriteAll(file(), "garbage");
    c.makeBackup(backup());
    // Left empty for the folder and the FIFO, which cannot be read as text; the FIFO would block.
    const std::string backupText = std::filesystem::is_regular_file(backup()) ? ReadAll(backup()) : "";

    FilePreferences store(file(), caseLog.log);
    EXPECT_EQ(store.loadResult(), PreferencesLoad::SavingDisabled);
    EXPECT_FALSE(store.savingEnabled());
    EXPECT_TRUE(caseLog.Has(LogLevel::Error, "the previous copy cannot be used", c.reason, "left as it is",
                            "saving is disabled"))
        << caseLog.Dump();
    // Two saves, because the threat to the backup comes with the second: the first would create
    // the file, and the next would put that file in the backup's place.
    for (int coins : {1, 2}) {
      store.SetInt("Coins", coins);
      EXPECT_FALSE(store.Save());
    }
    EXPECT_TRUE(Exists(backup()));
    if (!backupText.empty()) {
      EXPECT_EQ(ReadAll(backup()), backupText);
    }
    if (std::filesystem::is_directory(backup())) {
      EXPECT_EQ(ReadAll(backup() + "/inside"), "kept");
    }
    // The damaged main file is still moved aside, though saving is then disabled because of the
    // backup.
    if (c.fileDamaged) {
      EXPECT_EQ(ReadAll(damaged(1)), "garbage");
    }
    EXPECT_FALSE(Exists(file()));
  }
}

// A save must never write what the next start would refuse to load.
TEST_F(FilePreferencesTest, SaveOverTheSizeLimitFailsAndKeepsTheFile) {
  // The same save at the limit and one byte above it, so the boundary itself is checked from the
  // writing side.
  for (std::size_t fileBytes : {FilePreferences::kMaxFileBytes, FilePreferences::kMaxFileBytes + 1}) {
    const bool fits = fileBytes <= FilePreferences::kMaxFileBytes;
    SCOPED_TRACE(fileBytes);
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directory(folder.path());
    PrefsLog caseLog;
    // The sample with the one-letter key is 65 bytes: a 52-byte header, "Coins=20\n" and "k=1\n".
    // For 1048576 bytes the key needs 1048576 - 65 + 1 = 1048512 letters, the 1 standing for the
    // letter already counted. The letter 'k' is not escaped, so each adds one byte.
    const std::string key(fileBytes - FilePreferences::Format({{"Coins", 20}, {"k", 1}}).size() + 1, 'k');
    SaveFile({{"Coins", 10}});
    const std::string before = ReadAll(file());
    {
      FilePreferences store(file(), caseLog.log);
      store.SetInt("Coins", 20);
      store.SetInt(key, 1);
      EXPECT_EQ(store.Save(), fits) << caseLog.Dump();
      EXPECT_TRUE(robo::test::TempNames(folder.path()).empty());
      EXPECT_EQ(store.GetInt(key, 0), 1) << "the values stay in memory";
    }
    FilePreferences reloaded(file(), caseLog.log);
    // Holds in both rounds: either the large file loads, or the older small one is still there and
    // loads.
    EXPECT_EQ(reloaded.loadResult(), PreferencesLoad::Loaded) << caseLog.Dump();
    if (fits) {
      EXPECT_EQ(std::filesystem::file_size(file()), fileBytes);
      EXPECT_EQ(reloaded.GetInt(key, 0), 1);
    } else {
      EXPECT_TRUE(caseLog.Has(LogLevel::Error, "Preferences not saved to " + file(),
                              "the file would be " + std::to_string(fileBytes) + " bytes",
                              "over the limit of 1 MiB (1048576 bytes)"))
          << caseLog.Dump();
      EXPECT_EQ(ReadAll(file()), before);
    }
  }
}

// A player who goes back to an older build must find the newer save intact when
// they return to the newer one.
TEST_F(FilePreferencesTest, NewerFormatVersionIsKeptInPlaceAndNotSavedOver) {
  // A file, a backup or both, at least one of them with a newer format version. The flag marks the
  // case in which the main file is plain damage and is moved aside as usual.
  struct Case {
    const char* name;
    std::string file;    // empty: no file
    std::string backup;  // empty: no backup
    int version;
    bool fileKeptAside;  // the file itself is damage (only the copy is newer)
  };
  const std::string good = FilePreferences::Format({{"Coins", 900}});
  // Has an additional header field and a ':' separator, neither of which this format knows. The
  // version must be recognised before the rest of the header is checked, or the file would be
  // taken for damage.
  const std::string newer = "robo-preferences version=2 entries=1 crc32=0BADF00D extra=field\nCoins:900\n";
  const Case cases[] = {
      {"newer file, older copy", newer, good, 2, false},
      {"newer file with CR LF ends", "robo-preferences version=3\r\nwhatever\r\n", "", 3, false},
      {"newer header only", "robo-preferences version=12", "", 12, false},
      {"missing file, newer copy", "", newer, 2, false},
      {"damaged file, newer copy", "garbage", newer, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directory(folder.path());
    PrefsLog caseLog;
    if (!c.file.empty()) WriteAll(file(), c.file);
    if (!c.backup.empty()) WriteAll(backup(), c.backup);

    FilePreferences store(file(), caseLog.log);
    EXPECT_EQ(store.loadResult(), PreferencesLoad::SavingDisabled);
    // In the first case the older copy holds 900 coins, yet it is not loaded: with a newer save
    // present the store starts from defaults.
    EXPECT_TRUE(store.values().empty()) << "defaults";
    EXPECT_TRUE(caseLog.Has(LogLevel::Error, "written by a newer version of the game",
                            "format version " + std::to_string(c.version), "saving is disabled"))
        << caseLog.Dump();
    EXPECT_EQ(store.status().newerVersion, c.version);
    store.SetInt("Coins", 5);
    EXPECT_FALSE(store.Save());

    if (c.fileKeptAside) {
      EXPECT_EQ(ReadAll(damaged(1)), c.file);
    } else if (!c.file.empty()) {
      EXPECT_EQ(ReadAll(file()), c.file);
      // Being newer is not damage, so the file keeps its own name, where the newer build will look
      // for it.
      EXPECT_FALSE(Exists(damaged(1)));
    }
    if (!c.backup.empty()) {
      EXPECT_EQ(ReadAll(backup()), c.backup);
    }
    EXPECT_FALSE(Exists(backup() + ".damaged-1"));
  }
}

// --- names that are taken ------------------------------------------------------

TEST_F(FilePreferencesTest, SomethingAtATemporaryNameNeverStopsSaves) {
  // The process number is part of the name, so the test can occupy exactly the temporary name this
  // process would use.
  const std::string ownTemp = file() + ".tmp-" + std::to_string(::getpid());
  // Describes what blocks a temporary name and when it appears there. Empty folders are expected
  // to be cleared away, while a folder with content and a link are left as they are.
  struct Case {
    const char* name;
    std::string at;
    bool afterLoad;  // made after the store loaded (a load removes what it can)
    bool folder;     // else a dangling symlink
    bool withEntry;
    bool removed;    // gone after the saves
  };
  const Case cases[] = {
      {"folder with an entry at <file>.tmp", file() + ".tmp", false, true, true, false},
      {"empty folder at <file>.tmp", file() + ".tmp", false, true, false, true},
      {"folder with an entry at this process's name", ownTemp, false, true, true, false},
      {"empty folder at this process's name, made after load", ownTemp, true, true, false, true},
      {"dangling link at this process's name", ownTemp, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directory(folder.path());
    PrefsLog caseLog;
    auto make = [&] {
      if (c.folder) {
        std::filesystem::create_directory(c.at);
        if (c.withEntry) WriteAll(c.at + "/inside", "kept");
      } else {
        std::filesystem::create_symlink(folder / "nowhere", c.at);
      }
    };
    if (!c.afterLoad) make();
    FilePreferences store(file(), caseLog.log);
    // Made between load and save, so the cleanup done while loading cannot remove it and the save
    // itself has to cope.
    if (c.afterLoad) make();
    for (int coins : {1, 2}) {
      store.SetInt("Coins", coins);
      EXPECT_TRUE(store.Save()) << caseLog.Dump();
    }
    EXPECT_EQ(FilePreferences(file(), quiet.log).GetInt("Coins", 0), 2);
    EXPECT_EQ(Exists(c.at), !c.removed);
    if (c.withEntry) {
      EXPECT_EQ(ReadAll(c.at + "/inside"), "kept");
    }
    EXPECT_FALSE(Exists(folder / "nowhere")) << "nothing is written through a link";
    // Counts what is left under temporary names: the obstacle itself where it stays, otherwise
    // nothing. A second name would mean that a save left its own file behind.
    std::set<std::string> temps = robo::test::TempNames(folder.path());
    EXPECT_EQ(temps.size(), c.removed ? 0u : 1u);
  }
}

TEST_F(FilePreferencesTest, ALinkAtADamagedNameIsSkipped) {
  // Both links point to files that do not exist. A check that followed them would report the two
  // names as free and then move the damaged file over a link.
  std::filesystem::create_symlink(folder / "nowhere", damaged(1));
  std::filesystem::create_symlink(folder / "prefs.txt.bak", damaged(2));
  WriteAll(file(), "garbage");

  FilePreferences store(file(), log.log);
  EXPECT_EQ(store.loadResult(), PreferencesLoad::StartedEmpty);
  // Numbers 1 and 2 are occupied by the links themselves, so 3 is the first free name.
  EXPECT_TRUE(log.Has(LogLevel::Error, "kept it as " + damaged(3))) << log.Dump();
  EXPECT_EQ(ReadAll(damaged(3)), "garbage");
  EXPECT_TRUE(std::filesystem::is_symlink(damaged(1)));
  EXPECT_EQ(std::filesystem::read_symlink(damaged(1)), folder / "nowhere");
  EXPECT_TRUE(std::filesystem::is_symlink(damaged(2)));
}

// --- line ends -------------------------------------------------------------

std::string WithCrLf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

TEST_F(FilePreferencesTest, CrLfFileLoadsWhenItsChecksumMatches) {
  const std::string body = "Coins=740\nRobot 2=1\n";
  const Values values{{"Coins", 740}, {"Robot 2", 1}};
  // A text whose line ends were changed, whether it should load, and if not, the reason to be
  // logged.
  struct Case {
    const char* name;
    std::string text;
    bool loads;
    const char* reason;  // when it does not
  };
  std::string flipped = WithCrLf(Crafted(body));
  flipped[flipped.find("740")] = '9';
  // Two checksums are acceptable: the one of the LF text, left from before the conversion, and the
  // one of the bytes as they stand. Different line ends alone are thus no damage, but a changed
  // digit matches neither. In the last case the CRs are not followed by LF, so they belong to the
  // entry and make it invalid.
  const Case cases[] = {
      {"re-saved with CR LF, checksum of the LF text", WithCrLf(Crafted(body)), true, ""},
      {"checksum of the CR LF text as written", WithCrLf(Crafted(body)).substr(0, 0) + [&] {
         // Computed over the converted body, CRs included, to match a file that was written with
         // these line ends from the start.
         std::string crlfBody = WithCrLf(body);
         char crc[9];
         std::snprintf(crc, sizeof crc, "%08X", FilePreferences::Checksum(crlfBody));
         return "robo-preferences version=1 entries=2 crc32=" + std::string(crc) + "\r\n" + crlfBody;
       }(), true, ""},
      {"only the header line ends in CR LF", [&] {
         std::string t = Crafted(body);
         t.insert(t.find('\n'), "\r");
         return t;
       }(), true, ""},
      {"CR LF with a changed digit", flipped, false, "checksum mismatch"},
      {"a CR that ends no line", Crafted("Coins=740\r\rRobot 2=1\n"), false, "line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directory(folder.path());
    PrefsLog caseLog;
    WriteAll(file(), c.text);
    FilePreferences store(file(), caseLog.log);
    if (!c.loads) {
      EXPECT_EQ(store.loadResult(), PreferencesLoad::StartedEmpty);
      EXPECT_TRUE(caseLog.Has(LogLevel::Error, "is damaged", c.reason)) << caseLog.Dump();
      EXPECT_EQ(ReadAll(damaged(1)), c.text);
      // The rest of the loop is for files that load; a rejected one ends with its bytes kept
      // aside, CRs included.
      continue;
    }
    EXPECT_EQ(store.loadResult(), PreferencesLoad::Loaded) << caseLog.Dump();
    EXPECT_EQ(store.values(), values);
    EXPECT_EQ(caseLog.Lines(), 0u) << caseLog.Dump();
    // The value has to change, or Save would have nothing to write and the file would keep its CR
    // LF ends.
    store.SetInt("Coins", 741);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadAll(file()), FilePreferences::Format({{"Coins", 741}, {"Robot 2", 1}})) << "LF ends again";
    EXPECT_EQ(ReadAll(backup()), c.text) << "the edited file is the backup";
  }
}

// --- status --------------------------------------------------------------------

TEST_F(FilePreferencesTest, StatusTellsAFrontEndWhatHappenedAtLoad) {
  // Lists the whole status expected after each kind of load. The setup functions use the fixture's
  // file, so they run after the folder has been emptied.
  struct Case {
    const char* name;
    std::function<void()> prepare;
    PreferencesLoad load;
    bool savingEnabled;
    bool backupLoaded;
    std::size_t keptAside;
    const char* notice;  // part of one notice; empty: no notices
  };
  const Case cases[] = {
      {"fresh install", []  {}, PreferencesLoad::Fresh, true, false, 0, ""},
      {"loaded", [this] { SaveFile({{"Coins", 3}}); }, PreferencesLoad::Loaded, true, false, 0,
       ""},
      {"damaged, backup loaded",
       [this] {
         SaveFile({{"Coins", 3}});
         SaveFile({{"Coins", 4}});
         WriteAll(file(), "garbage");
       },
       PreferencesLoad::FromBackup, true, true, 1, "The previous saved copy"},
      {"damaged, no backup", [this] { WriteAll(file(), "garbage"); },
       PreferencesLoad::StartedEmpty, true, false, 1, "kept as"},
      {"newer version",
       [this] { WriteAll(file(), "robo-preferences version=2 entries=0 crc32=00000000\n"); },
       PreferencesLoad::SavingDisabled, false, false, 0, "written by a newer version"},
      {"unusable", [this] { std::filesystem::create_directory(file()); },
       PreferencesLoad::SavingDisabled, false, false, 0, "will not be saved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directory(folder.path());
    c.prepare();
    FilePreferences store(file(), quiet.log);
    platform::PreferencesStatus status = store.status();
    EXPECT_EQ(status.load, c.load);
    EXPECT_EQ(status.savingEnabled, c.savingEnabled);
    // The reason and the flag must agree: a text is present exactly when saving is disabled.
    EXPECT_EQ(status.savingDisabledReason.empty(), c.savingEnabled);
    EXPECT_EQ(status.backupLoaded, c.backupLoaded);
    if (c.backupLoaded) {
      EXPECT_EQ(status.loadedFrom, backup());
    }
    EXPECT_EQ(status.keptAside.size(), c.keptAside);
    if (c.keptAside) {
      EXPECT_EQ(status.keptAside[0], damaged(1));
    }
    EXPECT_FALSE(status.lockedByAnotherInstance);
    std::vector<std::string> notices = status.Notices();
    if (std::string_view(c.notice).empty()) {
      // The message is evaluated just when the check fails, so front() is not called on an empty
      // list.
      EXPECT_TRUE(notices.empty()) << notices.front();
    } else {
      bool found = false;
      // One matching notice is enough, as a load can produce several and their order is not part
      // of this check.
      for (const std::string& n : notices) found = found || n.find(c.notice) != std::string::npos;
      EXPECT_TRUE(found) << c.notice;
    }
  }
}

// A lock belongs to an open file, so a second store in the same process is held
// off just as one in another process is (the two-process cases are in
// TwoProcessTest.cpp).
TEST_F(FilePreferencesTest, SecondStoreOnTheSameFileLoadsButCannotSave) {
  SaveFile({{"Coins", 70}});
  FilePreferences first(file(), quiet.log);
  // Makes sure the first store really holds the lock; otherwise the second one would have nothing
  // to be held off by.
  ASSERT_TRUE(first.savingEnabled());
  const std::string before = ReadAll(file());

  FilePreferences second(file(), log.log);
  EXPECT_EQ(second.loadResult(), PreferencesLoad::SavingDisabled);
  EXPECT_EQ(second.GetInt("Coins", 0), 70) << "the values are loaded";
  EXPECT_TRUE(log.Has(LogLevel::Error, file(), "held by another instance", "saving is disabled")) << log.Dump();
  platform::PreferencesStatus status = second.status();
  EXPECT_TRUE(status.lockedByAnotherInstance);
  // Being locked out is no fallback: the values come from the main file, not from the backup.
  EXPECT_EQ(status.loadedFrom, file());
  ASSERT_FALSE(status.Notices().empty());
  EXPECT_NE(status.Notices()[0].find("Another instance"), std::string::npos);
  second.SetInt("Coins", 1);
  EXPECT_FALSE(second.Save());
  EXPECT_TRUE(log.Has(LogLevel::Error, "saving is disabled because another instance of the game holds " + file()))
      << log.Dump();
  EXPECT_EQ(ReadAll(file()), before);

  // The holder's saves move the lock to each new file.
  for (int coins : {71, 72}) {
    // Each save puts a new file under the name, and a lock on the old one would no longer protect
    // it. A third store opened after each save must still be refused.
    first.SetInt("Coins", coins);
    ASSERT_TRUE(first.Save());
    EXPECT_FALSE(FilePreferences(file(), quiet.log).savingEnabled());
  }
}

// Two stores that both found no file: the first save takes the file; the other
// store's save never replaces it, whether the first store is still open or not.
TEST_F(FilePreferencesTest, FirstSaveNeverReplacesAFileMadeSinceTheLoad) {
  for (bool firstStillOpen : {true, false}) {
    SCOPED_TRACE(firstStillOpen ? "the first store still open" : "the first store closed");
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directory(folder.path());
    PrefsLog caseLog;
    // Opened while there is no file, so it has nothing to lock and believes that saving is
    // possible.
    FilePreferences late(file(), caseLog.log);
    ASSERT_EQ(late.loadResult(), PreferencesLoad::Fresh);
    auto first = std::make_unique<FilePreferences>(file(), quiet.log);
    first->SetInt("Coins", 1);
    ASSERT_TRUE(first->Save());
    // Closing gives up the lock, which leaves the mere presence of the file as the sign that
    // someone else has written it.
    if (!firstStillOpen) first.reset();
    const std::string written = ReadAll(file());

    // The late store's first save must notice the file made in the meantime. Replacing it would
    // lose the coins the other store has already saved.
    late.SetInt("Coins", 2);
    EXPECT_FALSE(late.Save());
    EXPECT_TRUE(caseLog.Has(LogLevel::Error, "Preferences not saved to " + file(),
                            firstStillOpen ? "another instance of the game holds"
                                           : "another instance of the game wrote",
                            "saving is disabled"))
        << caseLog.Dump();
    // The flag describes a holder that is still there; a file left by a closed instance disables
    // saving without it.
    EXPECT_EQ(late.status().lockedByAnotherInstance, firstStillOpen);
    EXPECT_FALSE(late.savingEnabled());
    EXPECT_EQ(ReadAll(file()), written);
    EXPECT_TRUE(robo::test::TempNames(folder.path()).empty());
  }
}

// Some file systems (network mounts without a lock service) refuse locks: the
// store warns once and saves as it always did.
TEST_F(FilePreferencesTest, WithoutLocksSavesStillWork) {
  // Refuses each lock request with the error of a system that has no locks to give; the other
  // operations stay real.
  class NoLocks : public FileOps {
   public:
    int Flock(int, int) override {
      errno = ENOLCK;
      return -1;
    }
  };
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "existing file" : "no file");
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directory(folder.path());
    if (existing) SaveFile({{"Coins", 1}});
    PrefsLog caseLog;
    FilePreferences store(file(), caseLog.log, std::make_shared<NoLocks>());
    EXPECT_TRUE(store.savingEnabled());
    for (int coins : {2, 3, 4}) {
      store.SetInt("Coins", coins);
      EXPECT_TRUE(store.Save()) << caseLog.Dump();
    }
    // One load and three saves, with a new file each time to be locked, still give a single
    // warning.
    EXPECT_EQ(caseLog.Count(LogLevel::Warning), 1u) << caseLog.Dump();
    EXPECT_TRUE(caseLog.Has(LogLevel::Warning, "cannot be locked", "No locks available")) << caseLog.Dump();
    EXPECT_EQ(caseLog.Count(LogLevel::Error), 0u) << caseLog.Dump();
    EXPECT_EQ(FilePreferences(file(), quiet.log, std::make_shared<NoLocks>()).GetInt("Coins", 0), 4);
  }
}

}  // namespace
