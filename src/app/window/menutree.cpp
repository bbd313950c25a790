/*
 * Turns two constant tables, one of menu entries and one of keys, into Qt menus and shortcuts that
 * all call one handler with a command identifier. The constructor walks the entries once, making
 * each submenu before the items that name it as parent, and records the actions and menus by
 * identifier. After that the check marks and enabled states are read and set through those
 * identifiers alone. Choosing an item does not change its mark; the command that the handler runs
 * does that through setChecked.
 */
#include "app/window/menutree.h"

#include <QApplication>
#include <QShortcut>
#include <QSignalBlocker>

#include "resources/resourceids.h"

namespace vyr::app {
namespace {

using K = MenuKind;
using namespace vyr::res;

// Plain ints, because a key and its modifier share one int: the modifier bits lie above the key's,
// so or-ing the two gives the combined code that QKeySequence takes.
constexpr int kCtrl = static_cast<int>(Qt::ControlModifier);
constexpr int kShift = static_cast<int>(Qt::ShiftModifier);

// The order matters twice: it is the order on screen, and a submenu has to stand before its
// children, because the constructor finds parents among the menus made so far. A command or
// separator with an unknown parent is left out, while a submenu with one lands in the menu bar.
// The text after a tab is only shown; the key itself works through kAccelerators, so a changed key
// has to be changed in both tables. Identifiers other than 0 must be unique, as they are the keys
// of the lookups.
constexpr MenuEntry kTree[] = {
    {IDM_SETUP, 0, "~Setup", K::Submenu, false, false},
    {IDM_LOAD_FILTER, IDM_SETUP, "Load ~Filter...", K::Command, false, false},
    {IDM_BUFFERS, IDM_SETUP, "~Buffers...", K::Command, false, false},
    {IDM_LOCATION, IDM_SETUP, "~Location...", K::Command, false, false},
    {IDM_SITES, IDM_SETUP, "~Sites...", K::Command, false, false},
    {0, IDM_SETUP, "", K::Separator, false, false},
    {IDM_EXIT, IDM_SETUP, "E~xit\tF3", K::Command, false, false},
    {IDM_VIEW, 0, "~View", K::Submenu, false, false},
    {IDM_MODE, IDM_VIEW, "~Mode", K::Submenu, false, false},
    {IDM_MANUAL, IDM_MODE, "~Manual", K::Command, false, true},
    {IDM_CLOCK, IDM_MODE, "~Clock", K::Command, false, true},
    {IDM_TELESCOPE_MODE, IDM_MODE, "~Telescope", K::Command, true, true},
    {IDM_SIDEREAL, IDM_MODE, "~Sidereal", K::Command, false, false},
    {IDM_FLIP_HORIZONTAL, IDM_VIEW, "Flip ~Horizontal", K::Command, false, true},
    {IDM_FLIP_VERTICAL, IDM_VIEW, "Flip ~Vertical", K::Command, false, true},
    {IDM_ZOOM_OUT, IDM_VIEW, "Zoom ~Out\tPGUP", K::Command, false, false},
    {IDM_ZOOM_IN, IDM_VIEW, "Zoom ~In\tPGDN", K::Command, false, false},
    {IDM_ZOOM_SET, IDM_VIEW, "Zoom ~Set...", K::Command, false, false},
    {IDM_LINES, IDM_VIEW, "~Lines...", K::Command, false, true},
    {IDM_NAMES, IDM_VIEW, "~Names...", K::Command, false, true},
    {IDM_NAME_FIT, IDM_VIEW, "Names ~That Fit", K::Command, false, true},
    {IDM_DISPLAY_FILTER, IDM_VIEW, "Display ~Filter...", K::Command, false, false},
    {0, IDM_VIEW, "", K::Separator, false, false},
    {IDM_CLASSIC_PALETTE, IDM_VIEW, "~Classic Palette", K::Command, false, true},
    {IDM_NIGHT_VISION, IDM_VIEW, "Ni~ght Vision\tCtrl+R", K::Command, false, true},
    {IDM_EXPORT_CHART, IDM_VIEW, "~Export Chart...", K::Command, false, false},
    {0, IDM_VIEW, "", K::Separator, false, false},
    {IDM_TIME_SET, IDM_VIEW, "~Date and Time...", K::Command, false, false},
    {IDM_TIME, IDM_VIEW, "Time Steps and ~Rates", K::Submenu, false, false},
    {IDM_TIME_NOW, IDM_TIME, "~Now\tCtrl+N", K::Command, false, true},
    {IDM_TIME_HOLD, IDM_TIME, "~Hold\tCtrl+0", K::Command, false, true},
    {IDM_TIME_FORWARD, IDM_TIME, "~Forward", K::Submenu, false, false},
    {IDM_TIME_FORWARD_MINUTE, IDM_TIME_FORWARD, "a ~Minute\tF5", K::Command, false, false},
    {IDM_TIME_FORWARD_HOUR, IDM_TIME_FORWARD, "an ~Hour\tF6", K::Command, false, false},
    {IDM_TIME_FORWARD_DAY, IDM_TIME_FORWARD, "a ~Day\tF7", K::Command, false, false},
    {IDM_TIME_FORWARD_SIDEREAL_DAY, IDM_TIME_FORWARD, "a ~Sidereal Day\tF8", K::Command, false, false},
    {IDM_TIME_FORWARD_YEAR, IDM_TIME_FORWARD, "a ~Year\tF9", K::Command, false, false},
    {IDM_TIME_BACK, IDM_TIME, "~Back", K::Submenu, false, false},
    {IDM_TIME_BACK_MINUTE, IDM_TIME_BACK, "a ~Minute\tShift+F5", K::Command, false, false},
    {IDM_TIME_BACK_HOUR, IDM_TIME_BACK, "an ~Hour\tShift+F6", K::Command, false, false},
    {IDM_TIME_BACK_DAY, IDM_TIME_BACK, "a ~Day\tShift+F7", K::Command, false, false},
    {IDM_TIME_BACK_SIDEREAL_DAY, IDM_TIME_BACK, "a ~Sidereal Day\tShift+F8", K::Command, false, false},
    {IDM_TIME_BACK_YEAR, IDM_TIME_BACK, "a ~Year\tShift+F9", K::Command, false, false},
    {IDM_TIME_RUN, IDM_TIME, "~Run", K::Submenu, false, false},
    {IDM_TIME_RATE_1, IDM_TIME_RUN, "1x, ~Real Time\tCtrl+1", K::Command, false, true},
    {IDM_TIME_RATE_10, IDM_TIME_RUN, "10x, ~Ten Times\tCtrl+2", K::Command, false, true},
    {IDM_TIME_RATE_60, IDM_TIME_RUN, "60x, a ~Minute a Second\tCtrl+3", K::Command, false, true},
    {IDM_TIME_RATE_600, IDM_TIME_RUN, "600x, Te~n Minutes a Second\tCtrl+4", K::Command, false, true},
    {IDM_TIME_RATE_3600, IDM_TIME_RUN, "3600x, an ~Hour a Second\tCtrl+5", K::Command, false, true},
    {0, IDM_TIME_RUN, "", K::Separator, false, false},
    {IDM_TIME_BACKWARDS, IDM_TIME_RUN, "~Backwards\tCtrl+B", K::Command, false, true},
    {IDM_DATABASE, 0, "~Database", K::Submenu, false, false},
    {IDM_QUERY, IDM_DATABASE, "~Query...", K::Command, false, false},
    {IDM_QUERY_FILTER, IDM_DATABASE, "Query ~Filter...", K::Command, false, false},
    {IDM_FIND, IDM_DATABASE, "F~ind...\tCtrl+F", K::Command, false, false},
    {IDM_TONIGHT, IDM_DATABASE, "~Tonight...", K::Command, false, false},
    {IDM_IMPORT_ORBITS, IDM_DATABASE, "Import ~Orbits...", K::Command, false, false},
    {IDM_PURGE, IDM_DATABASE, "~Purge Deleted Records", K::Submenu, false, false},
    {IDM_PURGE_VYRDATA, IDM_PURGE, "Vyr~Data", K::Command, false, false},
    {IDM_PURGE_VYRLOGF, IDM_PURGE, "Vyr~Logf", K::Command, false, false},
    {IDM_REINDEX, IDM_DATABASE, "~Reindex Data Files", K::Submenu, false, false},
    {IDM_REINDEX_VYRDATA, IDM_REINDEX, "Vyr~Data", K::Command, false, false},
    {IDM_REINDEX_VYRLOGF, IDM_REINDEX, "Vyr~Logf", K::Command, false, false},
    {IDM_FILENAMES, IDM_DATABASE, "File~names...", K::Command, false, false},
    {IDM_EXPORT_LOG_OAL, IDM_DATABASE, "~Export Log (OAL)...", K::Command, false, false},
    {IDM_IMPORT_LOG_OAL, IDM_DATABASE, "I~mport Log (OAL)...", K::Command, false, false},
    {IDM_TELESCOPE, 0, "~Telescope", K::Submenu, false, false},
    {IDM_CONNECT, IDM_TELESCOPE, "~Connect", K::Command, false, false},
    {IDM_BEGIN, IDM_TELESCOPE, "~Begin", K::Command, true, false},
    {IDM_ALIGN, IDM_TELESCOPE, "~Align", K::Command, true, false},
    {IDM_SLEW, IDM_TELESCOPE, "~Slew...", K::Command, true, false},
    {IDM_END, IDM_TELESCOPE, "~End", K::Command, true, false},
    {IDM_DISCONNECT, IDM_TELESCOPE, "~Disconnect", K::Command, true, false},
    {0, IDM_TELESCOPE, "", K::Separator, true, false},
    {IDM_TELESCOPE_SETUP, IDM_TELESCOPE, "Set~up...", K::Command, false, false},
    {IDM_HELP, 0, "~Help", K::Submenu, false, false},
    {IDM_HELP_CONTENTS, IDM_HELP, "Help ~Contents...", K::Command, false, false},
    {IDM_HELP_INDEX, IDM_HELP, "Help ~Index...", K::Command, false, false},
    {IDM_USING_HELP, IDM_HELP, "~Using Help...", K::Command, false, false},
    {0, IDM_HELP, "", K::Separator, false, false},
    {IDM_PRODUCT_INFO, IDM_HELP, "~Product Information...", K::Command, false, false},
};

// Each key leads to a command that also has a menu item, whose label shows the key. The two ways
// of writing a modifier, toCombined() and the int constants, give the same kind of code. Forward
// steps use F5 to F9 plain, and the matching backward steps use the same keys with Shift.
constexpr Accelerator kAccelerators[] = {
    {Qt::Key_F3, IDM_EXIT},
    {Qt::Key_PageUp, IDM_ZOOM_OUT},
    {Qt::Key_PageDown, IDM_ZOOM_IN},
    {(Qt::CTRL | Qt::Key_F).toCombined(), IDM_FIND},
    {(Qt::CTRL | Qt::Key_R).toCombined(), IDM_NIGHT_VISION},
    {kCtrl | Qt::Key_N, IDM_TIME_NOW},
    {kCtrl | Qt::Key_0, IDM_TIME_HOLD},
    {Qt::Key_F5, IDM_TIME_FORWARD_MINUTE},
    {Qt::Key_F6, IDM_TIME_FORWARD_HOUR},
    {Qt::Key_F7, IDM_TIME_FORWARD_DAY},
    {Qt::Key_F8, IDM_TIME_FORWARD_SIDEREAL_DAY},
    {Qt::Key_F9, IDM_TIME_FORWARD_YEAR},
    {kShift | Qt::Key_F5, IDM_TIME_BACK_MINUTE},
    {kShift | Qt::Key_F6, IDM_TIME_BACK_HOUR},
    {kShift | Qt::Key_F7, IDM_TIME_BACK_DAY},
    {kShift | Qt::Key_F8, IDM_TIME_BACK_SIDEREAL_DAY},
    {kShift | Qt::Key_F9, IDM_TIME_BACK_YEAR},
    {kCtrl | Qt::Key_1, IDM_TIME_RATE_1},
    {kCtrl | Qt::Key_2, IDM_TIME_RATE_10},
    {kCtrl | Qt::Key_3, IDM_TIME_RATE_60},
    {kCtrl | Qt::Key_4, IDM_TIME_RATE_600},
    {kCtrl | Qt::Key_5, IDM_TIME_RATE_3600},
    {kCtrl | Qt::Key_B, IDM_TIME_BACKWARDS},
};

}  // namespace

// The span points at a constant table, so it stays valid for the whole run.
std::span<const MenuEntry> menuTree() { return kTree; }
std::span<const Accelerator> accelerators() { return kAccelerators; }

// Works on one character at a time: "Names ~That Fit" becomes "Names &That Fit". An ampersand in
// the label is doubled because Qt would take a single one as a mnemonic mark. A tilde has no
// escape, so a label cannot show one.
QString menuLabelToQt(const char* label) {
  QString out;
  for (const QChar c : QString::fromUtf8(label)) {
    if (c == '~') {
      out += '&';
    } else if (c == '&') {
      out += QStringLiteral("&&");
    } else {
      out += c;
    }
  }
  return out;
}

MainMenu::MainMenu(QMenuBar* bar, QWidget* acceleratorWindow, CommandHandler handler) {
  for (const MenuEntry& entry : kTree) {
    // Null has two meanings here: parent 0, the menu bar, and a parent that has not been made.
    // Only submenus may hang on the bar, so the branches for separators and commands skip the
    // entry on null.
    QMenu* parentMenu = entry.parent ? menus_.value(entry.parent, nullptr) : nullptr;
    if (entry.kind == MenuKind::Separator) {
      if (!parentMenu) continue;
      QAction* separator = parentMenu->addSeparator();
      separator->setEnabled(!entry.disabled);
      continue;
    }
    QAction* action = nullptr;
    if (entry.kind == MenuKind::Submenu) {
      QMenu* menu = parentMenu ? parentMenu->addMenu(menuLabelToQt(entry.label))
                               : bar->addMenu(menuLabelToQt(entry.label));
      menu->setObjectName(QString::number(entry.id));
      menu->setToolTipsVisible(false);
      // The hash serves lookup by identifier. The list keeps the order of creation, outer menus
      // before their submenus, which highlightedItem relies on and a hash would not give.
      menus_.insert(entry.id, menu);
      allMenus_.append(menu);
      // A submenu is represented by the action that opens it, so the shared steps below, and later
      // setEnabled, treat it like a command.
      action = menu->menuAction();
    } else {
      if (!parentMenu) continue;
      action = parentMenu->addAction(menuLabelToQt(entry.label));
      const int id = entry.id;
      // The handler is copied into each connection, so the caller's own object need not outlive
      // the constructor. The action is also the context object, which ends the connection when the
      // action is destroyed.
      QObject::connect(action, &QAction::triggered, action, [this, action, id, handler] {
        // The command decides the check marks, as the window procedure always has: undo the
        // toggle that choosing a checkable item makes by itself.
        if (action->isCheckable()) {
          // Qt has already toggled the item when triggered arrives. With Flip Horizontal off, the
          // click sets the mark, this clears it again, and the command then sets it from the flip
          // switch. A command that declines to act thus leaves the mark as it was. The blocker
          // keeps the undo from emitting toggled.
          const QSignalBlocker block(action);
          action->setChecked(!action->isChecked());
        }
        if (handler) handler(id);
      });
    }
    action->setObjectName(QString::number(entry.id));
    // highlightedItem reads the identifier back from this data.
    action->setData(entry.id);
    action->setCheckable(entry.checkable);
    action->setEnabled(!entry.disabled);
    // Separators have left the loop by now, so identifier 0 has no entry and looking it up gives
    // null.
    actions_.insert(entry.id, action);
  }
  for (const Accelerator& accelerator : kAccelerators) {
    // The shortcut calls the handler itself and does not go through the menu action, so neither
    // the item's enabled state nor the undoing of a toggle plays a part. The window is the parent
    // and deletes the shortcut with itself.
    auto* shortcut = new QShortcut(QKeySequence(accelerator.key), acceleratorWindow);
    // The keys act only while the accelerator window's own top-level window is the active one.
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setObjectName(QStringLiteral("accel%1").arg(accelerator.command));
    const int command = accelerator.command;
    QObject::connect(shortcut, &QShortcut::activated, acceleratorWindow, [handler, command] {
      if (handler) handler(command);
    });
  }
}

// Sets the mark without running the command: the handler hangs on triggered, which setChecked does
// not emit, and the blocker holds back toggled as well. An identifier without an action is
// ignored.
void MainMenu::setChecked(int id, bool checked) {
  if (QAction* a = action(id)) {
    const QSignalBlocker block(a);
    a->setChecked(checked);
  }
}

// An unknown identifier reads as unchecked, just as isEnabled reads it as disabled.
bool MainMenu::isChecked(int id) const {
  const QAction* a = action(id);
  return a && a->isChecked();
}

void MainMenu::setEnabled(int id, bool enabled) {
  if (QAction* a = action(id)) a->setEnabled(enabled);
}

bool MainMenu::isEnabled(int id) const {
  const QAction* a = action(id);
  return a && a->isEnabled();
}

// Finds the innermost open menu's active item. With View, Mode and Clock highlighted in turn,
// View's active item is Mode, whose menu is visible, so View is passed over and Mode's own active
// item gives IDM_CLOCK. A highlighted submenu that is still closed gives its own identifier. When
// a submenu is open but nothing in it is active, the result is 0.
int MainMenu::highlightedItem() const {
  for (QMenu* menu : allMenus_) {
    if (!menu->isVisible()) continue;
    if (QAction* active = menu->activeAction()) {
      if (QMenu* sub = active->menu(); sub && sub->isVisible()) continue;  // deeper menu open
      return active->data().toInt();
    }
  }
  return 0;
}

}  // namespace vyr::app
