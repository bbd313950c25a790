/*
 * Finds the apparent place, magnitude and Moon phase of the solar-system body a catalogue name
 * stands for. The name is matched against the prefix table, the chart time is checked against the
 * served years and set in the context, then the Earth's position is found, and after it the
 * body's. The reductions pass their outcome through the context's shared state, so each result is
 * copied out before the next body is computed. The context's Earth cache spares repeated work
 * while the instant stays the same.
 */
#include "ephem/solarsystem.h"

#include <cmath>
#include <cstring>

#include "ephem/apparent.h"
#include "ephem/moon.h"
#include "ephem/pluto.h"
#include "ephem/timescales.h"

namespace vyr::ephem {

namespace {

// Binds one orbit record of the context to the PositionSource the reduction asks.
struct RecordPosition {
  // Both members are references, so the context and record must outlive this object, and calling
  // it can change the theory state even though the operator is const.
  EphemerisContext& context;
  OrbitRecord& record;
  void operator()(double jdTdt, Vec3& rect, PolarPosition& polar) const {
    heliocentricPosition(jdTdt, record, context.theory.state, context.state.obliquity, rect, polar);
  }
};

// Pluto from its periodic-term theory (within the theory's years).
struct PlutoPeriodicSource {
  void operator()(double jdTdt, Vec3& rect, PolarPosition& polar) const {
    plutoPeriodicPosition(jdTdt, rect, polar);
  }
};

// The Earth's heliocentric position at jdTdt into state.earth: from the cache when it holds
// that date (restoring what the computation leaves in the theory), else from the theory.
void earthAt(EphemerisContext& context, double jdTdt) {
  EphemerisState& state = context.state;
  EarthPositionCache& cache = state.earthPosition;
  MeanAnomalies& anomalies = context.theory.state.meanAnomalies;
  // The match is exact, so any change of instant recomputes; a NaN date never matches.
  if (cache.date == jdTdt) {
    state.earth = cache.position;
    // Later position calls share this theory state, so a cache hit must put back the anomalies as
    // well as the position.
    anomalies.earthDeg = cache.meanAnomalyDeg;
    anomalies.t = cache.centuries;
    return;
  }
  heliocentricPosition(jdTdt, context.theory.record(Body::Earth), context.theory.state,
                       state.obliquity, state.earth.rect, state.earth.polar);
  // Runs straight after the Earth's computation, while the anomalies still belong to this date.
  cache.date = jdTdt;
  cache.position = state.earth;
  cache.meanAnomalyDeg = anomalies.earthDeg;
  cache.centuries = anomalies.t;
}

// Gives false and leaves `out` untouched for the Sun, the Moon, the Earth and kNone, so the caller
// may read `out` only after true.
bool recordOf(SolarSystemBody body, Body& out) {
  switch (body) {
    case SolarSystemBody::kMercury: out = Body::Mercury; return true;
    case SolarSystemBody::kVenus: out = Body::Venus; return true;
    case SolarSystemBody::kMars: out = Body::Mars; return true;
    case SolarSystemBody::kJupiter: out = Body::Jupiter; return true;
    case SolarSystemBody::kSaturn: out = Body::Saturn; return true;
    case SolarSystemBody::kUranus: out = Body::Uranus; return true;
    case SolarSystemBody::kNeptune: out = Body::Neptune; return true;
    case SolarSystemBody::kPluto: out = Body::Pluto; return true;
    case SolarSystemBody::kComet: out = Body::Comet; return true;
    default: return false;
  }
}

}  // namespace

SolarSystemBody solarSystemBodyFromName(std::string_view name) {
  for (const SolarSystemName& row : kSolarSystemNames) {
    const std::size_t n = static_cast<std::size_t>(row.compared);
    // The length test comes first because a string_view may end before the prefix does: "Com"
    // fails against the four characters of the comet row. Longer names still match, so "Sunflower"
    // gives the Sun.
    if (name.size() >= n && std::memcmp(name.data(), row.prefix, n) == 0) return row.body;
  }
  return SolarSystemBody::kNone;
}

const char* solarSystemBodyName(SolarSystemBody body) {
  for (const SolarSystemName& row : kSolarSystemNames)
    if (row.body == body) return row.prefix;
  return "";
}

int moonPhaseIndex(float moonPhaseValue) {
  if (!(moonPhaseValue >= 0.0f)) return 4;  // NaN or negative: treat as full Moon
  if (!(moonPhaseValue < 8.0f)) moonPhaseValue = 0.0f;
  // For example 3.4 gives 7.9 and index 7, while 3.5 gives 8.0 and wraps to 0. The sum stays below
  // 13, so one subtraction of 8 is enough.
  int index = static_cast<int>(moonPhaseValue + 4.5f);
  if (index > 7) index -= 8;
  return index;
}

SolarSystemUpdate computeSolarSystemBody(EphemerisContext& context, SolarSystemBody body,
                                         const SiteConstants& site) {
  SolarSystemUpdate result;
  result.body = body;
  // The result still holds its default kSkipped here, and the context has not been touched.
  if (body == SolarSystemBody::kNone || body == SolarSystemBody::kEarth) return result;

  EphemerisState& state = context.state;
  const double t = state.time.tdt;
  OrbitRecord& earthRecord = context.theory.record(Body::Earth);
  RecordPosition earth{context, earthRecord};
  const PositionSource earthSource(earth);

  // The Earth first, always: the reduction and the inner planets' terms depend on it.
  earthAt(context, t);

  Body recordBody;
  if (body == SolarSystemBody::kSun) {
    reduceSun(state, site, earthSource);
    state.place.magnitude = kSunMagnitude;
  } else if (body == SolarSystemBody::kMoon) {
    reduceMoon(state, site);
    state.place.magnitude = kMoonMagnitude;
    result.moonPhaseValue = state.moonPhaseValue;
    result.moonPhaseIndex = moonPhaseIndex(state.moonPhaseValue);
  } else if (body == SolarSystemBody::kPluto && plutoTheoryCovers(t)) {
    // The periodic terms within their years (the light time reaches back hours, not years);
    // the record's osculating ellipse outside them.
    PlutoPeriodicSource pluto;
    const PositionSource plutoSource(pluto);
    Vec3 q;
    PolarPosition polar;
    // The position at t itself is the starting vector; the source lets the reduction ask for other
    // instants.
    pluto(t, q, polar);
    reducePlanet(state, site, plutoSource, earthSource,
                 context.theory.record(Body::Pluto).magnitude, q);
  } else if (recordOf(body, recordBody)) {
    // Also takes Pluto when the periodic theory does not cover t.
    RecordPosition planet{context, context.theory.record(recordBody)};
    const PositionSource planetSource(planet);
    Vec3 q;
    PolarPosition polar;
    planet(t, q, polar);
    reducePlanet(state, site, planetSource, earthSource, planet.record.magnitude, q);
  }

  result.place = state.place;
  // Without a valid place, j2000Place keeps its default `valid` of false, and the status below
  // becomes kInvalid.
  if (state.place.valid) {
    catalogueFramePlace(state, result.j2000Place);
    result.j2000Place.magnitude = state.place.magnitude;
  }
  result.status = state.place.valid && result.j2000Place.valid ? SolarSystemStatus::kComputed
                                                               : SolarSystemStatus::kInvalid;
  return result;
}

SolarSystemUpdate updateSolarSystemBodyAt(EphemerisContext& context, std::string_view name,
                                          const ChartTime& time, const SiteConstants& site) {
  SolarSystemUpdate result;
  if (name.substr(0, 5) == "Earth") {
    result.body = SolarSystemBody::kEarth;
    return result;
  }
  const SolarSystemBody body = solarSystemBodyFromName(name);
  const double jdUt = chartTimeJulianDateUt(time);
  // An unknown name is not refused for its date: it goes on and comes back as kSkipped.
  if (body != SolarSystemBody::kNone && !ephemerisServes(jdUt)) {
    result.body = body;
    result.status = SolarSystemStatus::kOutOfRange;
    return result;
  }
  // Must precede the computation, which reads its instant from the context.
  setEphemerisTime(context.state.time, jdUt);
  return computeSolarSystemBody(context, body, site);
}

}  // namespace vyr::ephem
