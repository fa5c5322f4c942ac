// Certificate options shared by the reinfctl subcommands that sign or show certificates:
//   --pfx F --senha S             a PFX file and its password
//   --serie N [--pin P]           a store certificate (PKCS#11) by serial number, with the token PIN
//   --modulo M [--init S]         an explicit PKCS#11 module and its initialisation string
// A password or PIN may also come from the environment (REINFCTL_SENHA / REINFCTL_PIN), which
// keeps it out of the process list.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "Command.h"
#include "ZIVuDFeSSL.h"

namespace reinfctl {

// Applies the options to the facade; returns false with a message when none names a certificate.
inline bool AplicarOpcoesCertificado(std::vector<std::string>& args, TDFeSSL& ssl, std::string& erro,
                                     bool exigirCertificado = true) {
  std::string pfx, senha, serie, pin, modulo, init;
  const bool temPfx = TakeOption(args, "--pfx", pfx);
  const bool temSenha = TakeOption(args, "--senha", senha);
  const bool temSerie = TakeOption(args, "--serie", serie);
  const bool temPin = TakeOption(args, "--pin", pin);
  if (TakeOption(args, "--modulo", modulo)) ssl.SetModuloPKCS11(modulo);
  if (TakeOption(args, "--init", init)) ssl.SetParamsPKCS11(init);
  if (temPfx && temSerie) {
    erro = "use --pfx ou --serie, não os dois";
    return false;
  }
  if (temPfx) {
    if (!temSenha) {
      const char* e = std::getenv("REINFCTL_SENHA");
      if (e) senha = e;
    }
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetArquivoPFX(pfx);
    ssl.SetSenha(senha);
    return true;
  }
  ssl.SetSSLCryptLib(cryWinCrypt);
  if (temSerie) {
    if (!temPin) {
      const char* e = std::getenv("REINFCTL_PIN");
      if (e) pin = e;
    }
    ssl.SetNumeroSerie(serie);
    ssl.SetSenha(pin);
    return true;
  }
  if (exigirCertificado) {
    erro = "informe --pfx ARQUIVO --senha SENHA ou --serie NUMERO [--pin PIN]";
    return false;
  }
  return true;
}

}  // namespace reinfctl
