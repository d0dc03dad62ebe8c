#pragma once
// Tests of code that must read and write numbers the same under any locale: the program runs
// under the user's (Qt sets it from the environment), and strtod and printf follow its decimal
// mark.
//
//   tervane_testkit::CommaDecimalLocale comma;
//   if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale could be made";

#include <string>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_testkit {

// Makes a locale whose decimal mark is a comma and sets LC_NUMERIC to it for its lifetime.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale();
  ~CommaDecimalLocale();
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  // False where no such locale could be made (no localedef): the test has nothing to show.
  bool active() const { return active_; }

 private:
  TempDir dir_;
  std::string previous_;
  bool active_ = false;
};

}  // namespace tervane_testkit
