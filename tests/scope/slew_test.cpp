// The whole program with vyrlume-scope-sim as its telescope, headless: a Slew pressed in the
// selection list of Database/Query only centres the chart while no telescope is connected,
// and once it is connected sends the object's place to the telescope, byte for byte, while
// the chart follows the telescope's reports there and leaves its own centre alone.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <optional>
#include <string>
#include <vector>

#include "app/window/mainwindow.h"
#include "app/window/slewrequest.h"
#include "app/database/selectionlist.h"
#include "chart/viewstate.h"
#include "gui/programrun.h"
#include "programchecks.h"
#include "resources/resourceids.h"
#include "scope/telescopethread.h"
#include "platform/critsec.h"
#include "settings/settings.h"
#include "simulator.h"
#include "support/tempdir.h"

namespace vyr::app::testing {
namespace {

using scope::testing::Simulator;

// The visible dialog with that identifier, or null.
template <typename T = QDialog>
T* shownDialog(MainFrame& frame, int id) {
  for (QDialog* d : frame.findChildren<QDialog*>(QString::number(id))) {
    if (d->isVisible()) return dynamic_cast<T*>(d);
  }
  return nullptr;
}

template <typename T>
T* control(QWidget* in, int id) {
  return in->findChild<T*>(QString::number(id));
}

// The list line's first name.
std::string lineName(QListWidget* box, int row) {
  return box->item(row)->text().mid(static_cast<qsizetype>(db::ListColumns::name1.at), 10).trimmed().toStdString();
}

// Presses Slew with one line of the list selected.
void slewTo(SelectionList* list, int row) {
  auto* box = control<QListWidget>(list, res::IDC_LIST_BOX);
  box->clearSelection();
  box->item(row)->setSelected(true);
  control<QPushButton>(list, res::IDC_LIST_SLEW)->click();
}

TEST(SlewFromTheSelectionList, CentresTheChartAloneUntilTheTelescopeIsConnectedThenSendsThePlace) {
  std::optional<Simulator> sim;

  const auto run = [&](MainFrame& frame) {
    MainMenu& menu = frame.menu();
    chart::ViewState& view = chart::viewState();
    const QSize size = frame.chart()->size();
    const chart::CatalogObject* betelgeuse = named("Betelgeuse");
    const chart::CatalogObject* orion = named("Orion Nebula");
    const chart::CatalogObject* praesepe = named("Praesepe");
    ASSERT_TRUE(betelgeuse && orion && praesepe);
    // M 42 as the shipped table gives it, 05:35:17.3 -05:23:28: 35.288 minutes of right
    // ascension send as 35.3, 23.47 minutes of declination as 23.
    ASSERT_NEAR(orion->raHours, 5.0 + 35.288 / 60.0, 1e-4);
    ASSERT_NEAR(orion->decDegrees, -(5.0 + 23.0 / 60.0 + 28.0 / 3600.0), 1e-4);
    const std::string orionSlew = "0 12 3 "    // escape, slew, digit 0
                                  "3 11 6 11 6 1 "  // 0 5 3 5 3: 05 h 35.3 min, Enter
                                  "10 3 11 5 6 1";  // minus, 0 5 2 3: 05 deg 23 min, Enter

    // The telescope points at Betelgeuse, slowly enough for reports on the way.
    sim.emplace(std::vector<std::string>{"--start", std::to_string(betelgeuse->raHours),
                                        std::to_string(betelgeuse->decDegrees), "--rate", "4"});
    {
      // Under the critical section, as the settings' own writers store: the workers take
      // their snapshots of the settings under it.
      CriticalSection guard;
      settings::programSettings().site.telescopePort = sim->devicePath();
    }

    // Database/Query by Name 1 from M 42: M 42, M 43, M 44 (Praesepe).
    menu.action(res::IDM_MANUAL)->trigger();
    menu.action(res::IDM_QUERY)->trigger();
    QDialog* query = shownDialog(frame, res::IDD_QUERY);
    ASSERT_NE(query, nullptr);
    control<QLineEdit>(query, res::IDC_QUERY_ARGUMENT)->setText("M 42");
    control<QLineEdit>(query, res::IDC_QUERY_LIMIT)->setText("3");
    control<QAbstractButton>(query, res::IDC_QUERY_SEQUENCE_FIRST)->setChecked(true);
    control<QPushButton>(query, res::DID_OK)->click();
    SelectionList* list = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      list = shownDialog<SelectionList>(frame, res::IDD_QUERY_LIST);
      return list && !list->filling();
    }));
    auto* box = control<QListWidget>(list, res::IDC_LIST_BOX);
    ASSERT_GE(box->count(), 3);
    ASSERT_EQ(lineName(box, 0), "M 42");
    ASSERT_EQ(lineName(box, 2), "M 44");

    // No telescope: Slew says why, moves the chart as Center would, and nothing goes out.
    slewTo(list, 2);
    EXPECT_EQ(view.mode.load(), chart::kModeManual);
    EXPECT_FLOAT_EQ(view.centreRaHours.load(), praesepe->raHours);
    EXPECT_FLOAT_EQ(view.centreDecDegrees.load(), praesepe->decDegrees);
    EXPECT_TRUE(pumpUntil([&] { return drawnAtCentre(praesepe, size); }));
    EXPECT_TRUE(sim->codeLines().empty());

    menu.action(res::IDM_CONNECT)->trigger();
    ASSERT_TRUE(pumpUntil([&] { return view.mode.load() == chart::kModeTelescope; }));
    ASSERT_TRUE(pumpUntil([&] { return drawnAtCentre(betelgeuse, size); }));

    // Connected: the slew command in one write, and the chart's own centre stays put.
    slewTo(list, 0);
    EXPECT_FLOAT_EQ(view.centreRaHours.load(), praesepe->raHours);
    EXPECT_FLOAT_EQ(view.centreDecDegrees.load(), praesepe->decDegrees);
    ASSERT_TRUE(sim->waitForCodeLines(1));
    EXPECT_EQ(sim->codeLines(), std::vector<std::string>{orionSlew});
    EXPECT_GE(sim->waitForLine("# slew to 05:35.3 -05:23"), 0);

    // The chart follows the reports: through a declination on the way, then at M 42 with its
    // report on the status line.
    bool onTheWay = false;
    EXPECT_TRUE(pumpUntil([&] {
      const float dec = view.telescopeDecDegrees.load();
      onTheWay = onTheWay || (dec < betelgeuse->decDegrees - 0.5f && dec > orion->decDegrees + 0.5f);
      return drawnAtCentre(orion, size) && statusLineShows(scope::telescopeReport());
    }));
    EXPECT_TRUE(onTheWay);
    EXPECT_EQ(view.mode.load(), chart::kModeTelescope);
  };

  const support::TempDir dir("vyr-scope-slew");
  fillProgramFolder(dir.path().string(), telescopeTestProfile());
  const RunResult program = runProgramIn(dir.path().string(), run);
  EXPECT_TRUE(program.windowShown);
  EXPECT_EQ(program.status, 0);
  EXPECT_EQ(program.boxes, QStringList{kNoTelescopeToSlew}) << program.boxes.join("\n").toStdString();
  ASSERT_TRUE(sim);
  EXPECT_EQ(sim->waitForExit(), 0);
}

}  // namespace
}  // namespace vyr::app::testing
