/*
 * Finds catalogue objects and orbit-table bodies by name and centres the chart on the chosen one.
 * Each edit of the text runs refill(), which ranks both sources together through findObjects() and
 * rebuilds the list along with records_ and bodies_. These two run parallel to the list rows, so a
 * row number is enough for centreOn() to get the place. An object's place is read from the
 * catalogue at that moment, and a body's is computed for the instant the chart shows.
 */
#include "app/database/findbox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "app/window/chartcentre.h"
#include "chart/chartdraw.h"
#include "chart/orbitbodies.h"
#include "ephem/chartclock.h"
#include "chart/symbols.h"
#include "db/namesearch.h"
#include "platform/semaphores.h"
#include "resources/resourceids.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

bool findable(const chart::CatalogObject& o) { return o.displayType != chart::kDeletedDisplayType; }

QString trimmed(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())).trimmed();
}

}  // namespace

// The matches point into `cat` and `bodies`, so both must stay alive and in place while the result
// is used.
std::vector<FindMatch> findObjects(const chart::Catalogue& cat, const std::vector<ephem::MpcOrbit>& bodies,
                                   const QString& text, std::size_t limit) {
  std::vector<FindMatch> found;
  const std::string query = db::foldName(text.toLatin1().toStdString());
  // The counter is held between 0 and the capacity, and a catalogue without an object array counts
  // as empty, so the indexes below stay inside the array.
  const auto count =
      cat.objects ? static_cast<std::size_t>(std::max(0, std::min(cat.Vdat_cnt.load(), cat.Vdat_max.load()))) : 0;
  const chart::CatalogObject* objects = cat.objects.get();
  // The kept objects, then the bodies, ranked together.
  const auto hits = db::findByName(
      count + bodies.size(),
      [objects, count, &bodies](std::size_t i) -> db::ObjectNames {
        // Both sources share one index range, objects first: with 1000 objects, index 1002 is
        // bodies[2]. The hits are split again by the same rule.
        if (i >= count) return db::orbitBodyNames(bodies[i - count].name);
        const chart::CatalogObject& o = objects[i];
        // A deleted object keeps its index and only loses its names; leaving it out would shift
        // the index of everything after it.
        if (!findable(o)) return {};
        return {chart::objectName(o), chart::objectSecondName(o), chart::objectCommonName(o)};
      },
      query, limit);
  found.reserve(hits.size());
  for (const db::NameHit& h : hits)
    found.push_back(h.index < count ? FindMatch{&objects[h.index], nullptr} : FindMatch{nullptr, &bodies[h.index - count]});
  return found;
}

QString findLine(const ephem::MpcOrbit& body) {
  return QString::fromLatin1(body.name.c_str()) +
         (body.kind == ephem::OrbitKind::kComet ? QStringLiteral("  (Comet, orbit table)")
                                                : QStringLiteral("  (Minor planet, orbit table)"));
}

QString findLine(const chart::CatalogObject& o) {
  // The main name comes first, and another name is added only if it is not empty and not already
  // there, so an object whose second name repeats the first shows it once.
  QStringList names{trimmed(chart::objectName(o))};
  for (const QString& other : {trimmed(chart::objectSecondName(o)), trimmed(chart::objectCommonName(o))})
    if (!other.isEmpty() && !names.contains(other)) names << other;
  QString line = names.join(QStringLiteral(", ")) + QStringLiteral("  (") +
                 QString::fromUtf8(chart::displayTypeName(o.displayType));
  if (o.displayType != '*') {
    line += QStringLiteral(", mag %1").arg(static_cast<double>(o.magnitude), 0, 'f', 1);
    // strnlen stops at the array's end, so a constellation that fills the field without a
    // terminator is still read correctly.
    const QString con = trimmed(std::string_view(o.constellation, strnlen(o.constellation, sizeof o.constellation)));
    if (!con.isEmpty()) line += QStringLiteral(", ") + con;
  }
  return line + QLatin1Char(')');
}

FindBox::FindBox(QWidget* owner) : ModelessDialog(res::IDD_FIND, "Find", owner) {
  auto* prompt = new QLabel(QStringLiteral("Name"), this);
  text_ = new QLineEdit(this);
  text_->setObjectName(QString::number(res::IDC_FIND_TEXT));
  text_->setMaxLength(40);
  text_->setPlaceholderText(QStringLiteral("Betelgeuse, M 42, NGC 224, Mars ..."));
  prompt->setBuddy(text_);
  list_ = new QListWidget(this);
  list_->setObjectName(QString::number(res::IDC_FIND_LIST));
  list_->setMinimumSize(420, 220);
  body()->addWidget(prompt);
  body()->addWidget(text_);
  body()->addWidget(list_);
  QPushButton* centre = addButton("Center", res::IDC_FIND_CENTER);
  QPushButton* close = addButton("Close", res::IDC_FIND_CLOSE);
  connect(centre, &QPushButton::clicked, this, [this] { centreOn(list_->currentRow()); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(text_, &QLineEdit::textChanged, this, [this] { refill(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { centreOn(list_->row(item)); });
  text_->setFocus();
}

void FindBox::refill() {
  list_->clear();
  records_.clear();
  bodies_.clear();
  // Holding the shared pointer keeps this table alive through the loop, where the matches point
  // into it.
  const std::shared_ptr<const std::vector<ephem::MpcOrbit>> orbits = chart::orbitBodies();
  for (const FindMatch& m : findObjects(chart::catalogue(), *orbits, text_->text(), kMaxMatches)) {
    if (m.body != nullptr) {
      list_->addItem(findLine(*m.body));
      // Record number 0 marks the row as an orbit body for centreOn(); the body is copied because
      // the table may be released after this call.
      records_.push_back(0);
      bodies_.push_back(*m.body);
    } else {
      list_->addItem(findLine(*m.object));
      records_.push_back(m.object->recordNumber);
      // An empty entry keeps bodies_ in step with records_ and the list rows.
      bodies_.emplace_back();
    }
  }
}

void FindBox::centreOn(int row) {
  if (records_.empty()) return;
  // With nothing selected currentRow() is -1, so Enter straight after typing takes row 0, the
  // first match.
  if (row < 0 || static_cast<std::size_t>(row) >= records_.size()) row = 0;
  float ra = 0.0f, dec = 0.0f;
  const auto index = static_cast<std::size_t>(row);
  if (records_[index] == 0) {
    // A body of the orbit table: its place for the instant the chart shows.
    const settings::Settings s = settings::settingsSnapshot();
    const std::optional<chart::OrbitMark> place =
        chart::orbitMarkAt(bodies_[index], ephem::chartTimeFromSeconds(ephem::chartInstant()), s.site.constants);
    if (place && placeInRange(place->raHours, place->decDegrees)) centreChartOn(place->raHours, place->decDegrees);
    return;
  }
  {
    // A body's place is rewritten by PlotThread under the PLOT mutex.
    MutexHold hold(semaphores().plot);
    // Looked up again by number, so no catalogue pointer is kept from when the list was filled; if
    // the record is no longer found, the chart stays where it is.
    const chart::CatalogObject* o = chart::findCatalogObject(chart::catalogue(), records_[static_cast<std::size_t>(row)]);
    if (o == nullptr) return;
    ra = o->raHours;
    dec = o->decDegrees;
  }
  // The block above has already released the PLOT mutex, so the chart is moved from the copied
  // coordinates without holding it.
  if (placeInRange(ra, dec)) centreChartOn(ra, dec);
}

void FindBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      centreOn(list_->currentRow());
      return;
    case Qt::Key_Down:
    case Qt::Key_Up:
      // From the text line the arrows walk the matches.
      if (text_->hasFocus() && list_->count() > 0) {
        const int step = event->key() == Qt::Key_Down ? 1 : -1;
        // With no current row (-1), Down gives 0 and Up gives -2, which is clamped to 0, so either
        // key starts at the first match. At the ends the selection stays put and does not wrap.
        list_->setCurrentRow(std::clamp(list_->currentRow() + step, 0, list_->count() - 1));
        event->accept();
        return;
      }
      break;
    default: break;
  }
  ModelessDialog::keyPressEvent(event);
}

}  // namespace vyr::app
