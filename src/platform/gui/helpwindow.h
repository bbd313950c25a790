// The help window over the help file "Vyrlume.Hlp": one UTF-8 HTML file in which every
// panel is a <section id="NNNNN"> with a heading. The window shows one panel at a time,
// follows links between panels ("#21110"), and offers the contents, an index of the panel
// titles and a page on using help. Close, Esc and Ctrl+W close it.
//
// Thread: GUI only.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QWidget>
#include <optional>

namespace vyr::gui {

struct HelpPanel {
  int id = 0;
  QString title;  // the text of the panel's first heading, or its number
  QString html;   // the section's contents
};

// Splits the help file's text into panels in file order. Sections without a numeric id are
// ignored; a damaged file yields fewer panels, never a crash.
QList<HelpPanel> parseHelpPanels(const QString& html);

class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kContentsPanel = 21000;
  static constexpr int kIndexPage = -1;
  static constexpr int kUsingHelpPage = -2;

  // Nothing when the file is missing, unreadable, no regular file of at most kMaxHelpBytes,
  // or holds no panel; the reason then goes into *problem.
  static std::optional<QList<HelpPanel>> load(const QString& path, QString* problem = nullptr);

  explicit HelpWindow(QList<HelpPanel> panels, QWidget* parent = nullptr);

  // Each shows the window and raises it; false when there is no such panel.
  bool showPanel(int id);
  bool showContents();
  bool showIndex();
  bool showUsingHelp();

  int currentPanel() const { return current_; }
  QString currentHtml() const;

 private:
  void display(int id, const QString& title, const QString& body);
  QString indexHtml() const;
  QString contentsHtml() const;

  QList<HelpPanel> panels_;
  QMap<int, int> byId_;  // panel id -> index into panels_
  QTextBrowser* browser_;
  int current_ = 0;
};

}  // namespace vyr::gui
