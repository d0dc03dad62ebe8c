/*
 * Turns a project's raw values into what the detail page shows: sizes, group names, channel names
 * with their colours, and gallery dates. The functions keep no state; those that return a message
 * id or go through i18n take their words from the current language's texts.
 */
#include "tervane_ui/features/discover/project_detail/labels.hpp"

#include <fmt/format.h>

#include "tervane_ui/features/discover/presentation.hpp"
#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::features::discover::project_detail {

using tervane_core::content::ReleaseChannel;

std::string size_label(std::uint64_t bytes) {
  constexpr double kib = 1024.0;
  const auto n = static_cast<double>(bytes);
  if (bytes < 1024) return fmt::format("{} B", bytes);
  // Steps are 1024-based and the rounding does not move up a unit: 2048 gives "2 KB", and
  // 1'048'575 still gives "1024 KB".
  if (bytes < 1'048'576) return fmt::format("{:.0f} KB", n / kib);
  if (bytes < 1'073'741'824) return fmt::format("{:.1f} MB", n / (kib * kib));
  return fmt::format("{:.1f} GB", n / (kib * kib * kib));
}

std::string group_label(const tervane_core::content::GroupLabel& label) {
  // A plain line is shown as it stands; only named groups are translated.
  if (const auto* line = std::get_if<std::string>(&label)) return *line;
  return i18n::said(tervane_core::content::message_id(std::get<tervane_core::content::NamedGroup>(label)));
}

std::string_view channel_label_id(ReleaseChannel channel) {
  switch (channel) {
    case ReleaseChannel::Alpha:
      return "project-channel-alpha";
    case ReleaseChannel::Beta:
      return "project-channel-beta";
    case ReleaseChannel::Release:
      break;
  }
  return "project-channel-release";
}

theme::spec::Color channel_light(ReleaseChannel channel, const theme::spec::Body& body) {
  switch (channel) {
    case ReleaseChannel::Alpha:
      return body.orange_text;
    case ReleaseChannel::Beta:
      return {0.11f, 0.85f, 0.55f, 1.0f};
    case ReleaseChannel::Release:
      break;
  }
  return {0.38f, 0.55f, 0.50f, 1.0f};
}

// "2023-02-03" is long enough but no full moment, so the parse rejects it; with a time and zone
// behind it, the first ten bytes are returned.
std::optional<std::string> gallery_date(std::string_view created) {
  constexpr std::size_t date_length = 10;
  if (created.size() < date_length) return std::nullopt;
  // The cut must fall between characters, not inside one.
  if (created.size() > date_length && (static_cast<unsigned char>(created[date_length]) & 0xC0U) == 0x80U) return std::nullopt;
  if (!parse_rfc3339(created)) return std::nullopt;
  return std::string(created.substr(0, date_length));
}

}  // namespace tervane_ui::features::discover::project_detail
