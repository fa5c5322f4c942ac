// A send the service holds: the send runs on a worker thread while the window goes on painting. The
// simulator keeps the batch in processing for 8 s and the program consults it every second; a timer of
// the test, on the window's thread, reads the wait window meanwhile. The send still ends as it always
// did: the box of the accepted event, the exit code, the mark in the table.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QLabel>
#include <QTimer>
#include <set>

#include "ArquivosTeste.h"
#include "DbfreadTeste.h"
#include "JanelaAguarde.h"
#include "JanelaTeste.h"
#include "PastaTemporaria.h"
#include "ProcessoSimulador.h"

using namespace janelateste;

namespace {

// Counts the paints of one widget and its children.
class TContaPinturas : public QObject {
 public:
  int pinturas = 0;
  bool eventFilter(QObject* alvo, QEvent* e) override {
    if (e->type() == QEvent::Paint && alvo->isWidgetType() &&
        static_cast<QWidget*>(alvo)->window()->objectName() == "frmAguarde")
      ++pinturas;
    return false;
  }
};

TEST(JanelaEnvio, ASendHeldByTheServiceLeavesTheWindowPaintingAndTheWaitWindowFollowingIt) {
  teste::ProcessoSimulador sim;
  std::string erro;
  ASSERT_TRUE(sim.Iniciar({"--batch-delay", "8000"}, &erro)) << erro;
  teste::PastaTemporaria pasta("tavo-janela-envio");
  teste::GravarArquivo(pasta / "servicos.ini", sim.TabelaServicos());
  teste::GravarArquivo(pasta / "TavoReinf.ini",
                       "[ESPERA]\nCONSULTALOTEINICIAL=1000\nCONSULTALOTEMAXIMA=1000\n");
  ::setenv("TAVO_REINF_INI", (pasta / "TavoReinf.ini").c_str(), 1);

  auto o = appteste::ComPfx();
  o.Versao = "v2_01_02";
  app::TOpcoesLaboratorio lab;
  lab.PastaSchemas = TAVO_SCHEMAS_DIR;
  lab.IniServicos = pasta / "servicos.ini";
  lab.ArquivoCA = teste::Cert("ca.crt");
  TJanelaTeste t("1", "", /*comCaixasQt=*/true, o, lab);
  ::unsetenv("TAVO_REINF_INI");
  TRespondeCaixas caixas;
  ASSERT_TRUE(t.Abrir());
  ASSERT_TRUE(t.f->chk1000.Checked());

  // The test's own timer, on the window's thread: it fires only while that thread is free.
  int disparos = 0;
  std::set<QString> etapas, tempos;
  TContaPinturas pinturas;
  QApplication::instance()->installEventFilter(&pinturas);
  QTimer relogio;
  relogio.setInterval(100);
  QObject::connect(&relogio, &QTimer::timeout, [&] {
    ++disparos;
    if (gui::TfrmAguarde* w = t.uiQt->JanelaAguarde()) {
      etapas.insert(w->findChild<QLabel*>("lblEtapa")->text());
      tempos.insert(w->findChild<QLabel*>("lblTempo")->text());
    }
  });
  relogio.start();
  t.Widget<QPushButton>("btnEnviar")->click();  // returns when the send has ended
  relogio.stop();
  QApplication::instance()->removeEventFilter(&pinturas);

  // Eight seconds of processing: the timer fired all along, the wait window was painted again and
  // again, its step followed the consultations and its clock ran.
  EXPECT_GE(disparos, 40);
  EXPECT_GE(pinturas.pinturas, 8);
  EXPECT_TRUE(etapas.count("Lote 1 de 1: enviando")) << etapas.size();
  EXPECT_TRUE(etapas.count("Lote 1 de 1: consulta 1"));
  EXPECT_TRUE(etapas.count("Lote 1 de 1: consulta 5"));
  EXPECT_GE(tempos.size(), 6u);
  EXPECT_TRUE(tempos.count("Tempo decorrido: 0:05"));

  // The send itself, as without the worker.
  EXPECT_EQ(t.f->CodigoSaida, app::csSucesso) << t.f->mmoDados.Text();
  EXPECT_NE(std::find(caixas.textos.begin(), caixas.textos.end(), "Registro R-1000 enviado com sucesso!"),
            caixas.textos.end())
      << t.f->mmoDados.Text();
  EXPECT_EQ(teste::ColunaDbfread(t.empresa.pasta + "/ES_1000.DBF", "CDRF_REG"),
            std::vector<std::string>{"1"});
  EXPECT_EQ(t.uiQt->JanelaAguarde(), nullptr);  // closed at the end
  EXPECT_FALSE(t.janela->Encerrado());
}

}  // namespace
