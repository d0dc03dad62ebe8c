// Throughput of the pieces every download goes through: hashing while bytes arrive, and a whole
// single-file transfer from a loopback server through the HTTP transport's bounded body buffer.
#include <benchmark/benchmark.h>

#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/files.hpp"
#include "tervane_transfer/resource_lock.hpp"

namespace tervane_transfer {
namespace {

void BM_Sha1(benchmark::State& state) {
  const std::vector<std::uint8_t> chunk(static_cast<std::size_t>(state.range(0)), 0x5a);
  for (auto _ : state) {
    auto hasher = ContentHasher::for_kind(ContentDigest::Kind::Sha1);
    hasher.update(chunk);
    benchmark::DoNotOptimize(std::move(hasher).finish_hex());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha1)->Arg(64 * 1024)->Arg(1024 * 1024);

// The lock key of a destination whose folders do not exist yet, as in a fresh batch.
void BM_LockKeyOfMissingFile(benchmark::State& state) {
  tervane_testkit::TempDir dir;
  const auto destination = dir.path() / "libraries" / "org" / "example" / "lib" / "1.0" / "lib-1.0.jar";
  for (auto _ : state) benchmark::DoNotOptimize(resource_lock::key(destination));
}
BENCHMARK(BM_LockKeyOfMissingFile);

void BM_TransferFromLoopback(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  tervane_testkit::HttpServer server;
  server.serve("/f", std::string(size, 'x'));
  tervane_testkit::TempDir dir;
  auto engine = *TransferEngine::create(std::make_shared<DefaultTransport>(*DefaultTransport::create()), 4);
  auto request = *TransferRequest::create("bench", {server.url("/f")}, dir.path() / "f");
  request.reuse_existing = false;
  for (auto _ : state) {
    auto outcome = engine.transfer(request, {});
    if (!outcome) state.SkipWithError(outcome.error().message().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TransferFromLoopback)->Arg(8 * 1024 * 1024)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tervane_transfer
