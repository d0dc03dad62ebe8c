// The image client against curl: 500 icons served by nginx over HTTPS on loopback, fetched with
// eight requests in flight, as eight threads of the picture cache's pool fetch them, and by
// `curl --parallel --parallel-max 8` over the same list. The two run in turn in every iteration;
// the counter "ratio" is the client's time over curl's (target: at most 1.2).
//
//   tervane_app_bench --benchmark_filter=icons_from_nginx --benchmark_repetitions=5
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include <benchmark/benchmark.h>

#include "tervane_app/images.hpp"
#include "tervane_image/png.hpp"
#include "tervane_testkit/nginx_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int icon_count = 500;
// Used for the client's threads and for curl's --parallel-max, so both sides have the same
// concurrency.
constexpr int in_flight = 8;

// Icons of a few kilobytes each, as catalogue icons are.
void write_icons(const std::filesystem::path& root) {
  // The fixed seed gives the same pixels, and so the same amount of data, in every run.
  std::mt19937 random(7);
  for (int i = 0; i < icon_count; ++i) {
    tervane_image::RgbaPicture icon{48, 48, std::vector<std::uint8_t>(48 * 48 * 4)};
    for (std::size_t p = 0; p < icon.pixels.size(); ++p) {
      // Each fourth byte is alpha, always 255. The others rise by 5 per column plus noise of 0 to
      // 23: column 47 gives 235 to 258, and the cast wraps 256 to 0. The noise keeps the PNG from
      // shrinking to almost nothing.
      icon.pixels[p] = static_cast<std::uint8_t>(p % 4 == 3 ? 255 : (p / 4 % 48) * 5 + random() % 24);
    }
    auto png = tervane_image::encode_png(icon);
    std::ofstream(root / ("icon" + std::to_string(i) + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  }
}

double client_seconds(tervane_app::images::ImageClient& client, const std::vector<std::string>& addresses,
                      std::atomic<int>& failures) {
  // Threads draw indexes from this shared counter, so each address is fetched once per call and a
  // slow reply holds up one thread only. Each thread stops at its first index past the end, which
  // leaves the counter at 508 for 500 addresses.
  std::atomic<std::size_t> next{0};
  auto begin = Clock::now();
  std::vector<std::jthread> threads;
  threads.reserve(static_cast<std::size_t>(in_flight));
  for (int t = 0; t < in_flight; ++t) {
    threads.emplace_back([&] {
      for (std::size_t i = next++; i < addresses.size(); i = next++) {
        if (!client.get(addresses[i])) ++failures;
      }
    });
  }
  // Destroying a jthread joins it, so the clock is read after the last fetch has ended.
  threads.clear();
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

double curl_seconds(const std::string& command) {
  auto begin = Clock::now();
  // A negative time marks failure, as no measured time can be below zero.
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

void icons_from_nginx(benchmark::State& state) {
  tervane_testkit::TempDir root;
  write_icons(root.path());
  tervane_testkit::TestAuthority authority;
  tervane_testkit::NginxServer nginx(root.path(), authority);
  std::vector<std::string> addresses;
  std::ofstream list(root.path() / "curl.config");
  for (int i = 0; i < icon_count; ++i) {
    addresses.push_back(nginx.base_url() + "/icon" + std::to_string(i) + ".png");
    list << "url = \"" << addresses.back() << "\"\noutput = \"/dev/null\"\n";
  }
  // Flushes the list to disk; curl reads it by name later.
  list.close();
  // With -f an HTTP error status makes curl exit with a failure, which curl_seconds reports as -1.
  std::string curl = "curl -s -f --no-progress-meter --parallel --parallel-max " + std::to_string(in_flight) +
                     " --cacert '" + authority.ca_file().string() + "' -K '" + (root.path() / "curl.config").string() +
                     "' >/dev/null 2>&1";
  // nginx listens on loopback, which the default address rule refuses.
  auto client =
      tervane_app::images::ImageClient::create({.limit = std::chrono::seconds(30),
                                                .ca_file = authority.ca_file(),
                                                .addresses = {.mode = tervane_transfer::AddressRule::Mode::Everything,
                                                              .allowed = tervane_transfer::reach::loopback}});
  if (!client) {
    state.SkipWithError(client.error().c_str());
    return;
  }
  std::atomic<int> failures{0};
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    double client_time = client_seconds(**client, addresses, failures);
    double curl_time = curl_seconds(curl);
    if (failures > 0 || curl_time < 0) {
      state.SkipWithError("a fetch failed");
      return;
    }
    ours += client_time;
    theirs += curl_time;
    // Only the client's time is the benchmark's result; curl's shows up in the counters.
    state.SetIterationTime(client_time);
  }
  // Sums in seconds become milliseconds per iteration: 0.5 s over 10 iterations is 50 ms.
  state.counters["client_ms"] = ours * 1e3 / static_cast<double>(state.iterations());
  state.counters["curl_ms"] = theirs * 1e3 / static_cast<double>(state.iterations());
  state.counters["ratio"] = ours / theirs;
}
// Without manual time the reported figure would include curl's run as well.
BENCHMARK(icons_from_nginx)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
