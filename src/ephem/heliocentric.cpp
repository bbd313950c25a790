#include "ephem/heliocentric.h"

#include <cmath>

#include "ephem/angles.h"
#include "ephem/kepler.h"
#include "ephem/precession.h"

namespace vyr::ephem {

void heliocentricPosition(double jdTdt, OrbitRecord& record, TheoryState& theory,
                          ObliquityState& obliquity, Vec3& rect, PolarPosition& polar) {
  if (record.elementFunction != nullptr) record.elementFunction(record, jdTdt, theory);

  const OrbitPosition orbit = solveOrbit(record, jdTdt);
  double r = orbit.radiusAu;
  const double u = orbit.argumentOfLatitudeRad;

  // From the orbit plane to the ecliptic of the record's equinox.
  const double incl = record.inclinationDeg * kDegToRad;
  const double node = record.nodeDeg * kDegToRad;
  const double sinU = std::sin(u);
  double lambda = quadrantAngle(std::cos(u), std::cos(incl) * sinU) + node;
  double beta = std::asin(std::sin(incl) * sinU);

  if (record.perturbationFunction != nullptr) {
    record.meanLongitude = lambda;
    record.radiusAu = r;
    record.perturbationFunction(record, theory);
    lambda = record.meanLongitude;
    r = record.radiusAu;
    beta += record.latitudeCorrectionRad;
  }
  polar = {lambda, beta, r};

  const double cosB = std::cos(beta);
  rect = {r * cosB * std::cos(lambda), r * cosB * std::sin(lambda), r * std::sin(beta)};
  if (record.equinoxJd == kJ2000) {
    // The planets' own frame: the obliquity of J2000.0 is a constant of that frame, worked
    // out once, so the shared store keeps the chart's date for the steps of date.
    eclipticToEquator(j2000Obliquity(), rect);
    return;  // nothing to precess
  }
  meanObliquity(obliquity, record.equinoxJd);
  eclipticToEquator(obliquity, rect);
  precess(rect, record.equinoxJd, kToJ2000, obliquity);
}

}  // namespace vyr::ephem
