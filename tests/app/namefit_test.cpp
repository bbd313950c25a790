// The View command "Names That Fit": its place in the menu, and what choosing it does.
#include "app/window/namefit.h"

#include <QAction>
#include <QMenuBar>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/window/menutree.h"
#include "platform/messages.h"
#include "platform/msgqueue.h"
#include "platform/workers.h"
#include "resources/resourceids.h"
#include "settings/settings.h"
#include "support/tempdir.h"

namespace vyr::app {
namespace {

namespace fs = std::filesystem;

TEST(NameFitCommand, CheckItemRightAfterNames) {
  const auto tree = menuTree();
  // The bound i + 1 < size keeps tree[i + 1] valid, so a Names entry in last place would count as
  // missing.
  for (std::size_t i = 0; i + 1 < tree.size(); ++i) {
    if (tree[i].id != res::IDM_NAMES) continue;
    const MenuEntry& next = tree[i + 1];
    EXPECT_EQ(next.id, res::IDM_NAME_FIT);
    EXPECT_EQ(next.parent, res::IDM_VIEW);
    EXPECT_STREQ(next.label, "Names ~That Fit");  // F is Display Filter's letter
    EXPECT_TRUE(next.checkable);
    EXPECT_FALSE(next.disabled);
    return;
  }
  ADD_FAILURE() << "no Names... item";
}

TEST(NameFitCommand, TurnsTheSettingOverSavesItChecksAndRedraws) {
  const support::TempDir scratch("vyr-namefit-command");
  const fs::path& dir = scratch.path();
  const std::string profile = (dir / "VYRLUME.INI").string();
  std::ofstream(profile) << "[Vyrlume]\nSetup=N\nLat=+30:16:00\nLon=+097:44:00\nTZ=UTC+00UTC\n"
                            "Com=COM1\nZoom=hex:64000000\nObjects=hex:60ea0000\n";
  settings::Settings& s = settings::programSettings();
  ASSERT_EQ(settings::readSettings(s, "/x/vyrlume", profile), 0);
  // The profile has no line for this setting, so it must start off; the first toggle relies on
  // that.
  ASSERT_FALSE(s.nameFit);

  QMenuBar bar;
  QWidget window;
  MainMenu menu(&bar, &window, [](int) {});
  MessageQueue plot;
  // Puts the local queue in the plot worker's slot, so that the command's redraw request lands
  // where the test can read it.
  QueueSlotGuard published(workerQueues().plot, plot);

  nameFitCommand(menu);
  EXPECT_TRUE(s.nameFit);
  EXPECT_TRUE(menu.isChecked(res::IDM_NAME_FIT));
  // A zero wait finds the message only if it was posted before the command returned.
  EXPECT_EQ(plot.getFor(std::chrono::milliseconds(0)), std::optional<int>(UM_REDRAW));
  settings::closeSettingsProfile();
  // Reading the same file into a fresh object shows that the value reached the disk, not just the
  // settings in memory.
  settings::Settings again;
  ASSERT_EQ(settings::readSettings(again, "/x/vyrlume", profile), 0);
  EXPECT_TRUE(again.nameFit);  // saved

  // The second toggle starts from the re-read settings, where the flag is on, and must turn both
  // the flag and the check mark off.
  settings::programSettings() = again;
  nameFitCommand(menu);
  EXPECT_FALSE(settings::programSettings().nameFit);
  EXPECT_FALSE(menu.isChecked(res::IDM_NAME_FIT));
  EXPECT_EQ(plot.getFor(std::chrono::milliseconds(0)), std::optional<int>(UM_REDRAW));
  settings::closeSettingsProfile();
}

}  // namespace
}  // namespace vyr::app
