#include "tervane_ui/live/home.hpp"

#include "tervane_ui/live/library.hpp"
#include "tervane_ui/live/words.hpp"

namespace tervane_ui::live {
namespace {

using tervane_core::instances::InstanceRecord;
using namespace home::presentation;

const InstanceRecord* find(std::span<const InstanceRecord> records, const std::optional<std::string>& id) {
  if (!id) return nullptr;
  for (const auto& record : records) {
    if (record.id == *id) return &record;
  }
  return nullptr;
}

}  // namespace

std::uint8_t scene_index(std::string_view id) {
  if (id.empty()) return 1;
  return cover_variant(cover_seed(id));
}

Subject home_subject(const InstanceRecord& record, std::uint64_t now) {
  std::string meta = instance_meta(record);
  std::string line = record.last_played
                         ? Words{"home-meta-last-played",
                                 {{"meta", meta}, {"when", relative_time(*record.last_played, now).text()}}}
                               .text()
                         : Words{"home-meta-never-played", {{"meta", meta}}}.text();
  return Subject{.name = record.name, .meta = std::move(line), .game = record.id, .scene = scene_index(record.id)};
}

HomeChoice home_presentation(std::span<const InstanceRecord> records, const std::optional<std::string>& current,
                             const std::optional<std::string>& requested, std::uint64_t now) {
  if (records.empty()) return {HomePresentation{NoGame{}}, std::nullopt};
  const InstanceRecord* chosen = find(records, requested);
  if (chosen == nullptr) chosen = find(records, current);
  if (chosen == nullptr) {
    for (const auto& record : records) {
      if (chosen == nullptr || record.created_at >= chosen->created_at) chosen = &record;
    }
  }
  return {HomePresentation{Continue{home_subject(*chosen, now)}}, chosen->id};
}

}  // namespace tervane_ui::live
