// The program against the simulated service: reinf-sim on a free loopback port with its own state,
// a generated company folder with the test certificate, and tavo-reinf run as a process with the
// simulator's service table (SOAP and REST addresses), the test CA and no wait before a closing is
// consulted.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AppTeste.h"
#include "ArquivosTeste.h"
#include "CertificadosTeste.h"
#include "ComandoTeste.h"
#include "DbfreadTeste.h"
#include "ProcessoSimulador.h"

namespace programa {

namespace fs = std::filesystem;

using teste::Citar;
inline std::string Certificados() {
  return teste::PastaCertificados();
}
inline std::string Ler(const fs::path& p) {
  return teste::LerArquivo(p);
}

// One simulator and one company folder (with the test certificate), removed at the end.
class TCenario {
 public:
  explicit TCenario(empresa::TOpcoesEmpresa o = {}, std::vector<std::string> extrasSimulador = {})
      : empresa(appteste::ComPfx(std::move(o))) {
    fs::create_directories(raiz / "sim");
    extrasSimulador.insert(extrasSimulador.begin(), {"--state", (raiz / "sim" / "estado.sqlite").string()});
    iniciado = sim.Iniciar(extrasSimulador, &erro);
    teste::GravarArquivo(raiz / "ZIVuReinfServicos.ini", sim.TabelaServicos());
    Esperas("");
  }

  // The program's [ESPERA] settings: no wait before a closing is consulted, plus `outras` lines.
  void Esperas(const std::string& outras) const {
    teste::GravarArquivo(raiz / "TavoReinf.ini", "[ESPERA]\nCONSULTAFECHAMENTO=0\n" + outras);
  }

  // tavo-reinf --headless with the simulator's table, the CA of --ca (ca; none when empty) and the
  // build's schemas.
  teste::SaidaComando Rodar(const std::string& argumentos) const {
    return appteste::Programa("--servicos " + Citar((raiz / "ZIVuReinfServicos.ini").string()) +
                                  (ca.empty() ? "" : " --ca " + Citar(ca)) + " " + argumentos,
                              "TAVO_REINF_INI=" + Citar((raiz / "TavoReinf.ini").string()) + " ");
  }

  // The mode as the suite starts it, with "&Enviar" pressed (modes 14, 15 and 16 act by themselves).
  teste::SaidaComando Modo(const std::string& modo, const std::string& c5 = "", const std::string& c6 = "",
                           const std::string& extra = "") const {
    const bool sozinho = modo == "14" || modo == "15" || modo == "16";
    return Rodar("2 " + Citar(pasta) + " usuario " + modo + " " + Citar(c5) + " " + Citar(c6) + " " + extra +
                 (sozinho ? "" : " --enviar"));
  }

  // A column of a table as python3-dbfread reads it, one value per live row.
  std::vector<std::string> Coluna(const std::string& tabela, const std::string& campo) const {
    return teste::ColunaDbfread(pasta + "/" + tabela + ".DBF", campo);
  }
  // Every file of the company folder with its size and a digest of its bytes (sub-folders left out).
  std::map<std::string, std::string> Tabelas() const {
    std::map<std::string, std::string> r;
    for (const auto& e : fs::directory_iterator(pasta))
      if (e.is_regular_file()) {
        const std::string bytes = Ler(e.path());
        r[e.path().filename().string()] =
            std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
      }
    return r;
  }
  // Queues a fault in the simulator.
  void Falha(const std::string& falha) const { Admin("--data-binary " + Citar(falha) + " ", "fault"); }

  // The events the simulator holds of one kind ("R-2010"), by its admin listing
  // ("ID R-TTTT PERAPUR RECIBO SITUACAO" per line).
  int EventosNoServico(const std::string& tipo) const {
    const std::string lista = Admin("", "eventos") + "\n";
    int n = 0;
    for (std::size_t i = 0, fim; (fim = lista.find('\n', i)) != std::string::npos; i = fim + 1)
      if (lista.substr(i, fim - i).find(" " + tipo + " ") != std::string::npos) ++n;
    return n;
  }

  // curl with the company's certificate to an admin path of the simulator; its standard output.
  std::string Admin(const std::string& opcoes, const std::string& caminho) const {
    return teste::RodarComando("curl -s --cacert " + Citar(Certificados() + "/ca.crt") + " --cert " +
                               Citar(Certificados() + "/empresa.crt") + " --key " +
                               Citar(Certificados() + "/empresa.key") + " " + opcoes +
                               "https://127.0.0.1:" + std::to_string(sim.Porta()) + "/admin/" + caminho)
        .out;
  }

  appteste::TEmpresaTeste empresa;
  fs::path raiz = empresa.raiz;
  std::string pasta = empresa.pasta;
  std::string ca = teste::Cert("ca.crt");  // given as --ca
  bool iniciado = false;
  std::string erro;
  teste::ProcessoSimulador sim;
};

}  // namespace programa
