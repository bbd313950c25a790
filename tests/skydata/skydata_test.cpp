// Checks the sky data that ships in data/: the file layouts byte by byte, the catalogue as the
// program's own loader reads it (counts within their buffers, landmark objects where they
// belong), the production indexes, and the constellation index file's lines.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/catalog.h"
#include "chart/catalogloader.h"
#include "coord/coordtext.h"
#include "db/objectfilter.h"
#include "db/xbase/xbase.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using vyr::coord::parseDec;
using vyr::coord::parseRa;

constexpr std::int32_t kObjectsSetting = 60000;  // the default profile's "Objects"
constexpr double kPi = 3.14159265358979323846;

// The folder is built by joining literals, so VYR_SOURCE_DIR has to expand to a string literal.
// Tests that use this path read the shipped files themselves, not the copies in dir_.
std::string dataPath(const char* name) { return std::string(VYR_SOURCE_DIR "/data/") + name; }

// A file that cannot be opened gives an empty vector and no error. RawTable then stays at zero
// records and the size assertion in expectLayout reports it.
std::vector<unsigned char> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian number; an offset too near the end gives 0 instead of reading past it. The
// top byte is widened to unsigned before its shift, because a value of 0x80 or more would not fit
// a signed int.
std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
  if (at + 4 > b.size()) return 0;
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
// Same rule for two bytes: E1 01 gives 0x01E1 = 481, the header length of a table with 14 fields.
std::uint16_t le16(const std::vector<unsigned char>& b, std::size_t at) {
  if (at + 2 > b.size()) return 0;
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Angular distance in degrees between two (RA hours, Dec degrees) positions.
double separationDeg(double ra1, double dec1, double ra2, double dec2) {
  const double d = kPi / 180.0;
  // One hour of right ascension is 15 degrees, so the hours are scaled before the change to
  // radians.
  double a1 = ra1 * 15 * d, a2 = ra2 * 15 * d, d1 = dec1 * d, d2 = dec2 * d;
  // The haversine form keeps its precision at the tiny angles the tests compare (0.01 and 0.05
  // degrees), where an arc cosine would lose digits. It also needs no care at 0 h: a difference of
  // a full turn just flips the sign of the sine, which is squared.
  double s = std::sin((d2 - d1) / 2) * std::sin((d2 - d1) / 2) +
             std::cos(d1) * std::cos(d2) * std::sin((a2 - a1) / 2) * std::sin((a2 - a1) / 2);
  // Rounding can lift the root slightly above 1 for opposite points, and asin would then return
  // NaN.
  return 2 * std::asin(std::min(1.0, std::sqrt(s))) / d;
}

struct FieldSpec {
  const char* name;
  int width;
};

// Order counts as well as width, since expectLayout compares field by field. The widths add up to
// 165, so with the deletion mark a record is 166 bytes long.
const std::vector<FieldSpec> kObjectFields = {
    {"DNAME1", 18}, {"DNAME2", 18}, {"DCOMON", 25}, {"DDSPLY", 1}, {"DTYPE", 5},
    {"DCON", 3},    {"DRA", 10},    {"DDEC", 9},    {"DMAG1", 4},  {"DMAG2", 4},
    {"DTIRION", 2}, {"DU2000", 3},  {"DDATA", 13},  {"DDESCR", 50}};
// These 15 widths add up to 230, which makes a record of 231 bytes after a header of 32 + 32 * 15
// + 1 = 513.
const std::vector<FieldSpec> kLogFields = {
    {"OBINDX", 18}, {"OBDATE", 6},  {"OBTIME", 9},  {"OBSEE", 5},   {"OBSIZE", 4},
    {"OBPOWER", 3}, {"OBSCOPE", 15}, {"OBLINE1", 50}, {"OBLINE2", 50}, {"OBLINE3", 50},
    {"OBIMAGE", 12}, {"OBMES", 3},  {"OBG", 1},     {"OBHER", 3},   {"OBT", 1}};

// The 88 abbreviations, matched with their exact case. Serpens stands here once although it has
// two labels, which is why the label count and the size of this set differ by one.
const std::set<std::string> kConstellations = {
    "And", "Ant", "Aps", "Aqr", "Aql", "Ara", "Ari", "Aur", "Boo", "Cae", "Cam", "Cnc", "CVn",
    "CMa", "CMi", "Cap", "Car", "Cas", "Cen", "Cep", "Cet", "Cha", "Cir", "Col", "Com", "CrA",
    "CrB", "Crv", "Crt", "Cru", "Cyg", "Del", "Dor", "Dra", "Equ", "Eri", "For", "Gem", "Gru",
    "Her", "Hor", "Hya", "Hyi", "Ind", "Lac", "Leo", "LMi", "Lep", "Lib", "Lup", "Lyn", "Lyr",
    "Men", "Mic", "Mon", "Mus", "Nor", "Oct", "Oph", "Ori", "Pav", "Peg", "Per", "Phe", "Pic",
    "Psc", "PsA", "Pup", "Pyx", "Ret", "Sge", "Sgr", "Sco", "Scl", "Sct", "Ser", "Sex", "Tau",
    "Tel", "Tri", "TrA", "Tuc", "UMa", "UMi", "Vel", "Vir", "Vol", "Vul"};

// One record of a .dbf as its field texts, read with bounds checks from the raw bytes.
struct RawTable {
  // Owns the file's contents. The views that record() returns point into it, so the table must
  // outlive them.
  std::vector<unsigned char> bytes;
  std::uint32_t records = 0;
  std::uint16_t headerLength = 0, recordLength = 0;
  // Name and width in file order; field() adds up the widths to find a column, so this order must
  // not change.
  std::vector<std::pair<std::string, int>> fields;

  explicit RawTable(const std::string& path) : bytes(readBytes(path)) {
    // A fixed header of 32 bytes and at least one more byte are needed. Anything shorter leaves
    // the counts at zero and the field list empty.
    if (bytes.size() < 33) return;
    records = le32(bytes, 4);
    headerLength = le16(bytes, 8);
    recordLength = le16(bytes, 10);
    // Field descriptors are 32 bytes each and end at a 0x0D byte. The size test also ends the loop
    // when that byte is absent.
    for (std::size_t at = 32; at + 32 <= bytes.size() && bytes[at] != 0x0D; at += 32) {
      std::string name(reinterpret_cast<const char*>(&bytes[at]), 11);
      // The name has 11 bytes padded with zeros; this cuts it at the first zero. The string's own
      // terminator bounds strlen even when all 11 are in use.
      name.resize(std::strlen(name.c_str()));
      fields.emplace_back(name, bytes[at + 16]);
    }
  }
  // The index starts at 0, while failure messages and recordNumber count from 1. In the object
  // table record 0 starts at byte 481 and record 1 at 481 + 166 = 647. A record that would run
  // past the end of the file comes back as an empty view.
  std::string_view record(std::uint32_t i) const {
    std::size_t at = headerLength + std::size_t(i) * recordLength;
    if (at + recordLength > bytes.size()) return {};
    return {reinterpret_cast<const char*>(&bytes[at]), recordLength};
  }
  // Field text of a record (blank-padded), by field name.
  std::string field(std::string_view rec, std::string_view name) const {
    // Byte 0 of a record is the deletion mark, so the first field starts at 1. DCOMON, after two
    // fields of 18, starts at 1 + 18 + 18 = 37.
    std::size_t at = 1;
    for (const auto& [n, w] : fields) {
      if (n == name) return at + w <= rec.size() ? std::string(rec.substr(at, w)) : std::string();
      at += w;
    }
    // An unknown name gives the same empty text as a record that is too short, so a misspelt field
    // name shows up as a failed comparison, not as an error of its own.
    return {};
  }
};

// Works from the raw bytes, without the table engine. Its ASSERT checks leave just this function,
// so the calling test goes on to its next table.
void expectLayout(const RawTable& t, const std::vector<FieldSpec>& spec) {
  const auto& b = t.bytes;
  // Header, descriptors, the 0x0D byte and the end mark must be present before the fixed offsets
  // below are read: 482 bytes for 14 fields.
  ASSERT_GE(b.size(), 32u + 32u * spec.size() + 2);
  EXPECT_EQ(b[0], 0x03) << "dBASE IV table without memo";
  // Bytes 2 and 3 hold the month and day of the last update, so they are checked as ranges, not as
  // fixed values.
  EXPECT_GE(b[2], 1);
  EXPECT_LE(b[2], 12);
  EXPECT_GE(b[3], 1);
  EXPECT_LE(b[3], 31);
  EXPECT_EQ(b[28], 1) << "production index flag";
  ASSERT_EQ(t.fields.size(), spec.size());
  // Starts at 1 for the deletion mark, then grows by each field, ending at the expected record
  // length.
  int width = 1;
  for (std::size_t i = 0; i < spec.size(); ++i) {
    SCOPED_TRACE(spec[i].name);
    EXPECT_EQ(t.fields[i].first, spec[i].name);
    EXPECT_EQ(t.fields[i].second, spec[i].width);
    EXPECT_EQ(b[32 + 32 * i + 11], 'C');
    EXPECT_EQ(b[32 + 32 * i + 17], 0) << "decimals";
    width += spec[i].width;
  }
  EXPECT_EQ(b[32 + 32 * spec.size()], 0x0D);
  EXPECT_EQ(t.headerLength, 32 + 32 * spec.size() + 1);
  EXPECT_EQ(t.recordLength, width);
  // An exact size rules out both a cut-off table and stray bytes behind it. The log table with its
  // one record comes to 513 + 231 + 1 = 745 bytes.
  EXPECT_EQ(b.size(), std::size_t(t.headerLength) + std::size_t(t.records) * t.recordLength + 1);
  EXPECT_EQ(b.back(), 0x1A) << "end-of-file mark";
}

// Accepts HH:MM:SS.T, such as 05:35:17.3. The length is tested first, so the fixed positions below
// exist.
bool isRaText(std::string_view s) {
  if (s.size() != 10 || s[2] != ':' || s[5] != ':' || s[8] != '.') return false;
  for (int i : {0, 1, 3, 4, 6, 7, 9})
    if (s[i] < '0' || s[i] > '9') return false;
  // The digits are already checked, so comparing the tens characters with '6' limits minutes and
  // seconds to 59. 23:59:59.9 passes and 24:00:00.0 does not.
  return (s[0] - '0') * 10 + (s[1] - '0') < 24 && s[3] < '6' && s[6] < '6';
}
bool isDecText(std::string_view s) {
  if (s.size() != 9 || (s[0] != '+' && s[0] != '-') || s[3] != ':' || s[6] != ':') return false;
  for (int i : {1, 2, 4, 5, 7, 8})
    if (s[i] < '0' || s[i] > '9') return false;
  // The form alone would let +95:00:00 through, so the parsed value is held to 90 degrees as well.
  return s[4] < '6' && s[7] < '6' && std::fabs(parseDec(s)) <= 90.0f;
}

// The shipped files copied to a folder of the test's own (the engine opens tables for
// writing) and the catalogue loaded from them once by the program's loader.
class SkyData : public ::testing::Test {
 protected:
  // Runs once before the suite's first test. The tests share the one loaded catalogue, so none of
  // them may change it.
  static void SetUpTestSuite() {
    scratch_ = new vyr::support::TempDir("vyr-skydata");
    dir_ = scratch_->path();
    for (const char* f : {"VyrData.dbf", "VyrData.mdx", "VyrLogf.dbf", "VyrLogf.mdx", "vyrlume.ndx"})
      fs::copy_file(dataPath(f), dir_ / f, fs::copy_options::overwrite_existing);
    cat_ = new vyr::chart::Catalogue;
    vyr::chart::CatalogSources src;
    src.objectTablePath = (dir_ / "VyrData.dbf").string();
    src.indexFilePath = (dir_ / "vyrlume.ndx").string();
    src.loadFilter = vyr::settings::defaultObjectFilter();
    src.objectEntries = kObjectsSetting;
    // Called directly, so the load has finished before the first test starts. The status is just
    // stored here; LoaderReadsEveryRecordWithinItsBuffers asserts it.
    status_ = vyr::chart::catalogLoaderThread(*cat_, src);
  }
  static void TearDownTestSuite() {
    delete cat_;
    cat_ = nullptr;
    delete scratch_;
    scratch_ = nullptr;
  }

  // Searches in catalogue order and returns the first match, with the blank padding ignored. The
  // result is null when no name matches, so callers assert it first; otherwise it points into the
  // shared catalogue and holds until the suite is torn down.
  static const vyr::chart::CatalogObject* byName(std::string_view name) {
    for (std::int32_t i = 0; i < cat_->objectCount.load(); ++i) {
      std::string_view n(cat_->objects[i].name);
      while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
      if (n == name) return &cat_->objects[i];
    }
    return nullptr;
  }

  static vyr::support::TempDir* scratch_;
  static fs::path dir_;
  static vyr::chart::Catalogue* cat_;
  static vyr::chart::CatalogLoadStatus status_;
};
vyr::support::TempDir* SkyData::scratch_ = nullptr;
fs::path SkyData::dir_;
vyr::chart::Catalogue* SkyData::cat_ = nullptr;
// Starts as a failure, so a load that never ran cannot pass for a good one.
vyr::chart::CatalogLoadStatus SkyData::status_ = vyr::chart::CatalogLoadStatus::TableOpenFailed;

TEST_F(SkyData, TableFilesHaveTheirLayouts) {
  RawTable data(dataPath("VyrData.dbf"));
  {
    SCOPED_TRACE("VyrData.dbf");
    expectLayout(data, kObjectFields);
  }
  RawTable log(dataPath("VyrLogf.dbf"));
  {
    SCOPED_TRACE("VyrLogf.dbf");
    expectLayout(log, kLogFields);
  }
  // One sample entry, whose picture ships in Images/ so that View shows something at once.
  ASSERT_EQ(log.records, 1u);
  // The field is 12 wide and padded; the name is cut at its first blank below. With no blank, find
  // gives npos and substr keeps the whole text.
  const std::string image = log.field(log.record(0), "OBIMAGE");
  EXPECT_EQ(log.field(log.record(0), "OBINDX"), "M 42              ");
  EXPECT_TRUE(fs::is_regular_file(dataPath("Images/") + image.substr(0, image.find(' ')))) << image;
  // Every record is live and padded only with blanks: no deleted or filler records.
  for (std::uint32_t i = 0; i < data.records; ++i) {
    std::string_view r = data.record(i);
    // A record past the end of the file is an empty view, so this has to come before r[0] is read.
    ASSERT_EQ(r.size(), data.recordLength);
    // A blank in byte 0 marks a live record, an asterisk a deleted one.
    ASSERT_EQ(r[0], ' ') << "record " << i + 1;
    // The two limits reject bytes from 128 up whether char is signed (negative, below 32) or
    // unsigned (above 126).
    ASSERT_TRUE(std::all_of(r.begin(), r.end(), [](char c) { return c >= 32 && c < 127; }))
        << "record " << i + 1;
    ASSERT_NE(data.field(r, "DNAME1").find_first_not_of(' '), std::string::npos)
        << "record " << i + 1;
  }
}

TEST_F(SkyData, LoaderReadsEveryRecordWithinItsBuffers) {
  ASSERT_EQ(status_, vyr::chart::CatalogLoadStatus::Loaded);
  RawTable data(dataPath("VyrData.dbf"));
  EXPECT_EQ(cat_->recordsRead.load(), static_cast<std::int32_t>(data.records));
  EXPECT_EQ(cat_->recordsPassed.load(), cat_->recordsRead.load()) << "the default filter keeps all";
  // The last entry is scratch once the table fills the buffer: stay below it.
  EXPECT_LT(cat_->recordsPassed.load(), kObjectsSetting - 1);
  EXPECT_EQ(cat_->objectCount.load(), cat_->recordsPassed.load());
  EXPECT_EQ(cat_->labelCount.load(), 89);  // 88 constellations, Serpens in two parts
  EXPECT_GT(cat_->lineCount.load(), 600);
  EXPECT_GT(cat_->boundaryCount.load(), 700);

  // No buffer filled to the brim: then nothing of the file was left out.
  std::ifstream in(dataPath("vyrlume.ndx"));
  // Counted straight from the text by the character in column 3, independently of the loader, so
  // that the two results can be compared below.
  int labels = 0, lines = 0, bounds = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.size() > 3 && l[3] == '=') ++labels;
    if (l.size() > 3 && l[3] == 'L') ++lines;
    if (l.size() > 3 && l[3] == 'B') ++bounds;
  }
  EXPECT_LT(labels, vyr::chart::kLabelCapacity);
  EXPECT_LT(lines, vyr::chart::kLineCapacity);
  EXPECT_LT(bounds, vyr::chart::kBoundaryCapacity);
  EXPECT_EQ(cat_->labelCount.load(), labels);
  EXPECT_EQ(cat_->lineCount.load(), lines);
  EXPECT_EQ(cat_->boundaryCount.load(), bounds);
}

TEST_F(SkyData, SolarSystemRecordsComeFirst) {
  const char* names[] = {"Sun",     "Moon",   "Mercury", "Venus",   "Earth", "Mars",
                         "Jupiter", "Saturn", "Uranus",  "Neptune", "Pluto", "Comet Hale-Bopp"};
  ASSERT_GE(cat_->objectCount.load(), 12);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(names[i]);
    const auto& o = cat_->objects[i];
    std::string name(o.name);
    // For a name of blanks alone, find_last_not_of gives npos, and npos + 1 wraps to 0, which
    // erases the whole text. The same trimming is used on the record fields further down.
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_EQ(name, names[i]);
    EXPECT_STREQ(o.commonName, names[i]) << "so the chart labels the body at every zoom";
    EXPECT_EQ(o.displayType, '*');
    // Object i comes from record i + 1 because the filter drops nothing; a skipped record would
    // shift the numbers.
    EXPECT_EQ(o.recordNumber, i + 1);
  }
  for (std::int32_t i = 12; i < cat_->objectCount.load(); ++i)
    ASSERT_NE(cat_->objects[i].displayType, '*') << "record " << i + 1;
}

TEST_F(SkyData, LandmarksStandWhereTheyShould) {
  struct Landmark {
    const char* name;
    const char* common;
    const char* constellation;
    char type;
    double raHours, decDegrees;  // J2000
  };
  const Landmark marks[] = {
      {"Alp CMa", "Sirius", "CMa", '0', 6.75248, -16.7161},
      {"Alp UMi", "Polaris", "UMi", '2', 2.53030, 89.2641},
      {"M 31", "Andromeda Galaxy", "And", 'G', 0.71231, 41.2690},
      {"M 42", "Orion Nebula", "Ori", 'B', 5.58814, -5.3911},
      {"M 45", "Pleiades", "Tau", 'O', 3.78333, 24.1170},
      {"3C 273", "", "Vir", 'Q', 12.48519, 2.0524},
  };
  for (const auto& m : marks) {
    SCOPED_TRACE(m.name);
    const auto* o = byName(m.name);
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->commonName, m.common);
    EXPECT_STREQ(o->constellation, m.constellation);
    EXPECT_EQ(o->displayType, m.type);
    // 0.01 degrees is 36 arcseconds, well above the rounding of the stored texts (0.1 s of time, 1
    // arcsecond). The true angle is compared because near the pole, as for Polaris, a large
    // difference in right ascension is a small distance.
    EXPECT_LT(separationDeg(o->raHours, o->decDegrees, m.raHours, m.decDegrees), 0.01);
  }
}

// DCOMON holds only the names of the standard lists (the IAU star names, the Messier and
// Caldwell names, the brightest objects' names); the source's other names stay in DDESCR.
TEST_F(SkyData, CommonNamesComeFromTheStandardListsAndNicknamesStayInTheDescription) {
  RawTable data(dataPath("VyrData.dbf"));
  // The values are views into data, which therefore has to live as long as this map.
  std::map<std::string, std::string_view> byName1;
  for (std::uint32_t i = 0; i < data.records; ++i) {
    std::string_view r = data.record(i);
    std::string name = data.field(r, "DNAME1");
    name.erase(name.find_last_not_of(' ') + 1);
    // emplace keeps the first record when a DNAME1 occurs again, so the checks below see that
    // first one.
    byName1.emplace(name, r);
  }
  auto trimmed = [&](std::string_view r, const char* field) {
    std::string s = data.field(r, field);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  };
  const struct {
    const char* name1;
    const char* common;       // DCOMON
    const char* description;  // a text DDESCR holds ("" for none to check)
  } cases[] = {
      {"Alp CMa", "Sirius", ""},
      {"Alp Cas", "Schedar", "Shedar"},             // the IAU spelling wins
      {"HD 145457", "Kamuy", "Kamui"},
      {"Alp2 Lib", "Zubenelgenubi", ""},
      {"Alp1 Lib", "", "Zubenelgenubi"},            // the IAU name is its neighbour's
      {"Gam Cas", "", "Navi"},                      // no IAU name
      {"43 Eri", "Beemim", ""},                     // the source lost its Bayer letter
      {"M 31", "Andromeda Galaxy", ""},
      {"M 37", "", "January Salt-and-Pepper Cluster"},
      {"M 94", "Cat's Eye Galaxy", "Croc's Eye Galaxy"},
      {"NGC 2419", "", "Intergalactic Wanderer"},
      {"NGC 936", "", "Darth Vader's Starfighter"},
      {"NGC 3372", "Eta Carinae Nebula", ""},      // no Greek letter lost
      {"NGC 5139", "Omega Centauri", ""},
      {"NGC 884", "Chi Persei", ""},
      {"PGC 17223", "Large Magellanic Cloud", ""},
      {"Big Dipper", "Big Dipper", ""},
      {"Skip Loader", "", "Skip Loader"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name1);
    auto it = byName1.find(c.name1);
    ASSERT_NE(it, byName1.end());
    EXPECT_EQ(trimmed(it->second, "DCOMON"), c.common);
    // An empty description is found at position 0 in any text, so those cases pass this check.
    EXPECT_NE(trimmed(it->second, "DDESCR").find(c.description), std::string::npos)
        << trimmed(it->second, "DDESCR");
  }

  // IAU names are unique: no two stars share one (the source gave some to several).
  std::map<std::string, std::string> starOf;
  for (const auto& [name1, r] : byName1) {
    const std::string common = trimmed(r, "DCOMON"), display = trimmed(r, "DDSPLY");
    // Just stars count here: their DDSPLY is a digit. A deep-sky object may share a common name
    // without failing the test.
    if (common.empty() || display.empty() || display[0] < '0' || display[0] > '9') continue;
    // When the name is already taken, emplace leaves the map alone and returns the earlier entry,
    // so the message can name both stars.
    auto [it, fresh] = starOf.emplace(common, name1);
    EXPECT_TRUE(fresh) << common << " on " << it->second << " and " << name1;
  }
  // Keeps the uniqueness check from passing merely because few or no names were read.
  EXPECT_GT(starOf.size(), 300u);
}

// The constellation comes from the boundaries, not from the name: these stars stand outside
// the constellation their designation names.
TEST_F(SkyData, ConstellationFollowsTheBoundariesNotTheName) {
  const std::pair<const char*, const char*> stars[] = {
      {"10 UMa", "Lyn"}, {"49 Ser", "Her"}, {"4 Cet", "Psc"}, {"141 Tau", "Gem"},
      {"Rho Aql", "Del"}, {"2 UMi", "Cep"}, {"24 Sco", "Oph"}, {"1 Aur", "Per"}};
  for (const auto& [name, constellation] : stars) {
    SCOPED_TRACE(name);
    const auto* o = byName(name);
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->constellation, constellation);
  }
}

TEST_F(SkyData, RecordTextsAreWellFormed) {
  RawTable data(dataPath("VyrData.dbf"));
  // X is allowed here but missing from the list at the end of the test, so a table without any X
  // record still passes.
  const std::string types = "0123456789*ABCDGOPQX";
  // Below any right ascension, so a first record at 0 h is accepted.
  double lastRa = -1;
  std::map<char, int> perType;
  for (std::uint32_t i = 0; i < data.records; ++i) {
    std::string_view r = data.record(i);
    SCOPED_TRACE("record " + std::to_string(i + 1) + ": " + data.field(r, "DNAME1"));
    std::string ra = data.field(r, "DRA"), dec = data.field(r, "DDEC");
    ASSERT_TRUE(isRaText(ra)) << ra;
    ASSERT_TRUE(isDecText(dec)) << dec;
    // If the field came back empty, [0] would be the terminating zero, which is not among the
    // types, and the next line would fail.
    char type = data.field(r, "DDSPLY")[0];
    ASSERT_NE(types.find(type), std::string::npos);
    ++perType[type];
    // Solar system records stand first, outside the order of right ascension, so just their
    // position texts and type are checked.
    if (type == '*') continue;
    ASSERT_EQ(kConstellations.count(data.field(r, "DCON")), 1u);
    double raHours = parseRa(ra);
    // Equal values are allowed, so neighbours with the same right ascension may stand in either
    // order.
    ASSERT_GE(raHours, lastRa) << "records in order of right ascension";
    lastRa = raHours;
    // stof throws on a blank text, so a star without a magnitude fails the test.
    std::string mag = data.field(r, "DMAG1");
    if (type >= '0' && type <= '9') {
      // Classes by magnitude; DMAG1 is rounded to tenths, so a star on a class limit may
      // show the limit itself.
      float m = std::stof(mag);
      // With the 0.05 added below, class 2 takes magnitudes from 1.45 up to but not including
      // 2.55, and class 3 starts at 2.45. A star shown as 2.5 may therefore be in either class,
      // while 2.7 fits class 3 alone.
      const float upper[] = {0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.0f, 7.5f, 8.05f};
      const float lower[] = {-2.0f, 0.45f, 1.45f, 2.45f, 3.45f, 4.45f, 5.45f, 6.45f, 6.95f, 7.45f};
      int c = type - '0';
      ASSERT_LT(m, upper[c] + 0.05f) << mag;
      ASSERT_GE(m, lower[c]) << mag;
    }
  }
  for (char t : std::string("0123456789*ABCDGOPQ")) EXPECT_GT(perType[t], 0) << t;
}

TEST_F(SkyData, ProductionIndexesHoldTheTagLists) {
  using namespace vyr::xbase;
  struct TagSpec {
    const char* name;
    const char* key;
    const char* filter;
  };
  // The order is part of the check, as tags are compared by position. DRA joins two fields of
  // fixed width, so its keys sort by right ascension first and declination second.
  const std::vector<TagSpec> objectTags = {
      {"DNAME1", "DNAME1", ".NOT. DELETED()"},
      {"DNAME2", "DNAME2", ".NOT. DELETED() .AND. (SUBSTR(DNAME2,1,1)<>\" \")"},
      {"DCOMON", "DCOMON", ".NOT. DELETED() .AND. (SUBSTR(DCOMON,1,1)<>\" \")"},
      {"DDSPLY", "DDSPLY", ".NOT. DELETED()"},
      {"DCON", "DCON", ".NOT. DELETED() .AND. (SUBSTR(DCON,1,1)<>\" \")"},
      {"DRA", "DRA+DDEC", ".NOT. DELETED()"}};
  const std::vector<TagSpec> logTags = {
      {"OBINDX1", "OBINDX+OBDATE+OBTIME", ".NOT. DELETED()"},
      {"OBINDX2", "OBDATE+OBTIME+OBINDX", ".NOT. DELETED()"},
      {"OBMES", "OBMES", ".NOT. DELETED() .AND. (SUBSTR(OBMES,1,3)<>\"   \")"},
      {"OBHER", "OBG+OBHER+OBT", ".NOT. DELETED() .AND. (SUBSTR(OBG,1,1)<>\" \")"}};
  // Both pairs deduce to the same type, a const char* with a pointer to a tag list, which the
  // braced list needs.
  for (const auto& [file, tags] : {std::pair{"VyrData.dbf", &objectTags},
                                   std::pair{"VyrLogf.dbf", &logTags}}) {
    SCOPED_TRACE(file);
    Context ctx;
    code4init(ctx);
    // Opens the copy in the scratch folder, since the engine opens tables for writing and the
    // shipped file must stay as it is.
    auto table = d4open(ctx, (dir_ / file).string());
    ASSERT_NE(table, nullptr) << ctx.errorText;
    Index* index = i4open(*table);
    ASSERT_NE(index, nullptr) << ctx.errorText;
    // Sizes must agree before the loop indexes both lists with the same i.
    ASSERT_EQ(index->tags().size(), tags->size());
    for (std::size_t i = 0; i < tags->size(); ++i) {
      const Tag& tag = *index->tags()[i];
      EXPECT_STREQ(t4alias(tag), (*tags)[i].name);
      EXPECT_EQ(t4expr(tag), (*tags)[i].key);
      EXPECT_EQ(t4filter(tag), (*tags)[i].filter);
    }
    if (std::string(file) == "VyrData.dbf") {
      // The seek goes through the selected tag, so the tag is chosen anew before each search. The
      // field is read from the record the seek arrived at, hence the assertions between them.
      d4tagSelect(*table, d4tag(*table, "DNAME1"));
      ASSERT_EQ(d4seek(*table, "M 31"), r4success);
      // The field is padded to 25 characters; the first 16 are exactly the name.
      EXPECT_EQ(f4str(*d4field(*table, "DCOMON")).substr(0, 16), "Andromeda Galaxy");
      d4tagSelect(*table, d4tag(*table, "DCOMON"));
      ASSERT_EQ(d4seek(*table, "Polaris"), r4success);
      EXPECT_EQ(f4str(*d4field(*table, "DNAME1")).substr(0, 7), "Alp UMi");
    }
    d4close(table);
  }
}

// The lines of vyrlume.ndx that are records (kind "=", "L" or "B" in column 3).
struct NdxLine {
  char kind;
  std::string text;
};
std::vector<NdxLine> ndxRecords(std::vector<std::string>* comments = nullptr) {
  // Binary mode keeps a carriage return in the line on platforms that translate line ends, so that
  // the column test can find it.
  std::ifstream in(dataPath("vyrlume.ndx"), std::ios::binary);
  std::vector<NdxLine> out;
  for (std::string l; std::getline(in, l);) {
    // A line of three characters or fewer has no column 3 and is handed back among the comments,
    // blank lines included.
    char kind = l.size() > 3 ? l[3] : ' ';
    if (kind == '=' || kind == 'L' || kind == 'B')
      out.push_back({kind, l});
    else if (comments)
      comments->push_back(l);
  }
  return out;
}

TEST_F(SkyData, IndexFileLinesHaveTheFixedColumns) {
  std::vector<std::string> comments;
  auto records = ndxRecords(&comments);
  for (const auto& c : comments) {
    EXPECT_LT(c.size(), 125u);
    // substr(0, 1) of an empty line is an empty text and does not throw, so a blank line fails
    // here.
    EXPECT_EQ(c.substr(0, 1), "*") << c;
  }
  for (const auto& r : records) {
    SCOPED_TRACE(r.text);
    // 24 columns of tag, kind and name, then 10 + 9 + 10 + 9 for two positions, make 62. This
    // stops the test before the fixed substr calls below could go out of range.
    ASSERT_EQ(r.text.size(), 62u) << "one record per line, within the 125-character reads";
    EXPECT_EQ(r.text.find('\r'), std::string::npos);
    EXPECT_EQ(kConstellations.count(r.text.substr(0, 3)), 1u);
    EXPECT_EQ(r.text[23], ' ');
    EXPECT_TRUE(isRaText(r.text.substr(24, 10)));
    EXPECT_TRUE(isDecText(r.text.substr(34, 9)));
    EXPECT_TRUE(isRaText(r.text.substr(43, 10)));
    EXPECT_TRUE(isDecText(r.text.substr(53, 9)));
    if (r.kind == '=') {
      // The loader keeps 18 of the 19 name columns: the 19th must be blank.
      EXPECT_EQ(r.text[22], ' ');
      EXPECT_NE(r.text[4], ' ');
    }
  }
}

TEST_F(SkyData, BoundarySegmentsRunAlongParallelsOrHourCircles) {
  int n = 0;
  for (const auto& r : ndxRecords()) {
    if (r.kind != 'B') continue;
    ++n;
    SCOPED_TRACE(r.text);
    std::string ra1 = r.text.substr(24, 10), dec1 = r.text.substr(34, 9);
    std::string ra2 = r.text.substr(43, 10), dec2 = r.text.substr(53, 9);
    // The texts are compared, not the parsed numbers, so equality is exact.
    bool constantRa = ra1 == ra2, constantDec = dec1 == dec2;
    // Both equal would be a point and both different a slanting line; exactly one may hold.
    ASSERT_TRUE(constantRa != constantDec) << "constant RA or constant Dec, and not a point";
    if (constantDec) {
      // Drawn from the smaller to the larger RA: a wrongly joined 0 h crossing would run
      // almost all round the sky.
      float span = std::fabs(parseRa(ra2) - parseRa(ra1));
      // A segment stored as 23:50 to 00:10 would have a span of about 23.67 h and fail, though it
      // covers just 20 minutes of sky.
      EXPECT_LT(span, 12.0f);
    }
  }
  EXPECT_LE(n, 2000);
}

TEST_F(SkyData, FigureLinesEndOnCatalogueStars) {
  // Stars by one-degree cells of declination.
  std::map<int, std::vector<const vyr::chart::CatalogObject*>> cells;
  for (std::int32_t i = 0; i < cat_->objectCount.load(); ++i) {
    const auto& o = cat_->objects[i];
    if (o.displayType >= '0' && o.displayType <= '9')
      cells[static_cast<int>(std::floor(o.decDegrees))].push_back(&o);
  }
  auto nearestStar = [&](float ra, float dec) {
    double best = 1e9;
    // A star within 0.05 degrees may lie just across a cell edge: a line end at 41.98 may belong
    // to a star at 42.01. The cells above and below are therefore searched too. With no star in
    // the three cells the result stays 1e9 and the limit below fails.
    int band = static_cast<int>(std::floor(dec));
    for (int b = band - 1; b <= band + 1; ++b)
      for (const auto* s : cells[b])
        best = std::min(best, separationDeg(ra, dec, s->raHours, s->decDegrees));
    return best;
  };
  // Without lines the loop would check nothing and the test would pass.
  ASSERT_GT(cat_->lineCount.load(), 0);
  for (std::int32_t i = 0; i < cat_->lineCount.load(); ++i) {
    const auto& s = cat_->lines[i];
    SCOPED_TRACE(std::string(s.tag) + " line " + std::to_string(i));
    EXPECT_LE(nearestStar(s.raHours1, s.decDegrees1), 0.05);
    EXPECT_LE(nearestStar(s.raHours2, s.decDegrees2), 0.05);
  }
}

TEST_F(SkyData, LabelsStartEastNormallyAndWestWhenFlipped) {
  ASSERT_EQ(cat_->labelCount.load(), 89);
  std::set<std::string> tags;
  for (std::int32_t i = 0; i < cat_->labelCount.load(); ++i) {
    const auto& l = cat_->labels[i];
    SCOPED_TRACE(l.name);
    // The set merges the two Serpens labels, so 89 labels leave 88 tags to compare at the end.
    tags.insert(l.tag);
    // The normal chart has east on the left and the text runs west from its start; the
    // flipped one the other way round, so the mirrored start lies west of the normal one
    // (a label's width at the default zoom: some degrees of arc).
    float d = std::fmod(l.raHours - l.mirroredRaHours + 24.0f, 24.0f);
    // Right ascension grows eastwards, and adding 24 before fmod carries the difference across 0
    // h: 0.5 and 23.5 give 1. A result between 0 and 12 means the normal start lies east of the
    // mirrored one by the shorter way.
    EXPECT_GT(d, 0.0f);
    EXPECT_LT(d, 12.0f);
    double width = separationDeg(l.raHours, l.decDegrees, l.mirroredRaHours, l.mirroredDecDegrees);
    EXPECT_GT(width, 2.0);
    EXPECT_LT(width, 35.0);
    EXPECT_NEAR(l.decDegrees, l.mirroredDecDegrees, 2.0);
  }
  EXPECT_EQ(tags, kConstellations);
}

}  // namespace
