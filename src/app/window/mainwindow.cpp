#include "app/window/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>

#include "app/window/chartkeys.h"
#include "app/window/identify.h"
#include "app/window/menucommands.h"
#include "app/window/skyplace.h"
#include "app/start/productinfo.h"
#include "app/start/programhelp.h"
#include "app/start/programthreads.h"
#include "settings/settings.h"
#include "chart/chartsurface.h"
#include "chart/charttexts.h"
#include "chart/viewstate.h"
#include "platform/critsec.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/semaphores.h"
#include "platform/workers.h"
#include "resources/resourceids.h"
#include "scope/telescopesequences.h"

namespace vyr::app {

ChartWindow::ChartWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromUtf8(res::CLASS_MAIN));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  // A finished chart repaints the window; a late request after the window is gone is dropped.
  QPointer<ChartWindow> self(this);
  chart::chartSurface().setInvalidate([self] {
    if (self) self->update();
  });
  // The clock's time strip repaints only its own strip each tick.
  chart::chartSurface().setInvalidateRect([self](const QRect& rect) {
    if (self) self->update(rect);
  });
}

ChartWindow::~ChartWindow() {
  if (destroyStep_) destroyStep_();
  chart::chartSurface().setInvalidate(nullptr);
  chart::chartSurface().setInvalidateRect(nullptr);
}

void ChartWindow::resizeEvent(QResizeEvent*) {
  // Replaces the image under the PLOT mutex and asks PlotThread for a chart.
  chart::chartSurface().resize(width(), height());
}

void ChartWindow::paintEvent(QPaintEvent* event) {
  // The chart image, then the clock's time strip and the position marker over it.
  QPainter painter(this);
  chart::paintChartWindow(painter, event->rect());
}

void ChartWindow::keyPressEvent(QKeyEvent* event) {
  chart::ViewState& view = chart::viewState();
  auto redraw = [] { workerQueues().plot.post(UM_REDRAW); };
  auto arrow = [&](ArrowKey key) {
    {
      // Read and written whole between two clock ticks: a tick in between would turn the
      // centre and lose the step.
      CriticalSection guard;
      if (!arrowsActInMode(view.mode.load())) return;
      const ChartCentre moved =
          moveCentre({view.centreRaHours.load(), view.centreDecDegrees.load()}, key, view.zoomDegrees.load());
      view.centreRaHours = moved.raHours;
      view.centreDecDegrees = moved.decDegrees;
    }
    redraw();
  };
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: redraw(); break;
    case Qt::Key_Escape:
      if (telescopeRunning()) {
        // Stop the telescope's motion.
        scope::stopTelescope();
      }
      redraw();
      break;
    case Qt::Key_Left: arrow(ArrowKey::Left); break;
    case Qt::Key_Right: arrow(ArrowKey::Right); break;
    case Qt::Key_Up: arrow(ArrowKey::Up); break;
    case Qt::Key_Down: arrow(ArrowKey::Down); break;
    default: break;
  }
  event->accept();
}

void ChartWindow::keyReleaseEvent(QKeyEvent* event) { event->ignore(); }

void ChartWindow::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  event->accept();
}

void ChartWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) identifyAt(event->position().toPoint());
  event->accept();
}

void ChartWindow::mouseMoveEvent(QMouseEvent* event) {
  auto* frame = qobject_cast<QMainWindow*>(window());
  if (frame) {
    const QPoint at = event->position().toPoint();
    const chart::Frame drawn = chart::takeFrame(chart::viewState(), chart::Frame{});
    frame->statusBar()->showMessage(QString::fromStdString(pointerReadout(drawn, at.x(), height() - 1 - at.y())));
  }
  QWidget::mouseMoveEvent(event);
}

void ChartWindow::leaveEvent(QEvent* event) {
  if (auto* frame = qobject_cast<QMainWindow*>(window())) frame->statusBar()->clearMessage();
  QWidget::leaveEvent(event);
}

bool ChartWindow::identifyAt(QPoint widgetPoint) {
  bool& open = identifyListOpen();
  if (open) return false;
  open = true;
  // Chart pels have their origin at the lower left.
  const int x = widgetPoint.x();
  const int y = height() - 1 - widgetPoint.y();
  std::vector<std::int32_t> hits;
  {
    MutexHold hold(semaphores().plot);
    const auto& provider = identifyHooks().displayList;
    if (provider) {
      const std::vector<DrawnObject> drawn = provider();
      hits = collectIdentifyHits(drawn, x, y);
    }
  }
  if (hits.empty()) {
    open = false;
    return true;
  }
  identifyHits() = hits;
  const auto& openList = identifyHooks().openList;
  if (!openList) {
    // No identify list in this build: nothing to show, identify stays usable.
    open = false;
    return true;
  }
  if (!openList(hits, x, y)) {
    errorBox("Could not start PlotDtl Dialog.");
    open = false;
  }
  return true;
}

void ChartWindow::placeIdentifyList(QWidget* list, int chartX, int chartY) {
  QWidget* frame = window();
  const QRect outer = frame->frameGeometry();
  const QRect inner = frame->geometry();  // without the window manager's border and title
  const int border = inner.left() - outer.left();
  const QSize size = list->frameGeometry().size();
  int left;
  if (chartX >= width() / 2) {
    left = outer.left() + outer.width() - border - size.width();
    listAtLeft_ = false;
  } else {
    left = outer.left() + border;
    listAtLeft_ = true;
  }
  // Chart y grows upward; screen y downward. "At the top" is just below the menu bar.
  const QPoint chartTop = mapToGlobal(QPoint(0, 0));
  int top;
  if (chartY < height() / 2) {
    top = chartTop.y() + 20;
    listAtTop_ = true;
  } else {
    top = outer.bottom() - border - size.height() - 20;
    listAtTop_ = false;
  }
  list->move(left, top);
  list->raise();
}

MainFrame::MainFrame() : chart_(new ChartWindow(this)) {
  setObjectName(QString::number(res::ID_MAIN));
  setWindowTitle(QString());
  setWindowIcon(programIcon());
  setCentralWidget(chart_);
  statusBar()->setObjectName(QStringLiteral("statusbar"));
  menu_ = std::make_unique<MainMenu>(menuBar(), this, [this](int id) { command(id); });
  qApp->installEventFilter(this);
}

MainFrame::~MainFrame() {
  if (qApp) qApp->removeEventFilter(this);
}

bool MainFrame::command(int id) { return runMenuCommand(*this, id); }

void MainFrame::requestClose() {
  QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  switch (type) {
    case QEvent::ShortcutOverride:  // comes first for a key that may be a shortcut (Alt+V)
    case QEvent::KeyPress:
      // Alt is alone only until another key, anywhere: Alt+V opens View and nothing more.
      if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Alt) loneAlt_ = false;
      break;
    case QEvent::KeyRelease: break;
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::WindowDeactivate:  // Alt+Tab
      loneAlt_ = false;
      return QMainWindow::eventFilter(watched, event);
    default: return QMainWindow::eventFilter(watched, event);
  }
  // Only key events come this far.
  const auto* k = static_cast<QKeyEvent*>(event);
  // Keys meant for this window alone: not for a dialog, the help window or an open menu.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (type == QEvent::ShortcutOverride || k->isAutoRepeat() || !widget || widget->window() != this ||
      QApplication::activePopupWidget())
    return QMainWindow::eventFilter(watched, event);
  if (type == QEvent::KeyPress) {
    if (k->key() == Qt::Key_Alt) loneAlt_ = (k->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
    if (k->key() == Qt::Key_F10 && k->modifiers() == Qt::NoModifier) {
      openMenuBarFromKeyboard();
      return true;
    }
  } else if (k->key() == Qt::Key_Alt && loneAlt_) {
    loneAlt_ = false;
    openMenuBarFromKeyboard();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainFrame::openMenuBarFromKeyboard() {
  const QList<QAction*> menus = menuBar()->actions();
  if (!menus.isEmpty()) menuBar()->setActiveAction(menus.first());
}

void MainFrame::closeEvent(QCloseEvent* event) {
  // The close request ends the message loop; the frame is destroyed after it.
  event->ignore();
  QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void MainFrame::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    const Qt::WindowStates state = windowState();
    std::uint32_t flags = SWP_RESTORE;
    if (state & Qt::WindowMinimized) {
      flags = SWP_MINIMIZE;
    } else if (state & Qt::WindowMaximized) {
      flags = SWP_MAXIMIZE;
    }
    settings::writeMinMaxFrame(flags);  // result ignored
  }
  QMainWindow::changeEvent(event);
}

QPoint centredFramePosition(QSize screen, QSize frame) {
  // The left and the bottom margin are the halves rounded toward zero; the top takes the rest.
  const int left = (screen.width() - frame.width()) / 2;
  const int bottom = (screen.height() - frame.height()) / 2;
  const int top = screen.height() - frame.height() - bottom;
  return {left, top};
}

void placeAndShowFrame(QWidget* frame, std::uint32_t minMaxFlags) {
  const QSize size(640, 480);
  QScreen* screen = frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->geometry() : QRect(0, 0, 640, 480);
  const QPoint at = centredFramePosition(available.size(), size) + available.topLeft();
  frame->setGeometry(QRect(at, size));
  if (minMaxFlags & SWP_MINIMIZE) {
    frame->showMinimized();
  } else if (minMaxFlags & SWP_MAXIMIZE) {
    frame->showMaximized();
  } else {
    frame->show();
  }
}

}  // namespace vyr::app
