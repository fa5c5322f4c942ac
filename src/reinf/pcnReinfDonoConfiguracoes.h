// The owner of the events over the component's own objects: every value is read from the Reinf
// configuration tree at the moment the event asks (Geral.VersaoDF, Geral.TipoContribuinte,
// Geral.ExibirErroSchema, Geral.Salvar, WebServices.Ambiente, Arquivos.PathSchemas and
// Arquivos.PathSalvar), and signing and validation go through the given security facade. The
// Reinf component keeps one and hands it to its event container; neither object is owned.
#pragma once

#include <string>

#include "ZIVuDFeSSL.h"
#include "ZIVuReinfConfiguracoes.h"
#include "pcnGeradorReinf.h"

class TReinfDonoConfiguracoes : public TReinfDono {
 public:
  // Reinf signatures are SHA-256 (the schemas fix the algorithms), as the component sets at creation.
  TReinfDonoConfiguracoes(TConfiguracoesReinf& Configuracoes, TDFeSSL& SSL)
      : FConfiguracoes(Configuracoes), FSSL(SSL) {
    SSL.SSLDgst = dgstSHA256;
  }

  TVersaoReinf VersaoDF() const override { return FConfiguracoes.Geral().VersaoDF; }
  TContribuinte TipoContribuinte() const override { return FConfiguracoes.Geral().TipoContribuinte; }
  bool ExibirErroSchema() const override { return FConfiguracoes.Geral().ExibirErroSchema; }
  bool Salvar() const override { return FConfiguracoes.Geral().Salvar; }
  TpcnTipoAmbiente Ambiente() const override { return FConfiguracoes.WebServices().Ambiente; }
  std::string PathSchemas() const override { return FConfiguracoes.Arquivos().PathSchemas(); }
  std::string PathSalvar() const override { return FConfiguracoes.Arquivos().PathSalvar(); }
  TDFeSSL& SSL() override { return FSSL; }

 private:
  TConfiguracoesReinf& FConfiguracoes;  // not owned
  TDFeSSL& FSSL;                        // not owned
};
