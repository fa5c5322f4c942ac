/*
 * Fills the header parts every sourced event shares and turns argument 5 into a table key.
 * PreencherCabecalhoPeriodico chains the rectification, period, issuer and contributor fillers
 * over one window. AbrirRegistroArgumento5 parses the key through ChaveArgumento5, opens the
 * auxiliary query and, when no row matches, stops through NadaEncontrado. Each stop is an
 * EParadaDados naming the event and the table.
 */
#include "CabecalhoEvento.h"

#include "RegistroTabela.h"
#include "Utilitarios.h"
#include "sPrincipal.h"

namespace app {

void PreencherIdeEvento(TIdeEvento& ide) {
  ide.ProcEmi = peAplicEmpregador;
  ide.VerProc = "1.0";
}

void PreencherIdeContri(TInscricao& ide, const TfrmPrincipal& f) {
  // Only the exact text "1" gives tiCNPJ; any other value, including an empty one, gives tiCPF.
  ide.TpInsc = f.tipoInsc == "1" ? tiCNPJ : tiCPF;
  ide.NrInsc = f.nroInsc;
}

void PreencherRetificacao(TIdeEvento2& ide, const TfrmPrincipal& f) {
  if (f.ckRetificadora.Checked()) {
    ide.indRetif = trRetificacao;
    ide.NrRecibo = f.edtRecibo.Text;
  } else {
    ide.indRetif = trOriginal;
    ide.NrRecibo.clear();
  }
}

void PreencherCabecalhoPeriodico(TfrmPrincipal& f, TReinf& evento, TIdeEvento2& ide, TInscricao& contri,
                                 const std::string& periodo) {
  evento.Sequencial = 0;
  PreencherRetificacao(ide, f);
  ide.perApur = periodo;
  f.mesR2010 = periodo;
  PreencherIdeEvento(ide);
  PreencherIdeContri(contri, f);
}

int64_t ChaveArgumento5(const TfrmPrincipal& f, const char* evento, const char* tabela, const char* campo) {
  const std::string chave = Aparar(f.Parametros().Chave5);
  // The key is trimmed before the check, so " 7 " passes as 7, but the message quotes the argument
  // untrimmed.
  if (!TextoInteiro(chave))
    throw EParadaDados(std::string(evento) + ": o " + campo + " do registro da tabela " + tabela +
                       " (argumento 5) deve ser um número inteiro; recebido: \"" + f.Parametros().Chave5 +
                       "\".");
  return std::stoll(chave);
}

int64_t AbrirRegistroArgumento5(TfrmPrincipal& f, const char* evento, const char* tabela, const char* sql) {
  const int64_t chave = ChaveArgumento5(f, evento, tabela, "NO_REG");
  auto& q = f.DM.ibqAuxiliar;
  AbrirConsulta(q, sql, ParametroChave(f.DM, tabela, "NO_REG", chave));
  // The query is closed before NadaEncontrado throws; on success it stays open on the found row
  // for the caller to read.
  if (q.Eof()) {
    q.Close();
    NadaEncontrado(evento, tabela, "NO_REG = " + std::to_string(chave));
  }
  return chave;
}

void NadaEncontrado(const char* evento, const std::string& tabela, const std::string& condicao) {
  throw EParadaDados(std::string(evento) + ": nenhum registro encontrado na tabela " + tabela + " com " +
                     condicao + ". Nada a enviar.");
}

}  // namespace app
