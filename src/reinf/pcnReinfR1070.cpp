#include "pcnReinfR1070.h"

#include "pcnTexto.h"

TR1070Collection& TReinfEventos::R1070() {
  return ObterLista<TR1070Collection>();
}

namespace {

// A suspension code counts only when it reads as a whole number above 0, however many digits.
bool CodigoSuspensaoInformado(const std::string& codigo) {
  return !codigo.empty() && codigo.find_first_not_of("0123456789") == std::string::npos &&
         codigo.find_first_not_of('0') != std::string::npos;
}

// Left-padded with zeros to the width; a longer value is written whole, so the generator's
// alert and the schema refuse it instead of a cut code passing as another.
std::string PreencherSemCortar(std::string_view valor, std::size_t largura) {
  return ContarCaracteres(valor) < largura ? PreencherEsquerda(valor, largura, '0') : std::string(valor);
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
  // Layout 1.02.00 puts indAutoria before the validity in an alteration (after it elsewhere).
  const bool autoriaAntes = VersaoDF == v1_02_00 && ModoLancamento == toAlteracao;
  if (autoriaAntes) Gerador.wCampo(tcStr, "", "indAutoria", 1, 21, 1, IndAutoriaToStr(proc.indAutoria));
  Gerador.wCampo(tcStr, "", "iniValid", 7, 7, 1, proc.IniValid);
  Gerador.wCampo(tcStr, "", "fimValid", 7, 7, 0, proc.FimValid);

  if (ModoLancamento != toExclusao) {
    // Layout 2.x makes the authorship optional: it names who filed a lawsuit, so an
    // administrative process leaves it out.
    const bool autoria = !LeiauteAssincrono(VersaoDF) || proc.tpProc == tpJudicial;
    if (!autoriaAntes && autoria)
      Gerador.wCampo(tcStr, "", "indAutoria", 1, 21, 1, IndAutoriaToStr(proc.indAutoria));

    for (const auto& susp : proc.infoSusp) {
      Gerador.wGrupo("infoSusp");
      const std::string codigo(TextoAparado(susp.codSusp));
      if (CodigoSuspensaoInformado(codigo))
        Gerador.wCampo(tcStr, "", "codSusp", 14, 14, 0, PreencherSemCortar(codigo, 14));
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
      Gerador.wCampo(
          tcStr, "", "idVara", tamanhoVara, tamanhoVara, 1,
          PreencherSemCortar(TextoAparado(proc.DadosProcJud.idVara), static_cast<std::size_t>(tamanhoVara)));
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
