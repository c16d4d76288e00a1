// The compared-laps grid in a drawn pane: one texture per place showing that place's frame,
// the labels in the places' colours, and the texts shown over a place without a picture.
#include "video_view/place_grid_ui.h"

#include <gtest/gtest.h>

#include "VexoFramework/palette.h"
#include "VexoFramework/widgets/paint.h"
#include "testing/scoped_lang.h"
#include "video_view/pane_rig.h"

namespace vexo {
namespace {

using testing::grey_set;
using testing::PaneHost;
using testing::still_player;

// The frame goes straight into the player's `current`, since still_player has no thread to decode
// one. The player lasts 60 s, the bound that place_time_s is held against below.
VideoPlace place_with_frame(const char* title, std::uint32_t colour, std::uint8_t luma,
                            double time_s) {
  VideoPlace place;
  place.place_title = title;
  place.place_colour = colour;
  place.player.emplace(still_player(60.0));
  place.player->current = grey_set(16, 9, luma, time_s);
  return place;
}

// The two places differ in grey level (30 and 220) and in frame time (1 s and 2 s), so a texture
// given to the wrong place shows up in both its pixels and its stamp.
struct GridHost : PaneHost {
  GridHost() : PaneHost({1000, 600}) {
    window.places.push_back(place_with_frame("Tour 1", IM_COL32(220, 40, 40, 255), 30, 1.0));
    window.places.push_back(place_with_frame("Tour 2", IM_COL32(40, 40, 220, 255), 220, 2.0));
  }
};

TEST(PlaceGridUi, EachPlaceShowsItsOwnFrame) {
  GridHost h;
  h.ui.frame(h.body);
  const VideoView& view = h.first_view();
  ASSERT_EQ(view.view_textures.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(view.view_textures[i]);
    const auto texture = static_cast<ImTextureID>(view.view_textures[i]->texture.get());
    const fw::RgbaImage* image = h.ui.textures().image(texture);
    ASSERT_NE(image, nullptr);
    // The expected pixels come from converting the place's own frame, so the check holds the
    // upload to that conversion and not to a fixed grey value.
    EXPECT_EQ(image->pixels,
              current_frame_rgba(h.window.places[i].player->current->frames)->pixels);
    EXPECT_EQ(view.view_textures[i]->frame_time_s, h.window.places[i].player->current->time_s);
    EXPECT_GT(h.ui.count_vertices_with_texture(texture), 0u);
  }
  EXPECT_FALSE(h.first_view().texture);  // the single picture is not made in a grid
}

TEST(PlaceGridUi, APlaceDroppedTakesItsPictureAlong) {
  GridHost h;
  h.ui.frame(h.body);
  ASSERT_EQ(h.first_view().view_textures.size(), 2u);
  ASSERT_TRUE(h.first_view().view_textures[1]);
  const auto second = static_cast<ImTextureID>(h.first_view().view_textures[1]->texture.get());
  // Counted after a first frame, when both pictures exist, so that the drop of exactly one below
  // is the second place's picture.
  const std::size_t live = h.ui.textures().live_count();  // icons included
  h.window.places.pop_back();
  // The view lets go of the dropped place's texture while drawing, so the frame has to run before
  // the counts are read.
  h.ui.frame(h.body);
  EXPECT_EQ(h.first_view().view_textures.size(), 1u);
  EXPECT_EQ(h.ui.textures().image(second), nullptr);
  EXPECT_EQ(h.ui.textures().live_count(), live - 1);
}

// The frame's time decides whether a texture is made again: luma goes from 30 to 250 but the time
// stays 1.0, so the old pixels must remain. New content under an old time stamp is therefore not
// shown.
TEST(PlaceGridUi, AnUnchangedFrameIsNotUploadedAgain) {
  GridHost h;
  h.ui.frame(h.body);
  ASSERT_EQ(h.first_view().view_textures.size(), 2u);
  ASSERT_TRUE(h.first_view().view_textures[0]);
  const ImTextureID first =
      static_cast<ImTextureID>(h.first_view().view_textures[0]->texture.get());
  const std::vector<std::uint8_t> before = h.ui.textures().image(first)->pixels;
  h.window.places[0].player->current = grey_set(16, 9, 250, 1.0);  // same time, other bytes
  h.ui.frame(h.body);
  EXPECT_EQ(h.ui.textures().image(first)->pixels, before);
}

TEST(PlaceGridUi, LabelsAreDrawnInThePlacesColours) {
  GridHost h;
  h.ui.frame(h.body);
  for (const VideoPlace& place : h.window.places) {
    // Glyphs and plain shapes are counted apart, so the title and the dot must each carry the
    // colour; one cannot stand in for the other.
    EXPECT_GT(h.glyphs(place.place_colour).count, 0u) << place.place_title;
    EXPECT_GT(h.shapes(place.place_colour).count, 0u) << place.place_title;  // the dot
  }
}

// The danger-tinted icon vertices drawn inside `within`: the warning's triangle.
std::size_t warning_icons_within(const PaneHost& h, const ImRect& within) {
  const ImU32 danger = fw::widget_color(fw::current_palette().loss);
  std::size_t n = 0;
  for (const auto& d : h.ui.draws()) {
    // Text and plain shapes use the font atlas, so skipping it leaves only icons, which have
    // textures of their own.
    if (d.texture == ImGui::GetIO().Fonts->TexID) continue;
    for (const ImDrawVert& v : d.vertices) n += v.col == danger && within.Contains(v.pos);
  }
  return n;
}

// 90 s lies past the 60 s player, so the second place must show its warning although it still has
// a frame. The first place, with no such time set, is the control that shows the warning stays
// over its own picture.
TEST(PlaceGridUi, APlaceOutsideItsVideoSaysSoOverItsOwnPicture) {
  GridHost h;
  h.window.places[1].place_time_s = 90.0;  // its video lasts 60 s
  h.ui.frame(h.body);
  std::vector<ImRect> pictures;
  for (const auto& entry : h.first_view().view_textures) {
    ASSERT_TRUE(entry);
    // The rectangles are read from the frame just drawn and serve again after the next one, which
    // works because the layout does not change between them.
    pictures.push_back(h.drawn_rect(static_cast<ImTextureID>(entry->texture.get())));
  }
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(warning_icons_within(h, pictures[0]), 0u);
  EXPECT_GT(warning_icons_within(h, pictures[1]), 0u);
  // The labels are drawn in the places' colours, so glyphs in the ordinary text colour over a
  // picture belong to the message.
  const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
  EXPECT_EQ(h.glyphs(text, pictures[0]).count, 0u);
  EXPECT_GT(h.glyphs(text, pictures[1]).count, 0u);

  // 30 s is back inside the 60 s, and a single new frame must be enough to remove the warning.
  h.window.places[1].place_time_s = 30.0;
  h.ui.frame(h.body);
  EXPECT_EQ(warning_icons_within(h, pictures[1]), 0u);
}

// With no error, a place without a player is opening and one with a player but no frame is
// decoding. An error replaces the status with its own text, and the label gains the end of lap
// only when the window is also playing: the same failure while paused leaves plain "Tour 3".
TEST(PlaceGridUi, TextsOfAPlaceWithoutPicture) {
  struct Case {
    const char* what;
    Lang lang;
    bool has_player;
    std::optional<std::string> error;
    bool playing;
    std::string status;
    std::string label;
  };
  const Case cases[] = {
      {"opening", Lang::Fr, false, std::nullopt, false, "Ouverture…", "Tour 3"},
      {"decoding", Lang::En, true, std::nullopt, false, "Decoding…", "Tour 3"},
      {"failed, paused", Lang::Fr, false, "Fichier introuvable", false, "Fichier introuvable",
       "Tour 3"},
      {"failed, playing", Lang::En, false, "File not found", true, "File not found",
       "Tour 3 · end of lap"},
      {"failed, playing, French", Lang::Fr, false, "Fichier introuvable", true,
       "Fichier introuvable", "Tour 3 · fin du tour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the texts are asked for, and kept for this row only, as each row names its own
    // language.
    ScopedLang lang(c.lang);
    VideoWindow window;
    window.playing = c.playing;
    VideoPlace place;
    place.place_title = "Tour 3";
    place.open_error = c.error;
    if (c.has_player) place.player.emplace(still_player(60.0));
    EXPECT_EQ(place_status_text(place), c.status);
    EXPECT_EQ(place_label_text(window, place), c.label);
  }
}

}  // namespace
}  // namespace vexo
