// Preferences save rate: FilePreferences::Save (one changed value, then save) against
// the bare recipe it is built on (write a temporary file, fsync, rename, fsync the
// folder) and against SQLite in WAL mode with synchronous=FULL, one UPDATE per
// transaction. All three run in the same process on the same folder, a fresh one
// under $TMPDIR (or /tmp): point TMPDIR at the disk to measure. Times are wall
// clock per save; the ratios, printed after the table, are of save rates.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "BenchRatio.h"
#include "platform/storage/FilePreferences.h"

namespace {

using Values = std::map<std::string, std::int32_t, std::less<>>;

// A store the size of the game's: coins, levels, selections, unlock markers, consent.
Values GameValues() {
  Values v{{"Coins", 500},        {"LevelsUnlocked", 3}, {"SelectedLevelID", 2},   {"SelectedModeID", 0},
           {"SelectedCarID", 1},  {"SelectedBatID", 0},  {"SelectedRobotID", 2}, {"userConsent", 1},
           {"TermsShown", 1},     {"RemoteConfigCheck", 1}};
  for (int id = 1; id <= 3; ++id) {
    v["Robot " + std::to_string(id)] = 1;
    v["Car " + std::to_string(id)] = 1;
    v["Bat " + std::to_string(id)] = 1;
  }
  return v;
}

class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "robo-bench-prefs-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path_ = pattern;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const char* name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

Folder& folder() {
  static Folder f;
  return f;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench_prefs: %s failed\n", what);
    std::exit(1);
  }
}

void BM_FilePreferencesSave(benchmark::State& state) {
  std::string path = folder() / "store.txt";
  platform::FilePreferences store(path, [](platform::LogLevel, std::string_view) {});
  for (const auto& [k, v] : GameValues()) store.SetInt(k, v);
  Check(store.Save(), "first save");
  std::int32_t coins = 0;
  for (auto _ : state) {
    store.SetInt("Coins", ++coins);
    Check(store.Save(), "save");
  }
  state.SetItemsProcessed(state.iterations());
}

// The same bytes through the bare crash-safe recipe, without formatting, backup
// or error handling beyond a check.
void BM_BareRecipe(benchmark::State& state) {
  std::string path = folder() / "recipe.txt";
  std::string temp = path + ".tmp";
  std::string text = platform::FilePreferences::Format(GameValues());
  for (auto _ : state) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Check(fd >= 0, "open");
    Check(::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()), "write");
    Check(::fsync(fd) == 0, "fsync");
    Check(::close(fd) == 0, "close");
    Check(::rename(temp.c_str(), path.c_str()) == 0, "rename");
    int dir = ::open(folder().path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(dir >= 0, "open folder");
    Check(::fsync(dir) == 0, "fsync folder");
    ::close(dir);
  }
  state.SetItemsProcessed(state.iterations());
}

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "bench_prefs: %s: %s\n", sql, error ? error : "?");
    std::exit(1);
  }
}

// Autocommit: each UPDATE is its own transaction, committed durably before step returns.
void BM_SqliteWalUpdate(benchmark::State& state) {
  std::string path = folder() / "store.sqlite";
  sqlite3* db = nullptr;
  Check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "sqlite3_open");
  Exec(db, "PRAGMA journal_mode=WAL");
  Exec(db, "PRAGMA synchronous=FULL");
  Exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID");
  sqlite3_stmt* insert = nullptr;
  Check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES(?1, ?2)", -1, &insert, nullptr) == SQLITE_OK,
        "prepare insert");
  for (const auto& [k, v] : GameValues()) {
    sqlite3_bind_text(insert, 1, k.c_str(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 2, v);
    Check(sqlite3_step(insert) == SQLITE_DONE, "insert");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);

  sqlite3_stmt* update = nullptr;
  Check(sqlite3_prepare_v2(db, "UPDATE prefs SET value = ?1 WHERE key = 'Coins'", -1, &update, nullptr) == SQLITE_OK,
        "prepare update");
  int coins = 0;
  for (auto _ : state) {
    sqlite3_bind_int(update, 1, ++coins);
    Check(sqlite3_step(update) == SQLITE_DONE, "update");
    sqlite3_reset(update);
  }
  state.SetItemsProcessed(state.iterations());
  sqlite3_finalize(update);
  sqlite3_close(db);
}

BENCHMARK(BM_BareRecipe)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilePreferencesSave)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteWalUpdate)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Rates: saves per second of the store against the same bytes through the bare
  // temp + fsync + rename + folder fsync recipe, and against SQLite in WAL mode.
  robo::bench::RatioReporter::CompareRate("BM_FilePreferencesSave/real_time", "BM_BareRecipe/real_time",
                                          "durable saves per second; goal >= 1.0");
  robo::bench::RatioReporter::CompareRate("BM_FilePreferencesSave/real_time", "BM_SqliteWalUpdate/real_time",
                                          "durable saves per second; for reference");
  return robo::bench::Main(argc, argv);
}
