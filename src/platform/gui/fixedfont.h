// A font in which every character of a column-aligned list has the same advance, whatever
// fonts the machine has. Qt's fixed-pitch flag cannot be trusted for it: fontconfig marks
// some monospaced families (Noto Sans Mono) without "mono" spacing, and Qt then says they are
// proportional; a family that claims to be fixed may still lack a glyph and fall back.
//
// Thread: GUI only (needs the QGuiApplication).
#pragma once

#include <QFont>
#include <QString>

namespace vyr::gui {

// The characters whose advances a list font must share: printable ASCII, which is all the
// tables' fixed-width fields hold.
QString listCharacters();

// True when every character of text has the same advance in font (in fractional pixels).
bool sameAdvance(const QFont& font, const QString& text);

// The first candidate that passes sameAdvance over listCharacters(): the desktop's fixed
// font, the generic "monospace" family, then every family the font database lists as fixed
// and every other installed family. When none passes, the desktop's fixed font. Chosen once
// per process.
QFont fixedListFont();

}  // namespace vyr::gui
