#include "db/xbase/fileio.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "db/xbase/errors.h"

namespace vyr::xbase {

namespace {

std::atomic<int> g_faultMode{0};
std::atomic<long> g_writesLeft{0};
std::atomic<long> g_failuresLeft{0};
thread_local int t_lastError = 0;

// Remembers why a step failed; returns `code` for the caller to pass on.
int failedWith(int error, int code) {
  t_lastError = error;
  return code;
}

// True when this step must not happen (errno then tells why, as the system call would).
bool faultNow() {
  const int mode = g_faultMode.load(std::memory_order_relaxed);
  if (mode == 0) return false;
  if (g_writesLeft.fetch_sub(1) > 0) return false;
  if (mode == static_cast<int>(WriteFault::Exit)) _exit(kFaultExitStatus);
  if (g_failuresLeft.fetch_sub(1) <= 0) return false;
  errno = mode == static_cast<int>(WriteFault::FullDisk) ? ENOSPC : EIO;
  t_lastError = errno;
  return true;
}

// Takes or changes the open file description lock on the whole file, waiting up to `waitMs`.
bool setLock(int fd, short type, int waitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

bool writeFaultNow() { return faultNow(); }

void setWriteFault(WriteFault mode, long writesBeforeFault, long failures) {
  g_writesLeft.store(writesBeforeFault);
  g_failuresLeft.store(failures);
  g_faultMode.store(static_cast<int>(mode));
}

int lastWriteError() { return t_lastError; }
void setLastWriteError(int error) { t_lastError = error; }

std::string writeErrorText() {
  if (t_lastError == ENOSPC || t_lastError == EDQUOT) return "the disk is full";
  return t_lastError == 0 ? std::string("it cannot be written") : std::string(std::strerror(t_lastError));
}

const char* failureText(File::Failure failure) {
  switch (failure) {
    case File::Failure::Missing: return "missing";
    case File::Failure::NoAccess: return "no access";
    case File::Failure::InUse: return "in use by another program";
    case File::Failure::NotAFile: return "not a regular file";
    default: return "cannot be opened";
  }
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

int File::open(const std::string& path, Lock lock, bool writable, int waitMs) {
  close();
  failure_ = Failure::None;
  const auto openFailure = [&](int error) {
    failure_ = error == ENOENT || error == ENOTDIR ? Failure::Missing
             : error == EACCES || error == EPERM || error == EROFS ? Failure::NoAccess
                                                                    : Failure::NotAFile;
    return e4open;
  };
  // A writer replaces nothing by rename any more, but a table made anew by d4create is: the
  // name may lead to another file by the time the lock is ours, and then that file is the one
  // to open.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = writable ? ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK) : -1;
    bool ro = !writable;
    if (writable && fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) ro = true;
    if (ro) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return openFailure(errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      failure_ = Failure::NotAFile;
      return e4open;
    }
    // An exclusive lock needs a descriptor open for writing; a file that may only be read
    // cannot be had alone.
    if (lock == Lock::Exclusive && ro) {
      ::close(fd);
      failure_ = Failure::NoAccess;
      return e4open;
    }
    if (lock != Lock::None && !setLock(fd, lock == Lock::Shared ? F_RDLCK : F_WRLCK, waitMs)) {
      ::close(fd);
      failure_ = Failure::InUse;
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
  failure_ = Failure::InUse;
  return e4open;
}

bool File::lockExclusive(int waitMs) { return fd_ >= 0 && !readOnly_ && setLock(fd_, F_WRLCK, waitMs); }

void File::lockShared() {
  if (fd_ >= 0) setLock(fd_, F_RDLCK, 0);
}

int File::create(const std::string& path, unsigned mode) {
  close();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return failedWith(errno, e4create);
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
  if (fd_ < 0 || readOnly_ || offset < 0) return failedWith(EBADF, e4write);
  if (faultNow()) return e4write;
  size_t done = 0;
  const auto* p = static_cast<const char*>(buf);
  while (done < len) {
    const ssize_t n = ::pwrite(fd_, p + done, len - done, offset + static_cast<int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return failedWith(errno, e4write);
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

int File::truncate(int64_t len) {
  if (fd_ < 0 || readOnly_) return failedWith(EBADF, e4write);
  if (faultNow()) return e4write;
  return ::ftruncate(fd_, len) == 0 ? 0 : failedWith(errno, e4write);
}

// The data and the size, which is all a reader needs of the file after a crash.
int File::sync(bool countStep) {
  if (fd_ < 0) return failedWith(EBADF, e4write);
  if (countStep && faultNow()) return e4write;
  return ::fdatasync(fd_) == 0 ? 0 : failedWith(errno, e4write);
}

std::string replacementName(const std::string& path) { return path + ".new"; }

int syncFolderOf(const std::string& path) {
  if (faultNow()) return e4write;
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return failedWith(errno, e4write);
  const int rc = ::fsync(dfd);
  const int error = errno;
  ::close(dfd);
  return rc == 0 ? 0 : failedWith(error, e4write);
}

int unlinkFile(const std::string& path) {
  if (!fileExists(path)) return 0;
  if (faultNow()) return e4create;
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return failedWith(errno, e4create);
  return 0;
}

// Once renamed or removed, a file is so for every later open; a folder that cannot be
// flushed only leaves it less sure to survive a power cut, so that is no failure.
int replaceFile(const std::string& tempPath, const std::string& path) {
  if (faultNow()) return e4create;
  if (::rename(tempPath.c_str(), path.c_str()) != 0) return failedWith(errno, e4create);
  syncFolderOf(path);
  return 0;
}

int removeFile(const std::string& path) {
  if (!fileExists(path)) return 0;
  const int rc = unlinkFile(path);
  if (rc == 0) syncFolderOf(path);
  return rc;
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
