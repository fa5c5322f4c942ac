#include "pcnConversaoReinf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pcnConversao.h"
#include "pcnConversaoReinfV2.h"
#include "pcnInscricao.h"

namespace {

std::string Maiusculo(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}
std::string Minusculo(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// One coded enumeration seen through its named conversions, with the codes it must write, listed
// here independently of the tables under test.
struct Tabela {
  std::string nome;
  std::size_t count;
  std::function<std::string(int)> ToStr;
  std::function<int(bool&, std::string_view)> StrTo;
  std::vector<std::string> codigos;
};

template <class E, E Ultimo>
Tabela Faz(std::string nome, const pcn::TTabelaCodigos<E, Ultimo>& tabela, std::string (*toStr)(E),
           E (*strTo)(bool&, std::string_view), std::vector<std::string> codigos) {
  return {std::move(nome), tabela.Count, [toStr](int i) { return toStr(static_cast<E>(i)); },
          [strTo](bool& ok, std::string_view s) { return static_cast<int>(strTo(ok, s)); },
          std::move(codigos)};
}

std::vector<Tabela> TodasAsTabelas() {
  return {
      Faz("TpcnTipoAmbiente", CodigosTpcnTipoAmbiente, TpAmbToStr, StrToTpAmb, {"1", "2"}),
      Faz("TVersaoReinf", CodigosTVersaoReinf, VersaoReinfToStr, StrToVersaoReinf,
          {"1_02_00", "1_03_00", "1_03_02", "1_04_00", "1_05_00", "1_05_01", "2_01_02"}),
      Faz("TTipoEvento", CodigosTTipoEvento, TipoEventoToStr, StrToTipoEvento,
          {"R-1000", "R-2099", "R-1070", "R-2010", "R-2020", "R-2030", "R-2040", "R-2050", "R-2055", "R-2060",
           "R-2070", "R-2098", "R-3010", "R-5001", "R-5011", "R-9000", "R-1050", "R-4010", "R-4020", "R-4040",
           "R-4080", "R-4099"}),
      Faz("TTipoEvento element", ElementosTTipoEvento, TipoEventoToStrEvento, StrEventoToTipoEvento,
          {"evtInfoContri", "evtFechaEvPer", "evtTabProcesso", "evtServTom", "evtServPrest",
           "evtAssocDespRec", "evtAssocDespRep", "evtComProd", "evtAqProd", "evtCPRB", "evtPgtosDivs",
           "evtReabreEvPer", "evtEspDesportivo", "evtTotal", "evtTotalContrib", "evtExclusao", "evtTabLig",
           "evtRetPF", "evtRetPJ", "evtBenefNId", "evtRetRec", "evtFech"}),
      Faz("TReinfSchema", CodigosTReinfSchema, SchemaReinfToStr, StrToSchemaReinf,
          {"evtInfoContribuinte", "evtFechamento", "evtTabProcesso", "evtTomadorServicos",
           "evtPrestadorServicos", "evtRecursoRecebidoAssociacao", "evtRecursoRepassadoAssociacao",
           "evtInfoProdRural", "evtAquisicaoProdRural", "evtInfoCPRB", "evtPgtosDivs", "evtReabreEvPer",
           "evtEspDesportivo", "evtTotal", "evtTotalConsolid", "evtExclusao", "Erro", "ConsultaLoteEventos",
           "EnvioLoteEventos", "evt1050TabLig", "evt4010PagtoBeneficiarioPF", "evt4020PagtoBeneficiarioPJ",
           "evt4040PagtoBenefNaoIdentificado", "evt4080RetencaoRecebimento", "evt4099FechamentoDirf"}),
      Faz("TLayOutReinf", CodigosTLayOutReinf, LayOutReinfToServico, ServicoToLayOutReinf,
          {"EnviarLoteEventos", "ConsultarLoteEventos"}),
      Faz("TprocEmi", CodigosTprocEmi, ProcEmiToStr, StrToProcEmi, {"0", "1", "2"}),
      Faz("TtpInsc", CodigosTtpInsc, TpInscToStr, StrToTpInsc, {"1", "2", "4"}),
      Faz("TIndRetificacao", CodigosTIndRetificacao, IndRetificacaoToStr, StrToIndRetificacao, {"1", "2"}),
      Faz("TTipoOperacao", CodigosTTipoOperacao, TipoOperacaoToStr, StrToTipoOperacao,
          {"inclusao", "alteracao", "exclusao"}),
      Faz("TtpSimNao", CodigosTtpSimNao, TpSimNaoToStr, StrToTpSimNao, {"S", "N"}),
      Faz("TindEscrituracao", CodigosTindEscrituracao, IndEscrituracaoToStr, StrToIndEscrituracao,
          {"0", "1"}),
      Faz("TindDesoneracao", CodigosTindDesoneracao, IndDesoneracaoToStr, StrToIndDesoneracao, {"0", "1"}),
      Faz("TindAcordoIsenMulta", CodigosTindAcordoIsenMulta, IndAcordoIsenMultaToStr, StrToIndAcordoIsenMulta,
          {"0", "1"}),
      Faz("TindSitPJ", CodigosTindSitPJ, IndSitPJToStr, StrToIndSitPJ, {"0", "1", "2", "3", "4"}),
      Faz("TtpProc", CodigosTtpProc, TpProcToStr, StrToTpProc, {"1", "2"}),
      Faz("TindUniao", CodigosTindUniao, IndUniaoToStr, StrToIndUniao, {"0", "1"}),
      // Layout 2.x (pcnConversaoReinfV2.h).
      Faz("TtpEntLig", CodigosTtpEntLig, TpEntLigToStr, StrToTpEntLig, {"1", "2", "3", "4"}),
      Faz("TtpInscEstabPagto", CodigosTtpInscEstabPagto, TpInscEstabPagtoToStr, StrToTpInscEstabPagto,
          {"1", "2", "3"}),
      Faz("TrelDep", CodigosTrelDep, RelDepToStr, StrToRelDep, {"1", "2", "3", "6", "9", "10", "11", "12", "99"}),
      Faz("TindTpDeducao", CodigosTindTpDeducao, IndTpDeducaoToStr, StrToIndTpDeducao,
          {"1", "2", "3", "4", "5", "7", "8"}),
      Faz("TtpIsencao", CodigosTtpIsencao, TpIsencaoToStr, StrToTpIsencao,
          {"1", "2", "3", "4", "5", "6", "7", "8", "10", "11", "99"}),
      Faz("TindOrigRec", CodigosTindOrigRec, IndOrigRecToStr, StrToIndOrigRec, {"1", "2"}),
      Faz("TindNIF", CodigosTindNIF, IndNIFToStr, StrToIndNIF, {"1", "2", "3"}),
      Faz("TindFciScp", CodigosTindFciScp, IndFciScpToStr, StrToIndFciScp, {"1", "2"}),
      Faz("TisenImun", CodigosTisenImun, IsenImunToStr, StrToIsenImun, {"2", "3"}),
      Faz("TfechRet", CodigosTfechRet, FechRetToStr, StrToFechRet, {"0", "1"}),
      Faz("TindAutoria", CodigosTindAutoria, IndAutoriaToStr, StrToIndAutoria, {"1", "2"}),
      Faz("TpindObra", CodigosTpindObra, IndObraToStr, StrToIndObra, {"0", "1", "2"}),
      Faz("TpindCPRB", CodigosTpindCPRB, IndCPRBToStr, StrToIndCPRB, {"0", "1"}),
      Faz("TtpRepasse", CodigosTtpRepasse, TpRepasseToStr, StrToTpRepasse, {"1", "2", "3", "4", "5"}),
      Faz("TindCom", CodigosTindCom, IndComToStr, StrToIndCom, {"1", "7", "8", "9"}),
      Faz("TdetAquis", CodigosTdetAquis, DetAquisToStr, StrToDetAquis, {"1", "2", "3", "4", "5", "6", "7"}),
      Faz("TtpAjuste", CodigosTtpAjuste, TpAjusteToStr, StrToTpAjuste, {"0", "1"}),
      Faz("TcodAjuste", CodigosTcodAjuste, CodAjusteToStr, StrToCodAjuste,
          {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}),
      Faz("TindExistInfo", CodigosTindExistInfo, IndExistInfoToStr, StrToIndExistInfo, {"1", "2", "3"}),
      Faz("TindSusp", CodigosTindSusp, IndSuspToStr, StrToIndSusp,
          {"01", "02", "03", "04", "05", "08", "09", "10", "11", "12", "13", "90", "92"}),
      Faz("TpClassTrib", CodigosTpClassTrib, ClassTribToStr, StrToClassTrib,
          {"00", "01", "02", "03", "04", "06", "07", "08", "09", "10",
           "11", "13", "14", "21", "22", "60", "70", "80", "85", "99"}),
  };
}

}  // namespace

// Every value of every table writes its code and reads back from it, whatever the letter case;
// a code of no value reads as the first value with "not found".
TEST(pcnConversaoReinf, EveryValueOfEveryTableRoundTrips) {
  for (const Tabela& t : TodasAsTabelas()) {
    SCOPED_TRACE(t.nome);
    ASSERT_EQ(t.codigos.size(), t.count);
    for (int i = 0; i < static_cast<int>(t.count); ++i) {
      const std::string codigo = t.ToStr(i);
      EXPECT_EQ(codigo, t.codigos[i]) << "ordinal " << i;
      for (const std::string& lido : {codigo, Maiusculo(codigo), Minusculo(codigo)}) {
        bool ok = false;
        EXPECT_EQ(t.StrTo(ok, lido), i) << "code " << lido;
        EXPECT_TRUE(ok) << "code " << lido;
      }
    }
    for (const std::string& desconhecido :
         std::vector<std::string>{"", "?", "zz9", " " + t.codigos[0], t.codigos[0] + " "}) {
      bool ok = true;
      EXPECT_EQ(t.StrTo(ok, desconhecido), 0) << "code [" << desconhecido << "]";
      EXPECT_FALSE(ok) << "code [" << desconhecido << "]";
    }
  }
}

// The codes that do not follow the ordinal: gaps read as "not found".
TEST(pcnConversaoReinf, IrregularCodes) {
  bool ok = true;
  EXPECT_EQ(TpInscToStr(tiCNO), "4");
  EXPECT_EQ(StrToTpInsc(ok, "3"), tiCNPJ);
  EXPECT_FALSE(ok);

  EXPECT_EQ(IndComToStr(icProdIsenta), "7");
  for (const char* lacuna : {"0", "2", "3", "4", "5", "6"}) {
    StrToIndCom(ok, lacuna);
    EXPECT_FALSE(ok) << lacuna;
  }

  EXPECT_EQ(IndSuspToStr(siSentencaMandadoSegurancaFavoravelContribuinte), "08");
  EXPECT_EQ(IndSuspToStr(siDecisaoDefinitivaAFavorDoContribuinte), "90");
  EXPECT_EQ(IndSuspToStr(siSemSuspensaoDaExigibilidade), "92");
  for (const char* lacuna : {"06", "07", "14", "91", "1", "8"}) {
    EXPECT_EQ(StrToIndSusp(ok, lacuna), siLiminarMandadoSeguranca) << lacuna;
    EXPECT_FALSE(ok) << lacuna;
  }

  EXPECT_EQ(CodigosTpClassTrib.Count, 20u);
  EXPECT_EQ(static_cast<int>(ct06), static_cast<int>(ct04) + 1);
  EXPECT_EQ(ClassTribToStr(ct06), "06");
  for (const char* lacuna : {"05", "12", "15", "20", "0", "6"}) {
    EXPECT_EQ(StrToClassTrib(ok, lacuna), ct00) << lacuna;
    EXPECT_FALSE(ok) << lacuna;
  }

  EXPECT_EQ(CodAjusteToStr(caOutras), "11");
  EXPECT_EQ(StrToCodAjuste(ok, "10"), caValAporte);
  EXPECT_TRUE(ok);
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
      {v1_02_00, 1.2}, {v1_03_00, 1.3}, {v1_03_02, 1.32}, {v1_04_00, 1.4}, {v1_05_00, 1.5}, {v1_05_01, 1.51}, {v2_01_02, 2.12}};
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
      {"2.1.2", v2_01_02}, {"2_01_02", v2_01_02}, {"v2_01_02", v2_01_02}, {"1.05.01", v1_05_01},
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

TEST(pcnConversaoReinf, EventKindMapsToTheSchemaOfTheSamePosition) {
  const std::vector<std::pair<TTipoEvento, TReinfSchema>> pares{{teR1000, schevtInfoContribuinte},
                                                                {teR2099, schevtFechamento},
                                                                {teR1070, schevtTabProcesso},
                                                                {teR2010, schevtTomadorServicos},
                                                                {teR2020, schevtPrestadorServicos},
                                                                {teR2030, schevtRecursoRecebidoAssociacao},
                                                                {teR2040, schevtRecursoRepassadoAssociacao},
                                                                {teR2050, schevtInfoProdRural},
                                                                {teR2055, schevtAquisicaoProdRural},
                                                                {teR2060, schevtInfoCPRB},
                                                                {teR2070, schevtPgtosDivs},
                                                                {teR2098, schevtReabreEvPer},
                                                                {teR3010, schevtEspDesportivo},
                                                                {teR5001, schevtTotal},
                                                                {teR5011, schevtTotalConsolid},
                                                                {teR9000, schevtExclusao},
                                                                {teR1050, schevt1050TabLig},
                                                                {teR4010, schevt4010PagtoBeneficiarioPF},
                                                                {teR4020, schevt4020PagtoBeneficiarioPJ},
                                                                {teR4040, schevt4040PagtoBenefNaoIdentificado},
                                                                {teR4080, schevt4080RetencaoRecebimento},
                                                                {teR4099, schevt4099FechamentoDirf}};
  ASSERT_EQ(pares.size(), CodigosTTipoEvento.Count);
  for (const auto& [tipo, schema] : pares)
    EXPECT_EQ(TipoEventoToSchemaReinf(tipo), schema) << TipoEventoToStr(tipo);

  EXPECT_EQ(SchemaReinfToStr(TipoEventoToSchemaReinf(teR2055)), "evtAquisicaoProdRural");
  EXPECT_EQ(LayOutReinfToSchema(LayEnvioLoteEventos), schEnvioLoteEventos);
  EXPECT_EQ(LayOutReinfToSchema(LayConsultaLoteEventos), schConsultaLoteEventos);
  EXPECT_EQ(SchemaReinfToStr(LayOutReinfToSchema(LayEnvioLoteEventos)), "EnvioLoteEventos");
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
  namespace fs = std::filesystem;
  const fs::path pasta = TAVO_SCHEMAS_DIR;
  ASSERT_TRUE(fs::is_directory(pasta)) << "schema folder not found: " << pasta;
  const TTipoEvento escritos[] = {teR1000, teR1070, teR2010, teR2020, teR2040, teR2050, teR2055, teR2060,
                                  teR2098, teR2099, teR9000, teR1050, teR4010, teR4020, teR4040, teR4080,
                                  teR4099};
  for (std::size_t iv = 0; iv < CodigosTVersaoReinf.Count; ++iv) {
    const auto versao = static_cast<TVersaoReinf>(iv);
    for (TTipoEvento tipo : escritos) {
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
