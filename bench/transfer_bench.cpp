// The download engine against a real web server on loopback: thousands of small files through
// one batch, and one large file through the ranged download. `run_transfer_bench` serves the
// files with nginx, sets the variables below, and compares the times with curl's.
//
//   TERVANE_BENCH_BASE_URL  where the files are served, e.g. http://127.0.0.1:8089
//   TERVANE_BENCH_LIST      lines "<sha1>  <relative path>" (sha1sum's format) of the small files
//   TERVANE_BENCH_LARGE     relative path of the large file
//   TERVANE_BENCH_LARGE_SHA1  its SHA-1, when the large download should verify it (as the
//                           launcher's downloads do; such a file is published without a flush)
//   TERVANE_BENCH_DOCUMENT  relative path of a document fetched into memory
//   TERVANE_BENCH_OUT       a scratch folder for the downloads
//   TERVANE_BENCH_ITERATIONS  runs of each case in this process (3); the interleaved comparison
//                           runs one per process, between curl's runs
//
// Each case reports `cpu_ms`: the process's CPU time (user and system, every thread) over the
// timed part of one run, as getrusage counts it, to set beside curl's.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "tervane_transfer/batch.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_transfer/engine.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tervane_transfer;

constexpr std::size_t budget_size = 16;

double cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

benchmark::IterationCount iterations() {
  const char* value = std::getenv("TERVANE_BENCH_ITERATIONS");
  return value && *value ? std::stoll(value) : 3;
}

std::optional<std::string> setting(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

// TERVANE_BENCH_CONNECTIONS caps the connections of one file (the engine's default otherwise).
TransferEngine make_engine() {
  EngineOptions options;
  if (const auto connections = setting("TERVANE_BENCH_CONNECTIONS"))
    options.max_connections_per_file = std::stoull(*connections);
  HttpTransportOptions http;
  if (const auto bytes = setting("TERVANE_BENCH_RECEIVE_BUFFER")) http.receive_buffer = std::stoull(*bytes);
  return *TransferEngine::create(std::make_shared<DefaultTransport>(*DefaultTransport::create(http)), budget_size,
                                 options);
}

void BM_BatchOfSmallFiles(benchmark::State& state) {
  const auto base = setting("TERVANE_BENCH_BASE_URL");
  const auto list = setting("TERVANE_BENCH_LIST");
  const auto out = setting("TERVANE_BENCH_OUT");
  if (!base || !list || !out) {
    state.SkipWithError(
        "set TERVANE_BENCH_BASE_URL, TERVANE_BENCH_LIST and TERVANE_BENCH_OUT (see run_transfer_bench)");
    return;
  }
  std::vector<TransferRequest> requests;
  std::ifstream in(*list);
  std::string line;
  const fs::path folder = fs::path(*out) / "batch";
  while (std::getline(in, line)) {
    if (line.size() < 43) continue;
    const std::string sha1 = line.substr(0, 40);
    std::string name = line.substr(42);
    if (!name.empty() && name.front() == '*') name.erase(0, 1);
    auto request = TransferRequest::create(name, {*base + "/" + name}, folder / name);
    if (request) request = std::move(*request).expect_sha1(sha1);
    if (!request) {
      state.SkipWithError(request.error().message().c_str());
      return;
    }
    requests.push_back(std::move(*request));
  }
  const auto engine = make_engine();
  std::uint64_t bytes = 0;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(folder);
    const auto before = engine.budget.received();
    const double cpu_before = cpu_ms();
    state.ResumeTiming();
    const auto report = transfer_batch(engine, requests, CancellationToken());
    cpu += cpu_ms() - cpu_before;
    if (report.failed() > 0) {
      state.SkipWithError("some files failed");
      return;
    }
    bytes += engine.budget.received() - before;
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["files"] = static_cast<double>(requests.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_BatchOfSmallFiles)->Iterations(iterations())->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RangedLargeFile(benchmark::State& state) {
  const auto base = setting("TERVANE_BENCH_BASE_URL");
  const auto large = setting("TERVANE_BENCH_LARGE");
  const auto out = setting("TERVANE_BENCH_OUT");
  if (!base || !large || !out) {
    state.SkipWithError(
        "set TERVANE_BENCH_BASE_URL, TERVANE_BENCH_LARGE and TERVANE_BENCH_OUT (see run_transfer_bench)");
    return;
  }
  const auto engine = make_engine();
  const fs::path destination = fs::path(*out) / "large" / *large;
  auto request = *TransferRequest::create("large", {*base + "/" + *large}, destination);
  if (const auto sha1 = setting("TERVANE_BENCH_LARGE_SHA1")) request = *std::move(request).expect_sha1(*sha1);
  std::uint64_t bytes = 0;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(destination.parent_path());
    const double cpu_before = cpu_ms();
    state.ResumeTiming();
    const auto outcome = engine.transfer(request, CancellationToken());
    cpu += cpu_ms() - cpu_before;
    if (!outcome) {
      state.SkipWithError(outcome.error().message().c_str());
      return;
    }
    bytes += fs::file_size(destination);
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_RangedLargeFile)->Iterations(iterations())->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FetchDocument(benchmark::State& state) {
  const auto base = setting("TERVANE_BENCH_BASE_URL");
  const auto document = setting("TERVANE_BENCH_DOCUMENT");
  if (!base || !document) {
    state.SkipWithError("set TERVANE_BENCH_BASE_URL and TERVANE_BENCH_DOCUMENT (see run_transfer_bench)");
    return;
  }
  const auto engine = make_engine();
  const auto url = *base + "/" + *document;
  std::uint64_t bytes = 0;
  double cpu = 0;
  for (auto _ : state) {
    const double cpu_before = cpu_ms();
    auto fetched = fetch(engine, url, std::uint64_t{64} << 20, RetryPolicy{});
    cpu += cpu_ms() - cpu_before;
    if (!fetched) {
      state.SkipWithError(fetched.error().message.c_str());
      return;
    }
    bytes += fetched->size();
    benchmark::DoNotOptimize(fetched->data());
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_FetchDocument)->Iterations(iterations())->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
