// The program's command line: the suite's positional arguments and the flags, each flag standing for
// what a user would do in the window. Read once, then applied to the window model through its own
// setters and handlers, by the headless runner and by the Qt window alike.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sPrincipal.h"

namespace app {

struct TOpcoesLinha {
  std::vector<std::string> posicionais;
  std::map<std::string, std::string> valores;  // flags with a value
  std::vector<std::string> chaves;             // flags without a value
  bool Tem(const std::string& flag) const;
  std::optional<std::string> Valor(const std::string& flag) const;
};

// Parses the arguments (without the program name); false with a message on an unknown flag, a
// missing value, a --versao that names no layout, a --consultar-recibos without a period that is
// AAAA-MM or MM/AAAA, or a --gravar-recibos without --consultar-recibos.
bool LerOpcoesLinha(const std::vector<std::string>& argumentos, TOpcoesLinha& o, std::string& erro);

// Empty when the positional arguments can start the program; otherwise the message.
std::string ErroPosicionais(const TOpcoesLinha& o);

// --schemas, --servicos, --ca and --pin (or TAVO_PIN).
TOpcoesLaboratorio OpcoesLaboratorio(const TOpcoesLinha& o);

// A refused flag: the user could not have done that in the window.
class EUso : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the flags set before the window is created (--gerar-xml: the unattended modes press "&Enviar"
// at display; --versao: the layout of the run, which the unattended modes use at display too).
void AplicarAntesDaCriacao(TfrmPrincipal& f, const TOpcoesLinha& o);

// What the flags change in an activated window before any button is pressed: the "Configurações"
// fields (and "Salvar Configurações"), the event boxes, "Operação:", the receipt, the closing tab.
// False when a typed period was refused (the model has shown its message); EUso for a flag the mode
// does not allow.
bool AplicarAcoesUsuario(TfrmPrincipal& f, const TOpcoesLinha& o);

// True when the flags ask for a consultation or a send.
bool PedeAcao(const TOpcoesLinha& o);
// Presses "Consultar" (with the protocol typed), consults the receipts of a kind and period, then
// presses "&Enviar" (which --gerar-xml stops at the signed files), as the flags ask.
void PressionarBotoes(TfrmPrincipal& f, const TOpcoesLinha& o);

// The text of --help.
std::string TextoAjuda();

}  // namespace app
