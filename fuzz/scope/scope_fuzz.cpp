// Random serial streams into the report reader: the line never outgrows its buffer, every
// report is exactly 72 characters, and a position read from one is always in range. The
// first bytes also make a place for the slew encoder, which refuses or encodes it in range.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "scope/keycodes.h"
#include "scope/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vyr::scope;
  ReportLine line;
  for (size_t i = 0; i < size; ++i) {
    const bool whole = line.add(data[i]);
    if (line.text().size() > kLineBufferChars) std::abort();
    if (!whole) continue;
    if (line.text().size() != kReportChars) std::abort();
    if (const auto at = parseReportPosition(line.text())) {
      if (!(at->raHours >= 0.0f && at->raHours < 24.0f)) std::abort();
      if (!(at->decDegrees >= -90.0f && at->decDegrees <= 90.0f)) std::abort();
    }
    line.clear();
  }

  if (size >= 2 * sizeof(float)) {
    float ra;
    float dec;
    std::memcpy(&ra, data, sizeof ra);
    std::memcpy(&dec, data + sizeof ra, sizeof dec);
    if (const auto slew = slewCommand(ra, dec)) {
      // escape, slew, 0, five digits, Enter, [minus], four digits, Enter
      if (slew->size() != 14 && slew->size() != 15) std::abort();
      const int hoursTens = digitOfCode((*slew)[3]);
      const int minutesTens = digitOfCode((*slew)[5]);
      if (hoursTens < 0 || hoursTens > 2 || minutesTens < 0 || minutesTens > 5) std::abort();
    }
  }
  return 0;
}
