/*
 * Wires the Qt front end, the window model and the main window into one session. The session
 * installs the toolkit's Portuguese translation and queues the command line's actions after the
 * first activation. Criar runs the pre-creation options, then FormCreate, then the skin.
 */
#include "SessaoJanela.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "Skins.h"

namespace gui {

// Relies on declaration order: ui is built before f receives it, and f before janela.
TSessaoJanela::TSessaoJanela(QApplication& aplicacao, const app::TOpcoesLinha& opcoes)
    : f(app::TParametros::DeArgumentos(opcoes.posicionais), ui, app::OpcoesLaboratorio(opcoes)),
      janela(f),
      aplicacao_(aplicacao),
      opcoes_(opcoes),
      traducao_(new QTranslator(&aplicacao)) {
  // The toolkit's own texts (file dialog, standard buttons) in Portuguese.
  if (traducao_->load(QLocale(QLocale::Portuguese, QLocale::Brazil), "qtbase", "_",
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(traducao_);
  ui.SetJanela(&janela);
  // Each step stops the chain when it fails, so no buttons are pressed after a refused period, a
  // usage error or a missing configuration.
  janela.AposPrimeiraAtivacao = [this] {
    try {
      if (!app::AplicarAcoesUsuario(f, opcoes_)) return;  // a refused period: its message was shown
    } catch (const app::EUso& e) {
      ui.Erro(e.what());
      return;
    }
    if (app::PedeAcao(opcoes_) && !f.ConfiguracaoLida()) return;  // the memo says why
    app::PressionarBotoes(f, opcoes_);
  };
}

// The translator is removed here but stays owned by the application, its parent.
TSessaoJanela::~TSessaoJanela() {
  QApplication::removeTranslator(traducao_);
  ui.SetJanela(nullptr);
}

bool TSessaoJanela::Criar() {
  app::AplicarAntesDaCriacao(f, opcoes_);
  if (!janela.Criar()) return false;
  AplicarSkin(aplicacao_, f.SkinUsuario);
  return true;
}

}  // namespace gui
