// The closing inputs (period to close or reopen, first period without movement, the closing
// declarations) and the look-ups that prefill the receipt for an exclusion or a rectification.
#include "DbfError.h"
#include "Utilitarios.h"
#include "sPrincipal.h"

namespace app {

namespace {
constexpr char kEnter = 13, kEscape = 27, kBackspace = 8, kCtrlC = 3, kCtrlV = 22, kCtrlX = 24;

const char* const kFormatoPeriodo = " O período deve ter o formato ANO-MÊS. Ex: (2018-12). ";
const char* const kAnoInvalido = " Ano inválido! ";
const char* const kMesInvalido = " Mês inválido! ";

// The event tables of the R-9000 / rectification look-up, in the order the boxes are tested.
struct TBuscaRecibo {
  TCaixaEvento caixa;
  const char* tabela;
};
constexpr TBuscaRecibo kBuscas[] = {{ce2010, "RF_2010N"},
                                    {ce2020, "RF_2020N"},
                                    {ce2040, "RF_2040N"},
                                    {ce2050, "RF_2050N"},
                                    {ce2060, "RF_2060C"}};

// MM/YYYY as YYYY-MM; any other text stays as it is.
std::string PeriodoAnoMes(const std::string& mmaaaa) {
  const std::string t = Aparar(mmaaaa);
  if (t.size() == 7 && t[2] == '/') return t.substr(3, 4) + "-" + t.substr(0, 2);
  return t;
}
}  // namespace

void TfrmPrincipal::FiltrarTeclaPeriodo(TEdit& campo, char& Key) {
  const bool mantida = Key == '-' || (Key >= '0' && Key <= '9') || Key == kEnter || Key == kEscape ||
                       Key == kBackspace || Key == kCtrlV || Key == kCtrlC || Key == kCtrlX;
  if (campo.Text.size() == 4 && Key != kBackspace) campo.Text += "-";
  if (!mantida) Key = 0;
}

void TfrmPrincipal::edtCompFechamentoKeyPress(char& Key) {
  FiltrarTeclaPeriodo(edtCompFechamento, Key);
}
void TfrmPrincipal::edtPrimeiraCompKeyPress(char& Key) {
  FiltrarTeclaPeriodo(edtPrimeiraComp, Key);
}

bool TfrmPrincipal::ValidarPeriodo(TEdit& campo) {
  campo.SelectAll = false;
  const std::string& t = campo.Text;
  // Exactly YYYY-MM: other separators and letters are refused with the message of their part.
  if (t.size() != 7 || t[4] != '-') {
    ui_.Informacao(kFormatoPeriodo);
    Foco = campo.Name;
    campo.Text.clear();
    return false;
  }
  const std::string ano = t.substr(0, 4), mes = t.substr(5, 2);
  if (!SoAlgarismos(ano) || std::stoi(ano) < 2000 || std::stoi(ano) > 2200) {
    ui_.Informacao(kAnoInvalido);
    Foco = campo.Name;
    campo.SelectAll = true;
    return false;
  }
  if (!SoAlgarismos(mes) || std::stoi(mes) < 1 || std::stoi(mes) > 12) {
    ui_.Informacao(kMesInvalido);
    Foco = campo.Name;
    campo.SelectAll = true;
    return false;
  }
  return true;
}

bool TfrmPrincipal::edtCompFechamentoExit() {
  if (!edtCompFechamento.Text.empty() && !ValidarPeriodo(edtCompFechamento)) return false;
  if (Modo().Papel == pmFechamento) {
    Foco = edtPrimeiraComp.Name;
    ConsultarDeclaracoesFechamento();
  }
  return true;
}

void TfrmPrincipal::ConsultarDeclaracoesFechamento() {
  // The closing declares what the period holds: each kind already sent in the period (by its
  // history row) checks its box; boxes are only checked, never unchecked.
  struct Declaracao {
    int codigo;
    TCheckBox* caixa;
  };
  const Declaracao declaracoes[] = {{152, &ckevtServTm},
                                    {153, &ckevtServPr},
                                    {154, &ckevtCPRB},
                                    {155, &ckevtAssDespRep},
                                    {156, &ckevtComProd}};
  auto& q = DM.ibqAuxiliar;
  AbrirConsulta(q, " select * from RF_HIST    where perapur = ? ", edtCompFechamento.Text);
  for (q.First(); !q.Eof(); q.Next()) {
    const int64_t tipo = q.FieldByName("TIPO_REG").AsInteger();
    for (const auto& d : declaracoes)
      if (d.codigo == tipo) d.caixa->SetChecked(true);
  }
  q.Close();
}

bool TfrmPrincipal::edtPrimeiraCompExit() {
  return edtPrimeiraComp.Text.empty() || ValidarPeriodo(edtPrimeiraComp);
}

void TfrmPrincipal::BuscarReciboDoRegistro(bool atualizarPeriodos) {
  const TBuscaRecibo* busca = nullptr;
  for (const auto& b : kBuscas)
    if (Caixa(b.caixa).Checked()) {
      busca = &b;
      break;
    }
  // No key, no look-up: an empty or non-numeric key never reaches the table.
  if (!busca || p_.Chave5.empty() || !TextoInteiro(p_.Chave5)) return;
  auto& q = DM.ibqAuxiliar;
  AbrirConsulta(q, std::string(" select c.* from ") + busca->tabela + " C where c.no_reg = ? ",
                std::stoll(p_.Chave5));
  if (!q.Eof()) {
    edtRecibo.Text = Aparar(q.FieldByName("nr_recibo").AsString());
    if (atualizarPeriodos) {
      const std::string per = q.FieldByName("per_apur").AsString();
      const bool cprb = busca->caixa == ce2060;
      MesR9000 = cprb ? Aparar(per) : PeriodoAnoMes(per);
      mesR2010 = MesR9000;
    }
  }
  q.Close();
}

void TfrmPrincipal::chk9000PropertiesEditValueChanged() {
  edtRecibo.Text.clear();
  BuscarReciboDoRegistro(true);
}

void TfrmPrincipal::ckRetificadoraPropertiesEditValueChanged() {
  BuscarReciboDoRegistro(false);
}

}  // namespace app
