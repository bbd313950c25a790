// The chart's view: mode, flips, centre, telescope position, zoom, client size, the display
// switches and the Moon's phase figure. One program-wide record, written by the main thread,
// the clock, the telescope thread and PlotThread, and read by PlotThread once per drawing.
//
// Every scalar is an atomic, so a reader without the critical section sees each field old or
// new, never torn. Multi-field changes that the clock must not see half done (mode with
// centre, the previous sidereal time) are still made inside vyr::CriticalSection.
//
//   { vyr::CriticalSection cs; auto& v = viewState(); v.mode = kModeManual; v.centreRaHours = 5.5f; }
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "chart/palette.h"
#include "settings/displayswitches.h"

namespace vyr::chart {

enum ChartMode : std::int32_t {
  kModeNone = 0,  // no PlotThread runs
  kModeManual = 1,
  kModeClocking = 2,
  kModeTelescope = 3,
};

// A small record copied whole under its own lock (too wide for a plain atomic).
template <typename T>
class SharedRecord {
 public:
  T get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return value_;
  }
  void set(const T& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    value_ = value;
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

struct ViewState {
  std::atomic<std::int32_t> mode{kModeNone};
  std::atomic<std::int32_t> flipHorizontal{0};  // 1: east on the right
  std::atomic<std::int32_t> flipVertical{0};    // 1: north at the bottom
  std::atomic<float> previousSiderealHours{0.0f};
  std::atomic<float> centreRaHours{0.0f};       // 0-24, modes Manual and Clocking
  std::atomic<float> centreDecDegrees{0.0f};    // -90..+90
  std::atomic<float> telescopeRaHours{0.0f};    // the telescope's last report; centre in mode 3
  std::atomic<float> telescopeDecDegrees{0.0f};
  std::atomic<float> zoomDegrees{0.0f};         // nominal horizontal field; the "Zoom" setting at start
  std::atomic<std::int32_t> clientWidth{0};     // pels; changed only under the PLOT mutex
  std::atomic<std::int32_t> clientHeight{0};
  SharedRecord<settings::DisplaySwitches> display;   // which lines and names are drawn
  std::atomic<std::int32_t> palette{0};         // PaletteKind: readable (0) or classic (1)
  std::atomic<std::int32_t> nightVision{0};     // 1: everything in dim red, over either palette
};

// The program-wide record.
ViewState& viewState();

// The palette a chart is drawn in: night vision when it is on, else the chosen one.
PaletteKind chartPalette(const ViewState& view);

// Main thread at start, after the settings are read: zoom and switches from the profile, the
// rest to its initial values.
void initViewState(ViewState& view, float zoomDegrees, const settings::DisplaySwitches& display);

}  // namespace vyr::chart
