// A stand-in authentication agent for tests: a jar made at test time with the agent's manifest,
// and its artifact index served on a loopback https server.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::accounts_service::testing {

// The bytes of a jar whose only entry is the manifest text given.
inline std::string jar_with_manifest(const std::string& manifest) {
  tervane_testkit::TempDir dir;
  const auto path = dir.path() / "agent.jar";
  if (!tervane_archive::testing::write_zip(path, {{"META-INF/MANIFEST.MF", manifest}})) return {};
  return tervane_archive::testing::read_bytes(path);
}

inline std::string agent_jar(std::uint32_t build) {
  return jar_with_manifest(fmt::format(
      "Manifest-Version: 1.0\r\nImplementation-Title: authlib-injector\r\nImplementation-Version: 1.2.{}\r\n"
      "Build-Number: {}\r\n",
      build, build));
}

inline std::string sha256_hex(const std::string& bytes) {
  tervane_io::Hasher hasher(tervane_io::DigestKind::Sha256);
  hasher.update(bytes);
  return std::move(hasher).finish_hex();
}

// Serves `jar` at "/jars/agent-<build>.jar" and an index naming it (with `download_url` in
// place of that address when given) at "/artifact/latest.json".
inline void serve_agent(tervane_testkit::HttpServer& server, std::uint32_t build, const std::string& jar,
                        std::string download_url = {}) {
  const std::string path = fmt::format("/jars/agent-{}.jar", build);
  server.serve(path, jar);
  if (download_url.empty()) download_url = server.url(path);
  server.serve("/artifact/latest.json",
               fmt::format(R"({{"build_number":{},"download_url":"{}","checksums":{{"sha256":"{}"}}}})", build,
                           download_url, sha256_hex(jar)));
}

}  // namespace tervane_core::accounts_service::testing
