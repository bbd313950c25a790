/*
 * Checks how object and log tables move between dBASE files and fixed-width text structures. Each
 * file test makes its table in a temporary folder, opens it through a fresh context, and goes to a
 * record before loading it. Loaded texts keep their padding until they are trimmed; storing
 * changes the record buffer, and a separate write puts it in the file. Failed opens and index file
 * names are covered too.
 */
#include "db/tables.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tablefixture.h"

namespace vyr::db {
namespace {

using fixture::makeTable;
using fixture::TempDir;

TEST(Tables, OpenBindsFieldsAndLoadsTextsAtFullWidth) {
  TempDir dir;
  const std::string path = dir.file("VyrData.dbf");
  ASSERT_TRUE(makeTable(path, fixture::fieldDefs(ObjectFieldLayout),
                        {{{"DNAME1", "M 31"}, {"DCOMON", "Andromeda Galaxy"}, {"DDSPLY", "G"}, {"DMAG1", "3.4"}}}));
  xbase::Context ctx;
  xbase::code4init(ctx);
  ObjectTable t;
  ObjectFields f;
  // Filled with junk first, so the empty name after the open proves that the open cleared it.
  std::memset(&f, 'x', sizeof f);
  ASSERT_EQ(openObjectTable(ctx, path, t, f), 0);
  EXPECT_EQ(f.DNAME1[0], '\0');  // zero-filled on open
  EXPECT_EQ(t.index, nullptr);   // the production index is not opened with the table
  ASSERT_EQ(xbase::d4go(*t.table, 1), 0);
  loadObjectFields(t, f);
  EXPECT_STREQ(f.DNAME1, "M 31              ");
  EXPECT_STREQ(f.DDSPLY, "G");
  EXPECT_STREQ(f.DDESCR, std::string(50, ' ').c_str());
  trimObjectFields(f);
  EXPECT_STREQ(f.DNAME1, "M 31");
  EXPECT_STREQ(f.DCOMON, "Andromeda Galaxy");
  EXPECT_STREQ(f.DDESCR, "");

  // Store: texts go back into the record buffer, blank-padded.
  std::strcpy(f.DCOMON, "Great Nebula ");
  // The new text is shorter than "Andromeda Galaxy", so the reload also shows that no tail of the
  // old one survives.
  storeObjectFields(t, f);
  ASSERT_EQ(xbase::d4write(*t.table, 1), 0);
  closeTable(t);
  // Opening again makes the load below read what reached the file, not the old buffer.
  ASSERT_EQ(openObjectTable(ctx, path, t, f), 0);
  ASSERT_EQ(xbase::d4go(*t.table, 1), 0);
  loadObjectFields(t, f);
  EXPECT_STREQ(f.DCOMON, "Great Nebula             ");
  closeTable(t);
}

TEST(Tables, TrimTakesTrailingBlanksOnly) {
  LogFields f{};
  std::strcpy(f.OBINDX, "M 1 ");
  std::strcpy(f.OBLINE1, "  seen ");
  std::strcpy(f.OBSEE, "     ");
  trimLogFields(f);
  EXPECT_STREQ(f.OBINDX, "M 1");
  EXPECT_STREQ(f.OBLINE1, "  seen");
  EXPECT_STREQ(f.OBSEE, "");
}

TEST(Tables, OpenFailuresGiveTheEngineCode) {
  TempDir dir;
  xbase::Context ctx;
  xbase::code4init(ctx);
  LogTable t;
  LogFields f;
  EXPECT_EQ(openLogTable(ctx, dir.file("missing.dbf"), t, f), xbase::e4open);
  EXPECT_FALSE(t.isOpen());

  // A log table without OBIMAGE cannot be used through the texts: the open fails and closes it.
  const std::string path = dir.file("VyrLogf.dbf");
  ASSERT_TRUE(makeTable(path, fixture::fieldDefs(LogFieldLayout, "OBIMAGE"), {{{"OBINDX", "M 1"}}}));
  // Clears the code left by the missing file, so it cannot decide the result of the next open.
  ctx.errorCode = 0;
  EXPECT_EQ(openLogTable(ctx, path, t, f), xbase::e4field);
  EXPECT_FALSE(t.isOpen());
}

TEST(Tables, ProductionIndexNameFollowsTheTable) {
  EXPECT_EQ(productionIndexPath("/data/VyrData.dbf"), "/data/VyrData.mdx");
  // An upper-case extension gives an upper-case index extension.
  EXPECT_EQ(productionIndexPath("/data/VYRLOGF.DBF"), "/data/VYRLOGF.MDX");
  // The dot in the folder name is not taken for an extension.
  EXPECT_EQ(productionIndexPath("/da.ta/VyrData"), "/da.ta/VyrData.mdx");
}

}  // namespace
}  // namespace vyr::db
