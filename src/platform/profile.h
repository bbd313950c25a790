// The private profile file: sections of applications with string and data keys.
//
//   ; comment            [Vyrlume]            Setup=N            Zoom=hex:64000000
//
// String values escape what a line cannot hold (\\ \n \r \t \xHH, and \xHH for a leading or
// trailing blank). Data values are "hex:" and two lower-case digits per byte, exactly the bytes
// written. Lines the reader cannot parse are skipped and reported once on standard output (the
// file's path, the line number and the mend); every
// line it does not own (comments, other sections, unknown keys) is kept when the file is saved.
// Each write saves the whole file to a temporary file and renames it over the old one, so a
// crash never leaves half a profile.
//
// Thread: any; every call takes the profile's own lock.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vyr {

class Profile {
 public:
  // Opens an existing profile. Fails (nullptr, the reason in *problem) when the file cannot be
  // read or is no regular file of at most kMaxProfileBytes (a FIFO, a device, a folder).
  static std::unique_ptr<Profile> open(const std::string& path, std::string* problem = nullptr);

  // The key's text, cut to maxChars characters (as a read into a buffer of maxChars + 1).
  // Nothing when the key is missing or holds data.
  std::optional<std::string> readString(const std::string& app, const std::string& key,
                                        std::size_t maxChars) const;
  // Copies exactly size bytes. False when the key is missing, is not data, or holds another size.
  bool readData(const std::string& app, const std::string& key, void* out, std::size_t size) const;

  bool writeString(const std::string& app, const std::string& key, const std::string& value);
  bool writeData(const std::string& app, const std::string& key, const void* data, std::size_t size);

  // Closing writes nothing (every write was saved at once); it fails only when the file has
  // gone from where it was opened.
  bool close();

  const std::string& path() const { return path_; }
  // The number of lines skipped while reading (each reported once on standard output).
  std::size_t skippedLines() const { return skipped_; }

  // Exposed for tests and fuzzing: the codec of string values.
  static std::string escapeValue(const std::string& value);
  static std::optional<std::string> unescapeValue(const std::string& text);

 private:
  struct Line {
    std::string raw;      // as read or as last written
    std::string section;  // the section it stands in
    std::string key;      // empty for comments, headers and skipped lines
    std::string value;    // the value text after '=' (escaped form)
  };

  explicit Profile(std::string path) : path_(std::move(path)) {}
  void parse(const std::string& content);
  const Line* find(const std::string& app, const std::string& key) const;
  bool store(const std::string& app, const std::string& key, const std::string& valueText);
  bool save() const;

  std::string path_;
  std::vector<Line> lines_;
  std::size_t skipped_ = 0;
  mutable std::mutex mutex_;
};

}  // namespace vyr
