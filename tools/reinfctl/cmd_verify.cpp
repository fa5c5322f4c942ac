// reinfctl verify: checks the digest and the signature of a signed document; exit 0 only when
// both are right.
#include <fstream>
#include <iostream>
#include <sstream>

#include "Command.h"
#include "ZIVuDFeSSL.h"

namespace {

int Run(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  std::string elemento;
  // --elemento is optional. Without it, an empty name is passed to the verifier.
  reinfctl::TakeOption(args, "--elemento", elemento);
  if (args.size() != 1) return reinfctl::Fail("informe um arquivo XML");
  std::ifstream in(args[0], std::ios::binary);
  if (!in) return reinfctl::Fail("não foi possível ler " + args[0]);
  std::ostringstream ss;
  ss << in.rdbuf();
  TDFeSSL ssl;
  // OpenSSL does the cryptography and libxml2 handles the XML signature.
  ssl.SetSSLCryptLib(cryOpenSSL);
  ssl.SetSSLXmlSignLib(xsLibXml2);
  std::string msg;
  // On failure the verifier's message is passed to Fail unchanged. "Assinatura válida" is printed
  // only on success.
  if (!ssl.VerificarAssinatura(ss.str(), msg, elemento, "", "", "", "id")) return reinfctl::Fail(msg);
  std::cout << "Assinatura válida\n";
  return 0;
}

reinfctl::RegisterCommand reg({"verify", "FILE [--elemento evtXxx]",
                               "confere o DigestValue e a assinatura de um documento assinado", Run});

}  // namespace
