// The program without a window: the same window model driven by command-line flags, each standing
// for what a user would do in the window and applied through the model's own setters and
// handlers. Messages go to standard error, the memo "Dados do Retorno" to standard output, and the
// exit code tells the outcome (TCodigoSaida).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "InterfaceUsuario.h"

namespace app {

// The console front end: boxes on standard error with "\r" shown as line breaks.
class TInterfaceConsole : public TInterfaceUsuario {
 public:
  TInterfaceConsole(std::ostream& saida, std::ostream& erros) : out_(saida), err_(erros) {}
  void Informacao(const std::string& texto) override;
  void Erro(const std::string& texto) override;
  void Aguarde(const std::string& texto) override;
  void MostrarXML(TNavegadorXML onde, const std::string& arquivo) override;
  bool SelecionarCertificado(TGradeCertificados& grade) override;
  std::string EscolherArquivoPFX() override { return ""; }
  bool Confirmar(const std::string& pergunta) override;
  void Nota(const std::string& texto) override;

  // "\r\n" and lone "\r" become "\n".
  static std::string QuebrasDeLinha(const std::string& texto);

 private:
  std::ostream& out_;
  std::ostream& err_;
};

// Runs the program headless over the arguments (without the program name); returns the exit code.
int ExecutarSemJanela(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros);

}  // namespace app
