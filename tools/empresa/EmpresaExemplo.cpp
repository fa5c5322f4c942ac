#include "EmpresaExemplo.h"

#include <filesystem>
#include <stdexcept>

#include "CdxIndex.h"
#include "Configuracao.h"
#include "DbfCreate.h"
#include "DbfTable.h"
#include "ParametrosLinha.h"

namespace empresa {

namespace fs = std::filesystem;

namespace {

// Widths follow the layouts' lengths: CNPJ 14, CPF 11, period 7, receipts and protocols up to 60.
const std::vector<TLayoutTabela> kLayouts = {
    {"DADOS",
     {{"TP_CGC", 'C', 1, 0}, {"CGC", 'C', 14, 0}, {"CPF", 'C', 11, 0}, {"EMPRESA", 'C', 60, 0},
      {"UF", 'C', 2, 0}, {"REINF", 'C', 1, 0}, {"MARLO_VER", 'N', 5, 0}},
     {}},
    {"DADOSSIS", {{"CGC", 'C', 14, 0}, {"EMPRESA", 'C', 60, 0}, {"UF", 'C', 2, 0}, {"REINF", 'C', 1, 0}}, {}},
    {"ES_1000",
     {{"INIVALID", 'C', 7, 0}, {"FIMVALID", 'C', 7, 0}, {"CLASSTRIB", 'C', 2, 0}, {"IND_ECD", 'C', 1, 0},
      {"INDDESFOL", 'C', 1, 0}, {"INDSITPJ", 'C', 1, 0}, {"NMCTT", 'C', 70, 0}, {"CPFCTT", 'C', 11, 0},
      {"FONEFIXO", 'C', 13, 0}, {"FONECEL", 'C', 13, 0}, {"EMAIL", 'C', 60, 0}, {"INDCONSTR", 'C', 1, 0},
      {"CDRF_REG", 'C', 1, 0}},
     {}},
    {"RF_PROCJ",
     {{"COD_REG", 'N', 10, 0}, {"TPPROC", 'C', 1, 0}, {"NRPROC", 'C', 21, 0}, {"INI_VALID", 'C', 7, 0},
      {"FIM_VALID", 'C', 7, 0}, {"INDAUTORI", 'C', 1, 0}, {"CODSUSP", 'C', 14, 0}, {"INDSUSP", 'C', 2, 0},
      {"DTDECISAO", 'D', 8, 0}, {"INDDEPOS", 'C', 1, 0}, {"UFVARA", 'C', 2, 0}, {"CODMUNIC", 'N', 7, 0},
      {"IDVARA", 'C', 4, 0}, {"CDRF_REG", 'C', 1, 0}},
     {"COD_REG"}},
    {"RF_HIST",
     {{"NO_REG", 'N', 10, 0}, {"COD_REG", 'N', 10, 0}, {"TIPO_REG", 'N', 3, 0}, {"EVENTO", 'C', 6, 0},
      {"TIPO", 'C', 45, 0}, {"REGISTRO", 'C', 1, 0}, {"OPCAO", 'C', 1, 0}, {"DATA", 'C', 10, 0},
      {"HORA", 'C', 8, 0}, {"MES_REF", 'C', 7, 0}, {"PERAPUR", 'C', 7, 0}, {"PROTOCOLO", 'C', 60, 0},
      {"COD_RET", 'C', 3, 0}, {"NR_RECIBO", 'C', 60, 0}, {"NR_ID", 'C', 36, 0}, {"VERS_LOTE", 'C', 10, 0},
      {"DESCRICAO", 'C', 100, 0}, {"ST_WEB", 'C', 1, 0}},
     {"COD_REG"}},
    {"RF_2010N",
     {{"NO_REG", 'N', 10, 0}, {"PER_APUR", 'C', 7, 0}, {"CNPJ_PRE", 'C', 14, 0}, {"NR_RECIBO", 'C', 60, 0}},
     {"NO_REG"}},
    {"RF_2020N",
     {{"NO_REG", 'N', 10, 0}, {"PER_APUR", 'C', 7, 0}, {"CNPJ_PRE", 'C', 14, 0}, {"NR_RECIBO", 'C', 60, 0}},
     {"NO_REG"}},
    {"RF_2040N", {{"NO_REG", 'N', 10, 0}, {"PER_APUR", 'C', 7, 0}, {"NR_RECIBO", 'C', 60, 0}}, {"NO_REG"}},
    {"RF_2050N", {{"NO_REG", 'N', 10, 0}, {"PER_APUR", 'C', 7, 0}, {"NR_RECIBO", 'C', 60, 0}}, {"NO_REG"}},
    {"RF_2055",
     {{"NO_REG", 'N', 10, 0}, {"PER_APUR", 'C', 7, 0}, {"NR_RECIBO", 'C', 60, 0}, {"ALTERADO", 'C', 1, 0}},
     {"NO_REG"}},
    {"RF_2060C", {{"NO_REG", 'N', 10, 0}, {"PER_APUR", 'C', 7, 0}, {"NR_RECIBO", 'C', 60, 0}}, {"NO_REG"}},
};

const TLayoutTabela& Layout(const std::string& nome) {
  for (const auto& l : kLayouts)
    if (l.Nome == nome) return l;
  throw std::logic_error("tabela sem layout: " + nome);
}

// Creates the table (and its CDX when it has tags), leaving out the columns in `sem`.
void CriarTabela(const std::string& pasta, const TLayoutTabela& l, const std::vector<std::string>& sem = {}) {
  std::vector<data::TDbfFieldSpec> campos;
  for (const auto& c : l.Colunas) {
    bool fora = false;
    for (const auto& s : sem) fora = fora || s == c.Nome;
    if (!fora)
      campos.push_back({c.Nome, c.Tipo, static_cast<uint8_t>(c.Tamanho), static_cast<uint8_t>(c.Decimais)});
  }
  const std::string dbf = (fs::path(pasta) / (l.Nome + ".DBF")).string();
  data::CreateDbfTable(dbf, campos, 850, !l.Tags.empty());
  if (!l.Tags.empty()) {
    auto t = data::TDbfTable::Open(dbf);
    std::vector<data::TCdxTagSpec> tags;
    for (const auto& tag : l.Tags) tags.push_back({tag, tag, "", false, false, false});
    data::TCdxIndex::Create((fs::path(pasta) / (l.Nome + ".CDX")).string(), *t, tags);
  }
}

// Appends one row; values by column name (text as UTF-8, numbers as text).
void Inserir(data::TDbfTable& t, const std::vector<std::pair<std::string, std::string>>& valores) {
  t.Append([&](data::TDbfRecord& r) {
    for (const auto& [campo, valor] : valores) r.SetString(t.FieldIndexOrThrow(campo), valor);
  });
}

std::unique_ptr<data::TDbfTable> Abrir(const std::string& pasta, const std::string& nome) {
  data::TDbfOptions o;
  o.Durable = false;  // a generated folder: nobody else is using it yet
  return data::TDbfTable::OpenInFolder(pasta, nome, o);
}

// MM/YYYY, the form the suite keeps in PER_APUR.
std::string MesAno(const std::string& anoMes) { return anoMes.substr(5, 2) + "/" + anoMes.substr(0, 4); }

void EscreverIdentificacao(const TOpcoesEmpresa& o) {
  const std::vector<std::string> semReinf = o.SemCampoReinf ? std::vector<std::string>{"REINF"} : std::vector<std::string>{};
  CriarTabela(o.Pasta, Layout("DADOS"), o.Sistema == 1 ? semReinf : std::vector<std::string>{});
  CriarTabela(o.Pasta, Layout("DADOSSIS"), o.Sistema == 1 ? std::vector<std::string>{} : semReinf);
  {
    auto t = Abrir(o.Pasta, "DADOS");
    std::vector<std::pair<std::string, std::string>> v = {{"TP_CGC", o.CPF ? "2" : "1"},
                                                          {"CGC", o.CPF ? "" : o.CNPJ},
                                                          {"CPF", o.CPF ? "12345678909" : ""},
                                                          {"EMPRESA", o.Empresa},
                                                          {"UF", "MG"},
                                                          {"MARLO_VER", std::to_string(o.MarloVer)}};
    if (!(o.Sistema == 1 && o.SemCampoReinf)) v.push_back({"REINF", o.Reinf});
    Inserir(*t, v);
  }
  {
    auto t = Abrir(o.Pasta, "DADOSSIS");
    std::vector<std::pair<std::string, std::string>> v = {{"CGC", o.CNPJ}, {"EMPRESA", o.Empresa}, {"UF", "MG"}};
    if (!(o.Sistema != 1 && o.SemCampoReinf)) v.push_back({"REINF", o.Reinf});
    Inserir(*t, v);
  }
}

void EscreverCadastros(const TOpcoesEmpresa& o) {
  CriarTabela(o.Pasta, Layout("ES_1000"));
  Inserir(*Abrir(o.Pasta, "ES_1000"), {{"INIVALID", "2018-01"},
                                       {"CLASSTRIB", "99"},
                                       {"IND_ECD", "1"},
                                       {"INDDESFOL", "0"},
                                       {"INDSITPJ", "0"},
                                       {"NMCTT", "José Antônio da Conceição"},
                                       {"CPFCTT", "12345678909"},
                                       {"FONEFIXO", "3133334444"},
                                       {"FONECEL", "31999998888"},
                                       {"EMAIL", "contato@empresateste.com.br"},
                                       {"INDCONSTR", "0"}});
  CriarTabela(o.Pasta, Layout("RF_PROCJ"));
  auto p = Abrir(o.Pasta, "RF_PROCJ");
  Inserir(*p, {{"COD_REG", "1"}, {"TPPROC", "2"}, {"NRPROC", "00012345620184013800"}, {"INI_VALID", "2018-01"},
               {"INDAUTORI", "1"}, {"CODSUSP", "1"}, {"INDSUSP", "01"}, {"DTDECISAO", "15/03/2018"},
               {"INDDEPOS", "N"}, {"UFVARA", "MG"}, {"CODMUNIC", "3106200"}, {"IDVARA", "12"}});
  Inserir(*p, {{"COD_REG", "2"}, {"TPPROC", "1"}, {"NRPROC", "12345678901234567"}, {"INI_VALID", "2019-06"},
               {"INDAUTORI", "1"}, {"CODSUSP", "2"}, {"INDSUSP", "92"}, {"DTDECISAO", "01/06/2019"},
               {"INDDEPOS", "S"}});
  CriarTabela(o.Pasta, Layout("RF_HIST"));
}

void EscreverEventos(const TOpcoesEmpresa& o) {
  const std::string per = MesAno(o.Periodo);
  CriarTabela(o.Pasta, Layout("RF_2010N"));
  auto t = Abrir(o.Pasta, "RF_2010N");
  Inserir(*t, {{"NO_REG", "1"}, {"PER_APUR", per}, {"CNPJ_PRE", "98765432000198"}});
  Inserir(*t, {{"NO_REG", "2"}, {"PER_APUR", per}, {"CNPJ_PRE", "98765432000198"}});
  CriarTabela(o.Pasta, Layout("RF_2020N"));
  Inserir(*Abrir(o.Pasta, "RF_2020N"), {{"NO_REG", "1"}, {"PER_APUR", per}, {"CNPJ_PRE", o.CNPJ}});
  CriarTabela(o.Pasta, Layout("RF_2040N"));
  Inserir(*Abrir(o.Pasta, "RF_2040N"), {{"NO_REG", "1"}, {"PER_APUR", per}});
  CriarTabela(o.Pasta, Layout("RF_2050N"));
  Inserir(*Abrir(o.Pasta, "RF_2050N"), {{"NO_REG", "1"}, {"PER_APUR", per}});
  CriarTabela(o.Pasta, Layout("RF_2055"));
  Inserir(*Abrir(o.Pasta, "RF_2055"), {{"NO_REG", "1"}, {"PER_APUR", per}, {"ALTERADO", "S"}});
  CriarTabela(o.Pasta, Layout("RF_2060C"));
  Inserir(*Abrir(o.Pasta, "RF_2060C"), {{"NO_REG", "1"}, {"PER_APUR", o.Periodo}});
}

void EscreverConfiguracao(const TOpcoesEmpresa& o) {
  if (o.ArquivoPFX.empty() && o.Serie.empty()) return;
  app::TParametros p;
  p.SistemaTipo = o.Sistema == 1 ? "1" : "2";
  p.PastaEmpresa = o.Pasta;
  const app::TArquivoCertificado arquivo = app::TArquivoCertificado::Para(p);
  if (o.Sistema == 1 && p.PrefixoInstalacao().empty())
    throw std::runtime_error("Para o sistema 1 a pasta da empresa deve conter /FIRMA no caminho: " + o.Pasta);
  app::TCertificadoArmazenado c;
  c.Diretorio = o.ArquivoPFX;
  c.Serie = o.Serie;
  c.Versao = o.Versao;
  if (!app::CifraSenha(o.SenhaPFX, c.SenhaCifrada, o.ChaveSenha.empty() ? app::ChaveSenhaPadrao : o.ChaveSenha))
    throw std::runtime_error("A senha não pode ser gravada no arquivo de configuração.");
  std::string erro;
  if (!arquivo.Gravar(c, erro)) throw std::runtime_error(erro);
}

}  // namespace

const std::vector<TLayoutTabela>& LayoutsTabelas() { return kLayouts; }

void CriarEmpresaExemplo(const TOpcoesEmpresa& o) {
  if (o.Periodo.size() != 7 || o.Periodo[4] != '-') throw std::runtime_error("Período deve ser AAAA-MM: " + o.Periodo);
  fs::create_directories(o.Pasta);
  EscreverIdentificacao(o);
  EscreverCadastros(o);
  EscreverEventos(o);
  EscreverConfiguracao(o);
}

}  // namespace empresa
