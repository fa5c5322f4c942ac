// What the window writes into the suite's tables: history rows (read back by readers we did not
// write, with the index checked), sent marks, receipts, exclusions and the clean base.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <set>

#include "AppTeste.h"
#include "DbfFile.h"
#include "DbfTable.h"
#include "DbfreadTeste.h"
#include "Historico.h"
#include "MarcasEnvio.h"
#include "sDM1.h"

using namespace appteste;

namespace {

app::TLinhaHistorico Linha(int tipo, const std::string& descricao, const std::string& recibo = "") {
  const auto* ev = app::EventoHistorico(tipo);
  app::TLinhaHistorico l;
  l.TIPO_REG = tipo;
  l.EVENTO = std::string(ev->Evento);
  l.TIPO = std::string(ev->Tipo);
  l.REGISTRO = "1";
  l.OPCAO = "1";
  l.DATA = "13/12/2026";
  l.HORA = "22:10:05";
  l.MES_REF = tipo == 150 ? "" : "2021-08";
  l.PROTOCOLO = "1.2.202612.0000000000000000001";
  l.COD_RET = "0";
  l.NR_RECIBO = recibo;
  l.NR_ID = "ID1123456780000002026121322100500001";
  l.DESCRICAO = descricao;
  return l;
}

TEST(Historico, RowsAsTheSuiteReadsThemWithACleanIndex) {
  TEmpresaTeste e;
  app::TsDM dm;
  dm.Conectar(e.pasta);
  EXPECT_EQ(app::GravarHistorico(dm, Linha(152, "SUCESSO", "10003-04-2010-2612-10003")), 1);
  EXPECT_EQ(app::GravarHistorico(dm, Linha(150, "sucesso")), 2);  // any other text is stored as received
  EXPECT_EQ(app::GravarHistorico(dm, Linha(160, "EM PROCESSAMENTO")), 3);
  const std::string hist = e.pasta + "/RF_HIST.DBF";
  EXPECT_EQ(
      teste::LinhasDbfread(hist, {"NO_REG", "COD_REG", "TIPO_REG", "EVENTO", "TIPO", "MES_REF", "PERAPUR",
                                  "NR_RECIBO", "DESCRICAO"}),
      (std::vector<std::string>{
          "0|1|152|R-2010|Serviços Tomados|2021-08|2021-08|10003-04-2010-2612-10003|Enviado com sucesso",
          "0|2|150|R-1000|Empresa|||1.2.202612.0000000000000000001|sucesso",
          "0|3|160|R-2099|Fechamento|2021-08|2021-08|1.2.202612.0000000000000000001|EM PROCESSAMENTO"}));
  const auto check = teste::RodarComando(Binario("tools/reinfctl") + " dbf check " + Citar(hist));
  EXPECT_EQ(check.codigo, 0) << check.out << check.err;
  const auto dump =
      teste::RodarComando("index_dump -type=num -tag=COD_REG " + Citar(e.pasta + "/RF_HIST.CDX"));
  EXPECT_EQ(dump.codigo, 0);
  EXPECT_EQ(std::count(dump.out.begin(), dump.out.end(), '\n'), 3);

  // A later consultation confirms the closing in its own row only.
  EXPECT_TRUE(app::ConfirmarFechamentoHistorico(dm, 3));
  EXPECT_FALSE(app::ConfirmarFechamentoHistorico(dm, 99));
  EXPECT_EQ(
      teste::ColunaDbfread(hist, "DESCRICAO"),
      (std::vector<std::string>{"Enviado com sucesso", "sucesso", "Fechamento realizado com sucesso."}));
}

TEST(Historico, TwoProgramsAppendingAtOnceLoseNoRowAndShareNoKey) {
  TEmpresaTeste e;
  constexpr int kPorProcesso = 40;
  const pid_t filho = fork();
  ASSERT_GE(filho, 0);
  if (filho == 0) {
    int codigo = 0;
    try {
      app::TsDM dm;
      dm.Conectar(e.pasta);
      for (int i = 0; i < kPorProcesso; ++i) app::GravarHistorico(dm, Linha(153, "SUCESSO"));
    } catch (...) {
      codigo = 1;
    }
    _exit(codigo);
  }
  {
    app::TsDM dm;
    dm.Conectar(e.pasta);
    for (int i = 0; i < kPorProcesso; ++i) app::GravarHistorico(dm, Linha(152, "SUCESSO"));
  }
  int st = 0;
  waitpid(filho, &st, 0);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  // Every row of both programs, each with a key of its own: 1 to 80.
  std::set<std::string> chaves;
  const auto codigos = teste::ColunaDbfread(e.pasta + "/RF_HIST.DBF", "COD_REG");
  chaves.insert(codigos.begin(), codigos.end());
  EXPECT_EQ(codigos.size(), 80u);
  EXPECT_EQ(chaves.size(), 80u);
  for (int i = 1; i <= 80; ++i) EXPECT_EQ(chaves.count(std::to_string(i)), 1u) << i;
  EXPECT_EQ(
      teste::RodarComando(Binario("tools/reinfctl") + " dbf check " + Citar(e.pasta + "/RF_HIST.DBF")).codigo,
      0);
}

std::vector<std::string> Coluna(const TEmpresaTeste& e, const std::string& tabela, const std::string& campo) {
  return teste::ColunaDbfread(e.pasta + "/" + tabela + ".DBF", campo);
}

TEST(MarcasEnvio, EachWriteNamesItsRowAndAMissingKeyChangesNothing) {
  TEmpresaTeste e;
  app::TsDM dm;
  dm.Conectar(e.pasta);
  // R-1070: the mark goes to the process sent, not to the first row.
  EXPECT_TRUE(app::MarcarR1070Enviado(dm, 2));
  EXPECT_EQ(Coluna(e, "RF_PROCJ", "CDRF_REG"), (std::vector<std::string>{"", "1"}));
  EXPECT_TRUE(app::MarcarR1000Enviado(dm));
  EXPECT_EQ(Coluna(e, "ES_1000", "CDRF_REG"), (std::vector<std::string>{"1"}));

  const auto antes = e.Tabelas();
  EXPECT_FALSE(app::GravarRecibo(dm, "RF_2010N", 99, "1-1"));
  EXPECT_FALSE(app::MarcarR1070Enviado(dm, 99));
  EXPECT_EQ(e.Tabelas(), antes);

  EXPECT_TRUE(app::GravarRecibo(dm, "RF_2055", 1, "5-5"));
  EXPECT_EQ(Coluna(e, "RF_2055", "ALTERADO"), (std::vector<std::string>{""}));
  EXPECT_EQ(app::GravarReciboPeriodo(dm, "RF_2010N", "08/2021", "98765432000198", "6-6"), 2);
  // The period's rows are one write (all or none): one flush of the journal and one of the table
  // (the receipt is in no index key), where a write per row flushed both for each row.
  int flushes = 0;
  data::TDbfFile::FaultHook() = [&](const char* o) { flushes += std::string(o) == "flush"; };
  EXPECT_EQ(app::GravarReciboPeriodo(dm, "RF_2010N", "08/2021", "98765432000198", "7-7"), 2);
  data::TDbfFile::FaultHook() = nullptr;
  EXPECT_EQ(flushes, 2);
  EXPECT_EQ(app::GravarReciboPeriodo(dm, "RF_2010N", "08/2021' or ''='", "98765432000198", "x"), 0);
  // The two invoices of the period and provider; the other provider's three stay without receipt.
  EXPECT_EQ(Coluna(e, "RF_2010N", "NR_RECIBO"), (std::vector<std::string>{"7-7", "7-7", "", "", ""}));
  EXPECT_EQ(app::ExcluirRecibo(dm, "RF_2010N", " 7-7 "), 2);
  EXPECT_EQ(app::ExcluirRecibo(dm, "RF_2055", ""), 0);  // an empty receipt clears nothing
  EXPECT_EQ(Coluna(e, "RF_2010N", "NR_RECIBO"), (std::vector<std::string>{"", "", "", "", ""}));
  EXPECT_EQ(Coluna(e, "RF_2055", "NR_RECIBO"), (std::vector<std::string>{"5-5"}));

  app::GravarHistorico(dm, Linha(152, "SUCESSO"));
  app::LimparBase(dm);
  EXPECT_EQ(Coluna(e, "RF_PROCJ", "CDRF_REG"), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(Coluna(e, "ES_1000", "CDRF_REG"), (std::vector<std::string>{""}));
  EXPECT_EQ(Coluna(e, "RF_2055", "NR_RECIBO"), (std::vector<std::string>{""}));
  EXPECT_EQ(Coluna(e, "RF_HIST", "COD_REG"), (std::vector<std::string>{}));
  for (const char* t : {"RF_2055", "RF_PROCJ", "RF_HIST"})
    EXPECT_EQ(
        teste::RodarComando(Binario("tools/reinfctl") + " dbf check " + Citar(e.pasta + "/" + t + ".DBF"))
            .codigo,
        0)
        << t;
}

}  // namespace
