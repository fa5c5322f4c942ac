// Every R-20xx kind x every layout version it exists in x original / rectification: the complete
// sample event goes through the container's pipeline (generation, signing, validation against the
// official schema of that version) and must validate.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AmostrasR20xx.h"
#include "ReinfTesteDono.h"
#include "pcnEventosReinf.h"

using reinf_teste::TDonoTeste;
namespace am = amostras_r20xx;

namespace {

struct CasoSchema {
  TTipoEvento tipo;
  TVersaoReinf versao;
  bool retificacao;
};

// Adds the complete sample of the kind to the container's list of that kind.
void AdicionarAmostra(TReinfEventos& eventos, TTipoEvento tipo, bool retificacao) {
  switch (tipo) {
    case teR2010: am::PreencherR2010(eventos.R2010().New().evtServTom, retificacao); break;
    case teR2020: am::PreencherR2020(eventos.R2020().New().evtServPrest, retificacao); break;
    case teR2040: am::PreencherR2040(eventos.R2040().New().evtAssocDespRep, retificacao); break;
    case teR2050: am::PreencherR2050(eventos.R2050().New().evtComProd, retificacao); break;
    case teR2055: am::PreencherR2055(eventos.R2055().New().evtAqProd, retificacao); break;
    case teR2060: am::PreencherR2060(eventos.R2060().New().evtCPRB, retificacao); break;
    default: FAIL() << "tipo sem amostra";
  }
}

std::vector<CasoSchema> Casos() {
  std::vector<CasoSchema> casos;
  for (TTipoEvento tipo : {teR2010, teR2020, teR2040, teR2050, teR2055, teR2060}) {
    // R-2055 exists from layout 1.05.00 on.
    const TVersaoReinf primeira = tipo == teR2055 ? v1_05_00 : v1_02_00;
    for (int v = primeira; v <= v1_05_01; ++v)
      for (bool retificacao : {false, true}) casos.push_back({tipo, static_cast<TVersaoReinf>(v), retificacao});
  }
  return casos;
}

class R20xxSchema : public ::testing::TestWithParam<CasoSchema> {};

TEST_P(R20xxSchema, AmostraCompletaValidaNoSchemaDaVersao) {
  const CasoSchema& caso = GetParam();
  TDonoTeste dono;
  dono.versao = caso.versao;
  TReinfEventos eventos(&dono);
  AdicionarAmostra(eventos, caso.tipo, caso.retificacao);
  eventos.Gerar();
  TReinfEvento& evento = eventos.Lista(caso.tipo)->Evento(0);
  EXPECT_TRUE(evento.Gerador.ListaDeAlertas.empty()) << evento.Gerador.ListaDeAlertas.front();
  EXPECT_EQ(evento.XML().find("<nrRecibo>") != std::string::npos, caso.retificacao);
  eventos.Assinar();
  EXPECT_NO_THROW(eventos.Validar()) << evento.XMLAssinado;
  ASSERT_EQ(dono.schemasValidados.size(), 1u);
}

std::string NomeCaso(const ::testing::TestParamInfo<CasoSchema>& info) {
  std::string nome = TipoEventoToStr(info.param.tipo) + "_v" + VersaoReinfToStr(info.param.versao) +
                     (info.param.retificacao ? "_retificacao" : "_original");
  for (char& c : nome)
    if (c == '-') c = '_';
  return nome;
}

INSTANTIATE_TEST_SUITE_P(Matriz, R20xxSchema, ::testing::ValuesIn(Casos()), NomeCaso);

}  // namespace
