// The send record: what a send writes before it leaves survives the process, each event's outcome
// moves it towards completion, and the outcome of an answer (1.x) or of the batches (2.x) is read
// into the record's terms: accepted, refused, in processing under a protocol, unknown, never sent.
#include <gtest/gtest.h>

#include "PastaTemporaria.h"
#include "ZIVuErroHTTP.h"
#include "envio/DesfechoEnvio.h"
#include "envio/RegistroEnvios.h"

using namespace app;

namespace {

// EnvioDeDois builds a send that is still waiting on two events. The first Id carries the "ID"
// prefix and the second does not, so the tests can check how Ids are stored. The second XML is
// built with an explicit length, so the std::string keeps the embedded NUL and the bytes after it;
// a plain C-string constructor would stop at the NUL.
TEnvioRegistrado EnvioDeDois() {
  TEnvioRegistrado e;
  e.Criado = "2026-12-14 10:00:00";
  e.Modo = "14";
  e.Chave5 = "08/2021";
  e.Chave6 = "33700123000194";
  e.Versao = "v1_05_01";
  e.Contribuinte = "12345678000195";
  e.Historico = {152, 0, "1", "2021-08", teR2010};
  e.Eventos = {{"ID1123456780000002021121410000000001", teR2010, "<Reinf>a</Reinf>", "",
                TEstadoEvento::Aguardando, "", "", "", ""},
               {"1123456780000002021121410000000002", teR2099, std::string("<Reinf>\0b</Reinf>", 16), "",
                TEstadoEvento::Aguardando, "", "", "", ""}};
  // The single pending write belongs to the R-2010 and starts with its last flag false. Completo
  // stays false in the first test until MarcarEscritaFeita(n, 0) is called for this entry.
  e.Escritas = {{teR2010, TAcaoEscrita::ReciboPeriodo, "RF_2010N", "08/2021", "33700123000194", false}};
  return e;
}

// CodRetorno is "0" only for Aceito and "1" for every other state, so a Recusado outcome carries
// "1".
TEventoRegistrado Desfecho(const std::string& id, TEstadoEvento estado, const std::string& recibo = "") {
  TEventoRegistrado d;
  d.Id = id;
  d.Estado = estado;
  d.Recibo = recibo;
  d.CodRetorno = estado == TEstadoEvento::Aceito ? "0" : "1";
  return d;
}

}  // namespace

// The test follows one send through its whole life: it is registered, reopened, moved to a
// protocol, decided, has its write and history marked, and is then concluded.
TEST(RegistroEnvios, ASendIsKeptWholeAcrossProcessesAndClosesOnlyWhenEveryOutcomeIsWritten) {
  teste::PastaTemporaria pasta;
  // Caminho derives the record's file from the folder, and Existe is asked about the same folder.
  // This is how a later run finds an unfinished send.
  const std::string arquivo = TRegistroEnvios::Caminho(pasta.Caminho().string());
  int64_t n = 0;
  {
    // This instance is destroyed at the end of the block, before the second one opens, so
    // everything Ler returns below comes from the file rather than from this object.
    TRegistroEnvios r(arquivo);
    n = r.Registrar(EnvioDeDois());
  }
  EXPECT_TRUE(TRegistroEnvios::Existe(pasta.Caminho().string()));

  TRegistroEnvios r(arquivo);  // a later run
  auto lido = r.Ler(n);
  ASSERT_TRUE(lido);
  ASSERT_EQ(lido->Eventos.size(), 2u);
  EXPECT_EQ(lido->Eventos[0].Id, "1123456780000002021121410000000001");    // kept without "ID"
  EXPECT_EQ(lido->Eventos[1].XML, std::string("<Reinf>\0b</Reinf>", 16));  // the signed bytes, whole
  EXPECT_EQ(lido->Chave5, "08/2021");
  EXPECT_EQ(lido->Historico.TipoModo, teR2010);
  // Decidido is false while any event is still Aguardando.
  EXPECT_FALSE(lido->Decidido());
  // Abertos lists every registered send that has not been concluded; here that is just this one.
  ASSERT_EQ(r.Abertos().size(), 1u);

  // The closing's batch was received (2.x): in processing under its protocol, still open.
  r.RegistrarProtocolo(n, {"ID1123456780000002021121410000000002"}, "2.202612.7");
  // The protocol was registered under "ID…0002", while the stored Id has no prefix. The lookup
  // therefore matches on the digits, and only the second event moves to Processando.
  lido = r.Ler(n);
  EXPECT_EQ(lido->Eventos[1].Estado, TEstadoEvento::Processando);
  EXPECT_EQ(lido->Eventos[1].Protocolo, "2.202612.7");
  EXPECT_EQ(lido->Eventos[0].Estado, TEstadoEvento::Aguardando);

  // Both decided; the accepted R-2010's write is still to be done, so the send is not complete.
  r.RegistrarEvento(n, Desfecho("ID1123456780000002021121410000000001", TEstadoEvento::Aceito, "1-99-2010"));
  // This refused outcome carries no protocol; the check on Eventos[1].Protocolo below shows that
  // the protocol from RegistrarProtocolo survives it.
  r.RegistrarEvento(n, Desfecho("1123456780000002021121410000000002", TEstadoEvento::Recusado));
  lido = r.Ler(n);
  // With one Aceito and one Recusado the send is decided, but it is not complete: the accepted
  // R-2010 still has its write at index 0 undone.
  EXPECT_TRUE(lido->Decidido());
  EXPECT_FALSE(lido->Completo());
  EXPECT_EQ(lido->Eventos[0].Recibo, "1-99-2010");
  EXPECT_EQ(lido->Eventos[1].Protocolo, "2.202612.7");  // an outcome without a protocol keeps the one known

  // Both the write mark and the history string are needed before Completo turns true.
  r.MarcarEscritaFeita(n, 0);
  r.MarcarHistorico(n, "0|1-99-2010");
  lido = r.Ler(n);
  EXPECT_TRUE(lido->Completo());
  EXPECT_EQ(lido->HistoricoGravado, "0|1-99-2010");
  // Concluir is what takes the send out of Abertos; a send that is complete is still listed until
  // it is called.
  r.Concluir(n);
  EXPECT_TRUE(r.Abertos().empty());
}

// A refused R-2010 needs no write, so its pending entry does not block completion. NaoEnviado
// counts as decided just as Recusado does. Once the R-2010 is accepted, the same entry blocks
// Completo again.
TEST(RegistroEnvios, AWriteOfARefusedEventIsNeverAskedFor) {
  TEnvioRegistrado e = EnvioDeDois();
  e.Eventos[0].Estado = TEstadoEvento::Recusado;
  e.Eventos[1].Estado = TEstadoEvento::NaoEnviado;
  EXPECT_TRUE(e.Decidido());
  EXPECT_TRUE(e.Completo());
  e.Eventos[0].Estado = TEstadoEvento::Aceito;
  EXPECT_FALSE(e.Completo());
}

TEST(RegistroEnvios, AnUnreadableRecordIsAnErrorNotAnEmptyList) {
  teste::PastaTemporaria pasta;
  const std::string arquivo = pasta / "lixo.sqlite";
  {
    // Plain text gives the file content that is not a database, so opening it must fail.
    std::FILE* f = std::fopen(arquivo.c_str(), "wb");
    std::fputs("isto não é um banco de dados, é texto comum escrito por engano no arquivo", f);
    std::fclose(f);
  }
  // The constructor throws instead of treating an unreadable file as an empty record, where the
  // open sends would be silently lost.
  EXPECT_THROW(TRegistroEnvios r(arquivo), std::runtime_error);
}

// 1.x: an event's outcome from the answer item of its Id.
TEST(DesfechoEnvio, SynchronousOutcomes) {
  struct Caso {
    const char* nome;
    bool respondido;
    std::string desc;
    bool erroLeitura;
    bool respostaLida;
    TEstadoEvento esperado;
  };
  // Trace of the cases: an answered item gives Aceito or Recusado according to its description. A
  // value that could not be read holds even a "SUCESSO" at Aguardando. An item missing from an
  // answer read whole counts as refused with its batch. An item missing from an answer that was
  // not read whole stays Aguardando.
  for (const auto& c : std::vector<Caso>{
           {"accepted", true, "SUCESSO", false, true, TEstadoEvento::Aceito},
           {"refused", true, "ERRO", false, true, TEstadoEvento::Recusado},
           {"a value not read", true, "SUCESSO", true, false, TEstadoEvento::Aguardando},
           {"not in an answer read whole (batch refused)", false, "", false, true, TEstadoEvento::Recusado},
           {"not in an answer not read whole", false, "", false, false, TEstadoEvento::Aguardando},
       }) {
    SCOPED_TRACE(c.nome);
    // The Id "ID1" comes back as "1": the outcome keeps the digits only.
    TEventoEnviado e{teR2010, "ID1", {}};
    e.Resultado.Respondido = c.respondido;
    e.Resultado.DescRetorno = c.desc;
    e.Resultado.Recibo = "1-2-3";
    if (c.erroLeitura) e.Resultado.ErrosLeitura.push_back("dhProcess");
    const TEventoRegistrado d = DesfechoSincrono(e, c.respostaLida);
    EXPECT_EQ(d.Estado, c.esperado);
    EXPECT_EQ(d.Id, "1");
  }
}

// 2.x: an event's outcome from its batch when no answer document names it.
TEST(DesfechoEnvio, AsynchronousOutcomesOfEventsWithoutAnAnswer) {
  struct Caso {
    const char* nome;
    bool postado;
    std::string protocolo;
    int status;
    bool naoChegou;
    TEstadoEvento esperado;
  };
  // Trace of the cases: a batch with no Retorno gives NaoEnviado. A protocol with HTTP 201 gives
  // Processando. A 422 gives Recusado. Status 0 with no connection failure, and a 500, both leave
  // the event Aguardando. The true second argument makes it NaoEnviado.
  for (const auto& c : std::vector<Caso>{
           {"never posted (an earlier batch stopped the send)", false, "", 0, false,
            TEstadoEvento::NaoEnviado},
           {"received, not processed", true, "2.202612.1", 201, false, TEstadoEvento::Processando},
           {"refused on reception", true, "", 422, false, TEstadoEvento::Recusado},
           {"the post's answer lost", true, "", 0, false, TEstadoEvento::Aguardando},
           {"internal error of the service", true, "", 500, false, TEstadoEvento::Aguardando},
           {"the connection never opened", true, "", 0, true, TEstadoEvento::NaoEnviado},
       }) {
    SCOPED_TRACE(c.nome);
    std::vector<TResultadoLoteAssincrono> lotes(1);
    lotes[0].Eventos.push_back({teR2010, "ID7", "<Reinf/>"});
    lotes[0].Protocolo = c.protocolo;
    lotes[0].StatusHTTP = c.status;
    // A null Retorno is how a batch that was never posted is represented.
    if (c.postado) lotes[0].Retorno = std::make_unique<TRetLoteAssincrono>();
    const auto d = DesfechosAssincronos(lotes, c.naoChegou);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].Estado, c.esperado);
    EXPECT_EQ(d[0].Id, "7");
  }
}

// Connection, name-resolution and server-certificate failures happen before the request leaves.
// Timeout, reset, closed and 0 may come after the service received it, so those never count as not
// sent.
TEST(DesfechoEnvio, OnlyAFailureBeforeTheRequestLeftMeansNotSent) {
  EXPECT_TRUE(FalhaAntesDoEnvio(ZIVuErroHTTP::ConexaoFalhou));
  EXPECT_TRUE(FalhaAntesDoEnvio(ZIVuErroHTTP::NomeNaoResolvido));
  EXPECT_TRUE(FalhaAntesDoEnvio(ZIVuErroHTTP::CertificadoServidor));
  EXPECT_FALSE(FalhaAntesDoEnvio(ZIVuErroHTTP::TimeOut));
  EXPECT_FALSE(FalhaAntesDoEnvio(ZIVuErroHTTP::ConexaoRedefinida));
  EXPECT_FALSE(FalhaAntesDoEnvio(ZIVuErroHTTP::ConexaoEncerrada));
  EXPECT_FALSE(FalhaAntesDoEnvio(0));  // an answer that could not be read
}

// The service's own wording asks the user to try again; the pending text replaces that with the
// note that the send was registered and will be confirmed on the next run.
TEST(DesfechoEnvio, ThePendingMessageNeverAsksToTryAgain) {
  const std::string t = TextoEnvioPendente("Erro: 12002 - Inativo ou Inoperante tente novamente.");
  EXPECT_EQ(t.find("tente novamente"), std::string::npos) << t;
  EXPECT_NE(t.find("O envio foi registrado e será confirmado na próxima execução"), std::string::npos) << t;
}
