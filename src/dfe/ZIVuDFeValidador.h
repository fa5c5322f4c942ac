// Check digits of the two federal registries: CNPJ (companies) and CPF (persons).
// Each validator returns an empty text when the number is valid, otherwise the reason.
#pragma once

#include <string>

#include "ZIVuDFeTexto.h"

std::string ValidarCNPJ(const std::string& cnpj);
std::string ValidarCPF(const std::string& cpf);
inline bool CNPJValido(const std::string& cnpj) {
  return ValidarCNPJ(cnpj).empty();
}
inline bool CPFValido(const std::string& cpf) {
  return ValidarCPF(cpf).empty();
}
