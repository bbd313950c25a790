// The real start-up sequence and main window, headless: a temporary program directory and
// profile, modal boxes answered by a poller, Exit chosen from the menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "app/window/mainwindow.h"
#include "app/start/programthreads.h"
#include "settings/settings.h"
#include "app/start/startup.h"
#include "chart/viewstate.h"
#include "db/xbase/xbase.h"
#include "platform/gui/helpwindow.h"
#include "platform/semaphores.h"
#include "db/recordedits.h"
#include "programrun.h"
#include "resources/resourceids.h"
#include "support/tempdir.h"

namespace vyr::app {
namespace {

namespace fs = std::filesystem;

// Runs the real program in this process, in a scratch folder filled for one test, and checks the
// RunResult that comes back: exit status, output, answered boxes, window state and shutdown steps.
// runProgram is the path into it: it fills the folder, lets a test damage it, then hands it to
// runProgramIn, whose timers answer boxes and choose Exit. Checks on the live window go in as a
// callback, because the window is gone once the run returns. Two tests spawn processes instead,
// for parallel starts and for a start with no display. kProfile is the good profile that the tests
// cut down or extend.
const char* const kProfile =
    "[Vyrlume]\nMinMaxFrame=hex:00100000\nSetup=N\nLat=+30:16:00\nLon=+097:44:00\nTZ=CST+06CDT\n"
    "Com=COM1\nZoom=hex:64000000\nObjects=hex:60ea0000\n";

using DirectoryChange = std::function<void(const fs::path&)>;

// leaveOut names one shipped data file the program directory is to lack; change may alter the
// program directory before the start.
RunResult runProgram(const std::string& profile, const std::string& leaveOut = "", WindowCheck check = {},
                     DirectoryChange change = {}, bool tablesFirst = true) {
  const support::TempDir scratch("vyr-gui-startup");
  fillProgramFolder(scratch.path().string(), profile, leaveOut);
  if (change) change(scratch.path());
  return runProgramIn(scratch.path().string(), check, {}, tablesFirst);
}

// kProfile less the line of one key. Appending a new line to the result replaces a value without
// leaving the key in the profile twice: without("Setup") + "Setup=Y\n" holds a single Setup line.
std::string without(const std::string& key) {
  std::string out, text = kProfile;
  for (std::size_t pos = 0; pos < text.size();) {
    // Relies on the text ending in a line feed. With none left, end would be npos, end + 1 would
    // wrap to 0 and the loop would start over.
    const std::size_t end = text.find('\n', pos);
    const std::string line = text.substr(pos, end - pos + 1);
    // The search is anchored at position 0 and includes the equals sign, so the key must be the
    // whole name at the start of the line.
    if (line.rfind(key + "=", 0) != 0) out += line;
    pos = end + 1;
  }
  return out;
}

// Looks at top-level widgets after a run has returned, to show that the program left no window or
// dialog open in the shared QApplication.
bool anyWindowVisible() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) return true;
  }
  return false;
}

// Standard output keeps its lines; a desktop user, who sees none of them, gets the reason in
// the error box before the program ends.
TEST(Startup, MissingProfileEndsWithItsBoxAndNoMainWindow) {
  const RunResult run = runProgram("");
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.boxes.size(), 1);
  const std::string message = run.boxes[0].toStdString();
  EXPECT_EQ(run.out, "\nBeg Vyrlume\n" + message + "\nInitialization Error\n");
  // Where it was looked for, why it failed, and where one comes from.
  EXPECT_EQ(message.rfind("Unable to open file VYRLUME.INI: /", 0), 0u) << message;
  EXPECT_NE(message.find("/VYRLUME.INI: no such file. Start Vyrlume with ./run, which provides one, or copy the "
                         "shipped data/VYRLUME.INI into /"),
            std::string::npos)
      << message;
  EXPECT_FALSE(run.splashSeen);
  EXPECT_FALSE(run.windowShown);
  EXPECT_FALSE(anyWindowVisible());
}

TEST(Startup, EachMissingMandatoryKeyEndsWithItsMessageAndBox) {
  // One complete start for each key, with the other lines intact, so the message can come only
  // from the key removed. MinMaxFrame is not in the list of mandatory keys.
  for (const char* key : {"Setup", "Lat", "Lon", "TZ", "Com", "Zoom", "Objects"}) {
    const RunResult run = runProgram(without(key));
    const std::string message = "Unable to read " + std::string(key) + " parameter";
    EXPECT_EQ(run.status, 1) << key;
    EXPECT_EQ(run.out, "\nBeg Vyrlume\n" + message + "\nInitialization Error\n");
    EXPECT_FALSE(run.windowShown) << key;
    EXPECT_EQ(run.boxes, QStringList{QString::fromStdString(message)}) << key;
  }
}

TEST(Startup, LaterRunShowsWindowAndExitStopsThreadsInOrder) {
  const RunResult run = runProgram(kProfile, "", [](MainFrame& frame) {
    // Initial check and enable states.
    MainMenu& menu = frame.menu();
    EXPECT_TRUE(menu.isChecked(res::IDM_CLOCK));
    EXPECT_FALSE(menu.isChecked(res::IDM_MANUAL));
    EXPECT_TRUE(menu.isChecked(res::IDM_LINES));
    EXPECT_TRUE(menu.isChecked(res::IDM_NAMES));
    EXPECT_FALSE(menu.isChecked(res::IDM_FLIP_HORIZONTAL));
    EXPECT_FALSE(menu.isEnabled(res::IDM_TELESCOPE_MODE));
    EXPECT_TRUE(menu.isEnabled(res::IDM_TELESCOPE_SETUP));
    EXPECT_TRUE(menu.isEnabled(res::IDM_CONNECT));
    EXPECT_EQ(menu.action(res::IDM_EXIT)->text(), "E&xit\tF3");
    EXPECT_EQ(menu.action(res::IDM_ZOOM_OUT)->text(), "Zoom &Out\tPGUP");
    EXPECT_EQ(menu.action(res::IDM_PURGE_VYRDATA)->text(), "Vyr&Data");
    EXPECT_EQ(frame.chart()->objectName(), "CLASS_MAIN");
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.splashSeen);
  EXPECT_TRUE(run.windowShown);
  EXPECT_TRUE(run.boxes.isEmpty()) << run.boxes.join("|").toStdString();
  EXPECT_EQ(run.title, "Vyrlume v1.4");
  EXPECT_EQ(run.size, QSize(640, 480));
  EXPECT_EQ(run.out.rfind("\nBeg Vyrlume\n", 0), 0u) << run.out;
  ASSERT_GE(run.out.size(), 12u);
  EXPECT_EQ(run.out.substr(run.out.size() - 12), "End Vyrlume\n");
  EXPECT_EQ(run.steps, (std::vector<std::string>{"post database", "post plot", "post clock", "join database",
                                                 "join plot", "join clock"}));
  EXPECT_FALSE(anyWindowVisible());
}

TEST(Startup, ConnectedTelescopeIsStoppedFirst) {
  // Starting the thread from the callback puts it in place before Exit. Its post and its join then
  // each come ahead of those of the other three workers.
  const RunResult run = runProgram(kProfile, "", [](MainFrame&) { startTelescopeThread(); });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.steps, (std::vector<std::string>{"post telescope", "post database", "post plot", "post clock",
                                                 "join telescope", "join database", "join plot", "join clock"}));
}

TEST(Startup, FirstRunWaitsForOkThenShowsTheNotice) {
  // Setup=Y makes this a first run, where the splash stays until the answerer clicks Ok. The
  // kProfile runs have Setup=N and a splash that closes itself.
  std::string profile = without("Setup") + "Setup=Y\n";
  const RunResult run = runProgram(profile);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.splashSeen);
  // Stops the test unless there is exactly one box, since boxes[0] on the next line needs an
  // element.
  ASSERT_EQ(run.boxes.size(), 1);
  EXPECT_EQ(run.boxes[0].toStdString(), kFirstRunText);
  EXPECT_TRUE(run.windowShown);
}

// The start names the missing help file; the first ask for help says so once more (the start's
// box may have gone unseen), later ones do nothing.
// Ok pressed while the catalogue still loads keeps the splash until the load ends; the
// loader's end then closes it without a further press.
TEST(Startup, OkBeforeTheLoadEndsKeepsTheSplashUntilTheLoadEnds) {
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  const ThreadBody kept = threadBodies().catalogLoader;
  threadBodies().catalogLoader = [kept, opened] {
    opened.wait();
    kept();
  };
  bool shownAfterOk = false;
  QTimer watch;
  watch.setInterval(20);
  int ticks = 0;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    const bool splash = modal && modal->objectName() == QString::number(res::IDD_PRODUCT_INFO);
    // The answerer of the run presses Ok every 20 ms; a few rounds later the splash is there still.
    if (++ticks == 15) {
      shownAfterOk = splash;
      gate.set_value();
    }
  });
  watch.start();
  const RunResult run = runProgram(without("Setup") + "Setup=Y\n");
  watch.stop();
  threadBodies().catalogLoader = kept;
  if (ticks < 15) gate.set_value();
  EXPECT_TRUE(shownAfterOk);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.windowShown);
}

TEST(Startup, MissingHelpIsReportedAtTheStartAndAtTheFirstAskAndStartGoesOn) {
  const RunResult run = runProgram(kProfile, "Vyrlume.Hlp", [](MainFrame& frame) {
    frame.command(res::IDM_HELP_CONTENTS);
    QTest::keyClick(frame.chart(), Qt::Key_F1);
    frame.command(res::IDM_HELP_INDEX);
  });
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.boxes.size(), 2) << run.boxes.join("|").toStdString();
  EXPECT_TRUE(run.boxes[0].startsWith("Unable to load Vyrlume.Hlp: /")) << run.boxes[0].toStdString();
  EXPECT_TRUE(run.boxes[0].endsWith("/Vyrlume.Hlp: no such file.")) << run.boxes[0].toStdString();
  EXPECT_TRUE(run.boxes[1].startsWith("No help is available: Vyrlume.Hlp could not be read (/"))
      << run.boxes[1].toStdString();
}

// A missing object table or vyrlume.ndx ends the start with status 1 and a box that names
// the file by its full path, the reason and where a good one comes from.
TEST(Startup, MissingCatalogueFilesEndWithStatusOneAndABoxNamingThePath) {
  const struct {
    const char* leaveOut;
    const char* box;  // up to the folder
    const char* after;
  } cases[] = {
      {"vyrlume.ndx", "Unable to open file vyrlume.ndx: /", "/vyrlume.ndx: no such file. ./run provides the shipped one."},
      {"VyrData.dbf", "Unable to open the object table /",
       "/VyrData.dbf: no such file. ./run provides the shipped one; another table is named by VyrData= in "
       "VYRLUME.INI."},
  };
  for (const auto& c : cases) {
    const RunResult run = runProgram(kProfile, c.leaveOut);
    EXPECT_EQ(run.status, 1) << c.leaveOut;
    EXPECT_FALSE(run.windowShown) << c.leaveOut;
    ASSERT_EQ(run.boxes.size(), 1) << c.leaveOut;
    const std::string box = run.boxes[0].toStdString();
    EXPECT_EQ(box.rfind(c.box, 0), 0u) << box;
    EXPECT_TRUE(box.ends_with(c.after)) << box;
    EXPECT_TRUE(run.out.ends_with("End Vyrlume\n")) << run.out;
  }
}

TEST(Startup, ObjectTableCutShortIsShownInABoxAndTheProgramGoesOn) {
  const RunResult run = runProgram(kProfile, "", {}, [](const fs::path& dir) {
    const fs::path table = dir / "VyrData.dbf";
    fs::resize_file(table, fs::file_size(table) / 2);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.windowShown);
  // The index still holds the records cut off: it is offered for a reindex as well.
  ASSERT_EQ(run.boxes.size(), 2) << run.boxes.join("|").toStdString();
  EXPECT_TRUE(run.boxes[1].startsWith("VyrData.mdx does not match")) << run.boxes[1].toStdString();
  EXPECT_TRUE(run.boxes[0].contains("/VyrData.dbf is damaged: ")) << run.boxes[0].toStdString();
  // The tool by its full path, beside the program, so that the command runs as shown.
  EXPECT_TRUE(run.boxes[0].contains("Run \"" VYR_BINARY_DIR "/bin/vyrlume-db verify ")) << run.boxes[0].toStdString();
  EXPECT_NE(run.out.find("records, the file holds"), std::string::npos) << run.out;
}

// The shipped index beside a table that was changed after it (a record added without it):
// the index opens but misses the new record, so the start treats it as missing and offers
// the reindex.
TEST(Startup, AnIndexThatDoesNotMatchItsTableIsTreatedAsMissing) {
  const RunResult run = runProgram(kProfile, "", {}, [](const fs::path& dir) {
    xbase::Context ctx;
    xbase::code4init(ctx);
    std::unique_ptr<xbase::Table> table = xbase::d4open(ctx, (dir / "VyrData.dbf").string());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(xbase::d4append_start(*table), 0);
    xbase::f4assign(*xbase::d4field(*table, "DNAME1"), "ZZ NEW OBJECT");
    ASSERT_EQ(xbase::d4append(*table), 0);
    ASSERT_EQ(xbase::d4close(table), 0);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.windowShown);
  ASSERT_EQ(run.boxes.size(), 1) << run.boxes.join("|").toStdString();
  EXPECT_TRUE(run.boxes[0].startsWith("VyrData.mdx does not match VyrData.dbf")) << run.boxes[0].toStdString();
  EXPECT_TRUE(run.boxes[0].contains("Reindex Data Files/VyrData")) << run.boxes[0].toStdString();
}

// One start and Exit, timed. The start's only waits are the catalogue's load and the
// workers' hand-shakes; a hand-shake that lost its post shows as a semaphore time-out.
TEST(Startup, OneStartWaitsOutNoSemaphoreTimeOut) {
  const auto begin = std::chrono::steady_clock::now();
  // Exit as soon as the window is there: the tables' opening is no hand-shake of the start.
  const RunResult run = runProgram(kProfile, "", {}, {}, false);
  const auto took = std::chrono::steady_clock::now() - begin;
  EXPECT_EQ(run.status, 0);
  EXPECT_LT(took, kSemaphoreWait) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

// The same start in many processes at once: on a busy machine the workers start in any order,
// and none of the starts may wait for a post that came before its waiter was ready.
TEST(Startup, ParallelStartsWaitOutNoSemaphoreTimeOut) {
  // Enough to keep every core busy, not so many that a small machine runs out of time.
  const int kProcesses = std::clamp(2 * static_cast<int>(std::thread::hardware_concurrency()), 4, 8);
  // Each child writes a log of its own, so output from starts running together is not mixed.
  const support::TempDir logs("vyr-gui-parallel");
  std::vector<pid_t> children;
  for (int i = 0; i < kProcesses; ++i) {
    const std::string log = logs.file("child" + std::to_string(i));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added: standard output must already be the log when
    // standard error is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The children run this same test binary. These strings are not const because the argument
    // array needs char pointers, and they must live until posix_spawn returns.
    std::string self = fs::read_symlink("/proc/self/exe").string();
    // Selects only the single timed start. Without the filter a child would run this test as well
    // and spawn children of its own.
    std::string filter = "--gtest_filter=Startup.OneStartWaitsOutNoSemaphoreTimeOut";
    std::string repeat = "--gtest_repeat=3";
    char* args[] = {self.data(), filter.data(), repeat.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, args, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    children.push_back(pid);
  }
  // Waits in starting order, whichever child ends first. A log is read only after its writer has
  // ended, so it is complete.
  for (int i = 0; i < kProcesses; ++i) {
    int status = 0;
    ASSERT_EQ(waitpid(children[static_cast<std::size_t>(i)], &status, 0), children[static_cast<std::size_t>(i)]);
    std::ifstream in(logs.file("child" + std::to_string(i)));
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The exit status has a meaning only after a normal exit, so a child ended by a signal fails
    // on the first half.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process " << i << ":\n" << log;
  }
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The program itself, started where no window system can be reached: no abort, one line on
// standard error, status 1. Without a profile the start ends before it needs one, as ever.
TEST(Startup, WithoutADisplayTheProgramSaysSoInOneLineAndEndsWithStatusOne) {
  const struct {
    const char* display;  // null: not set
    bool withProfile;
    const char* out;
    bool errorLine;
  } cases[] = {
      {":99999", true, "\nBeg Vyrlume\nEnd Vyrlume\n", true},
      {nullptr, true, "\nBeg Vyrlume\nEnd Vyrlume\n", true},
      {":99999", false, "\nBeg Vyrlume\nUnable to open file VYRLUME.INI: ", false},
  };
  const std::string program = std::string(VYR_BINARY_DIR) + "/bin/vyrlume";
  for (const auto& c : cases) {
    const support::TempDir dir("vyr-no-display");
    if (c.withProfile) std::ofstream(dir / "VYRLUME.INI", std::ios::binary) << kProfile;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      for (const char* drop : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="})
        if (entry.rfind(drop, 0) == 0) goto skip;
      env.push_back(entry);
    skip:;
    }
    if (c.display) env.push_back(std::string("DISPLAY=") + c.display);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, dir.file("out").c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, dir.file("err").c_str(), O_WRONLY | O_CREAT, 0644);
    std::string argv0 = program;
    char* args[] = {argv0.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, args, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string err = fileText(dir.file("err"));
    const std::string label = std::string(c.display ? c.display : "(unset)") + (c.withProfile ? "" : " no profile");
    ASSERT_TRUE(WIFEXITED(status)) << label << ": ended by signal " << WTERMSIG(status) << "\n" << err;
    EXPECT_EQ(WEXITSTATUS(status), 1) << label;
    const std::string out = fileText(dir.file("out"));
    if (c.withProfile) {
      EXPECT_EQ(out, c.out) << label;
    } else {  // the profile's message names the folder of the run
      EXPECT_EQ(out.rfind(c.out, 0), 0u) << label << ": " << out;
      EXPECT_TRUE(out.ends_with("\nInitialization Error\n")) << label << ": " << out;
    }
    if (c.errorLine) {
      EXPECT_EQ(err.rfind("vyrlume: cannot open a window", 0), 0u) << label << ": " << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << label << ": " << err;
      EXPECT_NE(err.find(c.display ? "DISPLAY=\":99999\"" : "DISPLAY not set"), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "") << label;
    }
  }
}

// Runs a command; its exit status, and its standard output in `out` when given.
int runCommand(const std::string& command, std::string* out = nullptr) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    if (out) out->append(buf, n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// While the program runs with its tables open, other programs read the same tables: a chart
// drawn from them, an export of the objects; an Add made in the program shows in the next
// export.
TEST(Startup, OtherProgramsReadTheTablesWhileTheProgramRuns) {
  const support::TempDir scratch("vyr-gui-beside");
  const std::string folder = scratch.path().string();
  fillProgramFolder(folder, kProfile);
  const std::string bin = std::string(VYR_BINARY_DIR) + "/bin/";
  const std::string exportObjects = bin + "vyrlume-db export " + folder + "/VyrData.dbf 2>&1";
  int chart = -1, exportBefore = -1, exportAfter = -1;
  std::string chartOut, before, after;
  bool added = false;
  const RunResult run = runProgramIn(folder, [&](MainFrame&) {
    chart = runCommand(bin + "vyrlume-chart --out " + folder + "/beside.png --program-dir " + folder + " --profile " +
                           folder + "/VYRLUME.INI 2>&1",
                       &chartOut);
    exportBefore = runCommand(exportObjects, &before);
    db::ObjectFields fields{};
    std::strcpy(fields.DNAME1, "Beside Test 1");
    std::strcpy(fields.DDSPLY, "G");
    std::strcpy(fields.DTYPE, "GALXY");
    std::strcpy(fields.DCON, "UMA");
    std::strcpy(fields.DRA, "11:00:00.0");
    std::strcpy(fields.DDEC, "+50:00:00");
    std::strcpy(fields.DMAG1, "12.0");
    added = db::appendObject(fields).ok();
    exportAfter = runCommand(exportObjects, &after);
  });
  EXPECT_TRUE(run.windowShown);
  EXPECT_EQ(chart, 0) << chartOut;
  EXPECT_TRUE(fs::exists(folder + "/beside.png"));
  EXPECT_EQ(exportBefore, 0) << before.substr(0, 300);
  EXPECT_GT(std::count(before.begin(), before.end(), '\n'), 50000);
  EXPECT_EQ(before.find("Beside Test 1"), std::string::npos);
  EXPECT_TRUE(added);
  EXPECT_EQ(exportAfter, 0) << after.substr(0, 300);
  EXPECT_NE(after.find("Beside Test 1"), std::string::npos);
}

TEST(Startup, StoredMaximizeStartsMaximized) {
  // The old MinMaxFrame line is dropped before the new one is added, so the result does not depend
  // on which of two equal keys would win.
  const RunResult run = runProgram(without("MinMaxFrame") + "MinMaxFrame=hex:00080000\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.maximized);
}

// The frame's place and size are kept across a restart; a place on no screen, or a damaged
// one, gives the first start's 640 x 480.
TEST(Startup, TheWindowComesBackWhereItWasLeft) {
  const support::TempDir dir("vyr-gui-place");
  fillProgramFolder(dir.path().string(), kProfile);
  const RunResult first = runProgramIn(dir.path().string(), [](MainFrame& frame) {
    frame.setGeometry(150, 120, 900, 650);
    QCoreApplication::processEvents();
  });
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_NE(fileText(dir.file("VYRLUME.INI")).find("\nWindow=150 120 900 650\n"), std::string::npos)
      << fileText(dir.file("VYRLUME.INI"));
  const RunResult second = runProgramIn(dir.path().string());
  EXPECT_EQ(second.size, QSize(900, 650));
  EXPECT_EQ(second.position, QPoint(150, 120));

  for (const char* place : {"Window=40000 40000 800 600", "Window=10 10 0 600", "Window=junk"}) {
    const RunResult run = runProgram(std::string(kProfile) + place + "\n");
    EXPECT_EQ(run.size, QSize(640, 480)) << place;
  }
}

TEST(Startup, DamagedProfilesNeverCrash) {
  std::string garbage;
  // Looks random but is the same on each run. 7919 is odd, so each 256 steps give each byte value
  // once, beginning 13, 252, 235; the 4096 bytes therefore include zeros, line feeds and equals
  // signs.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
  // Status 0 is expected where the good keys come first and damage follows, status 1 where a
  // mandatory key cannot be read. "hex:64" is one byte, while the good Zoom has four.
  const struct {
    std::string profile;
    int status;
  } cases[] = {
      {garbage, 1},
      {std::string(kProfile) + garbage, 0},  // the keys before the damage are read
      {std::string(kProfile) + "Display=hex:0102\nLoadFilter=hex:zz\nQuery=" + std::string(30000, 'q') + "\n", 0},
      {without("Zoom") + "Zoom=hex:64\n", 1},  // a data key of the wrong size
      {std::string(kProfile) + "no equals\n[\n=\n", 0},
  };
  for (const auto& c : cases) {
    const RunResult run = runProgram(c.profile);
    EXPECT_EQ(run.status, c.status);
    // The window must appear in exactly the cases that end with status 0.
    EXPECT_EQ(run.windowShown, c.status == 0);
  }
}

TEST(ChartWindow, KeysMoveTheCentreInManualMode) {
  const RunResult run = runProgram(kProfile, "", [](MainFrame& frame) {
    // This is the program's own shared view state, so values set here are what the chart's key
    // handler works from.
    chart::ViewState& view = chart::viewState();
    view.mode = chart::kModeManual;
    view.centreRaHours = 0.05f;
    view.centreDecDegrees = 89.0f;
    view.zoomDegrees = 30.0f;
    auto press = [&](int key) {
      // sendEvent delivers before it returns, so the centre can be compared straight after a press
      // and the event can live on the stack.
      QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
      QCoreApplication::sendEvent(frame.chart(), &event);
    };
    press(Qt::Key_Right);
    // Right lowers the right ascension: 0.05 - 0.1 gives -0.05, which wraps by 24 hours to 23.95.
    EXPECT_NEAR(view.centreRaHours.load(), 23.95f, 1e-4);
    press(Qt::Key_Up);
    EXPECT_FLOAT_EQ(view.centreDecDegrees.load(), 90.0f);
    // A release must not move the centre, and neither must a key without a function. The one
    // comparison after both covers the two.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.chart(), &release);
    press(Qt::Key_A);  // unlisted
    EXPECT_NEAR(view.centreRaHours.load(), 23.95f, 1e-4);
    // Left would move the centre in Manual mode; in Telescope mode the same key has to leave it
    // alone.
    view.mode = chart::kModeTelescope;
    press(Qt::Key_Left);
    EXPECT_NEAR(view.centreRaHours.load(), 23.95f, 1e-4);
  });
  EXPECT_EQ(run.status, 0);
}

// F1 on a highlighted menu item shows its panel and closes the menu; back on the chart, the
// arrow keys move it again without a click (the menu bar kept the keyboard once).
TEST(ChartWindow, ArrowsMoveTheChartAfterF1OnAMenuItem) {
  const RunResult run = runProgram(kProfile, "", [](MainFrame& frame) {
    chart::ViewState& view = chart::viewState();
    view.mode = chart::kModeManual;
    view.centreRaHours = 6.0f;
    view.centreDecDegrees = 0.0f;
    view.zoomDegrees = 30.0f;
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    frame.chart()->setFocus();
    QTest::keyClick(frame.chart(), Qt::Key_S, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_F1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QWidget* help = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "HelpWindow" && w->isVisible()) help = w;
    ASSERT_NE(help, nullptr);
    help->close();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Right);
    EXPECT_NEAR(view.centreRaHours.load(), 5.9f, 1e-3) << focus->metaObject()->className();
  });
  EXPECT_EQ(run.status, 0);
}

TEST(HelpFile, EveryMenuItemHasItsPanel) {
  auto panels = gui::HelpWindow::load(QString::fromUtf8(VYR_SOURCE_DIR "/data/Vyrlume.Hlp"));
  ASSERT_TRUE(panels.has_value());
  QSet<int> ids;
  for (const auto& p : *panels) ids.insert(p.id);
  EXPECT_TRUE(ids.contains(res::HELP_PANEL_MAIN));
  // Separators are skipped as they have no command to explain. The others are looked up through
  // helpPanelOf, so a new menu item without its panel in the help file fails here with its id.
  for (const MenuEntry& entry : menuTree()) {
    if (entry.kind == MenuKind::Separator) continue;
    EXPECT_TRUE(ids.contains(res::helpPanelOf(entry.id))) << entry.id;
  }
  // A damaged file gives fewer panels, never a crash.
  EXPECT_TRUE(gui::parseHelpPanels("<section id=\"21000\"><h2>x").size() == 1);
  // A section with an empty id yields no panel, while the unclosed one above, which has a number,
  // still yields one.
  EXPECT_TRUE(gui::parseHelpPanels("<section id=>\0\xff<section").isEmpty());
}

}  // namespace
}  // namespace vyr::app
