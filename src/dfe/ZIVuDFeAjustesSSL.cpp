/*
 * Gives TDFeAjustesCertificado its setters, which keep one certificate source at a time and report
 * whether a value really changed, plus the serial-number normaliser they use. Each setter compares
 * first and returns false on an equal value, so a caller can skip unloading the certificate.
 */
#include "ZIVuDFeAjustesSSL.h"

#include <cctype>

// Example: " 0a 1b\t2c " becomes "0A1B2C". The unsigned char casts keep isspace and toupper
// defined for bytes above 127.
std::string NormalizarNumeroSerie(const std::string& v) {
  std::string s;
  for (char c : v)
    if (!std::isspace(static_cast<unsigned char>(c)))
      s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool TDFeAjustesCertificado::SetArquivoPFX(const std::string& v) {
  if (v == FArquivoPFX) return false;
  FArquivoPFX = v;
  // An empty value clears nothing. URLPFX is kept, since ArquivoPFX may name the local copy of
  // that download.
  if (!v.empty()) {
    FNumeroSerie.clear();
    FDadosPFX.clear();
  }
  return true;
}

bool TDFeAjustesCertificado::SetDadosPFX(const std::string& v) {
  if (v == FDadosPFX) return false;
  FDadosPFX = v;
  if (!v.empty()) {
    FArquivoPFX.clear();
    FURLPFX.clear();
    FNumeroSerie.clear();
  }
  return true;
}

bool TDFeAjustesCertificado::SetURLPFX(const std::string& v) {
  if (v == FURLPFX) return false;
  FURLPFX = v;
  if (!v.empty()) {
    FNumeroSerie.clear();
    FDadosPFX.clear();
  }
  return true;
}

bool TDFeAjustesCertificado::SetNumeroSerie(const std::string& v) {
  const std::string n = NormalizarNumeroSerie(v);
  // The comparison uses the normalised form, so "ab 12" after "AB12" counts as no change and
  // clears nothing.
  if (n == FNumeroSerie) return false;
  FNumeroSerie = n;
  if (!n.empty()) {
    FArquivoPFX.clear();
    FDadosPFX.clear();
    FURLPFX.clear();
  }
  return true;
}

bool TDFeAjustesCertificado::SetModuloPKCS11(const std::string& v) {
  if (v == FModuloPKCS11) return false;
  FModuloPKCS11 = v;
  return true;
}

bool TDFeAjustesCertificado::SetParamsPKCS11(const std::string& v) {
  if (v == FParamsPKCS11) return false;
  FParamsPKCS11 = v;
  return true;
}
