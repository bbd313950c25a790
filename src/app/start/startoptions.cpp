/*
 * Reads the --time option from the command line and turns its civil time into a UT instant.
 * Parsing needs no site; the conversion comes second because it depends on the site's zone.
 */
#include "app/start/startoptions.h"

#include <ctime>
#include <string_view>

#include "app/window/sitezone.h"
#include "ephem/chartclock.h"

namespace vyr::app {

tools::Parsed<StartOptions> parseStartOptions(int argc, char** argv) {
  StartOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a != "--time") continue;
    if (i + 1 >= argc) return {std::nullopt, tools::missingValue(a, "YYYY-MM-DDTHH:MM:SS[Z]")};
    // Takes the next argument whatever it looks like; a later --time replaces an earlier one.
    std::string_view text = argv[++i];
    o.timeText = text;
    o.timeIsUniversal = !text.empty() && (text.back() == 'Z' || text.back() == 'z');
    // For 2027-01-05T10:00:00Z the parser sees the text without its Z, while timeText and a
    // refusal keep it whole.
    if (o.timeIsUniversal) text.remove_suffix(1);
    const auto t = tools::parseInstant(text);
    if (!t.value) return {std::nullopt, tools::badValue(a, argv[i], t.reason)};
    o.time = t.value;
  }
  return {o, {}};
}

tools::Parsed<double> startInstant(const tools::CivilInstant& t, bool universal, const std::string& zoneName) {
  if (t.year < ephem::kEarliestChartYear || t.year > ephem::kLatestChartYear)
    return {std::nullopt, "outside the years " + std::to_string(ephem::kEarliestChartYear) + " to " +
                              std::to_string(ephem::kLatestChartYear) + " the chart can show"};
  // With universal time the zone name plays no part, so a skipped local hour cannot refuse it.
  if (universal) return {tools::unixSecondsOf(t), {}};
  const auto local = siteInstantOfLocal(t.year, t.month, t.day, t.hour, t.minute, t.second, zoneName);
  if (!local) return {std::nullopt, "the site's clocks skip that local time (summer time starts)"};
  return {static_cast<double>(*local), {}};
}

}  // namespace vyr::app
