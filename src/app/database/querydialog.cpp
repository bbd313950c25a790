#include "app/database/querydialog.h"

#include <QKeyEvent>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/database/objectdetail.h"
#include "app/database/selectionlist.h"
#include "db/busymarks.h"
#include "settings/settings.h"
#include "platform/messagebox.h"
#include "resources/resourceids.h"

namespace vyr::app {
namespace {

constexpr int kArgumentChars = static_cast<int>(settings::kQuerySearchBytes) - 1;  // 18
constexpr int kLimitChars = 24;
constexpr std::size_t kCommonNameSequence = 9;

}  // namespace

QueryDialog::QueryDialog(QWidget* owner) : DatabaseDialog(owner, res::IDD_QUERY, "Database Query") {
  const settings::QuerySettings& q = settings::programSettings().query;
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Search Argument"), this), 0, 0);
  argument_ = entry(res::IDC_QUERY_ARGUMENT, kArgumentChars);
  argument_->setText(fieldText(q.searchArgument, objectCodePage()));
  grid->addWidget(argument_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Search Limit"), this), 1, 0);
  limit_ = entry(res::IDC_QUERY_LIMIT, kLimitChars);
  limit_->setText(QString::number(db::clampSearchLimit(q.searchLimit)));
  grid->addWidget(limit_, 1, 1);

  QVBoxLayout* column = nullptr;
  QWidget* sequences = group("Set Sequence", column);
  for (std::size_t i = 0; i < sequences_.size(); ++i) {
    auto* b = new QRadioButton(QString::fromUtf8(db::kQuerySequences[i].label), this);
    // The tenth, over the common names, came after the log's four and stands with the names.
    const bool common = i == kCommonNameSequence;
    b->setObjectName(QString::number(common ? res::IDC_QUERY_SEQUENCE_COMMON
                                            : res::IDC_QUERY_SEQUENCE_FIRST + static_cast<int>(i)));
    // With more than one stored as chosen, the last one stays checked.
    if (q.sequence[i] != 0) b->setChecked(true);
    if (common) {
      column->insertWidget(2, b);
    } else {
      column->addWidget(b);
    }
    sequences_[i] = b;
  }
  grid->addWidget(sequences, 2, 0, 1, 2);
  // Not kept in the profile: a list of deleted objects is asked for when one is wanted.
  deleted_ = new QCheckBox(QStringLiteral("&Deleted objects only (to recall them)"), this);
  deleted_->setObjectName(QString::number(res::IDC_QUERY_DELETED));
  grid->addWidget(deleted_, 3, 0, 1, 2);

  QPushButton* ok = button(res::DID_OK, "Ok");
  QPushButton* cancel = button(res::DID_CANCEL, "Cancel");
  grid->addWidget(ok, 4, 0);
  grid->addWidget(cancel, 4, 1);
  connect(ok, &QPushButton::clicked, this, [this] { onOk(); });
  connect(cancel, &QPushButton::clicked, this, [this] { destroyDialog(); });
}

void QueryDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    onOk();
    return;
  }
  DatabaseDialog::keyPressEvent(event);
}

void QueryDialog::onOk() {
  using namespace db;
  BusyClaim claim = busyMarks().tryClaim(kQueryListOpen | kDatabaseBusy | kListBusy | kLogDetailOpen,
                                         kQueryListOpen | kDatabaseBusy | kLogDetailOpen);
  if (!claim) {
    // Say why nothing happens, and show what is in the way.
    if (ObjectDetail::current() != nullptr || busyMarks().isSet(kLogDetailOpen)) {
      errorBox("An object's detail is open: close it before the next query.");
      focusObjectDetail();
    } else if (busyMarks().isSet(kQueryListOpen)) {
      errorBox("A query's list is open: close it before the next query.");
    } else {
      errorBox("The database is busy just now: try the query again in a moment.");
    }
    return;
  }

  settings::QuerySettings q;
  for (std::size_t i = 0; i < sequences_.size(); ++i) q.sequence[i] = sequences_[i]->isChecked() ? 1 : 0;
  q.searchArgument = entryBytes(argument_, objectCodePage()).substr(0, kArgumentChars);
  q.searchLimit = clampSearchLimit(leadingInteger(limit_->text().left(kLimitChars).toStdString()));
  settings::writeQuery(q);  // a failure is reported on standard output

  if (openSelectionList(parentWidget(), deleted_->isChecked()) == nullptr) {
    errorBox("The query's list could not be started.");
  } else {
    // The fill clears DatabaseBusy, ListBusy and LogDetailOpen; the list QueryListOpen.
    claim.handOver();
  }
  destroyDialog();
}

}  // namespace vyr::app
