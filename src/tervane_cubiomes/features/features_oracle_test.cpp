// Ravine paths and chest loot against the same rules written in Java and run on the JDK: the
// rules are the game's, stated in Java's arithmetic (float products, truncating casts that
// saturate, left-to-right draws), which the C++ must follow bit for bit. Compiled with javac at
// test time; without a JDK the test is skipped.
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_cubiomes/features/pyramid_loot.hpp"
#include "tervane_cubiomes/features/ravine.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_cubiomes::features {
namespace {

// Prints one decimal integer per line, with no labels, so the order of the appends is the whole
// protocol and the C++ test has to read in the same order. A ravine chunk gives 0, or 1 followed
// by x, y, z, thickness, step count, width hash and six values per step; a loot seed gives its
// roll count and four values per roll. Floats and doubles travel as raw bits, which makes the
// comparison exact. The sine differs by version: a float product cast to int below 35, a double
// product cast to long from 35 on.
constexpr const char* kOracle = R"java(
import java.util.Random;

public class FeatureOracle {
  static final double K = 10430.378350470453;

  static float tsin(int v, float a) {
    if (v < 35) return (float) Math.sin(((int) (a * 10430.378F) & 0xFFFF) * Math.PI * 2.0 / 65536.0);
    return (float) Math.sin(((long) ((double) a * K) & 0xFFFF) / K);
  }

  static float tcos(int v, float a) {
    if (v < 35) return (float) Math.sin(((int) (a * 10430.378F + 16384.0F) & 0xFFFF) * Math.PI * 2.0 / 65536.0);
    return (float) Math.sin(((long) ((double) a * K + 16384.0) & 0xFFFF) / K);
  }

  static void ravine(StringBuilder out, int v, long seed, int cx, int cz) {
    long cs = seed + 2;
    Random r = new Random(cs);
    long a = r.nextLong();
    long b = r.nextLong();
    r.setSeed(((long) cx * a) ^ ((long) cz * b) ^ cs);
    if (r.nextFloat() > 0.01F) {
      out.append(0).append('\n');
      return;
    }
    int x = cx * 16 + r.nextInt(16);
    int y = 10 + r.nextInt(58);
    int z = cz * 16 + r.nextInt(16);
    float yaw = r.nextFloat() * ((float) Math.PI * 2F);
    float pitch = r.nextFloat() * 0.25F - 0.125F;
    float thickness = r.nextFloat() * 4.0F + r.nextFloat() * 2.0F;
    int n = Math.min(112, (int) ((r.nextFloat() * 0.25F + 0.75F) * 112.0F));
    Random w = new Random(r.nextLong());
    float f = 1.0F;
    long widths = 0;
    for (int l = 0; l < 384; l++) {
      if (l == 0 || w.nextInt(3) == 0) f = 1.0F + w.nextFloat() * w.nextFloat();
      widths = widths * 31 + Float.floatToRawIntBits(f * f);
    }
    out.append(1).append('\n').append(x).append('\n').append(y).append('\n').append(z).append('\n');
    out.append(Float.floatToRawIntBits(thickness)).append('\n').append(n).append('\n').append(widths).append('\n');
    double px = x, py = y, pz = z;
    float yawDelta = 0, pitchDelta = 0;
    for (int i = 0; i < n; i++) {
      double base = 1.5 + (double) (tsin(v, (float) i * (float) Math.PI / (float) n) * thickness);
      double horizontal = base * (double) (w.nextFloat() * 0.25F + 0.75F);
      float g = (1.0F - Math.abs(0.5F - (float) i / (float) n) * 2.0F) * 0.0F + 1.0F;
      double vertical = base * 3.0 * g * (double) (w.nextFloat() * 0.25F + 0.75F);
      float cp = tcos(v, pitch);
      px += (double) (tcos(v, yaw) * cp);
      py += (double) tsin(v, pitch);
      pz += (double) (tsin(v, yaw) * cp);
      pitch *= 0.7F;
      pitch += pitchDelta * 0.05F;
      yaw += yawDelta * 0.05F;
      pitchDelta *= 0.8F;
      yawDelta *= 0.5F;
      pitchDelta += (w.nextFloat() - w.nextFloat()) * w.nextFloat() * 2.0F;
      yawDelta += (w.nextFloat() - w.nextFloat()) * w.nextFloat() * 4.0F;
      boolean carves = w.nextInt(4) != 0;
      out.append(Double.doubleToRawLongBits(px)).append('\n').append(Double.doubleToRawLongBits(py)).append('\n');
      out.append(Double.doubleToRawLongBits(pz)).append('\n');
      out.append(Double.doubleToRawLongBits(horizontal)).append('\n');
      out.append(Double.doubleToRawLongBits(vertical)).append('\n').append(carves ? 1 : 0).append('\n');
    }
  }

  // The desert pyramid loot of 1.21.11 on: weights, functions (1 count, 2 book, 3 counted), counts.
  static final int[] WEIGHT = {5, 15, 15, 15, 25, 25, 25, 20, 15, 15, 10, 5, 20, 20, 2, 15};
  static final int[] FUNCTION = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 2, 0, 3, 0};
  static final int[] LOW = {1, 1, 2, 1, 4, 1, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  static final int[] HIGH = {3, 5, 7, 3, 6, 3, 7, 5, 0, 0, 0, 0, 0, 0, 0, 0};
  static final int[] LEVELS = {4, 4, 4, 4, 4, 3, 1, 3, 3, 5, 5, 5, 2, 2, 3, 3, 5, 1, 3, 3,
                               5, 2, 1, 1, 3, 3, 3, 5, 3, 1, 1, 3, 4, 5, 4, 3, 1, 1, 2, 1};

  static void loot(StringBuilder out, long lootSeed) {
    Random r = new Random(lootSeed);
    int total = 0;
    for (int weight : WEIGHT) total += weight;
    int rolls = 2 + r.nextInt(3);
    out.append(rolls).append('\n');
    for (int roll = 0; roll < rolls; roll++) {
      int k = r.nextInt(total);
      int entry = 0;
      for (int sum = 0; entry < WEIGHT.length; entry++) {
        sum += WEIGHT[entry];
        if (sum > k) break;
      }
      int count = entry == 15 ? 0 : 1;
      int enchantment = -1;
      int level = 0;
      if (FUNCTION[entry] == 1) count = HIGH[entry] > LOW[entry] ? LOW[entry] + r.nextInt(HIGH[entry] - LOW[entry] + 1) : LOW[entry];
      if (FUNCTION[entry] == 2) {
        enchantment = r.nextInt(LEVELS.length);
        level = LEVELS[enchantment] >= 2 ? 1 + r.nextInt(LEVELS[enchantment]) : 1;
      }
      out.append(entry).append('\n').append(count).append('\n').append(enchantment).append('\n').append(level).append('\n');
    }
  }

  public static void main(String[] args) {
    StringBuilder out = new StringBuilder();
    for (long seed : new long[] {0L, 4242L, -7L, 0x0123456789ABCDEFL}) {
      for (int v : new int[] {34, 35}) {
        for (int cz = -30; cz < 30; cz++) {
          for (int cx = -30; cx < 30; cx++) ravine(out, v, seed, cx, cz);
        }
      }
    }
    for (long s = 0; s < 3000; s++) loot(out, s * 0x2545F4914F6CDD1DL);
    System.out.print(out);
  }
}
)java";

// Both tools are needed, javac to compile and java to run; the shell's status is 0 only when both
// are found.
bool have_jdk() { return std::system("command -v javac >/dev/null 2>&1 && command -v java >/dev/null 2>&1") == 0; }

// Writes, compiles and runs the oracle, then gives back its lines as integers in printed order. A
// failed compile or pipe gives an empty vector, which the caller's size check turns into a test
// failure.
std::vector<std::int64_t> run_oracle(const tervane_testkit::TempDir& dir) {
  dir.write("FeatureOracle.java", kOracle);
  const std::string folder = dir.path().string();
  // The single quotes keep a folder name with spaces as one shell word.
  const std::string compile = "javac -d '" + folder + "' '" + folder + "/FeatureOracle.java'";
  if (std::system(compile.c_str()) != 0) return {};
  const std::string run = "java -cp '" + folder + "' FeatureOracle";
  std::vector<std::int64_t> values;
  FILE* pipe = popen(run.c_str(), "r");
  if (pipe == nullptr) return values;
  // The longest line is a 64-bit minimum of 20 characters; with newline and terminator that is 22
  // bytes, so one fgets takes a whole line.
  char line[64];
  while (std::fgets(line, sizeof line, pipe) != nullptr) values.push_back(std::strtoll(line, nullptr, 10));
  pclose(pipe);
  return values;
}

// Reads the oracle's values in step with the C++ results. Values that decide how many more are
// read (the found flag, the step count, the roll count) are asserted, because after a mismatch
// there every later comparison would be shifted.
TEST(FeatureOracle, RavinePathsAndLootDrawAsTheJdkComputesThem) {
  if (!have_jdk()) GTEST_SKIP() << "no JDK (javac and java) on this machine; openjdk-17-jdk-headless provides it";
  tervane_testkit::TempDir dir("tervane-feature-oracle");
  const auto expected = run_oracle(dir);
  // Even without a ravine there are at least 55,800 lines: 28,800 chunk flags and 3000 loot seeds
  // of nine or more. The bound therefore also demands ravine paths.
  ASSERT_GT(expected.size(), 100000U) << "the oracle did not run";

  std::size_t at = 0;
  // Past the end this yields INT64_MIN, which no flag or count equals, so a short output fails a
  // check instead of reading beyond the vector.
  const auto next = [&] { return at < expected.size() ? expected[at++] : INT64_MIN; };
  // One object serves all chunks, so its fields may only be read after a chunk that has a ravine,
  // and its path only up to steps.
  const auto ravine = std::make_unique<Ravine>();
  int ravines = 0;
  // The loops nest as in the oracle's main: seed, version, cz, cx. Reordering one side alone
  // breaks the match.
  for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{4242}, static_cast<std::uint64_t>(-7),
                                   std::uint64_t{0x0123456789ABCDEF}}) {
    // 34 and 35 lie on the two sides of the sine change.
    for (const int version : {34, 35}) {
      for (int cz = -30; cz < 30; ++cz) {
        for (int cx = -30; cx < 30; ++cx) {
          const bool found = ravine_in_chunk(*ravine, version, seed, cx, cz);
          ASSERT_EQ(found ? 1 : 0, next()) << seed << " " << version << " " << cx << "," << cz;
          // The oracle prints a lone 0 for such a chunk, so there is nothing more to read.
          if (!found) continue;
          ++ravines;
          EXPECT_EQ(ravine->x, next());
          EXPECT_EQ(ravine->y, next());
          EXPECT_EQ(ravine->z, next());
          // The cast goes to a signed int because Java prints the bits as one.
          EXPECT_EQ(std::bit_cast<std::int32_t>(ravine->thickness), next());
          ASSERT_EQ(ravine->steps, next());
          std::int64_t widths = 0;
          for (const float w : ravine->width_factors) {
            // Unsigned arithmetic wraps modulo 2^64 as Java's long does, where signed overflow
            // would be undefined in C++. The hash depends on order, so a single value checks the
            // whole width array.
            widths = static_cast<std::int64_t>(static_cast<std::uint64_t>(widths) * 31U +
                                               static_cast<std::uint64_t>(std::bit_cast<std::int32_t>(w)));
          }
          EXPECT_EQ(widths, next());
          for (int i = 0; i < ravine->steps; ++i) {
            const RavineStep& step = ravine->path[static_cast<std::size_t>(i)];
            ASSERT_EQ(std::bit_cast<std::int64_t>(step.x), next()) << version << " step " << i;
            ASSERT_EQ(std::bit_cast<std::int64_t>(step.y), next()) << version << " step " << i;
            ASSERT_EQ(std::bit_cast<std::int64_t>(step.z), next()) << version << " step " << i;
            ASSERT_EQ(std::bit_cast<std::int64_t>(step.horizontal_radius), next()) << version << " step " << i;
            ASSERT_EQ(std::bit_cast<std::int64_t>(step.vertical_radius), next()) << version << " step " << i;
            ASSERT_EQ(step.carves ? 1 : 0, next()) << version << " step " << i;
          }
        }
      }
    }
  }
  // Keeps the path checks from passing for want of ravines: about one chunk in a hundred has one,
  // so near 288 are expected.
  EXPECT_GT(ravines, 100);

  const PyramidLoot& loot = *pyramid_loot(35);
  // The product wraps modulo 2^64 in both languages, so both sides derive the same loot seeds.
  for (std::uint64_t s = 0; s < 3000; ++s) {
    // The oracle rolls 2 to 4 times, well within these sixteen slots.
    std::array<LootDraw, 16> items;
    const int n = loot_draws(loot, s * 0x2545F4914F6CDD1DULL, items);
    ASSERT_EQ(n, next()) << s;
    for (int i = 0; i < n; ++i) {
      const LootDraw& item = items[static_cast<std::size_t>(i)];
      // An entry is the first whose running weight sum exceeds the draw. The weights add up to
      // 247: a draw of 4 gives entry 0, 5 gives entry 1, and 232 or more gives entry 15, whose
      // count is 0.
      ASSERT_EQ(item.entry, next()) << s;
      ASSERT_EQ(item.count, next()) << s;
      ASSERT_EQ(item.enchantment, next()) << s;
      ASSERT_EQ(item.level, next()) << s;
    }
  }
  // Catches the opposite of a short output: values the oracle printed that no comparison consumed.
  EXPECT_EQ(at, expected.size());
}

}  // namespace
}  // namespace tervane_cubiomes::features
