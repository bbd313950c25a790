#include "chart/solarsystemobject.h"

#include <cmath>

namespace vyr::chart {

SolarSystemStep updateSolarSystemObject(CatalogObject& object, ephem::EphemerisContext& context,
                                        const ephem::ChartTime& time, const ephem::SiteConstants& site) {
  SolarSystemStep step;
  const ephem::SolarSystemUpdate u = ephem::updateSolarSystemBodyAt(context, objectName(object), time, site);
  if (u.status == ephem::SolarSystemStatus::kSkipped) return step;
  if (u.status == ephem::SolarSystemStatus::kOutOfRange) step.outsideEphemeris = true;
  step.draw = false;
  if (u.status != ephem::SolarSystemStatus::kComputed) return step;
  // The ephemeris promises finite values with this status; a wild pel would be worse than a
  // body left out, so check once more here.
  const ephem::ChartPlace& place = u.j2000Place;  // the frame of the catalogue's stars
  if (!std::isfinite(place.raHours) || !std::isfinite(place.decDegrees)) return step;
  step.draw = true;
  object.raHours = place.raHours;
  object.decDegrees = place.decDegrees;
  if (std::isfinite(u.place.magnitude)) object.magnitude = static_cast<float>(u.place.magnitude);
  if (u.body == ephem::SolarSystemBody::kMoon && u.moonPhaseIndex >= 0 && u.moonPhaseIndex <= 7)
    step.moonPhaseIndex = u.moonPhaseIndex;
  return step;
}

}  // namespace vyr::chart
