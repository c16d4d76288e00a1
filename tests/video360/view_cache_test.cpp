// Which views keep a ray table: the key's equality and the cache's sequences.

#include "video360/view_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "kelo-video/eac_layout.h"
#include "synthetic_frames.h"
#include "video360/render_360.h"

namespace vexo {
namespace {

// Only face 0 is marked in the offsets. Each field has a value that the matching change in the
// equality test really alters; keep that true when editing either.
ViewKey base_key() {
  ViewKey k;
  k.orientation = Quat{0.9f, 0.1f, 0.3f, 0.2f};
  SeamOffsets seams{};
  seams[0] = {1, 128.5f};
  k.stitch = seams;
  k.geometry = {784, 256, 256, 256, 8};
  k.yaw = 10;
  k.pitch = -5;
  k.fov = 90;
  k.width = 640;
  k.height = 360;
  return k;
}

TEST(ViewKey, EveryFieldCountsExceptPositionsNobodyMarks) {
  struct Case {
    const char* name;
    void (*change)(ViewKey&);
    bool equal;
  };
  // A position counts only where present is set: the 7 on unmarked face 3 is ignored, while 128.25
  // against 128.5 on face 0 makes the keys differ. A field added to the key needs a row here.
  const Case cases[] = {
      {"unchanged", [](ViewKey&) {}, true},
      {"an unmarked face's position", [](ViewKey& k) { (*k.stitch)[3].position = 7; }, true},
      {"a marked face's position", [](ViewKey& k) { (*k.stitch)[0].position = 128.25f; }, false},
      {"a face marked on one side", [](ViewKey& k) { (*k.stitch)[2].present = 1; }, false},
      {"no stitch against all-absent offsets", [](ViewKey& k) { k.stitch.reset(); }, false},
      {"no orientation", [](ViewKey& k) { k.orientation.reset(); }, false},
      {"an orientation's last bit",
       [](ViewKey& k) { k.orientation->w = std::nextafter(0.9f, 1.0f); }, false},
      {"the source geometry", [](ViewKey& k) { k.geometry[4] = 0; }, false},
      {"the yaw", [](ViewKey& k) { k.yaw = 10.001f; }, false},
      {"the pitch", [](ViewKey& k) { k.pitch = 5; }, false},
      {"the fov", [](ViewKey& k) { k.fov = 91; }, false},
      {"the width", [](ViewKey& k) { k.width = 641; }, false},
      {"the height", [](ViewKey& k) { k.height = 361; }, false},
      {"a NaN yaw on both sides",
       [](ViewKey& k) { k.yaw = std::numeric_limits<float>::quiet_NaN(); }, false},
      {"a NaN position on a marked face",
       [](ViewKey& k) { (*k.stitch)[0].position = std::numeric_limits<float>::quiet_NaN(); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewKey a = base_key();
    ViewKey b = base_key();
    // A NaN must fail even against itself, so both sides get the change where it has one.
    c.change(b);
    // The case's name decides this, so a new NaN case must have "NaN" in its name. Otherwise only
    // b would change, and the keys would differ merely because NaN is compared with an ordinary
    // number.
    if (std::string(c.name).find("NaN") != std::string::npos) c.change(a);
    EXPECT_EQ(a == b, c.equal);
    EXPECT_EQ(b == a, c.equal);
  }
  ViewKey bare;
  EXPECT_TRUE(bare == ViewKey{});
}

TEST(ViewKey, ForgetRemovesOnlyThatKey) {
  ViewCache cache;
  ViewKey a = base_key(), b = base_key();
  b.yaw = 20;
  cache.seen = {a, b};
  forget_view_key(cache, a);
  ASSERT_EQ(cache.seen.size(), 1u);
  EXPECT_TRUE(cache.seen[0] == b);
  // Forgetting a key that is no longer listed must change nothing.
  forget_view_key(cache, a);
  EXPECT_EQ(cache.seen.size(), 1u);
}

// A request of a light-proxy view of the given yaw, 64 x 32.
struct LrvViews {
  Frames frames = testing360::textured_frames(128, 64, 1);
  ViewCache cache;
  RgbaImage view(float yaw) {
    // Only the yaw varies between requests, so it alone tells the keys apart. The result is
    // dereferenced unchecked, so the request has to succeed.
    return *render_360_views(cache, frames, 64, 32, {yaw, 0, 90}, std::nullopt);
  }
  std::vector<float> table_yaws() const {
    std::vector<float> yaws;
    for (const RayTable& t : cache.tables) yaws.push_back(t.key.yaw);
    return yaws;
  }
};

// The first request only lists the key as seen. The second finds it there, builds the table and
// takes the key off the list; the third uses the table.
TEST(ViewCache, ATableOnlyOnTheSecondRequestThenReused) {
  LrvViews v;
  const RgbaImage first = v.view(0);
  EXPECT_TRUE(v.cache.tables.empty());
  ASSERT_EQ(v.cache.seen.size(), 1u);
  const RgbaImage second = v.view(0);
  ASSERT_EQ(v.cache.tables.size(), 1u);
  EXPECT_TRUE(v.cache.seen.empty());
  // The address is kept because a rebuilt table would hold equal cells, which a comparison of
  // contents couldn't tell from reuse.
  const RayCell* cells = v.cache.tables[0].cells.data();
  EXPECT_EQ(v.cache.tables[0].cells.size(), 64u * 32u);
  const RgbaImage third = v.view(0);
  ASSERT_EQ(v.cache.tables.size(), 1u);
  EXPECT_EQ(v.cache.tables[0].cells.data(), cells) << "the table was rebuilt";
  // The throw-away path and the kept table give the same picture.
  EXPECT_EQ(first.pixels, second.pixels);
  EXPECT_EQ(second.pixels, third.pixels);
  EXPECT_EQ(first.width, 64u);
  EXPECT_EQ(first.height, 32u);
}

TEST(ViewCache, KeepsTheFourMostRecentTablesAndEightSeenKeys) {
  struct Case {
    const char* name;
    std::vector<float> requests;
    std::vector<float> tables;  // most recent first
    std::size_t seen;
  };
  // In the first case yaws 1 to 5 are listed, then each repeat turns its key into a table, and the
  // fifth table drops that of yaw 1. With nine distinct yaws, 9 pushes 1 off the list of eight, so
  // the last request counts as a first one and pushes out 2: no tables, eight keys. With eight
  // yaws, 1 is still listed and gets its table, leaving seven keys.
  const Case cases[] = {
      {"five views twice in turn", {1, 2, 3, 4, 5, 1, 2, 3, 4, 5}, {5, 4, 3, 2}, 0},
      {"five views each twice", {1, 1, 2, 2, 3, 3, 4, 4, 5, 5}, {5, 4, 3, 2}, 0},
      {"a hit moves to the front", {1, 1, 2, 2, 1}, {1, 2}, 0},
      {"a key pushed out of the seen list starts over", {1, 2, 3, 4, 5, 6, 7, 8, 9, 1}, {}, 8},
      {"the eighth key back still counts", {1, 2, 3, 4, 5, 6, 7, 8, 1}, {1}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LrvViews v;
    for (const float yaw : c.requests) v.view(yaw);
    EXPECT_EQ(v.table_yaws(), c.tables);
    EXPECT_EQ(v.cache.seen.size(), c.seen);
  }
}

TEST(ViewCache, ACubeViewMissesWhenItsSeamsOrOrientationChange) {
  const kelo::video::EacLayout layout = *kelo::video::eac_layout_for(784, 256, 8, 272);
  const Frames frames = testing360::textured_frames(784, 256, 2);
  ViewCache cache;
  SeamOffsets seams{};
  seams[0] = {1, 128};
  const std::vector<std::uint8_t> profile{10, 10, 10, 10};
  const StitchInput stitch{seams, {profile, 1.0f}};
  const auto view = [&](const std::optional<StitchInput>& s, const std::optional<Quat>& o) {
    return render_360_views_eac(cache, layout, frames, {0, 0, 90}, 48, 32, s, o);
  };
  view(std::nullopt, std::nullopt);
  view(stitch, std::nullopt);  // another key: no table yet
  // Two requests have been made, but with different keys, so neither counts as a repeat. The next
  // two repeat both, and the stitched view, asked for last, stands at the front.
  EXPECT_TRUE(cache.tables.empty());
  view(std::nullopt, std::nullopt);
  view(stitch, std::nullopt);
  ASSERT_EQ(cache.tables.size(), 2u);
  EXPECT_TRUE(cache.tables[0].key.stitch.has_value());
  // Only the orientation is new here, so the view starts over as a seen key and the table of the
  // same stitch isn't used.
  view(stitch, Quat{0, 0, 1, 0});
  EXPECT_EQ(cache.tables.size(), 2u);
  EXPECT_EQ(cache.seen.size(), 1u);
  // A dropped table lends its cells to the next one: no growth past four.
  for (float yaw = 1; yaw <= 6; ++yaw)
    for (int twice = 0; twice < 2; ++twice)
      render_360_views_eac(cache, layout, frames, {yaw, 0, 90}, 48, 32, std::nullopt, std::nullopt);
  // Six yaws asked for twice make six more tables, so earlier ones must have been dropped. Each
  // table left must still have exactly one cell per pixel, 48 · 32 = 1536, even if its storage
  // served another table before.
  ASSERT_EQ(cache.tables.size(), 4u);
  for (const RayTable& t : cache.tables) EXPECT_EQ(t.cells.size(), 48u * 32u);
}

}  // namespace
}  // namespace vexo
