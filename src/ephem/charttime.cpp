/*
 * Adds the UT seconds as a day fraction, so 43200 adds 0.5.
 */
#include "ephem/charttime.h"

#include "ephem/timescales.h"

namespace vyr::ephem {

double chartTimeJulianDateUt(const ChartTime& time) {
  return julianDateFromCalendar(time.year, time.month, static_cast<double>(time.day)) +
         time.utSeconds / 86400.0;
}

}  // namespace vyr::ephem
