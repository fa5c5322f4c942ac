// The six positional arguments the accounting suite passes, and the paths derived from them.
// Nothing is cached: every path is computed from the arguments where it is needed.
#pragma once

#include <string>
#include <vector>

namespace app {

struct TParametros {
  std::string
      SistemaTipo;  // 1: "1" = DADOS + the eSocial program's settings; other = DADOSSIS + ConfigTavo.ini
  std::string PastaEmpresa;  // 2: the company folder (its tables, ConfigTavo.ini, DocREINF)
  std::string Usuario;       // 3: the suite's user (for the skin only)
  std::string Modo;          // 4: mode code
  std::string Chave5;        // 5: protocol (16), cod_reg (2), NO_REG (3,4,6,7,8,17), period (14,15)
  std::string Chave6;        // 6: COD_REG of the history row (16), provider CNPJ (14,15)

  // From argv[1..6]; missing arguments are empty. Blanks around the mode and around a key the
  // mode takes as an integer are dropped (the suite may pad them).
  static TParametros DeArgumentos(const std::vector<std::string>& posicionais);

  bool SistemaDados() const { return SistemaTipo == "1"; }
  // The company folder cut just after the separator that starts "/FIRMA" (searched in an
  // upper-cased copy); empty when the path has no such part. Ends with the separator.
  std::string PrefixoInstalacao() const;
  // Company folder + "/DocREINF/" and + "/DocREINF/TEMP/".
  std::string PastaSaida() const;
  std::string PastaTemp() const;
  // The skin settings file of the system kind: prefix + "Marlo.ini" or prefix + "Velko.;ini".
  std::string ArquivoSkins() const;
  // The mode and the mode's key that names an integer record key (argument 5 in modes 2, 3, 4, 6,
  // 7, 8, 17 and argument 6 in mode 16) are checked before anything is read: the mode is a code in
  // digits (no sign, no leading zero), a key digits only. The message names the argument. Empty
  // text when the arguments are acceptable.
  std::string ErroArgumentos() const;
};

}  // namespace app
