#include "db/codepage.h"

#include <array>
#include <cstdio>

#include "db/xbase/dbf.h"
#include "db/xbase/mdx.h"

namespace vyr::db {

namespace {

// The characters of the codes 0x80-0xFF in code page 437 (codes below 0x80 are ASCII).
constexpr std::array<char32_t, 128> kHigh437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

// Code page 1252: 0x80-0x9F below (0 where it has no character), then Latin-1 from 0xA0.
constexpr std::array<char32_t, 32> kHigh1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

// The character of a code of 0x80 or above; 0 where the code page has none.
char32_t highCharacter(unsigned char b, CodePage page) {
  switch (page) {
    case CodePage::Cp437: return kHigh437[b - 0x80];
    case CodePage::Cp1252: return b < 0xA0 ? kHigh1252[b - 0x80] : b;
    case CodePage::Unknown: break;
  }
  return 0;
}

void putUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The next character of UTF-8 text at `at`, which moves past it; false at bytes that are not
// UTF-8 (overlong forms and surrogates included).
bool nextUtf8(std::string_view s, size_t& at, char32_t& c) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = byte(at);
  int more;
  char32_t least;
  if (b < 0x80) {
    c = b;
    ++at;
    return true;
  } else if ((b & 0xE0) == 0xC0) {
    c = b & 0x1F, more = 1, least = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    c = b & 0x0F, more = 2, least = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    c = b & 0x07, more = 3, least = 0x10000;
  } else {
    return false;
  }
  if (at + static_cast<size_t>(more) >= s.size()) return false;
  for (int i = 1; i <= more; ++i) {
    const unsigned char n = byte(at + static_cast<size_t>(i));
    if ((n & 0xC0) != 0x80) return false;
    c = (c << 6) | (n & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  at += static_cast<size_t>(more) + 1;
  return true;
}

}  // namespace

CodePage codePageOf(std::uint8_t languageDriver) {
  // The dBASE language drivers of code page 437 (U.S., and the OEM drivers of western Europe
  // that share it), and those of the Windows ANSI page.
  switch (languageDriver) {
    case 0x00: case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F:
    case 0x11: case 0x15: case 0x18: case 0x19: case 0x1B:
      return CodePage::Cp437;
    case 0x03: case 0x57: case 0x58: case 0x59:
      return CodePage::Cp1252;
    default:
      return CodePage::Unknown;
  }
}

CodePage codePageOf(const xbase::Table& table) { return codePageOf(table.languageDriver()); }

const char* codePageName(CodePage page) {
  switch (page) {
    case CodePage::Cp437: return "code page 437";
    case CodePage::Cp1252: return "code page 1252";
    case CodePage::Unknown: break;
  }
  return "an unknown code page";
}

std::string toUtf8(std::string_view bytes, CodePage page) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    const char32_t c = b < 0x80 ? b : highCharacter(b, page);
    putUtf8(out, c == 0 && b != 0 ? 0xFFFD : c);
  }
  return out;
}

bool fromUtf8(std::string_view utf8, std::string& out, std::string& bad, CodePage page) {
  out.clear();
  for (size_t at = 0; at < utf8.size();) {
    char32_t c;
    if (!nextUtf8(utf8, at, c)) {
      bad = "bytes that are not UTF-8";
      return false;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    unsigned code = 0x80;
    while (code <= 0xFF && highCharacter(static_cast<unsigned char>(code), page) != c) ++code;
    if (code > 0xFF) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
      bad = buf;
      return false;
    }
    out += static_cast<char>(code);
  }
  return true;
}

}  // namespace vyr::db
