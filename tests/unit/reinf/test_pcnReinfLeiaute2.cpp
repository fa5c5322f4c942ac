// Layout 2.1.2 against 1.05.01 in the writers: what each version writes differently for the same
// data (the schema tests show each document is valid; these show the layout's choices), and the
// asynchronous batch: its document, the split into batches of 50 with closings alone and last.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ReinfTesteDono.h"
#include "ZIVuDFeDateTime.h"
#include "ZIVuDFeException.h"
#include "ZIVuReinfEventos.h"
#include "ZIVuReinfLoteAssincrono.h"
#include "pcnReinfAmostras.h"
#include "pcnReinfR1000.h"
#include "pcnReinfR1070.h"
#include "pcnReinfR2010.h"
#include "pcnReinfR2099.h"
#include "pcnReinfR4010.h"
#include "pcnReinfR4020.h"
#include "pcnReinfR4040.h"
#include "pcnReinfR4080.h"

using reinf_teste::TDonoTeste;

namespace {

// A plain substring search, so a tag without a value, such as "<indAutoria>", matches that element
// whatever it holds.
bool Contem(const std::string& xml, const std::string& trecho) {
  return xml.find(trecho) != std::string::npos;
}

// The unsigned document of the sample of a kind and variant, with the contributor adjusted.
std::string Documento(TVersaoReinf versao, const std::string& evento, const std::string& variante,
                      const std::function<void(TReinfEvento&)>& ajustar = {}) {
  // Each call builds its own owner and event list, so the 1.x and 2.x documents of one case share
  // no state.
  TDonoTeste dono;
  dono.versaoDF = versao;
  TEventos eventos(&dono);
  TReinfEvento& e = AmostraReinf(evento)->Preencher(eventos.ReinfEventos, variante);
  // An empty std::function is skipped. The adjustment runs after Preencher so it overrides the
  // sample's value, and before GerarXML so the change reaches the document.
  if (ajustar) ajustar(e);
  e.GerarXML();
  return e.XML();
}

TEST(Leiaute2, WritersFollowTheLayoutVersion) {
  struct Caso {
    const char* descricao;
    const char* evento;
    const char* variante;
    std::function<void(TReinfEvento&)> ajustar;
    const char* trecho;
    bool em1x, em2x;
  } casos[] = {
      {"R-1070 administrative process: authorship only in 1.x",
       "R-1070",
       "administrativo",
       {},
       "<indAutoria>",
       true,
       false},
      {"R-1070 judicial process keeps its authorship",
       "R-1070",
       "inclusao",
       {},
       "<indAutoria>1</indAutoria>",
       true,
       true},
      {"R-1070 process number: digits only in 2.x", "R-1070", "inclusao",
       [](TReinfEvento& e) {
         // The cast holds because the "R-1070" sample fills a TevtTabProcesso; the same holds for
         // R-2010 and R-1000 below.
         static_cast<TevtTabProcesso&>(e).infoProcesso.ideProcesso.nrProc = "5001234-56.2021.4.03.6100";
       },
       "<nrProc>50012345620214036100</nrProc>", false, true},
      {"R-2010 process number of a withholding: digits only in 2.x", "R-2010", "original",
       [](TReinfEvento& e) {
         static_cast<TevtServTom&>(e)
             .infoServTom.ideEstabObra.idePrestServ.infoProcRetPr.Items(0)
             .nrProcRetPrinc = "0012345-67.2021.4.01.3400";
       },
       "<nrProcRetPrinc>00123456720214013400</nrProcRetPrinc>", false, true},
      {"R-2099 of a period up to 2018-10: evtPgtos only in 1.x",
       "R-2099",
       "ate-2018-10",
       {},
       "<evtPgtos>",
       true,
       false},
      {"R-2099: no compSemMovto in 2.x",
       "R-2099",
       "ate-2018-10",
       {},
       "<compSemMovto>2018-01</compSemMovto>",
       true,
       false},
      {"R-1000: indUniao only in 2.x", "R-1000", "inclusao", {}, "<indUniao>0</indUniao>", false, true},
      {"R-1000: dtTransfFinsLucr only in 2.x",
       "R-1000",
       "inclusao",
       {},
       "<dtTransfFinsLucr>2020-01-15</dtTransfFinsLucr>",
       false,
       true},
      {"R-1000: a date of death not informed is left out",
       "R-1000",
       "inclusao",
       {},
       "<dtObito>",
       false,
       false},
      {"R-1000: a date of death informed (person)", "R-1000", "inclusao",
       [](TReinfEvento& e) {
         // The case before leaves dtObito unset and expects the tag in neither version; setting it
         // here makes it appear, but only under 2.x.
         static_cast<TevtInfoContri&>(e).infoContribuinte.infoCadastro().dtObito = EncodeDateTime(2023, 5, 2);
       },
       "<dtObito>2023-05-02</dtObito>", false, true},
      {"namespace of the version",
       "R-2010",
       "original",
       {},
       "/schemas/evtTomadorServicos/v2_01_02\"",
       false,
       true},
  };
  // Both versions are run for every case, and the streamed description says which one failed.
  for (const auto& c : casos) {
    EXPECT_EQ(Contem(Documento(v1_05_01, c.evento, c.variante, c.ajustar), c.trecho), c.em1x)
        << c.descricao << " (1.x)";
    EXPECT_EQ(Contem(Documento(v2_01_02, c.evento, c.variante, c.ajustar), c.trecho), c.em2x)
        << c.descricao << " (2.x)";
  }
}

// The R-4000 writers with only what each event requires: valid against the official schema (signed,
// as the program sends them), with nothing written for what was not informed.
TEST(EventosR4000, OnlyTheRequiredPartsAreValidAndNothingElseIsWritten) {
  TDonoTeste dono;
  dono.versaoDF = v2_01_02;
  TEventos eventos(&dono);
  // The header fields are shared by the four events; only the event-specific parts differ below.
  auto cabecalho = [](TIdeEvento2& ide, TideContri& contri) {
    ide.perApur = "2023-08";
    ide.ProcEmi = peAplicEmpregador;
    ide.VerProc = "1.0";
    contri.TpInsc = tiCNPJ;
    contri.NrInsc = kAmostraCNPJ;
  };
  {
    auto& e = eventos.ReinfEventos.R4010().New().evtRetPF;
    cabecalho(e.ideEvento, e.ideContri);
    e.ideEstab.nrInscEstab = kAmostraCNPJ;
    e.ideEstab.ideBenef.cpfBenef = "12345678909";
    auto& pg = e.ideEstab.ideBenef.idePgto.New();
    pg.natRend = "10001";
    auto& info = pg.infoPgto.New();
    info.dtFG = EncodeDateTime(2023, 8, 5);
    info.vlrRendBruto = 1000;
  }
  {
    auto& e = eventos.ReinfEventos.R4020().New().evtRetPJ;
    cabecalho(e.ideEvento, e.ideContri);
    e.ideEstab.nrInscEstab = kAmostraCNPJ;
    e.ideEstab.ideBenef.cnpjBenef = "98765432000198";
    auto& pg = e.ideEstab.ideBenef.idePgto.New();
    pg.natRend = "17001";
    auto& info = pg.infoPgto.New();
    info.dtFG = EncodeDateTime(2023, 8, 5);
    info.vlrBruto = 1000;
  }
  {
    auto& e = eventos.ReinfEventos.R4040().New().evtBenefNId;
    cabecalho(e.ideEvento, e.ideContri);
    e.ideEstab.nrInscEstab = kAmostraCNPJ;
    auto& nat = e.ideEstab.ideNat.New();
    nat.natRend = "19001";
    auto& info = nat.infoPgto.New();
    info.dtFG = EncodeDateTime(2023, 8, 5);
    info.vlrBaseIR = 1000;
    info.descr = "Pagamento";
  }
  {
    auto& e = eventos.ReinfEventos.R4080().New().evtRetRec;
    cabecalho(e.ideEvento, e.ideContri);
    e.ideEstab.nrInscEstab = kAmostraCNPJ;
    e.ideEstab.ideFont.cnpjFont = "00394460000141";
    auto& rend = e.ideEstab.ideFont.ideRend.New();
    rend.natRend = "20001";
    auto& rec = rend.infoRec.New();
    rec.dtFG = EncodeDateTime(2023, 8, 5);
    rec.vlrBruto = 1000;
    rec.vlrBaseIR = 1000;
    rec.vlrIR = 15;
  }
  // ASSERT stops the test here, because the loop below would otherwise read documents that were
  // never written.
  ASSERT_NO_THROW(eventos.GerarXMLs());
  // The absent list covers optional parts of all four events. "<vlrIR>0" catches a zero value
  // written by default; R-4080's vlrIR of 15 is written as "<vlrIR>15", which does not match.
  eventos.ReinfEventos.ParaCada([](TTipoEvento tipo, TReinfEvento& e, int) {
    for (const char* ausente :
         {"<vlrIR>0", "<indFciScp>", "<percSCP>", "<infoProcRet>", "<infoProcJud>", "<infoPgtoExt>",
          "<ideDep>", "<ideOpSaude>", "<retencoes>", "<infoComplContri>", "<observ>", "<ideEvtAdic>",
          "<nrRecibo>", "<dtEscrCont>", "<vlrLiq>"})
      EXPECT_FALSE(Contem(e.XML(), ausente)) << TipoEventoToStr(tipo) << " " << ausente;
  });
}

// Decimal values are written with a comma and one decimal: 12.5 becomes "12,5" and 100 becomes
// "100,0". Process numbers are written as digits only.
TEST(EventosR4000, OneDecimalValuesAndDigitOnlyProcesses) {
  const std::string pf = Documento(v2_01_02, "R-4010", "original");
  EXPECT_TRUE(Contem(pf, "<percSCP>12,5</percSCP>"));
  EXPECT_TRUE(Contem(pf, "<qtdMesesRRA>12,5</qtdMesesRRA>"));
  EXPECT_TRUE(Contem(pf, "<nrProcRet>50012345620234036100</nrProcRet>"));
  EXPECT_TRUE(Contem(pf, "<nrProc>00123456720238260100</nrProc>"));
  EXPECT_TRUE(Contem(Documento(v2_01_02, "R-4020", "original"), "<percSCP>100,0</percSCP>"));
  EXPECT_TRUE(
      Contem(Documento(v2_01_02, "R-4099", "reabertura"), "<infoFech><fechRet>1</fechRet></infoFech>"));
}

// A legal entity's CNPJ is cut to its 8-digit root, after its punctuation is removed. A public
// body keeps all 14 digits, and a CPF keeps its 11.
TEST(LoteAssincrono, ContributorOfTheBatch) {
  const struct {
    const char* id;
    TContribuinte tipo;
    TtpInsc tpInsc;
    const char* nrInsc;
  } casos[] = {{"12345678000195", tcPessoaJuridica, tiCNPJ, "12345678"},
               {"12.345.678/0001-95", tcPessoaJuridica, tiCNPJ, "12345678"},
               {"12345678000195", tcOrgaoPublico, tiCNPJ, "12345678000195"},
               {"12345678909", tcPessoaFisica, tiCPF, "12345678909"}};
  for (const auto& c : casos) {
    const TInscricao i = IdeContribuinteLote(c.id, c.tipo);
    EXPECT_EQ(i.TpInsc, c.tpInsc) << c.id;
    EXPECT_EQ(i.NrInsc, c.nrInsc) << c.id;
  }
}

// The counts work out as follows. 119 R-2010 plus 1 R-1000 make 120 ordinary events, which split
// into batches of 50, 50 and 20. R-2099 and R-4099 then each go alone in their own batch, which
// gives 5 batches in all.
TEST(LoteAssincrono, BatchesOfAtMostFiftyWithEachClosingAloneAndLast) {
  TDonoTeste dono;
  dono.versaoDF = v2_01_02;
  TEventos eventos(&dono);
  // The closings are filled first: their place in the lists must not matter.
  AmostraReinf("R-2099")->Preencher(eventos.ReinfEventos, "apos-2018-10");
  AmostraReinf("R-4099")->Preencher(eventos.ReinfEventos, "fechamento");
  for (int i = 0; i < 119; ++i) AmostraReinf("R-2010")->Preencher(eventos.ReinfEventos, "original");
  AmostraReinf("R-1000")->Preencher(eventos.ReinfEventos, "inclusao");
  // Gerar only writes the documents. The batch embeds each event's unsigned XML.
  eventos.Gerar();  // the batch needs the documents, not their signatures

  const auto lotes =
      GerarLotesAssincronos(eventos.ReinfEventos, IdeContribuinteLote(kAmostraCNPJ, tcPessoaJuridica));
  ASSERT_EQ(lotes.size(), 5u);
  EXPECT_EQ(lotes[0].Eventos.size(), 50u);
  EXPECT_EQ(lotes[1].Eventos.size(), 50u);
  EXPECT_EQ(lotes[2].Eventos.size(), 20u);
  // R-1000 leads the first batch even though it was filled after the 119 R-2010, so the batch
  // follows the lists' order and not the order of filling.
  EXPECT_EQ(lotes[0].Eventos.front().TipoEvento, teR1000);  // list order: table events first
  ASSERT_EQ(lotes[3].Eventos.size(), 1u);
  EXPECT_EQ(lotes[3].Eventos[0].TipoEvento, teR2099);
  ASSERT_EQ(lotes[4].Eventos.size(), 1u);
  EXPECT_EQ(lotes[4].Eventos[0].TipoEvento, teR4099);

  // Each batch event is the event's own document, without declaration, under its own id.
  const TEventoLoteAssincrono& primeiro = lotes[0].Eventos[0];
  // 36 characters, the same length as the fixed Id used in the R-1000 tests.
  EXPECT_EQ(primeiro.Id.size(), 36u);
  // The event's own XML declaration is dropped, so that it can be nested inside the batch
  // document.
  EXPECT_TRUE(primeiro.XML.starts_with("<Reinf xmlns="));
  EXPECT_TRUE(Contem(primeiro.XML, "id=\"" + primeiro.Id + "\""));
  // Each event is wrapped in an evento element that carries the event's Id, with the Reinf root of
  // the event directly inside it.
  EXPECT_TRUE(Contem(lotes[0].XML, "<evento Id=\"" + primeiro.Id + "\"><Reinf xmlns="));
  // The contributor of the batch is the 8-digit CNPJ root with tpInsc 1, as ContributorOfTheBatch
  // shows for a legal entity.
  EXPECT_TRUE(
      lotes[0].XML.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Reinf xmlns=\"" +
                               std::string(kNameSpaceEnvioLoteAssincrono) +
                               "\"><envioLoteEventos><ideContribuinte><tpInsc>1</tpInsc><nrInsc>12345678"));
  // The search starts at position 1 to skip the leading declaration, so any other declaration
  // would be a nested one.
  EXPECT_EQ(lotes[0].XML.find("<?xml", 1), std::string::npos);  // one declaration only
}

TEST(LoteAssincrono, BatchDocumentRefusesMoreThanFiftyEventsOrNone) {
  // There are 51 copies of one event, just above the limit of 50.
  std::vector<TEventoLoteAssincrono> eventos(51, TEventoLoteAssincrono{teR2010, "ID1", "<Reinf/>"});
  const TInscricao contribuinte = IdeContribuinteLote(kAmostraCNPJ, tcPessoaJuridica);
  EXPECT_THROW(GerarXMLLoteAssincrono(contribuinte, eventos), EZIVuReinfException);
  // An empty list is refused as well as an oversized one.
  EXPECT_THROW(GerarXMLLoteAssincrono(contribuinte, {}), EZIVuReinfException);
  // The limit is inclusive: exactly 50 events are accepted.
  eventos.resize(50);
  EXPECT_NO_THROW(GerarXMLLoteAssincrono(contribuinte, eventos));
}

}  // namespace
