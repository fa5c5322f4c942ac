// TRetConsulta: the R-5011 totals of a closing, the receipt list, and answers holding neither.
#include "pcnReinfRetConsulta.h"

#include <gtest/gtest.h>

#include <string>

#include "ArquivosTeste.h"

namespace {

// Fixture directory built from TAVO_SOURCE_DIR, so the tests find their files whatever the working
// directory is; the trailing slash lets a file name be appended directly.
const std::string kRespostas = std::string(TAVO_SOURCE_DIR) + "/tests/fixtures/answers/";

}  // namespace

// Loads a stored R-5011 answer from disk and checks every level of the closing totals, from
// identification and status through the receipt data to each totals list.
TEST(TRetConsulta, ReadsTheClosingTotals) {
  TRetConsulta r;
  r.Leitor.CarregarArquivo(std::filesystem::path(kRespostas + "consulta_5011.xml"));
  ASSERT_TRUE(r.LerXml());
  // XML holds the raw answer text unchanged, compared byte for byte with the file read
  // independently.
  EXPECT_EQ(r.XML, teste::LerArquivo(kRespostas + "consulta_5011.xml"));
  const TEvtTotalContrib& e = r.evtTotalContrib;
  EXPECT_EQ(e.Id, "ID1123456780000002024041515000000001");
  EXPECT_EQ(e.IdeEvento.perApur, "2024-03");
  EXPECT_EQ(e.IdeContri.TpInsc, tiCNPJ);
  EXPECT_EQ(e.IdeContri.NrInsc, "12345678");
  EXPECT_EQ(e.IdeStatus.cdRetorno, "0");
  // Exactly one occurrence is expected, so regOcorrs is a list that holds each regOcorrs element
  // of the status.
  ASSERT_EQ(e.IdeStatus.regOcorrs.Count(), 1);
  EXPECT_EQ(e.IdeStatus.regOcorrs[0].tpOcorr, 2);
  EXPECT_EQ(e.IdeStatus.regOcorrs[0].codResp, "MS1050");
  EXPECT_EQ(e.IdeStatus.regOcorrs[0].dscResp,
            "Fechamento realizado com eventos de períodos anteriores em aberto.");
  EXPECT_EQ(e.InfoRecEv.nrProtEntr, "1.20240415.00000000000000000000000000000000054321");
  // dhProcess is a floating TDateTime; a tolerance of 1e-9 of a day (about 86 microseconds)
  // absorbs rounding in the date encoding while still demanding the exact second.
  EXPECT_NEAR(e.InfoRecEv.dhProcess, EncodeDateTime(2024, 4, 15, 15, 0, 12), 1e-9);
  EXPECT_EQ(e.InfoRecEv.tpEv, "2099");

  const TInfoTotalContrib& t = e.InfoTotalContrib;
  EXPECT_EQ(t.nrRecArqBase, "54321-04-2099-2404-54321");
  // The text code of indExistInfo is converted to the enumeration; the mapping table is checked
  // case by case in a later test.
  EXPECT_EQ(t.indExistInfo, eiComMovComInfo);
  EXPECT_EQ(t.identEscritDCTF, "123456789");
  // Every RTom is an item, each with its own infoCRTom list.
  ASSERT_EQ(t.RTom.Count(), 2);
  EXPECT_EQ(t.RTom[0].cnpjPrestador, "98765432000198");
  ASSERT_EQ(t.RTom[0].infoCRTom.Count(), 1);
  EXPECT_DOUBLE_EQ(t.RTom[0].infoCRTom[0].VlrCRTom, 1100.0);
  EXPECT_EQ(t.RTom[1].cnpjPrestador, "11222333000181");
  EXPECT_DOUBLE_EQ(t.RTom[1].vlrTotalBaseRet, 3000.0);
  ASSERT_EQ(t.RTom[1].infoCRTom.Count(), 2);
  EXPECT_DOUBLE_EQ(t.RTom[1].infoCRTom[0].VlrCRTomSusp, 30.0);
  EXPECT_EQ(t.RTom[1].infoCRTom[1].CRTom, "116202");
  ASSERT_EQ(t.RPrest.Count(), 1);
  EXPECT_EQ(t.RPrest[0].tpInscTomador, tiCNPJ);
  EXPECT_EQ(t.RPrest[0].nrInscTomador, "11444777000161");
  EXPECT_DOUBLE_EQ(t.RPrest[0].vlrTotalRetPrinc, 88.0);
  ASSERT_EQ(t.RRecRepAD.Count(), 1);
  EXPECT_DOUBLE_EQ(t.RRecRepAD[0].vlrCRRecRepAD, 2500.0);
  ASSERT_EQ(t.RComl.Count(), 1);
  EXPECT_DOUBLE_EQ(t.RComl[0].vlrCRComlSusp, 0.4);
  ASSERT_EQ(t.RCPRB.Count(), 1);
  EXPECT_EQ(t.RCPRB[0].CRCPRB, "298501");
  // A totals answer carries no receipt list, so RetornoEventos stays empty even when all the
  // totals are filled.
  EXPECT_EQ(e.RetornoEventos.Count(), 0);
}

// The other shape of a consultation answer: a status with cdRetorno 1 and a list of receipts, with
// no evtTotalContrib totals at all.
TEST(TRetConsulta, ReadsTheReceiptList) {
  TRetConsulta r;
  r.Leitor.CarregarArquivo(std::filesystem::path(kRespostas + "consulta_recibos.xml"));
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.XML, teste::LerArquivo(kRespostas + "consulta_recibos.xml"));
  const TEvtTotalContrib& e = r.evtTotalContrib;
  EXPECT_EQ(e.IdeStatus.cdRetorno, "1");
  EXPECT_EQ(e.IdeStatus.descRetorno, "Um ou mais eventos encontrados.");
  ASSERT_EQ(e.RetornoEventos.Count(), 2);
  EXPECT_EQ(e.RetornoEventos[0].id, "ID1123456780000002024010910000000001");
  // dtHoraRecebimento is kept as the raw digit string, unlike dhProcess, which is converted to a
  // TDateTime.
  EXPECT_EQ(e.RetornoEventos[0].dtHoraRecebimento, "20240109100012");
  EXPECT_EQ(e.RetornoEventos[0].nrRecibo, "10001-04-1000-2401-10001");
  EXPECT_EQ(e.RetornoEventos[0].situacaoEvento, "2");
  EXPECT_EQ(e.RetornoEventos[0].aplicacaoRecepcao, "1");
  EXPECT_EQ(e.RetornoEventos[0].iniValid, "2024-01");
  EXPECT_EQ(e.RetornoEventos[1].nrRecibo, "10077-04-1000-2403-10077");
  // The totals stay empty.
  EXPECT_EQ(e.Id, "");
  // 0 is the unset TDateTime value, which shows that no dhProcess was found and nothing was
  // carried over.
  EXPECT_EQ(e.InfoRecEv.dhProcess, 0);
  EXPECT_EQ(e.InfoTotalContrib.RTom.Count(), 0);
}

TEST(TRetConsulta, IndExistInfoAndAnswersWithoutKnownRoot) {
  // Codes 1, 2 and 3 map to their own values; an unknown code such as 9 and an empty element both
  // fall back to eiComMovComInfo.
  const std::pair<const char*, TindExistInfo> casos[] = {{"1", eiComMovComInfo},
                                                         {"2", eiComMovSemInfo},
                                                         {"3", eiSemMov},
                                                         {"9", eiComMovComInfo},
                                                         {"", eiComMovComInfo}};
  // Each case is a minimal document with evtTotalContrib as its root and no enclosing element; it
  // still reads without error.
  for (const auto& [codigo, esperado] : casos) {
    TRetConsulta r;
    r.Leitor.SetArquivo(std::string("<evtTotalContrib><infoTotalContrib><indExistInfo>") + codigo +
                        "</indExistInfo></infoTotalContrib></evtTotalContrib>");
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.evtTotalContrib.InfoTotalContrib.indExistInfo, esperado) << codigo;
  }
  // An empty text, a root that holds a status but no evtTotalContrib, and a fault body each read
  // without a read error; only Reconhecida tells these apart from a real answer.
  for (const char* texto :
       {"", "<reinf><ideStatus><cdRetorno>1</cdRetorno></ideStatus></reinf>", "<Fault>erro</Fault>"}) {
    TRetConsulta r;
    r.Leitor.SetArquivo(texto);
    EXPECT_TRUE(r.LerXml());
    EXPECT_EQ(r.XML, texto);
    // Although the second text does hold a cdRetorno, it stays empty because the fields are taken
    // only from inside evtTotalContrib.
    EXPECT_EQ(r.evtTotalContrib.IdeStatus.cdRetorno, "");
    EXPECT_FALSE(r.Reconhecida()) << texto;  // the service raises the error of an unexpected answer
  }
}

// A dhProcess whose hour cannot be parsed: the value is reported but does not stop the rest of the
// read.
TEST(TRetConsulta, AnUnreadableValueIsReportedAndEverythingElseIsRead) {
  TRetConsulta r;
  r.Leitor.SetArquivo(
      "<Reinf><evtTotalContrib id=\"ID5\"><ideRecRetorno><ideStatus><cdRetorno>0</cdRetorno></ideStatus>"
      "</ideRecRetorno><infoRecEv><nrProtEntr>P</nrProtEntr><dhProcess>15/04/2024 1x:00:00</dhProcess>"
      "<tpEv>2099</tpEv></infoRecEv><infoTotalContrib><nrRecArqBase>R</nrRecArqBase></infoTotalContrib>"
      "</evtTotalContrib></Reinf>");
  // false here means that one value failed to convert; the answer is still recognised and all
  // other fields are filled.
  EXPECT_FALSE(r.LerXml());
  EXPECT_TRUE(r.Reconhecida());
  EXPECT_EQ(r.evtTotalContrib.Id, "ID5");
  EXPECT_EQ(r.evtTotalContrib.IdeStatus.cdRetorno, "0");
  EXPECT_EQ(r.evtTotalContrib.InfoRecEv.nrProtEntr, "P");
  // The unconvertible date is left at 0 rather than being partly parsed.
  EXPECT_EQ(r.evtTotalContrib.InfoRecEv.dhProcess, 0);
  EXPECT_EQ(r.evtTotalContrib.InfoRecEv.tpEv, "2099");
  EXPECT_EQ(r.evtTotalContrib.InfoTotalContrib.nrRecArqBase, "R");
  ASSERT_EQ(r.ErrosLeitura.size(), 1u);
  // find returning 0 requires the message to begin with the element name, so a caller can tell
  // which field failed.
  EXPECT_EQ(r.ErrosLeitura[0].find("dhProcess"), 0u) << r.ErrosLeitura[0];
}

// RAquis totals of rural acquisitions, read as a list, with values in the decimal format used by
// the answers.
TEST(TRetConsulta, ReadsTheRuralAcquisitionTotals) {
  TRetConsulta r;
  r.Leitor.SetArquivo(
      "<Reinf><evtTotalContrib id=\"ID6\"><infoTotalContrib><indExistInfo>1</indExistInfo>"
      "<identEscritDCTF>77</identEscritDCTF><RComl><CRComl>1</CRComl></RComl>"
      "<RAquis><CRAquis>165701</CRAquis><vlrCRAquis>1.234,50</vlrCRAquis><vlrCRAquisSusp>10,00</"
      "vlrCRAquisSusp></RAquis>"
      "<RAquis><CRAquis>164401</CRAquis><vlrCRAquis>2,00</vlrCRAquis></RAquis>"
      "<RCPRB><CRCPRB>2</CRCPRB></RCPRB></infoTotalContrib></evtTotalContrib></Reinf>");
  ASSERT_TRUE(r.LerXml());
  const TInfoTotalContrib& t = r.evtTotalContrib.InfoTotalContrib;
  EXPECT_EQ(t.identEscritDCTF, "77");
  ASSERT_EQ(t.RAquis.Count(), 2);
  EXPECT_EQ(t.RAquis[0].CRAquis, "165701");
  // "1.234,50" becomes 1234.5: the dot separating thousands is dropped and the comma is read as
  // the decimal point.
  EXPECT_DOUBLE_EQ(t.RAquis[0].vlrCRAquis, 1234.5);
  EXPECT_DOUBLE_EQ(t.RAquis[0].vlrCRAquisSusp, 10.0);
  EXPECT_EQ(t.RAquis[1].CRAquis, "164401");
  // The RCPRB that follows the RAquis items is still read, so a list does not swallow the sibling
  // groups after it.
  ASSERT_EQ(t.RCPRB.Count(), 1);
}
