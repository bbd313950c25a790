/*
 * Fills a list box with the result of a query that runs on the database thread, and finds the
 * object behind each line again. openSelectionList makes the list and calls startFill, which
 * installs the filler and posts UM_QUERY; the result returns through postToGui to takeLines. Each
 * fill has a number, so that lines reach only the list that asked for them. Item data, not the
 * text, tells record lines, orbit bodies and other lines apart.
 */
#include "app/database/selectionlist.h"

#include <QListWidget>
#include <QPointer>

#include "chart/orbitbodies.h"
#include "ephem/chartclock.h"
#include "coord/coordtext.h"
#include "db/busymarks.h"
#include "db/databasethread.h"
#include "platform/guipost.h"
#include "platform/messages.h"
#include "platform/workers.h"
#include "resources/resourceids.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

constexpr ObjectListIds kIds{res::IDD_QUERY_LIST, res::IDC_LIST_BOX, res::IDC_LIST_EXIT, res::IDC_LIST_CENTER,
                             res::IDC_LIST_SLEW};
constexpr int kRecordRole = Qt::UserRole;
constexpr int kOrbitBodyRole = Qt::UserRole + 1;  // a body of the orbit table: no record

QPointer<SelectionList>& currentList() {
  // A QPointer turns null by itself when the list is destroyed, so current() does not return a
  // dead list.
  static QPointer<SelectionList> list;
  return list;
}

// Numbers start at 1, so a list whose fill_ is still 0 matches no fill.
std::uint64_t nextFill() {
  static std::uint64_t fills = 0;
  return ++fills;
}

}  // namespace

SelectionList::SelectionList(QWidget* owner) : ObjectListDialog(owner, kIds, db::kListHeader) {
  currentList() = this;
  list_->setMinimumWidth(list_->fontMetrics().horizontalAdvance(QString(db::kListLineChars + 4, QChar('M'))));
  list_->setMinimumHeight(list_->fontMetrics().height() * 16);
}

SelectionList::~SelectionList() {
  db::ListBusy = false;
  db::QueryListOpen = false;
}

SelectionList* SelectionList::current() { return currentList().data(); }

void SelectionList::closeCurrent() {
  if (SelectionList* list = current()) list->destroyDialog();
}

bool SelectionList::startFill() {
  const std::uint64_t fill = nextFill();
  fill_ = fill;
  filling_ = true;
  setCursor(Qt::WaitCursor);
  db::QueryListClient client;
  client.currentPlace = keptPlace;
  // The orbit table's bodies at the instant the chart shows, placed on the database thread.
  client.orbits.bodies = chart::orbitBodies();
  client.orbits.time = ephem::chartTimeFromSeconds(ephem::chartInstant());
  client.orbits.site = settings::settingsSnapshot().site.constants;
  // The callback carries the fill's number and not this: the list may be gone by the time the
  // lines arrive. It is looked up again on the GUI thread, and the lines of an earlier list's fill
  // are dropped.
  client.filled = [fill](db::QueryListResult result) {
    postToGui([fill, result = std::move(result)] {
      SelectionList* list = current();
      if (list && list->fill_ == fill) list->takeLines(result);
    });
  };
  // The filler has to be in place before UM_QUERY is posted, as the thread may take up the request
  // at once.
  db::setQueryListFiller([client] { db::serveQueryList(client); });
  if (workerQueues().database.post(UM_QUERY)) return true;
  filling_ = false;
  unsetCursor();
  return false;
}

void SelectionList::takeLines(const db::QueryListResult& result) {
  for (const db::ListLine& line : result.lines) {
    auto* item = new QListWidgetItem(fieldText(line.text), list_);
    // A line with record number 0 gets no record data; unless it is an orbit body, objectOfLine
    // then returns nothing for it.
    if (line.recordNumber > 0) item->setData(kRecordRole, line.recordNumber);
    if (line.orbitBody) item->setData(kOrbitBodyRole, true);
  }
  filling_ = false;
  unsetCursor();
}

// A row without an item counts as having a detail here; openDetail stops at it anyway, because
// objectOfLine returns nothing.
bool SelectionList::lineHasDetail(int row) const {
  const QListWidgetItem* item = list_->item(row);
  return item == nullptr || !item->data(kOrbitBodyRole).toBool();
}

std::optional<ListObject> SelectionList::objectOfLine(int row) const {
  const QListWidgetItem* item = list_->item(row);
  if (item == nullptr) return std::nullopt;
  const bool body = item->data(kOrbitBodyRole).toBool();
  if (!body && !item->data(kRecordRole).isValid()) return std::nullopt;
  const std::int32_t recordNumber = body ? 0 : item->data(kRecordRole).toInt();
  // An object in memory is preferred to the line's text, which holds its place only as printed.
  if (!body)
    if (chart::CatalogObject* kept = chart::findCatalogObject(chart::catalogue(), recordNumber)) return listObjectOf(*kept);
  // A body of the orbit table, or an object not in memory (the load filter left it out): the
  // place as the line shows it.
  std::string text = item->text().toLatin1().toStdString();
  // Padding to the full line length keeps substr within the text, since it throws when its start
  // lies past the end. The right ascension is read from columns 48 to 57 and the declination from
  // 59 to 67, counted from 0.
  text.resize(db::kListLineChars, ' ');
  return ListObject{recordNumber, coord::parseRa(std::string_view(text).substr(48, 10)),
                    coord::parseDec(std::string_view(text).substr(59, 9)), nullptr};
}

SelectionList* openSelectionList(QWidget* owner) {
  auto* list = new SelectionList(owner);
  if (!list->startFill()) {
    // Deleting the list also clears ListBusy and QueryListOpen, through its destructor.
    delete list;
    return nullptr;
  }
  list->adjustSize();
  showAt(list, centredOn(owner, list->size()));
  return list;
}

}  // namespace vyr::app
