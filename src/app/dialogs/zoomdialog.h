// The "Zoom Parameter" dialog (IDD_ZOOM): the chart's horizontal field in whole degrees, on a spin
// button (IDC_ZOOM_SPIN, 1 to 360) and a slider (IDC_ZOOM_SLIDER, positions 0 to 36, five
// degrees a position, with a scale of 0 to 180 beneath it). The two follow each other: a new spin value puts the slider
// at min(value, 180) / 5, a slider position p puts the spin at 5p (1 for 0). Ok makes the
// field the chart's zoom, saves it under "Zoom" and asks for a chart.
//
// The value Ok takes, the last spin value handled and the last slider position start from the
// stored zoom, so Ok with nothing touched keeps the zoom as it is.
//
// Thread: GUI only.
#pragma once

#include <QWidget>

#include "app/dialogs/modelessdialog.h"

class QSlider;
class QSpinBox;

namespace vyr::app {

// The slider position that shows a field of so many degrees, and the field a position gives.
int zoomSliderPosition(int degrees);
int zoomFromSliderPosition(int position);

class ZoomDialog : public ModelessDialog {
 public:
  explicit ZoomDialog(QWidget* owner);

  // The field Ok would store.
  int value() const { return value_; }

 private:
  void onSpinChanged(int spinValue);
  void onSliderChanged(int position);
  void onOk();

  QSpinBox* spin_;
  QSlider* slider_;
  int value_;
  int lastSpinValue_;
  int lastSliderPosition_;
  bool firstOneNoticed_ = false;
};

// The scale under the zoom slider: a 6-pel tick at every position, 12 pels at every second
// one, and the degrees (position x 5) under every sixth.
class ZoomScale : public QWidget {
 public:
  explicit ZoomScale(QSlider* slider, QWidget* parent);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // The x of a position's tick in this widget, under the slider's handle at that position.
  int tickX(int position) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSlider* slider_;
};

}  // namespace vyr::app
