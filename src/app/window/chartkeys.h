// What the chart window's keys do to the chart centre. One arrow press moves the centre by
// a twentieth of the field: right ascension by zoom / 15 / 20 hours (wrapping through 0 and
// 24), declination by zoom / 20 degrees (held at the poles). The arrows act in Manual and
// Clock mode only.
#pragma once

namespace vyr::app {

enum class ArrowKey { Left, Right, Up, Down };

struct ChartCentre {
  float raHours;
  float decDegrees;
};

// The centre after one press. Left adds to the right ascension and subtracts 24 when the sum
// exceeds 24; Right subtracts and adds 24 when the result is below 0; Up and Down clamp to
// +90 and -90. zoomDegrees is the chart's horizontal field.
ChartCentre moveCentre(ChartCentre centre, ArrowKey key, float zoomDegrees);

// Whether the arrows move the chart in this mode (Manual or Clock).
bool arrowsActInMode(int chartMode);

}  // namespace vyr::app
