// The menu of the main window, headless: every command reached from the keyboard and the
// mouse, the accelerators, F10 and a lone Alt; what each command does to ViewState, the
// profile file, the worker queues and the menu's check and enable marks.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>
#include <memory>

#include "app/window/identify.h"
#include "app/window/mainwindow.h"
#include "chart/catalog.h"
#include "chart/projection.h"
#include "app/window/menucommands.h"
#include "platform/critsec.h"
#include "app/start/programthreads.h"
#include "../scope/simulator.h"
#include "app/window/slewrequest.h"
#include "app/window/telescopelink.h"
#include "db/busymarks.h"
#include "menufixture.h"
#include "platform/messages.h"
#include "platform/workers.h"
#include "resources/resourceids.h"

namespace vyr::app {
namespace {

using fixture::BoxRecorder;
using fixture::ProgramProfile;
using fixture::QueueTap;
using fixture::Ticks;
using namespace vyr::res;

const MenuEntry* entryOf(int id) {
  for (const MenuEntry& e : menuTree())
    if (e.id == id) return &e;
  return nullptr;
}

// The letter after "~" in a label.
Qt::Key mnemonicOf(const MenuEntry& e) {
  const char* tilde = std::strchr(e.label, '~');
  return static_cast<Qt::Key>(Qt::Key_A + (std::toupper(static_cast<unsigned char>(tilde[1])) - 'A'));
}

// From the menu bar down to the item.
std::vector<const MenuEntry*> pathTo(int id) {
  std::vector<const MenuEntry*> path;
  for (const MenuEntry* e = entryOf(id); e; e = e->parent ? entryOf(e->parent) : nullptr) path.insert(path.begin(), e);
  return path;
}

TEST(MenuReach, EveryCommandFromTheKeyboardAndTheMouse) {
  QMainWindow window;
  std::vector<int> chosen;
  MainMenu menu(window.menuBar(), &window, [&](int id) { chosen.push_back(id); });
  for (const MenuEntry& e : menuTree())
    if (e.kind != MenuKind::Separator) menu.setEnabled(e.id, true);
  window.resize(640, 480);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  for (const MenuEntry& e : menuTree()) {
    if (e.kind != MenuKind::Command) continue;
    const std::vector<const MenuEntry*> path = pathTo(e.id);

    // Alt and the menu's letter, then each letter down the tree.
    chosen.clear();
    QTest::keyClick(&window, mnemonicOf(*path[0]), Qt::AltModifier);
    for (std::size_t level = 1; level < path.size(); ++level) {
      QWidget* popup = QApplication::activePopupWidget();
      ASSERT_NE(popup, nullptr) << e.id;
      EXPECT_EQ(popup->objectName().toInt(), path[level]->parent) << e.id;
      QTest::keyClick(popup, mnemonicOf(*path[level]));
    }
    EXPECT_EQ(chosen, std::vector<int>{e.id}) << "keyboard " << e.id;

    // A click on the menu bar, then on each item down the tree.
    chosen.clear();
    QTest::mouseClick(window.menuBar(), Qt::LeftButton, {},
                      window.menuBar()->actionGeometry(menu.action(path[0]->id)).center());
    for (std::size_t level = 1; level < path.size(); ++level) {
      // A submenu opens under the pointer.
      QMenu* popup = menu.submenu(path[level]->parent);
      ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000)) << e.id;
      const QPoint at = popup->actionGeometry(menu.action(path[level]->id)).center();
      QTest::mouseMove(popup, at);
      QTest::mouseClick(popup, Qt::LeftButton, {}, at);
    }
    EXPECT_EQ(chosen, std::vector<int>{e.id}) << "mouse " << e.id;
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }

  // The accelerators.
  for (const Accelerator& a : accelerators()) {
    chosen.clear();
    QTest::keySequence(&window, QKeySequence(a.key));
    EXPECT_EQ(chosen, std::vector<int>{a.command}) << a.key;
  }
}

class MenuCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(profile_.status(), 0);
    frame_ = std::make_unique<MainFrame>();
    frame_->resize(640, 480);
    frame_->show();
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    menu().setChecked(IDM_CLOCK, true);
    plot_.taken();
  }
  void TearDown() override {
    programThreads().telescope.join();  // ended by Disconnect
    frame_.reset();
    fixture::settle();
    db::busyMarks().clear(db::kDatabaseBusy);
  }

  MainFrame& frame() { return *frame_; }
  MainMenu& menu() { return frame_->menu(); }
  chart::ViewState& view() { return chart::viewState(); }
  int redraws() { return plot_.count(UM_REDRAW); }

  ProgramProfile profile_;
  QueueTap plot_{workerQueues().plot};
  std::unique_ptr<MainFrame> frame_;
};

TEST_F(MenuCommands, ZoomStepsChangeTheChartAndTheProfile) {
  // Page Down three times from 100: 72.9 in memory, 72 whole degrees in the file and after a
  // restart.
  for (int i = 0; i < 3; ++i) QTest::keyClick(frame().chart(), Qt::Key_PageDown);
  EXPECT_NEAR(view().zoomDegrees.load(), 72.9f, 1e-4);
  EXPECT_EQ(redraws(), 3);
  EXPECT_TRUE(profile_.has("Zoom=hex:48000000")) << profile_.text();
  profile_.reread();
  EXPECT_EQ(settings::programSettings().zoomDegrees, 72);
  EXPECT_FLOAT_EQ(view().zoomDegrees.load(), 72.0f);

  // Page Up from 100: 110 in both.
  view().zoomDegrees = 100.0f;
  QTest::keyClick(frame().chart(), Qt::Key_PageUp);
  EXPECT_FLOAT_EQ(view().zoomDegrees.load(), 110.0f);
  EXPECT_TRUE(profile_.has("Zoom=hex:6e000000")) << profile_.text();

  // A field below one degree keeps a whole degree in the file, so the next start can read it.
  view().zoomDegrees = 1.05f;
  frame().command(IDM_ZOOM_IN);
  EXPECT_NEAR(view().zoomDegrees.load(), 0.945f, 1e-5);
  EXPECT_TRUE(profile_.has("Zoom=hex:01000000")) << profile_.text();
}

TEST_F(MenuCommands, NightVisionAndTheClassicPaletteAreKeptAndActAtOnce) {
  const QColor dayWindow = QApplication::palette().color(QPalette::Window);
  // Ctrl+R: the chart in night vision, the widgets in red on black, the profile keeps it.
  QTest::keySequence(frame_.get(), QKeySequence(Qt::CTRL | Qt::Key_R));
  EXPECT_EQ(view().nightVision.load(), 1);
  EXPECT_EQ(chart::chartPalette(view()), chart::PaletteKind::kNight);
  EXPECT_TRUE(menu().isChecked(IDM_NIGHT_VISION));
  EXPECT_EQ(redraws(), 1);
  EXPECT_TRUE(profile_.has("Night=Y")) << profile_.text();
  for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                         QPalette::Button, QPalette::ButtonText, QPalette::Highlight}) {
    const QColor c = QApplication::palette().color(role);
    EXPECT_TRUE(c.green() == 0 && c.blue() == 0 && c.red() <= 200) << role;
  }
  profile_.reread();
  EXPECT_TRUE(settings::programSettings().nightVision);
  frame().command(IDM_NIGHT_VISION);
  EXPECT_EQ(view().nightVision.load(), 0);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), dayWindow);
  EXPECT_TRUE(profile_.has("Night=N"));

  // Classic Palette turns over the chosen palette, under night vision too.
  const bool classic = settings::programSettings().classicPalette;
  frame().command(IDM_CLASSIC_PALETTE);
  EXPECT_EQ(settings::programSettings().classicPalette, !classic);
  EXPECT_EQ(chart::chartPalette(view()), classic ? chart::PaletteKind::kReadable : chart::PaletteKind::kClassic);
  EXPECT_TRUE(profile_.has(classic ? "Palette=readable" : "Palette=classic")) << profile_.text();
  EXPECT_EQ(menu().isChecked(IDM_CLASSIC_PALETTE), !classic);
  frame().command(IDM_CLASSIC_PALETTE);
  EXPECT_EQ(settings::programSettings().classicPalette, classic);
}

// Where the chart at a centre puts a sky point, in widget pels.
QPoint widgetPel(const chart::ViewState& v, int width, int height, float ra, float dec) {
  const chart::Frame f = chart::makeFrame(v.zoomDegrees.load(), width, height, v.centreRaHours.load(),
                                          v.centreDecDegrees.load(), 0, 0, chart::kModeManual);
  const auto p = chart::projectObject(f, ra, dec);
  return p ? QPoint(p->x, height - 1 - p->y) : QPoint(-1, -1);
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

TEST_F(MenuCommands, ADragMovesTheSkyWithThePointerAndEndsClockMode) {
  ChartWindow* chart = frame().chart();
  const int w = chart->width(), h = chart->height();
  view().centreRaHours = 5.5f;
  view().centreDecDegrees = 10.0f;
  view().zoomDegrees = 60.0f;
  // The sky point under the press: the centre's, in the chart's middle.
  const QPoint press = widgetPel(view(), w, h, 5.5f, 10.0f);
  const QPoint release = press + QPoint(60, 40);
  sendMouse(chart, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
  for (int step = 1; step <= 4; ++step)
    sendMouse(chart, QEvent::MouseMove, press + (release - press) * step / 4, Qt::NoButton, Qt::LeftButton);
  sendMouse(chart, QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(view().mode.load(), chart::kModeManual);
  EXPECT_TRUE(menu().isChecked(IDM_MANUAL));
  EXPECT_FALSE(menu().isChecked(IDM_CLOCK));
  EXPECT_GE(redraws(), 4);
  const QPoint now = widgetPel(view(), w, h, 5.5f, 10.0f);
  EXPECT_LE((now - release).manhattanLength(), 2) << now.x() << "," << now.y();
  // A click that does not move is no drag.
  const float ra = view().centreRaHours.load();
  sendMouse(chart, QEvent::MouseButtonPress, release, Qt::LeftButton, Qt::LeftButton);
  sendMouse(chart, QEvent::MouseMove, release + QPoint(1, 1), Qt::NoButton, Qt::LeftButton);
  sendMouse(chart, QEvent::MouseButtonRelease, release + QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(view().centreRaHours.load(), ra);
}

TEST_F(MenuCommands, TheWheelZoomsAboutThePointer) {
  ChartWindow* chart = frame().chart();
  const int w = chart->width(), h = chart->height();
  view().mode = chart::kModeManual;
  view().centreRaHours = 5.5f;
  view().centreDecDegrees = 0.0f;
  view().zoomDegrees = 100.0f;
  // A sky point well off the middle, and the pel it stands on.
  const float ra = 5.0f, dec = 8.0f;
  const QPoint at = widgetPel(view(), w, h, ra, dec);
  ASSERT_GT(at.x(), w / 2 + 20);
  for (const int notches : {1, 2, -3}) {
    QWheelEvent wheel(QPointF(at), QPointF(chart->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(chart, &wheel);
    const QPoint now = widgetPel(view(), w, h, ra, dec);
    EXPECT_LE((now - at).manhattanLength(), 3) << notches << ": " << now.x() << "," << now.y();
  }
  EXPECT_NEAR(view().zoomDegrees.load(), 100.0f * std::pow(0.9f, 0.0f), 1e-3);  // in 1 + 2, out 3
  EXPECT_TRUE(profile_.has("Zoom=hex:64000000")) << profile_.text();
}

TEST_F(MenuCommands, ThePointerAtRestNamesTheObjectUnderIt) {
  chart::Catalogue& cat = chart::catalogue();
  chart::allocateCatalogue(cat, 4);
  chart::CatalogObject& o = cat.objects[0];
  std::snprintf(o.name, sizeof o.name, "%-18s", "Alp Ori");
  std::snprintf(o.commonName, sizeof o.commonName, "Betelgeuse");
  std::snprintf(o.constellation, sizeof o.constellation, "Ori");
  o.magnitude = 0.5f;
  o.displayType = '0';
  cat.objectCount = 1;
  ChartWindow* chart = frame().chart();
  const int h = chart->height();
  IdentifyHooks saved = identifyHooks();
  identifyHooks().displayList = [] { return std::vector<DrawnObject>{{200, 300, 0}}; };
  // Five pels beside the star: named; far from it, nothing.
  sendMouse(chart, QEvent::MouseMove, QPoint(204, h - 1 - 303), Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
  EXPECT_EQ(QToolTip::text(), "Betelgeuse (Alp Ori)\nStar\nMagnitude 0.5\nConstellation Ori");
  sendMouse(chart, QEvent::MouseMove, QPoint(400, 100), Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
  identifyHooks() = saved;
}

TEST_F(MenuCommands, AFailedProfileWriteIsReportedAndTheProgramGoesOn) {
  // The profile is saved by writing a new file beside it; a folder in that file's place makes
  // every save fail (as a full disk would), whoever runs the test.
  const std::string before = profile_.text();
  std::filesystem::create_directory(profile_.path() + ".new");
  ::testing::internal::CaptureStdout();
  frame().command(IDM_ZOOM_IN);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Unable to write Zoom parameter\n");
  EXPECT_FLOAT_EQ(view().zoomDegrees.load(), 90.0f);  // memory is changed all the same
  EXPECT_EQ(profile_.text(), before);                 // and the file is whole
  EXPECT_EQ(redraws(), 1);
  // The program goes on: the next command works as ever.
  frame().command(IDM_FLIP_VERTICAL);
  EXPECT_EQ(view().flipVertical.load(), 1);
}

TEST_F(MenuCommands, FlipsToggleWithTheirCheckMarksAndAreNotSaved) {
  const std::string before = profile_.text();
  struct {
    int id;
    std::atomic<std::int32_t>& flip;
  } cases[] = {{IDM_FLIP_HORIZONTAL, view().flipHorizontal}, {IDM_FLIP_VERTICAL, view().flipVertical}};
  for (auto& c : cases) {
    menu().action(c.id)->trigger();
    EXPECT_EQ(c.flip.load(), 1) << c.id;
    EXPECT_TRUE(menu().isChecked(c.id)) << c.id;
    menu().action(c.id)->trigger();
    EXPECT_EQ(c.flip.load(), 0) << c.id;
    EXPECT_FALSE(menu().isChecked(c.id)) << c.id;
  }
  EXPECT_EQ(redraws(), 4);
  EXPECT_EQ(profile_.text(), before);
}

TEST_F(MenuCommands, ModesAndTheirCheckMarks) {
  Ticks ticks;
  auto checked = [&] {
    return std::vector<bool>{menu().isChecked(IDM_MANUAL), menu().isChecked(IDM_CLOCK),
                             menu().isChecked(IDM_TELESCOPE_MODE)};
  };
  view().telescopeRaHours = 5.5f;
  view().telescopeDecDegrees = -22.5f;
  view().centreRaHours = 1.0f;
  view().centreDecDegrees = 10.0f;

  // Manual from Telescope takes the telescope's position.
  view().mode = chart::kModeTelescope;
  frame().command(IDM_MANUAL);
  EXPECT_EQ(view().mode.load(), chart::kModeManual);
  EXPECT_FLOAT_EQ(view().centreRaHours.load(), 5.5f);
  EXPECT_FLOAT_EQ(view().centreDecDegrees.load(), -22.5f);
  EXPECT_EQ(checked(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(redraws(), 1);

  // Clock from Manual: after the next tick, one chart.
  frame().command(IDM_CLOCK);
  EXPECT_EQ(view().mode.load(), chart::kModeClocking);
  EXPECT_EQ(checked(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(redraws(), 1);

  // Sidereal: the centre locked to the sidereal time from the next tick; Clock is checked.
  view().centreRaHours = 7.0f;
  view().previousSiderealHours = 3.0f;
  frame().command(IDM_SIDEREAL);
  EXPECT_EQ(view().mode.load(), chart::kModeClocking);
  EXPECT_FLOAT_EQ(view().centreRaHours.load(), 0.0f);  // no clock thread turns it here
  EXPECT_FLOAT_EQ(view().previousSiderealHours.load(), 0.0f);
  EXPECT_EQ(checked(), (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(menu().isChecked(IDM_SIDEREAL));
  EXPECT_EQ(redraws(), 1);

  // Telescope without a telescope: the item is off and the command does nothing.
  EXPECT_FALSE(menu().isEnabled(IDM_TELESCOPE_MODE));
  frame().command(IDM_TELESCOPE_MODE);
  EXPECT_EQ(view().mode.load(), chart::kModeClocking);
  EXPECT_EQ(redraws(), 0);
}

TEST_F(MenuCommands, ClockInClockModeNeitherWaitsNorRedraws) {
  // No clock ticks: a wait would last five seconds.
  semaphores().timer.post();
  const auto start = std::chrono::steady_clock::now();
  frame().command(IDM_CLOCK);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(semaphores().timer.isPosted());  // not even reset
  EXPECT_EQ(redraws(), 0);
  EXPECT_EQ(view().mode.load(), chart::kModeClocking);
}

TEST_F(MenuCommands, TableMaintenanceAsksFirstAndKeepsTheTablesFree) {
  QueueTap database(workerQueues().database);
  const struct {
    int id;
    const char* text;
  } cases[] = {
      {IDM_PURGE_VYRDATA, "You are about to remove the deleted objects from the database for good.\nAre you sure?"},
      {IDM_PURGE_VYRLOGF, "You are about to remove the deleted observations from the log for good.\nAre you sure?"},
      {IDM_REINDEX_VYRDATA, "You are about to rebuild the index of the objects.\nAre you sure?"},
      {IDM_REINDEX_VYRLOGF, "You are about to rebuild the index of the observations.\nAre you sure?"},
  };
  for (const auto& c : cases) {
    {
      // No: nothing is asked of the database thread and the tables are free again, so later
      // purges, reindexes and queries go ahead.
      BoxRecorder no(BoxAnswer::No);
      EXPECT_TRUE(frame().command(c.id));
      ASSERT_EQ(no.boxes().size(), 1u);
      EXPECT_EQ(no.boxes()[0].kind, BoxKind::Warning);
      EXPECT_EQ(no.boxes()[0].text, c.text);
      EXPECT_FALSE(db::busyMarks().isSet(db::kDatabaseBusy));
      EXPECT_TRUE(database.taken().empty());
    }
    // Yes: the request goes to the database thread, which clears the busy mark when done;
    // meanwhile another maintenance command is ignored without a question.
    BoxRecorder yes(BoxAnswer::Yes);
    EXPECT_TRUE(frame().command(c.id));
    EXPECT_TRUE(db::busyMarks().isSet(db::kDatabaseBusy));
    EXPECT_EQ(database.taken(), std::vector<int>{c.id});
    EXPECT_FALSE(frame().command(IDM_REINDEX_VYRDATA));
    EXPECT_EQ(yes.boxes().size(), 1u);
    EXPECT_TRUE(database.taken().empty());
    db::busyMarks().clear(db::kDatabaseBusy);
  }
}

TEST_F(MenuCommands, MaintenanceWithoutADatabaseThreadLeavesTheTablesFree) {
  BoxRecorder yes(BoxAnswer::Yes);
  frame().command(IDM_PURGE_VYRDATA);  // no queue published: the request is lost
  EXPECT_FALSE(db::busyMarks().isSet(db::kDatabaseBusy));
}

TEST_F(MenuCommands, TelescopeItemsBeforeConnectDoNothing) {
  BoxRecorder boxes;
  for (int id : {IDM_TELESCOPE_MODE, IDM_BEGIN, IDM_ALIGN, IDM_SLEW, IDM_END, IDM_DISCONNECT}) {
    EXPECT_FALSE(menu().isEnabled(id)) << id;
    frame().command(id);
  }
  // Only Slew says why it does nothing.
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{kNoTelescopeToSlew});
  EXPECT_TRUE(menu().isEnabled(IDM_TELESCOPE_SETUP));
  EXPECT_EQ(view().mode.load(), chart::kModeClocking);
  EXPECT_EQ(redraws(), 0);
  EXPECT_TRUE(menu().isEnabled(IDM_CONNECT));
}

TEST_F(MenuCommands, DisconnectLeavesManualModeAndEndsTelescopeModeInClockMode) {
  Ticks ticks;
  installTelescopeLink(frame());
  scope::testing::Simulator sim({"--start", "12.25", "45"});
  {
    // Under the critical section, as the settings' own writers store: the workers take
    // their snapshots of the settings under it.
    CriticalSection guard;
    settings::programSettings().site.telescopePort = sim.devicePath();
  }
  ASSERT_FALSE(settings::programSettings().site.telescopePort.empty());
  auto connected = [&] { return QTest::qWaitFor([&] { return menu().isEnabled(IDM_DISCONNECT); }, 10000); };
  auto disconnected = [&] {
    return QTest::qWaitFor([&] { return !telescopeRunning() && menu().isEnabled(IDM_CONNECT); }, 10000);
  };

  // Connected, the chart follows the telescope; Manual from the menu.
  frame().command(IDM_CONNECT);
  ASSERT_TRUE(connected());
  ASSERT_TRUE(QTest::qWaitFor([&] { return view().telescopeDecDegrees.load() == 45.0f; }, 10000));
  EXPECT_EQ(view().mode.load(), chart::kModeTelescope);
  EXPECT_TRUE(menu().isChecked(IDM_TELESCOPE_MODE));
  frame().command(IDM_MANUAL);
  view().centreRaHours = 3.0f;
  view().centreDecDegrees = -10.0f;

  // Disconnect in Manual mode: the thread ends, the mode and the chart stay.
  plot_.taken();
  frame().command(IDM_DISCONNECT);
  ASSERT_TRUE(disconnected());
  EXPECT_EQ(view().mode.load(), chart::kModeManual);
  EXPECT_FLOAT_EQ(view().centreRaHours.load(), 3.0f);
  EXPECT_FLOAT_EQ(view().centreDecDegrees.load(), -10.0f);
  EXPECT_TRUE(menu().isChecked(IDM_MANUAL));
  EXPECT_EQ(redraws(), 0);

  // Connect again, Telescope mode from the menu, Disconnect: Clock mode at the telescope.
  scope::testing::Simulator again({"--start", "12.25", "45"});
  {
    // Under the critical section, as the settings' own writers store: the workers take
    // their snapshots of the settings under it.
    CriticalSection guard;
    settings::programSettings().site.telescopePort = again.devicePath();
  }
  frame().command(IDM_CONNECT);
  ASSERT_TRUE(connected());
  frame().command(IDM_MANUAL);
  frame().command(IDM_TELESCOPE_MODE);
  EXPECT_EQ(view().mode.load(), chart::kModeTelescope);
  EXPECT_TRUE(menu().isChecked(IDM_TELESCOPE_MODE));
  ASSERT_TRUE(QTest::qWaitFor([&] { return view().telescopeDecDegrees.load() == 45.0f; }, 10000));
  frame().command(IDM_DISCONNECT);
  ASSERT_TRUE(disconnected());
  EXPECT_EQ(view().mode.load(), chart::kModeClocking);
  EXPECT_FLOAT_EQ(view().centreRaHours.load(), 12.25f);
  EXPECT_FLOAT_EQ(view().centreDecDegrees.load(), 45.0f);
  EXPECT_TRUE(menu().isChecked(IDM_CLOCK));
}

TEST_F(MenuCommands, DialogsOpenAtTheirPlacesAFreshOneEachTime) {
  const struct {
    int command, dialog, offset;
    const char* title;
  } cases[] = {
      {IDM_LOAD_FILTER, IDD_FILTER, 0, "Load Filter"},
      {IDM_BUFFERS, IDD_BUFFERS, 0, "Vyrlume Setup Buffers"},
      {IDM_LOCATION, IDD_LOCATION, 0, "Vyrlume Setup Location"},
      {IDM_ZOOM_SET, IDD_ZOOM, 40, "Zoom Parameter"},
      {IDM_LINES, IDD_LINES, 40, "Lines Selection"},
      {IDM_NAMES, IDD_NAMES, 40, "Names Selection"},
      {IDM_DISPLAY_FILTER, IDD_FILTER, 40, "Display Filter"},
      {IDM_QUERY_FILTER, IDD_FILTER, 95, "Query Filter"},
      {IDM_FILENAMES, IDD_FILENAMES, 95, "Vyrlume Filenames"},
  };
  const QPoint client = frame().chart()->mapToGlobal(QPoint(0, 0));
  for (const auto& c : cases) {
    menu().action(c.command)->trigger();
    menu().action(c.command)->trigger();
    const std::vector<QWidget*> open = fixture::openWindows(c.dialog);
    ASSERT_EQ(open.size(), 2u) << c.command;
    EXPECT_NE(open[0], open[1]);
    for (QWidget* d : open) {
      EXPECT_EQ(d->windowTitle().toStdString(), c.title);
      EXPECT_EQ(d->frameGeometry().topLeft(), client + QPoint(c.offset, 0)) << c.command;
      EXPECT_EQ(d->parentWidget(), frame().chart());
      d->close();
    }
    fixture::settle();
    EXPECT_TRUE(fixture::openWindows(c.dialog).empty()) << c.command;
  }
}

TEST_F(MenuCommands, ADialogThatCannotBeMadeIsReported) {
  const struct {
    int command;
    const char* text;
  } cases[] = {
      {IDM_LOAD_FILTER, "Could not start Load Filter Dialog."},
      {IDM_BUFFERS, "Could not start Buffers Dialog."},
      {IDM_LOCATION, "Could not start Location Dialog."},
      {IDM_ZOOM_SET, "Could not start Zoom Dialog."},
      {IDM_LINES, "Could not start Lines Dialog."},
      {IDM_NAMES, "Could not start Names Dialog."},
      {IDM_DISPLAY_FILTER, "Could not start Display Filter Dialog."},
      {IDM_QUERY_FILTER, "Could not start Query Filter Dialog."},
      {IDM_FILENAMES, "Could not start Filename Dialog."},
  };
  for (const auto& c : cases) {
    DialogFactory kept = dialogFactory(c.command);
    dialogFactory(c.command) = [](MainFrame&) -> QDialog* { throw std::bad_alloc(); };
    BoxRecorder boxes;
    frame().command(c.command);
    dialogFactory(c.command) = [](MainFrame&) -> QDialog* { return nullptr; };
    frame().command(c.command);
    dialogFactory(c.command) = kept;
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{c.text, c.text}));
    EXPECT_EQ(boxes.boxes()[0].title, "Error!");
  }
}

TEST_F(MenuCommands, F10AndALoneAltOpenTheMenuBar) {
  auto opened = [] {
    QWidget* popup = QApplication::activePopupWidget();
    const bool setup = popup && popup->objectName() == QString::number(IDM_SETUP);
    if (popup) popup->close();
    return setup;
  };
  QTest::keyClick(frame().chart(), Qt::Key_F10);
  EXPECT_TRUE(opened());

  QTest::keyPress(frame().chart(), Qt::Key_Alt);
  QTest::keyRelease(frame().chart(), Qt::Key_Alt, Qt::AltModifier);
  EXPECT_TRUE(opened());

  // Alt with another key is no lone Alt: Alt+V opens View, its release nothing more.
  QTest::keyPress(frame().chart(), Qt::Key_Alt);
  QTest::keyClick(frame().chart(), Qt::Key_V, Qt::AltModifier);
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->objectName(), QString::number(IDM_VIEW));
  popup->close();
  QTest::keyRelease(frame().chart(), Qt::Key_Alt, Qt::AltModifier);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

}  // namespace
}  // namespace vyr::app
