/*
 * Carries out the commands that the menus and accelerators send. runMenuCommand tries three routes
 * in order: the table of modeless dialogs, the time commands, then a switch. For a dialog, one
 * table gives the place and failure text and a map of factories gives the maker; openModeless
 * joins the two. The mode, flip and zoom commands change the shared chart view state and post a
 * redraw to the plot queue, so nothing is drawn here. Table maintenance goes to the database
 * queue, with DatabaseBusy claimed before the user is asked.
 */
#include "app/window/namefit.h"
#include "app/database/findbox.h"
#include "app/database/querydialog.h"
#include "app/database/orbitimport.h"
#include "app/database/tonightlist.h"
#include "app/window/menucommands.h"

#include <QDialog>
#include <map>
#include <new>

#include "app/dialogs/buffersdialog.h"
#include "app/dialogs/displayswitchesdialog.h"
#include "app/dialogs/exportchartdialog.h"
#include "app/database/oalcommands.h"
#include "app/dialogs/filenamesdialog.h"
#include "app/dialogs/filterdialog.h"
#include "app/dialogs/locationdialog.h"
#include "app/dialogs/sitesdialog.h"
#include "app/dialogs/timedialog.h"
#include "app/window/mainwindow.h"
#include "app/start/productinfo.h"
#include "app/start/programhelp.h"
#include "app/start/programthreads.h"
#include "app/dialogs/telescopesetupdialog.h"
#include "app/window/slewrequest.h"
#include "app/window/telescopelink.h"
#include "app/window/timecommands.h"
#include "app/window/viewcolours.h"
#include "scope/telescopethread.h"
#include "app/dialogs/zoomdialog.h"
#include "chart/viewstate.h"
#include "db/busymarks.h"
#include "platform/critsec.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/semaphores.h"
#include "platform/workers.h"
#include "resources/resourceids.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

using namespace vyr::res;
using chart::ViewState;

ViewState& view() { return chart::viewState(); }
void redraw() { workerQueues().plot.post(UM_REDRAW); }

// After a switch to Clocking mode: the clock's next tick recomputes the centre, and the
// first chart in that mode is asked for only then.
void redrawAfterNextTick() {
  // The reset comes first so that a tick already signalled does not end the wait. The wait blocks
  // the GUI thread, so callers set the new mode and leave their critical section before they come
  // here.
  EventSemaphore& tick = semaphores().timer;
  tick.reset();
  tick.wait();
  redraw();
}

// ---- the modeless dialogs ----

struct ModelessCommand {
  // Each identifier here also needs a maker in defaultFactories, or the command ends in its
  // failure text.
  int command;
  int offset;  // pels right of the client's left edge
  const char* failure;
};

// runMenuCommand looks here before its switch, so a case there for one of these identifiers would
// not be reached. The IDM_QUERY row has to stay, because the Slew command opens it too.
constexpr ModelessCommand kModeless[] = {
    {IDM_LOAD_FILTER, 0, "Could not start Load Filter Dialog."},
    {IDM_BUFFERS, 0, "Could not start Buffers Dialog."},
    {IDM_LOCATION, 0, "Could not start Location Dialog."},
    {IDM_SITES, 0, "Could not start Sites Dialog."},
    {IDM_ZOOM_SET, 40, "Could not start Zoom Dialog."},
    {IDM_LINES, 40, "Could not start Lines Dialog."},
    {IDM_NAMES, 40, "Could not start Names Dialog."},
    {IDM_DISPLAY_FILTER, 40, "Could not start Display Filter Dialog."},
    {IDM_TIME_SET, 40, "Could not start Date and Time Dialog."},
    {IDM_QUERY, 95, "Could not start Query Dialog."},
    {IDM_QUERY_FILTER, 95, "Could not start Query Filter Dialog."},
    {IDM_FIND, 95, "Could not start Find Dialog."},
    {IDM_FILENAMES, 95, "Could not start Filename Dialog."},
    {IDM_EXPORT_CHART, 40, "Could not start Export Chart Dialog."},
    {IDM_TELESCOPE_SETUP, 0, "Could not start Telescope Setup Dialog."},
};

const ModelessCommand* modelessFor(int command) {
  for (const ModelessCommand& d : kModeless) {
    if (d.command == command) return &d;
  }
  return nullptr;
}

std::map<int, DialogFactory> defaultFactories() {
  // Makes the factory for Lines and for Names, which differ only in layout and menu item. The
  // layout is held by reference, so the object behind linesLayout() or namesLayout() must outlive
  // the factory map.
  auto switchesDialog = [](const DisplaySwitchesLayout& layout, int item) {
    return [&layout, item](MainFrame& frame) -> QDialog* {
      MainMenu* menu = &frame.menu();
      return new DisplaySwitchesDialog(layout, [menu, item](bool on) { menu->setChecked(item, on); }, frame.chart());
    };
  };
  return {
      {IDM_LOAD_FILTER, [](MainFrame& f) -> QDialog* { return openFilterDialog(FilterKind::Load, f.chart()); }},
      {IDM_BUFFERS, [](MainFrame& f) -> QDialog* { return new BuffersDialog(f.chart()); }},
      {IDM_LOCATION, [](MainFrame& f) -> QDialog* { return new LocationDialog(f.chart()); }},
      {IDM_SITES, [](MainFrame& f) -> QDialog* { return new SitesDialog(f.chart()); }},
      {IDM_ZOOM_SET, [](MainFrame& f) -> QDialog* { return new ZoomDialog(f.chart()); }},
      {IDM_LINES, switchesDialog(linesLayout(), IDM_LINES)},
      {IDM_NAMES, switchesDialog(namesLayout(), IDM_NAMES)},
      {IDM_DISPLAY_FILTER, [](MainFrame& f) -> QDialog* { return openFilterDialog(FilterKind::Display, f.chart()); }},
      {IDM_TIME_SET,
       [](MainFrame& f) -> QDialog* {
         MainMenu* menu = &f.menu();
         // The callback asks the chart clock for its state when it is called, so the menu is not
         // given the state from when the dialog opened.
         return new TimeDialog(f.chart(), [menu] {
           showChartClock(*menu, ephem::chartClock().stateAt(ephem::realClockSeconds()));
         });
       }},
      {IDM_QUERY, [](MainFrame& f) -> QDialog* { return new QueryDialog(f.chart()); }},
      {IDM_QUERY_FILTER, [](MainFrame& f) -> QDialog* { return openFilterDialog(FilterKind::Query, f.chart()); }},
      {IDM_FIND, [](MainFrame& f) -> QDialog* { return new FindBox(f.chart()); }},
      {IDM_FILENAMES, [](MainFrame& f) -> QDialog* { return new FilenamesDialog(f.chart()); }},
      {IDM_EXPORT_CHART, [](MainFrame& f) -> QDialog* { return new ExportChartDialog(f.chart()); }},
      {IDM_TELESCOPE_SETUP, [](MainFrame& f) -> QDialog* { return new TelescopeSetupDialog(f.chart()); }},
  };
}

// A new instance at its natural size, its top edge at the top of the client area and its left
// edge at the client's left edge plus the offset, on top.
void openModeless(MainFrame& frame, const ModelessCommand& entry) {
  QDialog* dialog = nullptr;
  // An empty factory, a null from the maker and a failed allocation all leave dialog null and end
  // in the same failure box.
  if (const DialogFactory& make = dialogFactory(entry.command)) {
    try {
      dialog = make(frame);
    } catch (const std::bad_alloc&) {
      dialog = nullptr;
    }
  }
  if (!dialog) {
    errorBox(entry.failure);
    return;
  }
  dialog->adjustSize();
  // A top-level window is moved in screen coordinates, so the point is mapped first: with the
  // client's corner at (200, 120) and an offset of 40, the dialog goes to (240, 120).
  dialog->move(frame.chart()->mapToGlobal(QPoint(entry.offset, 0)));
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

// ---- modes ----

void manualMode(MainMenu& menu) {
  showChartMode(menu, chart::kModeManual);
  {
    // The centring has to come before the assignment, because the test needs the old mode. Both
    // happen in one section, which is left before the redraw is posted.
    CriticalSection guard;
    if (view().mode == chart::kModeTelescope) centreOnTelescope(view());
    view().mode = chart::kModeManual;
  }
  redraw();
}

void clockMode(MainMenu& menu) {
  showChartMode(menu, chart::kModeClocking);
  // A chart that is already clocking needs no new centre, and returning here spares the GUI thread
  // the wait for a tick.
  if (view().mode == chart::kModeClocking) return;
  {
    CriticalSection guard;
    if (view().mode == chart::kModeTelescope) centreOnTelescope(view());
    view().mode = chart::kModeClocking;
  }
  redrawAfterNextTick();
}

void telescopeMode(MainMenu& menu) {
  // This test comes before the check marks are touched, so with no telescope running the mark
  // stays on the present mode.
  if (!telescopeRunning()) return;
  showChartMode(menu, chart::kModeTelescope);
  view().mode = chart::kModeTelescope;
  redraw();
}

// Has no early return for a chart that is already clocking, since the command resets the centre
// each time. It shares its mode, and so its check mark, with Clock; the Sidereal item itself is
// not checkable.
void siderealMode(MainMenu& menu) {
  showChartMode(menu, chart::kModeClocking);
  {
    // From the next tick the centre's right ascension is the sidereal time itself.
    CriticalSection guard;
    // The two hours and the mode are set in one section, so code that takes the section sees
    // either none of the changes or all three.
    view().previousSiderealHours = 0.0f;
    view().centreRaHours = 0.0f;
    view().mode = chart::kModeClocking;
  }
  redrawAfterNextTick();
}

// The switch decides, not the check mark: 0 becomes 1 with the mark set, any other value becomes 0
// with the mark cleared.
void flip(MainMenu& menu, int item, std::atomic<std::int32_t>& flipSwitch) {
  const bool on = flipSwitch.load() == 0;
  flipSwitch = on ? 1 : 0;
  menu.setChecked(item, on);
  redraw();
}

// The two zoom steps are not exact inverses: from 10 degrees, Zoom Out gives 11 and Zoom In then
// gives 9.9.
void zoomBy(double factor) {
  const auto zoom = static_cast<float>(view().zoomDegrees.load() * factor);
  view().zoomDegrees = zoom;
  redraw();
  settings::writeZoom(settings::zoomSettingFrom(zoom));
}

// ---- the tables ----

const char* maintenanceQuestion(int id) {
  switch (id) {
    case IDM_PURGE_VYRDATA: return "You are about to purge deleted records from VyrData.\n             Are You Sure?";
    case IDM_PURGE_VYRLOGF: return "You are about to purge deleted records from VyrLogf.\n             Are You Sure?";
    case IDM_REINDEX_VYRDATA: return "You are about to reindex VyrData.\n             Are You Sure?";
    default: return "You are about to reindex VyrLogf.\n             Are You Sure?";
  }
}

// The database thread does the work, reports it and clears DatabaseBusy.
bool maintainTable(int id) {
  // The exchange tests and claims the flag in one step, so two requests cannot both find it free.
  // As it is claimed before the question appears, a second request is also turned away while the
  // box is open.
  if (db::DatabaseBusy.exchange(true)) return false;
  // The post is tried only after a Yes. On success the flag stays set, because the work has only
  // been queued at this point.
  if (warningBox(maintenanceQuestion(id)) == BoxAnswer::Yes && workerQueues().database.post(id))
    return true;
  // No, or no database thread to take the request: the tables are free again.
  db::DatabaseBusy = false;
  // Declining counts as handled; false is kept for a request that the busy flag turned away.
  return true;
}

}  // namespace

DialogFactory& dialogFactory(int command) {
  // Built on the first call and kept for the rest of the run, so a factory assigned through the
  // returned reference stays in force. An unknown command gets a new empty entry, which
  // openModeless treats as a dialog that cannot be made. Adding entries does not move the others,
  // so earlier references stay valid.
  static std::map<int, DialogFactory> factories = defaultFactories();
  return factories[command];
}

void showChartMode(MainMenu& menu, int mode) {
  menu.setChecked(IDM_MANUAL, mode == chart::kModeManual);
  menu.setChecked(IDM_CLOCK, mode == chart::kModeClocking);
  menu.setChecked(IDM_TELESCOPE_MODE, mode == chart::kModeTelescope);
}

bool runMenuCommand(MainFrame& frame, int id) {
  MainMenu& menu = frame.menu();
  if (const ModelessCommand* modeless = modelessFor(id)) {
    openModeless(frame, *modeless);
    return true;
  }
  if (runTimeCommand(menu, id)) return true;
  switch (id) {
    case IDM_EXIT: frame.requestClose(); break;
    case IDM_MANUAL: manualMode(menu); break;
    case IDM_CLOCK: clockMode(menu); break;
    case IDM_TELESCOPE_MODE: telescopeMode(menu); break;
    case IDM_SIDEREAL: siderealMode(menu); break;
    case IDM_NAME_FIT: nameFitCommand(menu); break;
    case IDM_CLASSIC_PALETTE: classicPaletteCommand(menu); break;
    case IDM_NIGHT_VISION: nightVisionCommand(menu); break;
    case IDM_FLIP_HORIZONTAL: flip(menu, id, view().flipHorizontal); break;
    case IDM_FLIP_VERTICAL: flip(menu, id, view().flipVertical); break;
    case IDM_ZOOM_OUT: zoomBy(1.1); break;
    case IDM_ZOOM_IN: zoomBy(0.9); break;
    case IDM_TONIGHT: openTonightList(frame.chart()); break;
    case IDM_IMPORT_ORBITS: importOrbitsCommand(frame.chart()); break;
    case IDM_PURGE_VYRDATA:
    case IDM_PURGE_VYRLOGF:
    case IDM_REINDEX_VYRDATA:
    // The only route by which this function returns false; even an identifier that no case names
    // returns true.
    case IDM_REINDEX_VYRLOGF: return maintainTable(id);
    case IDM_EXPORT_LOG_OAL: exportLogOalCommand(frame.chart()); break;
    case IDM_IMPORT_LOG_OAL: importLogOalCommand(frame.chart()); break;
    case IDM_CONNECT:
    case IDM_BEGIN:
    case IDM_ALIGN:
    case IDM_END:
    case IDM_DISCONNECT: telescopeMenuCommand(id); break;
    case IDM_SLEW:
      // The objects are found, and slewed to, in the Query dialog's lists.
      if (scope::telescopeLink().up) {
        openModeless(frame, *modelessFor(IDM_QUERY));
      } else {
        informationBox(kSlewTitle, kNoTelescopeToSlew);
      }
      break;
    case IDM_HELP_CONTENTS:
      if (ProgramHelp* help = frame.help()) help->contents();
      break;
    case IDM_HELP_INDEX:
      if (ProgramHelp* help = frame.help()) help->index();
      break;
    case IDM_USING_HELP:
      if (ProgramHelp* help = frame.help()) help->usingHelp();
      break;
    case IDM_PRODUCT_INFO: {
      // exec() returns once the box is closed, so this dialog can live on the stack, unlike the
      // modeless ones.
      ProductInfoDialog box(frame.chart(), false, false, {});
      box.exec();
      break;
    }
    default: break;  // submenus have no action of their own
  }
  return true;
}

}  // namespace vyr::app
