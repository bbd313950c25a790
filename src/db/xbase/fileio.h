// POSIX file access for the engine: opens under a shared or exclusive lock (waiting a short,
// bounded time for another program's), whole reads and writes at an offset, and the
// write-new-then-rename replacement that keeps the old file until the new one is complete.
// A fault-injection switch lets tests stop the work at a chosen write, truncation, sync,
// rename or removal, or make it fail there as an input/output error or a full disk would.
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

  // How an open shares the file: not at all (Exclusive), with other shared opens (Shared:
  // readers, and a writer between its changes, which makes its lock exclusive for each
  // change), or without any lock.
  enum class Lock { None, Shared, Exclusive };
  // Why an open failed.
  enum class Failure { None, Missing, NoAccess, InUse, NotAFile };
  // Opens an existing file for reading, and for writing too when `writable` and the file may
  // be written, with a lock (an open file description lock, so it also counts against other
  // opens in this process) that it waits for up to `waitMs` milliseconds. The lock is on the
  // file the name leads to when the open returns: a file renamed over the name in the
  // meantime is opened instead. Returns 0 or e4open, with the reason in failure().
  int open(const std::string& path, Lock lock, bool writable, int waitMs = 0);
  Failure failure() const { return failure_; }
  // Makes a shared lock exclusive, waiting up to `waitMs` milliseconds for the other shared
  // locks to go; false (the shared lock kept) when they do not. The change is atomic: no
  // other open can take the file between the two.
  bool lockExclusive(int waitMs);
  // Makes an exclusive lock shared again.
  void lockShared();
  // Creates (truncates) a file for writing, without a lock (the caller holds the table's).
  // `mode` gives its permissions (before the umask). Returns 0 or e4create.
  int create(const std::string& path, unsigned mode = 0644);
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
  // Flushes the file to the disk. Returns 0 or e4write. Without `countStep` the flush is no
  // step for the fault switch (the caller counted it).
  int sync(bool countStep = true);

 private:
  int fd_ = -1;
  bool readOnly_ = false;
  Failure failure_ = Failure::None;
  std::string path_;
};

// The words for an open's failure: "missing", "no access", "in use by another program" ...
const char* failureText(File::Failure failure);

// The work is stopped after a set number of steps (writes, truncations, syncs, renames and
// removals), for the crash and fault tests: `Fail` makes the step fail as an input/output
// error (EIO) would, `FullDisk` as a full disk (ENOSPC), each for `failures` steps in a row
// (a disk that stays broken or full by default); `Exit` ends the process at once without any
// clean-up (a crash or power cut).
enum class WriteFault { None, Fail, FullDisk, Exit };
inline constexpr int kFaultExitStatus = 77;  // the exit status of a process that `Exit` ended
void setWriteFault(WriteFault mode, long writesBeforeFault, long failures = 1L << 60);
// The error number (errno) of the last step that failed in this thread, 0 when none did.
int lastWriteError();
// Makes `error` the last one of this thread (for a step another thread made on its behalf).
void setLastWriteError(int error);
// Words for a failed write: "the disk is full" for ENOSPC, else the system's text.
std::string writeErrorText();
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
// Removes a file without flushing its folder (the caller does that once for several).
int unlinkFile(const std::string& path);

bool fileExists(const std::string& path);
// -1 when the file cannot be reached.
int64_t fileSize(const std::string& path);

// The production index of a table: the table's name with .mdx (.MDX beside a .DBF).
std::string productionIndexPath(const std::string& tablePath);

}  // namespace vyr::xbase
