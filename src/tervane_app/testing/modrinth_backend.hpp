// For tests: the program's back end on a data folder, talking to a loopback Modrinth whose
// certificate authority the test made.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "tervane_app/backend.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_transfer/http_transport.hpp"

namespace tervane_app::testing {

inline std::expected<backend::Backend, std::string> open_backend_with_modrinth(const std::filesystem::path& data,
                                                                               std::string modrinth_api,
                                                                               const std::filesystem::path& ca_file) {
  backend::BackendOptions options;
  options.endpoints.modrinth_api = std::move(modrinth_api);
  tervane_transfer::HttpTransportOptions transport;
  transport.ca_file = ca_file;
  auto made = tervane_transfer::DefaultTransport::create(transport);
  if (!made) return std::unexpected("the loopback transport could not be made");
  options.transport = std::make_shared<tervane_transfer::DefaultTransport>(std::move(*made));
  return backend::Backend::open(data, std::move(options));
}

}  // namespace tervane_app::testing
