// The answer records of layout 2.x: the asynchronous batch answer (reception and consultation) and
// the per-event documents it carries (R-9001, R-9005, R-9011, R-9015), read with the 1.x leniency.
#include <gtest/gtest.h>

#include <string>

#include "ZIVuDFeDateTime.h"
#include "pcnReinfRetLoteAssincrono.h"

namespace {

// Namespace prefix; each document appends its own schema name and version.
const std::string kNs = "http://www.reinf.esocial.gov.br/schemas/";

// Builds a complete batch answer (declaration, namespaced Reinf root, contributor and status) and
// appends resto after the status, for example dadosRecepcaoLote or retornoEventos.
std::string Lote(const std::string& status, const std::string& resto = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Reinf xmlns=\"" + kNs +
         "retornoLoteEventosAssincrono/v1_00_00\"><retornoLoteEventosAssincrono><ideContribuinte><tpInsc>1</"
         "tpInsc>"
         "<nrInsc>12345678</nrInsc></ideContribuinte><status>" +
         status + "</status>" + resto + "</retornoLoteEventosAssincrono></Reinf>";
}

// Uses the Id attribute with a capital I, as these answers do; atributos is inserted verbatim, so
// it must begin with a space.
std::string Evento(const std::string& id, const std::string& documento, const std::string& atributos = "") {
  return "<evento Id=\"" + id + "\"" + atributos + "><retornoEvento>" + documento +
         "</retornoEvento></evento>";
}

// Successful status block shared by the sample documents.
const std::string kStatusRetorno =
    "<ideRecRetorno><ideStatus><cdRetorno>0</cdRetorno><descRetorno>SUCESSO</descRetorno></ideStatus></"
    "ideRecRetorno>";

// A sample R-9001 for an R-2010 event: ideEstab holds one RTom with two infoCRTom items and one
// RAquis; dhProcess carries seven fraction digits and an offset; a Signature follows evtTotal.
const std::string kR9001 =
    "<Reinf xmlns=\"" + kNs +
    "evtTotal/v2_01_02\"><evtTotal id=\"ID1\"><ideEvento><perApur>2023-08</perApur>"
    "</ideEvento><ideContri><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideContri>" +
    kStatusRetorno +
    "<infoRecEv><nrRecArqBase>10001-04-2010-2308-10001</nrRecArqBase><nrProtEntr>2.202308.7</nrProtEntr>"
    "<dhRecepcao>2023-09-01T10:00:00</dhRecepcao><dhProcess>2023-09-01T10:00:05.1234567-03:00</dhProcess>"
    "<tpEv>2010</tpEv><idEv>ID1123456780000002023090110000000001</idEv><hash>abc=</hash></infoRecEv>"
    "<infoTotal><ideEstab><tpInsc>1</tpInsc><nrInsc>12345678000195</"
    "nrInsc><RTom><cnpjPrestador>98765432000198"
    "</cnpjPrestador><cno>123456789012</cno><vlrTotalBaseRet>1000,00</"
    "vlrTotalBaseRet><infoCRTom><CRTom>114106</CRTom>"
    "<vlrCRTom>110,00</vlrCRTom></infoCRTom><infoCRTom><CRTom>116201</CRTom><vlrCRTom>40,00</vlrCRTom>"
    "<vlrCRTomSusp>4,00</vlrCRTomSusp></infoCRTom></RTom><RAquis><CRAquis>165701</CRAquis><vlrCRAquis>12,34</"
    "vlrCRAquis>"
    "</RAquis></ideEstab></infoTotal></evtTotal><Signature "
    "xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/></Reinf>";

// A sample R-9005 with one totApurMen and one totApurQui, which the reader merges into the single
// totApur list, each item tagged with its Periodicidade.
const std::string kR9005 =
    "<Reinf xmlns=\"" + kNs +
    "evtRet/v2_01_02\"><evtRet id=\"ID2\"><ideEvento><perApur>2023-08</perApur>"
    "</ideEvento><ideContri><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideContri>" +
    kStatusRetorno +
    "<infoRecEv><nrRecArqBase>10002-04-4010-2308-10002</nrRecArqBase><nrProtLote>2.202308.7</nrProtLote>"
    "<tpEv>4010</tpEv></infoRecEv><infoTotal><ideEstab><tpInsc>1</tpInsc><nrInsc>12345678000195</nrInsc>"
    "<nrInscBenef>12345678909</nrInscBenef><nmBenef>JOAO</nmBenef><totApurMen><CRMen>056107</CRMen>"
    "<vlrBaseCRMen>8500,50</vlrBaseCRMen><natRend>10001</natRend><totApurTribMen><vlrCRMenInf>950,25</"
    "vlrCRMenInf>"
    "</totApurTribMen></totApurMen><totApurQui><perApurQui>1</perApurQui><CRQui>056108</"
    "CRQui><vlrBaseCRQui>10,00"
    "</vlrBaseCRQui><natRend>13002</natRend></totApurQui></ideEstab></infoTotal></evtRet></Reinf>";

// A sample R-9011 with two RTom groups and one RCPRB under infoTotalContrib.
const std::string kR9011 =
    "<Reinf xmlns=\"" + kNs +
    "evtTotalContrib/v2_01_02\"><evtTotalContrib id=\"ID3\"><ideEvento><perApur>2023-08"
    "</perApur></ideEvento><ideContri><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideContri>" +
    kStatusRetorno +
    "<infoRecEv><nrProtEntr>2.202309.8</nrProtEntr><nrRecArqBase>10003-04-2099-2309-10003</nrRecArqBase>"
    "<tpEv>2099</tpEv></infoRecEv><infoTotalContrib><indExistInfo>1</indExistInfo><identEscritDCTF>100000001"
    "</identEscritDCTF><RTom><cnpjPrestador>98765432000198</cnpjPrestador><vlrTotalBaseRet>1000,00</"
    "vlrTotalBaseRet>"
    "</RTom><RTom><cnpjPrestador>11222333000181</cnpjPrestador><vlrTotalBaseRet>2,00</vlrTotalBaseRet></RTom>"
    "<RCPRB><CRCPRB>299101</CRCPRB><vlrCRCPRB>45,00</vlrCRCPRB></RCPRB></infoTotalContrib></"
    "evtTotalContrib></Reinf>";

// A sample R-9015 whose infoCR_CNR uses the vlrCRQuisSuspCalc spelling and whose infoTotalCR holds
// one totApurMen.
const std::string kR9015 =
    "<Reinf xmlns=\"" + kNs +
    "evtRetCons/v2_01_02\"><evtRetCons id=\"ID4\"><ideEvento><perApur>2023-08</perApur>"
    "</ideEvento><ideContri><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideContri>" +
    kStatusRetorno +
    "<infoRecEv><nrRecArqBase>10004-04-4099-2309-10004</nrRecArqBase><tpEv>4099</tpEv><fechRet>0</fechRet></"
    "infoRecEv>"
    "<infoCR_CNR><indExistInfo>1</indExistInfo><identEscritDCTF>100000002</"
    "identEscritDCTF><totApurQui><perApurQui>2"
    "</perApurQui><CRQui>056108</CRQui><vlrCRQuiInf>5,00</vlrCRQuiInf><vlrCRQuiDCTF>5,00</vlrCRQuiDCTF>"
    "<vlrCRQuisSuspCalc>1,50</vlrCRQuisSuspCalc><natRend>13002</natRend></totApurQui></"
    "infoCR_CNR><infoTotalCR>"
    "<totApurMen><CRMen>056107</CRMen><vlrCRMenDCTF>950,25</vlrCRMenDCTF></totApurMen></infoTotalCR></"
    "evtRetCons></Reinf>";

// A reception answer: cdResposta 1 gives EmProcessamento, and dadosRecepcaoLote supplies the
// protocol to consult with later.
TEST(TRetLoteAssincrono, ReceptionAnswerGivesTheProtocol) {
  TRetLoteAssincrono r;
  r.Leitor.SetArquivo(
      Lote("<cdResposta>1</cdResposta><descResposta>Lote em processamento</descResposta>",
           "<dadosRecepcaoLote><dhRecepcao>2023-09-01T10:00:00.123-03:00</dhRecepcao>"
           "<versaoAplicativoRecepcao>1.0</versaoAplicativoRecepcao><protocoloEnvio>2.202309.123"
           "</protocoloEnvio></dadosRecepcaoLote>"));
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.IdeContribuinte.NrInsc, "12345678");
  EXPECT_EQ(r.Status.cdResposta, CdRespostaLote::EmProcessamento);
  EXPECT_EQ(r.DadosRecepcaoLote.protocoloEnvio, "2.202309.123");
  // 10:00:00.123-03:00 formats as 10:00:00: the clock time is kept as written, the offset is not
  // applied and the milliseconds drop out of the format.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", r.DadosRecepcaoLote.dhRecepcao), "2023-09-01 10:00:00");
  EXPECT_EQ(r.RetornoEventos.Count(), 0);
}

// A refused batch: cdResposta 7 gives LoteNaoRecebido, and each ocorrencia becomes one item of the
// list.
TEST(TRetLoteAssincrono, RefusalCarriesItsOccurrences) {
  TRetLoteAssincrono r;
  r.Leitor.SetArquivo(
      Lote("<cdResposta>7</cdResposta><descResposta>Lote não recebido</descResposta><ocorrencias>"
           "<ocorrencia><codigo>MS0030</codigo><descricao>A estrutura &lt;XML&gt;</descricao><tipo>1"
           "</tipo><localizacao>evento</localizacao></ocorrencia><ocorrencia><codigo>MS0092</codigo>"
           "<descricao>Versão</descricao><tipo>2</tipo></ocorrencia></ocorrencias>"));
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.Status.cdResposta, CdRespostaLote::LoteNaoRecebido);
  ASSERT_EQ(r.Status.ocorrencias.Count(), 2);
  EXPECT_EQ(r.Status.ocorrencias[0].codigo, "MS0030");
  // The &lt;XML&gt; entities are decoded into angle brackets.
  EXPECT_EQ(r.Status.ocorrencias[0].descricao, "A estrutura <XML>");
  EXPECT_EQ(r.Status.ocorrencias[0].localizacao, "evento");
  EXPECT_EQ(r.Status.ocorrencias[1].tipo, 2);
  EXPECT_EQ(r.Status.ocorrencias[1].localizacao, "");
}

// Processed batch with one event of each kind; each document's Tipo is chosen by the element name
// under its Reinf root.
TEST(TRetLoteAssincrono, ProcessedBatchHasOneDocumentPerEventOfEachKind) {
  TRetLoteAssincrono r;
  r.Leitor.SetArquivo(Lote("<cdResposta>2</cdResposta><descResposta>Processado</descResposta>",
                           "<retornoEventos>" + Evento("IDA", kR9001) +
                               Evento("IDB", kR9005, " evtDupl=\"true\"") + Evento("IDC", kR9011) +
                               Evento("IDD", kR9015) + "</retornoEventos>"));
  ASSERT_TRUE(r.LerXml());
  ASSERT_EQ(r.RetornoEventos.Count(), 4);

  // Evento looks up an item by its Id attribute and returns a pointer, or nullptr for an unknown
  // Id, as checked at the end of this test.
  const TRetornoEvento& a = r.Evento("IDA")->RetornoEvento;
  // evtDupl reads as false when the attribute is absent and as true when it is "true".
  EXPECT_FALSE(r.Evento("IDA")->evtDupl);
  EXPECT_EQ(a.Tipo, trR9001);
  EXPECT_EQ(a.Id, "ID1");
  EXPECT_EQ(a.perApur, "2023-08");
  EXPECT_EQ(a.IdeStatus.cdRetorno, "0");
  EXPECT_EQ(a.InfoRecEv.nrRecArqBase, "10001-04-2010-2308-10001");
  EXPECT_EQ(a.InfoRecEv.nrProtEntr, "2.202308.7");
  // The seven fraction digits and the -03:00 offset are dropped in the formatted text:
  // 10:00:05.1234567 shows as 10:00:05.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", a.InfoRecEv.dhProcess), "2023-09-01 10:00:05");
  EXPECT_EQ(a.Totais.ideEstab.NrInsc, "12345678000195");
  ASSERT_EQ(a.Totais.RTom.Count(), 1);
  EXPECT_EQ(a.Totais.RTom[0].cno, "123456789012");
  ASSERT_EQ(a.Totais.RTom[0].infoCRTom.Count(), 2);
  EXPECT_DOUBLE_EQ(a.Totais.RTom[0].infoCRTom[1].VlrCRTomSusp, 4.0);
  ASSERT_EQ(a.Totais.RAquis.Count(), 1);
  EXPECT_DOUBLE_EQ(a.Totais.RAquis[0].vlrCRAquis, 12.34);

  EXPECT_TRUE(r.Evento("IDB")->evtDupl);
  const TRetornoEvento& b = r.Evento("IDB")->RetornoEvento;
  EXPECT_EQ(b.Tipo, trR9005);
  EXPECT_EQ(b.InfoRecEv.nrProtLote, "2.202308.7");
  EXPECT_EQ(b.TotaisBeneficiario.nrInscBenef, "12345678909");
  ASSERT_EQ(b.TotaisBeneficiario.totApur.Count(), 2);
  // totApur keeps document order: the Men item comes first, then the Qui item.
  EXPECT_EQ(b.TotaisBeneficiario.totApur[0].Periodicidade, "Men");
  EXPECT_DOUBLE_EQ(b.TotaisBeneficiario.totApur[0].vlrCRInf, 950.25);
  EXPECT_EQ(b.TotaisBeneficiario.totApur[1].Periodicidade, "Qui");
  // perApur of the Qui item comes from perApurQui, so it holds "1".
  EXPECT_EQ(b.TotaisBeneficiario.totApur[1].perApur, "1");
  EXPECT_EQ(b.TotaisBeneficiario.totApur[1].natRend, "13002");

  const TRetornoEvento& c = r.Evento("IDC")->RetornoEvento;
  EXPECT_EQ(c.Tipo, trR9011);
  EXPECT_EQ(c.InfoRecEv.nrRecArqBase, "10003-04-2099-2309-10003");
  // In this layout indExistInfo stays the raw text, not an enumeration.
  EXPECT_EQ(c.indExistInfo, "1");
  EXPECT_EQ(c.identEscritDCTF, "100000001");
  EXPECT_EQ(c.Totais.RTom.Count(), 2);
  ASSERT_EQ(c.Totais.RCPRB.Count(), 1);
  EXPECT_DOUBLE_EQ(c.Totais.RCPRB[0].vlrCRCPRB, 45.0);

  const TRetornoEvento& d = r.Evento("IDD")->RetornoEvento;
  EXPECT_EQ(d.Tipo, trR9015);
  EXPECT_EQ(d.InfoRecEv.fechRet, "0");
  ASSERT_EQ(d.CR_CNR.Count(), 1);
  EXPECT_DOUBLE_EQ(d.CR_CNR[0].vlrCRDCTF, 5.0);
  // The published schema's spelling of one element is read too.
  EXPECT_DOUBLE_EQ(d.CR_CNR[0].vlrCRSuspCalc, 1.5);
  ASSERT_EQ(d.TotalCR.Count(), 1);
  // TotalCR is filled from infoTotalCR, here with the vlrCRMenDCTF of its totApurMen.
  EXPECT_DOUBLE_EQ(d.TotalCR[0].vlrCRDCTF, 950.25);
  EXPECT_EQ(r.Evento("IDX"), nullptr);
}

TEST(TRetLoteAssincrono, LenientWithMissingAndUnknownParts) {
  TRetLoteAssincrono r;
  // No descResposta, an event without document, one with a document of another kind, and an
  // R-9001 without infoTotal (the bare receipt of a table event).
  r.Leitor.SetArquivo(
      Lote("<cdResposta>3</cdResposta>",
           "<retornoEventos><evento Id=\"ID1\"></evento>" + Evento("ID2", "<Reinf><outro/></Reinf>") +
               Evento("ID3", "<Reinf xmlns=\"" + kNs + "evtTotal/v2_01_02\"><evtTotal id=\"X\">" +
                                 "<ideRecRetorno><ideStatus><cdRetorno>1</cdRetorno><regOcorrs><tpOcorr>1"
                                 "</tpOcorr><codResp>MS1009</codResp><dscResp>sem R-1000</dscResp>"
                                 "</regOcorrs></ideStatus></ideRecRetorno></evtTotal></Reinf>") +
               "</retornoEventos>"));
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.Status.cdResposta, CdRespostaLote::ProcessadoComErros);
  // Without descResposta the text is empty, and cdResposta 3 still maps to ProcessadoComErros.
  EXPECT_EQ(r.Status.descResposta, "");
  ASSERT_EQ(r.RetornoEventos.Count(), 3);
  // An event with no document and one whose document is of an unknown kind both count as items,
  // with Tipo trNenhum.
  EXPECT_EQ(r.RetornoEventos[0].RetornoEvento.Tipo, trNenhum);
  EXPECT_EQ(r.RetornoEventos[1].RetornoEvento.Tipo, trNenhum);
  const TRetornoEvento& e = r.RetornoEventos[2].RetornoEvento;
  EXPECT_EQ(e.Tipo, trR9001);
  EXPECT_EQ(e.IdeStatus.cdRetorno, "1");
  ASSERT_EQ(e.IdeStatus.regOcorrs.Count(), 1);
  EXPECT_EQ(e.IdeStatus.regOcorrs[0].codResp, "MS1009");
  // An R-9001 without infoRecEv or infoTotal keeps its status and occurrences, and has an empty
  // receipt and no RTom.
  EXPECT_EQ(e.InfoRecEv.nrRecArqBase, "");
  EXPECT_EQ(e.Totais.RTom.Count(), 0);

  // A text that is no batch answer reads as nothing, without error.
  TRetLoteAssincrono vazio;
  vazio.Leitor.SetArquivo("<html>erro</html>");
  // Text that is not a batch answer reads without error and leaves cdResposta at 0.
  EXPECT_TRUE(vazio.LerXml());
  EXPECT_EQ(vazio.Status.cdResposta, 0);
}

TEST(TRetornoEvento, KindOfADocumentByItsExactElementName) {
  // Only the exact name counts: evtTotalContrib is not taken for evtTotal, although evtTotal is a
  // prefix of it.
  EXPECT_EQ(TipoRetornoEventoDoXML("<Reinf><evtTotalContrib id=\"1\">"), trR9011);
  EXPECT_EQ(TipoRetornoEventoDoXML("<Reinf><evtTotal id=\"1\">"), trR9001);
  EXPECT_EQ(TipoRetornoEventoDoXML("<Reinf><evtRetCons>"), trR9015);
  // A name followed by a newline still matches, because whitespace ends the element name just as a
  // space or > does.
  EXPECT_EQ(TipoRetornoEventoDoXML("<Reinf><evtRet\nid=\"1\">"), trR9005);
  // evtRetPF starts with evtRet but is not a known kind, so it gives trNenhum.
  EXPECT_EQ(TipoRetornoEventoDoXML("<Reinf><evtRetPF id=\"1\">"), trNenhum);
}

// As the 1.x readers: a value that cannot be read is left empty and reported, for its event only;
// everything else of the answer is read.
TEST(TRetLoteAssincrono, AValueThatCannotBeReadIsReportedForItsEventAndTheRestIsRead) {
  // dhProcess "ontem" cannot be converted; tpEv "R-2010" is plain text and is kept as it is.
  TRetLoteAssincrono r;
  r.Leitor.SetArquivo(
      Lote("<cdResposta>2</cdResposta>",
           "<retornoEventos>" +
               Evento("IDA",
                      "<Reinf><evtTotal id=\"ID9\"><ideRecRetorno><ideStatus><cdRetorno>0"
                      "</cdRetorno></ideStatus></ideRecRetorno><infoRecEv><nrRecArqBase>"
                      "1-04-2010-2308-1</nrRecArqBase><dhProcess>ontem</dhProcess><tpEv>R-2010"
                      "</tpEv></infoRecEv></evtTotal></Reinf>") +
               Evento("IDB", kR9011) + "</retornoEventos>"));
  // One unconvertible value makes LerXml return false, while both events are still read.
  EXPECT_FALSE(r.LerXml());
  ASSERT_EQ(r.RetornoEventos.Count(), 2);
  const TRetornoEvento& a = r.RetornoEventos[0].RetornoEvento;
  EXPECT_EQ(a.Id, "ID9");
  EXPECT_EQ(a.IdeStatus.cdRetorno, "0");
  EXPECT_EQ(a.InfoRecEv.nrRecArqBase, "1-04-2010-2308-1");
  EXPECT_EQ(a.InfoRecEv.dhProcess, 0);
  EXPECT_EQ(a.InfoRecEv.tpEv, "R-2010");
  ASSERT_EQ(a.ErrosLeitura.size(), 1u);
  // The event's message only has to mention dhProcess somewhere, unlike the 1.x readers, where the
  // element name starts the message.
  EXPECT_NE(a.ErrosLeitura[0].find("dhProcess"), std::string::npos) << a.ErrosLeitura[0];
  ASSERT_EQ(r.ErrosLeitura.size(), 1u);
  // The batch-level copy is prefixed with the evento's Id and ": ", so the caller can find the
  // event.
  EXPECT_TRUE(r.ErrosLeitura[0].starts_with("IDA: ")) << r.ErrosLeitura[0];
  // The second event is read in full with no errors, so the failure stays with its own event.
  EXPECT_TRUE(r.RetornoEventos[1].RetornoEvento.ErrosLeitura.empty());
  EXPECT_EQ(r.RetornoEventos[1].RetornoEvento.InfoRecEv.nrRecArqBase, "10003-04-2099-2309-10003");
}

}  // namespace
