// capturas-janela: runs tavo-reinf's window over a command line and writes a screenshot of it.
//   capturas-janela SAIDA.png [--aba NOME] [--foco CONTROLE] [--certificados] [--aguarde]
//                   [--xml-retorno ARQUIVO] [--tambem ABA OUTRA.png]... -- ARGUMENTOS
// ARGUMENTOS are the program's own (positional arguments and flags). scripts/screenshots uses it under
// a virtual display.
#include <iostream>
#include <string>
#include <vector>

#include "CapturaTelas.h"
#include "OpcoesLinha.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  gui::TOpcoesCaptura captura;
  size_t i = 0;
  for (; i < args.size() && args[i] != "--"; ++i) {
    const std::string& a = args[i];
    if (a == "--aba" && i + 1 < args.size()) {
      captura.Aba = args[++i];
    } else if (a == "--foco" && i + 1 < args.size()) {
      captura.Foco = args[++i];
    } else if (a == "--xml-retorno" && i + 1 < args.size()) {
      captura.XMLRetorno = args[++i];
    } else if (a == "--tambem" && i + 2 < args.size()) {
      captura.Outras.emplace_back(args[i + 1], args[i + 2]);
      i += 2;
    } else if (a == "--certificados") {
      captura.Certificados = true;
    } else if (a == "--aguarde") {
      captura.Aguarde = true;
    } else if (captura.Saida.empty() && a.rfind("--", 0) != 0) {
      captura.Saida = a;
    } else {
      std::cerr << "opção desconhecida: " << a << "\n";
      return 2;
    }
  }
  if (captura.Saida.empty() || i >= args.size()) {
    std::cerr << "uso: capturas-janela SAIDA.png [--aba NOME] [--foco CONTROLE] [--certificados] [--aguarde] "
                 "[--xml-retorno ARQUIVO] [--tambem ABA OUTRA.png]... -- ARGUMENTOS DO PROGRAMA\n";
    return 2;
  }
  app::TOpcoesLinha opcoes;
  std::string erro;
  const std::vector<std::string> programa(args.begin() + static_cast<long>(i) + 1, args.end());
  if (!app::LerOpcoesLinha(programa, opcoes, erro) || !(erro = app::ErroPosicionais(opcoes)).empty()) {
    std::cerr << erro << "\n";
    return 2;
  }
  return gui::CapturarJanela(captura, opcoes, argv[0]);
}
