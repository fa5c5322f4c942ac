// Test support for the security and transport component: the message of the exception a call raises, and
// a component-like owner of a configuration holding a real security facade.
#pragma once

#include <functional>
#include <string>

#include "ZIVuDFeConfiguracoes.h"
#include "ZIVuDFeException.h"

namespace teste {

// The message of the EZIVuDFeException that f raises, or "(sem exceção)".
inline std::string Mensagem(const std::function<void()>& f) {
  try {
    f();
  } catch (const EZIVuDFeException& e) {
    return e.what();
  }
  return "(sem exceção)";
}

class TDono : public TZIVuDFeOwner {
 public:
  TDFeSSL& SSL() override { return ssl; }
  std::string GetNomeModeloDFe() const override { return "Reinf"; }
  TDFeSSL ssl;
};

}  // namespace teste
