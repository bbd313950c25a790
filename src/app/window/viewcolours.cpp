/*
 * Applies the chart's palette choice and night vision to the view state, the Qt widgets and the
 * menu marks. applyViewColours brings all three in line with a given set of settings, while the
 * two commands each flip one setting, store it and ask the plot queue for a redraw. The look of
 * the widgets before night vision is kept in one shared DayLook, so switching off can bring it
 * back.
 */
#include "app/window/viewcolours.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "app/window/menutree.h"
#include "chart/viewstate.h"
#include "platform/messages.h"
#include "platform/workers.h"
#include "resources/resourceids.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

// The palette and style the application had before night vision, to go back to.
struct DayLook {
  bool saved = false;
  QPalette palette;
  QString styleSheet;
};

DayLook& dayLook() {
  static DayLook look;
  return look;
}

// Without a QApplication there are no widgets to colour and the call does nothing. Switching off
// before night vision was ever on changes nothing either, as no day look has been saved.
void setWidgetsToNight(bool on) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return;
  DayLook& day = dayLook();
  if (on) {
    // Saves only the first time. Switching on twice in a row would otherwise store the night
    // colours as the day look, and switching off could not leave them.
    if (!day.saved) {
      day.palette = QApplication::palette();
      day.styleSheet = app->styleSheet();
      day.saved = true;
    }
    QApplication::setPalette(nightVisionPalette());
    // The menus' and tooltips' own frames and highlights follow the palette only in part.
    app->setStyleSheet(QStringLiteral(
        "* { color: #b40000; background-color: #000000; selection-color: #000000;"
        " selection-background-color: #6e0000; border-color: #500000; }"
        " QMenu::item:selected, QMenuBar::item:selected { background-color: #500000; color: #d20000; }"
        " QToolTip { color: #b40000; background-color: #000000; border: 1px solid #500000; }"));
  } else if (day.saved) {
    app->setStyleSheet(day.styleSheet);
    QApplication::setPalette(day.palette);
  }
}

}  // namespace

// Every colour has green and blue at zero, so the widgets show only red and black. Roles not set
// here keep the default palette's colours, so a role that shows on screen needs its own entry.
QPalette nightVisionPalette() {
  const QColor text(180, 0, 0), dim(110, 0, 0), edge(80, 0, 0), black(0, 0, 0), base(20, 0, 0);
  QPalette p;
  for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    // Disabled items differ by brightness alone, 110 against 180 in red, because no other hue is
    // available to set them apart.
    const QColor t = g == QPalette::Disabled ? dim : text;
    p.setColor(g, QPalette::Window, black);
    p.setColor(g, QPalette::WindowText, t);
    p.setColor(g, QPalette::Base, base);
    p.setColor(g, QPalette::AlternateBase, black);
    p.setColor(g, QPalette::Text, t);
    p.setColor(g, QPalette::Button, black);
    p.setColor(g, QPalette::ButtonText, t);
    p.setColor(g, QPalette::BrightText, text);
    p.setColor(g, QPalette::Highlight, QColor(90, 0, 0));
    p.setColor(g, QPalette::HighlightedText, black);
    p.setColor(g, QPalette::ToolTipBase, black);
    p.setColor(g, QPalette::ToolTipText, t);
    p.setColor(g, QPalette::PlaceholderText, dim);
    p.setColor(g, QPalette::Link, text);
    p.setColor(g, QPalette::LinkVisited, dim);
    p.setColor(g, QPalette::Light, edge);
    p.setColor(g, QPalette::Midlight, edge);
    p.setColor(g, QPalette::Mid, edge);
    p.setColor(g, QPalette::Dark, base);
    p.setColor(g, QPalette::Shadow, black);
  }
  return p;
}

// Accepts a null menu, in which case only the check marks are left out. It posts no redraw, unlike
// the commands below; a caller with a chart already on screen has to ask for one.
void applyViewColours(const settings::Settings& s, MainMenu* menu) {
  chart::ViewState& view = chart::viewState();
  view.palette = static_cast<std::int32_t>(s.classicPalette ? chart::PaletteKind::kClassic : chart::PaletteKind::kReadable);
  view.nightVision = s.nightVision ? 1 : 0;
  setWidgetsToNight(s.nightVision);
  if (menu) {
    menu->setChecked(res::IDM_CLASSIC_PALETTE, s.classicPalette);
    menu->setChecked(res::IDM_NIGHT_VISION, s.nightVision);
  }
}

void classicPaletteCommand(MainMenu& menu) {
  // The new value is worked out once, before the write, and then used for the setting, the view
  // and the check mark, so the three agree.
  const bool on = !settings::programSettings().classicPalette;
  settings::writeClassicPalette(on);  // a failed write is reported on standard output; it acts anyway
  chart::viewState().palette =
      static_cast<std::int32_t>(on ? chart::PaletteKind::kClassic : chart::PaletteKind::kReadable);
  menu.setChecked(res::IDM_CLASSIC_PALETTE, on);
  workerQueues().plot.post(UM_REDRAW);
}

void nightVisionCommand(MainMenu& menu) {
  const bool on = !settings::programSettings().nightVision;
  settings::writeNightVision(on);
  chart::viewState().nightVision = on ? 1 : 0;
  // Recolours the widgets through Qt; the chart is drawn from the plot queue and takes the new
  // colours with the redraw posted below.
  setWidgetsToNight(on);
  menu.setChecked(res::IDM_NIGHT_VISION, on);
  workerQueues().plot.post(UM_REDRAW);
}

}  // namespace vyr::app
