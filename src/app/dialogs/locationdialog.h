// The "Vyrlume Setup Location" dialog (2200): the site's time zone, an IANA name chosen from
// the system's time-zone database (2208, narrowed by the search field 2207), the latitude
// (2204) and longitude (2205) in the forms people type them (coord/placeentry.h), and the
// telescope port (2206, a name such as COM1 or a device path). A profile that still holds
// only the old three-group rule has the zone it stands for chosen, with a note (2209).
//
// Ok reads every entry before anything is saved: the first one it cannot read as meant is
// named in a message, selected, and the dialog stays open. Otherwise it stores "Zone", "Lat"
// and "Lon" in the profile's forms (+DD:MM:SS north positive, +DDD:MM:SS west positive), "Com"
// and "Setup" = "N", and the chart takes the new site and zone at once.
//
// Thread: GUI only.
#pragma once

#include <optional>
#include <string>

#include "app/dialogs/modelessdialog.h"

class QListWidget;

namespace vyr::app {

// What the Location entries hold, as typed.
struct LocationEntries {
  std::string zone, latitude, longitude, port;
};

// The entries as the profile keeps them.
struct LocationValues {
  std::string zone, latitudeText, longitudeText, port;
};

// The first entry that cannot be read as meant: its control and the message that names it.
struct LocationFault {
  int controlId = 0;
  std::string text;
};

struct LocationReading {
  std::optional<LocationFault> fault;
  LocationValues values;  // when there is no fault
};

// Reads the entries in the dialog's order: zone, latitude, longitude, port.
LocationReading readLocationEntries(const LocationEntries& entries);

class LocationDialog : public ModelessDialog {
 public:
  explicit LocationDialog(QWidget* owner);

 private:
  void onOk();
  void showZones(const QString& search);

  QLineEdit* zoneSearch_;
  QListWidget* zones_;
  QLineEdit* latitude_;
  QLineEdit* longitude_;
  QLineEdit* port_;
  QString chosenZone_;
};

}  // namespace vyr::app
