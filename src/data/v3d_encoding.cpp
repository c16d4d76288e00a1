#include "data/v3d_encoding.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <cstring>
#include <iterator>
#include <limits>

namespace vexo {

// The file is little-endian and so are the machines we run on; copying bytes straight into
// the arrays is what keeps reading at the speed of inflating.
static_assert(std::endian::native == std::endian::little,
              "V3D byte coding assumes a little-endian host");

namespace {

// [SECTION] Time segments

// Two consecutive differences count as one step when they agree to this tolerance.
bool same_step(double d, double step) {
  return std::abs(d - step) <= std::abs(step) * 1e-9 + 1e-12;
}

// More than one segment per five times is not worth it: the times are stored instead.
bool too_many_segments(std::uint64_t segments, std::uint64_t times) {
  return 20 * segments > 4 * times;
}

// [SECTION] Value encodings

// Nearest 4-byte float; values beyond its range become infinities rather than going through
// a conversion the language leaves undefined.
float to_float(double v) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (v > kMax) return std::numeric_limits<float>::infinity();
  if (v < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

bool survives_f32(double v) {
  return std::isnan(v) || static_cast<double>(to_float(v)) == v;
}

ValEnc float_choice(std::span<const double> values) {
  return std::all_of(values.begin(), values.end(), survives_f32) ? ValEnc{EncF32{}}
                                                                 : ValEnc{EncF64{}};
}

// The smallest positive gap between neighbours of an evenly thinned, sorted sample; 0 when
// there is none.
double grid_estimate(std::span<const double> values) {
  const std::size_t k = std::max<std::size_t>(1, values.size() / 4096);
  std::vector<double> sample;
  sample.reserve(values.size() / k + 1);
  for (std::size_t i = 0; i < values.size(); i += k) sample.push_back(values[i]);
  std::sort(sample.begin(), sample.end());
  double q = 0.0;
  for (std::size_t i = 1; i < sample.size(); ++i) {
    const double d = sample[i] - sample[i - 1];
    if (d > 0.0 && (q == 0.0 || d < q)) q = d;
  }
  return q;
}

// A grid code may move a value by at most a rounding error of its own size, and never by a
// noticeable part of a step: values of large magnitude on a fine grid (a Unix time at 10 Hz
// near 1.7e9) would otherwise be snapped to the coarser grid seen in the sample.
bool on_grid(double v, double code, double q, double lo) {
  const double tolerance = std::min(std::abs(v) * 1e-9 + 1e-30, q * 1e-6);
  return std::abs(q * code + lo - v) <= tolerance;
}

template <class U>
void put_codes(std::span<const double> values, double scale, double offset, std::uint8_t* out) {
  constexpr double kMaxCode = static_cast<double>(std::numeric_limits<U>::max());
  for (std::size_t i = 0; i < values.size(); ++i) {
    double c = 0.0;
    if (scale > 0.0) {
      c = std::round((values[i] - offset) / scale);
      if (!(c >= 0.0)) c = 0.0;  // negative codes and NaN
      if (c > kMaxCode) c = kMaxCode;
    }
    const U code = static_cast<U>(c);
    std::memcpy(out + i * sizeof(U), &code, sizeof(U));
  }
}

template <class U>
void get_codes(const std::uint8_t* in, double scale, double offset, std::span<double> out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    U code;
    std::memcpy(&code, in + i * sizeof(U), sizeof(U));
    const double product = static_cast<double>(code) * scale;
    out[i] = product + offset;
  }
}

// Reads value i of the coded bytes on dereference, so that a vector can be built from a pair
// of them in a single pass.
template <class Decode>
class DecodingIterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = double;
  using difference_type = std::ptrdiff_t;
  using pointer = const double*;
  using reference = double;

  DecodingIterator(const std::uint8_t* bytes, difference_type i, Decode decode)
      : bytes_(bytes), i_(i), decode_(decode) {}
  double operator*() const { return decode_(bytes_, i_); }
  double operator[](difference_type k) const { return decode_(bytes_, i_ + k); }
  DecodingIterator& operator++() {
    ++i_;
    return *this;
  }
  DecodingIterator operator++(int) {
    auto t = *this;
    ++i_;
    return t;
  }
  DecodingIterator& operator--() {
    --i_;
    return *this;
  }
  DecodingIterator operator--(int) {
    auto t = *this;
    --i_;
    return t;
  }
  DecodingIterator& operator+=(difference_type k) {
    i_ += k;
    return *this;
  }
  DecodingIterator& operator-=(difference_type k) {
    i_ -= k;
    return *this;
  }
  DecodingIterator operator+(difference_type k) const { return {bytes_, i_ + k, decode_}; }
  DecodingIterator operator-(difference_type k) const { return {bytes_, i_ - k, decode_}; }
  difference_type operator-(const DecodingIterator& o) const { return i_ - o.i_; }
  bool operator==(const DecodingIterator& o) const { return i_ == o.i_; }
  auto operator<=>(const DecodingIterator& o) const { return i_ <=> o.i_; }

 private:
  const std::uint8_t* bytes_;
  difference_type i_;
  Decode decode_;
};

template <class Decode>
std::vector<double> build(const std::uint8_t* bytes, std::size_t n, Decode decode) {
  const auto count = static_cast<std::ptrdiff_t>(n);
  return std::vector<double>(DecodingIterator<Decode>(bytes, 0, decode),
                             DecodingIterator<Decode>(bytes, count, decode));
}

}  // namespace

std::vector<double> decoded_values(std::span<const std::uint8_t> bytes, const ValEnc& enc,
                                   std::size_t n) {
  const std::uint8_t* p = bytes.data();
  return std::visit(
      [&](const auto& e) -> std::vector<double> {
        using E = std::decay_t<decltype(e)>;
        if constexpr (requires { typename E::code_type; }) {
          using U = typename E::code_type;
          const double scale = e.scale;
          const double offset = e.offset;
          return build(p, n, [scale, offset](const std::uint8_t* b, std::ptrdiff_t i) {
            U code;
            std::memcpy(&code, b + i * sizeof(U), sizeof(U));
            const double product = static_cast<double>(code) * scale;
            return product + offset;
          });
        } else if constexpr (std::is_same_v<E, EncF32>) {
          return build(p, n, [](const std::uint8_t* b, std::ptrdiff_t i) {
            float f;
            std::memcpy(&f, b + i * 4, 4);
            return static_cast<double>(f);
          });
        } else {
          return build(p, n, [](const std::uint8_t* b, std::ptrdiff_t i) {
            double d;
            std::memcpy(&d, b + i * 8, 8);
            return d;
          });
        }
      },
      enc);
}

TimeAxis split_time_segments(std::span<const double> times) {
  const std::size_t n = times.size();
  if (n == 0) return TimeSegments{};
  if (!std::all_of(times.begin(), times.end(), [](double t) { return std::isfinite(t); })) {
    return TimeArray{};
  }
  std::vector<TimeSegment> segments;
  TimeSegment current{times[0], 0.0, 1};
  for (std::size_t i = 1; i < n; ++i) {
    const double d = times[i] - times[i - 1];
    if (!std::isfinite(d)) return TimeArray{};  // a difference beyond the double range
    const bool fits = current.count == 1 || same_step(d, current.step);
    if (fits && current.count < std::numeric_limits<std::uint32_t>::max()) {
      if (current.count == 1) current.step = d;
      ++current.count;
      continue;
    }
    segments.push_back(current);
    if (too_many_segments(segments.size(), n)) return TimeArray{};
    current = TimeSegment{times[i], 0.0, 1};
  }
  segments.push_back(current);
  if (too_many_segments(segments.size(), n)) return TimeArray{};
  return TimeSegments{std::move(segments)};
}

ValEnc choose_value_encoding(std::span<const double> values) {
  if (!std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) {
    return float_choice(values);
  }
  if (values.empty()) return EncF32{};
  const auto [lo_it, hi_it] = std::minmax_element(values.begin(), values.end());
  const double lo = *lo_it;
  const double hi = *hi_it;
  if (lo == hi) return EncU8{1.0, lo};

  const double q = grid_estimate(values);
  if (q == 0.0) return float_choice(values);
  const double span_in_steps = (hi - lo) / q;
  if (!std::isfinite(span_in_steps) || span_in_steps > 4'000'000'000.0) return float_choice(values);

  double cmax = 0.0;
  for (const double v : values) {
    const double c = std::round((v - lo) / q);
    if (c < -0.5 || !on_grid(v, c, q, lo)) return float_choice(values);
    cmax = std::max(cmax, c);
  }
  if (cmax <= 255.0) return EncU8{q, lo};
  if (cmax <= 65'535.0) return EncU16{q, lo};
  if (cmax <= 4'294'967'295.0) return EncU32{q, lo};
  return float_choice(values);
}

void encode_values(std::span<const double> values, const ValEnc& enc,
                   std::vector<std::uint8_t>& out) {
  const std::size_t base = out.size();
  out.resize(base + values.size() * value_width(enc));
  std::uint8_t* p = out.data() + base;
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (requires { typename E::code_type; }) {
          put_codes<typename E::code_type>(values, e.scale, e.offset, p);
        } else if constexpr (std::is_same_v<E, EncF32>) {
          for (std::size_t i = 0; i < values.size(); ++i) {
            const float f = to_float(values[i]);
            std::memcpy(p + i * 4, &f, 4);
          }
        } else if (!values.empty()) {
          std::memcpy(p, values.data(), values.size() * 8);
        }
      },
      enc);
}

void decode_values(std::span<const std::uint8_t> bytes, const ValEnc& enc, std::span<double> out) {
  const std::uint8_t* p = bytes.data();
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (requires { typename E::code_type; }) {
          get_codes<typename E::code_type>(p, e.scale, e.offset, out);
        } else if constexpr (std::is_same_v<E, EncF32>) {
          for (std::size_t i = 0; i < out.size(); ++i) {
            float f;
            std::memcpy(&f, p + i * 4, 4);
            out[i] = static_cast<double>(f);
          }
        } else if (!out.empty()) {
          std::memcpy(out.data(), p, out.size() * 8);
        }
      },
      enc);
}

void decode_values_in_place(std::span<double> values, const ValEnc& enc) {
  const std::size_t n = values.size();
  auto* storage = reinterpret_cast<std::uint8_t*>(values.data());
  const auto decode = [&](std::size_t width, auto read) {
    const std::uint8_t* codes = storage + n * (8 - width);
    for (std::size_t i = 0; i < n; ++i) {
      // Read before the write: value i covers bytes [8i, 8i + 8), which ends at or before the
      // next code (n(8 − w) + (i + 1)w ≥ 8(i + 1) for i < n).
      const double v = read(codes + i * width);
      std::memcpy(storage + i * 8, &v, 8);
    }
  };
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (requires { typename E::code_type; }) {
          using U = typename E::code_type;
          const double scale = e.scale;
          const double offset = e.offset;
          decode(sizeof(U), [scale, offset](const std::uint8_t* b) {
            U code;
            std::memcpy(&code, b, sizeof(U));
            const double product = static_cast<double>(code) * scale;
            return product + offset;
          });
        } else if constexpr (std::is_same_v<E, EncF32>) {
          decode(4, [](const std::uint8_t* b) {
            float f;
            std::memcpy(&f, b, 4);
            return static_cast<double>(f);
          });
        }
        // F64: the bytes already are the values.
      },
      enc);
}

void decode_f64_array(std::span<const std::uint8_t> bytes, std::vector<double>& out) {
  const std::size_t count = bytes.size() / 8;
  const std::size_t base = out.size();
  out.resize(base + count);
  if (count != 0) std::memcpy(out.data() + base, bytes.data(), count * 8);
}

}  // namespace vexo
