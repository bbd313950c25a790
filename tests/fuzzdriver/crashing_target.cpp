// A fuzz target with a planted fault: any input that starts with 'X' aborts it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] == 'X') std::abort();
  return 0;
}
