/*
 * Shows where an object stands in the site's sky at the instant the chart shows. The place is
 * computed twice, with and without refraction, and the rows draw on one or both. All values are
 * set in the constructor, so the block does not follow a later change of the chart's time.
 */
#include "app/database/skyplaceblock.h"

#include <QFormLayout>
#include <QLabel>
#include <cmath>
#include <ctime>

#include "app/window/skyplace.h"
#include "ephem/chartclock.h"
#include "resources/resourceids.h"

namespace vyr::app {
namespace {

std::string universalText(double unixSeconds) {
  // Rounding down, not toward zero, keeps times before 1970 right: -0.5 becomes -1 and reads
  // 23:59:59 of the day before, where a plain cast would give 0.
  const auto t = static_cast<std::time_t>(std::floor(unixSeconds));
  std::tm ut{};
  gmtime_r(&t, &ut);
  char buffer[40];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S UT", &ut);
  return buffer;
}

// The id becomes the object name, by which the label can be found; the text can be selected with
// the mouse for copying.
QLabel* value(const std::string& text, int id, QWidget* parent) {
  auto* label = new QLabel(QString::fromStdString(text), parent);
  label->setObjectName(QString::number(id));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

SkyPlaceBlock::SkyPlaceBlock(const std::string& name, double raHours, double decDegrees, QWidget* parent)
    : QGroupBox(QStringLiteral("In the sky at the chart's time"), parent) {
  setObjectName(QString::number(res::IDC_DETAIL_SKY));
  const double instant = ephem::chartInstant();
  const ephem::HorizontalPlace seen = chartHorizontal(name, raHours, decDegrees, ephem::Refraction::kIncluded);
  const ephem::HorizontalPlace geometric = chartHorizontal(name, raHours, decDegrees, ephem::Refraction::kLeftOut);
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("Time"), new QLabel(QString::fromStdString(universalText(instant)), this));
  // One invalid place is enough for dashes in both rows, with the same ids as the real values, so
  // a lookup by id works either way.
  if (!seen.valid || !geometric.valid) {
    form->addRow(QStringLiteral("Altitude"), value("-", res::IDC_DETAIL_ALTITUDE, this));
    form->addRow(QStringLiteral("Azimuth"), value("-", res::IDC_DETAIL_AZIMUTH, this));
    form->addRow(QString(), value("cannot be computed for this time", res::IDC_DETAIL_HORIZON, this));
    return;
  }
  form->addRow(QStringLiteral("Altitude"),
               value(altitudeText(seen.altitudeDeg) + " with refraction, " + altitudeText(geometric.altitudeDeg) +
                         " without",
                     res::IDC_DETAIL_ALTITUDE, this));
  form->addRow(QStringLiteral("Azimuth"),
               value(azimuthText(geometric.azimuthDeg) + " from north through east", res::IDC_DETAIL_AZIMUTH, this));
  // Judged by the refracted place: an object whose altitude without refraction is slightly below
  // zero can still be reported above the horizon.
  form->addRow(QString(), value(seen.aboveHorizon() ? "above the horizon" : "below the horizon",
                                res::IDC_DETAIL_HORIZON, this));
}

}  // namespace vyr::app
