/*
 * Turns the texts of an object or log record into a list of FieldProblems, empty when they may be
 * stored. Small checkers each look at one text and return nothing or a reason; the list builders
 * put the field's label before the reason and its layout position beside it. Records already in a
 * table are first copied into the same structures as typed ones, so both pass through the same
 * rules. Dates have their own path: typed forms are reduced to six digits, and the readers widen
 * these again through the same hundred-year window.
 */
#include "db/fieldchecks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "coord/coordtext.h"

namespace vyr::db {

// The position in this array is the field number that objectField() yields and FieldProblem
// carries, so a label must move together with its field in the layout.
const std::array<const char*, kObjectFieldCount> kObjectFieldLabels = {
    "Name",       "Other name",       "Common name", "Display type",    "Type",
    "Constellation", "Right ascension", "Declination", "Magnitude",    "Second magnitude",
    "Atlas page", "Second atlas page", "Data",        "Description",
};
const std::array<const char*, kLogFieldCount> kLogFieldLabels = {
    "Object",      "Date",        "Time",           "Seeing",         "Size",
    "Power",       "Telescope",   "Note line 1",    "Note line 2",    "Note line 3",
    "Image",       "Messier number", "Herschel key 1", "Herschel key 2", "Herschel key 3",
};

namespace {

// Being constexpr, these positions are looked up by name at compile time and follow the layout
// when it changes.
constexpr std::size_t kDNAME1 = objectField("DNAME1"), kDDSPLY = objectField("DDSPLY"), kDCON = objectField("DCON"),
                      kDRA = objectField("DRA"), kDDEC = objectField("DDEC"), kDMAG1 = objectField("DMAG1"),
                      kDMAG2 = objectField("DMAG2");
constexpr std::size_t kOBINDX = logField("OBINDX"), kOBDATE = logField("OBDATE"), kOBTIME = logField("OBTIME");

// The 88 constellations' abbreviations, as the catalogue writes them.
constexpr const char* kConstellations[] = {
    "And", "Ant", "Aps", "Aql", "Aqr", "Ara", "Ari", "Aur", "Boo", "CMa", "CMi", "CVn", "Cae", "Cam", "Cap",
    "Car", "Cas", "Cen", "Cep", "Cet", "Cha", "Cir", "Cnc", "Col", "Com", "CrA", "CrB", "Crt", "Cru", "Crv",
    "Cyg", "Del", "Dor", "Dra", "Equ", "Eri", "For", "Gem", "Gru", "Her", "Hor", "Hya", "Hyi", "Ind", "LMi",
    "Lac", "Leo", "Lep", "Lib", "Lup", "Lyn", "Lyr", "Men", "Mic", "Mon", "Mus", "Nor", "Oct", "Oph", "Ori",
    "Pav", "Peg", "Per", "Phe", "Pic", "PsA", "Psc", "Pup", "Pyx", "Ret", "Scl", "Sco", "Sct", "Ser", "Sex",
    "Sge", "Sgr", "Tau", "Tel", "TrA", "Tri", "Tuc", "UMa", "UMi", "Vel", "Vir", "Vol", "Vul",
};

// Returns a view into the caller's text, not a copy, so the result must not outlive that text.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
std::string_view bothTrimmed(std::string_view s) {
  s = trimmed(s);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// A range that runs past the end counts as no match. The checkers below rely on this: they ask for
// digits first and test the length before they index a separator.
bool digits(std::string_view s, std::size_t at, std::size_t n) {
  if (at + n > s.size()) return false;
  return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(at), s.begin() + static_cast<std::ptrdiff_t>(at + n),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}
// Checks nothing itself: the same range must already have passed digits(). With at most four
// digits asked for here, the sum cannot overflow.
int number(std::string_view s, std::size_t at, std::size_t n) {
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// "HH:MM", "HH:MM:SS" or "HH:MM:SS.T", minutes and seconds below 60: the forms parseRa reads.
std::optional<std::string> raProblem(std::string_view text) {
  // Only trailing blanks are dropped, so a leading blank fails the form, as does a blank text: a
  // right ascension is required, unlike a magnitude.
  const std::string_view t = trimmed(text);
  // The length picks the form: 5 for "05:35", 8 for "05:35:17", 10 for "05:35:17.3". "05:35:17."
  // with 9 characters and "05:35:17.35" with 11 are refused.
  const bool form = digits(t, 0, 2) && t.size() >= 5 && t[2] == ':' && digits(t, 3, 2) &&
                    (t.size() == 5 || (t.size() >= 8 && t[5] == ':' && digits(t, 6, 2) &&
                                       (t.size() == 8 || (t.size() == 10 && t[8] == '.' && digits(t, 9, 1)))));
  if (!form) return quoted(t) + " is not a right ascension; type it as HH:MM:SS.T, such as 05:35:17.3";
  if (number(t, 3, 2) >= 60 || (t.size() >= 8 && number(t, 6, 2) >= 60))
    return quoted(t) + ": minutes and seconds go from 00 to 59";
  // Parsed only once the form is known to be good. Exactly 24:00:00.0 is let through.
  if (coord::parseRa(t) > 24.0f) return quoted(t) + " lies outside 00:00:00.0 to 24:00:00.0";
  return std::nullopt;
}

// A sign, then "DD:MM" or "DD:MM:SS": the forms parseDec reads.
std::optional<std::string> decProblem(std::string_view text) {
  const std::string_view t = trimmed(text);
  // The sign is required because the degrees are looked for from the second character: "05:23:28"
  // is refused, "-05:23" (6) and "-05:23:28" (9) pass.
  const bool form = !t.empty() && (t[0] == '+' || t[0] == '-') && digits(t, 1, 2) && t.size() >= 6 && t[3] == ':' &&
                    digits(t, 4, 2) && (t.size() == 6 || (t.size() == 9 && t[6] == ':' && digits(t, 7, 2)));
  if (!form) return quoted(t) + " is not a declination; type it as +DD:MM:SS or -DD:MM:SS, such as -05:23:28";
  if (number(t, 4, 2) >= 60 || (t.size() == 9 && number(t, 7, 2) >= 60))
    return quoted(t) + ": minutes and seconds go from 00 to 59";
  const float dec = coord::parseDec(t);
  // Minutes and seconds count towards the limit, so "+90:00:00" passes while "+90:00:01" does not.
  if (dec > 90.0f || dec < -90.0f) return quoted(t) + " lies outside -90:00:00 to +90:00:00";
  return std::nullopt;
}

std::optional<std::string> magnitudeProblem(std::string_view text) {
  const std::string_view t = bothTrimmed(text);
  if (t.empty()) return std::nullopt;
  // Skips one leading sign, then counts digits in n. A stray character or second point sets n back
  // to 0, so "4.5x", "1e5" and a lone "." all end in the same refusal, while "-.5" passes with n =
  // 1.
  std::size_t at = t[0] == '-' || t[0] == '+' ? 1 : 0;
  std::size_t n = 0;
  bool point = false;
  for (; at < t.size(); ++at) {
    if (std::isdigit(static_cast<unsigned char>(t[at]))) {
      ++n;
    } else if (t[at] == '.' && !point) {
      point = true;
    } else {
      n = 0;
      break;
    }
  }
  if (n == 0) return quoted(t) + " is not a magnitude; type a number such as 4.5, or leave it blank";
  // The scan above has left only a sign, digits and a point, so strtod cannot meet "inf", "nan" or
  // hexadecimal. The copy gives it the terminating zero a view lacks.
  const double m = std::strtod(std::string(t).c_str(), nullptr);
  if (m < kLowestMagnitude || m > kHighestMagnitude) return quoted(t) + " is not a magnitude between -30 and 30";
  return std::nullopt;
}

// With computedBody set, "*" is allowed but not demanded; an ordinary type passes too.
std::optional<std::string> displayTypeProblem(std::string_view text, bool computedBody) {
  const std::string_view t = bothTrimmed(text);
  if (t.size() == 1 && t[0] == kComputedBodyType) {
    if (computedBody) return std::nullopt;
    return "\"*\" is the type of the Sun, the Moon and the planets, whose places the program computes; "
           "choose another type for this object";
  }
  // Blank text fails the length test, so a type is required, and letters must be capitals: "a" is
  // refused.
  if (t.size() == 1 && std::strchr(kDisplayTypes, t[0]) != nullptr) return std::nullopt;
  return quoted(t) + " is not a display type; type a star's magnitude class 0 to 9, or A, B, C, D, G, O, P, Q or X";
}

std::optional<std::string> constellationProblem(std::string_view text) {
  const std::string_view t = bothTrimmed(text);
  if (t.empty()) return std::nullopt;
  for (const char* c : kConstellations) {
    if (t == c) return std::nullopt;
  }
  // Reached only when no spelling matched exactly, so a hit here differs in case alone: "ori" is
  // answered with "is written Ori". The length test comes first because strncasecmp reads three
  // characters from a view that may be shorter.
  for (const char* c : kConstellations) {
    if (t.size() == 3 && strncasecmp(t.data(), c, 3) == 0) return quoted(t) + " is written " + c;
  }
  return quoted(t) + " is not the abbreviation of a constellation (such as Ori or UMa)";
}

// "HH:MM", then a blank and the zone's name if any.
std::optional<std::string> timeProblem(std::string_view text) {
  const std::string_view t = bothTrimmed(text);
  if (t.empty()) return std::nullopt;
  // Whatever follows the blank is taken unchecked as the zone; "21:30CET" is refused for want of
  // the blank.
  const bool form = digits(t, 0, 2) && t.size() >= 5 && t[2] == ':' && digits(t, 3, 2) &&
                    (t.size() == 5 || t[5] == ' ');
  if (!form) return quoted(t) + " is not a time; type it as HH:MM and the zone, such as 21:30 CET";
  if (number(t, 0, 2) > 23 || number(t, 3, 2) > 59) return quoted(t) + " is not a time of the day (00:00 to 23:59)";
  return std::nullopt;
}

bool realDate(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be checked before it indexes kDays below.
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // February gets its extra day here: 2024 gives 28 + 1, so the 29th passes; in 2023 it does not.
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

void add(std::vector<FieldProblem>& out, std::size_t field, const char* label, const std::optional<std::string>& p) {
  if (p) out.push_back({field, std::string(label) + ": " + *p});
}

}  // namespace

// Expects 0 to 99. The split is at 1950 % 100 = 50: 50 gives 1950, 49 gives 2049 and 0 gives 2000.
int windowYear(int twoDigits) { return twoDigits >= kFirstWindowYear % 100 ? 1900 + twoDigits : 2000 + twoDigits; }

// On success `why` is left as it was; on failure `obdate` is, so a caller's earlier date survives
// a refused one.
bool obdateOf(std::string_view typed, std::string& obdate, std::string& why) {
  const std::string_view t = bothTrimmed(typed);
  if (t.empty()) {
    // A blank date is stored as six blanks, the full width of a written date, and counts as
    // success.
    obdate.assign(6, ' ');
    return true;
  }
  int year = 0, month = 0, day = 0;
  if (t.size() == 10 && digits(t, 0, 4) && t[4] == '-' && digits(t, 5, 2) && t[7] == '-' && digits(t, 8, 2)) {
    year = number(t, 0, 4), month = number(t, 5, 2), day = number(t, 8, 2);
  } else if (t.size() == 8 && digits(t, 0, 8)) {
    year = number(t, 0, 4), month = number(t, 4, 2), day = number(t, 6, 2);
  } else if (t.size() == 6 && digits(t, 0, 6)) {
    // Six digits are read as the stored form, year first: "260110" is 10 January 2026. The window
    // keeps such a year in range, so the check further down can only refuse the four-digit forms.
    year = windowYear(number(t, 0, 2)), month = number(t, 2, 2), day = number(t, 4, 2);
  } else {
    why = quoted(t) + " is not a date; type it as YYYY-MM-DD, such as 2026-01-10";
    return false;
  }
  if (!realDate(year, month, day)) {
    why = quoted(t) + " is not a date that exists";
    return false;
  }
  // Only two digits of the year are stored: 1949 would be written as "49" and read back as 2049.
  if (year < kFirstWindowYear || year > kFirstWindowYear + 99) {
    why = quoted(t) + ": the log keeps dates from 1950 to 2049";
    return false;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%02d%02d%02d", year % 100, month, day);
  obdate = text;
  return true;
}

// Year, month and day are packed so that comparing numbers compares dates: "260110" gives 20260110
// and "991231" gives 19991231, which sorts before it although its text sorts after.
long dateKey(std::string_view obdate) {
  const std::string_view t = trimmed(obdate);
  if (t.size() != 6 || !digits(t, 0, 6)) return 0;
  const int year = windowYear(number(t, 0, 2)), month = number(t, 2, 2), day = number(t, 4, 2);
  if (!realDate(year, month, day)) return 0;
  return year * 10000L + month * 100L + day;
}

std::string shownDate(std::string_view obdate) {
  const long key = dateKey(obdate);
  if (key == 0) return std::string(trimmed(obdate));
  char text[40];
  // Takes the key apart again: 20260110 / 10000 is 2026, / 100 % 100 is 1, and % 100 is 10.
  std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld", key / 10000, key / 100 % 100, key % 100);
  return text;
}

std::vector<FieldProblem> objectFieldProblems(const ObjectFields& f, bool computedBody) {
  std::vector<FieldProblem> out;
  const auto label = [](std::size_t i) { return kObjectFieldLabels[i]; };
  if (bothTrimmed(f.DNAME1).empty()) out.push_back({kDNAME1, std::string(label(kDNAME1)) + ": an object needs a name"});
  add(out, kDDSPLY, label(kDDSPLY), displayTypeProblem(f.DDSPLY, computedBody));
  add(out, kDCON, label(kDCON), constellationProblem(f.DCON));
  // A computed body's place and magnitude are placeholders the program rewrites.
  if (!computedBody) {
    add(out, kDRA, label(kDRA), raProblem(f.DRA));
    add(out, kDDEC, label(kDDEC), decProblem(f.DDEC));
    add(out, kDMAG1, label(kDMAG1), magnitudeProblem(f.DMAG1));
    add(out, kDMAG2, label(kDMAG2), magnitudeProblem(f.DMAG2));
  }
  // The checks above do not run in layout order, and checkObjectFields reports the front element,
  // so the sort decides which problem a user sees first. No field adds more than one problem, so
  // equal elements do not arise.
  std::sort(out.begin(), out.end(), [](const FieldProblem& a, const FieldProblem& b) { return a.field < b.field; });
  return out;
}

std::vector<FieldProblem> logFieldProblems(const LogFields& f) {
  std::vector<FieldProblem> out;
  if (bothTrimmed(f.OBINDX).empty())
    out.push_back({kOBINDX, std::string(kLogFieldLabels[kOBINDX]) + ": an observation needs its object's name"});
  // The converted date is thrown away; obdateOf is called for its verdict and reason only.
  std::string obdate, why;
  if (!obdateOf(f.OBDATE, obdate, why)) out.push_back({kOBDATE, std::string(kLogFieldLabels[kOBDATE]) + ": " + why});
  add(out, kOBTIME, kLogFieldLabels[kOBTIME], timeProblem(f.OBTIME));
  return out;
}

std::optional<FieldProblem> checkObjectFields(const ObjectFields& fields, bool computedBody) {
  std::vector<FieldProblem> all = objectFieldProblems(fields, computedBody);
  if (all.empty()) return std::nullopt;
  return std::move(all.front());
}

std::optional<FieldProblem> checkLogFields(const LogFields& fields) {
  std::vector<FieldProblem> all = logFieldProblems(fields);
  if (all.empty()) return std::nullopt;
  return std::move(all.front());
}

// Goes by field names alone, not widths or order, and extra fields do no harm. The object layout
// is tried first, so it wins if a table has the fields of both.
TableKind tableKindOf(const xbase::Table& table) {
  const auto has = [&](const auto& layout) {
    return std::all_of(layout.begin(), layout.end(), [&](const FieldLayout& l) {
      return std::any_of(table.fields().begin(), table.fields().end(),
                         [&](const auto& f) { return f->info.name == l.name; });
    });
  };
  if (has(ObjectFieldLayout)) return TableKind::Objects;
  if (has(LogFieldLayout)) return TableKind::Log;
  return TableKind::Other;
}

namespace {

// The stored texts of a record into the texts record, field by field by name.
template <typename Texts, std::size_t N>
void textsOf(const xbase::Table& table, const char* record, const std::array<FieldText, N>& layout, Texts& texts) {
  // The copy below adds no terminating zero, so this fill ends a text shorter than its array. A
  // field the table lacks stays an empty text and is then checked as blank.
  std::memset(&texts, 0, sizeof texts);
  auto* base = reinterpret_cast<char*>(&texts);
  for (const FieldText& l : layout) {
    char* text = base + l.offset;
    for (const auto& f : table.fields()) {
      if (f->info.name != l.name) continue;
      // The smaller width wins: a wider table field is cut rather than written over the next
      // member, and a narrower one is not read past its end.
      const std::size_t n = std::min(static_cast<std::size_t>(f->info.width), static_cast<std::size_t>(l.width));
      std::memcpy(text, record + f->info.offset, n);
    }
    coord::trimBlanks(text);
  }
}

}  // namespace

std::vector<FieldProblem> storedRecordProblems(const xbase::Table& table, TableKind kind, const char* record) {
  if (kind == TableKind::Objects) {
    ObjectFields texts;
    textsOf(table, record, kObjectFieldTexts, texts);
    // The record's own type decides whether it is a computed body, so a stored "*" is accepted and
    // its place and magnitudes go unchecked.
    return objectFieldProblems(texts, bothTrimmed(texts.DDSPLY) == "*");
  }
  if (kind == TableKind::Log) {
    LogFields texts;
    textsOf(table, record, kLogFieldTexts, texts);
    return logFieldProblems(texts);
  }
  return {};
}

// `field` is the position a FieldProblem carries, and `kind` must be the one it was checked as. A
// position past the layout, or another kind of table, gives an empty name.
std::string_view fieldName(TableKind kind, std::size_t field) {
  if (kind == TableKind::Objects && field < kObjectFieldCount) return ObjectFieldLayout[field].name;
  if (kind == TableKind::Log && field < kLogFieldCount) return LogFieldLayout[field].name;
  return "";
}

}  // namespace vyr::db
