/*
 * Runs the two OAL verbs from command line to exit status. The words are sorted into an OalArgs
 * first, then the profile is read, because the site, the time zone and the default schema path
 * come from it. Next the object table and the log are opened, each under its own Context, and one
 * branch turns them into an XML document while the other applies a parsed document to them. Once
 * both tables are open, a failure is kept in a status rather than returned, so that both still get
 * closed.
 */
#include "oalverbs.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <unistd.h>
#include <cerrno>
#include <ctime>
#include <cstdlib>

#include "db/oal.h"
#include "db/xbase/fileio.h"
#include "db/xbase/xbase.h"
#include "settings/settings.h"

namespace vyr::dbtool {
namespace {

using namespace vyr::xbase;

// An empty string means "not given": runOalVerb then fills in the default, or for `out` writes to
// standard output.
struct OalArgs {
  std::string log, document, objects, profile, schema, out;
  bool noNewObjects = false;
};

// For mistakes in the command line itself: the reason is followed by the usage, and the status
// differs from that of fail(), so a script can tell the two apart.
int refuse(const std::string& what) {
  std::fprintf(stderr, "vyrlume-db: %s\n", what.c_str());
  std::fputs(kOalUsage, stderr);
  return 2;
}

int fail(const std::string& what) {
  std::fprintf(stderr, "vyrlume-db: %s\n", what.c_str());
  return 1;
}

// The folder of a path, with its "/"; "./" for a bare name.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The flags are set on the Context before d4open is handed it. A null result means the open
// failed, and the caller takes the reason from the errorText of that same Context.
std::unique_ptr<Table> openTable(Context& ctx, const std::string& path, bool readOnly) {
  // As the other verbs: an import has the tables to itself, an export shares them.
  ctx.readOnly = readOnly;
  ctx.holdExclusive = !readOnly;
  return d4open(ctx, path);
}

void printNotes(const std::vector<std::string>& notes) {
  for (const std::string& n : notes) std::fprintf(stderr, "vyrlume-db: note: %s\n", n.c_str());
}

}  // namespace

// A namespace-scope const has internal linkage by default; the extern declaration in the included
// header is what lets other sources link to this one.
const char* const kOalUsage =
    "       vyrlume-db oal-export LOG.dbf [--objects FILE.dbf] [--profile FILE] [--out FILE.xml]\n"
    "       vyrlume-db oal-import LOG.dbf FILE.xml [--objects FILE.dbf] [--profile FILE]\n"
    "                  [--schema FILE.xsd] [--no-new-objects]\n"
    "oal-export writes the observing log as an OAL 2.1 document (to standard output without\n"
    "--out); oal-import adds the observations of an OAL 2.0 or 2.1 document to the log, all\n"
    "or none, adding a target the object table lacks as a new object (--no-new-objects skips\n"
    "its observations instead and names them). The object table and the profile default to\n"
    "VyrData.dbf and VYRLUME.INI beside the log; the schema to oal21/oal21.xsd beside the\n"
    "program. What could not be mapped is named on standard error.\n";

// `all` must hold at least the verb, since all[0] is read unchecked, and a verb other than
// "oal-export" is handled as an import.
int runOalVerb(const std::vector<std::string>& all, const char* argv0) {
  const bool exporting = all[0] == "oal-export";
  OalArgs a;
  std::vector<std::string> plain;
  for (std::size_t i = 1; i < all.size(); ++i) {
    const std::string& s = all[i];
    // Takes the word after an option and moves `i` onto it, so the loop does not see it again as a
    // plain argument. It returns false when the option is the last word.
    auto value = [&](std::string& into) {
      if (i + 1 >= all.size()) return false;
      into = all[++i];
      return true;
    };
    if (s == "--objects") {
      if (!value(a.objects)) return refuse(all[0] + ": --objects needs FILE.dbf");
    } else if (s == "--profile") {
      if (!value(a.profile)) return refuse(all[0] + ": --profile needs FILE");
    } else if (s == "--out" && exporting) {
      if (!value(a.out)) return refuse(all[0] + ": --out needs FILE.xml");
    } else if (s == "--schema" && !exporting) {
      if (!value(a.schema)) return refuse(all[0] + ": --schema needs FILE.xsd");
    } else if (s == "--no-new-objects" && !exporting) {
      a.noNewObjects = true;
    } else if (s.rfind("--", 0) == 0) {
      // An option of the other verb also ends here, for example --out with oal-import, because the
      // tests above include the direction.
      return refuse(all[0] + ": " + s + ": not an option of this verb");
    } else {
      plain.push_back(s);
    }
  }
  // Checked before plain[0] and plain[1] are read below.
  if (plain.size() != (exporting ? 1u : 2u))
    return refuse(all[0] + (exporting ? ": needs LOG.dbf" : ": needs LOG.dbf FILE.xml"));
  a.log = plain[0];
  if (!exporting) a.document = plain[1];
  const std::string folder = folderOf(a.log);
  if (a.objects.empty()) a.objects = folder + "VyrData.dbf";
  if (a.profile.empty()) a.profile = folder + "VYRLUME.INI";

  // The profile gives the site and the time zone (and sets TZ for the local times).
  settings::Settings& settings = settings::programSettings();
  std::string why;
  std::fflush(stdout);
  if (settings::readSettings(settings, argv0, a.profile, &why) != 0)
    return fail(all[0] + ": the profile " + a.profile + " cannot be used: " + why);
  // Has to follow readSettings, as the path is worked out from the settings it fills.
  if (a.schema.empty()) a.schema = db::oalSchemaPath(settings);
  // A site with an IANA zone: this tool's local times are that zone's (the C library knows
  // its summer time), so the log's times convert to UTC on the right dates.
  db::OalExportOptions exportOptions = db::oalOptionsFromSettings(settings);
  db::OalClock clock = exportOptions.clock;
  if (!settings.site.zoneName.empty()) {
    setenv("TZ", settings.site.zoneName.c_str(), 1);
    tzset();
    clock = db::oalClockForProcessZone();
    exportOptions.clock = clock;
    // The standard time's offset: the C library's, east positive.
    exportOptions.site.timezoneMinutes = static_cast<int>(-timezone / 60);
  }

  Context ctx;
  code4init(ctx);
  ctx.reportToStdout = false;
  // An import keeps both tables' indexes in step with the records it adds.
  ctx.autoOpen = !exporting;
  auto objects = openTable(ctx, a.objects, exporting);
  if (!objects) return fail(all[0] + ": the object table " + a.objects + " cannot be opened: " + ctx.errorText);
  Context logCtx;
  code4init(logCtx);
  logCtx.reportToStdout = false;
  logCtx.autoOpen = !exporting;
  auto log = openTable(logCtx, a.log, exporting);
  if (!log) return fail(all[0] + ": the observing log " + a.log + " cannot be opened: " + logCtx.errorText);

  int rc = 0;
  if (exporting) {
    const db::OalExport out = db::exportOal(*objects, *log, exportOptions);
    // Printed before the error is looked at, so the notes of a failed export are shown too. They
    // go to standard error, which keeps a document sent to standard output free of them.
    printNotes(out.notes);
    if (!out.error.empty()) {
      rc = fail("oal-export: " + out.error);
    } else if (a.out.empty()) {
      std::fwrite(out.xml.data(), 1, out.xml.size(), stdout);
    } else if (!db::writeOalDocument(a.out, out.xml)) {
      rc = fail("oal-export: " + a.out + " cannot be written (" + std::strerror(errno) + ")");
    } else {
      std::fprintf(stderr, "vyrlume-db: %d observations written to %s\n", out.observations, a.out.c_str());
    }
  } else {
    std::ifstream file(a.document, std::ios::binary);
    if (!file) {
      rc = fail("oal-import: " + a.document + " cannot be read (" + std::strerror(errno) + ")");
    } else {
      // The extra parentheses around the first iterator are needed: without them the line would
      // declare a function instead of reading the file.
      const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      const db::OalImport in = db::readOal(text, a.schema);
      // A document that readOal rejects stops here, before applyOalImport gets the tables.
      if (!in.error.empty()) {
        rc = fail("oal-import: " + a.document + ": " + in.error + "; nothing was imported");
      } else {
        db::OalApplyOptions options;
        options.addNewObjects = !a.noNewObjects;
        options.clock = clock;
        const db::OalApplied applied = db::applyOalImport(*objects, *log, in, options);
        printNotes(in.notes);
        for (const std::string& s : applied.skipped) std::fprintf(stderr, "vyrlume-db: %s\n", s.c_str());
        // Skipped observations alone do not change the status; only an error from applying does.
        if (!applied.error.empty()) rc = fail("oal-import: " + applied.error);
        else
          std::printf("%s: %d observations added, %d new objects\n", a.log.c_str(), applied.entriesAdded,
                      applied.objectsAdded);
      }
    }
  }
  // d4close stands first in the condition so that it runs even after an earlier failure, while the
  // test of rc keeps the first failure as the one reported.
  if (d4close(log) != 0 && rc == 0) rc = fail(all[0] + ": the observing log could not be closed");
  if (d4close(objects) != 0 && rc == 0) rc = fail(all[0] + ": the object table could not be closed");
  settings::closeSettingsProfile();
  return rc;
}

}  // namespace vyr::dbtool
