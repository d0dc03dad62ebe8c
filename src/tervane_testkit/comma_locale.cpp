/*
 * Compiles a small locale with a comma decimal mark in a temporary folder and switches LC_NUMERIC
 * to it; the destructor restores the locale name saved at construction.
 */
#include "tervane_testkit/comma_locale.hpp"

#include <clocale>
#include <cstdlib>
#include <fstream>

namespace tervane_testkit {

CommaDecimalLocale::CommaDecimalLocale() : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
  {
    // The inner scope closes the file, so its text is written out before localedef reads it.
    std::ofstream source(dir_.path() / "comma.src");
    source << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\nEND LC_NUMERIC\n";
  }
  const std::string command = "localedef -c -i '" + (dir_.path() / "comma.src").string() + "' -f ANSI_X3.4-1968 '" +
                              (dir_.path() / "comma").string() + "' >/dev/null 2>&1";
  (void)std::system(command.c_str());  // NOLINT(cert-env33-c): a fixed tool on a test folder
  ::setenv("LOCPATH", dir_.path().c_str(), 1);
  active_ = std::setlocale(LC_NUMERIC, "comma") != nullptr;
  ::unsetenv("LOCPATH");
}

CommaDecimalLocale::~CommaDecimalLocale() {
  if (active_) std::setlocale(LC_NUMERIC, previous_.c_str());
}

}  // namespace tervane_testkit
