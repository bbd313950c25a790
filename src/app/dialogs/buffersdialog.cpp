/*
 * Shows the buffer setting beside the catalogue loader's two counts and stores a new setting if it
 * is in range. The constructor fills the entries once; onOk() reads back the first, checks it, and
 * either stores it and closes or explains the limits and leaves the dialog open.
 */
#include "app/dialogs/buffersdialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "chart/catalog.h"
#include "db/objectfilter.h"
#include "platform/messagebox.h"
#include "resources/resourceids.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

// Nine digits reach 999999999, which still fits a 32-bit integer.
constexpr int kCountChars = 9;

}  // namespace

BuffersDialog::BuffersDialog(QWidget* owner) : ModelessDialog(res::IDD_BUFFERS, "Vyrlume Setup Buffers", owner) {
  const chart::Catalogue& cat = chart::catalogue();
  allocated_ = addEntry("Buffers Allocated", res::IDC_BUFFERS_ALLOCATED, kCountChars);
  QLineEdit* total = addEntry("Total Objects", res::IDC_BUFFERS_TOTAL, kCountChars);
  QLineEdit* requested = addEntry("Objects Requested", res::IDC_BUFFERS_REQUESTED, kCountChars);
  // The setting and the loader's counts are read when the dialog is built and are not updated
  // while it is open.
  allocated_->setText(QString::number(settings::programSettings().objectBuffers));
  total->setText(QString::number(cat.recordsRead.load()));
  requested->setText(QString::number(cat.recordsPassed.load()));
  // The loader's counts are shown, not edited.
  total->setReadOnly(true);
  requested->setReadOnly(true);

  connect(addButton("Ok", res::DID_OK), &QPushButton::clicked, this, [this] { onOk(); });
  connect(addButton("Cancel", res::DID_CANCEL), &QPushButton::clicked, this, [this] { reject(); });
}

void BuffersDialog::onOk() {
  const long count = db::leadingInteger(entryText(allocated_));
  if (!settings::objectBuffersAccepted(count)) {
    errorBox("Buffers Allocated takes a number from " + std::to_string(settings::kMinObjectBuffers) + " to " +
             std::to_string(settings::kMaxObjectBuffers) + "; the buffers stay at " +
             std::to_string(settings::programSettings().objectBuffers) + ".");
    allocated_->setFocus();
    allocated_->selectAll();
    return;
  }
  // The range check comes before this cast, so only an accepted count is narrowed to 32 bits.
  settings::writeObjects(static_cast<std::int32_t>(count));
  accept();
  showSetupRestartNotice();
}

}  // namespace vyr::app
