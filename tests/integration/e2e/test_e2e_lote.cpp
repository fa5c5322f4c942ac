// End to end over mutual TLS against reinf-sim: events built and signed by the program, sent as
// batches, their R-5001 read and saved; a rejected event with its occurrences; a rectification and
// an exclusion by receipt; the closing "em processamento" and its R-5011 by consultation in both
// consultation forms; a receipt consultation; the reopening; the simulator's faults give the
// documented errors with nothing saved as an answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "SimuladorE2E.h"
#include "ZIVuDFeException.h"
#include "ZIVuReinf.h"
#include "pcnReinfAmostras.h"
#include "pcnReinfR1070.h"
#include "pcnReinfR2010.h"
#include "pcnReinfR2098.h"
#include "pcnReinfR2099.h"
#include "pcnReinfR9000.h"

using namespace e2e;

namespace {

// Adds the sample of a kind to the component's lists.
TReinfEvento& Amostra(TZIVuReinf& reinf, const std::string& nome, const std::string& variante = "") {
  const TAmostraReinf* a = AmostraReinf(nome);
  if (!a) throw std::runtime_error("sem amostra: " + nome);
  return a->Preencher(reinf.Eventos().ReinfEventos, variante.empty() ? a->Variantes.front() : variante);
}

std::string Ocorrencias(const TEvtTotal& t) {
  std::string r;
  for (const auto& o : t.IdeStatus.regOcorrs) r += o.codResp + " " + o.dscResp + "; ";
  return r;
}

// Signs the component's events and sends them as one batch; the batch must be received.
const TRetEnvioLote& AssinarEEnviar(TZIVuReinf& reinf) {
  reinf.AssinarEventos();
  EXPECT_TRUE(reinf.Enviar());
  const TRetEnvioLote& r = reinf.WebServices().EnvioLote().RetEnvioLote();
  EXPECT_EQ(r.Status.cdStatus, 0) << r.Status.descRetorno;
  return r;
}

// The receipt of each accepted event of a batch answer, by event kind ("2010", ...), with its
// R-5001 file checked.
std::map<std::string, std::string> Recibos(const Cliente& c, const TRetEnvioLote& r) {
  std::map<std::string, std::string> recibos;
  for (const auto& ev : r.evento) {
    const TEvtTotal& t = ev.evtTotal;
    SCOPED_TRACE(t.InfoRecEv.tpEv + " " + t.InfoRecEv.idEv);
    EXPECT_EQ(t.IdeStatus.cdRetorno, "0") << Ocorrencias(t);
    EXPECT_FALSE(t.InfoTotal.nrRecArqBase.empty());
    EXPECT_TRUE(std::filesystem::exists(c.pasta / "docs" / (ev.Id + "-R5001.xml"))) << ev.Id;
    recibos[t.InfoRecEv.tpEv] = t.InfoTotal.nrRecArqBase;
  }
  return recibos;
}

// The processes (kind code: "1" administrative, "2" judicial; number) the periodic samples name,
// read from their documents; a bare nrProcJud is a judicial process.
std::set<std::pair<std::string, std::string>> ProcessosDasAmostras(TZIVuReinf& reinf,
                                                                   const std::vector<std::string>& tipos) {
  std::set<std::pair<std::string, std::string>> processos;
  const std::regex proc(R"(<(tpProc\w*)>(\d)</\1><(nrProc\w*)>([^<]+)</\3>|<nrProcJud>([^<]+)</nrProcJud>)");
  reinf.Eventos().Clear();
  for (const auto& k : tipos) {
    TReinfEvento& e = Amostra(reinf, k);
    e.GerarXML();
    const std::string& x = e.XML();
    for (std::sregex_iterator m(x.begin(), x.end(), proc), fim; m != fim; ++m)
      processos.insert((*m)[5].matched ? std::pair<std::string, std::string>{"2", (*m)[5]}
                                       : std::pair<std::string, std::string>{(*m)[2], (*m)[4]});
  }
  reinf.Eventos().Clear();
  return processos;
}

}  // namespace

TEST(E2ELote, EveryKindAcceptedThenRectifiedExcludedClosedConsultedAndReopened) {
  Simulador sim({"--closing-delay", "0"});
  Cliente c(sim);
  TZIVuReinf& reinf = *c.reinf;

  // R-1000 first, alone: accepted, its receipt read and the R-5001 saved under the event's Id.
  reinf.Eventos().Clear();
  const TReinfEvento& r1000 = Amostra(reinf, "R-1000");
  {
    const TRetEnvioLote& r = AssinarEEnviar(reinf);
    ASSERT_EQ(r.evento.Count(), 1);
    EXPECT_EQ(r.evento[0].evtTotal.InfoRecEv.idEv, r1000.Id);
    EXPECT_EQ(Recibos(c, r).count("1000"), 1u);
  }

  // The same R-1000 (same validity) again: refused with its occurrences and no receipt.
  reinf.Eventos().Clear();
  Amostra(reinf, "R-1000");
  {
    const TRetEnvioLote& r = AssinarEEnviar(reinf);
    ASSERT_EQ(r.evento.Count(), 1);
    const TEvtTotal& t = r.evento[0].evtTotal;
    EXPECT_EQ(t.IdeStatus.cdRetorno, "1");
    ASSERT_GT(t.IdeStatus.regOcorrs.Count(), 0);
    EXPECT_TRUE(t.IdeStatus.regOcorrs[0].codResp.starts_with("MS")) << Ocorrencias(t);
    EXPECT_FALSE(t.IdeStatus.regOcorrs[0].dscResp.empty());
    EXPECT_TRUE(t.InfoTotal.nrRecArqBase.empty());
  }

  // The periodic events name judicial and administrative processes: sent before their R-1070,
  // the service refuses them.
  const std::vector<std::string> periodicos = {"R-2010", "R-2020", "R-2040", "R-2050", "R-2055", "R-2060"};
  const auto processos = ProcessosDasAmostras(reinf, periodicos);
  ASSERT_GE(processos.size(), 6u);
  Amostra(reinf, "R-2010");
  {
    const TRetEnvioLote& r = AssinarEEnviar(reinf);
    ASSERT_EQ(r.evento.Count(), 1);
    const TEvtTotal& t = r.evento[0].evtTotal;
    EXPECT_EQ(t.IdeStatus.cdRetorno, "1");
    ASSERT_GT(t.IdeStatus.regOcorrs.Count(), 0);
    EXPECT_EQ(t.IdeStatus.regOcorrs[0].codResp, "MS1037") << Ocorrencias(t);
  }

  // One batch of R-1070, a process each; then one batch of every periodic kind of 2021-08: each
  // accepted with its receipt.
  reinf.Eventos().Clear();
  for (const auto& [tp, nr] : processos) {
    auto& p =
        dynamic_cast<TevtTabProcesso&>(Amostra(reinf, "R-1070", tp == "2" ? "inclusao" : "administrativo"))
            .infoProcesso.ideProcesso;
    p.nrProc = nr;
  }
  {
    const TRetEnvioLote& r = AssinarEEnviar(reinf);
    ASSERT_EQ(r.evento.Count(), static_cast<int>(processos.size()));
    Recibos(c, r);
  }
  reinf.Eventos().Clear();
  for (const auto& k : periodicos) Amostra(reinf, k);
  std::map<std::string, std::string> recibos;
  {
    const TRetEnvioLote& r = AssinarEEnviar(reinf);
    ASSERT_EQ(r.evento.Count(), 6);
    recibos = Recibos(c, r);
    EXPECT_EQ(recibos.size(), 6u);
  }

  // A rectification of the R-2010 by its receipt, and the exclusion of the R-2020.
  reinf.Eventos().Clear();
  auto& retif = dynamic_cast<TevtServTom&>(Amostra(reinf, "R-2010", "retificacao"));
  retif.ideEvento.NrRecibo = recibos["2010"];
  auto& exclusao = dynamic_cast<TevtExclusao&>(Amostra(reinf, "R-9000"));
  exclusao.infoExclusao.tpEvento = "R-2020";
  exclusao.infoExclusao.nrRecEvt = recibos["2020"];
  exclusao.infoExclusao.perApur = "2021-08";
  {
    const TRetEnvioLote& r = AssinarEEnviar(reinf);
    ASSERT_EQ(r.evento.Count(), 2);
    Recibos(c, r);
  }

  // The receipt consultation of the R-2010 finds the rectified event.
  ASSERT_TRUE(reinf.ConsultaReciboEvento("2021-08", teR2010, kAmostraCNPJ, "98765432000198", "", 0));
  {
    const TRetConsulta& r = reinf.WebServices().ConsultarReciboEvento().RetConsulta();
    EXPECT_EQ(r.evtTotalContrib.IdeStatus.cdRetorno, "1") << r.XML;
    ASSERT_GE(r.evtTotalContrib.RetornoEventos.Count(), 1) << r.XML;
    EXPECT_FALSE(r.evtTotalContrib.RetornoEventos[0].nrRecibo.empty());
  }

  // The closing of 2021-08, alone, flags as the period holds: "em processamento" with a protocol...
  reinf.Eventos().Clear();
  auto& fech = dynamic_cast<TevtFechaEvPer&>(Amostra(reinf, "R-2099"));
  fech.ideEvento.perApur = "2021-08";
  fech.infoFech.evtServTm = tpSim;
  fech.infoFech.evtServPr = tpNao;  // the R-2020 was excluded
  fech.infoFech.evtAssDespRep = tpSim;
  fech.infoFech.evtComProd = tpSim;
  fech.infoFech.evtCPRB = tpSim;
  fech.infoFech.evtAquis = tpSim;
  std::string protocolo;
  {
    const TRetEnvioLote& r = AssinarEEnviar(reinf);
    ASSERT_EQ(r.evento.Count(), 1);
    const TEvtTotal& t = r.evento[0].evtTotal;
    EXPECT_EQ(t.IdeStatus.cdRetorno, "2") << Ocorrencias(t);
    protocolo = t.InfoRecEv.nrProtEntr;
    ASSERT_EQ(protocolo.size(), 49u) << protocolo;
  }

  // ...then the R-5011 by consultation in the 1.05.01 form, saved under its Id, and in the 1.04.00 form.
  ASSERT_TRUE(reinf.Consultar(protocolo));
  {
    const TRetConsulta& r = reinf.WebServices().Consultar().RetConsulta();
    EXPECT_EQ(r.evtTotalContrib.IdeStatus.cdRetorno, "0") << r.XML;
    EXPECT_FALSE(r.evtTotalContrib.InfoTotalContrib.nrRecArqBase.empty());
    ASSERT_FALSE(r.evtTotalContrib.Id.empty());
    EXPECT_TRUE(std::filesystem::exists(c.pasta / "docs" / (r.evtTotalContrib.Id + "-R5011.xml")));
  }
  reinf.Configuracoes().Geral().VersaoDF = v1_04_00;
  ASSERT_TRUE(reinf.Consultar(protocolo));
  EXPECT_EQ(reinf.WebServices().Consultar().RetConsulta().evtTotalContrib.IdeStatus.cdRetorno, "0")
      << reinf.WebServices().Consultar().RetConsulta().XML;
  reinf.Configuracoes().Geral().VersaoDF = v1_05_01;

  // A periodic event of the closed period is refused; the reopening is accepted.
  reinf.Eventos().Clear();
  Amostra(reinf, "R-2010", "retificacao");
  {
    const TRetEnvioLote& r = AssinarEEnviar(reinf);
    ASSERT_EQ(r.evento.Count(), 1);
    EXPECT_EQ(r.evento[0].evtTotal.IdeStatus.cdRetorno, "1") << Ocorrencias(r.evento[0].evtTotal);
  }
  reinf.Eventos().Clear();
  dynamic_cast<TevtReabreEvPer&>(Amostra(reinf, "R-2098")).ideEvento.perApur = "2021-08";
  {
    const TRetEnvioLote& r = AssinarEEnviar(reinf);
    ASSERT_EQ(r.evento.Count(), 1);
    EXPECT_EQ(r.evento[0].evtTotal.IdeStatus.cdRetorno, "0") << Ocorrencias(r.evento[0].evtTotal);
  }
}

TEST(E2ELote, FaultsGiveTheDocumentedErrorsAndSaveNoAnswer) {
  Simulador sim;
  const std::string prefixo =
      "WebService: http://sped.fazenda.gov.br/RecepcaoLoteReinf/ReceberLoteEventos\r\n"
      "- Inativo ou Inoperante tente novamente.\r\n";
  struct Caso {
    std::string falha;
    std::string trecho;  // part of the error message; empty: not an error
  } casos[] = {
      {"delay:2500*1", "Erro Interno: 12002\r\n"},
      {"reset-middle*1", "Erro Interno: "},
      {"http500*1", "Erro HTTP: 500\r\n"},
      // An answer that is not the service's answer is an error too, never an empty success.
      {"empty*1", "não é uma resposta do serviço EFD-Reinf"},
      {"malformed*1", "não é uma resposta do serviço EFD-Reinf"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.falha);
    Cliente c(sim);
    TZIVuReinf& reinf = *c.reinf;
    // Only the delayed answer meets a short time-out: the others get the harness's long one, so a
    // slow machine cannot turn them into time-outs.
    if (caso.falha.starts_with("delay")) reinf.Configuracoes().WebServices().SetTimeOut(1000);
    reinf.Eventos().Clear();
    Amostra(reinf, "R-1000");
    reinf.AssinarEventos();
    // A request of the case before that never reached the service (a time-out on a busy machine)
    // leaves its fault queued: start clean.
    InjetarFalha(sim, "clear");
    InjetarFalha(sim, caso.falha);
    try {
      reinf.Enviar();
      EXPECT_TRUE(caso.trecho.empty()) << "sem erro";
    } catch (const EZIVuDFeException& e) {
      const std::string m = e.what();
      EXPECT_FALSE(caso.trecho.empty()) << m;
      EXPECT_TRUE(m.starts_with(prefixo)) << m;
      EXPECT_NE(m.find(caso.trecho), std::string::npos) << m;
      if (caso.falha.starts_with("http500")) {
        EXPECT_NE(m.find("Fault"), std::string::npos) << m;
      }
    }
    // No event and no receipt was read, no answer event saved.
    const TRetEnvioLote& r = reinf.WebServices().EnvioLote().RetEnvioLote();
    EXPECT_EQ(r.evento.Count(), 0);
    for (const auto& a : ArquivosAbaixo(c.pasta / "docs")) EXPECT_FALSE(a.ends_with("-R5001.xml")) << a;
  }
}

// Each older layout end to end: the events written in that layout, the batch in its namespace, the
// answer in that layout's shape read back; the closing synchronous before 1.05.00 (its receipt in the
// batch answer) and "em processamento" from 1.05.00, consulted in the form of that version.
TEST(E2ELote, OlderLayoutsSendAndReadTheirAnswers) {
  for (TVersaoReinf v : {v1_02_00, v1_03_00, v1_03_02, v1_04_00, v1_05_00}) {
    SCOPED_TRACE(VersaoReinfToStr(v));
    Simulador sim({"--closing-delay", "0"});
    Cliente c(sim, v);
    TZIVuReinf& reinf = *c.reinf;

    const auto processos = ProcessosDasAmostras(reinf, {"R-2010"});
    Amostra(reinf, "R-1000");
    for (const auto& [tp, nr] : processos)
      dynamic_cast<TevtTabProcesso&>(Amostra(reinf, "R-1070", tp == "2" ? "inclusao" : "administrativo"))
          .infoProcesso.ideProcesso.nrProc = nr;
    {
      const TRetEnvioLote& r = AssinarEEnviar(reinf);
      ASSERT_EQ(r.evento.Count(), static_cast<int>(processos.size()) + 1);
      EXPECT_EQ(Recibos(c, r).size(), 2u);
    }
    reinf.Eventos().Clear();
    Amostra(reinf, "R-2010");
    {
      const TRetEnvioLote& r = AssinarEEnviar(reinf);
      ASSERT_EQ(r.evento.Count(), 1);
      EXPECT_EQ(Recibos(c, r).size(), 1u);  // 1.02.00 answers carry tpEv in three characters
    }

    if (v < v1_04_00) continue;  // these layouts' closing of a period after 2018-10 is not schema-valid
    reinf.Eventos().Clear();
    auto& fech = dynamic_cast<TevtFechaEvPer&>(Amostra(reinf, "R-2099"));
    fech.ideEvento.perApur = "2021-08";
    fech.infoFech.evtServPr = tpNao;
    const TRetEnvioLote& r = AssinarEEnviar(reinf);
    ASSERT_EQ(r.evento.Count(), 1);
    const TEvtTotal& t = r.evento[0].evtTotal;
    if (v == v1_04_00) {
      EXPECT_EQ(t.IdeStatus.cdRetorno, "0") << Ocorrencias(t);
      EXPECT_FALSE(t.InfoTotal.nrRecArqBase.empty());
      continue;
    }
    EXPECT_EQ(t.IdeStatus.cdRetorno, "2") << Ocorrencias(t);
    ASSERT_TRUE(reinf.Consultar(t.InfoRecEv.nrProtEntr));
    const TRetConsulta& rc = reinf.WebServices().Consultar().RetConsulta();
    EXPECT_EQ(rc.evtTotalContrib.IdeStatus.cdRetorno, "0") << rc.XML;
    EXPECT_FALSE(rc.evtTotalContrib.InfoTotalContrib.nrRecArqBase.empty()) << rc.XML;
  }
}
