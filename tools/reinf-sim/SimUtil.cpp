/*
 * Text helpers used to build answers: XML escaping and element wrapping, money parsed and written
 * as integer cents, Brasília times in the service's formats, and small string, hash and random
 * helpers. Money passes between ParseMoney and FormatMoney as int64 cents, so no floating point
 * enters a total. Every time formatter goes through Brt, which moves the clock back a fixed three
 * hours and reads the result as UTC.
 */
#include "SimUtil.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <cstdio>
#include <ctime>

namespace sim {

// All five XML special characters are escaped, so the result fits text content and attribute
// values in either quote style; every other byte, UTF-8 included, is copied as is.
std::string Esc(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&':
        r += "&amp;";
        break;
      case '<':
        r += "&lt;";
        break;
      case '>':
        r += "&gt;";
        break;
      case '"':
        r += "&quot;";
        break;
      case '\'':
        r += "&apos;";
        break;
      default:
        r += c;
    }
  }
  return r;
}

// Only the value is escaped; name goes out raw, so it must already be a valid element name.
std::string Tag(std::string_view name, std::string_view value) {
  std::string r;
  r.reserve(name.size() * 2 + value.size() + 5);
  r += '<';
  r += name;
  r += '>';
  r += Esc(value);
  r += "</";
  r += name;
  r += '>';
  return r;
}

// Example: "1.234,56" has its last separator at the comma; the whole part skips the dot and reads
// 1234, the cents read 56, giving 123456. "12,5" gives 1250 and "12," gives 1200. A sign, a
// letter, or three digits after the last separator (as in "1.234") gives nullopt.
std::optional<std::int64_t> ParseMoney(std::string_view s) {
  std::string t = Trim(s);
  if (t.empty()) return std::nullopt;
  // The last separator is the decimal point; earlier ones are thousands marks.
  auto last = t.find_last_of(".,");
  std::size_t wholeEnd = last == std::string::npos ? t.size() : last;
  std::int64_t whole = 0;
  int digits = 0;
  for (std::size_t i = 0; i < wholeEnd; ++i) {
    char c = t[i];
    if (c == '.' || c == ',') continue;
    // At most 16 whole digits, so whole * 100 + cents stays within int64 (10^16 * 100 is 10^18).
    if (!std::isdigit(static_cast<unsigned char>(c)) || ++digits > 16) return std::nullopt;
    whole = whole * 10 + (c - '0');
  }
  std::int64_t cents = 0;
  if (last != std::string::npos) {
    std::size_t n = t.size() - last - 1;
    if (n > 2) return std::nullopt;
    for (std::size_t i = last + 1; i < t.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
      cents = cents * 10 + (t[i] - '0');
    }
    // A single fractional digit means tenths: "0,5" is 50 cents, not 5.
    if (n == 1) cents *= 10;
  }
  return whole * 100 + cents;
}

std::string FormatMoney(std::int64_t cents) {
  // Negative input is written as zero, so the text never carries a sign. Example: 5 gives "0,05",
  // 123456 gives "1234,56".
  if (cents < 0) cents = 0;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%lld,%02lld", static_cast<long long>(cents / 100),
                static_cast<long long>(cents % 100));
  return buf;
}

namespace {
// Brasília has kept UTC-3 all year since 2019.
std::tm Brt(Clock::time_point t, long* fraction100ns = nullptr) {
  // fraction100ns gets the sub-second remainder in 100 ns units (0 to 9999999), which DhProcess
  // prints as seven digits.
  auto since = t.time_since_epoch();
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
  if (fraction100ns)
    *fraction100ns =
        static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs).count() / 100);
  // A fixed three-hour shift with no daylight-saving rule; gmtime_r on the shifted seconds then
  // yields the Brasília wall clock.
  std::time_t tt = static_cast<std::time_t>(secs.count()) - 3 * 3600;
  std::tm tm{};
  gmtime_r(&tt, &tm);
  return tm;
}
}  // namespace

std::string DhProcess(Clock::time_point t) {
  long frac = 0;
  std::tm tm = Brt(t, &frac);
  char buf[64];
  // The offset is the literal -03:00, matching the fixed shift in Brt.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07ld-03:00", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, frac);
  return buf;
}

std::string CompactTime(Clock::time_point t) {
  std::tm tm = Brt(t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string YyMm(Clock::time_point t) {
  std::tm tm = Brt(t);
  char buf[64];
  // tm_year counts from 1900, so 2026 is 126 and % 100 gives "26".
  std::snprintf(buf, sizeof buf, "%02d%02d", tm.tm_year % 100, tm.tm_mon + 1);
  return buf;
}

std::string YyyyMmDd(Clock::time_point t) {
  std::tm tm = Brt(t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

std::string ToLower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool IEquals(std::string_view a, std::string_view b) {
  return ToLower(a) == ToLower(b);
}

std::string Trim(std::string_view s) {
  // Every byte up to 32 (space, tab, newlines and other control bytes) is trimmed from both ends;
  // bytes above 127 are kept.
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return std::string(s.substr(b, e - b));
}

// Keeps only ASCII digits: "12.345/67" gives "1234567"; input with no digit gives "".
std::string Digits(std::string_view s) {
  std::string r;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c))) r += c;
  return r;
}

std::string Sha256Base64(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  // SHA-256 yields 32 bytes; EVP_EncodeBlock writes them as 44 padded base64 characters with no
  // newline, well inside out, and len excludes the NUL it appends.
  EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
  unsigned char out[128];
  int len = EVP_EncodeBlock(out, md, static_cast<int>(n));
  return std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(len));
}

// The count is capped at 64 bytes (128 characters) to fit b; each byte becomes two upper-case hex
// digits, high nibble first.
std::string RandomHex(int bytes) {
  unsigned char b[64];
  if (bytes > 64) bytes = 64;
  RAND_bytes(b, bytes);
  static const char* hex = "0123456789ABCDEF";
  std::string r;
  for (int i = 0; i < bytes; ++i) {
    r += hex[b[i] >> 4];
    r += hex[b[i] & 15];
  }
  return r;
}

}  // namespace sim
