/*
 * Checks tile replies against the fixed tile size and turns the map records into JSON and back.
 * Plain structs are described by tables of JSON names and member pointers, while Dimension and
 * TileReply have hand-written readers that look at the next token first: a string stands for a
 * kind without data, an object with one member for a kind with data. The outer readers and writers
 * call the codecs of the inner types. Reading a TileReply does not call is_valid, so the size
 * limits are a separate step for whoever needs them.
 */
#include "tervane_plugin_api/map.hpp"

#include <algorithm>

namespace tervane_plugin_api::map {

using tervane_json::Tag;

namespace {
// 256 × 256 × 4 = 262144 bytes; the first factor is widened so that the whole product is computed
// in std::size_t.
constexpr std::size_t tile_bytes = std::size_t{tile_size} * tile_size * 4;
constexpr std::size_t max_unknown = 64;
constexpr std::size_t max_unknown_bytes = 256;

// Both sides are compared as well as the byte count, because a 512 × 128 image also has 262144
// bytes.
bool full_tile(const ImageData& image) {
  return image.width == tile_size && image.height == tile_size && image.rgba.size() == tile_bytes;
}

}  // namespace

tervane_json::Variant<WorldId::Value> json_variant(Tag<WorldId::Value>) {
  // The names follow the order of the alternatives in WorldId::Value (Save, Server, Seed); a
  // reordered or added alternative needs the same change here.
  return tervane_json::Variant<WorldId::Value>::external("enum WorldId", {"Save", "Server", "Seed"});
}

bool TileReply::is_valid() const {
  if (std::holds_alternative<Empty>(value)) return true;
  if (const auto* image = std::get_if<Image>(&value)) return full_tile(image->image);
  // Empty and Image have returned by now, so Partial is the alternative left.
  const auto& partial = std::get<Partial>(value);
  // Coverage has one byte a pixel, 65536 in all, a quarter of the size of the pixel data.
  if (!full_tile(partial.image) || partial.coverage.size() != std::size_t{tile_size} * tile_size) return false;
  if (partial.unknown.size() > max_unknown) return false;
  // size() counts bytes, not characters: 100 characters of three UTF-8 bytes each make 300 and are
  // refused.
  return std::ranges::all_of(partial.unknown, [](const std::string& name) { return name.size() <= max_unknown_bytes; });
}

tervane_json::Record<WorldId::Save> json_record(Tag<WorldId::Save>) {
  // The quoted names are the stored JSON names: the C++ members can be renamed freely, but a
  // changed text no longer matches worlds already stored.
  return tervane_json::Record<WorldId::Save>("struct Save")
      .field("instance", &WorldId::Save::instance)
      .field("folder", &WorldId::Save::folder);
}
tervane_json::Record<WorldId::Server> json_record(Tag<WorldId::Server>) {
  return tervane_json::Record<WorldId::Server>("struct Server")
      .field("instance", &WorldId::Server::instance)
      .field("address", &WorldId::Server::address);
}
tervane_json::Record<WorldId::Seed> json_record(Tag<WorldId::Seed>) {
  return tervane_json::Record<WorldId::Seed>("struct Seed")
      .field("seed", &WorldId::Seed::seed)
      .field("version", &WorldId::Seed::version);
}

// Reads straight into the inner variant, so the JSON has no extra level for the `value` member.
void json_read(Tag<WorldId>, tervane_json::Reader& in, WorldId& out) {
  tervane_json::Codec<WorldId::Value>::read(in, out.value);
}
void json_write(tervane_json::Writer& out, const WorldId& value) {
  tervane_json::Codec<WorldId::Value>::write(out, value.value);
}

void json_read(Tag<Dimension>, tervane_json::Reader& in, Dimension& out) {
  constexpr std::string_view names = "expected one of `Overworld`, `Nether`, `End`, `Custom`";
  if (in.peek() == tervane_json::Kind::String) {
    const auto name = in.read_string("enum Dimension");
    if (name == "Overworld") {
      out = {Dimension::Kind::Overworld, {}};
    } else if (name == "Nether") {
      out = {Dimension::Kind::Nether, {}};
    } else if (name == "End") {
      out = {Dimension::Kind::End, {}};
    } else {
      in.fail("unknown variant `" + name + "`, " + std::string(names));
    }
    return;
  }
  in.begin_object("enum Dimension");
  std::string key;
  // An empty object and a wrong key end in the same error. The three built-in dimensions are
  // accepted only as strings, so {"Nether":null} is refused.
  if (!in.next_key(key) || key != "Custom") in.fail("unknown variant `" + key + "`, " + std::string(names));
  out = {Dimension::Kind::Custom, in.read_string("a string")};
  // A second member would make the kind ambiguous, so {"Custom":"a","End":null} is an error.
  if (in.next_key(key)) in.fail("expected an object with one member naming the kind");
}

// The custom text is written for Custom only; text left in another kind is dropped, and such a
// value does not compare equal after being read back.
void json_write(tervane_json::Writer& out, const Dimension& value) {
  switch (value.kind) {
    case Dimension::Kind::Overworld: return out.string("Overworld");
    case Dimension::Kind::Nether: return out.string("Nether");
    case Dimension::Kind::End: return out.string("End");
    case Dimension::Kind::Custom:
      out.begin_object();
      out.key("Custom");
      out.string(value.custom);
      out.end_object();
  }
}

tervane_json::Record<ImageData> json_record(Tag<ImageData>) {
  return tervane_json::Record<ImageData>("struct ImageData")
      .field("width", &ImageData::width)
      .field("height", &ImageData::height)
      .field("rgba", &ImageData::rgba, tervane_json::KeepEmpty);
}

tervane_json::Record<TileReply::Partial> json_record(Tag<TileReply::Partial>) {
  return tervane_json::Record<TileReply::Partial>("struct Partial")
      .field("image", &TileReply::Partial::image)
      .field("coverage", &TileReply::Partial::coverage, tervane_json::KeepEmpty)
      .field("unknown", &TileReply::Partial::unknown, tervane_json::KeepEmpty);
}

void json_read(Tag<TileReply>, tervane_json::Reader& in, TileReply& out) {
  constexpr std::string_view names = "expected one of `Image`, `Partial`, `Empty`";
  if (in.peek() == tervane_json::Kind::String) {
    const auto name = in.read_string("enum TileReply");
    // "Image" and "Partial" are known names that lack their data here, so they get their own
    // message; other strings get the list of valid names.
    if (name != "Empty")
      in.fail("invalid type: unit variant, expected " +
              std::string(name == "Image" || name == "Partial" ? "a variant with data" : names));
    out.value = TileReply::Empty{};
    return;
  }
  in.begin_object("enum TileReply");
  std::string key;
  if (!in.next_key(key)) in.fail("expected an object with one member naming the kind");
  if (key == "Image") {
    // The image record follows the key directly, without an inner "image" member as Partial has.
    ImageData image;
    tervane_json::Codec<ImageData>::read(in, image);
    out.value = TileReply::Image{std::move(image)};
  } else if (key == "Partial") {
    TileReply::Partial partial;
    tervane_json::Codec<TileReply::Partial>::read(in, partial);
    out.value = std::move(partial);
  } else if (key == "Empty") {
    // {"Empty":null} is accepted besides "Empty", though json_write produces only the string.
    if (!in.take_null()) in.fail_invalid_type("unit variant");
    out.value = TileReply::Empty{};
  } else {
    in.fail("unknown variant `" + key + "`, " + std::string(names));
  }
  if (in.next_key(key)) in.fail("expected an object with one member naming the kind");
}

void json_write(tervane_json::Writer& out, const TileReply& value) {
  // Must return before the object is opened, since Empty is written as a bare string.
  if (std::holds_alternative<TileReply::Empty>(value.value)) return out.string("Empty");
  out.begin_object();
  if (const auto* image = std::get_if<TileReply::Image>(&value.value)) {
    out.key("Image");
    tervane_json::Codec<ImageData>::write(out, image->image);
  } else {
    out.key("Partial");
    tervane_json::Codec<TileReply::Partial>::write(out, std::get<TileReply::Partial>(value.value));
  }
  out.end_object();
}

tervane_json::Record<MapPoint> json_record(Tag<MapPoint>) {
  return tervane_json::Record<MapPoint>("struct MapPoint").field("x", &MapPoint::x).field("z", &MapPoint::z);
}

}  // namespace tervane_plugin_api::map
