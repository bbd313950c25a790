// A small stand-alone fuzz driver. It needs no compiler support, so the same targets run in the
// plain, ASan and TSan builds.
//
//   fuzz_x --replay DIR                       every file of DIR once (a regular test)
//   fuzz_x --corpus DIR --seconds N [--seed S] random inputs and mutations of DIR's files
//
// An input that kills the target while fuzzing (a signal, or a sanitizer's report) is saved
// into DIR as "crash-<hash>" before the process dies, so that the replay test keeps failing on
// it until the fault is mended. The seed is printed; --seed repeats a run.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Present in the sanitizer builds only: called when a sanitizer ends the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

// What the crash handler saves: the input under way and where it goes. Set before each input;
// the handler reads them with nothing but async-signal-safe calls.
const uint8_t* gInput = nullptr;
size_t gInputSize = 0;
char gCrashDir[4096] = "";
volatile sig_atomic_t gSaved = 0;
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction gPrevious[sizeof kCrashSignals / sizeof kCrashSignals[0]];

void saveCrashingInput() {
  if (gSaved || gCrashDir[0] == '\0' || gInput == nullptr) return;
  gSaved = 1;
  uint64_t hash = 1469598103934665603ull;  // FNV-1a: the same input gets the same name
  for (size_t i = 0; i < gInputSize; ++i) hash = (hash ^ gInput[i]) * 1099511628211ull;
  char path[sizeof gCrashDir + 32];
  size_t n = 0;
  for (const char* p = gCrashDir; *p && n < sizeof path - 32; ++p) path[n++] = *p;
  for (const char* p = "/crash-"; *p; ++p) path[n++] = *p;
  for (int shift = 60; shift >= 0; shift -= 4) path[n++] = "0123456789abcdef"[(hash >> shift) & 0xf];
  path[n] = '\0';
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  for (size_t done = 0; done < gInputSize;) {
    const ssize_t w = ::write(fd, gInput + done, gInputSize - done);
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  ::close(fd);
  const char note[] = "fuzz: crashing input saved as ";
  (void)!::write(STDERR_FILENO, note, sizeof note - 1);
  (void)!::write(STDERR_FILENO, path, n);
  (void)!::write(STDERR_FILENO, "\n", 1);
}

// Saves the input, then gives the signal back to whoever handled it before (a sanitizer, or
// the default action): a fault happens again on return, and abort() raises once more.
void onCrashSignal(int sig) {
  saveCrashingInput();
  for (size_t i = 0; i < std::size(kCrashSignals); ++i)
    if (kCrashSignals[i] == sig) sigaction(sig, &gPrevious[i], nullptr);
}

void installCrashSaver(const std::string& dir) {
  std::snprintf(gCrashDir, sizeof gCrashDir, "%s", dir.c_str());
  struct sigaction action {};
  action.sa_handler = onCrashSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) sigaction(kCrashSignals[i], &action, &gPrevious[i]);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(saveCrashingInput);
}

void runOne(const std::vector<uint8_t>& input) {
  gInput = input.data();
  gInputSize = input.size();
  LLVMFuzzerTestOneInput(input.data(), input.size());
}

std::vector<fs::path> corpusFiles(const std::string& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec)) return files;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void mutate(std::vector<uint8_t>& data, std::mt19937_64& rng) {
  std::uniform_int_distribution<int> op(0, 5);
  const int edits = 1 + static_cast<int>(rng() % 8);
  for (int i = 0; i < edits; ++i) {
    const size_t n = data.size();
    switch (op(rng)) {
      case 0:  // flip a bit
        if (n) data[rng() % n] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 1:  // random byte
        if (n) data[rng() % n] = static_cast<uint8_t>(rng());
        break;
      case 2:  // insert bytes
        data.insert(data.begin() + static_cast<long>(n ? rng() % n : 0), 1 + rng() % 16,
                    static_cast<uint8_t>(rng()));
        break;
      case 3:  // erase a run
        if (n) {
          const size_t at = rng() % n;
          const size_t len = std::min<size_t>(n - at, 1 + rng() % 32);
          data.erase(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + len));
        }
        break;
      case 4:  // truncate
        if (n) data.resize(rng() % n);
        break;
      default:  // interesting values
        if (n) {
          static const uint8_t values[] = {0, 0xff, 0x7f, 0x80, 0x0d, 0x0a, 0x1a, ' ', '=', ':'};
          data[rng() % n] = values[rng() % sizeof values];
        }
        break;
    }
  }
}

int replay(const std::string& dir) {
  const std::vector<fs::path> files = corpusFiles(dir);
  for (const fs::path& file : files) {
    // Named first, so that a file that kills the target is named in the test's output.
    std::fprintf(stderr, "replay: %s\n", file.c_str());
    std::fflush(stderr);
    runOne(readFile(file));
  }
  std::printf("fuzz: %zu corpus files, no failure\n", files.size());
  return 0;
}

int fuzz(const std::string& corpus, double seconds, uint64_t seed) {
  std::vector<std::vector<uint8_t>> seeds;
  for (const fs::path& file : corpusFiles(corpus)) seeds.push_back(readFile(file));
  std::error_code ec;
  fs::create_directories(corpus, ec);
  installCrashSaver(corpus);
  std::printf("fuzz: seed %llu\n", static_cast<unsigned long long>(seed));
  std::fflush(stdout);

  std::mt19937_64 rng(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  unsigned long runs = 0;
  std::vector<uint8_t> input;
  while (std::chrono::steady_clock::now() < end) {
    for (int batch = 0; batch < 64; ++batch, ++runs) {
      if (!seeds.empty() && rng() % 4 != 0) {
        input = seeds[rng() % seeds.size()];
      } else {
        input.resize(rng() % 4096);
        for (auto& b : input) b = static_cast<uint8_t>(rng());
      }
      mutate(input, rng);
      runOne(input);
    }
  }
  std::printf("fuzz: %lu inputs, no failure\n", runs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  std::string corpus;
  std::string replayDir;
  uint64_t seed = std::random_device{}();
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
    if (!std::strcmp(argv[i], "--corpus")) corpus = argv[i + 1];
    if (!std::strcmp(argv[i], "--replay")) replayDir = argv[i + 1];
    if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
  }
  if (!replayDir.empty()) return replay(replayDir);
  if (corpus.empty()) {
    std::fprintf(stderr, "usage: %s --replay DIR | --corpus DIR --seconds N [--seed S]\n", argv[0]);
    return 2;
  }
  return fuzz(corpus, seconds, seed);
}
