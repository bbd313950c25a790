// What each menu and accelerator command does: the modes with their hand-shakes with the
// clock, the flips, the zoom steps, the modeless dialogs at their places, the table
// maintenance with its confirmation, the telescope commands, help and product information.
//
//   frame.command(res::IDM_ZOOM_IN);   // MainFrame hands every command here
//
// Thread: GUI only.
#pragma once

#include <functional>

class QDialog;

namespace vyr::app {

class MainFrame;
class MainMenu;

// Runs one command. False when it was ignored: table maintenance while DatabaseBusy is set.
bool runMenuCommand(MainFrame& frame, int id);

// The modeless dialog a command opens, made for the frame's client window; null when it
// cannot be made (the command then says "Could not start ... Dialog."). Tests may replace one.
using DialogFactory = std::function<QDialog*(MainFrame& frame)>;
DialogFactory& dialogFactory(int command);

// The check marks of the chart modes: exactly one of Manual, Clock and Telescope.
void showChartMode(MainMenu& menu, int mode);

}  // namespace vyr::app
