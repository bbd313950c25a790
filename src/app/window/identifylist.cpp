/*
 * Builds the identify list from the hits of a double click and ties it to the chart window.
 * installIdentifyList sets two hooks: one reads the last chart's objects and orbit marks into a
 * single display list, the other marks the clicked point and opens the dialog. A reference of 0 or
 * more indexes the catalogue and a negative one the orbit marks, and orbitOfReference tells them
 * apart from the filter through to the chosen row. The dialog works on its own hits and marks, and
 * its destructor reports the closing through a callback.
 */
#include "app/window/identifylist.h"

#include <QFont>
#include <QListWidget>
#include <QPointer>
#include <algorithm>
#include <cstring>

#include "app/database/databasechanges.h"
#include "app/window/identify.h"
#include "app/window/mainwindow.h"
#include "chart/chartdraw.h"
#include "coord/coordtext.h"
#include "chart/charttexts.h"
#include "db/busymarks.h"
#include "db/recordedits.h"
#include "resources/resourceids.h"

namespace vyr::app {
namespace {

constexpr ObjectListIds kIds{res::IDD_SELECTION_LIST, res::IDC_IDENTIFY_LIST, res::IDC_IDENTIFY_EXIT,
                             res::IDC_IDENTIFY_CENTER, res::IDC_IDENTIFY_SLEW};
// The last column starts at 22 and has room for 15 characters, which ends the line at 37.
constexpr std::size_t kLineChars = 37;

// Copies at most `room` characters of the text into the line at `column`, and a terminator
// after it when the text is shorter than its room.
void putTerminated(char* line, std::size_t column, std::string_view text, std::size_t room) {
  // Stops at the first zero character or at the room, whichever comes first, since a name that
  // fills its field has no terminator. The caller must keep column + room within the line.
  const std::size_t n = std::min(std::find(text.begin(), text.end(), '\0') - text.begin(),
                                 static_cast<std::ptrdiff_t>(room));
  std::memcpy(line + column, text.data(), n);
  if (n < room) line[column + n] = '\0';
}

}  // namespace

std::string identifyLine(const chart::CatalogObject& object) {
  char line[kLineChars + 1];
  std::memset(line, ' ', kLineChars);
  // Names that fill their room write no terminator of their own, so this one ends the string.
  line[kLineChars] = '\0';
  putTerminated(line, 0, chart::objectName(object), 10);
  putTerminated(line, 22, chart::objectCommonName(object), 15);
  return line;  // up to the first terminator
}

std::string identifyLine(const db::ObjectFields& fields) {
  char line[kLineChars + 1];
  std::memset(line, ' ', kLineChars);
  line[kLineChars] = '\0';
  putTerminated(line, 0, fields.DNAME1, 10);
  putTerminated(line, 11, fields.DNAME2, 10);
  putTerminated(line, 22, fields.DCOMON, 15);
  return line;
}

// The name is cut to 21 characters so that a blank is left before the kind, which starts at column
// 22 like the common names. The position follows from column 38, past the width of an object's
// line.
std::string identifyLine(const chart::OrbitMark& body) {
  std::string line = body.name.substr(0, 21);
  line.resize(22, ' ');
  line += body.comet ? "comet" : "minor planet";
  line.resize(kLineChars + 1, ' ');
  return line + coord::formatRa(body.raHours) + ' ' + coord::formatDec(body.decDegrees);
}

namespace {

// The hits the list can show: kept objects and bodies of orbits.
bool listable(std::int32_t hit, std::int32_t kept, std::size_t orbits) {
  // Each negative reference is settled here against the number of marks, so the comparison below
  // sees only indices of 0 or more.
  if (const auto k = orbitOfReference(hit)) return *k < orbits;
  return hit < kept;
}

std::int32_t keptCount() {
  const chart::Catalogue& cat = chart::catalogue();
  // Without an object array the count is 0, so listable refuses every catalogue index and the
  // array is not touched.
  return cat.objects ? cat.objectCount.load() : 0;
}

}  // namespace

IdentifyList::IdentifyList(QWidget* owner, std::vector<std::int32_t> hits, std::vector<chart::DrawnOrbitMark> orbits,
                           std::function<void()> onClosed)
    : ObjectListDialog(owner, kIds, "Name1      Name2      Common Name"),
      hits_(std::move(hits)),
      orbits_(std::move(orbits)),
      onClosed_(std::move(onClosed)) {
  const chart::Catalogue& cat = chart::catalogue();
  const std::int32_t kept = keptCount();
  // Refused hits go before any line is added, so row n of the list stands for hits_[n].
  // objectOfLine, lineHasDetail and the change handler below all rely on that match.
  std::erase_if(hits_, [&](std::int32_t i) { return !listable(i, kept, orbits_.size()); });
  for (std::int32_t index : hits_) {
    if (const auto k = orbitOfReference(index)) {
      list_->addItem(fieldText(identifyLine(orbits_[*k].mark)));
      continue;
    }
    const chart::CatalogObject& object = cat.objects[static_cast<std::size_t>(index)];
    // The catalogue's names are the fallback: they stay when the claim is not granted or the
    // record cannot be read.
    std::string line = identifyLine(object);
    // The record's names when nothing else uses the tables just now.
    if (const db::BusyClaim claim = db::busyMarks().tryClaim(db::kDatabaseBusy)) {
      if (const auto record = db::readObjectRecord(object.recordNumber)) line = identifyLine(record->fields);
    }
    list_->addItem(fieldText(line, objectCodePage()));
  }
  if (list_->count() > 0) list_->setCurrentRow(0);
  // A line follows its object's changes made in a detail dialog.
  followObjectChanges(this, [this](const ObjectChange& change) {
    const chart::Catalogue& catalogue = chart::catalogue();
    // Counted afresh at each change, because the catalogue may hold fewer objects than when the
    // lines were made; rows past the count are skipped.
    const std::int32_t keptObjects = keptCount();
    for (std::size_t row = 0; row < hits_.size() && static_cast<int>(row) < list_->count(); ++row) {
      // An orbit body's line stands for no record.
      if (orbitOfReference(hits_[row]) || hits_[row] < 0 || hits_[row] >= keptObjects) continue;
      // Lines are matched by record number, and the loop runs on after a match, so each line of
      // the same record is updated.
      if (catalogue.objects[static_cast<std::size_t>(hits_[row])].recordNumber != change.recordNumber) continue;
      QListWidgetItem* item = list_->item(static_cast<int>(row));
      item->setText(fieldText(identifyLine(change.fields), objectCodePage()));
      // Starting from the list's own font lets a change that is not a deletion take an earlier
      // strike-out away again.
      QFont font = list_->font();
      font.setStrikeOut(change.deleted);
      item->setFont(font);
    }
  });
}

IdentifyList::~IdentifyList() {
  // Only a ListBusy of its own detail dialog, and only when no fill or detail holds it now.
  if (setListBusy_) db::busyMarks().clearUnless(db::kListBusy, db::kDatabaseBusy);
  // For a list opened through the hook, this resets identifyListOpen() and the position marker, so
  // both follow the life of the dialog.
  if (onClosed_) onClosed_();
}

std::optional<ListObject> IdentifyList::objectOfLine(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= hits_.size()) return std::nullopt;
  const std::int32_t hit = hits_[static_cast<std::size_t>(row)];
  // A body of the orbit table: no VyrData record, its place as the chart drew it.
  if (const auto k = orbitOfReference(hit)) return ListObject{0, orbits_[*k].mark.raHours, orbits_[*k].mark.decDegrees, nullptr};
  return listObjectOf(chart::catalogue().objects[static_cast<std::size_t>(hit)]);
}

bool IdentifyList::lineHasDetail(int row) const {
  return row >= 0 && static_cast<std::size_t>(row) < hits_.size() && !orbitOfReference(hits_[static_cast<std::size_t>(row)]);
}

IdentifyList* openIdentifyList(QWidget* owner, const std::vector<std::int32_t>& hits,
                               const std::vector<chart::DrawnOrbitMark>& orbits, std::function<void()> onClosed) {
  const std::int32_t kept = keptCount();
  // Tested before the dialog exists: with no hits, or none that can be listed, the result is null
  // and onClosed is never called.
  if (std::none_of(hits.begin(), hits.end(), [&](std::int32_t i) { return listable(i, kept, orbits.size()); }))
    return nullptr;
  auto* dialog = new IdentifyList(owner, hits, orbits, std::move(onClosed));
  dialog->adjustSize();
  dialog->show();
  return dialog;
}

void installIdentifyList(ChartWindow* window) {
  IdentifyHooks& hooks = identifyHooks();
  hooks.displayList = [] {
    // Called with the PLOT mutex held: the last chart's display list is stable meanwhile.
    std::vector<DrawnObject> drawn;
    const chart::Catalogue& cat = chart::catalogue();
    const std::int32_t count = chart::displayListCount().load();
    // A negative count would turn into a huge size when converted, so it is raised to 0 first.
    drawn.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t n = 0; n < count; ++n) {
      const chart::CatalogObject* o = chart::displayListEntry(cat, n);
      if (!o) break;
      // The distance from the start of the array is the catalogue index: the fourth object gives
      // 3.
      drawn.push_back({o->chartX, o->chartY, static_cast<std::int32_t>(o - cat.objects.get())});
    }
    // The orbit bodies were drawn over the objects: they follow them.
    identifyOrbitMarks() = chart::lastChartOrbitMarks();
    const std::vector<chart::DrawnOrbitMark>& orbits = identifyOrbitMarks();
    // References are positions in the vector just stored, so marks and display list must be
    // renewed together. Two bodies get -1 and -2.
    for (std::size_t k = 0; k < orbits.size(); ++k) drawn.push_back({orbits[k].pel.x, orbits[k].pel.y, orbitReference(k)});
    return drawn;
  };
  // The hooks can outlive the window. QPointer becomes null when the window is destroyed, which
  // the lambdas below test before using it.
  QPointer<ChartWindow> chartWindow(window);
  hooks.openList = [chartWindow](const std::vector<std::int32_t>& hits, std::int32_t x, std::int32_t y) {
    if (!chartWindow) return false;
    auto repaint = [chartWindow](const QRect& r) {
      if (chartWindow) chartWindow->update(r);
    };
    chart::markPosition(chart::positionMarker(), x, y, chartWindow->height(), repaint);
    // The dialog takes the marks by value, so a later read of the display list, which overwrites
    // identifyOrbitMarks(), does not shift the bodies its rows refer to.
    IdentifyList* list = openIdentifyList(chartWindow, hits, identifyOrbitMarks(), [chartWindow, repaint] {
      identifyListOpen() = false;
      chart::markPosition(chart::positionMarker(), 0, 0, chartWindow ? chartWindow->height() : 0, repaint);
    });
    if (!list) {
      // No dialog means no closing callback, so the marker set above is put back to 0, 0 here;
      // identifyListOpen() is left to the caller.
      chart::markPosition(chart::positionMarker(), 0, 0, chartWindow->height(), repaint);
      return false;
    }
    chartWindow->placeIdentifyList(list, x, y);
    list->setListSides(chartWindow->listAtLeft(), chartWindow->listAtTop());
    return true;
  };
}

}  // namespace vyr::app
