// The object detail's block "In the sky at the chart's time" (2570): the object's altitude
// (2571) and azimuth (2572) at the instant the chart shows, seen from the current site, and
// whether it is above the horizon (2573). Altitude is given with the atmosphere's refraction
// and without it, labelled so. A block of its own, apart from the record's fields: nothing
// in it is stored.
//
// Thread: GUI only.
#pragma once

#include <QGroupBox>
#include <string>

namespace vyr::app {

class SkyPlaceBlock : public QGroupBox {
 public:
  // name: the record's DNAME1 (a solar-system body is computed by it); the J2000.0 place.
  SkyPlaceBlock(const std::string& name, double raHours, double decDegrees, QWidget* parent);
};

}  // namespace vyr::app
