// The program's command line: `vyrlume [--time YYYY-MM-DDTHH:MM:SS[Z]]`. With --time the
// chart starts held at that instant: universal time with the "Z", else the site's local time.
// Other arguments are left alone, as they always have been.
//
// Thread: main, at start.
#pragma once

#include <optional>
#include <string>

#include "toolargs.h"

namespace vyr::app {

struct StartOptions {
  std::optional<tools::CivilInstant> time;
  bool timeIsUniversal = false;  // the text ended in "Z"
  std::string timeText;          // as given, for a refusal's words
};

// The options, or the words of the refusal ("bad --time 2027-02-30T00:00:00: no 30 February
// in 2027 (it has 28 days)").
tools::Parsed<StartOptions> parseStartOptions(int argc, char** argv);

// The UT instant (seconds since 1970) of the start time at a site in zoneName (empty: the
// process's TZ rule); the reason when the site's clocks skip that local time or it lies
// outside the chart's years.
tools::Parsed<double> startInstant(const tools::CivilInstant& time, bool universal, const std::string& zoneName);

}  // namespace vyr::app
