// The solar-system bodies' hook into the chart: before each drawing projects an object of
// type "*", its place and magnitude are computed anew for the drawing's chart time.
//
// Thread: the thread that owns the ephemeris context (PlotThread, or a tool's single
// thread).
#pragma once

#include "chart/catalog.h"
#include "chart/chartdraw.h"
#include "ephem/site.h"
#include "ephem/solarsystem.h"

namespace vyr::chart {

// Writes the body's right ascension (hours), declination (degrees) and magnitude into the
// object and returns, for the Moon, the phase figure it computed. The place is the
// topocentric one before refraction, turned into the mean equator and equinox of J2000.0,
// the frame of the catalogue's stars, so the body stands among the right stars and Center
// and Slew treat it as they treat a star. "Earth" and names outside the body table leave
// the object as it was (drawn as stored). A place that could not be computed (non-finite,
// or a chart time outside the years the ephemeris serves) leaves the object alone and says
// draw = false: the chart then leaves it out instead of drawing it at the table's
// placeholder position. `context` keeps its caches between objects and drawings; `time` is
// the drawing's.
SolarSystemStep updateSolarSystemObject(CatalogObject& object, ephem::EphemerisContext& context,
                                        const ephem::ChartTime& time, const ephem::SiteConstants& site);

}  // namespace vyr::chart
