#include "tervane_testkit/file_contents.hpp"

#include <fstream>
#include <iterator>

namespace tervane_testkit {

std::string file_contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tervane_testkit
