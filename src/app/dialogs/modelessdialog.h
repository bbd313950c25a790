// What the setup and view dialogs share: the dialog's identifier as its object name and its
// controls' identifiers as theirs, destruction once the dialog closes (Ok, Cancel, Esc or the
// window's close), and the keys: a key press that reaches the dialog itself goes no further,
// Esc closes it as Cancel does, Enter presses the default button; key releases pass on.
//
//   auto* d = new BuffersDialog(chartWindow);   // a ModelessDialog
//   d->show();                                  // gone after it closes
//
// Thread: GUI only.
#pragma once

#include <QDialog>
#include <string>

class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vyr::app {

class ModelessDialog : public QDialog {
 public:
  ModelessDialog(int dialogId, const char* title, QWidget* owner);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

  // An entry with its label in the dialog's form, taking at most maxChars characters.
  QLineEdit* addEntry(const char* label, int controlId, int maxChars);
  // The row of two push buttons at the foot; the first is the default.
  QPushButton* addButton(const char* text, int controlId);

  QVBoxLayout* body() const { return body_; }

 private:
  QVBoxLayout* body_;
  QFormLayout* form_ = nullptr;
  QHBoxLayout* buttons_ = nullptr;
};

// The text of an entry as the program stores it.
std::string entryText(const QLineEdit* entry);

// The notice that ends Buffers and Location: the change acts at the next start.
void showSetupRestartNotice();

}  // namespace vyr::app
