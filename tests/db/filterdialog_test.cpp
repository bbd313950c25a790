/*
 * Drives the three filter dialogs through their widgets, found by numeric identifier, and checks
 * what reaches the filter record behind them. A record is shown in the controls on construction,
 * changed by typing and clicking, and written back on Ok; Cancel and Esc must leave it as it was.
 * Ok also tries to save, and since the tests open no profile, the tests that press it capture the
 * failure line on standard output. What follows the save depends on the kind: Load shows a message
 * box, Display posts a redraw to the plot queue.
 */
#include "app/dialogs/filterdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "settings/settings.h"
#include "platform/messages.h"
#include "platform/workers.h"
#include "tablefixture.h"

namespace vyr::app {
namespace {

// Looks a child up by its object name, which is the identifier in decimal, and by its widget type.
// The result is null when either differs, so a test that dereferences it directly relies on the
// control being there.
template <typename W>
W* control(QWidget& dialog, int id) {
  return dialog.findChild<W*>(QString::number(id));
}

TEST(FilterDialog, HasEveryControlUnderItsIdentifier) {
  settings::ObjectFilter record;
  FilterDialog d(FilterKind::Query, record);
  EXPECT_EQ(d.objectName(), "2450");
  EXPECT_EQ(d.windowTitle(), "Query Filter");
  struct Entry { int id; int maxLength; };
  // The limits match the room in the record: two characters for the hours, three for declination
  // and constellation, four for a magnitude, and nine for the solar system group, whose text field
  // is the longer one.
  for (const Entry e : {Entry{2451, 2}, Entry{2452, 2}, Entry{2453, 3}, Entry{2454, 3}, Entry{2455, 3},
                        Entry{2456, 4}, Entry{2459, 9}, Entry{2461, 4}, Entry{2479, 4}}) {
    auto* edit = control<QLineEdit>(d, e.id);
    ASSERT_NE(edit, nullptr) << e.id;
    EXPECT_EQ(edit->maxLength(), e.maxLength) << e.id;
  }
  for (int id : {2458, 2460, 2462, 2464, 2466, 2468, 2470, 2472, 2474, 2476, 2478})
    EXPECT_NE(control<QCheckBox>(d, id), nullptr) << id;
  // Group edits carry the odd identifiers from 2463 to 2479 and their check boxes the even ones
  // just below, so the step is two.
  for (int id = 2463; id <= 2479; id += 2) EXPECT_NE(control<QLineEdit>(d, id), nullptr) << id;
  EXPECT_EQ(control<QPushButton>(d, 1)->text(), "Ok");
  EXPECT_EQ(control<QPushButton>(d, 2)->text(), "Cancel");
  EXPECT_EQ(control<QCheckBox>(d, 2460)->text(), "Type 0-9 - Stars");
  EXPECT_EQ(control<QCheckBox>(d, 2458)->text(), "Type * - Solar System");
  EXPECT_EQ(control<QCheckBox>(d, 2478)->text(), "Type X - Nonexistent");
}

TEST(FilterDialog, FillShowsTheRecord) {
  settings::ObjectFilter record;
  std::strcpy(record.constellation, "Or ");
  record.groups[settings::kGroupG].on = 0;
  std::strcpy(record.groups[settings::kGroupSolarSystem].magText, "-1.5");
  FilterDialog d(FilterKind::Query, record);
  EXPECT_EQ(control<QLineEdit>(d, 2451)->text(), "00");
  EXPECT_EQ(control<QLineEdit>(d, 2452)->text(), "24");
  EXPECT_EQ(control<QLineEdit>(d, 2453)->text(), "-90");
  EXPECT_EQ(control<QLineEdit>(d, 2454)->text(), "+90");
  EXPECT_EQ(control<QLineEdit>(d, 2455)->text(), "Or");  // trimmed
  EXPECT_EQ(control<QLineEdit>(d, 2456)->text(), "");
  EXPECT_FALSE(control<QCheckBox>(d, 2470)->isChecked());
  EXPECT_TRUE(control<QCheckBox>(d, 2472)->isChecked());
  EXPECT_EQ(control<QLineEdit>(d, 2459)->text(), "-1.5");
}

TEST(FilterDialog, OkReadsTheControlsIntoTheRecordAndSavesIt) {
  fixture::BoxRecorder boxes;
  settings::ObjectFilter record;
  FilterDialog d(FilterKind::Load, record);
  // An emptied declination edit must store an empty text and still give the number -90, the lower
  // end of the full range.
  control<QLineEdit>(d, 2453)->clear();
  control<QLineEdit>(d, 2451)->setText("5");
  control<QLineEdit>(d, 2461)->setText("6.5");
  control<QCheckBox>(d, 2478)->setChecked(false);
  ::testing::internal::CaptureStdout();
  // click() runs the dialog's handler before it returns, so the save's output falls between the
  // start and the end of the capture.
  control<QPushButton>(d, 1)->click();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_STREQ(record.decLowText, "");
  EXPECT_EQ(record.decLowDegrees, -90);
  EXPECT_EQ(record.raLowHours, 5);
  EXPECT_FLOAT_EQ(record.groups[settings::kGroupStars].magLimit, 6.5f);
  EXPECT_EQ(record.groups[settings::kGroupX].on, 0);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // No profile is open in this test, so the save fails with its line.
  EXPECT_EQ(out, "Unable to write LoadFilter parameter\n");
  const auto shown = boxes.boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, BoxKind::Information);
  EXPECT_EQ(shown[0].title, "Load Filter");
  EXPECT_EQ(shown[0].text,
            "You have changed Vyrlume Load Filters.  You should restart Vyrlume to have them take effect.");
}

TEST(FilterDialog, DisplayOkAsksForARedraw) {
  fixture::BoxRecorder boxes;
  MessageQueue plot;
  // The guard is declared after the queue and so is destroyed before it.
  QueueSlotGuard published(workerQueues().plot, plot);
  settings::ObjectFilter record;
  FilterDialog d(FilterKind::Display, record);
  control<QLineEdit>(d, 2455)->setText("UMa");
  ::testing::internal::CaptureStdout();
  control<QPushButton>(d, 1)->click();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Unable to write DisplayFilter parameter\n");
  EXPECT_STREQ(record.constellation, "UMa");
  // Taking one message without waiting is enough, because the click has already done its work on
  // this thread.
  EXPECT_EQ(plot.tryGet(), std::optional<int>(UM_REDRAW));
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST(FilterDialog, CancelAndEscLeaveTheRecordAlone) {
  // Comparing the encoded bytes covers every stored field at once. Each round starts from a
  // default record, so one encoding serves as the reference for both.
  const auto before = settings::encodeObjectFilter(settings::ObjectFilter{});
  for (bool useEsc : {false, true}) {
    settings::ObjectFilter record;
    FilterDialog d(FilterKind::Query, record);
    control<QLineEdit>(d, 2451)->setText("12");
    if (useEsc) {
      // The key press is delivered straight to the dialog and handled before sendEvent returns, so
      // the window needs neither showing nor focus.
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&d, &esc);
    } else {
      control<QPushButton>(d, 2)->click();
    }
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(settings::encodeObjectFilter(record), before) << useEsc;
  }
}

TEST(FilterDialog, ProceduresAreBoundToTheSettingsRecords) {
  EXPECT_STREQ(filterKey(FilterKind::Load), "LoadFilter");
  EXPECT_STREQ(filterKey(FilterKind::Display), "DisplayFilter");
  EXPECT_STREQ(filterKey(FilterKind::Query), "QueryFilter");
  fixture::BoxRecorder boxes;
  // This record is shared by the whole program, so it is set to its defaults first and does not
  // depend on what ran earlier.
  settings::programSettings().queryFilter = settings::defaultObjectFilter();
  // QPointer turns null when the dialog is destroyed, which lets the last check look at the
  // pointer without touching freed memory.
  QPointer<FilterDialog> d = openFilterDialog(FilterKind::Query, nullptr);
  control<QLineEdit>(*d, 2456)->setText("9");
  ::testing::internal::CaptureStdout();
  control<QPushButton>(*d, 1)->click();
  ::testing::internal::GetCapturedStdout();
  EXPECT_FLOAT_EQ(settings::programSettings().queryFilter.magLimit, 9.0f);
  // No event loop runs here, so a deletion put off with deleteLater would stay pending. Sending
  // the DeferredDelete events by hand carries it out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(d.isNull());  // destroyed once closed
}

}  // namespace
}  // namespace vyr::app
