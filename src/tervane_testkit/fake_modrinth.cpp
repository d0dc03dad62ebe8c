#include "tervane_testkit/fake_modrinth.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "tervane_io/digest.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"

namespace tervane_testkit {
namespace {

using tervane_json::Value;

std::string modrinth_unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i] == '+' ? ' ' : text[i]);
    }
  }
  return out;
}

// The decoded value of a query parameter; none when absent.
std::optional<std::string> modrinth_parameter(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const auto end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    if (const auto eq = pair.find('='); eq != std::string_view::npos && pair.substr(0, eq) == name) {
      return modrinth_unescape(pair.substr(eq + 1));
    }
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  return std::nullopt;
}

// The texts of a JSON array of texts (a query's `ids=["A","B"]`, a body's member).
std::vector<std::string> modrinth_texts(std::optional<tervane_json::ValueRef> array) {
  std::vector<std::string> out;
  if (!array || !array->is_array()) return out;
  for (std::size_t i = 0; i < array->size(); ++i) {
    if (auto text = array->at(i).as_string()) out.emplace_back(*text);
  }
  return out;
}

std::vector<std::string> modrinth_ids(std::string_view query, std::string_view name) {
  auto text = modrinth_parameter(query, name);
  if (!text) return {};
  auto parsed = tervane_json::parse(*text);
  return parsed ? modrinth_texts(parsed->ref()) : std::vector<std::string>{};
}

Value modrinth_list(const std::vector<std::string>& texts) {
  Value out = Value::array();
  for (const auto& text : texts) out.push_back(text);
  return out;
}

Value modrinth_project_json(const ModrinthProject& project) {
  Value out = Value::object();
  out.set("id", project.id);
  out.set("slug", project.slug.empty() ? project.id : project.slug);
  out.set("title", project.title);
  out.set("description", "");
  out.set("project_type", project.type);
  out.set("team", "team-" + project.id);
  out.set("icon_url", project.icon_url.empty() ? Value() : Value(project.icon_url));
  return out;
}

Value modrinth_version_json(const ModrinthVersion& version, bool changelog) {
  Value out = Value::object();
  out.set("id", version.id);
  out.set("project_id", version.project);
  out.set("name", version.number);
  out.set("version_number", version.number);
  out.set("version_type", version.channel);
  out.set("game_versions", modrinth_list(version.game_versions));
  out.set("loaders", modrinth_list(version.loaders));
  out.set("date_published", version.published);
  Value file = Value::object();
  file.set("url", version.url);
  file.set("filename", version.file_name);
  file.set("primary", true);
  file.set("size", static_cast<std::uint64_t>(version.bytes.size()));
  Value hashes = Value::object();
  hashes.set("sha1", FakeModrinth::sha1_of(version.bytes));
  file.set("hashes", std::move(hashes));
  Value files = Value::array();
  files.push_back(std::move(file));
  out.set("files", std::move(files));
  out.set("dependencies", Value::array());
  out.set("changelog", changelog ? Value(version.changelog) : Value());
  return out;
}

Value modrinth_members_json(const ModrinthProject& project) {
  Value members = Value::array();
  if (project.author.empty()) return members;
  Value user = Value::object();
  user.set("username", project.author);
  Value member = Value::object();
  member.set("role", "Owner");
  member.set("is_owner", true);
  member.set("user", std::move(user));
  member.set("team_id", "team-" + project.id);
  members.push_back(std::move(member));
  return members;
}

HttpResponse modrinth_json(const Value& value) { return HttpResponse::ok(value.dump(), "application/json"); }

bool modrinth_holds(const std::vector<std::string>& list, const std::string& text) {
  return std::ranges::find(list, text) != list.end();
}

}  // namespace

FakeModrinth::FakeModrinth() {
  server_.route_prefix("GET", "/v2/project/", [this](const HttpRequest& request) { return answer_project(request); });
  server_.route_prefix("GET", "/v2/version/", [this](const HttpRequest& request) { return answer_version(request); });
  server_.route("GET", "/v2/projects", [this](const HttpRequest& request) { return answer_projects(request); });
  server_.route("GET", "/v2/teams", [this](const HttpRequest& request) { return answer_teams(request); });
  server_.route("GET", "/v3/search", [this](const HttpRequest& request) { return answer_search(request); });
  server_.route("POST", "/v2/version_files",
                [this](const HttpRequest& request) { return answer_hashes(request, false); });
  server_.route("POST", "/v2/version_files/update",
                [this](const HttpRequest& request) { return answer_hashes(request, true); });
}

void FakeModrinth::project(ModrinthProject project) {
  std::lock_guard lock(mutex_);
  projects_.push_back(std::move(project));
}

void FakeModrinth::version(ModrinthVersion version) {
  std::lock_guard lock(mutex_);
  versions_.push_back(std::move(version));
}

std::vector<std::string> FakeModrinth::targets() const {
  std::vector<std::string> out;
  for (const auto& request : server_.received()) out.push_back(request.target);
  return out;
}

std::string FakeModrinth::sha1_of(std::string_view bytes) {
  return tervane_io::digest_hex(tervane_io::DigestKind::Sha1, bytes);
}

HttpResponse FakeModrinth::answer_project(const HttpRequest& request) const {
  std::lock_guard lock(mutex_);
  std::string_view rest = std::string_view(request.path).substr(std::string_view("/v2/project/").size());
  const auto slash = rest.find('/');
  const std::string id(rest.substr(0, slash));
  const std::string_view tail = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  auto found = std::ranges::find_if(projects_, [&](const ModrinthProject& p) { return p.id == id || p.slug == id; });
  if (found == projects_.end()) return HttpResponse::text(404, "not found");
  if (tail.empty()) return modrinth_json(modrinth_project_json(*found));
  if (tail == "members") return modrinth_json(modrinth_members_json(*found));
  if (tail != "version") return HttpResponse::text(404, "not found");
  const bool changelog = modrinth_parameter(request.query, "include_changelog").value_or("true") != "false";
  Value list = Value::array();
  for (const auto& version : versions_) {
    if (version.project == found->id) list.push_back(modrinth_version_json(version, changelog && version.listed_changelog));
  }
  return modrinth_json(list);
}

HttpResponse FakeModrinth::answer_version(const HttpRequest& request) const {
  std::lock_guard lock(mutex_);
  const std::string_view id = std::string_view(request.path).substr(std::string_view("/v2/version/").size());
  auto found = std::ranges::find_if(versions_, [&](const ModrinthVersion& v) { return v.id == id; });
  if (found == versions_.end()) return HttpResponse::text(404, "not found");
  return modrinth_json(modrinth_version_json(*found, true));
}

HttpResponse FakeModrinth::answer_projects(const HttpRequest& request) const {
  std::lock_guard lock(mutex_);
  const auto ids = modrinth_ids(request.query, "ids");
  Value list = Value::array();
  for (const auto& project : projects_) {
    if (modrinth_holds(ids, project.id)) list.push_back(modrinth_project_json(project));
  }
  return modrinth_json(list);
}

HttpResponse FakeModrinth::answer_teams(const HttpRequest& request) const {
  std::lock_guard lock(mutex_);
  const auto ids = modrinth_ids(request.query, "ids");
  Value list = Value::array();
  for (const auto& project : projects_) {
    if (modrinth_holds(ids, "team-" + project.id)) list.push_back(modrinth_members_json(project));
  }
  return modrinth_json(list);
}

HttpResponse FakeModrinth::answer_search(const HttpRequest& request) const {
  std::lock_guard lock(mutex_);
  std::string query = modrinth_parameter(request.query, "query").value_or("");
  std::ranges::transform(query, query.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  Value hits = Value::array();
  for (const auto& project : projects_) {
    std::string title = project.title;
    std::ranges::transform(title, title.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!query.empty() && title.find(query) == std::string::npos) continue;
    Value hit = Value::object();
    hit.set("project_id", project.id);
    hit.set("slug", project.slug.empty() ? project.id : project.slug);
    hit.set("name", project.title);
    hit.set("summary", "");
    hit.set("author", project.author);
    hit.set("organization", Value());
    Value types = Value::array();
    types.push_back(project.type);
    hit.set("project_types", std::move(types));
    hit.set("icon_url", project.icon_url.empty() ? Value() : Value(project.icon_url));
    hit.set("project_loader_fields", Value::object());
    hits.push_back(std::move(hit));
  }
  Value out = Value::object();
  out.set("total_hits", static_cast<std::uint64_t>(hits.size()));
  out.set("hits", std::move(hits));
  return modrinth_json(out);
}

HttpResponse FakeModrinth::answer_hashes(const HttpRequest& request, bool newest) const {
  std::lock_guard lock(mutex_);
  auto body = tervane_json::parse(request.body);
  if (!body || !body->ref().is_object()) return HttpResponse::text(400, "bad body");
  const auto hashes = modrinth_texts(body->find("hashes"));
  const auto loaders = modrinth_texts(body->find("loaders"));
  const auto games = modrinth_texts(body->find("game_versions"));
  const auto types = modrinth_texts(body->find("version_types"));
  Value out = Value::object();
  for (const auto& hash : hashes) {
    auto owner = std::ranges::find_if(versions_, [&](const ModrinthVersion& v) { return sha1_of(v.bytes) == hash; });
    if (owner == versions_.end()) continue;
    if (!newest) {
      out.set(hash, modrinth_version_json(*owner, true));
      continue;
    }
    // The first listed (newest) version of the project that fits what the body asks.
    for (const auto& version : versions_) {
      if (version.project != owner->project) continue;
      const bool game = games.empty() || std::ranges::any_of(games, [&](const auto& g) { return modrinth_holds(version.game_versions, g); });
      const bool loader = loaders.empty() || std::ranges::any_of(loaders, [&](const auto& l) { return modrinth_holds(version.loaders, l); });
      const bool type = types.empty() || modrinth_holds(types, version.channel);
      if (game && loader && type) {
        out.set(hash, modrinth_version_json(version, true));
        break;
      }
    }
  }
  return modrinth_json(out);
}

}  // namespace tervane_testkit
