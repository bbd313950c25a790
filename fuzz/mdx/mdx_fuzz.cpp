// Fuzz target: the .mdx reader. Any bytes as the production index of a fixed table: open,
// walk every tag, seek, skip both ways, verify, and change records with the tags kept up;
// nothing may crash or loop, and a damaged index must give an error.
#include <cstdint>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../dbf/scratchfile.h"
#include "db/xbase/verify.h"
#include "db/xbase/xbase.h"

namespace {

const std::vector<uint8_t>& tableBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in(std::string(VYR_SOURCE_DIR) + "/tests/db/xbase/samples/INCR.DBF", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vyr::xbase;
  const std::string dir = fuzzutil::scratchDir();
  const auto& dbf = tableBytes();
  fuzzutil::writeFile(dir + "/INCR.DBF", dbf.data(), dbf.size());
  fuzzutil::writeFile(dir + "/INCR.MDX", data, size);
  Context ctx;
  code4init(ctx);
  ctx.reportToStdout = false;
  auto t = d4open(ctx, dir + "/INCR.DBF");
  if (!t) return 0;
  if (!i4open(*t)) return 0;
  for (const auto& tag : t->index()->tags()) {
    long n = 0;
    tag->index->forEach(*tag, [&](const uint8_t*, long) { return ++n < 5000; });
    d4tagSelect(*t, tag.get());
    d4seek(*t, "M");
    for (int i = 0; i < 20 && d4skip(*t, 1) == 0; ++i) {
    }
    for (int i = 0; i < 20 && d4skip(*t, -1) == 0; ++i) {
    }
    d4bottom(*t);
    d4skip(*t, -3);
  }
  verifyIndex(*t);
  // Changes with every tag maintained.
  if (d4go(*t, 2) == 0) {
    f4assign(*d4field(*t, "DNAME1"), "Changed");
    d4write(*t, 2);
    d4delete(*t);
    d4go(*t, 3);
  }
  d4append_start(*t, 1);
  d4blank(*t);
  f4assign(*d4field(*t, "DNAME1"), "Appended");
  d4append(*t);
  d4close(t);
  return 0;
}
