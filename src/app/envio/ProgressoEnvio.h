// The steps of a send and how the wait window names them: the step under way, and in layout 2.x the
// batch and the consultation the send is at.
#pragma once

#include <string>

struct TProgressoEnvioAssincrono;

namespace app {

// The steps of "&Enviar" in the order they run: reading the tables into events, the three steps
// of the events, their files, the send (batch, envelope, HTTPS, the answer read), the report of
// the answer (memo, history row, filed XML) and the writes into the event tables.
enum class TEtapaEnvio {
  Tabelas,
  Geracao,
  Assinatura,
  Validacao,
  Arquivos,
  Transmissao,
  Retorno,
  GravacaoTabelas
};

// "Assinando os eventos", ...
std::string TextoEtapa(TEtapaEnvio e);
// "Lote 1 de 3: enviando", "Lote 1 de 3: consulta 2"; outside a send "Consultando o lote (consulta 2)".
std::string TextoProgressoLote(const TProgressoEnvioAssincrono& p);

}  // namespace app
