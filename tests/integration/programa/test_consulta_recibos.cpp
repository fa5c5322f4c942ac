// The receipt consultation run as a user would, against reinf-sim: in layout 2.1.2 by the REST
// service (the keys of the events this folder sent), both period forms (the SOAP road of 1.x is in
// test_programa.cpp); a period in neither form refused before anything starts; with --gravar-recibos,
// rows that lost their receipt get it back, each row named. A consultation fault during a send's
// window does not end the send.
#include <gtest/gtest.h>

#include <chrono>

#include "ProgramaSimulador.h"

using namespace programa;

namespace {

bool Contem(const std::string& texto, const std::string& parte) {
  return texto.find(parte) != std::string::npos;
}

const std::string kPrestador = "11444777000161";

teste::SaidaComando ConsultarRecibos(const TCenario& c, const std::string& periodo,
                                     const std::string& extra = "") {
  return c.Rodar("--consultar-recibos R-2010 --competencia " + Citar(periodo) + " " + extra + " 2 " +
                 Citar(c.pasta) + " usuario 99");
}

// The receipt the mode-14 send left on the provider's rows (the same on each).
std::string ReciboDoPrestador(const TCenario& c) {
  const auto recibos = c.Coluna("RF_2010N", "NR_RECIBO");
  const auto prestadores = c.Coluna("RF_2010N", "CNPJ_PRE");
  for (size_t i = 0; i < recibos.size(); ++i)
    if (prestadores[i] == kPrestador) return recibos[i];
  return "";
}

}  // namespace

TEST(ConsultaRecibos, APeriodInNeitherFormIsRefusedBeforeAnythingStarts) {
  TCenario c;
  ASSERT_TRUE(c.iniciado) << c.erro;
  const auto antes = c.Tabelas();
  for (const std::string periodo : {"2021-13", "abcd-ef", "13/2021", "2021-8", "2021/08"}) {
    const auto r = ConsultarRecibos(c, periodo);
    EXPECT_EQ(r.codigo, 1) << periodo << r.err;
    EXPECT_TRUE(Contem(r.err, "Competência inválida: \"" + periodo + "\"")) << r.err;
  }
  const auto r = c.Rodar("--gravar-recibos 2 " + Citar(c.pasta) + " usuario 99");
  EXPECT_EQ(r.codigo, 1) << r.err;
  EXPECT_EQ(c.Tabelas(), antes);
}

// Layout 2.1.2: a fault of the batch consultation during the window is asked again (the send ends
// well, the receipt written); both period forms list the receipt; rows that lost it get it back.
TEST(ConsultaRecibos, TheRestConsultationListsAndWritesBackTheReceiptsOfThisFolder) {
  empresa::TOpcoesEmpresa o;
  o.Versao = "v2_01_02";
  TCenario c(o, {"--batch-delay", "0"});
  ASSERT_TRUE(c.iniciado) << c.erro;
  c.Esperas("CONSULTALOTEINICIAL=100\nCONSULTALOTEMAXIMA=200\nCONSULTALOTELIMITE=60000\n");
  ASSERT_EQ(c.Modo("1").codigo, 0);

  // Before any R-2010 was sent there is no key to ask about.
  auto r = ConsultarRecibos(c, "08/2021");
  EXPECT_EQ(r.codigo, 2) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "Nenhum R-2010 de 2021-08 foi enviado por esta pasta")) << r.err;

  // The consultation right after the post fails once (Retry-After of 2 s is honoured).
  c.Falha("http429:2@/consulta/lotes*1");
  const auto inicio = std::chrono::steady_clock::now();
  r = c.Modo("14", "08/2021", kPrestador);
  ASSERT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(2));
  const std::string recibo = ReciboDoPrestador(c);
  ASSERT_FALSE(recibo.empty());

  for (const std::string periodo : {"08/2021", "2021-08"}) {
    r = ConsultarRecibos(c, periodo);
    EXPECT_EQ(r.codigo, 0) << periodo << r.err << r.out;
    EXPECT_TRUE(Contem(r.out, "Numero do Recibo..: " + recibo)) << r.out;
    EXPECT_TRUE(Contem(r.out, "/R2010/1/12345678/2021-08/1/")) << r.out;
    EXPECT_TRUE(Contem(r.out, "Situação do Evento: ativo")) << r.out;
  }
  // The answer as it came is kept beside the sent files.
  EXPECT_TRUE(Contem(Ler(fs::path(c.pasta) / "DocREINF" / "recibos-R2010-2021-08-1.xml"), recibo));

  // The rows lose the receipt (a table restored from an older copy); listing alone writes nothing.
  const auto limpar = teste::RodarComando(
      appteste::Binario("tools/reinfctl") + " dbf query " + Citar(c.pasta) + " " +
      Citar("update RF_2010N set NR_RECIBO = '' where NR_RECIBO = ?") + " " + Citar(recibo));
  ASSERT_EQ(limpar.codigo, 0) << limpar.err << limpar.out;
  ASSERT_EQ(ReciboDoPrestador(c), "");
  r = ConsultarRecibos(c, "2021-08");
  EXPECT_EQ(r.codigo, 0) << r.err;
  EXPECT_EQ(ReciboDoPrestador(c), "");

  r = ConsultarRecibos(c, "08/2021", "--gravar-recibos");
  EXPECT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_TRUE(Contem(
      r.out, "Gravado: RF_2010N: NR_RECIBO = " + recibo + " (período 08/2021, prestador " + kPrestador))
      << r.out;
  const auto recibos = c.Coluna("RF_2010N", "NR_RECIBO");
  const auto prestadores = c.Coluna("RF_2010N", "CNPJ_PRE");
  for (size_t i = 0; i < recibos.size(); ++i)
    if (prestadores[i] == kPrestador) {
      EXPECT_EQ(recibos[i], recibo) << i;
    }
}

// Layout 2.1.2: faults of the batch consultation that can heal are asked again within the window;
// the send ends as if nothing had happened.
TEST(ConsultaRecibos, AConsultationFaultDuringTheWindowDoesNotEndTheSend) {
  for (const std::string falha :
       {"http500@/consulta/lotes*1", "reset-before@/consulta/lotes*2", "truncated@/consulta/lotes*1"}) {
    SCOPED_TRACE(falha);
    empresa::TOpcoesEmpresa o;
    o.Versao = "v2_01_02";
    TCenario c(o, {"--batch-delay", "0"});
    ASSERT_TRUE(c.iniciado) << c.erro;
    c.Esperas("CONSULTALOTEINICIAL=100\nCONSULTALOTEMAXIMA=200\nCONSULTALOTELIMITE=60000\n");
    c.Falha(falha);
    const auto r = c.Modo("1");
    EXPECT_EQ(r.codigo, 0) << r.err << r.out;
    EXPECT_EQ(c.Coluna("ES_1000", "CDRF_REG"), std::vector<std::string>{"1"});
    EXPECT_FALSE(Contem(r.err + r.out, "em processamento")) << r.err << r.out;
  }
}
