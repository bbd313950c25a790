// The observing log as an OAL 2.1 document: the export validates against the schema (the
// shipped log, and a log of every field at its limits), export -> import into an empty log ->
// export gives the same document, hostile or broken documents change nothing, and a target
// the object table lacks is added or skipped as asked.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/oal.h"
#include "db/tabletags.h"
#include "db/xbase/mdx.h"
#include "db/xbase/xbase.h"
#include "support/tempdir.h"

namespace vyr::db {
namespace {

namespace fs = std::filesystem;

// The tests run the built command line tool as a separate process, so they cover its arguments,
// messages and exit status as well as the conversion.
const std::string kTool = std::string(VYR_BINARY_DIR) + "/bin/vyrlume-db";
const std::string kSchema = std::string(VYR_SOURCE_DIR) + "/data/oal21/oal21.xsd";
// The schema as it came, beside the project: the independent check of what the export writes.
const std::string kReferenceSchema = std::string(VYR_SOURCE_DIR) + "/../shared/oal21/src/oal21.xsd";

// The status is the exit code, or -1 when the command could not be started or did not exit
// normally. The text holds what was read from the command's output.
struct Outcome {
  int status;
  std::string out;
};
// The command goes through the shell, so paths in it have to be quoted by the caller. The added
// redirection binds to the last command of a pipeline, and the status is that command's too.
Outcome run(const std::string& command) {
  Outcome r{-1, {}};
  if (std::FILE* p = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
    // pclose waits for the process and returns a wait status, not an exit code. WEXITSTATUS has a
    // meaning only after WIFEXITED holds, so an end by signal becomes -1.
    r.status = pclose(p);
    r.status = WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1;
  }
  return r;
}

// Binary mode keeps the bytes as they are for the exact comparisons. A file that cannot be opened
// gives an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// The temporary stream is closed at the end of the statement, so the whole text is in the file
// before the next command reads it. An existing file is replaced.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Gives each test its own copy of the shipped tables, their indexes and the profile, with helpers
// that run the tool on those copies. Tests may therefore write to the log and the object table
// freely and run in any order. The helpers use the library directly only to empty the log; export
// and import go through the tool.
class Oal : public ::testing::Test {
 protected:
  // The tables are copied together with their index files, since the tests later check both.
  // copy_file throws when a source is missing, which fails the test before its body runs.
  void SetUp() override {
    for (const char* f : {"VyrData.dbf", "VyrData.mdx", "VyrLogf.dbf", "VyrLogf.mdx", "VYRLUME.INI"})
      fs::copy_file(std::string(VYR_SOURCE_DIR) + "/data/" + f, dir_.file(f));
  }
  // Passing the copied profile makes the site and time zone come from this directory, which the
  // expected UTC times depend on.
  std::string tool(const std::string& args) const {
    return kTool + " " + args + " --profile '" + dir_.file("VYRLUME.INI") + "'";
  }
  // Each call writes the same out.xml, so the text is returned and a caller can keep an earlier
  // export to compare with a later one. A failed export is reported but does not end the test.
  std::string exportLog(const std::string& log) {
    const Outcome r = run(tool("oal-export '" + log + "' --objects '" + dir_.file("VyrData.dbf") + "' --out '" +
                           dir_.file("out.xml") + "'"));
    EXPECT_EQ(r.status, 0) << r.out;
    return readFile(dir_.file("out.xml"));
  }
  // The log emptied: every entry deleted and packed away.
  void emptyLog(const std::string& log) {
    xbase::Context ctx;
    xbase::code4init(ctx);
    ctx.autoOpen = true;
    auto t = xbase::d4open(ctx, log);
    ASSERT_TRUE(t);
    // Record numbers start at 1. Deleting only marks a record, so the count stays the same during
    // the loop and the numbers do not shift until the pack. A failed ASSERT here leaves this
    // helper, not the calling test.
    for (long r = 1; r <= xbase::d4recCount(*t); ++r) {
      ASSERT_EQ(xbase::d4go(*t, r), 0);
      xbase::d4delete(*t);
    }
    ASSERT_EQ(xbase::d4pack(*t), 0);
    ASSERT_EQ(xbase::d4close(t), 0);
  }
  void validates(const std::string& xml) {
    // GTEST_SKIP returns from this helper only. The calling test goes on with its round trip and
    // is reported as skipped at the end unless something fails.
    if (!fs::exists(kReferenceSchema)) GTEST_SKIP() << "the OAL 2.1 schema beside the project (" << kReferenceSchema
                                                    << ") is absent: the validation is skipped";
    writeFile(dir_.file("check.xml"), xml);
    // xmllint exits with a nonzero status when the document does not fit the schema, and its
    // messages are in the captured output. A missing xmllint fails the check as well, because the
    // shell then returns 127.
    const Outcome r = run("xmllint --noout --schema '" + kReferenceSchema + "' '" + dir_.file("check.xml") + "'");
    EXPECT_EQ(r.status, 0) << r.out;
  }
  // GoogleTest builds a new fixture object for each test, so no two tests share this directory.
  support::TempDir dir_{"vyr-oal"};
};

TEST_F(Oal, TheShippedLogExportsAValidDocumentThatComesBackTheSame) {
  const std::string first = exportLog(dir_.file("VyrLogf.dbf"));
  EXPECT_NE(first.find("<name>M 42</name>"), std::string::npos);
  EXPECT_NE(first.find("<begin>2026-01-11T03:40:00Z</begin>"), std::string::npos) << "21:40 CST is 03:40 UTC";
  validates(first);

  // With the log emptied, everything in the second export must have come from the document. A
  // value lost or altered on the way in shows up as a difference between the two texts.
  emptyLog(dir_.file("VyrLogf.dbf"));
  writeFile(dir_.file("in.xml"), first);
  const Outcome r = run(tool("oal-import '" + dir_.file("VyrLogf.dbf") + "' '" + dir_.file("in.xml") + "'"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(exportLog(dir_.file("VyrLogf.dbf")), first);
  // Equal exports say nothing about the index, so the tool also verifies the table after the
  // import has written to it.
  const Outcome verify = run(kTool + " verify '" + dir_.file("VyrLogf.dbf") + "'");
  EXPECT_EQ(verify.status, 0) << verify.out;
}

TEST_F(Oal, ALogOfEveryFieldAtItsLimitsValidatesAndComesBackTheSame) {
  // Entries with every field full, XML's special characters, code page 437 letters, the ends
  // of the two-digit year window, seeing on and off the scale.
  struct Entry {
    std::vector<std::string> fields;
  };
  // Table fields have a fixed width, so a text is filled up with blanks; a longer one would be cut
  // to the width without notice.
  auto field = [](std::string text, int width) {
    text.resize(static_cast<std::size_t>(width), ' ');
    return text;
  };
  const std::string accents = "Tr\x8As cr\x8Ame \x84\x94\x81";  // "Très crème äöü" in 437
  // Each row holds 15 values in the order of LogFieldLayout, and the loop below reads one for
  // every field of the layout without a bounds check. A field added to the layout needs a value in
  // each row here.
  const std::vector<std::vector<std::string>> rows = {
      {"M 42", "500101", "00:00 CST", "1", "9999", "999", "123456789012345", std::string(50, 'x'),
       "<tag> & \"quotes\" 'single' " + std::string(22, 'y'), accents, "abcdefgh.png", "042", "", "", ""},
      {"M 31", "491231", "23:59 CST", "Poor", "1'", "1", "Binoculars <10>", "a", "", "", "", "031", "", "", ""},
      {"Sun", "260630", "12:00 UTC", "5", "", "", "", "", "", "", "", "", "", "", ""},
  };
  {
    xbase::Context ctx;
    xbase::code4init(ctx);
    ctx.autoOpen = true;
    auto log = xbase::d4open(ctx, dir_.file("VyrLogf.dbf"));
    ASSERT_TRUE(log);
    std::vector<std::string> records;
    for (const auto& row : rows) {
      // A dBASE record begins with its deletion mark, and a blank there means the record is live.
      // The fields follow without separators.
      std::string record = " ";
      for (std::size_t k = 0; k < LogFieldLayout.size(); ++k) record += field(row[k], LogFieldLayout[k].width);
      records.push_back(record);
    }
    ASSERT_EQ(xbase::d4appendAll(*log, records), 0);
    // The table is closed before the export, because the tool opens the same files from another
    // process.
    ASSERT_EQ(xbase::d4close(log), 0);
  }
  const std::string first = exportLog(dir_.file("VyrLogf.dbf"));
  EXPECT_NE(first.find("Très crème äöü"), std::string::npos);
  EXPECT_NE(first.find("&lt;tag&gt; &amp; &quot;quotes&quot;"), std::string::npos);
  // 23:59 CST on 2049-12-31 is 05:59 UTC on the next day, already in 2050. The import has to
  // return to local time before it applies the year window, or this entry would not come back.
  EXPECT_NE(first.find("<begin>2050-01-01T05:59:00Z"), std::string::npos) << "49 is 2049";
  EXPECT_NE(first.find("<begin>1950-01-01T06:00:00Z"), std::string::npos) << "50 is 1950";
  validates(first);

  emptyLog(dir_.file("VyrLogf.dbf"));
  writeFile(dir_.file("in.xml"), first);
  const Outcome r = run(tool("oal-import '" + dir_.file("VyrLogf.dbf") + "' '" + dir_.file("in.xml") + "'"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(exportLog(dir_.file("VyrLogf.dbf")), first);
}

TEST_F(Oal, BrokenOrHostileDocumentsAreRefusedAndChangeNothing) {
  const std::string good = exportLog(dir_.file("VyrLogf.dbf"));
  // Changes the first occurrence only. The check that the text was found matters: without it, a
  // change in the export's wording would leave the good document unaltered in that case.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string doc = good;
    const std::size_t at = doc.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) doc.replace(at, from.size(), to);
    return doc;
  };
  // The last member is a piece of the tool's message, which shows that the document was refused
  // for the intended reason and not by some other check.
  struct Case {
    const char* what;
    std::string document;
    const char* says;
  };
  // The entity case replaces the export's first line with a declaration followed by a DOCTYPE.
  // Fully expanded, lol3 would give 5 times 5, or 25, copies of "lol", but nothing refers to it,
  // so the document type alone must cause the refusal. The version case matches the root element
  // and not the XML declaration, which does not say 2.1.
  const std::vector<Case> cases = {
      {"an unknown element", replaced("<accessories>", "<colour>red</colour><accessories>"), "schema"},
      {"a missing required element", replaced("<target>target_1</target>", ""), "schema"},
      {"a wrong namespace", replaced("xmlns:oal=\"http://groups.google.com/group/openastronomylog\"",
                                     "xmlns:oal=\"http://example.org/log\""),
       "namespace"},
      {"a billion laughs",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;\">"
       "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;\">]>\n" +
           good.substr(good.find('\n') + 1),
       "document type"},
      {"a truncated document", good.substr(0, good.size() / 2), "well-formed"},
      {"a version 3 document", replaced("version=\"2.1\"", "version=\"3.0\""), "version"},
      {"not XML at all", "\x01\x02 observations", "well-formed"},
  };
  // The files are read once, before the first case, and compared after each. The index and the
  // object table are included because an import can write to them too.
  const std::string logBefore = readFile(dir_.file("VyrLogf.dbf")), indexBefore = readFile(dir_.file("VyrLogf.mdx"));
  const std::string objectsBefore = readFile(dir_.file("VyrData.dbf"));
  for (const Case& c : cases) {
    writeFile(dir_.file("bad.xml"), c.document);
    const Outcome r = run(tool("oal-import '" + dir_.file("VyrLogf.dbf") + "' '" + dir_.file("bad.xml") + "'"));
    EXPECT_EQ(r.status, 1) << c.what << ": " << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.what << ": " << r.out;
    EXPECT_NE(r.out.find("nothing was imported"), std::string::npos) << c.what;
    EXPECT_EQ(readFile(dir_.file("VyrLogf.dbf")), logBefore) << c.what;
    EXPECT_EQ(readFile(dir_.file("VyrLogf.mdx")), indexBefore) << c.what;
    EXPECT_EQ(readFile(dir_.file("VyrData.dbf")), objectsBefore) << c.what;
  }
}

// A document of another program: a variable star the object table does not hold.
std::string foreignDocument() {
  // Target t1 is of a galaxy type, with its constellation in capitals, and is the one that would
  // need a new object; t2 carries just the name M 57. The first observation has a UTC offset and a
  // seeing value, and the third lies in 1901, before the years a stored date can hold.
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<oal:observations version="2.0" xmlns:oal="http://groups.google.com/group/openastronomylog"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <observers><observer id="o1"><name>Ann</name><surname>Other</surname></observer></observers>
  <sites><site id="s1"><name>Field</name><longitude unit="deg">7.3</longitude>
    <latitude unit="deg">50.8</latitude><timezone>60</timezone></site></sites>
  <sessions/>
  <targets>
    <target id="t1" xsi:type="oal:deepSkyGX"><datasource>Elsewhere</datasource><name>Sculptor Dwarf X</name>
      <position><ra unit="deg">15.0392</ra><dec unit="deg">-33.7089</dec></position>
      <constellation>SCL</constellation><visMag>8.6</visMag></target>
    <target id="t2" xsi:type="oal:deepSkyPN"><datasource>Elsewhere</datasource><name>M 57</name></target>
  </targets>
  <scopes/><eyepieces/><lenses/><filters/><imagers/>
  <observation><observer>o1</observer><target>t1</target><begin>2025-09-01T22:10:00+02:00</begin>
    <seeing>2</seeing><result><description>Faint glow.</description></result></observation>
  <observation><observer>o1</observer><target>t2</target><begin>2025-09-01T22:30:00Z</begin>
    <result><description>Ring seen at once.</description></result></observation>
  <observation><observer>o1</observer><target>t2</target><begin>1901-03-01T22:30:00Z</begin>
    <result><description>Before the log's years.</description></result></observation>
</oal:observations>
)";
}

TEST_F(Oal, ATargetTheObjectTableLacksIsAddedOrSkippedAsAsked) {
  writeFile(dir_.file("foreign.xml"), foreignDocument());
  const std::string log = dir_.file("VyrLogf.dbf");
  // The run that must not add objects comes first, while the object table still lacks the target.
  // In the other order the galaxy would already be there and nothing would be skipped.
  Outcome r = run(tool("oal-import '" + log + "' '" + dir_.file("foreign.xml") + "' --no-new-objects"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Sculptor Dwarf X"), std::string::npos) << "the skipped observation is named: " << r.out;
  EXPECT_NE(r.out.find("1 observations added, 0 new objects"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("observation 3 (M 57): its date lies outside"), std::string::npos) << r.out;

  r = run(tool("oal-import '" + log + "' '" + dir_.file("foreign.xml") + "'"));
  ASSERT_EQ(r.status, 0) << r.out;
  // Both datable observations count here, although the M 57 one was already added by the first
  // run: importing the same document again adds its entries again.
  EXPECT_NE(r.out.find("2 observations added, 1 new objects"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("observation 3 (M 57): its date lies outside"), std::string::npos) << "a date the log cannot hold is named: " << r.out;
  const Outcome objects = run(kTool + " seek '" + dir_.file("VyrData.dbf") + "' DNAME1 'Sculptor Dwarf X'");
  // rfind with position 0 tests whether the output starts with the text, so a 0 further along
  // cannot satisfy it.
  EXPECT_EQ(objects.out.rfind("0\t", 0), 0u) << "found: " << objects.out;
  for (const char* table : {"VyrData.dbf", "VyrLogf.dbf"}) {
    const Outcome verify = run(kTool + " verify '" + dir_.file(table) + "'");
    EXPECT_EQ(verify.status, 0) << table << ": " << verify.out;
  }
  // 22:10 at +02:00 is 20:10 UTC, 15:10 CDT in the profile's zone (summer time); the Messier number from the name.
  const Outcome entries = run(kTool + " export '" + log + "'");
  EXPECT_NE(entries.out.find("Sculptor Dwarf X,250901,15:10 CDT,2"), std::string::npos) << entries.out;
  // 22:30 UTC less five hours of summer time is 17:30 CDT. This observation has no seeing, so the
  // text looked for ends at the time.
  EXPECT_NE(entries.out.find("M 57,250901,17:30 CDT"), std::string::npos) << entries.out;
  EXPECT_NE(entries.out.find(",057,"), std::string::npos) << entries.out;
  const Outcome object = run(kTool + " export '" + dir_.file("VyrData.dbf") + "' DNAME1 | grep '^Sculptor'");
  // The element type deepSkyGX becomes G and GALXY, and SCL becomes Scl. The grep keeps only the
  // new object's line, so another galaxy in Sculptor cannot satisfy the check.
  EXPECT_NE(object.out.find(",G,GALXY,Scl,"), std::string::npos) << "the abbreviation as the table writes it: " << object.out;
}

}  // namespace
}  // namespace vyr::db

namespace vyr::db {
namespace {

// A site with an IANA zone: summer time on Europe's dates, whatever the old TZ rule says.
TEST_F(Oal, ASiteWithAZoneNameConvertsOnItsOwnSummerTimeDates) {
  // The line is appended, so the shipped settings stay in the profile and the zone name is added
  // to them.
  std::ofstream(dir_.file("VYRLUME.INI"), std::ios::app) << "Zone=Europe/Berlin\n";
  {
    xbase::Context ctx;
    xbase::code4init(ctx);
    ctx.autoOpen = true;
    auto log = xbase::d4open(ctx, dir_.file("VyrLogf.dbf"));
    ASSERT_TRUE(log);
    // Fills the first three fields and leaves the others blank, each at its layout width, behind
    // the blank that marks a live record.
    auto record = [](const std::string& date, const std::string& time) {
      std::string r = " ";
      const std::vector<std::string> values = {"M 31", date, time};
      for (std::size_t k = 0; k < LogFieldLayout.size(); ++k) {
        std::string v = k < values.size() ? values[k] : "";
        v.resize(static_cast<std::size_t>(LogFieldLayout[k].width), ' ');
        r += v;
      }
      return r;
    };
    // 2027-03-27 is still winter time in Berlin, 2027-03-28 23:00 summer time (the rule of the
    // old TZ text, US dates, would have had summer time since 2027-03-14).
    const std::vector<std::string> records = {record("270327", "23:00 CET"), record("270328", "23:00 CEST")};
    ASSERT_EQ(xbase::d4appendAll(*log, records), 0);
    ASSERT_EQ(xbase::d4close(log), 0);
  }
  const std::string first = exportLog(dir_.file("VyrLogf.dbf"));
  // 23:00 CET is one hour ahead of UTC and gives 22:00Z; a day later 23:00 CEST is two hours ahead
  // and gives 21:00Z. Summer time by the US dates would have given 21:00Z for both.
  EXPECT_NE(first.find("<begin>2027-03-27T22:00:00Z</begin>"), std::string::npos) << first;
  EXPECT_NE(first.find("<begin>2027-03-28T21:00:00Z</begin>"), std::string::npos) << first;
  // The site's offset is the standard one in minutes, 60 for Berlin, even though one of the
  // entries was made in summer time.
  EXPECT_NE(first.find("<timezone>60</timezone>"), std::string::npos);
  emptyLog(dir_.file("VyrLogf.dbf"));
  writeFile(dir_.file("in.xml"), first);
  const Outcome r = run(tool("oal-import '" + dir_.file("VyrLogf.dbf") + "' '" + dir_.file("in.xml") + "'"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(exportLog(dir_.file("VyrLogf.dbf")), first);
}

}  // namespace
}  // namespace vyr::db
