#include "chart/solarsystemobject.h"

#include <cmath>
#include <memory>

#include "chart/chartdraw.h"
#include "chart/viewstate.h"

namespace vyr::chart {

bool updateSolarSystemObject(CatalogObject& object, ephem::EphemerisContext& context,
                             const ephem::ChartTime& time, const ephem::SiteConstants& site,
                             std::atomic<std::int16_t>& moonPhaseIndex) {
  const ephem::SolarSystemUpdate u = ephem::updateSolarSystemBodyAt(context, objectName(object), time, site);
  if (u.status == ephem::SolarSystemStatus::kSkipped) return true;
  if (u.status != ephem::SolarSystemStatus::kComputed) return false;
  // The ephemeris promises finite values with this status; a wild pel would be worse than a
  // body left out, so check once more here.
  const ephem::ChartPlace& place = u.j2000Place;  // the frame of the catalogue's stars
  if (!std::isfinite(place.raHours) || !std::isfinite(place.decDegrees)) return false;
  object.raHours = place.raHours;
  object.decDegrees = place.decDegrees;
  if (std::isfinite(u.place.magnitude)) object.magnitude = static_cast<float>(u.place.magnitude);
  if (u.body == ephem::SolarSystemBody::kMoon && u.moonPhaseIndex >= 0 && u.moonPhaseIndex <= 7)
    moonPhaseIndex = static_cast<std::int16_t>(u.moonPhaseIndex);
  return true;
}

ephem::EphemerisContext& plotEphemeris() {
  static const std::unique_ptr<ephem::EphemerisContext> context =
      std::make_unique<ephem::EphemerisContext>();
  return *context;
}

bool updateSolarSystemObject(CatalogObject& object, const ephem::ChartTime& time,
                             const ephem::SiteConstants& site) {
  return updateSolarSystemObject(object, plotEphemeris(), time, site, viewState().moonPhaseIndex);
}

}  // namespace vyr::chart
