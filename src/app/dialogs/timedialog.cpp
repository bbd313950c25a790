/*
 * Converts between an instant in seconds and the calendar fields of the edit, read either in the
 * site's zone or in UT. showInstant() turns an instant into fields; the toggle handler and onOk()
 * turn fields back into an instant, so the fields and the state of universal_ have to agree
 * whenever either runs. onOk() and onNow() change the chart clock first, then announce it with
 * chartClockChanged(), run the caller's callback and close.
 */
#include "app/dialogs/timedialog.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/window/clockthread.h"
#include "app/window/sitezone.h"
#include "ephem/chartclock.h"
#include "platform/messagebox.h"
#include "resources/resourceids.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

constexpr const char* kTitle = "Vyrlume Date and Time";

std::string siteZoneName() { return settings::programSettings().site.zoneName; }

// For display only, in the label and in the refusal message. A zone name that is not known gives
// way to the stored time zone text, while the conversions go on using siteZoneName().
std::string zoneShown() {
  const settings::ObserverSite& site = settings::programSettings().site;
  return zoneNameKnown(site.zoneName) ? site.zoneName : site.timeZoneText;
}

QDateTime fieldsOf(const std::tm& t) {
  // std::tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 1 is February
  // 2024. Qt::UTC matches the edit's time spec, so no field is shifted by the computer's own zone.
  return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec), Qt::UTC);
}

}  // namespace

TimeDialog::TimeDialog(QWidget* owner, std::function<void()> afterChange)
    : ModelessDialog(res::IDD_TIME, kTitle, owner), afterChange_(std::move(afterChange)) {
  auto* label = new QLabel(QStringLiteral("&Date and time the chart shows:"), this);
  when_ = new QDateTimeEdit(this);
  when_->setObjectName(QString::number(res::IDC_TIME_DATETIME));
  // The edit holds plain calendar fields; the zone they are read in is the radio buttons'.
  when_->setTimeSpec(Qt::UTC);
  when_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  when_->setMinimumDate(QDate(ephem::kEarliestChartYear, 1, 1));
  when_->setMaximumDate(QDate(ephem::kLatestChartYear, 12, 31));
  label->setBuddy(when_);
  body()->addWidget(label);
  body()->addWidget(when_);

  local_ = new QRadioButton(QStringLiteral("&Local time at the site"), this);
  local_->setObjectName(QString::number(res::IDC_TIME_LOCAL));
  universal_ = new QRadioButton(QStringLiteral("&Universal time (UT)"), this);
  universal_->setObjectName(QString::number(res::IDC_TIME_UNIVERSAL));
  auto* zone = new QLabel(QStringLiteral("Site's time zone: %1").arg(QString::fromStdString(zoneShown())), this);
  zone->setObjectName(QString::number(res::IDC_TIME_ZONE));
  local_->setChecked(true);
  body()->addWidget(local_);
  body()->addWidget(universal_);
  body()->addWidget(zone);

  // universal_ has to exist by now, because showInstant() asks it for the zone. It is still
  // unchecked, so the first fields are the site's local time.
  showInstant(ephem::chartInstant());
  // The shown fields follow the choice of zone, so the instant stays the same.
  connect(universal_, &QRadioButton::toggled, this, [this] {
    // With the site two hours ahead of UT, choosing UT while 14:00 is shown reads 14:00 as local
    // time and then shows 12:00. Listening to universal_ alone gives one conversion for each
    // change of the pair.
    const QDateTime f = when_->dateTime();
    const QDate d = f.date();
    const QTime t = f.time();
    // The fields were in the other zone than the one now chosen.
    std::optional<std::int64_t> instant;
    if (universal_->isChecked()) {
      instant = siteInstantOfLocal(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), siteZoneName());
    } else {
      instant = QDateTime(d, t, Qt::UTC).toSecsSinceEpoch();
    }
    // A local time the site skips gives no instant: the fields then stay as they are and count as
    // UT from here on.
    if (instant) showInstant(static_cast<double>(*instant));
  });

  connect(addButton("Ok", res::DID_OK), &QPushButton::clicked, this, [this] { onOk(); });
  connect(addButton("Now", res::IDC_TIME_NOW), &QPushButton::clicked, this, [this] { onNow(); });
  connect(addButton("Cancel", res::DID_CANCEL), &QPushButton::clicked, this, [this] { reject(); });
}

void TimeDialog::showInstant(double instantSeconds) {
  const std::tm fields = universal_->isChecked()
                             ? [&] {
                                 // Rounds down, not towards zero: before 1970 an instant of -0.5
                                 // belongs to second -1 (23:59:59), where a plain cast would give
                                 // 0.
                                 const auto t = static_cast<std::time_t>(std::floor(instantSeconds));
                                 std::tm ut{};
                                 gmtime_r(&t, &ut);
                                 return ut;
                               }()
                             : siteLocalTime(instantSeconds, siteZoneName()).fields;
  when_->setDateTime(fieldsOf(fields));
}

void TimeDialog::onOk() {
  const QDate d = when_->date();
  const QTime t = when_->time();
  std::optional<std::int64_t> instant;
  if (universal_->isChecked()) {
    instant = QDateTime(d, t, Qt::UTC).toSecsSinceEpoch();
  } else {
    instant = siteInstantOfLocal(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), siteZoneName());
  }
  if (!instant) {
    informationBox(kTitle, "Date and time " + when_->text().toStdString() + " does not exist in " + zoneShown() +
                               ": the clocks skip it when summer time starts. Enter another time.");
    // The clock is untouched and the dialog stays open, with the text selected so that typing
    // replaces it.
    when_->setFocus();
    when_->selectAll();
    return;
  }
  // The edit holds whole seconds and does not tick, so Ok with nothing touched sets the clock to
  // the second shown when the dialog opened.
  ephem::chartClock().setInstant(static_cast<double>(*instant), ephem::realClockSeconds());
  chartClockChanged();
  if (afterChange_) afterChange_();
  accept();
}

void TimeDialog::onNow() {
  // The fields are not read here, so a time that onOk() would refuse does not matter.
  ephem::chartClock().followRealClock();
  chartClockChanged();
  if (afterChange_) afterChange_();
  accept();
}

}  // namespace vyr::app
