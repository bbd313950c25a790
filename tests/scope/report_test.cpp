// The report stream's byte rules and the position columns: the worked reports, damaged
// fields that keep the last position, and streams that never make a report.
#include "scope/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vyr::scope {
namespace {

// A report with the given 14 characters in columns 43-56.
std::string reportWith(const std::string& position) {
  std::string line(43, 'x');
  line += position;
  line.resize(kReportChars, 'y');
  return line;
}

// Every report the stream makes, in order.
std::vector<std::string> reportsOf(const std::string& stream) {
  ReportLine line;
  std::vector<std::string> reports;
  for (char c : stream) {
    if (!line.add(static_cast<std::uint8_t>(c))) continue;
    reports.emplace_back(line.text());
    line.clear();
  }
  return reports;
}

TEST(ReportPosition, WorkedReports) {
  struct Case {
    const char* columns;
    float ra;
    float dec;
  };
  const Case cases[] = {
      {"05:34.7 +22:01", 5.578333f, 22.016667f},
      {"05:34.7 -05:30", 5.578333f, -5.5f},
      {"05:34.7 -00:30", 5.578333f, -0.5f},  // the sign covers the minutes too
      {"05:34.7  22:01", 5.578333f, 22.016667f},
      {"23:59.9 +90:00", 23.998333f, 90.0f},
      {"00:00.0 -90:00", 0.0f, -90.0f},
  };
  for (const Case& c : cases) {
    const auto at = parseReportPosition(reportWith(c.columns));
    ASSERT_TRUE(at) << c.columns;
    EXPECT_NEAR(at->raHours, c.ra, 1e-5) << c.columns;
    EXPECT_NEAR(at->decDegrees, c.dec, 1e-5) << c.columns;
  }
}

TEST(ReportPosition, DamagedFieldsGiveNothing) {
  const char* damaged[] = {
      "0x:34.7 +22:01", "05:3 .7 +22:01", "05:34.? +22:01", "05:34.7 +2 :01", "05:34.7 +22:-1",
      "24:00.0 +22:01", "05:60.0 +22:01", "05:34.7 +91:00", "05:34.7 +90:01", "05:34.7 +22:60",
      "05:34.7 *22:01", " 5:34.7 +22:01", "05:34.7 +22:1 ",
  };
  for (const char* columns : damaged) EXPECT_FALSE(parseReportPosition(reportWith(columns))) << columns;
  EXPECT_FALSE(parseReportPosition(reportWith("05:34.7 +22:01").substr(0, 56)));
  EXPECT_FALSE(parseReportPosition(""));
}

TEST(ReportLine, SeventyTwoCharactersMakeAReport) {
  const std::string report = reportWith("05:34.7 +22:01");
  EXPECT_EQ(reportsOf(report), std::vector<std::string>{report});
  EXPECT_EQ(reportsOf(report + "\r" + report + "\r"), (std::vector<std::string>{report, report}));
  // The characters after a report start the next one at once.
  EXPECT_EQ(reportsOf(report + report), (std::vector<std::string>{report, report}));
}

TEST(ReportLine, ByteRules) {
  const std::string report = reportWith("05:34.7 +22:01");
  struct Case {
    const char* what;
    std::string stream;
    std::vector<std::string> reports;
  };
  std::string withNul = report;
  withNul[10] = '\0';
  std::string blanked = report;
  blanked[10] = ' ';
  const Case cases[] = {
      {"a line broken after 50 characters is dropped", report.substr(0, 50) + "\r" + report, {report}},
      {"a line feed is ignored", report.substr(0, 30) + "\n" + report.substr(30), {report}},
      {"a backspace removes the previous character", report.substr(0, 30) + "Z\b" + report.substr(30), {report}},
      {"a backspace on an empty line does nothing", "\b\b\b" + report, {report}},
      {"a burst of backspaces empties the line", report.substr(0, 60) + std::string(100, '\b') + report, {report}},
      {"NUL is a blank", withNul, {blanked}},
      {"71 characters and a return make nothing", report.substr(0, 71) + "\r", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(reportsOf(c.stream), c.reports) << c.what;
}

TEST(ReportLine, NeverHoldsMoreThanItsBuffer) {
  // Megabytes without a carriage return, and of backspaces and NULs: the line stays within
  // its buffer and makes a report every 72 characters that survive.
  ReportLine line;
  std::size_t reports = 0;
  for (std::size_t i = 0; i < 3'000'000; ++i) {
    const std::uint8_t byte = i % 1000 < 900 ? static_cast<std::uint8_t>('A' + i % 26) : (i % 2 ? 8 : 0);
    if (line.add(byte)) {
      ++reports;
      EXPECT_EQ(line.text().size(), kReportChars);
      line.clear();
    }
    ASSERT_LE(line.text().size(), kLineBufferChars);
  }
  EXPECT_GT(reports, 30'000u);
}

}  // namespace
}  // namespace vyr::scope
