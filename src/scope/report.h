// The controller's report stream: the byte rules that cut it into 72-character report lines,
// and the telescope's position read from a report's fixed columns. Pure code, no I/O.
//
//   ReportLine line;
//   for (std::uint8_t byte : received) {
//     if (!line.add(byte)) continue;
//     if (auto at = parseReportPosition(line.text())) use(*at);   // else keep the old one
//     line.clear();
//   }
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vyr::scope {

inline constexpr std::size_t kReportChars = 72;
inline constexpr std::size_t kLineBufferChars = 80;

// The report line being received.
class ReportLine {
 public:
  // Takes one byte: 0 counts as a blank, a backspace removes the last character, a line feed
  // is ignored, a carriage return discards the partial line, any other byte is kept while the
  // line is shorter than 80. True when the line now holds a whole report; the caller takes
  // text() and then clear()s it.
  bool add(std::uint8_t byte);
  std::string_view text() const { return {chars_.data(), length_}; }
  void clear() { length_ = 0; }

 private:
  std::array<char, kLineBufferChars> chars_{};
  std::size_t length_ = 0;
};

struct TelescopePosition {
  float raHours = 0.0f;     // 0 <= ra < 24
  float decDegrees = 0.0f;  // -90..+90
};

// Columns (from 0): 43-44 hours, 46-47 minutes and 49 tenths of a minute of right ascension;
// 51 the sign, 52-53 degrees and 55-56 minutes of declination ("05:34.7 +22:01"). Nothing when
// the report is shorter, a field is not digits, the sign is neither '+', '-' nor blank, or a
// value is out of range (hours above 23, minutes above 59, more than 90 degrees).
std::optional<TelescopePosition> parseReportPosition(std::string_view report);

}  // namespace vyr::scope
