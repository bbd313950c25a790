/*
 * Offers the saved sites and the database's cities in one list, and applies, saves or deletes from
 * it. fill() rebuilds choices_ and the list rows in the same order, so a row number is also the
 * index chosen() uses, and a change to the saved sites must be followed by fill(). Saving and
 * deleting work on a copy of the site vector and hand the whole of it to writeNamedSites().
 */
#include "app/dialogs/sitesdialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/window/clockthread.h"
#include "coord/placeentry.h"
#include "platform/messagebox.h"
#include "resources/resourceids.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

constexpr const char* kTitle = "Vyrlume Sites";

std::string describe(const settings::NamedSite& s) {
  return s.name + "  " + s.zoneName + "  " + s.latitudeText + " " + s.longitudeText;
}

}  // namespace

std::vector<SiteChoice> siteChoices(const std::vector<settings::NamedSite>& named, const std::vector<ZoneCity>& cities,
                                    const settings::ObserverSite& current) {
  std::vector<SiteChoice> out;
  for (const settings::NamedSite& s : named) {
    // Zone and both coordinates are compared as text and the name is left out, so two names for
    // the same place are both marked. Cities are not compared.
    const bool isCurrent = s.zoneName == current.zoneName && s.latitudeText == current.latitudeText &&
                           s.longitudeText == current.longitudeText;
    out.push_back({describe(s) + (isCurrent ? "  (current)" : ""), s, true});
  }
  for (const ZoneCity& c : cities) {
    // Coordinates are turned into profile texts here, so a city can be used just like a saved
    // site: 108962 arc seconds of latitude become +30:16:02.
    const settings::NamedSite s{c.name, c.zoneName, coord::latitudeProfileText(c.latitudeArcSeconds),
                                coord::longitudeProfileText(c.westLongitudeArcSeconds)};
    out.push_back({"City: " + describe(s), s, false});
  }
  return out;
}

SitesDialog::SitesDialog(QWidget* owner) : ModelessDialog(res::IDD_SITES, kTitle, owner), cities_(zoneCities()) {
  auto* label = new QLabel(QStringLiteral("&Sites (yours first, then the cities of the time-zone database):"), this);
  list_ = new QListWidget(this);
  list_->setObjectName(QString::number(res::IDC_SITES_LIST));
  list_->setMinimumSize(460, 200);
  label->setBuddy(list_);
  body()->addWidget(label);
  body()->addWidget(list_);
  name_ = addEntry("Name", res::IDC_SITES_NAME, static_cast<int>(settings::kSiteNameChars));
  connect(addButton("Use", res::DID_OK), &QPushButton::clicked, this, [this] { onUse(); });
  connect(addButton("Save As", res::IDC_SITES_SAVE), &QPushButton::clicked, this, [this] { onSaveAs(); });
  connect(addButton("Delete", res::IDC_SITES_DELETE), &QPushButton::clicked, this, [this] { onDelete(); });
  connect(addButton("Close", res::DID_CANCEL), &QPushButton::clicked, this, [this] { reject(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { onUse(); });
  // Comes last because it needs list_, and cities_ from the initializer list.
  fill();
}

void SitesDialog::fill() {
  choices_ = siteChoices(settings::programSettings().sites, cities_, settings::programSettings().site);
  list_->clear();
  for (const SiteChoice& c : choices_) list_->addItem(QString::fromStdString(c.label));
}

// Null when no row is current, since the row is then -1. The pointer leads into choices_ and dies
// with the next fill().
const SiteChoice* SitesDialog::chosen() const {
  const int row = list_->currentRow();
  return row >= 0 && row < static_cast<int>(choices_.size()) ? &choices_[static_cast<std::size_t>(row)] : nullptr;
}

void SitesDialog::onUse() {
  const SiteChoice* c = chosen();
  if (!c) {
    informationBox(kTitle, "Choose a site in the list first.");
    return;
  }
  const settings::ObserverSite& now = settings::programSettings().site;
  // writeLocation() takes the port along with the place, so the present port is passed back in to
  // keep it.
  settings::writeLocation(c->site.zoneName, c->site.latitudeText, c->site.longitudeText, now.telescopePort);
  chartClockChanged();
  accept();
}

void SitesDialog::onSaveAs() {
  const std::string name = entryText(name_);
  if (!settings::siteNameAccepted(name)) {
    informationBox(kTitle, "Name \"" + name + "\" cannot be kept: give 1 to 40 characters without \"|\".");
    name_->setFocus();
    name_->selectAll();
    return;
  }
  // What gets saved is the location now in the settings, not the row selected in the list.
  const settings::ObserverSite& now = settings::programSettings().site;
  std::vector<settings::NamedSite> sites = settings::programSettings().sites;
  const settings::NamedSite site{name, now.zoneName, now.latitudeText, now.longitudeText};
  const auto same = std::find_if(sites.begin(), sites.end(), [&](const settings::NamedSite& s) { return s.name == name; });
  // Names must match exactly, including case. A match is overwritten in place, so it keeps its
  // position and works even when the list is full; the limit applies to new names.
  if (same != sites.end()) {
    *same = site;
  } else if (sites.size() >= static_cast<std::size_t>(settings::kNamedSiteCount)) {
    informationBox(kTitle, "Twenty sites are kept at most: delete one first.");
    return;
  } else {
    sites.push_back(site);
  }
  settings::writeNamedSites(sites);
  fill();
}

void SitesDialog::onDelete() {
  const SiteChoice* c = chosen();
  // The null test must come first. City rows have named set to false and are turned away here.
  if (!c || !c->named) {
    informationBox(kTitle, "Choose one of your own sites to delete.");
    return;
  }
  std::vector<settings::NamedSite> sites = settings::programSettings().sites;
  // Removes the entries equal to the chosen site from the copy. The pointer c stays valid because
  // choices_ is not rebuilt until fill() below.
  std::erase(sites, c->site);
  settings::writeNamedSites(sites);
  fill();
}

}  // namespace vyr::app
