// The warning of a production send in an old layout, the registration check before any event is built, the
// contact data the other events reuse, and the dispatch on the window's event boxes.
#include "AvisoLeiaute.h"
#include "RegistroTabela.h"
#include "Utilitarios.h"
#include "sPrincipal.h"

namespace app {

namespace {

const char* const kSemCadastro[] = {
    "Registro obrigatório não cadastrado.", " ", "Favor cadastrar as Informações do Contribuinte (R-1000)",
    " ", "Aba eSocial > EFD REINF > Eventos Tabelas > Informações do Contribuinte: R-1000"};
const char* const kCamposFaltando[] = {
    "Campo(s) obrigatório(s) não preenchido(s).", " ",
    "Favor preencher os campos abaixo no Cadastro de Informações do Contribuinte (R-1000)", " ",
    "Aba eSocial > EFD REINF > Eventos Tabelas > Informações do Contribuinte: R-1000"};

struct TCampoObrigatorio {
  const char* campo;
  const char* rotulo;
};
const TCampoObrigatorio kObrigatorios[] = {{"INIVALID", " - Início Validade(Ano-Mês)"},
                                           {"CLASSTRIB", " - Classificação Tributária"},
                                           {"IND_ECD", " - Indicador de Obrigatoriedade ECD"},
                                           {"INDDESFOL", " - Ind. Desoneração Folha"},
                                           {"INDSITPJ", " - Indicativo da Situação da Pessoa Jurídica"},
                                           {"NMCTT", " - Nome Contato Empresa:"},
                                           {"CPFCTT", " - Nº. CPF do Contato"}};

// The table and period events in the order the dispatch tests their boxes; the first checked runs.
struct TRotina {
  TCaixaEvento caixa;
  void (TfrmPrincipal::*gerar)();
};
const TRotina kRotinas[] = {
    {ce1000, &TfrmPrincipal::GerarReinf1000}, {ce1070, &TfrmPrincipal::GerarReinf1070},
    {ce2010, &TfrmPrincipal::GerarReinf2010}, {ce2020, &TfrmPrincipal::GerarReinf2020},
    {ce2040, &TfrmPrincipal::GerarReinf2040}, {ce2050, &TfrmPrincipal::GerarReinf2050},
    {ce2055, &TfrmPrincipal::GerarReinf2055}, {ce2060, &TfrmPrincipal::GerarReinf2060},
    {ce2098, &TfrmPrincipal::GerarReinf2098}};

// The layouts' events this program never produces (modes 5, 9 and 10 check their boxes).
struct TNaoProduzido {
  TCaixaEvento caixa;
  const char* evento;
};
const TNaoProduzido kNaoProduzidos[] = {{ce2030, "R-2030"}, {ce2070, "R-2070"}, {ce3010, "R-3010"}};

}  // namespace

bool TfrmPrincipal::PreencherXMLEventos() {
  auto parar = [this](const std::vector<std::string>& linhas) {
    for (const auto& l : linhas) mmoDados.Add(l);
    pagePrincipal.SetActive(tabDadosRetorno);
    CodigoSaida = csDados;
    return false;
  };

  for (const auto& l : AvisoLeiauteProducao(ZIVuReinf1.Configuracoes().Geral().VersaoDF, tipoAmbiente == "P"))
    mmoDados.Add(l);

  // A damaged table (shorter than its header states) stops here too: events built from part of
  // its rows must never be signed.
  try {
    auto& q = DM.ibqAuxiliar;
    AbrirConsulta(q, " select * from ES_1000 ");
    if (q.Eof()) {
      q.Close();
      return parar({std::begin(kSemCadastro), std::end(kSemCadastro)});
    }
    logValidacao.clear();
    for (const auto& c : kObrigatorios)
      if (Aparar(q.FieldByName(c.campo).AsString()).empty()) {
        logValidacao.push_back("");
        logValidacao.push_back(c.rotulo);
      }
    if (!logValidacao.empty()) {
      q.Close();
      std::vector<std::string> linhas(std::begin(kCamposFaltando), std::end(kCamposFaltando));
      linhas.insert(linhas.end(), logValidacao.begin(), logValidacao.end());
      return parar(linhas);
    }
    nmRespContribuinte = q.FieldByName("NMCTT").AsString();
    cpfRespContribuinte = Aparar(q.FieldByName("CPFCTT").AsString());
    telefoneContribuinte = Aparar(q.FieldByName("FONEFIXO").AsString());
    emailContribuinte = Aparar(q.FieldByName("EMAIL").AsString());
    IndObraConst = Aparar(q.FieldByName("INDCONSTR").AsString());
    q.Close();

    if (chk9000.Checked()) {
      GerarReinf9000();
    } else {
      for (const auto& r : kRotinas)
        if (Caixa(r.caixa).Checked()) {
          (this->*r.gerar)();
          break;
        }
      if (chk2099.Checked()) GerarReinf2099();
    }
  } catch (const EParadaDados& e) {
    return parar(e.Linhas);
  } catch (const data::EDbfDamagedError& e) {
    return parar({e.what()});
  }

  // An empty batch never reaches the service.
  if (ZIVuReinf1.Eventos().Count() == 0) {
    for (const auto& n : kNaoProduzidos)
      if (Caixa(n.caixa).Checked())
        return parar(
            {std::string("O evento ") + n.evento + " não é gerado por este programa. Nada a enviar."});
    return parar({"Nenhum evento marcado para envio. Nada a enviar."});
  }
  return true;
}

}  // namespace app
