// Fuzz target of the readers of CurseForge's answers: every body comes from the network. The first
// byte chooses the answer (its value modulo eight: mod, mod list, file, file list, fingerprint
// matches, categories, game versions, a text such as a description), the rest is its body.
// Whatever reads keeps the readers' promises: ids as decimal numbers, names not blank, valid
// UTF-8, download and page addresses only https, SHA-1 values of 40 bytes in lower case, loaders
// sorted and known, one record out for each record in where the conversion says so, and the
// list, detail and summary views of a mod agreeing; a refusal is a network failure that says the
// answer was unexpected, so one bad answer never stops the source.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_plugin_curseforge/convert.hpp"
#include "tervane_plugin_curseforge/protocol.hpp"
#include "tervane_plugin_curseforge/query.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace fuzz_targets {
namespace {

namespace protocol = tervane_plugin_curseforge::protocol;
namespace convert = tervane_plugin_curseforge::convert;
namespace query = tervane_plugin_curseforge::query;
namespace content = tervane_plugin_api::content;
using protocol::Bytes;
using protocol::PluginError;
using protocol::PluginResult;
using protocol::RawFile;
using protocol::RawMod;

// A mod's web page as the API gives it, with a trailing slash the file pages must not repeat.
const std::string mod_page = "https://www.curseforge.com/minecraft/mc-mods/jei/";

// A broken promise ends the process, which a fuzzer records as a crash of that input. Unlike
// assert, this still works when NDEBUG is defined.
void check(bool held) {
  if (!held) std::abort();
}

bool utf8(const std::string& text) { return tervane_text::is_valid_utf8(text); }
// The lambda's call picks the single-string overload for each element. An empty list passes.
bool utf8(const std::vector<std::string>& texts) {
  return std::ranges::all_of(texts, [](const auto& t) { return utf8(t); });
}

bool https_or_empty(std::string_view url) { return url.empty() || url.starts_with("https://"); }

// The blank test is needed as well: an empty string equals its own trimmed form and would pass the
// first comparison.
bool trimmed(std::string_view text) { return tervane_text::trim(text) == text && !tervane_text::is_blank(text); }

// Tells the caller whether decoding failed, and on the way checks that the failure is of the one
// permitted kind and wording. Callers must return on true, because a refused result has no data to
// read.
template <class T>
bool refused(const PluginResult<protocol::Envelope<T>>& result) {
  if (result) return false;
  check(result.error().is(PluginError::Kind::NetworkFailure) &&
        result.error().message().starts_with("unexpected CurseForge answer: "));
  return true;
}

void check_loaders(const std::vector<std::string>& loaders, std::initializer_list<std::string_view> known) {
  // Sorting alone admits equal neighbours: "fabric", "fabric" is sorted. In a sorted list all
  // duplicates are adjacent, so adjacent_find finding nothing proves that each loader appears
  // once.
  check(std::ranges::is_sorted(loaders) && std::ranges::adjacent_find(loaders) == loaders.end());
  for (const auto& loader : loaders) check(std::ranges::find(known, loader) != known.end());
}

// Converts one mod into its summary, list and detail views, compares them field by field, then
// tries the update lookup on the mod's own file index.
void check_mod(const RawMod& mod) {
  const std::string id = std::to_string(mod.id);
  const std::vector<std::string> names = convert::category_names(mod.categories, "en");
  // Only entries whose is_class is true are left out of the names; each other entry must give
  // exactly one, so a nameless category cannot silently vanish from the count.
  check(names.size() == static_cast<std::size_t>(std::ranges::count_if(
                            mod.categories, [](const protocol::RawCategory& c) { return c.is_class != true; })));
  check(utf8(names) && utf8(convert::category_names(mod.categories, "zh-CN")));

  // The summary exists for every mod, even one without a kind, so it is checked before the views
  // that may be absent.
  const auto summary = convert::summary(mod);
  check(summary.id == id && summary.slug == id && summary.kind == mod.kind() && summary.title == mod.name);
  check(https_or_empty(summary.page_url) && utf8(summary.page_url));
  check(!summary.icon_url || (!summary.icon_url->empty() && utf8(*summary.icon_url)));
  check(!summary.author || (trimmed(*summary.author) && utf8(*summary.author)));

  const auto hit = convert::search_hit(mod, "en");
  const auto project = convert::project(mod, "<p>body</p>", "en");
  // The list and detail views exist exactly when the mod has a kind. A mod without one ends here,
  // which also makes the dereference of kind() below valid.
  check(hit.has_value() == mod.kind().has_value() && project.has_value() == hit.has_value());
  if (!project) return;
  check(project->id == id && project->slug == id && project->body == "<p>body</p>" && project->kind == *mod.kind());
  check(project->page_url == summary.page_url && project->icon_url == summary.icon_url.value_or(""));
  check(project->author == summary.author.value_or("") && project->categories == names);
  check(!project->followers && project->website_only == (mod.allow_mod_distribution == false));
  check_loaders(project->loaders, {"fabric", "forge", "liteloader", "neoforge", "quilt"});
  std::set<std::string> versions;
  // The set catches a repeated version anywhere in the list, not just next to its twin.
  for (const auto& version : project->game_versions) check(!version.empty() && versions.insert(version).second);
  std::set<std::string> labels;
  // Three labels are allowed and each may appear once, so a project has at most three links.
  for (const auto& link : project->links) {
    check(link.label == "source" || link.label == "issues" || link.label == "wiki");
    check(labels.insert(link.label).second && !tervane_text::is_blank(link.url) && utf8(link.url));
  }
  // Starts at -1 so that position 0 passes the strict comparison. Positions must rise but may
  // skip: if the middle one of three screenshots is left out, 0 and 2 still pass, as 0 > -1, 2 > 0
  // and 2 < 3.
  std::int64_t last = -1;
  for (const auto& image : project->gallery) {
    // Each screenshot keeps its place in the answer.
    check(image.ordering > last && image.ordering < static_cast<std::int64_t>(mod.screenshots.size()));
    last = image.ordering;
    check(!tervane_text::is_blank(image.url) && !tervane_text::is_blank(image.raw_url) && !image.featured);
    // The range check at the top of the loop must come first, since it is what keeps this index
    // inside the screenshots.
    check(image.raw_url == *mod.screenshots[static_cast<std::size_t>(image.ordering)].url);
  }
  // The list view shows what the detail view shows.
  check(hit->id == id && hit->slug == id && hit->title == project->title && hit->summary == project->summary);
  check(hit->author == project->author && hit->icon_url == project->icon_url && hit->page_url == project->page_url);
  check(hit->kind == project->kind && hit->categories == project->categories && hit->loaders == project->loaders);
  check(hit->downloads == project->downloads && hit->website_only == project->website_only);
  check(hit->published == project->published && hit->updated == project->updated && !hit->followers);

  // An update is a file of the index that fits and is newer than the installed one.
  for (const auto& entry : mod.latest_files_indexes) {
    // Each index entry is tried without a loader, with a lower-case one and with a capitalised
    // one.
    for (const std::optional<std::string>& loader :
         {std::optional<std::string>(), std::optional<std::string>("forge"), std::optional<std::string>("Fabric")}) {
      RawFile installed;
      // Halving gives an installed file older than the entry: 101 gives 50. An id of 0 stays 0, so
      // that entry is not newer than the installed file.
      installed.id = entry.file_id / 2;
      installed.release_type = entry.release_type;
      const query::Compatibility wanted{.game_version = entry.game_version, .loader = loader};
      const auto newest = query::newest_compatible(mod, installed, wanted);
      // Finding no update is an accepted outcome; only an update that is offered has to prove
      // itself.
      if (!newest) continue;
      check(*newest > installed.id);
      // The answer may be a different entry from the one that started the search, so the whole
      // index is searched for one that has both this file id and this game version.
      check(std::ranges::any_of(mod.latest_files_indexes, [&](const protocol::RawFileIndex& other) {
        return other.file_id == *newest && other.game_version == entry.game_version;
      }));
    }
  }
}

// Empty text, signs and spaces all fail.
bool decimal(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// Runs every check twice, without and with a mod page, because the download page depends on it.
// The resolved form is then held against the version built from the same page.
void check_file(const RawFile& file) {
  for (const std::optional<std::string>& page : {std::optional<std::string>(), std::optional<std::string>(mod_page)}) {
    const auto version = convert::version(file, page);
    // An empty file name is the one reason for a file to give no version.
    check(version.has_value() == !file.file_name.empty());
    if (!version) continue;
    check(version->id == std::to_string(file.id) && version->project_id == std::to_string(file.mod_id));
    check(decimal(version->id) && decimal(version->project_id));
    check(!version->name.empty() && version->number == version->name && utf8(version->name));
    check(utf8(version->game_versions) && utf8(version->published));
    for (std::size_t at = 0; at < version->game_versions.size(); ++at) {
      check(!tervane_text::is_blank(version->game_versions[at]));
      // Compares neighbours only, and the guard keeps the first element from reading before the
      // start.
      if (at > 0) check(version->game_versions[at] != version->game_versions[at - 1]);
    }
    // Files may name three loaders that the mod check does not accept: canvas, iris and optifine.
    check_loaders(version->loaders,
                  {"canvas", "fabric", "forge", "iris", "liteloader", "neoforge", "optifine", "quilt"});
    // Each dependency record gives one dependency, repeats included, and it names a project but
    // never a particular version.
    check(version->dependencies.size() == file.dependencies.size());
    for (const auto& dependency : version->dependencies)
      check(dependency.project_id && decimal(*dependency.project_id) && !dependency.version_id);
    // Must precede front(), which is undefined on an empty vector.
    check(version->files.size() == 1);
    const content::VersionFile& out = version->files.front();
    check(out.filename == file.file_name && out.size == file.file_length && out.primary);
    check(https_or_empty(out.url) && utf8(out.url));
    // An https address has to come through unchanged. For a missing or other address, only the
    // check above applies: the result is empty or https.
    if (file.download_url && file.download_url->starts_with("https://")) check(out.url == *file.download_url);
    if (out.sha1) {
      check(out.sha1->size() == 40 && utf8(*out.sha1));
      check(std::ranges::none_of(*out.sha1, [](char c) { return c >= 'A' && c <= 'Z'; }));
    }
    // The given page ends in a slash, so this also proves it is not doubled: file 5 must give
    // ".../jei/files/5".
    if (page)
      check(out.download_page == "https://www.curseforge.com/minecraft/mc-mods/jei/files/" + std::to_string(file.id));
    else
      check(!out.download_page);

    // A mod with just its id and page is enough here. The file is known to have a name at this
    // point, so resolving it must succeed.
    RawMod mod;
    mod.id = file.mod_id;
    if (page) mod.links.website_url = *page;
    const auto resolved = convert::resolved(file, &mod);
    check(resolved.has_value());
    check(resolved->project_id == version->project_id && resolved->version_id == version->id);
    check(resolved->filename == out.filename && resolved->url == out.url && resolved->sha1 == out.sha1);
    check(resolved->size == out.size && resolved->download_page == out.download_page);
  }
}

void mod_answer(const Bytes& body) {
  const auto answer = protocol::decode<RawMod>(body);
  if (!refused(answer)) check_mod(answer->data);
}

void mods_answer(const Bytes& body) {
  const auto answer = protocol::decode<std::vector<RawMod>>(body);
  if (refused(answer)) return;
  for (const auto& mod : answer->data) check_mod(mod);
}

void file_answer(const Bytes& body) {
  const auto answer = protocol::decode<RawFile>(body);
  if (!refused(answer)) check_file(answer->data);
}

void files_answer(const Bytes& body) {
  const auto answer = protocol::decode<std::vector<RawFile>>(body);
  if (refused(answer)) return;
  for (const auto& file : answer->data) check_file(file);
}

void matches_answer(const Bytes& body) {
  const auto answer = protocol::decode<protocol::RawMatches>(body);
  if (refused(answer)) return;
  // A match wraps a whole file record, which must meet the same promises as a file fetched
  // directly.
  for (const auto& match : answer->data.exact_matches) check_file(match.file);
}

void categories_answer(const Bytes& body) {
  const auto answer = protocol::decode<std::vector<protocol::RawCategory>>(body);
  if (refused(answer)) return;
  const auto english = convert::categories(answer->data, "en-GB");
  const auto chinese = convert::categories(answer->data, "zh-CN");
  // Equal sizes are required before the loop walks both lists with one index. Entries may be
  // dropped but not added, and the language may change nothing but the names.
  check(english.size() == chinese.size() && english.size() <= answer->data.size());
  for (std::size_t at = 0; at < english.size(); ++at) {
    check(decimal(english[at].id) && english[at].id == chinese[at].id && english[at].kind == chinese[at].kind);
    check(english[at].header == chinese[at].header && utf8(english[at].name) && utf8(chinese[at].name));
    check(english[at].header == "categories" ||
          (english[at].header == "resolutions" && english[at].kind == content::ProjectKind::ResourcePack));
  }
}

void game_versions_answer(const Bytes& body) {
  const auto answer = protocol::decode<std::vector<protocol::RawMinecraftVersion>>(body);
  if (refused(answer)) return;
  const auto tags = convert::game_versions(answer->data);
  check(tags.size() <= answer->data.size());
  for (const auto& tag : tags)
    check(!tervane_text::is_blank(tag.version) && utf8(tag.version) && tag.release != tag.snapshot);
}

void text_answer(const Bytes& body) {
  const auto answer = protocol::decode<std::string>(body);
  if (!refused(answer)) check(utf8(answer->data));
}

}  // namespace

int curseforge_answers_fuzz(const std::uint8_t* data, std::size_t size) {
  // Without a first byte there is nothing to choose the answer with, and data[0] would read past
  // the end.
  if (size == 0) return 0;
  using Answer = void (*)(const Bytes&);
  // The order is the numbering of the first byte, so moving or adding an entry changes what
  // existing inputs exercise.
  constexpr Answer answers[] = {mod_answer,     mods_answer,       file_answer,          files_answer,
                                matches_answer, categories_answer, game_versions_answer, text_answer};
  // An input of one byte gives an empty body, which the readers must cope with too.
  const Bytes body(data + 1, data + size);
  // The modulo follows the table's size, so every byte value selects a valid entry: 10 % 8 is 2,
  // the single file.
  answers[data[0] % std::size(answers)](body);
  return 0;
}

}  // namespace fuzz_targets
