/*
 * Parses the command line into TOpcoesLinha (positional arguments, flags without value, flags with
 * value) and plays the flags on the window model as a user would. The runner calls LerOpcoesLinha
 * and ErroPosicionais first, builds the model with OpcoesLaboratorio, and calls
 * AplicarAntesDaCriacao before FormCreate. It calls AplicarAcoesUsuario after activation and
 * PressionarBotoes last. Check boxes are set only when visible and enabled, and a refusal throws
 * EUso. Period fields are typed key by key through their own keypress filters and exit handlers,
 * so the window's checks also apply here.
 */
#include "OpcoesLinha.h"

#include <algorithm>
#include <cstdlib>

#include "Utilitarios.h"

namespace app {

bool TOpcoesLinha::Tem(const std::string& flag) const {
  // A flag given twice is stored twice; either copy answers true.
  for (const auto& c : chaves)
    if (c == flag) return true;
  return false;
}

std::optional<std::string> TOpcoesLinha::Valor(const std::string& flag) const {
  // Flags with values are kept in a map: an absent flag gives nullopt, a present one its last
  // value.
  auto it = valores.find(flag);
  if (it == valores.end()) return std::nullopt;
  return it->second;
}

std::string TextoAjuda() {
  // Printed for --help and after every usage error.
  return R"(Uso: tavo-reinf [--headless] [opções] SISTEMA PASTA_EMPRESA USUARIO MODO [CHAVE5 [CHAVE6]]

Argumentos (os da suíte contábil):
  SISTEMA        "1": tabela DADOS e certificado do TavoeSocial.ini; outro valor: DADOSSIS e ConfigTavo.ini
  PASTA_EMPRESA  pasta das tabelas da empresa (…/FIRMAn)
  USUARIO        usuário da suíte (tema visual)
  MODO           1 R-1000, 2 R-1070, 3 R-2010, 4 R-2020, 6 R-2040, 7 R-2050, 8 R-2060, 11 R-2098,
                 12 R-2099, 13 R-9000, 14 R-2010 desacompanhado, 15 R-2020 desacompanhado,
                 16 consulta de fechamento, 17 R-2055, 99 livre (5, 9, 10: eventos não produzidos)
  CHAVE5         protocolo (16), cod_reg do processo (2), NO_REG do registro (3, 4, 6, 7, 8, 17),
                 período AAAA-MM (14, 15)
  CHAVE6         COD_REG do histórico (16), CNPJ do prestador (14, 15)

O que o usuário faria na janela:
  --eventos R-2010,R-2099        marca os eventos (só os habilitados no modo)
  --operacao inclusao|alteracao|exclusao
  --retificar RECIBO             marca "Retificadora" e informa o recibo
  --excluir RECIBO               marca "R-9000" e informa o recibo
  --competencia AAAA-MM          período do fechamento/reabertura (aba Fechamento)
  --primeira-comp AAAA-MM        primeira competência sem movimento
  --declarar evtServTm,evtServPr,evtAssDespRep,evtComProd,evtAquis,evtCPRB
                                 as informações do fechamento como ficam na janela: as
                                 citadas marcadas, as demais desmarcadas
  --limpar-base                  marca "Limpar base de dados" (a opção é a confirmação)
  --enviar                       pressiona "&Enviar"
  --gerar-xml                    pressiona "&Enviar" mas para nos eventos assinados e validados,
                                 sem enviar (também nos modos 14 e 15); imprime o caminho de
                                 cada arquivo gravado em DocREINF
  --consultar PROTOCOLO          informa o protocolo e pressiona "Consultar"
  --pendentes                    só conclui os envios pendentes da empresa (o que o serviço
                                 aceitou e as tabelas ainda não têm) e termina
  --consultar-recibos R-2010 --competencia AAAA-MM (ou MM/AAAA)
                                 consulta os recibos dos eventos de um tipo e período (no
                                 leiaute 2.x, pelas chaves dos eventos que esta pasta enviou)
  --gravar-recibos               com --consultar-recibos: grava cada recibo encontrado nas
                                 linhas do evento enviado por esta pasta com o mesmo Id
Configurações:
  --pfx ARQUIVO  --senha SENHA (ou a variável TAVO_SENHA)  --serie NUMERO
  --versao v2_01_02 (ou 2.1.2)   o leiaute desta execução, no lugar do gravado; com
                                 --salvar-config, gravado também
  --salvar-config                pressiona "Salvar Configurações"
  --listar-certificados          lista os certificados do repositório PKCS#11
Laboratório e testes:
  --schemas PASTA  --servicos ARQUIVO.ini  --ca ARQUIVO.pem  --pin PIN (ou TAVO_PIN)
  --headless                     sem janela (também quando não há tela)

Códigos de saída: 0 sucesso; 1 erro de início ou de uso; 2 parado por dados ou validação
(nada a enviar, dados da empresa incompletos); 3 o serviço não respondeu "SUCESSO" ou o
fechamento ainda está em processamento; 4 erro de assinatura ou de transmissão; 5 uma gravação
local falhou depois que o serviço aceitou (refeita na próxima execução); 6 o resultado do envio
ainda não é conhecido: o envio foi registrado e será confirmado na próxima execução.
)";
}

namespace {

// Flags that take the next argument as their value.
const char* const kComValor[] = {
    "--eventos",       "--operacao",         "--retificar", "--excluir",  "--competencia",
    "--primeira-comp", "--declarar",         "--consultar", "--pfx",      "--senha",
    "--serie",         "--versao",           "--schemas",   "--servicos", "--ca",
    "--pin",           "--consultar-recibos"};
// The layout --versao names: "v2_01_02" and "2.1.2" alike.
std::optional<TVersaoReinf> VersaoDaOpcao(const std::string& texto) {
  // The text is trimmed before parsing; an unknown version gives nullopt.
  bool ok = false;
  const TVersaoReinf v = TextoToVersaoReinf(ok, Aparar(texto));
  if (!ok) return std::nullopt;
  return v;
}

// Flags recorded by presence only, in chaves.
const char* const kSemValor[] = {"--headless",  "--limpar-base",   "--enviar",
                                 "--gerar-xml", "--salvar-config", "--listar-certificados",
                                 "--help",      "--pendentes",     "--gravar-recibos"};

}  // namespace

bool LerOpcoesLinha(const std::vector<std::string>& args, TOpcoesLinha& o, std::string& erro) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Anything not starting with "--" is positional, so positionals and flags can be mixed in any
    // order; a single-dash argument such as "-x" is positional too.
    if (a.rfind("--", 0) != 0) {
      o.posicionais.push_back(a);
      continue;
    }
    bool conhecida = false;
    for (const char* f : kComValor)
      if (a == f) {
        // A value flag as the last argument is a usage error.
        if (i + 1 >= args.size()) {
          erro = "A opção " + a + " precisa de um valor.";
          return false;
        }
        // The next argument is taken whatever it is, so "--senha --enviar" makes "--enviar" the
        // password. A repeated flag overwrites the earlier value.
        o.valores[a] = args[++i];
        conhecida = true;
      }
    for (const char* f : kSemValor)
      if (a == f) {
        o.chaves.push_back(a);
        conhecida = true;
      }
    // The first unknown flag stops parsing with its name in the error.
    if (!conhecida) {
      erro = "Opção desconhecida: " + a;
      return false;
    }
  }
  // The version is checked here, so a bad --versao fails before the model reads any table.
  if (auto v = o.Valor("--versao"); v && !VersaoDaOpcao(*v)) {
    erro = "Versão desconhecida: " + *v + ".";
    return false;
  }
  // The receipt consultation's flags are checked before the start touches anything.
  if (o.Tem("--gravar-recibos") && !o.Valor("--consultar-recibos")) {
    erro = "--gravar-recibos acompanha --consultar-recibos.";
    return false;
  }
  if (o.Valor("--consultar-recibos")) {
    const auto per = o.Valor("--competencia");
    if (!per) {
      erro = "--consultar-recibos precisa de --competencia AAAA-MM.";
      return false;
    }
    // Accepts what PeriodoApuracao accepts after trimming.
    if (!PeriodoApuracao(Aparar(*per))) {
      erro = TextoCompetenciaInvalida(*per);
      return false;
    }
  }
  return true;
}

namespace {

// Splits on commas, trims each item and drops blank ones. The appended comma flushes the last
// item, so " R-2010, ,R-2099" gives "R-2010" and "R-2099".
std::vector<std::string> Lista(const std::string& texto) {
  std::vector<std::string> r;
  std::string atual;
  for (char c : texto + ",") {
    if (c == ',') {
      if (!Aparar(atual).empty()) r.push_back(Aparar(atual));
      atual.clear();
    } else {
      atual += c;
    }
  }
  return r;
}

void Marcar(TCheckBox& caixa, const std::string& nome) {
  // A hidden or disabled box throws instead of being checked, so a flag cannot do what the window
  // would not allow. This function never unchecks a box.
  if (!caixa.Visible || !caixa.Enabled) throw EUso(nome + " não está disponível neste modo.");
  caixa.SetChecked(true);
}

// Types the text into a period field key by key, through the field's keyboard filter.
// A period written AAAA-MM is typed as its digits: the field adds its own dash after the year.
template <class F>
void Digitar(TEdit& campo, const std::string& valor, F filtro) {
  std::string texto = valor;
  // "2024-03" is typed as "202403"; any other text, such as "03/2024", is typed as given.
  if (texto.size() == 7 && texto[4] == '-') texto.erase(4, 1);
  campo.Text.clear();
  for (char c : texto) {
    char k = c;
    filtro(k);
    // The filter may set the key to 0 to reject it. A MaxLength of 0 means no limit; otherwise
    // extra keys are dropped.
    if (k != 0 && (campo.MaxLength == 0 || static_cast<int>(campo.Text.size()) < campo.MaxLength))
      campo.Text += k;
  }
}

void AplicarConfiguracoes(TfrmPrincipal& f, const TOpcoesLinha& o) {
  if (auto v = o.Valor("--pfx")) f.edtCaminho.Text = *v;
  if (auto v = o.Valor("--senha")) {
    f.edtSenha.Text = *v;
  } else if (const char* e = std::getenv("TAVO_SENHA"); e && o.Valor("--pfx")) {
    f.edtSenha.Text = e;
  }
  if (auto v = o.Valor("--serie")) f.edtCertDigital.Text = *v;
  if (o.Tem("--salvar-config")) {
    // Pressed after the fields are filled, so the typed values are saved.
    f.btnSalvarConfigClick();
    // In the window, closing the message box activates the window again, which re-reads the settings.
    f.FormActivate();
  }
  if (o.Tem("--listar-certificados")) f.edtCertDigitalPropertiesButtonClick();
}

void AplicarEventos(TfrmPrincipal& f, const TOpcoesLinha& o) {
  if (auto v = o.Valor("--eventos")) {
    for (const auto& nome : Lista(*v)) {
      TCheckBox* caixa = nullptr;
      for (int i = 0; i < NumCaixasEvento; ++i) {
        TCheckBox& c = f.Caixa(static_cast<TCaixaEvento>(i));
        // "r-2010" is upper-cased to "R-2010", "R-" is removed, and the result is matched against
        // "chk2010". If several boxes had the same name, the last one would win.
        if (c.Name == "chk" + SubstituiCaractere(MaiusculoAscii(nome), "R-", "")) caixa = &c;
      }
      if (!caixa) throw EUso("Evento desconhecido: " + nome + ".");
      Marcar(*caixa, nome);
    }
  }
  if (auto v = o.Valor("--operacao")) {
    // The indices follow the order of the operation radio group: inclusion, change, exclusion.
    const std::map<std::string, int> ops = {{"inclusao", 0}, {"alteracao", 1}, {"exclusao", 2}};
    auto it = ops.find(*v);
    if (it == ops.end())
      throw EUso("Operação desconhecida: " + *v + " (use inclusao, alteracao ou exclusao).");
    if (!f.rgOperacao.Enabled) throw EUso("\"Operação:\" não está disponível neste modo.");
    f.rgOperacao.ItemIndex = it->second;
  }
  if (auto v = o.Valor("--retificar")) {
    Marcar(f.ckRetificadora, "Retificadora");
    f.edtRecibo.Text = *v;
  }
  // Both --retificar and --excluir write edtRecibo; with both flags, the --excluir value is the
  // one that stays.
  if (auto v = o.Valor("--excluir")) {
    Marcar(f.chk9000, "R-9000");
    f.edtRecibo.Text = *v;
  }
}

// False when a period was refused (the model has shown its message).
bool AplicarFechamento(TfrmPrincipal& f, const TOpcoesLinha& o) {
  // With --consultar-recibos the period is the consultation's, not the closing tab's.
  if (auto v = o.Valor("--competencia"); v && !o.Valor("--consultar-recibos")) {
    if (!f.tabFechamento.TabVisible) throw EUso("A aba \"Fechamento\" não está disponível neste modo.");
    Digitar(f.edtCompFechamento, *v, [&](char& k) { f.edtCompFechamentoKeyPress(k); });
    // The exit handler validates the period; false stops the run with csDados.
    if (!f.edtCompFechamentoExit()) return false;
  }
  if (auto v = o.Valor("--primeira-comp")) {
    if (!f.tabFechamento.TabVisible || !f.edtPrimeiraComp.Visible)
      throw EUso("A primeira competência sem movimento não está disponível neste modo.");
    Digitar(f.edtPrimeiraComp, *v, [&](char& k) { f.edtPrimeiraCompKeyPress(k); });
    if (!f.edtPrimeiraCompExit()) return false;
  }
  if (auto v = o.Valor("--declarar")) {
    if (!f.grupoFechamento.Visible || !f.tabFechamento.TabVisible)
      throw EUso("As informações do fechamento não estão disponíveis neste modo.");
    TCheckBox* caixas[] = {&f.ckevtServTm,  &f.ckevtServPr, &f.ckevtAssDespRec, &f.ckevtAssDespRep,
                           &f.ckevtComProd, &f.ckevtAquis,  &f.ckevtCPRB,       &f.ckevtPgtos};
    // The declarations as the user leaves them: the named boxes checked, every other enabled one
    // unchecked (the period's history may have prefilled a kind that was excluded since).
    std::vector<TCheckBox*> marcadas;
    for (const auto& nome : Lista(*v)) {
      TCheckBox* achada = nullptr;
      for (TCheckBox* c : caixas)
        if (c->Name == "ck" + nome) achada = c;
      if (!achada) throw EUso("Informação de fechamento desconhecida: " + nome + ".");
      Marcar(*achada, nome);
      marcadas.push_back(achada);
    }
    // Only enabled boxes are cleared, so a box the mode locked keeps its state.
    for (TCheckBox* c : caixas)
      if (c->Enabled && std::find(marcadas.begin(), marcadas.end(), c) == marcadas.end())
        c->SetChecked(false);
  }
  // Checking the box is the whole confirmation; nothing asks again.
  if (o.Tem("--limpar-base")) Marcar(f.ckLimparBase, "\"Limpar base de dados\"");
  return true;
}

}  // namespace

std::string ErroPosicionais(const TOpcoesLinha& o) {
  // Fewer than 4 or more than 6 positionals is a usage error; an empty string means the count is
  // valid.
  if (o.posicionais.size() < 4 || o.posicionais.size() > 6) return "Informe de 4 a 6 argumentos.";
  return "";
}

TOpcoesLaboratorio OpcoesLaboratorio(const TOpcoesLinha& o) {
  TOpcoesLaboratorio lab;
  // An absent flag leaves the setting empty.
  lab.PastaSchemas = o.Valor("--schemas").value_or("");
  lab.IniServicos = o.Valor("--servicos").value_or("");
  lab.ArquivoCA = o.Valor("--ca").value_or("");
  if (auto v = o.Valor("--pin")) {
    lab.PIN = *v;
  } else if (const char* e = std::getenv("TAVO_PIN")) {
    lab.PIN = e;
  }
  return lab;
}

void AplicarAntesDaCriacao(TfrmPrincipal& f, const TOpcoesLinha& o) {
  // Both are set before FormCreate, because the unattended modes act during display.
  f.SomenteGerarXML = o.Tem("--gerar-xml");
  f.SomentePendentes = o.Tem("--pendentes");
  // The layout of the run, also for the modes that send at display (checked when read).
  if (auto v = o.Valor("--versao")) f.VersaoDaExecucao = VersaoDaOpcao(*v);
}

// Order matters. Settings come first, so certificates are in place, then the event boxes, then the
// closing tab. EUso thrown by the first two passes through; only a refused period returns false.
bool AplicarAcoesUsuario(TfrmPrincipal& f, const TOpcoesLinha& o) {
  AplicarConfiguracoes(f, o);
  AplicarEventos(f, o);
  return AplicarFechamento(f, o);
}

bool PedeAcao(const TOpcoesLinha& o) {
  // True for every flag that presses a button or starts a consultation.
  return o.Valor("--consultar") || o.Tem("--enviar") || o.Tem("--gerar-xml") ||
         o.Valor("--consultar-recibos");
}

// Runs the protocol consultation first, then the receipt consultation, then the send, all in the
// same run.
void PressionarBotoes(TfrmPrincipal& f, const TOpcoesLinha& o) {
  if (auto v = o.Valor("--consultar")) {
    f.edtProtocolo.Text = *v;
    f.btnConsultarClick();
  }
  // --consultar-recibos has already been checked to come with a valid --competencia, so the empty
  // fallback is never used.
  if (auto v = o.Valor("--consultar-recibos"))
    f.ConsultarEventos(o.Valor("--competencia").value_or(""), *v, o.Tem("--gravar-recibos"));
  // A send of this very launch that the start's recovery completed is not sent a second time.
  if (o.Tem("--enviar") && f.TarefaRecuperada()) {
    f.UI().Informacao("O envio pendente desta mesma tarefa foi concluído ao iniciar: nada mais a enviar.");
    return;
  }
  // --gerar-xml also presses "&Enviar"; SomenteGerarXML, set before creation, makes the model stop
  // after signing and validating.
  if (o.Tem("--enviar") || o.Tem("--gerar-xml")) f.btnEnviarClick();
}

}  // namespace app
