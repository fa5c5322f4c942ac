#include "ParametrosLinha.h"

#include "Modos.h"
#include "Utilitarios.h"

namespace app {

TParametros TParametros::DeArgumentos(const std::vector<std::string>& p) {
  TParametros r;
  std::string* campos[6] = {&r.SistemaTipo, &r.PastaEmpresa, &r.Usuario, &r.Modo, &r.Chave5, &r.Chave6};
  for (size_t i = 0; i < 6 && i < p.size(); ++i) *campos[i] = p[i];
  return r;
}

std::string TParametros::PrefixoInstalacao() const {
  const std::string procura = "/FIRMA";
  const auto pos = MaiusculoAscii(PastaEmpresa).find(procura);
  if (pos == std::string::npos) return "";
  return PastaEmpresa.substr(0, pos + 1);
}

namespace {
std::string ComBarra(const std::string& pasta) {
  return !pasta.empty() && pasta.back() == '/' ? pasta : pasta + "/";
}
}  // namespace

std::string TParametros::PastaSaida() const {
  return ComBarra(PastaEmpresa) + "DocREINF/";
}
std::string TParametros::PastaTemp() const {
  return PastaSaida() + "TEMP/";
}

std::string TParametros::ArquivoSkins() const {
  // Without "/FIRMA" the prefix is empty and the file is looked up at the root.
  const std::string prefixo = PrefixoInstalacao();
  return (prefixo.empty() ? std::string("/") : prefixo) + (SistemaDados() ? "Marlo.ini" : "Velko.;ini");
}

std::string TParametros::ErroChaves() const {
  const TModo& m = ModoDe(Modo);
  if (m.Chave5Inteira && !Chave5.empty() && !TextoInteiro(Chave5))
    return "Parâmetro inválido: o argumento 5 (" + std::string(m.Chave5Inteira) +
           ") deve ser um número inteiro.\r \rRecebido: \"" + Chave5 + "\"";
  if (m.Chave6Inteira && !Chave6.empty() && !TextoInteiro(Chave6))
    return "Parâmetro inválido: o argumento 6 (" + std::string(m.Chave6Inteira) +
           ") deve ser um número inteiro.\r \rRecebido: \"" + Chave6 + "\"";
  return "";
}

}  // namespace app
