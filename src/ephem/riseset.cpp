/*
 * Finds when a body rises, sets and crosses the meridian within one day of UT at a site. A
 * HorizonDay comes first: it fixes the sidereal time at the start and the latitude's sine and
 * cosine, from which later hour angles and altitudes follow. A track without a place function is
 * solved in closed form; one with a function is sampled hourly, and each change of sign is refined
 * to a root. A NaN altitude asks for the standard one of the track's kind.
 */
#include "ephem/riseset.h"

#include <algorithm>
#include <cmath>

#include "ephem/angles.h"
#include "ephem/apparent.h"
#include "ephem/sidereal.h"
#include "ephem/timescales.h"

namespace vyr::ephem {

namespace {

// Radians of sidereal rotation in one day of UT, slightly more than a full turn.
constexpr double kTurnPerDayRad = kTwoPi * kSiderealRatio;
constexpr double kSampleDays = 1.0 / 24.0;
constexpr double kRefineDays = 0.1 / 86400.0;
constexpr int kRefineSteps = 60;
// Extrema of the altitude less than this far from the altitude sought are looked into.
constexpr double kExtremumSearchDeg = 1.5;

// Reduces an angle to above -pi and up to pi: 3.5 becomes about -2.783. Both tests are needed
// because fmod keeps the sign of its argument.
double wrapPi(double a) {
  a = std::fmod(a, kTwoPi);
  if (a > kPi) a -= kTwoPi;
  if (a <= -kPi) a += kTwoPi;
  return a;
}

double wrapTwoPi(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0.0 ? a + kTwoPi : a;
}

double standardAltitude(TrackKind kind, const SkyPlace& place) {
  switch (kind) {
    case TrackKind::kSun: return kSunRiseAltitudeDeg;
    case TrackKind::kMoon: return moonRiseAltitudeDeg(place.distanceAu);
    default: return kStarRiseAltitudeDeg;
  }
}

// The count goes on past the two slots while further times are dropped, so clampCounts must run
// before a result is returned.
void add(std::array<double, 2>& slots, int& count, double jd) {
  if (count < static_cast<int>(slots.size())) slots[count] = jd;
  ++count;
}

void clampCounts(RiseTransitSet& r) {
  r.riseCount = std::min(r.riseCount, 2);
  r.setCount = std::min(r.setCount, 2);
  r.transitCount = std::min(r.transitCount, 2);
}

// The closed form for a place that does not move: the hour angle of the altitude from
// cos H0 = (sin h0 - sin phi sin delta) / (cos phi cos delta), around each transit.
RiseTransitSet fixedRiseTransitSet(const SkyPlace& p, const HorizonDay& day, double h0Deg) {
  RiseTransitSet r;
  r.altitudeDeg = h0Deg;
  const double sinDec = std::sin(p.decRad), cosDec = std::cos(p.decRad);
  const double end = day.startJdUt + 1.0;
  // First transit at or after the start; the one before may still set inside the span.
  const double firstTransit = day.startJdUt + wrapTwoPi(p.raRad - day.startSiderealRad) / kTurnPerDayRad;
  const double siderealDay = 1.0 / kSiderealRatio;
  // A second transit fits only when the first falls in about the first four minutes of the span,
  // since a sidereal day is that much shorter.
  for (int k = 0; k < 2; ++k) {
    const double t = firstTransit + k * siderealDay;
    if (t < end) add(r.transit, r.transitCount, t);
  }
  r.transitAltitudeDeg = std::asin(std::clamp(day.sinLat * sinDec + day.cosLat * cosDec, -1.0, 1.0)) * kRadToDeg;
  const double denominator = day.cosLat * cosDec;
  // At a pole of the Earth or sky the altitude is constant and there is no hour angle to solve
  // for; 2 and -2 merely steer the tests below to never up or always up.
  const double cosH0 = denominator == 0.0 ? (std::sin(h0Deg * kDegToRad) - day.sinLat * sinDec > 0.0 ? 2.0 : -2.0)
                                          : (std::sin(h0Deg * kDegToRad) - day.sinLat * sinDec) / denominator;
  if (cosH0 >= 1.0) {
    r.dayCase = DayCase::kNeverUp;
  } else if (cosH0 <= -1.0) {
    r.dayCase = DayCase::kAlwaysUp;
  } else {
    r.dayCase = DayCase::kRisesOrSets;
    const double halfArc = std::acos(cosH0) / kTurnPerDayRad;
    // With the first transit 0.3 day after the start and a half arc of 0.4, the rise at -0.1 is
    // outside and the set at 0.7 counts; the next transit, near 1.297, supplies a rise near 0.897.
    for (int k = -1; k < 2; ++k) {
      const double t = firstTransit + k * siderealDay;
      if (t - halfArc >= day.startJdUt && t - halfArc < end) add(r.rise, r.riseCount, t - halfArc);
      if (t + halfArc >= day.startJdUt && t + halfArc < end) add(r.set, r.setCount, t + halfArc);
    }
  }
  clampCounts(r);
  return r;
}

// A root of g in [a, b] where g(a) and g(b) differ in sign (Illinois regula falsi).
template <class G>
double refineRoot(const G& g, double a, double ga, double b, double gb) {
  // Tells which end moved last: -1 for a, 1 for b. When the same end moves twice running, the
  // value kept at the other end is halved, which pulls the next estimate towards it and stops that
  // end from sticking.
  int side = 0;
  for (int i = 0; i < kRefineSteps && b - a > kRefineDays; ++i) {
    double c = (a * gb - b * ga) / (gb - ga);
    // The negated test also catches a NaN estimate and falls back to bisection.
    if (!(c > a && c < b)) c = 0.5 * (a + b);
    const double gc = g(c);
    if (!std::isfinite(gc)) return c;
    if ((gc < 0.0) == (ga < 0.0)) {
      a = c;
      ga = gc;
      if (side == -1) gb *= 0.5;
      side = -1;
    } else {
      b = c;
      gb = gc;
      if (side == 1) ga *= 0.5;
      side = 1;
    }
  }
  return (a * gb - b * ga) / (gb - ga);
}

// The minimum of g on [a, b] (golden section to a second).
template <class G>
double goldenMinimum(const G& g, double a, double b) {
  // Each step keeps 0.618 of the interval and reuses one inner point, so it costs one new
  // evaluation; two hours shrink to a second in 19 steps.
  constexpr double kInverseGolden = 0.6180339887498949;
  double c = b - kInverseGolden * (b - a), d = a + kInverseGolden * (b - a);
  double gc = g(c), gd = g(d);
  while (b - a > 1.0 / 86400.0) {
    if (gc < gd) {
      b = d;
      d = c;
      gd = gc;
      c = b - kInverseGolden * (b - a);
      gc = g(c);
    } else {
      a = c;
      c = d;
      gc = gd;
      d = a + kInverseGolden * (b - a);
      gd = g(d);
    }
  }
  return 0.5 * (a + b);
}

RiseTransitSet movingRiseTransitSet(const Track& track, const HorizonDay& day, double h0Deg) {
  RiseTransitSet r;
  // For the Moon the standard altitude depends on distance, so it is worked out anew at each
  // instant instead of once for the day.
  const bool standard = std::isnan(h0Deg);
  auto altitudeAbove = [&](double jd, const SkyPlace& p) {
    const double h = standard ? standardAltitude(track.kind, p) : h0Deg;
    return altitudeDeg(day, p, jd) - h;
  };
  auto above = [&](double jd) {
    const SkyPlace p = track.placeAt(jd);
    return p.valid ? altitudeAbove(jd, p) : std::numeric_limits<double>::quiet_NaN();
  };
  auto hourAngle = [&](double jd) {
    const SkyPlace p = track.placeAt(jd);
    return p.valid ? wrapPi(localSiderealRad(day, jd) - p.raRad) : std::numeric_limits<double>::quiet_NaN();
  };

  constexpr int kSamples = 25;
  double f[kSamples], ha[kSamples], t[kSamples];
  bool anyUp = false, allFinite = true;
  for (int i = 0; i < kSamples; ++i) {
    t[i] = day.startJdUt + i * kSampleDays;
    if (i == kSamples - 1) t[i] = day.startJdUt + 1.0 - kRefineDays;  // stay inside the span
    const SkyPlace p = track.placeAt(t[i]);
    if (!p.valid) {
      allFinite = false;
      break;
    }
    f[i] = altitudeAbove(t[i], p);
    ha[i] = wrapPi(localSiderealRad(day, t[i]) - p.raRad);
    if (i == 0) r.altitudeDeg = standard ? standardAltitude(track.kind, p) : h0Deg;
    anyUp = anyUp || f[i] >= 0.0;
  }
  // One invalid sample voids the day, because the loop stopped there and the later array entries
  // were never set. The NaN altitude marks the result.
  if (!allFinite) {
    r.dayCase = DayCase::kNeverUp;
    r.altitudeDeg = std::numeric_limits<double>::quiet_NaN();
    return r;
  }
  for (int i = 0; i + 1 < kSamples; ++i) {
    // A pass that dips under the altitude (or peaks over it) between two samples on the
    // same side: the extremum near the altitude is found and, when it crosses, split there.
    if (i > 0 && (f[i - 1] < 0.0) == (f[i] < 0.0) && (f[i] < 0.0) == (f[i + 1] < 0.0) &&
        std::fabs(f[i]) < kExtremumSearchDeg) {
      // With sign -1 a peak below the altitude becomes a minimum, so one search serves both cases.
      const double sign = f[i] < 0.0 ? -1.0 : 1.0;  // look for a minimum of sign * f
      if (sign * f[i] <= sign * f[i - 1] && sign * f[i] <= sign * f[i + 1]) {
        const double tm = goldenMinimum([&](double jd) { return sign * above(jd); }, t[i - 1], t[i + 1]);
        const double fm = above(tm);
        if ((fm < 0.0) != (f[i] < 0.0)) {
          const double first = refineRoot(above, t[i - 1], f[i - 1], tm, fm);
          const double second = refineRoot(above, tm, fm, t[i + 1], f[i + 1]);
          // A dip from above sets first and rises again; a peak from below does the reverse.
          if (sign > 0.0) {
            add(r.set, r.setCount, first);
            add(r.rise, r.riseCount, second);
          } else {
            add(r.rise, r.riseCount, first);
            add(r.set, r.setCount, second);
          }
        }
      }
    }
    // Zero counts as up, so a sample exactly on the altitude yields one event, not one in each
    // neighbouring interval.
    if ((f[i] < 0.0) != (f[i + 1] < 0.0)) {
      const double root = refineRoot(above, t[i], f[i], t[i + 1], f[i + 1]);
      if (f[i] < 0.0) {
        add(r.rise, r.riseCount, root);
      } else {
        add(r.set, r.setCount, root);
      }
    }
    // Upper culmination: the hour angle passes 0 upward (not the jump at 12 h).
    if (ha[i] < 0.0 && ha[i + 1] >= 0.0 && ha[i + 1] - ha[i] < kPi) {
      const double root = refineRoot(hourAngle, t[i], ha[i], t[i + 1], ha[i + 1]);
      add(r.transit, r.transitCount, root);
    }
  }
  // A moving body can go a whole day without a transit; the transit altitude is then left at its
  // initial value.
  if (r.transitCount > 0) {
    const SkyPlace p = track.placeAt(r.transit[0]);
    r.transitAltitudeDeg = altitudeDeg(day, p, r.transit[0]);
  }
  if (r.riseCount + r.setCount > 0) {
    r.dayCase = DayCase::kRisesOrSets;
  } else {
    r.dayCase = anyUp ? DayCase::kAlwaysUp : DayCase::kNeverUp;
  }
  clampCounts(r);
  return r;
}

}  // namespace

double moonRiseAltitudeDeg(double distanceAu) {
  // Zero, negative and NaN distances all end here, before the division.
  if (!(distanceAu > 0.0)) return kStarRiseAltitudeDeg;
  const double parallaxDeg = std::asin(std::min(1.0, 1.0 / (distanceAu * kEarthRadiiPerAu))) * kRadToDeg;
  // A nearer Moon needs a higher altitude: a parallax of 0.95 degree adds about 0.691 degree to
  // the star value.
  return 0.7275 * parallaxDeg + kStarRiseAltitudeDeg;
}

Track fixedTrack(double raRad, double decRad) {
  Track track;
  track.kind = TrackKind::kStar;
  // placeAt stays empty, which is what sends this track to the closed form; non-finite coordinates
  // are marked invalid.
  track.fixed = SkyPlace{raRad, decRad, 0.0, std::isfinite(raRad) && std::isfinite(decRad)};
  return track;
}

SkyPlace placeOfDate(const FrameRotationCache& rotation, double raHoursJ2000, double decDegJ2000) {
  const double ra = raHoursJ2000 * 15.0 * kDegToRad, dec = decDegJ2000 * kDegToRad;
  const double c = std::cos(dec);
  const double v[3] = {c * std::cos(ra), c * std::sin(ra), std::sin(dec)};
  double w[3];
  for (int i = 0; i < 3; ++i) {
    w[i] = rotation.toTrueOfDate[i][0] * v[0] + rotation.toTrueOfDate[i][1] * v[1] + rotation.toTrueOfDate[i][2] * v[2];
  }
  SkyPlace p;
  p.raRad = wrapTwoPi(std::atan2(w[1], w[0]));
  // Rounding can push the component of a unit vector just past 1, where asin would give NaN.
  p.decRad = std::asin(std::clamp(w[2], -1.0, 1.0));
  p.valid = std::isfinite(p.raRad) && std::isfinite(p.decRad);
  return p;
}

HorizonDay makeHorizonDay(const SiteConstants& site, double startJdUt) {
  HorizonDay day;
  day.site = site;
  day.startJdUt = startJdUt;
  EphemerisTime time;
  setEphemerisTime(time, startJdUt);
  NutationAngles nutation;
  ObliquityState obliquity;
  // 240 seconds of sidereal time make one degree, so 21600 seconds become 90 degrees. The local
  // nutation and obliquity stores leave the caller's own untouched.
  day.startSiderealRad =
      siderealTime(startJdUt, site.eastLongitudeDeg, time.tdt, nutation, obliquity) / 240.0 * kDegToRad;
  const SineCosine lat = latitudeTrig(site);
  day.sinLat = lat.sin;
  day.cosLat = lat.cos;
  return day;
}

double localSiderealRad(const HorizonDay& day, double jdUt) {
  return wrapTwoPi(day.startSiderealRad + kTurnPerDayRad * (jdUt - day.startJdUt));
}

// Adds no refraction or parallax; such allowances belong in the altitude it is compared with.
double altitudeDeg(const HorizonDay& day, const SkyPlace& place, double jdUt) {
  const double h = localSiderealRad(day, jdUt) - place.raRad;
  const double s = day.sinLat * std::sin(place.decRad) + day.cosLat * std::cos(place.decRad) * std::cos(h);
  return std::asin(std::clamp(s, -1.0, 1.0)) * kRadToDeg;
}

RiseTransitSet riseTransitSet(const Track& track, const HorizonDay& day, double altitudeDeg) {
  if (!track.placeAt) {
    // An invalid fixed place returns no events and a NaN altitude.
    if (!track.fixed.valid) {
      RiseTransitSet r;
      r.altitudeDeg = std::numeric_limits<double>::quiet_NaN();
      return r;
    }
    return fixedRiseTransitSet(track.fixed, day,
                               std::isnan(altitudeDeg) ? standardAltitude(track.kind, track.fixed) : altitudeDeg);
  }
  return movingRiseTransitSet(track, day, altitudeDeg);
}

}  // namespace vyr::ephem
