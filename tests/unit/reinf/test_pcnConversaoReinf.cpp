// The code tables against the official schemas, and the conversions that are more than a table
// look-up (versions as people write them, the event kind of a document).
#include "pcnConversaoReinf.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlregexp.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pcnConversao.h"
#include "pcnConversaoReinfV2.h"
#include "pcnInscricao.h"

namespace {

namespace fs = std::filesystem;

// The official layout packages, one folder per version ("v1_05_01", ...).
const fs::path kSchemasOficiais = fs::path(TAVO_SHARED_DIR) / "reinf/schemas";

// The event kinds the system writes.
const TTipoEvento kEscritos[] = {teR1000, teR1070, teR2010, teR2020, teR2040, teR2050,
                                 teR2055, teR2060, teR2098, teR2099, teR9000, teR1050,
                                 teR4010, teR4020, teR4040, teR4080, teR4099};

struct LiberaDoc {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Documento = std::unique_ptr<xmlDoc, LiberaDoc>;

Documento LerXML(const fs::path& arquivo) {
  return Documento(
      xmlReadFile(arquivo.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

// The nodes an XPath expression (prefix xs: the XML Schema namespace) selects in the document.
std::vector<xmlNode*> Nos(xmlDoc* doc, const std::string& expressao) {
  std::vector<xmlNode*> r;
  xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
  xmlXPathRegisterNs(ctx, BAD_CAST "xs", BAD_CAST "http://www.w3.org/2001/XMLSchema");
  xmlXPathObjectPtr res = xmlXPathEvalExpression(BAD_CAST expressao.c_str(), ctx);
  if (res && res->nodesetval)
    for (int i = 0; i < res->nodesetval->nodeNr; ++i) r.push_back(res->nodesetval->nodeTab[i]);
  xmlXPathFreeObject(res);
  xmlXPathFreeContext(ctx);
  return r;
}

std::string Atributo(xmlNode* no, const char* nome) {
  xmlChar* v = xmlGetProp(no, BAD_CAST nome);
  std::string r = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return r;
}

// The facets of one xs:restriction that decide which texts are valid: its enumeration, its patterns (XML
// Schema regular expressions, run by libxml2's own engine), its inclusive bounds, and its base type.
class Restricao {
 public:
  explicit Restricao(xmlNode* restricao) {
    const std::string base = Atributo(restricao, "base");
    const std::string tipo = base.substr(base.find(':') + 1);
    FInteiro = tipo == "integer" || tipo == "int" || tipo == "byte" || tipo.starts_with("unsigned");
    for (xmlNode* f = restricao->children; f; f = f->next) {
      if (f->type != XML_ELEMENT_NODE) continue;
      const std::string faceta = reinterpret_cast<const char*>(f->name), valor = Atributo(f, "value");
      if (faceta == "enumeration") FEnumeracao.push_back(valor);
      if (faceta == "pattern") FPadroes.emplace_back(xmlRegexpCompile(BAD_CAST valor.c_str()));
      if (faceta == "minInclusive") FMinimo = std::atol(valor.c_str());
      if (faceta == "maxInclusive") FMaximo = std::atol(valor.c_str());
    }
  }

  bool Aceita(const std::string& valor) const {
    if (FInteiro && (valor.empty() || !std::all_of(valor.begin(), valor.end(), ::isdigit))) return false;
    if (!FEnumeracao.empty() && std::find(FEnumeracao.begin(), FEnumeracao.end(), valor) == FEnumeracao.end())
      return false;
    if (!FPadroes.empty() && std::none_of(FPadroes.begin(), FPadroes.end(), [&](const auto& p) {
          return p && xmlRegexpExec(p.get(), BAD_CAST valor.c_str()) == 1;
        }))
      return false;
    if (FMinimo && std::atol(valor.c_str()) < *FMinimo) return false;
    if (FMaximo && std::atol(valor.c_str()) > *FMaximo) return false;
    return true;
  }

 private:
  struct LiberaRegexp {
    void operator()(xmlRegexp* r) const { xmlRegFreeRegexp(r); }
  };
  bool FInteiro = false;
  std::vector<std::string> FEnumeracao;
  std::vector<std::unique_ptr<xmlRegexp, LiberaRegexp>> FPadroes;
  std::optional<long> FMinimo, FMaximo;
};

// An element of an official schema, as "v2_01_02/evtInfoContribuinte-v2_01_02.xsd" and its name.
struct Fonte {
  std::string schema, elemento;
};

// The candidates some declaration of each source element accepts (every declaration of that name in the
// file; a source without one is a fault of the case).
std::set<std::string> Aceitos(const std::vector<Fonte>& fontes, const std::vector<std::string>& candidatos) {
  std::set<std::string> aceitos;
  for (const Fonte& f : fontes) {
    const Documento doc = LerXML(kSchemasOficiais / f.schema);
    if (!doc) {
      ADD_FAILURE() << "schema oficial ilegível: " << f.schema;
      continue;
    }
    std::vector<Restricao> restricoes;
    for (xmlNode* r : Nos(doc.get(), "//xs:element[@name='" + f.elemento + "']/xs:simpleType/xs:restriction"))
      restricoes.emplace_back(r);
    if (restricoes.empty()) ADD_FAILURE() << f.schema << " não restringe o elemento " << f.elemento;
    for (const std::string& c : candidatos)
      if (std::any_of(restricoes.begin(), restricoes.end(), [&](const Restricao& r) { return r.Aceita(c); }))
        aceitos.insert(c);
  }
  return aceitos;
}

// Every text of one or two letters or digits: every code list of the layouts is among them.
std::vector<std::string> CodigosCurtos() {
  std::string alfabeto = "0123456789";
  for (char c = 'A'; c <= 'Z'; ++c) alfabeto += {c, static_cast<char>(c - 'A' + 'a')};
  std::vector<std::string> r;
  for (char a : alfabeto) {
    r.push_back(std::string(1, a));
    for (char b : alfabeto) r.push_back(std::string{a, b});
  }
  return r;
}

// One code table beside the schema elements whose values it codes. Exact: the schema lists the codes
// (enumeration, a pattern of alternatives, bounds), so both sides name the same codes, except those of
// `foraDoXML`, values the XML never carries. Not exact: the schema only bounds the codes (a pattern like
// "\d{2}"), and every code of the table must pass it.
struct CasoTabela {
  std::string nome;
  std::vector<std::string> codigos;  // by ordinal
  std::function<int(bool&, std::string_view)> valor;
  std::vector<Fonte> fontes;
  bool exata = true;
  std::vector<std::string> foraDoXML = {};
};

template <class E, E Ultimo>
CasoTabela Caso(std::string nome, const pcn::TTabelaCodigos<E, Ultimo>& tabela, std::vector<Fonte> fontes,
                bool exata = true, std::vector<std::string> foraDoXML = {}) {
  return {std::move(nome),
          {tabela.Codigos.begin(), tabela.Codigos.end()},
          [&tabela](bool& ok, std::string_view c) { return static_cast<int>(tabela.Valor(ok, c)); },
          std::move(fontes),
          exata,
          std::move(foraDoXML)};
}

std::vector<CasoTabela> CasosTabelas() {
  const std::string contri = "v2_01_02/evtInfoContribuinte-v2_01_02.xsd",
                    tom = "v2_01_02/evtTomadorServicos-v2_01_02.xsd",
                    proc = "v2_01_02/evtTabProcesso-v2_01_02.xsd", cprb = "v2_01_02/evtInfoCPRB-v2_01_02.xsd",
                    pf = "v2_01_02/evt4010PagtoBeneficiarioPF-v2_01_02.xsd";
  return {
      Caso("TpcnTipoAmbiente", CodigosTpcnTipoAmbiente, {{contri, "tpAmb"}}),
      // peNenhum: an event not yet filled in.
      Caso("TprocEmi", CodigosTprocEmi, {{contri, "procEmi"}}, true, {"0"}),
      // The contributor's registration and the establishment's (a CNO is "4").
      Caso("TtpInsc", CodigosTtpInsc, {{contri, "tpInsc"}, {tom, "tpInscEstab"}}),
      Caso("TIndRetificacao", CodigosTIndRetificacao, {{tom, "indRetif"}}),
      Caso("TtpSimNao", CodigosTtpSimNao, {{"v1_05_01/evtFechamento-v1_05_01.xsd", "evtServTm"}}),
      Caso("TindEscrituracao", CodigosTindEscrituracao, {{contri, "indEscrituracao"}}),
      Caso("TindDesoneracao", CodigosTindDesoneracao, {{contri, "indDesoneracao"}}),
      Caso("TindAcordoIsenMulta", CodigosTindAcordoIsenMulta, {{contri, "indAcordoIsenMulta"}}),
      Caso("TindSitPJ", CodigosTindSitPJ, {{contri, "indSitPJ"}}),
      Caso("TindUniao", CodigosTindUniao, {{contri, "indUniao"}}),
      Caso("TtpProc", CodigosTtpProc, {{proc, "tpProc"}}),
      Caso("TindAutoria", CodigosTindAutoria, {{proc, "indAutoria"}}),
      Caso("TindSusp", CodigosTindSusp, {{proc, "indSusp"}}),
      Caso("TpindObra", CodigosTpindObra, {{tom, "indObra"}}),
      Caso("TpindCPRB", CodigosTpindCPRB, {{tom, "indCPRB"}}),
      Caso("TtpRepasse", CodigosTtpRepasse,
           {{"v2_01_02/evtRecursoRepassadoAssociacao-v2_01_02.xsd", "tpRepasse"}}),
      Caso("TindCom", CodigosTindCom, {{"v2_01_02/evtInfoProdRural-v2_01_02.xsd", "indCom"}}),
      Caso("TdetAquis", CodigosTdetAquis, {{"v2_01_02/evt2055AquisicaoProdRural-v2_01_02.xsd", "indAquis"}}),
      Caso("TtpAjuste", CodigosTtpAjuste, {{cprb, "tpAjuste"}}),
      Caso("TcodAjuste", CodigosTcodAjuste, {{cprb, "codAjuste"}}),
      Caso("TindExistInfo", CodigosTindExistInfo,
           {{"v2_01_02/evtTotalContrib-v2_01_02.xsd", "indExistInfo"}}),
      Caso("TpClassTrib", CodigosTpClassTrib, {{contri, "classTrib"}}, false),
      Caso("TTipoEvento", CodigosTTipoEvento, {{"v2_01_02/evtExclusao-v2_01_02.xsd", "tpEvento"}}, false),
      // Layout 2.x (pcnConversaoReinfV2.h).
      Caso("TtpEntLig", CodigosTtpEntLig, {{"v2_01_02/evt1050TabLig-v2_01_02.xsd", "tpEntLig"}}),
      Caso("TtpInscEstabPagto", CodigosTtpInscEstabPagto, {{pf, "tpInscEstab"}}),
      Caso("TrelDep", CodigosTrelDep, {{pf, "relDep"}}),
      Caso("TindTpDeducao", CodigosTindTpDeducao, {{pf, "indTpDeducao"}}),
      Caso("TtpIsencao", CodigosTtpIsencao, {{pf, "tpIsencao"}}),
      Caso("TindOrigRec", CodigosTindOrigRec, {{pf, "indOrigRec"}}),
      Caso("TindNIF", CodigosTindNIF, {{pf, "indNIF"}}),
      Caso("TindFciScp", CodigosTindFciScp, {{pf, "indFciScp"}}),
      Caso("TisenImun", CodigosTisenImun, {{"v2_01_02/evt4020PagtoBeneficiarioPJ-v2_01_02.xsd", "isenImun"}}),
      Caso("TfechRet", CodigosTfechRet, {{"v2_01_02/evt4099FechamentoDirf-v2_01_02.xsd", "fechRet"}}),
  };
}

std::vector<std::string> Ordenados(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

// Each code table names the codes the official schema allows for its element: a typo on either side, a
// code missing or left over, fails here. Every code reads back as its own value (no two values share a
// code), and a text of no value reads as not found.
TEST(pcnConversaoReinf, EveryCodeTableMatchesTheOfficialSchemas) {
  for (const CasoTabela& t : CasosTabelas()) {
    SCOPED_TRACE(t.nome);
    for (int i = 0; i < static_cast<int>(t.codigos.size()); ++i) {
      bool ok = false;
      EXPECT_EQ(t.valor(ok, t.codigos[i]), i) << "code " << t.codigos[i];
      EXPECT_TRUE(ok);
    }
    for (const std::string& desconhecido : {std::string(), " " + t.codigos[0], t.codigos[0] + "?"}) {
      bool ok = true;
      t.valor(ok, desconhecido);
      EXPECT_FALSE(ok) << "code [" << desconhecido << "]";
    }

    std::vector<std::string> candidatos = CodigosCurtos();
    candidatos.insert(candidatos.end(), t.codigos.begin(), t.codigos.end());
    const std::set<std::string> aceitos = Aceitos(t.fontes, candidatos);
    std::vector<std::string> noXML;
    for (const std::string& c : t.codigos)
      if (std::find(t.foraDoXML.begin(), t.foraDoXML.end(), c) == t.foraDoXML.end()) noXML.push_back(c);
    if (t.exata) {
      EXPECT_EQ(Ordenados(noXML), Ordenados({aceitos.begin(), aceitos.end()}));
    } else {
      for (const std::string& c : noXML) EXPECT_TRUE(aceitos.count(c)) << "the schema refuses the code " << c;
    }
  }
}

// The version codes are the official packages' folders.
TEST(pcnConversaoReinf, VersionCodesAreTheOfficialLayoutFolders) {
  std::vector<std::string> pastas;
  for (const auto& e : fs::directory_iterator(kSchemasOficiais)) {
    const std::string nome = e.path().filename().string();
    if (e.is_directory() && nome.size() > 1 && nome[0] == 'v' &&
        std::isdigit(static_cast<unsigned char>(nome[1])))
      pastas.push_back(nome.substr(1));
  }
  EXPECT_EQ(Ordenados(pastas),
            Ordenados({CodigosTVersaoReinf.Codigos.begin(), CodigosTVersaoReinf.Codigos.end()}));
}

// For every event the system writes, in every version that publishes it, the schema file looked up by the
// kind's schema name declares the kind's element as the content of Reinf, in that version's namespace.
TEST(pcnConversaoReinf, WrittenEventsAreTheElementsTheirSchemasDeclare) {
  for (std::size_t iv = 0; iv < CodigosTVersaoReinf.Count; ++iv) {
    const auto versao = static_cast<TVersaoReinf>(iv);
    for (TTipoEvento tipo : kEscritos) {
      if (tipo == teR2055 && versao < v1_05_00) continue;
      if (tipo >= teR1050 && versao < v2_01_02) continue;
      const std::string nome =
          SchemaReinfToStr(TipoEventoToSchemaReinf(tipo)) + "-v" + VersaoReinfToStr(versao) + ".xsd";
      SCOPED_TRACE(nome);
      const Documento doc = LerXML(fs::path(TAVO_SCHEMAS_DIR) / nome);
      ASSERT_TRUE(doc) << "schema not readable";
      EXPECT_TRUE(Atributo(xmlDocGetRootElement(doc.get()), "targetNamespace")
                      .ends_with("/v" + VersaoReinfToStr(versao)));
      const auto eventos =
          Nos(doc.get(), "/xs:schema/xs:element[@name='Reinf']/xs:complexType/xs:sequence/xs:element");
      ASSERT_FALSE(eventos.empty());
      EXPECT_EQ(Atributo(eventos[0], "name"), TipoEventoToStrEvento(tipo));
    }
  }
}

TEST(pcnConversaoReinf, CodesAreReadWithoutRegardToCase) {
  bool ok = false;
  EXPECT_EQ(StrToTipoOperacao(ok, "INCLUSAO"), toInclusao);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StrToTipoOperacao(ok, "ExClUsAo"), toExclusao);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StrToTpSimNao(ok, "n"), tpNao);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StrToTipoEvento(ok, "r-2055"), teR2055);
  EXPECT_TRUE(ok);
  // Only ASCII letters fold: an accented spelling is another code.
  EXPECT_EQ(StrToTipoOperacao(ok, "alteração"), toInclusao);
  EXPECT_FALSE(ok);
}

// A value outside its enumeration (a stray integer cast to it) writes nothing instead of reading
// past the table.
TEST(pcnConversaoReinf, ValueOutsideTheEnumerationHasNoCode) {
  EXPECT_EQ(TpInscToStr(static_cast<TtpInsc>(3)), "");
  EXPECT_EQ(VersaoReinfToStr(static_cast<TVersaoReinf>(7)), "");
  EXPECT_EQ(VersaoReinfToDbl(static_cast<TVersaoReinf>(7)), 0.0);
  EXPECT_EQ(TipoEventoToSchemaReinf(static_cast<TTipoEvento>(22)), schErro);
  EXPECT_EQ(LayOutReinfToSchema(static_cast<TLayOutReinf>(2)), schErro);
}

TEST(pcnConversaoReinf, VersionsTextAndNumber) {
  const std::vector<std::pair<TVersaoReinf, double>> numeros{
      {v1_02_00, 1.2}, {v1_03_00, 1.3},  {v1_03_02, 1.32}, {v1_04_00, 1.4},
      {v1_05_00, 1.5}, {v1_05_01, 1.51}, {v2_01_02, 2.12}};
  ASSERT_EQ(numeros.size(), CodigosTVersaoReinf.Count);
  for (const auto& [v, numero] : numeros)
    EXPECT_DOUBLE_EQ(VersaoReinfToDbl(v), numero) << VersaoReinfToStr(v);
  EXPECT_EQ("evtTomadorServicos-v" + VersaoReinfToStr(v1_04_00) + ".xsd", "evtTomadorServicos-v1_04_00.xsd");
  // Writers compare versions by ordinal.
  EXPECT_LT(v1_03_02, v1_04_00);
  EXPECT_LT(v1_05_00, v1_05_01);
  // Only layout 2.x goes through the asynchronous REST batch.
  EXPECT_FALSE(LeiauteAssincrono(v1_05_01));
  EXPECT_TRUE(LeiauteAssincrono(v2_01_02));
}

TEST(pcnConversaoReinf, VersionAsPeopleWriteIt) {
  const std::pair<const char*, TVersaoReinf> validos[] = {
      {"2.1.2", v2_01_02}, {"2_01_02", v2_01_02},  {"v2_01_02", v2_01_02}, {"1.05.01", v1_05_01},
      {"1.5.1", v1_05_01}, {"V1_03_02", v1_03_02}, {"1.4.0", v1_04_00}};
  for (const auto& [texto, versao] : validos) {
    bool ok = false;
    EXPECT_EQ(TextoToVersaoReinf(ok, texto), versao) << texto;
    EXPECT_TRUE(ok) << texto;
  }
  for (const char* invalido : {"", "2", "2.1", "2.1.2.0", "2.001.2", "2.1.3", "x2.1.2", "2..2", "1.05.01 "}) {
    bool ok = true;
    TextoToVersaoReinf(ok, invalido);
    EXPECT_FALSE(ok) << invalido;
  }
}

TEST(pcnConversaoReinf, EventKindOfADocument) {
  bool ok = false;
  EXPECT_EQ(StringXMLToTipoEvento(ok,
                                  "<?xml version=\"1.0\"?><Reinf xmlns=\"x\"><evtServTom id=\"ID1\">"
                                  "<ideEvento/></evtServTom></Reinf>"),
            teR2010);
  EXPECT_TRUE(ok);
  // Kinds are tried in enumeration order: R-2099 (second) wins over R-1070 when both occur.
  EXPECT_EQ(StringXMLToTipoEvento(ok, "<evtTabProcesso/><evtFechaEvPer>"), teR2099);
  EXPECT_TRUE(ok);
  // "<evtTotal" inside "<evtTotalContrib" is not an R-5001 start tag.
  EXPECT_EQ(StringXMLToTipoEvento(ok, "<Reinf><evtTotalContrib id=\"ID\"></evtTotalContrib></Reinf>"),
            teR5011);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StringXMLToTipoEvento(ok, "<evtTotal\r\nid=\"ID\"></evtTotal>"), teR5001);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StringXMLToTipoEvento(ok, "<evtAqProd>"), teR2055);
  EXPECT_TRUE(ok);
  // "<evtFech" is R-4099, not the start of R-2099's "<evtFechaEvPer".
  EXPECT_EQ(StringXMLToTipoEvento(ok, "<Reinf><evtFech id=\"ID\">"), teR4099);
  EXPECT_TRUE(ok);
  for (const char* semEvento :
       {"", "<Reinf/>", "evtServTom", "<evtServTomX>", "<EVTSERVTOM>", "<evtServTom"}) {
    // A start tag cut at the end of the text still names the kind; the others do not.
    const bool esperado = std::string_view(semEvento) == "<evtServTom";
    EXPECT_EQ(StringXMLToTipoEvento(ok, semEvento), esperado ? teR2010 : teR1000) << semEvento;
    EXPECT_EQ(ok, esperado) << semEvento;
  }

  EXPECT_EQ(StringINIToTipoEvento(ok, "[ideEvento]\r\nperApur=2021-08\r\n[evtExclusao]\r\n"), teR9000);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StringINIToTipoEvento(ok, "[evtTotalContrib]\r\n"), teR5011);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StringINIToTipoEvento(ok, "[evtServTomX]\r\nevtServTom=1"), teR1000);
  EXPECT_FALSE(ok);
}

// The validator looks each schema up by base name + "-v" + version text + ".xsd" in one folder; the
// build's folder must hold a file under that name for every event the system writes, in every
// version that publishes it. R-2055 (from 1.05.00) is published under its namespace name.
TEST(pcnConversaoReinf, SchemaFileOfEveryWrittenEventIsFoundByItsBaseName) {
  const fs::path pasta = TAVO_SCHEMAS_DIR;
  ASSERT_TRUE(fs::is_directory(pasta)) << "schema folder not found: " << pasta;
  for (std::size_t iv = 0; iv < CodigosTVersaoReinf.Count; ++iv) {
    const auto versao = static_cast<TVersaoReinf>(iv);
    for (TTipoEvento tipo : kEscritos) {
      if (tipo == teR2055 && versao < v1_05_00) continue;
      if (tipo >= teR1050 && versao < v2_01_02) continue;
      const std::string nome =
          SchemaReinfToStr(TipoEventoToSchemaReinf(tipo)) + "-v" + VersaoReinfToStr(versao) + ".xsd";
      EXPECT_TRUE(fs::is_regular_file(pasta / nome)) << "missing " << (pasta / nome);
    }
  }
  for (TVersaoReinf versao : {v1_05_00, v1_05_01, v2_01_02}) {
    const std::string porNamespace = "evt2055AquisicaoProdRural-v" + VersaoReinfToStr(versao) + ".xsd";
    EXPECT_TRUE(fs::is_regular_file(pasta / porNamespace)) << porNamespace;
  }
}
