// What the window writes back into the company's event tables once the service accepted an
// event: the sent mark of the table events, the receipt of the periodic ones, the clearing of a
// receipt an exclusion removed, and the reset of the whole local state ("Limpar base de dados").
// Every write names its row by key; a key that finds no row changes nothing and says so.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "sDM1.h"

namespace app {

// ES_1000: CDRF_REG := "1" on its first row. False when the table has no row.
bool MarcarR1000Enviado(TsDM& dm);
// RF_PROCJ: CDRF_REG := "1" on the row of the process sent (cod_reg). False when none has it.
bool MarcarR1070Enviado(TsDM& dm, int64_t codReg);
// NR_RECIBO := recibo on the row whose NO_REG is noReg (RF_2055 also clears ALTERADO).
// False, changing nothing, when no row has that key.
bool GravarRecibo(TsDM& dm, const std::string& tabela, int64_t noReg, const std::string& recibo);
// The unattended modes: NR_RECIBO := recibo on every row of the period and provider. Returns the
// rows written.
int GravarReciboPeriodo(TsDM& dm, const std::string& tabela, const std::string& perApur,
                        const std::string& cnpjPrestador, const std::string& recibo);
// An accepted exclusion: NR_RECIBO := "" on every row of the table holding the receipt (trimmed).
// Returns the rows changed.
int ExcluirRecibo(TsDM& dm, const std::string& tabela, const std::string& recibo);
// An accepted rectification: NR_RECIBO := novo on every row holding the rectified receipt (trimmed).
// Returns the rows changed.
int GravarReciboRetificado(TsDM& dm, const std::string& tabela, const std::string& retificado,
                           const std::string& novo);
// "Limpar base de dados": the sent marks of ES_1000 and RF_PROCJ (every row), the receipts of the
// six periodic tables (TabelasEmpresa.h), and every history row.
void LimparBase(TsDM& dm);

}  // namespace app
