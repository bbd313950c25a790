#include "app/window/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>

#include "app/window/chartkeys.h"
#include "app/window/chartmouse.h"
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
namespace {

// The frame's place is saved this long after it last moved or changed size.
constexpr int kPlaceSaveDelayMs = 500;
// A press moved this far (pels, across and down together) is a drag; less is a click.
constexpr int kDragStartPels = 4;
// How long the pointer rests before the object under it is named.
constexpr int kHoverRestMs = 250;

}  // namespace

ChartWindow::ChartWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromUtf8(res::CLASS_MAIN));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves without a button pressed name the object under the pointer once it rests.
  setMouseTracking(true);
  hoverTimer_ = new QTimer(this);
  hoverTimer_->setSingleShot(true);
  hoverTimer_->setInterval(kHoverRestMs);
  connect(hoverTimer_, &QTimer::timeout, this, [this] { showHover(); });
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
  surfaceRatio_ = devicePixelRatioF();
  chart::chartSurface().resize(width(), height(), surfaceRatio_);
}

void ChartWindow::paintEvent(QPaintEvent* event) {
  // The chart image, then the clock's time strip and the position marker over it.
  if (devicePixelRatioF() != surfaceRatio_) {
    // Moved to a screen of another pixel density: a chart of its resolution follows.
    surfaceRatio_ = devicePixelRatioF();
    chart::chartSurface().resize(width(), height(), surfaceRatio_);
  }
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
  if (event->button() == Qt::LeftButton) {
    const chart::ViewState& view = chart::viewState();
    pressAt_ = event->position().toPoint();
    pressRa_ = view.centreRaHours.load();
    pressDec_ = view.centreDecDegrees.load();
    pressed_ = true;
    dragging_ = false;
  }
  event->accept();
}

void ChartWindow::showPointerPlace(QPoint at) {
  auto* frame = qobject_cast<QMainWindow*>(window());
  if (!frame) return;
  const chart::Frame drawn = chart::takeFrame(chart::viewState(), chart::Frame{});
  frame->statusBar()->showMessage(QString::fromStdString(pointerReadout(drawn, at.x(), height() - 1 - at.y())));
}

void ChartWindow::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  showPointerPlace(at);
  if (!pressed_ || !(event->buttons() & Qt::LeftButton)) {
    hoverAt_ = at;
    hoverTimer_->start();
    event->accept();
    return;
  }
  hoverTimer_->stop();
  chart::ViewState& view = chart::viewState();
  if (!dragging_) {
    if ((at - pressAt_).manhattanLength() < kDragStartPels) return;
    const std::int32_t mode = view.mode.load();
    if (mode == chart::kModeTelescope || mode == chart::kModeNone) return;  // the telescope leads
    dragging_ = true;
    QToolTip::hideText();
    // The clock would turn the chart away under the pointer: a drag is Manual, as the menu
    // item makes it, from the centre the chart has now.
    if (mode == chart::kModeClocking) {
      if (auto* frame = qobject_cast<MainFrame*>(window())) frame->command(res::IDM_MANUAL);
      pressRa_ = view.centreRaHours.load();
      pressDec_ = view.centreDecDegrees.load();
    }
  }
  const ChartGeometry g{view.zoomDegrees.load(), width(), view.flipHorizontal.load() != 0, view.flipVertical.load() != 0};
  const ChartCentre moved = draggedCentre({pressRa_, pressDec_}, at.x() - pressAt_.x(), at.y() - pressAt_.y(), g);
  {
    CriticalSection guard;
    if (view.mode.load() != chart::kModeManual) return;
    view.centreRaHours = moved.raHours;
    view.centreDecDegrees = moved.decDegrees;
  }
  workerQueues().plot.post(UM_REDRAW);
  event->accept();
}

void ChartWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = dragging_ = false;
  event->accept();
}

void ChartWindow::wheelEvent(QWheelEvent* event) {
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0.0) {
    event->ignore();
    return;
  }
  chart::ViewState& view = chart::viewState();
  const QPoint at = event->position().toPoint();
  const float zoom = view.zoomDegrees.load();
  const float newZoom = wheelZoom(zoom, steps);
  {
    CriticalSection guard;
    const std::int32_t mode = view.mode.load();
    if (mode == chart::kModeManual || mode == chart::kModeClocking) {
      // About the pointer; in Telescope mode the telescope stays in the middle.
      const ChartGeometry g{zoom, width(), view.flipHorizontal.load() != 0, view.flipVertical.load() != 0};
      const ChartCentre c = zoomedCentre({view.centreRaHours.load(), view.centreDecDegrees.load()},
                                         at.x() - width() / 2, at.y() - height() / 2, g, newZoom);
      view.centreRaHours = c.raHours;
      view.centreDecDegrees = c.decDegrees;
    }
    view.zoomDegrees = newZoom;
  }
  workerQueues().plot.post(UM_REDRAW);
  settings::writeZoom(settings::zoomSettingFrom(newZoom));  // a failure is reported on standard output
  event->accept();
}

void ChartWindow::leaveEvent(QEvent* event) {
  hoverTimer_->stop();
  if (auto* frame = qobject_cast<QMainWindow*>(window())) frame->statusBar()->clearMessage();
  QWidget::leaveEvent(event);
}

void ChartWindow::showHover() {
  const int x = hoverAt_.x();
  const int y = height() - 1 - hoverAt_.y();
  QString text;
  {
    MutexHold hold(semaphores().plot);
    const auto& provider = identifyHooks().displayList;
    if (!provider) return;
    const std::vector<DrawnObject> drawn = provider();
    if (const auto index = nearestDrawnObject(drawn, x, y, kNearestObjectPels))
      text = hoverText(chart::catalogue().objects[static_cast<std::size_t>(*index)]);
  }
  if (text.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(mapToGlobal(hoverAt_), text, this);
  }
}

void ChartWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) identifyAt(event->position().toPoint());
  event->accept();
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
    QToolTip::showText(mapToGlobal(widgetPoint), QStringLiteral("No object here"), this);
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
  placeTimer_ = new QTimer(this);
  placeTimer_->setSingleShot(true);
  placeTimer_->setInterval(kPlaceSaveDelayMs);
  connect(placeTimer_, &QTimer::timeout, this, [this] { savePlace(); });
}

void MainFrame::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  placeChanged();
}

void MainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  placeChanged();
}

void MainFrame::placeChanged() {
  if (isVisible() && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
    placeTimer_->start();
}

void MainFrame::savePlace() {
  if (!isVisible() || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) return;
  const QRect g = geometry();
  const settings::Settings::WindowPlace place{g.left(), g.top(), g.width(), g.height()};
  if (place != settings::programSettings().window) settings::writeWindowPlace(place);  // failure ignored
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
  // The close request ends the message loop; the frame is destroyed after it. A place not
  // yet saved is saved now.
  if (placeTimer_->isActive()) {
    placeTimer_->stop();
    savePlace();
  }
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

void placeAndShowFrame(QWidget* frame, std::uint32_t minMaxFlags, const settings::Settings::WindowPlace& place) {
  const QRect stored(place.left, place.top, place.width, place.height);
  bool onScreen = false;
  // A place whose middle lies on none of today's screens (one unplugged since) is not used.
  for (const QScreen* s : QGuiApplication::screens()) onScreen = onScreen || (place.known() && s->geometry().contains(stored.center()));
  if (onScreen) {
    frame->setGeometry(stored);
  } else {
    const QSize size(640, 480);
    QScreen* screen = frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->geometry() : QRect(0, 0, 640, 480);
    const QPoint at = centredFramePosition(available.size(), size) + available.topLeft();
    frame->setGeometry(QRect(at, size));
  }
  if (minMaxFlags & SWP_MINIMIZE) {
    frame->showMinimized();
  } else if (minMaxFlags & SWP_MAXIMIZE) {
    frame->showMaximized();
  } else {
    frame->show();
  }
}

}  // namespace vyr::app
