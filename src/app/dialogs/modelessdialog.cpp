/*
 * Stacks a derived dialog's parts in one vertical layout and makes the form and the button row
 * when the first entry or button is asked for. The order of calls therefore sets the order on
 * screen: a widget added to body() after the first entry lands below the whole form, and later
 * entries still join the form above it.
 */
#include "app/dialogs/modelessdialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/messagebox.h"

namespace vyr::app {

ModelessDialog::ModelessDialog(int dialogId, const char* title, QWidget* owner)
    : QDialog(owner), body_(new QVBoxLayout(this)) {
  setObjectName(QString::number(dialogId));
  setWindowTitle(QString::fromUtf8(title));
  // The dialog deletes itself, so it must be created with new, and a pointer to it must not be
  // used after it closes.
  setAttribute(Qt::WA_DeleteOnClose);
  // Every way of closing ends in finished(): the dialog is destroyed.
  connect(this, &QDialog::finished, this, &QObject::deleteLater);
}

void ModelessDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      QDialog::keyPressEvent(event);  // Esc rejects; Enter presses the default button
      return;
    default:
      event->accept();
      return;
  }
}

QLineEdit* ModelessDialog::addEntry(const char* label, int controlId, int maxChars) {
  if (!form_) {
    form_ = new QFormLayout;
    body_->addLayout(form_);
  }
  auto* entry = new QLineEdit(this);
  entry->setObjectName(QString::number(controlId));
  entry->setMaxLength(maxChars);
  auto* text = new QLabel(QString::fromUtf8(label), this);
  text->setBuddy(entry);
  form_->addRow(text, entry);
  return entry;
}

QPushButton* ModelessDialog::addButton(const char* text, int controlId) {
  if (!buttons_) {
    buttons_ = new QHBoxLayout;
    body_->addLayout(buttons_);
  }
  auto* button = new QPushButton(QString::fromUtf8(text), this);
  button->setObjectName(QString::number(controlId));
  // An auto-default button takes over Enter when it has the focus. Turning that off leaves Enter
  // with the first button.
  button->setAutoDefault(false);
  // The count is taken before addWidget(), so it is 0 for the first button and no other.
  if (buttons_->count() == 0) button->setDefault(true);
  buttons_->addWidget(button);
  return button;
}

std::string entryText(const QLineEdit* entry) { return entry->text().toStdString(); }

void showSetupRestartNotice() {
  informationBox("Vyrlume Setup",
                 "You have changed Vyrlume startup parameters.  You should restart Vyrlume to have them take effect.");
}

}  // namespace vyr::app
