// The Tonight list over the fixture's kept objects and log: its lines and header, the
// minimum altitude, the log's dates and the not-yet-observed switch, the sorts, Center, and
// the detail on a double click.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "app/database/objectdetail.h"
#include "app/database/orbitimport.h"
#include "app/database/tonightlist.h"
#include "db/orbittable.h"
#include "dialogfixture.h"

namespace vyr::app {
namespace {

using testing::DialogsTest;

using TonightTest = DialogsTest;

std::string nameOf(const std::string& line) {
  std::string s = line.substr(0, 18);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::vector<std::string> names(QListWidget* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(nameOf(list->item(i)->text().toStdString()));
  return out;
}

std::string lineOf(QListWidget* list, const std::string& name) {
  for (int i = 0; i < list->count(); ++i)
    if (nameOf(list->item(i)->text().toStdString()) == name) return list->item(i)->text().toStdString();
  return "";
}

TEST_F(TonightTest, ListsTheKeptObjectsWithTheirLogDates) {
  frame_->command(res::IDM_TONIGHT);
  TonightList* list = dialog<TonightList>(res::IDD_TONIGHT);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->windowTitle(), "Tonight");
  bool headed = false;
  for (QLabel* l : list->findChildren<QLabel*>()) headed |= l->text().toStdString() == db::kPlanHeader;
  EXPECT_TRUE(headed);
  auto* night = list->findChild<QLabel*>(QString::number(res::IDC_TONIGHT_NIGHT));
  ASSERT_NE(night, nullptr);
  EXPECT_TRUE(night->text().contains("Sunset")) << night->text().toStdString();  // Austin: the Sun sets every day

  // Whatever the season, every kept object has a best altitude above -90 degrees.
  field(list, res::IDC_TONIGHT_MIN_ALTITUDE)->setText("-90");
  list->refresh();
  QListWidget* box = listIn(list, res::IDC_TONIGHT_LIST);
  std::vector<std::string> all = names(box);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{"Gone", "M 31", "M 42", "NGC 7000", "Sun"}));
  const std::string m42 = lineOf(box, "M 42");
  EXPECT_EQ(m42.substr(m42.size() - 6), "240105");  // the later of its two entries
  const std::string m31 = lineOf(box, "M 31");
  EXPECT_EQ(m31.back(), '*');  // an entry without a date
  EXPECT_EQ(lineOf(box, "NGC 7000").back(), '-');

  auto* sort = list->findChild<QComboBox*>(QString::number(res::IDC_TONIGHT_SORT));
  ASSERT_NE(sort, nullptr);
  sort->setCurrentIndex(3);  // Name
  EXPECT_EQ(names(box), (std::vector<std::string>{"Gone", "M 31", "M 42", "NGC 7000", "Sun"}));
  sort->setCurrentIndex(1);  // Magnitude: the Sun first, the blank magnitude of Gone last
  EXPECT_EQ(names(box).front(), "Sun");
  EXPECT_EQ(names(box).back(), "Gone");

  auto* fresh = list->findChild<QCheckBox*>(QString::number(res::IDC_TONIGHT_NOT_OBSERVED));
  ASSERT_NE(fresh, nullptr);
  fresh->setChecked(true);
  all = names(box);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{"Gone", "NGC 7000", "Sun"}));
  fresh->setChecked(false);

  // Center goes to the selected line's object; a double click opens its detail.
  sort->setCurrentIndex(3);
  chart::viewState().centreRaHours = 0.0f;
  box->item(2)->setSelected(true);  // M 42
  click(list, res::IDC_TONIGHT_CENTER);
  EXPECT_NEAR(chart::viewState().centreRaHours.load(), 5.588f, 1e-4);
  doubleClick(box, 2);
  ObjectDetail* detail = dialog<ObjectDetail>(res::IDD_OBJECT_DETAIL);
  ASSERT_NE(detail, nullptr);
  auto* today = detail->findChild<QLabel*>(QString::number(res::IDC_DETAIL_RISE_SET));
  ASSERT_NE(today, nullptr);
  EXPECT_TRUE(today->text().startsWith("Today: Rise ")) << today->text().toStdString();
  click(detail, res::IDC_DETAIL_EXIT);

  // A second Tonight command raises the open list.
  frame_->command(res::IDM_TONIGHT);
  EXPECT_EQ(openCount(res::IDD_TONIGHT), 1);
  click(list, res::IDC_TONIGHT_EXIT);
  EXPECT_EQ(dialog(res::IDD_TONIGHT), nullptr);
}

TEST_F(TonightTest, ImportedOrbitsAreListedAndARefusedFileNamesItsLines) {
  const std::string elements = dir_.file("CometEls.txt");
  const std::string comet =
      "0012P         2024 04 21.1400  0.780798  0.954677  199.0213  255.8534   74.1916  20240404   5.0  6.0  "
      "12P/Pons-Brooks                                          MPEC 2024-G03";
  std::ofstream(elements) << comet << "\nnot an orbit\n";
  const std::string table = db::orbitTablePath(objectPath());
  OrbitImportReport r = importOrbitFile(elements, table);
  EXPECT_FALSE(r.imported);
  EXPECT_NE(r.text.find("Nothing was imported"), std::string::npos);
  EXPECT_NE(r.text.find("Line 2: "), std::string::npos) << r.text;

  std::ofstream(elements) << comet << "\n";
  r = importOrbitFile(elements, table);
  EXPECT_TRUE(r.imported) << r.text;
  EXPECT_NE(r.text.find("1 body imported"), std::string::npos) << r.text;

  frame_->command(res::IDM_TONIGHT);
  TonightList* list = dialog<TonightList>(res::IDD_TONIGHT);
  ASSERT_NE(list, nullptr);
  field(list, res::IDC_TONIGHT_MIN_ALTITUDE)->setText("-90");
  list->refresh();
  const std::string line = lineOf(listIn(list, res::IDC_TONIGHT_LIST), "12P/Pons-Brooks");
  ASSERT_FALSE(line.empty());
  EXPECT_NE(line.find("old elements"), std::string::npos) << line;  // 2024 elements, a later night
  // Center goes to its place of the night; a double click opens no detail (it has no record).
  QListWidget* box = listIn(list, res::IDC_TONIGHT_LIST);
  int row = 0;
  while (box->item(row)->text().toStdString() != line) ++row;
  chart::viewState().centreRaHours = 0.0f;
  box->clearSelection();
  box->item(row)->setSelected(true);
  click(list, res::IDC_TONIGHT_CENTER);
  EXPECT_NE(chart::viewState().centreRaHours.load(), 0.0f);
  doubleClick(box, row);
  EXPECT_EQ(dialog(res::IDD_OBJECT_DETAIL), nullptr);
  EXPECT_TRUE(boxes().empty());
  click(list, res::IDC_TONIGHT_EXIT);
}

}  // namespace
}  // namespace vyr::app
