#include "ImpressaoResposta.h"

#include <charconv>
#include <string>

namespace {

class TImpressor {
 public:
  explicit TImpressor(std::ostream& out) : out_(out) {}

  void Texto(const std::string& caminho, const std::string& valor) { out_ << caminho << " = " << Escapar(valor) << "\n"; }
  void Inteiro(const std::string& caminho, long long valor) { out_ << caminho << " = " << valor << "\n"; }
  void Decimal(const std::string& caminho, double valor) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, valor);
    out_ << caminho << " = " << std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)) << "\n";
  }
  void DataHora(const std::string& caminho, TDateTime valor) {
    out_ << caminho << " = " << (valor == 0 ? std::string() : FormatDateTime("yyyy-mm-dd hh:nn:ss", valor)) << "\n";
  }
  void TpInsc(const std::string& caminho, TtpInsc v) {
    static const char* const nomes[] = {"tiCNPJ", "tiCPF", "tiCNO"};
    Texto(caminho, static_cast<unsigned>(v) < 3 ? nomes[v] : std::to_string(static_cast<int>(v)));
  }
  void IndExistInfo(const std::string& caminho, TindExistInfo v) {
    static const char* const nomes[] = {"eiComMovComInfo", "eiComMovSemInfo", "eiSemMov"};
    Texto(caminho, static_cast<unsigned>(v) < 3 ? nomes[v] : std::to_string(static_cast<int>(v)));
  }

 private:
  static std::string Escapar(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
      switch (c) {
        case '\\': r += "\\\\"; break;
        case '\n': r += "\\n"; break;
        case '\r': r += "\\r"; break;
        case '\t': r += "\\t"; break;
        default: r += c;
      }
    }
    return r;
  }

  std::ostream& out_;
};

std::string Item(const std::string& caminho, int i) { return caminho + "[" + std::to_string(i) + "]"; }

void Imprimir(TImpressor& p, const std::string& c, const TideContrib& v) {
  p.TpInsc(c + ".TpInsc", v.TpInsc);
  p.Texto(c + ".NrInsc", v.NrInsc);
}

void Imprimir(TImpressor& p, const std::string& c, const TideStatus& v) {
  p.Texto(c + ".cdRetorno", v.cdRetorno);
  p.Texto(c + ".descRetorno", v.descRetorno);
  for (int i = 0; i < v.regOcorrs.Count(); ++i) {
    const std::string ci = Item(c + ".regOcorrs", i);
    p.Inteiro(ci + ".tpOcorr", v.regOcorrs[i].tpOcorr);
    p.Texto(ci + ".localErroAviso", v.regOcorrs[i].localErroAviso);
    p.Texto(ci + ".codResp", v.regOcorrs[i].codResp);
    p.Texto(ci + ".dscResp", v.regOcorrs[i].dscResp);
  }
}

void Imprimir(TImpressor& p, const std::string& c, const TInfoRecEv& v) {
  p.Texto(c + ".nrProtEntr", v.nrProtEntr);
  p.DataHora(c + ".dhProcess", v.dhProcess);
  p.Texto(c + ".tpEv", v.tpEv);
  p.Texto(c + ".idEv", v.idEv);
  p.Texto(c + ".hash", v.hash);
}

void Imprimir(TImpressor& p, const std::string& c, const TRTom& v) {
  p.Texto(c + ".cnpjPrestador", v.cnpjPrestador);
  p.Decimal(c + ".vlrTotalBaseRet", v.vlrTotalBaseRet);
  p.Decimal(c + ".vlrTotalRetPrinc", v.vlrTotalRetPrinc);
  p.Decimal(c + ".vlrTotalRetAdic", v.vlrTotalRetAdic);
  p.Decimal(c + ".vlrTotalNRetPrinc", v.vlrTotalNRetPrinc);
  p.Decimal(c + ".vlrTotalNRetAdic", v.vlrTotalNRetAdic);
  for (int i = 0; i < v.infoCRTom.Count(); ++i) {
    const std::string ci = Item(c + ".infoCRTom", i);
    p.Texto(ci + ".CRTom", v.infoCRTom[i].CRTom);
    p.Decimal(ci + ".VlrCRTom", v.infoCRTom[i].VlrCRTom);
    p.Decimal(ci + ".VlrCRTomSusp", v.infoCRTom[i].VlrCRTomSusp);
  }
}

void Imprimir(TImpressor& p, const std::string& c, const TRPrest& v) {
  p.TpInsc(c + ".tpInscTomador", v.tpInscTomador);
  p.Texto(c + ".nrInscTomador", v.nrInscTomador);
  p.Decimal(c + ".vlrTotalBaseRet", v.vlrTotalBaseRet);
  p.Decimal(c + ".vlrTotalRetPrinc", v.vlrTotalRetPrinc);
  p.Decimal(c + ".vlrTotalRetAdic", v.vlrTotalRetAdic);
  p.Decimal(c + ".vlrTotalNRetPrinc", v.vlrTotalNRetPrinc);
  p.Decimal(c + ".vlrTotalNRetAdic", v.vlrTotalNRetAdic);
}

void Imprimir(TImpressor& p, const std::string& c, const TRRecRepADCollectionItem& v) {
  p.Texto(c + ".cnpjAssocDesp", v.cnpjAssocDesp);
  p.Decimal(c + ".vlrTotalRep", v.vlrTotalRep);
  p.Decimal(c + ".vlrTotalRet", v.vlrTotalRet);
  p.Decimal(c + ".vlrTotalNRet", v.vlrTotalNRet);
  p.Texto(c + ".CRRecRepAD", v.CRRecRepAD);
  p.Decimal(c + ".vlrCRRecRepAD", v.vlrCRRecRepAD);
  p.Decimal(c + ".vlrCRRecRepADSusp", v.vlrCRRecRepADSusp);
}

void Imprimir(TImpressor& p, const std::string& c, const TRComlCollectionItem& v) {
  p.Decimal(c + ".vlrCPApur", v.vlrCPApur);
  p.Decimal(c + ".vlrRatApur", v.vlrRatApur);
  p.Decimal(c + ".vlrSenarApur", v.vlrSenarApur);
  p.Decimal(c + ".vlrCPSusp", v.vlrCPSusp);
  p.Decimal(c + ".vlrRatSusp", v.vlrRatSusp);
  p.Decimal(c + ".vlrSenarSusp", v.vlrSenarSusp);
  p.Texto(c + ".CRComl", v.CRComl);
  p.Decimal(c + ".vlrCRComl", v.vlrCRComl);
  p.Decimal(c + ".vlrCRComlSusp", v.vlrCRComlSusp);
}

void Imprimir(TImpressor& p, const std::string& c, const TRAquisCollectionItem& v) {
  p.Texto(c + ".CRAquis", v.CRAquis);
  p.Decimal(c + ".vlrCRAquis", v.vlrCRAquis);
  p.Decimal(c + ".vlrCRAquisSusp", v.vlrCRAquisSusp);
}

void Imprimir(TImpressor& p, const std::string& c, const TRCPRBCollectionItem& v) {
  p.Inteiro(c + ".codRec", v.codRec);
  p.Decimal(c + ".vlrCPApurTotal", v.vlrCPApurTotal);
  p.Decimal(c + ".vlrCPRBSusp", v.vlrCPRBSusp);
  p.Texto(c + ".CRCPRB", v.CRCPRB);
  p.Decimal(c + ".vlrCRCPRB", v.vlrCRCPRB);
  p.Decimal(c + ".vlrCRCPRBSusp", v.vlrCRCPRBSusp);
}

template <class T>
void ImprimirLista(TImpressor& p, const std::string& c, const TZIVuObjectList<T>& lista) {
  for (int i = 0; i < lista.Count(); ++i) Imprimir(p, Item(c, i), lista[i]);
}

void ImprimirLote(TImpressor& p, const TRetEnvioLote& r) {
  p.Texto("Id", r.Id);
  p.Texto("IdeTransmissor.IdTransmissor", r.IdeTransmissor.IdTransmissor);
  p.Inteiro("Status.cdStatus", r.Status.cdStatus);
  p.Texto("Status.descRetorno", r.Status.descRetorno);
  for (int i = 0; i < r.Status.Ocorrencias.Count(); ++i) {
    const std::string c = Item("Status.Ocorrencias", i);
    const TOcorrenciasCollectionItem& o = r.Status.Ocorrencias[i];
    p.Texto(c + ".Codigo", o.Codigo);
    p.Texto(c + ".Descricao", o.Descricao);
    p.Inteiro(c + ".Tipo", o.Tipo);
    p.Texto(c + ".Localizacao", o.Localizacao);
  }
  for (int i = 0; i < r.evento.Count(); ++i) {
    const std::string c = Item("evento", i);
    const TeventoCollectionItem& ev = r.evento[i];
    p.Texto(c + ".Id", ev.Id);
    p.Texto(c + ".ArquivoReinf", ev.ArquivoReinf);
    const std::string t = c + ".evtTotal";
    const TEvtTotal& e = ev.evtTotal;
    p.Texto(t + ".Id", e.Id);
    p.Texto(t + ".IdeEvento.perApur", e.IdeEvento.perApur);
    Imprimir(p, t + ".IdeContrib", e.IdeContrib);
    Imprimir(p, t + ".IdeStatus", e.IdeStatus);
    Imprimir(p, t + ".InfoRecEv", e.InfoRecEv);
    const std::string it = t + ".InfoTotal";
    const TinfoTotal& tot = e.InfoTotal;
    p.Texto(it + ".nrRecArqBase", tot.nrRecArqBase);
    Imprimir(p, it + ".RTom", tot.RTom);
    Imprimir(p, it + ".RPrest", tot.RPrest);
    ImprimirLista(p, it + ".RRecRepAD", tot.RRecRepAD);
    ImprimirLista(p, it + ".RComl", tot.RComl);
    ImprimirLista(p, it + ".RAquis", tot.RAquis);
    ImprimirLista(p, it + ".RCPRB", tot.RCPRB);
    const std::string re = it + ".RRecEspetDesp";
    p.Decimal(re + ".vlrReceitaTotal", tot.RRecEspetDesp.vlrReceitaTotal);
    p.Decimal(re + ".vlrCPApurTotal", tot.RRecEspetDesp.vlrCPApurTotal);
    p.Decimal(re + ".vlrCPSuspTotal", tot.RRecEspetDesp.vlrCPSuspTotal);
    p.Texto(re + ".CRRecEspetDesp", tot.RRecEspetDesp.CRRecEspetDesp);
    p.Decimal(re + ".vlrCRRecEspetDesp", tot.RRecEspetDesp.vlrCRRecEspetDesp);
    p.Decimal(re + ".vlrCRRecEspetDespSusp", tot.RRecEspetDesp.vlrCRRecEspetDespSusp);
    for (std::size_t k = 0; k < ev.ErrosLeitura.size(); ++k)
      p.Texto(Item(c + ".ErrosLeitura", static_cast<int>(k)), ev.ErrosLeitura[k]);
  }
  for (std::size_t k = 0; k < r.Avisos.size(); ++k) p.Texto(Item("Avisos", static_cast<int>(k)), r.Avisos[k]);
}

void ImprimirConsulta(TImpressor& p, const TRetConsulta& r) {
  const std::string c = "evtTotalContrib";
  const TEvtTotalContrib& e = r.evtTotalContrib;
  p.Texto(c + ".Id", e.Id);
  p.Texto(c + ".IdeEvento.perApur", e.IdeEvento.perApur);
  Imprimir(p, c + ".IdeContri", e.IdeContri);
  Imprimir(p, c + ".IdeStatus", e.IdeStatus);
  Imprimir(p, c + ".InfoRecEv", e.InfoRecEv);
  const std::string it = c + ".InfoTotalContrib";
  p.Texto(it + ".nrRecArqBase", e.InfoTotalContrib.nrRecArqBase);
  p.IndExistInfo(it + ".indExistInfo", e.InfoTotalContrib.indExistInfo);
  p.Texto(it + ".identEscritDCTF", e.InfoTotalContrib.identEscritDCTF);
  ImprimirLista(p, it + ".RTom", e.InfoTotalContrib.RTom);
  ImprimirLista(p, it + ".RPrest", e.InfoTotalContrib.RPrest);
  ImprimirLista(p, it + ".RRecRepAD", e.InfoTotalContrib.RRecRepAD);
  ImprimirLista(p, it + ".RComl", e.InfoTotalContrib.RComl);
  ImprimirLista(p, it + ".RAquis", e.InfoTotalContrib.RAquis);
  ImprimirLista(p, it + ".RCPRB", e.InfoTotalContrib.RCPRB);
  for (int i = 0; i < e.RetornoEventos.Count(); ++i) {
    const std::string ci = Item(c + ".RetornoEventos", i);
    const TRetornoEventosCollectionItem& v = e.RetornoEventos[i];
    p.Texto(ci + ".id", v.id);
    p.Texto(ci + ".nrRecibo", v.nrRecibo);
    p.Texto(ci + ".dtHoraRecebimento", v.dtHoraRecebimento);
    p.Texto(ci + ".situacaoEvento", v.situacaoEvento);
    p.Texto(ci + ".aplicacaoRecepcao", v.aplicacaoRecepcao);
    p.Texto(ci + ".iniValid", v.iniValid);
  }
  for (std::size_t k = 0; k < r.ErrosLeitura.size(); ++k) p.Texto(Item("ErrosLeitura", static_cast<int>(k)), r.ErrosLeitura[k]);
  for (std::size_t k = 0; k < r.Avisos.size(); ++k) p.Texto(Item("Avisos", static_cast<int>(k)), r.Avisos[k]);
}

// ---- Layout 2.x: the asynchronous batch answer and the per-event documents -------------------------

void Imprimir(TImpressor& p, const std::string& c, const TInscricao& v) {
  p.TpInsc(c + ".TpInsc", v.TpInsc);
  p.Texto(c + ".NrInsc", v.NrInsc);
}

void Imprimir(TImpressor& p, const std::string& c, const TInfoRecEvAssincrono& v) {
  p.Texto(c + ".nrRecArqBase", v.nrRecArqBase);
  p.Texto(c + ".nrProtEntr", v.nrProtEntr);
  p.Texto(c + ".nrProtLote", v.nrProtLote);
  p.DataHora(c + ".dhRecepcao", v.dhRecepcao);
  p.DataHora(c + ".dhProcess", v.dhProcess);
  p.Texto(c + ".tpEv", v.tpEv);
  p.Texto(c + ".idEv", v.idEv);
  p.Texto(c + ".hash", v.hash);
  p.Texto(c + ".fechRet", v.fechRet);
}

void Imprimir(TImpressor& p, const std::string& c, const TRTomAssincrono& v) {
  p.Texto(c + ".cno", v.cno);
  Imprimir(p, c, static_cast<const TRTom&>(v));
}

void Imprimir(TImpressor& p, const std::string& c, const TTotApurCollectionItem& v) {
  p.Texto(c + ".Periodicidade", v.Periodicidade);
  p.Texto(c + ".perApur", v.perApur);
  p.Texto(c + ".CR", v.CR);
  p.Texto(c + ".natRend", v.natRend);
  p.Decimal(c + ".vlrBaseCR", v.vlrBaseCR);
  p.Decimal(c + ".vlrBaseCRSusp", v.vlrBaseCRSusp);
  p.Decimal(c + ".vlrCRInf", v.vlrCRInf);
  p.Decimal(c + ".vlrCRCalc", v.vlrCRCalc);
  p.Decimal(c + ".vlrCRDCTF", v.vlrCRDCTF);
  p.Decimal(c + ".vlrCRSuspInf", v.vlrCRSuspInf);
  p.Decimal(c + ".vlrCRSuspCalc", v.vlrCRSuspCalc);
  p.Decimal(c + ".vlrCRSuspDCTF", v.vlrCRSuspDCTF);
}

void ImprimirRetorno(TImpressor& p, const std::string& c, const TRetornoEvento& e) {
  p.Texto(c + ".Tipo", TipoRetornoEventoToStr(e.Tipo));
  p.Texto(c + ".Id", e.Id);
  p.Texto(c + ".perApur", e.perApur);
  Imprimir(p, c + ".IdeContri", e.IdeContri);
  Imprimir(p, c + ".IdeStatus", e.IdeStatus);
  Imprimir(p, c + ".InfoRecEv", e.InfoRecEv);
  p.Texto(c + ".indExistInfo", e.indExistInfo);
  p.Texto(c + ".identEscritDCTF", e.identEscritDCTF);
  const std::string t = c + ".Totais";
  Imprimir(p, t + ".ideEstab", e.Totais.ideEstab);
  ImprimirLista(p, t + ".RTom", e.Totais.RTom);
  ImprimirLista(p, t + ".RPrest", e.Totais.RPrest);
  ImprimirLista(p, t + ".RRecRepAD", e.Totais.RRecRepAD);
  ImprimirLista(p, t + ".RComl", e.Totais.RComl);
  ImprimirLista(p, t + ".RAquis", e.Totais.RAquis);
  ImprimirLista(p, t + ".RCPRB", e.Totais.RCPRB);
  const std::string re = t + ".RRecEspetDesp";
  p.Decimal(re + ".vlrReceitaTotal", e.Totais.RRecEspetDesp.vlrReceitaTotal);
  p.Texto(re + ".CRRecEspetDesp", e.Totais.RRecEspetDesp.CRRecEspetDesp);
  p.Decimal(re + ".vlrCRRecEspetDesp", e.Totais.RRecEspetDesp.vlrCRRecEspetDesp);
  p.Decimal(re + ".vlrCRRecEspetDespSusp", e.Totais.RRecEspetDesp.vlrCRRecEspetDespSusp);
  const std::string b = c + ".TotaisBeneficiario";
  Imprimir(p, b + ".ideEstab", e.TotaisBeneficiario.ideEstab);
  p.Texto(b + ".nrInscBenef", e.TotaisBeneficiario.nrInscBenef);
  p.Texto(b + ".nmBenef", e.TotaisBeneficiario.nmBenef);
  p.Texto(b + ".ideEvtAdic", e.TotaisBeneficiario.ideEvtAdic);
  ImprimirLista(p, b + ".totApur", e.TotaisBeneficiario.totApur);
  ImprimirLista(p, c + ".CR_CNR", e.CR_CNR);
  ImprimirLista(p, c + ".TotalCR", e.TotalCR);
  for (std::size_t k = 0; k < e.ErrosLeitura.size(); ++k)
    p.Texto(Item(c + ".ErrosLeitura", static_cast<int>(k)), e.ErrosLeitura[k]);
}

void ImprimirLoteAssincrono(TImpressor& p, const TRetLoteAssincrono& r) {
  Imprimir(p, "IdeContribuinte", r.IdeContribuinte);
  p.Inteiro("Status.cdResposta", r.Status.cdResposta);
  p.Texto("Status.descResposta", r.Status.descResposta);
  for (int i = 0; i < r.Status.ocorrencias.Count(); ++i) {
    const std::string c = Item("Status.ocorrencias", i);
    const TOcorrenciaLoteCollectionItem& o = r.Status.ocorrencias[i];
    p.Texto(c + ".codigo", o.codigo);
    p.Texto(c + ".descricao", o.descricao);
    p.Inteiro(c + ".tipo", o.tipo);
    p.Texto(c + ".localizacao", o.localizacao);
  }
  p.DataHora("DadosRecepcaoLote.dhRecepcao", r.DadosRecepcaoLote.dhRecepcao);
  p.Texto("DadosRecepcaoLote.versaoAplicativoRecepcao", r.DadosRecepcaoLote.versaoAplicativoRecepcao);
  p.Texto("DadosRecepcaoLote.protocoloEnvio", r.DadosRecepcaoLote.protocoloEnvio);
  p.Texto("versaoAplicativoProcessamentoLote", r.versaoAplicativoProcessamentoLote);
  for (int i = 0; i < r.RetornoEventos.Count(); ++i) {
    const std::string c = Item("RetornoEventos", i);
    p.Texto(c + ".Id", r.RetornoEventos[i].Id);
    p.Texto(c + ".evtDupl", r.RetornoEventos[i].evtDupl ? "true" : "false");
    ImprimirRetorno(p, c + ".RetornoEvento", r.RetornoEventos[i].RetornoEvento);
  }
  for (std::size_t k = 0; k < r.ErrosLeitura.size(); ++k)
    p.Texto(Item("ErrosLeitura", static_cast<int>(k)), r.ErrosLeitura[k]);
  for (std::size_t k = 0; k < r.Avisos.size(); ++k) p.Texto(Item("Avisos", static_cast<int>(k)), r.Avisos[k]);
}

}  // namespace

namespace reinfctl {

void ImprimirRetEnvioLote(std::ostream& out, const TRetEnvioLote& r) {
  TImpressor p(out);
  ImprimirLote(p, r);
}

void ImprimirRetConsulta(std::ostream& out, const TRetConsulta& r) {
  TImpressor p(out);
  ImprimirConsulta(p, r);
}

void ImprimirRetLoteAssincrono(std::ostream& out, const TRetLoteAssincrono& r) {
  TImpressor p(out);
  ImprimirLoteAssincrono(p, r);
}

void ImprimirRetornoEvento(std::ostream& out, const TRetornoEvento& r) {
  TImpressor p(out);
  ImprimirRetorno(p, "RetornoEvento", r);
}

}  // namespace reinfctl
