// The Reinf component's configuration: the base tree with the Reinf variants of Geral
// (layout version, contributor) and Arquivos (PathReinf), the "Reinf" INI section and the
// built-in service table "ZIVuReinfServicos" on the two service hosts (settings whose
// defaults are the real hosts).
#pragma once

#include <string>

#include "ZIVuDFeConfiguracoes.h"
#include "pcnConversaoReinf.h"

class TGeralConfReinf : public TGeralConf {
 public:
  using TGeralConf::TGeralConf;
  void Assign(const TGeralConf& o) override;

  TVersaoReinf VersaoDF = v1_03_00;
  std::string IdTransmissor;
  std::string IdContribuinte;
  TContribuinte TipoContribuinte = tcPessoaJuridica;
};

class TArquivosConfReinf : public TArquivosConf {
 public:
  using TArquivosConf::TArquivosConf;
  void Assign(const TArquivosConf& o) override;

  // Base folder of the event files; empty means PathSalvar.
  std::string PathReinf;
  std::string GetPathReinf(TDateTime Data = 0, const std::string& CNPJ = "");
};

class TConfiguracoesReinf : public TConfiguracoes {
 public:
  explicit TConfiguracoesReinf(TZIVuDFeOwner* AOwner = nullptr);

  TGeralConfReinf& Geral() { return static_cast<TGeralConfReinf&>(*FGeral); }
  TArquivosConfReinf& Arquivos() { return static_cast<TArquivosConfReinf&>(*FArquivos); }

  // Hosts of the two environments used by the built-in service table.
  std::string HostProducaoRestrita = "https://preprodefdreinf.receita.fazenda.gov.br";
  std::string HostProducao = "https://reinf.receita.fazenda.gov.br";

  std::string TabelaServicosEmbutida(const std::string& ResourceName) const override;
  // Section of the service table for the configured environment ("Reinf_H" or "reinf_P").
  std::string SecaoServicos() const;
  // Address of a service ("EnviarLoteEventos", "ConsultarLoteEventos") for the configured
  // environment and layout version; empty when the table has none.
  std::string URLServico(const std::string& Servico);

 protected:
  std::unique_ptr<TGeralConf> CreateGeralConf() override;
  std::unique_ptr<TArquivosConf> CreateArquivosConf() override;
};
