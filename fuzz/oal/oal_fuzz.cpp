// Random documents through the OAL reader: any bytes are read or refused with a reason,
// never a crash, a hang or an entity expanded; what is read fits the log's fields.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "db/oal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string schema = std::string(VYR_SOURCE_DIR) + "/data/oal21/oal21.xsd";
  const std::string text(reinterpret_cast<const char*>(data), size);
  const vyr::db::OalImport in = vyr::db::readOal(text, schema);
  if (!in.error.empty() && !in.observations.empty()) std::abort();
  for (const vyr::db::OalObservation& o : in.observations) {
    if (o.targetName.size() > 18 || o.lines.size() > 3) std::abort();
    for (const std::string& line : o.lines)
      if (line.size() > 50) std::abort();
  }
  return 0;
}
