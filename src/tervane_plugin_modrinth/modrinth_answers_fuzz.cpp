// Fuzz target of the readers of Modrinth's answers: every body comes from the network. The first
// byte chooses the answer (its value modulo eleven: project, members, teams, project list, search,
// version, version list, version map, categories, game versions, loaders), the rest is its body.
// Whatever reads keeps the readers' promises: ids, names and file names not empty, valid UTF-8,
// ids that can be asked about again (not "." or ".."), filter choices a search can quote,
// page links on the site with one encoded segment that names the slug or the id, no more records
// than the answer held, each kept for the reason its reader gives; a refusal is a network failure
// with a message, so one bad answer never stops the source.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_plugin_modrinth/project.hpp"
#include "tervane_plugin_modrinth/protocol.hpp"
#include "tervane_plugin_modrinth/search.hpp"
#include "tervane_plugin_modrinth/tags.hpp"
#include "tervane_plugin_modrinth/versions.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace fuzz_targets {
namespace {

using namespace tervane_plugin_modrinth;
using modrinth::Bytes;
using modrinth::PluginError;
using modrinth::PluginResult;
namespace content = modrinth::content;

// The default origins, given to the decoders and used again by page_segment, so links are compared
// with the same site they were built from.
const modrinth::Origins origins{};

// Aborts instead of using assert, so a broken promise still ends the run in a build with NDEBUG.
void check(bool held) {
  if (!held) std::abort();
}

bool utf8(const std::string& text) { return tervane_text::is_valid_utf8(text); }
// An absent text passes; whether a field must be present is checked separately where it matters.
bool utf8(const std::optional<std::string>& text) { return !text || utf8(*text); }
bool utf8(const std::vector<std::string>& texts) {
  for (const auto& text : texts)
    if (!utf8(text)) return false;
  return true;
}

// Sorts a result into refused or readable, and aborts on a refusal that is of another kind or has
// no message. Callers return on true, so after this call they may dereference the result.
template <class T>
bool refused(const PluginResult<T>& result) {
  if (result) return false;
  check(result.error().is(PluginError::Kind::NetworkFailure) && !result.error().message().empty());
  return true;
}

// Lower-case digits give -1 on purpose: the encoder writes upper case, so page_segment takes "%2F"
// and rejects "%2f".
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text a page link's last segment names: unreserved bytes as they are, the rest as %XX with
// upper-case digits; none for a link that is not "{site}/{kind}/{segment}".
std::optional<std::string> page_segment(std::string_view url, std::optional<content::ProjectKind> kind) {
  const std::string prefix =
      origins.site + "/" + std::string(kind ? modrinth::kind_name(*kind) : std::string_view("project")) + "/";
  if (!url.starts_with(prefix)) return std::nullopt;
  const std::string_view encoded = url.substr(prefix.size());
  // The same three texts that segment refuses; a link ending in one of them would not name a page
  // of its own.
  if (encoded.empty() || encoded == "." || encoded == "..") return std::nullopt;
  std::string out;
  for (std::size_t at = 0; at < encoded.size(); ++at) {
    const unsigned char c = encoded[at];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
      continue;
    }
    // A bare slash also ends here, which keeps the link to one segment. Two digits must follow the
    // percent sign: in "%2F" at position 0, 0 + 2 is below the size 3 and passes, while "%2" has
    // size 2 and is rejected.
    if (c != '%' || at + 2 >= encoded.size()) return std::nullopt;
    const int high = hex_value(encoded[at + 1]);
    const int low = hex_value(encoded[at + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%2F" gives 2 * 16 + 15 = 47, the slash. "%41" gives 65, the letter A, which the next test
    // rejects because it should have been written plainly.
    const auto decoded = static_cast<unsigned char>(high * 16 + low);
    // An unreserved byte is never encoded.
    if ((decoded >= 'A' && decoded <= 'Z') || (decoded >= 'a' && decoded <= 'z') ||
        (decoded >= '0' && decoded <= '9') || decoded == '-' || decoded == '.' || decoded == '_' || decoded == '~')
      return std::nullopt;
    out += static_cast<char>(decoded);
    // Skips the two digits; the loop's own step passes the percent sign.
    at += 2;
  }
  return out;
}

// A value a search can quote: a choice offered without it would match nothing.
bool searchable(const std::string& value) { return value.find('`') == std::string::npos; }

// The link names the slug, or the id when the slug cannot be a segment.
void check_page(std::string_view url, std::optional<content::ProjectKind> kind, const std::string& slug,
                const std::string& id) {
  const auto named = page_segment(url, kind);
  if (!named || (*named != slug && *named != id)) std::abort();
  // Falling back to the id is accepted for the two dot slugs alone. With any other slug, a link
  // that names the id aborts, even though the id itself is valid.
  if (*named != slug) check(slug == "." || slug == "..");
}

// Compares a finished version with the record it came from. The raw record must be a copy taken
// before the conversion, since the callers move the original into the reader.
void check_version(const content::Version& version, const versions::RawVersion& raw) {
  check(!version.id.empty() && raw.id == version.id && utf8(version.id));
  check(version.id != "." && version.id != "..");
  // A project id that is missing, a dot name or holds a backtick must come out as an empty text,
  // while the version itself is kept. So ".." gives "" and an ordinary id comes through unchanged.
  const std::string project = raw.project_id.value_or("");
  const bool named = project != "." && project != ".." && searchable(project);
  check(version.project_id == (named ? project : "") && utf8(version.project_id));
  check(utf8(version.name) && utf8(version.number) && utf8(version.game_versions) && utf8(version.loaders) &&
        utf8(version.published) && utf8(version.changelog));
  // Files may be dropped from the record, but a version that is returned still has at least one,
  // each with a URL and a file name.
  check(!version.files.empty() && version.files.size() <= raw.files.size());
  for (const auto& file : version.files) {
    check(!file.url.empty() && !file.filename.empty() && utf8(file.url) && utf8(file.filename));
    check(utf8(file.sha1) && !file.download_page);
  }
  // Dependencies are kept one for one, so the same index pairs both lists. One whose project id is
  // missing, empty or a dot name stays in the list with no project id, and its version id is
  // carried over as it was.
  check(version.dependencies.size() == raw.dependencies.size());
  for (std::size_t at = 0; at < raw.dependencies.size(); ++at) {
    const auto& project = raw.dependencies[at].project_id;
    const bool nameable = project && project != "" && project != "." && project != "..";
    check(version.dependencies[at].project_id == (nameable ? project : std::nullopt));
    check(version.dependencies[at].version_id == raw.dependencies[at].version_id);
  }
  // Any version type other than "alpha" or "beta" counts as a release.
  const content::ReleaseChannel channel = raw.version_type == "alpha"  ? content::ReleaseChannel::Alpha
                                          : raw.version_type == "beta" ? content::ReleaseChannel::Beta
                                                                       : content::ReleaseChannel::Release;
  check(version.channel == channel);
}

// Reads the body twice: once with the reader under test, then into the raw record to compare
// against. Since the first reading succeeded, the raw one must succeed too. The other answers that
// go through a whole-body reader follow the same pattern.
void project_answer(const Bytes& body) {
  const auto out = project::decode_project(origins, body);
  if (refused(out)) return;
  const auto raw = protocol::decode<project::RawProject>(body);
  check(raw.has_value());
  check(!out->id.empty() && out->id == raw->id && utf8(out->id));
  check(!out->slug.empty() && utf8(out->slug));
  const auto& type = raw->project_type;
  // The type must be present in the record, and the kind must be what kind_from_name makes of it.
  check(type && modrinth::kind_from_name(*type) == out->kind);
  check_page(out->page_url, out->kind, out->slug, out->id);
  check(utf8(out->title) && utf8(out->summary) && utf8(out->body) && utf8(out->icon_url) && utf8(out->license));
  check(utf8(out->categories) && utf8(out->loaders) && utf8(out->game_versions));
  check(out->followers.has_value() && !out->website_only);
  std::set<std::string> labels;
  for (const auto& link : out->links) {
    check(link.label == "source" || link.label == "issues" || link.label == "wiki" || link.label == "discord");
    // The insert fails on a label already seen, so a project has at most one link for each of the
    // four labels.
    check(labels.insert(link.label).second && !tervane_text::is_blank(link.url) && utf8(link.url));
  }
  check(out->gallery.size() <= raw->gallery.size());
  for (std::size_t at = 0; at < out->gallery.size(); ++at) {
    const auto& image = out->gallery[at];
    check(!tervane_text::is_blank(image.url) && !tervane_text::is_blank(image.raw_url));
    check(utf8(image.url) && utf8(image.raw_url) && utf8(image.title) && utf8(image.description));
    // Order is checked between neighbours, which is enough for the whole list; the first picture
    // has none before it.
    if (at == 0) continue;
    // Featured pictures first, then by ordering.
    const auto& before = out->gallery[at - 1];
    // true compares greater than false, so a featured picture may not follow a plain one. Ordering
    // is compared within a group alone: featured 1 and 5 followed by plain 0 is valid, and equal
    // orderings may stand in either order.
    check(before.featured >= image.featured);
    if (before.featured == image.featured) check(before.ordering <= image.ordering);
  }
}

// Members without a user or a username are left out, so an owner or author that matches the set is
// a name the answer really held.
std::set<std::string> usernames(const std::vector<project::RawMember>& team) {
  std::set<std::string> names;
  for (const auto& member : team)
    if (member.user && member.user->username) names.insert(*member.user->username);
  return names;
}

void members_answer(const Bytes& body) {
  const auto owner = project::decode_owner(body);
  if (refused(owner)) return;
  const auto raw = protocol::decode<std::vector<project::RawMember>>(body);
  check(raw.has_value());
  // An empty team must give no owner. The reverse is not demanded: a team with members may also
  // have none, and that is a success, not a refusal.
  if (raw->empty()) check(!owner->has_value());
  if (const auto& name = *owner) check(usernames(*raw).contains(*name) && utf8(*name));
}

void teams_answer(const Bytes& body) {
  const auto authors = project::decode_team_authors(body);
  if (refused(authors)) return;
  const auto raw = protocol::decode<std::vector<std::vector<project::RawMember>>>(body);
  check(raw.has_value() && authors->size() <= raw->size());
  for (const auto& [team_id, author] : *authors) {
    check(utf8(team_id) && utf8(author));
    // The team id and the author must be found in the same inner list. Looking for each across the
    // whole answer would let an author of one team pass as the author of another.
    bool found = false;
    for (const auto& team : *raw) {
      const bool named = std::ranges::any_of(team, [&](const project::RawMember& m) { return m.team_id == team_id; });
      if (named && usernames(team).contains(author)) found = true;
    }
    check(found);
  }
}

void summaries_answer(const Bytes& body) {
  auto raw = protocol::decode<std::vector<project::RawSummary>>(body);
  if (refused(raw)) return;
  // Counted before the records are moved into the decoder, because the moved list can no longer
  // tell how many there were.
  const std::size_t count = raw->size();
  const auto rows = project::decode_project_summaries(origins, std::move(*raw));
  check(rows.size() <= count);
  for (const auto& row : rows) {
    check(!row.id.empty() && !row.slug.empty() && utf8(row.id) && utf8(row.slug) && utf8(row.title));
    check_page(row.page_url, row.kind, row.slug, row.id);
    check(!row.icon_url || (!row.icon_url->empty() && utf8(*row.icon_url)));
    // A project list answer leaves the author unset on its rows.
    check(!row.author);
  }
}

void search_answer(const Bytes& body) {
  auto raw = protocol::decode<search::RawSearch>(body);
  if (refused(raw)) return;
  // The total and the ids are saved first because decoding consumes the record. A missing id is
  // saved as an empty text, which no hit can match since hits must have an id.
  const std::uint64_t total = raw->total_hits;
  std::vector<std::string> ids;
  for (const auto& hit : raw->hits) ids.push_back(hit.project_id.value_or(""));
  const auto page = search::decode_search(std::move(*raw), origins);
  check(page.total == total && page.hits.size() <= ids.size());
  std::size_t next = 0;
  for (const auto& hit : page.hits) {
    // Hits keep the answer's order.
    while (next < ids.size() && ids[next] != hit.id) ++next;
    check(next < ids.size());
    // Uses up the matched record, so a repeated hit needs a second record with the same id.
    ++next;
    check(!hit.id.empty() && !hit.title.empty() && !hit.slug.empty());
    check(hit.id != "." && hit.id != "..");
    check(utf8(hit.id) && utf8(hit.title) && utf8(hit.slug) && utf8(hit.summary) && utf8(hit.author) &&
          utf8(hit.icon_url) && utf8(hit.published) && utf8(hit.updated) && utf8(hit.categories) && utf8(hit.loaders));
    // Platform words must not remain among the categories, and a loader may be listed once.
    for (const auto& category : hit.categories) check(!search::is_platform(category));
    const std::set<std::string> distinct(hit.loaders.begin(), hit.loaders.end());
    check(distinct.size() == hit.loaders.size());
    // Unlike check_page, a search hit has no fallback to the id: its link names the slug, or is
    // empty when the slug is a dot name.
    if (!hit.page_url.empty()) {
      const auto named = page_segment(hit.page_url, hit.kind);
      check(named && *named == hit.slug);
    } else {
      check(hit.slug == "." || hit.slug == "..");
    }
    check(hit.followers.has_value() && !hit.website_only);
  }
}

void version_answer(const Bytes& body) {
  auto raw = protocol::decode<versions::RawVersion>(body);
  if (refused(raw)) return;
  // The copy keeps the fields that the move below may take away, for check_version to compare
  // with.
  const versions::RawVersion copy = *raw;
  const auto version = versions::version_from_raw(std::move(*raw));
  // A record that gives no version is accepted as dropped; the promises apply to versions that are
  // returned.
  if (version) check_version(*version, copy);
}

void version_list_answer(const Bytes& body) {
  auto raw = protocol::decode<std::vector<versions::RawVersion>>(body);
  if (refused(raw)) return;
  // Records are converted one at a time, so a dropped one does not keep the later ones from being
  // checked.
  for (auto& record : *raw) {
    const versions::RawVersion copy = record;
    if (const auto version = versions::version_from_raw(std::move(record))) check_version(*version, copy);
  }
}

void version_map_answer(const Bytes& body) {
  const auto found = versions::decode_version_map(body);
  if (refused(found)) return;
  const auto raw = protocol::decode<std::map<std::string, versions::RawVersion>>(body);
  check(raw.has_value() && found->size() <= raw->size());
  for (const auto& [key, version] : *found) {
    // Looking up by the same key proves that a version was not filed under another record's key.
    // Entries may be missing from the result, but none may be added.
    const auto record = raw->find(key);
    check(record != raw->end() && utf8(key));
    check_version(version, record->second);
  }
}

void categories_answer(const Bytes& body) {
  auto raw = protocol::decode<std::vector<tags::RawCategory>>(body);
  if (refused(raw)) return;
  const std::size_t count = raw->size();
  const auto out = tags::decode_categories(std::move(*raw));
  check(out.size() <= count);
  // The name doubles as the id, and one with a backtick must have been dropped, as a search could
  // not quote it.
  for (const auto& tag : out)
    check(!tag.id.empty() && tag.id == tag.name && utf8(tag.name) && utf8(tag.header) && searchable(tag.name));
}

void game_versions_answer(const Bytes& body) {
  auto raw = protocol::decode<std::vector<tags::RawGameVersion>>(body);
  if (refused(raw)) return;
  const std::size_t count = raw->size();
  const auto out = tags::decode_game_versions(std::move(*raw));
  check(out.size() <= count);
  for (const auto& tag : out)
    check(!tag.version.empty() && utf8(tag.version) && utf8(tag.date) && !(tag.release && tag.snapshot) &&
          searchable(tag.version));
}

void loaders_answer(const Bytes& body) {
  auto raw = protocol::decode<std::vector<tags::RawLoader>>(body);
  if (refused(raw)) return;
  // Tallies the project types for each loader name before the records are moved. Names that are
  // missing, empty or hold a backtick are left out, as the decoder must drop them.
  std::map<std::string, std::size_t> types;
  for (const auto& loader : *raw)
    if (loader.name && !loader.name->empty() && searchable(*loader.name))
      types[*loader.name] += loader.supported_project_types.size();
  const auto out = tags::decode_loaders(std::move(*raw));
  std::map<std::string, std::size_t> kept;
  for (const auto& tag : out) {
    check(!tag.name.empty() && utf8(tag.name) && utf8(tag.other_kinds));
    // A word that kind_from_name knows belongs in kinds; finding it here would mean it was sorted
    // wrongly.
    for (const auto& other : tag.other_kinds) check(!modrinth::kind_from_name(other));
    kept[tag.name] += tag.kinds.size() + tag.other_kinds.size();
  }
  // Every project type of a named loader is kept, known or not.
  check(kept == types);
}

}  // namespace

int modrinth_answers_fuzz(const std::uint8_t* data, std::size_t size) {
  // An empty input has no byte to choose an answer with.
  if (size == 0) return 0;
  using Answer = void (*)(const Bytes&);
  // The position in this table gives the first byte its meaning: 13 modulo 11 is 2, the teams
  // answer. Reordering or inserting entries makes saved inputs exercise a different reader.
  constexpr Answer answers[] = {project_answer,    members_answer,       teams_answer,        summaries_answer,
                                search_answer,     version_answer,       version_list_answer, version_map_answer,
                                categories_answer, game_versions_answer, loaders_answer};
  // An input of one byte gives an empty body, which the readers must handle as well.
  const Bytes body(data + 1, data + size);
  answers[data[0] % std::size(answers)](body);
  return 0;
}

}  // namespace fuzz_targets
