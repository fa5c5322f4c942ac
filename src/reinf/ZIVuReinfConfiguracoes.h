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

// How the batch of the asynchronous service (layout 2.x) is consulted while it is being
// processed. The service answers "em processamento" until it is done, and its manual warns that
// consulting too often counts as abuse: the consultations are spaced by a wait that starts at
// PrimeiraEspera and doubles up to EsperaMaxima, and stop after TempoMaximo (the batch is then
// left to a later consultation by its protocol). Milliseconds.
struct TConsultaLoteConf {
  int PrimeiraEspera = 5000;
  int EsperaMaxima = 60000;
  int TempoMaximo = 600000;
};

class TConfiguracoesReinf : public TConfiguracoes {
 public:
  explicit TConfiguracoesReinf(TZIVuDFeOwner* AOwner = nullptr);

  TGeralConfReinf& Geral() { return static_cast<TGeralConfReinf&>(*FGeral); }
  TArquivosConfReinf& Arquivos() { return static_cast<TArquivosConfReinf&>(*FArquivos); }

  // Hosts of the two environments used by the built-in service table.
  std::string HostProducaoRestrita = "https://preprodefdreinf.receita.fazenda.gov.br";
  std::string HostProducao = "https://reinf.receita.fazenda.gov.br";
  // Hosts of the REST API of layout 2.x in the built-in table (the asynchronous batch).
  std::string HostAssincronoProducaoRestrita = "https://pre-reinf.receita.economia.gov.br";
  std::string HostAssincronoProducao = "https://reinf.receita.economia.gov.br";
  TConsultaLoteConf ConsultaLote;

  std::string TabelaServicosEmbutida(const std::string& ResourceName) const override;
  // Section of the service table for the configured environment ("Reinf_H" or "reinf_P").
  std::string SecaoServicos() const;
  // Address of a service ("EnviarLoteEventos", "ConsultarLoteEventos") for the configured
  // environment and layout version; empty when the table has none.
  std::string URLServico(const std::string& Servico);
  // Address of a service of the asynchronous API for the configured environment, by its key:
  // "RecepcaoLoteAssincrono" (the address batches are posted to), "ConsultaLoteAssincrono"
  // (the address a protocol is appended to, after "/") or "ConsultaReciboEventoAssincrono" (the
  // base the receipt consultation's path follows; a table without it gets the one beside
  // ".../consulta/lotes"); empty when the table has none.
  std::string URLServicoAssincrono(const std::string& Chave);

 protected:
  std::unique_ptr<TGeralConf> CreateGeralConf() override;
  std::unique_ptr<TArquivosConf> CreateArquivosConf() override;
};
