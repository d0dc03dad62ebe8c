// Fuzz target of the launcher's own stored settings: `settings.json`, which a crash, a full disk
// or a hand edit can leave in any state, and a game's launch overrides (the `tuning` column of
// the instances table, compact JSON). The first byte chooses, modulo three: the document read
// from text, the document opened from disk by the settings store and changed once (the
// first byte divided by three picks the change), or the overrides; the rest is the text.
// Oracles: what reads writes back to a text that reads equal and is written the same again; the
// store opens a readable file as that document, refuses a newer schema with a message and the
// file untouched, and opens anything else with its defaults and the file's bytes kept aside; a
// change it accepts reaches the disk whole, keeps what it is not about and reads back as what
// the store holds, a change it refuses leaves the file and the store as they were. Normalizing
// launch settings is idempotent.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/storage/persist.hpp"
#include "tervane_json/json.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/utf8.hpp"

namespace fuzz_targets {
namespace settings_checks {

namespace fs = std::filesystem;
namespace settings = tervane_core::settings;
namespace persist = tervane_core::storage::persist;

void check(bool holds) {
  if (!holds) std::abort();
}

// Writes `value`, reads the text back and writes it again: the same value and the same text.
template <class T>
void check_round_trip(const T& value, bool pretty) {
  auto text = pretty ? tervane_json::write_pretty(value) : tervane_json::write_compact(value);
  // Everything read came from UTF-8 text, so it can always be written again.
  check(text.has_value());
  auto again = tervane_json::read<T>(*text);
  check(again.has_value() && *again == value);
  auto rewritten = pretty ? tervane_json::write_pretty(*again) : tervane_json::write_compact(*again);
  check(rewritten.has_value() && *rewritten == *text);
}

void check_document(const settings::LauncherSettings& doc) {
  check_round_trip(doc, true);
  for (const auto& entry : doc.accounts) {
    const auto* found = doc.account(entry.key());
    check(found != nullptr && found->key() == entry.key());
    (void)entry.profile();
  }
  if (const auto* chosen = doc.selected()) check(doc.selected_account && chosen->key() == *doc.selected_account);
  const auto scale = doc.preferences.look.scale_percent();
  check(scale >= 85 && scale <= 130);
  (void)settings::context_change(doc, settings::LauncherSettings{});
}

void read_document(std::string_view text) {
  auto doc = tervane_json::read<settings::LauncherSettings>(text);
  if (!doc) {
    check(!doc.error().message().empty());
    return;
  }
  // The store looks for a newer schema with a lighter reader; both must see the same number.
  auto schema = persist::detail::schema_of(text);
  check(schema && *schema == doc->schema);
  check_document(*doc);
}

bool present(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// One change of the store, chosen by `which`, from what the document already holds.
settings::SettingsResult<> change(settings::SettingsStore& store, std::size_t which) {
  const auto& now = store.settings();
  switch (which % 9) {
    case 0: return store.set_auto_update(!now.auto_update);
    case 1: return store.set_launch_defaults(now.launch);
    case 2: return now.accounts.empty() ? store.accept_terms() : store.remove_account(now.accounts.front().key());
    case 3: return store.set_mirror_rules(now.mirrors);
    case 4: return store.set_memory(now.default_min_memory_mb, now.default_max_memory_mb);
    case 5:
      return now.accounts.empty() ? store.set_current_instance("survival")
                                  : store.select_account(now.accounts.back().key());
    case 6: return store.add_offline_account("Steve", std::nullopt);
    case 7: {
      if (now.auth_servers.empty()) return store.set_download_concurrency(now.download_concurrency);
      auto removed = store.remove_auth_server(now.auth_servers.front().url);
      if (!removed) return std::unexpected(std::move(removed.error()));
      return {};
    }
    default: return store.set_needs_sign_in(now.accounts.empty() ? "Steve" : now.accounts.front().key(), true);
  }
}

// The document after an accepted change whose effect is plain; every member it does not change
// is kept as it was.
std::optional<settings::LauncherSettings> plain_effect(settings::LauncherSettings doc, std::size_t which) {
  switch (which % 9) {
    case 0: doc.auto_update = !doc.auto_update; return doc;
    case 1: doc.launch = doc.launch.normalized(); return doc;
    case 3:
    case 4: return doc;
    default: return std::nullopt;
  }
}

void open_and_change(std::string_view text, std::size_t which) {
  const tervane_testkit::TempDir dir("tervane-settings-fuzz");
  const fs::path& root = dir.path();
  const fs::path file = root / "settings.json";
  const fs::path broken = root / "settings.json.broken";
  {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    check(out != nullptr);
    check(std::fwrite(text.data(), 1, text.size(), out) == text.size());
    check(std::fclose(out) == 0);
  }

  auto expected = tervane_json::read<settings::LauncherSettings>(text);
  auto opened = settings::SettingsStore::open(root);
  if (!opened) {
    // Refused: a newer schema or text that is no UTF-8; either way the file stays as it was.
    check(!opened.error().message().empty());
    check(tervane_testkit::file_contents(file) == text && !present(broken));
    if (!tervane_text::is_valid_utf8(text)) return;
    const auto schema = expected ? std::optional(expected->schema) : persist::detail::schema_of(text);
    check(schema && *schema > settings::settings_schema);
    return;
  }
  auto& store = *opened;
  check(tervane_text::is_valid_utf8(text));
  if (expected) {
    check(expected->schema <= settings::settings_schema);
    check(!store.set_aside() && store.settings() == *expected);
    check(tervane_testkit::file_contents(file) == text);
  } else {
    // Unreadable: the defaults, and the player's bytes kept beside for a look.
    check(store.set_aside() && store.set_aside_path() == broken);
    check(tervane_testkit::file_contents(broken) == text && !present(file));
    check(store.settings() == settings::LauncherSettings{});
  }
  (void)store.source_chain();

  const auto before = store.settings();
  const std::string before_bytes = tervane_testkit::file_contents(file);
  const bool before_exists = present(file);
  auto changed = change(store, which);
  check(!present(root / "settings.json.tmp"));
  if (!changed) {
    check(!changed.error().message().empty());
    check(store.settings() == before && present(file) == before_exists);
    check(tervane_testkit::file_contents(file) == before_bytes);
  } else if (present(file) != before_exists || tervane_testkit::file_contents(file) != before_bytes) {
    auto reopened = settings::SettingsStore::open(root);
    check(reopened.has_value() && !reopened->set_aside());
    const auto& stored = reopened->settings();
    check(stored == store.settings() && stored.schema == settings::settings_schema);
    check_document(stored);
    if (auto wanted = plain_effect(before, which)) {
      wanted->schema = settings::settings_schema;
      check(stored == *wanted);
    }
  } else {
    // Only a change with nothing to do writes nothing.
    check(store.settings() == before);
  }
  if (!expected) check(tervane_testkit::file_contents(broken) == text);
}

void check_normalized(const settings::LaunchTuning& tuning) {
  auto once = tuning.normalized();
  check(once.normalized() == once);
  check_round_trip(once, true);
  if (const auto& wrapper = once.wrapper; !once.validate() && wrapper) {
    auto words = settings::split_words(*wrapper);
    if (!words || words->empty()) std::abort();
    for (const auto& word : *words) check(tervane_text::is_valid_utf8(word));
  }
}

void read_overrides(std::string_view text) {
  if (auto defaults = tervane_json::read<settings::LaunchTuning>(text)) {
    check_round_trip(*defaults, true);
    check_normalized(*defaults);
  }
  auto overrides = tervane_json::read<settings::InstanceLaunch>(text);
  if (!overrides) {
    check(!overrides.error().message().empty());
    return;
  }
  check_round_trip(*overrides, false);
  auto once = overrides->normalized();
  check(once.normalized() == once);
  check_round_trip(once, false);
  const bool usable = !once.validate();
  if (usable && once.quick_play) check(!settings::quick_play_problem(*once.quick_play));
  // Laid over defaults that validate, usable overrides give a launch that validates.
  auto launch = settings::LaunchTuning::for_instance(settings::LaunchTuning{}, {}, once);
  if (usable) check(!launch.validate());
}

}  // namespace settings_checks

int settings_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace settings_checks;
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: read_document(text); break;
    case 1: open_and_change(text, data[0] / 3); break;
    default: read_overrides(text); break;
  }
  return 0;
}

}  // namespace fuzz_targets
