// R-2040, R-2050, R-2055 and R-2060: golden documents (fixed Id), R-2040's establishment inside
// ideContri, R-2055's indOpcCP, optional zero amounts, codSusp written as given, the list-size
// alerts, and the groups that older layouts place elsewhere.
#include <gtest/gtest.h>

#include <string>

#include "ReinfTesteDono.h"
#include "pcnEventosReinf.h"
#include "pcnReinfAmostras.h"
#include "pcnReinfR2040.h"
#include "pcnReinfR2050.h"
#include "pcnReinfR2055.h"
#include "pcnReinfR2060.h"

using reinf_teste::TDonoTeste;

namespace {

// Same fixed Id as the other Reinf test files, so the golden texts can embed it.
const std::string kId = "ID1123456780000002021080914300500042";
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// Expected ideEvento of an original event. The R-2060 golden test spells out its own because it
// switches to rectification.
const std::string kIdeEvento =
    "<ideEvento><indRetif>1</indRetif><perApur>2021-08</perApur><tpAmb>2</tpAmb><procEmi>1</procEmi>"
    "<verProc>1.0</verProc></ideEvento>";

// Header filler for every event in this file. NrRecibo is filled but reaches the output only when
// indRetif is set to rectification, as the R-2060 test does.
template <class E>
void Cabecalho(E& e) {
  e.Id = kId;
  e.ideEvento.indRetif = trOriginal;
  e.ideEvento.NrRecibo = "1-00-1234-2108-1";
  e.ideEvento.perApur = "2021-08";
  e.ideEvento.ProcEmi = peAplicEmpregador;
  e.ideEvento.VerProc = "1.0";
  e.ideContri.TpInsc = tiCNPJ;
  e.ideContri.NrInsc = "12345678000195";
}

// The complete sample event of a kind, added to the container's list.
template <class E>
E& Amostra(TReinfEventos& eventos, const char* nomeEvento, const std::string& variante = "original") {
  // AmostraReinf finds the sample by event name, and Preencher adds a filled event of the given
  // variant to eventos. static_cast does no runtime check, so E must be the type that matches
  // nomeEvento.
  return static_cast<E&>(AmostraReinf(nomeEvento)->Preencher(eventos, variante));
}

// Substring check for fragment tests where a full golden text would be too long.
bool Contem(const std::string& texto, const std::string& trecho) {
  return texto.find(trecho) != std::string::npos;
}

TEST(R2040, DocumentoDeOuroComIdeEstabDentroDeIdeContri) {
  TDonoTeste dono;
  dono.versaoDF = v1_05_01;
  // The establishment is filled through e.ideEstab, yet the expected text writes ideEstab inside
  // ideContri, after tpInsc and nrInsc.
  TevtAssocDespRep e(&dono);
  Cabecalho(e);
  e.ideEstab.tpInscEstab = tiCNPJ;
  e.ideEstab.nrInscEstab = "12345678000195";
  auto& rep1 = e.ideEstab.recursosRep.New();
  rep1.cnpjAssocDesp = "11222333000181";
  rep1.vlrTotalRep = 1234.5;
  // 61.73 is expected as "61,73": a comma and two decimals.
  rep1.vlrTotalRet = 61.73;
  rep1.vlrTotalNRet = 0;  // optional: left out
  auto& rec = rep1.infoRecurso.New();
  rec.tpRepasse = trPublicidade;
  rec.descRecurso = "Placas no estadio";
  rec.vlrBruto = 1234.5;
  rec.vlrRetApur = 0;  // mandatory: "0,00"
  auto& proc = rep1.infoProc.New();
  proc.tpProc = tpJudicial;
  proc.nrProc = "00012345620214013400";
  // This codSusp is a string, unlike R-2010's integer codSuspPrinc, so "007" keeps its leading
  // zeros in the output.
  proc.codSusp = "007";  // a text: written as given, neither padded nor cut
  proc.vlrNRet = 61.73;
  // An association without processes ends after its resources (the schema requires one resource).
  auto& rep2 = e.ideEstab.recursosRep.New();
  // The second association has no infoProc, and its expected recursosRep closes right after
  // infoRecurso. Its vlrTotalNRet of 1 is nonzero, so it is written as "1,00".
  rep2.cnpjAssocDesp = "44555666000172";
  rep2.vlrTotalRep = 100;
  rep2.vlrTotalRet = 5;
  rep2.vlrTotalNRet = 1;
  auto& rec2 = rep2.infoRecurso.New();
  rec2.tpRepasse = trPublicidade;
  rec2.descRecurso = "Faixas";
  rec2.vlrBruto = 100;
  rec2.vlrRetApur = 5;
  ASSERT_TRUE(e.GerarXML());
  EXPECT_EQ(
      e.XML(),
      kDecl +
          "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtRecursoRepassadoAssociacao/v1_05_01\">"
          "<evtAssocDespRep id=\"" +
          kId + "\">" + kIdeEvento +
          "<ideContri><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc><ideEstab><tpInscEstab>1</tpInscEstab>"
          "<nrInscEstab>12345678000195</nrInscEstab><recursosRep><cnpjAssocDesp>11222333000181</"
          "cnpjAssocDesp>"
          "<vlrTotalRep>1234,50</vlrTotalRep><vlrTotalRet>61,73</vlrTotalRet><infoRecurso>"
          "<tpRepasse>3</tpRepasse><descRecurso>Placas no estadio</descRecurso><vlrBruto>1234,50</vlrBruto>"
          "<vlrRetApur>0,00</vlrRetApur></infoRecurso><infoProc><tpProc>2</tpProc>"
          "<nrProc>00012345620214013400</nrProc><codSusp>007</codSusp><vlrNRet>61,73</vlrNRet></infoProc>"
          "</recursosRep><recursosRep><cnpjAssocDesp>44555666000172</cnpjAssocDesp>"
          "<vlrTotalRep>100,00</vlrTotalRep><vlrTotalRet>5,00</vlrTotalRet><vlrTotalNRet>1,00</vlrTotalNRet>"
          "<infoRecurso><tpRepasse>3</tpRepasse><descRecurso>Faixas</descRecurso><vlrBruto>100,00</vlrBruto>"
          "<vlrRetApur>5,00</vlrRetApur></infoRecurso>"
          "</recursosRep></ideEstab></ideContri></evtAssocDespRep></Reinf>");
  // Neither the zero optional amount nor the second association's missing processes may produce an
  // alert.
  EXPECT_TRUE(e.Gerador.ListaDeAlertas.empty());
  EXPECT_EQ(reinf_teste::ErrosNoSchema(e, "evtAssocDespRep"), "");
}

TEST(R2060, DocumentoDeOuroAjustesAntesDosProcessos) {
  TDonoTeste dono;
  dono.versaoDF = v1_05_01;
  TevtCPRB e(&dono);
  Cabecalho(e);
  // Rectification puts nrRecibo between indRetif 2 and perApur. That is why this expected text
  // spells out its own ideEvento instead of using kIdeEvento.
  e.ideEvento.indRetif = trRetificacao;
  auto& estab = e.infoCPRB.ideEstab;
  estab.tpInscEstab = tiCNO;
  estab.nrInscEstab = "123456789012";
  estab.vlrRecBrutaTotal = 100000;
  estab.vlrCPApurTotal = 1500;
  estab.vlrCPRBSuspTotal = 0;  // optional: left out
  auto& cod = estab.tipoCod.New();
  cod.codAtivEcon = "10000001";
  cod.vlrRecBrutaAtiv = 100000;
  // vlrExcRecBruta and vlrAdicRecBruta are written as "0,00" when zero, while vlrCPRBapur below is
  // left out when zero.
  cod.vlrExcRecBruta = 0;
  cod.vlrAdicRecBruta = 0;
  cod.vlrBcCPRB = 100000;
  cod.vlrCPRBapur = 0;  // optional: left out
  // tipoAjuste is expected before infoProc inside tipoCod; taAcrescimo is written as 1 and
  // caValAporte as 10.
  auto& aj = cod.tipoAjuste.New();
  aj.tpAjuste = taAcrescimo;
  aj.codAjuste = caValAporte;
  aj.vlrAjuste = 12.3;
  aj.descAjuste = "Aporte";
  aj.dtAjuste = "2021-07";
  auto& proc = cod.infoProc.New();
  proc.tpProc = tpAdministrativo;
  proc.nrProc = "555";
  proc.vlrCPRBSusp = 0;  // mandatory: "0,00"
  ASSERT_TRUE(e.GerarXML());
  EXPECT_EQ(e.XML(),
            kDecl +
                "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtInfoCPRB/v1_05_01\">"
                "<evtCPRB id=\"" +
                kId +
                "\"><ideEvento><indRetif>2</indRetif>"
                "<nrRecibo>1-00-1234-2108-1</nrRecibo><perApur>2021-08</perApur><tpAmb>2</tpAmb>"
                "<procEmi>1</procEmi><verProc>1.0</verProc></ideEvento>"
                "<ideContri><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideContri>"
                "<infoCPRB><ideEstab><tpInscEstab>4</tpInscEstab><nrInscEstab>123456789012</nrInscEstab>"
                "<vlrRecBrutaTotal>100000,00</vlrRecBrutaTotal><vlrCPApurTotal>1500,00</vlrCPApurTotal>"
                "<tipoCod><codAtivEcon>10000001</codAtivEcon><vlrRecBrutaAtiv>100000,00</vlrRecBrutaAtiv>"
                "<vlrExcRecBruta>0,00</vlrExcRecBruta><vlrAdicRecBruta>0,00</vlrAdicRecBruta>"
                "<vlrBcCPRB>100000,00</vlrBcCPRB><tipoAjuste><tpAjuste>1</tpAjuste>"
                "<codAjuste>10</codAjuste><vlrAjuste>12,30</vlrAjuste><descAjuste>Aporte</descAjuste>"
                "<dtAjuste>2021-07</dtAjuste></tipoAjuste><infoProc><tpProc>1</tpProc><nrProc>555</nrProc>"
                "<vlrCPRBSusp>0,00</vlrCPRBSusp></infoProc></tipoCod></ideEstab></infoCPRB>"
                "</evtCPRB></Reinf>");
  EXPECT_EQ(reinf_teste::ErrosNoSchema(e, "evtCPRB"), "");
}

TEST(R2060, CodAtivEconLongoEEscritoInteiroComAlertaDeTamanho) {
  TDonoTeste dono;
  TReinfEventos eventos(&dono);
  // Starting from the complete R-2060 sample means the single expected alert comes from the code
  // changed on the next line.
  auto& e = Amostra<TevtCPRB>(eventos, "R-2060");
  // Items(0) is the sample's first tipoCod. Nine characters are over the allowed length, yet the
  // whole value is still written.
  e.infoCPRB.ideEstab.tipoCod.Items(0).codAtivEcon = "123456789";
  ASSERT_TRUE(e.GerarXML());
  EXPECT_TRUE(Contem(e.XML(), "<codAtivEcon>123456789</codAtivEcon>"));
  ASSERT_EQ(e.Gerador.ListaDeAlertas.size(), 1u);
  // The alert path has empty parentheses after codAtivEcon and ends with the rejected value in
  // brackets.
  EXPECT_TRUE(Contem(e.Gerador.ListaDeAlertas[0],
                     "/codAtivEcon() - Tamanho maior que o máximo permitido [123456789]."))
      << e.Gerador.ListaDeAlertas[0];
}

TEST(R2055, IndOpcCPSoQuandoInformadoEntreNrInscProdEDetAquis) {
  // Each string is built from a literal; the empty one means indOpcCP is not informed.
  for (const std::string indOpcCP : {"", "S"}) {
    TDonoTeste dono;
    dono.versaoDF = v1_05_01;
    TReinfEventos eventos(&dono);
    auto& e = Amostra<TevtAqProd>(eventos, "R-2055");
    // Replaces the sample's own value, which the DetAquisPorVersao test shows to be "S".
    e.infoAquisProd.ideEstabAdquir.indOpcCP = indOpcCP;
    ASSERT_TRUE(e.GerarXML());
    // With indOpcCP empty, the expected fragment runs straight from nrInscProd to detAquis; with
    // "S", the element sits between them.
    const std::string meio = indOpcCP.empty() ? "" : "<indOpcCP>S</indOpcCP>";
    EXPECT_TRUE(
        Contem(e.XML(), "<ideProdutor><tpInscProd>2</tpInscProd><nrInscProd>12345678909</nrInscProd>" + meio +
                            "<detAquis><indAquis>1</indAquis>"))
        << e.XML();
    // Also checks that the element name appears nowhere in the document when indOpcCP is empty.
    EXPECT_EQ(Contem(e.XML(), "indOpcCP"), !indOpcCP.empty());
  }
}

// Layout 1.05.00 places detAquis after ideProdutor; from 1.05.01 on it lies inside it.
TEST(R2055, DetAquisPorVersao) {
  // For each version the fragments pin where ideProdutor closes: before detAquis in 1.05.00, and
  // after the last detAquis from 1.05.01 on.
  for (TVersaoReinf versao : {v1_05_00, v1_05_01}) {
    TDonoTeste dono;
    dono.versaoDF = versao;
    TReinfEventos eventos(&dono);
    auto& e = Amostra<TevtAqProd>(eventos, "R-2055");
    ASSERT_TRUE(e.GerarXML());
    const std::string trecho = versao == v1_05_00 ? "<indOpcCP>S</indOpcCP></ideProdutor><detAquis>"
                                                  : "<indOpcCP>S</indOpcCP><detAquis>";
    EXPECT_TRUE(Contem(e.XML(), trecho)) << e.XML();
    EXPECT_TRUE(Contem(e.XML(), versao == v1_05_00 ? "</detAquis></ideEstabAdquir>"
                                                   : "</detAquis></ideProdutor></ideEstabAdquir>"));
  }
}

// Same counter as in the R-2010 tests: it restarts one character after each match, so overlapping
// matches count too.
int Ocorrencias(const std::string& texto, const std::string& trecho) {
  int n = 0;
  for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
  return n;
}

// Four kinds of sale are the most the writer expects; a fifth is written and raises one alert.
TEST(R2050, CincoTiposComSaoEscritosComUmAlertaQuatroSemAlerta) {
  // Four is the most tipoCom items written without an alert; five is one past it.
  for (int n : {4, 5}) {
    TDonoTeste dono;
    TReinfEventos eventos(&dono);
    auto& e = Amostra<TevtComProd>(eventos, "R-2050");
    auto& tipoCom = e.infoComProd.ideEstab.tipoCom;
    while (tipoCom.Count() < n) tipoCom.New().vlrRecBruta = 1;
    ASSERT_TRUE(e.GerarXML());
    // All n items must be written, including the fifth one that raises the alert.
    EXPECT_EQ(Ocorrencias(e.XML(), "<tipoCom>"), n);
    const auto& alertas = e.Gerador.ListaDeAlertas;
    if (n == 4) {
      EXPECT_TRUE(alertas.empty());
    } else {
      ASSERT_EQ(alertas.size(), 1u);
      EXPECT_TRUE(Contem(alertas[0],
                         " ID:/tipoCom(Lista de Tipos de Comercialização) - Número de ocorrências "
                         "maior que o máximo permitido - Máximo 4."))
          << alertas[0];
    }
  }
}

TEST(R20xx, ListasAcimaDoMaximoDe3_6GeramAlertaComONomeDoGrupo) {
  TDonoTeste dono;
  dono.versaoDF = v1_05_01;
  TReinfEventos eventos(&dono);
  // Both samples go into the same container, yet each event's Gerador has its own alert list, so
  // each later size check expects exactly one alert.
  auto& r2040 = Amostra<TevtAssocDespRep>(eventos, "R-2040");
  auto& rep = r2040.ideEstab.recursosRep.Items(0);
  while (rep.infoProc.Count() <= 50) rep.infoProc.New().nrProc = "1";
  ASSERT_TRUE(r2040.GerarXML());
  ASSERT_EQ(r2040.Gerador.ListaDeAlertas.size(), 1u);
  EXPECT_TRUE(Contem(r2040.Gerador.ListaDeAlertas[0],
                     " ID:/infoProc(Lista de Informações de Processos) - "
                     "Número de ocorrências maior que o máximo permitido - Máximo 50."));

  auto& r2055 = Amostra<TevtAqProd>(eventos, "R-2055");
  // Likewise, <= 4 leaves five detAquis items, one over the maximum of 4.
  while (r2055.infoAquisProd.ideEstabAdquir.detAquis.Count() <= 4)
    r2055.infoAquisProd.ideEstabAdquir.detAquis.New().vlrBruto = 1;
  ASSERT_TRUE(r2055.GerarXML());
  ASSERT_EQ(r2055.Gerador.ListaDeAlertas.size(), 1u);
  // The expected detAquis alert carries the label "Lista de Tipos de Comercialização", the same
  // text as R-2050's tipoCom alert.
  EXPECT_TRUE(Contem(r2055.Gerador.ListaDeAlertas[0],
                     " ID:/detAquis(Lista de Tipos de Comercialização) - "
                     "Número de ocorrências maior que o máximo permitido - Máximo 4."));
}

// Layout 1.02.00 keeps the processes elsewhere: R-2040 inside the (last) resource detail, R-2050
// and R-2060 beside the kinds of sale / activity codes, and R-2060 writes vlrCPRBSusp first.
TEST(R20xx, ProcessosNoLugarDoLayout1_02_00) {
  TDonoTeste dono;
  // v1_02_00 makes the same samples use the older placement of processes checked below.
  dono.versaoDF = v1_02_00;
  TReinfEventos eventos(&dono);
  auto& r2040 = Amostra<TevtAssocDespRep>(eventos, "R-2040");
  ASSERT_TRUE(r2040.GerarXML());
  // Two resource details end with vlrRetApur 375,00. One is followed by another infoRecurso, the
  // other by infoProc, and the processes close inside the last infoRecurso of recursosRep.
  EXPECT_TRUE(Contem(r2040.XML(), "<vlrRetApur>375,00</vlrRetApur></infoRecurso><infoRecurso>"));
  EXPECT_TRUE(Contem(r2040.XML(), "<vlrRetApur>375,00</vlrRetApur><infoProc>"));
  EXPECT_TRUE(Contem(r2040.XML(), "</infoProc></infoRecurso></recursosRep>"));

  auto& r2050 = Amostra<TevtComProd>(eventos, "R-2050");
  ASSERT_TRUE(r2050.GerarXML());
  // For R-2050 the processes come after the tipoCom items and close ideEstab; the sample yields
  // four of them.
  EXPECT_TRUE(Contem(r2050.XML(), "<vlrRecBruta>40000,00</vlrRecBruta></tipoCom><tipoCom>"));
  EXPECT_TRUE(Contem(r2050.XML(), "</tipoCom><infoProc>"));
  EXPECT_EQ(Ocorrencias(r2050.XML(), "<infoProc>"), 4);
  EXPECT_TRUE(Contem(r2050.XML(), "</infoProc></ideEstab>"));

  auto& r2060 = Amostra<TevtCPRB>(eventos, "R-2060");
  ASSERT_TRUE(r2060.GerarXML());
  EXPECT_TRUE(Contem(r2060.XML(), "</tipoAjuste></tipoCod><tipoCod>"));
  // R-2060 puts its processes after the tipoCod items and writes vlrCPRBSusp as the first child of
  // infoProc, before tpProc.
  EXPECT_TRUE(Contem(r2060.XML(), "</tipoCod><infoProc><vlrCPRBSusp>45,00</vlrCPRBSusp><tpProc>2</tpProc>"));
  EXPECT_EQ(Ocorrencias(r2060.XML(), "<infoProc>"), 4);
}

}  // namespace
