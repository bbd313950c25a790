// Fuzz target: the .dbf reader. Any bytes as a data file: open, read every record and field,
// append, write and pack; nothing may crash, loop or read out of bounds.
#include <cstdint>
#include <cstddef>
#include <string>

#include "scratchfile.h"
#include "db/xbase/xbase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vyr::xbase;
  const std::string path = fuzzutil::scratchDir() + "/F.dbf";
  fuzzutil::writeFile(path, data, size);
  Context ctx;
  code4init(ctx);
  ctx.reportToStdout = false;
  auto t = d4open(ctx, path);
  if (!t) return 0;
  size_t sum = 0;
  const long count = d4recCount(*t);
  for (long r = 1; r <= count && r <= 2000; ++r) {
    if (d4go(*t, r) != 0) break;
    for (int f = 1; f <= d4numFields(*t); ++f) {
      const std::string_view text = f4str(*d4fieldJ(*t, f));
      if (!text.empty()) sum += static_cast<unsigned char>(text.back());
    }
    sum += d4deleted(*t);
  }
  if (t->recordLength() < 4096 && count < 5000) {
    d4append_start(*t, 1);
    d4blank(*t);
    if (Field* f = d4fieldJ(*t, 1)) f4assign(*f, "fuzz");
    d4append(*t);
    if (d4go(*t, 1) == 0) {
      d4delete(*t);
      d4write(*t, 1);
    }
    d4pack(*t);
  }
  d4close(t);
  return static_cast<int>(sum & 0);
}
