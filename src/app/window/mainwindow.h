// The main window: the frame (menu, accelerators, title, minimize/maximize memory) and its
// client, the chart window, which shows the off-screen chart image, turns keys and clicks
// into chart changes, and runs the thread shutdown when it is destroyed.
//
// Thread: GUI only.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/window/menutree.h"
#include "settings/settings.h"

namespace vyr::app {

class ProgramHelp;

// Window positioning flags as the frame remembers them under "MinMaxFrame".
inline constexpr std::uint32_t SWP_MINIMIZE = 0x0400;
inline constexpr std::uint32_t SWP_MAXIMIZE = 0x0800;
inline constexpr std::uint32_t SWP_RESTORE = 0x1000;

class ChartWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ChartWindow(QWidget* parent = nullptr);
  ~ChartWindow() override;

  // What the window's destruction runs (the thread shutdown and closing the profile).
  void setDestroyStep(std::function<void()> step) { destroyStep_ = std::move(step); }

  // List side flags for the identify list: placed at the left edge / at the top.
  bool listAtLeft() const { return listAtLeft_; }
  bool listAtTop() const { return listAtTop_; }
  // Places the identify list beside the clicked point (chart pels, origin lower left):
  // at the right inner edge of the frame for a point in the right half, else at the left;
  // at the top for a point in the lower half, else at the bottom.
  void placeIdentifyList(QWidget* list, int chartX, int chartY);

  // The identify double click at a point in widget coordinates. Returns whether it was
  // taken (false when the list is already open).
  bool identifyAt(QPoint widgetPoint);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // The pointer at rest: the object under it named in a tooltip.
  void showHover();
  // The place under the pointer, its altitude and azimuth, on the frame's status bar.
  void showPointerPlace(QPoint at);

  std::function<void()> destroyStep_;
  // A drag with the left button: where it began and the centre then; dragging once the
  // pointer left the press by more than a few pels (a click or double click moves nothing).
  QPoint pressAt_;
  float pressRa_ = 0.0f, pressDec_ = 0.0f;
  bool pressed_ = false;
  bool dragging_ = false;
  QTimer* hoverTimer_ = nullptr;
  QPoint hoverAt_;
  double surfaceRatio_ = 1.0;  // the device pixel ratio the chart image was made for
  bool listAtLeft_ = false;
  bool listAtTop_ = false;
};

class MainFrame : public QMainWindow {
  Q_OBJECT
 public:
  MainFrame();
  ~MainFrame() override;

  ChartWindow* chart() const { return chart_; }
  MainMenu& menu() { return *menu_; }
  void setHelp(ProgramHelp* help) { help_ = help; }
  ProgramHelp* help() const { return help_; }

  // The menu and accelerator commands (menucommands.h). False when the command was ignored.
  bool command(int id);
  // Exit: a close request, handled from the event loop like any other.
  void requestClose();

  // F10, or Alt pressed and released alone, opens the menu bar at its first menu for the
  // keyboard, as Alt with a menu's letter opens that menu.
  bool eventFilter(QObject* watched, QEvent* event) override;


 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void openMenuBarFromKeyboard();
  // Keeps the frame's place and size in the profile a moment after it stops changing, while
  // it is neither minimized nor maximized.
  void placeChanged();
  void savePlace();
  QTimer* placeTimer_ = nullptr;

  ChartWindow* chart_;
  std::unique_ptr<MainMenu> menu_;
  ProgramHelp* help_ = nullptr;
  bool loneAlt_ = false;  // Alt is down and nothing else happened since
};

// The frame at its first showing: at the stored place and size when it lies on a screen, else
// 640 x 480 centred on the screen; shown, and minimized or maximized as the stored flags say.
void placeAndShowFrame(QWidget* frame, std::uint32_t minMaxFlags, const settings::Settings::WindowPlace& place = {});

// The centred position on a screen of the given size (the frame's left and top).
QPoint centredFramePosition(QSize screen, QSize frame);

}  // namespace vyr::app
