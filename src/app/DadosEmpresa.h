// The company's identification row (DADOS for the suite's system kind "1", DADOSSIS otherwise)
// and the data version the program requires.
#pragma once

#include <stdexcept>
#include <string>

#include "sDM1.h"

namespace app {

struct TIdentificacaoEmpresa {
  std::string tipoInsc;  // "1" CNPJ, other CPF
  std::string nroInsc;
  std::string UF;
  std::string Empresa;
  std::string tipoAmbiente;  // REINF, trimmed: "P" production, empty or "N" not configured
};

// The identification table has no REINF field: its data predate the program.
class ESemCampoReinf : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int MarloVerMinima = 370;

// Reads the first row of DADOS (sistemaDados) or DADOSSIS. Throws ESemCampoReinf when the REINF
// field is missing, data::EDbfError for other table errors (missing table, no row).
TIdentificacaoEmpresa IdentificarEmpresa(TsDM& dm, bool sistemaDados);
// MARLO_VER of DADOS as an integer; throws data::EDbfError when it cannot be read.
int LerVersaoDados(TsDM& dm);
// True when ES_1000 has a row marked as sent (the start-up of mode "1").
bool R1000JaEnviado(TsDM& dm);

}  // namespace app
