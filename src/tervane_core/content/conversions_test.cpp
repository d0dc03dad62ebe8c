/*
 * Exercises both directions of the conversions with GoogleTest. Requests go through query_to_api
 * and fit_query, then answers go from contract records to model records. The query tests build a
 * SearchRequest, shape it, and compare the picks through the values helper, which turns their
 * flags into short strings. The third test chains both query steps and hands the result to the
 * contract's own validate, so fitting and checking have to agree. Nothing is shared between the
 * tests.
 */
#include "tervane_core/content/conversions.hpp"

#include <gtest/gtest.h>

namespace tervane_core::content {
namespace {

using api::Pick;
using api::PickSupport;

// Writes a pick as its value, then "!" when it excludes and "?" when it is any-of, so one string
// comparison covers all three fields: an excluded forge reads "forge!".
std::vector<std::string> values(const std::vector<Pick>& picks) {
  std::vector<std::string> out;
  for (const auto& pick : picks) out.push_back(pick.value + (pick.exclude ? "!" : "") + (pick.any ? "?" : ""));
  return out;
}

TEST(ContractQuery, ClampsPageSizeAndShapesPicksByKind) {
  SearchRequest request;
  // Pairs of the size asked for and the size expected: 0 rises to 1, 250 falls to 100, and 37 and
  // the upper bound 100 pass unchanged.
  for (auto [given, sent] : {std::pair{0u, 1u}, {37u, 37u}, {100u, 100u}, {250u, 100u}}) {
    request.page_size = given;
    EXPECT_EQ(query_to_api(request).page_size, sent);
  }
  // The plain fabric pick must gain the any-of mark and forge must keep its exclusion, while the
  // pick made of spaces must vanish although its any flag is set.
  request.loaders = {{"fabric", false, false}, {"forge", true, false}, {"  ", false, true}};
  request.categories = {{"   ", false, false}, {"magic", false, false}};
  request.client_side = true;
  request.kind = ProjectKind::mod;
  auto mod = query_to_api(request);
  EXPECT_EQ(values(mod.loaders), (std::vector<std::string>{"fabric?", "forge!"}));
  EXPECT_EQ(values(mod.categories), (std::vector<std::string>{"magic"}));
  EXPECT_TRUE(mod.client_side);
  EXPECT_EQ(mod.kind, api::ProjectKind::Mod);

  request.kind = ProjectKind::resource_pack;
  auto pack = query_to_api(request);
  EXPECT_TRUE(pack.loaders.empty());
  EXPECT_EQ(pack.kind, api::ProjectKind::ResourcePack);
  // A shader keeps its two non-blank loaders but loses the client_side wish that the mod query
  // kept; the same request object is reused, so just the kind differs.
  request.kind = ProjectKind::shader;
  auto shader = query_to_api(request);
  EXPECT_EQ(shader.loaders.size(), 2u);
  EXPECT_FALSE(shader.client_side);
}

TEST(ContractQuery, FitPicksFollowsTheRule) {
  // The initialisers are positional. As the cases below show, the first value caps the number of
  // picks, the second lets exclusions through, the third turns several picks into any-of, and the
  // fourth lets several plain picks stand together.
  const PickSupport any_of{10, false, true, false};
  std::vector<Pick> three = {{"a"}, {"b"}, {"c"}};
  EXPECT_EQ(values(fit_picks(three, any_of)), (std::vector<std::string>{"a?", "b?", "c?"}));
  std::vector<Pick> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back({std::to_string(i), false, true});
  EXPECT_EQ(fit_picks(twelve, any_of).size(), 10u);
  // The exclusion is dropped because this rule does not allow it, and the one pick left carries no
  // any-of mark, unlike the three above.
  EXPECT_EQ(values(fit_picks({{"a"}, {"x", true}}, any_of)), (std::vector<std::string>{"a"}));

  // With neither any-of nor all-of allowed, one included pick survives, the first. The exclusion
  // does not compete with it, so "a" and "x!" both stay.
  const PickSupport single{10, true, false, false};
  EXPECT_EQ(values(fit_picks({{"a"}, {"b"}, {"x", true}}, single)), (std::vector<std::string>{"a", "x!"}));
  EXPECT_EQ(values(fit_picks({{"a"}, {"b"}, {"x", true}}, PickSupport{10, false, false, false})),
            (std::vector<std::string>{"a"}));
  // Both picks arrive marked any-of, which this rule does not offer: the first is kept and its
  // mark is cleared.
  EXPECT_EQ(values(fit_picks({{"a", false, true}, {"b", false, true}}, single)), (std::vector<std::string>{"a"}));
  EXPECT_EQ(values(fit_picks({{"a"}, {"b"}, {"c"}}, PickSupport{2, false, false, true})),
            (std::vector<std::string>{"a", "b"}));
  // An absent rule means the source takes no picks of that sort, so the result is empty.
  EXPECT_TRUE(fit_picks({{"a"}}, std::nullopt).empty());
}

TEST(ContractQuery, FittedQueryPassesTheContractsCheck) {
  api::KindSupport support;
  support.kind = api::ProjectKind::Mod;
  support.sorts = {api::Sort::Relevance, api::Sort::Downloads, api::Sort::Newest, api::Sort::Updated};
  support.max_game_versions = 4;
  support.categories = PickSupport{10, false, true, false};
  SearchRequest request;
  // The support above lists no Follows, so the sort is expected to fall back to Relevance.
  request.sort = 2;  // follows
  // Six versions against a limit of four: the first four are kept in their given order.
  request.game_versions = {"1", "2", "3", "4", "5", "6"};
  request.categories = {{"a"}, {"b"}};
  request.loaders = {{"fabric"}};
  request.client_side = true;
  request.license = License::OpenSource;
  request.excluded_projects = {"p"};
  auto query = fit_query(query_to_api(request), support);
  EXPECT_EQ(query.sort, api::Sort::Relevance);
  EXPECT_EQ(query.game_versions, (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_TRUE(query.loaders.empty());
  EXPECT_FALSE(query.client_side);
  EXPECT_FALSE(query.open_source);
  EXPECT_TRUE(query.excluded_projects.empty());
  // The capabilities hold the same support the query was fitted to, so validate must accept what
  // fit_query returned.
  api::Capabilities capabilities;
  capabilities.kinds = {support};
  EXPECT_TRUE(query.validate(capabilities));
}

TEST(ContractAnswers, KindsMapByMeaningAndFormatsAreAdded) {
  api::Version version;
  version.id = "v";
  version.files = {{"u", "f.jar", true, 3, std::nullopt, "page"}};
  version.dependencies = {{"p", std::nullopt, api::DependencyKind::Incompatible}};
  version.channel = api::ReleaseChannel::Beta;
  auto markdown = version_from_api(version, TextFormat::Markdown);
  EXPECT_EQ(markdown.changelog_format, TextFormat::Markdown);
  EXPECT_EQ(markdown.channel, ReleaseChannel::Beta);
  EXPECT_EQ(markdown.files.front(), (VersionFile{"u", "f.jar", true, 3, std::nullopt, "page"}));
  EXPECT_EQ(markdown.dependencies.front().kind, DependencyKind::Incompatible);
  // The converter takes its argument by value, so passing the named version copies it and it can
  // be converted again here and below.
  EXPECT_EQ(version_from_api(version, TextFormat::Html).changelog_format, TextFormat::Html);

  api::ProjectSummary summary{"p", "s", "t", std::nullopt, std::nullopt, std::nullopt, "u"};
  EXPECT_FALSE(summary_from_api(summary).kind);
  summary.kind = api::ProjectKind::Mod;
  EXPECT_EQ(summary_from_api(summary).kind, ProjectKind::mod);

  // The kinds are given as modpack then mod, yet mod is expected first, with the extra text
  // "plugin" after both.
  api::LoaderTag loader{"paper", {api::ProjectKind::Modpack, api::ProjectKind::Mod}, {"plugin"}};
  EXPECT_EQ(loader_from_api(loader).kinds, (std::vector<std::string>{"mod", "modpack", "plugin"}));

  std::vector<std::uint8_t> sorts;
  // Author has no model index and is skipped. Newest gives 3, not 2, because index 2 belongs to
  // follows, which is not in this list.
  for (auto sort :
       {api::Sort::Relevance, api::Sort::Downloads, api::Sort::Newest, api::Sort::Updated, api::Sort::Author})
    if (auto index = sort_from_api(sort)) sorts.push_back(*index);
  EXPECT_EQ(sorts, (std::vector<std::uint8_t>{0, 1, 3, 4}));

  api::Project project;
  project.loaders = {"fabric"};
  project.followers = std::nullopt;
  project.updated = "2024-05-01T10:00:00Z";
  project.client_side = api::SideSupport::Required;
  project.server_side = api::SideSupport::Unsupported;
  project.license = "MIT";
  project.website_only = true;
  // The second picture has an empty raw_url, so its converted raw_url must repeat the plain url.
  project.gallery = {{.url = "https://s/a", .raw_url = "https://s/a-full", .created = "2024-01-02T00:00:00Z"},
                     {.url = "https://s/b", .raw_url = ""}};
  auto converted_project = project_from_api(project, TextFormat::Html);
  EXPECT_EQ(converted_project.loaders, std::vector<std::string>{"fabric"});
  EXPECT_EQ(converted_project.followers, std::nullopt);
  EXPECT_EQ(converted_project.updated, "2024-05-01T10:00:00Z");
  EXPECT_EQ(converted_project.client_side, SideSupport::Required);
  EXPECT_EQ(converted_project.server_side, SideSupport::Unsupported);
  EXPECT_EQ(converted_project.license, "MIT");
  EXPECT_TRUE(converted_project.website_only);
  EXPECT_EQ(converted_project.gallery[0].raw_url, "https://s/a-full");
  EXPECT_EQ(converted_project.gallery[0].created, "2024-01-02T00:00:00Z");
  EXPECT_EQ(converted_project.gallery[1].raw_url, "https://s/b");  // a source that gave none

  // The result is a std::map ordered by key, so "a" comes first even though "b" was given first.
  api::VersionsByKey by_key{{"b", version}, {"a", version}};
  auto converted = versions_by_key(by_key, TextFormat::Html);
  EXPECT_EQ(converted.begin()->first, "a");
  EXPECT_EQ(converted.at("b").changelog_format, TextFormat::Html);
}

}  // namespace
}  // namespace tervane_core::content
