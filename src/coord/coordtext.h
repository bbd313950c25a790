// Right ascension and declination as fixed-width texts: "HH:MM:SS.T" (10 characters) and
// "+DD:MM:SS" (9 characters), the conversions between them and single-precision angles, and
// the two small text helpers the database and telescope code share with them.
//
//   char ra[kRaTextSize];  formatRa(12.5f, ra);        // "12:30:00.0"
//   float dec = parseDec("-00:30:00");                  // -0.5
//
// Thread: any; no state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vyr::coord {

inline constexpr std::size_t kRaTextChars = 10;
inline constexpr std::size_t kRaTextSize = kRaTextChars + 1;
inline constexpr std::size_t kDecTextChars = 9;
inline constexpr std::size_t kDecTextSize = kDecTextChars + 1;

// Writes width characters into out (which holds width + 1 bytes): text right-aligned, "0"
// to its left, then a NUL. A text longer than width keeps its last width characters.
void zeroPad(std::string_view text, std::size_t width, char* out);
std::string zeroPad(std::string_view text, std::size_t width);

// Removes trailing blanks in place (every blank from the end back to the first other
// character is replaced by NUL).
void trimBlanks(char* text);
void trimBlanks(std::string& text);

// Right ascension in hours from an RA text: hours from columns 0-1, minutes from 3-4, and
// seconds with tenths from the three characters at columns 6, 7 and 9 read together.
// Missing columns (a short text) read as blanks.
float parseRa(std::string_view text);
// Declination in degrees from a Dec text: the sign of column 0 applies to degrees (columns
// 0-2), minutes (4-5) and seconds (7-8) alike. The text is not changed.
float parseDec(std::string_view text);

// RA text of hours, seconds rounded half-up to tenths, into an 11-byte buffer. Values outside
// 0 <= hours < 100 (and NaN) are held to that range so the text always fits.
void formatRa(float hours, char* out);
std::string formatRa(float hours);
// Dec text of degrees, seconds shown as whole seconds after rounding to tenths, into a
// 10-byte buffer. Values are held within -100 < degrees < 100 (NaN gives 0).
void formatDec(float degrees, char* out);
std::string formatDec(float degrees);

}  // namespace vyr::coord
