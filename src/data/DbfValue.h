// Field encodings of the DBF record (internal to the engine): raw bytes <-> typed values.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace data {

inline uint32_t GetLE32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
inline uint16_t GetLE16(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline uint32_t GetBE32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return (static_cast<uint32_t>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
}
inline void PutLE32(void* p, uint32_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = v & 0xFF;
  b[1] = (v >> 8) & 0xFF;
  b[2] = (v >> 16) & 0xFF;
  b[3] = (v >> 24) & 0xFF;
}
inline void PutLE16(void* p, uint16_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = v & 0xFF;
  b[1] = (v >> 8) & 0xFF;
}
inline void PutBE32(void* p, uint32_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = (v >> 24) & 0xFF;
  b[1] = (v >> 16) & 0xFF;
  b[2] = (v >> 8) & 0xFF;
  b[3] = v & 0xFF;
}

std::string_view TrimRight(std::string_view s);  // spaces and NULs
std::string_view TrimLeft(std::string_view s);
bool IsBlank(std::string_view s);
// N/F text to a number; blank (or unparsable) is 0.
double ParseNumber(std::string_view s);
// "YYYYMMDD" to a Julian day number; 0 when empty or invalid.
int32_t ParseDate(std::string_view s);
int64_t ReadI64(const char* p);
double ReadF64(const char* p);
// Formats v with exactly dec decimals, right-aligned in width; false when it does not fit.
bool FormatFixed(double v, int width, int dec, std::string& out);
// STR() of xBase: overflow gives asterisks.
std::string XStr(double v, int width, int dec);

}  // namespace data
