/*
 * Picks the first viewer program that exists, hands it the image path and reports a failed start
 * both in an error box and as the return code.
 */
#include "app/database/imageviewer.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>

#include "settings/settings.h"
#include "platform/messagebox.h"

namespace vyr::app {

QString findImageViewer(const std::string& programDirectory) {
  const QFileInfo beside(QString::fromStdString(programDirectory) + QString::fromLatin1(kViewerProgram));
  // An empty directory would make the lookup relative to the working directory, so it is passed
  // over. Any other must end in a separator, as the program's name is appended directly.
  if (!programDirectory.empty() && beside.isFile() && beside.isExecutable()) return beside.absoluteFilePath();
  const QString onPath = QStandardPaths::findExecutable(QString::fromLatin1(kViewerProgram));
  if (!onPath.isEmpty()) return onPath;
  return QStandardPaths::findExecutable(QString::fromLatin1(kDesktopOpener));
}

QString viewerArgument(const std::string& imagePath) {
  const QString path = QString::fromLocal8Bit(imagePath.data(), static_cast<qsizetype>(imagePath.size()));
  return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
}

int startImageViewer(const std::string& imagePath) {
  const QString viewer = findImageViewer(settings::programSettings().programDirectory);
  // ENOENT stands when no viewer is found, ENOEXEC when one was found but did not start.
  int code = ENOENT;
  if (!viewer.isEmpty()) code = QProcess::startDetached(viewer, {viewerArgument(imagePath)}) ? 0 : ENOEXEC;
  if (code != 0) errorBox("VyrView_Session - DosStartSession error");
  return code;
}

}  // namespace vyr::app
