// A server's message of the day as styled runs: read from a JSON text component (the status
// protocol) or from text with the "§" formatting codes (the legacy ping, and plain strings
// inside components), and split into the lines the server lists draw.
//
//   Motd motd = Motd::from_legacy("§aHello §lWorld");   // "Hello " green, "World" green bold
//   for (const auto& line : motd.lines()) draw(line);
//
// Every way of adding text keeps the invariants: no empty run, no two neighbouring runs of
// one style, at most 1024 characters in all (later text is dropped).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tervane_json {
class ValueRef;
}

namespace tervane_core::worlds::multiplayer {

struct MotdStyle {
  // 0xRRGGBB; none for the page's default colour.
  std::optional<std::uint32_t> color;
  bool bold = false;
  bool italic = false;
  bool underlined = false;
  bool strikethrough = false;
  bool obfuscated = false;

  bool operator==(const MotdStyle&) const = default;
};

struct MotdSpan {
  std::string text;
  MotdStyle style;

  bool operator==(const MotdSpan&) const = default;
};

struct MotdColor {
  char code;
  std::string_view name;
  std::uint32_t rgb;
};

// The sixteen named colours, by legacy code 0-9 and a-f.
extern const std::array<MotdColor, 16> MOTD_COLORS;

inline constexpr std::size_t motd_limit = 1024;
// Component trees deeper than this add nothing.
inline constexpr unsigned motd_depth_limit = 32;

class Motd {
 public:
  static Motd from_legacy(std::string_view text);

  // Appends a JSON text component tree (the ping passes the plain style and depth 0).
  void walk(const tervane_json::ValueRef& value, const MotdStyle& parent, unsigned depth);
  // Appends text whose "§" codes change the style, starting from `base`; "§r" returns to it.
  void push_formatted(std::string_view text, const MotdStyle& base);
  // Appends one run, cut to what is left of the limit.
  void push(std::string_view text, const MotdStyle& style);

  const std::vector<MotdSpan>& spans() const noexcept { return spans_; }
  bool empty() const noexcept { return spans_.empty(); }
  // The runs split at line feeds; always at least one line, empty lines kept.
  std::vector<std::vector<MotdSpan>> lines() const;

  bool operator==(const Motd&) const = default;

 private:
  std::vector<MotdSpan> spans_;
  std::size_t characters_ = 0;
};

// The style of one component under its parent's.
MotdStyle own_style(const tervane_json::ValueRef& value, const MotdStyle& parent);

}  // namespace tervane_core::worlds::multiplayer
