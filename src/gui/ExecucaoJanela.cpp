#include "ExecucaoJanela.h"

#include <QApplication>

#include "SessaoJanela.h"

namespace gui {

bool TemTela() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int ExecutarJanela(const app::TOpcoesLinha& opcoes, const char* programa) {
  // The toolkit reads only the program name: the suite's arguments are never taken as its options.
  int argc = 1;
  char* argv[] = {const_cast<char*>(programa), nullptr};
  QApplication aplicacao(argc, argv);
  QApplication::setApplicationName("Tavo EFD-REINF");
  TSessaoJanela sessao(aplicacao, opcoes);
  if (!sessao.Criar()) return sessao.janela.CodigoSaida();
  return sessao.janela.Executar();
}

}  // namespace gui
