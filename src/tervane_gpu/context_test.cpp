/*
 * Checks that contexts are per thread: the same across calls, distinct between threads.
 */
#include "tervane_gpu/context.hpp"

#include <thread>

#include <gtest/gtest.h>

namespace tervane_gpu {
namespace {

TEST(Context, EachThreadHasItsOwnOneContext) {
  auto here = Context::current();
  ASSERT_TRUE(here) << here.error().text;
  EXPECT_FALSE((*here)->renderer().empty());
  EXPECT_EQ(*Context::current(), *here);

  Context* there = nullptr;
  std::thread([&] {
    auto made = Context::current();
    if (made) there = *made;
  }).join();
  // That thread has ended and destroyed its context, so only the pointer is compared.
  EXPECT_NE(there, nullptr);
  EXPECT_NE(there, *here);
}

}  // namespace
}  // namespace tervane_gpu
