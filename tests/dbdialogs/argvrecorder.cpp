// A stand-in image viewer: writes the arguments it was started with to the file named by
// VYR_ARGV_FILE, each followed by a NUL, so that a test can see exactly what arrived.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* out = std::getenv("VYR_ARGV_FILE");
  if (out == nullptr) return 2;
  // Written beside and renamed into place: the test never reads half a record.
  const std::string partial = std::string(out) + ".part";
  FILE* f = std::fopen(partial.c_str(), "wb");
  if (f == nullptr) return 1;
  std::fprintf(f, "%s", argv[0]);
  std::fputc('\0', f);
  for (int i = 1; i < argc; ++i) {
    std::fputs(argv[i], f);
    std::fputc('\0', f);
  }
  std::fclose(f);
  return std::rename(partial.c_str(), out) == 0 ? 0 : 1;
}
