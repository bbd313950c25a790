// Random serial streams into the report reader: the line never outgrows its buffer, every
// report is exactly 72 characters, and a position read from one is always in range. The
// first bytes also make a place for the slew encoder, which refuses or encodes it in range.
// The same bytes, cut at each '#', are LX200 replies and mount texts: a reply read is in
// range and its target command reads back to it; a mount text read writes back to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <cmath>
#include <string_view>

#include "scope/keycodes.h"
#include "scope/lx200protocol.h"
#include "scope/mountchoice.h"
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

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::size_t from = 0; from <= text.size();) {
    const std::size_t hash = std::min(text.find('#', from), text.size());
    const std::string_view reply = text.substr(from, hash - from);
    bool high = false;
    if (const auto ra = parseLx200Ra(reply, &high)) {
      if (!(*ra >= 0.0 && *ra < 24.0)) std::abort();
      const std::string sent = lx200TargetRa(*ra, high);
      const auto back = parseLx200Ra(std::string_view(sent).substr(3, sent.size() - 4));
      if (!back || std::fabs(*back - *ra) > 1e-6) std::abort();
    }
    if (const auto dec = parseLx200Dec(reply, &high)) {
      if (!(*dec >= -90.0 && *dec <= 90.0)) std::abort();
      const std::string sent = lx200TargetDec(*dec, high);
      const auto back = parseLx200Dec(std::string_view(sent).substr(3, sent.size() - 4));
      if (!back || std::fabs(*back - *dec) > 1e-6) std::abort();
    }
    if (const auto choice = parseMountText(reply)) {
      if (parseMountText(mountText(*choice)) != choice) std::abort();
    }
    from = hash + 1;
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
