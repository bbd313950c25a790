#include "db/xbase/fileio.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db/xbase/errors.h"

namespace vyr::xbase {

namespace {

std::atomic<int> g_faultMode{0};
std::atomic<long> g_writesLeft{0};

// True when this write must not happen.
bool faultNow() {
  const int mode = g_faultMode.load(std::memory_order_relaxed);
  if (mode == 0) return false;
  if (g_writesLeft.fetch_sub(1) > 0) return false;
  if (mode == static_cast<int>(WriteFault::Exit)) _exit(kFaultExitStatus);
  return true;
}

}  // namespace

bool writeFaultNow() { return faultNow(); }

void setWriteFault(WriteFault mode, long writesBeforeFault) {
  g_writesLeft.store(writesBeforeFault);
  g_faultMode.store(static_cast<int>(mode));
}

File::~File() { close(); }

File::File(File&& other) noexcept
    : fd_(other.fd_), readOnly_(other.readOnly_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    readOnly_ = other.readOnly_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

int File::open(const std::string& path, Lock lock, bool writable) {
  close();
  // A pack renames a new file over the table while it holds both locked; the name may lead
  // to another file by the time the lock is ours, and then that file is the one to open.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = writable ? ::open(path.c_str(), O_RDWR | O_CLOEXEC) : -1;
    bool ro = !writable;
    if (writable && fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) ro = true;
    if (ro) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return e4open;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return e4open;
    }
    // flock locks belong to the open file description, so a second open in this same
    // process is refused as well as one from another process.
    if (lock != Lock::None && flock(fd, (lock == Lock::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
      ::close(fd);
      return e4open;
    }
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || named.st_ino != st.st_ino || named.st_dev != st.st_dev) {
      ::close(fd);
      continue;
    }
    fd_ = fd;
    readOnly_ = ro;
    path_ = path;
    return 0;
  }
  return e4open;
}

bool File::lockExclusive() { return fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0; }

int File::create(const std::string& path) {
  close();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return e4create;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return e4create;
  }
  fd_ = fd;
  readOnly_ = false;
  path_ = path;
  return 0;
}

void File::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int64_t File::size() const {
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

int64_t File::readAt(void* buf, size_t len, int64_t offset) const {
  if (fd_ < 0 || offset < 0) return -1;
  size_t done = 0;
  auto* p = static_cast<char*>(buf);
  while (done < len) {
    const ssize_t n = ::pread(fd_, p + done, len - done, offset + static_cast<int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int File::writeAt(const void* buf, size_t len, int64_t offset) {
  if (fd_ < 0 || readOnly_ || offset < 0) return e4write;
  if (faultNow()) return e4write;
  size_t done = 0;
  const auto* p = static_cast<const char*>(buf);
  while (done < len) {
    const ssize_t n = ::pwrite(fd_, p + done, len - done, offset + static_cast<int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return e4write;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

int File::truncate(int64_t len) {
  if (fd_ < 0 || readOnly_) return e4write;
  if (faultNow()) return e4write;
  return ::ftruncate(fd_, len) == 0 ? 0 : e4write;
}

int File::sync() {
  if (fd_ < 0 || faultNow()) return e4write;
  return ::fsync(fd_) == 0 ? 0 : e4write;
}

std::string replacementName(const std::string& path) { return path + ".new"; }

int syncFolderOf(const std::string& path) {
  if (faultNow()) return e4write;
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return e4write;
  const int rc = ::fsync(dfd);
  ::close(dfd);
  return rc == 0 ? 0 : e4write;
}

// Once renamed or removed, a file is so for every later open; a folder that cannot be
// flushed only leaves it less sure to survive a power cut, so that is no failure.
int replaceFile(const std::string& tempPath, const std::string& path) {
  if (faultNow()) return e4create;
  if (::rename(tempPath.c_str(), path.c_str()) != 0) return e4create;
  syncFolderOf(path);
  return 0;
}

int removeFile(const std::string& path) {
  if (!fileExists(path)) return 0;
  if (faultNow()) return e4create;
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return e4create;
  syncFolderOf(path);
  return 0;
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

int64_t fileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

std::string productionIndexPath(const std::string& tablePath) {
  const auto slash = tablePath.rfind('/');
  const auto dot = tablePath.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  // Keep the case style of the data file's extension (VYRDATA.DBF -> VYRDATA.MDX).
  const bool upper = hasExtension && dot + 1 < tablePath.size() && std::isupper(static_cast<unsigned char>(tablePath[dot + 1]));
  return (hasExtension ? tablePath.substr(0, dot) : tablePath) + (upper ? ".MDX" : ".mdx");
}

}  // namespace vyr::xbase
