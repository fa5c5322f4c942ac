// Test support: a signed document checked by xmlsec1 (libxmlsec1, an XML-DSig implementation the
// project did not write) against the CA of the test PKI. The signature checked is the root's own
// (service answers nest signed documents of their own). `elementoId` ("namespace:local-name") names
// the element whose `id` attribute the reference points at; empty for a reference to the whole document.
#pragma once

#include <filesystem>
#include <string>

#include "ArquivosTeste.h"
#include "CertificadosTeste.h"
#include "ComandoTeste.h"
#include "PastaTemporaria.h"

namespace teste {

// xmlsec1 --verify on a file; exit code 0 when the signature verifies, its messages in err.
inline SaidaComando VerificarArquivoComXmlsec1(const std::filesystem::path& arquivo,
                                               const std::string& elementoId) {
  std::string comando = "timeout 30 xmlsec1 --verify --trusted-pem " + Citar(Cert("ca.crt"));
  if (!elementoId.empty()) comando += " --id-attr:id " + Citar(elementoId);
  return RodarComando(comando + " --node-xpath \"/*/*[local-name()='Signature']\" " +
                      Citar(arquivo.string()) + " </dev/null");
}

// The same for a document held in memory.
inline SaidaComando VerificarComXmlsec1(const std::string& xml, const std::string& elementoId) {
  const PastaTemporaria pasta("tavo-xmlsec");
  const auto arquivo = pasta.Caminho() / "assinado.xml";
  GravarArquivo(arquivo, xml);
  return VerificarArquivoComXmlsec1(arquivo, elementoId);
}

}  // namespace teste
