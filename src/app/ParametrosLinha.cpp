#include "ParametrosLinha.h"

#include "Modos.h"
#include "Utilitarios.h"

namespace app {

TParametros TParametros::DeArgumentos(const std::vector<std::string>& p) {
  TParametros r;
  std::string* campos[6] = {&r.SistemaTipo, &r.PastaEmpresa, &r.Usuario, &r.Modo, &r.Chave5, &r.Chave6};
  for (size_t i = 0; i < 6 && i < p.size(); ++i) *campos[i] = p[i];
  r.Modo = Aparar(r.Modo);
  const TModo& m = ModoDe(r.Modo);
  if (m.Chave5Inteira) r.Chave5 = Aparar(r.Chave5);
  if (m.Chave6Inteira) r.Chave6 = Aparar(r.Chave6);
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

namespace {
// A mode is written as its code: digits without a sign or a leading zero ("014" is refused rather
// than guessed at).
bool CodigoModo(const std::string& t) {
  return SoAlgarismos(t) && (t.size() == 1 || t.front() != '0');
}
// A record key: digits only (the suite may keep keys padded with zeros), within 64 bits.
bool ChaveInteira(const std::string& t) {
  return SoAlgarismos(t) && TextoInteiro(t);
}
std::string Invalido(int argumento, const std::string& oque, const std::string& deveSer,
                     const std::string& recebido) {
  return "Parâmetro inválido: o argumento " + std::to_string(argumento) + " (" + oque + ") deve ser " +
         deveSer + ".\r \rRecebido: \"" + recebido + "\"";
}
}  // namespace

std::string TParametros::ErroArgumentos() const {
  if (!CodigoModo(Modo)) return Invalido(4, "modo", "o código do modo, como 3 ou 14", Modo);
  const TModo& m = ModoDe(Modo);
  if (m.Chave5Inteira && !Chave5.empty() && !ChaveInteira(Chave5))
    return Invalido(5, m.Chave5Inteira, "um número inteiro", Chave5);
  if (m.Chave6Inteira && !Chave6.empty() && !ChaveInteira(Chave6))
    return Invalido(6, m.Chave6Inteira, "um número inteiro", Chave6);
  return "";
}

}  // namespace app
