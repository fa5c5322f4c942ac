// The program's settings: the certificate choice and layout version kept in one of two INI
// files (the eSocial program's TavoeSocial.ini for system kind "1", the company's ConfigTavo.ini
// otherwise), the scrambling of the stored password, and the program's own settings file.
#pragma once

#include <string>

#include "ParametrosLinha.h"
#include "ZIVuReinfConfiguracoes.h"

namespace app {

// The layout of a company whose settings name none the program knows: since October 2025 the
// service receives in production only layout 2.1.x, over its REST interface.
inline constexpr TVersaoReinf VersaoReinfPadrao = v2_01_02;

// The built-in 50-character key that scrambles SENHA; the program settings may replace it.
extern const char* const ChaveSenhaPadrao;

// The vendor's identification R-1000 carries as SoftwareHouse ([SOFTWAREHOUSE] of the program
// settings); each key left out keeps the built-in value.
struct TSoftwareHouse {
  std::string CNPJ = "11222333000181";                // CNPJ, 14 digits
  std::string RazaoSocial = "TAVO SISTEMAS LTDA";     // RAZAOSOCIAL
  std::string Contato = "Suporte Tavo Sistemas";      // CONTATO
  std::string Telefone = "3133330000";                // TELEFONE, area code + number, digits
  std::string Email = "suporte@tavosistemas.com.br";  // EMAIL
};

// The program's own settings, read from TavoReinf.ini beside the executable (or the file named by
// the environment variable TAVO_REINF_INI). Missing file or keys give the built-in defaults.
struct TConfiguracaoPrograma {
  std::string ChaveSenha = ChaveSenhaPadrao;  // [SENHA] CHAVE
  std::string ModuloPKCS11;                   // [CERTIFICADO] MODULOPKCS11 (empty: p11-kit-proxy)
  std::string ParamsPKCS11;                   // [CERTIFICADO] PARAMSPKCS11
  int EsperaConsultaMs = 5000;  // [ESPERA] CONSULTAFECHAMENTO: wait before a closing is consulted
  // Layout 2.x, the consultations of a batch after it was posted: [ESPERA] CONSULTALOTEINICIAL (the
  // first wait), CONSULTALOTEMAXIMA (the wait doubles up to it) and CONSULTALOTELIMITE (no more
  // consultations after this much waiting: the batch is left in processing). Milliseconds.
  TConsultaLoteConf ConsultaLote;
  // [SERVICO] ARQUIVOCA: a PEM bundle trusted besides the system store to verify the service's
  // server certificate (the ICP-Brasil chain); a relative path is taken from this file's folder.
  // --ca on the command line overrides it.
  std::string ArquivoCA;
  TSoftwareHouse SoftwareHouse;  // [SOFTWAREHOUSE]
  std::string Arquivo;           // the file read (for messages)
  static TConfiguracaoPrograma Ler();
};

// Undoes the scrambling of a stored password: character byte minus key byte, modulo 256, with the
// key position running 1..50 and then 2..50 again. Text and result are UTF-8; the bytes the rule
// works on are their Windows-1252 form.
std::string DecifraSenha(const std::string& texto, const std::string& chave = ChaveSenhaPadrao);
// The inverse, for saving. Returns false when the scrambled form cannot be kept on an INI line
// (a byte 0, a line break, or blanks at either end that the reader would trim).
bool CifraSenha(const std::string& senha, std::string& cifrada, const std::string& chave = ChaveSenhaPadrao);

// What the settings file holds about the certificate and the layout.
struct TCertificadoArmazenado {
  std::string Diretorio;     // PFX file
  std::string SenhaCifrada;  // SENHA as stored
  std::string Serie;         // NOSERIE / SerieCertificado
  std::string Versao;        // [EFD] versaoDF
};

// The settings file and section of the system kind.
struct TArquivoCertificado {
  std::string Arquivo;
  std::string Secao;
  std::string ChaveSerie;  // "NOSERIE" or "SerieCertificado"
  static TArquivoCertificado Para(const TParametros& p);
  // A missing file reads as empty values.
  TCertificadoArmazenado Ler() const;
  // Writes every value, keeping the rest of the file; false with a message when it cannot.
  bool Gravar(const TCertificadoArmazenado& c, std::string& erro) const;
};

}  // namespace app
