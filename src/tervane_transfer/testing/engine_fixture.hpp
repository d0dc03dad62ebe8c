#pragma once
// For tests: the fixture the engine's tests share. It serves files from a loopback server, keeps
// a temporary folder with a destination and a store of resume notes, and holds an engine over a
// budget of 4 with that store and small tuning values, so that a few hundred KiB already take
// the ranged download. A test that needs other options makes its engine again with `remake`.
//
//   class Ranged : public testing::EngineTest {};
//   TEST_F(Ranged, ...) {
//     server_.serve("/file.bin", body, {.etag = "\"v1\""});
//     auto size = attempt(request());
//   }

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_transfer/download_attempt.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/partials.hpp"

namespace tervane_transfer::testing {

inline constexpr std::uint64_t kib = 1024;

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() { remake(options()); }

  // The fixture's options: its note store, pieces of 16 KiB (64 KiB front first when checked
  // against a digest), a second connection from 64 KiB.
  EngineOptions options() const {
    EngineOptions made;
    made.partials = partials_;
    made.piece_size = 16 * kib;
    made.ordered_piece_size = 64 * kib;
    made.parallel_threshold = 64 * kib;
    return made;
  }

  // A new engine and event receiver; the transport is shared with the one before.
  void remake(EngineOptions made, std::size_t connections = 4) {
    if (!transport_) transport_ = std::make_shared<DefaultTransport>(*DefaultTransport::create());
    engine_ = *TransferEngine::create(transport_, connections, std::move(made));
    events_ = engine_->subscribe();
  }

  // "file" from the server's "/file.bin" to `destination_`.
  TransferRequest request() const {
    auto made = TransferRequest::create("file", {server_.url("/file.bin")}, destination_);
    EXPECT_TRUE(made);
    return *made;
  }

  // One attempt holding one budget connection, as the transfer around it does; the note slot
  // and the sources read whole persist across attempts as in a transfer.
  std::expected<std::uint64_t, AttemptFailure> attempt(const TransferRequest& request, CancellationToken token = {}) {
    const Connection held = engine_->budget.acquire();
    AttemptContext context{*engine_, request, part_path(destination_), note_, std::move(token), &sequential_};
    return download_once(context, request.sources.front());
  }

  // Every event received so far, without waiting.
  std::vector<TransferEvent> drain() {
    std::vector<TransferEvent> events;
    for (;;) {
      auto item = events_.try_recv();
      if (item.empty() || item.closed()) break;
      if (item.has_value()) events.push_back(*item);
    }
    return events;
  }

  tervane_testkit::HttpServer server_;
  tervane_testkit::TempDir dir_;
  std::filesystem::path destination_ = dir_.path() / "out" / "file.bin";
  Partials partials_{dir_.path() / "partial-downloads"};
  std::optional<Note> note_;
  std::vector<std::string> sequential_;
  std::shared_ptr<const Transport> transport_;
  std::optional<TransferEngine> engine_;
  EventReceiver events_;
};

}  // namespace tervane_transfer::testing
