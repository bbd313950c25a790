// The detail dialogs' record work on small tables: reading, the log list, appending,
// updating (with a rename that carries the log entries), deleting and recalling; refused
// writes that leave the files as they were; and every edit readable by vyrlume-db verify and
// an independent dBASE reader.
#include "db/recordedits.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "db/xbase/fileio.h"
#include "tablefixture.h"

namespace vyr::db {
namespace {

using fixture::makeTable;
using fixture::Record;
using fixture::TempDir;

// Returns the standard output of a shell command. A status other than zero is added to the text,
// so a failed command can't compare equal to the expected output. The number is the raw value from
// pclose, so it isn't simply the exit code.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "(no pipe)";
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  const int status = pclose(p);
  if (status != 0) out += "[exit " + std::to_string(status) + "]";
  return out;
}

// Table fields are padded with blanks to their full width. For a text of blanks only,
// find_last_not_of gives npos, npos + 1 wraps to 0, and the erase empties the string.
std::string trimmed(std::string_view text) {
  std::string s(text);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Each test starts with three objects, the second marked deleted, and three log entries: two for M
// 42 and one for M 31. Tests name these records by number, so changing their order or count here
// changes what the tests expect.
class RecordEditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makeTables({{{"DNAME1", "M 42"}, {"DCOMON", "Orion Nebula"}, {"DDSPLY", "B"}, {"DRA", "05:35:17.3"}},
                {{"DNAME1", "M 31"}, {"DDSPLY", "G"}, {"*", ""}},
                {{"DNAME1", "NGC 7000"}, {"DDSPLY", "B"}}},
               {{{"OBINDX", "M 42"}, {"OBDATE", "240105"}, {"OBTIME", "21:30 CST"}},
                {{"OBINDX", "M 42"}, {"OBDATE", "      "}, {"OBTIME", "22:10 CST"}},
                {{"OBINDX", "M 31"}, {"OBDATE", "231120"}}});
  }
  void TearDown() override { closeAll(); }

  // SetUp calls this first, and a test may call it again to put its own records in place of the
  // standard ones. The open tables are closed before their files are made anew.
  void makeTables(const std::vector<Record>& objects, const std::vector<Record>& log) {
    closeAll();
    ASSERT_TRUE(makeTable(objectPath(), fixture::fieldDefs(ObjectFieldLayout), objects, ObjectTags));
    ASSERT_TRUE(makeTable(logPath(), fixture::fieldDefs(LogFieldLayout), log, LogTags));
    open();
  }
  void open() {
    xbase::code4init(ctx_);
    ASSERT_EQ(openObjectTable(ctx_, objectPath(), objects_), 0);
    objects_.index = xbase::i4open(*objects_.table);
    ASSERT_EQ(openLogTable(ctx_, logPath(), log_), 0);
    log_.index = xbase::i4open(*log_.table);
  }
  // This also runs on tables that were never opened (the first makeTables) or are closed already
  // (TearDown after verified), so closeTable has to accept both.
  void closeAll() {
    closeTable(objects_);
    closeTable(log_);
  }
  std::string objectPath() const { return dir_.file("VyrData.dbf"); }
  std::string logPath() const { return dir_.file("VyrLogf.dbf"); }

  // Closes the tables (their writes are all made already) and reports what the check tool
  // and the independent reader say of both files.
  std::string verified() {
    // The tables stay closed after this. A test therefore calls verified after its last use of
    // objects_ and log_, or calls open again.
    closeAll();
    // The tool's own output is dropped and the echo runs only if the tool succeeds. Two good files
    // give exactly "data ok" and "log ok"; a failure leaves its word out and adds an exit status
    // instead.
    const std::string tool = std::string(VYR_BINARY_DIR) + "/bin/vyrlume-db verify ";
    return run(tool + objectPath() + " >/dev/null 2>&1 && echo data ok") +
           run(tool + logPath() + " >/dev/null 2>&1 && echo log ok");
  }
  // Error output is joined to the result, so a reader that can't run shows its reason in the text
  // the failed checks print.
  std::string independentRead(const std::string& path) {
    return run(std::string(VYR_PYTHON) + " " + VYR_SOURCE_DIR + "/tests/db/xbase/read_with_python_dbf.py " + path +
               " 2>&1");
  }

  // The OBINDX of every entry, in record order.
  std::vector<std::string> entryNames() {
    std::vector<std::string> out;
    // The walk goes by record number and not by a tag, and it ends at the first number d4go
    // refuses, the one after the last record.
    for (long r = 1; xbase::d4go(*log_.table, r) == 0; ++r) out.push_back(trimmed(xbase::f4str(*log_.fields[0])));
    return out;
  }

  // A loaded record has its fields padded to full width. The tests trim them first, so that they
  // hold plain texts before one is changed and the whole set is handed to updateObject.
  static ObjectFields fieldsOf(const ObjectRecord& r) {
    ObjectFields f = r.fields;
    trimObjectFields(f);
    return f;
  }

  // Members are destroyed in reverse order, so the directory outlives the context and the tables
  // that use its files.
  TempDir dir_;
  xbase::Context ctx_;
  ObjectTable objects_;
  LogTable log_;
};

TEST_F(RecordEditsTest, ReadsARecordWithItsDeletionMark) {
  const auto m42 = readObjectRecord(1, objects_, log_);
  ASSERT_TRUE(m42);
  EXPECT_EQ(std::string(m42->fields.DNAME1), "M 42              ");  // full width as loaded
  EXPECT_FALSE(m42->deleted);
  const auto m31 = readObjectRecord(2, objects_, log_);
  ASSERT_TRUE(m31);
  EXPECT_TRUE(m31->deleted);
  // Record numbers run from 1 to the record count, here 3. The numbers just outside, 4 and 0, give
  // no record, and neither does a closed table.
  EXPECT_FALSE(readObjectRecord(4, objects_, log_));
  EXPECT_FALSE(readObjectRecord(0, objects_, log_));
  closeAll();
  EXPECT_FALSE(readObjectRecord(1, objects_, log_));
}

TEST_F(RecordEditsTest, ListsTheObjectsEntriesOldestFirst) {
  const std::vector<LogEntryLine> lines = listLogEntries("M 42", log_);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].recordNumber, 2);  // the blank date sorts first
  EXPECT_EQ(lines[0].line, " *             ");
  EXPECT_EQ(lines[1].recordNumber, 1);
  EXPECT_EQ(lines[1].line, "  2024-01-05   ");
  EXPECT_TRUE(listLogEntries("M 4", log_).empty()) << "the whole name links, not a prefix";
  EXPECT_TRUE(listLogEntries("NGC 7000", log_).empty());
}

TEST_F(RecordEditsTest, AnObjectWith300EntriesLists256) {
  std::vector<Record> log;
  // The dates are written newest first, so the list order can't come from the record order: i = 0,
  // the oldest day, becomes record 300.
  for (int i = 299; i >= 0; --i) {
    char date[16];
    // Each month gets 28 days, which keeps every date real. The 256th day is i = 255: 255 / 28 = 9
    // gives month 10 and 255 % 28 = 3 gives day 4.
    std::snprintf(date, sizeof date, "24%02d%02d", 1 + i / 28, 1 + i % 28);
    log.push_back({{"OBINDX", "Vega"}, {"OBDATE", date}});
  }
  makeTables({{{"DNAME1", "Vega"}}}, log);
  const std::vector<LogEntryLine> lines = listLogEntries("Vega", log_);
  ASSERT_EQ(lines.size(), kMaxLogEntries);
  EXPECT_EQ(lines.front().line, "  2024-01-01   ");
  EXPECT_EQ(lines.front().recordNumber, 300);
  EXPECT_EQ(lines.back().line, "  2024-10-04   ");  // the 256th day listed
}

TEST_F(RecordEditsTest, EntriesAreListedByTheirRealDateAndDeletedOnesLast) {
  // As plain text "98" would sort after "26", but it stands for 1998 and comes first. The two
  // entries of one day are ordered by their time, 20:00 (record 3) before 21:00 (record 1). The
  // deleted entry of 2001 would be second by date, yet goes to the end.
  makeTables({{{"DNAME1", "Vega"}}}, {{{"OBINDX", "Vega"}, {"OBDATE", "260110"}, {"OBTIME", "21:00 CET"}},
                                      {{"OBINDX", "Vega"}, {"OBDATE", "980105"}},
                                      {{"OBINDX", "Vega"}, {"OBDATE", "260110"}, {"OBTIME", "20:00 CET"}},
                                      {{"OBINDX", "Vega"}, {"OBDATE", "010101"}, {"*", ""}}});
  std::vector<std::pair<long, std::string>> got;
  for (const LogEntryLine& l : listLogEntries("Vega", log_)) got.push_back({l.recordNumber, l.line + (l.deleted ? "x" : "")});
  EXPECT_EQ(got, (std::vector<std::pair<long, std::string>>{{2, "  1998-01-05   "},
                                                             {3, "  2026-01-10   "},
                                                             {1, "  2026-01-10   "},
                                                             {4, "  2001-01-01   x"}}));
}

TEST(LogDateLine, ShowsFourDigitYearsAndMarksABlankDate) {
  struct Case {
    const char* date;
    const char* listed;
  };
  const Case cases[] = {
      {"240105", "  2024-01-05   "},
      {"980105", "  1998-01-05   "},  // the window 1950-2049
      {"500101", "  1950-01-01   "},
      {"491231", "  2049-12-31   "},
      {"      ", " *             "},
      {"2 0105", "  2 0105       "},  // not a date: shown as stored
  };
  // The date, the mark for a blank date and the text shown as stored are all padded to one width,
  // so the lines of a list stay in columns.
  for (const Case& c : cases) EXPECT_EQ(logDateLine(c.date), c.listed) << c.date;
}

TEST_F(RecordEditsTest, AddUpdateDeleteAndALogEntryReachTheFiles) {
  // The braces set every field to an empty string, so the fields not filled in below are written
  // blank.
  ObjectFields added{};
  std::snprintf(added.DNAME1, sizeof added.DNAME1, "Comet West");
  std::snprintf(added.DDSPLY, sizeof added.DDSPLY, "*");
  std::snprintf(added.DRA, sizeof added.DRA, "12:00:00.0");
  const EditResult a = appendObject(added, objects_);
  ASSERT_TRUE(a.ok()) << a.error;
  // Deleted records keep their place in the file, so the new object follows the three others as
  // record 4.
  EXPECT_EQ(a.recordNumber, 4);

  ObjectFields m42 = fieldsOf(*readObjectRecord(1, objects_, log_));
  std::snprintf(m42.DRA, sizeof m42.DRA, "05:35:20.0");
  // The name in the fields equals the old name, so this is a plain update and the log entries of M
  // 42 keep their link.
  ASSERT_TRUE(updateObject(1, m42, "M 42", objects_, log_).ok());
  ASSERT_TRUE(deleteObject(3, objects_).ok());
  ASSERT_TRUE(recallObject(2, objects_).ok());

  const EditResult entry = appendLogEntry("Comet West", "260412", "21:05 CDT", log_);
  ASSERT_TRUE(entry.ok()) << entry.error;
  EXPECT_EQ(entry.recordNumber, 4);
  auto logged = readLogEntry(4, log_);
  ASSERT_TRUE(logged);
  EXPECT_EQ(trimmed(logged->fields.OBTIME), "21:05 CDT");
  EXPECT_EQ(trimmed(logged->fields.OBLINE1), "");
  // The entry is changed in a copy of what was read, because writeLogEntry takes the whole set of
  // fields; a fresh one would blank the date, the time and the object's name.
  LogFields seen = logged->fields;
  std::snprintf(seen.OBLINE1, sizeof seen.OBLINE1, "Tail 5 degrees long");
  std::snprintf(seen.OBIMAGE, sizeof seen.OBIMAGE, "west.png");
  ASSERT_TRUE(writeLogEntry(4, seen, log_).ok());
  ASSERT_TRUE(deleteLogEntry(3, log_).ok());

  // This needs the open tables, so it comes before verified closes them. The independent reader
  // then sees the files with no table open.
  EXPECT_EQ(listLogEntries("Comet West", log_).size(), 1u);
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
  // The reader prints one line per record, with fields parted by bars. The character before the
  // first field is the deletion mark: a blank for a live record, a star for a deleted one.
  const std::string data = independentRead(objectPath());
  EXPECT_NE(data.find("\n M 42||Orion Nebula|B|||05:35:20.0|"), std::string::npos) << data;
  EXPECT_NE(data.find("\n M 31|"), std::string::npos) << "recalled\n" << data;
  EXPECT_NE(data.find("\n*NGC 7000|"), std::string::npos) << "deleted\n" << data;
  EXPECT_NE(data.find("\n Comet West|||*|||12:00:00.0|"), std::string::npos) << data;
  const std::string log = independentRead(logPath());
  EXPECT_NE(log.find("\n Comet West|260412|21:05 CDT|||||Tail 5 degrees long"), std::string::npos) << log;
  EXPECT_NE(log.find("Tail 5 degrees long|||west.png|"), std::string::npos) << log;
  EXPECT_NE(log.find("\n*M 31|231120|"), std::string::npos) << log;
}

TEST_F(RecordEditsTest, ARenameTakesTheLogEntriesAlong) {
  ObjectFields m42 = fieldsOf(*readObjectRecord(1, objects_, log_));
  std::snprintf(m42.DNAME1, sizeof m42.DNAME1, "NGC 1976");
  // The old name is given here at full width, as a record is loaded, while other tests give it
  // trimmed. Both have to find the same entries.
  ASSERT_TRUE(updateObject(1, m42, "M 42              ", objects_, log_).ok());
  // Only the two entries that carried the old name change; the entry of another object stays as it
  // was.
  EXPECT_EQ(entryNames(), (std::vector<std::string>{"NGC 1976", "NGC 1976", "M 31"}));
  EXPECT_EQ(listLogEntries("NGC 1976", log_).size(), 2u);
  EXPECT_TRUE(listLogEntries("M 42", log_).empty());
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
}

TEST_F(RecordEditsTest, ARenameThatCannotBeWrittenLeavesTheEntriesAsTheyWere) {
  ObjectFields m42 = fieldsOf(*readObjectRecord(1, objects_, log_));
  std::snprintf(m42.DNAME1, sizeof m42.DNAME1, "NGC 1976");
  // There is no record 9 to write: the entries renamed first are named back.
  const EditResult r = updateObject(9, m42, "M 42", objects_, log_);
  EXPECT_STREQ(r.error, "The object could not be saved in the database.");
  EXPECT_EQ(entryNames(), (std::vector<std::string>{"M 42", "M 42", "M 31"}));
  // The entries must also be found under the old name again, beyond having the right text in their
  // records.
  EXPECT_EQ(listLogEntries("M 42", log_).size(), 2u);
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
}

TEST_F(RecordEditsTest, RefusedWritesReportTheirStepAndChangeNothing) {
  ObjectFields m42 = fieldsOf(*readObjectRecord(1, objects_, log_));
  std::snprintf(m42.DCOMON, sizeof m42.DCOMON, "Great Nebula");
  LogFields entry = readLogEntry(1, log_)->fields;
  std::snprintf(entry.OBLINE1, sizeof entry.OBLINE1, "lost?");

  // One edit made while writes fail, with the message that tells the user which step was refused.
  struct Step {
    const char* what;
    std::function<EditResult()> edit;
    const char* error;
  };
  const Step steps[] = {
      {"update", [&] { return updateObject(1, m42, "M 42", objects_, log_); }, "The object could not be saved in the database."},
      {"rename", [&] {
         // The rename works on its own copy, because the lambdas share m42 by reference and the
         // later add step uses it too. The log entries are renamed before the object is written,
         // so the refused write is the log's and the message speaks of the observation.
         ObjectFields renamed = m42;
         std::snprintf(renamed.DNAME1, sizeof renamed.DNAME1, "NGC 1976");
         return updateObject(1, renamed, "M 42", objects_, log_);
       }, "The observation could not be saved in the log."},
      {"add", [&] { return appendObject(m42, objects_); }, "The object could not be added to the database."},
      {"delete", [&] { return deleteObject(1, objects_); }, "The object could not be saved in the database."},
      {"log write", [&] { return writeLogEntry(1, entry, log_); }, "The observation could not be saved in the log."},
      {"log entry", [&] { return appendLogEntry("M 42", "260101", "20:00 CST", log_); }, "The observation could not be added to the log."},
      {"log delete", [&] { return deleteLogEntry(1, log_); }, "The observation could not be saved in the log."},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    xbase::setWriteFault(xbase::WriteFault::Fail, 0);
    const EditResult r = s.edit();
    // The fault is lifted before anything else touches the tables, so only the edit itself is
    // refused and the reads below work normally.
    xbase::setWriteFault(xbase::WriteFault::None, 0);
    EXPECT_STREQ(r.error, s.error);
    // The refused change was taken back out of the record buffer; the next move writes the
    // record as it was, so each step starts from a clean buffer.
    ASSERT_TRUE(readObjectRecord(1, objects_, log_));
    // A rename touches both tables, so both are moved and read after each step.
    ASSERT_TRUE(readLogEntry(1, log_));
  }
  // Moving about the tables now writes nothing the user was told had failed.
  EXPECT_EQ(entryNames(), (std::vector<std::string>{"M 42", "M 42", "M 31"}));
  const auto after = readObjectRecord(1, objects_, log_);
  // The fields changed above, DCOMON and OBLINE1, must still hold their old texts, in the open
  // tables as well as in the files.
  EXPECT_EQ(trimmed(after->fields.DCOMON), "Orion Nebula");
  EXPECT_FALSE(after->deleted);
  EXPECT_EQ(trimmed(readLogEntry(1, log_)->fields.OBLINE1), "");
  // The two refused appends must not leave a fourth record behind in either table.
  EXPECT_EQ(xbase::d4recCount(*objects_.table), 3);
  EXPECT_EQ(xbase::d4recCount(*log_.table), 3);
  EXPECT_EQ(verified(), "data ok\nlog ok\n");
}

TEST_F(RecordEditsTest, TablesThatAreNotOpenRefuseEveryEdit) {
  closeAll();
  ObjectFields none{};
  // Each edit answers with the same message as for a failed write, so a caller needs no separate
  // case for a closed table.
  EXPECT_STREQ(appendObject(none, objects_).error, "The object could not be added to the database.");
  EXPECT_STREQ(updateObject(1, none, "", objects_, log_).error, "The object could not be saved in the database.");
  EXPECT_STREQ(appendLogEntry("M 42", "", "", log_).error, "The observation could not be added to the log.");
  // Reading has no message to give: a closed log yields no entry and an empty list.
  EXPECT_FALSE(readLogEntry(1, log_));
  EXPECT_TRUE(listLogEntries("M 42", log_).empty());
}

}  // namespace
}  // namespace vyr::db
