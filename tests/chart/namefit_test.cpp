// Names that fit: the order the labels are tried in, what a label is kept clear of, and that
// the option changes nothing but where the labels go.
#include "chart/namefit.h"

#include <gtest/gtest.h>

#include "chart/chartdraw.h"
#include "chart/charttexts.h"
#include "chartfixture.h"

namespace vyr::chart {
namespace {

using testing::blackImage;
using testing::PelSet;
using testing::pelsOf;
using testing::SmallCatalogue;

const LabelOutcome* find(const std::vector<LabelOutcome>& labels, std::string_view text) {
  for (const LabelOutcome& l : labels)
    if (l.text == text) return &l;
  return nullptr;
}

TEST(NameFit, OrderIsBodiesThenBrightObjectsThenConstellationsThenByMagnitude) {
  LabelOutcome sun{LabelKind::kSolarSystem, -27.0f};
  LabelOutcome pluto{LabelKind::kSolarSystem, 14.5f};
  LabelOutcome sirius{LabelKind::kStar, -1.46f};
  LabelOutcome fomalhaut{LabelKind::kStar, 1.16f};
  LabelOutcome hyades{LabelKind::kObject, 0.5f};  // a bright cluster, after the bright stars
  LabelOutcome orion{LabelKind::kConstellation, 0.0f};
  LabelOutcome third{LabelKind::kObject, 3.0f};
  LabelOutcome faint{LabelKind::kObject, 9.0f};
  LabelOutcome blank{LabelKind::kObject, 0.0f, false};  // a nebula without a magnitude
  // The bright limit: first magnitude at a field of 100 degrees, fourth at 10.
  EXPECT_FLOAT_EQ(brightLabelMagnitude(100.0f), 1.5f);
  EXPECT_FLOAT_EQ(brightLabelMagnitude(10.0f), 4.0f);
  const std::pair<float, std::vector<const LabelOutcome*>> cases[] = {
      {100.0f, {&sun, &pluto, &sirius, &fomalhaut, &hyades, &orion, &third, &faint, &blank}},
      {10.0f, {&sun, &pluto, &sirius, &fomalhaut, &hyades, &third, &orion, &faint, &blank}},
  };
  for (const auto& [zoom, order] : cases) {
    const float limit = brightLabelMagnitude(zoom);
    for (std::size_t i = 0; i < order.size(); ++i)
      for (std::size_t j = 0; j < order.size(); ++j)
        EXPECT_EQ(triedBefore(*order[i], *order[j], limit), i < j) << zoom << ": " << i << " " << j;
    EXPECT_FALSE(triedBefore(orion, orion, limit));
  }
}

TEST(NameFit, SurveyNumbersAreTold) {
  for (const char* t : {"HIP 27989", "HD 39801", "PGC 2557", "SAO 113271"}) EXPECT_TRUE(surveyDesignation(t)) << t;
  for (const char* t : {"Betelgeuse", "M 42", "NGC 1976", "Alp Ori", "HIPPO"}) EXPECT_FALSE(surveyDesignation(t)) << t;
}

TEST(NameFit, OverlappingLabelOfTheFainterObjectIsLeftOut) {
  QImage image = blackImage();
  Canvas canvas(image);
  LabelPlacer placer(canvas, {});
  placer.addSymbolLabel(LabelKind::kObject, 5.0f, true, 100, 200, "Faint star   ", CLR_WHITE);
  placer.addSymbolLabel(LabelKind::kObject, 1.0f, true, 110, 202, "Bright star", CLR_WHITE);
  placer.addSymbolLabel(LabelKind::kObject, 3.0f, true, 400, 200, "Apart", CLR_WHITE);
  placer.addSymbolLabel(LabelKind::kObject, 2.0f, true, 100, 300, "", CLR_WHITE);  // no label
  const std::vector<LabelOutcome> labels = placer.place();
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].text, "Bright star");
  EXPECT_TRUE(labels[0].placed);
  EXPECT_EQ(labels[1].text, "Apart");
  EXPECT_TRUE(labels[1].placed);
  EXPECT_EQ(labels[2].text, "Faint star");  // trailing blanks cut
  EXPECT_FALSE(labels[2].placed);
  EXPECT_TRUE(labels[2].box.intersects(labels[0].box));
  // Each kept its place: the text starts at (x + 5, y - 5) of its symbol.
  EXPECT_EQ(labels[0].x, 115);
  EXPECT_EQ(labels[0].y, 197);
  // Only the set labels were drawn, each within its box.
  const PelSet drawn = pelsOf(image);
  ASSERT_FALSE(drawn.empty());
  for (auto [x, y] : drawn) {
    const PelBox pel{x, y, x, y};
    EXPECT_TRUE(pel.intersects(labels[0].box) || pel.intersects(labels[1].box)) << x << "," << y;
  }
}

TEST(NameFit, FrameTextsAndTheImageEdge) {
  const Frame frame = makeFrame(100.0f, 640, 480, 5.5f, 0.0f, 0, 0, 2);
  QImage image = blackImage();
  Canvas canvas(image);
  const std::vector<PelBox> frameBoxes = frameTextBoxes(canvas, frame, "");
  ASSERT_EQ(frameBoxes.size(), 3u);
  // The time strip's band reaches the top row; the status line and mode text stand on row 3.
  EXPECT_EQ(frameBoxes[0].top, 479);
  EXPECT_LE(frameBoxes[0].bottom, 465);
  EXPECT_EQ(frameBoxes[0].right, 639);
  EXPECT_LE(frameBoxes[1].left, 2);
  EXPECT_LE(frameBoxes[1].bottom, 3);
  EXPECT_GE(frameBoxes[2].left, 560);
  LabelPlacer placer(canvas, frameBoxes);
  placer.addSymbolLabel(LabelKind::kObject, 1.0f, true, 25, 6, "Over the status line", CLR_WHITE);
  placer.addSymbolLabel(LabelKind::kObject, 1.0f, true, 560, 473, "Under the strip", CLR_WHITE);
  placer.addConstellationLabel(590, 1, "MODE", CLR_DARKRED);
  placer.addSymbolLabel(LabelKind::kObject, 1.0f, true, 700, 200, "Off the chart", CLR_WHITE);
  placer.addSymbolLabel(LabelKind::kObject, 2.0f, true, 625, 200, "Partly off", CLR_WHITE);
  const std::vector<LabelOutcome> labels = placer.place();
  EXPECT_FALSE(find(labels, "Over the status line")->placed);
  EXPECT_FALSE(find(labels, "Under the strip")->placed);
  EXPECT_FALSE(find(labels, "MODE")->placed);
  EXPECT_FALSE(find(labels, "Off the chart")->placed);
  // One that would cross the edge moves inside, its end at the last column.
  const LabelOutcome* partly = find(labels, "Partly off");
  ASSERT_TRUE(partly->placed);
  EXPECT_EQ(partly->box.right, 639);
  EXPECT_EQ(partly->y, 195);
}

TEST(NameFit, BodyLabelMovesAboutItsSymbolWhenItsPlaceIsTaken) {
  QImage image = blackImage();
  Canvas canvas(image);
  LabelPlacer placer(canvas, {});
  // Saturn and Neptune in conjunction: Neptune's own place is under Saturn's label.
  placer.addSymbolLabel(LabelKind::kSolarSystem, 0.8f, true, 331, 247, "Saturn", CLR_WHITE);
  placer.addSymbolLabel(LabelKind::kSolarSystem, 7.9f, true, 300, 240, "Neptune", CLR_WHITE);
  // A star's label does not move: where Neptune's would have stood, it is left out.
  placer.addSymbolLabel(LabelKind::kObject, 1.0f, true, 302, 241, "A star of the field", CLR_WHITE);
  const std::vector<LabelOutcome> labels = placer.place();
  const LabelOutcome* neptune = find(labels, "Neptune");
  ASSERT_TRUE(neptune->placed);
  EXPECT_TRUE(find(labels, "Saturn")->placed);
  EXPECT_FALSE(find(labels, "A star of the field")->placed);
  EXPECT_FALSE(neptune->box.intersects(find(labels, "Saturn")->box));
  // Left of the symbol, on the same line, clear of its disk.
  EXPECT_EQ(neptune->y, 235);
  EXPECT_EQ(neptune->box.right, 295);
}

// The option moves labels, nothing else: the chart with it is the chart without any names
// plus the labels that were set, each inside its box; without it no label is held back.
// A body below the horizon says so in its label, with names that fit and without; one above
// it keeps its name.
TEST(NameFit, ABodyBelowTheHorizonSaysSo) {
  testing::SmallCatalogue sc;
  sc.add("Moon", 6.0f, 0.0f, '*', "Moon", -10.0f);
  sc.add("Mars", 6.3f, 2.0f, '*', "Mars", 1.0f);
  for (const bool nameFit : {true, false}) {
    ChartInputs in;
    in.frame = makeFrame(30.0f, 640, 480, 6.0f, 0.0f, 0, 0, 1);
    in.display.set(settings::kNamesMaster, true);
    in.nameFit = nameFit;
    in.belowHorizon = [](const CatalogObject& o) { return objectName(o).substr(0, 4) == "Moon"; };
    QImage image = blackImage();
    const ChartResult r = drawChart(image, sc.cat, in);
    ASSERT_EQ(r.grownTexts->size(), 1u) << nameFit;
    EXPECT_EQ(r.grownTexts->front(), "Moon below horizon");
    if (nameFit) {
      const ChartResult copy = r;  // the labels' texts outlive the first result
      EXPECT_NE(find(copy.labels, "Moon below horizon"), nullptr);
      EXPECT_NE(find(copy.labels, "Mars"), nullptr);
    }
  }
}

TEST(NameFit, ChangesOnlyTheLabels) {
  SmallCatalogue sc;
  sc.add("Big", 6.0f, 0.0f, '0', "Big star");
  sc.add("Near", 6.02f, 0.1f, '3', "A fainter neighbour", 3.0f);
  sc.add("Moon", 6.5f, 5.0f, '*', "", -10.0f);
  sc.add("M 42", 5.6f, -5.4f, 'B', "Orion Nebula", 4.0f);
  sc.addLine(6.0f, 0.0f, 6.5f, 5.0f);
  sc.addLabel("ORI", 5.8f, 3.0f, 5.8f, 3.0f);
  const Frame frame = makeFrame(30.0f, 640, 480, 6.0f, 0.0f, 0, 0, 1);
  auto draw = [&](bool nameFit, bool names, ChartResult* result = nullptr) {
    ChartInputs in;
    in.frame = frame;
    in.display.set(settings::kNamesMaster, names);
    in.updateSolarSystem = [](CatalogObject& o) {
      SolarSystemStep step;
      if (objectName(o).starts_with("Moon")) step.moonPhaseIndex = 2;
      return step;
    };
    in.siderealSeconds = 6.0f * 3600.0f;
    in.latitudeDegrees = 30.0;
    in.nameFit = nameFit;
    QImage image = blackImage();
    const ChartResult r = drawChart(image, sc.cat, in);
    if (result) *result = r;
    return image;
  };
  ChartResult fitted;
  const QImage withFit = draw(true, true, &fitted);
  const QImage bare = draw(false, false);
  EXPECT_TRUE(find(fitted.labels, "Big star")->placed);
  EXPECT_FALSE(find(fitted.labels, "A fainter neighbour")->placed);
  EXPECT_EQ(find(fitted.labels, "Moon"), nullptr);  // no common name, and zoomed out
  EXPECT_TRUE(find(fitted.labels, "ORI")->placed);
  std::vector<PelBox> placed;
  for (const LabelOutcome& l : fitted.labels)
    if (l.placed) placed.push_back(l.box);
  for (int row = 0; row < 480; ++row)
    for (int x = 0; x < 640; ++x) {
      const int y = 479 - row;
      const QRgb a = withFit.pixel(x, row) | 0xff000000u, b = bare.pixel(x, row) | 0xff000000u;
      if (a == b) continue;
      bool inBox = false;
      for (const PelBox& box : placed) inBox = inBox || box.intersects({x, y, x, y});
      EXPECT_TRUE(inBox) << x << "," << y;
    }
  ChartResult asPlaced;
  draw(false, true, &asPlaced);
  EXPECT_TRUE(asPlaced.labels.empty());
}

}  // namespace
}  // namespace vyr::chart
