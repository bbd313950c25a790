#include "ephem/timescales.h"

#include <cmath>
#include <cstdint>

#include "ephem/angles.h"

namespace vyr::ephem {

double julianDateFromCalendar(int year, int month, double day) {
  if (year == 0) year = -1;
  std::int64_t y = std::int64_t{year} + 4800;
  if (year < 0) y += 1;  // no year 0 before the era
  std::int64_t m = month;
  if (month <= 2) {
    m = std::int64_t{month} + 12;
    y -= 1;
  }
  // For 2000 January 1.5, m = 13 and y = 6799 give c = 428, b = -51 and 2483334 whole days, hence
  // 2451545.0.
  const std::int64_t c = (306 * m + 306) / 10;  // integer part of 30.6 (m + 1)
  const bool gregorian = year > 1582 || (year == 1582 && month > 10) ||
                         (year == 1582 && month == 10 && day >= 15.0);
  // The Julian calendar needs no century correction. On 1582 October 15 b is -48, so the ten
  // dropped dates cancel and October 4 is followed by the next day number.
  std::int64_t b = -38;
  if (gregorian) {
    const std::int64_t d = y / 100;
    b = d / 4 - d;
  }
  return static_cast<double>((y * 36525) / 100 + b + c) + day - 32167.5;
}

double deltaT(double year) {
  if (std::isnan(year)) return year;
  constexpr int n = kDeltaTEntries;
  if (year > kDeltaTLastYear) {
    // After the observed values: the last value and yearly rate of the table, bent by the
    // long-term tidal curvature of 32.5 s per century squared. The table's last interval is
    // interpolated linearly, so value and rate join without a step.
    const double last = 0.01 * kDeltaTTable[n - 1];
    const double rate = 0.01 * (kDeltaTTable[n - 1] - kDeltaTTable[n - 2]);
    const double years = year - kDeltaTLastYear;
    const double centuries = years / 100.0;
    return last + rate * years + kDeltaTTidalCurvature * centuries * centuries;
  }
  if (year < 948.0) {
    const double t = (year - 2000.0) / 100.0 + 3.75;
    return 35.0 * t * t + 40.0;
  }
  if (year < 1620.0) {
    const double t = (year - 2000.0) / 100.0;
    return 101.6 + 100.3 * t + 23.58 * t * t;
  }

  // 1620.0 <= year <= 2025.0: Besselian interpolation in the yearly table.
  const double whole = std::floor(year);
  const int i = static_cast<int>(whole) - kDeltaTFirstYear;
  const double p = year - whole;
  double a = kDeltaTTable[i];
  if (i + 1 < n) {
    a += p * (kDeltaTTable[i + 1] - kDeltaTTable[i]);
    if (!(i - 1 < 0 || i + 2 >= n)) {
      double d[5];
      for (int j = 0; j < 5; ++j) {
        const int k = i - 2 + j;
        d[j] = (k < 0 || k + 1 >= n) ? 0.0 : double(kDeltaTTable[k + 1] - kDeltaTTable[k]);
      }
      for (int j = 0; j < 4; ++j) d[j] = d[j + 1] - d[j];  // second differences
      double b = 0.25 * p * (p - 1.0);
      a += b * (d[1] + d[2]);
      for (int j = 0; j < 3; ++j) d[j] = d[j + 1] - d[j];  // third differences
      b = 2.0 * b / 3.0;
      a += (p - 0.5) * b * d[1];
      if (!(i - 2 < 0 || i + 3 > n)) {
        for (int j = 0; j < 2; ++j) d[j] = d[j + 1] - d[j];  // fourth differences
        b = 0.125 * b * (p + 1.0) * (p - 2.0);
        a += b * (d[0] + d[1]);
      }
    }
  }
  double dt = 0.01 * a;
  // The table assumes a lunar tidal acceleration of -26"/cy^2; the almanacs' later value
  // changes the older entries by this amount.
  if (year < 1955.0) {
    const double s = (1955.0 - year) / 100.0;
    dt += -1.915914 * s * s;
  }
  return dt;
}

bool ephemerisServes(double jdUt) { return jdUt >= kEphemerisFirstJdUt && jdUt < kEphemerisEndJdUt; }

std::string ephemerisRangeText() {
  return std::to_string(kEphemerisFirstYear) + "-01-01 to " + std::to_string(kEphemerisLastYear) +
         "-12-31 UT";
}

void setEphemerisTime(EphemerisTime& time, double jdUt) {
  const double year = (jdUt - kJ2000) / 365.25 + 2000.0;
  time.ut = jdUt;
  time.tdt = jdUt + deltaT(year) / 86400.0;
}

}  // namespace vyr::ephem
