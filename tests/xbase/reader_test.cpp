// A table the engine writes is read back by an independent dBASE reader (python3-dbf).
#include <gtest/gtest.h>

#include <cstdio>

#include "testutil.h"

namespace {

using namespace xbtest;

// Writes a small table with the engine, closes it, and has a Python script print it for comparison
// as text. run() collects the script's output and adds a non-zero exit to that text, so a failing
// script breaks the comparison; it gives an empty string when the command can't be started. The
// table must be closed before the script reads it.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  const int status = pclose(p);
  if (status != 0) out += "[exit " + std::to_string(status) + "]";
  return out;
}

TEST(IndependentReader, ReadsWhatTheEngineWrote) {
  ScratchDir dir;
  Context ctx = quietContext();
  const std::string path = dir.path("VyrLogf.dbf");
  const std::vector<FieldDef> fields = {{"OBINDX", 'C', 18, 0}, {"OBDATE", 'C', 6, 0}, {"COUNT", 'N', 5, 0},
                                        {"SIZE", 'N', 7, 2},    {"SEEN", 'D', 8, 0},   {"OK", 'L', 1, 0}};
  auto t = d4create(ctx, path, fields);
  ASSERT_TRUE(t);
  ASSERT_NE(i4create(*t, logTagDefs().empty() ? std::vector<TagDef>{} :
                         std::vector<TagDef>{{"OBINDX", "OBINDX+OBDATE", ".NOT. DELETED()", false, false}}),
            nullptr);
  ASSERT_EQ(appendRecord(*t, {"M 31", "240105", "   12", "  -1.25", "20240105", "T"}), 0);
  ASSERT_EQ(appendRecord(*t, {"NGC 7000", "231115", "    0", "   0.00", "19991231", "F"}), 0);
  // Blank values in a deleted record: the reader should still list it, with None for the empty
  // number, date and logical fields.
  ASSERT_EQ(appendRecord(*t, {"Gone", "", "", "", "", ""}, true), 0);
  ASSERT_EQ(d4go(*t, 1), 0);
  f4assign(*d4field(*t, "OBINDX"), "M 31 Andromeda galaxy");  // cut to 18
  ASSERT_EQ(d4write(*t, 1), 0);
  ASSERT_EQ(d4close(t), 0);

  // Standard error is merged in, so a Python traceback appears in the failure message.
  const std::string out = run(std::string(VYR_PYTHON) + " " + VYR_SOURCE_DIR +
                              "/tests/xbase/read_with_python_dbf.py " + path + " 2>&1");
  // The count of 3 includes the deleted record, whose line starts with "*" where the others have a
  // blank.
  EXPECT_EQ(out,
            "OBINDX:C:18:0 OBDATE:C:6:0 COUNT:N:5:0 SIZE:N:7:2 SEEN:D:8:0 OK:L:1:0\n"
            "3\n"
            " M 31 Andromeda gal|240105|12|-1.25|2024-01-05|True\n"
            " NGC 7000|231115|0|0.0|1999-12-31|False\n"
            "*Gone||None|None|None|None\n");
}

}  // namespace
