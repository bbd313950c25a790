// Reads arbitrary bytes as the profile file through the settings reader: whatever the file
// holds, reading must end with 0 or 1 and every text must stay within its buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/settings.h"
#include "support/tempdir.h"

namespace {

const std::string& profilePath() {
  static const vyr::support::TempDir dir("vyr-fuzz-settings");
  static const std::string path = [] {
    // The reader reports on standard output; the fuzzer does not need to see it.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return dir.file("VYRLUME.INI");
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = profilePath();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);

  vyr::settings::Settings settings;
  const int status = vyr::settings::readSettings(settings, "/opt/vyrlume/vyrlume", path);
  if (status != 0 && status != 1) std::abort();
  if (status == 0) {
    if (settings.setupFlag.size() > 1 || settings.site.latitudeText.size() > vyr::settings::kLatitudeChars ||
        settings.site.longitudeText.size() > vyr::settings::kLongitudeChars ||
        settings.site.timeZoneText.size() > vyr::settings::kTimeZoneChars ||
        settings.site.telescopePort.size() > vyr::settings::kPortChars || settings.zoomDegrees <= 0 ||
        settings.objectBuffers < 0 || settings.query.searchArgument.size() > 18) {
      std::abort();
    }
    (void)vyr::settings::computeSiteConstants(settings.site.latitude, settings.site.longitude);
  }
  vyr::settings::closeSettingsProfile();
  return 0;
}
