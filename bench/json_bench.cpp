// The automatic layout save writes the whole layout in compact form every frame, and
// opening a session reads the layout and the V3D header: these measure the writer and the
// reader on documents of those sizes (tens of kilobytes, thousands of numbers).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "data/alias_config_json.h"
#include "data/lap_config_json.h"
#include "json/json_record.h"

namespace {

// Times the JSON writer and reader on one synthetic document, plus number formatting on its own.
// make_doc builds the same content on every call, write_doc turns it into text, and read_doc
// parses that text back. The write benchmarks build the document before their loops and serialise
// it afresh in each iteration, while the read benchmark serialises once up front and then only
// parses.
struct Doc {
  vexo::LapConfig laps;
  std::vector<vexo::AliasConfig> aliases;
};

Doc make_doc() {
  Doc d;
  for (int i = 0; i < 2000; ++i) d.laps.manual.push_back(61.25 + i * 93.417);
  d.laps.trigger = vexo::TriggerConfig{"beacon", 0.5, vexo::TriggerEdge::Rising};
  d.laps.gate = vexo::GateConfig{{45.6184, 9.2812}, {45.6187, 9.2815}};
  for (int i = 0; i < 300; ++i) {
    vexo::AliasConfig a;
    a.target = "alias_" + std::to_string(i);
    for (int k = 0; k < 3; ++k) {
      // i * 3 + k gives each candidate its own channel number, from 0 up to 299 * 3 + 2 = 899. The
      // fractions 1/3, 1/4 and 1/5 repeat for every alias.
      a.candidates.push_back(
          {"source:channel_" + std::to_string(i * 3 + k), 1.0 / (k + 3), -0.1 * k});
    }
    d.aliases.push_back(std::move(a));
  }
  return d;
}

// The keys written here must match the names in read_doc, which requires both; renaming one side
// alone makes the read benchmark report an error.
void write_doc(vexo::json::Writer& w, const Doc& d) {
  w.begin_object();
  w.key("laps");
  vexo::write_lap_config(w, d.laps);
  w.key("aliases");
  vexo::json::write_list(w, d.aliases, vexo::write_alias_config);
  w.end_object();
}

vexo::Result<Doc> read_doc(vexo::json::Reader& r) {
  Doc d;
  const vexo::json::Member members[] = {
      vexo::json::required<vexo::read_lap_config>("laps", d.laps),
      vexo::json::required<vexo::json::read_list<vexo::read_alias_config>>("aliases", d.aliases),
  };
  return vexo::json::value_or_error(vexo::json::read_record(r, "struct Doc", members),
                                    std::move(d));
}

void BM_WriteCompact(benchmark::State& state) {
  const Doc d = make_doc();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = vexo::json::write_document(d, vexo::json::Form::Compact, write_doc);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  // bytes holds the size of one document, the same in each iteration because d is const, so
  // multiplying by the iteration count gives the total.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["doc_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteCompact);

void BM_WritePretty(benchmark::State& state) {
  const Doc d = make_doc();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = vexo::json::write_document(d, vexo::json::Form::Pretty, write_doc);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_WritePretty);

void BM_ReadCompact(benchmark::State& state) {
  const std::string text =
      vexo::json::write_document(make_doc(), vexo::json::Form::Compact, write_doc);
  for (auto _ : state) {
    auto d = vexo::json::read_document(text, read_doc);
    if (!d.ok()) state.SkipWithError(d.error().c_str());
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ReadCompact);

void BM_FormatF64(benchmark::State& state) {
  std::vector<double> values;
  // Runs from -370000 at i = 0 to about -343.6 at i = 1023 (17.7 - 361.3), so every value is
  // negative and most have a long fraction.
  for (int i = 0; i < 1024; ++i) values.push_back(i * 0.0173 - 3.7e5 / (i + 1));
  std::string out;
  for (auto _ : state) {
    // Emptied each pass so the text doesn't grow with the iteration count.
    out.clear();
    for (const double v : values) vexo::json::append_f64(out, v);
    benchmark::DoNotOptimize(out.data());
  }
  // Counts numbers rather than bytes, 1024 per iteration.
  state.SetItemsProcessed(static_cast<std::int64_t>(values.size()) * state.iterations());
}
BENCHMARK(BM_FormatF64);

}  // namespace

BENCHMARK_MAIN();
