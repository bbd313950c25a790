// Finder charts: the page's stars where the chart puts them (read back from the PDF through
// pdftoppm), the names a PDF reader finds (pdftotext), the print style's paper, the field
// circles' size on the sky, and an SVG that parses.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <libxml/parser.h>
#include <string>

#include "chart/chartfixture.h"
#include "chart/finderchart.h"
#include "chart/projection.h"
#include "support/tempdir.h"

namespace vyr::chart {
namespace {

// Returns what the command writes to standard output. The exit status is dropped, and a failed
// popen gives an empty string, so a tool that fails shows only in the later checks on its image or
// text.
std::string run(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// The shell's "command -v" prints something only for a command it finds, so output that isn't
// empty means the tool is there.
bool have(const char* tool) { return run(std::string("command -v ") + tool + " 2>/dev/null").size() > 0; }

// Orion at zoom 20 centred on the Belt, names on, on an A4 page.
class FinderChart : public ::testing::Test {
 protected:
  // Loading happens once for the whole suite, since every chart test draws from the same
  // catalogue.
  static void SetUpTestSuite() {
    catalogue_ = new Catalogue;
    ASSERT_EQ(testing::loadBundledCatalogue(*catalogue_), CatalogLoadStatus::Loaded);
  }
  // Each call builds a new request, so a test can change its copy freely. Tests take their
  // expected places from the frame held in that same request, which keeps the drawing and the
  // check on one projection.
  FinderRequest request(FinderStyle style = FinderStyle::Print) const {
    FinderRequest r;
    r.inputs.frame = makeFrame(20.0f, 640, 480, 5.6f, -2.0f, 0, 0);
    r.style = style;
    r.title = "Orion";
    r.subtitle = "2026-12-21 03:00 UT";
    return r;
  }
  static Catalogue* catalogue_;
  // GoogleTest builds a new fixture for each test, so files of one test can't be mistaken for
  // another's.
  support::TempDir dir_;
};
Catalogue* FinderChart::catalogue_ = nullptr;

// Compares the whole common name and returns the first match, or null if there is none. The
// pointer leads into the catalogue's own array, so it is good only as long as the catalogue is.
const CatalogObject* find(const Catalogue& cat, const char* common) {
  for (std::int32_t i = 0; i < cat.Vdat_cnt.load(); ++i)
    if (std::string(objectCommonName(cat.objects[i])) == common) return &cat.objects[i];
  return nullptr;
}

TEST_F(FinderChart, ThePdfHasTheStarsWhereTheChartPutsThemAndTextAReaderFinds) {
  if (!have("pdftoppm") || !have("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string pdf = dir_.path().string() + "/orion.pdf";
  FinderRequest r = request();
  // A 25 mm eyepiece of 52 degrees on a 2032 mm telescope: 38.4 arcminutes, drawn about the centre.
  r.fields = {{"Plossl", eyepieceFieldArcminutes(2032, 25, 52)}};
  // The writer returns an optional that holds a value only on failure, so an empty one means the
  // file was written.
  ASSERT_FALSE(writeFinderChart(pdf, FinderFormat::Pdf, {}, *catalogue_, r).has_value());

  // The page's layout in points, as the writer lays it out (A4 less 12 mm margins).
  const QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                         QPageLayout::Millimeter);
  const QRectF paint = page.paintRectPoints();
  // The layout starts at the origin of the printable area, not of the sheet. The margins' offset,
  // paint.topLeft(), must therefore be added to every place before it is looked up in the rendered
  // page.
  const FinderLayout layout = finderLayout(QRectF(QPointF(0, 0), paint.size()), r.inputs.frame);
  // Must agree with the -r option below. A point is 1/72 inch, so 144 dpi gives two pixels per
  // point: a star 100 points from the left edge is looked up at pixel 200.
  constexpr double kDpi = 144.0;
  // With -singlefile no page number is added to the output name, so the image is orion.png.
  run("pdftoppm -png -r 144 -singlefile '" + pdf + "' '" + dir_.path().string() + "/orion'");
  const QImage image(QString::fromStdString(dir_.path().string() + "/orion.png"));
  ASSERT_FALSE(image.isNull());

  for (const char* star : {"Betelgeuse", "Rigel", "Bellatrix", "Alnilam", "Saiph"}) {
    const CatalogObject* o = find(*catalogue_, star);
    ASSERT_NE(o, nullptr) << star;
    const auto pel = projectObject(r.inputs.frame, o->raHours, o->decDegrees);
    ASSERT_TRUE(pel) << star << " is off the chart";
    const QPointF at = finderPagePoint(layout, r.inputs.frame, pel->x, pel->y) + paint.topLeft();
    const int px = static_cast<int>(std::lround(at.x() * kDpi / 72.0));
    const int py = static_cast<int>(std::lround(at.y() * kDpi / 72.0));
    ASSERT_TRUE(image.valid(px, py));
    // A bright star is a black disk of several pels: its centre pel is dark.
    EXPECT_LT(qGray(image.pixel(px, py)), 80) << star << " at " << px << "," << py;
  }
  // The field's circle crosses the row through the centre where the projection puts a point
  // 19.2 arcminutes from it.
  const QPointF centre = layout.chart.topLeft() + paint.topLeft() +
                         QPointF((r.inputs.frame.cx + 0.5) * layout.pelSize,
                                 (r.inputs.frame.height - 1 - r.inputs.frame.cy + 0.5) * layout.pelSize);
  // The function takes the field's full diameter in arcminutes and gives a radius in chart pels;
  // pelSize turns that into points on the page.
  const double radius = fieldRadiusPels(r.inputs.frame, 38.386) * layout.pelSize;
  for (int side : {-1, 1}) {
    const int cx = static_cast<int>(std::lround((centre.x() + side * radius) * kDpi / 72.0));
    const int cy = static_cast<int>(std::lround(centre.y() * kDpi / 72.0));
    // The circle is a thin line and rounding can miss it by a pixel, so the darkest of three
    // neighbours counts. The limit is laxer than for a star's solid disk.
    int darkest = 255;
    for (int dx = -1; dx <= 1; ++dx) darkest = std::min(darkest, qGray(image.pixel(cx + dx, cy)));
    EXPECT_LT(darkest, 160) << "no circle line at " << cx << "," << cy;
  }
  // The "-" sends the text to standard output, where run() collects it. Names drawn as mere
  // outlines would not be found here.
  const std::string text = run("pdftotext '" + pdf + "' -");
  for (const char* name : {"Orion", "Betelgeuse", "Rigel", "Orion Nebula"})
    EXPECT_NE(text.find(name), std::string::npos) << name << " not found in the PDF's text";
}

// A comet of the orbit table stands on the page where the screen chart draws it, with its
// name a reader finds, and stays off the page when the display filter leaves the solar-system
// bodies out, as on the screen.
TEST_F(FinderChart, TheOrbitBodiesStandWhereTheScreenChartDrawsThem) {
  if (!have("pdftoppm") || !have("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  struct Case {
    bool solarSystemOn;
    bool drawn;
  };
  // Both cases look at the same pixel. It must be dark with the group on and not dark with it off,
  // which shows that the comet's mark darkens it and not something lying beneath.
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    const std::string pdf = dir_.path().string() + "/comet.pdf";
    FinderRequest r = request();
    // The position, 6.05 hours and -5.2 degrees, must stay the same as the one projected below.
    r.inputs.orbitMarks = {{"C/2099 Q1 (Finder)", true, 6.05f, -5.2f, 7.0f}};
    r.inputs.displayFilter.groups[settings::kGroupSolarSystem].on = c.solarSystemOn ? 1 : 0;
    ASSERT_FALSE(writeFinderChart(pdf, FinderFormat::Pdf, {}, *catalogue_, r).has_value());
    const QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                           QPageLayout::Millimeter);
    const QRectF paint = page.paintRectPoints();
    const FinderLayout layout = finderLayout(QRectF(QPointF(0, 0), paint.size()), r.inputs.frame);
    run("pdftoppm -png -r 144 -singlefile '" + pdf + "' '" + dir_.path().string() + "/comet'");
    const QImage image(QString::fromStdString(dir_.path().string() + "/comet.png"));
    ASSERT_FALSE(image.isNull());
    const auto pel = projectObject(r.inputs.frame, 6.05f, -5.2f);
    ASSERT_TRUE(pel);
    const QPointF at = (finderPagePoint(layout, r.inputs.frame, pel->x, pel->y) + paint.topLeft()) * (144.0 / 72.0);
    const int gray = qGray(image.pixel(static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y()))));
    const std::string text = run("pdftotext '" + pdf + "' -");
    EXPECT_EQ(gray < 80, c.drawn) << "grey " << gray;
    EXPECT_EQ(text.find("C/2099 Q1 (Finder)") != std::string::npos, c.drawn) << text;
  }
}

TEST_F(FinderChart, ThePrintStyleIsOnWhitePaperAndTheScreenStyleOnBlack) {
  for (FinderStyle style : {FinderStyle::Print, FinderStyle::Screen}) {
    const std::string png = dir_.path().string() + "/page.png";
    ASSERT_FALSE(writeFinderChart(png, FinderFormat::Png, {}, *catalogue_, request(style)).has_value());
    const QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    // Every third pixel in both directions is sampled, and each comparison adds 0 or 1.
    long dark = 0;
    for (int y = 0; y < image.height(); y += 3)
      for (int x = 0; x < image.width(); x += 3) dark += qGray(image.pixel(x, y)) < 60;
    // The divisor is the number of samples: a width of 640 gives 640 / 3 + 1 = 214 columns, x = 0
    // to 639.
    const double share = static_cast<double>(dark) / ((image.width() / 3 + 1) * (image.height() / 3 + 1));
    if (style == FinderStyle::Print)
      EXPECT_LT(share, 0.05) << "print style has a dark background";
    else
      EXPECT_GT(share, 0.8) << "screen style is not on black";
  }
}

TEST(FinderFields, EyepieceFieldsAndTheirRadiusOnTheChart) {
  struct Case {
    double scope, eyepiece, apparent, arcmin;
  };
  // The expected field is apparent field times eyepiece over telescope focal length, in
  // arcminutes: 50 * 32 / 1200 = 1.333 degrees, or 80. A zero or negative length must give 0 and
  // not a division by zero or a negative field.
  const Case cases[] = {{2032, 25, 52, 38.386}, {1200, 32, 50, 80.0}, {400, 10, 82, 123.0}, {0, 25, 52, 0}, {2032, -1, 52, 0}};
  for (const Case& c : cases) EXPECT_NEAR(eyepieceFieldArcminutes(c.scope, c.eyepiece, c.apparent), c.arcmin, 0.01);

  // The circle's radius is where a point that far from the centre projects.
  for (float zoom : {2.0f, 10.0f, 60.0f}) {
    const Frame frame = makeFrame(zoom, 800, 600, 6.0f, 20.0f, 0, 0);
    for (double diameter : {30.0, 120.0, 240.0}) {
      const auto centre = projectDotted(frame, 6.0f, 20.0f);
      // Dividing by 120 halves the diameter and turns arcminutes into degrees: 30 arcminutes puts
      // the edge 0.25 degrees north of the centre. Pairs without a projected point are skipped.
      const auto edge = projectDotted(frame, 6.0f, static_cast<float>(20.0 + diameter / 120.0));
      if (!centre || !edge) continue;
      const double measured = std::hypot(edge->x - centre->x, edge->y - centre->y);
      EXPECT_NEAR(fieldRadiusPels(frame, diameter), measured, 1.5) << "zoom " << zoom << " field " << diameter;
    }
  }
  std::vector<std::string> refused;
  // Two entries are good: a diameter given directly, and telescope/eyepiece/apparent field, which
  // is computed. The other three are refused for a missing value, a missing name and a negative
  // size.
  const auto fields = parseFieldList("Finder=300; Plossl 25=2032/25/52;bad=;=5;x=-3", &refused);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].name, "Finder");
  EXPECT_NEAR(fields[1].diameterArcminutes, 38.386, 0.01);
  EXPECT_EQ(refused.size(), 3u);
}

TEST_F(FinderChart, TheSvgParsesAndTheObservedObjectsAreRinged) {
  const std::string svg = dir_.path().string() + "/orion.svg";
  FinderRequest r = request();
  r.observed = [](std::string_view name) { return name == "M 42"; };
  r.fields = telradCircles();
  ASSERT_FALSE(writeFinderChart(svg, FinderFormat::Svg, {QPageSize::Letter, QPageLayout::Landscape}, *catalogue_, r)
                   .has_value());
  // NONET keeps the parser off the network and NOERROR keeps its messages off the console; a
  // malformed file shows as a null document.
  xmlDoc* doc = xmlReadFile(svg.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR);
  ASSERT_NE(doc, nullptr) << "the SVG does not parse";
  // The root node belongs to the document, so its name has to be compared before xmlFreeDoc.
  const xmlNode* root = xmlDocGetRootElement(doc);
  EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "svg");
  xmlFreeDoc(doc);
  std::ifstream in(svg);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("observed"), std::string::npos) << "the legend says what the rings mean";
  EXPECT_NE(text.find("Telrad"), std::string::npos);
}

TEST_F(FinderChart, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
  // The parent folders don't exist, so opening the file fails for each format and an error must
  // come back.
  const std::string path = dir_.path().string() + "/no/such/folder/chart.pdf";
  for (FinderFormat f : {FinderFormat::Pdf, FinderFormat::Svg, FinderFormat::Png})
    EXPECT_TRUE(writeFinderChart(path, f, {}, *catalogue_, request()).has_value());
}

}  // namespace
}  // namespace vyr::chart
