// Store back-end (cryWinCrypt). On this platform the personal certificate store is what a
// PKCS#11 module shows.
#pragma once

#include "ZIVuDFeSSL.h"

class TDFeWinCrypt : public TDFeSSLCryptClass {
 public:
  explicit TDFeWinCrypt(TDFeSSL& ssl) : TDFeSSLCryptClass(ssl) {}
  std::string ClassName() const override { return "TDFeWinCrypt"; }
};
