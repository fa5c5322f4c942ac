// Small text and file helpers of the window and its workflows.
#pragma once

#include <string>

namespace app {

// The text without leading and trailing characters whose code is 32 or less.
std::string Aparar(const std::string& texto);
// Letters a-z turned into A-Z; every other character (accented letters included) unchanged.
std::string MaiusculoAscii(const std::string& texto);
// An event Id as answers, files and the send record compare it: trimmed, without its "ID" letters
// (any case), upper-cased ("ID123", " id123 " and "123" name the same event).
std::string IdSemPrefixo(const std::string& id);
// Every occurrence of the one-character text `caractere` replaced by `novo` (which may be empty).
std::string SubstituiCaractere(const std::string& texto, const std::string& caractere,
                               const std::string& novo);
// Deletes every file of `diretorio` whose name matches `mascara` ("*.xml": case-insensitive
// wildcard); failures are ignored. Sub-folders are never touched.
void ExcluiArquivos(const std::string& diretorio, const std::string& mascara);
// Writes the statement and its parameters (as the query shows them) to `pasta`/`nome`.txt;
// errors are ignored: the file only helps support staff.
void SalvaSQLConsulta(const std::string& diagnostico, const std::string& pasta, const std::string& nome);
// The program's version, "major.minor.release.build".
std::string VersaoPrograma();
// The folder of the running executable (with no trailing separator).
std::string PastaPrograma();
// True when the text is an integer (optional sign, digits only, fits 64 bits).
bool TextoInteiro(const std::string& texto);
// True when the text is one or more of the characters 0-9 and nothing else.
bool SoAlgarismos(const std::string& texto);
// The message of a period that is neither AAAA-MM nor MM/AAAA.
std::string TextoCompetenciaInvalida(const std::string& competencia);
// Case-insensitive wildcard match ('*' and '?').
bool CombinaMascara(const std::string& nome, const std::string& mascara);

}  // namespace app
