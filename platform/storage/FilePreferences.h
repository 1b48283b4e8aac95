#pragma once
// The durable preferences store: one human-readable file, written atomically.
//
// Loading happens once, in the constructor; from then on every read is served from
// memory and cannot fail. SetInt changes memory only; Save makes every value durable
// and returns true only once it is on disk:
//
//   1. the whole file is written to "<file>.tmp" in the same folder and fsync'ed;
//   2. the current file is hard-linked as "<file>.bak.tmp" and renamed over
//      "<file>.bak" (the previous good copy; skipped, with one warning, where the
//      file system has no hard links);
//   3. "<file>.tmp" is renamed over the file and the folder is fsync'ed.
//
// A crash at any point leaves the file either old or new, never partial. A failed
// save logs an error, removes the temporary file, keeps the old file and keeps the
// values in memory, so the next successful save writes them. (Only a failed folder
// flush comes after the rename: the new file is then in place, but the save still
// reports failure and the next save writes again.) Save with nothing
// changed since the last successful save touches nothing and returns true (false
// when saving is disabled, see below). Inside a PreferencesBatch (Preferences.h)
// the writes of the whole batch are saved together, once, when it ends. Main loop
// only; nothing is locked.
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
//
// Loading faults, and what the store does about them (every one is logged, a
// missing file with no previous copy excepted):
//   - missing file: a fresh install, or the previous good copy when one exists;
//   - damaged, truncated or unparsable file: it is renamed to
//     "<file>.damaged-<n>" (the first unused n from 1) and the previous good copy
//     is loaded if it is intact, else the store starts empty; a damaged copy is
//     kept aside the same way;
//   - the path is a folder, FIFO or device, the file is over 1 MiB, or it cannot
//     be read: nothing is touched, the store starts empty and saving is disabled
//     (Save logs and returns false).
// No open ever blocks: the path is checked with stat and opened with O_NONBLOCK.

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
  virtual int Open(const std::string& path, int flags, mode_t mode);
  virtual int Fstat(int fd, struct stat* out);
  virtual ssize_t Read(int fd, void* buffer, std::size_t size);
  virtual ssize_t Write(int fd, const void* data, std::size_t size);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const std::string& from, const std::string& to);
  virtual int Link(const std::string& from, const std::string& to);
  virtual int Unlink(const std::string& path);
};

// How the constructor found the file.
enum class PreferencesLoad {
  Fresh,          // no file and no previous copy: a fresh install
  Loaded,         // the file loaded intact
  FromBackup,     // the file was missing or damaged; the previous good copy was loaded
  StartedEmpty,   // the file (and any previous copy) was damaged and kept aside
  SavingDisabled  // the path is unusable; nothing was touched
};

std::string_view ToString(PreferencesLoad load);

class FilePreferences final : public IPreferences {
 public:
  using Report = std::function<void(LogLevel, std::string_view)>;

  static constexpr std::size_t kMaxFileBytes = 1u << 20;
  static constexpr int kFormatVersion = 1;

  // Without a log, lines go to the engine's debug log (standard error when no world
  // exists yet, which is the usual case at start-up).
  explicit FilePreferences(std::string path, std::shared_ptr<FileOps> ops = nullptr);
  // `log` must outlive the store.
  FilePreferences(std::string path, Log& log, std::shared_ptr<FileOps> ops = nullptr);
  FilePreferences(std::string path, Report report, std::shared_ptr<FileOps> ops = nullptr);

  FilePreferences(const FilePreferences&) = delete;
  FilePreferences& operator=(const FilePreferences&) = delete;

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override;
  void SetInt(std::string_view key, std::int32_t value) override;
  bool HasKey(std::string_view key) const override;

  const std::string& path() const { return path_; }
  std::string backupPath() const { return path_ + ".bak"; }
  PreferencesLoad loadResult() const { return load_; }
  bool savingEnabled() const { return !disabledReason_; }
  const std::map<std::string, std::int32_t, std::less<>>& values() const { return values_; }

  // The file's text for a set of values, and the reverse (nullopt and a reason,
  // naming the line, when the text is not a valid file).
  static std::string Format(const std::map<std::string, std::int32_t, std::less<>>& values);
  static std::optional<std::map<std::string, std::int32_t, std::less<>>> Parse(std::string_view text,
                                                                               std::string* error);
  // The CRC-32 (IEEE) the header carries.
  static std::uint32_t Checksum(std::string_view bytes);

 protected:
  // The save described above; Save calls it, at once or at the end of a batch.
  bool SaveNow() override;

 private:
  enum class ReadStatus { Ok, Missing, Unusable };
  struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string text;
    std::string error;  // for Unusable
  };

  void Load();
  ReadResult ReadFile(const std::string& file);
  // Renames a damaged file to the first free "<file>.damaged-<n>"; empty on failure
  // (with the reason in `error`).
  std::string KeepAside(const std::string& file, std::string* error);
  bool WriteTemp(const std::string& temp, const std::string& text, std::string* error);
  void KeepBackup();
  bool SyncFolder(std::string* error);
  std::string Errno(std::string_view what, const std::string& file) const;

  std::string path_;
  Report report_;
  std::shared_ptr<FileOps> ops_;
  std::map<std::string, std::int32_t, std::less<>> values_;
  PreferencesLoad load_ = PreferencesLoad::Fresh;
  std::optional<std::string> disabledReason_;
  bool dirty_ = false;
  bool backupWarned_ = false;
};

}  // namespace platform
