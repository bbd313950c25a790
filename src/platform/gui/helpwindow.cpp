/*
 * Turns the help file's text into panels and shows them in one text browser. The list that load
 * returns goes into the window's constructor; from then on links and buttons lead to the show
 * functions, which pick or build a page and pass it to display. The panel list must stay in file
 * order, because the id map stores positions in it. The contents and index pages are generated
 * from that list when asked for.
 */
#include "platform/gui/helpwindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/regularfile.h"
#include "resources/resourceids.h"

namespace vyr::gui {
namespace {

const char* const kUsingHelpHtml =
    "<h2>Using Help</h2>"
    "<p>Help shows one panel at a time. Underlined words lead to other panels; "
    "<b>Back</b> returns to the panel shown before.</p>"
    "<p><b>Contents</b> lists the panels in the order of the menu; <b>Index</b> lists them "
    "alphabetically.</p>"
    "<p>Press <b>F1</b> while a menu item is highlighted to read about that item, or in the "
    "chart window to read about the window itself.</p>"
    "<p><b>Close</b>, <b>Esc</b> or <b>Ctrl+W</b> closes the help window.</p>";

// Tags go first, then line breaks and runs of white space shrink to one blank, so a heading broken
// over two lines still fits a title bar or a list entry.
QString stripTags(QString text) {
  static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
  text.remove(tags);
  return text.simplified();
}

}  // namespace

QList<HelpPanel> parseHelpPanels(const QString& html) {
  QList<HelpPanel> panels;
  // At most nine digits are captured, so the largest id, 999999999, fits an int.
  static const QRegularExpression open(
      QStringLiteral("<section\\b[^>]*\\bid\\s*=\\s*[\"']?(\\d{1,9})[\"']?[^>]*>"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression close(QStringLiteral("</section\\s*>"),
                                        QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression heading(QStringLiteral("<h[1-6][^>]*>(.*?)</h[1-6]\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
  qsizetype pos = 0;
  while (true) {
    const auto start = open.match(html, pos);
    if (!start.hasMatch()) break;
    const qsizetype bodyStart = start.capturedEnd();
    const auto end = close.match(html, bodyStart);
    // An unclosed section runs to the next one or to the end of the file.
    const auto next = open.match(html, bodyStart);
    // The body ends at the closing tag or the next opening tag, whichever comes first. Say section
    // 5 holds A and is not closed, and section 6 follows with B and a closing tag: the search from
    // 5 finds the closing tag of 6, but the opening tag of 6 lies before it, so 5 keeps just A.
    qsizetype bodyEnd = end.hasMatch() ? end.capturedStart() : html.size();
    if (next.hasMatch() && next.capturedStart() < bodyEnd) bodyEnd = next.capturedStart();
    HelpPanel panel;
    panel.id = start.captured(1).toInt();
    panel.html = html.mid(bodyStart, bodyEnd - bodyStart);
    const auto title = heading.match(panel.html);
    panel.title = title.hasMatch() ? stripTags(title.captured(1)) : QString::number(panel.id);
    // A heading made of nothing but tags, such as a lone image, strips to an empty string and
    // would leave a list entry without text to click.
    if (panel.title.isEmpty()) panel.title = QString::number(panel.id);
    panels.append(panel);
    // Skips the closing tag only if it ended this body; otherwise the search resumes at the body's
    // end, so that the next opening tag is matched again. The position grows on each turn, so the
    // loop ends.
    pos = end.hasMatch() && end.capturedStart() == bodyEnd ? end.capturedEnd() : bodyEnd;
  }
  return panels;
}

std::optional<QList<HelpPanel>> HelpWindow::load(const QString& path, QString* problem) {
  std::string why;
  const std::optional<std::string> bytes = readRegularFile(path.toStdString(), kMaxHelpBytes, &why);
  if (!bytes) {
    if (problem) *problem = QString::fromStdString(why);
    return std::nullopt;
  }
  QList<HelpPanel> panels = parseHelpPanels(QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size())));
  if (panels.isEmpty()) {
    if (problem) *problem = QStringLiteral("it holds no help panel");
    return std::nullopt;
  }
  return panels;
}

HelpWindow::HelpWindow(QList<HelpPanel> panels, QWidget* parent)
    : QWidget(parent, Qt::Window), panels_(std::move(panels)), browser_(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QString::fromUtf8(res::kHelpWindowTitle));
  for (int i = 0; i < panels_.size(); ++i) {
    // With a repeated id the first section wins the lookup; the later one still appears in the
    // contents and index lists.
    if (!byId_.contains(panels_[i].id)) byId_.insert(panels_[i].id, i);
  }
  // Panels exist just in memory, so the browser must not try to load a link's target itself; the
  // handler below resolves it.
  browser_->setOpenLinks(false);
  browser_->setObjectName(QStringLiteral("HelpText"));
  connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    // The link #21110 has the fragment 21110; a bare 21110 has none and is taken from the whole
    // address. A target that is neither a known word nor a panel's number leaves the page as it
    // is.
    const QString fragment = url.fragment().isEmpty() ? url.toString() : url.fragment();
    const QString target = fragment.startsWith('#') ? fragment.mid(1) : fragment;
    if (target == QStringLiteral("index")) {
      showIndex();
    } else if (target == QStringLiteral("usinghelp")) {
      showUsingHelp();
    } else {
      bool ok = false;
      const int id = target.toInt(&ok);
      if (ok) showPanel(id);
    }
  });
  auto* buttons = new QHBoxLayout;
  auto addButton = [&](const QString& text, const QString& name, auto slot) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, slot);
    buttons->addWidget(button);
  };
  addButton(tr("Contents"), QStringLiteral("HelpContents"), [this] { showContents(); });
  addButton(tr("Index"), QStringLiteral("HelpIndex"), [this] { showIndex(); });
  addButton(tr("Back"), QStringLiteral("HelpBack"), [this] { browser_->backward(); });
  addButton(tr("Using Help"), QStringLiteral("HelpUsing"), [this] { showUsingHelp(); });
  buttons->addStretch();
  addButton(tr("Close"), QStringLiteral("HelpClose"), [this] { close(); });
  // Esc and Ctrl+W close it as they close a dialog or a document window.
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &QWidget::close);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(browser_);
  resize(560, 460);
}

void HelpWindow::display(int id, const QString& title, const QString& body) {
  // Generated pages carry negative ids, which no section can have because the parser accepts
  // digits alone. The contents page reports kContentsPanel even when the file has no such panel.
  current_ = id;
  setWindowTitle(QString::fromUtf8(res::kHelpWindowTitle) + QStringLiteral(" - ") + title);
  browser_->setHtml(body);
  show();
  raise();
  activateWindow();
}

bool HelpWindow::showPanel(int id) {
  const auto it = byId_.constFind(id);
  if (it == byId_.constEnd()) return false;
  const HelpPanel& panel = panels_[*it];
  display(id, panel.title, panel.html);
  return true;
}

QString HelpWindow::contentsHtml() const {
  QString html = QStringLiteral("<h2>Contents</h2><ul>");
  for (const HelpPanel& panel : panels_) {
    // The title is filled in last, so a percent sign followed by a digit inside it is not taken
    // for a marker.
    html += QStringLiteral("<li><a href=\"#%1\">%2</a></li>").arg(panel.id).arg(panel.title.toHtmlEscaped());
  }
  return html + QStringLiteral("</ul>");
}

bool HelpWindow::showContents() {
  // The main window's own panel opens the contents when the file has it.
  if (byId_.contains(kContentsPanel)) {
    const HelpPanel& panel = panels_[byId_.value(kContentsPanel)];
    display(kContentsPanel, panel.title, panel.html + contentsHtml());
    return true;
  }
  display(kContentsPanel, tr("Contents"), contentsHtml());
  return true;
}

QString HelpWindow::indexHtml() const {
  // Sorts a copy, since reordering panels_ would break the positions in byId_. The stable sort
  // keeps panels with equal titles in file order.
  QList<HelpPanel> sorted = panels_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const HelpPanel& a, const HelpPanel& b) {
    return QString::localeAwareCompare(a.title, b.title) < 0;
  });
  QString html = QStringLiteral("<h2>Index</h2><ul>");
  for (const HelpPanel& panel : sorted) {
    html += QStringLiteral("<li><a href=\"#%1\">%2</a></li>").arg(panel.id).arg(panel.title.toHtmlEscaped());
  }
  return html + QStringLiteral("</ul>");
}

bool HelpWindow::showIndex() {
  display(kIndexPage, tr("Index"), indexHtml());
  return true;
}

bool HelpWindow::showUsingHelp() {
  display(kUsingHelpPage, tr("Using Help"), QString::fromUtf8(kUsingHelpHtml));
  return true;
}

// This is the document as Qt writes it out again, not the string given to setHtml, so compare it
// by the text it contains.
QString HelpWindow::currentHtml() const { return browser_->toHtml(); }

}  // namespace vyr::gui
