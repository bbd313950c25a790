// Random element files through the orbit reader: any bytes give orbits and refusals, never a
// crash or a hang; every orbit taken has finite elements in their ranges, every refusal names
// a line of the file, and an orbit's place is finite or marked invalid.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ephem/mpcorbit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vyr::ephem::OrbitFile f = vyr::ephem::parseOrbitFile(text);
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  for (const vyr::ephem::OrbitLineError& e : f.errors) {
    if (e.line < 0 || static_cast<std::size_t>(e.line) > lines || e.reason.empty()) std::abort();
  }
  if (f.errors.size() > vyr::ephem::kMaxOrbitErrors) std::abort();
  for (const vyr::ephem::MpcOrbit& o : f.orbits) {
    if (!(o.eccentricity >= 0.0 && o.eccentricity <= 10.0) || !(o.inclinationDeg >= 0.0 && o.inclinationDeg <= 180.0) ||
        !std::isfinite(o.epochJd) || o.line.size() > vyr::ephem::kMaxOrbitLineChars)
      std::abort();
  }
  if (!f.orbits.empty()) {
    vyr::ephem::EphemerisContext context;
    context.state.time.tdt = context.state.time.ut = f.orbits.front().epochJd + 10.0;
    const vyr::ephem::SolarSystemUpdate u =
        vyr::ephem::computeOrbitBody(context, f.orbits.front(), vyr::ephem::makeSiteConstants(0.0, 0.0));
    if (u.status == vyr::ephem::SolarSystemStatus::kComputed &&
        !(std::isfinite(u.place.raHours) && std::isfinite(u.place.decDegrees)))
      std::abort();
  }
  return 0;
}
