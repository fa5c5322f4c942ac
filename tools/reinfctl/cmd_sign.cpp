// reinfctl sign: signs an event document as the event frame does (docElement "Reinf",
// identifier attribute "id", SHA-256).
#include <fstream>
#include <iostream>
#include <sstream>

#include "Command.h"
#include "OpcoesCertificado.h"
#include "ZIVuDFeSSL.h"

namespace {

int Run(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  std::string elemento, saida, erro;
  // --elemento is required. It goes to the signer together with the document element "Reinf" and
  // the "id" attribute.
  if (!reinfctl::TakeOption(args, "--elemento", elemento)) return reinfctl::Fail("informe --elemento evtXxx");
  const bool temSaida = reinfctl::TakeOption(args, "--out", saida);
  TDFeSSL ssl;
  if (!reinfctl::AplicarOpcoesCertificado(args, ssl, erro)) return reinfctl::Fail(erro);
  // Certificate options are consumed first, so exactly one argument, the file, must remain.
  if (args.size() != 1) return reinfctl::Fail("informe um arquivo XML");
  std::ifstream in(args[0], std::ios::binary);
  if (!in) return reinfctl::Fail("não foi possível ler " + args[0]);
  std::ostringstream ss;
  ss << in.rdbuf();
  ssl.SetSSLXmlSignLib(xsLibXml2);
  ssl.SSLDgst = dgstSHA256;
  const std::string assinado = ssl.Assinar(ss.str(), "Reinf", elemento, "", "", "", "id");
  // With --out the signed text is written as is, with no newline added, and a failed write is
  // reported. Otherwise it goes to standard output.
  if (temSaida) {
    std::ofstream out(saida, std::ios::binary | std::ios::trunc);
    out << assinado;
    if (!out) return reinfctl::Fail("não foi possível gravar " + saida);
  } else {
    std::cout << assinado;
  }
  return 0;
}

reinfctl::RegisterCommand reg(
    {"sign",
     "FILE --elemento evtXxx (--pfx F --senha S | --serie N [--pin P]) [--modulo M] "
     "[--out OUT]",
     "assina um evento (XML-DSig envelopada, RSA-SHA256)", Run});

}  // namespace
