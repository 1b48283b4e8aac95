#pragma once
// The durable preferences store: one human-readable file, written atomically.
//
// Loading happens once, in the constructor; from then on every read is served from
// memory and cannot fail. SetInt changes memory only; Save makes every value durable
// and returns true only once it is on disk:
//
//   1. the whole file is written to a temporary file of this process,
//      "<file>.tmp-<pid>" (or "<file>.tmp-<pid>-<n>" when that name is taken), in
//      the same folder, and fsync'ed;
//   2. the current file is hard-linked as "<file>.bak.tmp" and renamed over
//      "<file>.bak" (the previous good copy; skipped, with one warning, where the
//      file system has no hard links);
//   3. the temporary file is renamed over the file and the folder is fsync'ed.
//
// A crash at any point leaves the file either old or new, never partial. A failed
// save logs an error, removes the temporary file, keeps the old file and keeps the
// values in memory, so the next successful save writes them. (Only a failed folder
// flush comes after the rename: the new file is then in place, but the save still
// reports failure and the next save writes again.) Save with nothing
// changed since the last successful save touches nothing and returns true (false
// when saving is disabled, see below). A save whose file would be over the 1 MiB
// the store loads fails with an error and writes nothing. Inside a
// PreferencesBatch (Preferences.h) the writes of the whole batch are saved
// together, once, when it ends. Main loop only.
//
// One store per file. A store holds an advisory lock (flock) on its file for its
// lifetime; each save locks the new file before renaming it into place, so the
// file at the path is always locked by its owner. A second store on a locked file,
// in this process or another, loads the values and disables saving, with an error
// saying that another instance holds the file. A store that found no file takes
// the lock with its first save, which never replaces a file that appeared
// meanwhile: if another instance created one, saving is disabled the same way.
// Temporary files are locked while they are written, so those left by a crash
// (unlocked, since the kernel drops a dead process's locks) are removed at load;
// so are empty folders at temporary names (a folder with entries is left alone,
// and saves pick another name). Where the file system cannot lock, one warning is
// logged and the store works unlocked.
//
// File format (version 1), ASCII, one entry per line, sorted by key bytes:
//
//   robo-preferences version=1 entries=2 crc32=5873339A
//   Coins=500
//   Robot 2=1
//
// A line is "<key>=<decimal value>". Key bytes 0x21..0x7E other than '%' and '='
// are written as they are, and so is a space that is neither the first nor the
// last byte; every other byte is written as "%XX" (two upper-case hex digits), so
// any key round-trips. The CRC-32 (IEEE) covers every byte after the header line.
// Lines written with CR LF ends (an editor on another system) are read when the
// checksum matches the bytes as they are or with the CR of each CR LF removed;
// the next save writes LF ends again.
//
// Loading faults, and what the store does about them (every one is logged, a
// missing file with no previous copy excepted):
//   - missing file: a fresh install, or the previous good copy when one exists;
//   - damaged, truncated or unparsable file: it is renamed to
//     "<file>.damaged-<n>" (the first n from 1 with nothing at that name, not even
//     a link) and the previous good copy is loaded if it is intact, else the store
//     starts empty; a damaged copy is kept aside the same way;
//   - a file whose header names a format version newer than this one (written by
//     a newer version of the game): it is not damage; it and its copy are left as
//     they are, the store starts with defaults and saving is disabled;
//   - the path is a folder, FIFO or device, the file is over 1 MiB, or it cannot
//     be read: nothing is touched, the store starts empty and saving is disabled
//     (Save logs and returns false). A previous copy that is needed (the file is
//     missing or damaged) and is unusable in the same way is treated the same:
//     it is left alone and saving is disabled, so it is never overwritten.
// No open ever blocks: the path is checked with stat and opened with O_NONBLOCK.
// status() tells a front end what happened, for the player to see.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/storage/Preferences.h"

namespace platform {

// The file-system calls the store makes, with POSIX semantics (-1 and errno on
// failure). The default forwards to the system; tests override single calls to
// inject failures.
class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual int Stat(const std::string& path, struct stat* out);
  virtual int Lstat(const std::string& path, struct stat* out);
  virtual int Open(const std::string& path, int flags, mode_t mode);
  virtual int Fstat(int fd, struct stat* out);
  virtual ssize_t Read(int fd, void* buffer, std::size_t size);
  virtual ssize_t Write(int fd, const void* data, std::size_t size);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Dup(int fd);
  // flock(2): LOCK_EX, LOCK_NB and the rest.
  virtual int Flock(int fd, int operation);
  virtual int Rename(const std::string& from, const std::string& to);
  // Fails with EEXIST when anything is at `to`; EINVAL or ENOSYS where the file
  // system cannot do it.
  virtual int RenameNoReplace(const std::string& from, const std::string& to);
  virtual int Link(const std::string& from, const std::string& to);
  virtual int Unlink(const std::string& path);
  virtual int Rmdir(const std::string& path);
  // The names in a folder, without "." and "..".
  virtual int ListFolder(const std::string& folder, std::vector<std::string>* names);
};

// How the constructor found the file.
enum class PreferencesLoad {
  Fresh,          // no file and no previous copy: a fresh install
  Loaded,         // the file loaded intact
  FromBackup,     // the file was missing or damaged; the previous good copy was loaded
  StartedEmpty,   // the file (and any previous copy) was damaged and kept aside
  SavingDisabled  // saving is off and nothing was touched: the path or the copy
                  // that was needed is unusable, another instance holds the file
                  // (its values are loaded), a newer version wrote it (defaults),
                  // or a damaged file could not be kept aside
};

std::string_view ToString(PreferencesLoad load);

// What the store found at load and what it did, for a front end to tell the
// player; it also follows saving being disabled later (another instance took
// the file before this store's first save).
struct PreferencesStatus {
  PreferencesLoad load = PreferencesLoad::Fresh;
  std::string loadedFrom;              // the file the values came from; empty when none
  bool backupLoaded = false;           // loadedFrom is the previous good copy
  std::vector<std::string> keptAside;  // damaged files moved aside at load: their new names
  bool lockedByAnotherInstance = false;
  std::optional<int> newerVersion;     // the format version of a file from a newer game
  bool savingEnabled = true;
  std::string savingDisabledReason;    // why, when saving is disabled

  // One sentence per thing the player should know, in the order they happened;
  // empty after an ordinary load.
  std::vector<std::string> Notices() const;
};

class FilePreferences final : public IPreferences {
 public:
  using Report = std::function<void(LogLevel, std::string_view)>;

  // The largest file the store loads, header included; a save that would write
  // more fails.
  static constexpr std::size_t kMaxFileBytes = 1u << 20;
  static constexpr int kFormatVersion = 1;

  // Without a log, lines go to the engine's debug log (standard error when no world
  // exists yet, which is the usual case at start-up).
  explicit FilePreferences(std::string path, std::shared_ptr<FileOps> ops = nullptr);
  // `log` must outlive the store.
  FilePreferences(std::string path, Log& log, std::shared_ptr<FileOps> ops = nullptr);
  FilePreferences(std::string path, Report report, std::shared_ptr<FileOps> ops = nullptr);
  // Releases the lock.
  ~FilePreferences() override;

  FilePreferences(const FilePreferences&) = delete;
  FilePreferences& operator=(const FilePreferences&) = delete;

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override;
  void SetInt(std::string_view key, std::int32_t value) override;
  bool HasKey(std::string_view key) const override;

  const std::string& path() const { return path_; }
  std::string backupPath() const { return path_ + ".bak"; }
  PreferencesLoad loadResult() const { return load_; }
  bool savingEnabled() const { return !disabledReason_; }
  PreferencesStatus status() const;
  const std::map<std::string, std::int32_t, std::less<>>& values() const { return values_; }

  // The file's text for a set of values, and the reverse (nullopt and a reason,
  // naming the line, when the text is not a valid file).
  static std::string Format(const std::map<std::string, std::int32_t, std::less<>>& values);
  static std::optional<std::map<std::string, std::int32_t, std::less<>>> Parse(std::string_view text,
                                                                               std::string* error);
  // The version a header names when it is a preferences header of a newer format
  // than this one; nullopt for every other text. Only the first two header fields
  // are read, since a newer format may change the rest.
  static std::optional<int> NewerFormatVersion(std::string_view text);
  // The CRC-32 (IEEE) the header carries.
  static std::uint32_t Checksum(std::string_view bytes);

 protected:
  // The save described above; Save calls it, at once or at the end of a batch.
  bool SaveNow() override;

 private:
  enum class ReadStatus { Ok, Missing, Unusable };
  enum class Lock { None, Held, HeldByOther, Unavailable };
  struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string text;
    std::string error;     // for Unusable
    Lock lock = Lock::None;
    int lockFd = -1;       // open and locked when lock is Held
    std::string lockError;  // for Unavailable
  };

  void Load();
  void LoadBesideOwner(const ReadResult& main);
  // Reads a whole file; with `lock`, also tries to lock it and, when it gets the
  // lock, keeps the descriptor open in the result.
  ReadResult ReadFile(const std::string& file, bool lock);
  // Renames a damaged file to the first free "<file>.damaged-<n>"; empty on failure
  // (with the reason in `error`).
  std::string KeepAside(const std::string& file, std::string* error);
  // Removes unlocked temporary files and empty folders at temporary names.
  void SweepTemps();
  bool IsTempName(std::string_view name) const;
  // Creates, writes and flushes a new temporary file; on success `temp` names it
  // and `lockFd` holds it locked (-1 where locking is unavailable).
  bool WriteTemp(const std::string& text, std::string* temp, int* lockFd, std::string* error);
  int CreateTemp(std::string* temp, std::string* error);
  // Moves the written temporary file into place.
  bool Install(const std::string& temp, std::string* error);
  void KeepBackup();
  bool SyncFolder(std::string* error);
  void Disable(std::string reason);
  void LockingUnavailable(const std::string& file, const std::string& why);
  void CloseLock();
  std::string Errno(std::string_view what, const std::string& file) const;

  std::string path_;
  Report report_;
  std::shared_ptr<FileOps> ops_;
  std::map<std::string, std::int32_t, std::less<>> values_;
  PreferencesLoad load_ = PreferencesLoad::Fresh;
  std::optional<std::string> disabledReason_;
  std::string loadedFrom_;
  std::vector<std::string> keptAside_;
  bool lockedByOther_ = false;
  std::optional<int> newerVersion_;
  int lockFd_ = -1;  // the lock on the file at the path, once this store holds it
  // The file at the path is the one this store loaded or last saved, so a save may
  // replace it; until then a save never replaces a file that appeared meanwhile.
  bool ownsPath_ = false;
  bool lockingWorks_ = true;
  bool dirty_ = false;
  bool backupWarned_ = false;
};

}  // namespace platform
