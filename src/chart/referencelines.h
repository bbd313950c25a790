// The reference lines behind the objects: the coordinate grid, constellation figures and
// boundaries, the ecliptic, the galactic plane, the meridian and the horizon, and the
// constellation labels. Every line except the figures is sampled along the sphere and drawn
// in the palette's pattern for it (dots, or the samples joined, whole or in dashes), setting
// a pel only where nothing has been drawn yet; the sampling step follows the zoom so that the
// dots stay close together at every scale. The palette defaults to the classic one.
//
// Thread: the one drawing the chart.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "chart/canvas.h"
#include "chart/colours.h"
#include "chart/palette.h"
#include "chart/projection.h"

namespace vyr::chart {

// Grid step (tenths of an hour along parallels, degrees along meridians) and line step
// (degrees, days of the ecliptic), both held at least 0.1.
float gridStep(float zoomDegrees);
float lineStep(float zoomDegrees);

// The north galactic pole in the mean equator and equinox of J2000.0 (12h 51m 26.28s,
// +27 07' 41.7"), the frame of the catalogue's stars; its B1950.0 place (12h 49m, +27.4
// degrees) would put the plane some 0.6 degrees off among them.
inline constexpr double kGalacticPoleRaHours = 12.857300;
inline constexpr double kGalacticPoleDecDegrees = 27.12825;
inline constexpr double kEclipticObliquityDegrees = 23.43999;

inline const Palette& classicPalette() { return paletteOf(PaletteKind::kClassic); }

void drawGrid(Canvas& canvas, const Frame& frame, const Palette& palette = classicPalette());
// The grid's labels: the hours where the meridians cross a row below the top edge's texts,
// the degrees where the parallels cross the left edge; each left out where it would
// overlap one already written or one of keepClear. Returns the boxes written.
std::vector<PelBox> drawGridLabels(Canvas& canvas, const Frame& frame, const Palette& palette,
                                   const std::vector<PelBox>& keepClear = {});
// The north and east mark above the status line at the lower left: two short arms along
// the directions of north and east at the chart's centre, each with its letter. Returns
// the box it covers.
PelBox drawCompass(Canvas& canvas, const Frame& frame, const Palette& palette);
// One constellation figure segment: a solid line, or nothing when either end is off the chart.
void drawFigureSegment(Canvas& canvas, const Frame& frame, float ra1Hours, float dec1Degrees,
                       float ra2Hours, float dec2Degrees, const Palette& palette = classicPalette());
// One boundary segment along a meridian or a parallel; a slanted one draws nothing.
void drawBoundarySegment(Canvas& canvas, const Frame& frame, float ra1Hours, float dec1Degrees,
                         float ra2Hours, float dec2Degrees, const Palette& palette = classicPalette());
void drawEcliptic(Canvas& canvas, const Frame& frame, const Palette& palette = classicPalette());
void drawGalacticPlane(Canvas& canvas, const Frame& frame, const Palette& palette = classicPalette());
// The upper meridian at the local sidereal time (seconds, 0-86400).
void drawMeridian(Canvas& canvas, const Frame& frame, float siderealSeconds,
                  const Palette& palette = classicPalette());
// The horizon: the great circle 90 degrees from the zenith of the observer's latitude.
void drawHorizon(Canvas& canvas, const Frame& frame, float siderealSeconds, double latitudeDegrees,
                 const Palette& palette = classicPalette());
// A great circle given by its pole, as the galactic plane and the horizon are drawn.
void drawGreatCircle(Canvas& canvas, const Frame& frame, double poleRaHours, double poleDecDegrees,
                     LineStyle style);
// One constellation label at its normal or (flip horizontal) mirrored position.
void drawConstellationLabel(Canvas& canvas, const Frame& frame, std::string_view name,
                            float raHours, float decDegrees, float mirroredRaHours,
                            float mirroredDecDegrees, const Palette& palette = classicPalette());
// Where that label starts, or nothing when it is off the chart.
std::optional<Pel> constellationLabelPel(const Frame& frame, float raHours, float decDegrees,
                                         float mirroredRaHours, float mirroredDecDegrees);

}  // namespace vyr::chart
