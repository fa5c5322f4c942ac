// What a send keeps of an answer that treats its events differently, in both services (SOAP for
// 1.x, REST for 2.x): the service's answer is written by hand around the Ids of the batch the
// window sent (the transport hook answers in place of the network). A mode-2 send carries the R-1070
// (the mode's event: its mark, the history row and the exit code) and a closing R-2099; each case
// answers each of them accepted, refused, with a value that cannot be read, or not at all, and the
// test asserts the mark, the history row, the exit code and the events the send record still owes
// to the next start.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "AppTeste.h"
#include "DbfreadTeste.h"
#include "RespostasTeste.h"
#include "ZIVuReinfLoteAssincrono.h"
#include "envio/RegistroEnvios.h"
#include "sPrincipal.h"

using namespace appteste;
using app::TfrmPrincipal;

namespace {

enum class TResposta { Aceito, Recusado, Ilegivel, Ausente };

const char* Nome(TResposta r) {
  switch (r) {
    case TResposta::Aceito:
      return "aceito";
    case TResposta::Recusado:
      return "recusado";
    case TResposta::Ilegivel:
      return "ilegível";
    case TResposta::Ausente:
      return "sem resposta";
  }
  return "";
}

const std::string kRecibo2099 = "10001-04-2099-2612-10001";
const std::string kRecibo1070 = "10002-04-1070-2612-10002";

// The R-9001 (2.x) or R-5001 (1.x) of one event; nothing when it goes unanswered.
std::string RespostaEvento(bool assincrono, const std::string& id, const std::string& tpEv, TResposta r,
                           const std::string& recibo) {
  if (r == TResposta::Ausente) return "";
  const bool aceito = r != TResposta::Recusado;
  const std::string status =
      aceito ? "<ideStatus><cdRetorno>0</cdRetorno><descRetorno>SUCESSO</descRetorno></ideStatus>"
             : "<ideStatus><cdRetorno>1</cdRetorno><descRetorno>ERRO</descRetorno><regOcorrs><tpOcorr>1</"
               "tpOcorr>"
               "<localErroAviso>evento</localErroAviso><codResp>MS0015</codResp><dscResp>Evento recusado no "
               "teste.</dscResp></regOcorrs></ideStatus>";
  // A processing time with a letter O for a zero: the answer says SUCESSO, but cannot be read whole.
  const std::string dh = r == TResposta::Ilegivel ? "2026-12-1OT20:44:50" : "2026-12-13T20:44:50";
  const std::string recibos = aceito ? "<nrRecArqBase>" + recibo + "</nrRecArqBase>" : "";
  if (assincrono)
    return "<evento Id=\"" + id +
           "\"><retornoEvento><Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtTotal/v2_01_02\">"
           "<evtTotal id=\"T" +
           id + "\"><ideContri><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideContri><ideRecRetorno>" +
           status + "</ideRecRetorno><infoRecEv>" + recibos +
           "<nrProtEntr>2.202612.1</nrProtEntr><dhProcess>" + dh + "</dhProcess><tpEv>" + tpEv +
           "</tpEv><idEv>" + id + "</idEv></infoRecEv></evtTotal></Reinf></retornoEvento></evento>";
  return "<evento id=\"" + id + "\"><Reinf><evtTotal id=\"T" + id + "\"><ideRecRetorno>" + status +
         "</ideRecRetorno><infoRecEv><nrProtEntr>1.2.202612.1</nrProtEntr><dhProcess>" + dh +
         "</dhProcess><tpEv>" + tpEv.substr(2) + "</tpEv><idEv>" + id + "</idEv></infoRecEv><infoTotal>" +
         recibos + "</infoTotal></evtTotal></Reinf></evento>";
}

// The Id of the batch's event of this kind ("evtInfoContri", "evtTabProcesso").
std::string IdDoEvento(const std::string& lote, const std::string& elemento) {
  std::smatch m;
  if (!std::regex_search(lote, m, std::regex("<" + elemento + " id=\"(ID[0-9]+)\""))) return "";
  return m[1];
}

// What one layout makes of a case.
struct TEsperado {
  int codigoSaida;
  std::string descricaoHistorico;  // of the one RF_HIST row
  std::size_t pendentes;           // events the record leaves to the next start (unknown or processing)
};

struct TCaso {
  TResposta r1070, r2099;
  bool marca1070;    // the sent mark written
  TEsperado x1, x2;  // layout 1.05.01, layout 2.1.2
};

// Answers each batch (and, in 2.x, its consultation by protocol) in place of the service, for the
// events the batch carries.
struct TServicoEscrito {
  bool assincrono;
  TResposta r1070, r2099;
  std::vector<std::string> lotes;  // as sent; the protocol of lote i is 2.202612.<i+1>

  std::string Eventos(const std::string& lote) const {
    std::string r;
    if (auto id = IdDoEvento(lote, "evtTabProcesso"); !id.empty())
      r += RespostaEvento(assincrono, id, "R-1070", r1070, kRecibo1070);
    if (auto id = IdDoEvento(lote, "evtFechaEvPer"); !id.empty())
      r += RespostaEvento(assincrono, id, "R-2099", r2099, kRecibo2099);
    return r;
  }

  void Responder(const std::string& dados, const std::string& url, std::string& resposta, int& http) {
    if (!dados.empty()) lotes.push_back(dados);
    if (!assincrono) {
      http = 200;
      resposta =
          "<s:Envelope "
          "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><ReceberLoteEventosResponse "
          "xmlns=\"http://sped.fazenda.gov.br/\"><ReceberLoteEventosResult>" +
          teste::LoteRespondido(Eventos(dados)) +
          "</ReceberLoteEventosResult></ReceberLoteEventosResponse></s:Body></s:Envelope>";
      return;
    }
    const bool recepcao = !dados.empty();
    std::size_t lote = lotes.size() - 1;
    if (!recepcao) lote = std::stoul(url.substr(url.rfind('.') + 1)) - 1;
    const std::string protocolo = "2.202612." + std::to_string(lote + 1);
    http = recepcao ? 201 : 200;
    resposta = std::string("<Reinf xmlns=\"") + kNameSpaceRetornoLoteAssincrono +
               "\"><retornoLoteEventosAssincrono><ideContribuinte><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc>"
               "</ideContribuinte><status><cdResposta>" +
               (recepcao ? "1" : "3") + "</cdResposta><descResposta>" +
               (recepcao ? "Lote em processamento." : "Lote processado.") +
               "</descResposta></status><dadosRecepcaoLote><dhRecepcao>2026-12-13T20:44:49</dhRecepcao>"
               "<versaoAplicativoRecepcao>teste</versaoAplicativoRecepcao><protocoloEnvio>" +
               protocolo + "</protocoloEnvio></dadosRecepcaoLote>" +
               (recepcao ? "" : "<retornoEventos>" + Eventos(lotes.at(lote)) + "</retornoEventos>") +
               "</retornoLoteEventosAssincrono></Reinf>";
  }
};

TEST(RespostasEnvio, EachEventKeepsItsOwnOutcomeInTheTablesTheHistoryAndTheRecord) {
  using R = TResposta;
  const std::string sucesso = "Enviado com sucesso", processando = "Lote em processamento.";
  const std::vector<TCaso> casos = {
      {R::Aceito, R::Aceito, true, {app::csSucesso, sucesso, 0}, {app::csSucesso, sucesso, 0}},
      // The mode's event decides the outcome of the send; the refused closing leaves nothing to do.
      {R::Aceito, R::Recusado, true, {app::csSucesso, sucesso, 0}, {app::csSucesso, sucesso, 0}},
      {R::Recusado, R::Aceito, false, {app::csServico, "ERRO", 0}, {app::csServico, "ERRO", 0}},
      // 1.x: the answer says SUCESSO but is not read whole: the history keeps what was read, the
      // mark waits for the resend at the next start. 2.x: the consultation's answer is not read, the
      // batch stays in processing (its closing batch never posted).
      {R::Ilegivel, R::Aceito, false, {app::csServico, sucesso, 1}, {app::csServico, processando, 1}},
      {R::Aceito, R::Ilegivel, true, {app::csServico, sucesso, 1}, {app::csTransmissao, sucesso, 1}},
      // The mode's event unanswered: never another event's acceptance. 1.x: an answer read whole
      // that leaves it out refused it with the batch; 2.x: a processed batch without its answer
      // leaves it unknown, resent at the next start.
      {R::Ausente, R::Aceito, false, {app::csServico, "", 0}, {app::csServico, "Lote processado.", 1}},
      {R::Aceito, R::Ausente, true, {app::csSucesso, sucesso, 0}, {app::csSucesso, sucesso, 1}},
  };
  for (const std::string versao : {"v1_05_01", "v2_01_02"}) {
    for (const auto& c : casos) {
      SCOPED_TRACE(versao + ": R-1070 " + Nome(c.r1070) + ", R-2099 " + Nome(c.r2099));
      const TEsperado& x = versao == "v2_01_02" ? c.x2 : c.x1;
      auto o = ComPfx();
      o.Versao = versao;
      TEmpresaTeste e(o);
      TInterfaceTeste ui;
      app::TOpcoesLaboratorio lab;
      lab.PastaSchemas = TAVO_SCHEMAS_DIR;
      TfrmPrincipal f(app::TParametros::DeArgumentos({"2", e.pasta, "usuario", "2", "1", ""}), ui, lab);
      f.FormCreate();
      f.FormShow();
      f.FormActivate();
      TServicoEscrito servico{versao == "v2_01_02", c.r1070, c.r2099, {}};
      f.ZIVuReinf1.OnTransmit = [&](const std::string& dados, const std::string& url, const std::string&,
                                    const std::string&, std::string& resposta, int& http,
                                    int&) { servico.Responder(dados, url, resposta, http); };
      f.ZIVuReinf1.WebServicesAssincronos().OnAguardar = [](int) {};
      f.chk2099.SetChecked(true);
      f.edtCompFechamento.Text = "2021-08";
      ASSERT_TRUE(f.edtCompFechamentoExit());
      f.btnEnviarClick();
      ASSERT_FALSE(servico.lotes.empty()) << f.mmoDados.Text();

      EXPECT_EQ(f.CodigoSaida, x.codigoSaida) << f.mmoDados.Text();
      EXPECT_EQ(teste::ColunaDbfread(e.pasta + "/RF_PROCJ.DBF", "CDRF_REG").at(0), c.marca1070 ? "1" : "");
      EXPECT_EQ(teste::ColunaDbfread(e.pasta + "/RF_HIST.DBF", "TIPO_REG"), std::vector<std::string>{"151"});
      EXPECT_EQ(teste::ColunaDbfread(e.pasta + "/RF_HIST.DBF", "DESCRICAO"),
                std::vector<std::string>{x.descricaoHistorico});
      // The receipt of the accepted event; the batch's protocol in its place for a refused one.
      const auto recibos = teste::ColunaDbfread(e.pasta + "/RF_HIST.DBF", "NR_RECIBO");
      if (c.marca1070) {
        EXPECT_EQ(recibos, std::vector<std::string>{kRecibo1070});
      }
      if (c.r1070 == R::Recusado) {
        EXPECT_EQ(recibos, std::vector<std::string>{servico.assincrono ? "2.202612.1" : "1.2.202612.1"});
      }
      std::size_t pendentes = 0;
      app::TRegistroEnvios registro(app::TRegistroEnvios::Caminho(e.pasta));
      for (const auto& envio : registro.Abertos())
        for (const auto& ev : envio.Eventos)
          pendentes +=
              ev.Estado == app::TEstadoEvento::Aguardando || ev.Estado == app::TEstadoEvento::Processando;
      EXPECT_EQ(pendentes, x.pendentes);
    }
  }
}

}  // namespace
