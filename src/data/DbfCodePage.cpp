/*
 * Builds per-code-page tables once and serves byte/UTF-8 conversion and case mapping from them.
 * Get keeps one instance per number under a mutex and never frees it, so returned references stay
 * valid. The constructor asks iconv for the code point of each of the 256 bytes. ToUtf8 reads that
 * table directly, and FromUtf8 searches it for each code point. The case maps send a byte's code
 * point through UpperOf or LowerOf and back to a byte.
 */
#include "DbfCodePage.h"

#include <iconv.h>

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "DbfError.h"

namespace data {

namespace {

// Writes one code point as 1 to 4 UTF-8 bytes; for example, U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Simple case mapping for the Latin letters the OEM and ANSI pages hold.
char32_t UpperOf(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // Latin-1 lowercase letters, except division sign U+00F7, are 32 above their capitals; for
  // example, U+00E9 becomes U+00C9.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  if (c >= 0x430 && c <= 0x44F) return c - 32;  // Cyrillic
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}
char32_t LowerOf(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x178) return 0xFF;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

}  // namespace

// An unlisted mark returns 0.
int TDbfCodePage::FromMark(uint8_t mark) {
  switch (mark) {
    case 0x01:
      return 437;
    case 0x02:
      return 850;
    case 0x03:
      return 1252;
    case 0x64:
      return 852;
    case 0x65:
      return 866;
    case 0x66:
      return 865;
    case 0x67:
      return 861;
    case 0x6A:
      return 737;
    case 0x6B:
      return 857;
    case 0x26:
      return 866;
    case 0x57:
      return 1252;
    case 0xC8:
      return 1250;
    case 0xC9:
      return 1251;
    case 0xCA:
      return 1254;
    case 0xCB:
      return 1253;
    case 0x7D:
      return 1255;
    case 0x7E:
      return 1256;
    case 0x0A:
    case 0x0E:
    case 0x10:
    case 0x12:
    case 0x14:
    case 0x16:
    case 0x1A:
    case 0x1D:
    case 0x25:
    case 0x37:
      return 850;
    default:
      return 0;
  }
}

// ToMark covers fewer code pages than FromMark maps; any other number returns 0.
uint8_t TDbfCodePage::ToMark(int cp) {
  switch (cp) {
    case 437:
      return 0x01;
    case 850:
      return 0x02;
    case 1252:
      return 0x03;
    case 852:
      return 0x64;
    case 866:
      return 0x65;
    case 1250:
      return 0xC8;
    case 1251:
      return 0xC9;
    default:
      return 0;
  }
}

const TDbfCodePage& TDbfCodePage::Get(int cp) {
  static std::mutex mu;
  static std::map<int, std::unique_ptr<TDbfCodePage>> pages;
  std::lock_guard<std::mutex> lock(mu);
  // operator[] inserts an empty slot. If the constructor throws, the slot stays empty and the next
  // call retries.
  auto& slot = pages[cp];
  if (!slot) slot.reset(new TDbfCodePage(cp));
  return *slot;
}

TDbfCodePage::TDbfCodePage(int cp) : number_(cp) {
  std::string name = "CP" + std::to_string(cp);
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw EDbfError("Página de código não suportada: " + std::to_string(cp));
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    char32_t out = 0;
    char* pin = &in;
    char* pout = reinterpret_cast<char*>(&out);
    size_t inleft = 1, outleft = sizeof out;
    // Resets the conversion state so each byte converts on its own.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // On failure, or when the output is not exactly one code point, ASCII bytes keep their value
    // and others become U+FFFD.
    if (iconv(cd, &pin, &inleft, &pout, &outleft) == static_cast<size_t>(-1) || outleft != 0)
      out = b < 0x80 ? static_cast<char32_t>(b) : 0xFFFD;
    uni_[b] = out;
  }
  iconv_close(cd);
  std::unordered_map<char32_t, uint8_t> back;
  // Filled from 255 downward, so when bytes share a code point (such as U+FFFD) the lowest byte
  // wins.
  for (int b = 255; b >= 0; --b) back[uni_[b]] = static_cast<uint8_t>(b);
  for (int b = 0; b < 256; ++b) {
    auto up = back.find(UpperOf(uni_[b]));
    auto lo = back.find(LowerOf(uni_[b]));
    // A character with no case partner in this page keeps its own byte.
    upper_[b] = up != back.end() ? up->second : static_cast<uint8_t>(b);
    lower_[b] = lo != back.end() ? lo->second : static_cast<uint8_t>(b);
  }
}

std::string TDbfCodePage::ToUtf8(std::string_view bytes) const {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c < 0x80)
      out += static_cast<char>(c);
    else
      AppendUtf8(out, uni_[c]);
  }
  return out;
}

std::string TDbfCodePage::FromUtf8(std::string_view s) const {
  std::string out;
  out.reserve(s.size());
  // A bad lead byte, a truncated sequence or a bad continuation byte throws.
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    char32_t cp;
    int n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      n = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      n = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      n = 4;
    } else
      throw EDbfError("Texto UTF-8 inválido");
    if (i + n > s.size()) throw EDbfError("Texto UTF-8 inválido");
    for (int k = 1; k < n; ++k) {
      unsigned char cc = s[i + k];
      if ((cc & 0xC0) != 0x80) throw EDbfError("Texto UTF-8 inválido");
      cp = (cp << 6) | (cc & 0x3F);
    }
    i += n;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    // Linear search over bytes 0x80–0xFF; the first byte with this code point is used.
    int found = -1;
    for (int b = 0x80; b < 256; ++b)
      if (uni_[b] == cp) {
        found = b;
        break;
      }
    if (found < 0) {
      std::string ch;
      AppendUtf8(ch, cp);
      throw EDbfError("O caractere \"" + ch + "\" não existe na página de código " + std::to_string(number_));
    }
    out += static_cast<char>(found);
  }
  return out;
}

}  // namespace data
