/*
 * Holds an INI-style file in memory as a list of lines and rewrites the whole file on each change.
 * Opening splits the text into lines that keep their raw form beside the parsed section, key and
 * value. Reads look a key up in that list and decode its value; writes encode theirs and go
 * through store, which edits the list and saves it. One mutex guards the list, and find and save
 * rely on their caller to hold it.
 */
#include "platform/profile.h"

#include "platform/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

namespace vyr {
namespace {

// A line longer than this is damage, not a setting.
constexpr std::size_t kMaxLineLength = 16384;
constexpr const char* kHexPrefix = "hex:";

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Searching backwards from position 0 can only match at the very start, so this is a plain prefix
// test.
bool isDataText(const std::string& value) { return value.rfind(kHexPrefix, 0) == 0; }

// The caller must have checked the prefix first: on a shorter value the unsigned subtraction would
// wrap. "hex:64000000" has eight digits and gives the four bytes 64 00 00 00; "hex:" alone gives
// an empty string, not a failure.
std::optional<std::string> decodeHex(const std::string& value) {
  const std::size_t start = std::strlen(kHexPrefix);
  if ((value.size() - start) % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve((value.size() - start) / 2);
  for (std::size_t i = start; i < value.size(); i += 2) {
    const int hi = hexDigit(value[i]);
    const int lo = hexDigit(value[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(hi * 16 + lo));
  }
  return bytes;
}

// Refuses what would change how a written line parses: '=' would end a key early, brackets belong
// to headers, and a line feed would split the line. The unsigned loop variable lets bytes above
// 127 pass, so UTF-8 names work.
bool validName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (c < 32 || c == '=' || c == '[' || c == ']') return false;
  }
  return true;
}

}  // namespace

std::string Profile::escapeValue(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    // Only a blank at either end is escaped: " a b " becomes "\x20a b\x20", with the inner blank
    // left as it is.
    const bool edgeBlank = c == ' ' && (i == 0 || i + 1 == value.size());
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 32 || edgeBlank) {
      // Room for the backslash, the x, two digits and the closing NUL.
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<std::string> Profile::unescapeValue(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i >= text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        // Here i stands on the x, so both digits exist only if i + 2 is a valid index. For "\x41"
        // i is 1, the size is 4, and index 3 is the last digit.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hexDigit(text[i + 1]);
        const int lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        // Steps to the second digit; the loop's own increment then moves past it.
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  return out;
}

std::unique_ptr<Profile> Profile::open(const std::string& path, std::string* problem) {
  const std::optional<std::string> content = readRegularFile(path, kMaxProfileBytes, problem);
  if (!content) return nullptr;
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<Profile> profile(new Profile(path));
  // No lock is needed yet, since no other thread can have the new object.
  profile->parse(*content);
  return profile;
}

void Profile::parse(const std::string& content) {
  std::string section;
  std::size_t pos = 0;
  std::size_t number = 0;
  while (pos < content.size()) {
    std::size_t end = content.find('\n', pos);
    if (end == std::string::npos) end = content.size();
    std::string raw = content.substr(pos, end - pos);
    // Skips the line feed. When the last line has none, pos ends up past the content and the loop
    // stops; a final line feed does not add an empty line.
    pos = end + 1;
    ++number;
    // Accepts files with CR LF endings; a later save writes them back with LF alone.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();

    // The raw text is stored even for a line that turns out bad, so that saving keeps it.
    Line line{raw, section, {}, {}};
    const std::string text = trim(raw);
    bool bad = raw.size() > kMaxLineLength || raw.find('\0') != std::string::npos;
    if (!bad && !text.empty() && text[0] != ';' && text[0] != '#') {
      if (text.front() == '[') {
        // The size test stops a lone "[" from passing as its own closing bracket. An empty name
        // stands for a malformed header and fails validName below.
        const std::string name = text.size() >= 2 && text.back() == ']'
                                     ? trim(text.substr(1, text.size() - 2))
                                     : std::string();
        if (validName(name)) {
          section = name;
          line.section = name;
        } else {
          bad = true;
        }
      } else {
        // The first '=' splits the line, so "A=b=c" gives the key A and the value "b=c". The value
        // is kept untrimmed.
        const auto eq = raw.find('=');
        const std::string key = eq == std::string::npos ? std::string() : trim(raw.substr(0, eq));
        if (section.empty() || !validName(key)) {
          bad = true;
        } else {
          line.key = key;
          line.value = raw.substr(eq + 1);
        }
      }
    }
    if (bad) {
      ++skipped_;
      // The file, the line and the mend: a user who edited the file by hand finds the line.
      std::error_code ec;
      const std::string where = std::filesystem::absolute(path_, ec).string();
      std::printf("%s line %zu skipped: not a setting (a line is [Section], Key=value or a ; comment; "
                  "mend or delete it)\n",
                  where.c_str(), number);
      std::fflush(stdout);
    }
    lines_.push_back(std::move(line));
  }
}

const Profile::Line* Profile::find(const std::string& app, const std::string& key) const {
  const Line* found = nullptr;
  for (const Line& line : lines_) {
    if (line.section == app && line.key == key) found = &line;  // the last one wins
  }
  return found;
}

std::optional<std::string> Profile::readString(const std::string& app, const std::string& key,
                                               std::size_t maxChars) const {
  std::lock_guard lock(mutex_);
  const Line* line = find(app, key);
  if (!line || isDataText(line->value)) return std::nullopt;
  auto value = unescapeValue(line->value);
  if (!value) return std::nullopt;
  // A string read stops at the first NUL, as a read into a C buffer does.
  value->resize(std::min({value->size(), maxChars, std::strlen(value->c_str())}));
  return value;
}

bool Profile::readData(const std::string& app, const std::string& key, void* out,
                       std::size_t size) const {
  std::lock_guard lock(mutex_);
  const Line* line = find(app, key);
  if (!line) return false;
  const std::string value = trim(line->value);
  if (!isDataText(value)) return false;
  const auto bytes = decodeHex(value);
  // The size must match exactly, so out is either filled completely or left untouched.
  if (!bytes || bytes->size() != size) return false;
  std::memcpy(out, bytes->data(), size);
  return true;
}

bool Profile::writeString(const std::string& app, const std::string& key, const std::string& value) {
  // A NUL ends a string key, as it ends the buffer it came from.
  return store(app, key, escapeValue(std::string(value.c_str())));
}

// Writes the bytes in memory order, high digit first: the byte 0x64 becomes "64".
bool Profile::writeData(const std::string& app, const std::string& key, const void* data,
                        std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string text = kHexPrefix;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return store(app, key, text);
}

bool Profile::store(const std::string& app, const std::string& key, const std::string& valueText) {
  if (!validName(app) || !validName(key)) return false;
  std::lock_guard lock(mutex_);
  // The copy lets a failed save undo the change, so memory does not run ahead of the file.
  const std::vector<Line> before = lines_;
  // With duplicate keys this is the last one, the same line that reads use, so the new value takes
  // effect. Earlier duplicates stay as they are.
  Line* existing = const_cast<Line*>(find(app, key));
  if (existing) {
    existing->value = valueText;
    existing->raw = key + "=" + valueText;
  } else {
    // After the last line of the application's section, or in a new section at the end.
    std::size_t at = lines_.size();
    bool haveSection = false;
    // Remembers the place after the section's last header or key, so trailing blank lines and
    // comments stay below the new key. With "[A]", "Zoom=1", "" and "[B]", a new key for A goes in
    // at index 2, before the blank line.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].section == app) {
        haveSection = true;
        const std::string text = trim(lines_[i].raw);
        const bool header = !text.empty() && text.front() == '[';
        if (!lines_[i].key.empty() || header) at = i + 1;
      }
    }
    if (!haveSection) {
      lines_.push_back(Line{"[" + app + "]", app, {}, {}});
      at = lines_.size();
    }
    lines_.insert(lines_.begin() + static_cast<long>(at), Line{key + "=" + valueText, app, key, valueText});
  }
  if (!save()) {
    lines_ = before;
    return false;
  }
  return true;
}

bool Profile::save() const {
  std::string content;
  for (const Line& line : lines_) {
    content += line.raw;
    content += '\n';
  }
  // Through a symbolic link the profile lives at the link's target: the new file replaces the
  // target, in the target's folder, and the link stays a link.
  std::error_code ec;
  // When the path cannot be resolved, for example because the file is gone, the path as given is
  // used.
  const std::filesystem::path resolved = std::filesystem::canonical(path_, ec);
  const std::string target = ec ? path_ : resolved.string();
  // The new file gets the mode of the one it replaces (a private profile stays private).
  struct stat st;
  const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  const std::string temp = target + ".new";
  // The temporary file stands beside the target because a rename works only within one file
  // system. O_TRUNC empties a leftover from an interrupted save.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Set before any content is written, and through fchmod because the umask does not affect it.
  if (::fchmod(fd, mode) != 0) {
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  std::size_t done = 0;
  // A write may take fewer bytes than asked, so the loop goes on from where the last one stopped.
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  // Comes after the sync, so the profile's name does not pass to a file whose data is still
  // unwritten.
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool Profile::close() {
  std::lock_guard lock(mutex_);
  struct stat st;
  return ::stat(path_.c_str(), &st) == 0;
}

}  // namespace vyr
