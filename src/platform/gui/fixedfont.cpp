/*
 * Finds a font for column-aligned lists by measuring candidates character by character and keeping
 * the first whose advances agree. The fixed-pitch flag merely orders the installed families, so a
 * wrongly flagged one is still measured, just later.
 */
#include "platform/gui/fixedfont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

namespace vyr::gui {

QString listCharacters() {
  QString text;
  for (char c = 0x20; c < 0x7f; ++c) text += QLatin1Char(c);
  return text;
}

bool sameAdvance(const QFont& font, const QString& text) {
  const QFontMetricsF metrics(font);
  if (text.isEmpty()) return true;
  const qreal first = metrics.horizontalAdvance(text.at(0));
  if (first <= 0) return false;
  for (const QChar c : text) {
    // The inFont test refuses a character the font lacks even when a fallback glyph happens to
    // have the right width. The tolerance absorbs rounding: 8.0004 against 8 passes, 8.002 does
    // not.
    if (!metrics.inFont(c) || qAbs(metrics.horizontalAdvance(c) - first) > 1e-3) return false;
  }
  return true;
}

namespace {

QFont chooseListFont() {
  const QString characters = listCharacters();
  const QFont desktop = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  QList<QFont> candidates{desktop};
  QFont generic(QStringLiteral("monospace"), desktop.pointSize());
  generic.setStyleHint(QFont::TypeWriter);
  candidates << generic;
  const QStringList families = QFontDatabase::families();
  QStringList fixedFirst;
  for (const QString& family : families)
    if (QFontDatabase::isFixedPitch(family)) fixedFirst << family;
  for (const QString& family : families)
    if (!QFontDatabase::isFixedPitch(family)) fixedFirst << family;
  for (const QString& family : fixedFirst) {
    QFont font(family, desktop.pointSize());
    font.setStyleStrategy(QFont::NoFontMerging);  // a glyph from another family would not count
    candidates << font;
  }
  for (const QFont& font : candidates)
    if (sameAdvance(font, characters)) return font;
  return desktop;
}

}  // namespace

QFont fixedListFont() {
  // The search may measure many fonts, so its result is kept; a later change of the desktop font
  // is not picked up.
  static const QFont font = chooseListFont();
  return font;
}

}  // namespace vyr::gui
