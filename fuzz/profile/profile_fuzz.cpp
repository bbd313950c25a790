// Random profile files through the profile reader, then its data keys: every "hex:" value
// read at every size either fails or gives exactly that many bytes, and data written is read
// back unchanged. The first input byte picks the size of the write.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../dbf/scratchfile.h"
#include "platform/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::string path = [] {
    // The reader reports skipped lines on standard output; the fuzzer does not need them.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return fuzzutil::scratchDir() + "/VYRLUME.INI";
  }();
  fuzzutil::writeFile(path, data + 1, size - 1);
  auto profile = vyr::Profile::open(path);
  if (!profile) return 0;
  static const char* const kKeys[] = {"Zoom", "Objects", "Display", "Query", "LoadFilter", "K", ""};
  std::vector<uint8_t> buffer(300);
  for (const char* key : kKeys) {
    for (std::size_t n = 0; n <= buffer.size(); n += n < 8 ? 1 : 37) {
      std::memset(buffer.data(), 0xA5, buffer.size());
      const bool read = profile->readData("Vyrlume", key, buffer.data(), n);
      // Nothing past the size asked for is ever touched.
      for (std::size_t i = n; i < buffer.size(); ++i)
        if (buffer[i] != 0xA5) std::abort();
      (void)read;
    }
  }
  const std::size_t n = std::min<std::size_t>(data[0], size - 1);
  if (profile->writeData("Vyrlume", "Fuzz", data + 1, n)) {
    auto again = vyr::Profile::open(path);
    std::vector<uint8_t> back(n + 1, 0);
    if (!again || !again->readData("Vyrlume", "Fuzz", back.data(), n) || std::memcmp(back.data(), data + 1, n) != 0)
      std::abort();
  }
  return 0;
}
