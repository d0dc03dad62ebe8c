// A project opened from the Discover page through the Modrinth plug-in the program loads,
// against a loopback stand-in for the Modrinth API: what the header and the gallery show comes
// from the catalogue's own answer.
#include <gtest/gtest.h>

#include "tervane_app/backend.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_ui/features/discover/page.hpp"
#include "tervane_ui/features/discover/presentation.hpp"
#include "tervane_ui/features/discover/project_detail/header.hpp"
#include "tervane_ui/features/discover/project_detail/labels.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/test_app.hpp"

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
namespace tervane_app {
namespace project_detail_test {

namespace detail = tervane_ui::features::discover::project_detail;
using tervane_ui::testing::pump_until;

// The gallery lists its pictures against their ordering values, 2 before 1, so keeping the
// answer's own order would fail the test. The second picture has no raw_url and a created value
// that is no date, and the license has an empty name; the checks below pin what is shown in each
// of these cases.
constexpr const char* sodium = R"({"id": "AANobbMI", "slug": "sodium", "title": "Sodium", "project_type": "mod",
  "description": "Fast", "body": "A renderer", "categories": ["optimization"], "loaders": ["fabric", "quilt"],
  "client_side": "required", "server_side": "unsupported", "license": {"id": "LGPL-3.0-only", "name": ""},
  "published": "2020-11-01T00:00:00Z", "updated": "2024-05-01T10:00:00Z", "downloads": 1234567, "followers": 900,
  "gallery": [{"url": "https://cdn.example/a.png", "raw_url": "https://cdn.example/a-full.png", "ordering": 2,
               "created": "2023-02-03T04:05:06Z"},
              {"url": "https://cdn.example/b.png", "ordering": 1, "created": "soon"}]})";

TEST(ProjectDetailThroughModrinth, TheHeaderAndGalleryShowWhatTheCatalogueAnswered) {
  tervane_ui::testing::test_app();
  // The expected tags and figures are English words such as "Client" and "yesterday", so the
  // language is fixed before the page is made.
  tervane_ui::i18n::apply_language(tervane_ui::i18n::Language::English);
  tervane_testkit::HttpServer modrinth;
  modrinth.route("GET", "/v2/project/AANobbMI", tervane_testkit::HttpResponse::ok(sodium, "application/json"));
  // The version list is empty, so the Fabric and Quilt tags expected below can come only from the
  // project's own loaders.
  modrinth.route("GET", "/v2/project/AANobbMI/version", tervane_testkit::HttpResponse::ok("[]", "application/json"));
  tervane_testkit::TempDir dir;
  backend::BackendOptions options;
  options.endpoints.modrinth_api = modrinth.base_url();
  auto transport = tervane_transfer::DefaultTransport::create({});
  ASSERT_TRUE(transport.has_value());
  options.transport = std::make_shared<tervane_transfer::DefaultTransport>(std::move(*transport));
  auto backend = backend::Backend::open(dir.path() / "data", std::move(options));
  ASSERT_TRUE(backend) << backend.error();

  tervane_ui::features::discover::Discover page;
  page.set_worker(backend->worker());
  const auto opened = page.open_project(tervane_core::content::ProjectKind::mod, "tervane.modrinth", "AANobbMI");
  // Any state but Loading ends the wait, a failure included, which is why the pointer from
  // loaded() is checked before it is read.
  ASSERT_TRUE(pump_until([&] { return !opened.view->state().is<detail::DetailState::Loading>(); }));
  const auto* loaded = opened.view->state().loaded();
  ASSERT_NE(loaded, nullptr);

  // Only "Client" appears for the sides, since the answer calls the server side unsupported. The
  // comparison also fixes the order: loaders, then sides, then categories.
  EXPECT_EQ(detail::header_tags(*loaded), (std::vector<detail::HeaderTag>{{"Fabric", tervane_ui::kit::TagKind::Solid},
                                                                          {"Quilt", tervane_ui::kit::TagKind::Solid},
                                                                          {"Client", tervane_ui::kit::TagKind::Plain},
                                                                          {"Optimization", tervane_ui::kit::TagKind::Plain}}));
  // A fixed present, exactly 24 hours after the project's updated time of 2024-05-01T10:00:00Z,
  // keeps "yesterday" true on whatever day the test runs.
  const auto now = static_cast<std::uint64_t>(tervane_ui::features::discover::parse_rfc3339("2024-05-02T10:00:00Z").value());
  // 1234567 downloads shorten to "1.2M" while 900 followers stay as they are. The license shows
  // its id because its name is empty.
  EXPECT_EQ(detail::figures(*loaded, now), (std::vector<std::pair<std::string, std::string>>{
                                               {"DL", "1.2M"}, {"FAV", "900"}, {"UPD", "yesterday"}, {"LICENSE", "LGPL-3.0-only"}}));
  const auto& gallery = loaded->project.gallery;
  ASSERT_EQ(gallery.size(), 2u);
  EXPECT_EQ(gallery[0].raw_url, "https://cdn.example/b.png");  // none given: the shown picture
  // "soon" cannot be read as a date, so the picture stays in the gallery without one.
  EXPECT_EQ(detail::gallery_date(gallery[0].created), std::nullopt);
  EXPECT_EQ(gallery[1].raw_url, "https://cdn.example/a-full.png");
  EXPECT_EQ(detail::gallery_date(gallery[1].created), "2023-02-03");
  // The language outlives this test, so later tests in the same process start from Simplified
  // Chinese.
  tervane_ui::i18n::apply_language(tervane_ui::i18n::Language::SimplifiedChinese);
}

}  // namespace project_detail_test
}  // namespace tervane_app
// NOLINTEND(bugprone-unchecked-optional-access)
