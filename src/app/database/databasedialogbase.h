// What the database dialogs (query, selection and identify lists, object and log detail)
// have in common: modeless, owned by the chart window, carrying their identifier as object
// name; Esc and the window's close go to the dialog's own close rule, and other keys that
// reach the dialog itself go no further. Also their placement against the main window and
// the texts of their entry fields.
//
// Thread: GUI only.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <string_view>

class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace vyr::app {

enum class HorizontalSide { Left, Right };
enum class VerticalSide { Top, Bottom };
struct Placement {
  HorizontalSide side;
  VerticalSide level;
};

// The dialog's top-left corner (screen coordinates): flush with the main window's left or
// right inner edge, and 20 pels below the menu bar or 20 pels above the inner bottom edge.
// `client` is the chart window, whose frame is the main window.
QPoint placedAgainst(const QWidget* client, QSize dialogSize, Placement where);
// Centred on the main window.
QPoint centredOn(const QWidget* client, QSize dialogSize);
// Moves the laid-out dialog there and shows it.
void showAt(QWidget* dialog, const QPoint& topLeft);

class DatabaseDialog : public QDialog {
 public:
  DatabaseDialog(QWidget* owner, int id, const char* title);

 protected:
  // Esc (on key-down) and the window's close command.
  virtual void closeRequested() = 0;
  // Hides the dialog and destroys it once control is back in the event loop.
  void destroyDialog();

  // A push button with its identifier; Enter never presses it for the user.
  QPushButton* button(int id, const char* label);
  // An entry field with its identifier that takes at most `chars` characters.
  QLineEdit* entry(int id, int chars);
  // A list box with its identifier in a fixed-pitch font.
  QListWidget* listBox(int id);
  // A titled group: the title over a framed box whose controls go into `contents`.
  QWidget* group(const char* title, QVBoxLayout*& contents);

  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override { closeRequested(); }

 private:
  bool destroying_ = false;
};

// Field texts in and out of the widgets, byte for byte (the tables hold 8-bit text).
QString fieldText(std::string_view text);
// The entry's text, cut to size - 1 characters, into a terminated field text.
void readEntry(const QLineEdit* entry, char* out, std::size_t size);
template <std::size_t N>
void readEntry(const QLineEdit* entry, char (&out)[N]) {
  readEntry(entry, out, N);
}

}  // namespace vyr::app
