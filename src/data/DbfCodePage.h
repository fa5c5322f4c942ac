// Single-byte code pages of the company tables: the table's bytes <-> UTF-8, and the
// upper/lower case maps the index expressions use. Built once per code page from iconv.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace data {

class TDbfCodePage {
 public:
  // cp is a Windows/DOS code page number (850, 437, 1252, 866, ...).
  static const TDbfCodePage& Get(int cp);
  // Code page of a DBF language-driver byte (header byte 29); 0 when unknown or not recorded.
  static int FromMark(uint8_t mark);
  // Language-driver byte written for a code page (0 when it has none).
  static uint8_t ToMark(int cp);

  int Number() const { return number_; }
  std::string ToUtf8(std::string_view bytes) const;
  // Throws EDbfError when a character has no byte in this code page.
  std::string FromUtf8(std::string_view utf8) const;
  uint8_t Upper(uint8_t b) const { return upper_[b]; }
  uint8_t Lower(uint8_t b) const { return lower_[b]; }

 private:
  explicit TDbfCodePage(int cp);
  int number_;
  std::array<char32_t, 256> uni_{};
  std::array<uint8_t, 256> upper_{}, lower_{};
};

}  // namespace data
