// Finder charts for the eyepiece and the page: the chart's view drawn as vector graphics onto
// a page (PDF, SVG) or a picture (PNG), with a title, a scale bar, the north and east
// directions, a magnitude legend, field-of-view circles and a mark on every object the log
// holds an observation of.
//
//   FinderRequest r;  r.inputs = chartInputs;  r.title = "M 42  Orion Nebula";
//   r.fields = {{"Telrad 4", 240.0}};
//   if (auto error = writeFinderChart("m42.pdf", FinderFormat::Pdf, {}, cat, r)) report(*error);
//
// The objects stand where the screen chart puts them: the object pass of the chart (the same
// frame, display filter and solar-system places) decides every position, and a chart pel
// (x, y) maps to the page by finderPagePoint. Texts are real text (a PDF reader finds them),
// lines and symbols are paths.
//
// Thread: the caller's (the GUI thread for the program's export, a tool's only thread). The
// catalogue's display links and chart positions are rewritten, as a drawing does: the caller
// holds the PLOT mutex in the program.
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QRectF>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/catalog.h"
#include "chart/chartdraw.h"
#include "ephem/charttime.h"

namespace vyr::chart {

enum class FinderStyle {
  Print,   // white paper, black stars scaled by magnitude, grey lines, names in black
  Screen,  // the screen chart's colours on black
};

enum class FinderFormat { Pdf, Svg, Png };

// A field-of-view circle: its name and its diameter on the sky in arcminutes.
struct FieldCircle {
  std::string name;
  double diameterArcminutes = 0.0;
};

// The Telrad's rings, 0.5, 2 and 4 degrees across.
std::vector<FieldCircle> telradCircles();

// The true field of an eyepiece in arcminutes: its apparent field (degrees) divided by the
// magnification (telescope focal length over eyepiece focal length). 0 for values that give
// no field (any of them zero, negative or not a number).
double eyepieceFieldArcminutes(double telescopeFocalMm, double eyepieceFocalMm,
                               double apparentFieldDegrees);

// One field entry as the profile's "Fields" key keeps it, "NAME=ARCMIN" or
// "NAME=TELESCOPE_MM/EYEPIECE_MM/APPARENT_DEGREES"; several are separated by ";". Entries
// that cannot be read are named in *refused (when given) and left out.
std::vector<FieldCircle> parseFieldList(std::string_view text, std::vector<std::string>* refused = nullptr);

struct FinderRequest {
  ChartInputs inputs;  // the view: frame (its size in chart pels), switches, filter, bodies
  FinderStyle style = FinderStyle::Print;
  std::string title;     // the centre object or place
  std::string subtitle;  // date, time and site
  std::vector<FieldCircle> fields;
  // True for an object the observing log holds an entry of (its DNAME1 without trailing
  // blanks); none: no marks.
  std::function<bool(std::string_view name)> observed;
};

// Where the parts of a finder page go, in page units.
struct FinderLayout {
  QRectF chart;     // the chart area, the frame's aspect
  double pelSize;   // page units per chart pel
  QRectF title;
  QRectF legend;    // scale bar, directions, magnitude legend, field names
};
FinderLayout finderLayout(const QRectF& page, const Frame& frame);
// The page point of chart pel (x, y) (origin lower left, as the display list gives it): the
// pel's centre.
QPointF finderPagePoint(const FinderLayout& layout, const Frame& frame, int x, int y);
// The radius in chart pels of a circle of that diameter on the sky about the chart centre.
double fieldRadiusPels(const Frame& frame, double diameterArcminutes);

// Draws the whole page into painter, inside page. Runs the chart's object pass first.
void drawFinderChart(QPainter& painter, const QRectF& page, Catalogue& cat, const FinderRequest& request);

// A title for a view: the named object nearest the centre (within a twentieth of the field),
// with its common name, or the centre's place.
std::string finderTitle(const Catalogue& cat, const Frame& frame);
// The instant (UT) and the site ("30\xc2\xb016'N 97\xc2\xb044'W") from the profile's
// latitude (north positive) and longitude (west positive) texts.
std::string finderSubtitle(const ephem::ChartTime& time, const std::string& latitudeText,
                           const std::string& longitudeText);

struct FinderPage {
  QPageSize::PageSizeId size = QPageSize::A4;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

// Writes the finder chart to path as a PDF (vector), an SVG or a PNG of the page (150 dots per
// inch). Returns the reason when it could not be written; nothing otherwise. A file that
// could not be written whole is removed, so a failed export leaves no half file.
std::optional<std::string> writeFinderChart(const std::string& path, FinderFormat format,
                                            const FinderPage& page, Catalogue& cat,
                                            const FinderRequest& request);

}  // namespace vyr::chart
