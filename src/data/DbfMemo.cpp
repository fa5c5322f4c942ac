/*
 * Reads memo text by block number from a .fpt or .dbt file. Open takes the block size from the
 * header according to the kind, and Read turns a block number into a byte offset and decodes that
 * block's layout.
 */
#include "DbfMemo.h"

#include "DbfError.h"
#include "DbfValue.h"

namespace data {

void TDbfMemo::Open(const std::string& path, char kind) {
  file_.Open(path, false);
  kind_ = kind;
  uint8_t hdr[32] = {};
  file_.ReadAt(0, hdr, sizeof hdr);
  if (kind == 'F') {
    // FoxPro keeps the block size big-endian at bytes 6–7 and dBase IV keeps it little-endian at
    // 20; a zero falls back to 512.
    blockSize_ = (hdr[6] << 8) | hdr[7];
  } else if (kind == '4') {
    blockSize_ = GetLE16(hdr + 20);
  } else {
    blockSize_ = 512;
  }
  if (blockSize_ == 0) blockSize_ = 512;
}

std::string TDbfMemo::Read(uint32_t block) const {
  if (block == 0 || !file_.IsOpen()) return "";
  uint64_t off = static_cast<uint64_t>(block) * blockSize_;
  uint64_t size = file_.Size();
  if (off >= size) throw EDbfError("Memo fora do arquivo: bloco " + std::to_string(block));
  if (kind_ == 'F') {
    uint8_t h[8];
    file_.ReadExact(off, h, 8);
    uint32_t len = GetBE32(h + 4);
    if (off + 8 + len > size) throw EDbfError("Memo truncado: bloco " + std::to_string(block));
    std::string s(len, '\0');
    file_.ReadExact(off + 8, s.data(), len);
    return s;
  }
  if (kind_ == '4') {
    uint8_t h[8];
    file_.ReadExact(off, h, 8);
    // A block without this marker falls through to the dBase III scan below.
    if (h[0] == 0xFF && h[1] == 0xFF && h[2] == 0x08 && h[3] == 0x00) {
      uint32_t len = GetLE32(h + 4);
      // The stored length counts the 8-byte header: a stored 108 gives 100 bytes of text.
      len = len >= 8 ? len - 8 : 0;
      if (off + 8 + len > size) throw EDbfError("Memo truncado: bloco " + std::to_string(block));
      std::string s(len, '\0');
      file_.ReadExact(off + 8, s.data(), len);
      return s;
    }
  }
  // dBase III: text up to the first 0x1A.
  std::string s;
  char buf[512];
  for (;;) {
    size_t n = file_.ReadAt(off, buf, sizeof buf);
    if (n == 0) break;
    for (size_t i = 0; i < n; ++i) {
      if (buf[i] == 0x1A) return s;
      s += buf[i];
    }
    off += n;
  }
  return s;
}

}  // namespace data
