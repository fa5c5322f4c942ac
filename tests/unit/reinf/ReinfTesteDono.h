// The owner of the event tests: a free-standing owner with its own security facade, signing with
// the test company's PFX (of the test PKI) through the real signer, and validating against the flat
// folder of official schemas.
#pragma once

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <exception>
#include <functional>
#include <string>

#include "CertificadosTeste.h"
#include "ZIVuDFeSSL.h"
#include "pcnReinfDonoAvulso.h"

namespace reinf_teste {

inline std::string PastaSchemas() {
  return TAVO_SCHEMAS_DIR;
}

// Validates a document against an XSD file with the facade's validator.
inline bool ValidarXSD(const std::string& xml, const std::string& arquivo, std::string& msgErro) {
  TDFeSSL ssl;
  ssl.SetSSLXmlSignLib(xsLibXml2);
  return ssl.Validar(xml, arquivo, msgErro);
}

// What the official schema of its event says of a generated document, signed first as the schema
// requires (`elemento` is the event element signed): empty when it is valid.
template <class TEvento>
std::string ErrosNoSchema(TEvento& e, const std::string& elemento) {
  e.Assinar(e.XML(), elemento);
  try {
    e.Validar(e.schema);
  } catch (const std::exception&) {
    return e.ErroValidacaoCompleto;
  }
  return "";
}

class TFacadeTeste {
 public:
  TFacadeTeste() {
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetSSLXmlSignLib(xsLibXml2);
    ssl.SetArquivoPFX(teste::Cert("empresa.pfx"));
    ssl.SetSenha(teste::SenhaPFX());
  }
  TDFeSSL ssl;
};

class TDonoTeste : private TFacadeTeste, public TReinfDonoAvulso {
 public:
  TDonoTeste() : TReinfDonoAvulso(TFacadeTeste::ssl) {
    versaoDF = v1_04_00;
    pathSchemas = PastaSchemas();
  }
  // Runs when the version is read, as the first step of every generation; may throw, to reach
  // the error paths.
  std::function<void()> aoLerVersao;
  TVersaoReinf VersaoDF() const override {
    if (aoLerVersao) aoLerVersao();
    return versaoDF;
  }
};

}  // namespace reinf_teste
