/*
 * Plans one night of observing and shows it as a heading above a list of objects. refresh() copies
 * the kept catalogue, adds the orbit table's bodies, reads the log if it is free, works out which
 * evening is meant and passes it all to db::planNight; fillLines() then turns the plan into rows.
 * objects_ and plan_ belong together, because a plan line names its object by an index into
 * objects_. A new sort order reuses the plan, while the other controls compute it again.
 */
#include "app/database/tonightlist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointF>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>
#include <ctime>

#include "app/window/sitezone.h"
#include "chart/catalog.h"
#include "db/busymarks.h"
#include "db/orbittable.h"
#include "ephem/chartclock.h"
#include "ephem/timescales.h"
#include "platform/semaphores.h"
#include "resources/resourceids.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

constexpr ObjectListIds kIds{res::IDD_TONIGHT, res::IDC_TONIGHT_LIST, res::IDC_TONIGHT_EXIT, res::IDC_TONIGHT_CENTER,
                             res::IDC_TONIGHT_SLEW};
// Each row carries its own record number and place, so objectOfLine() and lineHasDetail() answer
// from the row and do not depend on how the plan is sorted.
constexpr int kRecordRole = Qt::UserRole;
constexpr int kPlaceRole = Qt::UserRole + 1;  // J2000.0 right ascension and declination
// The Julian date of 1970-01-01 00:00 UT, where Unix time starts. Julian days begin at noon, hence
// the half: 2440588.0 is 0.5 day later, 43200 seconds, which is noon of that day.
constexpr double kUnixEpochJd = 2440587.5;

// The QPointer turns null by itself when the list is destroyed, so current() returns null after a
// close that deletes the window and the destructor has nothing to reset.
QPointer<TonightList>& currentList() {
  static QPointer<TonightList> list;
  return list;
}

// Reads a fixed-size character field that may fill its array without a terminating zero; strnlen
// stops at the array's end in that case. Blank padding is then cut, so an 8-byte field holding
// "M31" and five blanks gives "M31", and a field of blanks gives an empty string.
std::string trimmedText(const char* text, std::size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The kept catalogue as the plan reads it. The plot thread writes the solar-system places,
// so the copy is taken under its mutex; those bodies are computed by the plan anyway.
std::vector<db::PlanObject> catalogueSnapshot() {
  std::vector<db::PlanObject> out;
  MutexHold hold(semaphores().plot);
  const chart::Catalogue& cat = chart::catalogue();
  // The count is read once, so the reserve and the loop agree on it. A negative count is raised to
  // 0 for the reserve, where the conversion to an unsigned size would make it huge; the loop then
  // simply does not run.
  const std::int32_t count = cat.Vdat_cnt.load();
  out.reserve(static_cast<std::size_t>(std::max(0, count)));
  for (std::int32_t i = 0; i < count; ++i) {
    const chart::CatalogObject& o = cat.objects[i];
    db::PlanObject p;
    p.recordNumber = o.recordNumber;
    p.name = trimmedText(o.name, sizeof o.name);
    p.commonName = trimmedText(o.commonName, sizeof o.commonName);
    p.constellation = trimmedText(o.constellation, sizeof o.constellation);
    p.displayType = o.displayType;
    p.raHours = o.raHours;
    p.decDegrees = o.decDegrees;
    p.magnitude = o.magnitude;
    out.push_back(std::move(p));
  }
  return out;
}

// Local clock of a UT Julian date in the site's zone.
std::tm localTm(double jdUt, long& offsetSeconds) {
  const SiteLocalTime local = siteLocalTime((jdUt - kUnixEpochJd) * 86400.0, settings::programSettings().site.zoneName);
  offsetSeconds = local.offsetSeconds;
  return local.fields;
}

}  // namespace

double tonightInstantJdUt() { return ephem::julianDateUtFromSeconds(ephem::chartInstant()); }

TonightList::TonightList(QWidget* owner) : ObjectListDialog(owner, kIds, db::kPlanHeader) {
  currentList() = this;
  setWindowTitle(QStringLiteral("Tonight"));
  // The cast relies on the base dialog having installed a QVBoxLayout. The night's text goes in at
  // index 0 and the controls at index 1, which pushes the base's list and buttons below them.
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  night_ = new QLabel(this);
  night_->setObjectName(QString::number(res::IDC_TONIGHT_NIGHT));
  night_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->insertWidget(0, night_);
  auto* controls = new QHBoxLayout;
  controls->addWidget(new QLabel(QStringLiteral("Minimum altitude"), this));
  minAltitude_ = entry(res::IDC_TONIGHT_MIN_ALTITUDE, 5);
  minAltitude_->setText(QStringLiteral("20"));
  minAltitude_->setMaximumWidth(minAltitude_->fontMetrics().horizontalAdvance(QStringLiteral("-00.0")) + 16);
  controls->addWidget(minAltitude_);
  controls->addWidget(new QLabel(QStringLiteral("Sort"), this));
  sort_ = new QComboBox(this);
  sort_->setObjectName(QString::number(res::IDC_TONIGHT_SORT));
  // The items stand in the order of db::PlanSort, since the chosen index is cast straight to that
  // enum. An item added or moved here needs the same change there.
  sort_->addItems({QStringLiteral("Best time"), QStringLiteral("Magnitude"), QStringLiteral("Transit"),
                   QStringLiteral("Name")});
  controls->addWidget(sort_);
  notObserved_ = new QCheckBox(QStringLiteral("Not yet observed"), this);
  notObserved_->setObjectName(QString::number(res::IDC_TONIGHT_NOT_OBSERVED));
  controls->addWidget(notObserved_);
  controls->addStretch(1);
  QPushButton* again = button(res::IDC_TONIGHT_REFRESH, "&Refresh");
  controls->addWidget(again);
  layout->insertLayout(1, controls);
  list_->setMinimumWidth(list_->fontMetrics().horizontalAdvance(QString::fromLatin1(db::kPlanHeader)) + 40);
  list_->setMinimumHeight(list_->fontMetrics().height() * 20);

  connect(again, &QPushButton::clicked, this, [this] { refresh(); });
  connect(minAltitude_, &QLineEdit::editingFinished, this, [this] { refresh(); });
  connect(notObserved_, &QCheckBox::toggled, this, [this] { refresh(); });
  // Connected after the items are added, because filling an empty combo box already changes its
  // current index and would run this on a plan not yet made. Sorting moves whole plan lines, so
  // their indexes into objects_ stay valid and no new plan is needed.
  connect(sort_, &QComboBox::currentIndexChanged, this, [this] {
    db::sortPlan(plan_, static_cast<db::PlanSort>(sort_->currentIndex()));
    fillLines();
  });
}

TonightList::~TonightList() = default;

TonightList* TonightList::current() { return currentList().data(); }

// Replaces objects_ first and plan_ after it, and fills the rows once both match again. Nothing
// may call fillLines() between the two steps, as the old plan's indexes would point into the new
// objects.
void TonightList::refresh() {
  setCursor(Qt::WaitCursor);
  const settings::Settings& s = settings::programSettings();
  objects_ = catalogueSnapshot();
  // The comets and minor planets of the orbit table beside VyrData.
  for (db::PlanObject& o : db::orbitPlanObjects(db::readOrbits(db::orbitTablePath(s.objectTablePath))))
    objects_.push_back(std::move(o));
  db::Observations observations;
  // The log is read only while no dialog or worker uses the tables; otherwise the lines
  // keep their last dates and the next refresh reads it.
  if (!db::DatabaseBusy) {
    // The flag is raised for the length of the read, so that other code which checks it leaves the
    // tables alone meanwhile.
    db::DatabaseBusy = true;
    observations = db::readObservations(db::logTable());
    db::DatabaseBusy = false;
  }
  db::PlanRequest request;
  request.filter = s.queryFilter;
  request.minAltitudeDeg = db::leadingDecimal(minAltitude_->text().toLatin1().toStdString());
  request.notObservedOnly = notObserved_->isChecked();

  db::PlanSite where;
  where.site = s.site.constants;
  where.nowJdUt = tonightInstantJdUt();
  // Before local noon the night in progress is last evening's.
  long offset = 0;
  localTm(where.nowJdUt, offset);
  // Going back half a day makes the date change at noon. At 02:00 on the 15th the instant becomes
  // 14:00 on the 14th, so the night is the 14th's; at 13:00 on the 15th it becomes 01:00 on the
  // 15th, which is the coming night. The zone offset used below is the one in force at this
  // shifted instant.
  const std::tm evening = localTm(where.nowJdUt - 0.5, offset);
  where.date = ephem::LocalDate{evening.tm_year + 1900, evening.tm_mon + 1, evening.tm_mday};
  where.utcOffsetMinutes = static_cast<int>(offset / 60);

  ephem::EphemerisContext context;
  plan_ = db::planNight(context, where, objects_, request, observations);
  db::sortPlan(plan_, static_cast<db::PlanSort>(sort_->currentIndex()));

  QStringList lines;
  char heading[96];
  std::snprintf(heading, sizeof heading, "Night of %04d-%02d-%02d", where.date.year, where.date.month, where.date.day);
  lines << QString::fromLatin1(heading);
  for (const std::string& line : ephem::nightReport(plan_.night)) lines << QString::fromStdString(line);
  char count[96];
  // The altitude is rounded to whole degrees for display, so 20.4 reads as 20, while the plan
  // itself was made with the unrounded value.
  std::snprintf(count, sizeof count, "%zu objects reach %.0f degrees in the dark window", plan_.lines.size(),
                request.minAltitudeDeg);
  lines << QString::fromLatin1(count);
  night_->setText(lines.join(QLatin1Char('\n')));
  fillLines();
  unsetCursor();
}

void TonightList::fillLines() {
  list_->clear();
  for (const db::PlanLine& line : plan_.lines) {
    // Constructing the item with list_ as parent appends it and gives the list its ownership; the
    // clear() above deletes the previous rows the same way.
    auto* item = new QListWidgetItem(fieldText(db::planLineText(plan_, line)), list_);
    item->setData(kRecordRole, objects_[line.object].recordNumber);
    item->setData(kPlaceRole, QPointF(line.raHours, line.decDegrees));
  }
}

std::optional<ListObject> TonightList::objectOfLine(int row) const {
  // QListWidget::item() gives null for a row outside the list, such as -1 when nothing is
  // selected.
  const QListWidgetItem* item = list_->item(row);
  if (item == nullptr) return std::nullopt;
  const std::int32_t recordNumber = item->data(kRecordRole).toInt();
  // A body of the orbit table: no VyrData record, its place in the middle of the dark window.
  if (recordNumber <= 0) {
    const QPointF place = item->data(kPlaceRole).toPointF();
    return ListObject{0, static_cast<float>(place.x()), static_cast<float>(place.y()), nullptr};
  }
  // The catalogue is searched anew by record number, as the row holds no pointer into it. A record
  // that is no longer kept gives no object.
  if (chart::CatalogObject* kept = chart::findCatalogObject(chart::catalogue(), recordNumber)) return listObjectOf(*kept);
  return std::nullopt;
}

bool TonightList::lineHasDetail(int row) const {
  const QListWidgetItem* item = list_->item(row);
  return item != nullptr && item->data(kRecordRole).toInt() > 0;
}

TonightList* openTonightList(QWidget* owner) {
  if (TonightList* open = TonightList::current()) {
    open->raise();
    open->activateWindow();
    return open;
  }
  auto* list = new TonightList(owner);
  // The order matters: refresh() supplies the heading's text, adjustSize() fits the window to it,
  // and centring needs that final size.
  list->refresh();
  list->adjustSize();
  showAt(list, centredOn(owner, list->size()));
  return list;
}

}  // namespace vyr::app
