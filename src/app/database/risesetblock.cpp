/*
 * Makes the "Today" label of the object detail from the record's field texts: the fields become a
 * PlanObject, the site's zone gives the offset from UT, and db::riseTransitSetLine writes the
 * line.
 */
#include "app/database/risesetblock.h"

#include <QLabel>
#include <ctime>

#include "app/database/tonightlist.h"
#include "app/window/sitezone.h"
#include "coord/coordtext.h"
#include "db/tonight.h"
#include "resources/resourceids.h"
#include "settings/settings.h"

namespace vyr::app {

QLabel* riseTransitSetBlock(QWidget* parent, const db::ObjectFields& shown) {
  db::PlanObject o;
  o.name = shown.DNAME1;
  while (!o.name.empty() && o.name.back() == ' ') o.name.pop_back();
  o.displayType = shown.DDSPLY[0];
  o.raHours = coord::parseRa(shown.DRA);
  o.decDegrees = coord::parseDec(shown.DDEC);
  const double now = tonightInstantJdUt();
  // 2440587.5 is the Julian date of the Unix epoch, so 2440588.0 gives 43200 seconds. The offset
  // is then passed on in minutes: 3600 seconds become 60.
  const SiteLocalTime local = siteLocalTime((now - 2440587.5) * 86400.0, settings::programSettings().site.zoneName);
  ephem::EphemerisContext context;
  const std::string line = db::riseTransitSetLine(context, settings::programSettings().site.constants, o, now,
                                                  static_cast<int>(local.offsetSeconds / 60));
  auto* label = new QLabel(QString::fromStdString("Today: " + line), parent);
  label->setObjectName(QString::number(res::IDC_DETAIL_RISE_SET));
  return label;
}

}  // namespace vyr::app
