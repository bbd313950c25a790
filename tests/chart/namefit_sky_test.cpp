// Names that fit on the bundled catalogue, at zoom 100 and 10: on Orion and on every
// solar-system body of an instant, no two labels overlap, none covers the time strip, the
// status line or the mode text, the body in the middle is labelled, no label is left out
// for a fainter object's, and the chart differs from one without any names only inside the
// labels that were set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chart/catalogloader.h"
#include "chart/chartdraw.h"
#include "chart/charttexts.h"
#include "chart/solarsystemobject.h"
#include "chart/viewstate.h"
#include "chartfixture.h"
#include "ephem/charttime.h"

namespace vyr::chart {
namespace {

using testing::blackImage;
using testing::boxOf;
using testing::pelsOf;
using testing::within;

constexpr ephem::ChartTime kTime{2026, 12, 21, 3 * 3600};
constexpr int kWidth = 640;
constexpr int kHeight = 480;

class NameFitSky : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cat_ = new Catalogue;
    status_ = testing::loadBundledCatalogue(*cat_);
    // The bodies carry their names as common names, so they are labelled at every zoom, as
    // the catalogue builder writes them; a table without them gets them here.
    for (std::int32_t i = 0; i < cat_->Vdat_cnt.load(); ++i) {
      CatalogObject& o = cat_->objects[i];
      if (o.displayType != '*' || o.commonName[0] != '\0') continue;
      std::string name(objectName(o));
      name.erase(name.find_last_not_of(' ') + 1);
      std::snprintf(o.commonName, sizeof o.commonName, "%s", name.c_str());
    }
  }
  static void TearDownTestSuite() { delete cat_; }

  ChartInputs inputs(float zoom, float ra, float dec, bool nameFit, bool names) {
    ChartInputs in;
    in.frame = makeFrame(zoom, kWidth, kHeight, ra, dec, 0, 0, kModeManual);
    in.display.set(settings::kNamesMaster, names);
    in.siderealSeconds = 8.0f * 3600.0f;
    in.latitudeDegrees = 30.27;
    in.nameFit = nameFit;
    in.palette = PaletteKind::kClassic;  // the frame texts are told by their red
    in.updateSolarSystem = [this](CatalogObject& o) {
      return updateSolarSystemObject(o, context_, kTime, site_);
    };
    return in;
  }

  static Catalogue* cat_;
  static CatalogLoadStatus status_;
  ephem::EphemerisContext context_;
  const ephem::SiteConstants site_ = ephem::makeSiteConstants(30.27, 97.73);
};

Catalogue* NameFitSky::cat_ = nullptr;
CatalogLoadStatus NameFitSky::status_ = CatalogLoadStatus::Loaded;

// Whether the label p, set, may keep out the label q: p is tried no later than q (a body's
// first, then a star's or object's brighter than the field's bright limit, then a
// constellation's, then the others by magnitude). A label left out must overlap a frame text
// or a label set that may keep it out, or have no place inside the chart; it may overlap
// fainter ones as well, which were set because it was not.
bool outranks(const LabelOutcome& p, const LabelOutcome& q, float brightLimit) {
  return !triedBefore(q, p, brightLimit);
}

// The checks on one chart; returns the labels.
std::vector<LabelOutcome> checkChart(Catalogue& cat, const ChartInputs& fitted, const ChartInputs& bare,
                                     const std::string& where) {
  SCOPED_TRACE(where);
  QImage image = blackImage(kWidth, kHeight);
  const ChartResult r = drawChart(image, cat, fitted);
  QImage plain = blackImage(kWidth, kHeight);
  drawChart(plain, cat, bare);

  // The frame's texts as drawn on a chart of nothing else: the status line and the mode
  // text in the bottom rows, and the time strip (rows H - 15 up, with its texts' descenders
  // below).
  testing::SmallCatalogue empty;
  ChartInputs frameOnly;
  frameOnly.frame = fitted.frame;
  frameOnly.display.value.fill(0);
  QImage frame = blackImage(kWidth, kHeight);
  drawChart(frame, empty.cat, frameOnly);
  const testing::Box status = boxOf(within(pelsOf(frame, CLR_RED), 0, 0, kWidth / 2, 16));
  const testing::Box mode = boxOf(within(pelsOf(frame, CLR_RED), kWidth / 2, 0, kWidth - 1, 16));
  const PelBox frameTexts[] = {{status.minX, status.minY, status.maxX, status.maxY},
                               {mode.minX, mode.minY, mode.maxX, mode.maxY},
                               {0, kHeight - 18, kWidth - 1, kHeight - 1}};

  std::vector<const LabelOutcome*> placed;
  for (const LabelOutcome& l : r.labels)
    if (l.placed) placed.push_back(&l);
  EXPECT_GT(placed.size(), 5u);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    for (const PelBox& f : frameTexts) EXPECT_FALSE(placed[i]->box.intersects(f)) << placed[i]->text;
    for (std::size_t j = i + 1; j < placed.size(); ++j)
      EXPECT_FALSE(placed[i]->box.intersects(placed[j]->box)) << placed[i]->text << " / " << placed[j]->text;
  }
  // What the labels keep clear of: the frame texts' boxes (a little larger than their ink).
  QImage scratch = blackImage(kWidth, kHeight);
  Canvas canvas(scratch);
  const std::vector<PelBox> keepClear = frameTextBoxes(canvas, fitted.frame, fitted.telescopeReport);
  for (const PelBox& f : frameTexts) {
    bool covered = false;
    for (const PelBox& k : keepClear) covered = covered || (k.left <= f.left && k.right >= f.right &&
                                                            k.bottom <= f.bottom && k.top >= f.top);
    EXPECT_TRUE(covered);
  }
  const PelBox chart{0, 0, kWidth - 1, kHeight - 1};
  for (const LabelOutcome* p : placed)
    EXPECT_TRUE(p->box.left >= 0 && p->box.bottom >= 0 && p->box.right < kWidth && p->box.top < kHeight)
        << p->text << " crosses the chart's edge";
  const float limit = brightLabelMagnitude(fitted.frame.zoomDegrees);
  for (const LabelOutcome& q : r.labels) {
    if (q.placed || !q.box.intersects(chart)) continue;
    // Near an edge it may have been moved inside first; either place may be taken.
    const bool crossing = q.box.left < 0 || q.box.bottom < 0 || q.box.right >= kWidth || q.box.top >= kHeight;
    bool keptOut = crossing;
    for (const PelBox& f : keepClear) keptOut = keptOut || q.box.intersects(f);
    for (const LabelOutcome* p : placed) keptOut = keptOut || (p->box.intersects(q.box) && outranks(*p, q, limit));
    EXPECT_TRUE(keptOut) << q.text << " left out for a fainter label";
  }
  // Everything else is the chart without names, pel for pel.
  int outside = 0;
  for (int row = 0; row < kHeight; ++row)
    for (int x = 0; x < kWidth; ++x) {
      if ((image.pixel(x, row) | 0xff000000u) == (plain.pixel(x, row) | 0xff000000u)) continue;
      const PelBox pel{x, kHeight - 1 - row, x, kHeight - 1 - row};
      bool inLabel = false;
      for (const LabelOutcome* p : placed) inLabel = inLabel || p->box.intersects(pel);
      if (!inLabel) ++outside;
    }
  EXPECT_EQ(outside, 0);
  return r.labels;
}

TEST_F(NameFitSky, OrionAtZoom100And10) {
  ASSERT_EQ(status_, CatalogLoadStatus::Loaded);
  for (float zoom : {100.0f, 10.0f}) {
    const auto labels = checkChart(*cat_, inputs(zoom, 5.6f, 0.0f, true, true),
                                   inputs(zoom, 5.6f, 0.0f, false, false), "Orion, zoom " + std::to_string(zoom));
    int left = 0;
    for (const LabelOutcome& l : labels) left += l.placed ? 0 : 1;
    EXPECT_GT(left, 0) << "nothing piled up to leave out";
  }
}

// The brightest stars are named in their fields before the constellation names, asterisms
// and survey numbers, at a wide field and a narrow one.
TEST_F(NameFitSky, FirstMagnitudeStarsAreNamedInTheirFields) {
  ASSERT_EQ(status_, CatalogLoadStatus::Loaded);
  struct Field {
    const char* star;
    float ra, dec;  // the chart's centre
  };
  const std::pair<float, std::vector<Field>> cases[] = {
      {100.0f,
       {{"Fomalhaut", 22.3f, -12.0f},  // in Aquarius, beside Piscis Austrinus
        {"Procyon", 7.6f, 6.0f},       // Canis Minor
        {"Aldebaran", 4.5f, 16.0f},    // beside the Hyades
        {"Betelgeuse", 5.6f, 0.0f},
        {"Rigel", 5.6f, 0.0f}}},
      {10.0f,
       {{"Fomalhaut", 22.8f, -28.0f},
        {"Procyon", 7.5f, 6.0f},
        {"Aldebaran", 4.5f, 16.0f},
        {"Betelgeuse", 5.8f, 6.0f},
        {"Rigel", 5.3f, -7.0f}}},
  };
  for (const auto& [zoom, fields] : cases)
    for (const Field& f : fields) {
      const std::string where = std::string(f.star) + ", zoom " + std::to_string(zoom);
      const auto labels = checkChart(*cat_, inputs(zoom, f.ra, f.dec, true, true),
                                     inputs(zoom, f.ra, f.dec, false, false), where);
      bool named = false;
      for (const LabelOutcome& l : labels) {
        named = named || (l.text == f.star && l.placed);
        if (l.placed && zoom > kDesignationLabelZoomDegrees) {
          EXPECT_FALSE(surveyDesignation(l.text)) << where;
        }
      }
      EXPECT_TRUE(named) << where;
    }
}

TEST_F(NameFitSky, EveryBodyIsLabelled) {
  ASSERT_EQ(status_, CatalogLoadStatus::Loaded);
  // The bodies' places at the instant, from one object pass.
  objectPass(*cat_, inputs(100.0f, 0.0f, 0.0f, false, false));
  struct Body {
    std::string name;
    float ra, dec;
  };
  std::vector<Body> bodies;
  for (std::int32_t i = 0; i < cat_->Vdat_cnt.load(); ++i) {
    const CatalogObject& o = cat_->objects[i];
    if (o.displayType != '*' || std::strncmp(o.name, "Earth", 5) == 0) continue;
    bodies.push_back({std::string(objectCommonName(o)), o.raHours, o.decDegrees});
  }
  ASSERT_GE(bodies.size(), 11u);
  for (float zoom : {100.0f, 10.0f}) {
    for (const Body& b : bodies) {
      const std::string where = b.name + ", zoom " + std::to_string(zoom);
      const auto labels = checkChart(*cat_, inputs(zoom, b.ra, b.dec, true, true),
                                     inputs(zoom, b.ra, b.dec, false, false), where);
      bool labelled = false;
      for (const LabelOutcome& l : labels)
        labelled = labelled || (l.kind == LabelKind::kSolarSystem && l.text == b.name && l.placed);
      EXPECT_TRUE(labelled) << where;
    }
  }
}

}  // namespace
}  // namespace vyr::chart
