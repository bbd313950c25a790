#include "chart/plotthread.h"

#include "chart/orbitbodies.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>

#include "settings/settings.h"
#include "chart/chartsurface.h"
#include "chart/siderealclock.h"
#include "chart/solarsystemobject.h"
#include "chart/viewstate.h"
#include "ephem/chartclock.h"
#include "ephem/horizontal.h"
#include "platform/critsec.h"
#include "platform/guipost.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/msgqueue.h"
#include "platform/semaphores.h"
#include "platform/workers.h"

namespace vyr::chart {
namespace {

std::atomic<long> drawings{0};
std::atomic<bool> followUpQueued{false};

std::mutex& reportMutex() {
  static std::mutex m;
  return m;
}

TelescopeReportSource& reportSource() {
  static TelescopeReportSource source;
  return source;
}

std::string telescopeReport() {
  TelescopeReportSource source;
  {
    std::lock_guard lock(reportMutex());
    source = reportSource();
  }
  return source ? source() : std::string();
}

}  // namespace

TelescopeReportSource setTelescopeReportSource(TelescopeReportSource source) {
  std::lock_guard lock(reportMutex());
  TelescopeReportSource previous = std::move(reportSource());
  reportSource() = std::move(source);
  return previous;
}

long plotDrawingCount() { return drawings.load(); }

bool postFollowUpRedraw() {
  if (followUpQueued.exchange(true)) return false;
  if (workerQueues().plot.post(UM_REDRAW)) return true;
  followUpQueued = false;  // no plot thread to take it
  return false;
}

ChartInputs programChartInputs(const Frame& frame, const ChartMoment& moment, ephem::EphemerisContext* ephemeris) {
  ChartInputs in;
  in.frame = frame;
  in.display = viewState().display.get();
  // The dialogs replace the filter and site on the main thread inside the critical section;
  // this drawing works from one copy of them.
  const settings::Settings s = settings::settingsSnapshot();
  in.displayFilter = s.displayFilter;
  in.latitudeDegrees = s.site.constants.latitudeDeg;
  in.instantSeconds = moment.instantSeconds;
  in.siderealSeconds = moment.siderealSeconds;
  in.telescopeReport = frame.mode == kModeTelescope ? telescopeReport() : std::string();
  in.afterStatusLine = [] { semaphores().vlog.post(); };
  if (ephemeris != nullptr) {
    in.updateSolarSystem = [ephemeris, time = ephem::chartTimeFromSeconds(moment.instantSeconds),
                            site = s.site.constants](CatalogObject& object) {
      return updateSolarSystemObject(object, *ephemeris, time, site);
    };
    in.belowHorizon = [ephemeris, instant = moment.instantSeconds, site = s.site.constants](const CatalogObject& o) {
      const ephem::HorizontalPlace h = ephem::objectHorizontal(*ephemeris, objectName(o), o.raHours, o.decDegrees,
                                                               instant, site, ephem::Refraction::kIncluded);
      return h.valid && !h.aboveHorizon();
    };
  }
  in.nameFit = s.nameFit;
  in.palette = chartPalette(viewState());
  // The orbit table's bodies are placed for every drawing (an export without a context of
  // its own takes a fresh one: they keep no places between drawings).
  ephem::EphemerisContext fresh;
  in.orbitMarks = orbitMarks(ephemeris != nullptr ? *ephemeris : fresh, *orbitBodies(),
                             ephem::chartTimeFromSeconds(moment.instantSeconds),
                             s.site.constants);
  return in;
}

std::string outsideEphemerisMessage(const ephem::ChartTime& time) {
  char date[48];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d UT", static_cast<int>(time.year),
                static_cast<int>(time.month), static_cast<int>(time.day),
                static_cast<int>(time.utSeconds / 3600), static_cast<int>(time.utSeconds / 60 % 60));
  return std::string("The chart time ") + date + " lies outside " + ephem::ephemerisRangeText() +
         ", the years the ephemeris serves: the Sun, Moon and planets are left off the chart.";
}

void preparePlotStart() {
  {
    // Clocking mode on the meridian: the clock's first tick puts the centre at the local
    // sidereal time.
    CriticalSection guard;
    ViewState& view = viewState();
    view.previousSiderealHours = 0.0f;
    view.centreRaHours = 0.0f;
    view.mode = kModeClocking;
  }
  semaphores().timer.reset();
}

void plotThread() {
  MessageQueue queue;
  QueueSlotGuard published(workerQueues().plot, queue);
  ViewState& view = viewState();
  // The tick that follows preparePlotStart(); its post stays until this wait takes it, however
  // late this thread gets to run.
  semaphores().timer.wait();

  ephem::EphemerisContext ephemeris;
  Frame previous;
  std::optional<int> message;
  bool toldOutsideEphemeris = false;
  ChartMoment moment;
  for (;;) {
    bool outsideEphemeris = false;
    {
      MutexHold hold(semaphores().plot);
      ChartSurface& surface = chartSurface();
      QImage* image = surface.imageLocked();
      if (message == UM_REDRAW) followUpQueued = false;  // later follow-ups see this drawing's start
      if (message == UM_REDRAW && image) {
        Frame frame;
        {
          // The centre and the moment of one clock tick, never one's centre with the next's time.
          CriticalSection guard;
          frame = takeFrame(view, previous);
          moment = chartMoment(settings::programSettings().site.longitude.signedArcSeconds());
        }
        previous = frame;
        ChartResult r = drawChart(*image, catalogue(), programChartInputs(frame, moment, &ephemeris));
        displayListCount() = r.drawnCount;
        lastChartOrbitMarks() = std::move(r.orbitsDrawn);
        outsideEphemeris = r.outsideEphemeris;
        ++drawings;
        surface.invalidate();
      }
    }
    if (outsideEphemeris && !toldOutsideEphemeris) {
      toldOutsideEphemeris = true;
      postToGui([text = outsideEphemerisMessage(ephem::chartTimeFromSeconds(moment.instantSeconds))] { errorBox(text); });
    }
    message = queue.get();
    if (*message == UM_QUIT) break;
  }
  view.mode = kModeNone;
}

}  // namespace vyr::chart
