/*
 * Joins image folder paths and copies a picture into the image folder under a short plain name.
 * copyIntoImages checks the source and makes the folder, strips the name down to plain characters,
 * and then tries stems until one is unused. A failure returns nothing and puts the reason in
 * `why`, which a success leaves untouched.
 */
#include "app/database/imagecopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cctype>

namespace vyr::app {

std::string imagePathOf(const std::string& imageDirectory, const std::string& name) {
  // An empty directory gives the bare name, a path relative to the working directory.
  if (imageDirectory.empty() || imageDirectory.back() == '/') return imageDirectory + name;
  return imageDirectory + "/" + name;
}

std::optional<std::string> copyIntoImages(const std::string& source, const std::string& imageDirectory,
                                          std::size_t chars, std::string& why) {
  const QFileInfo from(QString::fromStdString(source));
  if (!from.isFile() || !from.isReadable()) {
    why = "\"" + source + "\" is not a file that can be read";
    return std::nullopt;
  }
  const QDir images(QString::fromStdString(imageDirectory));
  if (!images.exists() && !QDir().mkpath(images.absolutePath())) {
    why = "the image folder \"" + imageDirectory + "\" cannot be made";
    return std::nullopt;
  }
  const std::string fileName = from.fileName().toStdString();
  // Already there under a name that fits: nothing to copy.
  if (from.absoluteDir() == QDir(images.absolutePath()) && fileName.size() <= chars) return fileName;

  // The name's letters, digits, "-" and "_" (the table keeps 8-bit text, the viewer any path).
  std::string base, ext = from.suffix().toStdString();
  // Other characters are dropped, not replaced: "M 42.b.png" has the base "M 42.b" and becomes
  // "M42b.png". A file named ".png" has no base and gets "image".
  for (const QChar c : from.completeBaseName()) {
    if (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')))
      base += static_cast<char>(c.unicode());
  }
  std::string cleanExt;
  for (const char c : ext) {
    if (std::isalnum(static_cast<unsigned char>(c))) cleanExt += c;
  }
  const std::string dotExt = cleanExt.empty() ? "" : "." + cleanExt;
  if (base.empty()) base = "image";
  // Three characters are kept for the stem, the least that holds a letter and "~1".
  if (dotExt.size() + 3 > chars) {
    why = "the extension of \"" + fileName + "\" leaves no room for a name in " + std::to_string(chars) + " characters";
    return std::nullopt;
  }
  const std::size_t room = chars - dotExt.size();
  for (int n = 0; n < 1000; ++n) {
    std::string stem = base;
    if (n > 0) {
      const std::string mark = "~" + std::to_string(n);
      // With 12 characters and ".png" the room is 8: "~10" leaves five for the base, so
      // "orion-nebula.png" becomes "orion~10.png". A mark that fills the room would leave nothing
      // of the base, so the search ends.
      if (mark.size() >= room) break;
      stem = base.substr(0, std::min(base.size(), room - mark.size())) + mark;
    } else {
      stem = base.substr(0, std::min(base.size(), room));
    }
    const std::string name = stem + dotExt;
    const QString target = images.absoluteFilePath(QString::fromStdString(name));
    if (QFileInfo::exists(target)) continue;  // never over another image
    // QFile::copy does not overwrite, so a file that appears after the test above makes the copy
    // fail instead of being lost.
    if (!QFile::copy(from.absoluteFilePath(), target)) {
      why = "\"" + fileName + "\" could not be copied into \"" + imageDirectory + "\"";
      return std::nullopt;
    }
    return name;
  }
  why = "every name for \"" + fileName + "\" in the image folder is taken";
  return std::nullopt;
}

}  // namespace vyr::app
