// Starting the image viewer: which program, and an image name from the table reaching it as
// one literal argument whatever it holds; and the viewer's own window.
#include "app/database/imageviewer.h"

#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/database/logdetail.h"
#include "app/database/objectdetail.h"
#include "dialogfixture.h"
#include "viewerwindow.h"

namespace vyr::app {
namespace {

namespace fs = std::filesystem;

// The stand-in viewer's record of one start: its program path, then its arguments.
struct Started {
  // The first string of the record; started() takes it from parts[0] and puts the rest in
  // arguments, so an empty vector there means a start without arguments.
  std::string program;
  std::vector<std::string> arguments;
};

// Gives each test its own empty program directory and a PATH of one empty directory, so that a
// viewer can only be found where the test itself has put one. Message boxes are collected in
// boxes_ instead of being shown.
class ViewerStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both directories keep their trailing slash, because the tests append program names to them
    // directly.
    program_ = dir_.path().string() + "/program/";
    path_ = dir_.path().string() + "/path/";
    fs::create_directories(program_);
    fs::create_directories(path_);
    settings::programSettings().programDirectory = program_;
    // The value is copied before setenv replaces it, since the pointer from getenv need not
    // survive that. An unset PATH is kept as an empty string.
    savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", path_.c_str(), 1);
    // The recorder runs as a separate process, so the place for its record is handed to it through
    // the environment it inherits.
    setenv("VYR_ARGV_FILE", argvFile().c_str(), 1);
    setMessageBoxHandler([this](const BoxRequest& r) {
      boxes_.push_back(r.text);
      return BoxAnswer::Ok;
    });
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    unsetenv("VYR_ARGV_FILE");
    // The handler holds this fixture's address, so it has to be removed before the fixture is
    // destroyed.
    setMessageBoxHandler(nullptr);
  }

  std::string argvFile() const { return dir_.path().string() + "/argv"; }
  // Puts the stand-in in place under that name.
  static void standIn(const std::string& path) {
    fs::copy_file(VYR_ARGV_RECORDER, path, fs::copy_options::overwrite_existing);
    // The execute permission matters here: findImageViewer passes over a file that cannot be run.
    fs::permissions(path, fs::perms::owner_all);
  }
  // What the stand-in recorded (it runs detached: wait for it).
  std::optional<Started> started() {
    // Waits at most 500 times 10 ms, about 5 seconds. If no record appears by then, the open below
    // fails and the caller gets nullopt.
    for (int i = 0; i < 500 && !fs::exists(argvFile()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(argvFile(), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> parts;
    std::string part;
    // Each string in the record ends with a NUL, which no argument can contain, so spaces and
    // quotes stay inside their part. An empty argument still yields an empty part, and two strings
    // in a row never run together.
    for (char c : text.str()) {
      if (c == '\0') {
        parts.push_back(part);
        part.clear();
      } else {
        part += c;
      }
    }
    // Without this the next start in the same test would find the old record at once and read it
    // as its own.
    fs::remove(argvFile());
    if (parts.empty()) return std::nullopt;
    return Started{parts[0], {parts.begin() + 1, parts.end()}};
  }

  fixture::TempDir dir_;
  std::string program_, path_, savedPath_;
  std::vector<std::string> boxes_;
};

TEST_F(ViewerStartTest, AnImageNameReachesTheViewerAsOneLiteralArgument) {
  standIn(program_ + kViewerProgram);
  const std::string images = dir_.path().string() + "/Images/";
  const char* names[] = {
      "M42.png",
      "sub/dir/M42.png",
      "../../etc/passwd",
      "-rf.png",
      "--help",
      "my image.png",
      "it's \"q\".png",
      "x.png; touch PWNED",
      "$(touch PWNED)`touch PWNED`|&>PWNED.png",
      "",
  };
  // None of these images exists: the test is about how the path is passed on, not about opening
  // it. The empty name leaves just the directory path, which must still arrive as one argument.
  for (const char* name : names) {
    SCOPED_TRACE(name);
    ASSERT_EQ(startImageViewer(images + name), 0);
    const std::optional<Started> s = started();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->program, program_ + kViewerProgram);
    // Comparing the whole vector catches an argument that was split or dropped as well as one that
    // was added or altered.
    EXPECT_EQ(s->arguments, std::vector<std::string>{images + name});
  }
  EXPECT_TRUE(boxes_.empty());
  // Had a shell interpreted one of the names, touch or the redirection would have left a file
  // PWNED behind, most likely in the working directory.
  for (const fs::path& where : {fs::path(dir_.path()), fs::current_path(), fs::path(images)})
    EXPECT_FALSE(fs::exists(where / "PWNED")) << where;
}

TEST_F(ViewerStartTest, ARelativePathStartingWithADashIsNoOption) {
  // Only a dash at the very start of the path could be read as an option, so the other two paths,
  // which begin with a letter and a slash, come back unchanged.
  EXPECT_EQ(viewerArgument("-x.png").toStdString(), "./-x.png");
  EXPECT_EQ(viewerArgument("Images/-x.png").toStdString(), "Images/-x.png");
  EXPECT_EQ(viewerArgument("/data/-x.png").toStdString(), "/data/-x.png");
}

TEST_F(ViewerStartTest, TheViewerBesideTheProgramThenOnThePathThenTheDesktopsOpener) {
  // Starts with both directories empty and then adds candidates from the least preferred to the
  // most preferred, so each later lookup has to change its answer although the earlier files are
  // still there.
  EXPECT_TRUE(findImageViewer(program_).isEmpty());
  standIn(path_ + kDesktopOpener);
  EXPECT_EQ(findImageViewer(program_).toStdString(), path_ + kDesktopOpener);
  ASSERT_EQ(startImageViewer("/pictures/m 42.png"), 0);
  const std::optional<Started> opened = started();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->arguments, std::vector<std::string>{"/pictures/m 42.png"});
  standIn(path_ + kViewerProgram);
  EXPECT_EQ(findImageViewer(program_).toStdString(), path_ + kViewerProgram);
  standIn(program_ + kViewerProgram);
  EXPECT_EQ(findImageViewer(program_).toStdString(), program_ + kViewerProgram);
  // A file of that name that cannot be run is passed over.
  fs::permissions(program_ + kViewerProgram, fs::perms::owner_read | fs::perms::owner_write);
  // The file beside the program still exists, only without its execute permission, so the lookup
  // falls back to the copy on the PATH.
  EXPECT_EQ(findImageViewer(program_).toStdString(), path_ + kViewerProgram);
}

TEST_F(ViewerStartTest, NothingThatCanBeStartedIsReported) {
  // With nothing in either directory the start has to return a nonzero code and show exactly one
  // box.
  EXPECT_NE(startImageViewer("/pictures/M42.png"), 0);
  EXPECT_EQ(boxes_, std::vector<std::string>{"VyrView_Session - DosStartSession error"});
}

using LogViewTest = testing::DialogsTest;

TEST_F(LogViewTest, ViewStartsTheViewerOnTheImageDirectoryAndTheEntrysImage) {
  fs::copy_file(VYR_ARGV_RECORDER, dirPath_ + kViewerProgram);
  const std::string argv = dir_.file("argv");
  setenv("VYR_ARGV_FILE", argv.c_str(), 1);
  db::busyMarks().tryClaim(db::kDatabaseBusy | db::kListBusy, 0).handOver();
  ASSERT_EQ(openObjectDetail(listObjectOf(kept(testing::kKeptM42)), frame_->chart(), {HorizontalSide::Right, VerticalSide::Top}),
            DetailOpening::Opened);
  QDialog* detail = nullptr;
  // The dialogs carry their resource number as object name. The loop keeps the last match, and
  // detail stays null if there is none.
  for (QDialog* d : frame_->findChildren<QDialog*>(QString::number(res::IDD_OBJECT_DETAIL))) detail = d;
  ASSERT_NE(detail, nullptr);
  doubleClick(listIn(detail, res::IDC_DETAIL_LOG_LIST), 1);  // 240105, image M42.png
  QDialog* log = nullptr;
  for (QDialog* d : frame_->findChildren<QDialog*>(QString::number(res::IDD_LOG_DETAIL))) log = d;
  ASSERT_NE(log, nullptr);
  // Both rounds use the same log dialog, as View leaves it open. The second name has a space, a
  // semicolon and a command substitution that a shell would act on.
  for (const char* image : {"M42.png", "a b;$(x).png"}) {
    field(log, res::IDC_LOG_FIELD_FIRST + 10)->setText(image);
    click(log, res::IDC_LOG_VIEW);
    ASSERT_TRUE(waitFor([&] { return fs::exists(argv); }));
    std::ifstream in(argv, std::ios::binary);
    std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(argv);
    // The '\0' is appended as a char and so becomes part of the expected string; a "\0" literal
    // would add nothing.
    EXPECT_EQ(recorded, dirPath_ + kViewerProgram + '\0' + dirPath_ + "Images/" + image + '\0');
    EXPECT_NE(log->isVisible(), false) << "the dialog stays";
  }
  unsetenv("VYR_ARGV_FILE");
}

TEST_F(LogViewTest, ALongImagePathBecomesACopyInImagesThatTheViewerOpens) {
  fs::copy_file(VYR_ARGV_RECORDER, dirPath_ + kViewerProgram);
  const std::string argv = dir_.file("argv");
  setenv("VYR_ARGV_FILE", argv.c_str(), 1);
  fs::create_directories(dirPath_ + "pictures");
  const std::string picture = dirPath_ + "pictures/orion nebula, sketch.png";
  std::ofstream(picture, std::ios::binary) << "PNG bytes";
  fs::create_directories(dirPath_ + "Images");
  std::ofstream(dirPath_ + "Images/orionneb.png") << "another image";  // the first fitting name is taken
  db::busyMarks().tryClaim(db::kDatabaseBusy | db::kListBusy, 0).handOver();
  ASSERT_EQ(openObjectDetail(listObjectOf(kept(testing::kKeptM42)), frame_->chart(), {HorizontalSide::Right, VerticalSide::Top}),
            DetailOpening::Opened);
  QDialog* detail = nullptr;
  for (QDialog* d : frame_->findChildren<QDialog*>(QString::number(res::IDD_OBJECT_DETAIL))) detail = d;
  ASSERT_NE(detail, nullptr);
  doubleClick(listIn(detail, res::IDC_DETAIL_LOG_LIST), 1);
  QDialog* log = nullptr;
  for (QDialog* d : frame_->findChildren<QDialog*>(QString::number(res::IDD_LOG_DETAIL))) log = d;
  ASSERT_NE(log, nullptr);
  QLineEdit* image = field(log, res::IDC_LOG_FIELD_FIRST + 10);
  image->setText(QString::fromStdString(picture));
  click(log, res::IDC_LOG_VIEW);
  // The first candidate takes eight letters without the space, orionneb, plus .png, which makes 12
  // characters but already exists. The next gives up two letters for a number: orionn, ~1 and .png
  // are 6 + 2 + 4 = 12.
  EXPECT_EQ(image->text(), "orionn~1.png") << "a name that fits the 12 characters, the extension kept";
  ASSERT_TRUE(waitFor([&] { return fs::exists(argv); }));
  std::ifstream in(argv, std::ios::binary);
  const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(recorded, dirPath_ + kViewerProgram + '\0' + dirPath_ + "Images/orionn~1.png" + '\0');
  std::ifstream copied(dirPath_ + "Images/orionn~1.png", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(copied)), std::istreambuf_iterator<char>()), "PNG bytes");
  // The file that held the first candidate name must not have been overwritten by the copy.
  std::ifstream other(dirPath_ + "Images/orionneb.png");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(other)), std::istreambuf_iterator<char>()), "another image");
  // Update stores the new name.
  click(log, res::IDC_LOG_UPDATE);
  EXPECT_TRUE(waitFor([&] { return dialog(res::IDD_LOG_DETAIL) == nullptr; }));
  // Read only after the dialog has gone, so the name comes from the stored entry and not from the
  // edit field.
  const auto entry = db::readLogEntry(1);
  ASSERT_TRUE(entry);
  EXPECT_EQ(std::string(entry->fields.OBIMAGE), "orionn~1.png");
  unsetenv("VYR_ARGV_FILE");
}

// The viewer's window over a folder of two images, a text file and a file that only looks
// like an image.
class ViewerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QImage image(40, 30, QImage::Format_RGB32);
    // A QImage made from a size alone has undefined pixels until it is filled.
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(dir_.file("a.png"))));
    ASSERT_TRUE(image.save(QString::fromStdString(dir_.file("C.jpg"))));
    // The suffix alone puts this file among the folder's images, so stepping reaches it although
    // it cannot be shown.
    std::ofstream(dir_.file("b.png")) << "not an image";
    std::ofstream(dir_.file("notes.txt")) << "seeing 3/5";
  }
  QString file(const char* name) const { return QString::fromStdString(dir_.file(name)); }
  fixture::TempDir dir_;
};

TEST_F(ViewerWindowTest, ShowsAnImageOrSaysWhyNot) {
  vyrview::ViewerWindow shown(file("a.png"));
  EXPECT_EQ(shown.windowTitle(), "VYRVIEW - Scan Image Directory");
  EXPECT_TRUE(shown.showsImage());
  EXPECT_TRUE(shown.message().isEmpty());
  vyrview::ViewerWindow missing(file("gone.png"));
  EXPECT_FALSE(missing.showsImage());
  EXPECT_TRUE(missing.message().contains("no such file")) << missing.message().toStdString();
  vyrview::ViewerWindow fake(file("b.png"));
  EXPECT_FALSE(fake.showsImage());
  EXPECT_TRUE(fake.message().contains("not an image")) << fake.message().toStdString();
  // The braces are needed: with parentheses this line would declare a function instead of a
  // window.
  vyrview::ViewerWindow none{QString()};
  EXPECT_FALSE(none.message().isEmpty());
}

TEST_F(ViewerWindowTest, StepsThroughTheImagesOfTheFolder) {
  // The order ignores case. A plain byte comparison would put C.jpg before a.png, because capitals
  // sort before small letters. The text file is left out.
  EXPECT_EQ(vyrview::imagesBeside(file("a.png")), (QStringList{file("a.png"), file("b.png"), file("C.jpg")}));
  vyrview::ViewerWindow w(file("a.png"));
  const char* forward[] = {"b.png", "C.jpg", "a.png"};
  for (const char* name : forward) {
    w.step(+1);
    EXPECT_EQ(w.path(), file(name));
  }
  // Stepping wraps round at both ends: forward from C.jpg to a.png above, and here back from a.png
  // to C.jpg.
  w.step(-1);
  EXPECT_EQ(w.path(), file("C.jpg"));
  // From a name that is not there, the neighbours on either side of where it would be.
  vyrview::ViewerWindow between(file("bb.png"));
  between.step(+1);
  EXPECT_EQ(between.path(), file("C.jpg"));
  // A fresh window is needed, because the step above has already moved the other one from the
  // absent name onto C.jpg.
  vyrview::ViewerWindow before(file("bb.png"));
  before.step(-1);
  EXPECT_EQ(before.path(), file("b.png"));
}

}  // namespace
}  // namespace vyr::app
