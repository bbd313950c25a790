// What the menu and dialog tests share: the program's settings read from a profile in a
// scratch folder, stand-ins for the worker queues and the clock's ticks, and finding widgets
// by identifier.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../db/tablefixture.h"
#include "chart/viewstate.h"
#include "platform/msgqueue.h"
#include "platform/semaphores.h"
#include "settings/settings.h"

namespace vyr::fixture {

inline constexpr const char* kTestProfile =
    "[Vyrlume]\nMinMaxFrame=hex:00100000\nSetup=N\nLat=+30:16:00\nLon=+097:44:00\nTZ=CST+06CDT\n"
    "Com=COM1\nZoom=hex:64000000\nObjects=hex:60ea0000\nPalette=classic\n";

// programSettings() read from a profile file in a scratch folder, and ViewState as a start
// leaves it (Clocking mode, the stored zoom and switches). The profile is closed at the end.
class ProgramProfile {
 public:
  explicit ProgramProfile(const std::string& text = kTestProfile) {
    std::ofstream(path(), std::ios::binary) << text;
    reread();
  }
  ~ProgramProfile() { settings::closeSettingsProfile(); }
  ProgramProfile(const ProgramProfile&) = delete;
  ProgramProfile& operator=(const ProgramProfile&) = delete;

  // Reads the file again, as a new start of the program would.
  void reread() {
    settings::closeSettingsProfile();
    const std::string argv0 = dir_.file("vyrlume");
    ::testing::internal::CaptureStdout();
    status_ = settings::readSettings(settings::programSettings(), argv0.c_str(), path());
    ::testing::internal::GetCapturedStdout();
    const settings::Settings& s = settings::programSettings();
    chart::initViewState(chart::viewState(), static_cast<float>(s.zoomDegrees), s.display);
    // The profile's palette, as the start-up sets it (the checks know the classic one's pels).
    chart::viewState().palette =
        static_cast<std::int32_t>(s.classicPalette ? chart::PaletteKind::kClassic : chart::PaletteKind::kReadable);
    chart::viewState().mode = chart::kModeClocking;
  }
  int status() const { return status_; }
  std::string path() const { return dir_.file("VYRLUME.INI"); }
  const TempDir& dir() const { return dir_; }
  std::string text() const {
    std::ifstream in(path(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // Whether the file holds this line.
  bool has(const std::string& line) const { return ("\n" + text()).find("\n" + line + "\n") != std::string::npos; }

 private:
  TempDir dir_{"vyr-gui-menu"};
  int status_ = -1;
};

// A worker's queue as the program sees it: published for the stand-in's lifetime; what was
// posted can be taken out.
class QueueTap {
 public:
  explicit QueueTap(QueueSlot& slot) : guard_(slot, queue_) {}
  std::vector<int> taken() {
    std::vector<int> out;
    while (auto m = queue_.tryGet()) out.push_back(*m);
    return out;
  }
  int count(int message) {
    int n = 0;
    for (int m : taken()) n += m == message;
    return n;
  }

 private:
  MessageQueue queue_;
  QueueSlotGuard guard_;
};

// The clock's TIMER post and a drawing's VLOGSEM post, every few milliseconds while it lives,
// as the clock and the plot thread give them.
class Ticks {
 public:
  Ticks()
      : thread_([this] {
          while (!stop_) {
            semaphores().timer.post();
            semaphores().vlog.post();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }) {}
  ~Ticks() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The child of a widget with an identifier.
template <typename W>
W* control(const QObject* parent, int id) {
  return parent->findChild<W*>(QString::number(id));
}

// The top-level widgets with an identifier (the open instances of a dialog).
inline std::vector<QWidget*> openWindows(int id) {
  std::vector<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QString::number(id) && w->isVisible()) out.push_back(w);
  return out;
}

// Deletes what was scheduled for deletion (closed dialogs).
inline void settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

}  // namespace vyr::fixture
