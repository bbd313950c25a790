// The apparent place: from heliocentric J2000.0 vectors to the topocentric right ascension
// and declination of date that the chart shows, with light time, light deflection, annual
// aberration, precession and nutation (geocentric stage), then diurnal parallax, diurnal
// aberration and refraction (topocentric stage), and the magnitude of planets and comets.
//
// Runs on the thread that owns the EphemerisState (the plot thread in the program). Every
// routine here reads the instant from state.time; the Earth's position of that instant
// must be in state.earth before a body is reduced.
#pragma once

#include "ephem/ephemstate.h"
#include "ephem/site.h"
#include "ephem/vector.h"

namespace vyr::ephem {

// Physical constants of the reduction.
inline constexpr double kLightAuPerDay = 173.1446327;
inline constexpr double kSunSchwarzschildLightTimeAu = 1.97e-08;  // 2GM/c^2 in the light time
inline constexpr double kSunSchwarzschildDeflectionAu = 1.974e-08;  // and in the deflection
inline constexpr double kEarthRadiiPerAu = 23454.78;
inline constexpr double kDiurnalAberration = 1.5472e-06;  // radians
inline constexpr double kParallaxCutoffAu = 1758.8;

// A body's heliocentric position at a TDT Julian date: rectangular in the mean equator and
// equinox of J2000.0 (au) and polar in the ecliptic of its theory. A non-owning reference
// to any callable `void(double jdTdt, Vec3& rect, PolarPosition& polar)`, so the
// reduction can ask the planetary theories for earlier positions (light time, the Sun's
// aberration, the Earth's velocity) without depending on how they keep their records.
class PositionSource {
 public:
  template <class F>
  explicit PositionSource(F& f)
      : object_(&f), call_([](void* o, double jd, Vec3& rect, PolarPosition& polar) {
          (*static_cast<F*>(o))(jd, rect, polar);
        }) {}
  void operator()(double jdTdt, Vec3& rect, PolarPosition& polar) const {
    call_(object_, jdTdt, rect, polar);
  }

 private:
  void* object_;
  void (*call_)(void*, double, Vec3&, PolarPosition&);
};

// --- The whole chains ---------------------------------------------------------------

// Planet or comet: q is the body's heliocentric vector at state.time.tdt and is replaced
// by the light-time corrected one; `body` recomputes it at earlier dates, `earth` gives
// the Earth's position for its velocity. Writes state.place (including the magnitude
// from absoluteMagnitude) and state.planetAngles.
void reducePlanet(EphemerisState& state, const SiteConstants& site, const PositionSource& body,
                  const PositionSource& earth, double absoluteMagnitude, Vec3& q);

// The Sun: the Earth at t - light time stands for light time and aberration together; it is
// taken on the line through the Earth at t with its velocity (two passes of the light time).
// Writes the place part of state.place (the caller sets the magnitude).
void reduceSun(EphemerisState& state, const SiteConstants& site, const PositionSource& earth);

// The topocentric stage: `place` holds the apparent geocentric right ascension and
// declination of date (radians) and the true geocentric distance (au). Writes
// state.topocentricUnrefracted (after diurnal parallax and aberration), state.topocentric
// and the place part of state.place with its `valid` flag (both with refraction, as an
// observer at the site sees the body). The Moon's reduction calls it too.
void topocentricPlace(EphemerisState& state, const SiteConstants& site, PolarPosition place,
                      double jdUt);

// --- The steps, for the chains above, the Moon and the tests -------------------------

// Two passes of light time: q is recomputed at t - tau1 from `body`, then moved along the
// line through its places at t and t - tau1 to t - tau2 (the theory is asked again only when
// tau1 is not a positive number); e stays at t.
void lightTimeCorrection(double jdTdt, const PositionSource& body, Vec3& q, const Vec3& e);

// EO, SO, SE and the three cosines from p = q - e, q and e.
void computePlanetAngles(const Vec3& p, const Vec3& q, const Vec3& e, PlanetAngles& angles);

// Visual magnitude H + 2.1715 ln(EO SO) - 1.085 ln((0.99 cos i + 1.01)/2).
double planetMagnitude(double absoluteMagnitude, const PlanetAngles& angles);

// Gravitational deflection of the unit vector p by the Sun. Skipped when the body is
// exactly behind the Sun (1 + cos s within 1e-12 of 0), where the formula divides by 0.
void lightDeflection(Vec3& p, const Vec3& q, const Vec3& e, const PlanetAngles& angles);

// Annual aberration of the direction p with the Earth's velocity (relativistic form; the
// result is not renormalised).
void annualAberration(Vec3& p, const Vec3& earthVelocityAuPerDay);

// The Earth's velocity at jdTdt by a 0.005-day backward difference from state.earth.rect
// (which must belong to jdTdt); cached in state.earthVelocity by date.
const Vec3& earthVelocity(EphemerisState& state, const PositionSource& earth, double jdTdt);

// r = |v|, longitude = quadrantAngle(x, y), latitude = asin(z / r).
void cartesianToPolar(const Vec3& v, PolarPosition& out);

// Moves ra/dec (radians) from the geocentre to the observer; skipped beyond 1758.8 au.
// lastRad is the local apparent sidereal time in radians.
void diurnalParallax(const SiteConstants& site, double lastRad, double& raRad, double& decRad,
                     double distanceAu);

// Diurnal aberration of ra/dec (radians). Within 1e-8 of cos(dec) = 0 the right ascension
// is left alone (at the pole it is undefined and the term would blow up).
void diurnalAberration(const SiteConstants& site, double lastRad, double& raRad, double& decRad);

// Atmospheric refraction in degrees to add to a true altitude in degrees, for 1010 mbar
// and 12 degrees Celsius: 0 below -2 degrees and at or above 90, a closed formula above
// 15 degrees, four secant steps on the apparent altitude from -2 to 15 degrees.
double refraction(double altitudeDeg);

// The rotation from the mean equator and equinox of J2000.0 to the true equator and
// equinox of jdTdt: precession, then nutation, as one matrix kept in state.frameRotation
// for that date (its columns are the J2000.0 axes turned by precess and applyNutation).
const FrameRotationCache& frameRotation(EphemerisState& state, double jdTdt);

// A J2000.0 direction into the true equator and equinox of jdTdt, and back.
void toTrueEquatorOfDate(EphemerisState& state, double jdTdt, Vec3& v);
void fromTrueEquatorOfDate(EphemerisState& state, double jdTdt, Vec3& v);

// The catalogue's frame: state.topocentricUnrefracted (true equator and equinox of
// state.time.tdt, without refraction, as the catalogue's star places are) turned back by
// the inverse nutation and precession into the mean equator and equinox of J2000.0.
// Writes state.topocentricJ2000 and `place` (hours and degrees, valid when finite; the
// magnitude is left alone).
void catalogueFramePlace(EphemerisState& state, ChartPlace& place);

// The chart form of a place: hours in [0, 24) even after rounding to float (a value that
// rounds up to 24.0f becomes 0), degrees, and `valid` only when both are finite.
void storeChartPlace(ChartPlace& place, double raRad, double decRad);

}  // namespace vyr::ephem
