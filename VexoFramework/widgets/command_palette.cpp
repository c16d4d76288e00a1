// Command palette.
//
// Call flow of one open frame: filter (from the query held at the start of the frame) →
// prefix hints → keys (Escape closes at once; arrows move; Enter chooses) → the window:
// search row, rows under their category headers, footer → close when something was chosen.

#include "VexoFramework/widgets/command_palette.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/widgets/paint.h"
#include "base/unicode.h"
#include "i18n/i18n.h"

namespace vexo::fw {

// Fields not set here keep the defaults of PaletteCommand. The icon is kept as a pointer, so its
// text must outlive the command, as a literal does; with null the row draws the fallback icon.
PaletteCommand new_palette_command(std::string id, const char* icon, std::string label) {
  PaletteCommand c;
  c.id = std::move(id);
  c.icon = icon;
  c.label = std::move(label);
  return c;
}

// Slots go by position in the command list, not by command id. A list that was reordered or
// relabelled is noticed because the stored text no longer matches, and only the changed text is
// lowered again. Use the returned reference before the next call, which may grow the list and move
// the entries.
const PaletteSearchCache::Entry& PaletteSearchCache::lowered(std::size_t index,
                                                             const PaletteCommand& command) {
  if (entries.size() <= index) entries.resize(index + 1);
  Entry& e = entries[index];
  // The second test catches a slot whose lowered form is missing or left over although the label
  // itself compares equal.
  if (e.label != command.label || e.label_lower.empty() != command.label.empty()) {
    e.label = command.label;
    e.label_lower = unicode::to_lower(command.label);
  }
  if (e.shortcut != command.shortcut || e.shortcut_lower.empty() != command.shortcut.empty()) {
    e.shortcut = command.shortcut;
    e.shortcut_lower = unicode::to_lower(command.shortcut);
  }
  return e;
}

// The first character acts as a prefix only when some command declares it. With a command
// declaring '>', the query " > Open" gives the prefix '>' and the needle "open"; without one, the
// needle is "> open".
ParsedPaletteQuery parse_palette_query(std::string_view query,
                                       const std::vector<PaletteCommand>& commands) {
  ParsedPaletteQuery parsed;
  const std::string_view trimmed = unicode::trim(query);
  if (!trimmed.empty()) {
    std::size_t pos = 0;
    // Decoding moves `pos` past the whole character, so a prefix of several bytes is cut off
    // cleanly below.
    const char32_t c = unicode::decode_utf8(trimmed, pos);
    const bool declared = std::any_of(commands.begin(), commands.end(),
                                      [c](const PaletteCommand& e) { return e.prefix == c; });
    if (declared) {
      parsed.prefix = c;
      parsed.needle = unicode::to_lower(unicode::trim(trimmed.substr(pos)));
      return parsed;
    }
  }
  parsed.needle = unicode::to_lower(trimmed);
  return parsed;
}

// The needle must already be in lower case, as parse_palette_query returns it; only the command's
// texts are lowered here.
bool palette_command_matches(std::string_view needle, const PaletteCommand& command) {
  if (needle.empty()) return true;
  if (unicode::to_lower(command.label).find(needle) != std::string::npos) return true;
  return unicode::to_lower(command.shortcut).find(needle) != std::string::npos;
}

namespace {

// A typed prefix limits the list to commands carrying it. Commands marked `hidden_when_empty`
// appear once there is a needle or a prefix, so '>' alone already shows the hidden ones of that
// prefix.
bool passes_scope(const ParsedPaletteQuery& q, const PaletteCommand& c) {
  if (q.prefix && c.prefix != q.prefix) return false;
  return !c.hidden_when_empty || !q.needle.empty() || q.prefix.has_value();
}

}  // namespace

// Returns indexes into `commands` in their original order. It leaves the state untouched and
// therefore lowers the texts again on each call.
std::vector<std::size_t> filter_palette_commands(const CommandPaletteState& state,
                                                 const std::vector<PaletteCommand>& commands) {
  const ParsedPaletteQuery q = parse_palette_query(state.query, commands);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (passes_scope(q, commands[i]) && palette_command_matches(q.needle, commands[i])) {
      out.push_back(i);
    }
  }
  return out;
}

// Gives the same result as filter_palette_commands, but with the lowered texts kept between
// frames. The match test is written out a second time here, so a change to the matching rule has
// to be made in both places.
std::vector<std::size_t> filter_palette_commands_cached(
    CommandPaletteState& state, const std::vector<PaletteCommand>& commands) {
  const ParsedPaletteQuery q = parse_palette_query(state.query, commands);
  std::vector<std::size_t> out;
  out.reserve(commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const PaletteCommand& c = commands[i];
    if (!passes_scope(q, c)) continue;
    // Without a needle no text is compared, so the cache is neither filled nor checked.
    if (q.needle.empty()) {
      out.push_back(i);
      continue;
    }
    const auto& e = state.cache.lowered(i, c);
    if (e.label_lower.find(q.needle) != std::string::npos ||
        e.shortcut_lower.find(q.needle) != std::string::npos) {
      out.push_back(i);
    }
  }
  // Drops the slots beyond the end of a list that became shorter. This waits until the loop is
  // over, when no reference into the cache is in use.
  if (state.cache.entries.size() > commands.size()) state.cache.entries.resize(commands.size());
  return out;
}

// One hint per prefix, in the order of first appearance. If several categories share a prefix, the
// hint names the category of the first command.
std::vector<PrefixHint> palette_prefix_hints(const std::vector<PaletteCommand>& commands) {
  std::vector<PrefixHint> hints;
  for (const auto& c : commands) {
    if (!c.prefix) continue;
    const bool seen = std::any_of(hints.begin(), hints.end(),
                                  [&](const PrefixHint& h) { return h.prefix == *c.prefix; });
    if (!seen) hints.push_back({*c.prefix, c.category});
  }
  return hints;
}

PaletteKeys read_palette_keys() {
  Keyboard& kb = context().keyboard;
  const std::uint8_t cmd = command_modifier();
  PaletteKeys k;
  k.down = kb.consume_key_without(Key::Down, cmd);
  k.up = kb.consume_key_without(Key::Up, cmd);
  k.enter = kb.consume_key_without(Key::Enter, cmd);
  // `|=` evaluates its right side even when the main Enter key was already found, so both keys are
  // consumed.
  k.enter |= kb.consume_key_without(Key::KeypadEnter, cmd);
  k.escape = kb.consume_key_without(Key::Escape, cmd);
  return k;
}

// Query and selection are reset on opening, not on closing, so it does not matter which way the
// palette was closed before.
void toggle_command_palette(CommandPaletteState& state) {
  if (!context().keyboard.consume_shortcut({command_modifier(), static_cast<int>(Key::K), 0})) {
    return;
  }
  if (state.open) {
    state.open = false;
  } else {
    state.open = true;
    state.query.clear();
    state.selected = 0;
  }
}

// Returns byte offsets, start and end, of the first match. The search runs on lowered copies but
// the offsets are used on the original label: "Open file" with the needle "FILE" gives 5 and 9.
std::optional<std::pair<std::size_t, std::size_t>> palette_match_range(std::string_view label,
                                                                       std::string_view needle) {
  const std::string n = unicode::to_lower(unicode::trim(needle));
  if (n.empty()) return std::nullopt;
  const std::string lower = unicode::to_lower(label);
  const std::size_t p = lower.find(n);
  if (p == std::string::npos) return std::nullopt;
  const std::size_t end = p + n.size();
  // In UTF-8 the bytes after the first of a character have the form 10xxxxxx. In "é", stored as C3
  // A9, the offset of A9 is therefore no boundary.
  const auto boundary = [label](std::size_t i) {
    return i == label.size() ||
           (i < label.size() && (static_cast<unsigned char>(label[i]) & 0xC0) != 0x80);
  };
  // Lowering can change the byte length of some characters, which shifts the offsets. A range that
  // runs past the label or would cut a character is refused, and the row then draws its label
  // without a highlight.
  if (end > label.size() || !boundary(p) || !boundary(end)) return std::nullopt;
  return std::make_pair(p, end);
}

namespace {

// In points. The vertical margin is also used by show_command_palette to work out the height of
// the list, so both follow this value.
constexpr float kRowMarginX = 10, kRowMarginY = 5, kRowGap = 9;

void category_header(std::string_view category, bool first) {
  // ImGui adds the item spacing after the spacer, so it is taken off here: with a spacing of 4
  // pixels at normal zoom, a gap of 8 is a spacer of 4 plus the spacing.
  ImGui::Dummy({0, pt(first ? 2.0f : 8.0f) - ImGui::GetStyle().ItemSpacing.y});
  ImGui::Indent(pt(10));
  caps_label(category);
  ImGui::Unindent(pt(10));
  ImGui::Dummy({0, pt(2) - ImGui::GetStyle().ItemSpacing.y});
}

// One row; true when clicked. Clipped rows stop before any text is measured.
bool palette_row(const PaletteCommand& e, bool selected, std::string_view needle) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const Palette& pal = current_palette();
  ImFont* body = font(TextStyle::Body);
  const float content_h = std::max(pt(14), body->FontSize);
  const ImVec2 pos = window->DC.CursorPos;
  const ImRect bb(
      pos, {pos.x + ImGui::GetContentRegionAvail().x, pos.y + content_h + pt(kRowMarginY) * 2});
  ImGui::PushID("vexo_palette_row");
  // Built from the command's id, so a row keeps its identity when filtering moves it up or down.
  // Command ids must differ within the list.
  const ImGuiID id = window->GetID(e.id.data(), e.id.data() + e.id.size());
  ImGui::PopID();
  ImGui::ItemSize(bb.GetSize());
  // Has to come before ItemAdd: a selected row outside the view is clipped, and the function would
  // return without ever scrolling to it.
  if (selected && !ImGui::IsRectVisible(bb.Min, bb.Max)) ImGui::SetScrollHereY(0.5f);
  if (!ImGui::ItemAdd(bb, id)) return false;
  bool hovered = false, held = false;
  const bool clicked = ImGui::ButtonBehavior(bb, id, &hovered, &held);

  ImDrawList* dl = window->DrawList;
  if (selected) {
    dl->AddRectFilled(bb.Min, bb.Max, widget_color(pal.hover_fill));
    dl->AddRectFilled(bb.Min, {bb.Min.x + pt(2), bb.Max.y}, widget_color(pal.accent));
    if (!ImGui::IsRectVisible(bb.Min + ImVec2(0, 1), bb.Max - ImVec2(0, 1))) {
      ImGui::SetScrollHereY(0.5f);
    }
  }
  const float cy = bb.GetCenter().y;
  float x = bb.Min.x + pt(kRowMarginX);
  // A disabled entry is drawn at half strength, as the menus draw their dimmed rows.
  const auto dim = [&](Color c) { return e.enabled ? c : scaled(c, 0.5f); };
  const Color icon_tint = dim(selected ? pal.accent : pal.text_muted);
  Image img = icon_image(e.icon ? e.icon : kFallbackIcon.data(), 14, icon_tint);
  img.tint = widget_color(icon_tint);
  draw_image(dl, img, {x, cy - img.size.y * 0.5f});
  x += pt(14) + pt(kRowGap);

  const float ty = cy - body->FontSize * 0.5f;
  const std::string_view label = e.label;
  if (const auto range = palette_match_range(label, needle)) {
    const auto [p, end] = *range;
    // The label is drawn in three pieces, and each piece moves `x` on by its width in its own
    // font. Measuring the match with the body font would misplace the text after it.
    ImFont* strong = font(medium_font(context().text_styles.body.size));
    const std::string_view before = label.substr(0, p), match = label.substr(p, end - p),
                           after = label.substr(end);
    draw_text(dl, body, {x, ty}, widget_color(dim(pal.text)), before);
    x += text_size(body, before).x;
    draw_text(dl, strong, {x, cy - strong->FontSize * 0.5f}, widget_color(dim(pal.accent)), match);
    x += text_size(strong, match).x;
    draw_text(dl, body, {x, ty}, widget_color(dim(pal.text)), after);
  } else {
    draw_text(dl, body, {x, ty}, widget_color(dim(pal.text)), label);
  }
  if (!e.shortcut.empty()) {
    ImFont* mono = font(mono_medium_font(11));
    const ImVec2 ss = text_size(mono, e.shortcut);
    draw_text(dl, mono, {bb.Max.x - pt(kRowMarginX) - ss.x, cy - ss.y * 0.5f},
              widget_color(dim(pal.text_muted)), e.shortcut);
  }
  // A disabled row still reacts to the pointer, but its click is not passed on, so the palette
  // stays open.
  return clicked && e.enabled;
}

// The first hint starts the line; the others continue it after a gap of 16 points.
void hint(std::string_view key, std::string_view action, bool first) {
  const Palette& pal = current_palette();
  if (!first) ImGui::SameLine(0, pt(16));
  label(key, mono_medium_font(11), pal.accent);
  ImGui::SameLine(0, pt(4));
  label(action, mono_medium_font(11), pal.text_muted);
}

void palette_footer(const std::vector<PrefixHint>& hints) {
  hint("↑↓", translate("parcourir", "browse"), true);
  hint(translate("Entrée", "Enter"), translate("exécuter", "run"), false);
  hint(translate("Échap", "Esc"), translate("fermer", "close"), false);
  for (const PrefixHint& h : hints) {
    // The prefix is a single code point and has to be encoded as UTF-8 before it can be drawn.
    std::string key;
    unicode::append_utf8(key, h.prefix);
    hint(key, unicode::to_lower(h.category), false);
  }
}

}  // namespace

std::optional<std::size_t> show_command_palette(CommandPaletteState& state,
                                                const std::vector<PaletteCommand>& commands) {
  if (!state.open) return std::nullopt;
  // `state.selected` counts rows of this list, while the function returns an index into
  // `commands`: with the rows 2, 5, 9 and `selected` 1 the result is 5.
  const std::vector<std::size_t> filtered = filter_palette_commands_cached(state, commands);
  const ParsedPaletteQuery parsed = parse_palette_query(state.query, commands);
  const std::vector<PrefixHint> hints = palette_prefix_hints(commands);

  const PaletteKeys keys = read_palette_keys();
  if (keys.escape) {
    state.open = false;
    return std::nullopt;
  }
  // The test for an empty list matters because `size() - 1` is unsigned and would wrap round to a
  // huge number.
  if (keys.down && !filtered.empty())
    state.selected = std::min(state.selected + 1, filtered.size() - 1);
  if (keys.up && state.selected > 0) --state.selected;
  // The list may have become shorter since the last frame: a selection of 7 among three results
  // becomes 2.
  state.selected = filtered.empty() ? 0 : std::min(state.selected, filtered.size() - 1);
  std::optional<std::size_t> chosen;
  // Enter on a disabled command does nothing and leaves the palette open.
  if (keys.enter && state.selected < filtered.size() && commands[filtered[state.selected]].enabled)
    chosen = filtered[state.selected];

  const Palette& pal = current_palette();
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // The pivot is the middle of the top edge, so the window stays centred and grows downwards as
  // the number of results changes.
  ImGui::SetNextWindowPos({vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + pt(90)}, ImGuiCond_Always,
                          {0.5f, 0.0f});
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings;
  if (ImGui::Begin("vexo_command_palette", nullptr, flags)) {
    const float width = pt(560);
    ImGui::Dummy({width, 0});  // the contents are 560 points wide

    // Search row.
    Image search = icon_image("search", 15, pal.accent);
    ImGui::AlignTextToFramePadding();
    {
      ImGuiWindow* w = ImGui::GetCurrentWindow();
      const float h = ImGui::GetFrameHeight();
      // The icon gets a box as high as the text field, so that it can be centred on the field's
      // line. Its id is 0 because it takes no input.
      const ImRect bb(w->DC.CursorPos, w->DC.CursorPos + ImVec2(search.size.x, h));
      ImGui::ItemSize(bb.GetSize());
      if (ImGui::ItemAdd(bb, 0))
        draw_image(w->DrawList, search, {bb.Min.x, bb.GetCenter().y - search.size.y * 0.5f});
    }
    ImGui::SameLine(0, pt(8));
    // Must be taken in the same id scope and with the same label as the text field below, or the
    // comparison with the active id would never match.
    const ImGuiID query_id = ImGui::GetID("##query");
    // Keeps the focus on the search field, without stealing a press on a row.
    if (ImGui::GetActiveID() == 0 ||
        (ImGui::GetActiveID() != query_id && !ImGui::IsAnyMouseDown())) {
      if (ImGui::GetActiveID() != query_id) {
        // Applies to the next item submitted, so no other item may come between this and the text
        // field.
        ImGui::SetKeyboardFocusHere(0);
        // The field takes the focus only in the next frame, and an idle window draws that
        // frame with the next key: that key would be lost. Draw it now.
        context().request_repaint(0.0);
      }
    }
    // Leaves 90 points for the count at the right: with an icon 15 wide at normal zoom, 560 - 15 -
    // 8 - 90 gives a field of 447.
    ImGui::SetNextItemWidth(std::max(pt(40), width - search.size.x - pt(8) - pt(90)));
    const char* placeholder = translate("Rechercher une commande…", "Search for a command…");
    // The rows below still come from the query held before this edit; the new text is filtered in
    // the next frame, starting at the top row.
    if (ImGui::InputTextWithHint("##query", placeholder, &state.query)) state.selected = 0;
    const std::string count =
        fmt::format("{}{}", filtered.size(), translate(" résultat(s)", " result(s)"));
    ImFont* mono = font(mono_medium_font(11));
    const float count_w = text_size(mono, count).x;
    ImGui::SameLine(0, pt(8));
    // Aligns the count to the right edge; the maximum keeps a long count from sliding back over
    // the text field.
    ImGui::SetCursorPosX(
        std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - count_w));
    ImGui::AlignTextToFramePadding();
    label(count, mono_medium_font(11), pal.text_muted);

    ImGui::Dummy({0, pt(6) - ImGui::GetStyle().ItemSpacing.y});
    ImGui::Separator();

    // Rows.
    ImFont* body = font(TextStyle::Body);
    const float row_h = std::max(pt(14), body->FontSize) + pt(kRowMarginY) * 2;
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    // The child window needs its height before any row is drawn, so the heights are added up
    // first. The sums must follow what category_header and palette_row submit, or the list would
    // end too early or too late.
    float content_h = filtered.empty() ? pt(8) + body->FontSize : 0.0f;
    {
      std::string_view last;
      bool first = true;
      for (std::size_t i : filtered) {
        const std::string& cat = commands[i].category;
        // The drawing loop below uses the same rule: a header appears where a non-empty category
        // differs from the last one. Categories A, B, A give three headers, and a command without
        // a category stays under the header above it.
        if (!cat.empty() && cat != last) {
          content_h +=
              pt(first ? 2.0f : 8.0f) + pt(2) + font(mono_medium_font(10.5f))->FontSize + spacing;
          last = cat;
          first = false;
        }
        content_h += row_h + spacing;
      }
    }
    // Grows with its content up to 320 points and scrolls beyond that.
    ImGui::BeginChild("vexo_palette_rows", {width, std::min(pt(320), content_h + spacing)}, false);
    if (filtered.empty()) {
      ImGui::Dummy({0, pt(8) - spacing});
      weak_label(translate("Aucun résultat.", "No results."));
    } else {
      std::string_view last_category;
      bool first_header = true;
      for (std::size_t r = 0; r < filtered.size(); ++r) {
        const PaletteCommand& e = commands[filtered[r]];
        if (!e.category.empty() && e.category != last_category) {
          category_header(e.category, first_header);
          first_header = false;
          last_category = e.category;
        }
        // A click replaces a choice made with Enter in the same frame, as it is assigned later.
        if (palette_row(e, r == state.selected, parsed.needle)) chosen = filtered[r];
      }
    }
    ImGui::EndChild();

    ImGui::Dummy({0, pt(4) - spacing});
    ImGui::Separator();
    ImGui::Dummy({0, pt(2) - spacing});
    palette_footer(hints);
  }
  // ImGui requires End even when Begin returned false.
  ImGui::End();

  // The command is not run here; the caller gets its index and acts on it with the palette already
  // closed.
  if (chosen) state.open = false;
  return chosen;
}

}  // namespace vexo::fw
