// A PKCS#11 module loaded at run time (dlopen), shared by every user in the process: a module
// is initialised once per path and initialisation string and finalised when its last user
// goes. Only this file and the store back-end see the Cryptoki types.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <p11-kit/pkcs11.h>

class TPKCS11Modulo {
 public:
  // Loads and initialises; throws EZIVuDFeException with the reason.
  static std::shared_ptr<TPKCS11Modulo> Abrir(const std::string& caminho, const std::string& params);
  ~TPKCS11Modulo();
  TPKCS11Modulo(const TPKCS11Modulo&) = delete;
  TPKCS11Modulo& operator=(const TPKCS11Modulo&) = delete;

  CK_FUNCTION_LIST* F() const { return funcoes_; }
  const std::string& Caminho() const { return caminho_; }
  // Slots holding an initialised token.
  std::vector<CK_SLOT_ID> SlotsComToken() const;
  // The text of an attribute (two-call pattern); empty when absent.
  std::string Atributo(CK_SESSION_HANDLE s, CK_OBJECT_HANDLE o, CK_ATTRIBUTE_TYPE tipo) const;
  // Objects matching a template.
  std::vector<CK_OBJECT_HANDLE> Achar(CK_SESSION_HANDLE s, CK_ATTRIBUTE* modelo, CK_ULONG n) const;

 private:
  TPKCS11Modulo() = default;
  void* handle_ = nullptr;
  CK_FUNCTION_LIST* funcoes_ = nullptr;
  bool finalizar_ = false;
  std::string caminho_;
};

// Module used when none is configured: the p11-kit proxy, which gathers every registered module.
extern const char* const kModuloPKCS11Padrao;

// "C_Xxx , erro: $000000A0"
std::string ErroPKCS11(const std::string& passo, CK_RV rv);
// Trims the blank padding of the fixed-size PKCS#11 texts.
std::string TextoPKCS11(const unsigned char* s, std::size_t n);
