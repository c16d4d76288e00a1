// Number texts of the stored documents: the shortest round-trip digits from std::to_chars,
// laid out in the fixed or exponent notation that our files have always used.

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include "json/json_writer.h"

namespace vexo::json {
namespace {

// Lays out the digits of a finite value. Fixed notation covers decimal exponents
// min_fixed…max_fixed; it always has a digit on each side of the point.
template <class F>
void append_float(std::string& out, F value, int min_fixed, int max_fixed) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // Whole values below 2^24 (float) or 2^53 (double) are exact, and no shorter digits read
  // back to them: their integer digits are the shortest form. Most stored numbers are such
  // (counts, flags' sizes, 0.0, 1.0), and the layout is written every frame.
  constexpr F kExactWhole = sizeof(F) == 4 ? F(16777216.0) : F(9007199254740992.0);
  if (value == std::trunc(value) && std::fabs(value) < kExactWhole) {
    if (value == 0 && std::signbit(value)) {
      out += "-0.0";
      return;
    }
    char whole[24];
    const auto w = std::to_chars(whole, whole + sizeof whole, static_cast<long long>(value));
    out.append(whole, w.ptr);
    out += ".0";
    return;
  }
  // Scientific shortest form: [-]d[.ddd]e±XX.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const char* p = buf;
  const char* const end = res.ptr;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  char digits[32];
  int n = 0;
  while (p < end && *p != 'e') {
    if (*p != '.') digits[n++] = *p;
    ++p;
  }
  int exponent = 0;
  if (p < end) {  // the 'e'
    ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    std::from_chars(p, end, exponent);
    if (negative) exponent = -exponent;
  }
  if (exponent >= min_fixed && exponent <= max_fixed) {
    if (exponent >= 0) {
      const int int_digits = exponent + 1;
      for (int i = 0; i < int_digits; ++i) out += i < n ? digits[i] : '0';
      out += '.';
      if (n > int_digits) {
        out.append(digits + int_digits, digits + n);
      } else {
        out += '0';
      }
    } else {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out.append(digits, digits + n);
    }
    return;
  }
  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits + 1, digits + n);
  }
  out += 'e';
  out += exponent < 0 ? '-' : '+';
  char exp_buf[8];
  const auto e = std::to_chars(exp_buf, exp_buf + sizeof exp_buf, std::abs(exponent));
  out.append(exp_buf, e.ptr);
}

}  // namespace

void append_f64(std::string& out, double value) {
  append_float(out, value, -5, 15);
}
void append_f32(std::string& out, float value) {
  append_float(out, value, -6, 12);
}

std::string format_f64(double value) {
  std::string s;
  append_f64(s, value);
  return s;
}

std::string format_f32(float value) {
  std::string s;
  append_f32(s, value);
  return s;
}

}  // namespace vexo::json
