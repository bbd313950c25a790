/*
 * Edits one of three object filters in the same form; the FilterKind decides the title, the stored
 * record and what follows Ok. Text passes through db::FilterEntries in both directions: fill()
 * spreads a filter over the entries and read() builds a new one from them. onOk() replaces and
 * saves the record inside the critical section, and then, outside it, closes the dialog and gives
 * a restart notice or asks for a redraw where the kind needs it. openFilterDialog() picks the
 * record and arranges for the dialog's destruction.
 */
#include "app/dialogs/filterdialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "settings/settings.h"
#include "platform/critsec.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/workers.h"
#include "resources/resourceids.h"

namespace vyr::app {
namespace {

// Control ids, which entry() turns into object names.
constexpr int kIdRaLow = 2451, kIdRaHigh = 2452, kIdDecLow = 2453, kIdDecHigh = 2454;
constexpr int kIdConstellation = 2455, kIdMagnitude = 2456;

// The check box and the magnitude entry of one type group. The position in kGroups is the group's
// index in the filter, and fill(), read() and typeGroupTextChars() use that index, so the rows
// cannot be reordered for looks alone. The ids do not follow the position: the first row has 2460
// and the second 2458.
struct GroupControls {
  int checkId, entryId;
  const char* text;
};
// In record order: stars, solar system, then A B C D G O P Q X.
constexpr std::array<GroupControls, settings::kTypeGroupCount> kGroups = {{
    {2460, 2461, "Type 0-9 - Stars"},
    {2458, 2459, "Type * - Solar System"},
    {2462, 2463, "Type A - Asterisms"},
    {2464, 2465, "Type B - Bright Nebula"},
    {2466, 2467, "Type C - Globular Clusters"},
    {2468, 2469, "Type D - Dark Nebula"},
    {2470, 2471, "Type G - Galaxies"},
    {2472, 2473, "Type O - Open Clusters"},
    {2474, 2475, "Type P - Planetary Nebula"},
    {2476, 2477, "Type Q - Quasars"},
    {2478, 2479, "Type X - Nonexistent"},
}};

QLineEdit* entry(QWidget* parent, int id, int maxChars) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::number(id));
  e->setMaxLength(maxChars);
  return e;
}

std::string textOf(const QLineEdit* e) { return e->text().toStdString(); }

}  // namespace

// Names each kind for the title bar; filterKey() below is built the same way. Neither switch has a
// default, so a compiler that checks enum switches can point out a newly added kind, and the last
// return serves a value outside the enum.
const char* filterTitle(FilterKind kind) {
  switch (kind) {
    case FilterKind::Load: return "Load Filter";
    case FilterKind::Display: return "Display Filter";
    case FilterKind::Query: return "Query Filter";
  }
  return "Database Filter";
}

const char* filterKey(FilterKind kind) {
  switch (kind) {
    case FilterKind::Load: return "LoadFilter";
    case FilterKind::Display: return "DisplayFilter";
    case FilterKind::Query: return "QueryFilter";
  }
  return "";
}

// Takes the program's own filter record by reference, so the record must outlive the dialog. The
// entries are filled last, once they have all been created.
FilterDialog::FilterDialog(FilterKind kind, settings::ObjectFilter& record, QWidget* owner)
    : QDialog(owner), kind_(kind), record_(record) {
  setObjectName(QString::number(res::IDD_FILTER));
  setWindowTitle(filterTitle(kind));

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Right Ascension", this), 0, 0, 1, 2);
  grid->addWidget(new QLabel("Declination", this), 0, 2, 1, 2);
  grid->addWidget(new QLabel("Lo", this), 1, 0);
  grid->addWidget(new QLabel("Hi", this), 1, 1);
  grid->addWidget(new QLabel("Lo", this), 1, 2);
  grid->addWidget(new QLabel("Hi", this), 1, 3);
  raLow_ = entry(this, kIdRaLow, 2);
  raHigh_ = entry(this, kIdRaHigh, 2);
  // Three characters leave room for a sign and two digits, as in -25; right ascension has no sign
  // and gets two.
  decLow_ = entry(this, kIdDecLow, 3);
  decHigh_ = entry(this, kIdDecHigh, 3);
  grid->addWidget(raLow_, 2, 0);
  grid->addWidget(raHigh_, 2, 1);
  grid->addWidget(decLow_, 2, 2);
  grid->addWidget(decHigh_, 2, 3);
  grid->addWidget(new QLabel("Con", this), 3, 0);
  constellation_ = entry(this, kIdConstellation, 3);
  grid->addWidget(constellation_, 3, 1);
  grid->addWidget(new QLabel("Mag", this), 3, 2);
  magnitude_ = entry(this, kIdMagnitude, 4);
  grid->addWidget(magnitude_, 3, 3);

  for (std::size_t g = 0; g < kGroups.size(); ++g) {
    auto* box = new QCheckBox(kGroups[g].text, this);
    box->setObjectName(QString::number(kGroups[g].checkId));
    groupOn_[g] = box;
    groupMag_[g] = entry(this, kGroups[g].entryId, static_cast<int>(settings::typeGroupTextChars(static_cast<int>(g))));
    // Rows 0 to 3 hold the headings and the general limits, so group g goes to row 4 + g. The
    // eleven groups take rows 4 to 14, and the buttons come in row 4 + 11 = 15.
    const int row = 4 + static_cast<int>(g);
    grid->addWidget(box, row, 0, 1, 3);
    grid->addWidget(groupMag_[g], row, 3);
  }

  auto* ok = new QPushButton("Ok", this);
  ok->setObjectName(QString::number(res::DID_OK));
  // The default button is what QDialog presses on Enter, and keyPressEvent() relies on that.
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName(QString::number(res::DID_CANCEL));
  const int buttons = 4 + static_cast<int>(kGroups.size());
  grid->addWidget(ok, buttons, 0, 1, 2);
  grid->addWidget(cancel, buttons, 2, 1, 2);
  connect(ok, &QPushButton::clicked, this, [this] { onOk(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  fill(record_);
}

// The counterpart of read(): an entry added to the form has to appear in both, or its value is
// lost between showing the filter and storing it.
void FilterDialog::fill(const settings::ObjectFilter& filter) {
  const db::FilterEntries e = db::filterEntriesFrom(filter);
  raLow_->setText(QString::fromStdString(e.raLow));
  raHigh_->setText(QString::fromStdString(e.raHigh));
  decLow_->setText(QString::fromStdString(e.decLow));
  decHigh_->setText(QString::fromStdString(e.decHigh));
  constellation_->setText(QString::fromStdString(e.constellation));
  magnitude_->setText(QString::fromStdString(e.magnitude));
  for (std::size_t g = 0; g < kGroups.size(); ++g) {
    groupOn_[g]->setChecked(e.groupOn[g]);
    groupMag_[g]->setText(QString::fromStdString(e.groupMag[g]));
  }
}

// Builds a separate filter and leaves record_ alone, so it can run before the critical section is
// entered.
settings::ObjectFilter FilterDialog::read() const {
  db::FilterEntries e;
  e.raLow = textOf(raLow_);
  e.raHigh = textOf(raHigh_);
  e.decLow = textOf(decLow_);
  e.decHigh = textOf(decHigh_);
  e.constellation = textOf(constellation_);
  e.magnitude = textOf(magnitude_);
  for (std::size_t g = 0; g < kGroups.size(); ++g) {
    e.groupOn[g] = groupOn_[g]->isChecked();
    e.groupMag[g] = textOf(groupMag_[g]);
  }
  return db::filterFromEntries(e);
}

void FilterDialog::onOk() {
  // Reading the widgets and converting their text happens ahead of the lock, which is then held
  // just for the replacement and the save.
  const settings::ObjectFilter filter = read();
  {
    // The plot thread copies the display filter inside the critical section; replace the
    // record (and save it) inside it too, so a chart never sees half a filter.
    CriticalSection guard;
    record_ = filter;
    switch (kind_) {
      case FilterKind::Load: writeLoadFilter(record_); break;
      case FilterKind::Display: writeDisplayFilter(record_); break;
      case FilterKind::Query: writeQueryFilter(record_); break;
    }
  }
  // Runs after the guard's block has ended, so the critical section is not held while a message
  // box is open, and the redraw finds the complete new filter. Nothing here uses the dialog's
  // members after accept(), which sets off its destruction.
  switch (kind_) {
    case FilterKind::Load:
      accept();
      informationBox("Load Filter",
                     "You have changed Vyrlume Load Filters.  You should restart Vyrlume to have them take effect.");
      break;
    case FilterKind::Display:
      workerQueues().plot.post(UM_REDRAW);
      accept();
      break;
    case FilterKind::Query:
      accept();  // the next query uses it
      break;
  }
}

// Sees the keys that the focused control did not use up itself; ordinary typing in an entry is
// handled there and does not get this far.
void FilterDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      reject();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      QDialog::keyPressEvent(event);  // the default button, Ok
      return;
    default:
      event->accept();  // other keys that reach the dialog itself go no further
      return;
  }
}

// Returns the dialog without showing it, which is left to the caller. The pointer is good until
// the dialog finishes, so it must not be kept beyond that.
FilterDialog* openFilterDialog(FilterKind kind, QWidget* owner) {
  settings::Settings& s = settings::programSettings();
  // A reference to the settings' own member, not a copy, so that Ok changes the filter the program
  // uses.
  settings::ObjectFilter& record =
      kind == FilterKind::Load ? s.loadFilter : kind == FilterKind::Display ? s.displayFilter : s.queryFilter;
  auto* dialog = new FilterDialog(kind, record, owner);
  // Covers a plain close(), while the connection below covers accept() and reject(). deleteLater()
  // waits for the event loop, so onOk() can still run to its end after accept().
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Ok, Cancel, Esc and the close command all end here: the dialog is destroyed.
  QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
  return dialog;
}

}  // namespace vyr::app
