// R-2010 (services taken, RF_2010N / RF_2010P) and R-2020 (services provided, RF_2020N /
// RF_2020P): one invoice named by argument 5, or every invoice of the period (argument 5) and
// counterpart (argument 6). Both events carry the invoices in the same shape.
#include "CabecalhoEvento.h"
#include "RegistroTabela.h"
#include "Utilitarios.h"
#include "pcnReinfR2010.h"
#include "pcnReinfR2020.h"
#include "sPrincipal.h"

namespace app {

namespace {

struct TFonteServicos {
  const char* evento;
  const char* notas;         // invoice table
  const char* tipos;         // service-type table
  const char* modoRegistro;  // the launch mode of the single-record way
  const char* sqlRegistro;
  const char* sqlPeriodo;
  const char* sqlTipos;
};
const TFonteServicos k2010{"R-2010",
                           "RF_2010N",
                           "RF_2010P",
                           "3",
                           " select * from RF_2010N n    where no_reg = ? ",
                           " select * from RF_2010N n    where per_apur = ? and cnpj_pre = ? ",
                           " select * from RF_2010P P    where no_reg = ? "};
const TFonteServicos k2020{"R-2020",
                           "RF_2020N",
                           "RF_2020P",
                           "4",
                           " select * from RF_2020N n    where no_reg = ? ",
                           " select * from RF_2020N n    where per_apur = ? and cnpj_pre = ? ",
                           " select * from RF_2020P P    where no_reg = ? "};

// The invoices read: the period and counterpart of the first, the exact totals, the nfs items.
struct TNotasLidas {
  bool PorRegistro = false;
  std::string perApur;  // "YYYY-MM"
  std::string cnpj;
  TValor bruto, baseRet, retPrinc;
  pcnReinfServicos::TnfsCollection nfs;
};

// Opens the invoices on the auxiliary query: the record of argument 5, or those of the period and
// counterpart.
void AbrirNotas(TfrmPrincipal& f, const TFonteServicos& fonte, bool porRegistro) {
  auto& q = f.DM.ibqAuxiliar;
  const TParametros& p = f.Parametros();
  if (porRegistro) {
    const int64_t chave = ChaveArgumento5(f, fonte.evento, fonte.notas, "NO_REG");
    AbrirConsulta(q, fonte.sqlRegistro, ParametroChave(f.DM, fonte.notas, "NO_REG", chave));
    if (q.Eof()) {
      q.Close();
      NadaEncontrado(fonte.evento, fonte.notas, "NO_REG = " + std::to_string(chave));
    }
    return;
  }
  const std::string periodo = Aparar(p.Chave5), cnpj = Aparar(p.Chave6);
  AbrirConsulta(q, fonte.sqlPeriodo, periodo, cnpj);
  // A period given in the other form ("YYYY-MM" for "MM/YYYY") finds the same rows.
  std::string anoMes, mesAno;
  if (q.Eof() && PeriodoAnoMes(periodo, anoMes) && PeriodoMesAno(periodo, mesAno))
    for (const std::string& forma : {mesAno, anoMes})
      if (q.Eof() && forma != periodo) AbrirConsulta(q, fonte.sqlPeriodo, forma, cnpj);
  if (q.Eof()) {
    q.Close();
    NadaEncontrado(fonte.evento, fonte.notas, "PER_APUR = \"" + periodo + "\" e CNPJ_PRE = \"" + cnpj + "\"");
  }
}

// The invoice on the auxiliary query becomes one nfs item, with one infoTpServ per service-type row
// (read on the second query while the first stays on the invoice).
void AcrescentarNota(TfrmPrincipal& f, const TFonteServicos& fonte, TNotasLidas& lidas) {
  auto& q = f.DM.ibqAuxiliar;
  auto& filhos = f.DM.ibqFilhos;
  const TRegistroTabela r(q, fonte.notas, "NO_REG " + Aparar(q.FieldByName("NO_REG").AsString()));
  if (lidas.nfs.Count() == 0) {
    lidas.perApur = r.Periodo("PER_APUR");
    lidas.cnpj = r.Codigo("CNPJ_PRE");
  }
  auto& nf = lidas.nfs.New();
  nf.serie = r.Codigo("SERIE_NFS");
  nf.numDocto = r.Codigo("NUM_NFS");
  nf.dtEmissaoNF = r.Data("DATA_NFS");
  const TValor bruto = r.Valor("VR_BRUTO");
  nf.vlrBruto = bruto.ComoDouble();
  lidas.bruto += bruto;
  lidas.baseRet += r.Valor("VR_B_RET");
  lidas.retPrinc += r.Valor("VR_R_PRI");

  const int64_t noReg = r.Inteiro("NO_REG");
  AbrirConsulta(filhos, fonte.sqlTipos, ParametroChave(f.DM, fonte.tipos, "NO_REG", noReg));
  for (filhos.First(); !filhos.Eof(); filhos.Next()) {
    const TRegistroTabela t(filhos, fonte.tipos, "NO_REG " + std::to_string(noReg));
    auto& tp = nf.infoTpServ.New();
    tp.tpServico = t.Codigo("TP_SERV");
    tp.vlrBaseRet = t.Valor("VR_B_RET").ComoDouble();
    tp.vlrRetencao = t.Valor("VR_RET").ComoDouble();
  }
  filhos.Close();
}

// A rectifying event replaces the whole event it rectifies: the other invoices of the same period and
// counterpart that hold the receipt being rectified go in beside the record of argument 5.
void AcrescentarNotasRetificadas(TfrmPrincipal& f, const TFonteServicos& fonte, TNotasLidas& lidas,
                                 const std::string& noRegLido) {
  const std::string recibo = Aparar(f.edtRecibo.Text);
  if (!f.ckRetificadora.Checked() || recibo.empty()) return;
  auto& q = f.DM.ibqAuxiliar;
  AbrirConsulta(q, std::string(" select * from ") + fonte.notas + " n    where nr_recibo = ? ", recibo);
  for (q.First(); !q.Eof(); q.Next()) {
    const TRegistroTabela r(q, fonte.notas, "NO_REG " + Aparar(q.FieldByName("NO_REG").AsString()));
    if (Aparar(q.FieldByName("NO_REG").AsString()) == noRegLido || r.Periodo("PER_APUR") != lidas.perApur ||
        r.Codigo("CNPJ_PRE") != lidas.cnpj)
      continue;
    AcrescentarNota(f, fonte, lidas);
  }
  q.Close();
}

// Every invoice read, in table order.
TNotasLidas LerNotas(TfrmPrincipal& f, const TFonteServicos& fonte) {
  TNotasLidas lidas;
  lidas.PorRegistro = f.Parametros().Modo == fonte.modoRegistro;
  AbrirNotas(f, fonte, lidas.PorRegistro);
  auto& q = f.DM.ibqAuxiliar;
  std::string noRegLido;
  for (q.First(); !q.Eof(); q.Next()) {
    noRegLido = Aparar(q.FieldByName("NO_REG").AsString());
    AcrescentarNota(f, fonte, lidas);
  }
  q.Close();
  if (lidas.PorRegistro) AcrescentarNotasRetificadas(f, fonte, lidas, noRegLido);
  return lidas;
}

// The header; the period way never rectifies.
void PreencherCabecalho(TfrmPrincipal& f, const TNotasLidas& n, TReinf& ev, TIdeEvento2& ide,
                        TInscricao& contri) {
  PreencherCabecalhoPeriodico(f, ev, ide, contri, n.perApur);
  if (!n.PorRegistro) {
    ide.indRetif = trOriginal;
    ide.NrRecibo.clear();
  }
}

}  // namespace

void TfrmPrincipal::GerarReinf2010() {
  TNotasLidas n = LerNotas(*this, k2010);
  auto& lista = ZIVuReinf1.Eventos().ReinfEventos.R2010();
  lista.Clear();
  TevtServTom& ev = lista.New().evtServTom;
  PreencherCabecalho(*this, n, ev, ev.ideEvento, ev.ideContri);
  auto& estab = ev.infoServTom.ideEstabObra;
  estab.tpInscEstab = tiCNPJ;
  estab.nrInscEstab = nroInsc;
  estab.indObra = IndObraConst == "1" ? ioObradeConstrucaoCivilTotal : ioNaoeObraDeConstrucaoCivil;
  auto& prest = estab.idePrestServ;
  prest.cnpjPrestador = n.cnpj;
  prest.indCPRB = icNaoContribuintePrevidenciariaReceitaBruta;
  prest.vlrTotalBruto = n.bruto.ComoDouble();
  prest.vlrTotalBaseRet = n.baseRet.ComoDouble();
  prest.vlrTotalRetPrinc = n.retPrinc.ComoDouble();
  prest.nfs = std::move(n.nfs);
}

void TfrmPrincipal::GerarReinf2020() {
  TNotasLidas n = LerNotas(*this, k2020);
  auto& lista = ZIVuReinf1.Eventos().ReinfEventos.R2020();
  lista.Clear();
  TevtServPrest& ev = lista.New().evtServPrest;
  PreencherCabecalho(*this, n, ev, ev.ideEvento, ev.ideContri);
  auto& estab = ev.infoServPrest.ideEstabPrest;
  estab.tpInscEstabPrest = tiCNPJ;
  estab.nrInscEstabPrest = nroInsc;
  auto& tomador = estab.ideTomador;
  tomador.tpInscTomador = tiCNPJ;
  tomador.nrInscTomador = n.cnpj;
  tomador.indObra = ioNaoeObraDeConstrucaoCivil;
  tomador.vlrTotalBruto = n.bruto.ComoDouble();
  tomador.vlrTotalBaseRet = n.baseRet.ComoDouble();
  tomador.vlrTotalRetPrinc = n.retPrinc.ComoDouble();
  tomador.nfs = std::move(n.nfs);
}

}  // namespace app
