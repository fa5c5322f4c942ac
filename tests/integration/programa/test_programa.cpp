// tavo-reinf as the suite runs it, against reinf-sim over mutual TLS: a month of a generated company
// sent mode by mode, with the receipts in the tables, the history rows and the filed XML; the
// closing and its later consultation; the service's faults leaving every table untouched.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include <atomic>

#include "DbfTable.h"
#include "MarcasEnvio.h"
#include "ProgramaSimulador.h"
#include "envio/RegistroEnvios.h"
#include "sDM1.h"

using namespace programa;

namespace {

bool Contem(const std::string& texto, const std::string& parte) {
  return texto.find(parte) != std::string::npos;
}

// The receipt folder's files, by name.
std::vector<std::string> Arquivos(const fs::path& pasta) {
  std::vector<std::string> r;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(pasta, ec))
    if (e.is_regular_file()) r.push_back(e.path().filename().string());
  return r;
}

std::string SemTracos(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '-'), s.end());
  return s;
}

// xmlsec1 verifies the signature of a filed event with the test CA.
bool AssinaturaConfere(const fs::path& arquivo, const std::string& elemento) {
  const std::string xml = Ler(arquivo);
  std::smatch m;
  if (!std::regex_search(xml, m, std::regex("xmlns=\"([^\"]+)\""))) return false;
  const auto r = teste::RodarComando("xmlsec1 --verify --trusted-pem " + Citar(Certificados() + "/ca.crt") +
                                     " --id-attr:id " + Citar(m[1].str() + ":" + elemento) +
                                     " --node-xpath \"/*/*[local-name()='Signature']\" " +
                                     Citar(arquivo.string()) + " 2>&1");
  return r.codigo == 0;
}

TEST(ProgramaEnvio, AMonthModeByModeWithReceiptsHistoryAndFiledXml) {
  TCenario c({}, {"--closing-delay", "1500"});
  ASSERT_TRUE(c.iniciado) << c.erro;

  // R-1000: the sent mark and history row 150.
  auto r = c.Modo("1");
  ASSERT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "Registro R-1000 enviado com sucesso!"));
  EXPECT_EQ(c.Coluna("ES_1000", "CDRF_REG"), std::vector<std::string>{"1"});

  // R-2010 of NO_REG 1: its receipt in that row only, history 152, the files under DocREINF/<receipt>/.
  r = c.Modo("3", "1");
  ASSERT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "Registro R-2010 enviado com sucesso!"));
  EXPECT_TRUE(Contem(r.out, "cdStatus      : 0"));
  const auto recibos = c.Coluna("RF_2010N", "NR_RECIBO");
  ASSERT_GE(recibos.size(), 2u);
  const std::string recibo = recibos[0];
  EXPECT_FALSE(recibo.empty());
  EXPECT_EQ(recibos[1], "");
  ASSERT_EQ(c.Coluna("RF_HIST", "TIPO_REG"), (std::vector<std::string>{"150", "152"}));
  EXPECT_EQ(c.Coluna("RF_HIST", "NR_RECIBO").back(), recibo);
  EXPECT_EQ(c.Coluna("RF_HIST", "MES_REF").back(), "2021-08");
  EXPECT_EQ(c.Coluna("RF_HIST", "DESCRICAO").back(), "Enviado com sucesso");
  EXPECT_EQ(c.Coluna("RF_HIST", "OPCAO").back(), "1");
  const fs::path pastaRecibo = fs::path(c.pasta) / "DocREINF" / SemTracos(recibo);
  const auto filed = Arquivos(pastaRecibo);
  std::string evento;
  int lotes = 0, r5001 = 0;
  for (const auto& a : filed) {
    if (Contem(a, "R2010") || Contem(a, "2010")) evento = a;
    lotes += Contem(a, "-env-lot") || Contem(a, "-rec");
    r5001 += Contem(a, "-R5001");
  }
  EXPECT_EQ(r5001, 1) << pastaRecibo;
  EXPECT_GE(lotes, 2);
  ASSERT_FALSE(evento.empty()) << pastaRecibo;
  EXPECT_TRUE(AssinaturaConfere(pastaRecibo / evento, "evtServTom")) << evento;

  // The receipts of a kind and period (either form): found (code 1) and none found (code 0) are both
  // answers.
  for (const std::string periodo : {"2021-08", "08/2021"}) {
    r = c.Rodar("2 " + Citar(c.pasta) + " usuario 99 --consultar-recibos R-2010 --competencia " + periodo);
    EXPECT_EQ(r.codigo, 0) << r.err << r.out;
    EXPECT_TRUE(Contem(r.out, "   Cód Retorno..: 1")) << r.out;
    EXPECT_TRUE(Contem(r.out, "   Numero do Recibo..: " + recibo)) << r.out;
  }
  r = c.Rodar("2 " + Citar(c.pasta) + " usuario 99 --consultar-recibos R-2010 --competencia 2021-09");
  EXPECT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_TRUE(Contem(r.out, "   Cód Retorno..: 0")) << r.out;

  // Rectification, then the exclusion of the new receipt: every row holding it is cleared.
  r = c.Modo("3", "1", "", "--retificar " + Citar(recibo));
  ASSERT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "Registro R-2010 retificado com sucesso!"));
  const std::string retificado = c.Coluna("RF_2010N", "NR_RECIBO")[0];
  EXPECT_NE(retificado, recibo);
  EXPECT_EQ(c.Coluna("RF_HIST", "OPCAO").back(), "4");
  r = c.Modo("3", "1", "", "--excluir " + Citar(retificado));
  ASSERT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "Registro R-2010 excluído com sucesso!"));
  EXPECT_EQ(c.Coluna("RF_2010N", "NR_RECIBO")[0], "");
  EXPECT_EQ(c.Coluna("RF_HIST", "OPCAO").back(), "5");

  // Mode 14: every row of the period and provider gets the receipt; the same send again is refused.
  r = c.Modo("14", "08/2021", "11444777000161");
  ASSERT_EQ(r.codigo, 0) << r.err << r.out;
  auto depois = c.Coluna("RF_2010N", "NR_RECIBO");
  const auto prestadores = c.Coluna("RF_2010N", "CNPJ_PRE");
  std::string reciboPeriodo;
  for (size_t i = 0; i < depois.size(); ++i) {
    if (prestadores[i] != "11444777000161") continue;
    EXPECT_FALSE(depois[i].empty()) << i;
    if (reciboPeriodo.empty()) reciboPeriodo = depois[i];
    EXPECT_EQ(depois[i], reciboPeriodo);
  }
  const auto antes = c.Tabelas();
  r = c.Modo("14", "08/2021", "11444777000161");
  EXPECT_EQ(r.codigo, 3) << r.err << r.out;
  EXPECT_EQ(c.Coluna("RF_2010N", "NR_RECIBO"), depois);

  // Mode 12 (1.05.01): the closing is still processing; mode 16 later completes its history row.
  r = c.Modo("12", "", "", "--competencia 2021-08 --declarar evtServTm");
  EXPECT_EQ(r.codigo, 3) << r.err << r.out;
  EXPECT_TRUE(
      Contem(r.out, "Registro R-2099 em processamento.\n  \nConsulte o protocolo de envio mais tarde.\n"));
  const auto protocolos = c.Coluna("RF_HIST", "PROTOCOLO");
  const auto codigos = c.Coluna("RF_HIST", "COD_REG");
  ASSERT_EQ(c.Coluna("RF_HIST", "TIPO_REG").back(), "160");
  const std::string protocolo = protocolos.back();
  ASSERT_FALSE(protocolo.empty());
  ASSERT_TRUE(c.sim.ProcessarAgora());
  r = c.Modo("16", protocolo, codigos.back());
  EXPECT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "REINF_RETORNO5011.XML"));
  EXPECT_TRUE(Contem(r.out, "  \nFechamento realizado com sucesso.\n"));
  EXPECT_EQ(c.Coluna("RF_HIST", "DESCRICAO").back(), "Fechamento realizado com sucesso.");
  EXPECT_FALSE(Arquivos(fs::path(c.pasta) / "DocREINF" / SemTracos(protocolo)).empty());

  // Mode 16 with a protocol the service does not know: its answer, a non-zero exit, no history change.
  const auto hist = c.Coluna("RF_HIST", "DESCRICAO");
  r = c.Modo("16", "1.2.202112.0000000000000000099", codigos.back());
  EXPECT_NE(r.codigo, 0) << r.out;
  EXPECT_EQ(c.Coluna("RF_HIST", "DESCRICAO"), hist);

  // An R-2010 for the closed period is refused: its occurrences are shown, nothing is stored.
  const auto fechado = c.Tabelas();
  r = c.Modo("3", "2");
  EXPECT_EQ(r.codigo, 3) << r.err << r.out;
  EXPECT_TRUE(Contem(r.out, "MS1078"));
  EXPECT_EQ(c.Coluna("RF_2010N", "NR_RECIBO")[1], "");
}

// Layout 2.1.2: the same month through the asynchronous REST service. The receipts come from each
// event's R-9001, the closing's batch is consulted by mode 16, and the history rows are those of 1.x.
TEST(ProgramaEnvio, Layout212ThroughTheAsynchronousBatchesAsIn1x) {
  empresa::TOpcoesEmpresa o;
  o.Versao = "v2_01_02";
  TCenario c(o, {"--batch-delay", "2500"});
  ASSERT_TRUE(c.iniciado) << c.erro;
  // Each batch is consulted until processed: after 200 ms, then every 400 ms.
  const std::string esperas = "CONSULTALOTEINICIAL=200\nCONSULTALOTEMAXIMA=400\n";
  c.Esperas(esperas + "CONSULTALOTELIMITE=20000\n");
  const std::regex protocolo212("[1-4]\\.[0-9]{6}\\.[0-9]+");

  // R-1000: its R-9001 answers it; the sent mark and history row 150 with the receipt.
  auto r = c.Modo("1");
  ASSERT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "Registro R-1000 enviado com sucesso!"));
  EXPECT_TRUE(Contem(r.out, "cdResposta    : 2\n")) << r.out;
  EXPECT_TRUE(Contem(r.out, " Evento: R9001\n")) << r.out;
  EXPECT_EQ(c.Coluna("ES_1000", "CDRF_REG"), std::vector<std::string>{"1"});
  EXPECT_TRUE(std::regex_match(c.Coluna("RF_HIST", "PROTOCOLO").back(), protocolo212));
  EXPECT_NE(c.Coluna("RF_HIST", "NR_RECIBO").back(), c.Coluna("RF_HIST", "PROTOCOLO").back());

  // R-2010 of NO_REG 1: the receipt of its R-9001 in that row only, history 152, the files under
  // DocREINF/<receipt>/ with the signed event and its R-9001.
  r = c.Modo("3", "1");
  ASSERT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "Registro R-2010 enviado com sucesso!"));
  const std::string recibo = c.Coluna("RF_2010N", "NR_RECIBO")[0];
  EXPECT_FALSE(recibo.empty());
  EXPECT_TRUE(Contem(r.out, "   Num. Recibo de Entrega do Evento....: " + recibo + "\n")) << r.out;
  EXPECT_EQ(c.Coluna("RF_2010N", "NR_RECIBO")[1], "");
  ASSERT_EQ(c.Coluna("RF_HIST", "TIPO_REG"), (std::vector<std::string>{"150", "152"}));
  EXPECT_EQ(c.Coluna("RF_HIST", "NR_RECIBO").back(), recibo);
  EXPECT_EQ(c.Coluna("RF_HIST", "MES_REF").back(), "2021-08");
  EXPECT_EQ(c.Coluna("RF_HIST", "DESCRICAO").back(), "Enviado com sucesso");
  EXPECT_EQ(c.Coluna("RF_HIST", "COD_RET").back(), "0");
  const fs::path pastaRecibo = fs::path(c.pasta) / "DocREINF" / SemTracos(recibo);
  std::string evento;
  int r9001 = 0;
  for (const auto& a : Arquivos(pastaRecibo)) {
    if (Contem(a, "2010")) evento = a;
    r9001 += Contem(a, "-R9001");
  }
  EXPECT_EQ(r9001, 1) << pastaRecibo;
  ASSERT_FALSE(evento.empty()) << pastaRecibo;
  EXPECT_TRUE(AssinaturaConfere(pastaRecibo / evento, "evtServTom")) << evento;

  // Mode 14: every row of the period and provider gets the receipt; the same send again is refused
  // by its R-9001 and stores nothing.
  r = c.Modo("14", "08/2021", "11444777000161");
  ASSERT_EQ(r.codigo, 0) << r.err << r.out;
  const auto depois = c.Coluna("RF_2010N", "NR_RECIBO");
  const auto prestadores = c.Coluna("RF_2010N", "CNPJ_PRE");
  std::set<std::string> recibosPeriodo;
  for (size_t i = 0; i < depois.size(); ++i)
    if (prestadores[i] == "11444777000161") recibosPeriodo.insert(depois[i]);
  ASSERT_EQ(recibosPeriodo.size(), 1u);
  EXPECT_FALSE(recibosPeriodo.begin()->empty());
  r = c.Modo("14", "08/2021", "11444777000161");
  EXPECT_EQ(r.codigo, 3) << r.err << r.out;
  EXPECT_TRUE(Contem(r.out, "   Cód Retorno..: 1\n")) << r.out;
  EXPECT_EQ(c.Coluna("RF_2010N", "NR_RECIBO"), depois);
  EXPECT_EQ(c.Coluna("RF_HIST", "COD_RET").back(), "1");

  // Mode 12, the R-2099 alone in its batch, consulted once: still in processing, as a 1.x closing
  // is; its history row keeps the batch's protocol. Mode 16 later confirms it.
  c.Esperas("CONSULTALOTEINICIAL=100\nCONSULTALOTELIMITE=0\n");
  r = c.Modo("12", "", "", "--competencia 2021-08 --declarar evtServTm");
  EXPECT_EQ(r.codigo, 3) << r.err << r.out;
  EXPECT_TRUE(
      Contem(r.out, "Registro R-2099 em processamento.\n  \nConsulte o protocolo de envio mais tarde.\n"))
      << r.out;
  ASSERT_EQ(c.Coluna("RF_HIST", "TIPO_REG").back(), "160");
  const std::string protocolo = c.Coluna("RF_HIST", "PROTOCOLO").back();
  const std::string codReg = c.Coluna("RF_HIST", "COD_REG").back();
  ASSERT_TRUE(std::regex_match(protocolo, protocolo212)) << protocolo;
  EXPECT_EQ(c.Coluna("RF_HIST", "COD_RET").back(), "2");
  EXPECT_EQ(c.Coluna("RF_HIST", "NR_RECIBO").back(), protocolo);
  ASSERT_TRUE(c.sim.ProcessarAgora());
  r = c.Modo("16", protocolo, codReg);
  EXPECT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "REINF_RETORNO9011.XML"));
  EXPECT_TRUE(Contem(r.out, "  \nFechamento realizado com sucesso.\n"));
  EXPECT_EQ(c.Coluna("RF_HIST", "DESCRICAO").back(), "Fechamento realizado com sucesso.");
  // The answers of the send's consultations and of this one are all filed under the protocol.
  EXPECT_FALSE(Contem(r.out, "já existe")) << r.out;
  int r9011 = 0;
  for (const auto& a : Arquivos(fs::path(c.pasta) / "DocREINF" / SemTracos(protocolo)))
    r9011 += Contem(a, "-R9011");
  EXPECT_EQ(r9011, 1);

  // A protocol the service does not know: its answer and error, no history change.
  const auto hist = c.Coluna("RF_HIST", "DESCRICAO");
  r = c.Modo("16", "2.202112.99999", codReg);
  EXPECT_EQ(r.codigo, 3) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "HTTP 404")) << r.err;
  EXPECT_EQ(c.Coluna("RF_HIST", "DESCRICAO"), hist);

  // An R-2010 for the closed period is refused: its occurrence is shown, nothing is stored.
  c.Esperas(esperas + "CONSULTALOTELIMITE=20000\n");
  r = c.Modo("3", "2");
  EXPECT_EQ(r.codigo, 3) << r.err << r.out;
  EXPECT_TRUE(Contem(r.out, "MS1078")) << r.out;
  EXPECT_EQ(c.Coluna("RF_2010N", "NR_RECIBO")[1], "");

  // Reopened and closed again, waiting long enough: the closing's R-9011 comes within the send.
  r = c.Modo("11", "", "", "--competencia 2021-08");
  ASSERT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "Registro R-2098 enviado com sucesso!"));
  r = c.Modo("12", "", "", "--competencia 2021-08 --declarar evtServTm");
  EXPECT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "Registro R-2099 enviado com sucesso!"));
  EXPECT_TRUE(Contem(r.out, " Evento: R9011\n")) << r.out;
  EXPECT_FALSE(Contem(r.out, "em processamento"));
  EXPECT_EQ(c.Coluna("RF_HIST", "DESCRICAO").back(), "Enviado com sucesso");
  EXPECT_NE(c.Coluna("RF_HIST", "NR_RECIBO").back(), c.Coluna("RF_HIST", "PROTOCOLO").back());
}

// Layout 2.1.2 when the exchange fails: a batch the service never received leaves everything as it
// was; one it received keeps its protocol in the history; one it refused is written as refused.
TEST(ProgramaEnvio, Layout212FailuresKeepWhatTheServiceHasAndNothingElse) {
  empresa::TOpcoesEmpresa o;
  o.Versao = "v2_01_02";
  TCenario c(o, {"--batch-delay", "300"});
  ASSERT_TRUE(c.iniciado) << c.erro;
  c.Esperas("CONSULTALOTEINICIAL=100\nCONSULTALOTEMAXIMA=200\n");
  // The post's answer lost (before or after the service took the batch): nothing written, the send
  // recorded (exit 6), and the next start's identical resend brings the receipt.
  for (const char* falha : {"reset-before", "http500"}) {
    SCOPED_TRACE(falha);
    TCenario f(o, {"--batch-delay", "300"});
    ASSERT_TRUE(f.iniciado) << f.erro;
    f.Esperas("CONSULTALOTEINICIAL=100\nCONSULTALOTEMAXIMA=200\n");
    const auto antes = f.Tabelas();
    f.Falha(falha);
    auto r = f.Modo("1");
    EXPECT_EQ(r.codigo, 6) << r.err << r.out;
    EXPECT_TRUE(Contem(r.err, "Erro: ")) << r.err;
    EXPECT_EQ(f.Tabelas(), antes);
    for (const auto& e : fs::directory_iterator(fs::path(f.pasta) / "DocREINF"))
      EXPECT_TRUE(!e.is_directory() || e.path().filename() == "TEMP") << e.path();
    r = f.Rodar("--pendentes 2 " + Citar(f.pasta) + " usuario 99");
    EXPECT_EQ(r.codigo, 0) << r.err << r.out;
    EXPECT_EQ(f.Coluna("ES_1000", "CDRF_REG"), std::vector<std::string>{"1"});
  }

  // Received, then every consultation of its window fails (one failure is asked again within the
  // window): the error, and the protocol kept in the history row; the next start consults the
  // protocol and writes the mark.
  c.Esperas("CONSULTALOTEINICIAL=100\nCONSULTALOTEMAXIMA=200\nCONSULTALOTELIMITE=500\n");
  c.Falha("http500@/consulta/lotes*3");
  auto r = c.Modo("1");
  EXPECT_EQ(r.codigo, 3) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "Erro: ")) << r.err;
  EXPECT_EQ(c.Coluna("ES_1000", "CDRF_REG"), std::vector<std::string>{""});
  ASSERT_EQ(c.Coluna("RF_HIST", "TIPO_REG"), std::vector<std::string>{"150"});
  EXPECT_EQ(c.Coluna("RF_HIST", "COD_RET")[0], "2");
  EXPECT_FALSE(c.Coluna("RF_HIST", "PROTOCOLO")[0].empty());
  r = c.Rodar("--pendentes 2 " + Citar(c.pasta) + " usuario 99");
  EXPECT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_EQ(c.Coluna("ES_1000", "CDRF_REG"), std::vector<std::string>{"1"});
  EXPECT_EQ(c.Coluna("RF_HIST", "TIPO_REG"), (std::vector<std::string>{"150", "150"}));
  EXPECT_EQ(c.Coluna("RF_HIST", "COD_RET")[1], "0");

  // A company whose CNPJ is not the certificate's: the batch is refused on reception (HTTP 422).
  o.CNPJ = "11444777000161";
  TCenario outra(o);
  ASSERT_TRUE(outra.iniciado) << outra.erro;
  r = outra.Modo("1");
  EXPECT_EQ(r.codigo, 3) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "HTTP 422")) << r.err;
  EXPECT_TRUE(Contem(r.out, "   Código: MS0015\n")) << r.out;
  EXPECT_EQ(outra.Coluna("ES_1000", "CDRF_REG"), std::vector<std::string>{""});
  EXPECT_EQ(outra.Coluna("RF_HIST", "COD_RET"), std::vector<std::string>{"1"});
  EXPECT_EQ(outra.Coluna("RF_HIST", "PROTOCOLO"), std::vector<std::string>{""});
}

TEST(ProgramaEnvio, SynchronousClosingOfLayout104AndAMixedAnswer) {
  empresa::TOpcoesEmpresa o;
  o.Versao = "v1_04_00";
  TCenario c(o);
  ASSERT_TRUE(c.iniciado) << c.erro;
  auto r = c.Modo("1");
  ASSERT_EQ(r.codigo, 0) << r.err << r.out;

  // The sent mark is taken off locally; R-1000 again (refused as a duplicate) with an R-2099 that the
  // service accepts: only the accepted event's outcome is stored, the R-1000 stays unmarked.
  {
    app::TsDM dm;
    dm.Conectar(c.pasta);
    app::LimparBase(dm);
  }
  r = c.Modo("99", "", "", "--eventos R-1000,R-2099 --competencia 2021-08");
  EXPECT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_TRUE(Contem(r.out, "Descrição....: SUCESSO")) << r.out;
  EXPECT_FALSE(Contem(r.err, "Registro R-1000 enviado com sucesso!")) << r.err;
  EXPECT_EQ(c.Coluna("ES_1000", "CDRF_REG"), std::vector<std::string>{""});
  // The accepted half: the service holds the closing, and the send record keeps each event's own
  // outcome (the closing's receipt, the R-1000's refusal) with nothing left open.
  EXPECT_EQ(c.EventosNoServico("R-2099"), 1);
  app::TRegistroEnvios registro(app::TRegistroEnvios::Caminho(c.pasta));
  EXPECT_TRUE(registro.Abertos().empty());
  const auto misto = registro.Ler(2);
  ASSERT_TRUE(misto.has_value());
  ASSERT_EQ(misto->Eventos.size(), 2u);
  for (const auto& ev : misto->Eventos) {
    SCOPED_TRACE(ev.Id);
    EXPECT_EQ(ev.Estado, ev.Tipo == teR2099 ? app::TEstadoEvento::Aceito : app::TEstadoEvento::Recusado);
    if (ev.Tipo == teR2099) {
      EXPECT_TRUE(std::regex_match(ev.Recibo, std::regex("[0-9]+-[0-9]{2}-2099-[0-9]{4}-[0-9]+")));
    }
  }

  // Mode 12 in 1.04.00: the closing answer carries its receipt, so the closing ends in success.
  r = c.Modo("11", "", "", "--competencia 2021-08");
  ASSERT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "Registro R-2098 enviado com sucesso!"));
  r = c.Modo("12", "", "", "--competencia 2021-08");
  EXPECT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "Registro R-2099 enviado com sucesso!"));
  EXPECT_FALSE(Contem(r.out, "em processamento"));
}

TEST(ProgramaEnvio, AcceptedButTheTableIsLockedKeepsTheReceiptInTheHistoryAndExitsFive) {
  TCenario c;
  ASSERT_TRUE(c.iniciado) << c.erro;
  ASSERT_EQ(c.Modo("1").codigo, 0);
  // Another program holds the row from before the send until the program has ended: the program's
  // bounded wait for the lock runs out however slowly it reaches the table.
  std::atomic<bool> travado{false}, liberar{false};
  std::thread outro([&] {
    auto t = data::TDbfTable::Open(c.pasta + "/RF_2010N.DBF");
    t->Update(1, [&](data::TDbfRecord&) {
      travado = true;
      while (!liberar) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
  });
  while (!travado) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto r = c.Modo("3", "1");
  liberar = true;
  outro.join();
  EXPECT_EQ(r.codigo, 5) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "O serviço aceitou o envio, mas a gravação nas tabelas da empresa falhou"))
      << r.err;
  const std::string recibo = c.Coluna("RF_HIST", "NR_RECIBO").back();
  EXPECT_FALSE(recibo.empty());
  EXPECT_TRUE(Contem(r.err, "Recibo: " + recibo)) << r.err;
  EXPECT_EQ(c.Coluna("RF_2010N", "NR_RECIBO")[0], "");
}

TEST(ProgramaEnvio, ServiceFaultsLeaveTheSendRecordedAndTheNextStartWritesItsOutcome) {
  TCenario c;
  ASSERT_TRUE(c.iniciado) << c.erro;
  // Each fault may come before or after the service took the batch: the run cannot tell, writes
  // nothing, says the send was recorded (exit 6); the next start learns the outcome by resending the
  // identical event and writes it.
  struct Caso {
    std::string falha, texto;
  };
  for (const auto& f : std::vector<Caso>{{"delay:7000", "12002"},
                                         {"reset-before", "Erro Interno"},
                                         {"reset-middle", "Erro Interno"},
                                         {"http500", "Inativo ou Inoperante"},
                                         {"malformed", ""},
                                         {"truncated", ""},
                                         {"empty", ""}}) {
    SCOPED_TRACE(f.falha);
    const auto antes = c.Tabelas();
    c.Falha(f.falha);
    auto r = c.Modo("1");
    EXPECT_EQ(r.codigo, 6) << r.err << r.out;
    EXPECT_TRUE(Contem(r.err, "Erro: O serviço pode ter recebido o envio")) << r.err;
    EXPECT_FALSE(Contem(r.err, "tente novamente")) << r.err;
    if (!f.texto.empty()) {
      EXPECT_TRUE(Contem(r.err, f.texto)) << r.err;
    }
    EXPECT_EQ(c.Tabelas(), antes);
    for (const auto& e : fs::directory_iterator(fs::path(c.pasta) / "DocREINF"))
      EXPECT_TRUE(!e.is_directory() || e.path().filename() == "TEMP") << e.path();

    r = c.Rodar("--pendentes 2 " + Citar(c.pasta) + " usuario 99");
    EXPECT_EQ(r.codigo, 0) << r.err << r.out;
    EXPECT_TRUE(Contem(r.err, "Envios pendentes da empresa:")) << r.err;
    EXPECT_EQ(c.Coluna("ES_1000", "CDRF_REG"), std::vector<std::string>{"1"});
    EXPECT_EQ(c.Coluna("RF_HIST", "TIPO_REG").back(), "150");
    EXPECT_EQ(c.Coluna("RF_HIST", "DESCRICAO").back(), "Enviado com sucesso");
  }
  const auto r = c.Modo("3", "1");
  EXPECT_EQ(r.codigo, 0) << r.err << r.out;

  // A server whose certificate the configured CA does not trust gets nothing.
  TCenario errado(
      {}, {"--cert", Certificados() + "/wrong-server.crt", "--key", Certificados() + "/wrong-server.key"});
  ASSERT_TRUE(errado.iniciado) << errado.erro;
  const auto antes = errado.Tabelas();
  const auto recusado = errado.Modo("1");
  EXPECT_EQ(recusado.codigo, 4) << recusado.err << recusado.out;
  EXPECT_TRUE(Contem(recusado.err, "Erro: ")) << recusado.err;
  EXPECT_EQ(errado.Tabelas(), antes);
  // Nothing reached that server: the send is closed as not sent, never resent by a later start.
  const auto depois = errado.Rodar("--pendentes 2 " + Citar(errado.pasta) + " usuario 99");
  EXPECT_EQ(depois.codigo, 0) << depois.err;
  EXPECT_FALSE(Contem(depois.err, "Envios pendentes")) << depois.err;
}

// An answer with a value that cannot be read (the service's processing time is no date): the
// program shows what it could not read, stores no receipt in the event table and ends non-zero; the
// receipt the service gave stays in the history row.
TEST(ProgramaEnvio, AnAnswerNotReadWholeIsNeverASuccess) {
  TCenario c;
  ASSERT_TRUE(c.iniciado) << c.erro;
  ASSERT_EQ(c.Modo("1").codigo, 0);
  c.Falha("bad-value");
  const auto r = c.Modo("3", "1");
  EXPECT_EQ(r.codigo, 3) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "Erro: A resposta do serviço não pôde ser lida por inteiro")) << r.err;
  EXPECT_TRUE(Contem(r.err, ": dhProcess")) << r.err;
  EXPECT_FALSE(Contem(r.err, "com sucesso")) << r.err;
  EXPECT_TRUE(Contem(r.out, "Valores da resposta que não puderam ser lidos:\n   evento ")) << r.out;
  EXPECT_EQ(c.Coluna("RF_2010N", "NR_RECIBO")[0], "");
  EXPECT_EQ(c.Coluna("RF_HIST", "TIPO_REG").back(), "152");
  EXPECT_FALSE(c.Coluna("RF_HIST", "NR_RECIBO").back().empty());
}

// The CA that verifies the service from the program settings ([SERVICO] ARQUIVOCA, a relative path
// taken from the settings file's folder), and --ca over it.
TEST(ProgramaConfiguracao, TheServiceCaFromTheSettingsFileAndTheFlagOverIt) {
  TCenario c;
  ASSERT_TRUE(c.iniciado) << c.erro;
  fs::copy_file(Certificados() + "/ca.crt", c.raiz / "ca-servico.pem");
  const auto configurar = [&](const std::string& ca) { c.Esperas("[SERVICO]\nARQUIVOCA=" + ca + "\n"); };
  c.ca.clear();
  configurar("ca-servico.pem");
  auto r = c.Modo("1");
  EXPECT_EQ(r.codigo, 0) << r.err << r.out;

  // A CA that did not issue the server's certificate: nothing is sent, nothing written.
  configurar(Certificados() + "/untrusted-ca.crt");
  const auto antes = c.Tabelas();
  r = c.Modo("3", "1");
  EXPECT_EQ(r.codigo, 4) << r.err << r.out;
  EXPECT_EQ(c.Tabelas(), antes);
  c.ca = Certificados() + "/ca.crt";
  r = c.Modo("3", "1");
  EXPECT_EQ(r.codigo, 0) << r.err << r.out;
}

}  // namespace
