// R-1000 from the contributor registration ES_1000 (its first row).
#include "CabecalhoEvento.h"
#include "RegistroTabela.h"
#include "pcnReinfR1000.h"
#include "sPrincipal.h"

namespace app {

void TfrmPrincipal::GerarReinf1000() {
  auto& q = DM.ibqAuxiliar;
  // Every row is selected, but only the row the query opens on is read.
  AbrirConsulta(q, " select * from ES_1000 ");
  if (q.Eof()) {
    q.Close();
    // Returns before the R-1000 list is cleared, so no new event is built.
    ui_.Informacao("Nenhum registro cadastrado - R1000.");
    return;
  }
  const TRegistroTabela r(q, "ES_1000", "primeiro registro");
  const bool limpar = ckLimparBase.Checked();

  auto& lista = ZIVuReinf1.Eventos().ReinfEventos.R1000();
  lista.Clear();
  TevtInfoContri& ev = lista.New().evtInfoContri;
  ev.Sequencial = 0;
  ev.ModoLancamento = GetTipoOperacao();
  PreencherIdeEvento(ev.ideEvento);
  // Must follow PreencherIdeEvento, whose "1.0" it overrides when the base is being cleared.
  ev.ideEvento.VerProc = limpar ? "RemoverContribuinte" : "1.0";
  PreencherIdeContri(ev.ideContri, *this);

  const std::string iniValid = r.Codigo("INIVALID");
  const std::string fimValid = r.Codigo("FIMVALID");
  ev.infoContribuinte.idePeriodo.IniValid = iniValid;
  // An empty end of validity leaves FimValid unset rather than empty.
  if (!fimValid.empty()) ev.infoContribuinte.idePeriodo.FimValid = fimValid;

  TInfoCadastro& cad = ev.infoContribuinte.infoCadastro();
  bool ok = false;
  // An unknown code falls back to the first value of its table (ct00, spNormal).
  cad.ClassTrib = limpar ? ct00 : StrToClassTrib(ok, r.Codigo("CLASSTRIB"));
  // Only "0" gives the negative value; any other text, empty included, gives the positive one.
  cad.indEscrituracao = r.Codigo("IND_ECD") == "0" ? ieNaoObrig : ieObrig;
  cad.indDesoneracao = r.Codigo("INDDESFOL") == "0" ? idNaoAplic : idAplic;
  cad.indAcordoIsenMulta = aiSemAcordo;
  cad.indSitPJ = StrToIndSitPJ(ok, r.Codigo("INDSITPJ"));
  cad.Contato.NmCtt = r.Texto("NMCTT");
  cad.Contato.CpfCtt = r.Codigo("CPFCTT");
  if (const auto v = r.Codigo("FONEFIXO"); !v.empty()) cad.Contato.FoneFixo = v;
  if (const auto v = r.Codigo("FONECEL"); !v.empty()) cad.Contato.FoneCel = v;
  if (const auto v = r.Codigo("EMAIL"); !v.empty()) cad.Contato.Email = v;

  // Cleared first so the event carries exactly one software house, taken from the program's own
  // data.
  cad.SoftwareHouse.Clear();
  auto& sh = cad.SoftwareHouse.New();
  sh.CnpjSoftHouse = Programa.SoftwareHouse.CNPJ;
  sh.NmRazao = Programa.SoftwareHouse.RazaoSocial;
  sh.NmCont = Programa.SoftwareHouse.Contato;
  sh.Telefone = Programa.SoftwareHouse.Telefone;
  sh.email = Programa.SoftwareHouse.Email;

  // An alteration repeats the validity period as the new validity.
  TidePeriodo& nova = ev.infoContribuinte.novaValidade();
  nova.IniValid = iniValid;
  if (!fimValid.empty()) nova.FimValid = fimValid;
  q.Close();
}

}  // namespace app
