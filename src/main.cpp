// tavo-reinf: the program the accounting suite launches for one company and one task. With a display
// it shows the window; without one, or with --headless, it runs the same window model on the console.
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "ExecucaoConsole.h"
#include "OpcoesLinha.h"
#if TAVO_COM_JANELA
#include "ExecucaoJanela.h"
#endif

int main(int argc, char** argv) {
  // Desktop programs take the user's locale; every number the program reads or writes is parsed and
  // formatted independently of it.
  std::setlocale(LC_ALL, "");
  std::vector<std::string> args(argv + 1, argv + argc);
#if TAVO_COM_JANELA
  // Usage errors and --help are the console's in every case.
  app::TOpcoesLinha opcoes;
  std::string erro;
  if (app::LerOpcoesLinha(args, opcoes, erro) && !opcoes.Tem("--help") && !opcoes.Tem("--headless") &&
      app::ErroPosicionais(opcoes).empty() && gui::TemTela())
    return gui::ExecutarJanela(opcoes, argv[0]);
#endif
  return app::ExecutarSemJanela(args, std::cout, std::cerr);
}
