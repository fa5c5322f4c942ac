/*
 * Text helpers (trimming, ASCII upper-casing, substitution, integer and digit checks, wildcard
 * matching) plus file helpers built on std::filesystem. IdSemPrefixo composes Aparar and
 * MaiusculoAscii, and ExcluiArquivos filters names through CombinaMascara. The file functions pass
 * a std::error_code and discard failures instead of throwing.
 */
#include "Utilitarios.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>

#ifndef TAVO_VERSAO
// Used when the build does not define TAVO_VERSAO.
#define TAVO_VERSAO "0.1.0.0"
#endif

namespace app {

namespace fs = std::filesystem;

std::string Aparar(const std::string& texto) {
  size_t i = 0, f = texto.size();
  while (i < f && static_cast<unsigned char>(texto[i]) <= 32) ++i;
  while (f > i && static_cast<unsigned char>(texto[f - 1]) <= 32) --f;
  return texto.substr(i, f - i);
}

std::string MaiusculoAscii(const std::string& texto) {
  std::string r = texto;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string IdSemPrefixo(const std::string& id) {
  std::string r = MaiusculoAscii(Aparar(id));
  // The prefix is tested after trimming and upper-casing. Example: " id123 " becomes "ID123" and
  // then "123". Only the first two characters are removed.
  if (r.size() >= 2 && r[0] == 'I' && r[1] == 'D') r.erase(0, 2);
  return r;
}

// Any length of `caractere` is handled, not just one character: matches are taken left to right
// without overlap. An empty pattern returns the text unchanged rather than looping. Example:
// ("a-b-c", "-", "") gives "abc".
std::string SubstituiCaractere(const std::string& texto, const std::string& caractere,
                               const std::string& novo) {
  if (caractere.empty()) return texto;
  std::string r;
  r.reserve(texto.size());
  for (size_t i = 0; i < texto.size();) {
    if (texto.compare(i, caractere.size(), caractere) == 0) {
      r += novo;
      i += caractere.size();
    } else {
      r += texto[i++];
    }
  }
  return r;
}

bool CombinaMascara(const std::string& nome, const std::string& mascara) {
  // Iterative wildcard match with back-tracking to the last '*'.
  size_t n = 0, m = 0, estrela = std::string::npos, marca = 0;
  auto igual = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (n < nome.size()) {
    if (m < mascara.size() && (mascara[m] == '?' || igual(mascara[m], nome[n]))) {
      ++n;
      ++m;
    } else if (m < mascara.size() && mascara[m] == '*') {
      estrela = m++;
      marca = n;
    } else if (estrela != std::string::npos) {
      m = estrela + 1;
      n = ++marca;
    } else {
      return false;
    }
  }
  while (m < mascara.size() && mascara[m] == '*') ++m;
  return m == mascara.size();
}

void ExcluiArquivos(const std::string& diretorio, const std::string& mascara) {
  std::error_code ec;
  // Iteration ends at the first error of the directory itself; per-entry errors use ec2, so one
  // bad entry does not stop the loop.
  for (fs::directory_iterator it(diretorio, ec), fim; !ec && it != fim; it.increment(ec)) {
    std::error_code ec2;
    if (!it->is_regular_file(ec2)) continue;
    if (CombinaMascara(it->path().filename().string(), mascara)) fs::remove(it->path(), ec2);
  }
}

void SalvaSQLConsulta(const std::string& diagnostico, const std::string& pasta, const std::string& nome) {
  std::error_code ec;
  fs::create_directories(pasta, ec);
  // Opened with trunc, so an earlier file of the same name is overwritten.
  std::ofstream out(fs::path(pasta) / (nome + ".txt"), std::ios::trunc);
  if (out) out << diagnostico << "\n";
}

std::string VersaoPrograma() {
  return TAVO_VERSAO;
}

std::string PastaPrograma() {
  std::error_code ec;
  // Resolves the Linux /proc/self/exe link; when that fails, the current working directory is
  // returned instead.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path(ec).string() : exe.parent_path().string();
}

bool SoAlgarismos(const std::string& texto) {
  return !texto.empty() && texto.find_first_not_of("0123456789") == std::string::npos;
}

bool TextoInteiro(const std::string& texto) {
  if (texto.empty()) return false;
  long long v = 0;
  const char* b = texto.data();
  const char* e = b + texto.size();
  // std::from_chars rejects a leading '+', so it is skipped here. The b != e test rejects "+"
  // alone, and an out-of-range value fails through the error code.
  if (*b == '+') ++b;
  auto [p, erro] = std::from_chars(b, e, v);
  return erro == std::errc() && p == e && b != e;
}

std::string TextoCompetenciaInvalida(const std::string& competencia) {
  return "Competência inválida: \"" + competencia + "\". Informe o mês como AAAA-MM ou MM/AAAA (01 a 12).";
}

}  // namespace app
