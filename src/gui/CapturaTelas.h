// Screenshots of the program's windows, for the documentation and for looking at what a user sees:
// the window runs over a command line as the program would, then one window is grabbed from the
// screen as a PNG. No Qt in this header (the tool's entry point does not include the toolkit).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "OpcoesLinha.h"

namespace gui {

struct TOpcoesCaptura {
  std::string Saida;          // the PNG written
  std::string Aba;            // the tab (by name) made active before the grab; empty: as the program left it
  bool Certificados = false;  // opens "Selecionar Certificado Digital" and grabs it
  bool Aguarde = false;       // grabs the screen with the wait window over the main window
  std::string Foco;           // a control (by name) given the focus before the grab
  std::string XMLRetorno;     // a file shown in "XML de Retorno" as a workflow shows an answer
  // Further grabs of the main window in the same run, each with another tab made active.
  std::vector<std::pair<std::string, std::string>> Outras;  // tab name, PNG
};

// Message boxes the run shows are answered (OK / Yes) and grabbed too, as SAIDA-caixaN.png.
// Returns 0 when the picture was written.
int CapturarJanela(const TOpcoesCaptura& captura, const app::TOpcoesLinha& opcoes, const char* programa);

}  // namespace gui
