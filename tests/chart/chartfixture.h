// Helpers of the chart drawing tests: a GUI application for the fonts, black images, pel
// counts and a small catalogue built by hand.
#pragma once

#include <QImage>
#include <QRgb>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "chart/catalog.h"
#include "chart/catalogloader.h"
#include "chart/colours.h"

namespace vyr::chart::testing {

inline QImage blackImage(int w = 640, int h = 480) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

// Pel of chart coordinates (origin lower left).
inline QRgb chartPel(const QImage& image, int x, int y) {
  return image.pixel(x, image.height() - 1 - y) | 0xff000000u;
}

using PelSet = std::set<std::pair<int, int>>;

// All pels (chart coordinates) of a colour, or of any colour but black when colour is 0.
inline PelSet pelsOf(const QImage& image, QRgb colour = 0) {
  PelSet out;
  for (int row = 0; row < image.height(); ++row)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, row) | 0xff000000u;
      if (colour == 0 ? p != CLR_BLACK : p == colour) out.insert({x, image.height() - 1 - row});
    }
  return out;
}

struct Box {
  int minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
  bool empty() const { return maxX < minX; }
};
inline Box boxOf(const PelSet& pels) {
  Box b;
  for (auto [x, y] : pels) {
    b.minX = std::min(b.minX, x);
    b.maxX = std::max(b.maxX, x);
    b.minY = std::min(b.minY, y);
    b.maxY = std::max(b.maxY, y);
  }
  return b;
}
inline PelSet within(const PelSet& pels, int x0, int y0, int x1, int y1) {
  PelSet out;
  for (auto p : pels)
    if (p.first >= x0 && p.first <= x1 && p.second >= y0 && p.second <= y1) out.insert(p);
  return out;
}

// The bundled catalogue of data/, loaded as the program loads it.
inline CatalogLoadStatus loadBundledCatalogue(Catalogue& cat) {
  CatalogSources src;
  src.objectTablePath = std::string(VYR_SOURCE_DIR) + "/data/VyrData.dbf";
  src.indexFilePath = std::string(VYR_SOURCE_DIR) + "/data/vyrlume.ndx";
  src.objectEntries = 60000;
  return catalogLoaderThread(cat, src);
}

// A catalogue of its own with room for n objects.
struct SmallCatalogue {
  Catalogue cat;
  explicit SmallCatalogue(int n = 64) { allocateCatalogue(cat, n); }
  CatalogObject& add(const char* name, float raHours, float decDegrees, char type,
                     const char* common = "", float magnitude = 1.0f, const char* con = "Ori") {
    const std::int32_t i = cat.objectCount.load();
    CatalogObject& o = cat.objects[i];
    std::memset(&o, 0, sizeof o);
    o.recordNumber = i + 1;
    std::snprintf(o.name, sizeof o.name, "%-18s", name);
    std::snprintf(o.commonName, sizeof o.commonName, "%s", common);
    std::snprintf(o.constellation, sizeof o.constellation, "%s", con);
    o.raHours = raHours;
    o.decDegrees = decDegrees;
    o.magnitude = magnitude;
    o.displayType = type;
    cat.objectCount = i + 1;
    return o;
  }
  void addLine(float ra1, float dec1, float ra2, float dec2) {
    const std::int32_t i = cat.lineCount.load();
    cat.lines[i] = CatalogSegment{{'L', 0, 0, 0}, ra1, dec1, ra2, dec2};
    cat.lineCount = i + 1;
  }
  void addBoundary(float ra1, float dec1, float ra2, float dec2) {
    const std::int32_t i = cat.boundaryCount.load();
    cat.boundaries[i] = CatalogSegment{{'B', 0, 0, 0}, ra1, dec1, ra2, dec2};
    cat.boundaryCount = i + 1;
  }
  void addLabel(const char* name, float ra, float dec, float mra, float mdec) {
    const std::int32_t i = cat.labelCount.load();
    ConstellationLabel& l = cat.labels[i];
    std::memset(&l, 0, sizeof l);
    std::snprintf(l.name, sizeof l.name, "%s", name);
    l.raHours = ra;
    l.decDegrees = dec;
    l.mirroredRaHours = mra;
    l.mirroredDecDegrees = mdec;
    cat.labelCount = i + 1;
  }
};

}  // namespace vyr::chart::testing
