// The orbit table's comets and minor planets in the find box, the query's selection list and
// the identify list: found and listed by their names, Center and Slew at their places for the
// chart's time, and no detail (they have no VyrData record).
#include <QTest>

#include "app/database/findbox.h"
#include "app/database/selectionlist.h"
#include "app/window/identify.h"
#include "app/window/identifylist.h"
#include "chart/orbitbodies.h"
#include "ephem/chartclock.h"
#include "coord/coordtext.h"
#include "dialogfixture.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

using testing::DialogsTest;

constexpr const char* kPonsBrooks =
    "0012P         2024 04 21.1400  0.780798  0.954677  199.0213  255.8534   74.1916  20240404   5.0  6.0  "
    "12P/Pons-Brooks                                          MPEC 2024-G03";

class OrbitListsTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    std::string reason;
    const std::optional<ephem::MpcOrbit> body = ephem::parseOrbitLine(kPonsBrooks, reason);
    ASSERT_TRUE(body) << reason;
    body_ = *body;
    chart::setOrbitBodies({body_});
  }
  void TearDown() override {
    chart::setOrbitBodies({});
    identifyOrbitMarks().clear();
    DialogsTest::TearDown();
  }
  // The body's place for the instant the chart shows.
  chart::OrbitMark now() const {
    const std::optional<chart::OrbitMark> m =
        chart::orbitMarkAt(body_, ephem::chartTimeFromSeconds(ephem::chartInstant()), settings::settingsSnapshot().site.constants);
    EXPECT_TRUE(m);
    return m.value_or(chart::OrbitMark{});
  }
  ephem::MpcOrbit body_;
};

TEST_F(OrbitListsTest, TheFindBoxFindsTheBodyAndEnterCentresOnItsPlace) {
  frame_->command(res::IDM_FIND);
  QDialog* box = dialog(res::IDD_FIND);
  ASSERT_NE(box, nullptr);
  QLineEdit* text = field(box, res::IDC_FIND_TEXT);
  for (const char* typed : {"pons", "12P", "12p/pons-brooks", "brooks"}) {
    text->clear();
    QTest::keyClicks(text, typed);
    EXPECT_EQ(lines(listIn(box, res::IDC_FIND_LIST)), std::vector<std::string>{"12P/Pons-Brooks  (Comet, orbit table)"})
        << typed;
  }
  chart::viewState().centreRaHours = 0.0f;
  QTest::keyClick(text, Qt::Key_Return);
  settle();
  const chart::OrbitMark m = now();
  EXPECT_NEAR(chart::viewState().centreRaHours.load(), m.raHours, 1e-3);
  EXPECT_NEAR(chart::viewState().centreDecDegrees.load(), m.decDegrees, 1e-3);
}

TEST_F(OrbitListsTest, TheNameQueryListsTheBodyWithoutADetail) {
  SelectionList* list = query(0, "12P");
  ASSERT_NE(list, nullptr);
  QListWidget* box = listIn(list, res::IDC_LIST_BOX);
  // The objects from "12P" on in the DNAME1 order, then the body, then the end line.
  const std::vector<std::string> got = lines(box);
  ASSERT_GE(got.size(), 2u);
  const int row = static_cast<int>(got.size()) - 2;
  EXPECT_EQ(got[row].substr(7, 15), "12P/Pons-Brooks");
  EXPECT_EQ(got[row].substr(74, 11), "orbit table");
  EXPECT_EQ(got.back(), db::kEndOfListLine);
  box->clearSelection();
  box->item(row)->setSelected(true);
  chart::viewState().centreRaHours = 0.0f;
  click(list, res::IDC_LIST_CENTER);
  const chart::OrbitMark m = now();
  // The line's place, to its tenth of a second of time and whole arcsecond.
  EXPECT_NEAR(chart::viewState().centreRaHours.load(), m.raHours, 1e-4);
  EXPECT_NEAR(chart::viewState().centreDecDegrees.load(), m.decDegrees, 1e-3);
  doubleClick(box, row);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  EXPECT_FALSE(db::DatabaseBusy);
}

TEST_F(OrbitListsTest, TheIdentifyListNamesTheBodyUnderThePointer) {
  const chart::OrbitMark m = now();
  const std::vector<chart::DrawnOrbitMark> drawn{{m, chart::Pel{300, 200}}};
  // The body drawn beside a kept object: both are hits, the body after it.
  const std::vector<DrawnObject> chart{{301, 200, testing::kKeptM42}, {300, 200, orbitReference(0)}};
  const std::vector<std::int32_t> hits = collectIdentifyHits(chart, 300, 201);
  ASSERT_EQ(hits, (std::vector<std::int32_t>{testing::kKeptM42, orbitReference(0)}));
  EXPECT_EQ(openIdentifyList(frame_->chart(), {orbitReference(1)}, drawn, [] {}), nullptr) << "no such body";

  IdentifyList* list = openIdentifyList(frame_->chart(), hits, drawn, [] {});
  ASSERT_NE(list, nullptr);
  QListWidget* box = listIn(list, res::IDC_IDENTIFY_LIST);
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->item(1)->text().toStdString(), "12P/Pons-Brooks       comet           " + coord::formatRa(m.raHours) +
                                                     " " + coord::formatDec(m.decDegrees));
  box->clearSelection();
  box->item(1)->setSelected(true);
  chart::viewState().centreRaHours = 0.0f;
  click(list, res::IDC_IDENTIFY_CENTER);
  EXPECT_FLOAT_EQ(chart::viewState().centreRaHours.load(), m.raHours);
  EXPECT_FLOAT_EQ(chart::viewState().centreDecDegrees.load(), m.decDegrees);
  doubleClick(box, 1);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  EXPECT_FALSE(db::DatabaseBusy);
  click(list, res::IDC_IDENTIFY_EXIT);
}

}  // namespace
}  // namespace vyr::app
