/*
 * Collects a time zone, a latitude, a longitude and a telescope port, checks them together and
 * writes them to the settings. The constructor takes its starting zone from the current site, and
 * showZones() keeps that choice in chosenZone_ while the search text narrows the list. onOk()
 * hands the texts to readLocationEntries(), which touches no widget and gives back either one
 * fault tied to a control or the values in profile form. Settings are written after a reading
 * without fault, and chartClockChanged() must follow that write, because it announces the new
 * site.
 */
#include "app/dialogs/locationdialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/window/clockthread.h"
#include "app/window/sitezone.h"
#include "coord/placeentry.h"
#include "platform/messagebox.h"
#include "resources/resourceids.h"
#include "scope/serialport.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

constexpr const char* kTitle = "Vyrlume Setup Location";
constexpr int kPlaceChars = 32;
constexpr const char* kPlaceForms =
    "Latitude is north positive: +30:16:02, 30.2672, 30 16 02 N or 30\u00b016'02\"N (S for south).\n"
    "Longitude: 97.7431 W or 97\u00b044'35\"W (E for east); a signed decimal such as -97.7431 counts "
    "EAST positive; the profile's form +097:44:35 counts WEST positive.";

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The zone a dialog opens with: the profile's, or the one its old rule stands for.
std::string startingZone(const settings::ObserverSite& site) {
  // A zone name the system knows wins over the old rule. The rule's answer may be empty, and the
  // constructor words its note for that case.
  if (zoneNameKnown(site.zoneName)) return site.zoneName;
  return zoneForOldRule(site.timeZoneText);
}

}  // namespace

// Checks run in sequence and stop at the first fault, so the user gets one message at a time. The
// values are filled after the last check, and a reading with a fault leaves them empty.
LocationReading readLocationEntries(const LocationEntries& e) {
  LocationReading r;
  // Stores the fault in the captured reading and returns a copy of it, so a failed check can leave
  // the function in one statement. The id must be the object name of a control in the dialog,
  // since onOk() looks it up to set the focus.
  auto fault = [&r](int id, std::string text) {
    r.fault = LocationFault{id, std::move(text)};
    return r;
  };
  if (!zoneNameKnown(e.zone))
    return fault(res::IDC_LOCATION_ZONE_LIST,
                 "Time Zone " + quoted(e.zone) +
                     " is not in the system's time-zone database: choose one from the list, such as America/Chicago.");
  const coord::PlaceReading lat = coord::readLatitudeEntry(e.latitude);
  // The reason is placed between the quoted entry and a colon, so it has to read as the rest of a
  // sentence. The literal is split after \xB0 because the hex escape would otherwise swallow the
  // digits 16 that follow.
  if (!lat.arcSeconds)
    return fault(res::IDC_LOCATION_LATITUDE, "Latitude " + quoted(e.latitude) + " " + lat.reason +
                                                 ": enter it as +30:16:02, 30.2672, 30 16 02 N or 30\xC2\xB0" "16'02\"N.");
  const coord::PlaceReading lon = coord::readLongitudeEntry(e.longitude);
  if (!lon.arcSeconds)
    return fault(res::IDC_LOCATION_LONGITUDE,
                 "Longitude " + quoted(e.longitude) + " " + lon.reason +
                     ": enter it as 97.7431 W, -97.7431 (a signed decimal is east positive) or +097:44:35 (west "
                     "positive).");
  // This tests whether the name leads to a device path, but the path is not kept: the port is
  // stored as typed, so COM1 stays COM1.
  if (!scope::portDevicePath(e.port))
    return fault(res::IDC_LOCATION_PORT,
                 "Telescope Port " + quoted(e.port) +
                     " names no serial port: enter COM1 to COM9, USB0 to USB9, ACM0 to ACM9 or a device path.");
  // The order follows the members of LocationValues. Longitude changes sign convention on the way:
  // 97.7431 W and the signed decimal -97.7431 are the same place, and both are kept as +097:44:35,
  // west positive.
  r.values = {e.zone, coord::latitudeProfileText(*lat.arcSeconds), coord::longitudeProfileText(*lon.arcSeconds),
              e.port};
  return r;
}

LocationDialog::LocationDialog(QWidget* owner) : ModelessDialog(res::IDD_LOCATION, kTitle, owner) {
  const settings::ObserverSite& site = settings::programSettings().site;
  chosenZone_ = QString::fromStdString(startingZone(site));

  auto* zoneLabel = new QLabel(QStringLiteral("&Time Zone (search, then choose):"), this);
  zoneSearch_ = new QLineEdit(this);
  zoneSearch_->setObjectName(QString::number(res::IDC_LOCATION_ZONE_SEARCH));
  zoneSearch_->setPlaceholderText(QStringLiteral("Chicago, Berlin, Australia/..."));
  zoneLabel->setBuddy(zoneSearch_);
  zones_ = new QListWidget(this);
  zones_->setObjectName(QString::number(res::IDC_LOCATION_ZONE_LIST));
  zones_->setMinimumHeight(120);
  body()->addWidget(zoneLabel);
  body()->addWidget(zoneSearch_);
  body()->addWidget(zones_);
  // The note appears when the profile has no usable zone name. By then chosenZone_ holds the zone
  // derived from the old rule, or is empty, in which case Ok is refused until a zone is chosen.
  if (!zoneNameKnown(site.zoneName)) {
    auto* note = new QLabel(
        QString::fromStdString("The profile's time zone " + quoted(site.timeZoneText) +
                               " is an old three-group rule that cannot say when summer time starts and ends" +
                               (chosenZone_.isEmpty() ? "; choose the zone of the site."
                                                      : "; Ok saves " + chosenZone_.toStdString() + " in its place.")),
        this);
    note->setObjectName(QString::number(res::IDC_LOCATION_ZONE_NOTE));
    note->setWordWrap(true);
    body()->addWidget(note);
  }
  connect(zoneSearch_, &QLineEdit::textChanged, this, [this](const QString& text) { showZones(text); });
  // An empty text means that no row is current, as happens when the list is cleared. Ignoring it
  // keeps the earlier choice alive while the list is rebuilt.
  connect(zones_, &QListWidget::currentTextChanged, this, [this](const QString& text) {
    if (!text.isEmpty()) chosenZone_ = text;
  });
  // Runs after the connections and with an empty search, so all zones are listed and the starting
  // zone is highlighted if it is among them.
  showZones(QString());

  latitude_ = addEntry("Latitude", res::IDC_LOCATION_LATITUDE, kPlaceChars);
  longitude_ = addEntry("Longitude", res::IDC_LOCATION_LONGITUDE, kPlaceChars);
  port_ = addEntry("Telescope Port", res::IDC_LOCATION_PORT, static_cast<int>(settings::kPortChars));
  auto* forms = new QLabel(QString::fromUtf8(kPlaceForms), this);
  forms->setWordWrap(true);
  body()->addWidget(forms);
  latitude_->setText(QString::fromStdString(site.latitudeText));
  longitude_->setText(QString::fromStdString(site.longitudeText));
  port_->setText(QString::fromStdString(site.telescopePort));

  connect(addButton("Ok", res::DID_OK), &QPushButton::clicked, this, [this] { onOk(); });
  connect(addButton("Cancel", res::DID_CANCEL), &QPushButton::clicked, this, [this] { reject(); });
}

void LocationDialog::showZones(const QString& search) {
  // Copied first, because clearing and refilling the list can fire currentTextChanged, whose
  // handler writes chosenZone_.
  const QString keep = chosenZone_;
  zones_->clear();
  for (const std::string& name : availableZoneNames()) {
    const QString zone = QString::fromStdString(name);
    // Matches any part of the name without regard to case, so "chic" finds America/Chicago.
    if (search.isEmpty() || zone.contains(search, Qt::CaseInsensitive)) zones_->addItem(zone);
  }
  const QList<QListWidgetItem*> found = zones_->findItems(keep, Qt::MatchExactly);
  chosenZone_ = keep;
  // A choice that the search hides stays chosen, without a highlighted row, unless one single zone
  // is left. If the search leaves just Europe/Berlin, that row is selected, its signal sets
  // chosenZone_, and the choice remains once the search is emptied.
  if (!found.isEmpty()) {
    zones_->setCurrentItem(found.first());
  } else if (zones_->count() == 1) {
    zones_->setCurrentRow(0);  // the search names one zone: that is the choice
  }
}

void LocationDialog::onOk() {
  // The braces fill LocationEntries by position: zone, latitude, longitude, port.
  const LocationReading r = readLocationEntries(
      {chosenZone_.toStdString(), entryText(latitude_), entryText(longitude_), entryText(port_)});
  if (r.fault) {
    informationBox(kTitle, r.fault->text);
    // The faulty entry is named and selected; nothing is saved.
    if (QWidget* field = findChild<QWidget*>(QString::number(r.fault->controlId))) {
      field->setFocus();
      // The cast gives null for the zone list, so text is selected in line edits alone.
      if (auto* entry = qobject_cast<QLineEdit*>(field)) entry->selectAll();
    }
    // For a zone fault the focus moves on from the list to the search field, where the user can
    // type to narrow it.
    if (r.fault->controlId == res::IDC_LOCATION_ZONE_LIST) zoneSearch_->setFocus();
    return;
  }
  // Each failed key is reported in its own box and the others are still written.
  settings::writeLocation(r.values.zone, r.values.latitudeText, r.values.longitudeText, r.values.port);
  // The chart, the strip and the clock take the new site at once.
  chartClockChanged();
  accept();
}

}  // namespace vyr::app
