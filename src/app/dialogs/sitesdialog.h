// The "Vyrlume Sites" dialog (2560): the named sites of the profile (2561), each with its
// zone and place, and the principal cities of the time-zone database (zone1970.tab) after
// them, to start from. Use (Ok, 1) makes the chosen one the current site at once (its zone,
// latitude and longitude become the Location's; the telescope port stays). Save As (2563)
// keeps the current location under the name typed (2562), replacing a site of that name;
// Delete (2565) removes the chosen named site. Close ends the dialog.
//
// Thread: GUI only.
#pragma once

#include <vector>

#include "app/dialogs/modelessdialog.h"
#include "app/window/sitezone.h"
#include "settings/namedsites.h"
#include "settings/observersite.h"

class QListWidget;

namespace vyr::app {

// One line of the list: a named site, or a city of the zone table.
struct SiteChoice {
  std::string label;
  settings::NamedSite site;
  bool named = false;  // false: a city, which Delete leaves alone
};

// The named sites first, then the cities; the site the Location holds is marked "(current)".
std::vector<SiteChoice> siteChoices(const std::vector<settings::NamedSite>& named, const std::vector<ZoneCity>& cities,
                                    const settings::ObserverSite& current);

class SitesDialog : public ModelessDialog {
 public:
  explicit SitesDialog(QWidget* owner);

 private:
  void fill();
  const SiteChoice* chosen() const;
  void onUse();
  void onSaveAs();
  void onDelete();

  QListWidget* list_;
  QLineEdit* name_;
  std::vector<SiteChoice> choices_;
  std::vector<ZoneCity> cities_;
};

}  // namespace vyr::app
