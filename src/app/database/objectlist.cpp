/*
 * Turns a line of a list box into either a move of the chart or telescope or a detail dialog. Both
 * paths ask the derived class, through objectOfLine, what a line stands for, so nothing here
 * depends on how lines are stored. DatabaseBusy and ListBusy tie opening and closing together:
 * openDetail sets both before the detail dialog is made, and closeRequested refuses while both
 * stand.
 */
#include "app/database/objectlist.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/window/chartcentre.h"
#include "app/database/objectdetail.h"
#include "app/window/slewrequest.h"
#include "db/busymarks.h"
#include "platform/messagebox.h"

namespace vyr::app {

ObjectListDialog::ObjectListDialog(QWidget* owner, const ObjectListIds& ids, const char* header)
    : DatabaseDialog(owner, ids.dialog, "Database Selection List") {
  auto* layout = new QVBoxLayout(this);
  list_ = listBox(ids.list);
  auto* heading = new QLabel(QString::fromLatin1(header), this);
  // The header takes the list's own font so that its column titles stand over the columns of the
  // lines.
  heading->setFont(list_->font());
  layout->addWidget(heading);
  layout->addWidget(list_);
  auto* row = new QHBoxLayout;
  QPushButton* exit = button(ids.exit, "E&xit");
  QPushButton* center = button(ids.center, "&Center");
  QPushButton* slew = button(ids.slew, "&Slew");
  for (QPushButton* b : {exit, center, slew}) row->addWidget(b);
  layout->addLayout(row);
  connect(exit, &QPushButton::clicked, this, [this] { closeRequested(); });
  connect(center, &QPushButton::clicked, this, [this] { centreOrSlew(false); });
  connect(slew, &QPushButton::clicked, this, [this] { centreOrSlew(true); });
  connect(list_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { openDetail(list_->row(item)); });
}

// One clear mark is enough to close: once DatabaseBusy is cleared, a ListBusy still set does not
// hold the list.
bool ObjectListDialog::mayClose() const { return !(db::DatabaseBusy && db::ListBusy); }

void ObjectListDialog::closeRequested() {
  if (!mayClose()) {
    focusObjectDetail();
    return;
  }
  destroyDialog();
}

void ObjectListDialog::centreOrSlew(bool slew) {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  std::optional<ListObject> object = selected.isEmpty() ? std::nullopt : objectOfLine(list_->row(selected.front()));
  if (!object) object = objectOfLine(0);
  // No data line, or a place no chart or telescope can take: nothing to go to.
  if (!object || !placeInRange(object->raHours, object->decDegrees)) return;
  if (slew) {
    requestSlew(object->raHours, object->decDegrees);
  } else {
    centreChartOn(object->raHours, object->decDegrees);
  }
}

void ObjectListDialog::openDetail(int row) {
  if (!lineHasDetail(row)) return;
  const std::optional<ListObject> object = objectOfLine(row);
  if (!object) return;  // the end line: no record behind it
  if (db::DatabaseBusy) {
    // A detail dialog, a fill, a purge or a reindex uses the tables.
    focusObjectDetail();
    return;
  }
  db::DatabaseBusy = true;
  db::ListBusy = true;
  detailOpening();
  // Only Failed needs the marks taken back here. After Declined, openObjectDetail has already
  // cleared DatabaseBusy, and after Opened the detail dialog holds it until its destruction.
  if (openObjectDetail(*object, this, detailPlacement()) == DetailOpening::Failed) {
    errorBox("Could not start DataDtl Dialog.");
    db::DatabaseBusy = false;
    db::ListBusy = false;
  }
}

}  // namespace vyr::app
