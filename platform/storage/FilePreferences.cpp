/*
 * Keeps integer preferences in memory and stores them in one checksummed text file. Loading locks
 * the file, parses it, and turns to the backup copy when the file is missing or damaged; damaged
 * files are renamed aside. Problems that could cost the player data record a reason that disables
 * saving for the life of the object. Saving writes a locked temporary file, flushes it, links the
 * old file as the backup, renames the new one into place and flushes the folder. File calls go
 * through an operations object, and errno after a failed call decides the next step.
 */
#include "platform/storage/FilePreferences.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

namespace platform {

// --- system calls -----------------------------------------------------------

int FileOps::Stat(const std::string& path, struct stat* out) { return ::stat(path.c_str(), out); }
int FileOps::Lstat(const std::string& path, struct stat* out) { return ::lstat(path.c_str(), out); }
int FileOps::Open(const std::string& path, int flags, mode_t mode) { return ::open(path.c_str(), flags, mode); }
int FileOps::Fstat(int fd, struct stat* out) { return ::fstat(fd, out); }
ssize_t FileOps::Read(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }
ssize_t FileOps::Write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int FileOps::Fsync(int fd) { return ::fsync(fd); }
int FileOps::Close(int fd) { return ::close(fd); }
// The duplicate shares the open file with the original, and with it the flock. This form also sets
// close-on-exec, which a plain dup would leave off.
int FileOps::Dup(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }
int FileOps::Flock(int fd, int operation) { return ::flock(fd, operation); }
int FileOps::Rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }
int FileOps::RenameNoReplace(const std::string& from, const std::string& to) {
  // The check for an existing target and the rename are one step, failing with EEXIST when the
  // name is taken. File systems without this flag answer EINVAL, which the callers handle.
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}
int FileOps::Link(const std::string& from, const std::string& to) { return ::link(from.c_str(), to.c_str()); }
int FileOps::Unlink(const std::string& path) { return ::unlink(path.c_str()); }
int FileOps::Rmdir(const std::string& path) { return ::rmdir(path.c_str()); }
int FileOps::ListFolder(const std::string& folder, std::vector<std::string>* names) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return -1;
  names->clear();
  // readdir returns null both at the end and on failure; only errno tells them apart, so it must
  // start at zero.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names->emplace_back(name);
  }
  int err = errno;
  ::closedir(dir);
  // closedir may change errno, and callers expect the one from reading.
  errno = err;
  return err == 0 ? 0 : -1;
}

std::string_view ToString(PreferencesLoad load) {
  switch (load) {
    case PreferencesLoad::Fresh: return "fresh";
    case PreferencesLoad::Loaded: return "loaded";
    case PreferencesLoad::FromBackup: return "from backup";
    case PreferencesLoad::StartedEmpty: return "started empty";
    case PreferencesLoad::SavingDisabled: return "saving disabled";
  }
  return "fresh";
}

// --- format -----------------------------------------------------------------

namespace {

constexpr std::string_view kMagic = "robo-preferences";

// Computed at compile time: entry i is what the byte i leaves after eight shifts with the
// reflected CRC-32 polynomial.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// The common CRC-32, starting from all ones and inverted at the end. An empty text gives 0, so a
// file without entries has crc32=00000000.
std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = kCrcTable[(c ^ b) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

constexpr char kHex[] = "0123456789ABCDEF";

std::string Hex8(std::uint32_t v) {
  std::string s(8, '0');
  // Fills from the right, lowest four bits first: 0x1A becomes 0000001A.
  for (int i = 7; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kHex[v & 0xFu];
  return s;
}

// Characters a key may hold unescaped. '%' starts an escape and '=' ends the key, so both are left
// out.
bool IsPlain(unsigned char c) { return c >= 0x20 && c <= 0x7E && c != '%' && c != '='; }

// Writes a key so that it stays on one line and ends at the first '='. The key " a=b" becomes
// "%20a%3Db"; spaces inside a key stay as they are, while those at either end are escaped.
void AppendKey(std::string& out, std::string_view key) {
  for (std::size_t i = 0; i < key.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(key[i]);
    bool edgeSpace = c == ' ' && (i == 0 || i + 1 == key.size());
    if (IsPlain(c) && !edgeSpace) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xFu]);
    }
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reverses AppendKey, and also accepts lower-case hex digits, escapes of plain characters and bare
// spaces at the ends. On failure `out` holds the part decoded so far.
bool DecodeKey(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      // Two digits must follow: in "a%4" the '%' is at 1 and the size is 3, so the key is refused.
      if (i + 2 >= text.size()) return false;
      int hi = HexValue(text[i + 1]);
      int lo = HexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (IsPlain(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      return false;
    }
  }
  return true;
}

// The whole text must be the number. from_chars skips no spaces, takes no plus sign and reports a
// value that does not fit, so "5 ", "+5" and an overflow are all refused.
template <class T>
bool ParseNumber(std::string_view text, T& out, int base = 10) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return ec == std::errc() && end == text.data() + text.size();
}

// "name=value" with a fixed name.
bool ParseField(std::string_view token, std::string_view name, std::string_view& value) {
  // The length test comes first because token[name.size()] is read afterwards. An empty value
  // passes here and is refused by ParseNumber or by the length check on the checksum.
  if (token.size() <= name.size() || token.substr(0, name.size()) != name || token[name.size()] != '=')
    return false;
  value = token.substr(name.size() + 1);
  return true;
}

std::string Line(std::size_t n) { return "line " + std::to_string(n) + ": "; }

}  // namespace

std::uint32_t FilePreferences::Checksum(std::string_view bytes) { return Crc32(bytes); }

// The body is built first because the header carries its entry count and checksum; the header
// itself is not covered by the checksum. The map is sorted, so equal values give equal bytes. A
// single key "a" with value 5 makes the body "a=5" plus a newline.
std::string FilePreferences::Format(const std::map<std::string, std::int32_t, std::less<>>& values) {
  std::string body;
  body.reserve(values.size() * 24);
  for (const auto& [key, value] : values) {
    AppendKey(body, key);
    body.push_back('=');
    body += std::to_string(value);
    body.push_back('\n');
  }
  std::string text;
  text.reserve(body.size() + 64);
  text += kMagic;
  text += " version=" + std::to_string(kFormatVersion);
  text += " entries=" + std::to_string(values.size());
  text += " crc32=" + Hex8(Crc32(body));
  text.push_back('\n');
  text += body;
  return text;
}

namespace {

// The text with the CR of every CR LF removed.
std::string WithoutCrBeforeLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(text[i]);
  return out;
}

// Up to `tokens.size()` space-separated tokens of the header line; the count found
// (one more than the array holds when there are more).
std::size_t HeaderTokens(std::string_view header, std::array<std::string_view, 4>& tokens) {
  std::size_t count = 0;
  while (!header.empty()) {
    // Text is left over after the array is full: return 5 for an array of four, so callers that
    // compare with the size notice the excess.
    if (count == tokens.size()) return count + 1;
    std::size_t space = header.find(' ');
    // Two spaces in a row give an empty token, while one space at the end adds none.
    tokens[count++] = header.substr(0, space);
    header = space == std::string_view::npos ? std::string_view{} : header.substr(space + 1);
  }
  return count;
}

}  // namespace

// Looks at the first two header tokens and no further, so a later format may change the other
// fields, the entries and the checksum and still be recognised. Load asks this before Parse, since
// otherwise a newer file would be taken for a damaged one and renamed aside.
std::optional<int> FilePreferences::NewerFormatVersion(std::string_view text) {
  std::string_view header = text.substr(0, text.find('\n'));
  if (!header.empty() && header.back() == '\r') header.remove_suffix(1);
  std::array<std::string_view, 4> tokens;
  std::size_t count = HeaderTokens(header, tokens);
  std::string_view versionText;
  int version = 0;
  if (count < 2 || tokens[0] != kMagic || !ParseField(tokens[1], "version", versionText) ||
      !ParseNumber(versionText, version) || version <= kFormatVersion)
    return std::nullopt;
  return version;
}

// All or nothing: values are returned only when the header, the checksum, each line and the entry
// count agree. Otherwise the result is empty and `error`, which may be null, gets the first
// problem found.
std::optional<std::map<std::string, std::int32_t, std::less<>>> FilePreferences::Parse(std::string_view text,
                                                                                     std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (text.empty()) return fail("the file is empty");
  // Kept because `text` may be pointed at the normalized copy below, and the checksum may have to
  // be tried on the original bytes.
  const std::string_view asWritten = text;
  const bool crlf = text.find("\r\n") != std::string_view::npos;
  std::string normalized;
  if (crlf) {
    // Files whose line ends were converted to CR LF still load. `normalized` is declared outside
    // this block because `text` and the views cut from it point into it until the end.
    normalized = WithoutCrBeforeLf(text);
    text = normalized;
  }
  std::size_t headerEnd = text.find('\n');
  if (headerEnd == std::string_view::npos) return fail("line 1: the header line is incomplete");

  std::array<std::string_view, 4> tokens;
  // A header with more than four tokens counts as five and is refused too.
  if (HeaderTokens(text.substr(0, headerEnd), tokens) != tokens.size() || tokens[0] != kMagic)
    return fail("line 1: not a preferences header");
  std::string_view versionText, entriesText, crcText;
  int version = 0;
  std::size_t entries = 0;
  std::uint32_t crc = 0;
  if (!ParseField(tokens[1], "version", versionText) || !ParseNumber(versionText, version))
    return fail("line 1: bad version field");
  if (version != kFormatVersion) return fail("line 1: unsupported format version " + std::string(versionText));
  if (!ParseField(tokens[2], "entries", entriesText) || !ParseNumber(entriesText, entries))
    return fail("line 1: bad entries field");
  // Exactly eight digits, as Hex8 writes them; without the size check a shortened field such as
  // "1A" would parse.
  if (!ParseField(tokens[3], "crc32", crcText) || crcText.size() != 8 || !ParseNumber(crcText, crc, 16))
    return fail("line 1: bad crc32 field");

  std::string_view body = text.substr(headerEnd + 1);
  if (Crc32(body) != crc) {
    // A CR LF file passes when its checksum covers the bytes as they are.
    bool matchesAsWritten = crlf && Crc32(asWritten.substr(asWritten.find('\n') + 1)) == crc;
    if (!matchesAsWritten)
      return fail("checksum mismatch (header says " + std::string(crcText) + ", entries give " + Hex8(Crc32(body)) +
                  (crlf ? " without CR, " + Hex8(Crc32(asWritten.substr(asWritten.find('\n') + 1))) + " as written"
                        : std::string()) +
                  ")");
  }

  std::map<std::string, std::int32_t, std::less<>> values;
  std::size_t lineNo = 1;
  std::string key;
  while (!body.empty()) {
    ++lineNo;
    std::size_t end = body.find('\n');
    // Format ends each line with a newline, so a missing one means the text was cut or edited.
    if (end == std::string_view::npos) return fail(Line(lineNo) + "the last line is incomplete");
    std::string_view line = body.substr(0, end);
    body.remove_prefix(end + 1);
    // The first '=' is the separator, because keys escape theirs. A second one lands in the value
    // and makes ParseNumber fail.
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail(Line(lineNo) + "no '=' between key and value");
    if (!DecodeKey(line.substr(0, eq), key)) return fail(Line(lineNo) + "bad character or escape in the key");
    std::int32_t value = 0;
    if (!ParseNumber(line.substr(eq + 1), value)) return fail(Line(lineNo) + "the value is not a 32-bit integer");
    // emplace does not overwrite, so a repeat is noticed. Keys are compared after decoding: "a"
    // and "%61" are the same key.
    if (!values.emplace(key, value).second) return fail(Line(lineNo) + "the key appears twice");
  }
  if (values.size() != entries)
    return fail("the header says " + std::string(entriesText) + " entries, the file has " +
                std::to_string(values.size()));
  return values;
}

// --- store ------------------------------------------------------------------

namespace {

FilePreferences::Report DebugReport() {
  return [](LogLevel level, std::string_view message) {
    switch (level) {
      case LogLevel::Info: Debug::Log(message); break;
      case LogLevel::Warning: Debug::LogWarning(message); break;
      case LogLevel::Error: Debug::LogError(message); break;
    }
  };
}

std::shared_ptr<FileOps> OrDefault(std::shared_ptr<FileOps> ops) {
  return ops ? std::move(ops) : std::make_shared<FileOps>();
}

// "saves/p.txt" gives "saves", "/p.txt" gives "/" and a bare "p.txt" gives ".", so the result can
// be opened as a folder in each case.
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Device and inode together identify a file whatever its name, which shows whether a path still
// leads to the file behind a descriptor.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

}  // namespace

FilePreferences::FilePreferences(std::string path, std::shared_ptr<FileOps> ops)
    : FilePreferences(std::move(path), DebugReport(), std::move(ops)) {}

// The log is captured by reference and must outlive this object, because saves report through it
// as well.
FilePreferences::FilePreferences(std::string path, Log& log, std::shared_ptr<FileOps> ops)
    : FilePreferences(
          std::move(path), [&log](LogLevel level, std::string_view message) { log.Write(level, message); },
          std::move(ops)) {}

// Loads at once, so messages may be reported, files renamed and saving disabled before the
// constructor returns. An empty report falls back to Debug and a null ops to the real system
// calls.
FilePreferences::FilePreferences(std::string path, Report report, std::shared_ptr<FileOps> ops)
    : path_(std::move(path)), report_(report ? std::move(report) : DebugReport()), ops_(OrDefault(std::move(ops))) {
  Load();
}

// Gives up the lock but does not save: changes made since the last SaveNow are dropped.
FilePreferences::~FilePreferences() { CloseLock(); }

// Player-facing sentences, empty when nothing needs saying. Several can apply at once, for
// instance a damaged file kept aside and the backup loaded.
std::vector<std::string> PreferencesStatus::Notices() const {
  std::vector<std::string> out;
  if (lockedByAnotherInstance)
    out.push_back(std::string("Another instance of the game is using the saved progress") +
                  (loadedFrom.empty() ? "" : ", which is shown here") +
                  ". Nothing done in this session will be saved.");
  if (newerVersion)
    out.push_back("The saved progress was written by a newer version of the game (save format " +
                  std::to_string(*newerVersion) +
                  "). It is kept unchanged; this session starts from the beginning and will not be saved.");
  for (const std::string& aside : keptAside)
    out.push_back("The saved progress was damaged; the damaged file is kept as " + aside + ".");
  if (backupLoaded) out.push_back("The previous saved copy " + loadedFrom + " was loaded.");
  if (load == PreferencesLoad::StartedEmpty) out.push_back("No usable saved progress was found; starting from the beginning.");
  // Left out for the two causes whose own notices above already say that nothing will be saved.
  if (!savingEnabled && !lockedByAnotherInstance && !newerVersion)
    out.push_back("Progress will not be saved: " + savingDisabledReason + ".");
  return out;
}

PreferencesStatus FilePreferences::status() const {
  PreferencesStatus s;
  s.load = load_;
  s.loadedFrom = loadedFrom_;
  // The source path is what tells a backup from the main file, so this also holds when load_ says
  // SavingDisabled.
  s.backupLoaded = !loadedFrom_.empty() && loadedFrom_ == backupPath();
  s.keptAside = keptAside_;
  s.lockedByAnotherInstance = lockedByOther_;
  s.newerVersion = newerVersion_;
  s.savingEnabled = !disabledReason_;
  if (disabledReason_) s.savingDisabledReason = *disabledReason_;
  return s;
}

// The first reason wins, so later consequences do not hide the cause. Once set, the reason is not
// cleared, and SaveNow refuses from then on.
void FilePreferences::Disable(std::string reason) {
  if (!disabledReason_) disabledReason_ = std::move(reason);
}

void FilePreferences::CloseLock() {
  if (lockFd_ < 0) return;
  // Closing the last descriptor of the open file releases its flock; no separate unlock is needed.
  ops_->Close(lockFd_);
  lockFd_ = -1;
}

// Warns once and turns locking off for this object. ReadFile and WriteTemp then stop trying to
// lock, and SweepTemps removes nothing.
void FilePreferences::LockingUnavailable(const std::string& file, const std::string& why) {
  if (!lockingWorks_) return;
  lockingWorks_ = false;
  report_(LogLevel::Warning, "Preferences file " + file + " cannot be locked (" + why +
                                 "); another instance of the game using it would not be noticed");
}

std::int32_t FilePreferences::GetInt(std::string_view key, std::int32_t defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

// Changes memory only. Setting a key to the value it already has leaves dirty_ alone, so the next
// SaveNow can skip the disk.
void FilePreferences::SetInt(std::string_view key, std::int32_t value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
    dirty_ = true;
  } else if (it->second != value) {
    it->second = value;
    dirty_ = true;
  }
}

bool FilePreferences::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::string FilePreferences::Errno(std::string_view what, const std::string& file) const {
  // Read before anything else here can change it. Call this directly after the failed operation.
  int err = errno;
  return std::string(what) + " " + file + " failed (" + std::strerror(err) + ")";
}

// Reads a regular file of at most kMaxFileBytes. A file that does not exist gives the default
// result; other failures give Unusable with a message. With `lock`, it also tries for an exclusive
// lock without waiting, and on success hands the open descriptor over in lockFd, which the caller
// must then close. A lock held elsewhere does not stop the reading.
FilePreferences::ReadResult FilePreferences::ReadFile(const std::string& file, bool lock) {
  ReadResult r;
  auto unusable = [&](std::string why) {
    // Starts afresh so that no lock state gathered so far goes out with the failure.
    r = ReadResult{};
    r.status = ReadStatus::Unusable;
    r.error = "Preferences file " + file + " " + why;
    return r;
  };
  auto kind = [](const struct stat& st) -> const char* {
    if (S_ISREG(st.st_mode)) return nullptr;
    if (S_ISDIR(st.st_mode)) return "is a folder";
    if (S_ISFIFO(st.st_mode)) return "is a FIFO";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device";
    return "is not a regular file";
  };
  auto tooLarge = [&](long long size) {
    return unusable("is larger than 1 MiB (" + std::to_string(size) + " bytes)");
  };

  // Runs again only when the file was replaced while it was being locked.
  for (int attempt = 0;; ++attempt) {
    r = ReadResult{};
    struct stat st {};
    if (ops_->Stat(file, &st) != 0) {
      // Missing is a normal answer, not an error: a first run has no file.
      if (errno == ENOENT) return r;
      return unusable(std::string("cannot be examined (") + std::strerror(errno) + ")");
    }
    // Tested before opening, since opening a FIFO could wait and opening a device can have effects
    // of its own.
    if (const char* what = kind(st)) return unusable(what);
    if (static_cast<unsigned long long>(st.st_size) > kMaxFileBytes) return tooLarge(st.st_size);

    // O_NONBLOCK: should the path turn into a FIFO between stat and open, the open
    // still returns at once.
    int fd = ops_->Open(file, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) {
      if (errno == ENOENT) return r;
      return unusable(std::string("cannot be read (") + std::strerror(errno) + ")");
    }
    struct FdCloser {
      FileOps& ops;
      int fd;
      // Closes the descriptor on each way out, including the `continue` below, unless fd was set
      // to -1 to pass it on.
      ~FdCloser() {
        if (fd >= 0) ops.Close(fd);
      }
    } closer{*ops_, fd};

    // Asks about the file actually opened, which may differ from the one Stat saw at the path.
    if (ops_->Fstat(fd, &st) != 0) return unusable(std::string("cannot be read (") + std::strerror(errno) + ")");
    if (const char* what = kind(st)) return unusable(what);

    if (lock && lockingWorks_) {
      if (ops_->Flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // A save elsewhere may have renamed a new file over this one between the
        // open and the lock: the lock must be on the file now at the path.
        struct stat now {};
        // Retrying closes the descriptor and so drops the lock on the replaced file. Attempts 0 to
        // 7 may retry; attempt 8 accepts what it has, so constant replacing cannot keep the loop
        // going.
        if (attempt < 8 && (ops_->Stat(file, &now) != 0 || !SameFile(now, st))) continue;
        r.lock = Lock::Held;
      } else if (errno == EWOULDBLOCK) {
        // The contents are still read, so that LoadBesideOwner can show the values.
        r.lock = Lock::HeldByOther;
      } else {
        r.lock = Lock::Unavailable;
        r.lockError = std::strerror(errno);
      }
    }

    std::string text;
    std::array<char, 16384> chunk;
    for (;;) {
      ssize_t n = ops_->Read(fd, chunk.data(), chunk.size());
      if (n < 0) {
        // A signal interrupted the call before any data came; read again.
        if (errno == EINTR) continue;
        return unusable(std::string("cannot be read (") + std::strerror(errno) + ")");
      }
      if (n == 0) break;
      text.append(chunk.data(), static_cast<std::size_t>(n));
      // The file may have grown since its size was taken, so the limit is applied to what was
      // read, at most one chunk late.
      if (text.size() > kMaxFileBytes) return tooLarge(static_cast<long long>(text.size()));
    }
    r.status = ReadStatus::Ok;
    r.text = std::move(text);
    if (r.lock == Lock::Held) {
      r.lockFd = fd;
      // The lock lasts as long as the descriptor, so the closer must leave it open for the caller.
      closer.fd = -1;
    }
    return r;
  }
}

// Renames a damaged file to the first free numbered name: "p.txt" becomes "p.txt.damaged-1", or
// "p.txt.damaged-2" if the first is taken. Returns the new name, or an empty string with `error`
// set, in which case the file is still where it was.
std::string FilePreferences::KeepAside(const std::string& file, std::string* error) {
  for (int n = 1; n < 10000; ++n) {
    std::string aside = file + ".damaged-" + std::to_string(n);
    // lstat: a link at the name, dangling or not, is something at the name.
    struct stat st {};
    if (ops_->Lstat(aside, &st) == 0) continue;
    // ENOENT is the answer wanted here, a free name. With another error it is unknown whether the
    // name is taken.
    if (errno != ENOENT) {
      *error = Errno("examining", aside);
      return {};
    }
    int r = ops_->RenameNoReplace(file, aside);
    // Without support for the no-replace rename, rely on the Lstat above, which has just found the
    // name free.
    if (r != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) r = ops_->Rename(file, aside);
    if (r != 0) {
      // Something took the name after the Lstat; try the next number.
      if (errno == EEXIST) continue;
      *error = Errno("renaming it to", aside);
      return {};
    }
    return aside;
  }
  *error = "no free name " + file + ".damaged-<n>";
  return {};
}

bool FilePreferences::IsTempName(std::string_view name) const {
  // "<file>.tmp" (the name saves used before temporary names were per process),
  // "<file>.tmp-<pid>" and "<file>.tmp-<pid>-<n>".
  const std::string base = NameOf(path_) + ".tmp";
  if (name.substr(0, base.size()) != base) return false;
  name.remove_prefix(base.size());
  if (name.empty()) return true;
  if (name.front() != '-') return false;
  name.remove_prefix(1);
  std::size_t dash = name.find('-');
  if (dash == std::string_view::npos) return AllDigits(name);
  // AllDigits refuses an empty part: for "p.txt", the name "p.txt.tmp-12-3" matches and
  // "p.txt.tmp-12-" does not.
  return AllDigits(name.substr(0, dash)) && AllDigits(name.substr(dash + 1));
}

// Removes temporary files that no running save holds. Without working locks a leftover looks like
// a file in use, so nothing is removed then. Failures are passed over, since a leftover does no
// harm to loading.
void FilePreferences::SweepTemps() {
  if (!lockingWorks_) return;
  std::vector<std::string> names;
  if (ops_->ListFolder(FolderOf(path_), &names) != 0) return;
  std::sort(names.begin(), names.end());
  const std::size_t baseLength = NameOf(path_).size();
  std::vector<std::string> removed;
  for (const std::string& name : names) {
    if (!IsTempName(name)) continue;
    // Appends the suffix to path_ so that the folder is kept as given: "saves/p.txt" and
    // "p.txt.tmp-12" give "saves/p.txt.tmp-12".
    const std::string temp = path_ + name.substr(baseLength);
    struct stat st {};
    if (ops_->Lstat(temp, &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (ops_->Rmdir(temp) == 0) removed.push_back(temp);  // only when empty
      continue;
    }
    if (!S_ISREG(st.st_mode)) continue;
    int fd = ops_->Open(temp, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) continue;
    // A save in progress holds its temporary file locked; an unlocked one was
    // left by a save that stopped.
    struct stat opened {}, now {};
    // The order matters: the opened file must be the one examined, then its lock must be free, and
    // then the name must still lead to it. The lock is held through the unlink and released by the
    // Close below.
    bool stale = ops_->Fstat(fd, &opened) == 0 && SameFile(opened, st) && ops_->Flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                 ops_->Lstat(temp, &now) == 0 && SameFile(now, st);
    if (stale && ops_->Unlink(temp) == 0) removed.push_back(temp);
    ops_->Close(fd);
  }
  if (!removed.empty())
    report_(LogLevel::Info, "Preferences: removed what interrupted saves left behind: " + Join(removed));
}

// Loads for a session that runs beside the lock's owner. It changes nothing on disk: no sweep and
// no renaming aside, because the files belong to the other instance. load_ stays SavingDisabled
// even when values are found; loadedFrom_ says where they came from.
void FilePreferences::LoadBesideOwner(const ReadResult& main) {
  const std::string backup = backupPath();
  lockedByOther_ = true;
  Disable("another instance of the game holds " + path_);
  load_ = PreferencesLoad::SavingDisabled;
  std::string message = "Preferences file " + path_ + " is held by another instance of the game";
  std::string parseError;
  if (auto version = NewerFormatVersion(main.text)) {
    newerVersion_ = version;
    message += "; it was written by a newer version of the game (format version " + std::to_string(*version) +
               "); starting with defaults";
  } else if (auto values = Parse(main.text, &parseError)) {
    values_ = std::move(*values);
    loadedFrom_ = path_;
    message += "; loaded its values";
  } else {
    message += "; it is damaged (" + parseError + ") and left to that instance";
    // Read without a lock, since nothing will be written.
    ReadResult previous = ReadFile(backup, false);
    if (previous.status == ReadStatus::Ok && !NewerFormatVersion(previous.text)) {
      if (auto copy = Parse(previous.text, &parseError)) {
        values_ = std::move(*copy);
        loadedFrom_ = backup;
        message += "; loaded the previous good copy " + backup;
      }
    }
    // A backup that is missing, unusable, newer or damaged ends here alike.
    if (loadedFrom_.empty()) message += "; starting empty";
  }
  report_(LogLevel::Error, message + "; saving is disabled");
}

// Runs once, from the constructor. An unusable main file or one locked elsewhere ends the load
// early, before anything on disk is changed. Otherwise this instance goes on as the owner: it
// clears leftovers, then takes the main file, or failing that the backup. Each path sets load_,
// and all but a normal load and a first run report one message.
void FilePreferences::Load() {
  const std::string backup = backupPath();
  ReadResult main = ReadFile(path_, true);
  if (main.lock == Lock::Unavailable) LockingUnavailable(path_, main.lockError);

  if (main.status == ReadStatus::Unusable) {
    // The backup is not tried here: the path holds something that could not be read, and saving
    // over it could lose it.
    Disable(main.error);
    load_ = PreferencesLoad::SavingDisabled;
    report_(LogLevel::Error, main.error + "; saving is disabled");
    return;
  }
  if (main.lock == Lock::HeldByOther) {
    LoadBesideOwner(main);
    return;
  }
  lockFd_ = main.lockFd;
  // Tells Install whether the file at the path is the one loaded here, and so may be replaced.
  ownsPath_ = main.status == ReadStatus::Ok;
  SweepTemps();

  // Records the state and returns the text; the callers choose load_ and do the reporting, because
  // one of them adds the text to a longer message.
  auto newer = [&](const std::string& file, int version) {
    newerVersion_ = version;
    Disable(file + " was written by a newer version of the game");
    return file + " was written by a newer version of the game (format version " + std::to_string(version) +
           "; this version reads " + std::to_string(kFormatVersion) +
           "); it is left as it is; starting with defaults; saving is disabled";
  };

  std::string message;  // what happened to the file, when it did not load
  std::string parseError;
  if (main.status == ReadStatus::Ok) {
    if (auto version = NewerFormatVersion(main.text)) {
      load_ = PreferencesLoad::SavingDisabled;
      report_(LogLevel::Error, "Preferences file " + newer(path_, *version));
      return;
    }
    if (auto values = Parse(main.text, &parseError)) {
      values_ = std::move(*values);
      loadedFrom_ = path_;
      load_ = PreferencesLoad::Loaded;
      return;
    }
    message = "Preferences file " + path_ + " is damaged (" + parseError + ")";
    std::string asideError;
    std::string aside = KeepAside(path_, &asideError);
    if (aside.empty()) {
      // The damaged file is still at the path, and a save would replace it. Disabling saves keeps
      // it for recovery.
      Disable("the damaged file " + path_ + " could not be kept aside");
      message += "; could not keep it aside: " + asideError + "; saving is disabled";
    } else {
      message += "; kept it as " + aside;
      keptAside_.push_back(aside);
      CloseLock();  // the lock is on the damaged file, no longer at the path
      // The path is free now, so the first save must not replace a file that another instance puts
      // there meanwhile.
      ownsPath_ = false;
    }
  } else {
    message = "Preferences file " + path_ + " is missing";
  }

  ReadResult previous = ReadFile(backup, false);
  // A damaged main file is reported as an error; a missing one is a warning unless the backup has
  // trouble too.
  bool isError = main.status == ReadStatus::Ok;
  if (previous.status == ReadStatus::Missing) {
    if (main.status == ReadStatus::Missing) {
      // Neither file exists, which is an ordinary first run, so nothing is reported.
      load_ = PreferencesLoad::Fresh;
      return;
    }
    message += "; there is no previous good copy " + backup + "; starting empty";
    load_ = PreferencesLoad::StartedEmpty;
  } else if (previous.status == ReadStatus::Unusable) {
    // The player's last copy: left exactly as it is, so no save may replace it.
    Disable("the previous copy " + backup + " cannot be used and is kept as it is");
    message += "; the previous copy cannot be used: " + previous.error + "; it is left as it is; starting empty";
    isError = true;
  } else if (auto version = NewerFormatVersion(previous.text)) {
    message += "; its previous copy " + newer(backup, *version);
    isError = true;
  } else if (auto values = Parse(previous.text, &parseError)) {
    values_ = std::move(*values);
    loadedFrom_ = backup;
    message += "; loaded the previous good copy " + backup;
    load_ = PreferencesLoad::FromBackup;
  } else {
    message += "; its previous copy " + backup + " is damaged too (" + parseError + ")";
    std::string asideError;
    // The backup is moved away as well, because a later save renames a new backup over this name.
    std::string aside = KeepAside(backup, &asideError);
    if (aside.empty()) {
      Disable("the damaged file " + backup + " could not be kept aside");
      message += "; could not keep it aside: " + asideError + "; saving is disabled";
    } else {
      message += "; kept it as " + aside;
      keptAside_.push_back(aside);
    }
    message += "; starting empty";
    load_ = PreferencesLoad::StartedEmpty;
    isError = true;
  }
  if (disabledReason_) {
    // Overrides the state chosen above, even FromBackup; the values already loaded stay available.
    load_ = PreferencesLoad::SavingDisabled;
    // Some branches have already added these words to the message.
    if (message.find("saving is disabled") == std::string::npos) message += "; saving is disabled";
  }
  report_(isError ? LogLevel::Error : LogLevel::Warning, message);
}

// Creates the file that a save writes to and returns its descriptor, or -1 with `error` set. For
// process 123 the names tried are "p.txt.tmp-123", then "p.txt.tmp-123-1" up to "-99", forms that
// IsTempName recognises if a save stops halfway.
int FilePreferences::CreateTemp(std::string* temp, std::string* error) {
  const std::string base = path_ + ".tmp-" + std::to_string(::getpid());
  bool folderRemoved = false;
  for (int n = 0; n < 100; ++n) {
    std::string name = n == 0 ? base : base + "-" + std::to_string(n);
    // O_EXCL and O_NOFOLLOW: nothing already at the name (a link, another
    // process's file) is written through.
    int fd = ops_->Open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      *temp = name;
      return fd;
    }
    if (errno != EEXIST) {
      *error = Errno("creating", name);
      return -1;
    }
    // An empty folder left at the name is removed; anything else keeps its name
    // and the save takes the next one.
    struct stat st {};
    // The decrement tries the same name again. folderRemoved allows this once, so a folder that
    // keeps coming back cannot hold the loop here.
    if (!folderRemoved && ops_->Lstat(name, &st) == 0 && S_ISDIR(st.st_mode) && ops_->Rmdir(name) == 0) {
      folderRemoved = true;
      --n;
    }
  }
  *error = "no free temporary name " + base + "-<n>";
  return -1;
}

// On success the temporary file is complete and flushed, and *lockFd holds its lock, or is -1 when
// locking does not work; the caller then owns that descriptor. On failure the descriptors are
// closed but the file stays, and *temp names it for the caller to remove.
bool FilePreferences::WriteTemp(const std::string& text, std::string* temp, int* lockFd, std::string* error) {
  *lockFd = -1;
  int fd = CreateTemp(temp, error);
  if (fd < 0) return false;
  auto fail = [&](std::string why) {
    *error = std::move(why);
    ops_->Close(fd);
    if (*lockFd >= 0) ops_->Close(*lockFd);
    *lockFd = -1;
    return false;
  };
  // Locked from the start, so that no load takes it for a leftover; the duplicate
  // keeps the lock after the descriptor written through is closed.
  if (lockingWorks_) {
    if (ops_->Flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Not a failure of the save: it goes on without a lock.
      LockingUnavailable(*temp, std::strerror(errno));
    } else if ((*lockFd = ops_->Dup(fd)) < 0) {
      return fail(Errno("duplicating the descriptor of", *temp));
    }
  }
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    // A write may take fewer bytes than asked; the pointer and the count below move on by what was
    // taken.
    ssize_t n = ops_->Write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno. Treating it as an I/O error ends a loop that would
      // otherwise make no progress.
      if (n == 0) errno = EIO;
      return fail(Errno("writing", *temp));
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  // The contents must reach the disk before the rename. Otherwise a power loss could leave the
  // final name on an incomplete file.
  if (ops_->Fsync(fd) != 0) return fail(Errno("flushing", *temp));
  // Closing can report a late write error. `fail` is not used because it would close fd a second
  // time.
  if (ops_->Close(fd) != 0) {
    *error = Errno("closing", *temp);
    if (*lockFd >= 0) ops_->Close(*lockFd);
    *lockFd = -1;
    return false;
  }
  return true;
}

// Moves the finished temporary file to the path. When this store owns the file there, that file
// becomes the backup and is replaced; otherwise the path must still be free, and finding a file
// there disables saving.
bool FilePreferences::Install(const std::string& temp, std::string* error) {
  if (ownsPath_) {
    // A backup that cannot be made is warned about but does not stop the save.
    KeepBackup();
    if (ops_->Rename(temp, path_) == 0) return true;
    *error = Errno("renaming " + temp + " to", path_);
    return false;
  }
  // There was no file at the path when this store loaded (or it was damaged and
  // kept aside). A file there now belongs to another instance and is not replaced.
  int r = ops_->RenameNoReplace(temp, path_);
  if (r != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
    struct stat st {};
    if (ops_->Lstat(path_, &st) == 0) {
      // Gives this case the same errno as the no-replace rename, so both reach the handling of a
      // taken path below.
      errno = EEXIST;
    } else if (errno == ENOENT) {
      r = ops_->Rename(temp, path_);
    }
  }
  if (r == 0) {
    // From the next save on, the file at the path is this store's own, to be backed up and
    // replaced.
    ownsPath_ = true;
    return true;
  }
  if (errno != EEXIST) {
    *error = Errno("renaming " + temp + " to", path_);
    return false;
  }
  ReadResult now = ReadFile(path_, true);
  // The read asked for the lock just to find out who holds the file. This store does not take the
  // file over, so the lock is given back at once.
  if (now.lockFd >= 0) ops_->Close(now.lockFd);
  if (now.lock == Lock::HeldByOther) {
    lockedByOther_ = true;
    Disable("another instance of the game holds " + path_);
  } else if (now.status == ReadStatus::Ok) {
    Disable("another instance of the game wrote " + path_ + " after this one loaded");
  } else {
    Disable("something was put at " + path_ + " after this one loaded");
  }
  *error = *disabledReason_ + "; it is left as it is; saving is disabled";
  return false;
}

// Makes the current file the backup through a hard link, so the path keeps its file throughout;
// renaming it away would leave a moment without one. The link is made under a temporary name and
// renamed over the old backup, which therefore stays until its successor is ready.
void FilePreferences::KeepBackup() {
  const std::string backup = backupPath();
  const std::string temp = backup + ".tmp";
  int r = ops_->Link(path_, temp);
  if (r != 0 && errno == EEXIST) {
    // A stopped save may have left this name behind. It is just another link, so removing it once
    // and trying again is enough.
    ops_->Unlink(temp);
    r = ops_->Link(path_, temp);
  }
  std::string error;
  if (r != 0) {
    if (errno == ENOENT) return;  // no file yet: the first save
    error = Errno("linking " + path_ + " as", temp);
  } else if (ops_->Rename(temp, backup) != 0) {
    error = Errno("renaming it to", backup);
    ops_->Unlink(temp);
  } else {
    return;
  }
  // The same cause would likely come back with each save, so one warning per object has to do.
  if (!backupWarned_) {
    backupWarned_ = true;
    report_(LogLevel::Warning, "Preferences backup " + backup + " not kept: " + error);
  }
}

// A rename changes the folder, not the file. Flushing the folder makes the new name last through a
// power loss.
bool FilePreferences::SyncFolder(std::string* error) {
  std::string folder = FolderOf(path_);
  int fd = ops_->Open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) {
    *error = Errno("opening the folder", folder);
    return false;
  }
  if (ops_->Fsync(fd) != 0) {
    *error = Errno("flushing the folder", folder);
    ops_->Close(fd);
    return false;
  }
  ops_->Close(fd);
  return true;
}

// Returns true when the stored file is up to date, including when there was nothing to write. A
// disabled store returns false even without changes. After a failure dirty_ stays set, so a later
// call tries again.
bool FilePreferences::SaveNow() {
  if (disabledReason_) {
    report_(LogLevel::Error, "Preferences not saved: saving is disabled because " + *disabledReason_);
    return false;
  }
  if (!dirty_) return true;

  std::string text = Format(values_);
  if (text.size() > kMaxFileBytes) {
    // The next load would refuse the file.
    report_(LogLevel::Error, "Preferences not saved to " + path_ + ": the file would be " +
                                 std::to_string(text.size()) + " bytes, over the limit of 1 MiB (" +
                                 std::to_string(kMaxFileBytes) + " bytes) that loading accepts");
    return false;
  }
  std::string temp, error;
  int newLock = -1;
  if (!WriteTemp(text, &temp, &newLock, &error)) {
    // An empty name means no temporary file was created, so there is nothing of this save's to
    // remove.
    if (!temp.empty()) ops_->Unlink(temp);
    report_(LogLevel::Error, "Preferences not saved to " + path_ + ": " + error);
    return false;
  }
  if (!Install(temp, &error)) {
    // The file never reached the path, so it is removed and its lock given up; the lock from
    // loading stays as it was.
    ops_->Unlink(temp);
    if (newLock >= 0) ops_->Close(newLock);
    report_(LogLevel::Error, "Preferences not saved to " + path_ + ": " + error);
    return false;
  }
  if (newLock >= 0) {
    // The old descriptor locks the replaced file, now at best the backup. The new file has been
    // locked since before it was written, so there is no gap in which another instance could claim
    // it.
    CloseLock();
    lockFd_ = newLock;
  }
  if (!SyncFolder(&error)) {
    // The new file is in place but may not survive a power loss; the values stay
    // marked unsaved so the next save writes them again.
    report_(LogLevel::Error, "Preferences saved to " + path_ + " but not made durable: " + error);
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace platform
