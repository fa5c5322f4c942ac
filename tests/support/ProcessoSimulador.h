// Test and benchmark support: reinf-sim as a child process, with the server certificate of the test PKI,
// its CA for the client certificates, the official schemas and a free loopback port. It is started with
// its standard output on a pipe, its first line ("listening on https://127.0.0.1:PORT") gives the port, and
// it is stopped with SIGTERM (SIGKILL when it does not end within 15 s).
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CertificadosTeste.h"

namespace teste {

class ProcessoSimulador {
 public:
  ProcessoSimulador() = default;
  ProcessoSimulador(const ProcessoSimulador&) = delete;
  ProcessoSimulador& operator=(const ProcessoSimulador&) = delete;
  ~ProcessoSimulador() { Parar(); }

  // reinf-sim of this build tree.
  static std::string ProgramaDoBuild() { return std::string(TAVO_BINARY_DIR) + "/tools/reinf-sim/reinf-sim"; }

  // Starts `programa` with the arguments every run gives and then `extras` (of an option given twice, the
  // later wins); waits at most 30 s for the port. False with the reason in *erro.
  bool Iniciar(const std::vector<std::string>& extras, std::string* erro,
               const std::string& programa = ProgramaDoBuild()) {
    std::vector<std::string> argv;
    try {
      argv = {programa,       "--cert",           Cert("server.crt"),
              "--key",        Cert("server.key"), "--client-ca",
              Cert("ca.crt"), "--schemas",        std::string(TAVO_SHARED_DIR) + "/reinf/schemas",
              "--listen",     "127.0.0.1:0"};
    } catch (const std::exception& e) {
      *erro = e.what();
      return false;
    }
    argv.insert(argv.end(), extras.begin(), extras.end());
    return IniciarComando(std::move(argv), erro);
  }

  // SIGTERM and wait. Its exit code when it ended by itself (0 for a clean stop); -1 when it died of a
  // signal, had to be killed or was not running.
  int Parar() {
    int codigo = -1;
    if (FPid > 0) {
      ::kill(FPid, SIGTERM);
      int status = 0;
      bool terminou = false;
      for (int i = 0; i < 300 && !terminou; ++i) {
        terminou = ::waitpid(FPid, &status, WNOHANG) == FPid;
        if (!terminou) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (terminou) {
        codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      } else {
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, &status, 0);
      }
      FPid = -1;
    }
    if (FSaida >= 0) ::close(FSaida);
    FSaida = -1;
    return codigo;
  }

  bool Rodando() const { return FPid > 0; }
  int Porta() const { return FPorta; }
  std::string URL(const std::string& caminho) const {
    return "https://127.0.0.1:" + std::to_string(FPorta) + caminho;
  }

  // POST /admin/processar with the company's test certificate: every batch of layout 2.1.2 the simulator
  // keeps waiting and every closing still processing is done now. True once it answered that they are,
  // so that a test waits on it instead of sleeping past --batch-delay or --closing-delay.
  bool ProcessarAgora() const {
    const SaidaComando s = RodarComando("curl -sS --max-time 60 -X POST --cacert " + Citar(Cert("ca.crt")) +
                                        " --cert " + Citar(Cert("empresa.crt")) + " --key " +
                                        Citar(Cert("empresa.key")) + " " + Citar(URL("/admin/processar")));
    return s.codigo == 0 && s.out.rfind("lotes ", 0) == 0;
  }

  // A service table (the program's ZIVuReinfServicos.ini form) naming this simulator for both environments
  // and every version key: the SOAP addresses of layouts 1.x and the REST ones of layout 2.x.
  std::string TabelaServicos() const {
    std::string t;
    for (const char* secao : {"Reinf_H", "Reinf_P"}) {
      t += std::string("[") + secao + "]\n";
      // Every versioned key, and the bare names that versions below the first key fall back to.
      for (const char* versao : {"", "_1.30", "_1.32", "_1.40"}) {
        t += std::string("EnviarLoteEventos") + versao + "=" + URL("/WsREINF/RecepcaoLoteReinf.svc") + "\n";
        t += std::string("ConsultarLoteEventos") + versao + "=" +
             URL("/WsREINFConsultas/ConsultasReinf.svc") + "\n";
      }
      t += "RecepcaoLoteAssincrono=" + URL("/recepcao/lotes") + "\n";
      t += "ConsultaLoteAssincrono=" + URL("/consulta/lotes") + "\n";
      t += "ConsultaReciboEventoAssincrono=" + URL("/consulta/reciboevento") + "\n";
    }
    return t;
  }

 private:
  bool IniciarComando(std::vector<std::string> argv, std::string* erro) {
    if (!std::filesystem::exists(argv.at(0))) {
      *erro = "reinf-sim não encontrado em " + argv[0];
      return false;
    }
    int saida[2];
    if (::pipe(saida) != 0) {
      *erro = "pipe falhou";
      return false;
    }
    FPid = ::fork();
    if (FPid == 0) {
      ::dup2(saida[1], STDOUT_FILENO);
      ::close(saida[0]);
      ::close(saida[1]);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(saida[1]);
    FSaida = saida[0];
    if (FPid < 0) {
      *erro = "fork falhou";
      return false;
    }
    std::string linha;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (linha.find('\n') == std::string::npos && std::chrono::steady_clock::now() < limite) {
      pollfd p{FSaida, POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char buf[256];
      const ssize_t n = ::read(FSaida, buf, sizeof buf);
      if (n <= 0) break;
      linha.append(buf, static_cast<std::size_t>(n));
    }
    const auto pos = linha.find("https://127.0.0.1:");
    if (pos == std::string::npos) {
      *erro = "reinf-sim não começou a escutar: \"" + linha + "\"";
      return false;
    }
    FPorta = std::atoi(linha.c_str() + pos + 18);
    return true;
  }

  pid_t FPid = -1;
  int FSaida = -1;
  int FPorta = 0;
};

}  // namespace teste
