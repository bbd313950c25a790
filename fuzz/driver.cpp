// A small stand-alone fuzz driver: runs LLVMFuzzerTestOneInput over a seed corpus, then over
// random inputs and byte-level mutations of the seeds until the time budget is spent. It needs
// no compiler support, so the same targets run in the plain, ASan and TSan builds.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::vector<uint8_t>> readCorpus(const std::string& dir) {
  std::vector<std::vector<uint8_t>> seeds;
  std::error_code ec;
  if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return seeds;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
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

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  std::string corpus;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
    if (!std::strcmp(argv[i], "--corpus")) corpus = argv[i + 1];
  }
  auto seeds = readCorpus(corpus);
  for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());

  std::mt19937_64 rng(0x5eedULL);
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
      LLVMFuzzerTestOneInput(input.data(), input.size());
    }
  }
  std::printf("fuzz: %lu inputs, no failure\n", runs);
  return 0;
}
