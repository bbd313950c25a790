/*
 * Holds the current orbit bodies behind a mutex and turns a set of them into chart figures in
 * three steps: orbitMarks computes places, placeOrbitMarks filters and projects them, and
 * drawOrbitMarks paints what is left. The set is shared as a pointer to a constant vector, so a
 * replacement swaps the pointer while a reader keeps the vector it fetched.
 */
#include "chart/orbitbodies.h"

#include <mutex>

#include "chart/colours.h"
#include "db/objectfilter.h"

namespace vyr::chart {

namespace {

std::mutex& bodiesMutex() {
  static std::mutex m;
  return m;
}

// Starts as an empty vector rather than null, so orbitBodies() can be dereferenced before the
// first set. Hold bodiesMutex() while using the reference.
std::shared_ptr<const std::vector<ephem::MpcOrbit>>& bodiesSlot() {
  static std::shared_ptr<const std::vector<ephem::MpcOrbit>> bodies =
      std::make_shared<const std::vector<ephem::MpcOrbit>>();
  return bodies;
}

}  // namespace

void setOrbitBodies(std::vector<ephem::MpcOrbit> bodies) {
  // Built before locking, so readers do not wait for the allocation.
  auto next = std::make_shared<const std::vector<ephem::MpcOrbit>>(std::move(bodies));
  std::lock_guard lock(bodiesMutex());
  bodiesSlot() = std::move(next);
}

std::shared_ptr<const std::vector<ephem::MpcOrbit>> orbitBodies() {
  std::lock_guard lock(bodiesMutex());
  return bodiesSlot();
}

std::vector<OrbitMark> orbitMarks(ephem::EphemerisContext& context, const std::vector<ephem::MpcOrbit>& bodies,
                                  const ephem::ChartTime& time, const ephem::SiteConstants& site) {
  std::vector<OrbitMark> marks;
  if (bodies.empty()) return marks;
  // One instant serves the whole loop, so it is set once; an empty set returns earlier and leaves
  // the caller's context untouched.
  ephem::setEphemerisTime(context.state.time, ephem::chartTimeJulianDateUt(time));
  for (const ephem::MpcOrbit& b : bodies) {
    const ephem::SolarSystemUpdate u = ephem::computeOrbitBody(context, b, site);
    if (u.status != ephem::SolarSystemStatus::kComputed) continue;
    marks.push_back({b.name, b.kind == ephem::OrbitKind::kComet, u.j2000Place.raHours, u.j2000Place.decDegrees,
                     u.j2000Place.magnitude});
  }
  return marks;
}

std::optional<OrbitMark> orbitMarkAt(const ephem::MpcOrbit& body, const ephem::ChartTime& time,
                                     const ephem::SiteConstants& site) {
  ephem::EphemerisContext context;
  // A list of one gives at most one mark, so an empty result means the place was not computed.
  std::vector<OrbitMark> one = orbitMarks(context, {body}, time, site);
  if (one.empty()) return std::nullopt;
  return std::move(one.front());
}

std::vector<DrawnOrbitMark> placeOrbitMarks(const Frame& frame, const settings::ObjectFilter& filter,
                                            const std::vector<OrbitMark>& marks) {
  std::vector<DrawnOrbitMark> placed;
  for (const OrbitMark& m : marks) {
    if (!db::passesFilter(filter, "", m.raHours, m.decDegrees, m.magnitude, '*')) continue;
    Pel pel;
    if (!projectObjectTo(frame, m.raHours, m.decDegrees, pel)) continue;
    placed.push_back({m, pel});
  }
  return placed;
}

void drawOrbitMarks(Canvas& canvas, const SymbolView& view, const std::vector<DrawnOrbitMark>& placed) {
  const bool names = view.labels && view.display.on(settings::kNamesMaster) && view.display.on(settings::kNamesSolarSystem);
  for (const DrawnOrbitMark& d : placed) {
    const Pel pel = d.pel;
    // In the chart's palette: the comet's colour, a minor planet as a middling star.
    const Palette& p = *view.palette;
    if (d.mark.comet) {
      canvas.fillDisk(pel.x, pel.y, 2, p.comet);
      // With y counted upwards, the tail runs right and down: from (100, 100) to (106, 96).
      canvas.line(pel.x, pel.y, pel.x + 6, pel.y - 4, p.comet);
    } else {
      canvas.fillDisk(pel.x, pel.y, 2, p.starMid);
    }
    if (names) canvas.text(pel.x + kLabelOffsetX, pel.y + kLabelOffsetY, d.mark.name, p.bodyLabel);
  }
}

// Hands out the vector itself, so copy what must outlast the PLOT mutex.
std::vector<DrawnOrbitMark>& lastChartOrbitMarks() {
  static std::vector<DrawnOrbitMark> marks;
  return marks;
}

}  // namespace vyr::chart
