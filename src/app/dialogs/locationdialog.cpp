#include "app/dialogs/locationdialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "platform/messagebox.h"
#include "resources/resourceids.h"
#include "scope/serialport.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

constexpr int kGroupChars = 3;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::vector<std::string> locationWarnings(const LocationEntries& e) {
  std::vector<std::string> lines;
  const std::string timeZone = settings::composeTimeZoneText(e.zone, e.hoursToGmt, e.daylight);
  // A short group ends the text where it ends, so what the later groups hold is not kept.
  if (e.zone.size() < 3 && !(e.hoursToGmt + e.daylight).empty()) {
    lines.push_back("Timezone " + quoted(e.zone) +
                    " has fewer than three characters, so Hours to GMT and Daylight Saving are not kept.");
  } else if (e.zone.size() >= 3 && e.hoursToGmt.size() < 3 && !e.daylight.empty()) {
    lines.push_back("Hours to GMT " + quoted(e.hoursToGmt) + " has fewer than three characters, so Daylight Saving " +
                    quoted(e.daylight) + " is not kept.");
  }
  if (!settings::timeZoneTextUnderstood(timeZone)) {
    lines.push_back("The time zone " + quoted(timeZone) +
                    " will not be understood at the next start: enter a zone name, the hours to GMT "
                    "(such as +06) and the daylight-saving name.");
  }
  if (!settings::latitudeTextUnderstood(e.latitude)) {
    lines.push_back("Latitude " + quoted(e.latitude) +
                    " will not be understood at the next start: enter it as +DD:MM:SS (north positive).");
  }
  if (!settings::longitudeTextUnderstood(e.longitude)) {
    lines.push_back("Longitude " + quoted(e.longitude) +
                    " will not be understood at the next start: enter it as +DDD:MM:SS (west positive).");
  }
  if (!scope::portDevicePath(e.port)) {
    lines.push_back("Telescope Port " + quoted(e.port) +
                    " names no serial port: enter COM1 to COM9, USB0 to USB9, ACM0 to ACM9 or a device path.");
  }
  return lines;
}

LocationDialog::LocationDialog(QWidget* owner) : ModelessDialog(res::IDD_LOCATION, "Vyrlume Setup Location", owner) {
  const settings::ObserverSite& site = settings::programSettings().site;
  zone_ = addEntry("Timezone", res::IDC_LOCATION_TIMEZONE, kGroupChars);
  hoursToGmt_ = addEntry("Hours to GMT", res::IDC_LOCATION_HOURS_TO_GMT, kGroupChars);
  daylight_ = addEntry("Daylight Saving", res::IDC_LOCATION_DAYLIGHT, kGroupChars);
  latitude_ = addEntry("Latitude", res::IDC_LOCATION_LATITUDE, static_cast<int>(settings::kLatitudeChars));
  longitude_ = addEntry("Longitude", res::IDC_LOCATION_LONGITUDE, static_cast<int>(settings::kLongitudeChars));
  port_ = addEntry("Telescope Port", res::IDC_LOCATION_PORT, static_cast<int>(settings::kPortChars));

  auto group = [&](std::size_t first) {
    return QString::fromStdString(first < site.timeZoneText.size() ? site.timeZoneText.substr(first, kGroupChars)
                                                                   : std::string());
  };
  zone_->setText(group(0));
  hoursToGmt_->setText(group(3));
  daylight_->setText(group(6));
  latitude_->setText(QString::fromStdString(site.latitudeText));
  longitude_->setText(QString::fromStdString(site.longitudeText));
  port_->setText(QString::fromStdString(site.telescopePort));

  connect(addButton("Ok", res::DID_OK), &QPushButton::clicked, this, [this] { onOk(); });
  connect(addButton("Cancel", res::DID_CANCEL), &QPushButton::clicked, this, [this] { reject(); });
}

void LocationDialog::onOk() {
  const LocationEntries e{entryText(zone_),     entryText(hoursToGmt_), entryText(daylight_),
                          entryText(latitude_), entryText(longitude_),  entryText(port_)};
  const std::vector<std::string> warnings = locationWarnings(e);
  if (!warnings.empty()) {
    std::string text;
    for (const std::string& line : warnings) text += (text.empty() ? "" : "\n\n") + line;
    informationBox("Vyrlume Setup Location", text);
  }
  // Each failed key is reported in its own box and the others are still written.
  settings::writeLocation(settings::composeTimeZoneText(e.zone, e.hoursToGmt, e.daylight), e.latitude,
                          e.longitude, e.port);
  accept();
  showSetupRestartNotice();
}

}  // namespace vyr::app
