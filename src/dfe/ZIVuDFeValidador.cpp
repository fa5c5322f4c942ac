/*
 * Checks CNPJ and CPF numbers. Each validator requires the exact length in digits only and rejects
 * a number made of one repeated digit. It then works out both check digits again with Modulo11 and
 * compares them with the last two digits.
 */
#include "ZIVuDFeValidador.h"

#include <cctype>

using dfe::Aparar;
using dfe::SomenteNumeros;

namespace {

bool SoDigitos(const std::string& s) {
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool TodosIguais(const std::string& s) {
  // Called only after the length check, so s[0] exists.
  return s.find_first_not_of(s[0]) == std::string::npos;
}

// Weights digits from the right as 2, 3, ... pesoMax, then starts again at 2; a remainder of 0 or
// 1 gives 0, any other gives 11 minus it, e.g. sum 35 leaves remainder 2 and gives digit 9.
int Modulo11(const std::string& numero, int pesoMax) {
  // Weights 2..pesoMax from the right, restarting at 2.
  int soma = 0, peso = 2;
  for (auto it = numero.rbegin(); it != numero.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == pesoMax ? 2 : peso + 1;
  }
  const int resto = soma % 11;
  return resto < 2 ? 0 : 11 - resto;
}

}  // namespace

std::string ValidarCNPJ(const std::string& cnpj) {
  if (cnpj.size() != 14 || !SoDigitos(cnpj)) return "CNPJ deve ter 14 dígitos. (Apenas números)";
  if (TodosIguais(cnpj)) return "CNPJ inválido.";
  const int d1 = Modulo11(cnpj.substr(0, 12), 9);
  // The second digit is computed over the base digits followed by the first check digit just
  // found.
  const int d2 = Modulo11(cnpj.substr(0, 12) + static_cast<char>('0' + d1), 9);
  if (cnpj[12] - '0' != d1 || cnpj[13] - '0' != d2) return "CNPJ inválido. Dígito verificador incorreto.";
  return {};
}

std::string ValidarCPF(const std::string& cpf) {
  if (cpf.size() != 11 || !SoDigitos(cpf)) return "CPF deve ter 11 dígitos. (Apenas números)";
  if (TodosIguais(cpf)) return "CPF inválido.";
  const int d1 = Modulo11(cpf.substr(0, 9), 11);
  const int d2 = Modulo11(cpf.substr(0, 9) + static_cast<char>('0' + d1), 11);
  if (cpf[9] - '0' != d1 || cpf[10] - '0' != d2) return "CPF inválido. Dígito verificador incorreto.";
  return {};
}
