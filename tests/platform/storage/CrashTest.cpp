// Crash test: a child process writes and saves in a loop and reports every
// acknowledged save over a pipe; the parent kills it with SIGKILL at a random
// moment, reloads the file and checks it against the acknowledged writes. Killing
// a process loses exactly what a crashing game loses: everything not yet handed to
// the kernel, and nothing the kernel already has.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/storage/FilePreferences.h"
#include "platform/storage/PrefsSupport.h"

using platform::FileOps;
using platform::FilePreferences;
using platform::LogLevel;
using platform::PreferencesLoad;
using robo::test::PrefsLog;
using robo::test::TempFolder;

namespace {

using Values = std::map<std::string, std::int32_t, std::less<>>;

// Write number i sets kKeys[KeyOf(i)] to ValueOf(i); both sides compute them.
const std::vector<std::string> kKeys = {
    "Coins",       "LevelsUnlocked", "SelectedLevelID", "SelectedCarID", "Robot 2",      "Car 1",
    "Bat 3",       "a=b%",           "line\nbreak",     " edge ",        "\xC3\xA9t\xC3\xA9", "userConsent",
    "TermsShown",  "RemoteConfigCheck"};

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}
const std::string& KeyOf(std::uint32_t i) { return kKeys[Mix(i) % kKeys.size()]; }
std::int32_t ValueOf(std::uint32_t i) {
  switch (i % 13) {
    case 0: return INT32_MIN;
    case 1: return INT32_MAX;
    default: return static_cast<std::int32_t>(static_cast<std::uint32_t>(Mix(i ^ 0x5EEDu)));
  }
}

bool ReadAck(int fd, std::uint32_t& out) {
  unsigned char bytes[4];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  out = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
        std::uint32_t(bytes[3]) << 24;
  return true;
}

bool WriteAck(int fd, std::uint32_t i) {
  unsigned char bytes[4] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8),
                            static_cast<unsigned char>(i >> 16), static_cast<unsigned char>(i >> 24)};
  return ::write(fd, bytes, sizeof bytes) == sizeof bytes;
}

void SpinFor(std::chrono::nanoseconds delay) {
  const auto until = std::chrono::steady_clock::now() + delay;
  while (std::chrono::steady_clock::now() < until) {
  }
}

using OpsFactory = std::function<std::shared_ptr<FileOps>(const std::string& path)>;

struct CrashResult {
  int trials = 0;
  int failures = 0;
  std::string firstFailure;
  int inFlightLanded = 0;  // kills after the new file was in place, before the ack
  std::uint32_t writes = 0;
};

class CrashHarness {
 public:
  CrashHarness(std::string path, OpsFactory ops, std::uint64_t seed)
      : path_(std::move(path)), ops_(std::move(ops)), rng_(seed) {}

  CrashResult Run(int trials, bool stopAtFirstFailure) {
    CrashResult result;
    // Kill within the next couple of saves after the chosen ack, so kills land all
    // over the save cycle whatever the disk's speed.
    const double maxDelayMicros = std::max(20.0, 2.5 * SaveMicros());
    Values model;         // the file's verified content so far
    std::uint32_t next = 0;  // the next write number
    for (int t = 0; t < trials; ++t) {
      ++result.trials;
      std::string failure = Trial(model, next, maxDelayMicros, result);
      if (failure.empty()) continue;
      if (++result.failures == 1) result.firstFailure = "trial " + std::to_string(t) + ": " + failure;
      if (stopAtFirstFailure) break;
    }
    result.writes = next;
    return result;
  }

 private:
  [[noreturn]] void Child(int ackFd, std::uint32_t first) {
    FilePreferences store(path_, [](LogLevel, std::string_view) {}, ops_(path_));
    if (store.loadResult() != PreferencesLoad::Fresh && store.loadResult() != PreferencesLoad::Loaded) ::_exit(10);
    for (std::uint32_t i = first; i < first + 100000; ++i) {
      store.SetInt(KeyOf(i), ValueOf(i));
      if (!store.Save()) ::_exit(11);
      if (!WriteAck(ackFd, i)) ::_exit(12);
    }
    ::_exit(0);
  }

  // One child run; returns what went wrong, or nothing.
  std::string Trial(Values& model, std::uint32_t& next, double maxDelayMicros, CrashResult& result) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return "pipe failed";
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
      ::close(fds[0]);
      Child(fds[1], next);
    }
    ::close(fds[1]);

    const int waitAcks = static_cast<int>(rng_() % 4);
    const auto delay = std::chrono::nanoseconds(
        static_cast<long long>(std::uniform_real_distribution<double>(0, maxDelayMicros * 1000)(rng_)));
    std::optional<std::uint32_t> lastAck;
    std::uint32_t ack = 0;
    for (int a = 0; a < waitAcks && ReadAck(fds[0], ack); ++a) lastAck = ack;
    SpinFor(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    while (ReadAck(fds[0], ack)) lastAck = ack;
    ::close(fds[0]);

    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
      return "the child ended by itself with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);

    // Apply the acknowledged writes; the one after the last ack may have landed.
    if (lastAck) {
      for (std::uint32_t i = next; i <= *lastAck; ++i) model[KeyOf(i)] = ValueOf(i);
      next = *lastAck + 1;
    }
    const std::string& flightKey = KeyOf(next);
    const std::int32_t flightValue = ValueOf(next);

    PrefsLog log;
    FilePreferences check(path_, log.log);
    std::string failure;
    bool expectFresh = model.empty();
    if (check.loadResult() != PreferencesLoad::Loaded &&
        !(expectFresh && check.loadResult() == PreferencesLoad::Fresh))
      failure = "the file did not load (" + std::string(platform::ToString(check.loadResult())) + "): " + log.Dump();
    for (const auto& [key, value] : check.values())
      if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) failure += "unexpected key \"" + key + "\"; ";
    bool landed = false;
    for (const std::string& key : kKeys) {
      auto want = model.find(key);
      auto got = check.values().find(key);
      bool hasWant = want != model.end(), hasGot = got != check.values().end();
      if (hasWant == hasGot && (!hasGot || want->second == got->second)) continue;
      if (key == flightKey && hasGot && got->second == flightValue) {
        landed = true;
        continue;
      }
      failure += "key \"" + key + "\" holds " + (hasGot ? std::to_string(got->second) : "nothing") +
                 ", expected " + (hasWant ? std::to_string(want->second) : "nothing") + " or the write in flight; ";
    }
    result.inFlightLanded += landed;
    model = check.values();
    return failure;
  }

  // Mean duration of one save with the factory's operations, on a scratch file
  // in the same folder.
  double SaveMicros() {
    std::string scratch = path_ + ".calibrate";
    double micros = 0;
    {
      FilePreferences store(scratch, [](LogLevel, std::string_view) {}, ops_(scratch));
      for (std::uint32_t i = 0; i < kKeys.size(); ++i) store.SetInt(kKeys[i], ValueOf(i));
      store.Save();
      const int saves = 10;
      auto start = std::chrono::steady_clock::now();
      for (std::uint32_t i = 0; i < saves; ++i) {
        store.SetInt(KeyOf(i), ValueOf(i) ^ 1);
        store.Save();
      }
      micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / saves;
    }
    for (const char* suffix : {"", ".bak"}) ::unlink((scratch + suffix).c_str());
    return micros;
  }

  std::string path_;
  OpsFactory ops_;
  std::mt19937_64 rng_;
};

int Trials() {
  const char* env = std::getenv("ROBO_PREFS_CRASH_TRIALS");
  int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 500;
}

// A store that writes its file in place: the temporary file is the real file,
// truncated, then written in small chunks, each flushed (as slow storage would take
// its time), and the rename is a no-op. No backup either, since a hard link would
// share the torn inode, and no locks, since the "temporary" file is the locked one.
class InPlaceOps : public FileOps {
 public:
  explicit InPlaceOps(std::string path) : path_(std::move(path)), temp_(path_ + ".tmp") {}

  int Open(const std::string& path, int flags, mode_t mode) override {
    if (IsTemp(path)) return FileOps::Open(path_, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    return FileOps::Open(path, flags, mode);
  }
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    ssize_t n = FileOps::Write(fd, data, std::min<std::size_t>(size, 24));
    if (n > 0) FileOps::Fsync(fd);
    return n;
  }
  int Flock(int, int) override { return 0; }
  int Rename(const std::string& from, const std::string& to) override {
    if (IsTemp(from)) return 0;
    return FileOps::Rename(from, to);
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    if (IsTemp(from)) return 0;
    return FileOps::RenameNoReplace(from, to);
  }
  int Link(const std::string&, const std::string&) override {
    errno = EPERM;
    return -1;
  }
  int Unlink(const std::string& path) override {
    if (IsTemp(path)) return 0;
    return FileOps::Unlink(path);
  }

 private:
  // Every temporary name the store may pick.
  bool IsTemp(const std::string& path) const { return path.rfind(temp_, 0) == 0; }

  std::string path_;
  std::string temp_;
};

TEST(PreferencesCrash, KilledWriterNeverLosesAnAcknowledgedWrite) {
  TempFolder folder;
  const std::uint64_t seed = 20240611;
  CrashHarness harness(folder / "prefs.txt", [](const std::string&) { return std::make_shared<FileOps>(); }, seed);
  CrashResult r = harness.Run(Trials(), false);
  EXPECT_EQ(r.failures, 0) << "seed " << seed << ", first: " << r.firstFailure;
  EXPECT_GT(r.writes, 0u);
  std::printf("crash test: %d trials, %u acknowledged writes, in-flight write landed in %d\n", r.trials, r.writes,
              r.inFlightLanded);
}

TEST(PreferencesCrash, HarnessCatchesAStoreThatWritesInPlace) {
  TempFolder folder;
  const std::uint64_t seed = 7;
  CrashHarness harness(folder / "prefs.txt",
                       [](const std::string& path) { return std::make_shared<InPlaceOps>(path); }, seed);
  CrashResult r = harness.Run(100, true);
  EXPECT_GE(r.failures, 1) << "the in-place writer survived " << r.trials << " kills";
  std::printf("in-place writer caught after %d trial(s): %s\n", r.trials, r.firstFailure.c_str());
}

// Purchases: purchase n takes 100 coins (from the default 500) and unlocks car n,
// each write saved on its own, as the game's accessors do; with `batched` the two
// writes go inside one PreferencesBatch. A kill at any moment must leave every
// purchase whole: cars 1..m unlocked and exactly 100 * m coins gone, with m at
// least the number of acknowledged purchases.
class PurchaseHarness {
 public:
  PurchaseHarness(std::string path, bool batched, std::uint64_t seed)
      : path_(std::move(path)), batched_(batched), rng_(seed) {}

  CrashResult Run(int trials, bool stopAtFirstFailure) {
    CrashResult result;
    // Kill within the next couple of purchases after the chosen ack.
    maxDelayMicros_ = std::max(20.0, 2.5 * PurchaseMicros());
    for (int t = 0; t < trials; ++t) {
      ++result.trials;
      std::string failure = Trial(result);
      if (failure.empty()) continue;
      if (++result.failures == 1) result.firstFailure = "trial " + std::to_string(t) + ": " + failure;
      if (stopAtFirstFailure) break;
    }
    return result;
  }

 private:
  static std::string CarKey(std::uint32_t n) { return "Car " + std::to_string(n); }

  bool Buy(FilePreferences& store, std::uint32_t n) const {
    std::optional<platform::PreferencesBatch> batch;
    if (batched_) batch.emplace(store);
    store.SetInt("Coins", store.GetInt("Coins", 500) - 100);
    if (!store.Save()) return false;
    store.SetInt(CarKey(n), 1);
    if (!store.Save()) return false;
    return !batch || batch->End();
  }

  void RemoveFiles() const {
    for (const char* suffix : {"", ".bak", ".tmp", ".bak.tmp"}) ::unlink((path_ + suffix).c_str());
  }

  std::string Trial(CrashResult& result) {
    RemoveFiles();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return "pipe failed";
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
      ::close(fds[0]);
      FilePreferences store(path_, [](LogLevel, std::string_view) {});
      for (std::uint32_t n = 1; n < 100000; ++n) {
        if (!Buy(store, n)) ::_exit(11);
        if (!WriteAck(fds[1], n)) ::_exit(12);
      }
      ::_exit(0);
    }
    ::close(fds[1]);

    const int waitAcks = static_cast<int>(rng_() % 4);
    const auto delay = std::chrono::nanoseconds(
        static_cast<long long>(std::uniform_real_distribution<double>(0, maxDelayMicros_ * 1000)(rng_)));
    std::uint32_t lastAck = 0, ack = 0;
    for (int a = 0; a < waitAcks && ReadAck(fds[0], ack); ++a) lastAck = ack;
    SpinFor(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    while (ReadAck(fds[0], ack)) lastAck = ack;
    ::close(fds[0]);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
      return "the child ended by itself with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    result.writes += lastAck;

    PrefsLog log;
    FilePreferences check(path_, log.log);
    if (check.loadResult() != PreferencesLoad::Loaded && check.loadResult() != PreferencesLoad::Fresh)
      return "the file did not load (" + std::string(platform::ToString(check.loadResult())) + "): " + log.Dump();
    std::uint32_t cars = 0;
    while (check.HasKey(CarKey(cars + 1))) ++cars;
    std::size_t markers = 0;
    for (const auto& [key, value] : check.values()) markers += key.rfind("Car ", 0) == 0;
    const std::int32_t coins = check.GetInt("Coins", 500);
    std::string failure;
    if (markers != cars) failure += std::to_string(markers) + " markers but cars 1.." + std::to_string(cars) + "; ";
    if (coins != 500 - 100 * static_cast<std::int32_t>(cars))
      failure += std::to_string(cars) + " car(s) unlocked but " + std::to_string(coins) + " coins left; ";
    if (cars < lastAck || cars > lastAck + 1)
      failure += std::to_string(cars) + " car(s) unlocked after " + std::to_string(lastAck) + " acknowledged; ";
    return failure;
  }

  double PurchaseMicros() {
    const int purchases = 10;
    auto start = std::chrono::steady_clock::now();
    {
      FilePreferences store(path_, [](LogLevel, std::string_view) {});
      for (std::uint32_t n = 1; n <= purchases; ++n) Buy(store, n);
    }
    double micros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / purchases;
    RemoveFiles();
    return micros;
  }

  std::string path_;
  bool batched_;
  std::mt19937_64 rng_;
  double maxDelayMicros_ = 20.0;
};

TEST(PreferencesCrash, KilledPurchaseInABatchIsWholeOrNotAtAll) {
  TempFolder folder;
  const std::uint64_t seed = 20261224;
  PurchaseHarness harness(folder / "prefs.txt", true, seed);
  CrashResult r = harness.Run(Trials(), false);
  EXPECT_EQ(r.failures, 0) << "seed " << seed << ", first: " << r.firstFailure;
  EXPECT_GT(r.writes, 0u);
  std::printf("purchase crash test: %d trials, %u acknowledged purchases\n", r.trials, r.writes);
}

// The same purchases without a batch: two saves, and a kill between them takes
// the coins and gives no car. The harness must see it.
TEST(PreferencesCrash, HarnessCatchesAPurchaseSavedInTwoSteps) {
  TempFolder folder;
  const std::uint64_t seed = 11;
  PurchaseHarness harness(folder / "prefs.txt", false, seed);
  CrashResult r = harness.Run(200, true);
  EXPECT_GE(r.failures, 1) << "two-step purchases survived " << r.trials << " kills";
  std::printf("two-step purchase caught after %d trial(s): %s\n", r.trials, r.firstFailure.c_str());
}

}  // namespace
