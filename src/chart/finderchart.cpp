/*
 * Lays out and paints a one-page chart of a catalogue and writes it as PDF, SVG or PNG.
 * writeFinderChart sets up each format so that one drawing unit is one point, then hands the
 * printable rectangle to drawFinderChart. That runs the object pass first, because the drawn count
 * bounds the later walks over displayLink, then splits the page with finderLayout and paints from
 * back to front. Chart pels reach the page through finderPagePoint, and names compete for room in
 * one shared list of taken boxes, so the drawing order is also the order of priority. Title,
 * subtitle and field lists come from separate helpers that paint nothing.
 */
#include "chart/finderchart.h"

#include <QFile>
#include <QImage>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "chart/colours.h"
#include "db/codepage.h"
#include "chart/projection.h"
#include "chart/referencelines.h"
#include "chart/symbols.h"

namespace vyr::chart {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Pages are composed in points, so a PNG is painted through a scale of 150 / 72, about 2.08 pixels
// per point.
constexpr double kPngDotsPerInch = 150.0;
constexpr double kPointsPerInch = 72.0;

// One colour per role on the page. inkFor fills it by position, so a member added or moved here
// must be matched in both of its lists.
struct Ink {
  QColor paper, stars, lines, boundaries, grid, names, frame, fields, observed;
};

// Print gives black and greys on white; other styles take the screen's colours on black. The paper
// colour doubles as the ring that separates overlapping star dots.
Ink inkFor(FinderStyle style) {
  if (style == FinderStyle::Print)
    return {Qt::white, Qt::black, QColor(110, 110, 110), QColor(150, 150, 150), QColor(185, 185, 185),
            Qt::black, Qt::black, QColor(0, 0, 0), QColor(0, 0, 0)};
  return {Qt::black, Qt::white, QColor(CLR_DARKCYAN), QColor(CLR_DARKGREEN), QColor(CLR_DARKBLUE),
          Qt::white, Qt::white, QColor(CLR_YELLOW), QColor(CLR_GREEN)};
}

// The faintest magnitude among the drawn stars, so the smallest dot stays visible.
float faintestStar(const Catalogue& cat, std::int32_t drawn) {
  // Starting from 0 means a chart without stars, or with none fainter than magnitude 0, yields 0.
  // The cap of 16 on return stops a few very faint stars from inflating the dots of the rest.
  float faintest = 0.0f;
  for (std::int32_t n = 0; n < drawn; ++n) {
    // The drawn objects are reached through the displayLink of the first entries, not as those
    // entries themselves; the count must come from the pass that has just run.
    const CatalogObject& o = *cat.objects[n].displayLink;
    if (o.displayType >= '0' && o.displayType <= '9') faintest = std::max(faintest, o.magnitude);
  }
  return std::min(faintest, 16.0f);
}

// Star dot radius in page units: one step of the legend per magnitude.
double starRadius(float magnitude, float faintest, double unit) {
  // The faintest star gets one step, a radius of 0.67 units; one 8 or more magnitudes brighter
  // gets nine, 3.23 units. Stars beyond the cap of 16 fall to zero steps at magnitude 17 and keep
  // the base radius of 0.35.
  const double steps = std::clamp(static_cast<double>(faintest - magnitude) + 1.0, 0.0, 9.0);
  return unit * (0.35 + 0.32 * steps);
}

bool isStar(char type) { return type >= '0' && type <= '9'; }

// A deep-sky or solar-system figure about p, size s (page units).
void drawFigure(QPainter& p, char type, QPointF c, double s, const Ink& ink, FinderStyle style) {
  // A symbol colour of 0 counts as "none" and becomes white, since on a black page it would not
  // show.
  const QColor colour = style == FinderStyle::Print ? ink.stars : QColor(symbolColour(type) ? symbolColour(type) : CLR_WHITE);
  QPen pen(colour, s * 0.14);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (type) {
    // drawEllipse takes a centre and two radii, so this figure is 2s wide and s high.
    case 'G': p.drawEllipse(c, s, s * 0.5); break;
    case 'O': {
      QPen dashed = pen;
      dashed.setStyle(Qt::DashLine);
      p.setPen(dashed);
      p.drawEllipse(c, s, s);
      break;
    }
    case 'C':
      p.drawEllipse(c, s, s);
      p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() + s, c.y()));
      p.drawLine(QPointF(c.x(), c.y() - s), QPointF(c.x(), c.y() + s));
      break;
    case 'P':
      p.drawEllipse(c, s * 0.55, s * 0.55);
      for (int k = 0; k < 4; ++k) {
        // Quarter turns: the four strokes run from the inner ring at 0.55 s out to s, to the
        // right, below, left and above.
        const double a = k * kPi / 2;
        p.drawLine(QPointF(c.x() + std::cos(a) * s * 0.55, c.y() + std::sin(a) * s * 0.55),
                   QPointF(c.x() + std::cos(a) * s, c.y() + std::sin(a) * s));
      }
      break;
    case 'B': p.drawRect(QRectF(c.x() - s, c.y() - s, 2 * s, 2 * s)); break;
    case 'D': {
      QPen dotted = pen;
      dotted.setStyle(Qt::DotLine);
      p.setPen(dotted);
      p.drawRect(QRectF(c.x() - s, c.y() - s, 2 * s, 2 * s));
      break;
    }
    case 'A': {
      QPen dotted = pen;
      dotted.setStyle(Qt::DotLine);
      p.setPen(dotted);
      p.drawEllipse(c, s, s);
      break;
    }
    case 'Q': {
      QPolygonF diamond;
      diamond << QPointF(c.x(), c.y() - s * 0.7) << QPointF(c.x() + s * 0.7, c.y())
              << QPointF(c.x(), c.y() + s * 0.7) << QPointF(c.x() - s * 0.7, c.y());
      p.drawPolygon(diamond);
      break;
    }
    case '*':
      p.setBrush(colour);
      p.drawEllipse(c, s * 0.6, s * 0.6);
      // The brush goes back to none before the outer circle, which would otherwise be filled and
      // hide the gap around the disk.
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(c, s, s);
      break;
    default:  // X and anything unknown: a small cross
      p.drawLine(QPointF(c.x() - s * 0.5, c.y() - s * 0.5), QPointF(c.x() + s * 0.5, c.y() + s * 0.5));
      p.drawLine(QPointF(c.x() - s * 0.5, c.y() + s * 0.5), QPointF(c.x() + s * 0.5, c.y() - s * 0.5));
  }
}

// A polyline along the sphere, sampled by the caller; pieces whose ends are both on the chart
// are joined.
class SkyPath {
 public:
  // Both arguments are kept as references, so the layout and frame must outlive the path.
  SkyPath(const FinderLayout& layout, const Frame& frame) : layout_(layout), frame_(frame) {}
  void add(float raHours, float decDegrees) {
    const auto pel = projectDotted(frame_, raHours, decDegrees);
    if (!pel) {
      // A point that does not project ends the current piece; the next one that does starts a new
      // piece instead of being joined across the gap.
      open_ = false;
      return;
    }
    const QPointF q = finderPagePoint(layout_, frame_, pel->x, pel->y);
    // A jump across most of the chart is the line leaving one side and coming in at the other.
    if (open_ && std::hypot(q.x() - last_.x(), q.y() - last_.y()) < layout_.chart.width() / 3)
      path_.lineTo(q);
    else
      path_.moveTo(q);
    // Stored after a move as well as after a line, so the jump test compares neighbouring samples
    // and not the start of the piece.
    last_ = q;
    open_ = true;
  }
  // Call before each new curve. Otherwise the last point of one curve is joined to the first of
  // the next whenever they lie less than a third of the chart apart.
  void breakLine() { open_ = false; }
  const QPainterPath& path() const { return path_; }

 private:
  const FinderLayout& layout_;
  const Frame& frame_;
  QPainterPath path_;
  QPointF last_;
  bool open_ = false;
};

void drawGridLines(QPainter& p, const FinderLayout& layout, const Frame& frame, const Ink& ink) {
  SkyPath path(layout, frame);
  const float zoom = frame.zoomDegrees;
  // The spacing tightens as the field shrinks: at a zoom of 30 degrees, parallels stand 10 degrees
  // apart and meridians half an hour, which is 7.5 degrees.
  const float decStep = zoom > 60 ? 15.0f : zoom > 20 ? 10.0f : zoom > 8 ? 5.0f : zoom > 3 ? 1.0f : 0.5f;
  const float raStep = zoom > 60 ? 1.0f : zoom > 20 ? 0.5f : zoom > 8 ? 1.0f / 3 : zoom > 3 ? 1.0f / 12 : 1.0f / 30;
  // The sampling step is in degrees, 0.5 at a zoom of 100. The floor of 0.05 bounds the work on
  // small fields: 7200 points for a full parallel.
  const float sample = std::max(0.05f, zoom / 200.0f);
  // Starts one step from the south pole and stops short of the north one, where a parallel shrinks
  // to a point. These steps are exact in single precision, so the end test is too.
  for (float dec = -90.0f + decStep; dec < 90.0f; dec += decStep) {
    path.breakLine();
    // An hour is 15 degrees, hence the division. The small allowance admits the sample at 24 h,
    // which closes the circle, when summed rounding has carried it slightly past.
    for (float ra = 0.0f; ra <= 24.0f + 1e-3f; ra += sample / 15.0f) path.add(ra, dec);
  }
  // The allowance works the other way here: a sum ending just under 24 h would draw the 0 h
  // meridian twice.
  for (float ra = 0.0f; ra < 24.0f - 1e-4f; ra += raStep) {
    path.breakLine();
    for (float dec = -90.0f; dec <= 90.0f; dec += sample) path.add(ra, dec);
  }
  p.setPen(QPen(ink.grid, layout.pelSize * 0.5, Qt::SolidLine));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path.path());
}

void drawFigures(QPainter& p, const FinderLayout& layout, const Frame& frame, const Catalogue& cat,
                 const Ink& ink) {
  QPainterPath figures;
  // The counter is read once and capped at the array's capacity, so the loop's bound stays fixed
  // and within the array whatever the counter holds.
  const std::int32_t lines = std::min(cat.lineCount.load(), kLineCapacity);
  for (std::int32_t i = 0; cat.lines && i < lines; ++i) {
    const CatalogSegment& s = cat.lines[i];
    const auto a = projectDotted(frame, s.raHours1, s.decDegrees1);
    const auto b = projectDotted(frame, s.raHours2, s.decDegrees2);
    // A segment with one end that does not project is dropped whole; there is no cutting at the
    // limit of the projection.
    if (!a || !b) continue;
    figures.moveTo(finderPagePoint(layout, frame, a->x, a->y));
    figures.lineTo(finderPagePoint(layout, frame, b->x, b->y));
  }
  p.setPen(QPen(ink.lines, layout.pelSize * 0.9));
  // drawPath also fills with the current brush. The empty brush left by drawGridLines is what
  // keeps these paths as bare lines, so the grid has to be drawn first.
  p.drawPath(figures);

  SkyPath bounds(layout, frame);
  const std::int32_t segments = std::min(cat.boundaryCount.load(), kBoundaryCapacity);
  for (std::int32_t i = 0; cat.boundaries && i < segments; ++i) {
    const CatalogSegment& s = cat.boundaries[i];
    bounds.breakLine();
    // Nine points per boundary, evenly spaced in right ascension and declination, let an edge
    // along a parallel curve with the grid instead of cutting straight across. From 2 h to 4 h the
    // samples fall every 0.25 h.
    for (int k = 0; k <= 8; ++k) {
      const float t = k / 8.0f;
      bounds.add(s.raHours1 + (s.raHours2 - s.raHours1) * t, s.decDegrees1 + (s.decDegrees2 - s.decDegrees1) * t);
    }
  }
  p.setPen(QPen(ink.boundaries, layout.pelSize * 0.6, Qt::DashLine));
  p.drawPath(bounds.path());
}

struct PlacedText {
  QRectF box;
};

// Boxes that merely share an edge do not count as intersecting, so names may touch.
bool overlaps(const std::vector<QRectF>& taken, const QRectF& box) {
  return std::any_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(box); });
}

// A catalogue text (the tables' code page 437) as the page writes it.
QString tableText(std::string_view bytes) {
  const std::string utf8 = db::toUtf8(bytes);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Survey numbers without a common name crowd a printed chart out of its names: they are
// written only when the field is small enough for them to stand apart.
bool worthNaming(std::string_view label, float zoomDegrees) {
  // The blank that ends each prefix is part of the match, so a longer word starting with the same
  // letters is not caught. A label shorter than a prefix compares unequal.
  constexpr std::string_view kSurveys[] = {"HIP ", "HD ", "PGC ", "SAO ", "LBN ", "LDN ", "UGC ", "TYC "};
  for (std::string_view prefix : kSurveys)
    if (label.substr(0, prefix.size()) == prefix) return zoomDegrees <= 3.0f;
  return true;
}

std::string trimmed(std::string_view text) {
  // Trailing blanks go and leading ones stay; a text of blanks alone becomes empty.
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

// The fields' diameters and names as the legend shows them.
std::string fieldText(const FieldCircle& f) {
  char size[32];
  // From 60 arcminutes on the size is given in degrees, with three significant digits: 30 gives
  // 30' and 120 gives 2°. The two escaped bytes are the degree sign in UTF-8, which the callers
  // decode.
  if (f.diameterArcminutes >= 60.0)
    std::snprintf(size, sizeof size, "%.3g\xc2\xb0", f.diameterArcminutes / 60.0);
  else
    std::snprintf(size, sizeof size, "%.3g'", f.diameterArcminutes);
  return f.name + " " + size;
}

// A scale bar length in degrees near a fifth of the chart width.
double roundScaleDegrees(double chartDegrees) {
  // Must stay in ascending order, because the last step that fits wins. The limit is a quarter of
  // the chart: 10 degrees across allows 2.5 and gives a bar of 2. A chart narrower than 4
  // arcminutes still gets the 1 arcminute step.
  constexpr double kSteps[] = {1.0 / 60, 2.0 / 60, 5.0 / 60, 10.0 / 60, 0.25, 0.5, 1, 2, 5, 10, 20, 30, 45};
  double best = kSteps[0];
  for (double s : kSteps)
    if (s <= chartDegrees / 4.0) best = s;
  return best;
}

std::string angleText(double degrees) {
  char text[32];
  // Below a degree the text is in whole arcminutes, so 0.25 reads 15'. The scale steps all come
  // out whole in one unit or the other.
  if (degrees < 1.0)
    std::snprintf(text, sizeof text, "%.0f'", degrees * 60.0);
  else
    std::snprintf(text, sizeof text, "%.0f\xc2\xb0", degrees);
  return text;
}

}  // namespace

std::vector<FieldCircle> telradCircles() {
  // Diameters in arcminutes: half a degree, 2 and 4 degrees. The three share a name, and the size
  // that fieldText appends tells them apart.
  return {{"Telrad", 30.0}, {"Telrad", 120.0}, {"Telrad", 240.0}};
}

double eyepieceFieldArcminutes(double telescopeFocalMm, double eyepieceFocalMm, double apparentFieldDegrees) {
  // Written as negated comparisons so that NaN fails as well; the sum catches infinities. The 0
  // returned is what parseFieldList treats as a refusal.
  if (!(telescopeFocalMm > 0) || !(eyepieceFocalMm > 0) || !(apparentFieldDegrees > 0) ||
      !std::isfinite(telescopeFocalMm + eyepieceFocalMm + apparentFieldDegrees))
    return 0.0;
  // Apparent field divided by magnification, in arcminutes: 52 degrees with a 25 mm eyepiece on
  // 1000 mm gives 52 * 60 * 25 / 1000 = 78.
  return apparentFieldDegrees * 60.0 * eyepieceFocalMm / telescopeFocalMm;
}

// Reads entries of the form name=diameter or name=telescope/eyepiece/apparent field, separated by
// semicolons. Good entries keep their order; bad ones go to the refused list when the caller
// passes one and are otherwise dropped. Blank entries are skipped without being reported.
std::vector<FieldCircle> parseFieldList(std::string_view text, std::vector<std::string>* refused) {
  std::vector<FieldCircle> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string entry(text.substr(start, end - start));
    start = end + 1;
    while (!entry.empty() && entry.front() == ' ') entry.erase(entry.begin());
    while (!entry.empty() && entry.back() == ' ') entry.pop_back();
    if (entry.empty()) {
      if (end == text.size()) break;
      continue;
    }
    // The last equals sign divides the entry, so a name may contain one itself: "A=B=30" is a 30
    // arcminute field named "A=B". An entry with nothing before the sign is refused.
    const std::size_t eq = entry.rfind('=');
    double arcmin = 0.0;
    if (eq != std::string::npos && eq > 0) {
      const std::string value = entry.substr(eq + 1);
      double a = 0, b = 0, c = 0;
      // Catches trailing characters: "30x" converts two items instead of one and is refused, as is
      // a fourth part after three good numbers. A plain "30" fails the first pattern and matches
      // the second. Plain diameters may go up to 21600 arcminutes, a full circle.
      char tail = 0;
      if (std::sscanf(value.c_str(), "%lf/%lf/%lf%c", &a, &b, &c, &tail) == 3)
        arcmin = eyepieceFieldArcminutes(a, b, c);
      else if (std::sscanf(value.c_str(), "%lf%c", &a, &tail) == 1 && a > 0 && a <= 21600)
        arcmin = a;
    }
    if (arcmin > 0.0)
      out.push_back({entry.substr(0, eq), arcmin});
    else if (refused)
      refused->push_back(entry);
    if (end == text.size()) break;
  }
  return out;
}

// The title takes the top 7 percent and 12 percent is held back for the legend; the chart gets the
// largest uniform scale that fits between. On a page of 500 by 800, a frame of 1000 by 1000 pels
// has room of 500 by 648, so a pel is 0.5 units and the chart is 500 square.
FinderLayout finderLayout(const QRectF& page, const Frame& frame) {
  FinderLayout l;
  const double titleHeight = page.height() * 0.07;
  const double legendHeight = page.height() * 0.12;
  l.title = QRectF(page.left(), page.top(), page.width(), titleHeight);
  const QRectF room(page.left(), page.top() + titleHeight, page.width(),
                    page.height() - titleHeight - legendHeight);
  // A frame without size counts as one pel, which keeps the divisions below finite.
  const double w = std::max(1, frame.width), h = std::max(1, frame.height);
  l.pelSize = std::min(room.width() / w, room.height() / h);
  const QSizeF size(w * l.pelSize, h * l.pelSize);
  l.chart = QRectF(room.left() + (room.width() - size.width()) / 2, room.top(), size.width(), size.height());
  // Whatever the chart leaves over goes to the legend, so it can be taller than its reserve: 236
  // units in the example above instead of 96.
  l.legend = QRectF(page.left(), l.chart.bottom() + page.height() * 0.01, page.width(),
                    page.bottom() - l.chart.bottom() - page.height() * 0.01);
  return l;
}

// Chart rows count upwards and page units downwards, so y is mirrored; the half addresses the
// middle of a pel. With a height of 100, row 0 lies 99.5 pels below the top edge and row 99 half a
// pel.
QPointF finderPagePoint(const FinderLayout& layout, const Frame& frame, int x, int y) {
  return {layout.chart.left() + (x + 0.5) * layout.pelSize,
          layout.chart.top() + (frame.height - 1 - y + 0.5) * layout.pelSize};
}

// Radius in pels of a circle about the chart centre, by the stereographic rule 2 R tan(angle / 2).
// Callers multiply by pelSize for page units. A diameter of 120 arcminutes is a radius of 1
// degree, about 0.01745 times the scale.
double fieldRadiusPels(const Frame& frame, double diameterArcminutes) {
  const double radiusRadians = diameterArcminutes / 2.0 / 60.0 * kPi / 180.0;
  return 2.0 * frame.scale * std::tan(radiusRadians / 2.0);
}

// Paints everything inside the given rectangle and leaves the painter's state as it found it. Font
// sizes are derived from the page width but set in points, so the device must map one unit to one
// point, as writeFinderChart arranges.
void drawFinderChart(QPainter& p, const QRectF& page, Catalogue& cat, const FinderRequest& request) {
  const Frame& frame = request.inputs.frame;
  const std::int32_t drawn = objectPass(cat, request.inputs).drawnCount;
  const FinderLayout layout = finderLayout(page, frame);
  const Ink ink = inkFor(request.style);
  // The measure for symbols, rings and pen widths. The floor of 1/300 of the chart width takes
  // over once the frame is wider than 360 pels, and keeps marks legible on fine-grained frames.
  const double unit = std::max(layout.pelSize * 1.2, layout.chart.width() / 300.0);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.fillRect(page, ink.paper);

  // The title: centre object or place, then date and site.
  QFont titleFont("DejaVu Sans");
  titleFont.setPointSizeF(std::max(4.0, page.width() / 32.0));
  titleFont.setBold(true);
  p.setFont(titleFont);
  p.setPen(ink.names);
  // The title sits at the bottom of the upper 55 percent of its band and the subtitle hangs from
  // 58 percent down, so the two lines close up on a narrow gap.
  p.drawText(layout.title.adjusted(0, 0, 0, -layout.title.height() * 0.45), Qt::AlignLeft | Qt::AlignBottom,
             QString::fromStdString(request.title));
  QFont subFont("DejaVu Sans");
  subFont.setPointSizeF(std::max(3.0, page.width() / 55.0));
  p.setFont(subFont);
  p.drawText(layout.title.adjusted(0, layout.title.height() * 0.58, 0, 0), Qt::AlignLeft | Qt::AlignTop,
             QString::fromStdString(request.subtitle));

  // The chart: lines behind, objects, names, fields; clipped to its area.
  p.save();
  // Holds until the inner restore, so lines, symbols and circles that run over are cut at the
  // chart's edge.
  p.setClipRect(layout.chart);
  p.fillRect(layout.chart, ink.paper);
  drawGridLines(p, layout, frame, ink);
  drawFigures(p, layout, frame, cat, ink);

  const float faintest = faintestStar(cat, drawn);
  // Shared by object, orbit and constellation names in that order; whoever comes first keeps the
  // place.
  std::vector<QRectF> taken;
  QFont nameFont("DejaVu Sans");
  nameFont.setPointSizeF(std::max(2.5, page.width() / 95.0));
  // Measured against the painter's own device, since text widths depend on its resolution and the
  // overlap tests rely on them.
  const QFontMetricsF nameMetrics(nameFont, p.device());
  // Stars brightest first, so the names go to the brighter ones; figures after.
  std::vector<const CatalogObject*> order;
  order.reserve(static_cast<std::size_t>(drawn));
  for (std::int32_t n = 0; n < drawn; ++n) order.push_back(cat.objects[n].displayLink);
  // Type '*' goes first whatever its magnitude; the rest, stars and figures together, follow by
  // rising magnitude. The stable sort keeps equal ones in the pass's order, so the same input
  // gives the same page.
  std::stable_sort(order.begin(), order.end(), [](const CatalogObject* a, const CatalogObject* b) {
    const bool sa = a->displayType == '*', sb = b->displayType == '*';
    if (sa != sb) return sa;
    return a->magnitude < b->magnitude;
  });
  SymbolView view;
  view.zoomDegrees = frame.zoomDegrees;
  view.display = request.inputs.display;
  // To the right of the figure, else to its left, below or above it: the first place inside
  // the chart that no other name takes.
  auto placeName = [&](QPointF c, double r, const QString& text, const QColor& colour) {
    const double w = nameMetrics.horizontalAdvance(text), h = nameMetrics.height(), gap = r + unit * 0.6;
    const QRectF places[] = {QRectF(c.x() + gap, c.y() - h / 2, w, h), QRectF(c.x() - gap - w, c.y() - h / 2, w, h),
                             QRectF(c.x() - w / 2, c.y() + gap, w, h), QRectF(c.x() - w / 2, c.y() - gap - h, w, h)};
    for (const QRectF& box : places) {
      // When none of the four places is free the name is left out; the symbol itself is already
      // drawn.
      if (!layout.chart.contains(box) || overlaps(taken, box)) continue;
      taken.push_back(box);
      p.setFont(nameFont);
      p.setPen(colour);
      // Text is positioned by its baseline, hence the ascent added to the top of the box.
      p.drawText(QPointF(box.left(), box.top() + nameMetrics.ascent()), text);
      return;
    }
  };
  for (const CatalogObject* o : order) {
    const QPointF c = finderPagePoint(layout, frame, o->chartX, o->chartY);
    // Equals the size handed to drawFigure, so the observed ring and the name clear the figure;
    // stars replace it with their own radius.
    double r = unit * 2.2;
    if (isStar(o->displayType)) {
      r = starRadius(o->magnitude, faintest, unit);
      // A white ring keeps overlapping dots apart on paper.
      p.setPen(QPen(ink.paper, unit * 0.25));
      p.setBrush(request.style == FinderStyle::Print ? ink.stars : QColor(symbolColour(o->displayType)));
      p.drawEllipse(c, r, r);
    } else {
      drawFigure(p, o->displayType, c, unit * 2.2, ink, request.style);
    }
    const std::string name = trimmed(objectName(*o));
    // The callback is optional: without it there are no rings, and the legend leaves out its line
    // about them. It receives the name without trailing blanks.
    if (request.observed && request.observed(name)) {
      p.setPen(QPen(ink.observed, unit * 0.35));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(c, r + unit * 1.6, r + unit * 1.6);
    }
    const SymbolLabel label = symbolLabel(view, o->displayType, objectName(*o), objectCommonName(*o));
    if (label.text.empty() || !worthNaming(label.text, frame.zoomDegrees)) continue;
    const QString text = tableText(trimmed(label.text));
    placeName(c, r, text, request.style == FinderStyle::Print ? ink.names : QColor(label.colour ? label.colour : CLR_WHITE));
  }
  // The orbit table's comets and minor planets where the screen chart draws them, over the
  // objects: a comet's disk with its tail, a minor planet's disk, and the name as on the
  // screen (the solar-system names).
  const bool orbitNames = view.display.on(settings::kNamesMaster) && view.display.on(settings::kNamesSolarSystem);
  const QColor orbitInk = request.style == FinderStyle::Print ? ink.stars : QColor(CLR_CYAN);
  for (const DrawnOrbitMark& d : placeOrbitMarks(frame, request.inputs.displayFilter, request.inputs.orbitMarks)) {
    const QPointF c = finderPagePoint(layout, frame, d.pel.x, d.pel.y);
    const double r = unit * 0.9;
    p.setPen(QPen(orbitInk, unit * 0.3));
    p.setBrush(orbitInk);
    p.drawEllipse(c, r, r);
    // The tail is a fixed stroke to the upper right that tells a comet from a minor planet; it
    // does not show the real direction.
    if (d.mark.comet) p.drawLine(c, c + QPointF(unit * 3.0, -unit * 2.0));
    if (orbitNames) placeName(c, r, QString::fromStdString(d.mark.name), request.style == FinderStyle::Print ? ink.names : QColor(CLR_WHITE));
  }
  // Constellation names.
  QFont conFont = nameFont;
  conFont.setItalic(true);
  p.setFont(conFont);
  const QFontMetricsF conMetrics(conFont, p.device());
  p.setPen(request.style == FinderStyle::Print ? QColor(70, 70, 70) : QColor(CLR_PALEGRAY));
  const std::int32_t labels = std::min(cat.labelCount.load(), kLabelCapacity);
  for (std::int32_t i = 0; cat.labels && i < labels; ++i) {
    const ConstellationLabel& l = cat.labels[i];
    const auto pel = constellationLabelPel(frame, l.raHours, l.decDegrees, l.mirroredRaHours, l.mirroredDecDegrees);
    if (!pel) continue;
    const QString text = tableText(l.name).trimmed();
    const QPointF at = finderPagePoint(layout, frame, pel->x, pel->y);
    // The point is the left end of the baseline, so the box starts one ascent higher. A
    // constellation name has this one place and is dropped if it is taken or crosses the chart's
    // edge.
    const QRectF box(at.x(), at.y() - conMetrics.ascent(), conMetrics.horizontalAdvance(text), conMetrics.height());
    if (!layout.chart.contains(box) || overlaps(taken, box)) continue;
    taken.push_back(box);
    p.drawText(at, text);
  }

  // Field-of-view circles about the centre, each named at its top.
  const QPointF centre(layout.chart.left() + (frame.cx + 0.5) * layout.pelSize,
                       layout.chart.top() + (frame.height - 1 - frame.cy + 0.5) * layout.pelSize);
  p.setFont(nameFont);
  for (const FieldCircle& f : request.fields) {
    const double r = fieldRadiusPels(frame, f.diameterArcminutes) * layout.pelSize;
    // Skips circles too small to tell from a symbol and those far larger than the chart; the
    // negated test drops NaN too. The legend still lists a skipped field.
    if (!(r > unit) || r > layout.chart.width() * 2) continue;
    p.setPen(QPen(ink.fields, unit * 0.3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, r, r);
    const QString text = QString::fromStdString(fieldText(f));
    // The clip still applies, so a circle reaching above the chart loses this label, and the
    // legend line is then where it is named.
    p.drawText(QPointF(centre.x() - nameMetrics.horizontalAdvance(text) / 2, centre.y() - r - unit * 0.5), text);
  }
  // Ends the clip before the frame is drawn; otherwise the outer half of its stroke would be cut
  // away.
  p.restore();
  p.setPen(QPen(ink.frame, unit * 0.3));
  p.setBrush(Qt::NoBrush);
  p.drawRect(layout.chart);

  // The legend row: scale bar, directions, magnitudes.
  QFont legendFont("DejaVu Sans");
  legendFont.setPointSizeF(std::max(2.5, page.width() / 65.0));
  p.setFont(legendFont);
  const QFontMetricsF lm(legendFont, p.device());
  p.setPen(QPen(ink.names, unit * 0.3));
  const double pelsPerDegree = fieldRadiusPels(frame, 120.0);  // radius of 2 degrees across = 1 degree
  // Extends the scale at the centre over the whole width, which is near enough for choosing a bar.
  // The tiny minimum avoids a division by zero.
  const double chartDegrees = frame.width / std::max(1e-9, pelsPerDegree);
  const double scaleDegrees = roundScaleDegrees(chartDegrees);
  // A circle with a diameter of 120 arcminutes per degree has the wanted length as its radius: 5
  // degrees become 600. The bar therefore follows the projection outwards from the centre.
  const double barLength = fieldRadiusPels(frame, scaleDegrees * 120.0) * layout.pelSize;
  const double y0 = layout.legend.top() + lm.height() * 1.2;
  const double x0 = layout.legend.left();
  p.drawLine(QPointF(x0, y0), QPointF(x0 + barLength, y0));
  p.drawLine(QPointF(x0, y0 - unit), QPointF(x0, y0 + unit));
  p.drawLine(QPointF(x0 + barLength, y0 - unit), QPointF(x0 + barLength, y0 + unit));
  p.drawText(QPointF(x0, y0 - unit * 1.5), QString::fromStdString(angleText(scaleDegrees)));

  // North and east: up and left unless the chart is flipped.
  const double ax = x0 + std::max(barLength, lm.horizontalAdvance("000'")) + lm.height() * 3;
  const double len = lm.height() * 2;
  // Page units grow downwards, so -1 points up. East is left by default, as on the sky when north
  // is up.
  const double ny = frame.flipVertical ? 1 : -1;
  const double ex = frame.flipHorizontal ? 1 : -1;
  const QPointF origin(ax + len, y0 + len * 0.5);
  p.drawLine(origin, origin + QPointF(0, ny * len));
  p.drawLine(origin, origin + QPointF(ex * len, 0));
  // The letter stands beyond the tip of its line: pointing up it needs room for the descent,
  // pointing down for the ascent, because text hangs on its baseline.
  p.drawText(origin + QPointF(-lm.horizontalAdvance("N") / 2, ny * (len + (ny < 0 ? lm.descent() + 1 : lm.ascent()))), "N");
  // Pointing left, the letter ends at the tip; pointing right, the two widths cancel and it starts
  // there.
  p.drawText(origin + QPointF(ex * (len + lm.horizontalAdvance("E")) - (ex < 0 ? 0 : lm.horizontalAdvance("E")), lm.ascent() / 2), "E");

  // Magnitudes: the star dots of the legend, brightest to faintest.
  double mx = origin.x() + len * 2 + lm.height();
  // Begins at most 8 magnitudes above the faintest, where the dots stop growing, and no brighter
  // than -1. A faintest star of 12.3 gives dots from 4 to 13; one of 6.5 gives -1 to 7.
  const int first = static_cast<int>(std::floor(std::max(-1.0f, faintest - 8.0f)));
  for (int m = first; m <= static_cast<int>(std::ceil(faintest)); ++m) {
    const double r = starRadius(static_cast<float>(m), faintest, unit);
    p.setPen(QPen(ink.paper, unit * 0.25));
    p.setBrush(ink.stars);
    p.drawEllipse(QPointF(mx + r, y0), r, r);
    p.setPen(ink.names);
    p.drawText(QPointF(mx, y0 + r + lm.ascent() + unit), QString::number(m));
    // Advances by the wider of the dot and two digits, so neither dots nor numbers run together.
    mx += std::max(2 * r, lm.horizontalAdvance("00")) + unit * 3;
  }
  // The fields' names under the bar, and what the marks mean.
  QStringList legendLines;
  if (!request.fields.empty()) {
    QStringList names;
    for (const FieldCircle& f : request.fields) names << QString::fromStdString(fieldText(f));
    legendLines << "Fields: " + names.join(", ");
  }
  if (request.observed) legendLines << "Ringed: observed (in your log)";
  p.setPen(ink.names);
  double ly = y0 + lm.height() * 2.6;
  for (const QString& line : legendLines) {
    p.drawText(QPointF(x0, ly), line);
    ly += lm.height() * 1.1;
  }
  p.restore();
}

// Names the page after the object nearest the centre, or after the centre's coordinates if none is
// close enough. It reads the chart positions stored in the catalogue, so those must already belong
// to this frame.
std::string finderTitle(const Catalogue& cat, const Frame& frame) {
  const CatalogObject* best = nullptr;
  // Comes to a fortieth of the width, and named objects have another fortieth taken off their
  // distance below. At 800 pels an unnamed object must lie within 20 and a named one within 40; a
  // named one at 30 counts as 10 and beats an unnamed one at 15.
  double bestDistance = frame.width / 20.0 - frame.width / 40.0;
  const std::int32_t count = std::min(cat.objectCount.load(), cat.objectsAllocated.load());
  for (std::int32_t i = 0; cat.objects && i < count; ++i) {
    const CatalogObject& o = cat.objects[i];
    // Position 0,0 is read as "not placed on the chart".
    if (o.chartX == 0 && o.chartY == 0) continue;
    // Only an object a reader would look for: one with a common name, or a deep-sky or
    // solar-system object with a designation of its own.
    const bool named = !objectCommonName(o).empty();
    // The zoom of 1000 makes worthNaming reject each survey prefix, so the test depends on the
    // designation alone.
    if (!named && ((o.displayType >= '0' && o.displayType <= '9') || !worthNaming(objectName(o), 1000.0f))) continue;
    // A named object (one with a common name) is preferred to a nearer unnamed one.
    const double d = std::hypot(o.chartX - frame.cx, o.chartY - frame.cy) -
                     (objectCommonName(o).empty() ? 0.0 : frame.width / 40.0);
    if (d < bestDistance) {
      best = &o;
      bestDistance = d;
    }
  }
  if (best) {
    std::string title = trimmed(objectName(*best));
    const std::string common = trimmed(objectCommonName(*best));
    // The common name follows after two blanks, unless it repeats the designation.
    if (!common.empty() && common != title) title += "  " + common;
    return title;
  }
  char text[64];
  const double ra = frame.centreRaHours;
  const int h = static_cast<int>(ra);
  // Cut off, not rounded, so the minutes cannot reach 60: 5.999 h reads 05h 59m.
  const int m = static_cast<int>((ra - h) * 60.0);
  std::snprintf(text, sizeof text, "RA %02dh %02dm  Dec %+.1f\xc2\xb0", h, m, frame.centreDecDegrees);
  return text;
}

namespace {
// "+30:16:02" (north positive) as "30°16'N"; hemisphere letters for the two signs.
std::string siteAngle(const std::string& text, char positive, char negative) {
  int d = 0, m = 0;
  char sign = '+';
  // The sign and degrees are required, while missing minutes count as 0. A text without a sign,
  // such as "30:16", has its first digit read as the sign and is returned as it stands, less
  // trailing blanks.
  if (std::sscanf(text.c_str(), " %c%d:%d", &sign, &d, &m) < 2 || (sign != '+' && sign != '-')) return trimmed(text);
  char out[32];
  std::snprintf(out, sizeof out, "%d\xc2\xb0%02d'%c", std::abs(d), m, sign == '-' ? negative : positive);
  return out;
}
}  // namespace

std::string finderSubtitle(const ephem::ChartTime& time, const std::string& latitudeText,
                           const std::string& longitudeText) {
  char text[96];
  const int s = time.utSeconds;
  // Seconds are dropped: 45296 seconds read 12:34.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d UT", time.year, time.month, time.day, s / 3600,
                s / 60 % 60);
  // Positive longitudes are west here, so the plus sign maps to W and the minus sign to E.
  return std::string(text) + "    " + siteAngle(latitudeText, 'N', 'S') + " " + siteAngle(longitudeText, 'W', 'E');
}

// Returns nothing on success and a message for the user on failure. A failed write also removes
// the file at that path, so a broken page is not left behind.
std::optional<std::string> writeFinderChart(const std::string& path, FinderFormat format, const FinderPage& page,
                                            Catalogue& cat, const FinderRequest& request) {
  const QPageLayout pageLayout(QPageSize(page.size), page.orientation, QMarginsF(12, 12, 12, 12),
                               QPageLayout::Millimeter);
  const QString file = QString::fromStdString(path);
  const QRectF paperPoints = pageLayout.fullRectPoints();
  // The printable area inside the 12 mm margins, measured from the sheet's corner. SVG and PNG
  // draw on the whole sheet and use it as it is; the PDF case uses its size and moves the origin.
  const QRectF paintPoints = pageLayout.paintRectPoints();
  bool ok = false;
  switch (format) {
    case FinderFormat::Pdf: {
      QPdfWriter writer(file);
      writer.setPageLayout(pageLayout);
      // One device unit per point: the fonts' point sizes and the drawing's units agree
      // (PDF coordinates are decimal, so nothing is rounded to whole points).
      writer.setResolution(static_cast<int>(kPointsPerInch));
      writer.setTitle(QString::fromStdString(request.title));
      writer.setCreator("Vyrlume");
      QPainter painter;
      // Leaving the switch here keeps ok false, which leads to the common clean-up and message
      // below.
      if (!painter.begin(&writer)) break;
      // The paint device's origin is the printable area's corner.
      if (request.style == FinderStyle::Screen)
        painter.fillRect(QRectF(-paintPoints.left(), -paintPoints.top(), paperPoints.width(), paperPoints.height()),
                         Qt::black);
      drawFinderChart(painter, QRectF(QPointF(0, 0), paintPoints.size()), cat, request);
      // Ending the painter completes the document, so its result is the one that counts; the file
      // is not finished before this.
      ok = painter.end();
      break;
    }
    case FinderFormat::Svg: {
      QSvgGenerator svg;
      svg.setFileName(file);
      svg.setSize(paperPoints.size().toSize());
      // The size above is rounded to whole units; the view box keeps the sheet's coordinates in
      // points, which the drawing uses.
      svg.setViewBox(QRectF(QPointF(0, 0), paperPoints.size()));
      svg.setResolution(static_cast<int>(kPointsPerInch));
      svg.setTitle(QString::fromStdString(request.title));
      QPainter painter;
      if (!painter.begin(&svg)) break;
      painter.fillRect(QRectF(QPointF(0, 0), paperPoints.size()), request.style == FinderStyle::Print ? Qt::white : Qt::black);
      drawFinderChart(painter, paintPoints, cat, request);
      ok = painter.end();
      break;
    }
    case FinderFormat::Png: {
      const double scale = kPngDotsPerInch / kPointsPerInch;
      // A sheet of 595 by 842 points becomes 1240 by 1754 pixels.
      QImage image(static_cast<int>(std::lround(paperPoints.width() * scale)),
                   static_cast<int>(std::lround(paperPoints.height() * scale)), QImage::Format_RGB32);
      if (image.isNull()) return std::string("cannot make a picture of that size");
      // Painted at one unit per point (fonts sized by the device's 72 dots per inch), then
      // tagged with its real density.
      image.setDotsPerMeterX(static_cast<int>(std::lround(kPointsPerInch / 0.0254)));
      image.setDotsPerMeterY(static_cast<int>(std::lround(kPointsPerInch / 0.0254)));
      image.fill(request.style == FinderStyle::Print ? Qt::white : Qt::black);
      {
        // The inner block ends the painter before the image is retagged and saved.
        QPainter painter(&image);
        painter.scale(scale, scale);
        drawFinderChart(painter, paintPoints, cat, request);
      }
      // Changes the stored density and no pixels: 150 dots per inch are 5906 per metre, so the
      // picture prints at the sheet's real size.
      image.setDotsPerMeterX(static_cast<int>(std::lround(kPngDotsPerInch / 0.0254)));
      image.setDotsPerMeterY(static_cast<int>(std::lround(kPngDotsPerInch / 0.0254)));
      ok = image.save(file, "PNG");
      break;
    }
  }
  if (!ok) {
    QFile::remove(file);
    return "cannot write " + path;
  }
  // Writers that fail late (a full disk) can still leave nothing or a stub: check the result.
  QFile written(file);
  if (!written.exists() || written.size() == 0) {
    QFile::remove(file);
    return "cannot write " + path;
  }
  return std::nullopt;
}

}  // namespace vyr::chart
