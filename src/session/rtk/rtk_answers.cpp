/*
 * Moves what the two background jobs have produced into the window's state, and turns a finished
 * run into channels once. Each job is polled without waiting and its handle is reset as soon as it
 * ends, so an empty handle means nothing is pending. A finished run leaves its result marked as
 * not applied, which is what apply_rtk_result looks for on a later call.
 */
#include "session/rtk/rtk_answers.h"

#include <iterator>
#include <utility>
#include <variant>

#include "i18n/i18n.h"
#include "session/rtk/rtk_window_state.h"

namespace vexo {

namespace {

constexpr std::size_t kLogTrimAt = 201;
constexpr std::size_t kLogTrimmed = 100;

// True while the search is still pending.
bool collect_catalogue(RtkWindowState& s, std::uint64_t serial) {
  if (!s.catalogue_rx) return false;
  if (s.catalogue_serial != serial) {
    s.catalogue_rx.reset();
    return false;
  }
  Received<Result<rtk::BaseCatalogue>> got = s.catalogue_rx->try_receive();
  if (got.value) {
    if (got.value->ok()) {
      rtk::BaseCatalogue& catalogue = got.value->value();
      s.bases = std::move(catalogue.bases);
      s.warnings = std::move(catalogue.warnings);
      // The old index pointed into the list just replaced; if no base has an archive, the
      // selection stays empty.
      s.selected.reset();
      for (std::size_t i = 0; i < s.bases.size(); ++i) {
        if (s.bases[i].has_archive) {
          s.selected = i;
          break;
        }
      }
    } else {
      s.error = got.value->error();
    }
    s.catalogue_rx.reset();
    return false;
  }
  // Closed without a value: the search ended with no answer, so the old bases and error stay.
  if (got.closed) {
    s.catalogue_rx.reset();
    return false;
  }
  return true;
}

bool collect_run(RtkWindowState& s, std::uint64_t serial) {
  if (!s.run_rx) return false;
  if (s.run_serial != serial) {
    s.run_rx.reset();
    return false;
  }
  // Drains the messages already queued, so several progress lines can reach the log in one call;
  // an end message stops the loop.
  for (;;) {
    Received<rtk::RtkMessage> got = s.run_rx->try_receive();
    if (!got.value) {
      // Nothing ready but the channel still open means the run goes on.
      if (!got.closed) return true;
      s.run_rx.reset();
      return false;
    }
    if (auto* progress = std::get_if<rtk::RtkProgress>(&*got.value)) {
      append_rtk_log(s.log, std::move(progress->text));
      continue;
    }
    if (auto* done = std::get_if<rtk::RtkDone>(&*got.value)) {
      append_rtk_log(s.log, translate("Recalage terminé.", "Alignment done."));
      s.result = std::move(done->result);
      s.applied = false;
    } else {
      s.error = std::move(std::get<rtk::RtkFailed>(*got.value).text);
    }
    s.run_rx.reset();
    return false;
  }
}

}  // namespace

void append_rtk_log(std::vector<std::string>& log, std::string line) {
  log.push_back(std::move(line));
  // Trimming in blocks leaves 101 lines, so the costly erase at the front comes once per 100
  // further lines.
  if (log.size() >= kLogTrimAt) {
    log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(kLogTrimmed));
  }
}

bool collect_rtk_answers(RtkWindowState& s, std::uint64_t serial) {
  // Both are called before the results are combined: inside the || a pending search would keep the
  // run from being collected.
  const bool searching = collect_catalogue(s, serial);
  const bool running = collect_run(s, serial);
  return searching || running;
}

std::optional<std::vector<rtk::CorrectedChannel>> apply_rtk_result(RtkWindowState& s,
                                                                   const Dataset& ds) {
  if (!s.result || s.applied) return std::nullopt;
  // Set before the writing, so neither success nor failure leads to a second try on the same
  // result.
  s.applied = true;
  std::optional<std::string_view> alt;
  // Only a view of the state's string, which must stay unchanged during the call below.
  if (!s.alt_channel.empty()) alt = s.alt_channel;
  auto written =
      rtk::write_rtk_channels(ds, *s.result, s.run_epoch, s.lat_channel, s.lon_channel, alt);
  if (!written) {
    s.error = written.error();
    s.result.reset();
    return std::nullopt;
  }
  return std::move(*written);
}

}  // namespace vexo
