/*
 * Tests the server list against real files in a temporary folder. The fixture writes "servers.dat"
 * as tags, the tests edit it through the server_list functions, and the result is checked twice
 * over: through list, as a caller sees it, and through the tag reader, which also shows keys that
 * list leaves out. Refused edits are checked by comparing the file's bytes or size, and by looking
 * for a backup that should not exist.
 */
#include "tervane_core/worlds/multiplayer/server_list.hpp"

#include <zlib.h>

#include <fstream>

#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_core/worlds/detail/pictures.hpp"
#include "tervane_io/base64.hpp"
#include "tervane_nbt/reader.hpp"
#include "tervane_nbt/writer.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::multiplayer {
namespace {

namespace fs = std::filesystem;
using tervane_archive::testing::read_bytes;
using tervane_nbt::Tag;

// Encodes a picture with every byte 0x80, since the tests look only at its size. The result is
// dereferenced at once, so the size must be one the encoder accepts.
std::vector<std::uint8_t> png(std::uint32_t width, std::uint32_t height) {
  detail::RgbaPicture picture{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0x80)};
  return *detail::encode_png(picture);
}

class ServerListTest : public ::testing::Test {
 protected:
  void write(const Tag::Compound& root, bool gzip = false) {
    auto bytes = tervane_nbt::to_bytes(Tag(root));
    std::string text(bytes.begin(), bytes.end());
    if (gzip) {
      // Opening the file this way creates no folders, so a test must create the game folder before
      // writing with gzip.
      gzFile out = gzopen((game / "servers.dat").c_str(), "wb");
      gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
      gzclose(out);
      return;
    }
    dir.write("game/servers.dat", text);
  }

  Tag::Compound root() {
    const auto bytes = read_bytes(game / "servers.dat");
    // Uses the plain reader, not the one that also takes gzip, so this works only on files an edit
    // wrote or the fixture left uncompressed.
    auto tag = tervane_nbt::parse(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(tag.has_value());
    return *tag->get_if<Tag::Compound>();
  }

  // Returns a copy, because the root it comes from is a temporary.
  Tag::List servers() { return *root().at("servers").get_if<Tag::List>(); }

  // Three servers, the first with an icon and a key of its own, and a root key of its own.
  void three() {
    fs::create_directories(game);
    write({{"servers",
            Tag(Tag::List{Tag(Tag::Compound{{"name", Tag("A")},
                                            {"ip", Tag("a.example")},
                                            {"icon", Tag(icon)},
                                            {"hidden", Tag(std::int32_t{7})},
                                            {"acceptTextures", Tag(std::int32_t{1})}}),
                          Tag(Tag::Compound{
                              {"name", Tag("B")}, {"ip", Tag("b.example")}, {"acceptTextures", Tag(std::int32_t{2})}}),
                          Tag(Tag::Compound{{"name", Tag("C")}, {"ip", Tag("c.example")}})})},
           {"other", Tag("kept")}});
  }

  // The defaults suit the `expected` argument of edits, where only name and address are compared.
  static ServerEntry entry(const std::string& name, const std::string& ip,
                           AcceptTextures accept = AcceptTextures::Unset) {
    return {.name = name, .ip = ip, .icon = std::nullopt, .accept_textures = accept};
  }

  std::vector<std::string> names() {
    std::vector<std::string> out;
    const auto listed = server_list::list(game);
    for (const auto& e : *listed) out.push_back(e.name);
    return out;
  }

  tervane_testkit::TempDir dir;
  // Must stay below `dir`: members are initialized in the order they are declared.
  fs::path game = dir.path() / "game";
  // Unequal edges, so that swapped width and height would show.
  std::string icon = tervane_io::encode_base64(png(2, 3));
};

TEST_F(ServerListTest, no_file_lists_nothing_and_the_first_add_creates_it) {
  EXPECT_TRUE(server_list::list(game)->empty());
  ASSERT_TRUE(server_list::add(game, entry("  Home ", " home.example:25566 ", AcceptTextures::No)));
  // The whole root is compared, so the trimmed values, the byte-sized 0 for No and the absence of
  // further keys are all checked.
  EXPECT_EQ(root(),
            (Tag::Compound{{"servers", Tag(Tag::List{Tag(Tag::Compound{{"name", Tag("Home")},
                                                                       {"ip", Tag("home.example:25566")},
                                                                       {"acceptTextures", Tag(std::int8_t{0})}})})}}));
  // There was no earlier file, so there is nothing to back up.
  EXPECT_FALSE(fs::exists(game / "servers.dat_old"));
  EXPECT_FALSE(fs::exists(game / ".servers.dat.tmp"));
}

TEST_F(ServerListTest, reads_entries_with_icons_and_texture_choices) {
  three();
  const auto listed = server_list::list(game);
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), 3u);
  ASSERT_TRUE((*listed)[0].icon.has_value());
  EXPECT_EQ((*listed)[0].icon->width, 2u);
  EXPECT_EQ((*listed)[0].icon->height, 3u);
  EXPECT_EQ((*listed)[0].accept_textures, AcceptTextures::Yes);
  // The second server stores 2, which is neither missing nor 1 and so reads as No.
  EXPECT_EQ((*listed)[1].accept_textures, AcceptTextures::No);
  EXPECT_EQ((*listed)[2].accept_textures, AcceptTextures::Unset);
}

TEST_F(ServerListTest, icons_are_decoded_only_within_their_limits) {
  // A line break and a space in the middle of the text, as in wrapped base64, must not cost the
  // icon.
  const std::string wrapped = icon.substr(0, 8) + "\r\n " + icon.substr(8);
  EXPECT_TRUE(server_list::entry_of({{"icon", Tag(wrapped)}}).icon.has_value());
  // In turn: one pixel over the edge limit, text outside the base64 alphabet, a picture cut short,
  // and two texts with room for a single byte, too little for a picture.
  for (const auto& bad : {tervane_io::encode_base64(png(513, 1)), std::string("not base64!"), icon.substr(0, 40),
                          std::string("QQ=="), std::string("QR==")}) {
    EXPECT_FALSE(server_list::entry_of({{"icon", Tag(bad)}}).icon.has_value()) << bad;
  }
  EXPECT_FALSE(server_list::decode_icon(std::vector<std::uint8_t>(server_list::icon_bytes_limit + 1, 0)));
}

TEST_F(ServerListTest, edits_keep_what_the_launcher_does_not_know) {
  three();
  const auto before = servers()[0];
  // The expected entry has no icon and no texture choice although the stored server has both; the
  // edit still goes through.
  ASSERT_TRUE(server_list::update(game, 0, entry("A", "a.example"), entry("A2", "a2.example", AcceptTextures::Yes)));
  auto first = *servers()[0].get_if<Tag::Compound>();
  EXPECT_EQ(first.at("icon"), Tag(icon));
  EXPECT_EQ(first.at("hidden"), Tag(std::int32_t{7}));
  // The fixture stored a 32-bit 1; an update writes the value anew as a byte.
  EXPECT_EQ(first.at("acceptTextures"), Tag(std::int8_t{1}));
  EXPECT_EQ(first.at("name"), Tag("A2"));
  EXPECT_EQ(root().at("other"), Tag("kept"));
  // Position 10 lies past the end: two servers remain once A2 is taken out, so it lands at index
  // 2.
  ASSERT_TRUE(server_list::move_to(game, 0, entry("A2", "a2.example"), 10));
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "C", "A2"}));
  ASSERT_TRUE(server_list::remove(game, 0, entry("B", "b.example")));
  EXPECT_EQ(names(), (std::vector<std::string>{"C", "A2"}));
  // The unknown key moved along with its server, from index 0 to the end.
  EXPECT_EQ(servers()[1].get_if<Tag::Compound>()->at("hidden"), Tag(std::int32_t{7}));
  EXPECT_EQ(root().at("other"), Tag("kept"));
  // The backup is the file before the last edit.
  auto old = tervane_nbt::parse_maybe_gzip(
      std::span(reinterpret_cast<const std::uint8_t*>(read_bytes(game / "servers.dat_old").data()),
                read_bytes(game / "servers.dat_old").size()));
  ASSERT_TRUE(old.has_value());
  // The last edit was the removal, so the backup still has three servers where the list has two.
  EXPECT_EQ(old->at({"servers"})->get_if<Tag::List>()->size(), 3u);
}

// The game folder is written by the game and its mods: links left at the backup's or the
// temporary's name are replaced, and the files they lead to keep their bytes.
TEST_F(ServerListTest, an_edit_writes_through_no_link_left_in_the_game_folder) {
  three();
  const std::string before = read_bytes(game / "servers.dat");
  // Lies beside the game folder, inside the same temporary folder.
  const fs::path outside = game.parent_path() / "private.txt";
  std::ofstream(outside) << "private";
  // These are the names a store writes to besides the list itself: the backup and both
  // temporaries.
  for (const char* name : {"servers.dat_old", ".servers.dat.tmp", ".servers.dat_old.tmp"})
    fs::create_symlink(outside, game / name);
  ASSERT_TRUE(server_list::remove(game, 0, entry("A", "a.example")));
  EXPECT_EQ(read_bytes(outside), "private");
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "C"}));
  EXPECT_FALSE(fs::is_symlink(game / "servers.dat_old"));
  // The backup is now a regular file with the old list's bytes, not the text of the link's target.
  EXPECT_EQ(read_bytes(game / "servers.dat_old"), before);
}

TEST_F(ServerListTest, a_name_in_standard_utf8_from_another_tool_survives_an_edit_of_another_entry) {
  // Another tool wrote the emoji as four-byte UTF-8, where the game writes two surrogates.
  const std::string emoji = "\xF0\x9F\x98\x80";
  // A tag string is a two-byte length, high byte first, then its bytes: "name" becomes 00 04 and
  // four letters. The length counts bytes, not characters.
  auto text = [](std::string_view value) {
    std::string out{static_cast<char>(value.size() >> 8), static_cast<char>(value.size())};
    return out + std::string(value);
  };
  // Each field is type 8 (string), its key and its value; a zero byte ends the compound.
  auto server = [&](std::string_view name, std::string_view ip) {
    return "\x08" + text("name") + text(name) + "\x08" + text("ip") + text(ip) + std::string(1, '\0');
  };
  // Built by hand because the tag writer would not produce four-byte UTF-8. The root is a compound
  // (0A) with an empty name, holding a list (09) named "servers" of compounds (0A) with a
  // four-byte count of 2. The last zero byte closes the root.
  std::string file = "\x0A" + text("") + "\x09" + text("servers") + "\x0A" + std::string("\0\0\0\x02", 4) +
                     server("Fun " + emoji, "a.example") + server("B", "b.example") + std::string(1, '\0');
  fs::create_directories(game);
  dir.write("game/servers.dat", file);
  EXPECT_EQ(names(), (std::vector<std::string>{"Fun " + emoji, "B"}));

  // Edits the second server only, yet the first is written anew as well, since the whole file is.
  ASSERT_TRUE(server_list::update(game, 1, entry("B", "b.example"), entry("B2", "b.example")));
  EXPECT_EQ(names(), (std::vector<std::string>{"Fun " + emoji, "B2"}));
  const std::string written = read_bytes(game / "servers.dat");
  // U+1F600 is the surrogate pair D83D DE00, and each half takes three bytes: ED A0 BD and ED B8
  // 80.
  EXPECT_NE(written.find("Fun \xED\xA0\xBD\xED\xB8\x80"), std::string::npos);
  // These bytes are U+FFFD, the replacement character, which would mean the emoji was lost.
  EXPECT_EQ(written.find("\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(ServerListTest, a_gzip_file_is_read_and_written_back_plain) {
  fs::create_directories(game);
  write({{"servers", Tag(Tag::List{Tag(Tag::Compound{{"name", Tag("A")}, {"ip", Tag("a")}})})}}, true);
  EXPECT_EQ(names(), std::vector<std::string>{"A"});
  ASSERT_TRUE(server_list::add(game, entry("B", "b")));
  // A plain file starts with the compound type 0A, while gzip data starts with 1F.
  EXPECT_EQ(read_bytes(game / "servers.dat")[0], '\x0A');
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(ServerListTest, refuses_bad_input_and_stale_positions_without_writing) {
  three();
  const auto original = read_bytes(game / "servers.dat");
  struct Case {
    std::expected<void, ServerError> result;
    std::string text;
  };
  // The edits run while this list is built, so all of them have been tried before the file is
  // compared below. In the third case both values are bad and the name is reported; in the last,
  // position 1 holds B, not A.
  const std::vector<Case> cases = {
      {server_list::add(game, entry("A", "a b")), "invalid server address"},
      {server_list::add(game, entry(std::string(256, 'n'), "a")), "invalid server name"},
      {server_list::add(game, entry("   ", "")), "invalid server name"},
      {server_list::remove(game, 3, entry("C", "c.example")), "no server at position 3"},
      {server_list::remove(game, 0, entry("A", "other.example")), "the server list changed; read it again"},
      {server_list::move_to(game, 1, entry("A", "a.example"), 0), "the server list changed; read it again"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.result.has_value()) << c.text;
    EXPECT_EQ(c.result.error().message(), c.text);
  }
  EXPECT_EQ(read_bytes(game / "servers.dat"), original);
  EXPECT_FALSE(fs::exists(game / "servers.dat_old"));
  // Exactly 255 characters still pass, one fewer than the refused name above.
  EXPECT_TRUE(server_list::add(game, entry(std::string(255, 'n'), "a")).has_value());
}

TEST_F(ServerListTest, a_damaged_file_is_reported_and_never_overwritten) {
  // A root compound with an empty name, then a string type with nothing after it: the data ends
  // too early.
  dir.write("game/servers.dat", std::string("\x0A\x00\x00\x08", 4));
  EXPECT_EQ(server_list::list(game).error().kind(), ServerError::Kind::Damaged);
  // The entry itself is valid, so the refusal comes from reading the file.
  EXPECT_FALSE(server_list::add(game, entry("A", "a")).has_value());
  EXPECT_EQ(read_bytes(game / "servers.dat").size(), 4u);
  // A well-formed document whose root is the string "x", so it parses but cannot hold a list.
  dir.write("game/servers.dat", std::string("\x08\x00\x00\x00\x01x", 6));
  EXPECT_EQ(server_list::list(game).error().message(), "servers.dat is damaged: root is not a compound");
  // One byte over the limit is refused by size, before any parsing.
  dir.write("game/servers.dat", std::string(server_list::file_limit + 1, '\0'));
  EXPECT_EQ(server_list::list(game).error().message(), "servers.dat is damaged: document is too large");
}

}  // namespace
}  // namespace tervane_core::worlds::multiplayer
