// The event steps spread over threads: every item runs once, the error reported is the first in
// list order, and a batch signed and validated on several threads comes out as the same documents,
// in the same order, with signatures that verify, as one signed event after the other.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ReinfTesteDono.h"
#include "ZIVuDFeException.h"
#include "ZIVuReinf.h"
#include "pcnEventosReinf.h"
#include "pcnParalelo.h"
#include "pcnReinfAmostras.h"
#include "pcnReinfR1070.h"

namespace {

TEST(ParaCadaEmParalelo, EveryItemOnceAndTheLowestFailingItemsError) {
  struct Caso {
    std::size_t quantidade;
    int tarefas;
    std::set<std::size_t> falham;
  };
  for (const Caso& c : std::vector<Caso>{
           {150, 4, {}}, {150, 4, {7}}, {150, 4, {149, 3, 90}}, {150, 1, {20, 10}}, {1, 0, {}}, {0, 4, {}}}) {
    SCOPED_TRACE(std::to_string(c.quantidade) + " itens, " + std::to_string(c.tarefas) + " tarefas");
    std::vector<std::atomic<int>> vezes(c.quantidade);
    std::mutex trava;
    std::set<std::thread::id> threads;
    std::string erro;
    try {
      ParaCadaEmParalelo(c.quantidade, c.tarefas, [&](std::size_t i) {
        ++vezes[i];
        {
          std::lock_guard<std::mutex> lock(trava);
          threads.insert(std::this_thread::get_id());
        }
        if (c.falham.count(i)) throw std::runtime_error("item " + std::to_string(i));
      });
    } catch (const std::runtime_error& e) {
      erro = e.what();
    }
    EXPECT_EQ(erro, c.falham.empty() ? "" : "item " + std::to_string(*c.falham.begin()));
    // Every item up to the first failing one ran exactly once; none ran twice.
    const std::size_t ate = c.falham.empty() ? c.quantidade : *c.falham.begin() + 1;
    for (std::size_t i = 0; i < c.quantidade; ++i) {
      if (i < ate) {
        EXPECT_EQ(vezes[i], 1) << i;
      }
      EXPECT_LE(vezes[i], 1) << i;
    }
    if (c.tarefas == 1) {
      EXPECT_LE(threads.size(), 1u);
    }
  }
}

// 150 R-1070 of the sample with fixed, distinct Ids, so that two sets generate the same documents.
void Preencher150(TReinfEventos& eventos) {
  for (int i = 0; i < 150; ++i) {
    auto& e = AmostraReinf("R-1070")->Preencher(eventos, "inclusao");
    char id[40];
    std::snprintf(id, sizeof id, "ID11234567800000020210809143005%05d", i + 1);
    e.Id = id;
  }
}

std::vector<std::string> Documentos(const TReinfEventos& eventos) {
  std::vector<std::string> r;
  eventos.ParaCada([&](TTipoEvento, TReinfEvento& e, int) { r.push_back(e.XML()); });
  return r;
}

// The Reinf component as the owner, as in the program: its settings and its one facade are what
// the threads share.
struct TComponente {
  TZIVuReinf reinf;
  TComponente() {
    TConfiguracoesReinf& c = reinf.Configuracoes();
    c.Geral().SetSSLLib(libOpenSSL);
    c.Certificados().SetArquivoPFX(teste::Cert("empresa.pfx"));
    c.Certificados().SetSenha(teste::SenhaPFX());
    c.Geral().VersaoDF = v1_04_00;
    c.Arquivos().SetPathSchemas(reinf_teste::PastaSchemas());
  }
};

TEST(EventosEmParalelo, SignedOnSeveralThreadsTheSameDocumentsInOrderAndEachVerifies) {
  TComponente dono;
  ASSERT_TRUE(dono.reinf.SSL().AssinaturaConcorrente());
  TReinfEventos serial(&dono.reinf), paralelo(&dono.reinf);
  Preencher150(serial);
  Preencher150(paralelo);
  serial.Paralelismo = 1;
  paralelo.Paralelismo = 4;  // several threads whatever the machine's cores
  for (TReinfEventos* ev : {&serial, &paralelo}) {
    dono.reinf.SSL().NameSpaceURI.clear();
    ev->Gerar();
    // The facade's namespace as the last event written sets it.
    EXPECT_EQ(dono.reinf.SSL().NameSpaceURI,
              "http://www.reinf.esocial.gov.br/schemas/evtTabProcesso/v1_04_00");
    ev->Assinar();
    ev->Validar();
  }
  const auto a = Documentos(serial), b = Documentos(paralelo);
  ASSERT_EQ(a.size(), 150u);
  ASSERT_EQ(b.size(), 150u);
  // RSA PKCS#1 v1.5 signatures are deterministic: the same document signed twice is the same text.
  TDFeSSL verificador;
  verificador.SetSSLCryptLib(cryOpenSSL);
  verificador.SetSSLXmlSignLib(xsLibXml2);
  for (std::size_t i = 0; i < b.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b[i], a[i]);
    char id[64];
    std::snprintf(id, sizeof id, "id=\"ID11234567800000020210809143005%05zu\"", i + 1);
    EXPECT_NE(b[i].find(id), std::string::npos);
    std::string msg;
    EXPECT_TRUE(verificador.VerificarAssinatura(b[i], msg, "evtTabProcesso", "", "", "", "id")) << msg;
  }
}

TEST(EventosEmParalelo, AValidationErrorIsTheFirstInListOrderAsOneAfterTheOther) {
  TComponente dono;
  std::string mensagens[2];
  for (int paralelismo : {1, 4}) {
    TReinfEventos ev(&dono.reinf);
    ev.Paralelismo = paralelismo;
    Preencher150(ev);
    ev.Gerar();
    ev.Assinar();
    // Two signed documents spoiled, the later one in the list first.
    auto estragar = [&](int i, const std::string& tipo) {
      std::string& xml = ev.R1070()[i].evtTabProcesso.XMLAssinado;
      const auto p = xml.find("<tpProc>");
      ASSERT_NE(p, std::string::npos);
      xml.replace(p + 8, 1, tipo);
    };
    estragar(120, "9");
    estragar(40, "8");
    try {
      ev.Validar();
      ADD_FAILURE() << "validou";
    } catch (const EZIVuDFeException& e) {
      mensagens[paralelismo == 1 ? 0 : 1] = e.what();
    }
  }
  EXPECT_NE(mensagens[0].find("'8'"), std::string::npos) << mensagens[0];
  EXPECT_EQ(mensagens[1], mensagens[0]);
}

}  // namespace
