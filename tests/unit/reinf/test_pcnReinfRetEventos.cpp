// TRetEnvioLote: a realistic batch answer, a batch rejected as a whole, the case and occurrence
// rules, the groups read once or as lists, and the partial read on an unconvertible date.
#include "pcnReinfRetEventos.h"

#include <gtest/gtest.h>

#include <string>

#include "RespostasTeste.h"

namespace {

// Same fixture directory as the other answer tests, built from TAVO_SOURCE_DIR.
const std::string kRespostas = std::string(TAVO_SOURCE_DIR) + "/tests/fixtures/answers/";

// Shorthand for EncodeDateTime, used to state the expected timestamps.
TDateTime DH(int a, int m, int d, int h, int n, int s) {
  return EncodeDateTime(a, m, d, h, n, s);
}

// Wraps a totals fragment in an evento element with a lowercase id attribute and a Reinf element,
// the shape each item of retornoEventos has here; the attribute name is case-sensitive when read.
std::string Evento(const std::string& id, const std::string& evtTotal) {
  return "<evento id=\"" + id + "\"><Reinf>" + evtTotal + "</Reinf></evento>";
}

}  // namespace

// A stored successful batch with six events, one of each kind checked below, including one
// rejected event.
TEST(TRetEnvioLote, ReadsARealisticBatchAnswer) {
  TRetEnvioLote r;
  r.Leitor.CarregarArquivo(std::filesystem::path(kRespostas + "lote_sucesso.xml"));
  ASSERT_TRUE(r.LerXml());

  EXPECT_EQ(r.Id, "ID77C54070256B2C12662E74608C45A28C");
  EXPECT_EQ(r.IdeTransmissor.IdTransmissor, "12345678000195");
  EXPECT_EQ(r.Status.cdStatus, 0);
  EXPECT_EQ(r.Status.descRetorno, "SUCESSO");
  EXPECT_EQ(r.Status.Ocorrencias.Count(), 0);
  ASSERT_EQ(r.evento.Count(), 6);
  // The expected Id is a fixed prefix plus i + 1; for example, i = 0 gives a prefix ending in
  // ...00001.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(r.evento[i].Id, "ID112345678000000202404101422050000" + std::to_string(i + 1));

  // R-1000: identification, status, receipt data and the receipt number.
  const TeventoCollectionItem& e1 = r.evento[0];
  // ArquivoReinf holds the event's inner text as it stands, including the newline and the
  // indentation before Reinf and the Signature at the end.
  EXPECT_TRUE(e1.ArquivoReinf.starts_with(
      "\n        <Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtTotal"));
  EXPECT_TRUE(e1.ArquivoReinf.ends_with("</Signature>\n        </Reinf>\n      "));
  const TEvtTotal& t1 = e1.evtTotal;
  EXPECT_EQ(t1.Id, "ID9547367627596559951284375944450821");
  EXPECT_EQ(t1.IdeEvento.perApur, "2024-03");
  EXPECT_EQ(t1.IdeContrib.TpInsc, tiCNPJ);
  EXPECT_EQ(t1.IdeContrib.NrInsc, "12345678");
  EXPECT_EQ(t1.IdeStatus.cdRetorno, "0");
  EXPECT_EQ(t1.IdeStatus.descRetorno, "SUCESSO");
  EXPECT_EQ(t1.IdeStatus.regOcorrs.Count(), 0);
  EXPECT_EQ(t1.InfoRecEv.nrProtEntr, "1.20240410.00000000000000000000000000000000012345");
  EXPECT_NEAR(t1.InfoRecEv.dhProcess, DH(2024, 4, 10, 14, 22, 5), 1e-9);
  EXPECT_EQ(t1.InfoRecEv.tpEv, "1000");
  EXPECT_EQ(t1.InfoRecEv.idEv, "ID1123456780000002024041014220500001");
  EXPECT_EQ(t1.InfoRecEv.hash, "dw94b8lBK83zUyVwc6p8obI8F1fc/Ag0NkU2QHWi/Og=");
  EXPECT_EQ(t1.InfoTotal.nrRecArqBase, "12345-04-1000-2404-12345");
  // R-1000 has no RTom group, so its fields stay empty instead of being filled from another event.
  EXPECT_EQ(t1.InfoTotal.RTom.cnpjPrestador, "");

  // R-2010: RTom under ideEstab with its infoCRTom list.
  const TRTom& tom = r.evento[1].evtTotal.InfoTotal.RTom;
  EXPECT_EQ(tom.cnpjPrestador, "98765432000198");
  EXPECT_DOUBLE_EQ(tom.vlrTotalBaseRet, 10000.0);
  ASSERT_EQ(tom.infoCRTom.Count(), 2);
  EXPECT_EQ(tom.infoCRTom[0].CRTom, "116201");
  EXPECT_DOUBLE_EQ(tom.infoCRTom[0].VlrCRTom, 1100.0);
  EXPECT_DOUBLE_EQ(tom.infoCRTom[0].VlrCRTomSusp, 0.0);
  EXPECT_EQ(tom.infoCRTom[1].CRTom, "116202");
  EXPECT_DOUBLE_EQ(tom.infoCRTom[1].VlrCRTomSusp, 50.25);

  // R-2020: RPrest with its taker.
  const TRPrest& prest = r.evento[2].evtTotal.InfoTotal.RPrest;
  EXPECT_EQ(prest.tpInscTomador, tiCNPJ);
  EXPECT_EQ(prest.nrInscTomador, "11444777000161");
  EXPECT_DOUBLE_EQ(prest.vlrTotalBaseRet, 25000.0);
  EXPECT_DOUBLE_EQ(prest.vlrTotalRetPrinc, 2750.0);
  EXPECT_DOUBLE_EQ(prest.vlrTotalRetAdic, 100.5);

  // R-2040 and R-2060: every RRecRepAD and RCPRB is an item.
  const auto& rep = r.evento[3].evtTotal.InfoTotal.RRecRepAD;
  ASSERT_EQ(rep.Count(), 2);
  EXPECT_EQ(rep[0].cnpjAssocDesp, "11222333000181");
  EXPECT_DOUBLE_EQ(rep[0].vlrTotalRep, 50000.0);
  EXPECT_EQ(rep[1].CRRecRepAD, "115201");
  // The value 1000.10 is compared as the double parsed from the text, so the conversion must give
  // the same double that the literal gives.
  EXPECT_DOUBLE_EQ(rep[1].vlrTotalRep, 1000.10);
  EXPECT_DOUBLE_EQ(rep[1].vlrCRRecRepAD, 50.01);
  EXPECT_DOUBLE_EQ(rep[1].vlrCRRecRepADSusp, 10.0);
  const auto& cprb = r.evento[4].evtTotal.InfoTotal.RCPRB;
  ASSERT_EQ(cprb.Count(), 2);
  EXPECT_EQ(cprb[0].CRCPRB, "298501");
  EXPECT_DOUBLE_EQ(cprb[1].vlrCRCPRB, 1234.56);
  EXPECT_DOUBLE_EQ(cprb[1].vlrCRCPRBSusp, 34.56);

  // R-2050 rejected: its occurrences, text decoded once, no receipt.
  const TEvtTotal& t6 = r.evento[5].evtTotal;
  EXPECT_EQ(t6.IdeStatus.cdRetorno, "1");
  ASSERT_EQ(t6.IdeStatus.regOcorrs.Count(), 2);
  EXPECT_EQ(t6.IdeStatus.regOcorrs[0].tpOcorr, 1);
  EXPECT_EQ(t6.IdeStatus.regOcorrs[0].codResp, "MS0030");
  EXPECT_EQ(t6.IdeStatus.regOcorrs[0].localErroAviso,
            "/Reinf/evtComProd/infoComProd/ideEstab/tipoCom[1]/vlrRecBruta");
  EXPECT_EQ(t6.IdeStatus.regOcorrs[1].tpOcorr, 2);
  // The text is decoded once: an entity that was itself escaped remains as entity text such as
  // &aacute;, while the escaped angle brackets arrive as characters.
  EXPECT_EQ(t6.IdeStatus.regOcorrs[1].dscResp, "Período de apuração j&aacute; informado <aviso>.");
  // A rejected event has no receipt, so nrProtEntr and nrRecArqBase stay empty.
  EXPECT_EQ(t6.InfoRecEv.nrProtEntr, "");
  EXPECT_EQ(t6.InfoTotal.nrRecArqBase, "");
}

// A batch refused as a whole: the status code and its occurrences are filled, and there are no
// events.
TEST(TRetEnvioLote, BatchRejectedAsAWhole) {
  TRetEnvioLote r;
  r.Leitor.CarregarArquivo(std::filesystem::path(kRespostas + "lote_rejeitado.xml"));
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.Id, "IDF4EBD1BA1DDE6A0B288DD85C8DF1E535");
  EXPECT_EQ(r.Status.cdStatus, 401);
  EXPECT_EQ(r.Status.descRetorno, "Lote recusado.");
  ASSERT_EQ(r.Status.Ocorrencias.Count(), 2);
  EXPECT_EQ(r.Status.Ocorrencias[0].Tipo, 2);
  EXPECT_EQ(r.Status.Ocorrencias[0].Localizacao, "/Reinf/loteEventos");
  EXPECT_EQ(r.Status.Ocorrencias[0].Codigo, "MS0001");  // as the service wrote it
  EXPECT_EQ(r.Status.Ocorrencias[0].Descricao,
            "O certificado digital do transmissor não pertence ao contribuinte.");
  EXPECT_EQ(r.Status.Ocorrencias[1].Tipo, 1);
  // An occurrence without a location leaves Localizacao empty rather than taking the previous
  // occurrence's value.
  EXPECT_EQ(r.Status.Ocorrencias[1].Localizacao, "");
  EXPECT_EQ(r.Status.Ocorrencias[1].Codigo, "MS0017");
  EXPECT_EQ(r.evento.Count(), 0);
}

// Element names are matched regardless of case (CDSTATUS and DescRetorno are read), but attribute
// names are not.
TEST(TRetEnvioLote, CaseRulesAndAbsentRoot) {
  TRetEnvioLote r;
  r.Leitor.SetArquivo(
      "<retornoLoteEventos><status><CDSTATUS>201</CDSTATUS><DescRetorno>ok</DescRetorno></status>"
      "<retornoEventos><evento ID=\"x\" id=\"ID9\"></evento></retornoEventos></retornoLoteEventos>");
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.Id, "ID9");  // the first "id=" of the whole group; attribute names are case-sensitive
  EXPECT_EQ(r.Status.cdStatus, 201);
  EXPECT_EQ(r.Status.descRetorno, "ok");
  ASSERT_EQ(r.evento.Count(), 1);
  EXPECT_EQ(r.evento[0].Id, "ID9");

  // A root spelled with a capital R, an empty text, an error page and an unterminated root all
  // read as an empty answer with no read error.
  for (const char* texto :
       {"<RetornoLoteEventos><status><cdStatus>1</cdStatus></status></RetornoLoteEventos>", "",
        "<html>502 Bad Gateway</html>", "<retornoLoteEventos id=\"x\">sem fim"}) {
    TRetEnvioLote vazio;
    vazio.Leitor.SetArquivo(texto);
    EXPECT_TRUE(vazio.LerXml()) << texto;
    EXPECT_EQ(vazio.Id, "") << texto;
    // cdStatus stays 0 whenever no status is found, which is why Presente is checked in addition.
    EXPECT_EQ(vazio.Status.cdStatus, 0) << texto;
    EXPECT_FALSE(vazio.Status.Presente) << texto;  // not a success: the service decides with cdStatus
    EXPECT_EQ(vazio.evento.Count(), 0) << texto;
  }
}

// Events keep their document order; an event without a Reinf element keeps its inner text in
// ArquivoReinf and leaves evtTotal empty.
TEST(TRetEnvioLote, EventsInOrderWithAndWithoutTotals) {
  TRetEnvioLote r;
  r.Leitor.SetArquivo(teste::LoteRespondido(
      Evento("ID1",
             "<evtTotal id=\"T1\"><ideRecRetorno><ideStatus><cdRetorno>0</cdRetorno></ideStatus>"
             "</ideRecRetorno></evtTotal>") +
      "<evento id=\"ID2\">texto sem totais</evento>" +
      Evento("ID3",
             "<evtTotal id=\"T3\"><ideContri><tpInsc>2</tpInsc><nrInsc>12345678909</nrInsc></ideContri>"
             "<infoTotal><nrRecArqBase>1-04-2010-2404-1</nrRecArqBase></infoTotal></evtTotal>")));
  ASSERT_TRUE(r.LerXml());
  ASSERT_EQ(r.evento.Count(), 3);
  EXPECT_EQ(r.evento[0].evtTotal.Id, "T1");
  EXPECT_EQ(r.evento[0].evtTotal.IdeStatus.cdRetorno, "0");
  EXPECT_EQ(r.evento[1].Id, "ID2");
  EXPECT_EQ(r.evento[1].ArquivoReinf, "texto sem totais");
  EXPECT_EQ(r.evento[1].evtTotal.Id, "");
  EXPECT_EQ(r.evento[1].evtTotal.IdeStatus.cdRetorno, "");
  // A group absent from an event never shows what an earlier event held at its level.
  EXPECT_EQ(r.evento[2].evtTotal.IdeStatus.cdRetorno, "");
  // tpInsc 2 maps to tiCPF, and the remaining values of this event are still read after it.
  EXPECT_EQ(r.evento[2].evtTotal.IdeContrib.TpInsc, tiCPF);
  EXPECT_EQ(r.evento[2].evtTotal.InfoTotal.nrRecArqBase, "1-04-2010-2404-1");
}

TEST(TRetEnvioLote, InscriptionTypes) {
  // 1, 2 and 4 map to their own types; the unknown 3 and an empty value default to tiCNPJ; the
  // spaces around " 2 " are ignored, so it reads as tiCPF.
  const std::pair<const char*, TtpInsc> casos[] = {{"1", tiCNPJ}, {"2", tiCPF}, {"4", tiCNO},
                                                   {"3", tiCNPJ}, {"", tiCNPJ}, {" 2 ", tiCPF}};
  for (const auto& [codigo, esperado] : casos) {
    TRetEnvioLote r;
    r.Leitor.SetArquivo(teste::LoteRespondido(
        Evento("ID1", std::string("<evtTotal><ideContri><tpInsc>") + codigo +
                          "</tpInsc></ideContri><infoTotal><RPrest><tpInscTomador>" + codigo +
                          "</tpInscTomador></RPrest></infoTotal></evtTotal>")));
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.evento[0].evtTotal.IdeContrib.TpInsc, esperado) << codigo;
    // The same conversion applies to the taker's inscription type inside RPrest.
    EXPECT_EQ(r.evento[0].evtTotal.InfoTotal.RPrest.tpInscTomador, esperado) << codigo;
  }
}

// RTom, RPrest and RRecEspetDesp are single groups that keep only their first occurrence, while
// RComl, RCPRB and RAquis collect every occurrence as a list.
TEST(TRetEnvioLote, GroupsReadOnceAndGroupsReadAsLists) {
  // An older layout's totals directly under infoTotal, with repeated groups; RAquis of R-2055.
  TRetEnvioLote r;
  r.Leitor.SetArquivo(teste::LoteRespondido(Evento(
      "ID1",
      "<evtTotal id=\"T\"><infoTotal>"
      "<RTom><cnpjPrestador>111</cnpjPrestador><vlrTotalRetPrinc>1,10</vlrTotalRetPrinc>"
      "<vlrTotalNRetAdic>2,20</vlrTotalNRetAdic></RTom><RTom><cnpjPrestador>222</cnpjPrestador></RTom>"
      "<RPrest><nrInscTomador>333</nrInscTomador></RPrest><RPrest><nrInscTomador>444</nrInscTomador></RPrest>"
      "<RComl><vlrCPApur>1.000,00</vlrCPApur><vlrRatApur>2</vlrRatApur><vlrSenarApur>3</vlrSenarApur>"
      "<vlrCPSusp>4</vlrCPSusp><vlrRatSusp>5</vlrRatSusp><vlrSenarSusp>6</vlrSenarSusp></RComl>"
      "<RComl><CRComl>113851</CRComl><vlrCRComl>7,5</vlrCRComl><vlrCRComlSusp>0,5</vlrCRComlSusp></RComl>"
      "<RCPRB><codRec>2985-01</codRec><vlrCPApurTotal>9</vlrCPApurTotal><vlrCPRBSusp>1</vlrCPRBSusp></RCPRB>"
      "<RRecEspetDesp><vlrReceitaTotal>100</vlrReceitaTotal><vlrCPApurTotal>5</vlrCPApurTotal>"
      "<vlrCPSuspTotal>1</vlrCPSuspTotal><CRRecEspetDesp>9</CRRecEspetDesp><vlrCRRecEspetDesp>4</"
      "vlrCRRecEspetDesp>"
      "<vlrCRRecEspetDespSusp>0,01</vlrCRRecEspetDespSusp></RRecEspetDesp>"
      "<RRecEspetDesp><vlrReceitaTotal>999</vlrReceitaTotal></RRecEspetDesp>"
      "<RAquis><CRAquis>165701</CRAquis><vlrCRAquis>120,00</vlrCRAquis></RAquis>"
      "<RAquis><CRAquis>164401</CRAquis><vlrCRAquis>9,60</vlrCRAquis><vlrCRAquisSusp>1,20</vlrCRAquisSusp></"
      "RAquis>"
      "</infoTotal></evtTotal>")));
  ASSERT_TRUE(r.LerXml());
  const TinfoTotal& t = r.evento[0].evtTotal.InfoTotal;
  // Only the first RTom is kept; the second one, with 222, is ignored.
  EXPECT_EQ(t.RTom.cnpjPrestador, "111");
  EXPECT_DOUBLE_EQ(t.RTom.vlrTotalRetPrinc, 1.1);
  EXPECT_DOUBLE_EQ(t.RTom.vlrTotalNRetAdic, 2.2);
  EXPECT_EQ(t.RPrest.nrInscTomador, "333");
  ASSERT_EQ(t.RComl.Count(), 2);
  // "1.000,00" is read as 1000.0, the thousands dot dropped and the comma taken as the decimal
  // point.
  EXPECT_DOUBLE_EQ(t.RComl[0].vlrCPApur, 1000.0);
  EXPECT_DOUBLE_EQ(t.RComl[0].vlrSenarSusp, 6.0);
  EXPECT_EQ(t.RComl[1].CRComl, "113851");
  EXPECT_DOUBLE_EQ(t.RComl[1].vlrCRComl, 7.5);
  EXPECT_DOUBLE_EQ(t.RComl[1].vlrCRComlSusp, 0.5);
  ASSERT_EQ(t.RCPRB.Count(), 1);
  // codRec "2985-01" becomes the integer 298501, so the hyphen is removed before the conversion.
  EXPECT_EQ(t.RCPRB[0].codRec, 298501);
  EXPECT_DOUBLE_EQ(t.RCPRB[0].vlrCPApurTotal, 9.0);
  // The first RRecEspetDesp (vlrReceitaTotal 100) wins over the second one (999).
  EXPECT_DOUBLE_EQ(t.RRecEspetDesp.vlrReceitaTotal, 100.0);
  EXPECT_EQ(t.RRecEspetDesp.CRRecEspetDesp, "9");
  EXPECT_DOUBLE_EQ(t.RRecEspetDesp.vlrCRRecEspetDespSusp, 0.01);
  ASSERT_EQ(t.RAquis.Count(), 2);
  EXPECT_EQ(t.RAquis[0].CRAquis, "165701");
  EXPECT_DOUBLE_EQ(t.RAquis[0].vlrCRAquis, 120.0);
  // An absent vlrCRAquisSusp reads as 0.0.
  EXPECT_DOUBLE_EQ(t.RAquis[0].vlrCRAquisSusp, 0.0);
  EXPECT_EQ(t.RAquis[1].CRAquis, "164401");
  EXPECT_DOUBLE_EQ(t.RAquis[1].vlrCRAquisSusp, 1.2);
}

// Each field of a group is taken from the first matching element anywhere inside it, nested
// elements included.
TEST(TRetEnvioLote, FieldsTakeTheFirstOccurrenceInsideTheGroup) {
  TRetEnvioLote r;
  r.Leitor.SetArquivo(
      "<retornoLoteEventos><status><dadosRegistroOcorrenciaLote><ocorrencias><descRetorno>interno</"
      "descRetorno>"
      "<tipo>1</tipo></ocorrencias></dadosRegistroOcorrenciaLote><descRetorno>externo</descRetorno>"
      "<cdStatus>7</cdStatus></status></retornoLoteEventos>");
  ASSERT_TRUE(r.LerXml());
  // The descRetorno nested inside ocorrencias comes first in the text, so "interno" wins over the
  // outer "externo".
  EXPECT_EQ(r.Status.descRetorno, "interno");
  EXPECT_EQ(r.Status.cdStatus, 7);
  ASSERT_EQ(r.Status.Ocorrencias.Count(), 1);
}

// One value that cannot be read is reported for its event; the other events, and the other values
// of that event (its receipt), are read whole.
TEST(TRetEnvioLote, AnUnreadableValueIsReportedForItsEventAndEverythingElseIsRead) {
  // Builds an event numbered n whose dhProcess text is dh; n also sets perApur ("2024-0" + n) and
  // the receipt values P<n> and R<n>.
  auto evt = [](const std::string& n, const std::string& dh) {
    return Evento("ID" + n, "<evtTotal id=\"T" + n + "\"><ideEvento><perApur>2024-0" + n +
                                "</perApur></ideEvento><infoRecEv><nrProtEntr>P" + n +
                                "</nrProtEntr><dhProcess>" + dh +
                                "</dhProcess><tpEv>2010</tpEv></infoRecEv>"
                                "<infoTotal><nrRecArqBase>R" +
                                n + "</nrRecArqBase></infoTotal></evtTotal>");
  };
  TRetEnvioLote r;
  r.Leitor.SetArquivo(teste::LoteRespondido(
      evt("1", "2024-04-10T14:22:05") + evt("2", "2024-04-1OT14:22:05") + evt("3", "2024-04-10T14:22:05")));
  // A single unreadable value makes LerXml return false, yet the batch status and all three events
  // are still filled.
  EXPECT_FALSE(r.LerXml());
  EXPECT_EQ(r.Status.descRetorno, "SUCESSO");
  ASSERT_EQ(r.evento.Count(), 3);
  // Events 1 and 3 are read in full with no errors: an error in one event does not leak into its
  // neighbours.
  for (int i : {0, 2}) {
    const TEvtTotal& t = r.evento[i].evtTotal;
    EXPECT_EQ(t.InfoRecEv.tpEv, "2010");
    EXPECT_NEAR(t.InfoRecEv.dhProcess, DH(2024, 4, 10, 14, 22, 5), 1e-9);
    EXPECT_EQ(t.InfoTotal.nrRecArqBase, "R" + std::to_string(i + 1));
    EXPECT_TRUE(r.evento[i].ErrosLeitura.empty());
  }
  const TEvtTotal& t2 = r.evento[1].evtTotal;
  EXPECT_EQ(t2.Id, "T2");
  EXPECT_EQ(t2.InfoRecEv.nrProtEntr, "P2");
  // The unconvertible dhProcess is left at 0, while the fields before and after it (nrProtEntr,
  // tpEv and nrRecArqBase) are read.
  EXPECT_EQ(t2.InfoRecEv.dhProcess, 0);
  EXPECT_EQ(t2.InfoRecEv.tpEv, "2010");
  EXPECT_EQ(t2.InfoTotal.nrRecArqBase, "R2");
  ASSERT_EQ(r.evento[1].ErrosLeitura.size(), 1u);
  EXPECT_EQ(r.evento[1].ErrosLeitura[0].find("dhProcess"), 0u) << r.evento[1].ErrosLeitura[0];
  ASSERT_EQ(r.ErrosLeitura.size(), 1u);
  // The batch-level copy of the error is prefixed with "evento ID2: ", so the caller knows which
  // event failed; the event's own list holds the bare message.
  EXPECT_EQ(r.ErrosLeitura[0].find("evento ID2: dhProcess"), 0u) << r.ErrosLeitura[0];
}
