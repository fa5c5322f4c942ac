// Options shared by the reinfctl subcommands that call the service (send, consult):
//   --servicos INI        the service table file (ZIVuReinfServicos.ini form); required
//   certificate           --pfx F --senha S | --serie N [--pin P] [--modulo M] [--init S]
//   --versao V            layout version, "1_05_01", "1.05.01" or "2.1.2" (default 1_05_01)
//   --ambiente 1|2        1 production, 2 restricted production (default 2)
//   --contribuinte N      the contributor's CNPJ or CPF (default: the certificate's CNPJ)
//   --ca FILE             PEM bundle trusted for the server besides the system store
//   --timeout MS          transport time-out in milliseconds (default 5000)
//   --pasta DIR           save the request and answer files and the R-5001/R-5011 files there
//                         (default: nothing is saved)
#pragma once

#include <string>
#include <vector>

#include "Command.h"
#include "OpcoesCertificado.h"
#include "ZIVuReinf.h"

namespace reinfctl {

// Applies the options to the component; false with a message on a wrong or missing option.
inline bool AplicarOpcoesServico(std::vector<std::string>& args, TZIVuReinf& reinf, std::string& erro) {
  TConfiguracoesReinf& c = reinf.Configuracoes();
  std::string servicos, versao, ambiente, contribuinte, ca, timeout, pasta;
  if (!TakeOption(args, "--servicos", servicos)) {
    erro = "informe --servicos ARQUIVO.ini (a tabela de endereços do serviço)";
    return false;
  }
  c.Arquivos().SetIniServicos(servicos);

  // The component's facade reads the configuration's certificate settings: the options land there.
  TDFeSSL& ssl = reinf.SSL();
  if (!AplicarOpcoesCertificado(args, ssl, erro)) return false;
  c.Geral().SetSSLLib(ssl.ArquivoPFX().empty() ? libWinCrypt : libOpenSSL);

  c.Geral().VersaoDF = v1_05_01;
  if (TakeOption(args, "--versao", versao)) {
    bool ok = false;
    c.Geral().VersaoDF = TextoToVersaoReinf(ok, versao);
    if (!ok) {
      erro = "versão de leiaute desconhecida: " + versao;
      return false;
    }
  }
  c.WebServices().Ambiente = taHomologacao;
  if (TakeOption(args, "--ambiente", ambiente)) {
    if (ambiente != "1" && ambiente != "2") {
      erro = "--ambiente deve ser 1 (produção) ou 2 (produção restrita)";
      return false;
    }
    c.WebServices().Ambiente = ambiente == "1" ? taProducao : taHomologacao;
  }
  if (TakeOption(args, "--timeout", timeout)) {
    try {
      c.WebServices().SetTimeOut(std::stoi(timeout));
    } catch (...) {
      erro = "--timeout deve ser um número de milissegundos";
      return false;
    }
  }
  if (TakeOption(args, "--ca", ca)) c.WebServices().SetArquivoCA(ca);

  const bool salvar = TakeOption(args, "--pasta", pasta);
  c.Geral().Salvar = salvar;
  c.Arquivos().Salvar = salvar;
  if (salvar) {
    // The Reinf path of the files configuration creates the folder when it is missing.
    c.Arquivos().SetPathSalvar(pasta);
    c.Arquivos().SetPathSalvar(c.Arquivos().GetPathReinf());
  }

  if (TakeOption(args, "--contribuinte", contribuinte)) {
    c.Geral().IdContribuinte = contribuinte;
  } else {
    try {
      c.Geral().IdContribuinte = ssl.CertCNPJ();
    } catch (const std::exception& e) {
      erro = e.what();
      return false;
    }
  }
  return true;
}

}  // namespace reinfctl
