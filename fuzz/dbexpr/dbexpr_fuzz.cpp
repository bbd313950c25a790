// Fuzz target: the dBASE expression parser. Any text is compiled against a fixed record
// layout and, when it compiles, evaluated on a few records; refusals must name the place.
#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

#include "db/xbase/expr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vyr::xbase;
  static const std::vector<FieldInfo> fields = {{"DNAME1", 'C', 18, 0, 1}, {"DCON", 'C', 3, 0, 19},
                                                {"AMOUNT", 'N', 9, 2, 22}, {"WHEN", 'D', 8, 0, 31},
                                                {"OK", 'L', 1, 0, 39}};
  static const std::string records[] = {
      " M 31              AND   123.4520240105T",
      "*                     -99999.9900000000 ",
      " \xff\xfe\x01ZZZZZZZZZZZZZZZZZ999999999999999999X",
  };
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string why;
  auto e = Expression::compile(text, fields, &why);
  if (!e) {
    if (why.find(" at ") == std::string::npos) __builtin_trap();
    return 0;
  }
  size_t sum = 0;
  for (const auto& r : records) {
    const Value v = e->evaluate(RecordView{r.data(), 1});
    sum += v.text.size() + (v.logical ? 1 : 0);
  }
  return static_cast<int>(sum & 0);
}
