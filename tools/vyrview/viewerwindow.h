// vyrview's window, "VYRVIEW - Scan Image Directory": the image named on the command line
// scaled to the window, and the other images of its folder one key press away (Right, Down
// or Page Down for the next, Left, Up or Page Up for the one before). A name that is missing
// or not an image is said so in the window.
//
// Thread: GUI only.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace vyrview {

inline constexpr const char* kTitle = "VYRVIEW - Scan Image Directory";

// The image files of the folder that holds `path` (the names the image readers know, by
// name, letter case aside), as full paths.
QStringList imagesBeside(const QString& path);

class ViewerWindow : public QWidget {
 public:
  // path: the file to show first; empty when none was named.
  explicit ViewerWindow(const QString& path, QWidget* parent = nullptr);

  const QString& path() const { return path_; }
  // What the window says instead of an image; empty while an image is shown.
  const QString& message() const { return message_; }
  bool showsImage() const { return !image_.isNull(); }

  // The next (+1) or previous (-1) image of the folder, wrapping at the ends.
  void step(int direction);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void load(const QString& path);

  QString path_;
  QImage image_;
  QString message_;
};

}  // namespace vyrview
