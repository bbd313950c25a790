// The main window's menu bar: the whole tree with identifiers, labels (mnemonic after "~",
// accelerator text after a tab), separators and the initial check and enable states, and the
// accelerators: F3, Page Up and Page Down, and the chart time's steps and rates.
//
// Thread: GUI only.
#pragma once

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <functional>
#include <span>

namespace vyr::app {

enum class MenuKind { Submenu, Command, Separator };

struct MenuEntry {
  int id;          // 0 for a separator
  int parent;      // 0 for the menu bar itself
  const char* label;
  MenuKind kind;
  bool disabled;   // starts disabled
  bool checkable;  // shows a check mark
};

// The tree in menu order.
std::span<const MenuEntry> menuTree();

// "E~xit\tF3" -> "E&xit\tF3" ("&" itself doubled).
QString menuLabelToQt(const char* label);

struct Accelerator {
  int key;  // Qt::Key, with Qt::ControlModifier or Qt::ShiftModifier added where it needs one
  int command;
};
std::span<const Accelerator> accelerators();

class MainMenu {
 public:
  using CommandHandler = std::function<void(int command)>;

  // Builds the tree into the bar and the accelerators into the window; every chosen item
  // and accelerator calls the handler with its identifier.
  MainMenu(QMenuBar* bar, QWidget* acceleratorWindow, CommandHandler handler);

  QAction* action(int id) const { return actions_.value(id, nullptr); }
  QMenu* submenu(int id) const { return menus_.value(id, nullptr); }
  void setChecked(int id, bool checked);
  bool isChecked(int id) const;
  void setEnabled(int id, bool enabled);
  bool isEnabled(int id) const;

  // The item under the pointer or keyboard in an open menu, 0 when none (for F1).
  int highlightedItem() const;

 private:
  QHash<int, QAction*> actions_;
  QHash<int, QMenu*> menus_;
  QList<QMenu*> allMenus_;
};

}  // namespace vyr::app
