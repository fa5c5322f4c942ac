// Every answer fixture is an answer the service could give: the document and each answer document it
// carries (the R-5001 of each event, the R-9001/R-9005 of a 2.x batch) are valid against the official
// answer schema their namespace names, checked by libxml2 directly. Inputs a reader must survive although
// no schema allows them live as inline cases of the reader tests, not here.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kRaizNs = "http://www.reinf.esocial.gov.br/schemas/";

// The schema file of an answer namespace ".../schemas/<name>/<version>" in the build's folder of
// official schemas. The 1.x R-5001 and R-5011 keep their answer schema among the communication
// schemas under other names.
std::string ArquivoSchema(const std::string& ns) {
  if (ns.rfind(kRaizNs, 0) != 0) return "";
  const std::string resto = ns.substr(kRaizNs.size());
  const auto barra = resto.find('/');
  if (barra == std::string::npos) return "";
  const std::string nome = resto.substr(0, barra), versao = resto.substr(barra + 1);
  std::string arquivo = nome + "-" + versao + ".xsd";
  if (versao.rfind("v1_", 0) == 0 && versao != "v1_02_00") {
    if (nome == "evtTotal")
      arquivo = (versao == "v1_05_01" ? "retorno5001TotalizadorEvento-" : "retornoTotalizadorEvento-") +
                versao + ".xsd";
    if (nome == "evtTotalContrib")
      arquivo =
          (versao == "v1_05_01" ? "retorno5011TotalizadorContribuinte-" : "retornoTotalizadorContribuinte-") +
          versao + ".xsd";
  }
  return std::string(TAVO_SCHEMAS_DIR) + "/" + arquivo;
}

void Coletar(void* ctx, xmlError* erro) {
  if (erro && erro->message) *static_cast<std::string*>(ctx) += erro->message;
}

struct TLiberarDoc {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using TDoc = std::unique_ptr<xmlDoc, TLiberarDoc>;
struct TLiberarSchema {
  void operator()(xmlSchema* s) const { xmlSchemaFree(s); }
};
// The schemas compiled so far, by file.
using TSchemas = std::map<std::string, std::unique_ptr<xmlSchema, TLiberarSchema>>;

// The schema errors of a document whose root is an answer; "" when valid.
std::string ErrosNoSchema(xmlDoc* doc, TSchemas& compilados) {
  xmlNode* raiz = xmlDocGetRootElement(doc);
  const std::string ns = raiz && raiz->ns ? reinterpret_cast<const char*>(raiz->ns->href) : "";
  const std::string arquivo = ArquivoSchema(ns);
  if (arquivo.empty() || !fs::exists(arquivo))
    return "sem schema para o namespace \"" + ns + "\" (procurado em " + arquivo + ")";
  auto& schema = compilados[arquivo];
  if (!schema) {
    xmlSchemaParserCtxtPtr p = xmlSchemaNewParserCtxt(arquivo.c_str());
    schema.reset(xmlSchemaParse(p));
    xmlSchemaFreeParserCtxt(p);
    if (!schema) return "schema não compila: " + arquivo;
  }
  std::string erros;
  xmlSchemaValidCtxtPtr v = xmlSchemaNewValidCtxt(schema.get());
  xmlSchemaSetValidStructuredErrors(v, Coletar, &erros);
  const int rc = xmlSchemaValidateDoc(v, doc);
  xmlSchemaFreeValidCtxt(v);
  return rc == 0 ? "" : (erros.empty() ? "inválido" : erros);
}

// The answer documents nested below `no` (elements named Reinf), outermost first.
void Aninhados(xmlNode* no, std::vector<xmlNode*>& r) {
  for (xmlNode* c = no->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (xmlStrEqual(c->name, reinterpret_cast<const xmlChar*>("Reinf")))
      r.push_back(c);
    else
      Aninhados(c, r);
  }
}

}  // namespace

TEST(RespostasNosSchemas, EveryAnswerFixtureAndTheAnswersItCarriesAreValid) {
  const fs::path pasta = fs::path(TAVO_SOURCE_DIR) / "tests/fixtures/answers";
  int arquivos = 0;
  TSchemas schemas;
  for (const auto& e : fs::directory_iterator(pasta)) {
    if (e.path().extension() != ".xml") continue;
    SCOPED_TRACE(e.path().filename().string());
    ++arquivos;
    TDoc doc(xmlReadFile(e.path().c_str(), nullptr, XML_PARSE_NONET));
    ASSERT_TRUE(doc) << "não é XML";
    EXPECT_EQ(ErrosNoSchema(doc.get(), schemas), "");
    std::vector<xmlNode*> aninhados;
    Aninhados(xmlDocGetRootElement(doc.get()), aninhados);
    for (xmlNode* no : aninhados) {
      TDoc sozinho(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
      xmlDocSetRootElement(sozinho.get(), xmlDocCopyNode(no, sozinho.get(), 1));
      EXPECT_EQ(ErrosNoSchema(sozinho.get(), schemas), "") << "documento da linha " << xmlGetLineNo(no);
    }
  }
  EXPECT_GT(arquivos, 0) << pasta;
}
