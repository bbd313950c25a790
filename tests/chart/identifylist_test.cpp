/*
 * Checks how catalogue indices become the lines of the selection list, and that its dialog shows
 * them, reports its closing and is then destroyed.
 */
#include "app/identifylist.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <gtest/gtest.h>

#include "chartfixture.h"

namespace vyr::app {
namespace {

using chart::testing::SmallCatalogue;

TEST(IdentifyList, OneLinePerHitWithNameAndCommonName) {
  SmallCatalogue sc;
  sc.add("Alp Ori", 5.9f, 7.4f, '0', "Betelgeuse");
  sc.add("NGC 1976", 5.6f, -5.4f, 'B', "");
  // Lines follow the order of the hits, not of the catalogue. With two objects, 7 and -1 are out
  // of range and give no line.
  EXPECT_EQ(identifyListLines(sc.cat, {1, 0, 7, -1}),
            (std::vector<std::string>{"NGC 1976", "Alp Ori            Betelgeuse"}));
}

TEST(IdentifyList, ShowsTheHitsAndReportsItsClosing) {
  // The dialog is given indices but no catalogue, so the shared one is filled here.
  chart::Catalogue& cat = chart::catalogue();
  if (!cat.objects) chart::allocateCatalogue(cat, 8);
  std::snprintf(cat.objects[0].name, sizeof cat.objects[0].name, "%-18s", "Bet Ori");
  std::snprintf(cat.objects[0].commonName, sizeof cat.objects[0].commonName, "Rigel");
  cat.Vdat_cnt = 1;

  bool closed = false;
  QPointer<QDialog> list = openIdentifyList(nullptr, {0}, [&] { closed = true; });
  ASSERT_TRUE(list);
  EXPECT_EQ(list->windowTitle(), "Database Selection List");
  auto* box = list->findChild<QListWidget*>("2294");
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->count(), 1);
  EXPECT_EQ(box->item(0)->text().toStdString(), "Bet Ori            Rigel");
  list->reject();  // Exit or Esc
  // Deferred deletion waits for an event loop, so it is forced before the pointer is checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(list);
}

}  // namespace
}  // namespace vyr::app
