// Memo files of the company tables: .fpt (FoxPro, big-endian blocks with a type and a length)
// and .dbt (dBase III: text up to 0x1A; dBase IV: blocks with a length prefix). Read only.
#pragma once

#include <cstdint>
#include <string>

#include "DbfFile.h"

namespace data {

class TDbfMemo {
 public:
  // kind: 'F' for .fpt, '3' for dBase III .dbt, '4' for dBase IV .dbt
  void Open(const std::string& path, char kind);
  bool IsOpen() const { return file_.IsOpen(); }
  // Raw bytes of block `block` (table code page); "" for block 0.
  std::string Read(uint32_t block) const;

 private:
  TDbfFile file_;
  char kind_ = 'F';
  uint32_t blockSize_ = 512;
};

}  // namespace data
