// A sample company folder, as the accounting suite would leave it for the program: every table the
// program reads or writes (code page 850, accented text, CDX tags where the suite indexes), the
// certificate settings file of the system kind, and variants that reproduce the start-up failures.
// Used by the tests, the demo and users trying the program; the program itself never creates tables.
#pragma once

#include <string>
#include <vector>

namespace empresa {

// The provider of the extra invoices (TOpcoesEmpresa::NotasVolume).
inline constexpr const char* kPrestadorVolume = "33700123000194";

struct TOpcoesEmpresa {
  std::string Pasta;  // the company folder (created); for system kind 1 its path holds /FIRMA
  int Sistema = 2;    // 1: DADOS + TavoeSocial.ini; 2: DADOSSIS + ConfigTavo.ini (DADOS still written)
  std::string CNPJ = "12345678000195";
  std::string Empresa = "EMPRESA TESTE LTDA - Comércio e Serviços";
  std::string Reinf = "H";     // REINF: "P" production, "H" homologation, "" or "N" not configured
  bool SemCampoReinf = false;  // identification table predating the program
  int MarloVer = 400;          // data version in DADOS
  bool CPF = false;            // DADOS: TP_CGC "2", inscription by CPF
  // Certificate settings; none written when both are empty.
  std::string ArquivoPFX, SenhaPFX, Serie;
  std::string Versao = "v1_05_01";
  std::string ChaveSenha;           // empty: the program's built-in key
  std::string Periodo = "2021-08";  // the month the event tables hold
  bool PeriodosMesAno = false;      // RF_2055.PERAPUR and RF_2060C.PER_APUR as MM/YYYY (else YYYY-MM)
  int NotasVolume = 0;              // extra R-2010 invoices of provider PrestadorVolume (NO_REG 1000...)
  int PrimeiraNotaVolume = 50000;   // the number of the first of them (series "V"), the next ones following
};

// Writes the folder; throws std::exception with a message when it cannot.
void CriarEmpresaExemplo(const TOpcoesEmpresa& opcoes);

// The column layout of each table the generator writes, for the README and tests.
struct TColunaTabela {
  std::string Nome;
  char Tipo;
  int Tamanho, Decimais;
};
struct TLayoutTabela {
  std::string Nome;
  std::vector<TColunaTabela> Colunas;
  std::vector<std::string> Tags;  // CDX tags (key = the column of the same name)
};
const std::vector<TLayoutTabela>& LayoutsTabelas();

}  // namespace empresa
