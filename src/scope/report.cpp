#include "scope/report.h"

namespace vyr::scope {
namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;

// The decimal number in the given columns, or -1 when one of them is not a digit.
int digitsAt(std::string_view text, std::initializer_list<std::size_t> columns) {
  int value = 0;
  for (std::size_t column : columns) {
    const char c = text[column];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

constexpr std::size_t kDecSignColumn = 51;
constexpr std::size_t kLastPositionColumn = 56;

}  // namespace

bool ReportLine::add(std::uint8_t byte) {
  switch (byte) {
    case kBackspace:
      if (length_ > 0) --length_;
      return false;
    case kLineFeed: return false;
    case kCarriageReturn: length_ = 0; return false;
    default:
      if (length_ < chars_.size()) chars_[length_++] = byte == 0 ? ' ' : static_cast<char>(byte);
      return length_ >= kReportChars;
  }
}

std::optional<TelescopePosition> parseReportPosition(std::string_view report) {
  if (report.size() <= kLastPositionColumn) return std::nullopt;
  const int hours = digitsAt(report, {43, 44});
  const int minutes = digitsAt(report, {46, 47});
  const int tenths = digitsAt(report, {46, 47, 49});  // minutes and tenths of a minute
  const int degrees = digitsAt(report, {52, 53});
  const int arcMinutes = digitsAt(report, {55, 56});
  const char sign = report[kDecSignColumn];
  if (hours < 0 || minutes < 0 || tenths < 0 || degrees < 0 || arcMinutes < 0) return std::nullopt;
  if (sign != '+' && sign != '-' && sign != ' ') return std::nullopt;
  if (hours > 23 || minutes > 59 || arcMinutes > 59 || degrees * 60 + arcMinutes > 90 * 60) return std::nullopt;

  // The sign belongs to both the degrees and the minutes: "-00:30" is half a degree south.
  const double signFactor = sign == '-' ? -1.0 : 1.0;
  TelescopePosition at;
  at.raHours = static_cast<float>(hours + tenths / 600.0);
  at.decDegrees = static_cast<float>(signFactor * degrees + signFactor * arcMinutes / 60.0);
  return at;
}

}  // namespace vyr::scope
