// The solar-system bodies' hook into the chart: before each drawing projects an object of
// type "*", its place and magnitude are computed anew for the drawing's chart time.
//
// Thread: PlotThread (or a tool's single thread).
#pragma once

#include <atomic>
#include <cstdint>

#include "chart/catalog.h"
#include "ephem/site.h"
#include "ephem/solarsystem.h"

namespace vyr::chart {

// Writes the body's right ascension (hours), declination (degrees) and magnitude into the
// object, and for the Moon its phase figure into moonPhaseIndex. The place is the
// topocentric apparent one turned into the mean equator and equinox of J2000.0, the frame
// of the catalogue's stars, so the body stands among the right stars and Center and Slew
// treat it as they treat a star. "Earth" and names outside
// the body table leave the object as it was and return true (it is drawn as stored). A
// place that could not be computed (non-finite) leaves the object alone and returns false:
// the chart then leaves it out instead of drawing it at the table's placeholder position.
bool updateSolarSystemObject(CatalogObject& object, ephem::EphemerisContext& context,
                             const ephem::ChartTime& time, const ephem::SiteConstants& site,
                             std::atomic<std::int16_t>& moonPhaseIndex);

// The program's form: PlotThread's ephemeris context, the time and site of this drawing's
// snapshot, and ViewState's moonPhaseIndex.
bool updateSolarSystemObject(CatalogObject& object, const ephem::ChartTime& time,
                             const ephem::SiteConstants& site);

// PlotThread's ephemeris context (caches live here between objects and drawings).
ephem::EphemerisContext& plotEphemeris();

}  // namespace vyr::chart
