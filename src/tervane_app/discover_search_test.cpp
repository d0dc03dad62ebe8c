// The Discover page searching the Modrinth plug-in the program loads, through the real plug-in
// host, against a loopback stand-in for the Modrinth API.
#include <gtest/gtest.h>

#include "tervane_app/backend.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_ui/features/discover/page.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_app {
namespace discover_search_test {

using tervane_ui::features::discover::CardTag;
using tervane_ui::features::discover::CardTagKind;
using tervane_ui::features::discover::Discover;
using tervane_ui::features::discover::SearchStatus;
using tervane_ui::testing::pump_until;

// The answer claims 41 hits but carries two, so the total and the row count can't be mixed up
// below. The first hit is complete; the second has an empty slug, no author, summary or icon, and
// a date that doesn't parse.
constexpr const char* answer = R"({"total_hits": 41, "hits": [
  {"project_id": "AANobbMI", "slug": "sodium", "name": "Sodium", "summary": "Fast", "author": "jelly",
   "project_types": ["mod"], "categories": ["optimization", "fabric"], "display_categories": ["optimization", "fabric"],
   "loaders": ["quilt", "neoforge", "fabric"], "downloads": 1234567, "follows": 90,
   "date_created": "2020-01-01T00:00:00Z", "date_modified": "2024-05-01T12:30:45.5+02:00",
   "icon_url": "https://cdn.example/sodium.png", "project_loader_fields": {"environment": ["client_only"]}},
  {"project_id": "P7", "slug": "", "name": "Storage", "project_types": ["mod"],
   "categories": ["storage", "utility", "technology", "adventure", "magic", "tweaks"], "loaders": ["forge"],
   "downloads": 12, "date_modified": "not a date"}
]})";

TEST(DiscoverSearch, FindsModrinthRowsThroughTheRealHostAndOutlivesAFailedFilterLoad) {
  tervane_ui::testing::test_app();
  // Set before the page exists, because labels such as "1.2M" are compared in their English form.
  tervane_ui::i18n::apply_language(tervane_ui::i18n::Language::English);
  tervane_testkit::HttpServer modrinth;
  modrinth.route("GET", "/v3/search", tervane_testkit::HttpResponse::ok(answer, "application/json"));
  // The tag lists are not served: the filter load meets 404s.
  tervane_testkit::TempDir dir;
  backend::BackendOptions options;
  options.endpoints.modrinth_api = modrinth.base_url();
  auto transport = tervane_transfer::DefaultTransport::create({});
  ASSERT_TRUE(transport.has_value());
  options.transport = std::make_shared<tervane_transfer::DefaultTransport>(std::move(*transport));
  auto backend = backend::Backend::open(dir.path() / "data", std::move(options));
  ASSERT_TRUE(backend) << backend.error();

  // Declared after the backend whose worker it uses, so on leaving the test the page is destroyed
  // first.
  Discover page;
  page.set_worker(backend->worker());
  page.shown();
  // Waits for both results at once: the search must load although the filter load fails, whichever
  // ends first.
  ASSERT_TRUE(pump_until([&] { return page.state().status.is<SearchStatus::Loaded>() && page.state().filters.failed; }));
  page.change_query({tervane_ui::features::discover::DiscoverChange::Kind{tervane_core::content::ProjectKind::mod}});
  ASSERT_TRUE(pump_until([&] { return page.state().status.is<SearchStatus::Loaded>(); }));
  const auto& rows = page.state().rows;
  ASSERT_EQ(rows.size(), 2u);
  // 41 is the server's total_hits, not the number of rows received.
  EXPECT_EQ(page.state().status, SearchStatus{SearchStatus::Loaded{41}});
  const auto& sodium = rows[0];
  EXPECT_EQ(sodium.slug, "sodium");
  EXPECT_EQ(sodium.title, "Sodium");
  // 1234567 downloads are shortened to millions with one decimal.
  EXPECT_EQ(sodium.count_label, "1.2M");
  EXPECT_EQ(sodium.environment, tervane_core::content::Environment::Client);
  EXPECT_EQ(sodium.icon_url, "https://cdn.example/sodium.png");
  EXPECT_FALSE(sodium.date_label.empty());
  // Categories come first, then loaders in alphabetical order, though the answer lists quilt
  // first. "fabric" stands in both lists of the answer yet shows once, as a loader.
  EXPECT_EQ(sodium.tags.shown, (std::vector<CardTag>{{"optimization", CardTagKind::Category},
                                                     {"fabric", CardTagKind::Loader},
                                                     {"neoforge", CardTagKind::Loader},
                                                     {"quilt", CardTagKind::Loader}}));
  const auto& storage = rows[1];
  // With an empty slug the project_id takes its place, so the row still has a name to be addressed
  // by.
  EXPECT_EQ(storage.slug, "P7");
  // An unreadable date costs the row its label, not its place in the list.
  EXPECT_TRUE(storage.date_label.empty());
  // Six categories and one loader make seven tags: five are shown and two hidden. In alphabetical
  // order "utility" is the last category, so it is hidden together with "forge", which follows as
  // a loader.
  EXPECT_EQ(storage.tags.shown.size(), 5u);
  EXPECT_EQ(storage.tags.hidden, (std::vector<std::string>{"utility", "forge"}));

  // The 404s left the source on: it still answers, and the page still lists it.
  const auto searches = modrinth.requests("/v3/search");
  // Both counters are read before the intent is handled; read later, they could already include
  // the new search.
  const auto reloads = page.installed_reloads();
  page.handle({tervane_ui::features::discover::DiscoverIntent::SearchAgain{}});
  ASSERT_TRUE(pump_until([&] { return page.installed_reloads() > reloads; }));
  // Exactly one more request: the failed filter load neither stops the new search nor doubles it.
  EXPECT_EQ(modrinth.requests("/v3/search"), searches + 1);
  EXPECT_EQ(page.state().status, SearchStatus{SearchStatus::Loaded{41}});
  EXPECT_EQ(page.state().rows.size(), 2u);
  ASSERT_FALSE(page.state().sources.empty());
  EXPECT_EQ(page.state().sources.front().id, "tervane.modrinth");
  tervane_ui::i18n::apply_language(tervane_ui::i18n::Language::SimplifiedChinese);
}

}  // namespace discover_search_test
}  // namespace tervane_app
