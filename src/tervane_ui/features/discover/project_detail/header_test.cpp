/*
 * Checks the header's models by calling them with projects built here, then checks through a real
 * DetailPage that the same values reach the screen. One helper builds a project with all the
 * header's facts filled in, and a test that needs fewer takes a second one and removes them.
 * Expected labels are written out in English, so tests that compare them use the fixture that sets
 * the language.
 */
#include "tervane_ui/features/discover/project_detail/header.hpp"

#include <QCoreApplication>
#include <QLabel>
#include <algorithm>

#include <gtest/gtest.h>

#include "tervane_ui/features/discover/presentation.hpp"
#include "tervane_ui/features/discover/project_detail/detail_page.hpp"
#include "tervane_ui/features/discover/project_detail/detail_test_support.hpp"
#include "tervane_ui/features/discover/project_detail/labels.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/test_app.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the tests assert an optional before reading it
namespace tervane_ui::features::discover::project_detail {
namespace header_test {

using tervane_core::content::Environment;
using tervane_core::content::SideSupport;

class DetailFacts : public ::testing::Test {
 protected:
  void SetUp() override { i18n::apply_language(i18n::Language::English); }
  // Sets a fixed language for whatever runs next; the one in use before SetUp is not remembered.
  void TearDown() override { i18n::apply_language(i18n::Language::SimplifiedChinese); }

  // Makes sure the test application exists before a test body creates widgets; the stored true has
  // no other use.
  bool app_ = (tervane_ui::testing::test_app(), true);
};

// A project whose source said everything the header can show.
std::shared_ptr<tervane_core::content::installed::ProjectDetail> told_everything() {
  // Copies the const project into a new one on each call, so changes to one result do not show in
  // another.
  auto detail = std::make_shared<tervane_core::content::installed::ProjectDetail>(*testing::core_detail(2, 2));
  auto& project = detail->project;
  project.downloads = 61'234'567;
  project.followers = 23'000;
  project.updated = "2024-05-01T10:00:00Z";
  project.license = "LGPL-3.0-only";
  project.website_only = true;
  // The loader named twice is there to show that the tag line does not merge repeats.
  project.loaders = {"fabric", "quilt", "fabric"};
  // Required on the client and optional on the server gives the Client tag.
  project.client_side = SideSupport::Required;
  project.server_side = SideSupport::Optional;
  project.categories = {"optimization", "utility"};
  project.gallery[0].created = "2023-02-03T04:05:06Z";
  // Too short for a date, so the second picture's card gets none while the first one's does.
  project.gallery[1].created = "2023-02";
  return detail;
}

TEST(DetailEnvironment, FollowsTheSideTable) {
  using enum SideSupport;
  using E = Environment;
  const std::optional<E> none;
  // Rows: the client needs it, may use it, does without it, unknown; columns the same for the server.
  const std::optional<E> expected[4][4] = {
      {E::ClientAndServer, E::Client, E::Client, none},
      {E::Server, E::ClientOrServer, E::Client, none},
      {E::Server, E::Server, none, none},
      {none, none, none, none},
  };
  // This order must stay that of the table's rows and columns, because one index picks both the
  // side and the expected cell.
  const SideSupport sides[] = {Required, Optional, Unsupported, Unknown};
  for (std::size_t c = 0; c < 4; ++c) {
    // The two numbers printed on a failure are the row and the column of the wrong cell.
    for (std::size_t s = 0; s < 4; ++s) EXPECT_EQ(environment_tag(sides[c], sides[s]), expected[c][s]) << c << " " << s;
  }
}

TEST_F(DetailFacts, TagLineAndFiguresShowWhatTheSourceToldAndOnlyThat) {
  // Exactly three days after the project's last update, hence "3 days ago". Passing the moment in
  // keeps the result independent of the clock.
  const auto now = static_cast<std::uint64_t>(parse_rfc3339("2024-05-04T10:00:00Z").value());
  const auto full = told_everything();
  EXPECT_EQ(header_tags(*full), (std::vector<HeaderTag>{{"Website download only", kit::TagKind::Solid},
                                                        {"Fabric", kit::TagKind::Solid},
                                                        {"Quilt", kit::TagKind::Solid},
                                                        {"Fabric", kit::TagKind::Solid},
                                                        {"Client", kit::TagKind::Plain},
                                                        {"Optimization", kit::TagKind::Plain},
                                                        {"Utility", kit::TagKind::Plain}}));
  // 61'234'567 downloads shorten to 61.2M and 23'000 followers to 23.0K, in the fixed order of the
  // row.
  EXPECT_EQ(figures(*full, now), (std::vector<std::pair<std::string, std::string>>{
                                     {"DL", "61.2M"}, {"FAV", "23.0K"}, {"UPD", "3 days ago"}, {"LICENSE", "LGPL-3.0-only"}}));

  // A catalogue that counts no followers, an unreadable date, no licence, one side unknown.
  auto sparse = told_everything();
  sparse->project.followers.reset();
  // Not an RFC 3339 moment, so the UPD figure goes away.
  sparse->project.updated = "last week";
  sparse->project.license.reset();
  sparse->project.website_only = false;
  sparse->project.loaders.clear();
  // One unknown side is enough to drop the environment tag, though the client is still Required.
  sparse->project.server_side = SideSupport::Unknown;
  EXPECT_EQ(figures(*sparse, now), (std::vector<std::pair<std::string, std::string>>{{"DL", "61.2M"}}));
  EXPECT_EQ(header_tags(*sparse), (std::vector<HeaderTag>{{"Optimization", kit::TagKind::Plain},
                                                          {"Utility", kit::TagKind::Plain}}));
  // Followers counted as none are still a figure; an empty licence text is still a licence.
  sparse->project.followers = 0;
  sparse->project.license = "";
  EXPECT_EQ(figures(*sparse, now),
            (std::vector<std::pair<std::string, std::string>>{{"DL", "61.2M"}, {"FAV", "0"}, {"LICENSE", ""}}));
}

TEST(DetailLabels, AGalleryDateNeedsAWholeMomentAndACutBetweenCharacters) {
  // The offset case shows that the date is cut from the text and not converted to another zone. In
  // the last case nine plain bytes are followed by the two bytes of one character, so a cut after
  // ten would split it: the byte at index 10 is 0xA9, which continues a character.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"2023-02-03T04:05:06Z", "2023-02-03"},
      {"2023-02-03T04:05:06.123+02:00", "2023-02-03"},
      {"", std::nullopt},
      {"2023-02", std::nullopt},
      {"2023-02-03", std::nullopt},          // a date is not a moment
      {"2023-02-03 at noon", std::nullopt},  // nor is this
      {"2023-02-0\xC3\xA9T04:05Z", std::nullopt},
  };
  for (const auto& [created, date] : cases) EXPECT_EQ(gallery_date(created), date) << created;
}

TEST_F(DetailFacts, ThePageShowsTheFiguresAndTheCardDates) {
  QWidget window;
  window.resize(1280, 800);
  auto* page = new DetailPage(&window);
  page->resize(window.size());
  window.show();
  // The page does not own the view, so this pointer has to live as long as the page is used.
  auto view = std::make_shared<ProjectDetailView>("sodium", "", nullptr);
  view->set_state({DetailState::Loaded{told_everything()}});
  page->show_view(view);
  QCoreApplication::processEvents();
  const auto labels = page->findChildren<QLabel*>();
  // Found by its text among all the page's labels, so the test does not depend on where the figure
  // is placed.
  EXPECT_TRUE(std::ranges::any_of(labels, [](const QLabel* label) { return label->text() == QStringLiteral("LGPL-3.0-only"); }));

  view->select_tab(gallery_tab);
  QCoreApplication::processEvents();
  const auto* date = page->findChild<QLabel*>(QStringLiteral("detail-gallery-date-0"));
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->text(), QStringLiteral("2023-02-03"));
  // A date that cannot be used leaves the label out altogether instead of drawing an empty one.
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("detail-gallery-date-1")), nullptr);
}

}  // namespace header_test
}  // namespace tervane_ui::features::discover::project_detail
// NOLINTEND(bugprone-unchecked-optional-access)
