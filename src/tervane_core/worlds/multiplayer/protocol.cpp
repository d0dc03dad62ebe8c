/*
 * Finds the protocol number for a game version's name, first in a built-in table and then in the
 * version's client jar. The table is written as rows of one number with several names; rows()
 * turns it into a map from name to number on the first lookup, and later lookups share that map.
 * The jar is opened only for a name the table lacks. A failure on the jar's side, be it a missing
 * file, a damaged document or a number out of range, ends in an empty result, so callers cannot
 * tell these cases apart.
 */
#include "tervane_core/worlds/multiplayer/protocol.hpp"

#include <fmt/format.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::worlds::multiplayer {

namespace {

// One protocol number and the names that speak it. The number alone does not identify a protocol,
// because the two numberings overlap: 47 is 1.8 in the current one and 1.4.2 in the legacy one.
struct Row {
  std::uint32_t number;
  // Copied into each result, where it selects the ping exchange; a row with the wrong flag would
  // make the client speak the wrong protocol to the server.
  bool legacy;
  // The version names of this number, separated by spaces.
  std::string_view names;
};

// Names must be parted by exactly one space, with none at either end, or the split in rows() would
// add an empty name. Where a list runs over several literals, the compiler joins them, so the
// space that ends a piece is the separator. A name should stand in one row only, since the first
// one wins. Gaps between numbers, as from 110 to 201, do no harm because lookup goes by name. The
// number of names is checked in protocol_test.cpp and has to change with the rows.
constexpr Row table_rows[] = {
    {0, false, "13w41a 13w41b"},
    {1, false, "13w42a 13w42b"},
    {2, false, "13w43a"},
    {3, false, "1.7 1.7.1"},
    {4, false, "1.7.2 13w47a 13w47b 13w47c 13w47d 13w47e 13w48a 13w48b 13w49a 1.7.3 1.7.4 1.7.5"},
    {5, false,
     "1.7.6-pre1 1.7.6-pre2 1.7.6 1.7.7 1.7.8 1.7.9 1.7.10-pre1 1.7.10-pre2 1.7.10-pre3 1.7.10-pre4 1.7.10 14w02a "
     "14w02b 14w02c"},
    {6, false, "14w03a 14w03b"},
    {7, false, "14w04a"},
    {8, false, "14w04b"},
    {9, false, "14w05a 14w05b"},
    {10, false, "14w06a 14w06b"},
    {11, false, "14w07a"},
    {12, false, "14w08a"},
    {13, false, "14w10a 14w10b 14w10c"},
    {14, false, "14w11a 14w11b"},
    {15, false, "14w17a"},
    {16, false, "14w18a 14w18b"},
    {17, false, "14w19a"},
    {18, false, "14w20a 14w20b"},
    {19, false, "14w21a"},
    {20, false, "14w21b"},
    {21, false, "14w25a"},
    {22, false, "14w25b"},
    {23, false, "14w26a"},
    {24, false, "14w26b"},
    {25, false, "14w26c"},
    {26, false, "14w27a 14w27b"},
    {27, false, "14w28a"},
    {28, false, "14w28b"},
    {29, false, "14w29a 14w29b"},
    {30, false, "14w30a 14w30b"},
    {31, false, "14w30c"},
    {32, false, "14w31a"},
    {33, false, "14w32a"},
    {34, false, "14w32b"},
    {35, false, "14w32c"},
    {36, false, "14w32d"},
    {37, false, "14w33a"},
    {38, false, "14w33b"},
    {39, false, "14w33c"},
    {40, false, "14w34a"},
    {41, false, "14w34b"},
    {42, false, "14w34c"},
    {43, false, "14w34d"},
    {44, false, "1.8-pre1"},
    {45, false, "1.8-pre2"},
    {46, false, "1.8-pre3"},
    {47, false,
     "1.8 1.8.1-pre1 1.8.1-pre2 1.8.1-pre3 1.8.1-pre4 1.8.1-pre5 1.8.1 1.8.2-pre1 1.8.2-pre2 1.8.2-pre3 1.8.2-pre4 "
     "1.8.2-pre5 1.8.2-pre6 1.8.2-pre7 1.8.2 1.8.3 1.8.4 1.8.5 1.8.6 1.8.7 1.8.8 1.8.9"},
    {48, false, "15w14a"},
    {49, false, "15w31a"},
    {50, false, "15w31b"},
    {51, false, "15w31c"},
    {52, false, "15w32a"},
    {53, false, "15w32b"},
    {54, false, "15w32c"},
    {55, false, "15w33a"},
    {56, false, "15w33b"},
    {57, false, "15w33c"},
    {58, false, "15w34a"},
    {59, false, "15w34b"},
    {60, false, "15w34c"},
    {61, false, "15w34d"},
    {62, false, "15w35a"},
    {63, false, "15w35b"},
    {64, false, "15w35c"},
    {65, false, "15w35d"},
    {66, false, "15w35e"},
    {67, false, "15w36a"},
    {68, false, "15w36b"},
    {69, false, "15w36c"},
    {70, false, "15w36d"},
    {71, false, "15w37a"},
    {72, false, "15w38a"},
    {73, false, "15w38b"},
    {74, false, "15w39a 15w39b 15w39c"},
    {75, false, "15w40a"},
    {76, false, "15w40b"},
    {77, false, "15w41a"},
    {78, false, "15w41b"},
    {79, false, "15w42a"},
    {80, false, "15w43a"},
    {81, false, "15w43b"},
    {82, false, "15w43c"},
    {83, false, "15w44a"},
    {84, false, "15w44b"},
    {85, false, "15w45a"},
    {86, false, "15w46a"},
    {87, false, "15w47a"},
    {88, false, "15w47b"},
    {89, false, "15w47c"},
    {90, false, "15w49a"},
    {91, false, "15w49b"},
    {92, false, "15w50a"},
    {93, false, "15w51a"},
    {94, false, "15w51b"},
    {95, false, "16w02a"},
    {96, false, "16w03a"},
    {97, false, "16w04a"},
    {98, false, "16w05a"},
    {99, false, "16w05b"},
    {100, false, "16w06a"},
    {101, false, "16w07a"},
    {102, false, "16w07b"},
    {103, false, "1.9-pre1"},
    {104, false, "1.9-pre2"},
    {105, false, "1.9-pre3"},
    {106, false, "1.9-pre4"},
    {107, false, "1.9 1.9.1-pre1"},
    {108, false, "1.9.1-pre2 1.9.1-pre3 1.9.1 1.RV-Pre1"},
    {109, false, "1.9.2 16w14a 16w15a 16w15b 1.9.3-pre1"},
    {110, false, "1.9.3-pre2 1.9.3-pre3 1.9.3 1.9.4"},
    {201, false, "16w20a"},
    {202, false, "16w21a"},
    {203, false, "16w21b"},
    {204, false, "1.10-pre1"},
    {205, false, "1.10-pre2"},
    {210, false, "1.10 1.10.1 1.10.2"},
    {301, false, "16w32a"},
    {302, false, "16w32b"},
    {303, false, "16w33a"},
    {304, false, "16w35a"},
    {305, false, "16w36a"},
    {306, false, "16w38a"},
    {307, false, "16w39a"},
    {308, false, "16w39b"},
    {309, false, "16w39c"},
    {310, false, "16w40a"},
    {311, false, "16w41a"},
    {312, false, "16w42a"},
    {313, false, "16w43a 16w44a"},
    {314, false, "1.11-pre1"},
    {315, false, "1.11"},
    {316, false, "16w50a 1.11.1 1.11.2"},
    {317, false, "17w06a"},
    {318, false, "17w13a"},
    {319, false, "17w13b"},
    {320, false, "17w14a"},
    {321, false, "17w15a"},
    {322, false, "17w16a"},
    {323, false, "17w16b"},
    {324, false, "17w17a"},
    {325, false, "17w17b"},
    {326, false, "17w18a"},
    {327, false, "17w18b"},
    {328, false, "1.12-pre1"},
    {329, false, "1.12-pre2"},
    {330, false, "1.12-pre3"},
    {331, false, "1.12-pre4"},
    {332, false, "1.12-pre5"},
    {333, false, "1.12-pre6"},
    {334, false, "1.12-pre7"},
    {335, false, "1.12"},
    {336, false, "17w31a"},
    {337, false, "1.12.1-pre1"},
    {338, false, "1.12.1"},
    {339, false, "1.12.2-pre1 1.12.2-pre2"},
    {340, false, "1.12.2"},
    {341, false, "17w43a"},
    {342, false, "17w43b"},
    {343, false, "17w45a"},
    {344, false, "17w45b"},
    {345, false, "17w46a"},
    {346, false, "17w47a"},
    {347, false, "17w47b"},
    {348, false, "17w48a"},
    {349, false, "17w49a"},
    {350, false, "17w49b"},
    {351, false, "17w50a"},
    {352, false, "18w01a"},
    {353, false, "18w02a"},
    {354, false, "18w03a"},
    {355, false, "18w03b"},
    {356, false, "18w05a"},
    {357, false, "18w06a"},
    {358, false, "18w07a"},
    {359, false, "18w07b"},
    {360, false, "18w07c"},
    {361, false, "18w08a"},
    {362, false, "18w08b"},
    {363, false, "18w09a"},
    {364, false, "18w10a"},
    {365, false, "18w10b"},
    {366, false, "18w10c"},
    {367, false, "18w10d"},
    {368, false, "18w11a"},
    {369, false, "18w14a"},
    {370, false, "18w14b"},
    {371, false, "18w15a"},
    {372, false, "18w16a"},
    {373, false, "18w19a"},
    {374, false, "18w19b"},
    {375, false, "18w20a"},
    {376, false, "18w20b"},
    {377, false, "18w20c"},
    {378, false, "18w21a"},
    {379, false, "18w21b"},
    {380, false, "18w22a"},
    {381, false, "18w22b"},
    {382, false, "18w22c"},
    {383, false, "1.13-pre1"},
    {384, false, "1.13-pre2"},
    {385, false, "1.13-pre3"},
    {386, false, "1.13-pre4"},
    {387, false, "1.13-pre5"},
    {388, false, "1.13-pre6"},
    {389, false, "1.13-pre7"},
    {390, false, "1.13-pre8"},
    {391, false, "1.13-pre9"},
    {392, false, "1.13-pre10"},
    {393, false, "1.13"},
    {394, false, "18w30a"},
    {395, false, "18w30b"},
    {396, false, "18w31a"},
    {397, false, "18w32a"},
    {398, false, "18w33a"},
    {399, false, "1.13.1-pre1"},
    {400, false, "1.13.1-pre2"},
    {401, false, "1.13.1"},
    {402, false, "1.13.2-pre1"},
    {403, false, "1.13.2-pre2"},
    {404, false, "1.13.2"},
    {440, false, "18w43a"},
    {441, false, "18w43b"},
    {442, false, "18w43c"},
    {443, false, "18w44a"},
    {444, false, "18w45a"},
    {445, false, "18w46a"},
    {446, false, "18w47a"},
    {15, true, "b1.8-pre1-1 b1.8-pre1-2"},
    {16, true, "b1.8-pre2"},
    {17, true, "b1.8 b1.8.1"},
    {18, true, "b1.9-pre1"},
    {19, true, "b1.9-pre2 b1.9-pre3"},
    {20, true, "b1.9-pre4"},
    {21, true, "b1.9-pre5"},
    {22, true, "b1.9-pre6 1.0.0-rc1 1.0.0-rc2-1 1.0.0-rc2-2 1.0.0-rc2-3 1.0.0 1.0.1 11w47a 11w48a 11w49a 11w50a"},
    {23, true, "12w01a 1.1"},
    {24, true, "12w03a 12w04a 12w05a 12w05b"},
    {25, true, "12w06a"},
    {27, true, "12w07a 12w07b"},
    {28, true, "12w08a 1.2 1.2.1 1.2.2 1.2.3"},
    {29, true, "1.2.4 1.2.5 12w15a"},
    {30, true, "12w16a"},
    {31, true, "12w17a"},
    {32, true, "12w18a 12w19a"},
    {33, true, "12w21a 12w21b"},
    {34, true, "12w22a"},
    {35, true, "12w23a 12w23b"},
    {36, true, "12w24a"},
    {37, true, "12w25a 12w26a"},
    {38, true, "12w27a 12w30a 12w30b"},
    {39, true, "12w30c 12w30d 12w30e 1.3 1.3.1 1.3.2"},
    {40, true, "12w32a"},
    {41, true, "12w34a"},
    {42, true, "12w34b 12w36a 12w37a"},
    {43, true, "12w38a 12w38b 12w39a 12w39b"},
    {44, true, "12w40a"},
    {45, true, "12w40b"},
    {46, true, "12w41a 12w41b 12w42a"},
    {47, true, "12w42b 1.4 1.4.1 1.4.2"},
    {48, true, "1.4.3"},
    {49, true, "1.4.4 1.4.5"},
    {50, true, "12w49a"},
    {51, true, "12w50a 12w50b 1.4.6 1.4.7"},
    {52, true, "13w01a 13w01b"},
    {53, true, "13w02a 13w02b"},
    {54, true, "13w03a"},
    {55, true, "13w04a"},
    {56, true, "13w05a 13w05b"},
    {58, true, "13w06a 13w07a"},
    {59, true, "13w09a 13w09b"},
    {60, true, "13w09c 13w10a 13w10b 1.5 13w11a 13w12~ 1.5.1"},
    {61, true, "1.5.2"},
    {62, true, "13w16a"},
    {63, true, "13w16b"},
    {64, true, "13w17a"},
    {65, true, "13w18a 13w18b 13w18c"},
    {66, true, "13w19a"},
    {67, true, "13w21a 13w21b 13w22a 13w23a"},
    {68, true, "13w23b"},
    {69, true, "13w24a"},
    {70, true, "13w24b"},
    {71, true, "13w25a 13w25b 13w25c"},
    {72, true, "13w26a 1.6"},
    {73, true, "1.6.1"},
    {74, true, "1.6.2"},
    {75, true, "13w36a 13w36b"},
    {76, true, "13w37a 13w37b"},
    {77, true, "1.6.3"},
    {78, true, "1.6.4"},
    {79, true, "13w38a 13w38b 13w38c"},
    {80, true, "13w39a 13w39b"},
    {90, true, "2point0_blue"},
    {91, true, "2point0_red"},
    {92, true, "2point0_purple"},
};

// "version.json" is a few hundred bytes; anything much larger is not the game's.
constexpr std::size_t version_json_cap = 1 << 20;

// Opens the version's jar as a zip archive and takes one number from its "version.json". Each step
// depends on the one before and gives up with an empty result, so a version that is not installed
// is an ordinary miss and not an error.
std::optional<ProtocolVersion> from_jar(std::string_view game_version, const std::filesystem::path& versions) {
  // The name becomes a path: only a plain component is looked up.
  if (!storage::is_plain_component(game_version)) return std::nullopt;
  // The name serves as both folder and file stem: 18w47b gives 18w47b/18w47b.jar. Appending the
  // suffix as text keeps the dots in a name, whereas replace_extension would turn 1.13.2 into
  // 1.13.jar.
  const auto jar = versions / game_version / fmt::format("{}.jar", game_version);
  auto archive = tervane_archive::zip::Reader::open(jar);
  if (!archive) return std::nullopt;
  const auto index = archive->find("version.json");
  if (!index) return std::nullopt;
  // Asking for one byte more than the cap is how an oversized entry is noticed: 1,048,576 bytes
  // are accepted, while a result of 1,048,577 means there is too much. The rest of a huge entry is
  // never asked for.
  auto text = archive->read_prefix(*index, version_json_cap + 1);
  // The order matters: the read must have succeeded before its size is looked at, and the cheap
  // size test comes before the scan of the whole text.
  if (!text || text->size() > version_json_cap || !tervane_text::is_valid_utf8(*text)) return std::nullopt;
  auto document = tervane_json::parse(*text);
  if (!document) return std::nullopt;
  const auto member = document->ref().find("protocolVersion");
  if (!member) return std::nullopt;
  // A string such as "447", a negative number and a fraction all yield nothing here, so they count
  // as an unknown version and are not converted or rounded.
  const auto number = member->as_u64();
  // The range is checked before the cast below, which would otherwise wrap: 4294967296 would turn
  // into protocol 0, a number the table gives to 13w41a.
  if (!number || *number > UINT32_MAX) return std::nullopt;
  // A number from a jar is always of the current numbering; legacy ones come from the table alone.
  return ProtocolVersion{.number = static_cast<std::uint32_t>(*number), .legacy = false};
}

}  // namespace

// The header's extern declaration gives this const object external linkage. It has no data
// members, which is why it needs no initialiser here; the names live in the static map inside
// rows().
const OldProtocolVersions OLD_PROTOCOL_VERSIONS;

// Looks the name up exactly as given, without trimming or folding case, so 1.12.2-PRE1 is not
// found although 1.12.2-pre1 is. The result is a copy and does not refer into the map.
std::optional<ProtocolVersion> OldProtocolVersions::find(std::string_view game_version) const {
  const auto& table = rows();
  // The map is keyed by std::string and uses the default hash, which cannot look up a string_view,
  // so a temporary string is built for each call.
  if (const auto it = table.find(std::string(game_version)); it != table.end()) return it->second;
  return std::nullopt;
}

// Gives the map from name to protocol, splitting the rows on the first call. The reference stays
// valid until the program's statics are destroyed.
const std::unordered_map<std::string, ProtocolVersion>& OldProtocolVersions::rows() const {
  // The language runs a local static's initialiser once and makes other threads wait for it, so no
  // lock is needed. The map is const from then on, which lets threads read it at the same time.
  static const auto table = [] {
    std::unordered_map<std::string, ProtocolVersion> out;
    for (const auto& row : table_rows) {
      std::size_t start = 0;
      while (start <= row.names.size()) {
        const auto end = row.names.find(' ', start);
        // For "1.7 1.7.1" the first space is at 3, which gives "1.7". The next search starts at 4
        // and finds no space, and npos as the count takes all that is left, "1.7.1".
        const auto name = row.names.substr(start, end == std::string_view::npos ? end : end - start);
        // emplace leaves an existing entry alone, so a name repeated in a later row would be
        // dropped without notice and keep its first number.
        out.emplace(std::string(name), ProtocolVersion{.number = row.number, .legacy = row.legacy});
        // The last name ends the loop here. Without this line npos + 1 would wrap to 0 and the
        // same row would be split forever.
        if (end == std::string_view::npos) break;
        start = end + 1;
      }
    }
    return out;
  }();
  return table;
}

// Nothing from the jar is remembered between calls. A version installed after a miss is therefore
// found by the next call, and each call for a newer version opens its jar again.
std::optional<ProtocolVersion> protocol_version(std::string_view game_version, const std::filesystem::path& versions) {
  // The table comes first, so versions it knows need no disk access and a jar cannot override
  // them: 1.13.2 stays 404 whatever its "version.json" says.
  if (auto row = OLD_PROTOCOL_VERSIONS.find(game_version)) return row;
  return from_jar(game_version, versions);
}

}  // namespace tervane_core::worlds::multiplayer
