#include "platform/storage/FilePreferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

namespace platform {

// --- system calls -----------------------------------------------------------

int FileOps::Stat(const std::string& path, struct stat* out) { return ::stat(path.c_str(), out); }
int FileOps::Open(const std::string& path, int flags, mode_t mode) { return ::open(path.c_str(), flags, mode); }
int FileOps::Fstat(int fd, struct stat* out) { return ::fstat(fd, out); }
ssize_t FileOps::Read(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }
ssize_t FileOps::Write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int FileOps::Fsync(int fd) { return ::fsync(fd); }
int FileOps::Close(int fd) { return ::close(fd); }
int FileOps::Rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }
int FileOps::Link(const std::string& from, const std::string& to) { return ::link(from.c_str(), to.c_str()); }
int FileOps::Unlink(const std::string& path) { return ::unlink(path.c_str()); }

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

std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = kCrcTable[(c ^ b) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

constexpr char kHex[] = "0123456789ABCDEF";

std::string Hex8(std::uint32_t v) {
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kHex[v & 0xFu];
  return s;
}

bool IsPlain(unsigned char c) { return c >= 0x20 && c <= 0x7E && c != '%' && c != '='; }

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

bool DecodeKey(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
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

template <class T>
bool ParseNumber(std::string_view text, T& out, int base = 10) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return ec == std::errc() && end == text.data() + text.size();
}

// "name=value" with a fixed name.
bool ParseField(std::string_view token, std::string_view name, std::string_view& value) {
  if (token.size() <= name.size() || token.substr(0, name.size()) != name || token[name.size()] != '=')
    return false;
  value = token.substr(name.size() + 1);
  return true;
}

std::string Line(std::size_t n) { return "line " + std::to_string(n) + ": "; }

}  // namespace

std::uint32_t FilePreferences::Checksum(std::string_view bytes) { return Crc32(bytes); }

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

std::optional<std::map<std::string, std::int32_t, std::less<>>> FilePreferences::Parse(std::string_view text,
                                                                                     std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (text.empty()) return fail("the file is empty");
  std::size_t headerEnd = text.find('\n');
  if (headerEnd == std::string_view::npos) return fail("line 1: the header line is incomplete");

  std::string_view header = text.substr(0, headerEnd);
  std::array<std::string_view, 4> tokens;
  std::size_t count = 0;
  while (!header.empty() && count < tokens.size()) {
    std::size_t space = header.find(' ');
    tokens[count++] = header.substr(0, space);
    header = space == std::string_view::npos ? std::string_view{} : header.substr(space + 1);
  }
  if (count != tokens.size() || !header.empty() || tokens[0] != kMagic)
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
  if (!ParseField(tokens[3], "crc32", crcText) || crcText.size() != 8 || !ParseNumber(crcText, crc, 16))
    return fail("line 1: bad crc32 field");

  std::string_view body = text.substr(headerEnd + 1);
  if (Crc32(body) != crc) return fail("checksum mismatch (header says " + std::string(crcText) + ", entries give " +
                                      Hex8(Crc32(body)) + ")");

  std::map<std::string, std::int32_t, std::less<>> values;
  std::size_t lineNo = 1;
  std::string key;
  while (!body.empty()) {
    ++lineNo;
    std::size_t end = body.find('\n');
    if (end == std::string_view::npos) return fail(Line(lineNo) + "the last line is incomplete");
    std::string_view line = body.substr(0, end);
    body.remove_prefix(end + 1);
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail(Line(lineNo) + "no '=' between key and value");
    if (!DecodeKey(line.substr(0, eq), key)) return fail(Line(lineNo) + "bad character or escape in the key");
    std::int32_t value = 0;
    if (!ParseNumber(line.substr(eq + 1), value)) return fail(Line(lineNo) + "the value is not a 32-bit integer");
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

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

FilePreferences::FilePreferences(std::string path, std::shared_ptr<FileOps> ops)
    : FilePreferences(std::move(path), DebugReport(), std::move(ops)) {}

FilePreferences::FilePreferences(std::string path, Log& log, std::shared_ptr<FileOps> ops)
    : FilePreferences(
          std::move(path), [&log](LogLevel level, std::string_view message) { log.Write(level, message); },
          std::move(ops)) {}

FilePreferences::FilePreferences(std::string path, Report report, std::shared_ptr<FileOps> ops)
    : path_(std::move(path)), report_(report ? std::move(report) : DebugReport()), ops_(OrDefault(std::move(ops))) {
  Load();
}

std::int32_t FilePreferences::GetInt(std::string_view key, std::int32_t defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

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
  int err = errno;
  return std::string(what) + " " + file + " failed (" + std::strerror(err) + ")";
}

FilePreferences::ReadResult FilePreferences::ReadFile(const std::string& file) {
  ReadResult r;
  auto unusable = [&](std::string why) {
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

  struct stat st {};
  if (ops_->Stat(file, &st) != 0) {
    if (errno == ENOENT) return r;
    return unusable(std::string("cannot be examined (") + std::strerror(errno) + ")");
  }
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
    ~FdCloser() { ops.Close(fd); }
  } closer{*ops_, fd};

  if (ops_->Fstat(fd, &st) != 0) return unusable(std::string("cannot be read (") + std::strerror(errno) + ")");
  if (const char* what = kind(st)) return unusable(what);

  std::string text;
  std::array<char, 16384> chunk;
  for (;;) {
    ssize_t n = ops_->Read(fd, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return unusable(std::string("cannot be read (") + std::strerror(errno) + ")");
    }
    if (n == 0) break;
    text.append(chunk.data(), static_cast<std::size_t>(n));
    if (text.size() > kMaxFileBytes) return tooLarge(static_cast<long long>(text.size()));
  }
  r.status = ReadStatus::Ok;
  r.text = std::move(text);
  return r;
}

std::string FilePreferences::KeepAside(const std::string& file, std::string* error) {
  for (int n = 1; n < 10000; ++n) {
    std::string aside = file + ".damaged-" + std::to_string(n);
    struct stat st {};
    if (ops_->Stat(aside, &st) == 0) continue;
    if (errno != ENOENT) {
      *error = Errno("examining", aside);
      return {};
    }
    if (ops_->Rename(file, aside) != 0) {
      *error = Errno("renaming it to", aside);
      return {};
    }
    return aside;
  }
  *error = "no free name " + file + ".damaged-<n>";
  return {};
}

void FilePreferences::Load() {
  const std::string backup = backupPath();
  ReadResult main = ReadFile(path_);

  if (main.status == ReadStatus::Unusable) {
    disabledReason_ = main.error;
    load_ = PreferencesLoad::SavingDisabled;
    report_(LogLevel::Error, main.error + "; saving is disabled");
    return;
  }

  std::string message;  // what happened to the file, when it did not load
  std::string parseError;
  if (main.status == ReadStatus::Ok) {
    if (auto values = Parse(main.text, &parseError)) {
      values_ = std::move(*values);
      load_ = PreferencesLoad::Loaded;
      return;
    }
    message = "Preferences file " + path_ + " is damaged (" + parseError + ")";
    std::string asideError;
    std::string aside = KeepAside(path_, &asideError);
    if (aside.empty()) {
      disabledReason_ = "the damaged file " + path_ + " could not be kept aside";
      message += "; could not keep it aside: " + asideError + "; saving is disabled";
    } else {
      message += "; kept it as " + aside;
    }
  } else {
    message = "Preferences file " + path_ + " is missing";
  }

  ReadResult previous = ReadFile(backup);
  bool isError = main.status == ReadStatus::Ok;
  if (previous.status == ReadStatus::Missing) {
    if (main.status == ReadStatus::Missing) {
      load_ = PreferencesLoad::Fresh;
      return;
    }
    message += "; there is no previous good copy " + backup + "; starting empty";
    load_ = PreferencesLoad::StartedEmpty;
  } else if (previous.status == ReadStatus::Unusable) {
    message += "; the previous copy cannot be used: " + previous.error + "; starting empty";
    load_ = PreferencesLoad::StartedEmpty;
    isError = true;
  } else if (auto values = Parse(previous.text, &parseError)) {
    values_ = std::move(*values);
    message += "; loaded the previous good copy " + backup;
    load_ = PreferencesLoad::FromBackup;
  } else {
    message += "; its previous copy " + backup + " is damaged too (" + parseError + ")";
    std::string asideError;
    std::string aside = KeepAside(backup, &asideError);
    if (aside.empty()) {
      disabledReason_ = "the damaged file " + backup + " could not be kept aside";
      message += "; could not keep it aside: " + asideError + "; saving is disabled";
    } else {
      message += "; kept it as " + aside;
    }
    message += "; starting empty";
    load_ = PreferencesLoad::StartedEmpty;
    isError = true;
  }
  if (disabledReason_) load_ = PreferencesLoad::SavingDisabled;
  report_(isError ? LogLevel::Error : LogLevel::Warning, message);
}

bool FilePreferences::WriteTemp(const std::string& temp, const std::string& text, std::string* error) {
  // A temporary file left by a crash is replaced; O_EXCL so that nothing already
  // at that name (a link, say) is written through.
  if (ops_->Unlink(temp) != 0 && errno != ENOENT) {
    *error = Errno("removing the old temporary file", temp);
    return false;
  }
  int fd = ops_->Open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = Errno("creating", temp);
    return false;
  }
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ops_->Write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      *error = Errno("writing", temp);
      ops_->Close(fd);
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (ops_->Fsync(fd) != 0) {
    *error = Errno("flushing", temp);
    ops_->Close(fd);
    return false;
  }
  if (ops_->Close(fd) != 0) {
    *error = Errno("closing", temp);
    return false;
  }
  return true;
}

void FilePreferences::KeepBackup() {
  const std::string backup = backupPath();
  const std::string temp = backup + ".tmp";
  int r = ops_->Link(path_, temp);
  if (r != 0 && errno == EEXIST) {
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
  if (!backupWarned_) {
    backupWarned_ = true;
    report_(LogLevel::Warning, "Preferences backup " + backup + " not kept: " + error);
  }
}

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

bool FilePreferences::SaveNow() {
  if (disabledReason_) {
    report_(LogLevel::Error, "Preferences not saved: saving is disabled because " + *disabledReason_);
    return false;
  }
  if (!dirty_) return true;

  const std::string temp = path_ + ".tmp";
  std::string error;
  if (!WriteTemp(temp, Format(values_), &error)) {
    ops_->Unlink(temp);
    report_(LogLevel::Error, "Preferences not saved to " + path_ + ": " + error);
    return false;
  }
  KeepBackup();
  if (ops_->Rename(temp, path_) != 0) {
    error = Errno("renaming " + temp + " to", path_);
    ops_->Unlink(temp);
    report_(LogLevel::Error, "Preferences not saved to " + path_ + ": " + error);
    return false;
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
