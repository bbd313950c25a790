#include "app/start/programhelp.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>

#include "platform/messagebox.h"
#include "resources/resourceids.h"

namespace vyr::app {

ProgramHelp::ProgramHelp(const QString& helpFilePath, QWidget* frame) : frame_(frame) {
  qApp->installEventFilter(this);
  QString problem;
  auto panels = gui::HelpWindow::load(helpFilePath, &problem);
  if (!panels) {
    missing_ = QStringLiteral("%1: %2").arg(QFileInfo(helpFilePath).absoluteFilePath(), problem);
    errorBox(QStringLiteral("Unable to load Vyrlume.Hlp: %1.").arg(missing_).toStdString());
    return;
  }
  // Not a child of the frame: help stays usable beside a minimized chart.
  window_ = new gui::HelpWindow(std::move(*panels));
  window_->setWindowIcon(frame ? frame->windowIcon() : QIcon());
}

bool ProgramHelp::ready() {
  if (window_) return true;
  // The start said so already, perhaps unseen before the window came up; the first ask for
  // help says it once more, later ones do nothing.
  if (!missingSaid_ && !missing_.isEmpty()) {
    missingSaid_ = true;
    errorBox(QStringLiteral("No help is available: Vyrlume.Hlp could not be read (%1).").arg(missing_).toStdString());
  }
  return false;
}

ProgramHelp::~ProgramHelp() {
  if (qApp) qApp->removeEventFilter(this);
  delete window_.data();
}

void ProgramHelp::contents() {
  if (ready()) window_->showContents();
}

void ProgramHelp::index() {
  if (ready()) window_->showIndex();
}

void ProgramHelp::usingHelp() {
  if (ready()) window_->showUsingHelp();
}

void ProgramHelp::panel(int id) {
  if (!ready()) return;
  if (!window_->showPanel(id)) errorBox("Unable to display Help Item.");
}

void ProgramHelp::leaveMenus() {
  // Every open menu closes; a menu bar opened with Alt and a letter also keeps the keyboard
  // until it loses the focus, and would take the chart's arrow keys after help: the focus
  // goes back to the chart while the frame is still the active window.
  for (int open = 0; open < 16; ++open) {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) break;
    popup->close();
  }
  if (auto* main = qobject_cast<QMainWindow*>(frame_.data()))
    if (QWidget* client = main->centralWidget()) client->setFocus(Qt::OtherFocusReason);
}

bool ProgramHelp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) {
    return QObject::eventFilter(watched, event);
  }
  // A menu open with an item highlighted: that item's panel.
  const int item = highlighted_ ? highlighted_() : 0;
  if (item != 0) {
    leaveMenus();
    panel(res::helpPanelOf(item));
    return true;
  }
  QWidget* target = qobject_cast<QWidget*>(watched);
  if (!target) return false;
  // The chart window: its own panel.
  if (frame_ && target->window() == frame_) {
    panel(res::HELP_PANEL_MAIN);
    return true;
  }
  // A dialog: the panel of its identifier. Message boxes have none.
  auto* dialog = qobject_cast<QDialog*>(target->window());
  if (dialog && !qobject_cast<QMessageBox*>(dialog)) {
    bool numbered = false;
    const int id = dialog->objectName().toInt(&numbered);
    if (numbered) {
      panel(res::helpPanelOf(id));
      return true;
    }
  }
  return false;
}

}  // namespace vyr::app
