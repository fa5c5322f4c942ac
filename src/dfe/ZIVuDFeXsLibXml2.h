// XML signer and schema validator over libxml2 (xsLibXml2).
// Signs with an enveloped XML-DSig signature (Canonical XML 1.0, RSA with the facade's
// digest, the certificate in KeyInfo), validates against XSD files (each schema file is
// compiled once per process and kept, keyed by its path) and verifies signatures.
// Documents from outside are parsed without network access and without loading external
// entities or DTDs.
#pragma once

#include <string>

#include "ZIVuDFeSSL.h"

class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass {
 public:
  explicit TDFeSSLXmlSignLibXml2(TDFeSSL& ssl);
  std::string ClassName() const override { return "TDFeSSLXmlSignLibXml2"; }

  std::string Assinar(const std::string& ConteudoXML, const TDFeAssinaturaParams& p) override;
  bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro) override;
  bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                           const TDFeAssinaturaParams& p) override;
  // Every call parses, signs or validates its own documents with its own contexts; the compiled
  // schemas of the cache are shared and only read by validation.
  bool Concorrente() const override { return true; }

  // Number of schema files compiled so far in this process (the cache's size).
  static std::size_t SchemasEmCache();
  // Forgets every compiled schema (a changed schema file is then read again).
  static void LimparCacheSchemas();
  // Validation that compiles the schema every time, bypassing the cache (for comparisons).
  static bool ValidarSemCache(const std::string& ConteudoXML, const std::string& ArqSchema,
                              std::string& MsgErro);
};

// Parser options for documents from outside: no network, no external entities, no DTD loading.
int OpcoesParserSeguro();
