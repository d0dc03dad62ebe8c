/*
 * Compares the table sines with values computed directly from each version's rule, then runs
 * ravine_in_chunk over square grids of chunks at fixed seeds. The grids check how often ravines
 * start, where they start and how far each step moves. One heap-allocated Ravine is reused for all
 * calls of a test.
 */
#include "tervane_cubiomes/features/ravine.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "tervane_cubiomes/kit/java_random.hpp"

namespace tervane_cubiomes::features {
namespace {

TEST(TableSine, FollowsTheRuleOfEachVersion) {
  // Before 1.21.11 the step comes from a float product; from it, from a double one.
  for (const float angle : {0.0F, 0.3F, 1.0F, 2.5F, -1.7F, 6.2831855F, 100.25F}) {
    // A plain cast is enough because these products fit an int; the negative angle truncates
    // towards zero and is then wrapped by the mask.
    const int old_step = static_cast<int>(angle * 10430.378F) & 0xFFFF;
    EXPECT_EQ(table_sin(34, angle), static_cast<float>(std::sin(old_step * std::numbers::pi * 2.0 / 65536.0)));
    const auto new_step = static_cast<std::int64_t>(static_cast<double>(angle) * 10430.378350470453) & 0xFFFF;
    EXPECT_EQ(table_sin(35, angle), static_cast<float>(std::sin(static_cast<double>(new_step) / 10430.378350470453)));
    EXPECT_NEAR(table_sin(34, angle), std::sin(angle), 1e-3);
    EXPECT_NEAR(table_cos(35, angle), std::cos(angle), 1e-3);
  }
  // The two rules part where the float product rounds across a step.
  int differing = 0;
  // The angles reach about 14.6 radians, more than two turns, so wrapped steps are compared too.
  for (int i = 0; i < 20000; ++i) {
    const float angle = static_cast<float>(i) * 0.000731F;
    differing += table_sin(34, angle) != table_sin(35, angle) ? 1 : 0;
  }
  EXPECT_GT(differing, 0);
  // NaN becomes step 0, whose sine is exactly 0.
  EXPECT_EQ(table_sin(30, std::nanf("")), 0.0F);
  EXPECT_EQ(table_cos(30, 3e38F), table_cos(30, std::numeric_limits<float>::infinity()));  // saturates
}

TEST(RavineInChunk, NoVersionBefore1182HasRavines) {
  const auto ravine = std::make_unique<Ravine>();
  int found_at_22 = 0;
  for (int cz = -30; cz < 30; ++cz) {
    for (int cx = -30; cx < 30; ++cx) {
      EXPECT_FALSE(ravine_in_chunk(*ravine, 21, 99, cx, cz));
      found_at_22 += ravine_in_chunk(*ravine, 22, 99, cx, cz) ? 1 : 0;
    }
  }
  // About one chunk in a hundred.
  EXPECT_GT(found_at_22, 10);
  // The grid has 3,600 chunks, so about 36 starts are expected; the limits leave wide room around
  // that.
  EXPECT_LT(found_at_22, 80);
}

TEST(RavineInChunk, APathStartsInItsChunkAndMovesAtMostOneBlockAStep) {
  const auto ravine = std::make_unique<Ravine>();
  int checked = 0;
  int idle_steps = 0;
  for (int cz = -40; cz < 40; ++cz) {
    for (int cx = -40; cx < 40; ++cx) {
      for (const int version : {34, 35}) {
        if (!ravine_in_chunk(*ravine, version, 4242, cx, cz)) continue;
        ++checked;
        // The shift rounds down for negative blocks too: -43 >> 4 is -3, where -43 / 16 would be
        // -2.
        EXPECT_EQ(ravine->x >> 4, cx);
        EXPECT_EQ(ravine->z >> 4, cz);
        EXPECT_GE(ravine->y, 10);
        EXPECT_LT(ravine->y, 68);
        EXPECT_GE(ravine->steps, 84);
        EXPECT_LE(ravine->steps, kMaxRavineSteps);
        double x = ravine->x;
        double z = ravine->z;
        for (int i = 0; i < ravine->steps; ++i) {
          const RavineStep& step = ravine->path[static_cast<std::size_t>(i)];
          // The slack of 0.001 covers the sine and cosine being read at truncated table steps.
          EXPECT_LE(std::hypot(step.x - x, step.z - z), 1.001);
          // The sine term is not negative between 0 and pi, so the base is at least 1.5 and the
          // random factor at least 0.75.
          EXPECT_GE(step.horizontal_radius, 1.5 * 0.75 - 1e-9);
          x = step.x;
          z = step.z;
          idle_steps += step.carves ? 0 : 1;
        }
      }
    }
  }
  EXPECT_GT(checked, 20);
  EXPECT_GT(idle_steps, 0);
}

}  // namespace
}  // namespace tervane_cubiomes::features
