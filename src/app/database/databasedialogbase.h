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
#include <string>
#include <string_view>

#include "db/codepage.h"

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
  // An entry field with its identifier, `chars` characters wide. It takes at most that many
  // when `limited`; otherwise a longer text stays as typed for the reading to refuse or adopt.
  QLineEdit* entry(int id, int chars, bool limited = true);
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

// A table's text (its code page's bytes) as the widgets show it.
QString fieldText(std::string_view text, db::CodePage page = db::CodePage::Cp437);
// The code page of the open object table and of the open log (437 while one is not open).
db::CodePage objectCodePage();
db::CodePage logCodePage();

// The entry's text as a field text of at most size - 1 bytes in the code page. False, with
// `why` beginning with the label, when a character has no code there or the text is longer
// than the field; nothing is cut.
bool readEntry(const QLineEdit* entry, char* out, std::size_t size, db::CodePage page, const char* label,
               std::string& why);
// The entry's text in the code page, characters without a code as "?": for texts that are not
// stored, such as a search argument.
std::string entryBytes(const QLineEdit* entry, db::CodePage page);

}  // namespace vyr::app
