// What the telescope tests of the whole program ask of the chart: whether an object is drawn
// at its centre and the status line shows the report; the event loop run until a condition
// holds; and the profile those tests run with.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <cmath>
#include <functional>
#include <string>

#include "support/eventwait.h"
#include "app/window/identify.h"
#include "chart/canvas.h"
#include "chart/catalog.h"
#include "chart/chartdraw.h"
#include "chart/chartsurface.h"
#include "chart/colours.h"
#include "coord/coordtext.h"
#include "platform/semaphores.h"
#include "settings/settings.h"

namespace vyr::app::testing {

// Lets the event loop run until done holds; false after the limit.
inline bool pumpUntil(const std::function<bool()>& done, int limitMs = 20000) {
  return support::waitFor(done, limitMs);
}

// A catalogue object by its common name.
inline const chart::CatalogObject* named(const char* commonName) {
  const chart::Catalogue& cat = chart::catalogue();
  for (std::int32_t i = 0; i < cat.Vdat_cnt.load(); ++i) {
    std::string name(chart::objectCommonName(cat.objects[i]));
    coord::trimBlanks(name);
    if (name == commonName) return &cat.objects[i];
  }
  return nullptr;
}

// Whether the last chart drew the object within two pels of its centre.
inline bool drawnAtCentre(const chart::CatalogObject* object, QSize size) {
  const chart::Catalogue& cat = chart::catalogue();
  MutexHold hold(semaphores().plot);
  for (const DrawnObject& d : identifyHooks().displayList()) {
    if (d.catalogueIndex < 0 || &cat.objects[d.catalogueIndex] != object) continue;  // < 0: an orbit body
    return std::abs(d.x - size.width() / 2) <= 2 && std::abs(d.y - size.height() / 2) <= 2;
  }
  return false;
}

// Whether the chart's status line shows the report, pel for pel (a symbol may cover a few).
inline bool statusLineShows(const std::string& report) {
  QImage chart;
  chart::chartSurface().withImage([&](const QImage* image) {
    if (image) chart = image->copy();
  });
  if (chart.isNull() || report.empty()) return false;
  QImage reference(chart.size(), QImage::Format_RGB32);
  reference.fill(Qt::black);
  {
    chart::Canvas canvas(reference);
    canvas.text(2, 3, report, chart::CLR_RED);
  }
  int textPels = 0;
  int shown = 0;
  for (int y = 0; y < chart.height(); ++y) {
    for (int x = 0; x < chart.width(); ++x) {
      if (reference.pixel(x, y) != (chart::CLR_RED | 0xff000000u)) continue;
      ++textPels;
      shown += chart.pixel(x, y) == reference.pixel(x, y) ? 1 : 0;
    }
  }
  return textPels > 100 && shown >= textPels * 9 / 10;
}

// The profile of the telescope tests: lines on, names off, so that the status line stands
// clear of the labels.
inline std::string telescopeTestProfile() {
  std::string display = "Display=hex:";
  for (int i = 0; i < 21; ++i) display += i == settings::kNamesMaster ? "0000" : "0100";
  return "[Vyrlume]\nSetup=N\nLat=+33:05:19\nLon=+097:47:28\nTZ=CST+06CDT\n"
         "Com=COM1\nZoom=hex:64000000\nObjects=hex:60ea0000\nMinMaxFrame=hex:00100000\nPalette=classic\n" +
         display + "\n";
}

}  // namespace vyr::app::testing
