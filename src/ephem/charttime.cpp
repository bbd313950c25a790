/*
 * Copies the shared chart time in and out under a lock; the Julian date conversion reads its
 * argument, not the shared record.
 */
#include "ephem/charttime.h"

#include "ephem/timescales.h"
#include "platform/critsec.h"

namespace vyr::ephem {

namespace {
ChartTime gChartTime;  // guarded by the process critical section
}  // namespace

void writeChartTime(const ChartTime& time) {
  vyr::CriticalSection guard;
  gChartTime = time;
}

ChartTime readChartTime() {
  vyr::CriticalSection guard;
  return gChartTime;
}

double chartTimeJulianDateUt(const ChartTime& time) {
  // The double divisor keeps the day fraction: 43200 seconds add 0.5, where integer division would
  // give 0.
  return julianDateFromCalendar(time.year, time.month, static_cast<double>(time.day)) +
         time.utSeconds / 86400.0;
}

}  // namespace vyr::ephem
