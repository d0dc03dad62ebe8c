// The task board following a real batch of downloads from a loopback server.
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/activity/tasks.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/batch.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_transfer/engine.hpp"

namespace tervane_core::activity {
namespace {

namespace tt = tervane_transfer;
using tervane_testkit::Fault;
using tervane_testkit::Gate;
using tervane_testkit::When;

// Polls until done() holds or five seconds have passed. The deadline is looked at only after a
// failed check, so done() runs at least once. Yielding between checks gives the transfer threads
// room to run.
template <class F>
bool eventually(F done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(MeteredBatch, twenty_files_on_two_connections_report_progress_and_stop_on_cancel) {
  tervane_testkit::TempDir dir;
  tervane_testkit::HttpServer server;
  std::vector<tt::TransferRequest> requests;
  for (int i = 0; i < 20; ++i) {
    const std::string path = "/files/" + std::to_string(i) + ".bin";
    // Each body is 1000 bytes of one letter, 'a' for file 0 up to 't' for file 19, so nineteen
    // complete files make the 19,000 bytes expected below.
    server.serve(path, std::string(1000, static_cast<char>('a' + i)));
    requests.push_back(*tt::TransferRequest::create("file-" + std::to_string(i), {server.url(path)},
                                                    dir.path() / "out" / (std::to_string(i) + ".bin")));
  }
  Gate held;
  // File 19 stalls before its headers, so it reports no size or bytes and the expected total is
  // 19,000, not 20,000. It ties up one of the two connections while the other carries the rest.
  server.inject("/files/19.bin", When::always(), Fault::hold_before_headers(held));

  auto engine = tt::TransferEngine::with_budget(std::make_shared<tt::DefaultTransport>(*tt::DefaultTransport::create()),
                                                *tt::ConnectionBudget::create(2));
  Tasks tasks(ActivityLog::open(dir.path()));
  tt::CancellationToken token;
  auto lease = tasks.begin(TaskCategory::Download, TaskLabel::typed(TaskAction::DownloadContent, "Twenty"), "g", token);
  const auto id = lease.id();

  // Subscribing before the batch starts keeps its first events from being missed.
  auto events = engine.subscribe();
  auto running = std::async(std::launch::async, [&] {
    return tasks.metered(id, std::move(events), [&] { return tt::transfer_batch(engine, requests, token); });
  });
  // Whatever happens below, the batch ends before `running` waits for it.
  struct Release {
    tt::CancellationToken token;
    Gate gate;
    // A failed ASSERT returns early, and the future from std::async blocks in its destructor. This
    // object is declared after it and so destroyed first, which ends the batch before that wait.
    ~Release() {
      token.cancel();
      gate.open();
    }
  } release{token, held};

  // Nineteen files arrive while the last one is held by the server.
  ASSERT_TRUE(eventually([&] {
    // The board lock is held only for one check, so events can be recorded between polls. The file
    // list is checked too, since the byte count can reach 19,000 before the last Finished event
    // removes its row.
    auto board = tasks.board();
    const ActiveTask& task = *board->find(id);
    return task.progress && task.progress->done == 19'000 && task.downloads && task.downloads->files.size() == 1 &&
           task.downloads->files[0].id == "file-19";
  }));
  {
    auto board = tasks.board();
    const ActiveTask& task = *board->find(id);
    EXPECT_EQ(task.unit, ProgressUnit::Bytes);
    EXPECT_EQ(task.progress->total, 19'000u);
    ASSERT_TRUE(task.downloads.has_value());
    ASSERT_EQ(task.downloads->files.size(), 1u);
    EXPECT_EQ(task.downloads->files[0].name, "19.bin");
  }

  EXPECT_TRUE(tasks.cancel(id));
  auto report = running.get();
  EXPECT_EQ(report.succeeded(), 19u);
  EXPECT_EQ(report.failed(), 1u);
  const auto& held_result = report.results.at("file-19");
  ASSERT_FALSE(held_result.has_value());
  EXPECT_EQ(held_result.error().kind(), tt::TransferError::Kind::Cancelled);

  // The cancelled error becomes a cancelled outcome; reopening the log from the same directory
  // then shows that the record was stored.
  tasks.end(std::move(lease), Result<void>(std::unexpected(ServiceError::cancelled())));
  auto logged = ActivityLog::open(dir.path()).read();
  ASSERT_EQ(logged->tasks.size(), 1u);
  EXPECT_EQ(logged->tasks[0].outcome, TaskOutcome::cancelled());
}

}  // namespace
}  // namespace tervane_core::activity
