/*
 * Opens a file first and checks the open descriptor afterwards, so the file that was checked is
 * the very one that is read. Reading a whole file and asking only for the reason of a failure both
 * build on that one open. Reasons go out through a pointer that may be null.
 */
#include "platform/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vyr {
namespace {

// Uses a larger unit only for exact multiples: 1048576 gives "1 MiB", but 1048577 gives "1048577
// bytes".
std::string sizeText(std::uint64_t bytes) {
  if (bytes >= (1u << 30) && bytes % (1u << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::string errnoText(int error) {
  switch (error) {
    case ENOENT: return "no such file";
    case EACCES:
    case EPERM: return "no permission to read it";
    case ENOTDIR: return "a part of its path is not a folder";
    default: return std::strerror(error);
  }
}

void set(std::string* problem, std::string text) {
  if (problem) *problem = std::move(text);
}

}  // namespace

int openRegularFile(const std::string& path, std::uint64_t maxBytes, std::string* problem) {
  // O_NONBLOCK: the open of a FIFO without a writer would wait for one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    set(problem, errnoText(errno));
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    set(problem, errnoText(errno));
    ::close(fd);
    return -1;
  }
  // Comes before the size check, because st_size says nothing useful about a device or a FIFO.
  if (!S_ISREG(st.st_mode)) {
    set(problem, S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file");
    ::close(fd);
    return -1;
  }
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    set(problem, "larger than " + sizeText(maxBytes));
    ::close(fd);
    return -1;
  }
  // Reads of a regular file never wait; the flag goes so that nothing later is surprised.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The caller now owns the descriptor and must close it.
  return fd;
}

std::optional<std::string> readRegularFile(const std::string& path, std::uint64_t maxBytes, std::string* problem) {
  const int fd = openRegularFile(path, maxBytes, problem);
  if (fd < 0) return std::nullopt;
  std::string content;
  char buffer[65536];
  while (true) {
    // Reads until the end of the file instead of trusting the size seen at the open, which may
    // have changed.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      set(problem, errnoText(errno));
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
    // The file grew while it was read: still no more than the limit.
    if (content.size() > maxBytes) {
      set(problem, "larger than " + sizeText(maxBytes));
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return content;
}

// The text stays empty on success, since only failures set it.
std::string regularFileProblem(const std::string& path, std::uint64_t maxBytes) {
  std::string problem;
  const int fd = openRegularFile(path, maxBytes, &problem);
  if (fd >= 0) ::close(fd);
  return problem;
}

}  // namespace vyr
