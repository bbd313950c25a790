/*
 * Picks the palette for a drawing and gives out the one view record, whose start values are stored
 * field by field.
 */
#include "chart/viewstate.h"

namespace vyr::chart {

PaletteKind chartPalette(const ViewState& view) {
  if (view.nightVision.load() != 0) return PaletteKind::kNight;
  // A stored number other than the classic one draws as readable.
  return view.palette.load() == static_cast<std::int32_t>(PaletteKind::kClassic) ? PaletteKind::kClassic
                                                                                  : PaletteKind::kReadable;
}

ViewState& viewState() {
  // Built on the first call; a thread arriving meanwhile waits until it is complete.
  static ViewState state;
  return state;
}

void initViewState(ViewState& view, float zoomDegrees, const settings::DisplaySwitches& display) {
  view.mode = kModeNone;
  view.flipHorizontal = 0;
  view.flipVertical = 0;
  view.previousSiderealHours = 0.0f;
  view.centreRaHours = 0.0f;
  view.centreDecDegrees = 0.0f;
  view.telescopeRaHours = 0.0f;
  view.telescopeDecDegrees = 0.0f;
  view.zoomDegrees = zoomDegrees;
  view.clientWidth = 0;
  view.clientHeight = 0;
  view.display.set(display);
}

}  // namespace vyr::chart
