/*
 * Parses the device records of a GPMF block and picks the camera's texts, projection, geometry and
 * lenses out of their properties. read_gopro_device_metadata fills info.devices first; the lookups
 * that follow scan that list by key and hold pointers into it, so it must not change while they
 * run. A key that is absent gives the caller's fallback rather than an error. Sizes and rates
 * stored as doubles go through to_u32 before they reach the integer fields.
 */
#include "kelo-gpmf/gopro.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace kelo::gpmf {

namespace {

const GpmfProperty* find_in(const GpmfDevice& d, const FourCC& key) {
  for (const GpmfProperty& p : d.properties) {
    if (p.fourcc == key) return &p;
  }
  return nullptr;
}

// Devices are tried in file order, so the first one holding the key decides even when a later one
// has it too.
const GpmfProperty* find_property(const std::vector<GpmfDevice>& devices, const FourCC& key) {
  for (const GpmfDevice& d : devices) {
    if (const GpmfProperty* p = find_in(d, key)) return p;
  }
  return nullptr;
}

double first_or(const GpmfProperty* p, double fallback) {
  return p != nullptr && !p->values.empty() ? p->values.front() : fallback;
}

double nth_or(const GpmfProperty* p, std::size_t n, double fallback) {
  return p != nullptr && p->values.size() > n ? p->values[n] : fallback;
}

std::uint32_t to_u32(double v) {
  // Written as a negated test so that NaN gives 0 along with zero and negatives; the cast below is
  // undefined for a double outside the integer's range.
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

// Shortest round-trip text of a double, never in exponent form ("2", "0.25", 1e20 in full).
std::string plain_shortest(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

// A list element: at least one fractional digit, exponent form for very large or small values.
std::string list_element(double v) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "inf" : "-inf");
  const double a = std::fabs(v);
  char buf[64];
  // Zero is below 1e-4 but has to stay out of this branch, so that it reads "0.0".
  if (a != 0 && (a >= 1e16 || a < 1e-4)) {
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string s(buf, r.ptr);
    // "1e-05" → "1e-5", "1.5e+20" → "1.5e20"
    const auto e = s.find('e');
    std::string mant = s.substr(0, e);
    std::string exp = s.substr(e + 1);
    bool neg = false;
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
      neg = exp[0] == '-';
      exp.erase(0, 1);
    }
    while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
    return mant + "e" + (neg ? "-" : "") + exp;
  }
  std::string s = plain_shortest(v);
  // 2 arrives here as "2" and leaves as "2.0", while 0.25 already has its point.
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

// A property's own text wins over its numbers. An absent property gives an empty string, one
// without text or values gives "[]".
std::string text_of(const GpmfProperty* p) {
  if (p == nullptr) return {};
  if (p->text) return *p->text;
  return format_property_numbers(p->values);
}

}  // namespace

std::string format_property_numbers(const std::vector<double>& values) {
  // A lone 2 gives "2", but 2 and 0.5 give "[2.0, 0.5]": only list elements are forced to carry a
  // fraction.
  if (values.size() == 1) {
    if (!std::isfinite(values[0])) return list_element(values[0]);
    return plain_shortest(values[0]);
  }
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ", ";
    out += list_element(values[i]);
  }
  return out + "]";
}

std::optional<GoproLens> next_gopro_lens(GoproLensCursor& c) {
  if (c.devices == nullptr) return std::nullopt;
  while (c.pos < c.devices->size()) {
    // The cursor moves on before the device is tested, so the next call resumes after a returned
    // lens and a skipped device is not seen twice.
    const GpmfDevice& d = (*c.devices)[c.pos++];
    if (!d.device_fourcc ||
        (*d.device_fourcc != fourcc("FRNT") && *d.device_fourcc != fourcc("BACK"))) {
      continue;
    }
    GoproLens lens;
    lens.name = d.name;
    if (const GpmfProperty* k = find_in(d, fourcc("KLNS"))) lens.klns = k->values;
    lens.ctrx = first_or(find_in(d, fourcc("CTRX")), 0.0);
    lens.ctry = first_or(find_in(d, fourcc("CTRY")), 0.0);
    lens.mfov = first_or(find_in(d, fourcc("MFOV")), 0.0);
    // The fallback is 1.0, as in GoproLens itself, where the other numbers of a lens fall back to
    // 0.
    lens.sftr = first_or(find_in(d, fourcc("SFTR")), 1.0);
    lens.position = *d.device_fourcc;
    return lens;
  }
  return std::nullopt;
}

std::vector<GoproLens> collect_gopro_lenses(const std::vector<GpmfDevice>& devices) {
  std::vector<GoproLens> out;
  GoproLensCursor c{&devices, 0};
  while (auto lens = next_gopro_lens(c)) out.push_back(std::move(*lens));
  return out;
}

GoproDeviceInfo read_gopro_device_metadata(Bytes gpmf) {
  GoproDeviceInfo info;
  for (std::uint64_t off : find_devc_offsets(gpmf)) {
    // The view runs from the offset to the end of the block; the record's own length ends it, and
    // only that one record is read.
    KlvCursor c{gpmf.subspan(off)};
    if (auto r = next_klv_record(c)) {
      if (auto d = parse_gpmf_device(*r)) info.devices.push_back(std::move(*d));
    }
  }
  const auto& devs = info.devices;
  info.minf = text_of(find_property(devs, fourcc("MINF")));
  info.fmwr = text_of(find_property(devs, fourcc("FMWR")));
  info.casn = text_of(find_property(devs, fourcc("CASN")));
  info.linf = text_of(find_property(devs, fourcc("LINF")));
  info.rfrm = text_of(find_property(devs, fourcc("RFRM")));
  // Only the exact text "Y" counts; an absent property gives an empty text and so false.
  info.is_360 = text_of(find_property(devs, fourcc("A360"))) == "Y";

  if (const GpmfProperty* prjt = find_property(devs, fourcc("PRJT"))) {
    GoproProjection pr;
    const std::string text = prjt->text.value_or("");
    // Text shorter than four characters leaves the remaining places as the spaces they start with:
    // "ERP" becomes "ERP " and matches the equirectangular case below. Anything past four is
    // ignored.
    for (std::size_t i = 0; i < 4 && i < text.size(); ++i)
      pr.code[i] = static_cast<std::uint8_t>(text[i]);
    const auto c = pr.code;
    const auto is = [&](const char* s) {
      return c[0] == s[0] && c[1] == s[1] && c[2] == s[2] && c[3] == s[3];
    };
    if (c[0] == 'F' && (is("FISH") || is("FSFB"))) {
      pr.kind = ProjectionKind::Fisheye;
    } else if (c[0] == 'E' && c[1] == 'A' && c[2] == 'C' && (c[3] == ' ' || c[3] == '0')) {
      pr.kind = ProjectionKind::Eac;
    } else if (c[0] == 'E' && c[1] == 'A' && c[2] == 'C' && c[3] == 'O') {
      pr.kind = ProjectionKind::Eaco;
    } else if (c[0] == 'E' && (is("EQUI") || is("ERP "))) {
      pr.kind = ProjectionKind::Equirect;
    }
    const GpmfProperty* pmod = find_property(devs, fourcc("PMOD"));
    // Missing elements become 0 one by one, so a PMOD of two values fills the first two places
    // only.
    for (std::size_t i = 0; i < 4; ++i) pr.pmod[i] = to_u32(nth_or(pmod, i, 0));
    const GpmfProperty* vres = find_property(devs, fourcc("VRES"));
    pr.vres_width = to_u32(nth_or(vres, 0, 0));
    pr.vres_height = to_u32(nth_or(vres, 1, 0));
    const GpmfProperty* vfps = find_property(devs, fourcc("VFPS"));
    pr.vfps_num = to_u32(nth_or(vfps, 0, 0));
    // The denominator falls back to 1 when VFPS has no second value; a stored 0 comes through as
    // 0.
    pr.vfps_den = to_u32(nth_or(vfps, 1, 1));
    pr.soff = to_u32(first_or(find_property(devs, fourcc("SOFF")), 0));
    pr.srot = first_or(find_property(devs, fourcc("SROT")), 0.0);
    info.projection = pr;
  }

  for (const GpmfDevice& d : devs) {
    // Geometry is read from within the GEOC device alone, not across all devices as the projection
    // is, and the break below keeps the first such device.
    if (!d.device_fourcc || *d.device_fourcc != fourcc("GEOC")) continue;
    const auto num = [&](const char(&k)[5], double fallback) {
      return first_or(find_in(d, fourcc(k)), fallback);
    };
    GoproGeometry g;
    g.shift_x = num("SHFX", 0), g.shift_y = num("SHFY", 0), g.shift_z = num("SHFZ", 0);
    g.angle_x = num("ANGX", 0), g.angle_y = num("ANGY", 0), g.angle_z = num("ANGZ", 0);
    g.calib_width = to_u32(num("CALW", 0)), g.calib_height = to_u32(num("CALH", 0));
    g.capture_width = to_u32(num("CAPW", 0)), g.capture_height = to_u32(num("CAPH", 0));
    g.scale_h = num("SCLH", 1.0), g.scale_v = num("SCLV", 1.0);
    info.geometry = g;
    break;
  }
  info.lenses = collect_gopro_lenses(devs);
  return info;
}

}  // namespace kelo::gpmf
