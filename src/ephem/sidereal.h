// Local apparent sidereal time (IAU 1982 mean sidereal time at 0h UT plus the equation of
// the equinoxes of the 1980 nutation).
#pragma once

#include "ephem/nutation1980.h"
#include "ephem/obliquity.h"

namespace vyr::ephem {

// Local apparent sidereal time in seconds of time, 0 <= s < 86400, for the UT Julian date
// jdUt and an east longitude in degrees. The equation of the equinoxes takes the nutation
// and mean obliquity of jdTdt (the TDT of the same instant), brought into the two states.
// Multiply by pi/180 and divide by 240 for radians.
double siderealTime(double jdUt, double eastLongitudeDeg, double jdTdt, NutationAngles& nutation,
                    ObliquityState& obliquity);

}  // namespace vyr::ephem
