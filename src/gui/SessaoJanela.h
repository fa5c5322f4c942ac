// One run of the program with its window: the Qt front end, the window model over the command line
// and the main window, wired together, with the command line's actions set to run after the first
// activation. The program and the screenshot tool both start the window this way.
#pragma once

#include "InterfaceQt.h"
#include "JanelaPrincipal.h"
#include "OpcoesLinha.h"

class QApplication;
class QTranslator;

namespace gui {

class TSessaoJanela {
 public:
  // Needs the QApplication; installs the toolkit's Portuguese texts when they are there.
  TSessaoJanela(QApplication& aplicacao, const app::TOpcoesLinha& opcoes);
  ~TSessaoJanela();
  // FormCreate and the user's skin; false when the program ended there (exit code in the window).
  bool Criar();

  TInterfaceQt ui;
  app::TfrmPrincipal f;
  TJanelaPrincipal janela;

 private:
  QApplication& aplicacao_;
  const app::TOpcoesLinha& opcoes_;
  QTranslator* traducao_;
};

}  // namespace gui
