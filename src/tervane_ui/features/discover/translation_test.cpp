// The Discover page's translation requests against the translation service's loopback peers
// (the Edge endpoint and the two summary services) with the page's timers in the test's hand.
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_json/json.hpp"
#include "tervane_testkit/fake_translator.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_ui/features/discover/page.hpp"
#include "tervane_ui/features/discover/project_detail/detail_test_support.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the tests assert an optional before reading it
namespace tervane_ui::features::discover {
namespace translation_test {

namespace tk = tervane_testkit;
using namespace std::chrono_literals;
using project_detail::DetailState;
using project_detail::ProjectDetailView;
using tervane_ui::testing::pump_until;

// Each path serves for the route, for the faults put on it and for counting its requests, so all
// three speak of the same peer route.
const std::string edge_path = "/translate/translatetext";
const std::string summaries_path = "/translate/modrinth";

// The Edge endpoint: every text comes back as "译" and the text.
tk::HttpResponse edge(const tk::HttpRequest& request) {
  return tk::edge_translation(request, [](const std::string& text) { return "译" + text; });
}

// Runs a real page and launcher service against three loopback peers. A test steers it from both
// ends: a gate on a peer holds an answer back, and timers_ moves only when the test advances it.
class DiscoverTranslation : public ::testing::Test {
 protected:
  void SetUp() override {
    tervane_ui::testing::test_app();
    // Posted toasts outlive a test, so what an earlier one left is taken away; otherwise the
    // checks for an empty list would count it.
    toast::posted().take_all();
    edge_.route("POST", edge_path, edge);
    mirror_.route("POST", summaries_path, [this](const tk::HttpRequest& r) { return summaries(r); });
    // This peer finds nothing whatever it is asked, so a summary translation seen in a test came
    // from the mirror.
    site_.route("POST", summaries_path,
                [](const tk::HttpRequest&) { return tk::HttpResponse::ok("[]", "application/json"); });
    source_ = std::make_shared<project_detail::testing::DetailSource>(3, 0);
    source_->serve_every_kind();
    source_->set_filters(tervane_plugin_api::content::FilterChoices{});
    tervane_core::launcher_service::LauncherServiceOptions options;
    options.root = dir_.path() / "data";
    options.endpoints.edge_translation = edge_.base_url();
    options.endpoints.content_mirror = mirror_.base_url();
    options.endpoints.tervane_site = site_.base_url();
    options.transport =
        std::make_shared<tervane_transfer::DefaultTransport>(*tervane_transfer::DefaultTransport::create());
    options.workers = {.workers = 2, .max_blocking_threads = 8};
    options.plugins = {source_};
    service_ = tervane_ui::testing::open_service(std::move(options));
    // A fatal failure in SetUp makes gtest skip the test body, but TearDown still runs.
    ASSERT_TRUE(service_);
    core_translation(true);
    // The worker carries the test's timers, so the watch over a body translation ticks only on
    // timers_->advance.
    worker_ = tervane_ui::testing::worker_over(service_, timers_);
    page_.set_worker(worker_);
  }
  void TearDown() override {
    // A summary still on its way must end before the peers and the libraries it uses.
    page_.set_worker({});
    // The pool is null when SetUp stopped at its assertion before a worker was made.
    if (worker_.pool) worker_.pool->shutdown();
  }

  // The core's own switch, apart from the page's in page_translation, so a test can let the two
  // disagree. The preferences are copied, changed in one place and written back whole, which keeps
  // the others as they were.
  void core_translation(bool on) {
    auto store = service_->settings()->lock();
    auto preferences = store->settings().preferences;
    preferences.translation.enabled = on;
    ASSERT_TRUE(store->set_preferences(preferences));
  }
  void page_translation(bool on) { page_.set_inputs({}, std::nullopt, on); }

  // The mirror knows every project whose original is listed, and translates it with the
  // number of the request that asked.
  tk::HttpResponse summaries(const tk::HttpRequest& request) {
    auto asked = tervane_json::parse(request.body);
    // An id that is not in originals_ is left out of the answer, not sent back empty: asked for p1
    // and p2 with only p1 listed, the mirror returns one item.
    const auto ids = asked->find("project_ids");
    tervane_json::Value answer = tervane_json::Value::array();
    for (std::size_t i = 0; i < ids->size(); ++i) {
      const std::string id(*ids->at(i).as_string());
      auto known = originals_.find(id);
      if (known == originals_.end()) continue;
      tervane_json::Value item = tervane_json::Value::object();
      item.set("project_id", id);
      item.set("original", known->second);
      // The number tells a test which request an applied text came from: the first request for p1
      // gives "摘要 p1 #1".
      item.set("translated", "摘要 " + id + " #" + std::to_string(request.number));
      answer.push_back(std::move(item));
    }
    return tk::HttpResponse::ok(answer.dump(), "application/json");
  }

  SearchRow row(const std::string& id, std::optional<std::string> translated = std::nullopt) {
    SearchRow out;
    out.source = "tervane.modrinth";
    out.project_id = id;
    // The text follows from the id, so a test can list the same original for the mirror: row("p1")
    // carries "Summary of p1".
    out.summary = "Summary of " + id;
    out.summary_translation = std::move(translated);
    return out;
  }
  // Only the rows are exchanged; the rest of the state, the query included, goes back as it was
  // read.
  void show_rows(std::vector<SearchRow> rows) {
    auto state = page_.state();
    state.rows = std::move(rows);
    page_.replace_state(std::move(state));
  }
  std::optional<std::string> translated(std::size_t index) const {
    return page_.state().rows.at(index).summary_translation;
  }

  OpenedProject open() { return page_.open_project(model::ProjectKind::mod, "tervane.modrinth", "sodium"); }
  // Any state other than Loading ends the wait, so this alone does not prove that the detail
  // loaded.
  static bool settled(const OpenedProject& opened) {
    return pump_until([&] { return !opened.view->state().is<DetailState::Loading>(); });
  }
  // Also true before anything was asked, so it means something only after toggle_translation.
  static bool answered(const std::shared_ptr<ProjectDetailView>& view) {
    return pump_until([&] { return !view->translation().translating; });
  }

  // Members are destroyed from the last to the first: the page goes before the worker and the
  // service, and these before the peers and the directory they use. Keep that order when adding
  // one.
  tk::TempDir dir_;
  tk::HttpServer edge_;
  tk::HttpServer mirror_;
  tk::HttpServer site_;
  std::map<std::string, std::string> originals_;
  std::shared_ptr<project_detail::testing::DetailSource> source_;
  std::shared_ptr<tervane_core::launcher_service::LauncherService> service_;
  std::shared_ptr<runtime::ManualTimers> timers_ = std::make_shared<runtime::ManualTimers>();
  runtime::Worker worker_;
  Discover page_;
};

TEST_F(DiscoverTranslation, RowSummariesComeOnlyForRowsOnScreenAndKeepWhatTheAnswerLacks) {
  // A search without hits asks nothing.
  source_->answer_searches(tervane_plugin_api::content::SearchPage{});
  page_.search(page_.state().query);
  ASSERT_TRUE(pump_until([&] { return page_.state().status.is<SearchStatus::Loaded>(); }));
  EXPECT_EQ(page_.summary_requests(), 0u);

  // An answer that lacks a row leaves that row's earlier text.
  originals_ = {{"p1", "Summary of p1"}, {"p3", "Summary of p3"}};
  // The mirror does not know p2, so the answer holds p1 alone, and the page writes only to rows it
  // finds in the answer.
  show_rows({row("p1"), row("p2", "earlier p2")});
  page_.request_shown_summaries();
  // Waiting for the first row is enough: one pass over the rows applies the whole answer.
  ASSERT_TRUE(pump_until([&] { return translated(0).has_value(); }));
  EXPECT_EQ(translated(0), "摘要 p1 #1");
  EXPECT_EQ(translated(1), "earlier p2");

  // An answer that arrives after the switch to another source, and back, is not applied.
  tk::Gate gate;
  // Request 1 was the one for p1 and p2, so the second on this path is the one for p4 below.
  mirror_.inject(summaries_path, tk::When::nth({2}), tk::Fault::hold_before_headers(gate));
  originals_["p4"] = "Summary of p4";
  show_rows({row("p4"), row("p3")});
  page_.request_summaries(page_.search_generation(), "tervane.modrinth", {{"p4", "Summary of p4"}});
  // The p4 request must have reached the mirror before the next one is sent; otherwise the
  // numbers, and with them the held request, could change places.
  ASSERT_TRUE(gate.wait_for_waiting(1));
  // With the searches held, no result replaces the rows, so p4 and p3 are still there to be
  // checked.
  source_->hold_searches();
  auto elsewhere = page_.state().query;
  elsewhere.source = "tervane.curseforge";
  page_.search(elsewhere);
  page_.search(page_.state().query);
  gate.open();
  // A later request runs after the held one: once it applied, the held answer has had its turn.
  page_.request_summaries(page_.search_generation(), "tervane.modrinth", {{"p3", "Summary of p3"}});
  ASSERT_TRUE(pump_until([&] { return translated(1).has_value(); }));
  // Number 3 shows that this text came from the later request, sent with the current search
  // generation.
  EXPECT_EQ(translated(1), "摘要 p3 #3");
  EXPECT_FALSE(translated(0));
  EXPECT_EQ(page_.summary_requests(), 3u);
  // The qualified name picks the base class's release, which takes arguments; DetailSource has one
  // of its own, called without any in another test.
  source_->tervane_testkit::FakeContentSource::release(1, tervane_plugin_api::content::SearchPage{});
}

TEST_F(DiscoverTranslation, RowSummariesAnsweredAfterTranslationWasTurnedOffStayUntranslated) {
  // Switched on while there are no rows, so this sends no summary request and the one below is the
  // first at the mirror.
  page_translation(true);
  originals_ = {{"p1", "Summary of p1"}};
  show_rows({row("p1")});
  // One worker thread: a task spawned after the request ends after it and is answered after it.
  worker_.pool->shutdown();
  worker_ = runtime::Worker{.pool = std::make_shared<tervane_runtime::WorkerPool>(
                                tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 4}),
                            .service = service_,
                            .timers = timers_};
  page_.set_worker(worker_);
  tk::Gate gate;
  mirror_.inject(summaries_path, tk::When::first(1), tk::Fault::hold_before_headers(gate));
  page_.request_shown_summaries();
  // The request now waits at the mirror, so the switch goes off between the question and its
  // answer.
  ASSERT_TRUE(gate.wait_for_waiting(1));

  page_translation(false);
  bool after = false;
  auto marker = worker_.spawn([] { return 0; });
  marker.when_finished([&after] { after = true; });
  gate.open();
  ASSERT_TRUE(pump_until([&] { return after; }));
  EXPECT_EQ(mirror_.requests(summaries_path), 1u);
  // The test starts no search in between, so it is the count of switch-offs, captured with the
  // request, that tells the page to refuse this answer.
  EXPECT_FALSE(translated(0));
}

TEST_F(DiscoverTranslation, TurningTranslationOnAsksOnceForTheRowsAndOncePerLoadedDetail) {
  originals_ = {{"sodium", "Faster rendering"}, {"p1", "Summary of p1"}};
  auto first = open();
  auto second = open();
  ASSERT_TRUE(settled(first));
  ASSERT_TRUE(settled(second));
  // The third detail stays in Loading until release, so it has no summary to ask about when
  // translation is switched on.
  source_->hold();
  auto third = open();
  show_rows({row("p1")});
  EXPECT_EQ(page_.detail_summary_requests(), 0u);  // translation is off

  page_translation(true);
  // The counters rise on the calling thread before the task is spawned, so they can be read at
  // once without pumping.
  EXPECT_EQ(page_.summary_requests(), 1u);
  EXPECT_EQ(page_.detail_summary_requests(), 2u);
  EXPECT_FALSE(third.view->summary_query());
  ASSERT_TRUE(pump_until([&] { return first.view->translation().summary && second.view->translation().summary; }));
  // Only the start is compared: the requests run on two workers, so which number each view gets is
  // not fixed.
  EXPECT_TRUE(first.view->translation().summary->starts_with("摘要 sodium #"));

  source_->release();
  ASSERT_TRUE(settled(third));
  // The third view asks once its detail has loaded; the two that already asked do not ask again.
  EXPECT_EQ(page_.detail_summary_requests(), 3u);
  ASSERT_TRUE(pump_until([&] { return third.view->translation().summary.has_value(); }));
}

TEST_F(DiscoverTranslation, LeavingADetailStopsItsBodyAtTheNextTick) {
  page_translation(true);
  auto opened = open();
  ASSERT_TRUE(settled(opened));
  tk::Gate gate;
  edge_.inject(edge_path, tk::When::first(1), tk::Fault::hold_before_headers(gate));
  // The watch stops a body whose view is not the shown one, so this must be set before the first
  // tick.
  page_.set_shown_detail(opened.view.get());
  opened.view->toggle_translation(nullptr);
  opened.view->toggle_translation(nullptr);  // a second quick click sends nothing
  EXPECT_EQ(page_.body_requests(), 1u);
  ASSERT_TRUE(gate.wait_for_waiting(1));
  timers_->advance(600ms);  // still shown and waiting: it goes on
  EXPECT_EQ(opened.view->translate_label_id(), "translation-loading");

  // Leaving does not free the key by itself. The watch set itself again at the first tick, and the
  // second one, at 1200 ms, finds the view no longer shown, cancels the token and resets the key.
  page_.set_shown_detail(nullptr);
  timers_->advance(600ms);
  EXPECT_EQ(opened.view->translate_label_id(), "translation-action");

  // The stopped job let go of the service while its answer is still held: a new request runs.
  page_.set_shown_detail(opened.view.get());
  // The fault covers only the first request, so this one is answered while the first is still
  // held.
  opened.view->toggle_translation(nullptr);
  ASSERT_TRUE(answered(opened.view));
  EXPECT_TRUE(opened.view->translation().showing_translation);
  EXPECT_NE(opened.view->translation().body->find("译"), std::string::npos);
  gate.open();
  EXPECT_TRUE(toast::posted().take_all().empty());
}

TEST_F(DiscoverTranslation, EachBodyGoesToTheViewThatAskedItsShownTwinIncluded) {
  page_translation(true);
  auto first = open();
  auto second = open();
  ASSERT_TRUE(settled(first));
  ASSERT_TRUE(settled(second));
  // The same project twice; the first shows another text, and both wait for the same number.
  auto other = std::const_pointer_cast<tervane_core::content::installed::ProjectDetail>(
      project_detail::testing::core_detail(1, 0));
  other->project.body = "Another text";
  first.view->set_state({DetailState::Loaded{other}});
  // The second view is given its own detail again so that both views have gone through the same
  // number of set_state calls, which the next assertion relies on.
  const auto same = std::get<DetailState::Loaded>(second.view->state().value).detail;
  second.view->set_state({DetailState::Loaded{same}});
  ASSERT_EQ(first.view->translation().body_generation, second.view->translation().body_generation);
  // The first view is not shown but still gets its answer: the timers are never advanced here, so
  // no watch tick can stop it.
  page_.set_shown_detail(second.view.get());
  first.view->toggle_translation(nullptr);
  second.view->toggle_translation(nullptr);
  ASSERT_TRUE(answered(first.view));
  ASSERT_TRUE(answered(second.view));
  EXPECT_NE(first.view->translation().body->find("译Another text"), std::string::npos);
  EXPECT_EQ(second.view->translation().body->find("Another"), std::string::npos);
  EXPECT_NE(second.view->translation().body->find("译"), std::string::npos);
}

TEST_F(DiscoverTranslation, ADisabledAnswerOrNoWorkerLeavesTheKeyAtTranslateWithNothingPosted) {
  page_translation(true);
  auto opened = open();
  ASSERT_TRUE(settled(opened));
  page_.set_shown_detail(opened.view.get());
  core_translation(false);  // the page still shows the key; the core declines
  opened.view->toggle_translation(nullptr);
  ASSERT_TRUE(answered(opened.view));
  EXPECT_EQ(opened.view->translate_label_id(), "translation-action");
  EXPECT_FALSE(opened.view->translation().translation_failed);
  // The core declines before it calls the endpoint, and the view returns to its first label
  // without being marked as failed.
  EXPECT_EQ(edge_.requests(edge_path), 0u);

  // Without a worker, translate_body resets the view during the click itself, so the label is
  // checked without waiting.
  page_.set_worker({});
  opened.view->toggle_translation(nullptr);  // nothing can be sent: the key is free at once
  EXPECT_EQ(opened.view->translate_label_id(), "translation-action");
  EXPECT_TRUE(toast::posted().take_all().empty());
}

}  // namespace translation_test
}  // namespace tervane_ui::features::discover
// NOLINTEND(bugprone-unchecked-optional-access)
