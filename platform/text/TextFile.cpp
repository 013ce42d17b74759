#include "platform/text/TextFile.h"

#include "platform/text/ShiftJis.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::text {

namespace {

constexpr int kTemporaryNameTries = 100;
constexpr int kMaxLinkDepth = 40;
constexpr mode_t kNewFileMode = 0666; // less the user's umask, as any new file

// A descriptor closed on every way out; close() reports the failure of the last write-back.
class Descriptor {
public:
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0)
      ::close(fd);
  }
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  int get() const { return fd; }
  bool valid() const { return fd >= 0; }
  bool close() {
    const int closing = fd;
    fd = -1;
    return ::close(closing) == 0;
  }

private:
  int fd;
};

std::string localName(const QString &path) {
  return QFile::encodeName(path).toStdString();
}

// The file a save replaces: the end of a chain of links, so the link itself stays.
QString saveTarget(const QString &path) {
  QFileInfo info(path);
  for (int depth = 0; depth < kMaxLinkDepth && info.isSymLink(); ++depth)
    info.setFile(info.symLinkTarget());
  return info.isSymLink() ? path : info.filePath();
}

// A new, empty file beside `target` that no one else has opened: its name and descriptor.
std::pair<std::string, int> createTemporaryBeside(const std::string &target, mode_t mode) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int i = 0; i < kTemporaryNameTries; ++i) {
    const std::string name = target + ".tmp" + std::to_string(random() % 1000000000u);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST)
      return {name, fd};
  }
  return {std::string(), -1};
}

bool writeAll(int fd, const std::string &bytes) {
  const char *data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false; // a full disk, a file-size limit, an I/O error
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// The new name of a renamed file is only sure to outlive a power cut once its folder is on the
// disk too. The file is in place by then, so a folder that cannot be synced does not fail the
// save.
void syncFolderOf(const std::string &path) {
  const auto slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid())
    ::fsync(dir.get());
}

// Writes, flushes to the disk and closes the new file; the caller removes it when this fails.
bool writeNewFile(Descriptor &file, const std::string &bytes, const struct stat *old) {
  // A replaced file keeps its permissions (the umask may have taken some from the new one).
  if (old != nullptr && ::fchmod(file.get(), old->st_mode & 07777) != 0)
    return false;
  if (!writeAll(file.get(), bytes))
    return false;
  if (::fsync(file.get()) != 0)
    return false;
  return file.close();
}

} // namespace

void ignoreFileSizeSignal() {
  std::signal(SIGXFSZ, SIG_IGN);
}

bool writeFileReplacing(const QString &path, const std::string &bytes) {
  const std::string target = localName(saveTarget(path));
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode))
    return false; // a folder, a FIFO or a device is never replaced by a file
  if (replacing && ::access(target.c_str(), W_OK) != 0)
    return false; // a read-only file stays as it is, though its folder would let it be replaced
  const auto [temporary, fd] = createTemporaryBeside(target, kNewFileMode);
  if (fd < 0)
    return false;
  Descriptor file(fd);
  if (!writeNewFile(file, bytes, replacing ? &old : nullptr) ||
      ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  syncFolderOf(target);
  return true;
}

std::vector<std::string> splitTextLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n')
      continue;
    lines.emplace_back(bytes.substr(start, i - start));
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
      ++i;
    start = i + 1;
  }
  if (start < bytes.size())
    lines.emplace_back(bytes.substr(start));
  return lines;
}

ReadFileResult readWholeFile(const QString &path, std::size_t maxBytes) {
  ReadFileResult result;
  const std::string name = localName(path);
  // Checked before opening, so that no device is even opened, and again on the descriptor, for
  // a file that was swapped in between. O_NONBLOCK keeps the opening of a FIFO from waiting.
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) {
    result.error = ReadFileError::Unreadable;
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.error = ReadFileError::NotRegular;
    return result;
  }
  const Descriptor file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid() || ::fstat(file.get(), &info) != 0) {
    result.error = ReadFileError::Unreadable;
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.error = ReadFileError::NotRegular;
    return result;
  }
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    result.error = ReadFileError::TooLarge;
    return result;
  }
  // One byte more than allowed tells a file that grew since its size was taken.
  std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t taken = 0;
  for (;;) {
    if (taken == bytes.size()) {
      if (taken > maxBytes) {
        result.error = ReadFileError::TooLarge;
        return result;
      }
      bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
    }
    const ssize_t n = ::read(file.get(), bytes.data() + taken, bytes.size() - taken);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      result.error = ReadFileError::Unreadable;
      return result;
    }
    if (n == 0)
      break;
    taken += static_cast<std::size_t>(n);
  }
  bytes.resize(taken);
  result.bytes = std::move(bytes);
  return result;
}

ReadFileResult readTextFile(const QString &path, std::size_t maxBytes) {
  ReadFileResult result = readWholeFile(path, maxBytes);
  if (result.error == ReadFileError::None && !isShiftJisText(result.bytes)) {
    result.error = ReadFileError::NotText;
    result.bytes.clear();
  }
  return result;
}

} // namespace platform::text
