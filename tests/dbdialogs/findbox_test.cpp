// The find box on the main window: Ctrl+F opens it, the matches follow the typing, Enter
// centres the chart on the first.
#include <QTest>

#include "app/database/findbox.h"
#include "dialogfixture.h"
#include "resources/resourceids.h"

namespace vyr::app {
namespace {

using testing::DialogsTest;
using testing::kKeptM31;

// The tests type into the box as a user would, then compare its list with exact lines or the
// chart's centre with the coordinates given to the entries here. The expected lines therefore
// depend on the names, types and magnitudes set in SetUp().
class FindBoxTest : public DialogsTest {
 protected:
  // The fixture's part has to run first: it allocates 16 catalogue entries and fills five, which
  // leaves room for the four added here.
  void SetUp() override {
    DialogsTest::SetUp();
    // Besides the fixture's: a star known by its common name alone, a planet, and names
    // that share a beginning with the ones looked for.
    struct Extra {
      std::int32_t record;
      const char* name;
      const char* second;
      const char* common;
      float ra, dec, mag;
      char type;
    };
    const Extra extra[] = {{10, "Alp Ori", "58 Ori", "Betelgeuse", 5.919f, 7.407f, 0.5f, '0'},
                           {11, "Mars", "", "Mars", 3.25f, 18.5f, 0.7f, '*'},
                           {12, "M 420", "", "", 7.0f, -10.0f, 9.0f, 'O'},
                           {13, "NGC 2240", "", "", 6.5f, 35.2f, 12.0f, 'O'}};
    chart::Catalogue& cat = chart::catalogue();
    kept(kKeptM31).secondName[0] = '\0';
    // keepObjects() sets no second name, so M 31 gets the one by which "ngc224" must find it.
    std::snprintf(kept(kKeptM31).secondName, sizeof kept(kKeptM31).secondName, "NGC 224");
    std::int32_t n = cat.Vdat_cnt.load();
    for (const Extra& e : extra) {
      chart::CatalogObject& o = cat.objects[static_cast<std::size_t>(n)];
      o = chart::CatalogObject{};
      o.recordNumber = e.record;
      // Names are padded with blanks to 18 characters, as the fixture's are; the expected lines
      // show them without the padding.
      std::snprintf(o.name, sizeof o.name, "%-18s", e.name);
      std::snprintf(o.secondName, sizeof o.secondName, "%s", e.second);
      std::snprintf(o.commonName, sizeof o.commonName, "%s", e.common);
      o.raHours = e.ra;
      o.decDegrees = e.dec;
      o.magnitude = e.mag;
      o.displayType = e.type;
      // The count goes up only after the entry is filled, so code that stops at Vdat_cnt never
      // meets a half-written one. It runs from 5 to 9.
      cat.Vdat_cnt = ++n;
    }
  }

  // Shortcuts reach only the active window, hence the wait. Null means that the window did not
  // become active or that no find box is showing.
  QDialog* openWithCtrlF() {
    frame_->activateWindow();
    if (!QTest::qWaitForWindowActive(frame_.get())) return nullptr;
    QTest::keySequence(frame_.get(), QKeySequence(Qt::CTRL | Qt::Key_F));
    settle();
    return dialog(res::IDD_FIND);
  }
};

TEST_F(FindBoxTest, TheMatchesFollowTheTyping) {
  QDialog* box = openWithCtrlF();
  ASSERT_NE(box, nullptr);
  QLineEdit* text = field(box, res::IDC_FIND_TEXT);
  QListWidget* list = listIn(box, res::IDC_FIND_LIST);
  ASSERT_TRUE(text && list);
  // Case and blanks do not matter, and the start of a name is enough: "m42" finds M 42 and also M
  // 420. Mars has the same name and common name, which is listed once, and a solar-system body
  // shows no magnitude.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"betel", {"Alp Ori, 58 Ori, Betelgeuse  (Star, mag 0.5)"}},
      {"BETELGEUSE", {"Alp Ori, 58 Ori, Betelgeuse  (Star, mag 0.5)"}},
      {"m42", {"M 42, Orion Nebula  (Bright nebula, mag 4.0)", "M 420  (Open cluster, mag 9.0)"}},
      {"M 42", {"M 42, Orion Nebula  (Bright nebula, mag 4.0)", "M 420  (Open cluster, mag 9.0)"}},
      {"Orion Nebula", {"M 42, Orion Nebula  (Bright nebula, mag 4.0)"}},
      {"ngc224", {"M 31, NGC 224, Andromeda Galaxy  (Galaxy, mag 3.4)", "NGC 2240  (Open cluster, mag 12.0)"}},
      {"mars", {"Mars  (Solar-system body)"}},
      {"", {}},
  };
  for (const auto& [typed, expected] : cases) {
    // Each case starts from an empty field. The last one types nothing, so it checks that clearing
    // the text also empties the list.
    text->clear();
    QTest::keyClicks(text, QString::fromLatin1(typed));
    std::vector<std::string> got = lines(list);
    EXPECT_EQ(got, expected) << typed;
  }
}

TEST_F(FindBoxTest, EnterCentresTheChartOnTheFirstMatch) {
  QDialog* box = openWithCtrlF();
  ASSERT_NE(box, nullptr);
  QLineEdit* text = field(box, res::IDC_FIND_TEXT);
  QTest::keyClicks(text, "betel");
  QTest::keyClick(text, Qt::Key_Return);
  settle();
  // The fixture starts the centre at 1.0 and 2.0, so these values can only come from the move to
  // Alp Ori.
  EXPECT_FLOAT_EQ(chart::viewState().centreRaHours.load(), 5.919f);
  EXPECT_FLOAT_EQ(chart::viewState().centreDecDegrees.load(), 7.407f);
  // A double click on a line centres on that one; the box stays open for the next.
  text->clear();
  QTest::keyClicks(text, "m42");
  // Row 1 is M 420 at 7.0 hours; row 0, M 42, would give 5.588.
  doubleClick(listIn(box, res::IDC_FIND_LIST), 1);
  EXPECT_FLOAT_EQ(chart::viewState().centreRaHours.load(), 7.0f);
  // dialog() returns only visible dialogs, so this shows that the same box outlived both the Enter
  // and the double click.
  EXPECT_EQ(dialog(res::IDD_FIND), box);
}

}  // namespace
}  // namespace vyr::app
