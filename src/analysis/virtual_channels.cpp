#include "analysis/virtual_channels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "analysis/dsp.h"
#include "analysis/formula_eval.h"
#include "analysis/formula_parse.h"
#include "analysis/resample.h"
#include "base/numbers.h"
#include "base/parallel_for.h"

namespace vexo {

namespace {

enum class Visit : unsigned char { Unseen, Visiting, Done };

// Formula channels are computed after the formula channels they read. The walk keeps its own
// stack, so a long chain of formulas cannot exhaust the thread's; a dependency met again
// while it is still being visited closes a cycle, which is cut there.
std::vector<std::size_t> evaluation_order(const std::vector<std::size_t>& formulas,
                                          const std::vector<std::vector<std::size_t>>& deps,
                                          std::size_t channel_count) {
  std::vector<Visit> visit(channel_count, Visit::Unseen);
  // Position of each formula channel in `formulas`, to find its dependency list.
  std::vector<std::size_t> slot(channel_count, 0);
  for (std::size_t k = 0; k < formulas.size(); ++k) slot[formulas[k]] = k;

  std::vector<std::size_t> order;
  order.reserve(formulas.size());
  std::vector<std::pair<std::size_t, bool>> stack;
  for (const std::size_t root : formulas) {
    stack.assign(1, {root, false});
    while (!stack.empty()) {
      const auto [c, finished] = stack.back();
      stack.pop_back();
      if (finished) {
        visit[c] = Visit::Done;
        order.push_back(c);
        continue;
      }
      if (visit[c] != Visit::Unseen) continue;
      visit[c] = Visit::Visiting;
      stack.emplace_back(c, true);
      for (const std::size_t d : deps[slot[c]]) {
        if (visit[d] == Visit::Unseen) stack.emplace_back(d, false);
      }
    }
  }
  return order;
}

// A formula without a usable result follows the dataset's time base with missing values.
void fill_missing(Channel& f, std::size_t n) {
  f.values.assign(n, kNaN);
  f.time.reset();
}

// raw × scale + offset into out[0, raw.size()), shared among threads when long: after a
// calibration change every formula reading the channel makes this copy.
void calibrate_into(std::span<const double> raw, const ChannelCal& cal, double* out) {
  const double scale = cal.scale;
  const double offset = cal.offset;
  constexpr std::size_t kBlock = std::size_t{1} << 16;
  const auto block = [&](std::size_t b) {
    const std::size_t lo = b * kBlock;
    const std::size_t hi = std::min(raw.size(), lo + kBlock);
    for (std::size_t i = lo; i < hi; ++i) out[i] = raw[i] * scale + offset;
  };
  const std::size_t blocks = (raw.size() + kBlock - 1) / kBlock;
  if (blocks < 4) {
    for (std::size_t b = 0; b < blocks; ++b) block(b);
  } else {
    (void)parallel_for(blocks, block);  // the blocks write apart and cannot throw
  }
}

// The values as the channel shows them; `storage` holds them when the calibration changes
// them, else the raw values are read in place.
std::span<const double> calibrated(const Channel& s, std::vector<double>& storage) {
  if (!s.cal) return s.values;
  storage.resize(s.values.size());
  calibrate_into(s.values, *s.cal, storage.data());
  return storage;
}

// Cut to n values, or padded at the end with NaN.
void fit_length(std::vector<double>& v, std::size_t n) {
  v.resize(n, kNaN);
}

// The source's series on the master time base, written into `out` (whose memory is reused):
// calibrated, filtered, then taken as it is when it lives on the master time base itself, else
// interpolated onto it. "The same time base" means the same stored list: a channel holding
// its own copy of equal times is interpolated like any other, which is what the user expects
// of a channel with its own clock.
void prepare_source(const Dataset& ds, const Channel& s, std::span<const double> master,
                    Samples& out) {
  const std::span<const double> times = effective_time(ds, s);
  const bool same_base = times.data() == master.data() && times.size() == master.size();
  const std::size_t n = master.size();
  const bool filtered = !std::holds_alternative<FilterNone>(s.filter);

  if (same_base && !filtered) {
    // One pass from the raw values into the result: no intermediate list.
    const std::size_t m = std::min(n, s.values.size());
    out.resize(n);
    if (s.cal) {
      calibrate_into(std::span<const double>(s.values).first(m), *s.cal, out.data());
    } else {
      std::copy_n(s.values.begin(), m, out.begin());
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(m), out.end(), kNaN);
    return;
  }

  std::vector<double> storage;
  std::span<const double> values = calibrated(s, storage);
  std::vector<double> smoothed;
  if (filtered) {
    smoothed = apply_filter(s.filter, times, values);
    values = smoothed;
  }
  if (same_base) {
    fit_length(smoothed, n);
    out.assign(smoothed.begin(), smoothed.end());
    return;
  }
  resample_linear_into(times, values, master, out);
}

// Among the referenced channels, the one with the most raw values; on equal counts the later
// reference.
std::optional<std::size_t> master_channel(const Dataset& ds,
                                          const std::vector<std::size_t>& referenced) {
  std::optional<std::size_t> best;
  for (const std::size_t r : referenced) {
    if (r >= ds.channels.size()) continue;
    if (!best || ds.channels[r].values.size() >= ds.channels[*best].values.size()) best = r;
  }
  return best;
}

// A source that needs no change at all (no calibration, no filter, exactly the master's
// stored times and as many values) is read as stored.
bool readable_as_stored(const Dataset& ds, const Channel& s, std::span<const double> master) {
  const std::span<const double> times = effective_time(ds, s);
  return !s.cal && std::holds_alternative<FilterNone>(s.filter) && times.data() == master.data() &&
         times.size() == master.size() && s.values.size() == master.size();
}

// The values of channels read as stored are lent to the evaluation rather than copied, and
// returned to their channels when it ends, however it ends. The evaluation reads only its
// context, and the formula channel it writes is never lent.
class LentSeries {
 public:
  LentSeries(Dataset& ds, EvalContext& ctx) : ds_(ds), ctx_(ctx) {}
  LentSeries(const LentSeries&) = delete;
  LentSeries& operator=(const LentSeries&) = delete;
  ~LentSeries() { give_back(); }

  void lend(std::size_t channel) {
    ctx_.sources.push_back(EvalSource{channel, std::move(ds_.channels[channel].values)});
    lent_.push_back(ctx_.sources.size() - 1);
  }
  void give_back() {
    for (const std::size_t k : lent_) {
      EvalSource& source = ctx_.sources[k];
      ds_.channels[source.channel].values = std::move(source.values);
    }
    lent_.clear();
  }

 private:
  Dataset& ds_;
  EvalContext& ctx_;
  std::vector<std::size_t> lent_;  // positions in the context's sources
};

void compute_one(Dataset& ds, std::size_t f, std::vector<FormulaRefusal>& refusals,
                 FormulaScratch& pool) {
  auto parsed = parse_formula(ds, *ds.channels[f].formula);
  if (!parsed.ok() || !parsed->root) {
    fill_missing(ds.channels[f], ds.time.size());
    return;
  }
  const std::optional<std::size_t> master = master_channel(ds, parsed->referenced);
  const bool master_own = master && ds.channels[*master].time.has_value();
  const std::span<const double> master_times =
      master_own ? std::span<const double>(*ds.channels[*master].time)
                 : std::span<const double>(ds.time);
  const std::size_t n = master_times.size();

  if (auto allowed = check_formula_resources(*parsed->root, n); !allowed.ok()) {
    refusals.push_back(FormulaRefusal{f, allowed.error()});
    fill_missing(ds.channels[f], ds.time.size());
    return;
  }

  EvalContext ctx;
  ctx.times = master_times;
  ctx.sources.reserve(parsed->referenced.size());
  LentSeries lent(ds, ctx);
  for (const std::size_t s : parsed->referenced) {
    if (s >= ds.channels.size()) continue;
    Channel& source_channel = ds.channels[s];
    if (s != f && readable_as_stored(ds, source_channel, master_times)) {
      lent.lend(s);
      continue;
    }
    EvalSource source{s, pool.take()};
    prepare_source(ds, source_channel, master_times, source.values);
    ctx.sources.push_back(std::move(source));
  }
  // The channel's own list takes the result: its pages are already mapped when the channel
  // was computed before. Its previous values, if the formula reads them, are in the sources.
  Channel& out = ds.channels[f];
  eval_formula_into(*parsed->root, ctx, out.values);
  if (!master_own) {
    out.time.reset();
  } else if (*master != f) {
    // Shared, not copied: the master's times are the output's.
    out.time = ds.channels[*master].time;
  }
  lent.give_back();
  for (EvalSource& source : ctx.sources) pool.give(std::move(source.values));
}

}  // namespace

Samples FormulaScratch::take() {
  if (free_.empty()) return {};
  Samples v = std::move(free_.back());
  free_.pop_back();
  return v;
}

void FormulaScratch::give(Samples v) {
  if (v.capacity() > 0) free_.push_back(std::move(v));  // lent series come back empty
}

std::vector<std::size_t> formula_channel_indices(const Dataset& ds) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < ds.channels.size(); ++i)
    if (ds.channels[i].formula) out.push_back(i);
  return out;
}

std::vector<std::size_t> recompute_virtual_channels(Dataset& ds) {
  std::vector<FormulaRefusal> refusals;
  return recompute_virtual_channels(ds, refusals);
}

std::vector<std::size_t> recompute_virtual_channels(Dataset& ds,
                                                    std::vector<FormulaRefusal>& refusals,
                                                    std::stop_token stop, FormulaScratch* scratch) {
  const std::vector<std::size_t> formulas = formula_channel_indices(ds);
  if (formulas.empty()) return {};

  std::vector<bool> is_formula(ds.channels.size(), false);
  for (const std::size_t f : formulas) is_formula[f] = true;
  std::vector<std::vector<std::size_t>> deps(formulas.size());
  for (std::size_t k = 0; k < formulas.size(); ++k) {
    const std::size_t f = formulas[k];
    auto parsed = parse_formula(ds, *ds.channels[f].formula);
    if (!parsed.ok()) continue;
    for (const std::size_t r : parsed->referenced) {
      if (r < ds.channels.size() && r != f && is_formula[r] &&
          std::find(deps[k].begin(), deps[k].end(), r) == deps[k].end()) {
        deps[k].push_back(r);
      }
    }
  }

  std::vector<std::size_t> order = evaluation_order(formulas, deps, ds.channels.size());
  FormulaScratch own_scratch;
  FormulaScratch& pool = scratch ? *scratch : own_scratch;
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (stop.stop_requested()) {
      order.resize(k);
      break;
    }
    compute_one(ds, order[k], refusals, pool);
  }
  return order;
}

}  // namespace vexo
