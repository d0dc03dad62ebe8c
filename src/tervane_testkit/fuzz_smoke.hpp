#pragma once
// A short, deterministic run of a fuzz target inside an ordinary test: every seed file
// of a folder, then a bounded number of pseudo-random mutations of each. The real fuzzing runs
// through tools/fuzz; this keeps the targets building and catches the grossest faults in ctest.
// Header-only so that any library's test program can use it without a link dependency.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace tervane_testkit::fuzz_smoke {

// One `fuzz_targets::<stem>_fuzz`: what libFuzzer's entry point calls in the fuzz programs.
using Target = int (*)(const std::uint8_t* data, std::size_t size);

// The library's source folder: TERVANE_TESTDATA under ctest, else the folder the test program was
// built from (a program started by hand, from any folder).
inline std::filesystem::path testdata_dir() {
  if (const char* dir = std::getenv("TERVANE_TESTDATA"); dir != nullptr && *dir != '\0') return dir;
#ifdef TERVANE_FUZZ_SEED_ROOT
  return TERVANE_FUZZ_SEED_ROOT;
#else
  return std::filesystem::current_path();
#endif
}

inline std::vector<std::vector<std::uint8_t>> read_seeds(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<std::vector<std::uint8_t>> seeds;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

inline void mutate(std::vector<std::uint8_t>& data, std::mt19937& rng) {
  static constexpr std::uint8_t interesting[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0x0A, 0x09, 0x08, 0xFE};
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  const int steps = 1 + static_cast<int>(pick(4));
  for (int s = 0; s < steps; ++s) {
    if (data.empty()) {
      data.push_back(static_cast<std::uint8_t>(pick(256)));
      continue;
    }
    switch (pick(6)) {
      case 0: data[pick(data.size())] ^= static_cast<std::uint8_t>(1u << pick(8)); break;
      case 1: data[pick(data.size())] = interesting[pick(std::size(interesting))]; break;
      case 2: data.resize(pick(data.size())); break;
      case 3:
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(pick(data.size() + 1)),
                    static_cast<std::uint8_t>(pick(256)));
        break;
      case 4: data.erase(data.begin() + static_cast<std::ptrdiff_t>(pick(data.size()))); break;
      default: {
        // Four bytes of a length or count field set to an extreme.
        std::size_t at = pick(data.size());
        std::uint8_t fill = pick(2) == 0 ? 0xFF : 0x7F;
        for (std::size_t i = at; i < std::min(data.size(), at + 4); ++i) data[i] = i == at ? fill : 0xFF;
        break;
      }
    }
  }
}

// Feeds `target` every seed of `folder`, then `mutations` mutated copies of each. Returns the
// number of inputs run; a crash or sanitizer report fails the test program itself.
inline std::size_t run(Target target, const std::filesystem::path& folder, int mutations) {
  std::mt19937 rng(20260101);
  std::size_t runs = 0;
  for (const auto& seed : read_seeds(folder)) {
    target(seed.data(), seed.size());
    ++runs;
    for (int i = 0; i < mutations; ++i) {
      std::vector<std::uint8_t> input = seed;
      mutate(input, rng);
      target(input.data(), input.size());
      ++runs;
    }
  }
  return runs;
}

}  // namespace tervane_testkit::fuzz_smoke
