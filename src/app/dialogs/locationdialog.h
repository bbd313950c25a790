// The "Vyrlume Setup Location" dialog (2200): the time zone in its three groups (2201 zone
// name, 2202 hours to GMT, 2203 daylight-saving name), the latitude (2204, +DD:MM:SS north
// positive), the longitude (2205, +DDD:MM:SS west positive) and the telescope port (2206, a
// name such as COM1 or a device path).
//
// Ok stores what was typed: "TZ", "Lat", "Lon", "Com", then "Setup" = "N", so the next start
// shows no first-run notice. Before it writes, it names every entry the next start will not
// read as meant (a latitude "+3x:00:00", a time zone "ABC", a short group that ends the time
// zone early). Then it closes and says a restart is needed.
//
// Thread: GUI only.
#pragma once

#include <string>
#include <vector>

#include "app/dialogs/modelessdialog.h"

namespace vyr::app {

// What the Location entries hold, as typed.
struct LocationEntries {
  std::string zone, hoursToGmt, daylight, latitude, longitude, port;
};

// One line for each entry the next start will not read as meant; empty when all are fine.
std::vector<std::string> locationWarnings(const LocationEntries& entries);

class LocationDialog : public ModelessDialog {
 public:
  explicit LocationDialog(QWidget* owner);

 private:
  void onOk();

  QLineEdit* zone_;
  QLineEdit* hoursToGmt_;
  QLineEdit* daylight_;
  QLineEdit* latitude_;
  QLineEdit* longitude_;
  QLineEdit* port_;
};

}  // namespace vyr::app
