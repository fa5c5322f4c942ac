// A free-standing owner for events outside the Reinf component: plain settings in place of the
// configuration tree, and a security facade given by the caller (not owned). Tools such as
// `reinfctl sample` and the tests use it; in the program the component TZIVuReinf is the owner.
#pragma once

#include <string>

#include "ZIVuDFeSSL.h"
#include "pcnConversao.h"
#include "pcnConversaoReinf.h"
#include "pcnGeradorReinf.h"

class TReinfDonoAvulso : public TReinfDono {
 public:
  // Like the component, the owner signs with SHA-256.
  explicit TReinfDonoAvulso(TDFeSSL& ssl) : FSSL(ssl) { ssl.SSLDgst = dgstSHA256; }

  TVersaoReinf versaoDF = v1_05_01;
  TContribuinte tipoContribuinte = tcPessoaJuridica;
  TpcnTipoAmbiente ambiente = taHomologacao;
  bool exibirErroSchema = true;
  bool salvar = true;
  std::string pathSchemas;
  std::string pathSalvar;

  TVersaoReinf VersaoDF() const override { return versaoDF; }
  TContribuinte TipoContribuinte() const override { return tipoContribuinte; }
  bool ExibirErroSchema() const override { return exibirErroSchema; }
  bool Salvar() const override { return salvar; }
  TpcnTipoAmbiente Ambiente() const override { return ambiente; }
  std::string PathSchemas() const override { return pathSchemas; }
  std::string PathSalvar() const override { return pathSalvar; }
  TDFeSSL& SSL() override { return FSSL; }

 private:
  TDFeSSL& FSSL;
};
