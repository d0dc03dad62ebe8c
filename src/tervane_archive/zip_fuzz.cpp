// Fuzz target of the zip reader: packs, mods and worlds come from anywhere. Any bytes must open
// or fail cleanly; every entry must list, check and read without fault; and a cleaned name must
// stay inside the folder it is extracted into.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "tervane_archive/zip.hpp"

namespace {

// Entries and bytes a run reads at most: a small input may declare millions of entries or
// inflate to gigabytes, which tells nothing more about the reader.
constexpr std::uint64_t entries_read = 64;
constexpr std::size_t bytes_read = 1 << 20;

bool stays_inside(std::string_view cleaned) {
  if (cleaned.empty() || cleaned.front() == '/') return false;
  if (cleaned.find('\0') != std::string_view::npos || cleaned.find('\\') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= cleaned.size()) {
    const std::size_t end = std::min(cleaned.find('/', start), cleaned.size());
    const std::string_view part = cleaned.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

namespace fuzz_targets {

int zip_fuzz(const std::uint8_t* data, std::size_t size) {
  using tervane_archive::zip::Reader;
  auto archive = Reader::open_bytes(std::span<const std::uint8_t>(data, size));
  if (!archive) return 0;
  std::size_t budget = bytes_read;
  std::array<std::uint8_t, 4096> buffer{};
  const std::uint64_t count = std::min(archive->count(), entries_read);
  for (std::uint64_t i = 0; i < count; ++i) {
    auto entry = archive->entry(i);
    if (!entry) continue;
    (void)tervane_archive::zip::unix_mode(*entry);
    (void)tervane_archive::zip::is_folder_name(entry->name);
    const auto cleaned = tervane_archive::zip::enclosed_name(entry->name);
    if (cleaned && !stays_inside(*cleaned)) std::abort();
    if (const auto relative = tervane_archive::zip::relative_name(entry->name); relative && relative != cleaned)
      std::abort();
    (void)archive->find(entry->name);
    if (!archive->check(i)) continue;
    if (auto prefix = archive->read_prefix(i, 512); prefix && prefix->size() > 512) std::abort();
    auto reader = archive->open_entry(i);
    if (!reader) continue;
    while (budget > 0) {
      auto got = reader->read(std::span(buffer).first(std::min(buffer.size(), budget)));
      if (!got || *got == 0) break;
      if (*got > buffer.size()) std::abort();
      budget -= std::min(budget, *got);
    }
  }
  return 0;
}

}  // namespace fuzz_targets
