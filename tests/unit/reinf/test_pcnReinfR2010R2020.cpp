// R-2010 and R-2020: golden documents (fixed Id), the optional and mandatory amounts, the invoice
// and process groups, rectification, and the list-size alerts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReinfTesteDono.h"
#include "ZIVuDFeDateTime.h"
#include "pcnReinfR2010.h"
#include "pcnReinfR2020.h"

using reinf_teste::TDonoTeste;

namespace {

// Fixed event Id shared by every golden text in this file, so the expected strings can embed it as
// it stands.
const std::string kId = "ID1123456780000002021080914300500042";
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// Expected ideEvento of an original event: nrRecibo is absent although Cabecalho fills NrRecibo,
// and tpAmb 2 appears although no helper here assigns it.
const std::string kIdeEvento =
    "<ideEvento><indRetif>1</indRetif><perApur>2021-08</perApur><tpAmb>2</tpAmb><procEmi>1</procEmi>"
    "<verProc>1.0</verProc></ideEvento>";
// Expected ideContri: of the fourteen-character CNPJ set in Cabecalho, "12345678000195", the
// golden text keeps only the first eight characters, "12345678".
const std::string kContri = "<ideContri><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideContri>";

// Fills the header shared by R-2010 and R-2020 for any event type that has Id, ideEvento and
// ideContri with these members; indRetif stays original, so NrRecibo is left out of the output.
template <class E>
void Cabecalho(E& e) {
  e.Id = kId;
  e.ideEvento.indRetif = trOriginal;
  e.ideEvento.NrRecibo = "1-00-1234-2108-1";  // written only by a rectification
  e.ideEvento.perApur = "2021-08";
  e.ideEvento.ProcEmi = peAplicEmpregador;
  e.ideEvento.VerProc = "1.0";
  e.ideContri.TpInsc = tiCNPJ;
  e.ideContri.NrInsc = "12345678000195";
}

// Two invoices (one with an observation holding "&" and one service type whose optional amounts
// are all 0, one without observation nor service type) and processes with and without codSusp.
void PreencherR2010(TevtServTom& e) {
  // The header comes first and everything after fills only infoServTom, so the expected text is
  // kIdeEvento, then kContri, then kR2010Conteudo.
  Cabecalho(e);
  auto& estab = e.infoServTom.ideEstabObra;
  estab.tpInscEstab = tiCNO;
  estab.nrInscEstab = "123456789012";
  estab.indObra = ioObradeConstrucaoCivilTotal;
  auto& prest = estab.idePrestServ;
  prest.cnpjPrestador = "98765432000198";
  // 1244.5 is expected as "1244,50", with a comma as the decimal separator and two decimals.
  prest.vlrTotalBruto = 1244.5;
  prest.vlrTotalBaseRet = 1000;
  prest.vlrTotalRetPrinc = 0;  // mandatory: "0,00"
  prest.vlrTotalRetAdic = 0;   // optional: left out
  prest.vlrTotalNRetPrinc = 10.5;
  prest.vlrTotalNRetAdic = 0;  // optional: left out
  prest.indCPRB = icNaoContribuintePrevidenciariaReceitaBruta;
  // New() appends an item and returns a reference to it, and the item is filled through that
  // reference; the golden text expects items in the order they were added.
  auto& nf1 = prest.nfs.New();
  nf1.serie = "1";
  nf1.numDocto = "123";
  nf1.dtEmissaoNF = EncodeDateTime(2021, 8, 5);
  nf1.vlrBruto = 1234.5;
  // The "&" must come out escaped as "&amp;" inside obs.
  nf1.obs = "Pintura & reparos";
  auto& tp = nf1.infoTpServ.New();
  tp.tpServico = "100000031";
  tp.vlrBaseRet = 1000;
  // A zero vlrRetencao is still written as "0,00", unlike the optional totals above.
  tp.vlrRetencao = 0;
  auto& nf2 = prest.nfs.New();
  nf2.serie = "0";
  nf2.numDocto = "124";
  nf2.dtEmissaoNF = EncodeDateTime(2021, 8, 6);
  nf2.vlrBruto = 10;
  auto& pr1 = prest.infoProcRetPr.New();
  pr1.tpProcRetPrinc = tpJudicial;
  pr1.nrProcRetPrinc = "12345678901234567890";
  pr1.codSuspPrinc = 12;
  pr1.valorPrinc = 5;
  auto& pr2 = prest.infoProcRetPr.New();
  pr2.tpProcRetPrinc = tpAdministrativo;
  pr2.nrProcRetPrinc = "999";
  // A codSuspPrinc of 0 drops the element from the second process, while the zero valorPrinc on
  // the next line is still written as "0,00".
  pr2.codSuspPrinc = 0;
  pr2.valorPrinc = 0;
  auto& ad = prest.infoProcRetAd.New();
  ad.tpProcRetAdic = tpJudicial;
  ad.nrProcRetAdic = "321";
  ad.codSuspAdic = 7;
  ad.valorAdic = 1;
}

// Expected infoServTom body. Enumerations come out as digits: tiCNO as 4,
// ioObradeConstrucaoCivilTotal as 1, tpJudicial as 2 and tpAdministrativo as 1.
// EncodeDateTime(2021, 8, 5) comes out as "2021-08-05".
const std::string kR2010Conteudo =
    "<infoServTom><ideEstabObra><tpInscEstab>4</tpInscEstab><nrInscEstab>123456789012</nrInscEstab>"
    "<indObra>1</indObra><idePrestServ><cnpjPrestador>98765432000198</cnpjPrestador>"
    "<vlrTotalBruto>1244,50</vlrTotalBruto><vlrTotalBaseRet>1000,00</vlrTotalBaseRet>"
    "<vlrTotalRetPrinc>0,00</vlrTotalRetPrinc><vlrTotalNRetPrinc>10,50</vlrTotalNRetPrinc><indCPRB>0</"
    "indCPRB>"
    "<nfs><serie>1</serie><numDocto>123</numDocto><dtEmissaoNF>2021-08-05</dtEmissaoNF>"
    "<vlrBruto>1234,50</vlrBruto><obs>Pintura &amp; reparos</obs><infoTpServ><tpServico>100000031</tpServico>"
    "<vlrBaseRet>1000,00</vlrBaseRet><vlrRetencao>0,00</vlrRetencao></infoTpServ></nfs>"
    "<nfs><serie>0</serie><numDocto>124</numDocto><dtEmissaoNF>2021-08-06</dtEmissaoNF>"
    "<vlrBruto>10,00</vlrBruto></nfs>"
    "<infoProcRetPr><tpProcRetPrinc>2</tpProcRetPrinc><nrProcRetPrinc>12345678901234567890</nrProcRetPrinc>"
    "<codSuspPrinc>12</codSuspPrinc><valorPrinc>5,00</valorPrinc></infoProcRetPr>"
    "<infoProcRetPr><tpProcRetPrinc>1</tpProcRetPrinc><nrProcRetPrinc>999</nrProcRetPrinc>"
    "<valorPrinc>0,00</valorPrinc></infoProcRetPr>"
    "<infoProcRetAd><tpProcRetAdic>2</tpProcRetAdic><nrProcRetAdic>321</nrProcRetAdic>"
    "<codSuspAdic>7</codSuspAdic><valorAdic>1,00</valorAdic></infoProcRetAd>"
    "</idePrestServ></ideEstabObra></infoServTom>";

// The second invoice has no service type: its nfs group ends after vlrBruto (the schema would want
// one; the writer does not invent it).
TEST(R2010, DocumentoDeOuro) {
  TDonoTeste dono;
  TevtServTom e(&dono);
  PreencherR2010(e);
  // ASSERT stops the test when generation fails, so no misleading text comparison is reported on
  // top of it.
  ASSERT_TRUE(e.GerarXML());
  EXPECT_EQ(e.XML(),
            kDecl +
                "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtTomadorServicos/v1_04_00\">"
                "<evtServTom id=\"" +
                kId + "\">" + kIdeEvento + kContri + kR2010Conteudo + "</evtServTom></Reinf>");
  // The alert list must be empty even though the second invoice has no infoTpServ.
  EXPECT_TRUE(e.Gerador.ListaDeAlertas.empty());
}

TEST(R2010, RetificacaoEscreveNrReciboDepoisDeIndRetif) {
  TDonoTeste dono;
  TevtServTom e(&dono);
  PreencherR2010(e);
  // Switching to rectification is the only change from the golden document; Cabecalho has already
  // filled NrRecibo.
  e.ideEvento.indRetif = trRetificacao;
  ASSERT_TRUE(e.GerarXML());
  // The fragment fixes the order inside ideEvento: indRetif 2, then nrRecibo, then perApur, right
  // after the event's opening tag.
  EXPECT_NE(e.XML().find("<evtServTom id=\"" + kId +
                         "\"><ideEvento><indRetif>2</indRetif>"
                         "<nrRecibo>1-00-1234-2108-1</nrRecibo><perApur>2021-08</perApur>"),
            std::string::npos)
      << e.XML();
}

TEST(R2020, DocumentoDeOuroSemProcessos) {
  TDonoTeste dono;
  // versaoDF selects the layout. The namespace here ends in v1_05_01, while the R-2010 tests leave
  // it untouched and expect v1_04_00.
  dono.versaoDF = v1_05_01;
  TevtServPrest e(&dono);
  Cabecalho(e);
  auto& estab = e.infoServPrest.ideEstabPrest;
  estab.tpInscEstabPrest = tiCNPJ;
  estab.nrInscEstabPrest = "12345678000195";
  auto& tom = estab.ideTomador;
  tom.tpInscTomador = tiCNPJ;
  tom.nrInscTomador = "98765432000198";
  tom.indObra = ioNaoeObraDeConstrucaoCivil;
  tom.vlrTotalBruto = 2000;
  tom.vlrTotalBaseRet = 2000;
  tom.vlrTotalRetPrinc = 220;
  // Nonzero optional totals are written. vlrTotalNRetPrinc and vlrTotalNRetAdic are never set here
  // and do not appear in the expected text.
  tom.vlrTotalRetAdic = 40;
  auto& nf = tom.nfs.New();
  nf.serie = "A";
  nf.numDocto = "77";
  nf.dtEmissaoNF = EncodeDateTime(2021, 8, 31);
  nf.vlrBruto = 2000;
  auto& tp = nf.infoTpServ.New();
  tp.tpServico = "100000003";
  tp.vlrBaseRet = 2000;
  tp.vlrRetencao = 220;
  tp.vlrAdicional = 40;
  ASSERT_TRUE(e.GerarXML());
  EXPECT_EQ(e.XML(),
            kDecl +
                "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtPrestadorServicos/v1_05_01\">"
                "<evtServPrest id=\"" +
                kId + "\">" + kIdeEvento + kContri +
                "<infoServPrest><ideEstabPrest><tpInscEstabPrest>1</tpInscEstabPrest>"
                "<nrInscEstabPrest>12345678000195</nrInscEstabPrest><ideTomador>"
                "<tpInscTomador>1</tpInscTomador><nrInscTomador>98765432000198</nrInscTomador>"
                "<indObra>0</indObra><vlrTotalBruto>2000,00</vlrTotalBruto>"
                "<vlrTotalBaseRet>2000,00</vlrTotalBaseRet><vlrTotalRetPrinc>220,00</vlrTotalRetPrinc>"
                "<vlrTotalRetAdic>40,00</vlrTotalRetAdic><nfs><serie>A</serie><numDocto>77</numDocto>"
                "<dtEmissaoNF>2021-08-31</dtEmissaoNF><vlrBruto>2000,00</vlrBruto><infoTpServ>"
                "<tpServico>100000003</tpServico><vlrBaseRet>2000,00</vlrBaseRet>"
                "<vlrRetencao>220,00</vlrRetencao><vlrAdicional>40,00</vlrAdicional></infoTpServ></nfs>"
                "</ideTomador></ideEstabPrest></infoServPrest></evtServPrest></Reinf>");
  // An empty result means the document raised no errors against the evtServPrest schema.
  EXPECT_EQ(reinf_teste::ErrosNoSchema(e, "evtServPrest"), "");
}

// Counts matches of trecho, restarting one character after each hit so that overlapping matches
// also count. For "<nfs>" no overlap is possible, so the count equals the number of items written.
// An empty trecho would count texto.size() + 1.
int Ocorrencias(const std::string& texto, const std::string& trecho) {
  int n = 0;
  for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
  return n;
}

// The size check runs first because texto.size() - fim.size() would wrap around as an unsigned
// value if fim were longer than texto.
bool TerminaCom(const std::string& texto, const std::string& fim) {
  return texto.size() >= fim.size() && texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0;
}

// Above each list's maximum every item is still written and one alert names the list; at the
// maximum there is none.
TEST(R2010, ListasAcimaDoMaximoGeramUmAlertaETodosOsItensSaoEscritos) {
  // Each case gives how many items to create in each of the four lists, plus the exact alert tails
  // expected, in the order they are expected.
  struct Caso {
    int nfs, tpServ, procPr, procAd;
    std::vector<std::string> alertas;
  } casos[] = {
      {999, 9, 50, 50, {}},
      {1000,
       1,
       0,
       0,
       {"/nfs(Lista de Notas Fiscais) - Número de ocorrências maior que o máximo permitido - Máximo 999."}},
      {1,
       10,
       0,
       0,
       {"/infoTpServ(Lista de Informações sobre os tipos de serviços) - Número de ocorrências maior que o "
        "máximo "
        "permitido - Máximo 9."}},
      {1,
       1,
       51,
       51,
       {"/infoProcRetPr(Lista de Processos) - Número de ocorrências maior que o máximo permitido - Máximo "
        "50.",
        "/infoProcRetAd(Lista de Processos) - Número de ocorrências maior que o máximo permitido - Máximo "
        "50."}},
  };
  // Each case builds a fresh owner and event, so alerts from one case cannot carry over into the
  // next.
  for (const Caso& caso : casos) {
    // SCOPED_TRACE labels failures with the case's counts, since every case runs the same
    // assertions.
    SCOPED_TRACE(std::to_string(caso.nfs) + " nfs, " + std::to_string(caso.tpServ) + " infoTpServ, " +
                 std::to_string(caso.procPr) + " processos");
    TDonoTeste dono;
    TevtServTom e(&dono);
    Cabecalho(e);
    auto& prest = e.infoServTom.ideEstabObra.idePrestServ;
    for (int i = 0; i < caso.nfs; ++i) {
      auto& nf = prest.nfs.New();
      nf.serie = "1";
      nf.numDocto = std::to_string(i + 1);
      nf.dtEmissaoNF = EncodeDateTime(2021, 8, 1);
      nf.vlrBruto = 1;
      // Service types go only under the first invoice. The 10-type case therefore exceeds the
      // limit of 9 within a single nfs, and the other invoices carry none.
      if (i == 0)
        for (int j = 0; j < caso.tpServ; ++j) nf.infoTpServ.New().tpServico = "100000031";
    }
    // Process items get only a number. With 50 of each there is no alert; with 51 of each there
    // are two, infoProcRetPr's before infoProcRetAd's.
    for (int i = 0; i < caso.procPr; ++i) prest.infoProcRetPr.New().nrProcRetPrinc = "1";
    for (int i = 0; i < caso.procAd; ++i) prest.infoProcRetAd.New().nrProcRetAdic = "1";
    // Mandatory fields left empty on purpose would add their own alerts; fill them.
    prest.cnpjPrestador = "98765432000198";
    e.infoServTom.ideEstabObra.nrInscEstab = "12345678000195";
    ASSERT_TRUE(e.GerarXML());
    // Every item must be written even past the maximum: the alert reports the excess, but nothing
    // is dropped.
    EXPECT_EQ(Ocorrencias(e.XML(), "<nfs>"), caso.nfs);
    EXPECT_EQ(Ocorrencias(e.XML(), "<infoTpServ>"), caso.tpServ);
    EXPECT_EQ(Ocorrencias(e.XML(), "<infoProcRetPr>"), caso.procPr);
    EXPECT_EQ(Ocorrencias(e.XML(), "<infoProcRetAd>"), caso.procAd);
    const auto& alertas = e.Gerador.ListaDeAlertas;
    // ASSERT on the size stops the test before alertas is indexed past its end when the counts
    // differ.
    ASSERT_EQ(alertas.size(), caso.alertas.size());
    for (std::size_t i = 0; i < alertas.size(); ++i)
      EXPECT_TRUE(TerminaCom(alertas[i], " ID:" + caso.alertas[i])) << alertas[i];
  }
}

}  // namespace
