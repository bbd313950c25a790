/*
 * Shows one image scaled to the window, or a message in its place, and steps through the image's
 * folder by key. load() sets path_, image_ and message_ together and asks for a repaint, which
 * paintEvent() draws from them. step() lists the folder afresh on each key press, so files added
 * or removed meanwhile are taken into account, and passes its choice to load().
 */
#include "viewerwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace vyrview {

QStringList imagesBeside(const QString& path) {
  const QFileInfo file(path);
  QStringList patterns;
  // Name filters ignore letter case by default, so *.png also finds PHOTO.PNG.
  for (const QByteArray& format : QImageReader::supportedImageFormats())
    patterns << QStringLiteral("*.") + QString::fromLatin1(format);
  const QDir dir = file.absoluteDir();
  QStringList images;
  for (const QString& name : dir.entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase))
    images << dir.absoluteFilePath(name);
  return images;
}

ViewerWindow::ViewerWindow(const QString& path, QWidget* parent) : QWidget(parent) {
  setWindowTitle(QString::fromLatin1(kTitle));
  resize(640, 480);
  load(path);
}

void ViewerWindow::load(const QString& path) {
  path_ = path;
  // Cleared first, so that a failed load shows its message and not the previous image.
  image_ = QImage();
  if (path.isEmpty()) {
    message_ = QStringLiteral("No image was named.");
  } else if (!QFileInfo(path).isFile()) {
    message_ = QStringLiteral("%1: there is no such file.").arg(path);
  } else {
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken sideways appears upright.
    reader.setAutoTransform(true);
    image_ = reader.read();
    // The two-argument arg() fills both places in one pass, so a "%2" inside the file name is left
    // as it is.
    message_ = image_.isNull() ? QStringLiteral("%1: not an image that can be shown (%2).").arg(path, reader.errorString())
                               : QString();
  }
  update();
}

void ViewerWindow::step(int direction) {
  // With no path, the current directory is listed.
  const QStringList images = imagesBeside(path_.isEmpty() ? QStringLiteral("./") : path_);
  if (images.isEmpty()) return;
  const QString current = QFileInfo(path_).absoluteFilePath();
  // Where the current name stands among them (also when it is missing or no image).
  const auto at = std::lower_bound(images.begin(), images.end(), current,
                                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  const qsizetype n = images.size();
  qsizetype index = at - images.begin();
  const bool onCurrent = index < n && images[index] == current;
  if (direction > 0) {
    // If the current file is not listed, index already points at the one after it. With a, c, d
    // and current b, index is 1: next shows c, previous shows a.
    index = onCurrent ? index + 1 : index;
  } else {
    index = index - 1;
  }
  // % keeps the sign in C++, so n is added: for three images, -1 becomes 2 and 3 becomes 0.
  load(images[((index % n) + n) % n]);
}

void ViewerWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  painter.setPen(Qt::white);
  if (image_.isNull()) {
    painter.drawText(rect().adjusted(10, 10, -10, -10), Qt::AlignCenter | Qt::TextWordWrap, message_);
    return;
  }
  // A 1000 by 500 image in a 640 by 480 window becomes 640 by 320, with black bars of 80 above and
  // below. Small images are enlarged too.
  const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image_);
  painter.drawText(rect().adjusted(6, 0, -6, -4), Qt::AlignLeft | Qt::AlignBottom, QFileInfo(path_).fileName());
}

void ViewerWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown: step(+1); break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp: step(-1); break;
    case Qt::Key_Escape: close(); break;
    // Returns before accept(), so the base class decides what becomes of other keys.
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

}  // namespace vyrview
