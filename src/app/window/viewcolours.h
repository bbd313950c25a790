// The View menu's colours: Classic Palette (the chart's old sixteen colours instead of the
// readable palette) and Night Vision (the chart, the menus, the dialogs and the help window
// in dim red on black), each kept in the profile and acting at once.
//
//   applyViewColours(settings::programSettings(), &menu);   // at start
//   nightVisionCommand(menu);                                 // View / Night Vision, Ctrl+R
//
// Thread: GUI only.
#pragma once

#include <QPalette>

namespace vyr::settings {
struct Settings;
}

namespace vyr::app {

class MainMenu;

// The application's colours for night vision: dim red texts and edges on black.
QPalette nightVisionPalette();

// Puts the stored palette and night vision into the chart's view and the application's
// widgets, and checks the two items (menu may be null).
void applyViewColours(const settings::Settings& s, MainMenu* menu);

void classicPaletteCommand(MainMenu& menu);
void nightVisionCommand(MainMenu& menu);

}  // namespace vyr::app
