// reinfctl read-answer run as a separate process: the printed fields, the list paths and the
// exit codes for a full read, a partial read and files that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ArquivosTeste.h"
#include "ComandoTeste.h"
#include "PastaTemporaria.h"

namespace {

// Built from the build-tree macro, so the tool must already be built when these tests run.
const std::string kReinfctl = std::string(TAVO_BINARY_DIR) + "/tools/reinfctl";
// Ends with a slash so fixture names can be appended directly.
const std::string kRespostas = std::string(TAVO_SOURCE_DIR) + "/tests/fixtures/answers/";

// Runs reinfctl read-answer with the arguments.
teste::SaidaComando Rodar(const std::string& argumentos) {
  // The arguments are appended as given, with no quoting; an empty string runs read-answer with no
  // file at all, which ExitCodes expects to fail with exit 2.
  return teste::RodarComando(kReinfctl + " read-answer " + argumentos);
}

using teste::TemLinha;

}  // namespace

// Each expected line is a dotted field path with zero-based list indices and the printed value. An
// absent field still prints with an empty value, as the nrProtEntr of event 5 shows, and
// enumerations print by their names, such as tiCNPJ.
TEST(ReinfctlReadAnswer, PrintsTheBatchAnswer) {
  const teste::SaidaComando s = Rodar(kRespostas + "lote_sucesso.xml");
  ASSERT_EQ(s.codigo, 0) << s.err;
  // The check below searches for a literal backslash-n, so newlines inside the embedded event XML
  // are printed as those two characters and the value stays on one line.
  for (const char* linha : {
           "Id = ID77C54070256B2C12662E74608C45A28C",
           "Status.cdStatus = 0",
           "evento[0].evtTotal.InfoRecEv.nrProtEntr = 1.20240410.00000000000000000000000000000000012345",
           "evento[0].evtTotal.InfoRecEv.dhProcess = 2024-04-10 14:22:05",
           "evento[1].evtTotal.InfoTotal.RTom.infoCRTom[1].VlrCRTomSusp = 50.25",
           "evento[2].evtTotal.InfoTotal.RPrest.tpInscTomador = tiCNPJ",
           "evento[4].evtTotal.InfoTotal.RCPRB[1].vlrCRCPRB = 1234.56",
           "evento[5].evtTotal.IdeStatus.regOcorrs[1].codResp = MS0102",
           "evento[5].evtTotal.InfoRecEv.nrProtEntr = ",
       })
    EXPECT_TRUE(TemLinha(s.out, linha)) << linha;
  // The event's XML stays on one line.
  EXPECT_NE(s.out.find("evento[0].ArquivoReinf = \\n        <Reinf xmlns="), std::string::npos);
}

TEST(ReinfctlReadAnswer, PrintsTheOccurrenceCodesAndTheRuralAcquisitionTotals) {
  // The process id in the name keeps concurrent runs from sharing the file.
  const auto arq =
      std::filesystem::temp_directory_path() / ("read_answer_aquis_" + std::to_string(::getpid()) + ".xml");
  std::ofstream(arq)
      << "<retornoLoteEventos><status><cdStatus>401</cdStatus><dadosRegistroOcorrenciaLote>"
         "<ocorrencias><tipo>2</tipo><codigo>MS0036</codigo></ocorrencias>"
         "</dadosRegistroOcorrenciaLote></status><retornoEventos><evento id=\"A\"><evtTotal><infoTotal>"
         "<RAquis><CRAquis>165701</CRAquis><vlrCRAquis>120,50</vlrCRAquis></RAquis>"
         "</infoTotal></evtTotal></evento></retornoEventos></retornoLoteEventos>";
  const teste::SaidaComando s = Rodar(arq.string());
  // Removed before any assertion, so a failing ASSERT leaves no file behind.
  std::filesystem::remove(arq);
  // A batch status of 401 with an occurrence still exits 0: the exit code reports the read, not
  // the service's verdict.
  ASSERT_EQ(s.codigo, 0) << s.err;
  EXPECT_TRUE(TemLinha(s.out, "Status.Ocorrencias[0].Codigo = MS0036"));
  EXPECT_TRUE(TemLinha(s.out, "evento[0].evtTotal.InfoTotal.RAquis[0].CRAquis = 165701"));
  // The decimal comma of "120,50" is read as a number and printed with a point and no trailing
  // zero.
  EXPECT_TRUE(TemLinha(s.out, "evento[0].evtTotal.InfoTotal.RAquis[0].vlrCRAquis = 120.5"));
}

TEST(ReinfctlReadAnswer, PrintsConsultationAnswers) {
  teste::SaidaComando s = Rodar(kRespostas + "consulta_5011.xml");
  ASSERT_EQ(s.codigo, 0) << s.err;
  EXPECT_TRUE(TemLinha(s.out, "evtTotalContrib.InfoTotalContrib.RTom[1].infoCRTom[1].CRTom = 116202"));
  EXPECT_TRUE(TemLinha(s.out, "evtTotalContrib.InfoTotalContrib.indExistInfo = eiComMovComInfo"));
  EXPECT_TRUE(TemLinha(s.out, "evtTotalContrib.InfoTotalContrib.identEscritDCTF = 123456789"));
  // --consulta forces the consultation reader.
  s = Rodar(kRespostas + "consulta_recibos.xml --consulta");
  ASSERT_EQ(s.codigo, 0) << s.err;
  EXPECT_TRUE(TemLinha(s.out, "evtTotalContrib.RetornoEventos[1].nrRecibo = 10077-04-1000-2403-10077"));
  EXPECT_TRUE(TemLinha(s.out, "evtTotalContrib.InfoRecEv.dhProcess = "));
  // Forcing the batch reader on a consultation answer reads nothing, without error.
  s = Rodar(kRespostas + "consulta_recibos.xml --lote");
  ASSERT_EQ(s.codigo, 0) << s.err;
  // An unread field still prints, empty.
  EXPECT_TRUE(TemLinha(s.out, "Status.descRetorno = "));
}

// Layout 2.x: a consultation of the asynchronous batch (as reinf-sim answered it) and one of the
// answer documents it carries, read alone.
TEST(ReinfctlReadAnswer, PrintsTheAsynchronousBatchAndItsDocuments) {
  teste::SaidaComando s = Rodar(kRespostas + "lote_assincrono.xml");
  ASSERT_EQ(s.codigo, 0) << s.err;
  for (const char* linha : {
           "Status.cdResposta = 3",
           "DadosRecepcaoLote.protocoloEnvio = 2.202612.1",
           "RetornoEventos[0].Id = ID1123456780000002026121323444792917",
           "RetornoEventos[0].evtDupl = false",
           "RetornoEventos[0].RetornoEvento.Tipo = R-9001",
           "RetornoEventos[0].RetornoEvento.InfoRecEv.nrRecArqBase = 10001-04-1000-2612-10001",
           "RetornoEventos[1].RetornoEvento.IdeStatus.cdRetorno = 1",
           "RetornoEventos[1].RetornoEvento.IdeStatus.regOcorrs[0].codResp = MS1037",
           "RetornoEventos[2].RetornoEvento.Tipo = R-9005",
           "RetornoEventos[2].RetornoEvento.InfoRecEv.nrProtLote = 2.202612.1",
           "RetornoEventos[2].RetornoEvento.TotaisBeneficiario.totApur[0].natRend = 10001",
           "RetornoEventos[2].RetornoEvento.TotaisBeneficiario.totApur[0].vlrCRInf = 1900.5",
       })
    EXPECT_TRUE(TemLinha(s.out, linha)) << linha;

  // The R-9005 document cut out of the batch answer reads alone.
  const std::string lote = teste::LerArquivo(kRespostas + "lote_assincrono.xml");
  // rfind takes the last Reinf document in the batch answer, the R-9005, whose namespace begins
  // with the evtRet schemas path.
  const auto ini = lote.rfind("<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtRet/");
  const auto fim = lote.find("</Reinf>", ini);
  ASSERT_NE(ini, std::string::npos);
  const auto arq = std::filesystem::temp_directory_path() / ("r9005_" + std::to_string(::getpid()) + ".xml");
  // The length adds 8 so the substring includes the closing tag "</Reinf>".
  teste::GravarArquivo(arq.string(), lote.substr(ini, fim + 8 - ini));
  s = Rodar(arq.string());
  std::filesystem::remove(arq);
  ASSERT_EQ(s.codigo, 0) << s.err;
  EXPECT_TRUE(TemLinha(s.out, "RetornoEvento.Tipo = R-9005"));
  // Read alone, the paths start at RetornoEvento, without the RetornoEventos[n] prefix of the
  // batch.
  EXPECT_TRUE(TemLinha(s.out, "RetornoEvento.InfoRecEv.tpEv = R-4010"));
}

TEST(ReinfctlReadAnswer, ExitCodes) {
  const teste::PastaTemporaria temporaria("read_answer");
  const auto& dir = temporaria.Caminho();
  const auto parcial = dir / "parcial.xml";
  // Event A has an unparseable dhProcess ("ontem") and event B is empty, giving a read that fails
  // in one field only.
  std::ofstream(parcial)
      << "<retornoLoteEventos><retornoEventos><evento id=\"A\"><evtTotal><infoRecEv>"
         "<dhProcess>ontem</dhProcess></infoRecEv></evtTotal></evento><evento id=\"B\"></evento>"
         "</retornoEventos></retornoLoteEventos>";
  teste::SaidaComando s = Rodar(parcial.string());
  // Exit 3 means a partial read: output is still printed, the failed field is listed under
  // ErrosLeitura, and stderr mentions it too.
  EXPECT_EQ(s.codigo, 3);
  EXPECT_TRUE(TemLinha(s.out, "evento[0].Id = A"));
  EXPECT_TRUE(TemLinha(s.out, "evento[1].Id = B"));  // the next event is read all the same
  EXPECT_NE(s.out.find("evento[0].ErrosLeitura[0] = dhProcess"), std::string::npos) << s.out;
  EXPECT_NE(s.err.find("ErrosLeitura"), std::string::npos);

  s = Rodar((dir / "nao_existe.xml").string());
  // Exit 1 for a file that cannot be read: its name on stderr and nothing on stdout. A directory
  // gets the same code.
  EXPECT_EQ(s.codigo, 1);
  EXPECT_NE(s.err.find("nao_existe.xml"), std::string::npos);
  EXPECT_EQ(s.out, "");
  s = Rodar(dir.string());
  EXPECT_EQ(s.codigo, 1);
  s = Rodar(parcial.string() + " --lote --consulta");
  // Exit 2 for conflicting reader options and for a missing file argument.
  EXPECT_EQ(s.codigo, 2);
  s = Rodar("");
  EXPECT_EQ(s.codigo, 2);
}
