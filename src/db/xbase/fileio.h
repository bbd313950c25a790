// POSIX file access for the engine: exclusive open, whole reads and writes at an offset,
// and the write-new-then-rename replacement that keeps the old file until the new one is
// complete. A fault-injection switch lets tests stop the work at a chosen write, rename,
// removal or sync.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vyr::xbase {

class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // How an open shares the file: not at all (Exclusive, for writing), with other readers
  // (Shared, for reading only), or without any lock.
  enum class Lock { None, Shared, Exclusive };
  // Opens an existing file for reading, and for writing too when `writable` and the file may
  // be written, with a lock that also counts against other opens in this process. The lock
  // is on the file the name leads to when the open returns: a file renamed over the name in
  // the meantime is opened instead. Returns 0 or e4open.
  int open(const std::string& path, Lock lock, bool writable);
  // Makes the lock exclusive (for work that must be alone with the file); false when another
  // open holds a lock on it.
  bool lockExclusive();
  // Creates (truncates) a file for writing, exclusively locked. Returns 0 or e4create.
  int create(const std::string& path);
  void close();

  bool isOpen() const { return fd_ >= 0; }
  bool readOnly() const { return readOnly_; }
  const std::string& path() const { return path_; }
  // The file was renamed: later messages use the new name.
  void renamed(const std::string& path) { path_ = path; }
  // Size in bytes, or -1.
  int64_t size() const;
  // Reads exactly len bytes at offset; returns the number read (less at the end of file), -1 on error.
  int64_t readAt(void* buf, size_t len, int64_t offset) const;
  // Writes all len bytes at offset. Returns 0 or e4write.
  int writeAt(const void* buf, size_t len, int64_t offset);
  int truncate(int64_t len);
  // The descriptor, for mapping a part of the file.
  int descriptor() const { return fd_; }
  // Flushes the file to the disk. Returns 0 or e4write.
  int sync();

 private:
  int fd_ = -1;
  bool readOnly_ = false;
  std::string path_;
};

// The work is stopped after a set number of steps (writes, truncations, syncs, renames and
// removals), for the crash and full-disk tests: `Fail` makes the step report an error (a full
// disk), `Exit` ends the process at once without any clean-up (a crash or power cut).
enum class WriteFault { None, Fail, Exit };
inline constexpr int kFaultExitStatus = 77;  // the exit status of a process that `Exit` ended
void setWriteFault(WriteFault mode, long writesBeforeFault);
// Counts as one step for the fault switch: true when that step must fail. For stores that
// go through a memory mapping instead of File::writeAt.
bool writeFaultNow();

// Name of the temporary file a replacement of `path` is written to.
std::string replacementName(const std::string& path);
// Moves `tempPath` (written and flushed) over `path`, durably. Returns 0 or e4create.
int replaceFile(const std::string& tempPath, const std::string& path);
// Removes a file, durably; a file that is not there is no failure. Returns 0 or e4create.
int removeFile(const std::string& path);
// Flushes the folder that holds `path`, so that files created or renamed there stay so.
int syncFolderOf(const std::string& path);

bool fileExists(const std::string& path);
// -1 when the file cannot be reached.
int64_t fileSize(const std::string& path);

// The production index of a table: the table's name with .mdx (.MDX beside a .DBF).
std::string productionIndexPath(const std::string& tablePath);

}  // namespace vyr::xbase
