/*
 * Shows the stored query settings for editing and, on Ok, stores them and opens the selection
 * list. The settings are the only way the query travels on, since openSelectionList gets just the
 * owner window; they must be written before it is called. Ok also claims four busy marks first, so
 * that a second query cannot start meanwhile, and gives them back if the list cannot be opened.
 */
#include "app/database/querydialog.h"

#include <QKeyEvent>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/database/selectionlist.h"
#include "db/busymarks.h"
#include "settings/settings.h"
#include "platform/messagebox.h"
#include "resources/resourceids.h"

namespace vyr::app {
namespace {

constexpr int kArgumentChars = static_cast<int>(settings::kQuerySearchBytes) - 1;  // 18
constexpr int kLimitChars = 24;
// Counted from 0: index 9 is the tenth sequence.
constexpr std::size_t kCommonNameSequence = 9;

}  // namespace

QueryDialog::QueryDialog(QWidget* owner) : DatabaseDialog(owner, res::IDD_QUERY, "Database Query") {
  const settings::QuerySettings& q = settings::programSettings().query;
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Search Argument"), this), 0, 0);
  argument_ = entry(res::IDC_QUERY_ARGUMENT, kArgumentChars);
  argument_->setText(fieldText(q.searchArgument));
  grid->addWidget(argument_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Search Limit"), this), 1, 0);
  limit_ = entry(res::IDC_QUERY_LIMIT, kLimitChars);
  // The stored limit is clamped before it is shown, so a value out of range in the profile appears
  // already corrected.
  limit_->setText(QString::number(db::clampSearchLimit(q.searchLimit)));
  grid->addWidget(limit_, 1, 1);

  QVBoxLayout* column = nullptr;
  QWidget* sequences = group("Set Sequence", column);
  for (std::size_t i = 0; i < sequences_.size(); ++i) {
    auto* b = new QRadioButton(QString::fromUtf8(db::kQuerySequences[i].label), this);
    // The tenth, over the common names, came after the log's four and stands with the names.
    const bool common = i == kCommonNameSequence;
    // The common-name button has an id of its own; the others count up from the first, so i = 3
    // gets IDC_QUERY_SEQUENCE_FIRST + 3.
    b->setObjectName(QString::number(common ? res::IDC_QUERY_SEQUENCE_COMMON
                                            : res::IDC_QUERY_SEQUENCE_FIRST + static_cast<int>(i)));
    // With more than one stored as chosen, the last one stays checked.
    if (q.sequence[i] != 0) b->setChecked(true);
    if (common) {
      // Index 2 is the third place in the column; the buttons from there on move down one. Their
      // ids and their places in sequences_ stay as they were.
      column->insertWidget(2, b);
    } else {
      column->addWidget(b);
    }
    sequences_[i] = b;
  }
  grid->addWidget(sequences, 2, 0, 1, 2);

  QPushButton* ok = button(res::DID_OK, "Ok");
  QPushButton* cancel = button(res::DID_CANCEL, "Cancel");
  grid->addWidget(ok, 3, 0);
  grid->addWidget(cancel, 3, 1);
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
  // With one of these marks set Ok does nothing: the dialog stays open and keeps what was typed.
  if (QueryListOpen || DatabaseBusy || LogDetailOpen) return;
  // Set before the list is opened, because opening it already sends the fill to the database
  // thread.
  QueryListOpen = DatabaseBusy = ListBusy = LogDetailOpen = true;

  settings::QuerySettings q;
  for (std::size_t i = 0; i < sequences_.size(); ++i) q.sequence[i] = sequences_[i]->isChecked() ? 1 : 0;
  q.searchArgument = argument_->text().toLatin1().left(kArgumentChars).toStdString();
  q.searchLimit = clampSearchLimit(leadingInteger(limit_->text().left(kLimitChars).toLatin1().toStdString()));
  settings::writeQuery(q);  // a failure is reported on standard output

  // The list is given this dialog's parent as owner, not the dialog itself, which is destroyed a
  // few lines further down.
  if (openSelectionList(parentWidget()) == nullptr) {
    errorBox("Could not start ListDtl Dialog.");
    // The failed list's destructor clears only ListBusy and QueryListOpen; DatabaseBusy and
    // LogDetailOpen have to be cleared here.
    QueryListOpen = DatabaseBusy = ListBusy = LogDetailOpen = false;
  }
  destroyDialog();
}

}  // namespace vyr::app
