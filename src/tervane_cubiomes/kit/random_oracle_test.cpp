// The kit's random sources against the JDK's own: java.util.Random, and the JDK's
// Xoroshiro128PlusPlus started from the state the JDK's Stafford mixer expands a seed to.
// The oracle is compiled with javac at test time; without a JDK the test is skipped.
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_cubiomes/kit/java_random.hpp"
#include "tervane_cubiomes/kit/xoroshiro.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_cubiomes::kit {
namespace {

constexpr int kRounds = 2000;  // five draws a round: 10,000 draws a seed
// Must hold the same values in the same order as bounds in the Java source, since both sides index
// by round modulo 6. Powers of two (16, 256) take java.util.Random's multiply-and-shift path, the
// others its remainder path; 1000000007 also makes it reject and redraw, for 31-bit values from
// 2000000014 up.
constexpr int kBounds[] = {10, 16, 94, 256, 1000000007, 3};

// Prints one decimal integer per line, 2000 * 5 + 2 + 10000 = 20002 for each seed. Doubles and
// floats go out as raw bits, so the comparison is exact and free of decimal rounding. Seeds are
// parsed as unsigned because values from 2^63 up do not fit a signed long.
constexpr const char* kOracle = R"java(
import java.util.Random;
import jdk.internal.util.random.RandomSupport;
import jdk.random.Xoroshiro128PlusPlus;

public class Oracle {
  public static void main(String[] args) {
    int[] bounds = {10, 16, 94, 256, 1000000007, 3};
    StringBuilder out = new StringBuilder();
    for (String arg : args) {
      long seed = Long.parseUnsignedLong(arg);
      Random r = new Random(seed);
      for (int i = 0; i < 2000; i++) {
        out.append(r.nextInt()).append('\n');
        out.append(r.nextInt(bounds[i % bounds.length])).append('\n');
        out.append(r.nextLong()).append('\n');
        out.append(Double.doubleToRawLongBits(r.nextDouble())).append('\n');
        out.append(Float.floatToRawIntBits(r.nextFloat())).append('\n');
      }
      long l = seed ^ 0x6A09E667F3BCC909L;
      long lo = RandomSupport.mixStafford13(l);
      long hi = RandomSupport.mixStafford13(l + 0x9E3779B97F4A7C15L);
      out.append(lo).append('\n').append(hi).append('\n');
      Xoroshiro128PlusPlus x = new Xoroshiro128PlusPlus(lo, hi);
      for (int i = 0; i < 10000; i++) out.append(x.nextLong()).append('\n');
    }
    System.out.print(out);
  }
}
)java";

// The JDK does not export these two packages to ordinary code, so both javac and java need the
// flags.
constexpr const char* kExports =
    " --add-modules jdk.random --add-exports jdk.random/jdk.random=ALL-UNNAMED"
    " --add-exports java.base/jdk.internal.util.random=ALL-UNNAMED";

bool have_jdk() { return std::system("command -v javac >/dev/null 2>&1 && command -v java >/dev/null 2>&1") == 0; }

// Returns the printed numbers of all seeds as one flat list, in seed order. A failed compile or
// pipe gives an empty list, and a run that dies midway gives a short one; java's exit status is
// not examined, so the caller has to check the size.
std::vector<std::int64_t> run_oracle(const tervane_testkit::TempDir& dir, const std::vector<std::uint64_t>& seeds) {
  dir.write("Oracle.java", kOracle);
  const std::string folder = dir.path().string();
  const std::string compile = "javac" + std::string(kExports) + " -d '" + folder + "' '" + folder + "/Oracle.java'";
  if (std::system(compile.c_str()) != 0) return {};
  std::string run = "java" + std::string(kExports) + " -cp '" + folder + "' Oracle";
  for (const auto seed : seeds) run += " " + std::to_string(seed);
  std::vector<std::int64_t> values;
  FILE* pipe = popen(run.c_str(), "r");
  if (pipe == nullptr) return values;
  char line[64];
  while (std::fgets(line, sizeof line, pipe) != nullptr) values.push_back(std::strtoll(line, nullptr, 10));
  pclose(pipe);
  return values;
}

TEST(RandomOracle, JavaRandomAndXoroshiroDrawAsTheJdkDoes) {
  if (!have_jdk()) GTEST_SKIP() << "no JDK (javac and java) on this machine; openjdk-17-jdk-headless provides it";
  const std::vector<std::uint64_t> seeds = {
      0, 1, 12345, 0xFFFFFFFFFFFFFFFFULL, 0x0123456789ABCDEFULL, 0x8000000000000000ULL};
  tervane_testkit::TempDir dir("tervane-random-oracle");
  const auto expected = run_oracle(dir, seeds);
  // Six seeds need 6 * 20002 = 120012 values. next() below indexes without a bounds check, so this
  // must stop the test first.
  ASSERT_EQ(expected.size(), seeds.size() * (kRounds * 5 + 2 + 10000)) << "the oracle did not run";

  std::size_t at = 0;
  // One cursor runs through the whole list, so the draws below must follow the order of the Java
  // loop exactly. The ASSERT macros leave the test at the first mismatch.
  const auto next = [&] { return expected[at++]; };
  for (const auto seed : seeds) {
    JavaRandom random(seed);
    for (int i = 0; i < kRounds; ++i) {
      ASSERT_EQ(random.next_int(), next()) << seed << " round " << i;
      ASSERT_EQ(random.next_int(kBounds[i % 6]), next()) << seed << " round " << i;
      ASSERT_EQ(random.next_long(), next()) << seed << " round " << i;
      ASSERT_EQ(std::bit_cast<std::int64_t>(random.next_double()), next()) << seed << " round " << i;
      ASSERT_EQ(std::bit_cast<std::int32_t>(random.next_float()), next()) << seed << " round " << i;
    }
    auto xoroshiro = Xoroshiro::from_seed(seed);
    // The expanded state is compared before any draw advances it, which tells a wrong seed
    // expansion from a wrong generator step.
    ASSERT_EQ(static_cast<std::int64_t>(xoroshiro.state.lo), next()) << seed;
    ASSERT_EQ(static_cast<std::int64_t>(xoroshiro.state.hi), next()) << seed;
    for (int i = 0; i < 10000; ++i)
      ASSERT_EQ(static_cast<std::int64_t>(xoroshiro.next_long()), next()) << seed << " draw " << i;
  }
}

}  // namespace
}  // namespace tervane_cubiomes::kit
