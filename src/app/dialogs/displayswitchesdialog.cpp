/*
 * One dialog class serves two sets of display switches, with a DisplaySwitchesLayout saying which.
 * Box i stands for switch firstSwitch + i, both when the constructor reads the settings and when
 * done() writes them back. On and Off record the master switch and then close; every way of
 * closing through QDialog ends in done(), which applies the boxes to the view, asks for a redraw
 * and saves.
 */
#include "app/dialogs/displayswitchesdialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "chart/viewstate.h"
#include "platform/messages.h"
#include "platform/workers.h"
#include "resources/resourceids.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

using namespace settings;

constexpr const char* kLineTexts[] = {"Grid Lines",     "Constellation Lines", "Constellation Boundaries",
                                      "Ecliptic Plane", "Galactic Plane",     "Meridian",
                                      "Horizon"};
constexpr const char* kNameTexts[] = {
    "Constellation Names",     "Type 0-9 - Stars",        "Type * - Solar System",      "Type A - Asterisms",
    "Type B - Bright Nebula", "Type C - Globular Clusters", "Type D - Dark Nebula",    "Type G - Galaxies",
    "Type O - Open Clusters", "Type P - Planetary Nebula", "Type Q - Quasars",         "Type X - Nonexistent"};

// The line switches run from kGridLines up to the one before kNamesMaster, and the name switches
// from kConstellationNames to the end. These checks catch a missing or extra text, but not two
// texts in the wrong order.
static_assert(std::size(kLineTexts) == kNamesMaster - kGridLines);
static_assert(std::size(kNameTexts) == kDisplaySwitchCount - kConstellationNames);

}  // namespace

const DisplaySwitchesLayout& linesLayout() {
  // Static because the dialog keeps a reference to its layout and reads it again in done(), long
  // after the constructor has returned.
  static const DisplaySwitchesLayout layout{res::IDD_LINES, "Lines Selection", kLinesMaster, kGridLines, kLineTexts};
  return layout;
}

const DisplaySwitchesLayout& namesLayout() {
  static const DisplaySwitchesLayout layout{res::IDD_NAMES, "Names Selection", kNamesMaster, kConstellationNames,
                                            kNameTexts};
  return layout;
}

DisplaySwitchesDialog::DisplaySwitchesDialog(const DisplaySwitchesLayout& layout,
                                             std::function<void(bool on)> showMaster, QWidget* owner)
    : ModelessDialog(layout.dialogId, layout.title, owner), layout_(layout), showMaster_(std::move(showMaster)) {
  const DisplaySwitches& display = programSettings().display;
  for (std::size_t i = 0; i < layout.boxTexts.size(); ++i) {
    auto* box = new QCheckBox(QString::fromUtf8(layout.boxTexts[i]), this);
    box->setObjectName(QString::number(res::IDC_CHECK_FIRST + static_cast<int>(i)));
    box->setChecked(display.on(static_cast<DisplaySwitch>(layout.firstSwitch + i)));
    body()->addWidget(box);
    boxes_.push_back(box);
  }
  QPushButton* on = addButton("On", res::DID_ON);
  QPushButton* off = addButton("Off", res::DID_OFF);
  connect(on, &QPushButton::clicked, this, [this] {
    // Set before accept(), which runs done() at once, and done() reads it there.
    master_ = true;
    accept();
  });
  connect(off, &QPushButton::clicked, this, [this] {
    master_ = false;
    accept();
  });
}

void DisplaySwitchesDialog::done(int result) {
  // Guards against a second done() for the same dialog, which would otherwise write its boxes over
  // later changes.
  if (!applied_) {
    applied_ = true;
    // Starts from a copy of the current settings, so the switches that belong to the other dialog
    // keep their values.
    DisplaySwitches display = programSettings().display;
    if (master_) {
      display.set(layout_.master, *master_);
      if (showMaster_) showMaster_(*master_);
    }
    for (std::size_t i = 0; i < boxes_.size(); ++i)
      display.set(static_cast<DisplaySwitch>(layout_.firstSwitch + i), boxes_[i]->isChecked());
    // The view has the new switches before the redraw is posted, so the plot worker finds them
    // when it takes the message.
    chart::viewState().display.set(display);
    workerQueues().plot.post(UM_REDRAW);
    writeDisplay(display);
  }
  ModelessDialog::done(result);
}

}  // namespace vyr::app
