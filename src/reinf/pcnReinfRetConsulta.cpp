#include "pcnReinfRetConsulta.h"

namespace {

using namespace pcnRetLeitura;

std::string Str(TLeitor& l, std::string_view tag) { return l.rCampo(tcStr, tag).AsString(); }

bool Existe(TLeitor& l, int nivel, std::string_view grupo, int item = 1) {
  return !l.ExtraiGrupo(nivel, grupo, "", item).empty();
}

// The R-5011 of a closing consultation; evtTotalContrib is level 1.
void LerEvtTotalContrib(TLeitor& l, TEvtTotalContrib& evt, std::vector<std::string>& erros) {
  evt.Id = l.rAtributo("id=", "");

  if (Existe(l, 2, "ideEvento")) evt.IdeEvento.perApur = Str(l, "perApur");

  if (Existe(l, 2, "ideContri")) {
    evt.IdeContri.TpInsc = LerTpInsc(l, "tpInsc");
    evt.IdeContri.NrInsc = Str(l, "nrInsc");
  }

  if (Existe(l, 2, "ideRecRetorno") && Existe(l, 3, "ideStatus")) LerIdeStatus(l, 4, evt.IdeStatus);

  if (Existe(l, 2, "infoRecEv")) LerInfoRecEv(l, evt.InfoRecEv, &erros);

  if (Existe(l, 2, "infoTotalContrib")) {
    TInfoTotalContrib& tot = evt.InfoTotalContrib;
    tot.nrRecArqBase = Str(l, "nrRecArqBase");
    bool ok = false;
    tot.indExistInfo = StrToIndExistInfo(ok, Str(l, "indExistInfo"));
    tot.identEscritDCTF = Str(l, "identEscritDCTF");
    for (int k = 1; Existe(l, 3, "RTom", k); ++k) LerRTom(l, 4, tot.RTom.New());
    for (int k = 1; Existe(l, 3, "RPrest", k); ++k) LerRPrest(l, tot.RPrest.New());
    for (int k = 1; Existe(l, 3, "RRecRepAD", k); ++k) LerRRecRepAD(l, tot.RRecRepAD.New());
    for (int k = 1; Existe(l, 3, "RComl", k); ++k) LerRComl(l, tot.RComl.New());
    for (int k = 1; Existe(l, 3, "RAquis", k); ++k) LerRAquis(l, tot.RAquis.New());
    for (int k = 1; Existe(l, 3, "RCPRB", k); ++k) LerRCPRB(l, tot.RCPRB.New());
  }
}

// The answer of a receipt consultation; Reinf is level 1.
void LerRecibos(TLeitor& l, TEvtTotalContrib& evt) {
  if (Existe(l, 2, "ideStatus")) LerIdeStatus(l, 3, evt.IdeStatus);
  if (Existe(l, 2, "retornoEventos")) {
    for (int k = 1; Existe(l, 3, "evento", k); ++k) {
      TRetornoEventosCollectionItem& item = evt.RetornoEventos.New();
      item.id = l.rAtributo("id=", "");
      item.iniValid = Str(l, "iniValid");
      item.dtHoraRecebimento = Str(l, "dtHoraRecebimento");
      item.nrRecibo = Str(l, "nrRecibo");
      item.situacaoEvento = Str(l, "situacaoEvento");
      item.aplicacaoRecepcao = Str(l, "aplicacaoRecepcao");
    }
  }
}

}  // namespace

bool TRetConsulta::LerXml() {
  TLeitor& l = Leitor;
  try {
    // Nothing is read before the root group, whose extraction sets Grupo: Grupo is not first
    // filled with a copy of the whole text.
    XML = l.Arquivo();
    if (Existe(l, 1, "evtTotalContrib")) {
      FReconhecida = true;
      LerEvtTotalContrib(l, evtTotalContrib, ErrosLeitura);
    } else if (Existe(l, 1, "Reinf")) {
      FReconhecida = Existe(l, 2, "ideStatus");
      LerRecibos(l, evtTotalContrib);
    }
  } catch (const std::exception& e) {
    ErrosLeitura.push_back(e.what());
  }
  return ErrosLeitura.empty();
}
