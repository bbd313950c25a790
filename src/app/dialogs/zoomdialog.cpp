/*
 * Keeps a spin button, a slider and value_, the field that Ok stores, in step. A change in either
 * control updates value_ and the last-seen records, then moves the other control, whose echo is
 * blocked or recognised by those records. onOk() hands value_ to the chart's view state and the
 * settings and wakes the plot worker. ZoomScale draws the ticks by asking the slider's own style
 * where the handle would stand.
 */
#include "app/dialogs/zoomdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "chart/viewstate.h"
#include "platform/messages.h"
#include "platform/workers.h"
#include "resources/resourceids.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

constexpr int kMinDegrees = 1;
constexpr int kMaxDegrees = 360;
constexpr int kDegreesPerPosition = 5;
constexpr int kLastPosition = 36;  // 180 degrees
constexpr int kShortTick = 6;
constexpr int kLongTick = 12;
constexpr int kLabelEvery = 6;

}  // namespace

// The cap comes first, then whole-number division rounds down: 3 gives 0, 47 gives 9, and 200 is
// cut to 180 and gives 36.
int zoomSliderPosition(int degrees) { return std::min(degrees, kLastPosition * kDegreesPerPosition) / kDegreesPerPosition; }

// Position 0 gives 1, as a field of 0 degrees is outside the range. This does not undo
// zoomSliderPosition(): 47 goes to position 9, which comes back as 45.
int zoomFromSliderPosition(int position) { return position == 0 ? kMinDegrees : position * kDegreesPerPosition; }

ZoomDialog::ZoomDialog(QWidget* owner) : ModelessDialog(res::IDD_ZOOM, "Zoom Parameter", owner) {
  const int stored = settings::programSettings().zoomDegrees;
  value_ = stored;
  lastSpinValue_ = stored;
  lastSliderPosition_ = zoomSliderPosition(stored);

  spin_ = new QSpinBox(this);
  spin_->setObjectName(QString::number(res::IDC_ZOOM_SPIN));
  auto* label = new QLabel(QStringLiteral("Horizontal Degrees"), this);
  label->setBuddy(spin_);
  auto* row = new QHBoxLayout;
  row->addWidget(spin_);
  row->addWidget(label);
  row->addStretch();
  body()->addLayout(row);

  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName(QString::number(res::IDC_ZOOM_SLIDER));
  slider_->setRange(0, kLastPosition);
  // A page step is six positions, 30 degrees, the distance between two labels of the scale.
  slider_->setPageStep(kLabelEvery);
  slider_->setTracking(false);  // only the final position of a drag
  // Set before the slider is connected, so onSliderChanged() does not run and round the stored
  // field to a multiple of five.
  slider_->setValue(lastSliderPosition_);
  slider_->setMinimumWidth(kLastPosition * 8);
  body()->addWidget(slider_);
  auto* scale = new ZoomScale(slider_, this);
  scale->setObjectName(QString::fromUtf8(res::kZoomScaleName));
  body()->addWidget(scale);

  // Connected before the range is set: the range moves the spin button from its initial 0 to
  // 1 and reports it, the first notice of 1, which is not the user's and is ignored. The zoom
  // shown next is the stored one and needs no handling (a field wider than the spin button
  // takes shows as 360, and Ok untouched still keeps it).
  connect(spin_, &QSpinBox::valueChanged, this, [this](int v) { onSpinChanged(v); });
  spin_->setRange(kMinDegrees, kMaxDegrees);
  {
    // A stored 400 is shown as 360; without the blocker that would be reported as a new value and
    // replace the 400 in value_.
    const QSignalBlocker shownAsStored(spin_);
    spin_->setValue(stored);
  }
  connect(slider_, &QSlider::valueChanged, this, [this](int p) { onSliderChanged(p); });

  connect(addButton("Ok", res::DID_OK), &QPushButton::clicked, this, [this] { onOk(); });
  connect(addButton("Cancel", res::DID_CANCEL), &QPushButton::clicked, this, [this] { reject(); });
}

void ZoomDialog::onSpinChanged(int spinValue) {
  // The constructor's setRange() uses up this one pass, so a 1 the user picks later is handled
  // like any other value.
  if (spinValue == kMinDegrees && !firstOneNoticed_) {
    firstOneNoticed_ = true;
    return;
  }
  // Stops the echo of onSliderChanged(), which records the new value here before it sets the spin
  // button.
  if (spinValue == lastSpinValue_) return;
  lastSpinValue_ = spinValue;
  value_ = spinValue;
  // The arm follows without reporting a move of its own, which would put the spin button at
  // the arm's coarser value.
  lastSliderPosition_ = zoomSliderPosition(spinValue);
  const QSignalBlocker quiet(slider_);
  slider_->setValue(lastSliderPosition_);
}

void ZoomDialog::onSliderChanged(int position) {
  if (position == lastSliderPosition_) return;
  lastSliderPosition_ = position;
  value_ = zoomFromSliderPosition(position);
  // Has to come before setValue(): position 9 records 45, and the spin button's report of 45 then
  // ends at the comparison in onSpinChanged().
  lastSpinValue_ = value_;
  spin_->setValue(value_);
}

void ZoomDialog::onOk() {
  // The view state holds the new zoom before the redraw is posted, so the plot worker cannot start
  // that chart with the old one.
  chart::viewState().zoomDegrees = static_cast<float>(value_);
  settings::writeZoom(value_);
  accept();
  workerQueues().plot.post(UM_REDRAW);
}

ZoomScale::ZoomScale(QSlider* slider, QWidget* parent) : QWidget(parent), slider_(slider) {}

QSize ZoomScale::sizeHint() const {
  return {slider_->sizeHint().width(), kLongTick + fontMetrics().height() + 2};
}

// The handle's centre travels the groove's width less one handle, starting half a handle in. With
// a groove of 300 from x 0 and a handle of 12, the span is 288 and position 18 lies at 6 + 144 =
// 150.
int ZoomScale::tickX(int position) const {
  QStyleOptionSlider option;
  option.initFrom(slider_);
  option.orientation = Qt::Horizontal;
  option.minimum = slider_->minimum();
  option.maximum = slider_->maximum();
  option.sliderPosition = position;
  option.sliderValue = position;
  const QStyle* style = slider_->style();
  const QRect groove = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider_);
  const QRect handle = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider_);
  const int span = groove.width() - handle.width();
  const int x = groove.left() + handle.width() / 2 +
                QStyle::sliderPositionFromValue(option.minimum, option.maximum, position, span);
  // Goes through global coordinates because slider and scale are separate widgets with their own
  // origins; the tick then stays under the handle wherever the layout puts them.
  return mapFromGlobal(slider_->mapToGlobal(QPoint(x, 0))).x();
}

void ZoomScale::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics metrics = fontMetrics();
  for (int p = 0; p <= kLastPosition; ++p) {
    const int x = tickX(p);
    // drawLine() includes its end point, hence the -1: a long tick covers y 0 to 11, which is 12
    // pels.
    painter.drawLine(x, 0, x, (p % 2 == 0 ? kLongTick : kShortTick) - 1);
    if (p % kLabelEvery == 0) {
      const QString text = QString::number(p * kDegreesPerPosition);
      const int advance = metrics.horizontalAdvance(text);
      // Centres the number on its tick, then keeps it inside the widget: in a width of 300, a
      // label 24 wide at x 294 moves from 282 to 276. The inner max() keeps the upper bound from
      // falling below 0, which std::clamp requires.
      const int left = std::clamp(x - advance / 2, 0, std::max(0, width() - advance));
      // drawText() takes the baseline, so the ascent is added to put the text's top just below the
      // long ticks.
      painter.drawText(left, kLongTick + metrics.ascent(), text);
    }
  }
}

}  // namespace vyr::app
