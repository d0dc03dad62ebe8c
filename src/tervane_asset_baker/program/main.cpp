// tervane_bake_assets: bakes a block-asset service folder from installed client jars.
//
//   tervane_bake_assets OUT_FOLDER CLIENT.jar... [--assets ASSETS_FOLDER --asset-index ID]
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_asset_baker/service_folder.hpp"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  tervane_asset_baker::BakeInputs inputs;
  std::optional<std::filesystem::path> out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // An option takes the next argument as its value, and ++i steps over it so that it is not read
    // again as a path. Options may stand anywhere between the paths.
    if (args[i] == "--assets" && i + 1 < args.size()) {
      inputs.assets = std::filesystem::path(args[++i]);
    } else if (args[i] == "--asset-index" && i + 1 < args.size()) {
      inputs.asset_index = std::string(args[++i]);
    } else if (!out) {
      // The first plain argument is the output folder; later ones are jars, kept in the order
      // given.
      out = std::filesystem::path(args[i]);
    } else {
      inputs.jars.emplace_back(args[i]);
    }
  }
  // The assets folder and the index id are useful only together, so one without the other is a
  // usage error. That exits with 2, a failed bake with 1.
  if (!out || inputs.jars.empty() || inputs.assets.has_value() != inputs.asset_index.has_value()) {
    std::fputs("usage: tervane_bake_assets OUT_FOLDER CLIENT.jar... [--assets ASSETS_FOLDER --asset-index ID]\n",
               stderr);
    return 2;
  }
  auto baked = tervane_asset_baker::bake_service_folder(inputs, *out);
  if (!baked) {
    std::fprintf(stderr, "tervane_bake_assets: %s\n", baked.error().c_str());
    return 1;
  }
  for (const auto& version : *baked) std::printf("%s %u\n", version.id.c_str(), version.data_version);
  return 0;
}
