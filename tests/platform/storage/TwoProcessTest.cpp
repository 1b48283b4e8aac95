// Two processes on one preferences file: the player starts the game twice, or a
// tool runs beside it. Every case runs real processes (fork), real locks and real
// crashes (SIGKILL).

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/storage/FilePreferences.h"
#include "platform/storage/PrefsSupport.h"

using platform::FileOps;
using platform::FilePreferences;
using platform::LogLevel;
using platform::PreferencesLoad;
using robo::test::PrefsLog;
using robo::test::ReadAll;
using robo::test::TempFolder;
using robo::test::TempNames;

namespace {

// Log callback that drops its lines, for stores whose messages no test looks at.
void Silent(LogLevel, std::string_view) {}

// Owns both ends of a pipe that parent and child use to wait for each other. After a fork each
// process has its own copy of both ends, and a reader sees end of file only when the last copy of
// the write end is closed. That is why each side closes the ends it does not use.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe2 failed";
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void CloseRead() {
    if (read >= 0) ::close(read);
    // The -1 keeps the destructor from closing the number again, which by then may belong to
    // another open file.
    read = -1;
  }
  void CloseWrite() {
    if (write >= 0) ::close(write);
    write = -1;
  }
};

// One byte, or -1 at end of file.
int ReadByte(int fd) {
  // Unsigned, so a byte of 0xFF comes back as 255 and cannot be taken for the -1 of end of file.
  unsigned char c = 0;
  for (;;) {
    ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 ? c : -1;
  }
}

void WriteByte(int fd, char c) {
  while (::write(fd, &c, 1) < 0 && errno == EINTR) {
  }
}

// Runs `body` in a forked child and returns the child's pid without waiting; Reap collects it. The
// flush keeps the child from starting with a copy of buffered output that could be printed twice.
// Leaving through _exit means the child never returns into the test, where its copy of TempFolder
// would delete the folder the parent still uses.
pid_t Spawn(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return pid;
}

// The exit code, or minus the signal that ended the process.
int Reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Signals come back negative, so a killed child gives -9 for SIGKILL and cannot be confused with
  // an exit code, which is 0 to 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1000;
}

// Parses the file's text directly instead of opening a store, so looking at the value does not
// compete for the file. Gives -1 for text that does not parse and for a missing key, which works
// because the tests store only positive numbers.
std::int32_t FileValue(const std::string& path, std::string_view key) {
  auto values = FilePreferences::Parse(ReadAll(path), nullptr);
  if (!values) return -1;
  auto it = values->find(key);
  return it == values->end() ? -1 : it->second;
}

// Tells the rename that installs a new file from a rename of some other file, so the hook fires
// only for the former.
bool IsTemp(const std::string& from) { return from.find(".tmp") != std::string::npos; }

// Calls `hook` just before the new file would be renamed into place.
class BeforeInstall : public FileOps {
 public:
  explicit BeforeInstall(std::function<void()> hook) : hook_(std::move(hook)) {}
  int Rename(const std::string& from, const std::string& to) override {
    // The hook runs while the temporary file still has its own name, so a test can crash or pause
    // the save at exactly this point.
    if (IsTemp(from)) hook_();
    return FileOps::Rename(from, to);
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    if (IsTemp(from)) hook_();
    return FileOps::RenameNoReplace(from, to);
  }

 private:
  std::function<void()> hook_;
};

TEST(PreferencesTwoProcesses, SecondInstanceLoadsTheValuesAndCannotSaveUntilTheHolderDies) {
  TempFolder folder;
  const std::string path = folder / "prefs.txt";
  {
    // The block destroys the seed store before the child is started, so the child can become the
    // one that owns the file.
    FilePreferences seed(path, Silent);
    seed.SetInt("Coins", 50);
    ASSERT_TRUE(seed.Save());
  }
  Pipe ready, hold;
  pid_t holder = Spawn([&] {
    ready.CloseRead();
    hold.CloseWrite();
    FilePreferences store(path, Silent);
    // A failure here exits before the byte is sent. The parent then reads end of file instead of
    // 'r' and stops at its assertion.
    if (!store.savingEnabled()) return 1;
    store.SetInt("Coins", 111);
    if (!store.Save()) return 2;
    WriteByte(ready.write, 'r');
    // Keeps the store open until the kill. No byte is ever sent: if an assertion ends the test
    // early, the parent's end of the pipe closes and this read returns, so the child does not
    // linger.
    ReadByte(hold.read);
    return 0;
  });
  // Without this the parent would hold a write end itself, and its read would block for good if
  // the child exited early.
  ready.CloseWrite();
  ASSERT_EQ(ReadByte(ready.read), 'r');
  // Taken after the holder's save, to show byte for byte that the refused save below leaves the
  // file alone.
  const std::string heldFile = ReadAll(path);

  {
    PrefsLog log;
    FilePreferences second(path, log.log);
    EXPECT_EQ(second.loadResult(), PreferencesLoad::SavingDisabled);
    EXPECT_FALSE(second.savingEnabled());
    EXPECT_TRUE(second.status().lockedByAnotherInstance);
    // 111 is what the holder saved, not the seed's 50: a store that may not save still reads the
    // current file.
    EXPECT_EQ(second.GetInt("Coins", 0), 111);
    EXPECT_TRUE(log.Has(LogLevel::Error, path, "held by another instance of the game", "saving is disabled"))
        << log.Dump();
    second.SetInt("Coins", 5);
    EXPECT_FALSE(second.Save());
    EXPECT_EQ(ReadAll(path), heldFile);
  }

  // The holder crashes: the kernel drops its lock, and the next start owns the file.
  ::kill(holder, SIGKILL);
  // A kill only sends the signal. Waiting for the child makes sure it is gone, and its lock with
  // it, before the next store opens the file.
  EXPECT_EQ(Reap(holder), -SIGKILL);
  PrefsLog log;
  FilePreferences next(path, log.log);
  EXPECT_EQ(next.loadResult(), PreferencesLoad::Loaded) << log.Dump();
  EXPECT_TRUE(next.savingEnabled());
  EXPECT_EQ(next.GetInt("Coins", 0), 111);
  next.SetInt("Coins", 112);
  EXPECT_TRUE(next.Save()) << log.Dump();
  EXPECT_EQ(FileValue(path, "Coins"), 112);
}

TEST(PreferencesTwoProcesses, TemporaryFileOfACrashedSaveIsRemovedAtTheNextLoad) {
  TempFolder folder;
  const std::string path = folder / "prefs.txt";
  {
    FilePreferences seed(path, Silent);
    seed.SetInt("Coins", 1);
    ASSERT_TRUE(seed.Save());
  }
  pid_t crashing = Spawn([&] {
    // The child kills itself in the middle of Save, so code 3 below is reached only if no
    // temporary file was ever renamed.
    FilePreferences store(path, Silent, std::make_shared<BeforeInstall>([] { ::raise(SIGKILL); }));
    store.SetInt("Coins", 2);
    store.Save();
    return 3;
  });
  ASSERT_EQ(Reap(crashing), -SIGKILL);
  std::set<std::string> left = TempNames(folder.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(FileValue(folder / *left.begin(), "Coins"), 2) << "the crash came after the whole file was written";

  PrefsLog log;
  FilePreferences next(path, log.log);
  EXPECT_EQ(next.loadResult(), PreferencesLoad::Loaded);
  // The old value stays: the complete but uninstalled file holding 2 is thrown away, not adopted.
  EXPECT_EQ(next.GetInt("Coins", 0), 1);
  EXPECT_TRUE(TempNames(folder.path()).empty());
  EXPECT_TRUE(log.Has(LogLevel::Info, folder / *left.begin())) << log.Dump();
}

// No file yet, and two instances: a load beside a save in progress leaves that
// save's temporary file alone, and once the save is in place its store owns the file.
TEST(PreferencesTwoProcesses, SaveInProgressIsNotSweptAndTakesTheFile) {
  TempFolder folder;
  const std::string path = folder / "prefs.txt";
  // Two pipes carry news from the child (paused, saved) and two carry permission to it (proceed,
  // hold), which fixes the order of steps in both processes without sleeping.
  Pipe paused, proceed, saved, hold;
  pid_t first = Spawn([&] {
    paused.CloseRead();
    proceed.CloseWrite();
    saved.CloseRead();
    hold.CloseWrite();
    auto ops = std::make_shared<BeforeInstall>([&] {
      // The save stops here with its temporary file written and waits for the parent's 'g', which
      // leaves room to load a second store beside it.
      WriteByte(paused.write, 'p');
      ReadByte(proceed.read);
    });
    FilePreferences store(path, Silent, ops);
    store.SetInt("Coins", 7);
    if (!store.Save()) return 2;
    WriteByte(saved.write, 's');
    ReadByte(hold.read);
    return 0;
  });
  paused.CloseWrite();
  saved.CloseWrite();
  ASSERT_EQ(ReadByte(paused.read), 'p');
  const std::set<std::string> inProgress = TempNames(folder.path());
  ASSERT_EQ(inProgress.size(), 1u);

  PrefsLog log;
  FilePreferences late(path, log.log);
  // Fresh, because prefs.txt does not exist until the first store's rename goes through.
  EXPECT_EQ(late.loadResult(), PreferencesLoad::Fresh);
  EXPECT_EQ(TempNames(folder.path()), inProgress) << "a locked temporary file is not a leftover";

  WriteByte(proceed.write, 'g');
  ASSERT_EQ(ReadByte(saved.read), 's');
  EXPECT_EQ(FileValue(path, "Coins"), 7);
  late.SetInt("Coins", 9);
  // The late store loaded while there was no file to hold, so it learns only at its own save that
  // the file now has an owner.
  EXPECT_FALSE(late.Save());
  EXPECT_TRUE(log.Has(LogLevel::Error, "Preferences not saved to " + path, "another instance of the game holds"))
      << log.Dump();
  EXPECT_TRUE(late.status().lockedByAnotherInstance);
  EXPECT_EQ(FileValue(path, "Coins"), 7);
  EXPECT_TRUE(TempNames(folder.path()).empty());

  // Closing the write end gives the child end of file, which ends its wait. Reaping first would
  // block both processes.
  hold.CloseWrite();
  EXPECT_EQ(Reap(first), 0);
}

// Two writers started together, each saving its own key, and a reader loading
// beside them: no acknowledged save is ever lost, and the reader never finds a
// file it has to throw away.
TEST(PreferencesTwoProcesses, TwoWritersAndAReaderNeverLoseAnAcknowledgedSave) {
  constexpr int kTrials = 10;
  constexpr std::uint32_t kSaves = 100;
  constexpr int kLoads = 50;
  // Starting without a file lets both writers load before either has saved, so they also compete
  // to create it.
  for (bool existing : {false, true}) {
    for (int trial = 0; trial < kTrials; ++trial) {
      SCOPED_TRACE(std::string(existing ? "existing file" : "no file") + ", trial " + std::to_string(trial));
      TempFolder folder;
      const std::string path = folder / "prefs.txt";
      if (existing) {
        FilePreferences seed(path, Silent);
        seed.SetInt("Start", 1);
        ASSERT_TRUE(seed.Save());
      }
      Pipe go, acks;
      std::vector<pid_t> writers;
      for (std::uint32_t w = 0; w < 2; ++w) {
        writers.push_back(Spawn([&, w] {
          go.CloseWrite();
          acks.CloseRead();
          // Starting gate: the read returns only when the last write end is closed, which the
          // parent does once both writers exist.
          ReadByte(go.read);
          FilePreferences store(path, Silent);
          const std::string key = "Writer " + std::to_string(w);
          for (std::uint32_t i = 1; i <= kSaves; ++i) {
            store.SetInt(key, static_cast<std::int32_t>(i));
            // A refused save is expected while another process holds the file. It is not
            // acknowledged, so the checks ask nothing of it.
            if (!store.Save()) continue;
            std::uint32_t record[2] = {w, i};
            // Eight bytes are well below the size up to which a pipe write is atomic, so records
            // of the two writers cannot mix.
            if (::write(acks.write, record, sizeof record) != sizeof record) return 12;
          }
          return 0;
        }));
      }
      go.CloseWrite();
      go.CloseRead();

      // Zero means no acknowledged save, since the writers count from 1.
      std::uint32_t lastAck[2] = {0, 0};
      std::uint32_t record[2];
      auto readRecord = [&] {
        for (;;) {
          ssize_t n = ::read(acks.read, record, sizeof record);
          if (n < 0 && errno == EINTR) continue;
          if (n != sizeof record) return false;
          // One writer's records arrive in the order it wrote them, so the value left here is its
          // latest acknowledged save.
          lastAck[record[0]] = record[1];
          return true;
        }
      };
      pid_t reader = -1;
      // Waiting for the first acknowledgement guarantees that the file exists, so the reader can
      // treat a Fresh result as an error.
      if (readRecord()) {
        reader = Spawn([&] {
          acks.CloseRead();
          acks.CloseWrite();
          for (int i = 0; i < kLoads; ++i) {
            FilePreferences store(path, Silent);
            if (store.loadResult() != PreferencesLoad::Loaded && store.loadResult() != PreferencesLoad::SavingDisabled)
              return 1;
            if (store.values().empty()) return 2;
          }
          return 0;
        });
      }
      // The parent must drop its own write end before draining, or the loop below would never see
      // end of file.
      acks.CloseWrite();
      while (readRecord()) {
      }
      for (pid_t pid : writers) EXPECT_EQ(Reap(pid), 0);
      if (reader > 0) {
        EXPECT_EQ(Reap(reader), 0) << "the reader found a damaged or empty file";
      }

      // Guards against a trial that passes only because no save succeeded.
      EXPECT_GT(lastAck[0] + lastAck[1], 0u);
      // Opened after all the children are reaped, so none of them can still hold the file and a
      // full Loaded is required.
      FilePreferences check(path, Silent);
      EXPECT_EQ(check.loadResult(), PreferencesLoad::Loaded);
      for (std::uint32_t w = 0; w < 2; ++w) {
        if (lastAck[w] == 0) continue;
        EXPECT_EQ(check.GetInt("Writer " + std::to_string(w), 0), static_cast<std::int32_t>(lastAck[w]))
            << "writer " << w << " lost its last acknowledged save";
      }
      if (existing) {
        EXPECT_EQ(check.GetInt("Start", 0), 1);
      }
      // A name with ".damaged" would mean that some load judged the file unreadable and set it
      // aside.
      for (const std::string& name : folder.Entries())
        EXPECT_EQ(name.find(".damaged"), std::string::npos) << name;
      EXPECT_TRUE(TempNames(folder.path()).empty());
      if (HasFailure()) return;
    }
  }
}

}  // namespace
