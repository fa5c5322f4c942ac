/*
 * Implements the engine's field-encoding helpers: trimming of space and NUL padding, parsing
 * number text and YYYYMMDD dates, decoding 8-byte little-endian integers and doubles, fixed-width
 * number formatting, and Julian day conversion in both directions. ParseDate and XStr build on
 * JulianDay and FormatFixed.
 */
#include "DbfValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "DbfTable.h"

namespace data {

std::string_view TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return s.substr(0, n);
}
std::string_view TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\0')) ++i;
  return s.substr(i);
}
bool IsBlank(std::string_view s) {
  return TrimRight(s).empty();
}

double ParseNumber(std::string_view s) {
  s = TrimLeft(TrimRight(s));
  if (s.empty()) return 0;
  // from_chars rejects a leading plus, so it is dropped here; text it cannot parse then reads as
  // 0, the same as a blank field.
  if (s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc()) return 0;
  return v;
}

int32_t ParseDate(std::string_view s) {
  if (s.size() < 8) return 0;
  int y = 0, m = 0, d = 0;
  for (int i = 0; i < 8; ++i)
    if (s[i] < '0' || s[i] > '9') return 0;
  y = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
  m = (s[4] - '0') * 10 + (s[5] - '0');
  d = (s[6] - '0') * 10 + (s[7] - '0');
  // Only the coarse month and day ranges are checked before conversion.
  if (m < 1 || m > 12 || d < 1 || d > 31) return 0;
  return JulianDay(y, m, d);
}

int64_t ReadI64(const char* p) {
  uint64_t v = 0;
  // Reads from p[7] down to p[0], so p[0] is the least significant byte.
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[i]);
  return static_cast<int64_t>(v);
}
double ReadF64(const char* p) {
  uint64_t v = static_cast<uint64_t>(ReadI64(p));
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

bool FormatFixed(double v, int width, int dec, std::string& out) {
  char buf[400];
  double scale = std::pow(10.0, dec);
  double r = std::round(v * scale) / scale;
  // Negative zero compares equal to 0, so this drops its sign: -0.001 with dec 2 prints "0.00".
  if (r == 0) r = 0;  // no "-0"
  // to_chars: "." whatever the user's locale says.
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, dec);
  if (res.ec != std::errc()) return false;
  size_t n = static_cast<size_t>(res.ptr - buf);
  // Text wider than the field is refused; XStr then fills the width with asterisks.
  if (n > static_cast<size_t>(width)) return false;
  out.assign(static_cast<size_t>(width) - n, ' ');
  out.append(buf, n);
  return true;
}

std::string XStr(double v, int width, int dec) {
  if (width <= 0) width = 10;
  if (dec < 0) dec = 0;
  std::string out;
  if (!FormatFixed(v, width, dec, out)) return std::string(static_cast<size_t>(width), '*');
  return out;
}

int32_t JulianDay(int y, int m, int d) {
  int a = (14 - m) / 12;
  int yy = y + 4800 - a;
  int mm = m + 12 * a - 3;
  // Example: 2000-01-01 gives a=1, yy=6799, mm=10, and a result of 2451545.
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void CivilFromJulian(int32_t jdn, int& y, int& m, int& d) {
  // Reverses JulianDay. mm counts months from March, and mm/10 is 1 only for January and February,
  // which moves them into the next year.
  int a = jdn + 32044;
  int b = (4 * a + 3) / 146097;
  int c = a - 146097 * b / 4;
  int dd = (4 * c + 3) / 1461;
  int e = c - 1461 * dd / 4;
  int mm = (5 * e + 2) / 153;
  d = e - (153 * mm + 2) / 5 + 1;
  m = mm + 3 - 12 * (mm / 10);
  y = 100 * b + dd - 4800 + mm / 10;
}

}  // namespace data
