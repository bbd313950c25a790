/*
 * Gives the database dialogs their placement, their common controls and one way to close. Esc and
 * the window's close both end in the derived dialog's closeRequested(), which decides what
 * happens. Only destroyDialog() lets a close event through, by setting destroying_ first. The
 * control builders give each widget its identifier as object name and leave adding it to a layout
 * to the caller.
 */
#include "app/database/databasedialogbase.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "platform/gui/fixedfont.h"

namespace vyr::app {
namespace {

constexpr int kEdgeGap = 20;  // between a placed dialog and the menu bar or the bottom edge

}  // namespace

QPoint placedAgainst(const QWidget* client, QSize dialogSize, Placement where) {
  const QWidget* frame = client->window();
  const QRect outer = frame->frameGeometry();
  const QRect inner = frame->geometry();  // without the window manager's border and title
  // The left border also serves for the right side. With the frame at 100, 800 wide, and the inner
  // area at 104, the border is 4, and a dialog 300 wide on the right starts at 100 + 800 - 4 - 300
  // = 596.
  const int border = inner.left() - outer.left();
  const int x = where.side == HorizontalSide::Left ? outer.left() + border
                                                   : outer.left() + outer.width() - border - dialogSize.width();
  // The client window's top is the menu bar's bottom.
  const int y = where.level == VerticalSide::Top ? client->mapToGlobal(QPoint(0, 0)).y() + kEdgeGap
                                                 : inner.top() + inner.height() - kEdgeGap - dialogSize.height();
  return {x, y};
}

QPoint centredOn(const QWidget* client, QSize dialogSize) {
  const QRect outer = client->window()->frameGeometry();
  return {outer.left() + (outer.width() - dialogSize.width()) / 2,
          outer.top() + (outer.height() - dialogSize.height()) / 2};
}

void showAt(QWidget* dialog, const QPoint& topLeft) {
  dialog->move(topLeft);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

DatabaseDialog::DatabaseDialog(QWidget* owner, int id, const char* title) : QDialog(owner) {
  setObjectName(QString::number(id));
  setWindowTitle(QString::fromUtf8(title));
  setModal(false);
}

void DatabaseDialog::destroyDialog() {
  // Must be set before close(), which calls closeEvent() at once; otherwise the event would be
  // ignored and closeRequested() would run again.
  destroying_ = true;
  setAttribute(Qt::WA_DeleteOnClose);
  close();
}

QPushButton* DatabaseDialog::button(int id, const char* label) {
  auto* b = new QPushButton(QString::fromUtf8(label), this);
  b->setObjectName(QString::number(id));
  // Qt makes buttons inside a QDialog auto-default, which would let Enter press them.
  b->setAutoDefault(false);
  b->setDefault(false);
  return b;
}

QLineEdit* DatabaseDialog::entry(int id, int chars) {
  auto* e = new QLineEdit(this);
  e->setObjectName(QString::number(id));
  e->setMaxLength(chars);
  // As wide as its text can grow, so a long field shows whole and a short one stays small.
  const int frame = 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
  // Room for one character more than the limit, and for at least four: 18 characters give 19
  // zeros, 1 character gives 4.
  e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(std::max(chars, 3) + 1, QLatin1Char('0'))) + frame);
  return e;
}

QListWidget* DatabaseDialog::listBox(int id) {
  auto* list = new QListWidget(this);
  list->setObjectName(QString::number(id));
  list->setFont(gui::fixedListFont());
  return list;
}

// `contents` is an output: it is set to the layout inside the frame, which owns it.
QWidget* DatabaseDialog::group(const char* title, QVBoxLayout*& contents) {
  auto* box = new QWidget(this);
  auto* outer = new QVBoxLayout(box);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new QLabel(QString::fromUtf8(title), box));
  auto* frame = new QFrame(box);
  frame->setFrameShape(QFrame::StyledPanel);
  contents = new QVBoxLayout(frame);
  outer->addWidget(frame);
  return box;
}

void DatabaseDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) closeRequested();
  event->accept();  // every other key that reaches the dialog itself ends here
}

void DatabaseDialog::closeEvent(QCloseEvent* event) {
  if (destroying_) {
    event->accept();
    return;
  }
  event->ignore();
  closeRequested();
}

QString fieldText(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void readEntry(const QLineEdit* entry, char* out, std::size_t size) {
  const QByteArray bytes = entry->text().toLatin1();
  // `size` must be at least 1, as one byte is kept for the terminator. With size 19, "M 42" copies
  // 4 bytes and the other 15 become zero, so nothing of an earlier text remains.
  const std::size_t n = std::min(static_cast<std::size_t>(bytes.size()), size - 1);
  std::memcpy(out, bytes.constData(), n);
  std::memset(out + n, 0, size - n);
}

}  // namespace vyr::app
