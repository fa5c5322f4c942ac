#include "pcnReinfR1070.h"

#include <charconv>

#include "pcnTexto.h"

TR1070Collection& TReinfEventos::R1070() { return ObterLista<TR1070Collection>(); }

namespace {

// A suspension code counts only when it reads as a whole number above 0. Codes have up to 14
// digits, so the number is read in 64 bits.
bool CodigoSuspensaoInformado(const std::string& codigo) {
  if (codigo.empty()) return false;
  int64_t valor = 0;
  const auto r = std::from_chars(codigo.data(), codigo.data() + codigo.size(), valor);
  return r.ec == std::errc() && r.ptr == codigo.data() + codigo.size() && valor > 0;
}

}  // namespace

TidePeriodo& TinfoProcesso::novaValidade() {
  if (!FnovaValidade) FnovaValidade = std::make_unique<TidePeriodo>();
  return *FnovaValidade;
}

TevtTabProcesso::TevtTabProcesso(TReinfDono* AZIVuReinf) : TReinfEvento(AZIVuReinf, teR1070) {}

void TevtTabProcesso::GerarIdeProcesso() {
  const TideProcesso& proc = infoProcesso.ideProcesso;
  Gerador.wGrupo("ideProcesso");
  Gerador.wCampo(tcStr, "", "tpProc", 1, 1, 1, TpProcToStr(proc.tpProc));
  Gerador.wCampo(tcStr, "", "nrProc", 1, 21, 1, NumeroProcesso(proc.nrProc));
  Gerador.wCampo(tcStr, "", "iniValid", 7, 7, 1, proc.IniValid);
  Gerador.wCampo(tcStr, "", "fimValid", 7, 7, 0, proc.FimValid);

  if (ModoLancamento != toExclusao) {
    // Layout 2.x makes the authorship optional: it names who filed a lawsuit, so an
    // administrative process leaves it out.
    if (!LeiauteAssincrono(VersaoDF) || proc.tpProc == tpJudicial)
      Gerador.wCampo(tcStr, "", "indAutoria", 1, 21, 1, IndAutoriaToStr(proc.indAutoria));

    for (const auto& susp : proc.infoSusp) {
      Gerador.wGrupo("infoSusp");
      const std::string codigo(TextoAparado(susp.codSusp));
      if (CodigoSuspensaoInformado(codigo))
        Gerador.wCampo(tcStr, "", "codSusp", 14, 14, 0, PreencherEsquerda(codigo, 14, '0'));
      Gerador.wCampo(tcStr, "", "indSusp", 2, 2, 1, IndSuspToStr(susp.indSusp));
      Gerador.wCampo(tcDat, "", "dtDecisao", 10, 10, 1, susp.dtDecisao);
      Gerador.wCampo(tcStr, "", "indDeposito", 1, 1, 1, TpSimNaoToStr(susp.indDeposito));
      Gerador.wGrupo("/infoSusp");
    }
    if (proc.infoSusp.Count() > 50)
      Gerador.wAlerta("", "infoSusp", "Lista de Informações de Suspensão",
                      "Número de ocorrências maior que o máximo permitido - Máximo 50");

    if (proc.tpProc == tpJudicial) {
      const int tamanhoVara = VersaoDF < v1_04_00 ? 2 : 4;
      Gerador.wGrupo("dadosProcJud");
      Gerador.wCampo(tcStr, "", "ufVara", 2, 2, 1, proc.DadosProcJud.UfVara);
      Gerador.wCampo(tcInt, "", "codMunic", 7, 7, 1, proc.DadosProcJud.codMunic);
      Gerador.wCampo(tcStr, "", "idVara", tamanhoVara, tamanhoVara, 1,
                     PreencherEsquerda(TextoAparado(proc.DadosProcJud.idVara), static_cast<std::size_t>(tamanhoVara), '0'));
      Gerador.wGrupo("/dadosProcJud");
    }
  }
  Gerador.wGrupo("/ideProcesso");
}

bool TevtTabProcesso::GerarXML() {
  return GerarEvento(ideContri.NrInsc, [&] {
    GerarIdeEventoSimples(ideEvento, true);
    GerarIdeContri(ideContri, true);
    Gerador.wGrupo("infoProcesso");
    AbrirOperacao(ModoLancamento);
    GerarIdeProcesso();
    if (ModoLancamento == toAlteracao && infoProcesso.novaValidadeInst())
      GerarPeriodoValidade(infoProcesso.novaValidade(), "novaValidade");
    FecharOperacao(ModoLancamento);
    Gerador.wGrupo("/infoProcesso");
  });
}
