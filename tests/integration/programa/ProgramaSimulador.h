// The program against the simulated service: reinf-sim on a free loopback port with its own state,
// a generated company folder with the test certificate, and tavo-reinf run as a process with the
// simulator's service table (SOAP and REST addresses), the test CA and no wait before a closing is
// consulted.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../../support/ComandoTeste.h"
#include "../../support/ProcessoSimulador.h"
#include "EmpresaExemplo.h"

namespace programa {

namespace fs = std::filesystem;

using teste::Citar;
inline std::string Certificados() { return teste::PastaCertificadosTeste(); }

inline std::string Ler(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One simulator and one company folder, removed at the end.
class TCenario {
 public:
  explicit TCenario(empresa::TOpcoesEmpresa o = {}, std::vector<std::string> extrasSimulador = {}) {
    std::random_device rd;
    raiz = fs::temp_directory_path() / ("tavo-prog-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(raiz / "sim");
    std::vector<std::string> argv = {std::string(TAVO_BINARY_DIR) + "/tools/reinf-sim/reinf-sim",
                                     "--cert", Certificados() + "/server.crt",
                                     "--key", Certificados() + "/server.key",
                                     "--client-ca", Certificados() + "/ca.crt",
                                     "--schemas", std::string(TAVO_SHARED_DIR) + "/reinf/schemas",
                                     "--state", (raiz / "sim" / "estado.sqlite").string(),
                                     "--listen", "127.0.0.1:0"};
    argv.insert(argv.end(), extrasSimulador.begin(), extrasSimulador.end());
    iniciado = sim.Iniciar(argv, &erro);
    const std::string url = "https://127.0.0.1:" + std::to_string(sim.Porta());
    std::ofstream t(raiz / "ZIVuReinfServicos.ini");
    for (const char* secao : {"Reinf_H", "Reinf_P"}) {
      t << "[" << secao << "]\n";
      for (const char* v : {"", "_1.30", "_1.32", "_1.40"}) {
        t << "EnviarLoteEventos" << v << "=" << url << "/WsREINF/RecepcaoLoteReinf.svc\n";
        t << "ConsultarLoteEventos" << v << "=" << url << "/WsREINFConsultas/ConsultasReinf.svc\n";
      }
      t << "RecepcaoLoteAssincrono=" << url << "/recepcao/lotes\n";
      t << "ConsultaLoteAssincrono=" << url << "/consulta/lotes\n";
    }
    t.close();
    Esperas("");
    pasta = (raiz / "FIRMA1").string();
    o.Pasta = pasta;
    o.ArquivoPFX = Certificados() + "/empresa.pfx";
    o.SenhaPFX = "1234";
    empresa::CriarEmpresaExemplo(o);
  }
  ~TCenario() {
    sim.Parar();
    std::error_code ec;
    fs::remove_all(raiz, ec);
  }

  // The program's [ESPERA] settings: no wait before a closing is consulted, plus `outras` lines.
  void Esperas(const std::string& outras) const {
    std::ofstream(raiz / "TavoReinf.ini") << "[ESPERA]\nCONSULTAFECHAMENTO=0\n" << outras;
  }

  // tavo-reinf --headless with the simulator's table, the test CA and the build's schemas.
  teste::SaidaComando Rodar(const std::string& argumentos) const {
    return teste::RodarComando("TAVO_REINF_INI=" + Citar((raiz / "TavoReinf.ini").string()) + " " +
                               std::string(TAVO_BINARY_DIR) + "/src/tavo-reinf --headless --schemas " +
                               Citar(TAVO_SCHEMAS_DIR) + " --servicos " +
                               Citar((raiz / "ZIVuReinfServicos.ini").string()) + " --ca " +
                               Citar(Certificados() + "/ca.crt") + " " + argumentos);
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
    const auto r = teste::RodarComando(
        "/usr/bin/python3 -c " +
        Citar("import dbfread,sys\nfor r in dbfread.DBF(sys.argv[1], encoding='cp850'): print(r[sys.argv[2]])\n") +
        " " + Citar(pasta + "/" + tabela + ".DBF") + " " + campo);
    std::vector<std::string> v;
    std::string l;
    for (char c : r.out) {
      if (c == '\n') {
        v.push_back(l);
        l.clear();
      } else {
        l += c;
      }
    }
    return v;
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
  void Falha(const std::string& falha) const {
    teste::RodarComando("curl -s --cacert " + Citar(Certificados() + "/ca.crt") + " --cert " +
                        Citar(Certificados() + "/empresa.crt") + " --key " + Citar(Certificados() + "/empresa.key") +
                        " --data-binary " + Citar(falha) + " https://127.0.0.1:" + std::to_string(sim.Porta()) +
                        "/admin/fault");
  }

  fs::path raiz;
  std::string pasta;
  bool iniciado = false;
  std::string erro;
  teste::ProcessoSimulador sim;
};

}  // namespace programa
