/*
 * Answers the host's questions about CurseForge content by calling its web API through the
 * HostContext. A call parses text ids into numbers, goes through get or post into send, is
 * unwrapped by decoded, and ends in a conversion from convert.hpp. Bulk lookups are split by
 * in_groups and joined again by id, not by position. identify and latest_for start from Murmur2
 * fingerprints and map the answers back to the caller's file keys. Errors travel as PluginResult,
 * and a failed request ends the call except where it would add only a description or a web page.
 */
#include "tervane_plugin_curseforge/curseforge.hpp"

#include <algorithm>
#include <iterator>
#include <set>
#include <span>

#include <fmt/format.h>

#include "tervane_plugin_curseforge/convert.hpp"
#include "tervane_plugin_curseforge/query.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/quoting.hpp"

namespace tervane_plugin_curseforge {

using protocol::RawFile;
using protocol::RawMod;

namespace {

// The most ids in_groups puts in one request: 2500 ids are sent as 1000, 1000 and 500.
constexpr std::size_t group_size = 1000;
// Search results from this offset on are never requested, and the reported total is capped to
// match, so the host is not offered pages that would come back empty.
constexpr std::uint64_t search_window = 10'000;
// A host page larger than this is put together from several requests.
constexpr std::uint64_t search_request_size = 50;
constexpr std::uint64_t files_page_size = 1000;
// With the page size above, versions() reads at most 10 × 1000 = 10,000 files of one project.
constexpr int files_page_limit = 10;

// Also used for unreadable ids and unsupported projects, so this error kind does not prove that
// the network was at fault.
PluginError failed(std::string message) { return PluginError::network_failure(std::move(message)); }

// The host name of an origin such as "https://api.curseforge.com" or "http://127.0.0.1:8080".
std::string host_of(std::string_view origin) {
  // The scheme has to go first: the colon in "https:" would otherwise be taken for the one before
  // a port, and the host would come out as "https".
  if (auto scheme = origin.find("://"); scheme != std::string_view::npos) origin.remove_prefix(scheme + 3);
  origin = origin.substr(0, origin.find_first_of(":/"));
  return tervane_text::ascii_lower(origin);
}

// Writes a JSON array by hand, such as [3,7], or [] for no ids. Numbers need no escaping, which
// would not hold for text.
std::string id_list(std::span<const std::uint64_t> ids) {
  std::string out = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + std::to_string(ids[i]);
  return out + "]";
}

// Ascending without duplicates.
std::vector<std::uint64_t> distinct(std::vector<std::uint64_t> ids) {
  // unique removes only neighbouring duplicates, so the sort must come first: 7, 3, 7 becomes 3,
  // 7.
  std::ranges::sort(ids);
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// Records by id; of equal ids the last in answer order is kept.
template <class Raw>
std::map<std::uint64_t, Raw> by_id(std::vector<Raw> records) {
  std::map<std::uint64_t, Raw> map;
  for (auto& record : records) map.insert_or_assign(record.id, std::move(record));
  return map;
}

// Runs `read` over the ids in groups, appending the records of every group.
template <class Raw, class Read>
PluginResult<std::vector<Raw>> in_groups(const std::vector<std::uint64_t>& ids, Read read) {
  std::vector<Raw> all;
  // Without ids the loop does not run, so no request is made and the result is an empty list.
  for (std::size_t start = 0; start < ids.size(); start += group_size) {
    // The last group may be shorter. The span points into ids, so read must use it during the call
    // and not keep it.
    auto group = std::span(ids).subspan(start, std::min(group_size, ids.size() - start));
    auto records = read(group);
    // One failed group fails the whole lookup; records of earlier groups are discarded, so callers
    // never take a partial answer for a complete one.
    if (!records) return std::unexpected(records.error());
    std::ranges::move(*records, std::back_inserter(all));
  }
  return all;
}

std::string locale_of(const HostContext& host) { return host.locale(); }

}  // namespace

PluginResult<std::uint64_t> number(std::string_view text) {
  // The whole trimmed text must read as a number; otherwise the error quotes the text as it was
  // given.
  if (auto id = protocol::read_u64(tervane_text::trim(text))) return *id;
  return std::unexpected(failed(tervane_text::quoted(text) + " is not a CurseForge ID"));
}

// The lenient counterpart of number: unreadable ids are left out, so one bad entry does not fail a
// bulk request. The result can be shorter than the input, so positions do not correspond.
std::vector<std::uint64_t> numbers(const std::vector<std::string>& texts) {
  std::vector<std::uint64_t> ids;
  for (const auto& text : texts)
    if (auto id = protocol::read_u64(tervane_text::trim(text))) ids.push_back(*id);
  return ids;
}

PluginResult<std::map<std::uint32_t, std::vector<std::string>>> keys_by_fingerprint(
    const std::vector<FileIdentity>& files) {
  // Several files can share a fingerprint, for example two copies of one jar. Their keys are
  // gathered under it, so the service is asked once and both keys get the answer.
  std::map<std::uint32_t, std::vector<std::string>> keys;
  for (const auto& file : files) {
    // The first Murmur2 hash of a file is the one used. A single file without one rejects the
    // whole request, before anything is sent.
    auto murmur = std::ranges::find(file.hashes, FingerprintKind::Murmur2, &FileHash::kind);
    if (murmur == file.hashes.end())
      return std::unexpected(PluginError::invalid("CurseForge requires a Murmur2 fingerprint"));
    keys[murmur->murmur2].push_back(file.key);
  }
  return keys;
}

CurseForge::CurseForge(std::string_view api_key, Endpoints endpoints) : endpoints_(std::move(endpoints)) {
  // A blank key is treated as no key, leaving key_ empty instead of holding a string that would be
  // sent as a header.
  if (auto key = tervane_text::trim(api_key); !key.empty()) key_ = std::string(key);
}

std::shared_ptr<CurseForge> CurseForge::built_in() { return std::make_shared<CurseForge>(TERVANE_CURSEFORGE_API_KEY); }

// Texts and defaults depend on has_key(): without a key the plug-in starts disabled, and both its
// setting and its description ask the user for one.
Manifest CurseForge::manifest() const {
  Manifest manifest;
  manifest.id = std::string(plugin_id);
  manifest.name = {.zh = "CurseForge", .en = "CurseForge"};
  manifest.version = "0.2.4";
  // The permission is derived from the configured endpoint, so pointing the plug-in at another API
  // origin changes the requested host with it. Scheme and port are not part of it.
  manifest.permissions = {Permission{Permission::Network{{host_of(endpoints_.api)}}}};
  manifest.api_version = 1;
  manifest.enabled_by_default = has_key();
  manifest.settings = {SettingField{
      std::string(api_key_setting), Words{.zh = "CurseForge API 密钥", .en = "CurseForge API key"},
      has_key() ? Words{.zh = "留空使用这个版本内置的密钥，也可填写你自己的密钥。",
                        .en = "Leave empty for the key this build carries, or enter your own."}
                : Words{.zh = "这个版本没有内置密钥。填写你自己的 CurseForge API 密钥，然后打开这个插件。",
                        .en = "This build carries no key. Enter your own CurseForge API key, then turn this plug-in on."},
      SettingKind{SettingKind::Text{.initial = "", .secret = true}}}};
  manifest.description =
      has_key() ? Words{.zh = "查找、安装和更新 CurseForge 上的模组、整合包、资源包与光影。",
                        .en = "Find, install and update mods, modpacks, resource packs and shaders from CurseForge."}
                : Words{.zh =
                            "查找、安装和更新 CurseForge 上的内容。这个版本的启动器没有内置 CurseForge API "
                            "密钥，需要密钥才能使用：请在这个插件的设置中填写你的密钥。",
                        .en =
                            "Find, install and update content from CurseForge. This build of the launcher has no "
                            "CurseForge API key, which it needs: enter yours in this plug-in's settings."};
  return manifest;
}

// search validates its queries against this same record, so a limit changed here also changes
// which queries are accepted.
Capabilities CurseForge::capabilities() const {
  Capabilities capabilities;
  capabilities.fingerprints = {FingerprintKind::Murmur2};
  capabilities.flavour = 1;  // HTML
  capabilities.catalog = Catalog::CurseForge;
  for (auto [kind, segment] :
       {std::pair{ProjectKind::Mod, "mc-mods"}, std::pair{ProjectKind::Modpack, "modpacks"},
        std::pair{ProjectKind::ResourcePack, "texture-packs"}, std::pair{ProjectKind::Shader, "shaders"}}) {
    KindSupport support;
    support.sorts = {Sort::Relevance, Sort::Downloads, Sort::Newest, Sort::Updated};
    support.web_base = endpoints_.site + "/minecraft/" + segment;
    // Several categories narrow a search, as a project must match all of them, while several
    // loaders below widen it, as matching one is enough. Excluding a pick is supported for
    // neither.
    support.categories = PickSupport{.max_picks = 10, .exclusions = false, .match_any = false, .match_all = true};
    support.max_game_versions = 4;
    support.kind = kind;
    // Resource packs and shaders keep the default loader support of KindSupport.
    if (kind == ProjectKind::Mod || kind == ProjectKind::Modpack)
      support.loaders = PickSupport{.max_picks = 5, .exclusions = false, .match_any = true, .match_all = false};
    capabilities.kinds.push_back(std::move(support));
  }
  return capabilities;
}

// The user's own key takes precedence over the one given at construction. A setting that is
// absent, blank or not text falls back to key_. It is looked up for each request, so the answer
// follows what the host currently holds.
std::optional<std::string> CurseForge::key_for(const HostContext& host) const {
  // The setting is kept in a named variable because the text pointer below points into it; the
  // returned key is a copy.
  if (const auto set = host.setting(api_key_setting)) {
    if (const auto* text = std::get_if<Text>(&*set)) {
      if (auto key = tervane_text::trim(text->value); !key.empty()) return std::string(key);
    }
  }
  return key_;
}

// Both get and post end here, so headers, the key and the mapping of failures to errors are
// decided in one place.
PluginResult<Bytes> CurseForge::send(HostContext& host, FetchRequest request) const {
  request.headers.emplace_back("accept", "application/json");
  const std::optional<std::string> key = key_for(host);
  // Without a key the request is still sent, just without the header; a refusal is then explained
  // below.
  if (key) request.headers.emplace_back("x-api-key", *key);
  auto answer = host.request(request);
  if (!answer) {
    // A denied permission is passed on unchanged so the host can still recognise it by kind. Other
    // failures are rewrapped as network failures that keep only their text.
    if (answer.error().is(PluginError::Kind::PermissionDenied)) return std::unexpected(answer.error());
    return std::unexpected(failed(answer.error().to_string()));
  }
  const auto status = answer->status;
  if (status >= 200 && status <= 299) return std::move(answer->body);
  // The same status means two things to the user: without a key one has to be entered, with a key
  // the service did not accept it.
  if (status == 401 || status == 403) {
    if (!key) {
      return std::unexpected(
          failed("CurseForge needs an API key: this build has none, and none is set in the plug-in's settings"));
    }
    return std::unexpected(failed(fmt::format("CurseForge refused the launcher's API key (HTTP {})", status)));
  }
  return std::unexpected(failed(fmt::format("CurseForge returned HTTP {}", status)));
}

// The path is appended to the API origin as it stands, so it must start with a slash and already
// be encoded.
PluginResult<Bytes> CurseForge::get(HostContext& host, std::string_view path) const {
  FetchRequest request;
  request.url = endpoints_.api + std::string(path);
  return send(host, std::move(request));
}

// The body must already be valid JSON text; callers build it from numbers with id_list.
PluginResult<Bytes> CurseForge::post(HostContext& host, std::string_view path, std::string_view json) const {
  return send(host, FetchRequest::json(endpoints_.api + std::string(path), json));
}

// Hands a failed fetch on untouched, so callers can nest get or post inside and check one result
// for both transport and decoding errors.
template <class T>
static PluginResult<protocol::Envelope<T>> decoded(PluginResult<Bytes> body) {
  if (!body) return std::unexpected(body.error());
  return protocol::decode<T>(*body);
}

PluginResult<RawMod> CurseForge::read_mod(HostContext& host, std::uint64_t id) const {
  auto answer = decoded<RawMod>(get(host, "/v1/mods/" + std::to_string(id)));
  if (!answer) return std::unexpected(answer.error());
  return std::move(answer->data);
}

PluginResult<std::vector<RawMod>> CurseForge::read_mods(HostContext& host,
                                                        const std::vector<std::uint64_t>& ids) const {
  // An empty id list makes no request, which resolve_files relies on when no file was kept.
  return in_groups<RawMod>(ids, [&](std::span<const std::uint64_t> group) -> PluginResult<std::vector<RawMod>> {
    auto answer = decoded<std::vector<RawMod>>(
        post(host, "/v1/mods", "{\"modIds\":" + id_list(group) + ",\"filterPcOnly\":true}"));
    if (!answer) return std::unexpected(answer.error());
    return std::move(answer->data);
  });
}

PluginResult<RawFile> CurseForge::read_file(HostContext& host, const VersionRef& ref) const {
  // Both ids are parsed before anything is sent, so a bad version id costs no request.
  auto mod = number(ref.project_id);
  if (!mod) return std::unexpected(mod.error());
  auto file = number(ref.version_id);
  if (!file) return std::unexpected(file.error());
  auto answer = decoded<RawFile>(get(host, fmt::format("/v1/mods/{}/files/{}", *mod, *file)));
  if (!answer) return std::unexpected(answer.error());
  // An answer for another file or another project becomes an error instead of being shown as the
  // one asked for.
  if (answer->data.id != *file || answer->data.mod_id != *mod)
    return std::unexpected(failed("CurseForge returned a different file or project"));
  return std::move(answer->data);
}

// Looks files up by file id alone. A caller that expects a file to belong to a certain project has
// to compare mod_id itself, as resolve_files does.
PluginResult<std::vector<RawFile>> CurseForge::read_files(HostContext& host,
                                                          const std::vector<std::uint64_t>& ids) const {
  return in_groups<RawFile>(ids, [&](std::span<const std::uint64_t> group) -> PluginResult<std::vector<RawFile>> {
    auto answer = decoded<std::vector<RawFile>>(post(host, "/v1/mods/files", "{\"fileIds\":" + id_list(group) + "}"));
    if (!answer) return std::unexpected(answer.error());
    return std::move(answer->data);
  });
}

PluginResult<std::map<std::uint32_t, RawFile>> CurseForge::matches(
    HostContext& host, const std::vector<std::uint32_t>& fingerprints) const {
  // Widened because in_groups and id_list work on 64-bit ids; the values themselves do not change.
  std::vector<std::uint64_t> wide(fingerprints.begin(), fingerprints.end());
  auto files =
      in_groups<RawFile>(wide, [&](std::span<const std::uint64_t> group) -> PluginResult<std::vector<RawFile>> {
        auto answer =
            decoded<protocol::RawMatches>(post(host, fmt::format("/v1/fingerprints/{}", protocol::minecraft_game_id),
                                               "{\"fingerprints\":" + id_list(group) + "}"));
        if (!answer) return std::unexpected(answer.error());
        std::vector<RawFile> matched;
        for (auto& match : answer->data.exact_matches) matched.push_back(std::move(match.file));
        return matched;
      });
  if (!files) return std::unexpected(files.error());
  // A match for a fingerprint nobody asked about belongs to no file of the caller's.
  const std::set<std::uint64_t> asked(wide.begin(), wide.end());
  std::map<std::uint32_t, RawFile> by_fingerprint;
  // The check runs on the full 64-bit value, before the cast. Asked values all fit in 32 bits, so
  // the cast loses nothing; without the check 4294967301 would be cut to 5 and could pass for
  // another file's fingerprint. If several files share a fingerprint, the last one stays.
  for (auto& file : *files)
    if (asked.contains(file.file_fingerprint))
      by_fingerprint.insert_or_assign(static_cast<std::uint32_t>(file.file_fingerprint), std::move(file));
  return by_fingerprint;
}

PluginResult<SearchPage> CurseForge::search(HostContext& host, const SearchQuery& query) const {
  if (auto ok = query.validate(capabilities()); !ok) return std::unexpected(ok.error());
  // A page size of 0 is raised to 1, so the first request asks for at least one result.
  const std::uint64_t page_size = query.page_size == 0 ? 1 : query.page_size;
  // The page number is widened before multiplying, so a high page cannot wrap around in a narrower
  // type and pass the window check.
  const std::uint64_t offset = std::uint64_t{query.page} * page_size;
  if (offset >= search_window) return SearchPage{.hits = {}, .total = search_window};
  // The page that crosses the window's end is shortened: page 333 of size 30 starts at 9990, so 10
  // results are wanted.
  const std::uint64_t wanted = std::min(page_size, search_window - offset);
  const std::string locale = locale_of(host);
  SearchPage page;
  std::uint64_t fetched = 0;
  for (;;) {
    // A page of 120 is read as 50, 50 and 20.
    const std::uint64_t size = std::min(search_request_size, wanted - fetched);
    auto answer = decoded<std::vector<RawMod>>(get(host, query::search_path(query, offset + fetched, size)));
    if (!answer) return std::unexpected(answer.error());
    // Counted before conversion, since mods of unknown kind are dropped below. Counting hits
    // instead would mistake a dropped record for the end of the results; the page may therefore
    // hold fewer hits than asked for.
    const std::size_t received = answer->data.size();
    for (auto& mod : answer->data)
      if (auto hit = convert::search_hit(std::move(mod), locale)) page.hits.push_back(std::move(*hit));
    // Every answer overwrites the total, so the last one counts; an answer without pagination sets
    // it to 0.
    page.total = answer->pagination ? answer->pagination->total_count : 0;
    // Fewer records than requested means the results have run out, so no further request is made.
    if (received < size) break;
    fetched += received;
    if (fetched >= wanted) break;
  }
  page.total = std::min(page.total, search_window);
  return page;
}

PluginResult<Project> CurseForge::project(HostContext& host, const std::string& project_id) const {
  auto id = number(project_id);
  if (!id) return std::unexpected(id.error());
  // The mod itself is required, so its failure ends the call before the description is requested.
  auto mod = read_mod(host, *id);
  if (!mod) return std::unexpected(mod.error());
  // A project without its description is still worth showing.
  auto description = decoded<std::string>(get(host, fmt::format("/v1/mods/{}/description", *id)));
  std::string body = description ? std::move(description->data) : std::string();
  auto project = convert::project(std::move(*mod), std::move(body), locale_of(host));
  // The conversion gives nothing when the mod's kind is not known, which becomes an error here
  // because the caller asked for this one project.
  if (!project) return std::unexpected(failed("not a mod, modpack, resource pack or shader"));
  return std::move(*project);
}

PluginResult<std::vector<ProjectSummary>> CurseForge::project_summaries(
    HostContext& host, const std::vector<std::string>& project_ids) const {
  // Unreadable ids are left out and repeated ones are asked for once. Rows follow the service's
  // answer, not the order of project_ids, so callers should match them by id.
  const auto ids = distinct(numbers(project_ids));
  if (ids.empty()) return std::vector<ProjectSummary>{};
  auto mods = read_mods(host, ids);
  if (!mods) return std::unexpected(mods.error());
  std::vector<ProjectSummary> rows;
  for (const auto& mod : *mods) rows.push_back(convert::summary(mod));
  return rows;
}

// The unnamed flag has no effect on the result.
PluginResult<std::vector<Version>> CurseForge::versions(HostContext& host, const std::string& project_id, bool) const {
  auto id = number(project_id);
  if (!id) return std::unexpected(id.error());
  std::optional<std::string> page_url;
  // The mod is read just for its web page. If that fails, the versions are still listed, without
  // download pages.
  if (auto mod = read_mod(host, *id)) page_url = protocol::https_only(mod->links.website_url);
  std::vector<RawFile> files;
  for (int page = 0; page < files_page_limit; ++page) {
    // The index counts files, not pages: the third page starts at 2000.
    const std::uint64_t index = page * files_page_size;
    auto answer = decoded<std::vector<RawFile>>(
        get(host, fmt::format("/v1/mods/{}/files?index={}&pageSize={}", *id, index, files_page_size)));
    // A failure on a later page fails the whole call, so a shortened list is not mistaken for all
    // the versions.
    if (!answer) return std::unexpected(answer.error());
    const std::size_t received = answer->data.size();
    std::ranges::move(answer->data, std::back_inserter(files));
    // Stops on a short page, on an answer without pagination, or once the total is reached. With
    // exactly 2000 files the second page ends at 1000 + 1000, which saves a third, empty request.
    if (received < files_page_size || !answer->pagination || answer->pagination->total_count <= index + received) break;
  }
  std::vector<Version> versions;
  for (const auto& file : files)
    if (auto version = convert::version(file, page_url)) versions.push_back(std::move(*version));
  return versions;
}

PluginResult<std::vector<VersionFile>> CurseForge::version_files(HostContext& host, const VersionRef& ref) const {
  auto file = read_file(host, ref);
  if (!file) return std::unexpected(file.error());
  std::optional<std::string> page_url;
  // The page is needed only when the file has no download address, so the second request is
  // skipped otherwise; if it fails, the file is returned without a page.
  if (!file->download_url)
    if (auto mod = read_mod(host, file->mod_id)) page_url = protocol::https_only(mod->links.website_url);
  auto version = convert::version(*file, page_url);
  // A file without a name cannot be offered; the answer is an empty list, not an error.
  if (!version) return std::vector<VersionFile>{};
  return std::move(version->files);
}

PluginResult<std::vector<Dependency>> CurseForge::dependencies(HostContext& host, const VersionRef& ref) const {
  auto file = read_file(host, ref);
  if (!file) return std::unexpected(file.error());
  // No page is passed, as only the dependencies of the converted version are used.
  auto version = convert::version(*file, std::nullopt);
  if (!version) return std::vector<Dependency>{};
  return std::move(version->dependencies);
}

PluginResult<std::string> CurseForge::changelog(HostContext& host, const std::string& project_id,
                                                const std::string& version_id) const {
  auto mod = number(project_id);
  if (!mod) return std::unexpected(mod.error());
  auto file = number(version_id);
  if (!file) return std::unexpected(file.error());
  auto answer = decoded<std::string>(get(host, fmt::format("/v1/mods/{}/files/{}/changelog", *mod, *file)));
  if (!answer) return std::unexpected(answer.error());
  return std::move(answer->data);
}

PluginResult<std::vector<ResolvedFile>> CurseForge::resolve_files(HostContext& host,
                                                                  const std::vector<VersionRef>& refs) const {
  // Keyed by file id, so each file is requested once and in ascending order. If two references
  // name the same file under different projects, the later one wins.
  std::map<std::uint64_t, std::uint64_t> mod_of_file;
  for (const auto& ref : refs) {
    auto file = protocol::read_u64(tervane_text::trim(ref.version_id));
    auto mod = protocol::read_u64(tervane_text::trim(ref.project_id));
    // A reference with an unreadable id is left out instead of failing the others.
    if (file && mod) mod_of_file.insert_or_assign(*file, *mod);
  }
  if (mod_of_file.empty()) return std::vector<ResolvedFile>{};
  std::vector<std::uint64_t> file_ids;
  for (const auto& [file, mod] : mod_of_file) file_ids.push_back(file);
  auto files = read_files(host, file_ids);
  if (!files) return std::unexpected(files.error());
  std::vector<RawFile> kept;
  std::vector<std::uint64_t> mod_ids;
  for (auto& file : *files) {
    auto asked = mod_of_file.find(file.id);
    // A file counts only if the service places it in the project the reference named; others are
    // dropped without an error, so the result can be shorter than refs.
    if (asked == mod_of_file.end() || asked->second != file.mod_id) continue;
    mod_ids.push_back(file.mod_id);
    kept.push_back(std::move(file));
  }
  auto mods = read_mods(host, distinct(std::move(mod_ids)));
  if (!mods) return std::unexpected(mods.error());
  const auto mod_by_id = by_id(std::move(*mods));
  std::vector<ResolvedFile> resolved;
  for (const auto& file : kept) {
    // A mod missing from the answer gives a null pointer below: the file is still resolved, just
    // without a download page.
    auto mod = mod_by_id.find(file.mod_id);
    if (auto out = convert::resolved(file, mod == mod_by_id.end() ? nullptr : &mod->second))
      resolved.push_back(std::move(*out));
  }
  return resolved;
}

// Categories and game versions are both required, so a failure of either request fails the call.
// The loader tags need no request.
PluginResult<FilterChoices> CurseForge::filter_choices(HostContext& host) const {
  auto categories = decoded<std::vector<protocol::RawCategory>>(
      get(host, fmt::format("/v1/categories?gameId={}", protocol::minecraft_game_id)));
  if (!categories) return std::unexpected(categories.error());
  auto versions = decoded<std::vector<protocol::RawMinecraftVersion>>(get(host, "/v1/minecraft/version"));
  if (!versions) return std::unexpected(versions.error());
  return FilterChoices{.categories = convert::categories(std::move(categories->data), locale_of(host)),
                       .game_versions = convert::game_versions(std::move(versions->data)),
                       .loaders = query::loader_tags()};
}

// Files the service does not recognise have no entry in the answer. Versions carry no download
// page here, which spares reading the mods.
PluginResult<VersionsByKey> CurseForge::identify(HostContext& host, const std::vector<FileIdentity>& files) const {
  auto keys = keys_by_fingerprint(files);
  if (!keys) return std::unexpected(keys.error());
  if (keys->empty()) return VersionsByKey{};
  std::vector<std::uint32_t> fingerprints;
  for (const auto& [fingerprint, ids] : *keys) fingerprints.push_back(fingerprint);
  auto matched = matches(host, fingerprints);
  if (!matched) return std::unexpected(matched.error());
  VersionsByKey answer;
  for (const auto& [fingerprint, file] : *matched) {
    auto version = convert::version(file, std::nullopt);
    auto owners = keys->find(fingerprint);
    if (!version || owners == keys->end()) continue;
    // Each key gets its own copy of the version, so two identical files are both answered from one
    // match.
    for (const auto& key : owners->second) answer.insert_or_assign(key, *version);
  }
  return answer;
}

// Works in steps, each needing the ids found before it: fingerprints to the installed files, those
// to their mods, each mod to its newest compatible file id, and those ids to full file records. A
// file that drops out at one step has no entry in the answer, while a failed request fails the
// whole call.
PluginResult<VersionsByKey> CurseForge::latest_for(HostContext& host, const std::vector<FileIdentity>& files,
                                                   const std::string& game_version,
                                                   const std::optional<std::string>& loader) const {
  auto keys = keys_by_fingerprint(files);
  if (!keys) return std::unexpected(keys.error());
  if (keys->empty()) return VersionsByKey{};
  std::vector<std::uint32_t> fingerprints;
  for (const auto& [fingerprint, ids] : *keys) fingerprints.push_back(fingerprint);
  auto matched = matches(host, fingerprints);
  if (!matched) return std::unexpected(matched.error());
  // Leaves before the mods are asked for; the check on newest below does the same before the file
  // request.
  if (matched->empty()) return VersionsByKey{};

  std::vector<std::uint64_t> mod_ids;
  for (const auto& [fingerprint, file] : *matched) mod_ids.push_back(file.mod_id);
  auto mods = read_mods(host, distinct(std::move(mod_ids)));
  if (!mods) return std::unexpected(mods.error());
  const auto mod_by_id = by_id(std::move(*mods));

  const query::Compatibility compatibility{.game_version = game_version, .loader = loader};
  // Maps the fingerprint of the installed file to the id of the file to offer, so the keys can be
  // found again at the end.
  std::map<std::uint32_t, std::uint64_t> newest;
  for (const auto& [fingerprint, file] : *matched) {
    auto mod = mod_by_id.find(file.mod_id);
    if (mod == mod_by_id.end()) continue;
    if (auto id = query::newest_compatible(mod->second, file, compatibility)) newest.emplace(fingerprint, *id);
  }
  if (newest.empty()) return VersionsByKey{};

  std::vector<std::uint64_t> file_ids;
  for (const auto& [fingerprint, id] : newest) file_ids.push_back(id);
  // Different installed files of one mod can lead to the same newest file, so the ids are made
  // distinct before asking.
  auto newer = read_files(host, distinct(std::move(file_ids)));
  if (!newer) return std::unexpected(newer.error());
  const auto file_by_id = by_id(std::move(*newer));

  VersionsByKey answer;
  for (const auto& [fingerprint, id] : newest) {
    auto file = file_by_id.find(id);
    // The service need not return every file asked for; one that is absent is skipped.
    if (file == file_by_id.end()) continue;
    // The page comes from the mods already read, so no further request is needed.
    std::optional<std::string> page_url;
    if (auto mod = mod_by_id.find(file->second.mod_id); mod != mod_by_id.end())
      page_url = protocol::https_only(mod->second.links.website_url);
    auto version = convert::version(file->second, page_url);
    if (!version) continue;
    // at() finds its entry: these fingerprints come from matches, which keeps only those asked
    // about, and those were taken from keys.
    for (const auto& key : keys->at(fingerprint)) answer.insert_or_assign(key, *version);
  }
  return answer;
}

}  // namespace tervane_plugin_curseforge
