// The program's exchange commands over the fixture's tables, while the database thread has
// them open: the log exported as OAL and read back in, refused while the tables are busy, and
// the Export Chart dialog writing a page.
#include <QComboBox>
#include <QLabel>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/database/oalcommands.h"
#include "app/dialogs/exportchartdialog.h"
#include "db/oal.h"
#include "db/xbase/mdx.h"
#include "db/xbase/xbase.h"
#include "dialogfixture.h"

namespace vyr::app::testing {
namespace {

namespace fs = std::filesystem;

// The tests that judge the log table afterwards call stopDatabase() first: it closes the tables,
// so the file then holds every change the database thread made.
class Exchange : public DialogsTest {
 protected:
  // The schema goes into the temporary directory because readOal() is given oal21/oal21.xsd from
  // there.
  void SetUp() override {
    DialogsTest::SetUp();
    fs::copy(std::string(VYR_SOURCE_DIR) + "/data/oal21", dir_.file("oal21"), fs::copy_options::recursive);
  }
  // Binary mode keeps the bytes as stored, which the before-and-after comparison of a table needs.
  // A file that cannot be opened reads as an empty string.
  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

// Of the fixture's three log records the last has a blank OBDATE, so two go out, both for M 42.
TEST_F(Exchange, TheLogGoesOutAsOalAndComesBackIn) {
  const std::string doc = dir_.file("log.xml");
  const std::string said = exportLogOal(doc);
  EXPECT_NE(said.find("2 observations written"), std::string::npos) << said;
  EXPECT_NE(said.find("cannot be read: left out"), std::string::npos) << "the entry without a date is named: " << said;
  const db::OalImport in = db::readOal(read(doc), dir_.file("oal21/oal21.xsd"));
  ASSERT_TRUE(in.error.empty()) << in.error;
  ASSERT_EQ(in.observations.size(), 2u);
  EXPECT_EQ(in.observations[0].targetName, "M 42");
  EXPECT_EQ(in.observations[0].lines, std::vector<std::string>{"Four stars in the trapezium"});

  // Static, so the lambda can count without a capture. M 42 is already in the object table, so the
  // count has to stay 0.
  static int asked = 0;
  const std::string imported = importLogOal(doc, [](const std::string&) {
    ++asked;
    return NewObjectsAnswer::Add;
  });
  EXPECT_NE(imported.find("2 observations imported"), std::string::npos) << imported;
  EXPECT_EQ(asked, 0) << "every target is in the object table: nothing to ask";
  stopDatabase();
  xbase::Context ctx;
  xbase::code4init(ctx);
  auto log = xbase::d4open(ctx, logPath());
  ASSERT_TRUE(log);
  // Imported entries are appended even though the log already holds the same observations: 3
  // records plus 2 make 5.
  EXPECT_EQ(xbase::d4recCount(*log), 3 + 2);
  xbase::d4close(log);
}

TEST_F(Exchange, BusyTablesAndBrokenDocumentsChangeNothing) {
  const std::string before = read(logPath());
  // The mark is set by hand and stays set until the clear() below, so the export finds the tables
  // in use.
  db::busyMarks().tryClaim(db::kDatabaseBusy, 0).handOver();
  EXPECT_NE(exportLogOal(dir_.file("log.xml")).find("in use"), std::string::npos);
  // The root has the expected prefix and name but another namespace. The temporary stream closes
  // at the end of the statement, so the document is complete before the import reads it.
  std::ofstream(dir_.file("bad.xml")) << "<oal:observations xmlns:oal='urn:other' version='2.1'/>";
  // The busy mark is still set here, yet the answer expected is about the document, not about
  // tables in use.
  EXPECT_NE(importLogOal(dir_.file("bad.xml"), [](const std::string&) { return NewObjectsAnswer::Add; })
                .find("Nothing was imported: the document is not an OAL observing log"),
            std::string::npos);
  db::busyMarks().clear(db::kDatabaseBusy);
  stopDatabase();
  EXPECT_EQ(read(logPath()), before);
}

TEST_F(Exchange, TheExportChartDialogWritesTheChartAsAPage) {
  frame_->command(res::IDM_EXPORT_CHART);
  auto* d = dialog<ExportChartDialog>(res::IDD_EXPORT_CHART);
  ASSERT_NE(d, nullptr);
  for (int id : {res::IDC_EXPORT_FORMAT, res::IDC_EXPORT_PAGE, res::IDC_EXPORT_STYLE})
    EXPECT_NE(d->findChild<QComboBox*>(QString::number(id)), nullptr) << id;
  for (const QLabel* label : d->findChildren<QLabel*>()) {
    // QLabel hides the '&' and underlines the next letter only when it has a buddy; otherwise the
    // character is shown as typed.
    if (label->text().contains('&')) {
      EXPECT_NE(label->buddy(), nullptr) << "a label shows its '&' without a buddy: " << label->text().toStdString();
    }
  }
  const std::string pdf = dir_.file("chart.pdf");
  // exportTo() returns an empty string on success and a message otherwise. The format box is
  // untouched so far, so this also checks that PDF is the initial choice.
  EXPECT_EQ(d->exportTo(pdf), "");
  EXPECT_EQ(read(pdf).substr(0, 5), "%PDF-");
  d->findChild<QComboBox*>(QString::number(res::IDC_EXPORT_FORMAT))->setCurrentIndex(1);
  EXPECT_EQ(d->exportTo(dir_.file("chart.svg")), "");
  EXPECT_NE(read(dir_.file("chart.svg")).find("<svg"), std::string::npos);
  // The folder no/folder was never made, so the file cannot be opened.
  EXPECT_NE(d->exportTo(dir_.file("no/folder/chart.svg")), "") << "a file that cannot be written is reported";
}

}  // namespace
}  // namespace vyr::app::testing
