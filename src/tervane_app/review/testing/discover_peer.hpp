// For the review tool's `--discover` and `--project`: a loopback stand-in for the Modrinth API
// (the test kit's server) that answers every search with the same sample page and opens one
// project, Sodium, with 45 versions and 5 pictures it draws itself (each also at a full-size
// address); the tag lists are not served.
#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <string>

#include <fmt/format.h>

#include "tervane_testkit/http_server.hpp"

namespace tervane_app::review {

// The constructor builds each answer once and registers it as a fixed route, so nothing is
// computed when a request comes in. The JSON comes from a constant and two generators, and the
// pictures are painted in memory and encoded as PNG. The project's gallery holds absolute
// addresses on this same server, which is why its base address goes into project_json.
class DiscoverPeer {
 public:
  DiscoverPeer() {
    server_.route("GET", "/v3/search", tervane_testkit::HttpResponse::ok(sample, "application/json"));
    const std::string project = project_json(server_.base_url());
    // The project answers under its id and under its slug with the same bodies, so either form of
    // address opens the same page.
    for (const char* id : {"AANobbMI", "sodium"}) {
      server_.route("GET", fmt::format("/v2/project/{}", id), tervane_testkit::HttpResponse::ok(project, "application/json"));
      server_.route("GET", fmt::format("/v2/project/{}/members", id),
                    tervane_testkit::HttpResponse::ok(R"([{"role": "Owner", "user": {"username": "jellysquid3"}}])",
                                                      "application/json"));
      server_.route("GET", fmt::format("/v2/project/{}/version", id),
                    tervane_testkit::HttpResponse::ok(versions_json(), "application/json"));
    }
    // The count must match the gallery loop in project_json: each index there names
    // /pictures/{i}.png and /pictures/full/{i}.png, and both get the same image here.
    for (int i = 0; i < 5; ++i) {
      const std::string png = picture(i);
      server_.route("GET", fmt::format("/pictures/{}.png", i), tervane_testkit::HttpResponse::ok(png, "image/png"));
      server_.route("GET", fmt::format("/pictures/full/{}.png", i), tervane_testkit::HttpResponse::ok(png, "image/png"));
    }
  }
  std::string base_url() const { return server_.base_url(); }

 private:
  // The three hits differ on purpose in shape. The first has display_categories and both dates,
  // the second has plain categories and no creation date, and the third names an organization
  // instead of an author and has "soon" where a timestamp belongs. total_hits is far above the
  // three hits given, as for one page of many.
  static constexpr const char* sample = R"({"total_hits": 1284, "hits": [
    {"project_id": "AANobbMI", "slug": "sodium", "name": "Sodium", "author": "jellysquid3",
     "summary": "The fastest and most compatible rendering optimization mod for Minecraft.",
     "project_types": ["mod"], "display_categories": ["optimization", "fabric"], "loaders": ["quilt", "neoforge", "fabric"],
     "downloads": 61234567, "follows": 23000, "date_created": "2020-11-01T00:00:00Z", "date_modified": "2026-11-30T09:00:00Z",
     "project_loader_fields": {"environment": ["client_only"]}},
    {"project_id": "P7ds", "slug": "storage-drawers", "name": "Storage Drawers", "author": "Texelsaur",
     "summary": "Compartmental storage for your base, with upgrades and a controller.",
     "project_types": ["mod"], "categories": ["storage", "utility", "technology", "decoration", "tweaks", "game-mechanics"],
     "loaders": ["forge", "neoforge"], "downloads": 8123, "follows": 410, "date_modified": "2026-12-10T08:00:00Z"},
    {"project_id": "X2y9", "slug": "", "name": "Farmer's Delight", "organization": "vectorwing",
     "summary": "Expands cooking and farming with new crops and meals.",
     "project_types": ["mod"], "categories": ["food", "adventure"], "loaders": ["fabric", "forge"],
     "downloads": 999, "follows": 12, "date_modified": "soon"}
  ]})";
  static std::string project_json(const std::string& base) {
    std::string gallery;
    for (int i = 0; i < 5; ++i) {
      // Doubled braces come out as single ones, and the comma goes before each entry but the
      // first. Picture 0 is "Scene 1" dated 2026-03-10 and picture 4 is "Scene 5" dated
      // 2026-07-14. The month is a fixed 0 plus 3 + i, so an index above 6 would give a
      // three-digit month.
      gallery += fmt::format(
          R"({}{{"url": "{}/pictures/{}.png", "raw_url": "{}/pictures/full/{}.png", "title": "{}", "description": "{}",
              "ordering": {}, "created": "{}"}})",
          i == 0 ? "" : ",", base, i, base, i, i == 2 ? "" : fmt::format("Scene {}", i + 1),
          i % 2 == 0 ? "Chunks render in a fraction of the time." : "", i,
          i == 3 ? "" : fmt::format("2026-0{}-1{}T12:00:00Z", 3 + i, i));
    }
    return fmt::format(R"({{"id": "AANobbMI", "slug": "sodium", "title": "Sodium", "project_type": "mod",
      "description": "The fastest and most compatible rendering optimization mod for Minecraft.",
      "body": "## Sodium\n\nSodium is a **free and open-source** rendering engine replacement.\n\n- Faster chunk rendering\n- Fewer stutters\n- Works with most mods",
      "categories": ["optimization"], "loaders": ["fabric", "quilt", "neoforge"], "client_side": "required",
      "server_side": "unsupported", "license": {{"id": "LicenseRef-Polyform-Shield-1.0.0", "name": "PolyForm Shield 1.0.0"}},
      "published": "2020-11-01T00:00:00Z", "updated": "2026-11-30T09:00:00Z",
      "downloads": 61234567, "followers": 23000, "team": "T1",
      "gallery": [{}]}})",
                       gallery);
  }

  static std::string versions_json() {
    std::string out = "[";
    const char* games[] = {"1.21.1", "1.20.4", "1.20.1", "1.19.4", "1.18.2"};
    for (int i = 0; i < 45; ++i) {
      // The beta test comes first, so 38, which meets both conditions, is a beta.
      const char* type = i % 7 == 3 ? "beta" : i % 11 == 5 ? "alpha" : "release";
      const char* loaders = i % 3 == 0 ? R"(["fabric", "quilt", "neoforge"])" : i % 3 == 1 ? R"(["fabric"])" : R"(["neoforge"])";
      // Every fourth version lists five game versions, the others one. The four fixed ones are not
      // in games, so no list repeats an entry.
      const std::string game_list = i % 4 == 0 ? fmt::format(R"(["{}", "1.20.2", "1.20.3", "1.20.5", "1.20.6"])", games[i % 5])
                                               : fmt::format(R"(["{}"])", games[i % 5]);
      // Version 13 becomes mc1.19.4-0.5.3, dated 2026-09-15, with a size of 1,281,000. Dates fall
      // with each step, since the day returns to 28 at i = 28, just where the month also drops;
      // the list is thus newest first. The month reaches 1 at i = 44 and would be 0 from i = 48.
      out += fmt::format(R"({}{{"id": "v{}", "project_id": "AANobbMI", "name": "Sodium 0.{}.{}", "version_number": "mc{}-0.{}.{}",
        "version_type": "{}", "game_versions": {}, "loaders": {}, "date_published": "2026-{:02}-{:02}T10:00:00Z",
        "files": [{{"url": "https://cdn.invalid/sodium-{}.jar", "filename": "sodium-{}.jar", "primary": true, "size": {}}}]}})",
                         i == 0 ? "" : ",", i, 6 - i / 10, i % 10, games[i % 5], 6 - i / 10, i % 10, type, game_list, loaders,
                         12 - i / 4, 28 - i % 28, i, i, 800'000 + i * 37'000);
    }
    return out + "]";
  }

  // A sunset-coloured scene per picture, so the gallery and the viewer show real images.
  static std::string picture(int index) {
    QImage image(960, 540, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 540);
    // The remainder keeps the hue within the 0 to 359 that fromHsv takes, should more pictures be
    // added; index 4 gives 320 here.
    sky.setColorAt(0, QColor::fromHsv((200 + index * 30) % 360, 120, 230));
    sky.setColorAt(1, QColor::fromHsv((20 + index * 30) % 360, 160, 120));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor::fromHsv((90 + index * 40) % 360, 140, 90));
    painter.setPen(Qt::NoPen);
    // Sixteen touching bars span the width. As x is a multiple of 60, the remainder is 0 or 60:
    // even indexes alternate tops at 380 and 320, odd ones stay level at 380.
    for (int x = 0; x < 960; x += 60) painter.drawRect(x, 380 - (x * (index + 3) % 120), 60, 200);
    // Painting has to be finished before the image is read for saving.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name to take the format from, so it is named here.
    image.save(&buffer, "PNG");
    return bytes.toStdString();
  }

  tervane_testkit::HttpServer server_;
};

}  // namespace tervane_app::review
