// Mode 16, unattended: the consultation of a closing's protocol (layout 1.05.01, over a transport
// hook answering as the service does). A confirmed closing is a success whether or not the history
// row to complete was named; without it the note goes to the log, never to a box.
#include <gtest/gtest.h>

#include <algorithm>

#include "AppTeste.h"
#include "Historico.h"
#include "sPrincipal.h"

using namespace appteste;
using app::TfrmPrincipal;

namespace {

// Builds the service's answer to the closing consultation, where only the status code and its
// description vary; the period is fixed at 2021-08, the same as the history row the test writes.
std::string RespostaFechamento(const std::string& cdRetorno, const std::string& descRetorno) {
  return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
         "<ConsultaResultadoFechamento2099Response xmlns=\"http://sped.fazenda.gov.br/\">"
         "<ConsultaResultadoFechamento2099Result>"
         "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtTotalContrib/v1_05_01\">"
         "<evtTotalContrib id=\"ID1123456780000002021091515000000001\"><ideEvento><perApur>2021-08</perApur>"
         "</ideEvento><ideRecRetorno><ideStatus><cdRetorno>" +
         cdRetorno + "</cdRetorno><descRetorno>" + descRetorno +
         "</descRetorno></ideStatus></ideRecRetorno><infoTotalContrib><nrRecArqBase>54321-04-2099-2109-54321"
         "</nrRecArqBase><indExistInfo>1</indExistInfo></infoTotalContrib></evtTotalContrib></Reinf>"
         "</ConsultaResultadoFechamento2099Result></ConsultaResultadoFechamento2099Response>"
         "</s:Body></s:Envelope>";
}

TEST(ConsultaFechamentoModo16, ExitCodeAndTheNoteWithoutTheHistoryRow) {
  const std::string nota =
      "Consulta sem o COD_REG do histórico (argumento 6): o histórico não foi atualizado.";
  // comCodReg says whether argument 6 carries the history row's key; historicoCompleto says
  // whether that row's DESCRICAO must end up starting with TextoFechamentoRealizado; anotado says
  // whether the note must appear exactly once among ui.notas.
  struct Caso {
    const char* nome;
    bool comCodReg;
    std::string cdRetorno, descRetorno;
    int codigo;
    bool historicoCompleto, anotado;
  };
  // Status "0" is a confirmed closing and exits with csSucesso with or without the key, while "2"
  // exits with csServico; only the run with the key rewrites the row.
  const std::vector<Caso> casos = {
      {"confirmado sem COD_REG", false, "0", "SUCESSO", app::csSucesso, false, true},
      {"confirmado com COD_REG", true, "0", "SUCESSO", app::csSucesso, true, false},
      {"não confirmado sem COD_REG", false, "2", "EM PROCESSAMENTO", app::csServico, false, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // A fresh company per case, so RF_HIST holds just the one row written below.
    TEmpresaTeste e(ComPfx());
    std::string codReg;
    {
      app::TsDM dm;
      dm.Conectar(e.pasta);
      app::TLinhaHistorico l;
      l.TIPO_REG = 160;
      l.EVENTO = "R-2099";
      l.MES_REF = "2021-08";
      l.PROTOCOLO = "1.2.202109.0000001";
      l.DESCRICAO = "Lote em processamento.";
      // GravarHistorico returns the new row's COD_REG, which becomes argument 6 when the case asks
      // for it.
      codReg = std::to_string(app::GravarHistorico(dm, l));
    }
    TInterfaceTeste ui;
    // Arguments in order: system 2, folder, user, mode 16, the protocol as argument 5, then the
    // key or an empty argument 6.
    TfrmPrincipal f(app::TParametros::DeArgumentos(
                        {"2", e.pasta, "usuario", "16", "1.2.202109.0000001", c.comCodReg ? codReg : ""}),
                    ui);
    int consultas = 0;
    // Stands in for the network: it counts the calls and answers HTTP 200 with the canned body; it
    // must be set before FormCreate and FormShow, which run the whole consultation.
    f.ZIVuReinf1.OnTransmit = [&](const std::string&, const std::string&, const std::string&,
                                  const std::string&, std::string& resposta, int& http, int&) {
      ++consultas;
      resposta = RespostaFechamento(c.cdRetorno, c.descRetorno);
      http = 200;
    };
    f.FormCreate();
    f.FormShow();
    EXPECT_EQ(consultas, 1);
    EXPECT_EQ(f.CodigoSaida, c.codigo) << f.mmoDados.Text();
    EXPECT_TRUE(ui.erros.empty()) << ui.erros.front();
    // The note must never reach an information box, in any case.
    EXPECT_EQ(std::count(ui.informacoes.begin(), ui.informacoes.end(), nota), 0);
    EXPECT_EQ(std::count(ui.notas.begin(), ui.notas.end(), nota), c.anotado ? 1 : 0);
    app::TsDM dm;
    dm.Conectar(e.pasta);
    // With a single row in RF_HIST, FieldByName reads that row.
    app::AbrirConsulta(dm.ibqAuxiliar, " select * from RF_HIST ");
    const std::string descricao = dm.ibqAuxiliar.FieldByName("DESCRICAO").AsString();
    // rfind with position 0 is a prefix test: true only when DESCRICAO starts with the closing
    // text.
    EXPECT_EQ(descricao.rfind(std::string(app::TextoFechamentoRealizado), 0) == 0, c.historicoCompleto)
        << descricao;
  }
}

}  // namespace
