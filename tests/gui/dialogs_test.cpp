// The setup and view dialogs, headless and found by identifier: their controls and texts,
// what Ok, On, Off, Cancel, Esc and Close store in memory and in the profile file, the
// notices, the spin button and slider of Zoom, and F1's help panel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QDateTimeEdit>
#include <QPointer>
#include <QRadioButton>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/dialogs/buffersdialog.h"
#include "app/dialogs/displayswitchesdialog.h"
#include "app/dialogs/filenamesdialog.h"
#include "app/dialogs/filterdialog.h"
#include "app/dialogs/locationdialog.h"
#include "app/dialogs/sitesdialog.h"
#include "app/dialogs/timedialog.h"
#include "app/start/productinfo.h"
#include "app/start/programhelp.h"
#include "app/window/menutree.h"
#include "app/dialogs/zoomdialog.h"
#include "chart/catalog.h"
#include "menufixture.h"
#include "platform/gui/helpwindow.h"
#include "platform/messages.h"
#include "platform/workers.h"
#include "ephem/chartclock.h"
#include "resources/resourceids.h"

namespace vyr::app {
namespace {

using fixture::BoxRecorder;
using fixture::control;
using fixture::ProgramProfile;
using fixture::QueueTap;
using namespace vyr::res;

// The Buffers tests expect this text after an accepted count. The Filenames dialog words its
// notice differently, so its test spells that one out.
const std::string kRestartText =
    "You have changed Vyrlume startup parameters.  You should restart Vyrlume to have them take effect.";

using Maker = std::function<QDialog*()>;

// One row holds what a dialog must show. The maker returns a new dialog without a parent, so
// whoever calls it must see to its end: by a smart pointer, by closing it, or by leaving it to
// TearDown. The id is compared with the dialog's object name read as a number.
struct Controls {
  const char* name;
  Maker make;
  int id;
  const char* title;
  // The label has to be a QLabel whose buddy is the entry, so a text that merely stands near the
  // field does not pass. The number is compared with the entry's maxLength.
  std::vector<std::tuple<int, const char*, int>> entries;  // id, label, most characters
  std::vector<std::pair<int, const char*>> checks;
  std::vector<std::pair<int, const char*>> buttons;
};

// The table drives several tests, so a row added here is also sent Esc, a letter key and F1. Give
// each row at least two buttons, because CancelStoresNothing reads the second one without checking
// the size. Control identifiers repeat between dialogs (2331 is Grid Lines in one and
// Constellation Names in another), so a lookup needs its dialog as the starting point.
std::vector<Controls> everyDialog() {
  return {
      {"Buffers",
       [] { return new BuffersDialog(nullptr); },
       2110,
       "Vyrlume Setup Buffers",
       {{2111, "Buffers Allocated", 9}, {2112, "Total Objects", 9}, {2113, "Objects Requested", 9}},
       {},
       {{1, "Ok"}, {2, "Cancel"}}},
      {"Location",
       [] { return new LocationDialog(nullptr); },
       2200,
       "Vyrlume Setup Location",
       {{2204, "Latitude", 32}, {2205, "Longitude", 32}, {2206, "Telescope Port", 80}},
       {},
       {{1, "Ok"}, {2, "Cancel"}}},
      {"Sites",
       [] { return new SitesDialog(nullptr); },
       2560,
       "Vyrlume Sites",
       {{2562, "Name", 40}},
       {},
       {{1, "Use"}, {2563, "Save As"}, {2565, "Delete"}, {2, "Close"}}},
      {"Date and Time",
       [] { return new TimeDialog(nullptr, {}); },
       2550,
       "Vyrlume Date and Time",
       {},
       {},
       {{1, "Ok"}, {2555, "Now"}, {2, "Cancel"}}},
      {"Filenames",
       [] { return new FilenamesDialog(nullptr); },
       2100,
       "Vyrlume Filenames",
       {{2101, "VyrData", 80}, {2102, "VyrLogf", 80}, {2103, "VyrView", 80}},
       {},
       {{1, "Ok"}, {2, "Cancel"}}},
      {"Zoom", [] { return new ZoomDialog(nullptr); }, 2320, "Zoom Parameter", {}, {}, {{1, "Ok"}, {2, "Cancel"}}},
      {"Lines",
       [] { return new DisplaySwitchesDialog(linesLayout(), {}, nullptr); },
       2325,
       "Lines Selection",
       {},
       {{2331, "Grid Lines"},
        {2332, "Constellation Lines"},
        {2333, "Constellation Boundaries"},
        {2334, "Ecliptic Plane"},
        {2335, "Galactic Plane"},
        {2336, "Meridian"},
        {2337, "Horizon"}},
       {{1, "On"}, {2, "Off"}}},
      {"Names",
       [] { return new DisplaySwitchesDialog(namesLayout(), {}, nullptr); },
       2330,
       "Names Selection",
       {},
       {{2331, "Constellation Names"},
        {2332, "Type 0-9 - Stars"},
        {2333, "Type * - Solar System"},
        {2334, "Type A - Asterisms"},
        {2335, "Type B - Bright Nebula"},
        {2336, "Type C - Globular Clusters"},
        {2337, "Type D - Dark Nebula"},
        {2338, "Type G - Galaxies"},
        {2339, "Type O - Open Clusters"},
        {2340, "Type P - Planetary Nebula"},
        {2341, "Type Q - Quasars"},
        {2342, "Type X - Nonexistent"}},
       {{1, "On"}, {2, "Off"}}},
  };
}

// Each test gets its own profile and its own tap on the plot queue. A typical test shows a dialog,
// works its controls by identifier, closes it, then compares the settings in memory, the profile's
// text, the recorded message boxes and the redraw requests.
class Dialogs : public ::testing::Test {
 protected:
  // The dialogs have no parent, so one that a test leaves open, or that a failed ASSERT skips
  // past, is still among the top-level widgets and is deleted here. This runs before the fixture's
  // members are destroyed, so the profile and the queue tap still exist while the dialogs go.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(w)) delete w;
    fixture::settle();
  }
  // A dialog shown as the menu shows it, watched so that its end can be seen.
  static QPointer<QDialog> show(QDialog* dialog) {
    dialog->show();
    return QPointer<QDialog>(dialog);
  }
  // The pointer turns null when Qt destroys the dialog. Settling first lets a deletion that is
  // still pending take place, so both answers count: true means really gone and not just hidden,
  // false means it stayed open after the events were handled.
  static bool destroyed(const QPointer<QDialog>& d) {
    fixture::settle();
    return d.isNull();
  }
  // The old text is selected and deleted, then the new one goes in as key presses, so the entry's
  // length limit and its edit signals work as they do for a user, which setText would not give. An
  // empty text sends no keys and leaves the field empty, which the refused empty count relies on.
  static void type(QLineEdit* entry, const QString& text) {
    entry->selectAll();
    entry->del();
    QTest::keyClicks(entry, text);
  }

  // Declared before the tap, so the profile is set up first and destroyed last.
  ProgramProfile profile_;
  // Catches what is sent to the plot worker, so a test can count UM_REDRAW requests without a
  // chart being drawn.
  QueueTap plot_{workerQueues().plot};
};

// The dialogs are built but not shown here, and the unique_ptr frees each one even when an ASSERT
// leaves the test early.
TEST_F(Dialogs, EveryControlUnderItsIdentifierWithItsText) {
  for (const Controls& c : everyDialog()) {
    std::unique_ptr<QDialog> d(c.make());
    EXPECT_EQ(d->objectName().toInt(), c.id) << c.name;
    EXPECT_EQ(d->windowTitle().toStdString(), c.title) << c.name;
    for (const auto& [id, label, most] : c.entries) {
      auto* entry = control<QLineEdit>(d.get(), id);
      ASSERT_NE(entry, nullptr) << c.name << " " << id;
      EXPECT_EQ(entry->maxLength(), most) << id;
      bool labelled = false;
      // The result is gathered over the dialog's labels, so one label with the right buddy and the
      // right text is enough, wherever it comes in the list.
      for (QLabel* l : d->findChildren<QLabel*>()) labelled |= l->buddy() == entry && l->text() == label;
      EXPECT_TRUE(labelled) << id << " " << label;
    }
    for (const auto& [id, text] : c.checks) {
      auto* box = control<QCheckBox>(d.get(), id);
      ASSERT_NE(box, nullptr) << c.name << " " << id;
      EXPECT_EQ(box->text().toStdString(), text);
    }
    for (const auto& [id, text] : c.buttons) {
      auto* button = control<QPushButton>(d.get(), id);
      ASSERT_NE(button, nullptr) << c.name << " " << id;
      EXPECT_EQ(button->text().toStdString(), text);
    }
    // Identifier 1 is the button Enter presses, whatever its text: Ok in most rows, Use in Sites,
    // On in Lines and Names.
    EXPECT_TRUE(control<QPushButton>(d.get(), 1)->isDefault()) << c.name;
  }
  // The table's entries are looked up as QLineEdit, so Zoom's spin box, slider and caption need
  // their own checks.
  ZoomDialog zoom(nullptr);
  ASSERT_NE(control<QSpinBox>(&zoom, 2321), nullptr);
  ASSERT_NE(control<QSlider>(&zoom, 2322), nullptr);
  bool spinLabel = false;
  for (QLabel* l : zoom.findChildren<QLabel*>()) spinLabel |= l->text() == "Horizontal Degrees";
  EXPECT_TRUE(spinLabel);
}

// Texts that were once misspelt on screen: the filter's axis and the Help menu's first item
// (the Zoom, Lines and Names texts are in the table above).
TEST_F(Dialogs, TheFilterAndHelpMenuTextsAreSpeltRight) {
  settings::ObjectFilter record;
  FilterDialog filter(FilterKind::Display, record, nullptr);
  QStringList labels;
  for (QLabel* l : filter.findChildren<QLabel*>()) labels << l->text();
  EXPECT_TRUE(labels.contains("Right Ascension")) << labels.join('|').toStdString();
  // Stays empty if the menu tree has no entry with this identifier, and the comparison below then
  // fails. The tilde is part of the stored label.
  std::string helpContents;
  for (const MenuEntry& e : menuTree())
    if (e.id == IDM_HELP_CONTENTS) helpContents = e.label;
  EXPECT_EQ(helpContents, "Help ~Contents...");
}

// The events are built by hand and sent directly, because the test has to read their accepted flag
// afterwards. A letter's press must come back accepted, so it travels no further, while its
// release must come back ignored. Neither may close the dialog; Esc must both close and destroy
// it.
TEST_F(Dialogs, EscClosesAndDestroysOtherKeysGoNoFurther) {
  for (const Controls& c : everyDialog()) {
    QPointer<QDialog> d = show(c.make());
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    QCoreApplication::sendEvent(d, &letter);
    EXPECT_TRUE(letter.isAccepted()) << c.name;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Q, Qt::NoModifier, "q");
    QCoreApplication::sendEvent(d, &release);
    EXPECT_FALSE(release.isAccepted()) << c.name;
    EXPECT_FALSE(destroyed(d)) << c.name;
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_TRUE(destroyed(d)) << c.name;
  }
}

TEST_F(Dialogs, BuffersShowsTheCountsAndStoresAnAcceptedCount) {
  chart::Catalogue& cat = chart::catalogue();
  // Remembered so that the test can show, after Ok, that a new count changes the setting and the
  // profile but not the buffer already in use.
  const std::int32_t allocated = cat.Vdat_max.load();
  cat.Vdat_fil = 9110;
  cat.Vdat_ned = 8800;
  BoxRecorder boxes;
  QPointer<QDialog> d = show(new BuffersDialog(nullptr));
  EXPECT_EQ(control<QLineEdit>(d, 2111)->text(), "60000");
  EXPECT_EQ(control<QLineEdit>(d, 2112)->text(), "9110");
  EXPECT_EQ(control<QLineEdit>(d, 2113)->text(), "8800");
  type(control<QLineEdit>(d, 2111), "5000");
  control<QPushButton>(d, 1)->click();
  EXPECT_TRUE(destroyed(d));
  EXPECT_EQ(settings::programSettings().objectBuffers, 5000);
  // The count is written as four bytes, lowest first: 5000 is 0x1388, so the bytes are 88 13 00
  // 00.
  EXPECT_TRUE(profile_.has("Objects=hex:88130000")) << profile_.text();
  // The buffer of this run keeps its size.
  EXPECT_EQ(cat.Vdat_max.load(), allocated);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].kind, BoxKind::Information);
  EXPECT_EQ(boxes.boxes()[0].title, "Vyrlume Setup");
  EXPECT_EQ(boxes.boxes()[0].text, kRestartText);
}

// The accepted range is 1 to 2000000, with both ends in the table and 2000001 just outside. The
// entry \" 12x\" gives 12, so a leading blank and trailing text do not spoil a number. Zero can
// mark a refused row because zero is itself a refused count.
TEST_F(Dialogs, BuffersKeepsTheCountForAnEntryTheNextStartCouldNotUse) {
  const struct {
    const char* entry;
    std::int32_t stored;  // 0: refused
  } cases[] = {
      {"", 0},       {"abc", 0},        {"0", 0},     {"-5", 0},          {"2000001", 0},
      {"999999999", 0}, {"2000000", 2000000}, {"1", 1}, {" 12x", 12},
  };
  for (const auto& c : cases) {
    // Accepted rows change the count, so each row goes back to 60000 first; the refusal text
    // quotes that number and the later checks compare with it.
    settings::writeObjects(60000);
    const std::string before = profile_.text();
    BoxRecorder boxes;
    QPointer<QDialog> d = show(new BuffersDialog(nullptr));
    type(control<QLineEdit>(d, 2111), c.entry);
    control<QPushButton>(d, 1)->click();
    if (c.stored == 0) {
      EXPECT_FALSE(destroyed(d)) << c.entry;  // open for another try
      EXPECT_EQ(boxes.texts(), std::vector<std::string>{
                                   "Buffers Allocated takes a number from 1 to 2000000; the buffers stay at 60000."})
          << c.entry;
      EXPECT_EQ(settings::programSettings().objectBuffers, 60000) << c.entry;
      EXPECT_EQ(profile_.text(), before) << c.entry;
      // A refused entry leaves the dialog open, so it has to be closed before the next row opens
      // its own.
      d->close();
    } else {
      EXPECT_TRUE(destroyed(d)) << c.entry;
      EXPECT_EQ(settings::programSettings().objectBuffers, c.stored) << c.entry;
      EXPECT_EQ(boxes.texts(), std::vector<std::string>{kRestartText}) << c.entry;
    }
  }
}

TEST_F(Dialogs, LocationShowsTheSiteAndOffersTheZoneOfAnOldRule) {
  // The test profile has only TZ=CST+06CDT: the zone it stands for is chosen, with a note.
  QPointer<QDialog> d = show(new LocationDialog(nullptr));
  EXPECT_EQ(control<QLineEdit>(d, 2204)->text(), "+30:16:00");
  EXPECT_EQ(control<QLineEdit>(d, 2205)->text(), "+097:44:00");
  EXPECT_EQ(control<QLineEdit>(d, 2206)->text(), "COM1");
  auto* zones = control<QListWidget>(d, 2208);
  ASSERT_NE(zones, nullptr);
  ASSERT_NE(zones->currentItem(), nullptr);
  EXPECT_EQ(zones->currentItem()->text(), "America/Chicago");
  ASSERT_NE(control<QLabel>(d, 2209), nullptr);
  EXPECT_TRUE(control<QLabel>(d, 2209)->text().contains("CST+06CDT"));
  // The search narrows the list; a search that names one zone chooses it.
  type(control<QLineEdit>(d, 2207), "berl");
  ASSERT_EQ(zones->count(), 1);
  EXPECT_EQ(zones->item(0)->text(), "Europe/Berlin");
  // No row of the list was clicked: Ok takes the zone that the search alone has chosen.
  control<QPushButton>(d, 1)->click();
  EXPECT_TRUE(destroyed(d));
  EXPECT_TRUE(profile_.has("Zone=Europe/Berlin")) << profile_.text();
  EXPECT_TRUE(profile_.has("TZ=CST+06CDT"));  // the old rule stays for older readers
}

// Accepted texts are stored in one form, degrees:minutes:seconds with west longitudes positive. A
// signed decimal is read the other way round, east positive, so \"+151.2093\" is stored as
// -151:12:33. For \"97.7431 W\", 0.7431 degrees is 44.586 minutes and 0.586 minutes is about 35
// seconds, giving +097:44:35.
TEST_F(Dialogs, LocationSavesOnlyWhatItReadsAndNamesTheFirstFaultyField) {
  const struct {
    const char *lat, *lon, *port;
    int faulty;          // 0: saved
    const char* message;  // the box, when faulty
    const char *storedLat, *storedLon;
  } cases[] = {
      {"30 16 02 N", "97.7431 W", "USB0", 0, "", "+30:16:02", "+097:44:35"},
      {"-33.86889", "+151.2093", "COM2", 0, "", "-33:52:08", "-151:12:33"},
      {"+3x:00:00", "-97.7431", "COM1", 2204,
       "Latitude \"+3x:00:00\" cannot be read as degrees, minutes and seconds: enter it as +30:16:02, 30.2672, "
       "30 16 02 N or 30\xC2\xB0" "16'02\"N."},
      {"30", "97 44 N", "COM1", 2205,
       "Longitude \"97 44 N\" takes E or W, not N or S: enter it as 97.7431 W, -97.7431 (a signed decimal is east "
       "positive) or +097:44:35 (west positive)."},
      {"30", "97", "TTY", 2206,
       "Telescope Port \"TTY\" names no serial port: enter COM1 to COM9, USB0 to USB9, ACM0 to ACM9 or a device "
       "path."},
  };
  for (const auto& c : cases) {
    // Accepted rows save a new site, so the text to compare with is taken anew for each row.
    profile_.reread();
    const std::string before = profile_.text();
    BoxRecorder boxes;
    QPointer<QDialog> d = show(new LocationDialog(nullptr));
    type(control<QLineEdit>(d, 2204), c.lat);
    type(control<QLineEdit>(d, 2205), c.lon);
    type(control<QLineEdit>(d, 2206), c.port);
    control<QPushButton>(d, 1)->click();
    if (c.faulty) {
      EXPECT_FALSE(destroyed(d)) << c.lat;
      EXPECT_EQ(boxes.texts(), std::vector<std::string>{c.message});
      auto* field = control<QLineEdit>(d, c.faulty);
      EXPECT_TRUE(field->hasFocus() || QApplication::focusWidget() == field) << c.faulty;
      // The faulty text is selected as a whole, so the next key typed replaces it.
      EXPECT_EQ(field->selectedText(), field->text()) << c.faulty;
      // The last row has a latitude and a longitude that can be read and only a bad port. Nothing
      // of it may reach the file, so the fields have to be checked before the first of them is
      // written.
      EXPECT_EQ(profile_.text(), before);  // nothing saved
      d->close();
      continue;
    }
    EXPECT_TRUE(destroyed(d)) << c.lat;
    EXPECT_TRUE(boxes.texts().empty()) << c.lat;
    for (const std::string& line : {std::string("Lat=") + c.storedLat, std::string("Lon=") + c.storedLon,
                                   std::string("Com=") + c.port, std::string("Zone=America/Chicago"),
                                   std::string("Setup=N")})
      EXPECT_TRUE(profile_.has(line)) << line << "\n" << profile_.text();
    // The site changes at once, without a restart.
    const settings::ObserverSite& site = settings::programSettings().site;
    EXPECT_EQ(site.latitudeText, c.storedLat);
    EXPECT_EQ(site.zoneName, "America/Chicago");
    // The numbers the program calculates with must follow the stored text: the degrees are
    // compared with a fresh parse of that text, which would show constants left over from the
    // previous site.
    EXPECT_NEAR(site.constants.latitudeDeg, settings::parseLatitudeText(c.storedLat).signedDegrees(), 1e-9);
    EXPECT_FALSE(settings::programSettings().firstRun());
  }
}

// The steps build on one another: Home is saved, refused under a bad name, left for Berlin, chosen
// again and deleted. Named sites stand before the cities, which is why row 0 is Home in the later
// steps.
TEST_F(Dialogs, SitesKeepsNamedSitesAndMakesOneCurrentAtOnce) {
  // Save the current location as "Home".
  QPointer<QDialog> d = show(new SitesDialog(nullptr));
  type(control<QLineEdit>(d, 2562), "Home");
  control<QPushButton>(d, 2563)->click();
  EXPECT_TRUE(profile_.has("Site1=Home||+30:16:00|+097:44:00")) << profile_.text();
  auto* list = control<QListWidget>(d, 2561);
  ASSERT_GT(list->count(), 100);  // Home, then the cities of the zone table
  EXPECT_EQ(list->item(0)->text(), "Home    +30:16:00 +097:44:00  (current)");
  // A name that cannot be kept is refused with the field named.
  {
    BoxRecorder boxes;
    type(control<QLineEdit>(d, 2562), "a|b");
    control<QPushButton>(d, 2563)->click();
    // The bar separates the parts of a Site line in the profile, so a name containing one could
    // not be read back.
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Name \"a|b\" cannot be kept: give 1 to 40 characters without \"|\".");
  }
  // Use a city: Berlin's zone and place become the site's at once; the port stays.
  const QList<QListWidgetItem*> berlin = list->findItems("City: Berlin  Europe/Berlin", Qt::MatchStartsWith);
  // Guards the call of first() below, and shows that the label picks out a single city.
  ASSERT_EQ(berlin.size(), 1);
  list->setCurrentItem(berlin.first());
  control<QPushButton>(d, 1)->click();
  EXPECT_TRUE(destroyed(d));
  const settings::ObserverSite& site = settings::programSettings().site;
  EXPECT_EQ(site.zoneName, "Europe/Berlin");
  EXPECT_EQ(site.latitudeText, "+52:30:00");
  EXPECT_EQ(site.longitudeText, "-013:22:00");
  // The text counts west as positive and the constant counts east as positive, so -013:22:00
  // becomes 13 + 22/60, about 13.367 degrees.
  EXPECT_NEAR(site.constants.eastLongitudeDeg, 13.0 + 22.0 / 60.0, 1e-9);
  EXPECT_EQ(site.telescopePort, "COM1");
  EXPECT_TRUE(profile_.has("Zone=Europe/Berlin"));
  // Back home from the list, then delete the named site.
  d = show(new SitesDialog(nullptr));
  // Use destroyed the earlier dialog together with its list, so the list pointer must be fetched
  // again from each new dialog.
  list = control<QListWidget>(d, 2561);
  list->setCurrentRow(0);
  control<QPushButton>(d, 1)->click();
  EXPECT_EQ(settings::programSettings().site.latitudeText, "+30:16:00");
  d = show(new SitesDialog(nullptr));
  list = control<QListWidget>(d, 2561);
  list->setCurrentRow(0);
  control<QPushButton>(d, 2565)->click();
  EXPECT_TRUE(settings::programSettings().sites.empty());
  EXPECT_TRUE(profile_.has("Site1=")) << profile_.text();
  // Delete, unlike Use, leaves the dialog open.
  d->close();
}

// On 14 March 2027 Chicago's clocks jump from 02:00 to 03:00. 03:30 local is therefore already
// summer time, five hours behind UT, and the first two instants differ by 18000 seconds. 02:30
// does not occur there and must be refused. The typed values are built in UTC so that the test
// machine's own zone cannot shift them; what counts is the date and time they show.
TEST_F(Dialogs, DateAndTimeSetsTheChartsClockInLocalTimeOrUT) {
  ASSERT_TRUE(settings::writeZone("America/Chicago"));
  const struct {
    bool universal;
    QDateTime typed;
    std::optional<double> instant;  // nothing: refused, the dialog stays open
  } cases[] = {
      {false, QDateTime(QDate(2027, 3, 14), QTime(3, 30, 0), Qt::UTC), 1805013000.0},  // 08:30 UT, CDT
      {true, QDateTime(QDate(2027, 3, 14), QTime(3, 30, 0), Qt::UTC), 1804995000.0},
      {false, QDateTime(QDate(2027, 3, 14), QTime(2, 30, 0), Qt::UTC), std::nullopt},  // skipped locally
  };
  for (const auto& c : cases) {
    // Each row starts from the running clock, so a state still live after the refusal shows that
    // the rejected entry did not touch it.
    ephem::chartClock().followRealClock();
    int changes = 0;
    BoxRecorder boxes;
    // The callback stands for whoever must hear of a new chart time. It is expected once for an
    // accepted time and not at all for a refused one.
    QPointer<QDialog> d = show(new TimeDialog(nullptr, [&] { ++changes; }));
    control<QRadioButton>(d, c.universal ? 2553 : 2552)->setChecked(true);
    control<QDateTimeEdit>(d, 2551)->setDateTime(c.typed);
    control<QPushButton>(d, 1)->click();
    const ephem::ChartClockState state = ephem::chartClock().stateAt(ephem::realClockSeconds());
    if (!c.instant) {
      EXPECT_FALSE(destroyed(d));
      ASSERT_EQ(boxes.texts().size(), 1u);
      EXPECT_EQ(boxes.texts()[0], "Date and time 2027-03-14 02:30:00 does not exist in America/Chicago: the clocks "
                                  "skip it when summer time starts. Enter another time.");
      EXPECT_TRUE(state.live);
      EXPECT_EQ(changes, 0);
      // Now gives the chart back to the real clock.
      control<QPushButton>(d, 2555)->click();
      EXPECT_TRUE(destroyed(d));
      EXPECT_TRUE(ephem::chartClock().stateAt(ephem::realClockSeconds()).live);
      continue;
    }
    EXPECT_TRUE(destroyed(d));
    EXPECT_FALSE(state.live);
    EXPECT_NEAR(state.instantSeconds, *c.instant, 5.0) << c.universal;  // it runs on from there at 1x
    EXPECT_EQ(changes, 1);
  }
  // The chart's clock is shared by the whole program, so a time set here would otherwise carry
  // over into later tests.
  ephem::chartClock().followRealClock();
}

TEST_F(Dialogs, LocationReportsEachFailedWriteAndGoesOn) {
  // A directory under this name stands in the way of the file a save has to create there. Unlike
  // withdrawn write permission, this also stops a privileged user's test run.
  std::filesystem::create_directory(profile_.path() + ".new");  // every save fails
  BoxRecorder boxes;
  QPointer<QDialog> d = show(new LocationDialog(nullptr));
  control<QPushButton>(d, 1)->click();
  EXPECT_TRUE(destroyed(d));
  // The order of the boxes is the order of the writes: one failure must not keep the remaining
  // keys from being tried, and each gets its own box. The last text ends in a newline, which
  // belongs to the comparison.
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Unable to write Zone parameter", "Unable to write Lat parameter",
                                                     "Unable to write Lon parameter", "Unable to write Com parameter",
                                                     "Unable to write Setup parameter\n"}));
  EXPECT_EQ(boxes.boxes()[0].title, "Error!");
  EXPECT_FALSE(settings::programSettings().firstRun());  // memory changed all the same
}

TEST_F(Dialogs, FilenamesStoresThePathsAndSaysARestartIsNeeded) {
  BoxRecorder boxes;
  QPointer<QDialog> d = show(new FilenamesDialog(nullptr));
  EXPECT_EQ(control<QLineEdit>(d, 2101)->text().toStdString(), profile_.dir().file("VyrData.dbf"));
  EXPECT_EQ(control<QLineEdit>(d, 2103)->text().toStdString(), profile_.dir().file("Images/"));
  type(control<QLineEdit>(d, 2101), "/data/sky/VyrData.dbf");
  type(control<QLineEdit>(d, 2102), "/data/sky/VyrLogf.dbf");
  type(control<QLineEdit>(d, 2103), "/data/sky/Images/");
  control<QPushButton>(d, 1)->click();
  EXPECT_TRUE(destroyed(d));
  for (const char* line : {"VyrData=/data/sky/VyrData.dbf", "VyrLogf=/data/sky/VyrLogf.dbf", "VyrView=/data/sky/Images/"})
    EXPECT_TRUE(profile_.has(line)) << line;
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].title, "Vyrlume Filenames");
  EXPECT_EQ(boxes.boxes()[0].text,
            "You have changed Vyrlume Filenames parameters.  You should restart Vyrlume to have them take effect.");
}

TEST_F(Dialogs, CancelStoresNothing) {
  for (const Controls& c : everyDialog()) {
    // Picks the rows whose second button is Cancel: Buffers, Location, Filenames and Zoom. The
    // filter is needed because identifier 2 does not mean Cancel everywhere; in Lines and Names it
    // is Off, which stores. Making a std::string compares the characters and not the pointers.
    if (c.buttons[1].second != std::string("Cancel")) continue;
    const std::string before = profile_.text();
    BoxRecorder boxes;
    QPointer<QDialog> d = show(c.make());
    control<QPushButton>(d, 2)->click();
    EXPECT_TRUE(destroyed(d)) << c.name;
    EXPECT_EQ(profile_.text(), before) << c.name;
    EXPECT_TRUE(boxes.boxes().empty()) << c.name;
    EXPECT_EQ(plot_.count(UM_REDRAW), 0) << c.name;
  }
}

TEST_F(Dialogs, ZoomSpinAndSliderFollowEachOther) {
  // The typed pointer is kept because value() belongs to ZoomDialog. It must not be used after Ok,
  // which destroys the dialog.
  auto* zoom = new ZoomDialog(nullptr);
  QPointer<QDialog> d = show(zoom);
  QSpinBox* spin = control<QSpinBox>(d, 2321);
  QSlider* slider = control<QSlider>(d, 2322);
  EXPECT_EQ(spin->minimum(), 1);
  EXPECT_EQ(spin->maximum(), 360);
  EXPECT_EQ(slider->minimum(), 0);
  EXPECT_EQ(slider->maximum(), 36);
  // Both start at the stored zoom: the range's notice of 1 at creation moved nothing.
  EXPECT_EQ(spin->value(), 100);
  // One slider position is five degrees, so 100 stands at position 20.
  EXPECT_EQ(slider->value(), 20);
  EXPECT_EQ(zoom->value(), 100);

  // 250 typed: the slider at 180 (position 36), the spin keeps 250.
  spin->selectAll();
  QTest::keyClicks(spin, "250");
  // The slider ends at 36, which stands for 180. If its move were passed back to the spin box, the
  // typed 250 would turn into 180.
  EXPECT_EQ(spin->value(), 250);
  EXPECT_EQ(slider->value(), 36);
  EXPECT_EQ(zoom->value(), 250);

  // The slider to 0: the spin at 1, not 0; to position 7: 35.
  QTest::keyClick(slider, Qt::Key_Home);
  EXPECT_EQ(slider->value(), 0);
  // Position 0 would give zero degrees, which is below the spin box's minimum, so it stands for 1.
  EXPECT_EQ(spin->value(), 1);
  EXPECT_EQ(zoom->value(), 1);
  QTest::keyClick(slider, Qt::Key_PageUp);  // six positions
  // Page Up goes from 0 to 6 and Right to 7, and 7 times 5 is 35.
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(spin->value(), 35);

  // The scale: a tick under the handle of each position, left to right.
  auto* scale = d->findChild<ZoomScale*>(QString::fromUtf8(kZoomScaleName));
  ASSERT_NE(scale, nullptr);
  for (int p = 1; p <= 36; ++p) EXPECT_GT(scale->tickX(p), scale->tickX(p - 1)) << p;

  // Ok: the chart's zoom and the profile, then a chart.
  control<QPushButton>(d, 1)->click();
  EXPECT_TRUE(destroyed(d));
  EXPECT_FLOAT_EQ(chart::viewState().zoomDegrees.load(), 35.0f);
  EXPECT_EQ(settings::programSettings().zoomDegrees, 35);
  // 35 is 0x23, written as four bytes with the lowest first.
  EXPECT_TRUE(profile_.has("Zoom=hex:23000000")) << profile_.text();
  // The count covers the whole test, so it also shows that the earlier moves of the spin box and
  // slider asked for no chart: the zoom takes effect with Ok.
  EXPECT_EQ(plot_.count(UM_REDRAW), 1);
}

// The stored value 500 lies above the spin box's maximum of 360 and must still survive an
// untouched Ok, so the dialog cannot simply store what the spin box is able to show. The slider
// caps at 180 and divides by five without remainder: 1 gives position 0, and 360 and 500 both give
// 36.
TEST_F(Dialogs, ZoomOkUntouchedKeepsTheStoredZoom) {
  for (const int stored : {1, 100, 360, 500}) {
    settings::writeZoom(stored);
    // A zoom that none of the rows stores, so the later match proves that Ok wrote the view state.
    chart::viewState().zoomDegrees = 0.5f;
    QPointer<QDialog> d = show(new ZoomDialog(nullptr));
    EXPECT_EQ(control<QSlider>(d, 2322)->value(), std::min(stored, 180) / 5) << stored;
    control<QPushButton>(d, 1)->click();
    EXPECT_EQ(settings::programSettings().zoomDegrees, stored);
    EXPECT_FLOAT_EQ(chart::viewState().zoomDegrees.load(), static_cast<float>(stored));
  }
  EXPECT_EQ(zoomSliderPosition(250), 36);
  EXPECT_EQ(zoomSliderPosition(4), 0);
  EXPECT_EQ(zoomFromSliderPosition(0), 1);
  EXPECT_EQ(zoomFromSliderPosition(36), 180);
}

TEST_F(Dialogs, LinesAndNamesApplyTheirBoxesHoweverTheyClose) {
  // Rereads the profile, so the switches returned come from the file. It is called last in each
  // row, because the checks before it are about what closing the dialog left in memory.
  const auto stored = [&] {
    ProgramProfile& p = profile_;
    p.reread();
    return settings::programSettings().display;
  };
  const struct {
    const char* name;
    const DisplaySwitchesLayout& layout;
    int box;                       // unchecked before closing
    settings::DisplaySwitch its;   // that box's switch
    std::function<void(QDialog*)> close;
    // On gives true and Off gives false. Esc and Close leave it empty: the boxes are still
    // applied, but the master switch stays as it was and the menu is told nothing.
    std::optional<bool> master;    // what the menu is told; nothing: kept
  } cases[] = {
      {"Lines Off", linesLayout(), 2336, settings::kMeridian, [](QDialog* d) { control<QPushButton>(d, 2)->click(); },
       false},
      {"Lines Esc", linesLayout(), 2336, settings::kMeridian, [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); },
       std::nullopt},
      {"Lines Close", linesLayout(), 2331, settings::kGridLines, [](QDialog* d) { d->close(); }, std::nullopt},
      {"Names On", namesLayout(), 2342, settings::kNamesNonexistent,
       [](QDialog* d) { control<QPushButton>(d, 1)->click(); }, true},
      {"Names Off", namesLayout(), 2331, settings::kConstellationNames,
       [](QDialog* d) { control<QPushButton>(d, 2)->click(); }, false},
  };
  for (const auto& c : cases) {
    // Start from everything on but the master switch, so On shows too.
    settings::DisplaySwitches start;
    // An empty optional also counts as unequal to true, so the master starts on in the Off, Esc
    // and Close rows and off in the On row. On and Off thus each make a visible change, and a
    // wrongly cleared master shows in the other rows.
    start.set(c.layout.master, c.master != true ? true : false);
    settings::writeDisplay(start);
    chart::viewState().display.set(start);
    // Drops what is already in the tap, so the count of one below belongs to this row's closing.
    plot_.taken();

    std::vector<bool> told;
    QPointer<QDialog> d = show(new DisplaySwitchesDialog(c.layout, [&](bool on) { told.push_back(on); }, nullptr));
    for (QCheckBox* box : d->findChildren<QCheckBox*>()) EXPECT_TRUE(box->isChecked()) << c.name;
    control<QCheckBox>(d, c.box)->setChecked(false);
    c.close(d);
    EXPECT_TRUE(destroyed(d)) << c.name;

    settings::DisplaySwitches expected = start;
    expected.set(c.its, false);
    if (c.master) expected.set(c.layout.master, *c.master);
    EXPECT_EQ(told, c.master ? std::vector<bool>{*c.master} : std::vector<bool>{}) << c.name;
    EXPECT_EQ(settings::programSettings().display, expected) << c.name;
    EXPECT_EQ(chart::viewState().display.get(), expected) << c.name;
    // One chart is asked for even where closing changes both a box and the master switch.
    EXPECT_EQ(plot_.count(UM_REDRAW), 1) << c.name;
    EXPECT_EQ(stored(), expected) << c.name;  // "Display" in the file
  }
}

// Both dialogs are opened before either is changed, so each holds the switches as they were at the
// start. Closing writes the state of a dialog's own boxes, not just the one that was changed, so
// the second puts Grid Lines back on while turning Horizon off.
TEST_F(Dialogs, SeveralInstancesAtOnceTheLastToCloseWins) {
  QPointer<QDialog> first = show(new DisplaySwitchesDialog(linesLayout(), {}, nullptr));
  QPointer<QDialog> second = show(new DisplaySwitchesDialog(linesLayout(), {}, nullptr));
  control<QCheckBox>(first, 2331)->setChecked(false);
  control<QCheckBox>(second, 2337)->setChecked(false);
  first->close();
  EXPECT_FALSE(settings::programSettings().display.on(settings::kGridLines));
  second->close();
  // The second knew nothing of the first's change.
  EXPECT_TRUE(settings::programSettings().display.on(settings::kGridLines));
  EXPECT_FALSE(settings::programSettings().display.on(settings::kHorizon));
}

TEST_F(Dialogs, F1ShowsTheDialogsOwnPanel) {
  // Must live through the loop: the dialogs are given no link to it, yet F1 in them has to bring
  // up this object's window.
  ProgramHelp help(QString::fromUtf8(VYR_SOURCE_DIR "/data/Vyrlume.Hlp"), nullptr);
  ASSERT_TRUE(help.available());
  std::vector<Maker> makers;
  for (const Controls& c : everyDialog()) makers.push_back(c.make);
  // The maker below captures this record by reference, so it has to outlive the loop that calls
  // the makers.
  settings::ObjectFilter filter;
  makers.push_back([&] { return new FilterDialog(FilterKind::Display, filter, nullptr); });
  makers.push_back([] { return new ProductInfoDialog(nullptr, false, false); });
  for (const Maker& make : makers) {
    BoxRecorder boxes;
    QPointer<QDialog> d = show(make());
    d->activateWindow();
    // The key goes to a child widget where there is one, since focus normally sits in a control;
    // F1 has to lead to the panel of the dialog around it.
    QWidget* inside = d->findChildren<QWidget*>().value(0, d.data());
    QTest::keyClick(inside, Qt::Key_F1);
    EXPECT_EQ(help.window()->currentPanel(), helpPanelOf(d->objectName().toInt())) << d->objectName().toStdString();
    EXPECT_TRUE(boxes.boxes().empty()) << d->objectName().toStdString();
    EXPECT_FALSE(destroyed(d));
    // F1 leaves the dialog open, so it is removed here before the next one is shown and made
    // active.
    delete d.data();
  }
}

// The help window closes from its Close button, Esc and Ctrl+W, wherever its focus is.
TEST_F(Dialogs, HelpWindowClosesFromItsButtonEscAndCtrlW) {
  ProgramHelp help(QString::fromUtf8(VYR_SOURCE_DIR "/data/Vyrlume.Hlp"), nullptr);
  ASSERT_TRUE(help.available());
  gui::HelpWindow* window = help.window();
  // Each entry is one way to close the window. The keys are sent straight to the text or the
  // index, so the last entry tries Esc from the index although the loop gives the focus to the
  // text.
  const std::vector<std::function<void()>> closers = {
      [&] { window->findChild<QPushButton*>("HelpClose")->click(); },
      [&] { QTest::keyClick(window->findChild<QWidget*>("HelpText"), Qt::Key_Escape); },
      [&] { QTest::keyClick(window->findChild<QWidget*>("HelpText"), Qt::Key_W, Qt::ControlModifier); },
      [&] { QTest::keyClick(window->findChild<QWidget*>("HelpIndex"), Qt::Key_Escape); },
  };
  for (std::size_t i = 0; i < closers.size(); ++i) {
    // Shown and made active without running the event loop: a paint would convert the window's
    // backing store over Qt's own thread pool, whose locks ThreadSanitizer cannot see.
    help.contents();
    QApplication::setActiveWindow(window);
    window->findChild<QWidget*>("HelpText")->setFocus();
    closers[i]();
    EXPECT_FALSE(window->isVisible()) << i;
  }
}

}  // namespace
}  // namespace vyr::app
