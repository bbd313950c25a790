// The Query dialog, the selection list and the identify list, driven by their identifiers
// over small tables with the database thread filling the lists.
#include <QFontInfo>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include "app/window/identifylist.h"
#include "app/start/programhelp.h"
#include "app/database/objectdetail.h"
#include "platform/gui/fixedfont.h"
#include "app/database/querydialog.h"
#include "app/database/selectionlist.h"
#include "dialogfixture.h"
#include "../db/listline.h"

namespace vyr::app {
namespace {

using fixture::listLine;
using testing::DialogsTest;
using testing::trimmed;

const std::string kEnd = db::kEndOfListLine;
// Each pair gives a column and the text that starts there. The common name is cut to ten
// characters, so Orion Nebula appears as "Orion Nebu".
const std::string kM42 = listLine({{0, "231120"}, {7, "M 42"}, {18, "NGC 1976"}, {29, "Orion Nebu"}, {45, "B"},
                                   {48, "05:35:17.3"}, {59, "-05:23:28"}, {69, " 4.0"}, {86, "Ori"}});
const std::string kM45 = listLine({{7, "M 45"}, {29, "Pleiades"}, {45, "O"}, {48, "03:47:00.0"}, {59, "+24:07:00"},
                                   {69, " 1.6"}, {86, "Tau"}});
const std::string kNgc7000 = listLine({{7, "NGC 7000"}, {29, "North Amer"}, {45, "B"}, {48, "20:59:17.1"},
                                       {59, "+44:31:44"}, {69, " 4.0"}, {86, "Cyg"}});
// The magnitude takes four characters, as " 4.0" does in the other lines, so the Sun's ends at the
// decimal point. Its place is the one for the time of the test, and it has no constellation.
const std::string kSunNow = listLine({{7, "Sun"}, {45, "*"}, {48, "18:30:00.0"}, {59, "-23:24:00"}, {69, "-26."}});

using ListsTest = DialogsTest;

TEST_F(ListsTest, TheQueryDialogShowsTheStoredQuery) {
  // The third sequence flag is set, so button 2 must be the checked one. The stored limit of 300
  // lies above the range and is shown as 256.
  settings::programSettings().query = {{0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, "Ori", 300};
  frame_->command(res::IDM_QUERY);
  QDialog* q = dialog(res::IDD_QUERY);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->windowTitle(), "Database Query");
  EXPECT_EQ(field(q, res::IDC_QUERY_ARGUMENT)->text(), "Ori");
  EXPECT_EQ(field(q, res::IDC_QUERY_LIMIT)->text(), "256");
  // Checking all nine buttons also proves that no second one is on. The stored sequence has ten
  // elements, but the loop covers nine buttons.
  for (int i = 0; i < 9; ++i) {
    auto* b = q->findChild<QRadioButton*>(QString::number(res::IDC_QUERY_SEQUENCE_FIRST + i));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->isChecked(), i == 2) << b->text().toStdString();
  }
  click(q, res::DID_CANCEL);
  EXPECT_EQ(dialog(res::IDD_QUERY), nullptr);
  EXPECT_EQ(dialog(res::IDD_QUERY_LIST), nullptr);
}

TEST_F(ListsTest, OkStoresTheQueryWithTheLimitHeldInRange) {
  // The limit is held between 1 and 256: 0, a negative number and an empty field all become 1, 300
  // becomes 256, and 12 is kept.
  const std::pair<const char*, std::int32_t> limits[] = {{"0", 1}, {"-5", 1}, {"", 1}, {"300", 256}, {"12", 12}};
  for (const auto& [text, stored] : limits) {
    SCOPED_TRACE(text);
    SelectionList* list = query(6, "24", text);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(dialog(res::IDD_QUERY), nullptr) << "Ok ends the Query dialog";
    const settings::QuerySettings& q = settings::programSettings().query;
    EXPECT_EQ(q.searchLimit, stored);
    EXPECT_EQ(q.searchArgument, "24");
    // Choosing a sequence sets its own element and clears the others, so exactly one of the ten is
    // 1.
    EXPECT_EQ(q.sequence, (std::array<std::int16_t, 10>{0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    // The profile holds the same 43 bytes.
    std::uint8_t bytes[settings::kQuerySettingsBytes];
    ASSERT_TRUE(settings::settingsProfile()->readData(settings::kProfileApp, "Query", bytes, sizeof bytes));
    EXPECT_EQ(settings::decodeQuerySettings(bytes), q);
    // The list has to be closed before the next round, since Ok is refused as long as
    // QueryListOpen is set.
    click(list, res::IDC_LIST_EXIT);
    EXPECT_EQ(dialog(res::IDD_QUERY_LIST), nullptr);
    EXPECT_FALSE(db::QueryListOpen || db::ListBusy);
  }
}

TEST_F(ListsTest, EnterInTheQueryDialogIsOk) {
  frame_->command(res::IDM_QUERY);
  QDialog* q = dialog(res::IDD_QUERY);
  ASSERT_NE(q, nullptr);
  field(q, res::IDC_QUERY_ARGUMENT)->setText("M 4");
  // The key goes to an edit field and not to the Ok button, so this checks that Return works from
  // within the fields.
  QTest::keyClick(field(q, res::IDC_QUERY_LIMIT), Qt::Key_Return);
  SelectionList* list = dialog<SelectionList>(res::IDD_QUERY_LIST);
  ASSERT_NE(list, nullptr);
  // Exit has no effect during a fill, so the list is closed only after the fill has ended.
  EXPECT_TRUE(waitFor([list] { return !list->filling(); }));
  EXPECT_EQ(settings::programSettings().query.searchArgument, "M 4");
  click(list, res::IDC_LIST_EXIT);
}

TEST_F(ListsTest, OkIsRefusedWhileAQueryOrADetailIsUnderWay) {
  // The marks are set one at a time, which shows that each of them is enough on its own to refuse
  // Ok.
  for (std::atomic<bool>* mark : {&db::QueryListOpen, &db::DatabaseBusy, &db::LogDetailOpen}) {
    *mark = true;
    frame_->command(res::IDM_QUERY);
    QDialog* q = dialog(res::IDD_QUERY);
    ASSERT_NE(q, nullptr);
    click(q, res::DID_OK);
    EXPECT_EQ(dialog(res::IDD_QUERY), q) << "the dialog stays";
    EXPECT_EQ(dialog(res::IDD_QUERY_LIST), nullptr);
    pressEscape(q);
    EXPECT_EQ(dialog(res::IDD_QUERY), nullptr);
    *mark = false;
  }
}

TEST_F(ListsTest, OkWithoutADatabaseThreadSaysSoAndClearsItsMarks) {
  stopDatabase();
  frame_->command(res::IDM_QUERY);
  click(dialog(res::IDD_QUERY), res::DID_OK);
  EXPECT_EQ(dialog(res::IDD_QUERY_LIST), nullptr);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Could not start ListDtl Dialog."});
  // A mark left behind by the failed start would make every later Ok be refused.
  EXPECT_FALSE(db::QueryListOpen || db::DatabaseBusy || db::ListBusy || db::LogDetailOpen);
}

TEST_F(ListsTest, TheListShowsTheFilledLinesUnderTheHeaderInAFixedFont) {
  SelectionList* list = query(0, "M 4");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->windowTitle(), "Database Selection List");
  QListWidget* box = listIn(list, res::IDC_LIST_BOX);
  // The argument is a starting point in name order and not a filter: the list begins at M 42 and
  // runs on through NGC 7000 and the Sun to the end line.
  EXPECT_EQ(lines(box), (std::vector<std::string>{kM42, kM45, kNgc7000, kSunNow, kEnd}));
  // What the columns need: every character of the lines and of the header has one advance
  // (Qt's fixed-pitch flag says no for some monospaced families, such as Noto Sans Mono).
  QString shown = QString::fromUtf8(db::kListHeader);
  for (int i = 0; i < box->count(); ++i) shown += box->item(i)->text();
  EXPECT_TRUE(gui::sameAdvance(box->font(), shown)) << QFontInfo(box->font()).family().toStdString();
  // Beyond the characters that happen to be shown, the whole set the lists may use must have one
  // width, or other data could push the columns out of line.
  EXPECT_TRUE(gui::sameAdvance(box->font(), gui::listCharacters()));
  bool headed = false;
  for (QLabel* l : list->findChildren<QLabel*>()) headed |= l->text().toStdString() == db::kListHeader;
  EXPECT_TRUE(headed);
  // Centred on the main window; the fill's end took the wait pointer away again.
  EXPECT_LE(std::abs(list->geometry().center().x() - frame_->frameGeometry().center().x()), 4);
  EXPECT_NE(list->cursor().shape(), Qt::WaitCursor);
  EXPECT_FALSE(db::DatabaseBusy || db::ListBusy || db::LogDetailOpen);
  // Unlike the other marks, this one stays set for as long as the list is open.
  EXPECT_TRUE(db::QueryListOpen);
}

TEST_F(ListsTest, AListCannotBeClosedWhileItsFillRuns) {
  // The request waits in a queue of the test's until the test lets the thread have it.
  stopDatabase();
  MessageQueue held;
  QueueSlot threadSlot;
  // While the guard lives, requests to the database go to held, whereas the worker reads
  // threadSlot. The test thus decides when the fill begins.
  std::optional<QueueSlotGuard> holding(std::in_place, workerQueues().database, held);
  // Set before the thread starts, because the loop below waits for it to be cleared. Otherwise the
  // loop could end before the tables are open.
  db::DatabaseBusy = true;
  std::thread worker([&] { db::databaseOpenThread({objectPath(), logPath()}, threadSlot); });
  while (db::DatabaseBusy) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  frame_->command(res::IDM_QUERY);
  field(dialog(res::IDD_QUERY), res::IDC_QUERY_ARGUMENT)->setText("M 4");
  field(dialog(res::IDD_QUERY), res::IDC_QUERY_LIMIT)->setText("10");
  click(dialog(res::IDD_QUERY), res::DID_OK);
  auto* list = dialog<SelectionList>(res::IDD_QUERY_LIST);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->cursor().shape(), Qt::WaitCursor);
  // Exit, Escape and closing the window are all tried, and none of them may end the list while its
  // request is still waiting.
  click(list, res::IDC_LIST_EXIT);
  pressEscape(list);
  list->close();
  settle();
  EXPECT_EQ(dialog(res::IDD_QUERY_LIST), list);

  // Takes the dialog's request out of the held queue; the next line passes it on to the worker,
  // and only then can the fill run.
  ASSERT_EQ(held.tryGet(), UM_QUERY);
  threadSlot.post(UM_QUERY);
  ASSERT_TRUE(waitFor([&] { return !list->filling(); }));
  // Four objects from M 42 on and the end line; the limit of 10 is not reached.
  EXPECT_EQ(lines(listIn(list, res::IDC_LIST_BOX)).size(), 5u);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  click(list, res::IDC_LIST_EXIT);
  EXPECT_EQ(dialog(res::IDD_QUERY_LIST), nullptr);
  EXPECT_FALSE(db::QueryListOpen || db::ListBusy);

  holding.reset();
  // The worker uses threadSlot and the paths of this test, so it must be told to quit and be
  // joined before they go out of scope.
  threadSlot.post(UM_QUIT);
  worker.join();
}

TEST_F(ListsTest, CenterAndSlewGoToTheLinesObject) {
  SelectionList* list = query(0, "M 4");
  ASSERT_NE(list, nullptr);
  QListWidget* box = listIn(list, res::IDC_LIST_BOX);
  chart::ViewState& view = chart::viewState();
  struct Case {
    int selected;  // -1: none
    int button;
    float ra, dec;
  };
  const Case cases[] = {
      {-1, res::IDC_LIST_CENTER, 5.588f, -5.391f},                           // line 0, M 42 in memory
      {1, res::IDC_LIST_CENTER, 3.0f + 47.0f / 60.0f, 24.0f + 7.0f / 60.0f},  // M 45 from its line
      {3, res::IDC_LIST_SLEW, 18.5f, -23.4f},                                // the Sun where it is now
      {4, res::IDC_LIST_CENTER, 5.588f, -5.391f},                            // the end line: line 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    box->clearSelection();
    if (c.selected >= 0) box->item(c.selected)->setSelected(true);
    // Moves the view away first; otherwise a click that did nothing could pass on the place left
    // by the round before.
    view.centreRaHours = 0.0f;
    click(list, c.button);
    // The tolerance tells the two sources apart. The line's 05:35:17.3 is 5.58814 hours, 0.00014
    // away from the 5.588 expected for M 42, so only the place kept in memory passes.
    EXPECT_NEAR(view.centreRaHours.load(), c.ra, 1e-4);
    EXPECT_NEAR(view.centreDecDegrees.load(), c.dec, 1e-4);
  }
  // In Telescope mode the chart is left alone.
  view.mode = chart::kModeTelescope;
  // No line of the list lies at 7 hours, so a move by the click would show.
  view.centreRaHours = 7.0f;
  click(list, res::IDC_LIST_CENTER);
  EXPECT_EQ(view.centreRaHours.load(), 7.0f);
}

TEST_F(ListsTest, WithoutDataLinesCenterSlewAndDoubleClickDoNothing) {
  settings::programSettings().queryFilter.decLowDegrees = 80;  // nothing is that far north
  SelectionList* list = query(0, "");
  ASSERT_NE(list, nullptr);
  // The filter shuts out every object, yet the fill still runs to its end and writes the end line.
  // That line alone must not count as an object for the buttons or the double click.
  EXPECT_EQ(lines(listIn(list, res::IDC_LIST_BOX)), std::vector<std::string>{kEnd});
  for (int b : {res::IDC_LIST_CENTER, res::IDC_LIST_SLEW}) click(list, b);
  EXPECT_EQ(chart::viewState().centreRaHours.load(), 1.0f);
  EXPECT_EQ(chart::viewState().centreDecDegrees.load(), 2.0f);
  doubleClick(listIn(list, res::IDC_LIST_BOX), 0);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  EXPECT_FALSE(db::DatabaseBusy);
}

TEST_F(ListsTest, ASeekPastTheEndGivesAnEmptyListThatCloses) {
  SelectionList* list = query(0, "ZZZ");
  ASSERT_NE(list, nullptr);
  // No name follows ZZZ, so the fill ends before it writes anything. Even the end line is absent,
  // unlike in a list emptied by the filter.
  EXPECT_EQ(listIn(list, res::IDC_LIST_BOX)->count(), 0);
  EXPECT_NE(list->cursor().shape(), Qt::WaitCursor) << "the pointer is restored on the early end too";
  EXPECT_FALSE(db::DatabaseBusy || db::ListBusy || db::LogDetailOpen);
  click(list, res::IDC_LIST_EXIT);
  EXPECT_EQ(dialog(res::IDD_QUERY_LIST), nullptr);
}

TEST_F(ListsTest, ADoubleClickOpensOneDetailFlushRightAtTheTop) {
  SelectionList* list = query(0, "M 4");
  ASSERT_NE(list, nullptr);
  QListWidget* box = listIn(list, res::IDC_LIST_BOX);
  doubleClick(box, 0);
  QDialog* detail = dialog(res::IDD_OBJECT_DETAIL);
  ASSERT_NE(detail, nullptr);
  // The detail holds both marks while it is open, which is why the second double click and the
  // list's Exit below have no effect.
  EXPECT_TRUE(db::DatabaseBusy && db::ListBusy);
  const QRect frame = frame_->geometry();
  // QRect::right() is left + width - 1, so 1 is added to get the outer edge.
  EXPECT_EQ(detail->x() + detail->width(), frame.right() + 1);
  EXPECT_EQ(detail->y(), frame_->chart()->mapToGlobal(QPoint(0, 0)).y() + 20);

  // A second double click opens no second detail; the list does not close meanwhile.
  doubleClick(box, 1);
  EXPECT_EQ(openCount(res::IDD_OBJECT_DETAIL), 1);
  EXPECT_EQ(trimmed(field(detail, res::IDC_DETAIL_FIELD_FIRST)->text()), "M 42");
  click(list, res::IDC_LIST_EXIT);
  EXPECT_EQ(dialog(res::IDD_QUERY_LIST), list);

  click(detail, res::IDC_DETAIL_EXIT);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  EXPECT_FALSE(db::DatabaseBusy);
  // A scratch object (M 45 is not in memory) opens as well.
  doubleClick(box, 1);
  ASSERT_NE(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  EXPECT_EQ(trimmed(field(dialog(res::IDD_OBJECT_DETAIL), res::IDC_DETAIL_FIELD_FIRST)->text()), "M 45");
  pressEscape(dialog(res::IDD_OBJECT_DETAIL));
  click(list, res::IDC_LIST_EXIT);
  EXPECT_EQ(dialog(res::IDD_QUERY_LIST), nullptr);
}

TEST_F(ListsTest, APurgeRenumbersTheCatalogueAndClosesTheList) {
  SelectionList* list = query(0, "");
  ASSERT_NE(list, nullptr);
  db::DatabaseBusy = true;  // as the menu's purge command posts it
  workerQueues().database.post(MSG_PURGE_VYRDATA);
  // Both conditions are awaited, since the end of the purge and the closing of the list need not
  // be seen at the same moment.
  ASSERT_TRUE(waitFor([this] { return !db::DatabaseBusy && dialog(res::IDD_QUERY_LIST) == nullptr; }));
  EXPECT_FALSE(db::QueryListOpen);
  // Record 6 ("Gone") was packed away; the others keep their places.
  EXPECT_EQ(kept(testing::kKeptM31).recordNumber, 1);
  EXPECT_EQ(kept(testing::kKeptSun).recordNumber, 5);
  // A kept object whose record was purged stays in the catalogue with record number 0.
  EXPECT_EQ(kept(testing::kKeptGone).recordNumber, 0);
  const auto b = boxes();
  EXPECT_EQ(b.back(), "Your VyrData indexes have been successfully rebuilt and loaded.");
}

TEST_F(ListsTest, TheIdentifyListReadsTheRecordsWhileTheTablesAreFree) {
  IdentifyList* free = openIdentifyList(frame_->chart(), {testing::kKeptM42, testing::kKeptSun}, {}, [] {});
  ASSERT_NE(free, nullptr);
  // The second name, NGC 1976, comes from the record. In the busy case below it is missing,
  // because there the record is not read and the catalogue's own names are used.
  EXPECT_EQ(lines(listIn(free, res::IDC_IDENTIFY_LIST)),
            (std::vector<std::string>{"M 42       NGC 1976   Orion Nebula   ", "Sun                                  "}));
  EXPECT_FALSE(db::DatabaseBusy);
  delete free;

  db::DatabaseBusy = true;  // a purge runs: the names as the catalogue keeps them
  IdentifyList* busy = openIdentifyList(frame_->chart(), {testing::kKeptM42}, {}, [] {});
  EXPECT_EQ(lines(listIn(busy, res::IDC_IDENTIFY_LIST)), std::vector<std::string>{"M 42                  Orion Nebula"});
  // The mark belongs to the purge, so opening the list must not clear it.
  EXPECT_TRUE(db::DatabaseBusy);
  delete busy;
}

TEST_F(ListsTest, TheIdentifyListLeavesListBusyAsItFoundIt) {
  // During a fill both marks are set: the identify list neither clears them nor opens a detail.
  db::DatabaseBusy = db::ListBusy = true;
  bool closed = false;
  IdentifyList* list = openIdentifyList(frame_->chart(), {testing::kKeptM42}, {}, [&] { closed = true; });
  EXPECT_TRUE(db::ListBusy);
  doubleClick(listIn(list, res::IDC_IDENTIFY_LIST), 0);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  click(list, res::IDC_IDENTIFY_EXIT);
  EXPECT_FALSE(closed) << "not while the fill runs";
  // Only DatabaseBusy is cleared. ListBusy stays set, so the last check can show that the identify
  // list leaves a mark it did not set.
  db::DatabaseBusy = false;  // the fill ends
  click(list, res::IDC_IDENTIFY_EXIT);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(db::ListBusy) << "the fill's own mark, not the identify list's";
}

TEST_F(ListsTest, AnIdentifyDoubleClickOpensTheDetailOppositeTheList) {
  struct Case {
    bool atLeft, atTop;
    bool detailRight, detailTop;
  };
  // The detail goes to the other side horizontally but keeps the list's vertical side: a list at
  // the top left gives a detail at the top right, and one at the bottom right a detail at the
  // bottom left.
  for (const Case& c : {Case{true, true, true, true}, Case{false, false, false, false}}) {
    IdentifyList* list = openIdentifyList(frame_->chart(), {testing::kKeptNgc7000}, {}, [] {});
    list->setListSides(c.atLeft, c.atTop);
    doubleClick(listIn(list, res::IDC_IDENTIFY_LIST), 0);
    QDialog* detail = dialog(res::IDD_OBJECT_DETAIL);
    ASSERT_NE(detail, nullptr);
    const QRect frame = frame_->geometry();
    EXPECT_EQ(c.detailRight ? detail->x() + detail->width() : detail->x(), c.detailRight ? frame.right() + 1 : frame.left());
    EXPECT_EQ(c.detailTop ? detail->y() : detail->y() + detail->height(),
              c.detailTop ? frame_->chart()->mapToGlobal(QPoint(0, 0)).y() + 20 : frame.bottom() + 1 - 20);
    // The list stays while its detail is open; Center still works.
    click(list, res::IDC_IDENTIFY_EXIT);
    EXPECT_NE(dialog(res::IDD_SELECTION_LIST), nullptr);
    click(list, res::IDC_IDENTIFY_CENTER);
    EXPECT_NEAR(chart::viewState().centreRaHours.load(), 20.988f, 1e-4);
    click(detail, res::IDC_DETAIL_EXIT);
    // Closing the detail frees the database at once, but ListBusy lasts until the identify list
    // itself is closed.
    EXPECT_TRUE(db::ListBusy && !db::DatabaseBusy);
    click(list, res::IDC_IDENTIFY_EXIT);
    EXPECT_EQ(dialog(res::IDD_SELECTION_LIST), nullptr);
    EXPECT_FALSE(db::ListBusy) << "the mark it set for its detail";
  }
}

TEST_F(ListsTest, F1InADialogShowsItsOwnHelpPanel) {
  ProgramHelp help(QStringLiteral(VYR_SOURCE_DIR "/data/Vyrlume.Hlp"), frame_.get());
  ASSERT_TRUE(help.available());
  // Checks that the panels exist in the help file. The last one shown is 22400, so finding 22300
  // after F1 proves that the key changed the panel.
  for (int panel : {22290, 22300, 22350, 22360, 22400}) EXPECT_TRUE(help.window()->showPanel(panel)) << panel;
  frame_->command(res::IDM_QUERY);
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  // sendEvent delivers the key at once and does not take ownership, so the event can live on the
  // stack.
  QCoreApplication::sendEvent(field(dialog(res::IDD_QUERY), res::IDC_QUERY_ARGUMENT), &f1);
  EXPECT_EQ(help.window()->currentPanel(), 22300);
  EXPECT_TRUE(boxes().empty());
}

}  // namespace
}  // namespace vyr::app
