/*
 * Turns records decoded from CurseForge into the content records handed to the host, without any
 * requests of its own. Numeric ids become decimal strings, and a project's slug is that same id.
 * search_hit and project give nothing when the mod's kind is unknown, while summary passes the
 * missing kind on. version and resolved both build on version_file, so a file without a name is
 * dropped by either. Category names pass through category_name, which picks the language.
 */
#include "tervane_plugin_curseforge/convert.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "tervane_text/characters.hpp"

namespace tervane_plugin_curseforge::convert {

using protocol::RawCategory;
using protocol::RawFile;
using protocol::RawMod;

namespace {

// Chinese names of CurseForge's Minecraft categories, by id (ascending).
constexpr std::array<std::pair<std::uint64_t, std::string_view>, 67> chinese_names{{
    {398, "512x 及更高"},
    {399, "蒸汽朋克"},
    {400, "照片写实"},
    {401, "现代"},
    {402, "中世纪"},
    {403, "传统"},
    {404, "动态"},
    {405, "杂项"},
    {406, "世界生成"},
    {407, "生物群系"},
    {408, "矿物与资源"},
    {409, "结构"},
    {410, "维度"},
    {411, "生物"},
    {412, "科技"},
    {413, "加工"},
    {414, "玩家传送"},
    {415, "能源、流体与物品运输"},
    {416, "农业"},
    {417, "能源"},
    {418, "遗传"},
    {419, "魔法"},
    {420, "存储"},
    {421, "前置与库"},
    {422, "冒险与角色扮演"},
    {423, "地图与信息"},
    {424, "装饰"},
    {425, "杂项"},
    {426, "附属"},
    {434, "盔甲、工具与武器"},
    {435, "服务器工具"},
    {436, "食物"},
    {4465, "模组支持"},
    {4472, "科技"},
    {4473, "魔法"},
    {4474, "科幻"},
    {4475, "冒险与角色扮演"},
    {4476, "探索"},
    {4477, "小游戏"},
    {4478, "任务"},
    {4479, "硬核"},
    {4480, "地图"},
    {4481, "小型轻量"},
    {4482, "超大型"},
    {4483, "战斗与 PvP"},
    {4484, "多人"},
    {4487, "FTB 官方整合包"},
    {4558, "红石"},
    {4671, "Twitch 联动"},
    {4736, "空岛"},
    {4843, "自动化"},
    {4906, "MCreator"},
    {5128, "原版增强"},
    {5191, "实用与便利"},
    {5193, "数据包"},
    {5244, "字体包"},
    {5299, "教育"},
    {6145, "空岛"},
    {6553, "写实"},
    {6554, "奇幻"},
    {6555, "原版"},
    {6814, "性能"},
    {6821, "漏洞修复"},
    {7418, "恐怖"},
    {9026, "创造模式"},
    {9243, "专家"},
    {10775, "恐怖"},
}};

// Resource-pack categories named like "16x" or "512x and Higher".
bool resolution(const RawCategory& category) {
  // Looks at the first word only: "512x and Higher" gives "512x", then "512", which reads as a
  // number. A name without a space is taken whole, and a lone "x" fails the length check before an
  // empty number would be read.
  if (category.class_id != 12u) return false;
  std::string_view word = category.name;
  word = word.substr(0, word.find(' '));
  return word.size() >= 2 && word.back() == 'x' && protocol::read_u32(word.substr(0, word.size() - 1));
}

// Treats absent and blank text alike. Text that is kept is returned as it came, without trimming.
std::optional<std::string> not_blank(const std::optional<std::string>& text) {
  if (text && !tervane_text::is_blank(*text)) return text;
  return std::nullopt;
}

}  // namespace

std::string category_name(std::uint64_t id, const std::string& name, std::string_view locale) {
  // Any other locale, the empty one included, goes on to the Chinese table.
  if (locale.size() >= 2 && locale.starts_with("en")) return name;
  // The binary search relies on the table being in ascending id order; a row inserted out of place
  // can make lookups miss without an error. It returns the first id not below the one sought, so
  // the equality check is needed: 427 lands on 434 and therefore keeps the service's name.
  auto found = std::ranges::lower_bound(chinese_names, id, {}, &std::pair<std::uint64_t, std::string_view>::first);
  if (found != chinese_names.end() && found->first == id) return std::string(found->second);
  return name;
}

std::vector<std::string> category_names(const std::vector<RawCategory>& categories, std::string_view locale) {
  std::vector<std::string> names;
  // Records marked as a class are skipped, so they do not appear among a project's categories.
  for (const auto& category : categories)
    if (category.is_class != true) names.push_back(category_name(category.id, category.name, locale));
  return names;
}

std::vector<content::CategoryTag> categories(std::vector<RawCategory> categories, std::string_view locale) {
  std::vector<content::CategoryTag> tags;
  for (auto& category : categories) {
    if (category.is_class == true) continue;
    // A category takes its project kind from the class it belongs to. One whose class has no known
    // kind is left out, as a tag cannot be made without a kind.
    auto kind = protocol::kind_of_class(category.class_id);
    if (!kind) continue;
    // The header separates sizes from ordinary categories: in the resource-pack class, "16x" goes
    // under "resolutions", and a name whose first word is not a number followed by x goes under
    // "categories".
    tags.push_back({.id = std::to_string(category.id),
                    .name = category_name(category.id, category.name, locale),
                    .header = resolution(category) ? "resolutions" : "categories",
                    .kind = *kind});
  }
  return tags;
}

std::vector<content::GameVersionTag> game_versions(std::vector<protocol::RawMinecraftVersion> versions) {
  std::vector<content::GameVersionTag> tags;
  for (auto& version : versions) {
    if (tervane_text::is_blank(version.version_string)) continue;
    // The word is sought in any letter case, and a name without it counts as a release, so exactly
    // one of the two flags is set. This has to run before the string is moved into the tag below.
    const bool snapshot = tervane_text::ascii_lower(version.version_string).find("snapshot") != std::string::npos;
    content::GameVersionTag tag;
    tag.version = std::move(version.version_string);
    tag.release = !snapshot;
    tag.snapshot = snapshot;
    tags.push_back(std::move(tag));
  }
  return tags;
}

std::optional<content::SearchHit> search_hit(RawMod mod, std::string_view locale) {
  auto kind = mod.kind();
  if (!kind) return std::nullopt;
  auto id = std::to_string(mod.id);
  // The release date is preferred and the modification date fills in when it is empty. Only the
  // chosen string is moved out of the record.
  auto updated = mod.date_released.empty() ? std::move(mod.date_modified) : std::move(mod.date_released);
  // Members are initialised in the order written, so the name and summary are already moved away
  // when author(), icon(), loaders() and page_url() run. Those calls must not come to depend on
  // the moved fields.
  return content::SearchHit{.id = id,
                            .title = std::move(mod.name),
                            .summary = std::move(mod.summary),
                            .author = mod.author().value_or(""),
                            .icon_url = mod.icon().value_or(""),
                            .downloads = protocol::whole(mod.download_count),
                            .kind = *kind,
                            .categories = category_names(mod.categories, locale),
                            .slug = id,
                            .loaders = mod.loaders(),
                            .published = std::move(mod.date_created),
                            .updated = std::move(updated),
                            .page_url = mod.page_url(),
                            .followers = std::nullopt,
                            .website_only = mod.allow_mod_distribution == false,
                            .environment = std::nullopt};
}

std::optional<content::Project> project(RawMod mod, std::string body, std::string_view locale) {
  auto kind = mod.kind();
  if (!kind) return std::nullopt;
  content::Project project;
  project.id = std::to_string(mod.id);
  project.slug = project.id;
  // Copied rather than moved, so the record is still whole for the calls on it that follow; only
  // the screenshots' texts are moved, at the end.
  project.title = mod.name;
  project.summary = mod.summary;
  project.body = std::move(body);
  project.author = mod.author().value_or("");
  project.icon_url = mod.icon().value_or("");
  project.page_url = mod.page_url();
  project.downloads = protocol::whole(mod.download_count);
  project.categories = category_names(mod.categories, locale);
  project.kind = *kind;
  project.loaders = mod.loaders();
  project.game_versions = mod.game_versions();
  project.followers = std::nullopt;  // the catalogue counts none
  project.published = mod.date_created;
  // Same fallback as in search_hit, so a project shows the same date in the results and on its
  // page.
  project.updated = mod.date_released.empty() ? mod.date_modified : mod.date_released;
  project.website_only = mod.allow_mod_distribution == false;
  // Pointers avoid copying the addresses into the list. Links come out as source, issues, wiki,
  // and a blank or absent one is left out.
  for (const auto& [label, url] : {std::pair{"source", &mod.links.source_url},
                                   std::pair{"issues", &mod.links.issues_url}, std::pair{"wiki", &mod.links.wiki_url}})
    if (auto kept = not_blank(*url)) project.links.push_back({.label = label, .url = *kept});
  // With three screenshots of which the second has no address, the gallery gets orderings 0 and 2.
  std::int64_t position = 0;
  for (auto& shot : mod.screenshots) {
    const std::int64_t ordering = position++;  // left-out screenshots keep their place
    if (!not_blank(shot.url)) continue;
    // The thumbnail is shown when there is one, else the full image; raw_url is the full image in
    // both cases. Dereferencing the address is valid because the check above has skipped absent
    // ones.
    project.gallery.push_back({.url = not_blank(shot.thumbnail_url).value_or(*shot.url),
                               .title = std::move(shot.title),
                               .description = std::move(shot.description),
                               .featured = false,
                               .raw_url = *shot.url,
                               .created = {},
                               .ordering = ordering});
  }
  return project;
}

// Gives a row for every mod: a missing kind, icon or author is passed on as missing instead of
// dropping the record.
content::ProjectSummary summary(const RawMod& mod) {
  return {.id = std::to_string(mod.id),
          .slug = std::to_string(mod.id),
          .title = mod.name,
          .kind = mod.kind(),
          .icon_url = mod.icon(),
          .author = mod.author(),
          .page_url = mod.page_url()};
}

std::optional<content::VersionFile> version_file(const RawFile& file, const std::optional<std::string>& page) {
  if (file.file_name.empty()) return std::nullopt;
  // A download address that https_only does not accept becomes an empty url; the file is still
  // returned, so the download page can serve instead.
  content::VersionFile out{.url = protocol::https_only(file.download_url).value_or(""),
                           .filename = file.file_name,
                           .primary = true,
                           .size = file.file_length,
                           .sha1 = file.sha1(),
                           .download_page = std::nullopt};
  if (page) {
    // Trailing slashes are removed first so that the join has exactly one: a page ending in
    // "/example/" and file 42 give "/example/files/42".
    std::string_view base = *page;
    while (base.ends_with('/')) base.remove_suffix(1);
    out.download_page = std::string(base) + "/files/" + std::to_string(file.id);
  }
  return out;
}

std::optional<content::Version> version(const RawFile& file, const std::optional<std::string>& page) {
  auto part = version_file(file, page);
  if (!part) return std::nullopt;
  // A display name of nothing but blanks counts as missing, and the file name takes its place.
  const auto display = tervane_text::trim(file.display_name);
  const std::string name = display.empty() ? file.file_name : std::string(display);
  // The one name serves as both name and number. Release type 2 becomes Beta and 3 Alpha; any
  // other value, unknown ones included, counts as Release. The list of files holds just the one
  // file.
  content::Version out{.id = std::to_string(file.id),
                       .project_id = std::to_string(file.mod_id),
                       .name = name,
                       .number = name,
                       .channel = file.release_type == 2   ? content::ReleaseChannel::Beta
                                  : file.release_type == 3 ? content::ReleaseChannel::Alpha
                                                           : content::ReleaseChannel::Release,
                       .game_versions = file.minecraft_versions(),
                       .loaders = file.loaders(),
                       .published = file.file_date,
                       .files = {std::move(*part)},
                       .dependencies = {},
                       .downloads = protocol::whole(file.download_count),
                       .changelog = {}};
  for (const auto& dependency : file.dependencies) {
    content::DependencyKind kind = content::DependencyKind::Other;
    // A relation without a case here, such as 4, stays Other, so the dependency is still listed.
    switch (dependency.relation_type) {
      case 1: kind = content::DependencyKind::Embedded; break;
      case 2: kind = content::DependencyKind::Optional; break;
      case 3: kind = content::DependencyKind::Required; break;
      case 5: kind = content::DependencyKind::Incompatible; break;
      default: break;
    }
    // The record names a project but no particular version of it, hence the empty version id.
    out.dependencies.push_back(
        {.project_id = std::to_string(dependency.mod_id), .version_id = std::nullopt, .kind = kind});
  }
  return out;
}

// A null mod is allowed: the file is still resolved, only without a download page.
std::optional<content::ResolvedFile> resolved(const RawFile& file, const RawMod* mod) {
  auto part = version_file(file, mod ? protocol::https_only(mod->links.website_url) : std::nullopt);
  if (!part) return std::nullopt;
  return content::ResolvedFile{.project_id = std::to_string(file.mod_id),
                               .version_id = std::to_string(file.id),
                               .filename = std::move(part->filename),
                               .url = std::move(part->url),
                               .size = part->size,
                               .sha1 = std::move(part->sha1),
                               .download_page = std::move(part->download_page)};
}

}  // namespace tervane_plugin_curseforge::convert
