/*
 * Turns the dialog's choices into a chart::FinderRequest and has the window's chart written to a
 * file. onSave() asks for the path, and exportTo() does the work and returns an empty string on
 * success or the reason for a failure. The combo boxes are read by index, so the order of their
 * items is part of the logic. The drawing shares the catalogue with the plot thread, so it runs
 * under the plot mutex and a redraw of the window follows.
 */
#include "app/dialogs/exportchartdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <set>

#include "ephem/chartclock.h"
#include "chart/catalog.h"
#include "chart/finderchart.h"
#include "chart/plotthread.h"
#include "chart/viewstate.h"
#include "db/observedobjects.h"
#include "ephem/charttime.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/semaphores.h"
#include "platform/workers.h"
#include "resources/resourceids.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

using namespace vyr::res;

// The resource id becomes the object name, by which the control can be found. The buddy lets the
// label's shortcut key move the focus to the box.
QComboBox* addChoice(QFormLayout* form, QWidget* owner, const char* label, int id, const QStringList& items) {
  auto* box = new QComboBox(owner);
  box->setObjectName(QString::number(id));
  box->addItems(items);
  auto* text = new QLabel(QString::fromUtf8(label), owner);
  text->setBuddy(box);
  form->addRow(text, box);
  return box;
}

QCheckBox* addCheck(QVBoxLayout* body, QWidget* owner, const char* label, int id, bool on) {
  auto* box = new QCheckBox(QString::fromUtf8(label), owner);
  box->setObjectName(QString::number(id));
  box->setChecked(on);
  body->addWidget(box);
  return box;
}

}  // namespace

ExportChartDialog::ExportChartDialog(QWidget* owner) : ModelessDialog(IDD_EXPORT_CHART, "Export Chart", owner) {
  auto* form = new QFormLayout;
  body()->addLayout(form);
  format_ = addChoice(form, this, "~Format", IDC_EXPORT_FORMAT, {"PDF (vector)", "SVG (vector)", "PNG (picture)"});
  page_ = addChoice(form, this, "~Page", IDC_EXPORT_PAGE, {"A4 portrait", "A4 landscape", "Letter portrait", "Letter landscape"});
  style_ = addChoice(form, this, "~Style", IDC_EXPORT_STYLE, {"Print (white paper)", "As shown on the screen"});
  title_ = new QLineEdit(this);
  title_->setObjectName(QString::number(IDC_EXPORT_TITLE));
  title_->setPlaceholderText("the object or place at the centre");
  form->addRow(new QLabel("~Title", this), title_);
  // Changes "~Format" to "&Format", the form in which Qt marks a shortcut key. It must follow the
  // rows above, because findChildren() sees only labels that already exist.
  for (QLabel* label : findChildren<QLabel*>()) label->setText(label->text().replace('~', '&'));
  telrad_ = addCheck(body(), this, "Telrad rings (0.5, 2 and 4 degrees)", IDC_EXPORT_TELRAD, true);
  const std::string fields = settings::programSettings().fieldsOfView;
  fields_ = addCheck(body(), this,
                     fields.empty() ? "My eyepieces and finders (none in the profile's Fields key)"
                                    : "My eyepieces and finders (the profile's Fields key)",
                     IDC_EXPORT_FIELDS, !fields.empty());
  // With no fields in the profile the box is both unchecked and disabled, so exportTo() does not
  // ask for any.
  fields_->setEnabled(!fields.empty());
  observed_ = addCheck(body(), this, "Ring the objects I have observed", IDC_EXPORT_OBSERVED, true);
  connect(addButton("Save...", DID_OK), &QPushButton::clicked, this, &ExportChartDialog::onSave);
  connect(addButton("Cancel", DID_CANCEL), &QPushButton::clicked, this, &QDialog::reject);
}

std::string ExportChartDialog::exportTo(const std::string& path) {
  // A copy of the settings, so that the whole export works from one state of them.
  const settings::Settings settings = settings::settingsSnapshot();
  chart::FinderRequest request;
  request.style = style_->currentIndex() == 0 ? chart::FinderStyle::Print : chart::FinderStyle::Screen;
  if (telrad_->isChecked()) request.fields = chart::telradCircles();
  if (fields_->isChecked())
    for (const chart::FieldCircle& f : chart::parseFieldList(settings.fieldsOfView)) request.fields.push_back(f);
  // Declared at function level because the request's lambda refers to it and is still called while
  // the page is being written.
  std::set<std::string> observed;
  if (observed_->isChecked()) {
    std::string why;
    if (db::observedObjectNames(settings.logTablePath, observed, why))
      request.observed = [&observed](std::string_view name) { return observed.count(std::string(name)) > 0; };
  }
  chart::FinderPage page;
  // The index holds two choices: the first two items are A4 and the last two Letter, and odd ones
  // are landscape. Index 3 is therefore not below 2, which gives Letter, and leaves a remainder of
  // 1, which gives landscape.
  page.size = page_->currentIndex() < 2 ? QPageSize::A4 : QPageSize::Letter;
  page.orientation = page_->currentIndex() % 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
  // The indexes 0, 1 and 2 mean PDF, SVG and PNG here and in the tables of onSave(); the three
  // places must keep the same order.
  const chart::FinderFormat format = format_->currentIndex() == 0   ? chart::FinderFormat::Pdf
                                     : format_->currentIndex() == 1 ? chart::FinderFormat::Svg
                                                                    : chart::FinderFormat::Png;
  // Declared outside the block so that the result outlives the mutex, which is released before the
  // redraw is posted.
  std::optional<std::string> error;
  {
    // The catalogue's chart positions are the plot thread's: it is held off while the page is
    // drawn, and draws the window's chart again afterwards. The bodies keep the places of the
    // last chart.
    MutexHold plot(semaphores().plot);
    const chart::Frame frame = chart::takeFrame(chart::viewState(), chart::Frame{});
    const chart::ChartMoment moment = chart::chartMoment(settings.site.longitude.signedArcSeconds());
    request.inputs = chart::programChartInputs(frame, moment, nullptr);
    request.inputs.afterStatusLine = nullptr;
    // Recomputes the objects' positions for this request's inputs, so it has to come before the
    // writer reads the catalogue.
    chart::objectPass(chart::catalogue(), request.inputs);
    // A title of nothing but blanks counts as empty and gets the automatic one.
    request.title = title_->text().trimmed().isEmpty() ? chart::finderTitle(chart::catalogue(), frame)
                                                       : title_->text().trimmed().toStdString();
    // The time printed comes from the same inputs as the drawing, so the two agree even if the
    // chart's clock is running.
    request.subtitle = chart::finderSubtitle(ephem::chartTimeFromSeconds(request.inputs.instantSeconds), settings.site.latitudeText,
                                             settings.site.longitudeText);
    error = chart::writeFinderChart(path, format, page, chart::catalogue(), request);
  }
  // Posted after a failed write as well, since the pass above has already changed the positions.
  workerQueues().plot.post(UM_REDRAW);
  return error.value_or("");
}

void ExportChartDialog::onSave() {
  static const char* const kFilters[] = {"PDF (*.pdf)", "SVG (*.svg)", "PNG (*.png)"};
  static const char* const kSuffixes[] = {".pdf", ".svg", ".png"};
  const int f = format_->currentIndex();
  QString path = QFileDialog::getSaveFileName(this, "Export Chart", QString("finder-chart") + kSuffixes[f], kFilters[f]);
  // An empty path means that the file dialog was cancelled; this dialog stays open with its
  // choices.
  if (path.isEmpty()) return;
  // With PDF chosen, "m31" becomes "m31.pdf", "m31.PDF" is kept as it is, and "m31.png" becomes
  // "m31.png.pdf", so the file's ending always tells its real format.
  if (!path.endsWith(kSuffixes[f], Qt::CaseInsensitive)) path += kSuffixes[f];
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string error = exportTo(path.toStdString());
  // Restored before the error box can appear, so the user does not answer it under a wait cursor.
  // After an error the dialog stays open for another try.
  QApplication::restoreOverrideCursor();
  if (!error.empty()) {
    errorBox(("The chart was not exported: " + error + ".").c_str());
    return;
  }
  accept();
}

}  // namespace vyr::app
