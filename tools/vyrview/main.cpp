// vyrview IMAGE: shows the image and lets the arrow keys or Page Up / Page Down step through
// the other images of its folder.
//
// The one argument is a file name, whatever it looks like: it is taken before the window
// system sees the command line, so a name such as "-style" or "-platform" is a name too.
#include <QApplication>
#include <QString>

#include "viewerwindow.h"

int main(int argc, char** argv) {
  const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  vyrview::ViewerWindow window(path);
  window.show();
  return QApplication::exec();
}
