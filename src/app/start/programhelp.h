// The program's help instance: the help window over "Vyrlume.Hlp", the help commands of the
// menu and F1 on a menu item (its panel is the item's identifier + 20000), in a dialog (the
// dialog's identifier + 20000) or on the chart window (panel 21000).
//
// Thread: GUI only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "platform/gui/helpwindow.h"

namespace vyr::app {

class ProgramHelp : public QObject {
  Q_OBJECT
 public:
  // Loads the help file; when it cannot be loaded shows "Unable to load Vyrlume.Hlp: " with
  // its path and the reason, and help stays unavailable: the first help command or F1 then
  // says so once more, later ones do nothing.
  ProgramHelp(const QString& helpFilePath, QWidget* frame);
  ~ProgramHelp() override;

  bool available() const { return window_ != nullptr; }
  // The help commands; each does nothing while help is unavailable (see above) and reports "Unable to
  // display Help Item." when the panel is not in the file.
  void contents();
  void index();
  void usingHelp();
  void panel(int id);

  // F1 handling: which item is highlighted in an open menu (0: none).
  void setHighlightedItem(std::function<int()> highlighted) { highlighted_ = std::move(highlighted); }

  gui::HelpWindow* window() const { return window_.data(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Closes the open menus and gives the keyboard back to the chart.
  void leaveMenus();
  // True when help can be shown; otherwise says so, once.
  bool ready();

  QPointer<gui::HelpWindow> window_;
  QPointer<QWidget> frame_;
  std::function<int()> highlighted_;
  QString missing_;  // the help file's path and why it could not be read
  bool missingSaid_ = false;
};

}  // namespace vyr::app
