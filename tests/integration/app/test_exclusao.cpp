// Mode 13 (R-9000 alone): no event box can be checked, so the kind and period of the excluded event
// come from the history row that holds its receipt; without one nothing is signed and the memo says
// what is missing. Each run stops at the signed, schema-validated event (--gerar-xml).
#include <gtest/gtest.h>

#include <algorithm>

#include "AppTeste.h"
#include "Historico.h"
#include "sPrincipal.h"

using namespace appteste;
using app::TfrmPrincipal;

namespace {

const std::string kOutroRecibo = "1234-02-2021-0800-5678";
const std::string kRecibo = "1234-02-2021-0800-9999";

void GravarLinha(const std::string& pasta, const std::string& evento, const std::string& periodo,
                 const std::string& recibo) {
  app::TsDM dm;
  dm.Conectar(pasta);
  app::TLinhaHistorico l;
  l.TIPO_REG = 152;
  l.EVENTO = evento;
  l.MES_REF = periodo;
  l.NR_RECIBO = recibo;
  l.DESCRICAO = "SUCESSO";
  app::GravarHistorico(dm, l);
}

bool Contem(const std::string& texto, const std::string& parte) {
  return texto.find(parte) != std::string::npos;
}

TEST(ExclusaoModo13, KindAndPeriodComeFromTheReceiptsHistoryRow) {
  struct Caso {
    const char* nome;
    std::string evento, periodo;    // the history row of kRecibo; no row when evento is empty
    std::string tpEvento, perApur;  // in the signed R-9000; empty: stopped
    std::vector<std::string> memo;  // the lines that say why it stopped
  };
  const std::string semLinha = "O recibo \"" + kRecibo + "\" não está no histórico de envios (RF_HIST).";
  const std::vector<Caso> casos = {
      {"R-2010", "R-2010", "2021-08", "R-2010", "2021-08", {}},
      {"R-2060 com período MM/AAAA", "R-2060", "08/2021", "R-2060", "2021-08", {}},
      {"recibo fora do histórico",
       "",
       "",
       "",
       "",
       {"R-9000: falta o tipo do evento excluído e o período de apuração.", semLinha}},
      {"evento que o R-9000 não exclui",
       "R-2099",
       "2021-08",
       "",
       "",
       {"R-9000: falta o tipo do evento excluído.",
        "O recibo \"" + kRecibo +
            "\" é de um evento R-2099 no histórico de envios (RF_HIST), que o R-9000 não exclui."}},
      {"linha sem período",
       "R-2020",
       "",
       "",
       "",
       {"R-9000: falta o período de apuração.",
        "A linha do recibo \"" + kRecibo + "\" no histórico de envios (RF_HIST) não tem o período."}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TEmpresaTeste e(ComPfx());
    // Another receipt's row first: the look-up is by receipt, not the last row written.
    GravarLinha(e.pasta, "R-2020", "2021-07", kOutroRecibo);
    if (!c.evento.empty()) GravarLinha(e.pasta, c.evento, c.periodo, kRecibo);
    TInterfaceTeste ui;
    app::TOpcoesLaboratorio lab;
    lab.PastaSchemas = TAVO_SCHEMAS_DIR;
    TfrmPrincipal f(app::TParametros::DeArgumentos({"2", e.pasta, "usuario", "13"}), ui, lab);
    f.FormCreate();
    f.FormShow();
    f.FormActivate();
    ASSERT_TRUE(f.chk9000.Checked());
    f.edtRecibo.Text = kRecibo;
    f.SomenteGerarXML = true;
    f.btnEnviarClick();
    if (c.tpEvento.empty()) {
      EXPECT_EQ(f.CodigoSaida, app::csDados);
      EXPECT_TRUE(f.ArquivosGerados.empty());
      for (const auto& l : c.memo)
        EXPECT_NE(std::find(f.mmoDados.Lines().begin(), f.mmoDados.Lines().end(), l),
                  f.mmoDados.Lines().end())
            << l << "\n"
            << f.mmoDados.Text();
      continue;
    }
    ASSERT_EQ(f.CodigoSaida, app::csSucesso)
        << f.mmoDados.Text() << (ui.erros.empty() ? "" : ui.erros.back());
    ASSERT_EQ(f.ArquivosGerados.size(), 1u);
    const std::string xml = teste::LerArquivo(f.ArquivosGerados[0]);
    EXPECT_TRUE(Contem(xml, "<tpEvento>" + c.tpEvento + "</tpEvento>")) << xml;
    EXPECT_TRUE(Contem(xml, "<nrRecEvt>" + kRecibo + "</nrRecEvt>")) << xml;
    EXPECT_TRUE(Contem(xml, "<perApur>" + c.perApur + "</perApur>")) << xml;
  }
}

}  // namespace
