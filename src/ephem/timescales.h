// Calendar dates to Julian dates, and universal time (UT) to terrestrial dynamical time
// (TDT). UT drives the Earth's rotation (sidereal time, hour angle); TDT is the time
// argument of the theories, precession and nutation.
#pragma once

#include <string>

namespace vyr::ephem {

// The instant of the body being computed, as Julian dates (days) in both scales. Set by
// setEphemerisTime only; one instance lives in EphemerisState and every routine of one
// body's reduction reads the same one.
struct EphemerisTime {
  double ut = 0.0;
  double tdt = 0.0;
};

// Julian date of a calendar date; `day` may carry a fraction of a day. Gregorian from
// 1582 October 15 on, Julian before (5 to 14 October 1582 are taken as Julian dates).
// Negative years are years BC (-1 is 1 BC); there is no year 0, and 0 is taken as -1.
// Integer steps truncate toward zero as in the classic almanac rule; they are done in
// 64 bits, so years beyond the 32-bit range of that rule (-63595..53994) continue the
// same formula instead of overflowing. Month and day are not checked.
double julianDateFromCalendar(int year, int month, double day);

// TDT - UT in seconds for a decimal year: the yearly table 1620.0..2025.0 (the almanacs'
// historical series, then the observed values) with central differences to the fourth
// order; after 2025.0 the table's last value and rate with the long-term tidal curvature
// (kDeltaTTidalCurvature); two long-term fits before 1620.0. NaN gives NaN.
double deltaT(double year);

// The instants the theories serve, as UT Julian dates: from 1600 January 1.0 up to (not
// including) 2400 January 1.0. Inside them every body is measured against the reference
// ephemeris (src/ephem/README.md); outside them the theories' polynomials and Delta T run
// away, and the tools and the chart refuse the instant instead of drawing a wrong sky.
inline constexpr int kEphemerisFirstYear = 1600;
inline constexpr int kEphemerisLastYear = 2399;
inline constexpr double kEphemerisFirstJdUt = 2305447.5;  // 1600-01-01 0h UT
inline constexpr double kEphemerisEndJdUt = 2597641.5;    // 2400-01-01 0h UT

// True when jdUt lies in [kEphemerisFirstJdUt, kEphemerisEndJdUt) (false for NaN).
bool ephemerisServes(double jdUt);

// The served years as the messages name them: "1600-01-01 to 2399-12-31 UT".
std::string ephemerisRangeText();

// ut = jdUt, tdt = jdUt + deltaT(Y)/86400 with Y = (jdUt - 2451545)/365.25 + 2000.
void setEphemerisTime(EphemerisTime& time, double jdUt);

// The yearly table behind deltaT, in hundredths of a second; entry i is year 1620 + i.
inline constexpr int kDeltaTFirstYear = 1620;
inline constexpr int kDeltaTEntries = 406;
inline constexpr double kDeltaTLastYear = kDeltaTFirstYear + kDeltaTEntries - 1;  // 2025.0
// The second derivative of the long-term parabola of Delta T (Stephenson, Morrison and
// Hohenkerk 2016), seconds per century squared, as the extrapolation after the table uses it.
inline constexpr double kDeltaTTidalCurvature = 32.5;
extern const short kDeltaTTable[kDeltaTEntries];

}  // namespace vyr::ephem
