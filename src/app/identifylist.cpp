/*
 * Turns catalogue indices into text lines, shows them in a modeless window and plugs that window,
 * with a reader of the chart's display list, into the shared identify hooks. The openList hook
 * marks the clicked point, opens the list and has the chart window place it. The clean-up hangs on
 * the list's destruction: its destructor runs the callback that clears identifyListOpen() and
 * wipes the marker.
 */
#include "app/identifylist.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/identify.h"
#include "app/mainwindow.h"
#include "chart/chartdraw.h"
#include "chart/charttexts.h"
#include "coord/coordtext.h"
#include "resources/resourceids.h"

namespace vyr::app {
namespace {

constexpr int kListBoxId = 2294;
constexpr int kExitButtonId = 2291;
// The column at which "Common Name" starts in the header label; the two have to change together,
// and they line up only in a fixed-pitch font.
constexpr std::size_t kNameColumn = 19;

class IdentifyList : public QDialog {
 public:
  IdentifyList(QWidget* owner, const std::vector<std::string>& lines, std::function<void()> onClosed)
      : QDialog(owner), onClosed_(std::move(onClosed)) {
    setObjectName(QString::number(res::IDD_SELECTION_LIST));
    setWindowTitle(QStringLiteral("Database Selection List"));
    // Closing has to destroy the dialog, not just hide it, because onClosed_ runs from the
    // destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* header = new QLabel(QStringLiteral("Name               Common Name"), this);
    header->setFont(fixed);
    layout->addWidget(header);
    auto* list = new QListWidget(this);
    list->setObjectName(QString::number(kListBoxId));
    list->setFont(fixed);
    for (const std::string& line : lines) list->addItem(QString::fromLatin1(line.c_str()));
    if (list->count() > 0) list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(this);
    auto* exit = buttons->addButton(QStringLiteral("E&xit"), QDialogButtonBox::RejectRole);
    exit->setObjectName(QString::number(kExitButtonId));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
  }
  // Runs as well when the owner is destroyed with the list still open, so the callback must not
  // count on the owner being there.
  ~IdentifyList() override {
    if (onClosed_) onClosed_();
  }

 private:
  std::function<void()> onClosed_;
};

}  // namespace

std::vector<std::string> identifyListLines(const chart::Catalogue& cat,
                                           const std::vector<std::int32_t>& hits) {
  std::vector<std::string> lines;
  // Without an object buffer the count is 0, so every index is skipped and the result is empty.
  const std::int32_t kept = cat.objects ? cat.Vdat_cnt.load() : 0;
  for (std::int32_t index : hits) {
    if (index < 0 || index >= kept) continue;
    const chart::CatalogObject& o = cat.objects[index];
    std::string name(chart::objectName(o));
    coord::trimBlanks(name);
    std::string common(chart::objectCommonName(o));
    coord::trimBlanks(common);
    std::string line = name;
    if (!common.empty()) {
      // Pads to column 19, or by one blank when the name is too long for that: 5 characters grow
      // to 19, 22 grow to 23. A name with no common name gets no padding.
      line.resize(std::max(line.size() + 1, kNameColumn), ' ');
      line += common;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

QDialog* openIdentifyList(QWidget* owner, const std::vector<std::int32_t>& hits,
                          std::function<void()> onClosed) {
  // Nobody has to delete the dialog: it goes when it is closed, or with its owner.
  auto* dialog = new IdentifyList(owner, identifyListLines(chart::catalogue(), hits), std::move(onClosed));
  dialog->show();
  return dialog;
}

void installIdentifyList(ChartWindow* window) {
  IdentifyHooks& hooks = identifyHooks();
  hooks.displayList = [] {
    // Called with the PLOT mutex held: the last chart's display list is stable meanwhile.
    std::vector<DrawnObject> drawn;
    const chart::Catalogue& cat = chart::catalogue();
    const std::int32_t count = chart::displayListCount().load();
    // A negative count would become a huge size in the cast, so it is raised to 0 first.
    drawn.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t n = 0; n < count; ++n) {
      const chart::CatalogObject* o = chart::displayListEntry(cat, n);
      if (!o) break;
      // The distance from the start of the object buffer is the catalogue index, the form
      // identifyListLines() takes.
      drawn.push_back({o->chartX, o->chartY, static_cast<std::int32_t>(o - cat.objects.get())});
    }
    return drawn;
  };
  // The hooks may outlive the window; the guarded pointer then reads null, openList returns false
  // and repaint does nothing.
  QPointer<ChartWindow> chartWindow(window);
  hooks.openList = [chartWindow](const std::vector<std::int32_t>& hits, std::int32_t x, std::int32_t y) {
    if (!chartWindow) return false;
    auto repaint = [chartWindow](const QRect& r) {
      if (chartWindow) chartWindow->update(r);
    };
    chart::markPosition(chart::positionMarker(), x, y, chartWindow->height(), repaint);
    QDialog* list = openIdentifyList(chartWindow, hits, [chartWindow, repaint] {
      identifyListOpen() = false;
      // Position 0, 0 takes the mark away. The window may already be gone here, hence the height
      // of 0 in that case.
      chart::markPosition(chart::positionMarker(), 0, 0, chartWindow ? chartWindow->height() : 0, repaint);
    });
    if (!list) {
      chart::markPosition(chart::positionMarker(), 0, 0, chartWindow->height(), repaint);
      return false;
    }
    chartWindow->placeIdentifyList(list, x, y);
    return true;
  };
}

}  // namespace vyr::app
