// A full game installation from the loopback mirror served by nginx, against curl fetching the
// same files, and the inspection of the installed release against sha1sum over the same files.
// `run_install_bench` runs it and prints the ratios; every case runs in the same process over
// the same mirror.
//
//   TERVANE_BENCH_ASSETS     asset objects of the release (4000)
//   TERVANE_BENCH_LIBRARIES  library jars of the release (60)
//   TERVANE_BENCH_ASSET_BYTES  the median size of an asset object (8192); the sizes spread as in
//                           the game's own asset index, up to pieces of music of megabytes
//   TERVANE_BENCH_OUT        a scratch folder for the installations (a temporary folder otherwise)
//   TERVANE_BENCH_ITERATIONS runs of each case a repetition (3); `run_install_bench` runs one a
//                           repetition, the repetitions of all cases interleaved in random order
//
// The launcher's cases start each run with a new engine and transport, as curl starts each run as
// a new process: no connection or TLS session is carried from one run to the next.
// Each case reports `cpu_ms`: the CPU time of this process and of the tools it started (user and
// system, as getrusage counts them) over the timed part of one run.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "tervane_core/endpoints.hpp"
#include "tervane_core/minecraft/catalog.hpp"
#include "tervane_core/minecraft/install/installer.hpp"
#include "tervane_core/minecraft/repair.hpp"
#include "tervane_testkit/game_mirror.hpp"
#include "tervane_testkit/nginx_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/batch.hpp"
#include "tervane_transfer/http_transport.hpp"

namespace {

namespace fs = std::filesystem;
namespace install = tervane_core::minecraft::install;
using tervane_transfer::TransferEngine;

constexpr std::size_t budget_size = 16;

std::size_t setting(const char* name, std::size_t fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::stoull(value) : fallback;
}

// The mirror, served by nginx, and the plan of its modern release into `data`.
struct Mirror {
  tervane_testkit::TestAuthority authority;
  tervane_testkit::TempDir www;
  tervane_testkit::TempDir scratch;
  std::unique_ptr<tervane_testkit::NginxServer> nginx;
  tervane_testkit::GameMirrorContent content;
  std::optional<TransferEngine> engine;
  std::optional<install::InstallationPlan> plan;
  fs::path out;
  fs::path data;
  fs::path curl_config;
  fs::path file_list;  // the installed files, one a line, for sha1sum
  std::string error;

  // An engine of its own with a transport of its own: no connection, TLS session or CA store
  // from an earlier run, as curl starts every run.
  std::optional<TransferEngine> cold_engine() const {
    tervane_transfer::HttpTransportOptions options;
    options.ca_file = authority.ca_file();
    auto transport = tervane_transfer::HttpTransport::create(options);
    if (!transport) return std::nullopt;
    auto created =
        TransferEngine::create(std::make_shared<tervane_transfer::HttpTransport>(std::move(*transport)), budget_size);
    if (!created) return std::nullopt;
    return std::move(*created);
  }

  Mirror() {
    nginx = std::make_unique<tervane_testkit::NginxServer>(www.path(), authority);
    content = tervane_testkit::build_game_mirror(www.path(), nginx->base_url(),
                                                 {.libraries = setting("TERVANE_BENCH_LIBRARIES", 60),
                                                  .asset_objects = setting("TERVANE_BENCH_ASSETS", 4000),
                                                  .asset_bytes = setting("TERVANE_BENCH_ASSET_BYTES", 8192),
                                                  .asset_sizes_spread = true});
    const char* chosen = std::getenv("TERVANE_BENCH_OUT");
    out = chosen && *chosen ? fs::path(chosen) : scratch.path();
    data = out / "data";
    engine = cold_engine();
    if (!engine) {
      error = "no transport";
      return;
    }
    auto chain = *tervane_transfer::SourceChain::create({std::make_shared<tervane_transfer::OfficialSource>()});
    tervane_core::Endpoints endpoints;
    endpoints.version_meta = content.origins.version_meta;
    auto catalog = tervane_core::minecraft::catalog::fetch_catalog(*engine, chain, endpoints);
    if (!catalog) {
      error = catalog.error().message();
      return;
    }
    auto release =
        tervane_core::minecraft::catalog::fetch_release(*engine, chain, *catalog->get(content.modern_release));
    if (!release) {
      error = release.error().message();
      return;
    }
    const fs::path meta = data / "meta";
    tervane_minecraft::LaunchDirectories folders{meta / "libraries", meta / "versions", meta / "assets",
                                                 meta / "versions" / content.modern_release / "natives", data / "game"};
    auto context = tervane_minecraft::LaunchContext(tervane_minecraft::HostProfile::current(), folders)
                       .with_value("auth_player_name", "Steve")
                       .with_value("auth_uuid", "0")
                       .with_value("auth_access_token", "0")
                       .with_value("user_type", "msa")
                       .with_value("version_type", "release");
    auto launch = release->manifest.build_launch_plan(context);
    if (!launch) {
      error = launch.error().message();
      return;
    }
    auto built = install::InstallationPlan::build(release->manifest, *launch, folders, chain, std::nullopt,
                                                  content.origins.asset_objects);
    if (!built) {
      error = built.error().message();
      return;
    }
    plan.emplace(std::move(*built));
    write_lists();
  }

  // curl gets every file the installation downloads, to the same places under "curl".
  void write_lists() {
    curl_config = out / "curl.cfg";
    file_list = out / "files.txt";
    std::ofstream config(curl_config);
    std::ofstream files(file_list);
    auto add = [&](const tervane_transfer::TransferRequest& request) {
      const fs::path relative = request.destination.lexically_relative(data);
      config << "url = \"" << request.sources.front() << "\"\noutput = \"" << (out / "curl" / relative).string()
             << "\"\n";
      files << request.destination.string() << "\n";
    };
    for (const auto& artifact : plan->artifacts) add(artifact.request);
    for (const auto& object : content.asset_objects) {
      const fs::path destination = data / "meta" / "assets" / "objects" / object.sha1.substr(0, 2) / object.sha1;
      config << "url = \"" << object.url << "\"\noutput = \""
             << (out / "curl" / destination.lexically_relative(data)).string() << "\"\n";
      files << destination.string() << "\n";
    }
  }
};

Mirror& mirror() {
  static Mirror instance;
  return instance;
}

double cpu_ms() {
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  rusage self{};
  rusage children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  return ms(self.ru_utime) + ms(self.ru_stime) + ms(children.ru_utime) + ms(children.ru_stime);
}

// Adds the CPU time of the timed part of each run to the case's `cpu_ms` (a mean per run).
class CpuCounter {
 public:
  explicit CpuCounter(benchmark::State& state) : state_(state) {}
  ~CpuCounter() { state_.counters["cpu_ms"] = benchmark::Counter(total_, benchmark::Counter::kAvgIterations); }
  CpuCounter(const CpuCounter&) = delete;
  CpuCounter& operator=(const CpuCounter&) = delete;
  void start() { started_ = cpu_ms(); }
  void stop() { total_ += cpu_ms() - started_; }

 private:
  benchmark::State& state_;
  double started_ = 0;
  double total_ = 0;
};

benchmark::IterationCount iterations() {
  return static_cast<benchmark::IterationCount>(setting("TERVANE_BENCH_ITERATIONS", 3));
}

bool ready(benchmark::State& state) {
  if (!mirror().plan) {
    state.SkipWithError(("cannot plan the mirror's release: " + mirror().error).c_str());
    return false;
  }
  return true;
}

// The inspections read an installed release; the cases run in any order.
bool installed(benchmark::State& state) {
  Mirror& m = mirror();
  if (fs::exists(m.plan->manifest_path)) return true;
  install::Installer installer(*m.engine);
  if (installer.execute(*m.plan, {})) return true;
  state.SkipWithError("install failed");
  return false;
}

void BM_FullInstall(benchmark::State& state) {
  if (!ready(state)) return;
  Mirror& m = mirror();
  CpuCounter cpu(state);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(m.data);
    state.ResumeTiming();
    cpu.start();
    auto engine = m.cold_engine();
    if (!engine) return state.SkipWithError("no transport");
    install::Installer installer(*engine);
    auto report = installer.execute(*m.plan, {});
    cpu.stop();
    if (!report) {
      state.SkipWithError(report.error().message().c_str());
      return;
    }
  }
}
BENCHMARK(BM_FullInstall)->Iterations(iterations())->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CurlSameFiles(benchmark::State& state) {
  if (!ready(state)) return;
  Mirror& m = mirror();
  const std::string command =
      "curl -sS --no-progress-meter --fail --create-dirs --parallel --parallel-max 16 --cacert '" +
      m.authority.ca_file().string() + "' -K '" + m.curl_config.string() + "'";
  CpuCounter cpu(state);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(m.out / "curl");
    state.ResumeTiming();
    cpu.start();
    const int status = std::system(command.c_str());
    cpu.stop();
    if (status != 0) {
      state.SkipWithError("curl failed");
      return;
    }
  }
}
// The download engine alone over the asset objects, to tell the installer's own cost from the
// engine's.
void BM_AssetBatchOnly(benchmark::State& state) {
  if (!ready(state)) return;
  Mirror& m = mirror();
  std::vector<tervane_transfer::TransferRequest> requests;
  for (const auto& object : m.content.asset_objects) {
    auto r =
        *tervane_transfer::TransferRequest::create("asset:" + object.sha1, {object.url}, m.out / "probe" / object.sha1);
    r = *std::move(r).expect_sha1(object.sha1);
    requests.push_back(r);
  }
  CpuCounter cpu(state);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(m.out / "probe");
    state.ResumeTiming();
    cpu.start();
    auto engine = m.cold_engine();
    if (!engine) return state.SkipWithError("no transport");
    const auto failed = tervane_transfer::transfer_batch(*engine, requests, {}).failed();
    cpu.stop();
    if (failed > 0) {
      state.SkipWithError("some asset objects failed");
      return;
    }
  }
}
BENCHMARK(BM_AssetBatchOnly)->Iterations(iterations())->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlSameFiles)->Iterations(iterations())->UseRealTime()->Unit(benchmark::kMillisecond);

// Whether the inspection reads and hashes the files sha1sum is given: a byte changed in the
// last asset object, at its middle and keeping its size, must be its one finding.
bool hashes_every_file(benchmark::State& state) {
  Mirror& m = mirror();
  const auto& object = m.content.asset_objects.back();
  const fs::path last = m.data / "meta" / "assets" / "objects" / object.sha1.substr(0, 2) / object.sha1;
  const auto size = fs::file_size(last);
  char original = 0;
  {
    std::fstream file(last, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(static_cast<std::streamoff>(size / 2));
    file.get(original);
    file.seekp(static_cast<std::streamoff>(size / 2));
    file.put(static_cast<char>(original ^ 1));
  }
  auto damaged = tervane_core::minecraft::repair::InstallationVerifier::scan(*m.plan);
  {
    std::fstream file(last, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(size / 2));
    file.put(original);
  }
  if (!damaged || damaged->findings.size() != 1 || damaged->findings.front().path != last) {
    state.SkipWithError("the inspection did not find a changed byte in the last asset object");
    return false;
  }
  return true;
}

void BM_Inspection(benchmark::State& state) {
  if (!ready(state)) return;
  Mirror& m = mirror();
  if (!installed(state)) return;
  if (!hashes_every_file(state)) return;
  CpuCounter cpu(state);
  for (auto _ : state) {
    cpu.start();
    auto repair = tervane_core::minecraft::repair::InstallationVerifier::scan(*m.plan);
    cpu.stop();
    if (!repair || !repair->findings.empty()) {
      state.SkipWithError("the installed release did not inspect clean");
      return;
    }
  }
}
BENCHMARK(BM_Inspection)->Iterations(iterations())->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Sha1sumSameFiles(benchmark::State& state) {
  if (!ready(state) || !installed(state)) return;
  Mirror& m = mirror();
  // Over the same cores as the inspection, which hashes on all of them: the list split evenly,
  // one sha1sum a core. Batches of 64 files started a process for every 64 and made sha1sum
  // nearly three times slower here, most of it in the kernel, which flattered the inspection.
  const long cores = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
  std::size_t files = 0;
  std::ifstream list(m.file_list);
  for (std::string line; std::getline(list, line);) ++files;
  const std::size_t per_process = std::max<std::size_t>(1, (files + cores - 1) / static_cast<std::size_t>(cores));
  const std::string command = "xargs -a '" + m.file_list.string() + "' -d '\\n' -P " + std::to_string(cores) + " -n " +
                              std::to_string(per_process) + " sha1sum > /dev/null";
  CpuCounter cpu(state);
  for (auto _ : state) {
    cpu.start();
    const int status = std::system(command.c_str());
    cpu.stop();
    if (status != 0) {
      state.SkipWithError("sha1sum failed");
      return;
    }
  }
}
BENCHMARK(BM_Sha1sumSameFiles)->Iterations(iterations())->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
