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
#include <string>

#include "db/tables.h"

#include "platform/gui/fixedfont.h"

namespace vyr::app {
namespace {

constexpr int kEdgeGap = 20;  // between a placed dialog and the menu bar or the bottom edge

}  // namespace

QPoint placedAgainst(const QWidget* client, QSize dialogSize, Placement where) {
  const QWidget* frame = client->window();
  const QRect outer = frame->frameGeometry();
  const QRect inner = frame->geometry();  // without the window manager's border and title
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
  destroying_ = true;
  setAttribute(Qt::WA_DeleteOnClose);
  close();
}

QPushButton* DatabaseDialog::button(int id, const char* label) {
  auto* b = new QPushButton(QString::fromUtf8(label), this);
  b->setObjectName(QString::number(id));
  b->setAutoDefault(false);
  b->setDefault(false);
  return b;
}

QLineEdit* DatabaseDialog::entry(int id, int chars, bool limited) {
  auto* e = new QLineEdit(this);
  e->setObjectName(QString::number(id));
  if (limited) e->setMaxLength(chars);
  // As wide as its text can grow, so a long field shows whole and a short one stays small.
  const int frame = 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
  e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(std::max(chars, 3) + 1, QLatin1Char('0'))) + frame);
  return e;
}

QListWidget* DatabaseDialog::listBox(int id) {
  auto* list = new QListWidget(this);
  list->setObjectName(QString::number(id));
  list->setFont(gui::fixedListFont());
  return list;
}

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

QString fieldText(std::string_view text, db::CodePage page) {
  const std::string utf8 = db::toUtf8(text, page);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

namespace {

template <std::size_t N>
db::CodePage codePageOfOpen(const db::OpenTable<N>& t) {
  return t.isOpen() ? db::codePageOf(*t.table) : db::CodePage::Cp437;
}

}  // namespace

db::CodePage objectCodePage() { return codePageOfOpen(db::objectTable()); }
db::CodePage logCodePage() { return codePageOfOpen(db::logTable()); }

bool readEntry(const QLineEdit* entry, char* out, std::size_t size, db::CodePage page, const char* label,
               std::string& why) {
  std::memset(out, 0, size);
  const QByteArray utf8 = entry->text().toUtf8();
  std::string bytes, bad;
  if (!db::fromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), bytes, bad, page)) {
    // Name the character as the user sees it, and its code.
    QString shown;
    if (bad.rfind("U+", 0) == 0) {
      const char32_t c = static_cast<char32_t>(std::stoul(bad.substr(2), nullptr, 16));
      shown = QString::fromUcs4(&c, 1);
    }
    why = std::string(label) + ": \"" + shown.toStdString() + "\" (" + bad + ") has no code in the table's " +
          db::codePageName(page) + "; leave it out or write it another way";
    return false;
  }
  if (bytes.size() > size - 1) {
    why = std::string(label) + " holds at most " + std::to_string(size - 1) + " characters; this text has " +
          std::to_string(bytes.size());
    return false;
  }
  std::memcpy(out, bytes.data(), bytes.size());
  return true;
}

std::string entryBytes(const QLineEdit* entry, db::CodePage page) {
  std::string out;
  for (const char32_t c : entry->text().toUcs4()) {
    const QString one = QString::fromUcs4(&c, 1);
    std::string bytes, bad;
    const QByteArray utf8 = one.toUtf8();
    out += db::fromUtf8(utf8.toStdString(), bytes, bad, page) ? bytes : std::string("?");
  }
  return out;
}

}  // namespace vyr::app
