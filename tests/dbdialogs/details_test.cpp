// The object detail and log detail dialogs, driven by their identifiers: what they show,
// the busy marks, Add, Update and Delete with the files checked afterwards, refused places,
// failed writes that keep the input, and the log entries added from the detail.
#include <QGroupBox>
#include <QLabel>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/window/clocktime.h"
#include "app/window/identifylist.h"
#include "app/window/skyplace.h"
#include "app/database/logdetail.h"
#include "app/database/objectdetail.h"
#include "app/database/selectionlist.h"
#include "db/xbase/fileio.h"
#include "platform/msgqueue.h"
#include "dialogfixture.h"
#include "ephem/chartclock.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

using testing::DialogsTest;
using testing::trimmed;

constexpr int kDNAME1 = res::IDC_DETAIL_FIELD_FIRST, kDCOMON = kDNAME1 + 2, kDTYPE = kDNAME1 + 4,
              kDRA = kDNAME1 + 6, kDDEC = kDNAME1 + 7, kDMAG1 = kDNAME1 + 8, kDDESCR = kDNAME1 + 13;
constexpr int kOBINDX = res::IDC_LOG_FIELD_FIRST, kOBDATE = kOBINDX + 1, kOBTIME = kOBINDX + 2,
              kOBLINE1 = kOBINDX + 7, kOBIMAGE = kOBINDX + 10;
constexpr int kAddEntryRow = 2;  // M 42 has two entries

class DetailsTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    opener_ = new QDialog(frame_->chart());
    opener_->setObjectName("opener");
  }

  // Opens the detail as a list's double click does, with the marks the list sets.
  QDialog* openDetail(const ListObject& object, Placement where = {HorizontalSide::Right, VerticalSide::Top}) {
    db::busyMarks().tryClaim(db::kDatabaseBusy | db::kListBusy, 0).handOver();
    lastOpening_ = openObjectDetail(object, opener_, where);
    settle();
    return dialog(res::IDD_OBJECT_DETAIL);
  }
  QDialog* openDetail(testing::KeptIndex i) { return openDetail(listObjectOf(kept(i))); }
  // The log detail for a line of the detail's log list.
  QDialog* openLog(QDialog* detail, int row) {
    doubleClick(listIn(detail, res::IDC_DETAIL_LOG_LIST), row);
    return dialog(res::IDD_LOG_DETAIL);
  }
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
  EXPECT_EQ(lines(listIn(d, res::IDC_DETAIL_LOG_LIST)),
            (std::vector<std::string>{"  2023-11-20   ", "  2024-01-05   ", "Add Entry"}));
  // Labelled in words, in field order.
  const QLabel* name = nullptr;
  for (const QLabel* l : d->findChildren<QLabel*>()) {
    if (l->buddy() == field(d, kDNAME1)) name = l;
  }
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "Name");
  EXPECT_TRUE(db::busyMarks().isSet(db::kDatabaseBusy));
  pressEscape(d);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  EXPECT_FALSE(db::busyMarks().isSet(db::kDatabaseBusy)) << "the end of the detail frees the tables";
}

TEST_F(DetailsTest, TheSunShowsItsPlaceOfTheMoment) {
  QDialog* d = openDetail(testing::kKeptSun);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(field(d, kDRA)->text(), "18:30:00.0");
  EXPECT_EQ(field(d, kDDEC)->text(), "-23:24:00");
  EXPECT_EQ(field(d, kDMAG1)->text(), "-26.");
  // The program rewrites the bodies' records: shown, not edited.
  for (int id = res::IDC_DETAIL_FIELD_FIRST; id < res::IDC_DETAIL_FIELD_FIRST + 14; ++id) EXPECT_TRUE(field(d, id)->isReadOnly());
  for (int id : {res::IDC_DETAIL_UPDATE, res::IDC_DETAIL_ADD, res::IDC_DETAIL_DELETE})
    EXPECT_EQ(d->findChild<QPushButton*>(QString::number(id)), nullptr) << id;
  click(d, res::IDC_DETAIL_CENTER);
  EXPECT_FLOAT_EQ(chart::viewState().centreRaHours.load(), 18.5f);
}

// The block apart from the record: where the object stands at the chart's time, here a time
// set on the chart's clock (M 42 is high in the south on a January evening in Austin, and
// below it on a June evening).
TEST_F(DetailsTest, ShowsWhereTheObjectStandsAtTheChartsTime) {
  settings::programSettings().site.constants = ephem::makeSiteConstants(30.2667, 97.7333);
  const struct {
    const char* utc;
    double instant;
    const char* horizon;
  } cases[] = {{"2027-01-15T04:00:00", 1799985600.0, "above the horizon"},
               {"2027-06-15T03:00:00", 1813028400.0, "below the horizon"}};
  for (const auto& c : cases) {
    ephem::chartClock().setInstant(c.instant, ephem::realClockSeconds());
    ephem::chartClock().setRate(0.0, ephem::realClockSeconds());
    QDialog* d = openDetail(testing::kKeptM42);
    ASSERT_NE(d, nullptr);
    auto* block = d->findChild<QGroupBox*>(QString::number(res::IDC_DETAIL_SKY));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->title(), "In the sky at the chart's time");
    const ListObject m42 = listObjectOf(kept(testing::kKeptM42));
    const ephem::HorizontalPlace seen = chartHorizontal("M 42", m42.raHours, m42.decDegrees, ephem::Refraction::kIncluded);
    const ephem::HorizontalPlace geometric =
        chartHorizontal("M 42", m42.raHours, m42.decDegrees, ephem::Refraction::kLeftOut);
    auto text = [&](int id) { return block->findChild<QLabel*>(QString::number(id))->text().toStdString(); };
    EXPECT_EQ(text(res::IDC_DETAIL_ALTITUDE),
              altitudeText(seen.altitudeDeg) + " with refraction, " + altitudeText(geometric.altitudeDeg) + " without")
        << c.utc;
    EXPECT_EQ(text(res::IDC_DETAIL_AZIMUTH), azimuthText(geometric.azimuthDeg) + " from north through east");
    EXPECT_EQ(text(res::IDC_DETAIL_HORIZON), c.horizon) << c.utc;
    pressEscape(d);
  }
  ephem::chartClock().followRealClock();
}

TEST_F(DetailsTest, ADeletedRecordIsRecalledOnlyWhenAsked) {
  answer({BoxAnswer::No});
  EXPECT_EQ(openDetail(testing::kKeptGone), nullptr);
  EXPECT_EQ(lastOpening_, DetailOpening::Declined);
  EXPECT_FALSE(db::busyMarks().isSet(db::kDatabaseBusy));
  EXPECT_EQ(boxes(), std::vector<std::string>{"This object has been deleted.\nDo you wish to recall it?"});
  ASSERT_NE(openDetail(testing::kKeptGone), nullptr);  // Yes
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  EXPECT_NE(independentRead(objectPath()).find("\n Gone|"), std::string::npos);
}

TEST_F(DetailsTest, ARecordThatCannotBeReadOpensNothingAndSaysSo) {
  EXPECT_EQ(openDetail(ListObject{99, 1.0f, 1.0f, nullptr}), nullptr);
  EXPECT_EQ(lastOpening_, DetailOpening::Failed);
  // Through a list: an object whose record a purge removed.
  db::busyMarks().clear(db::kDatabaseBusy | db::kListBusy);
  kept(testing::kKeptGone).recordNumber = 0;
  QDialog* list = openIdentifyList(frame_->chart(), {testing::kKeptGone}, {}, [] {});
  doubleClick(listIn(list, res::IDC_IDENTIFY_LIST), 0);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  EXPECT_EQ(boxes().back(), "The object could not be read from the database.");
  EXPECT_FALSE(db::busyMarks().isSet(db::kDatabaseBusy) || db::busyMarks().isSet(db::kListBusy));
}

// A field's place by its name, and the entry of an object field and of a log field.
template <std::size_t N>
std::size_t placeOf(const std::array<FieldLayout, N>& layout, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (layout[i].name == name) return i;
  }
  ADD_FAILURE() << name;
  return 0;
}
int objectEntry(std::string_view name) {
  return res::IDC_DETAIL_FIELD_FIRST + static_cast<int>(placeOf(ObjectFieldLayout, name));
}
int logEntry(std::string_view name) { return res::IDC_LOG_FIELD_FIRST + static_cast<int>(placeOf(LogFieldLayout, name)); }

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(DetailsTest, EachBadValueIsRefusedNamingItsFieldAndNothingIsWritten) {
  QDialog* d = openDetail(testing::kKeptM42);
  ASSERT_NE(d, nullptr);
  const std::string tableBefore = fileBytes(objectPath());
  struct Case {
    const char* field;
    const char* typed;
    const char* says;  // the start of the one error box
  };
  const Case cases[] = {
      {"DRA", "ab:cd:ef", "Right ascension: \"ab:cd:ef\" is not a right ascension; type it as HH:MM:SS.T"},
      {"DRA", "5h36m", "Right ascension: \"5h36m\" is not a right ascension"},
      {"DRA", "-1:30:00.0", "Right ascension: \"-1:30:00.0\" is not a right ascension"},
      {"DRA", "25:00:00.0", "Right ascension: \"25:00:00.0\" lies outside 00:00:00.0 to 24:00:00.0"},
      {"DRA", "05:75:00.0", "Right ascension: \"05:75:00.0\": minutes and seconds go from 00 to 59"},
      {"DRA", "", "Right ascension: \"\" is not a right ascension"},
      {"DDEC", "zz:yy:xx", "Declination: \"zz:yy:xx\" is not a declination; type it as +DD:MM:SS or -DD:MM:SS"},
      {"DDEC", "05:23:28", "Declination: \"05:23:28\" is not a declination"},
      {"DDEC", "+95:00:00", "Declination: \"+95:00:00\" lies outside -90:00:00 to +90:00:00"},
      {"DDEC", "-91:00:00", "Declination: \"-91:00:00\" lies outside -90:00:00 to +90:00:00"},
      {"DDEC", "+10:61:00", "Declination: \"+10:61:00\": minutes and seconds go from 00 to 59"},
      {"DMAG1", "brig", "Magnitude: \"brig\" is not a magnitude; type a number such as 4.5, or leave it blank"},
      {"DMAG1", "45", "Magnitude: \"45\" is not a magnitude between -30 and 30"},
      {"DMAG2", "1.2.", "Second magnitude: \"1.2.\" is not a magnitude"},
      {"DDSPLY", "Z", "Display type: \"Z\" is not a display type"},
      {"DDSPLY", "", "Display type: \"\" is not a display type"},
      {"DDSPLY", "*", "Display type: \"*\" is the type of the Sun, the Moon and the planets"},
      {"DCON", "Xyz", "Constellation: \"Xyz\" is not the abbreviation of a constellation"},
      {"DCON", "ori", "Constellation: \"ori\" is written Ori"},
      {"DNAME1", "", "Name: an object needs a name"},
      {"DCOMON", "Great Nebula in the Sword of Orion", "Common name holds at most 25 characters; this text has 34"},
      {"DCOMON", "Nebula \u20ac", "Common name: \"\u20ac\" (U+20AC) has no code in the table's code page 437"},
      {"DDESCR", "A description that runs past the fifty characters of its field",
       "Description holds at most 50 characters"},
  };
  for (const Case& c : cases) {
    const int id = objectEntry(c.field);
    const QString before = field(d, id)->text();
    const bool place = std::string_view(c.field) == "DRA" || std::string_view(c.field) == "DDEC";
    for (int button : {res::IDC_DETAIL_UPDATE, res::IDC_DETAIL_ADD, res::IDC_DETAIL_CENTER}) {
      if (button == res::IDC_DETAIL_CENTER && !place) continue;
      SCOPED_TRACE(std::string(c.field) + " \"" + c.typed + "\" " + std::to_string(button));
      field(d, id)->setText(QString::fromUtf8(c.typed));
      clearBoxes();
      click(d, button);
      ASSERT_EQ(boxes().size(), 1u);
      EXPECT_EQ(boxes()[0].substr(0, std::strlen(c.says)), c.says) << boxes()[0];
      EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), d);
      EXPECT_EQ(field(d, id)->text(), QString::fromUtf8(c.typed)) << "the input stays";
    }
    field(d, id)->setText(before);
  }
  EXPECT_EQ(kept(testing::kKeptM42).raHours, 5.588f);
  EXPECT_EQ(chart::viewState().centreRaHours.load(), 1.0f);
  EXPECT_EQ(chart::catalogue().objectCount.load(), testing::kKeptCount);
  delete d;
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  EXPECT_EQ(fileBytes(objectPath()), tableBefore) << "nothing was written";
}

TEST_F(DetailsTest, GoodFormsAreStoredAndReadBack) {
  struct Case {
    const char* field;
    const char* typed;
    const char* stored;  // as the table holds it, trailing blanks trimmed
  };
  const Case cases[] = {
      {"DRA", "05:36", "05:36"},         {"DRA", "05:36:10", "05:36:10"}, {"DRA", "24:00:00.0", "24:00:00.0"},
      {"DDEC", "-05:23", "-05:23"},      {"DDEC", "+90:00:00", "+90:00:00"}, {"DMAG1", "", ""},
      {"DMAG1", "-1.4", "-1.4"},         {"DMAG2", "12", "12"},           {"DDSPLY", "9", "9"},
      {"DDSPLY", "X", "X"},              {"DCON", "", ""},                {"DCON", "UMa", "UMa"},
      {"DCOMON", "Tr\u00e8s belle", "Tr\x8As belle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    QDialog* d = openDetail(testing::kKeptM42);
    ASSERT_NE(d, nullptr);
    field(d, objectEntry(c.field))->setText(QString::fromUtf8(c.typed));
    clearBoxes();
    click(d, res::IDC_DETAIL_UPDATE);
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    ASSERT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
    const auto record = db::readObjectRecord(2);
    ASSERT_TRUE(record);
    db::ObjectFields read = record->fields;
    db::trimObjectFields(read);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&read) + db::kObjectFieldTexts[placeOf(ObjectFieldLayout, c.field)].offset),
              c.stored);
    // And the dialog shows it as typed.
    d = openDetail(testing::kKeptM42);
    EXPECT_EQ(field(d, objectEntry(c.field))->text(), QString::fromUtf8(c.typed));
    delete d;
    settle();
  }
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
}

TEST_F(DetailsTest, AccentedTextReadsBackThroughExportAndImportedTextShowsAsImported) {
  QDialog* d = openDetail(testing::kKeptM42);
  field(d, kDCOMON)->setText(QString::fromUtf8("Tr\u00e8s belle n\u00e9buleuse"));
  click(d, res::IDC_DETAIL_UPDATE);
  ASSERT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  stopDatabase();
  const std::string tool = std::string(VYR_BINARY_DIR) + "/bin/vyrlume-db ";
  EXPECT_NE(run(tool + "export " + objectPath()).find("M 42,NGC 1976,Tr\u00e8s belle n\u00e9buleuse,"), std::string::npos);
  // A note imported with the tool, then opened in the log detail.
  std::ofstream(dir_.file("notes.csv")) << "OBINDX,OBDATE,OBTIME,OBLINE1\nM 42,260301,22:00 CET,caf\u00e9 cr\u00e8me \u00bd\u00b0\n";
  EXPECT_EQ(run(tool + "import " + logPath() + " " + dir_.file("notes.csv") + " >/dev/null"), "");
  startDatabase();
  d = openDetail(testing::kKeptM42);
  QListWidget* log = listIn(d, res::IDC_DETAIL_LOG_LIST);
  ASSERT_EQ(lines(log).size(), 4u);
  EXPECT_EQ(lines(log)[2], "  2026-03-01   ");
  QDialog* entry = openLog(d, 2);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(field(entry, logEntry("OBLINE1"))->text(), QString::fromUtf8("caf\u00e9 cr\u00e8me \u00bd\u00b0"));
}

TEST_F(DetailsTest, EachBadLogValueIsRefusedNamingItsFieldAndNothingIsWritten) {
  QDialog* d = openDetail(testing::kKeptM42);
  QDialog* log = openLog(d, 1);  // 2024-01-05
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(field(log, logEntry("OBDATE"))->text(), "2024-01-05");
  const std::string before = fileBytes(logPath());
  struct Case {
    const char* field;
    const char* typed;
    const char* says;
  };
  const Case cases[] = {
      {"OBDATE", "260230", "Date: \"260230\" is not a date that exists"},
      {"OBDATE", "2026-02-30", "Date: \"2026-02-30\" is not a date that exists"},
      {"OBDATE", "2025-02-29", "Date: \"2025-02-29\" is not a date that exists"},
      {"OBDATE", "2026-13-01", "Date: \"2026-13-01\" is not a date that exists"},
      {"OBDATE", "1949-12-31", "Date: \"1949-12-31\": the log keeps dates from 1950 to 2049"},
      {"OBDATE", "yesterday", "Date: \"yesterday\" is not a date; type it as YYYY-MM-DD"},
      {"OBTIME", "25:61 CET", "Time: \"25:61 CET\" is not a time of the day (00:00 to 23:59)"},
      {"OBTIME", "21:60", "Time: \"21:60\" is not a time of the day"},
      {"OBTIME", "9pm", "Time: \"9pm\" is not a time; type it as HH:MM and the zone"},
      {"OBINDX", "", "Object: an observation needs its object's name"},
      {"OBSCOPE", "8in SCT f/10 on a wedge", "Telescope holds at most 15 characters; this text has 23"},
      {"OBSEE", "Good \u0151", "Seeing: \"\u0151\" (U+0151) has no code in the table's code page 437"},
      {"OBIMAGE", "/no/such/picture.png", "Image: \"/no/such/picture.png\" is not a file that can be read"},
  };
  for (const Case& c : cases) {
    const int id = logEntry(c.field);
    const QString was = field(log, id)->text();
    for (int button : {res::IDC_LOG_UPDATE, res::IDC_LOG_EXIT}) {
      SCOPED_TRACE(std::string(c.field) + " \"" + c.typed + "\" " + std::to_string(button));
      field(log, id)->setText(QString::fromUtf8(c.typed));
      clearBoxes();
      answer({BoxAnswer::Yes});  // Exit: save the changes
      click(log, button);
      const std::vector<std::string> said = boxes();
      ASSERT_FALSE(said.empty());
      EXPECT_EQ(said.back().substr(0, std::strlen(c.says)), c.says) << said.back();
      EXPECT_EQ(dialog(res::IDD_LOG_DETAIL), log);
      EXPECT_EQ(field(log, id)->text(), QString::fromUtf8(c.typed));
    }
    field(log, id)->setText(was);
  }
  // A note longer than the three lines can hold is refused; a long first line goes on in
  // the next ones.
  const QString word = QStringLiteral("trapezium ");
  field(log, logEntry("OBLINE1"))->setText(word.repeated(16));
  clearBoxes();
  click(log, res::IDC_LOG_UPDATE);
  EXPECT_EQ(boxes(), std::vector<std::string>{"The note holds at most 150 characters in its three lines of 50; this one has 160"});
  EXPECT_EQ(fileBytes(logPath()), before) << "nothing was written";
  field(log, logEntry("OBLINE1"))->setText(word.repeated(9));
  field(log, logEntry("OBLINE2"))->setText("Four stars in the trapezium");
  click(log, res::IDC_LOG_UPDATE);
  EXPECT_EQ(dialog(res::IDD_LOG_DETAIL), nullptr);
  const auto entry = db::readLogEntry(1);
  ASSERT_TRUE(entry);
  db::LogFields read = entry->fields;
  db::trimLogFields(read);
  EXPECT_STREQ(read.OBLINE1, "trapezium trapezium trapezium trapezium trapezium");
  EXPECT_STREQ(read.OBLINE2, "trapezium trapezium trapezium trapezium Four stars");
  EXPECT_STREQ(read.OBLINE3, "in the trapezium");
}

TEST_F(DetailsTest, GoodDatesAndTimesAreStoredInTheTablesFormAndShownWithFourDigits) {
  struct Case {
    const char* date;
    const char* time;
    const char* obdate;
    const char* shown;
  };
  const Case cases[] = {
      {"2026-01-10", "21:30 CET", "260110", "2026-01-10"}, {"20260110", "21:30", "260110", "2026-01-10"},
      {"260110", "00:00 UT", "260110", "2026-01-10"},     {"1998-05-14", "23:59 EST", "980514", "1998-05-14"},
      {"2024-02-29", "", "240229", "2024-02-29"},          {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    QDialog* d = openDetail(testing::kKeptM42);
    // The row of record 1, wherever its date of the case before put it.
    int row = 0;
    while (ObjectDetail::current() != nullptr && ObjectDetail::current()->logRecordAt(row) != 1 && row < 3) ++row;
    QDialog* log = openLog(d, row);
    ASSERT_NE(log, nullptr);
    field(log, logEntry("OBDATE"))->setText(c.date);
    field(log, logEntry("OBTIME"))->setText(c.time);
    clearBoxes();
    click(log, res::IDC_LOG_UPDATE);
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    ASSERT_EQ(dialog(res::IDD_LOG_DETAIL), nullptr);
    const auto entry = db::readLogEntry(1);
    ASSERT_TRUE(entry);
    db::LogFields read = entry->fields;
    db::trimLogFields(read);
    EXPECT_STREQ(read.OBDATE, c.obdate);
    EXPECT_STREQ(read.OBTIME, c.time);
    // The detail's list follows at once.
    bool listed = false;
    for (const std::string& l : lines(listIn(d, res::IDC_DETAIL_LOG_LIST))) listed |= trimmed(QString::fromStdString(l)) == (std::string(c.shown).empty() ? " *" : "  " + std::string(c.shown));
    EXPECT_TRUE(listed);
    delete d;
    settle();
  }
}

TEST_F(DetailsTest, VerifyWarnsOfValuesTheProgramCannotReadAndImportRefusesThem) {
  stopDatabase();
  ASSERT_TRUE(makeTables(
      {{{"DNAME1", "M 42"}, {"DDSPLY", "B"}, {"DRA", "05:35:17.3"}, {"DDEC", "-05:23:28"}},
       {{"DNAME1", "Bad"}, {"DDSPLY", "Z"}, {"DRA", "ab:cd:ef"}, {"DDEC", "-05:23:28"}, {"DMAG1", "brig"}},
       {{"DNAME1", "Sun"}, {"DDSPLY", "*"}, {"DRA", "00:00:00.0"}, {"DDEC", "+00:00:00"}, {"DMAG1", "99.9"}}},
      {{{"OBINDX", "M 42"}, {"OBDATE", "260230"}, {"OBTIME", "25:61 CET"}}}));
  const std::string tool = std::string(VYR_BINARY_DIR) + "/bin/vyrlume-db ";
  const std::string data = run(tool + "verify " + objectPath());
  EXPECT_EQ(data.find("[failed]"), std::string::npos) << "warnings are no damage: " << data;
  EXPECT_NE(data.find("warning: record 2: DDSPLY Display type: \"Z\" is not a display type"), std::string::npos) << data;
  EXPECT_NE(data.find("; DRA Right ascension: \"ab:cd:ef\" is not a right ascension"), std::string::npos) << data;
  EXPECT_NE(data.find("; DMAG1 Magnitude: \"brig\""), std::string::npos) << data;
  EXPECT_NE(data.find("values: 1 records with values the program cannot read"), std::string::npos) << data;
  const std::string log = run(tool + "verify " + logPath());
  EXPECT_NE(log.find("warning: record 1: OBDATE Date: \"260230\" is not a date that exists; OBTIME Time:"),
            std::string::npos)
      << log;
  // import applies the dialogs' checks, row by row, and adds nothing when one fails.
  std::ofstream(dir_.file("objects.csv")) << "DNAME1,DDSPLY,DCON,DRA,DDEC\nGood,G,Ori,01:00:00.0,+01:00:00\nOdd,G,Xyz,01:00:00.0,+01:00:00\n";
  const std::string refused = run(tool + "import " + objectPath() + " " + dir_.file("objects.csv") + " 2>&1");
  EXPECT_NE(refused.find("row 3, field DCON: Constellation: \"Xyz\" is not the abbreviation of a constellation"), std::string::npos) << refused;
  EXPECT_NE(refused.find("nothing was imported"), std::string::npos);
  std::ofstream(dir_.file("log.csv")) << "OBINDX,OBDATE,OBTIME\nM 42,260230,21:00 CET\n";
  EXPECT_NE(run(tool + "import " + logPath() + " " + dir_.file("log.csv") + " 2>&1").find("field OBDATE: Date:"),
            std::string::npos);
  EXPECT_EQ(run(tool + "export " + objectPath()).find("Good"), std::string::npos);
}

TEST_F(DetailsTest, CenterAndSlewTakeThePlaceAsTyped) {
  QDialog* d = openDetail(testing::kKeptM42);
  field(d, kDRA)->setText("06:00:00.0");
  field(d, kDDEC)->setText("-10:30:00");
  for (int button : {res::IDC_DETAIL_CENTER, res::IDC_DETAIL_SLEW}) {
    chart::viewState().centreRaHours = 0.0f;
    click(d, button);
    EXPECT_FLOAT_EQ(chart::viewState().centreRaHours.load(), 6.0f);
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
  EXPECT_FALSE(db::busyMarks().isSet(db::kDatabaseBusy));
  EXPECT_FLOAT_EQ(kept(testing::kKeptM42).raHours, 5.6f);
  EXPECT_EQ(std::string(kept(testing::kKeptM42).commonName), "Orion Nebula") << "names change at the next start";
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  EXPECT_NE(independentRead(objectPath()).find("\n M 42|NGC 1976|Great Orion Nebula|B|NEBUL|Ori|05:36:00.0|"),
            std::string::npos);
}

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
  xbase::setWriteFault(xbase::WriteFault::Fail, 0);
  click(d, res::IDC_DETAIL_ADD);
  click(d, res::IDC_DETAIL_UPDATE);
  xbase::setWriteFault(xbase::WriteFault::None, 0);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"You are about to add this object to the database.\nAre you sure?",
                                               "The object could not be added to the database.", "The object could not be saved in the database."}));
  ASSERT_EQ(dialog(res::IDD_OBJECT_DETAIL), d);
  EXPECT_EQ(field(d, kDCOMON)->text(), "typed by the user");
  EXPECT_TRUE(db::busyMarks().isSet(db::kDatabaseBusy));
  EXPECT_EQ(chart::catalogue().objectCount.load(), testing::kKeptCount);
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
  ASSERT_EQ(cat.objectCount.load(), testing::kKeptCount + 1);
  const chart::CatalogObject& added = cat.objects[testing::kKeptCount];
  EXPECT_EQ(added.recordNumber, 7);
  EXPECT_EQ(std::string(added.name), "M 43              ");
  EXPECT_EQ(std::string(added.commonName), "De Mairan's Nebula");
  EXPECT_EQ(std::string(added.constellation), "Ori");
  EXPECT_NEAR(added.raHours, 5.0f + 35.0f / 60 + 31.0f / 3600, 1e-5);
  EXPECT_FLOAT_EQ(added.magnitude, 4.0f);
  EXPECT_EQ(added.displayType, 'B');

  // A full catalogue takes the record but puts no object on the chart.
  keepObjects(testing::kKeptCount);
  d = openDetail(testing::kKeptM42);
  field(d, kDNAME1)->setText("M 43 b");
  click(d, res::IDC_DETAIL_ADD);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  EXPECT_EQ(cat.objectCount.load(), testing::kKeptCount);
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  const std::string data = independentRead(objectPath());
  EXPECT_NE(data.find("\n M 43|NGC 1976|De Mairan's Nebula|B|NEBUL|Ori|05:35:31.0|"), std::string::npos) << data;
  EXPECT_NE(data.find("\n M 43 b|"), std::string::npos) << data;
}

TEST_F(DetailsTest, DeleteIsRefusedWhileLogEntriesAreListed) {
  QDialog* d = openDetail(testing::kKeptM42);
  click(d, res::IDC_DETAIL_DELETE);
  EXPECT_EQ(boxes(), std::vector<std::string>{"This object has observations in the log, so it cannot be deleted.\nDelete its observations first."});
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), d);
}

TEST_F(DetailsTest, DeleteMarksTheRecordAndTakesTheObjectOffTheChart) {
  // The plot thread's queue, to see the chart asked for (in Manual mode too).
  MessageQueue plot;
  QueueSlotGuard published(workerQueues().plot, plot);
  ASSERT_EQ(chart::viewState().mode.load(), chart::kModeManual);
  QDialog* d = openDetail(testing::kKeptNgc7000);
  answer({BoxAnswer::No});
  click(d, res::IDC_DETAIL_DELETE);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), d);
  EXPECT_EQ(plot.size(), 0u);
  click(d, res::IDC_DETAIL_DELETE);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  EXPECT_EQ(kept(testing::kKeptNgc7000).displayType, chart::kDeletedDisplayType);
  EXPECT_EQ(plot.tryGet(), std::optional<int>(UM_REDRAW)) << "the chart redraws at once";
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  EXPECT_NE(independentRead(objectPath()).find("\n*NGC 7000|"), std::string::npos);
}

TEST_F(DetailsTest, AnExistingEntryOpensOnTheDetailsSideAtTheOtherEnd) {
  QDialog* d = openDetail(testing::kKeptM42);
  QDialog* log = openLog(d, 1);
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->windowTitle(), "Log File Detail");
  EXPECT_TRUE(db::busyMarks().isSet(db::kLogDetailOpen));
  EXPECT_FALSE(db::busyMarks().isSet(db::kNewLogEntry));
  EXPECT_EQ(field(log, kOBINDX)->text(), "M 42");
  EXPECT_EQ(field(log, kOBDATE)->text(), "2024-01-05");
  EXPECT_EQ(field(log, kOBLINE1)->text(), "Four stars in the trapezium");
  EXPECT_EQ(field(log, kOBIMAGE)->text(), "M42.png");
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
  EXPECT_TRUE(boxes().empty());

  // Exit asks before it drops changes to an existing entry (and asks nothing when there are
  // none); Update writes them.
  field(log, kOBLINE1)->setText("dropped");
  answer({BoxAnswer::No});
  click(log, res::IDC_LOG_EXIT);
  EXPECT_EQ(boxes(), std::vector<std::string>{"This observation has been changed.\nDo you wish to save the changes?"});
  EXPECT_EQ(dialog(res::IDD_LOG_DETAIL), nullptr);
  clearBoxes();
  log = openLog(d, 1);
  click(log, res::IDC_LOG_EXIT);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(dialog(res::IDD_LOG_DETAIL), nullptr);
  EXPECT_FALSE(db::busyMarks().isSet(db::kLogDetailOpen));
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
  EXPECT_EQ(boxes(), std::vector<std::string>{"You are about to add an observation of this object to the log.\nAre you sure?"});
  EXPECT_TRUE(db::busyMarks().isSet(db::kNewLogEntry));
  EXPECT_EQ(field(log, kOBINDX)->text(), "M 42");
  EXPECT_EQ(field(log, kOBDATE)->text(), "2026-04-12");
  EXPECT_EQ(field(log, kOBTIME)->text(), "21:05 CDT");
  EXPECT_EQ(lines(listIn(d, res::IDC_DETAIL_LOG_LIST)),
            (std::vector<std::string>{"  2023-11-20   ", "  2024-01-05   ", "  2026-04-12   ", "Add Entry"}));
  field(log, kOBLINE1)->setText("Seen with averted vision");
  click(log, res::IDC_LOG_EXIT);
  EXPECT_EQ(dialog(res::IDD_LOG_DETAIL), nullptr);
  EXPECT_FALSE(db::busyMarks().isSet(db::kNewLogEntry) || db::busyMarks().isSet(db::kLogDetailOpen));
  // The list keeps the entry: the object cannot be deleted now.
  click(d, res::IDC_DETAIL_DELETE);
  EXPECT_EQ(boxes().back(), "This object has observations in the log, so it cannot be deleted.\nDelete its observations first.");
  delete d;
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  EXPECT_NE(independentRead(logPath()).find("\n M 42|260412|21:05 CDT|||||Seen with averted vision|"),
            std::string::npos);
}

TEST_F(DetailsTest, DecliningAddEntryOpensNothing) {
  QDialog* d = openDetail(testing::kKeptM42);
  answer({BoxAnswer::No});
  EXPECT_EQ(openLog(d, kAddEntryRow), nullptr);
  EXPECT_FALSE(db::busyMarks().isSet(db::kLogDetailOpen));
  EXPECT_EQ(listIn(d, res::IDC_DETAIL_LOG_LIST)->count(), 3);
}

TEST_F(DetailsTest, EscAsksBeforeDroppingWhatWasTypedAndKeepsTheNewEntryAsAppended) {
  stampClock("260412", "21:05 CDT");
  QDialog* d = openDetail(testing::kKeptM42);
  QDialog* log = openLog(d, kAddEntryRow);
  field(log, kOBLINE1)->setText("not kept");
  clearBoxes();
  answer({BoxAnswer::No});
  pressEscape(log);
  EXPECT_EQ(boxes(), std::vector<std::string>{"This observation has been changed.\nDo you wish to save the changes?"});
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
  xbase::setWriteFault(xbase::WriteFault::Fail, 0);
  click(log, res::IDC_LOG_EXIT);
  click(log, res::IDC_LOG_UPDATE);
  xbase::setWriteFault(xbase::WriteFault::None, 0);
  EXPECT_EQ(dialog(res::IDD_LOG_DETAIL), log);
  EXPECT_EQ(field(log, kOBLINE1)->text(), "three lines of notes");
  EXPECT_EQ(boxes().back(), "The observation could not be saved in the log.");
  click(log, res::IDC_LOG_EXIT);
  EXPECT_EQ(dialog(res::IDD_LOG_DETAIL), nullptr);
  delete d;
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  EXPECT_NE(independentRead(logPath()).find("|three lines of notes|"), std::string::npos);
}

TEST_F(DetailsTest, ANewEntryTakesTheNameAsReadNotAsEdited) {
  QDialog* d = openDetail(testing::kKeptM42);
  field(d, kDNAME1)->setText("Renamed");
  QDialog* log = openLog(d, kAddEntryRow);
  EXPECT_EQ(field(log, kOBINDX)->text(), "M 42");
}

TEST_F(DetailsTest, With256EntriesListedANewEntryKeepsItsOwnNumber) {
  stopDatabase();
  std::vector<fixture::Record> log;
  for (int i = 0; i < 256; ++i) log.push_back({{"OBINDX", "Vega"}, {"OBDATE", "24" + std::to_string(1000 + i)}});
  ASSERT_TRUE(makeTables({{{"DNAME1", "Vega"}, {"DDSPLY", "0"}, {"DRA", "18:36:56.3"}, {"DDEC", "+38:47:01"}}}, log));
  startDatabase();
  QDialog* d = openDetail(ListObject{1, 18.6f, 38.8f, nullptr});
  ASSERT_NE(d, nullptr);
  QListWidget* dates = listIn(d, res::IDC_DETAIL_LOG_LIST);
  ASSERT_EQ(dates->count(), 257);
  auto* entry = dynamic_cast<LogDetail*>(openLog(d, 256));
  ASSERT_NE(entry, nullptr);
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

TEST_F(DetailsTest, ADeletedEntryStaysListedMarkedAndNoLongerHoldsTheObject) {
  QDialog* d = openDetail(testing::kKeptM31);
  EXPECT_EQ(lines(listIn(d, res::IDC_DETAIL_LOG_LIST)), (std::vector<std::string>{" *             ", "Add Entry"}));
  click(d, res::IDC_DETAIL_DELETE);
  EXPECT_EQ(boxes().back(), "This object has observations in the log, so it cannot be deleted.\nDelete its observations first.");
  QDialog* log = openLog(d, 0);
  answer({BoxAnswer::No});
  click(log, res::IDC_LOG_DELETE);
  EXPECT_EQ(dialog(res::IDD_LOG_DETAIL), log);
  click(log, res::IDC_LOG_DELETE);
  EXPECT_EQ(dialog(res::IDD_LOG_DETAIL), nullptr);
  // The open detail follows: the line is marked, and the object can go.
  QListWidget* dates = listIn(d, res::IDC_DETAIL_LOG_LIST);
  EXPECT_EQ(lines(dates), (std::vector<std::string>{" *  deleted", "Add Entry"}));
  EXPECT_TRUE(dates->item(0)->font().strikeOut());
  clearBoxes();
  answer({BoxAnswer::Yes});
  click(d, res::IDC_DETAIL_DELETE);
  EXPECT_EQ(boxes(), std::vector<std::string>{"You are about to delete this object.\nAre you sure?"});
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  EXPECT_NE(independentRead(logPath()).find("\n*M 31|"), std::string::npos);
  EXPECT_NE(independentRead(objectPath()).find("\n*M 31|"), std::string::npos);
}

TEST_F(DetailsTest, ADeletedEntryIsRecalledOnlyWhenAsked) {
  QDialog* d = openDetail(testing::kKeptM31);
  click(openLog(d, 0), res::IDC_LOG_DELETE);
  clearBoxes();
  answer({BoxAnswer::No});
  EXPECT_EQ(openLog(d, 0), nullptr);
  EXPECT_EQ(boxes(), std::vector<std::string>{"This observation has been deleted.\nDo you wish to recall it?"});
  EXPECT_FALSE(db::busyMarks().isSet(db::kLogDetailOpen));
  QDialog* log = openLog(d, 0);  // Yes
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(field(log, kOBINDX)->text(), "M 31");
  delete d;
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  EXPECT_NE(independentRead(logPath()).find("\n M 31|"), std::string::npos);
}

TEST_F(DetailsTest, AMissingLogIsReportedAndTheObjectsStillServe) {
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
  EXPECT_EQ(listIn(entries, res::IDC_LIST_BOX)->count(), 2);  // "No objects match" and the end line
  click(entries, res::IDC_LIST_EXIT);

  QDialog* d = openDetail(testing::kKeptM42);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(lines(listIn(d, res::IDC_DETAIL_LOG_LIST)), std::vector<std::string>{"Add Entry"});
  clearBoxes();
  EXPECT_EQ(openLog(d, 0), nullptr);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"You are about to add an observation of this object to the log.\nAre you sure?",
                                               "The observation could not be added to the log."}));
  EXPECT_FALSE(db::busyMarks().isSet(db::kLogDetailOpen));
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), d);
}

}  // namespace
}  // namespace vyr::app
