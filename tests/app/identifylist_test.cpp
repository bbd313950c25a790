/*
 * Checks the text lines and the dialog that list the objects hit on the chart. The line tests
 * compare both forms of identifyLine, fed a catalogue object or a table record, with exact column
 * layouts. The dialog test fills entry 0 of the shared catalogue, opens the list on it, closes it
 * and expects the callback.
 */
#include "app/window/identifylist.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <gtest/gtest.h>

#include "chart/chartfixture.h"

namespace vyr::app {
namespace {

using chart::testing::SmallCatalogue;

TEST(IdentifyList, LinesFromMemoryEndWithTheCommonName) {
  SmallCatalogue sc;
  struct Case {
    const char* name;
    const char* common;
    std::string line;
  };
  // The name is cut to 10 characters and padded to column 22; the common name after it is cut to
  // 15.
  const Case cases[] = {
      {"Alp Ori", "Betelgeuse", "Alp Ori               Betelgeuse"},
      {"NGC 1976", "", "NGC 1976              "},
      {"Zeta Ophiuchi Long", "A common name longer", "Zeta Ophiu            A common name l"},
  };
  for (const Case& c : cases) EXPECT_EQ(identifyLine(sc.add(c.name, 5.0f, 0.0f, '0', c.common)), c.line) << c.name;
}

TEST(IdentifyList, LinesFromTheRecordShowBothNames) {
  db::ObjectFields f{};
  std::snprintf(f.DNAME1, sizeof f.DNAME1, "%-18s", "M 42");
  std::snprintf(f.DNAME2, sizeof f.DNAME2, "%-18s", "NGC 1976");
  std::snprintf(f.DCOMON, sizeof f.DCOMON, "%-25s", "Orion Nebula");
  EXPECT_EQ(identifyLine(f), "M 42       NGC 1976   Orion Nebula   ");
}

TEST(IdentifyList, ShowsTheHitsAndReportsItsClosing) {
  chart::Catalogue& cat = chart::catalogue();
  if (!cat.objects) chart::allocateCatalogue(cat, 8);
  std::snprintf(cat.objects[0].name, sizeof cat.objects[0].name, "%-18s", "Bet Ori");
  std::snprintf(cat.objects[0].commonName, sizeof cat.objects[0].commonName, "Rigel");
  cat.Vdat_cnt = 1;

  bool closed = false;
  QPointer<QDialog> list = openIdentifyList(nullptr, {0}, {}, [&] { closed = true; });
  ASSERT_TRUE(list);
  EXPECT_EQ(list->windowTitle(), "Database Selection List");
  auto* box = list->findChild<QListWidget*>("2294");
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->count(), 1);
  // No table is open: the names as the catalogue keeps them.
  EXPECT_EQ(box->item(0)->text().toStdString(), "Bet Ori               Rigel");
  list->reject();  // Exit or Esc
  // No event loop runs here, so the pending deletion is delivered by hand; only then does the
  // QPointer turn null.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(list);
  // With one object kept, 0 is the only valid index; 1 and -1 both fall outside, so no dialog
  // opens.
  EXPECT_EQ(openIdentifyList(nullptr, {1, -1}, {}, [] {}), nullptr) << "no kept object among the hits";
}

}  // namespace
}  // namespace vyr::app
