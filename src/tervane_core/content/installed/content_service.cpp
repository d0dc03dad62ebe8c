/*
 * Sets up the installed-content service and answers its questions about sources and translation.
 * Sources are read from the plug-in host at each call, and the translation switch from the shared
 * settings, so neither is remembered here. The two translate methods first check that their
 * optional parts exist, then pass the switch along as a callback.
 */
#include "tervane_core/content/installed/content_service.hpp"

#include "tervane_core/network/network.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/storage/layout.hpp"

namespace tervane_core::content::installed {

// cache_ is built from parts_, not from the parameter, so parts_ must stay declared before cache_
// in the class.
Content::Content(const ContentParts& parts)
    : parts_(parts),
      cache_(parts_.root / "cache" / "content.sqlite", parts_.clock),
      filters_(std::make_shared<DiscoverFilterCache>()) {}

std::filesystem::path Content::game_folder(std::string_view instance) const {
  return storage::Layout(parts_.root).game(instance);
}

Result<ContentClient> Content::content_client(std::string_view source) const {
  auto client = content::content_client(*parts_.plugins, source);
  if (!client) return std::unexpected(ServiceError(client.error()));
  return std::move(*client);
}

std::vector<ContentSourceInfo> Content::content_sources() const {
  std::vector<ContentSourceInfo> out;
  for (const ContentClient& client : content_clients(*parts_.plugins))
    out.push_back({.id = client.id(), .name = client.name(), .catalog = client.catalog()});
  return out;
}

settings::TranslationPreferences Content::translation_preferences() const {
  // The temporary from lock() lives until the return value has been copied, so no reference to the
  // settings escapes.
  return parts_.settings->lock()->settings().preferences.translation;
}

bool Content::translating() const { return translation_preferences().enabled; }

std::expected<translation::TranslatedDocument, translation::TranslationError> Content::translate_body(
    std::string_view source, std::string_view project, std::string_view text, TextFormat format,
    const tervane_transfer::CancellationToken& token) const {
  if (!parts_.translations || !parts_.network) return std::unexpected(translation::TranslationError::disabled());
  // The switch goes in as a callback rather than a value, so it can be read again while the work
  // runs.
  return translation::translate_body(
      *parts_.translations, [this] { return translating(); }, *parts_.network->transport(), source, project, text,
      format, token);
}

std::map<std::string, std::string> Content::translate_summaries(
    std::string_view source, const std::vector<std::pair<std::string, std::string>>& items) const {
  // Without these parts the answer is an empty map, since this method has no way to report an
  // error.
  if (!parts_.translations || !parts_.network) return {};
  return translation::translate_summaries(
      *parts_.translations, [this] { return translating(); }, *parts_.plugins, *parts_.network->transport(), source,
      items);
}

}  // namespace tervane_core::content::installed
