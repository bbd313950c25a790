// The object detail and log detail dialogs, driven by their identifiers: what they show,
// the busy marks, Add, Update and Delete with the files checked afterwards, refused places,
// failed writes that keep the input, and the log entries added from the detail.
#include <QGroupBox>
#include <QLabel>
#include <filesystem>

#include "app/window/clocktime.h"
#include "app/window/identifylist.h"
#include "app/window/skyplace.h"
#include "app/database/logdetail.h"
#include "app/database/objectdetail.h"
#include "app/database/selectionlist.h"
#include "db/xbase/fileio.h"
#include "dialogfixture.h"
#include "ephem/chartclock.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

using testing::DialogsTest;
using testing::trimmed;

// The offsets are the places of the fields in a record, counted from 0 as independentRead() prints
// them. In "M 42|NGC 1976|Orion Nebula|B|NEBUL|Ori|05:35:17.3|-05:23:28|" place 2 is DCOMON, 4 is
// DTYPE, 6 is DRA and 7 is DDEC. A field put into the table ahead of these shifts the offsets
// after it.
constexpr int kDNAME1 = res::IDC_DETAIL_FIELD_FIRST, kDCOMON = kDNAME1 + 2, kDTYPE = kDNAME1 + 4,
              kDRA = kDNAME1 + 6, kDDEC = kDNAME1 + 7, kDMAG1 = kDNAME1 + 8, kDDESCR = kDNAME1 + 13;
// Counted the same way in the log's records: after OBINDX, OBDATE and OBTIME come four fields
// these tests leave alone (places 3 to 6), which is why the expected log lines have five bars in a
// row before the text of OBLINE1.
constexpr int kOBINDX = res::IDC_LOG_FIELD_FIRST, kOBDATE = kOBINDX + 1, kOBTIME = kOBINDX + 2,
              kOBLINE1 = kOBINDX + 7, kOBIMAGE = kOBINDX + 10;
// Rows count from 0, so the two entries are rows 0 and 1. The value holds for M 42 until an entry
// is added; the new line then pushes "Add Entry" down to row 3.
constexpr int kAddEntryRow = 2;  // M 42 has two entries

// Fixture for both dialogs. The helpers act as a user would and then look the dialog up by its
// identifier, so a nullptr from them means that no such dialog is open, whatever the reason; the
// message boxes and lastOpening_ tell the reasons apart.
class DetailsTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    // The parent given here owns the dialog, as Qt does with children, so the fixture has no
    // delete for it.
    opener_ = new QDialog(frame_->chart());
    opener_->setObjectName("opener");
  }

  // Opens the detail as a list's double click does, with the marks the list sets.
  QDialog* openDetail(const ListObject& object, Placement where = {HorizontalSide::Right, VerticalSide::Top}) {
    // Both marks are set before the call, so a test that finds DatabaseBusy false after a refused
    // or failed opening knows that the opening code cleared it.
    db::DatabaseBusy = db::ListBusy = true;
    // The result is kept because the returned pointer is nullptr both for a declined recall and
    // for a record that cannot be read.
    lastOpening_ = openObjectDetail(object, opener_, where);
    settle();
    return dialog(res::IDD_OBJECT_DETAIL);
  }
  QDialog* openDetail(testing::KeptIndex i) { return openDetail(listObjectOf(kept(i))); }
  // The log detail for a line of the detail's log list.
  QDialog* openLog(QDialog* detail, int row) {
    // The row decides what happens: a row with a date opens that entry, while the "Add Entry" row
    // first asks and then appends a record. The lookup afterwards finds whichever log detail is
    // open, including one from before the click.
    doubleClick(listIn(detail, res::IDC_DETAIL_LOG_LIST), row);
    return dialog(res::IDD_LOG_DETAIL);
  }
  // Publishes the time that a new log entry copies into OBDATE and OBTIME. It has to run before
  // the "Add Entry" row is double-clicked, because the stamp is taken as the entry is made.
  void stampClock(const char* date, const char* time) {
    ClockTime t;
    t.localDate = date;
    t.localTime = time;
    publishClockTime(t);
  }

  QDialog* opener_ = nullptr;
  DetailOpening lastOpening_ = DetailOpening::Failed;
};

TEST_F(DetailsTest, ShowsTheRecordAndTheDatesOfItsLogEntries) {
  QDialog* d = openDetail(testing::kKeptM42);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), "Database Detail");
  EXPECT_EQ(field(d, kDNAME1)->text(), "M 42");
  EXPECT_EQ(field(d, kDTYPE)->text(), "NEBUL");
  EXPECT_EQ(field(d, kDRA)->text(), "05:35:17.3");
  EXPECT_EQ(field(d, kDDESCR)->text(), "Great nebula in the sword");
  EXPECT_EQ(field(d, kDDESCR)->maxLength(), 50);
  // Entries are listed by date, the oldest first, with "Add Entry" after them. Other tests pick
  // entries by row and rely on this order: row 0 is 231120, row 1 is 240105.
  EXPECT_EQ(lines(listIn(d, res::IDC_DETAIL_LOG_LIST)),
            (std::vector<std::string>{"  231120       ", "  240105       ", "Add Entry"}));
  EXPECT_TRUE(db::DatabaseBusy);
  pressEscape(d);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  EXPECT_FALSE(db::DatabaseBusy) << "the end of the detail frees the tables";
}

// The expected texts are fixed, so the Sun's place must come from the fixture and not from the
// real clock: 18.5 hours reads 18:30:00.0 and -23.4 degrees reads -23:24:00.
TEST_F(DetailsTest, TheSunShowsItsPlaceOfTheMoment) {
  QDialog* d = openDetail(testing::kKeptSun);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(field(d, kDRA)->text(), "18:30:00.0");
  EXPECT_EQ(field(d, kDDEC)->text(), "-23:24:00");
  EXPECT_EQ(field(d, kDMAG1)->text(), "-26.");
}

// The block apart from the record: where the object stands at the chart's time, here a time
// set on the chart's clock (M 42 is high in the south on a January evening in Austin, and
// below it on a June evening).
TEST_F(DetailsTest, ShowsWhereTheObjectStandsAtTheChartsTime) {
  // Longitude counts positive to the west here: Austin lies at 97.7333 degrees west. With the
  // opposite sign the two horizon cases would be worked out for the other side of the Earth.
  settings::programSettings().site.constants = ephem::makeSiteConstants(30.2667, 97.7333);
  const struct {
    const char* utc;
    double instant;
    const char* horizon;
  } cases[] = {{"2027-01-15T04:00:00", 1799985600.0, "above the horizon"},
               {"2027-06-15T03:00:00", 1813028400.0, "below the horizon"}};
  // Each instant is its utc text in seconds since 1970. 2027-01-01 is 1798761600; 14 days and 4
  // hours later is 1799985600. Change both members together, since only the number reaches the
  // clock and the text serves the failure messages.
  for (const auto& c : cases) {
    ephem::chartClock().setInstant(c.instant, ephem::realClockSeconds());
    // A rate of 0 stops the chart's clock. Otherwise it would run on between the opening of the
    // dialog and the chartHorizontal() calls below, and the last digits of the texts could differ.
    ephem::chartClock().setRate(0.0, ephem::realClockSeconds());
    QDialog* d = openDetail(testing::kKeptM42);
    ASSERT_NE(d, nullptr);
    auto* block = d->findChild<QGroupBox*>(QString::number(res::IDC_DETAIL_SKY));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->title(), "In the sky at the chart's time");
    const ListObject m42 = listObjectOf(kept(testing::kKeptM42));
    // The expected altitude and azimuth come from the program's own functions, so these checks
    // show that the dialog presents the right values in the right labels, not that the astronomy
    // is correct. The fixed horizon words are the check that does not lean on them.
    const ephem::HorizontalPlace seen = chartHorizontal("M 42", m42.raHours, m42.decDegrees, ephem::Refraction::kIncluded);
    const ephem::HorizontalPlace geometric =
        chartHorizontal("M 42", m42.raHours, m42.decDegrees, ephem::Refraction::kLeftOut);
    // Controls carry their identifier, written as a decimal number, as their Qt object name; that
    // is how the labels are found inside the block.
    auto text = [&](int id) { return block->findChild<QLabel*>(QString::number(id))->text().toStdString(); };
    EXPECT_EQ(text(res::IDC_DETAIL_ALTITUDE),
              altitudeText(seen.altitudeDeg) + " with refraction, " + altitudeText(geometric.altitudeDeg) + " without")
        << c.utc;
    // One azimuth is enough: refraction lifts an object along the vertical and leaves its azimuth
    // as it is.
    EXPECT_EQ(text(res::IDC_DETAIL_AZIMUTH), azimuthText(geometric.azimuthDeg) + " from north through east");
    EXPECT_EQ(text(res::IDC_DETAIL_HORIZON), c.horizon) << c.utc;
    pressEscape(d);
  }
  // The chart's clock is shared by the whole program, so it is set going again for the tests that
  // follow.
  ephem::chartClock().followRealClock();
}

TEST_F(DetailsTest, ADeletedRecordIsRecalledOnlyWhenAsked) {
  // answer() covers the next boxes only. Once its answers are used up, boxes are answered Yes,
  // which is why the second opening below recalls the record.
  answer({BoxAnswer::No});
  EXPECT_EQ(openDetail(testing::kKeptGone), nullptr);
  EXPECT_EQ(lastOpening_, DetailOpening::Declined);
  EXPECT_FALSE(db::DatabaseBusy);
  EXPECT_EQ(boxes(), std::vector<std::string>{"This record has been marked for deletion.\nDo you wish to recall the record?"});
  ASSERT_NE(openDetail(testing::kKeptGone), nullptr);  // Yes
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  // The first character of each printed record is its deletion mark, a blank or *. The blank
  // before Gone therefore shows that the recall reached the file.
  EXPECT_NE(independentRead(objectPath()).find("\n Gone|"), std::string::npos);
}

TEST_F(DetailsTest, ARecordThatCannotBeReadOpensNothingAndSaysSo) {
  // The object table starts with six records (the Add test gets number 7), so 99 lies beyond its
  // end.
  EXPECT_EQ(openDetail(ListObject{99, 1.0f, 1.0f, nullptr}), nullptr);
  EXPECT_EQ(lastOpening_, DetailOpening::Failed);
  // Through a list: an object whose record a purge removed.
  db::DatabaseBusy = db::ListBusy = false;
  // Record numbers start at 1, so 0 names no record, while the object itself is still in the
  // catalogue and can still be listed.
  kept(testing::kKeptGone).recordNumber = 0;
  QDialog* list = openIdentifyList(frame_->chart(), {testing::kKeptGone}, {}, [] {});
  doubleClick(listIn(list, res::IDC_IDENTIFY_LIST), 0);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  EXPECT_EQ(boxes().back(), "Could not start DataDtl Dialog.");
  EXPECT_FALSE(db::DatabaseBusy || db::ListBusy);
}

TEST_F(DetailsTest, PlacesOutsideTheSkyAreRefusedNamingTheEntry) {
  QDialog* d = openDetail(testing::kKeptM42);
  ASSERT_NE(d, nullptr);
  struct Case {
    const char* ra;
    const char* dec;
    const char* error;
  };
  // Both ends of both ranges are tried. "-1:30:00.0" shows that a minus sign on a right ascension
  // is refused and not dropped, which would leave a valid 01:30.
  const Case cases[] = {
      {"99:99:99.9", "-05:23:28", "DRA must lie between 00:00:00.0 and 24:00:00.0"},
      {"-1:30:00.0", "-05:23:28", "DRA must lie between 00:00:00.0 and 24:00:00.0"},
      {"05:35:17.3", "+95:00:00", "DDEC must lie between -90:00:00 and +90:00:00"},
      {"05:35:17.3", "-91:00:00", "DDEC must lie between -90:00:00 and +90:00:00"},
  };
  for (const Case& c : cases) {
    for (int button : {res::IDC_DETAIL_UPDATE, res::IDC_DETAIL_ADD, res::IDC_DETAIL_CENTER, res::IDC_DETAIL_SLEW}) {
      SCOPED_TRACE(std::string(c.ra) + " " + c.dec + " " + std::to_string(button));
      // Both fields are set each time, because the dialog is the same one throughout and still
      // holds the refused input of the round before.
      field(d, kDRA)->setText(c.ra);
      field(d, kDDEC)->setText(c.dec);
      clearBoxes();
      click(d, button);
      // Exactly one box is expected, also for Add: the place is checked before the question
      // whether to add a record, so a bad place never gets as far as "Are You Sure?".
      EXPECT_EQ(boxes(), std::vector<std::string>{c.error});
      EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), d);
      EXPECT_EQ(field(d, kDRA)->text(), c.ra) << "the input stays";
    }
  }
  // The catalogue's value is a rounded one: 05:35:17.3 is 5.58814 hours. Finding exactly 5.588
  // shows that no button wrote a place back.
  EXPECT_EQ(kept(testing::kKeptM42).raHours, 5.588f);
  EXPECT_EQ(chart::viewState().centreRaHours.load(), 1.0f);
  EXPECT_EQ(chart::catalogue().Vdat_cnt.load(), testing::kKeptCount);
  // Ends the detail without any of its buttons, so whatever the files hold now can come only from
  // the refused clicks.
  delete d;
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  EXPECT_EQ(independentRead(objectPath()).find("99:99"), std::string::npos);
  EXPECT_NE(independentRead(objectPath()).find("\n M 42|NGC 1976|Orion Nebula|B|NEBUL|Ori|05:35:17.3|-05:23:28|"),
            std::string::npos);
}

TEST_F(DetailsTest, CenterAndSlewTakeThePlaceAsTyped) {
  QDialog* d = openDetail(testing::kKeptM42);
  field(d, kDRA)->setText("06:00:00.0");
  field(d, kDDEC)->setText("-10:30:00");
  for (int button : {res::IDC_DETAIL_CENTER, res::IDC_DETAIL_SLEW}) {
    // Reset before each click, so that the second button has to set the centre itself and cannot
    // pass on what the first one left.
    chart::viewState().centreRaHours = 0.0f;
    click(d, button);
    EXPECT_FLOAT_EQ(chart::viewState().centreRaHours.load(), 6.0f);
    // The minus sign belongs to the minutes as well: -10:30:00 is -(10 + 30/60) = -10.5, not -9.5.
    EXPECT_FLOAT_EQ(chart::viewState().centreDecDegrees.load(), -10.5f);
  }
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), d) << "the dialog stays";
}

TEST_F(DetailsTest, UpdateWritesTheRecordAndMovesTheObject) {
  QDialog* d = openDetail(testing::kKeptM42);
  field(d, kDRA)->setText("05:36:00.0");
  field(d, kDCOMON)->setText("Great Orion Nebula");
  click(d, res::IDC_DETAIL_UPDATE);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  EXPECT_FALSE(db::DatabaseBusy);
  // 05:36:00.0 is 5 + 36/60 = 5.6 hours. The place changes in the running catalogue at once, while
  // the new common name goes to the file alone.
  EXPECT_FLOAT_EQ(kept(testing::kKeptM42).raHours, 5.6f);
  EXPECT_EQ(std::string(kept(testing::kKeptM42).commonName), "Orion Nebula") << "names change at the next start";
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  EXPECT_NE(independentRead(objectPath()).find("\n M 42|NGC 1976|Great Orion Nebula|B|NEBUL|Ori|05:36:00.0|"),
            std::string::npos);
}

// Log entries are tied to their object by its name in OBINDX. A rename that left them behind would
// cut them off from the object, so both M 42 entries must change, and the M 31 entry must not.
TEST_F(DetailsTest, ARenameTakesTheLogEntriesWithIt) {
  QDialog* d = openDetail(testing::kKeptM42);
  field(d, kDNAME1)->setText("NGC 1976");
  click(d, res::IDC_DETAIL_UPDATE);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  const std::string log = independentRead(logPath());
  EXPECT_NE(log.find("\n NGC 1976|240105|"), std::string::npos) << log;
  EXPECT_NE(log.find("\n NGC 1976|231120|"), std::string::npos) << log;
  EXPECT_NE(log.find("\n M 31|"), std::string::npos) << log;
}

TEST_F(DetailsTest, AFailedWriteKeepsTheDialogWithItsInput) {
  QDialog* d = openDetail(testing::kKeptM42);
  field(d, kDCOMON)->setText("typed by the user");
  // The fault stays on for both clicks and is taken off before the checks, because it acts on the
  // file layer as a whole and would spoil the retry below.
  xbase::setWriteFault(xbase::WriteFault::Fail, 0);
  click(d, res::IDC_DETAIL_ADD);
  click(d, res::IDC_DETAIL_UPDATE);
  xbase::setWriteFault(xbase::WriteFault::None, 0);
  // The first two boxes belong to Add, which asks and then fails; the third belongs to Update,
  // which asks nothing.
  EXPECT_EQ(boxes(), (std::vector<std::string>{"You are about to add a record to VyrData.\n             Are You Sure?",
                                               "d4append(VYRDATA) failed", "d4write(VYRDATA) error"}));
  ASSERT_EQ(dialog(res::IDD_OBJECT_DETAIL), d);
  EXPECT_EQ(field(d, kDCOMON)->text(), "typed by the user");
  EXPECT_TRUE(db::DatabaseBusy);
  // The append failed, so no object may appear on the chart without a record behind it.
  EXPECT_EQ(chart::catalogue().Vdat_cnt.load(), testing::kKeptCount);
  // Once the disk takes writes again, the same input goes in.
  click(d, res::IDC_DETAIL_UPDATE);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  EXPECT_NE(independentRead(objectPath()).find("|typed by the user|"), std::string::npos);
}

TEST_F(DetailsTest, AddAppendsTheRecordAndPutsItOnTheChartWhenThereIsRoom) {
  QDialog* d = openDetail(testing::kKeptM42);
  field(d, kDNAME1)->setText("M 43");
  field(d, kDCOMON)->setText("De Mairan's Nebula");
  field(d, kDRA)->setText("05:35:31.0");
  answer({BoxAnswer::No});
  click(d, res::IDC_DETAIL_ADD);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), d) << "No adds nothing";
  click(d, res::IDC_DETAIL_ADD);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  const chart::Catalogue& cat = chart::catalogue();
  ASSERT_EQ(cat.Vdat_cnt.load(), testing::kKeptCount + 1);
  const chart::CatalogObject& added = cat.objects[testing::kKeptCount];
  EXPECT_EQ(added.recordNumber, 7);
  // The name keeps its trailing blanks in the catalogue, so a comparison with plain "M 43" would
  // fail.
  EXPECT_EQ(std::string(added.name), "M 43              ");
  EXPECT_EQ(std::string(added.commonName), "De Mairan's Nebula");
  EXPECT_EQ(std::string(added.constellation), "Ori");
  // The tolerance of 0.00001 hours is 0.036 seconds of time. It allows for float rounding, yet is
  // finer than the tenth of a second that the field can express.
  EXPECT_NEAR(added.raHours, 5.0f + 35.0f / 60 + 31.0f / 3600, 1e-5);
  EXPECT_FLOAT_EQ(added.magnitude, 4.0f);
  EXPECT_EQ(added.displayType, 'B');

  // A full catalogue takes the record but puts no object on the chart.
  keepObjects(testing::kKeptCount);
  // keepObjects() has cut the catalogue back to its starting count with no space left, so M 43 is
  // gone from memory though its record stays in the file.
  d = openDetail(testing::kKeptM42);
  field(d, kDNAME1)->setText("M 43 b");
  click(d, res::IDC_DETAIL_ADD);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  EXPECT_EQ(cat.Vdat_cnt.load(), testing::kKeptCount);
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  const std::string data = independentRead(objectPath());
  // The fields nobody typed into, such as NGC 1976 and NEBUL, are carried over from the M 42
  // record that the dialog was opened on.
  EXPECT_NE(data.find("\n M 43|NGC 1976|De Mairan's Nebula|B|NEBUL|Ori|05:35:31.0|"), std::string::npos) << data;
  EXPECT_NE(data.find("\n M 43 b|"), std::string::npos) << data;
}

TEST_F(DetailsTest, DeleteIsRefusedWhileLogEntriesAreListed) {
  QDialog* d = openDetail(testing::kKeptM42);
  click(d, res::IDC_DETAIL_DELETE);
  // This is the only box: the listed entries are checked before the user is asked to confirm.
  EXPECT_EQ(boxes(), std::vector<std::string>{"Record contains attached VYRLOGF records.\n             Cannot Delete"});
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), d);
}

TEST_F(DetailsTest, DeleteMarksTheRecordAndTakesTheObjectOffTheChart) {
  QDialog* d = openDetail(testing::kKeptNgc7000);
  // This object has no log entries listed, so Delete gets as far as its question. The first click
  // is answered No and the second Yes.
  answer({BoxAnswer::No});
  click(d, res::IDC_DETAIL_DELETE);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), d);
  click(d, res::IDC_DETAIL_DELETE);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  // The object keeps its slot in the catalogue and is only marked, so the indices of the other
  // objects stay valid.
  EXPECT_EQ(kept(testing::kKeptNgc7000).displayType, chart::kDeletedDisplayType);
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  EXPECT_NE(independentRead(objectPath()).find("\n*NGC 7000|"), std::string::npos);
}

TEST_F(DetailsTest, AnExistingEntryOpensOnTheDetailsSideAtTheOtherEnd) {
  QDialog* d = openDetail(testing::kKeptM42);
  QDialog* log = openLog(d, 1);
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->windowTitle(), "Log File Detail");
  EXPECT_TRUE(db::LogDetailOpen);
  EXPECT_FALSE(db::NewLogEntry);
  EXPECT_EQ(field(log, kOBINDX)->text(), "M 42");
  EXPECT_EQ(field(log, kOBDATE)->text(), "240105");
  EXPECT_EQ(field(log, kOBLINE1)->text(), "Four stars in the trapezium");
  EXPECT_EQ(field(log, kOBIMAGE)->text(), "M42.png");
  // The detail was placed right and top, so the log detail goes right and bottom, 20 pixels above
  // the frame's lower edge. QRect::right() is x + width - 1, hence the + 1: a frame at x 0 with
  // width 800 has right() 799 and its edge at 800.
  EXPECT_EQ(log->x() + log->width(), frame_->geometry().right() + 1);
  EXPECT_EQ(log->y() + log->height(), frame_->geometry().bottom() + 1 - 20);

  // While it is open the detail neither closes nor writes; a second entry does not open.
  pressEscape(d);
  click(d, res::IDC_DETAIL_EXIT);
  click(d, res::IDC_DETAIL_UPDATE);
  click(d, res::IDC_DETAIL_ADD);
  doubleClick(listIn(d, res::IDC_DETAIL_LOG_LIST), 0);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), d);
  EXPECT_EQ(openCount(res::IDD_LOG_DETAIL), 1);
  // No box has come up since the start of the test, so the clicks above are ignored silently; not
  // even Add asks its question.
  EXPECT_TRUE(boxes().empty());

  // Exit drops changes to an existing entry; Update writes them.
  field(log, kOBLINE1)->setText("dropped");
  click(log, res::IDC_LOG_EXIT);
  EXPECT_EQ(dialog(res::IDD_LOG_DETAIL), nullptr);
  EXPECT_FALSE(db::LogDetailOpen);
  log = openLog(d, 0);
  field(log, kOBLINE1)->setText("Nebula faint, low in the haze");
  click(log, res::IDC_LOG_UPDATE);
  EXPECT_EQ(dialog(res::IDD_LOG_DETAIL), nullptr);
  click(d, res::IDC_DETAIL_EXIT);
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  const std::string read = independentRead(logPath());
  EXPECT_EQ(read.find("dropped"), std::string::npos);
  EXPECT_NE(read.find("\n M 42|231120|22:10 CST|||||Nebula faint, low in the haze|"), std::string::npos) << read;
}

TEST_F(DetailsTest, AddEntryAppendsAnEntryStampedWithTheClock) {
  stampClock("260412", "21:05 CDT");
  QDialog* d = openDetail(testing::kKeptM42);
  QDialog* log = openLog(d, kAddEntryRow);
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(boxes(), std::vector<std::string>{"You are about to add a record to VyrLogf.\n             Are You Sure?"});
  EXPECT_TRUE(db::NewLogEntry);
  EXPECT_EQ(field(log, kOBINDX)->text(), "M 42");
  EXPECT_EQ(field(log, kOBDATE)->text(), "260412");
  EXPECT_EQ(field(log, kOBTIME)->text(), "21:05 CDT");
  // The new line goes in just before "Add Entry", as soon as the entry is opened and before
  // anything is typed.
  EXPECT_EQ(lines(listIn(d, res::IDC_DETAIL_LOG_LIST)),
            (std::vector<std::string>{"  231120       ", "  240105       ", db::newLogDateLine("260412"), "Add Entry"}));
  field(log, kOBLINE1)->setText("Seen with averted vision");
  // Exit saves what was typed into a new entry, whereas on an existing entry it drops the changes.
  click(log, res::IDC_LOG_EXIT);
  EXPECT_EQ(dialog(res::IDD_LOG_DETAIL), nullptr);
  EXPECT_FALSE(db::NewLogEntry || db::LogDetailOpen);
  // The list keeps the entry: the object cannot be deleted now.
  click(d, res::IDC_DETAIL_DELETE);
  EXPECT_EQ(boxes().back(), "Record contains attached VYRLOGF records.\n             Cannot Delete");
  delete d;
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  EXPECT_NE(independentRead(logPath()).find("\n M 42|260412|21:05 CDT|||||Seen with averted vision|"),
            std::string::npos);
}

TEST_F(DetailsTest, DecliningAddEntryOpensNothing) {
  QDialog* d = openDetail(testing::kKeptM42);
  answer({BoxAnswer::No});
  EXPECT_EQ(openLog(d, kAddEntryRow), nullptr);
  EXPECT_FALSE(db::LogDetailOpen);
  // Still the two entries and "Add Entry", so declining left no line behind.
  EXPECT_EQ(listIn(d, res::IDC_DETAIL_LOG_LIST)->count(), 3);
}

TEST_F(DetailsTest, EscKeepsTheNewEntryAsAppended) {
  stampClock("260412", "21:05 CDT");
  QDialog* d = openDetail(testing::kKeptM42);
  QDialog* log = openLog(d, kAddEntryRow);
  field(log, kOBLINE1)->setText("not kept");
  // The record was appended when the dialog opened. Esc throws away only the typed text, and the
  // entry remains with its name, date and time.
  pressEscape(log);
  EXPECT_EQ(dialog(res::IDD_LOG_DETAIL), nullptr);
  delete d;
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  const std::string read = independentRead(logPath());
  EXPECT_NE(read.find("\n M 42|260412|21:05 CDT||||||||||||\n"), std::string::npos) << read;
}

TEST_F(DetailsTest, AFailedLogWriteKeepsTheObservation) {
  QDialog* d = openDetail(testing::kKeptM42);
  QDialog* log = openLog(d, kAddEntryRow);
  field(log, kOBLINE1)->setText("three lines of notes");
  // Set only after openLog(), because opening a new entry appends its record; with the fault
  // already on there would be no dialog to test.
  xbase::setWriteFault(xbase::WriteFault::Fail, 0);
  click(log, res::IDC_LOG_EXIT);
  click(log, res::IDC_LOG_UPDATE);
  xbase::setWriteFault(xbase::WriteFault::None, 0);
  EXPECT_EQ(dialog(res::IDD_LOG_DETAIL), log);
  EXPECT_EQ(field(log, kOBLINE1)->text(), "three lines of notes");
  EXPECT_EQ(boxes().back(), "d4write(VYRLOGF) error");
  click(log, res::IDC_LOG_EXIT);
  EXPECT_EQ(dialog(res::IDD_LOG_DETAIL), nullptr);
  delete d;
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  EXPECT_NE(independentRead(logPath()).find("|three lines of notes|"), std::string::npos);
}

// The entry must carry the name the object has in the table. The edited name is not saved until
// Update, so an entry under "Renamed" could belong to no object.
TEST_F(DetailsTest, ANewEntryTakesTheNameAsReadNotAsEdited) {
  QDialog* d = openDetail(testing::kKeptM42);
  field(d, kDNAME1)->setText("Renamed");
  QDialog* log = openLog(d, kAddEntryRow);
  EXPECT_EQ(field(log, kOBINDX)->text(), "M 42");
}

TEST_F(DetailsTest, With256EntriesListedANewEntryKeepsItsOwnNumber) {
  // The tables are replaced, so the database is stopped first and started again once the new files
  // are in place.
  stopDatabase();
  std::vector<fixture::Record> log;
  // The dates run from 241000 to 241255. They are not all calendar dates, but they are distinct
  // and sort in the order of their records.
  for (int i = 0; i < 256; ++i) log.push_back({{"OBINDX", "Vega"}, {"OBDATE", "24" + std::to_string(1000 + i)}});
  ASSERT_TRUE(makeTables({{{"DNAME1", "Vega"}, {"DDSPLY", "0"}, {"DRA", "18:36:56.3"}, {"DDEC", "+38:47:01"}}}, log));
  startDatabase();
  // Built by hand, since the fixture's kept objects describe the tables just replaced; Vega is
  // record 1 of the new one.
  QDialog* d = openDetail(ListObject{1, 18.6f, 38.8f, nullptr});
  ASSERT_NE(d, nullptr);
  QListWidget* dates = listIn(d, res::IDC_DETAIL_LOG_LIST);
  ASSERT_EQ(dates->count(), 257);
  auto* entry = dynamic_cast<LogDetail*>(openLog(d, 256));
  ASSERT_NE(entry, nullptr);
  // The list has no line for this entry, so its record number cannot be had from a row. The dialog
  // must hold 257 itself for Exit to write the text to the right record.
  EXPECT_EQ(entry->recordNumber(), 257);
  EXPECT_EQ(dates->count(), 257) << "the list is not extended";
  EXPECT_EQ(dates->item(256)->text(), "Add Entry");
  field(entry, kOBLINE1)->setText("the 257th");
  click(entry, res::IDC_LOG_EXIT);
  delete d;
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  const std::string read = independentRead(logPath());
  EXPECT_NE(read.find("\n257\n"), std::string::npos);
  EXPECT_NE(read.find("|the 257th|"), std::string::npos);
}

TEST_F(DetailsTest, ADeletedEntryStaysListedSoTheObjectIsNotDeleted) {
  QDialog* d = openDetail(testing::kKeptM31);
  // The * is shown before the entry is deleted, so it is not the mark that the Delete button puts
  // on the record.
  EXPECT_EQ(lines(listIn(d, res::IDC_DETAIL_LOG_LIST)), (std::vector<std::string>{" *             ", "Add Entry"}));
  QDialog* log = openLog(d, 0);
  answer({BoxAnswer::No});
  click(log, res::IDC_LOG_DELETE);
  EXPECT_EQ(dialog(res::IDD_LOG_DETAIL), log);
  click(log, res::IDC_LOG_DELETE);
  EXPECT_EQ(dialog(res::IDD_LOG_DETAIL), nullptr);
  // The refusal goes by the lines in the detail's list, and the deleted entry still has one.
  click(d, res::IDC_DETAIL_DELETE);
  EXPECT_EQ(boxes().back(), "Record contains attached VYRLOGF records.\n             Cannot Delete");
  delete d;
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  EXPECT_NE(independentRead(logPath()).find("\n*M 31|"), std::string::npos);
}

TEST_F(DetailsTest, ADeletedEntryIsRecalledOnlyWhenAsked) {
  QDialog* d = openDetail(testing::kKeptM31);
  // Prepares the deleted entry: no answer is queued, so the question is answered Yes. The boxes
  // are then cleared to leave only the recall question for the check.
  click(openLog(d, 0), res::IDC_LOG_DELETE);
  clearBoxes();
  answer({BoxAnswer::No});
  EXPECT_EQ(openLog(d, 0), nullptr);
  EXPECT_EQ(boxes(), std::vector<std::string>{"This record has been marked for deletion.\nDo you wish to recall the record?"});
  EXPECT_FALSE(db::LogDetailOpen);
  QDialog* log = openLog(d, 0);  // Yes
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(field(log, kOBINDX)->text(), "M 31");
  delete d;
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  EXPECT_NE(independentRead(logPath()).find("\n M 31|"), std::string::npos);
}

TEST_F(DetailsTest, AMissingLogIsReportedAndTheObjectsStillServe) {
  // The tables are closed before the log file is removed, so that the next start is what finds it
  // missing.
  stopDatabase();
  std::filesystem::remove(logPath());
  startDatabase();
  EXPECT_EQ(boxes(), std::vector<std::string>{"VyrLogf.dbf - Open error - Select \" Database/Filenames\" and restart Vyrlume"});
  SelectionList* objects = query(0, "M 45");
  ASSERT_NE(objects, nullptr);
  EXPECT_EQ(listIn(objects, res::IDC_LIST_BOX)->count(), 4);  // M 45, NGC 7000, Sun, the end line
  click(objects, res::IDC_LIST_EXIT);
  SelectionList* entries = query(5, "");
  ASSERT_NE(entries, nullptr);
  // Without a log this list has no lines at all, not even the end line that the list of objects
  // shows.
  EXPECT_EQ(listIn(entries, res::IDC_LIST_BOX)->count(), 0);
  click(entries, res::IDC_LIST_EXIT);

  QDialog* d = openDetail(testing::kKeptM42);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(lines(listIn(d, res::IDC_DETAIL_LOG_LIST)), std::vector<std::string>{"Add Entry"});
  clearBoxes();
  // The question comes before the append is tried, so the user sees both boxes. The failed append
  // opens no log detail and leaves the object's detail open.
  EXPECT_EQ(openLog(d, 0), nullptr);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"You are about to add a record to VyrLogf.\n             Are You Sure?",
                                               "d4append_start(VYRLOGF) failed"}));
  EXPECT_FALSE(db::LogDetailOpen);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), d);
}

}  // namespace
}  // namespace vyr::app
