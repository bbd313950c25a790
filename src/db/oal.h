// The observing log as an Open Astronomy Log (OAL) 2.1 document, the common exchange format
// of observing programs: written from VyrLogf (with the objects of VyrData as the targets),
// and read back into VyrLogf from a document of this or another program.
//
//   OalExport out = exportOal(objects, log, options);            // out.xml, out.notes
//   OalImport in = readOal(text, schemaPath);                     // refused: in.error
//   applyOalImport(objects, log, in, {.addNewObjects = true});    // all or nothing
//
// What maps: the observer, the site, one session per observing night, the targets (name,
// second and common name as aliases, type, place in J2000.0, constellation) and one
// observation per log entry: its instant in UTC, the seeing when it is on the 1-5 scale, the
// magnification, the telescope (as the accessories text), the notes as the result's
// description (with "Seeing: " and "Size: " lines for the texts that have no element), and
// the image file. The Messier column is derived from the target's name on import; the Herschel
// columns have no place in OAL and are named among the notes of an export.
//
// Reading refuses, changing nothing: a document that is not well formed, has a document type
// (and so entities: no expansion is ever done), is not in the OAL namespace, or does not
// validate against the schema (unknown or missing elements).
//
// Thread: any; the tables are the caller's, used by this thread only.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vyr::xbase {
class Table;
}

namespace vyr::db {

inline constexpr const char* kOalNamespace = "http://groups.google.com/group/openastronomylog";

struct OalSite {
  std::string name;
  double latitudeDegrees = 0.0;       // north positive
  double longitudeEastDegrees = 0.0;  // east positive, as OAL has it
  int timezoneMinutes = 0;            // standard time's offset from UT, east positive
};

// The local time of a log entry as UTC and back, in the zone of the profile.
struct OalClock {
  // OBDATE "yymmdd" and OBTIME "HH:MM ZZZ" as a UTC instant; nothing when they cannot be
  // read (the export then names the entry and leaves it out).
  std::function<std::optional<std::time_t>(const std::string& date, const std::string& time)> toUtc;
  // A UTC instant as the OBDATE and OBTIME texts of the site's local time.
  std::function<std::pair<std::string, std::string>(std::time_t utc)> toLocal;
};

// A log entry's OBDATE "yymmdd" and OBTIME "HH:MM ZZZ" as calendar fields (the year read in
// the window 1950-2049) and the zone's name; nothing when they cannot be read.
struct OalEntryTime {
  std::tm fields{};
  std::string zone;
};
std::optional<OalEntryTime> readEntryTime(const std::string& date, const std::string& time);
// "UT", "UTC", "GMT" and "Z": a time that needs no zone.
bool isUniversalZoneName(const std::string& zone);

// Writes a document whole or not at all: a new file beside path, synced, renamed over it.
// False (errno telling why) when it could not be written; nothing is left behind then.
bool writeOalDocument(const std::string& path, const std::string& xml);

// The clock of a three-group time-zone text ("CST+06CDT": the standard zone's name, hours
// west of Greenwich, the summer zone's name): a time named by the standard zone is that many
// hours behind UT, one named by the summer zone an hour less, "UT", "UTC" and "GMT" none.
// toLocal uses the process's local time (the program sets TZ from the same text).
OalClock oalClockForZone(const std::string& threeGroupZone);

// The clock of the process's own time zone (TZ), through the C library: for a site whose zone
// is an IANA name, in a program that has set TZ to it. An entry's zone name picks summer or
// standard time where the local time occurs twice.
OalClock oalClockForProcessZone();

struct OalExportOptions {
  std::string observerName = "Vyrlume";
  std::string observerSurname = "Observer";
  OalSite site;
  OalClock clock;
};

struct OalExport {
  std::string xml;                 // UTF-8, OAL 2.1
  std::vector<std::string> notes;  // what could not be mapped, one line each
  int observations = 0;
  std::string error;               // set when nothing could be written (a table unreadable)
};

// The log's entries (not the deleted ones) in record order.
OalExport exportOal(xbase::Table& objects, xbase::Table& log, const OalExportOptions& options);

// One observation read from a document, as the log would hold it.
struct OalObservation {
  std::string targetName;                 // at most 18 characters (DNAME1)
  std::vector<std::string> aliases;
  char displayType = 'X';                 // from the target's type
  std::string typeText;                   // DTYPE
  std::optional<double> raHours, decDegrees;  // J2000.0
  std::string constellation;
  std::optional<double> magnitude;
  std::time_t beginUtc = 0;
  std::string seeing, size, power, scope, image;
  std::vector<std::string> lines;          // OBLINE1..3, each at most 50 characters
  std::string context;                     // "observation 3 (M 42)" for messages
};

struct OalImport {
  std::vector<OalObservation> observations;
  std::vector<std::string> notes;  // what was read but has no place in the log
  std::string error;               // the refusal; empty when the document was read
};

// Parses and checks a document; schemaPath is the OAL 2.1 schema (oal21.xsd), which must be
// readable: without it nothing is imported.
OalImport readOal(const std::string& text, const std::string& schemaPath);

struct OalApplyOptions {
  bool addNewObjects = true;  // a target that is not in VyrData: add it, or skip its observations
  OalClock clock;
};

struct OalApplied {
  int entriesAdded = 0;
  int objectsAdded = 0;
  std::vector<std::string> skipped;  // observations left out, named
  std::string error;                 // set when nothing was changed
};

// The names of the targets of in that VyrData does not hold (by DNAME1), once each.
std::vector<std::string> oalNewTargets(xbase::Table& objects, const OalImport& in);

// Adds the observations to the log (and the new objects to VyrData), all or nothing.
OalApplied applyOalImport(xbase::Table& objects, xbase::Table& log, const OalImport& in,
                          const OalApplyOptions& options);

}  // namespace vyr::db

namespace vyr::settings {
struct Settings;
}

namespace vyr::db {

// The export's observer, site and clock from the program's settings: the site's latitude and
// longitude (turned east positive), its standard time's offset, the time-zone text's clock;
// the observer is the user's full name from the account (or the login name). A site with an
// IANA zone needs the clock and offset of that zone: the caller puts them in (a tool through
// TZ and oalClockForProcessZone, the program through its site zone).
OalExportOptions oalOptionsFromSettings(const settings::Settings& settings);

// The OAL 2.1 schema the program ships beside its data ("oal21/oal21.xsd" in the program
// folder).
std::string oalSchemaPath(const settings::Settings& settings);

}  // namespace vyr::db
