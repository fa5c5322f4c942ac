// A free-standing owner for event tests: configurable values in place of the component's
// configuration, and schema validation with libxml2 (no network, no external entities) against
// the flat folder of official schemas. Signing is pluggable: by default it inserts a structurally
// valid XML-DSig element (fixed placeholder values, no cryptography) as the last child of Reinf,
// which is enough for the schemas, which require the element but cannot check its values.
#pragma once

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pcnGeradorReinf.h"

namespace reinf_teste {

inline std::string PastaSchemas() { return TAVO_SCHEMAS_DIR; }

// Compiles each schema once per test process.
inline xmlSchemaPtr SchemaCompilado(const std::string& arquivo) {
  static std::map<std::string, std::unique_ptr<xmlSchema, void (*)(xmlSchemaPtr)>> cache;
  auto it = cache.find(arquivo);
  if (it != cache.end()) return it->second.get();
  xmlSchemaParserCtxtPtr pctx = xmlSchemaNewParserCtxt(arquivo.c_str());
  if (!pctx) throw std::runtime_error("schema: contexto não criado: " + arquivo);
  xmlSchemaPtr schema = xmlSchemaParse(pctx);
  xmlSchemaFreeParserCtxt(pctx);
  if (!schema) throw std::runtime_error("schema inválido ou ausente: " + arquivo);
  return cache.emplace(arquivo, std::unique_ptr<xmlSchema, void (*)(xmlSchemaPtr)>(schema, xmlSchemaFree))
      .first->second.get();
}

inline void JuntarErro(void* destino, xmlErrorPtr erro) {
  if (erro && erro->message) *static_cast<std::string*>(destino) += erro->message;
}

// Validates a document against an XSD file; msgErro receives the validator's messages.
inline bool ValidarComLibXml2(const std::string& xml, const std::string& arquivo, std::string& msgErro) {
  msgErro.clear();
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "evento.xml", "UTF-8", XML_PARSE_NONET);
  if (!doc) {
    msgErro = "documento não é XML bem formado";
    return false;
  }
  xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(SchemaCompilado(arquivo));
  xmlSchemaSetValidStructuredErrors(vctx, &JuntarErro, &msgErro);
  const int r = xmlSchemaValidateDoc(vctx, doc);
  xmlSchemaFreeValidCtxt(vctx);
  xmlFreeDoc(doc);
  return r == 0;
}

// The placeholder signature: the XML-DSig shape the events carry, with fixed Base64 values.
inline std::string AssinaturaEstrutural(const std::string& xml, const std::string& infElement) {
  std::string id;
  const auto pe = xml.find("<" + infElement);
  if (pe != std::string::npos) {
    const auto pi = xml.find("id=\"", pe);
    if (pi != std::string::npos) id = xml.substr(pi + 4, xml.find('"', pi + 4) - pi - 4);
  }
  const std::string assinatura =
      "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
      "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></CanonicalizationMethod>"
      "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"></SignatureMethod>"
      "<Reference URI=\"#" + id + "\"><Transforms>"
      "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform>"
      "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></Transform></Transforms>"
      "<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"></DigestMethod>"
      "<DigestValue>AAAA</DigestValue></Reference></SignedInfo><SignatureValue>AAAA</SignatureValue>"
      "<KeyInfo><X509Data><X509Certificate>AAAA</X509Certificate></X509Data></KeyInfo></Signature>";
  std::string out = xml;
  // Signing again replaces the earlier signature, as the real signer does.
  const auto ini = out.find("<Signature");
  if (ini != std::string::npos) out.erase(ini, out.find("</Signature>", ini) + 12 - ini);
  const auto fim = out.rfind("</Reinf>");
  if (fim == std::string::npos) throw std::runtime_error("documento sem </Reinf>");
  out.insert(fim, assinatura);
  return out;
}

class TDonoTeste : public TReinfDono {
 public:
  TVersaoReinf versao = v1_04_00;
  TContribuinte contribuinte = tcPessoaJuridica;
  TpcnTipoAmbiente ambiente = taHomologacao;
  bool exibirErroSchema = true;
  bool salvar = true;
  std::string pathSchemas = PastaSchemas();
  std::string pathSalvar;

  // What the events asked of the facade.
  std::string nameSpaceURI;
  struct Chamada {
    std::string xml, docElement, infElement, idAttr;
  };
  std::vector<Chamada> assinaturas;
  std::vector<std::string> schemasValidados;

  // Replaceable behaviour.
  std::function<std::string(const std::string&, const std::string&)> assinar = AssinaturaEstrutural;
  std::function<void(const std::string&)> aoDefinirNameSpace;  // may throw, to test error paths

  TVersaoReinf VersaoDF() const override { return versao; }
  TContribuinte TipoContribuinte() const override { return contribuinte; }
  bool ExibirErroSchema() const override { return exibirErroSchema; }
  bool Salvar() const override { return salvar; }
  TpcnTipoAmbiente Ambiente() const override { return ambiente; }
  std::string PathSchemas() const override { return pathSchemas; }
  std::string PathSalvar() const override { return pathSalvar; }
  void SetNameSpaceURI(const std::string& ns) override {
    if (aoDefinirNameSpace) aoDefinirNameSpace(ns);
    nameSpaceURI = ns;
  }
  void VerificarBibliotecasAssinatura() const override {}
  std::string Assinar(const std::string& xml, const std::string& docElement, const std::string& infElement,
                      const std::string&, const std::string&, const std::string&, const std::string& idAttr) override {
    assinaturas.push_back({xml, docElement, infElement, idAttr});
    return assinar(xml, infElement);
  }
  bool Validar(const std::string& xml, const std::string& arqSchema, std::string& msgErro) override {
    schemasValidados.push_back(arqSchema);
    return ValidarComLibXml2(xml, arqSchema, msgErro);
  }
};

}  // namespace reinf_teste
