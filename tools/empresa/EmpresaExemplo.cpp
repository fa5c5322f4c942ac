/*
 * Builds a sample company folder of dBase tables for the Reinf tooling. CriarEmpresaExemplo checks
 * the period and creates the folder, then writes the identification tables, the registries, the
 * event tables and, when asked, a certificate configuration. Every table is first created from its
 * entry in kLayouts, with a CDX index when the layout lists tags. It is then reopened and filled
 * one row at a time through Inserir, which sets columns by name. TOpcoesEmpresa decides which
 * identification table lacks the REINF column, CPF versus CNPJ, the period form of the R-2055 and
 * R-2060 tables, and how many extra invoices are added.
 */
#include "EmpresaExemplo.h"

#include <algorithm>
#include <array>
#include <cstdio>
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
     {{"TP_CGC", 'C', 1, 0},
      {"CGC", 'C', 14, 0},
      {"CPF", 'C', 11, 0},
      {"EMPRESA", 'C', 60, 0},
      {"UF", 'C', 2, 0},
      {"REINF", 'C', 1, 0},
      {"MARLO_VER", 'N', 5, 0}},
     {}},
    {"DADOSSIS", {{"CGC", 'C', 14, 0}, {"EMPRESA", 'C', 60, 0}, {"UF", 'C', 2, 0}, {"REINF", 'C', 1, 0}}, {}},
    {"ES_1000",
     {{"INIVALID", 'C', 7, 0},
      {"FIMVALID", 'C', 7, 0},
      {"CLASSTRIB", 'C', 2, 0},
      {"IND_ECD", 'C', 1, 0},
      {"INDDESFOL", 'C', 1, 0},
      {"INDSITPJ", 'C', 1, 0},
      {"NMCTT", 'C', 70, 0},
      {"CPFCTT", 'C', 11, 0},
      {"FONEFIXO", 'C', 13, 0},
      {"FONECEL", 'C', 13, 0},
      {"EMAIL", 'C', 60, 0},
      {"INDCONSTR", 'C', 1, 0},
      {"CDRF_REG", 'C', 1, 0}},
     {}},
    {"RF_PROCJ",
     {{"COD_REG", 'N', 10, 0},
      {"TPPROC", 'C', 1, 0},
      {"NRPROC", 'C', 21, 0},
      {"INI_VALID", 'C', 7, 0},
      {"FIM_VALID", 'C', 7, 0},
      {"INDAUTORI", 'C', 1, 0},
      {"CODSUSP", 'C', 14, 0},
      {"INDSUSP", 'C', 2, 0},
      {"DTDECISAO", 'D', 8, 0},
      {"INDDEPOS", 'C', 1, 0},
      {"UFVARA", 'C', 2, 0},
      {"CODMUNIC", 'N', 7, 0},
      {"IDVARA", 'C', 4, 0},
      {"CDRF_REG", 'C', 1, 0}},
     {"COD_REG"}},
    {"RF_HIST",
     {{"NO_REG", 'N', 10, 0},
      {"COD_REG", 'N', 10, 0},
      {"TIPO_REG", 'N', 3, 0},
      {"EVENTO", 'C', 6, 0},
      {"TIPO", 'C', 45, 0},
      {"REGISTRO", 'C', 1, 0},
      {"OPCAO", 'C', 1, 0},
      {"DATA", 'C', 10, 0},
      {"HORA", 'C', 8, 0},
      {"MES_REF", 'C', 7, 0},
      {"PERAPUR", 'C', 7, 0},
      {"PROTOCOLO", 'C', 60, 0},
      {"COD_RET", 'C', 3, 0},
      {"NR_RECIBO", 'C', 60, 0},
      {"NR_ID", 'C', 36, 0},
      {"VERS_LOTE", 'C', 10, 0},
      {"DESCRICAO", 'C', 100, 0},
      {"ST_WEB", 'C', 1, 0}},
     {"COD_REG"}},
    // The invoice tables: keys as the suite keeps them (N 10), amounts of services taken and
    // provided with two decimals (vlrBruto and the totals allow 14 integer digits), series and
    // numbers as long as the layouts allow (serie 5, numDocto 15), service type of 9 digits.
    {"RF_2010N",
     {{"NO_REG", 'N', 10, 0},
      {"PER_APUR", 'C', 7, 0},
      {"CNPJ_PRE", 'C', 14, 0},
      {"NR_RECIBO", 'C', 60, 0},
      {"SERIE_NFS", 'C', 5, 0},
      {"NUM_NFS", 'C', 15, 0},
      {"DATA_NFS", 'D', 8, 0},
      {"VR_BRUTO", 'N', 17, 2},
      {"VR_B_RET", 'N', 17, 2},
      {"VR_R_PRI", 'N', 17, 2}},
     {"NO_REG"}},
    {"RF_2010P",
     {{"NO_REG", 'N', 10, 0}, {"TP_SERV", 'C', 9, 0}, {"VR_B_RET", 'N', 17, 2}, {"VR_RET", 'N', 17, 2}},
     {"NO_REG"}},
    {"RF_2020N",
     {{"NO_REG", 'N', 10, 0},
      {"PER_APUR", 'C', 7, 0},
      {"CNPJ_PRE", 'C', 14, 0},
      {"NR_RECIBO", 'C', 60, 0},
      {"SERIE_NFS", 'C', 5, 0},
      {"NUM_NFS", 'C', 15, 0},
      {"DATA_NFS", 'D', 8, 0},
      {"VR_BRUTO", 'N', 17, 2},
      {"VR_B_RET", 'N', 17, 2},
      {"VR_R_PRI", 'N', 17, 2}},
     {"NO_REG"}},
    {"RF_2020P",
     {{"NO_REG", 'N', 10, 0}, {"TP_SERV", 'C', 9, 0}, {"VR_B_RET", 'N', 17, 2}, {"VR_RET", 'N', 17, 2}},
     {"NO_REG"}},
    // descRecurso holds 20 characters.
    {"RF_2040N",
     {{"NO_REG", 'N', 10, 0},
      {"PER_APUR", 'C', 7, 0},
      {"NR_RECIBO", 'C', 60, 0},
      {"CNPJ_ADESP", 'C', 14, 0},
      {"VR_BRUTO", 'N', 17, 2},
      {"VR_RET", 'N', 17, 2},
      {"VR_N_RET", 'N', 17, 2},
      {"DESCRICAO", 'C', 20, 0}},
     {"NO_REG"}},
    // Rural production and CPRB amounts are fixed-point currency with four decimals.
    {"RF_2050N",
     {{"NO_REG", 'N', 10, 0},
      {"PER_APUR", 'C', 7, 0},
      {"NR_RECIBO", 'C', 60, 0},
      {"VR_BRUTO", 'N', 19, 4},
      {"VR_CONT", 'N', 19, 4},
      {"VR_GILR", 'N', 19, 4},
      {"VR_SENAR", 'N', 19, 4},
      {"VR_C_SUSP", 'N', 19, 4},
      {"VR_G_SUSP", 'N', 19, 4},
      {"VR_S_SUSP", 'N', 19, 4}},
     {"NO_REG"}},
    // PERAPUR is the period the R-2055 reads (PER_APUR is kept for the suite); NRINSC the producer's
    // CPF (11) or CNPJ (14).
    {"RF_2055",
     {{"NO_REG", 'N', 10, 0},
      {"PER_APUR", 'C', 7, 0},
      {"NR_RECIBO", 'C', 60, 0},
      {"ALTERADO", 'C', 1, 0},
      {"PERAPUR", 'C', 7, 0},
      {"NRINSC", 'C', 14, 0},
      {"VRBRUTO", 'N', 19, 4},
      {"VRCPDESCPR", 'N', 19, 4},
      {"VRRATDESPR", 'N', 19, 4},
      {"VRSENAR", 'N', 19, 4}},
     {"NO_REG"}},
    {"RF_2060C",
     {{"NO_REG", 'N', 10, 0},
      {"PER_APUR", 'C', 7, 0},
      {"NR_RECIBO", 'C', 60, 0},
      {"VLR_REC", 'N', 19, 4},
      {"VLR_APUR", 'N', 19, 4}},
     {"NO_REG"}},
    // codAtivEcon has 8 digits.
    {"RF_2060A",
     {{"NO_REG", 'N', 10, 0},
      {"COD_ATV", 'C', 8, 0},
      {"VLR_REC", 'N', 19, 4},
      {"VLR_EXC", 'N', 19, 4},
      {"VLR_ADC", 'N', 19, 4},
      {"VLR_BASE", 'N', 19, 4},
      {"VLR_CONT", 'N', 19, 4}},
     {"NO_REG"}},
};

// Linear search by table name. An unknown name throws logic_error instead of returning anything.
const TLayoutTabela& Layout(const std::string& nome) {
  for (const auto& l : kLayouts)
    if (l.Nome == nome) return l;
  throw std::logic_error("tabela sem layout: " + nome);
}

// Creates the table (and its CDX when it has tags), leaving out the columns in `sem`.
void CriarTabela(const std::string& pasta, const TLayoutTabela& l, const std::vector<std::string>& sem = {}) {
  std::vector<data::TDbfFieldSpec> campos;
  // A column is left out only when its name exactly matches an entry of `sem`. Columns keep the
  // layout's order.
  for (const auto& c : l.Colunas) {
    bool fora = false;
    for (const auto& s : sem) fora = fora || s == c.Nome;
    if (!fora)
      campos.push_back({c.Nome, c.Tipo, static_cast<uint8_t>(c.Tamanho), static_cast<uint8_t>(c.Decimais)});
  }
  // The file is named after the layout, for example DADOS gives pasta/DADOS.DBF.
  const std::string dbf = (fs::path(pasta) / (l.Nome + ".DBF")).string();
  // The last argument is true only when the layout has tags, matching the CDX that is built next.
  data::CreateDbfTable(dbf, campos, 850, !l.Tags.empty());
  if (!l.Tags.empty()) {
    // The index is built over the table just created, which is why the table is reopened first.
    auto t = data::TDbfTable::Open(dbf);
    std::vector<data::TCdxTagSpec> tags;
    // Each tag is made from the column of the same name, which is passed as the first two fields.
    for (const auto& tag : l.Tags) tags.push_back({tag, tag, "", false, false, false});
    data::TCdxIndex::Create((fs::path(pasta) / (l.Nome + ".CDX")).string(), *t, tags);
  }
}

// Appends one row; values by column name (text as UTF-8, numbers as text).
void Inserir(data::TDbfTable& t, const std::vector<std::pair<std::string, std::string>>& valores) {
  // Columns not named in `valores` keep whatever Append leaves in the new record. A name the table
  // lacks throws from FieldIndexOrThrow and aborts the row.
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
std::string MesAno(const std::string& anoMes) {
  // Expects YYYY-MM as checked by CriarEmpresaExemplo: "2024-03" becomes "03/2024".
  return anoMes.substr(5, 2) + "/" + anoMes.substr(0, 4);
}

// REINF is dropped from DADOS for system 1 and from DADOSSIS for any other system, and only when
// SemCampoReinf is set. The other table always keeps it.
void EscreverIdentificacao(const TOpcoesEmpresa& o) {
  const std::vector<std::string> semReinf =
      o.SemCampoReinf ? std::vector<std::string>{"REINF"} : std::vector<std::string>{};
  CriarTabela(o.Pasta, Layout("DADOS"), o.Sistema == 1 ? semReinf : std::vector<std::string>{});
  CriarTabela(o.Pasta, Layout("DADOSSIS"), o.Sistema == 1 ? std::vector<std::string>{} : semReinf);
  {
    auto t = Abrir(o.Pasta, "DADOS");
    // With CPF set, the row is type 2 with a fixed CPF and an empty CGC. Otherwise it is type 1
    // with the options' CNPJ.
    std::vector<std::pair<std::string, std::string>> v = {{"TP_CGC", o.CPF ? "2" : "1"},
                                                          {"CGC", o.CPF ? "" : o.CNPJ},
                                                          {"CPF", o.CPF ? "12345678909" : ""},
                                                          {"EMPRESA", o.Empresa},
                                                          {"UF", "MG"},
                                                          {"MARLO_VER", std::to_string(o.MarloVer)}};
    // The value is written only where the column exists, since Inserir would throw on a missing
    // column.
    if (!(o.Sistema == 1 && o.SemCampoReinf)) v.push_back({"REINF", o.Reinf});
    Inserir(*t, v);
  }
  {
    auto t = Abrir(o.Pasta, "DADOSSIS");
    std::vector<std::pair<std::string, std::string>> v = {
        {"CGC", o.CNPJ}, {"EMPRESA", o.Empresa}, {"UF", "MG"}};
    // This mirrors the condition used when DADOSSIS was created without REINF.
    if (!(o.Sistema != 1 && o.SemCampoReinf)) v.push_back({"REINF", o.Reinf});
    Inserir(*t, v);
  }
}

// Writes one ES_1000 row and two RF_PROCJ processes, and leaves RF_HIST empty.
void EscreverCadastros(const TOpcoesEmpresa& o) {
  CriarTabela(o.Pasta, Layout("ES_1000"));
  // The table returned by Abrir lives only until the end of this statement, which is enough for
  // one row.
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
  Inserir(*p, {{"COD_REG", "1"},
               {"TPPROC", "2"},
               {"NRPROC", "00012345620184013800"},
               {"INI_VALID", "2018-01"},
               {"INDAUTORI", "1"},
               {"CODSUSP", "1"},
               {"INDSUSP", "01"},
               {"DTDECISAO", "15/03/2018"},
               {"INDDEPOS", "N"},
               {"UFVARA", "MG"},
               {"CODMUNIC", "3106200"},
               {"IDVARA", "12"}});
  // The second process leaves UFVARA, CODMUNIC and IDVARA blank, and so does the FIM_VALID column
  // of both.
  Inserir(*p, {{"COD_REG", "2"},
               {"TPPROC", "1"},
               {"NRPROC", "12345678901234567"},
               {"INI_VALID", "2019-06"},
               {"INDAUTORI", "1"},
               {"CODSUSP", "2"},
               {"INDSUSP", "92"},
               {"DTDECISAO", "01/06/2019"},
               {"INDDEPOS", "S"}});
  // Only created, so the history starts with no rows.
  CriarTabela(o.Pasta, Layout("RF_HIST"));
}

using TLinha = std::vector<std::pair<std::string, std::string>>;

// dd/mm/yyyy of a day of the period (the month's last day for a day past it: a period of February
// has no 30th).
std::string Dia(const std::string& anoMes, int dia) {
  // For example, "2024-02" with day 30 is a leap year, so the day is clamped to 29 and the result
  // is "29/02/2024".
  const int ano = std::stoi(anoMes.substr(0, 4)), mes = std::stoi(anoMes.substr(5, 2));
  const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
  const int dias[] = {31, bissexto ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1-12 skips the clamp, and the day is written as given.
  if (mes >= 1 && mes <= 12) dia = std::min(dia, dias[mes - 1]);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/", dia);
  return buf + anoMes.substr(5, 2) + "/" + anoMes.substr(0, 4);
}

// An invoice row of RF_2010N / RF_2020N.
TLinha Nota(int noReg, const std::string& per, const std::string& cnpj, const std::string& serie,
            const std::string& numero, const std::string& data, const std::string& bruto,
            const std::string& base, const std::string& retencao) {
  return {{"NO_REG", std::to_string(noReg)},
          {"PER_APUR", per},
          {"CNPJ_PRE", cnpj},
          {"SERIE_NFS", serie},
          {"NUM_NFS", numero},
          {"DATA_NFS", data},
          {"VR_BRUTO", bruto},
          {"VR_B_RET", base},
          {"VR_R_PRI", retencao}};
}

TLinha TipoServico(int noReg, const std::string& tipo, const std::string& base, const std::string& retencao) {
  return {{"NO_REG", std::to_string(noReg)}, {"TP_SERV", tipo}, {"VR_B_RET", base}, {"VR_RET", retencao}};
}

// Services taken: provider 98765432000198 with two invoices (the second with two service types),
// provider 11444777000161 with three, and, on request, a provider with many one-line invoices.
void EscreverServicosTomados(const TOpcoesEmpresa& o, const std::string& per) {
  // RF_2010N holds the invoices and RF_2010P their service types, linked by NO_REG. Each invoice's
  // types add up to its base: invoice 2 has 3000.00 + 2432.10 = 5432.10 and 330.00 + 267.53 =
  // 597.53.
  CriarTabela(o.Pasta, Layout("RF_2010N"));
  CriarTabela(o.Pasta, Layout("RF_2010P"));
  auto n = Abrir(o.Pasta, "RF_2010N");
  auto p = Abrir(o.Pasta, "RF_2010P");
  const std::string a = "98765432000198", b = "11444777000161";
  Inserir(*n, Nota(1, per, a, "1", "1001", Dia(o.Periodo, 5), "10000.00", "10000.00", "1100.00"));
  Inserir(*p, TipoServico(1, "100000001", "10000.00", "1100.00"));
  Inserir(*n, Nota(2, per, a, "A1", "2002", Dia(o.Periodo, 12), "5432.10", "5432.10", "597.53"));
  Inserir(*p, TipoServico(2, "100000001", "3000.00", "330.00"));
  Inserir(*p, TipoServico(2, "100000002", "2432.10", "267.53"));
  Inserir(*n, Nota(3, per, b, "1", "15", Dia(o.Periodo, 2), "1234.56", "1234.56", "135.80"));
  Inserir(*p, TipoServico(3, "100000003", "1234.56", "135.80"));
  Inserir(*n, Nota(4, per, b, "1", "16", Dia(o.Periodo, 16), "789.01", "789.01", "86.79"));
  Inserir(*p, TipoServico(4, "100000003", "789.01", "86.79"));
  // Day 30 is clamped by Dia in months shorter than 30 days.
  Inserir(*n, Nota(5, per, b, "1", "17", Dia(o.Periodo, 30), "100.10", "100.10", "11.01"));
  Inserir(*p, TipoServico(5, "100000003", "100.10", "11.01"));
  // Many invoices of one more provider, numbered after the others, amounts that binary sums drift on.
  for (int i = 0; i < o.NotasVolume; ++i) {
    // Numbering from 1000 keeps these rows apart from NO_REG 1-5 above.
    const int noReg = 1000 + i;
    // Cents cycle through 10..99: i = 0 gives "10", i = 89 gives "99" and i = 90 gives "10" again.
    const std::string centavos = std::to_string(10 + i % 90);
    // For example, i = 5 gives a gross and base of "105.15" and a retention of "0.15". The day
    // cycles through 1..28, which exists in every month.
    const std::string bruto = std::to_string(100 + i) + "." + centavos;
    Inserir(*n, Nota(noReg, per, kPrestadorVolume, "V", std::to_string(o.PrimeiraNotaVolume + i),
                     Dia(o.Periodo, 1 + i % 28), bruto, bruto, "0." + centavos));
    Inserir(*p, TipoServico(noReg, "100000001", bruto, "0." + centavos));
  }
}

// One invoice, one service type, with the company's own CNPJ in CNPJ_PRE.
void EscreverServicosPrestados(const TOpcoesEmpresa& o, const std::string& per) {
  CriarTabela(o.Pasta, Layout("RF_2020N"));
  CriarTabela(o.Pasta, Layout("RF_2020P"));
  Inserir(*Abrir(o.Pasta, "RF_2020N"),
          Nota(1, per, o.CNPJ, "E", "301", Dia(o.Periodo, 10), "8000.00", "8000.00", "880.00"));
  Inserir(*Abrir(o.Pasta, "RF_2020P"), TipoServico(1, "100000001", "8000.00", "880.00"));
}

void EscreverEventos(const TOpcoesEmpresa& o) {
  // The MM/YYYY form used by PER_APUR across the suite's tables.
  const std::string per = MesAno(o.Periodo);
  // The R-2055 and R-2060 tables keep the period in either form; the suite's other tables, MM/YYYY.
  const std::string perAberto = o.PeriodosMesAno ? per : o.Periodo;
  EscreverServicosTomados(o, per);
  EscreverServicosPrestados(o, per);
  CriarTabela(o.Pasta, Layout("RF_2040N"));
  Inserir(*Abrir(o.Pasta, "RF_2040N"), {{"NO_REG", "1"},
                                        {"PER_APUR", per},
                                        {"CNPJ_ADESP", "45997418000153"},
                                        {"VR_BRUTO", "50000.00"},
                                        {"VR_RET", "2500.00"},
                                        {"VR_N_RET", "0.00"},
                                        {"DESCRICAO", "Patrocínio camisa"}});
  CriarTabela(o.Pasta, Layout("RF_2050N"));
  // Amounts are written with four decimals to match the N 19,4 columns.
  Inserir(*Abrir(o.Pasta, "RF_2050N"), {{"NO_REG", "1"},
                                        {"PER_APUR", per},
                                        {"VR_BRUTO", "150000.0000"},
                                        {"VR_CONT", "1800.0000"},
                                        {"VR_GILR", "150.0000"},
                                        {"VR_SENAR", "375.0000"},
                                        {"VR_C_SUSP", "0.0000"},
                                        {"VR_G_SUSP", "0.0000"},
                                        {"VR_S_SUSP", "0.0000"}});
  CriarTabela(o.Pasta, Layout("RF_2055"));
  // NRINSC gets an 11-digit CPF, so the producer is a person.
  Inserir(*Abrir(o.Pasta, "RF_2055"), {{"NO_REG", "1"},
                                       {"PER_APUR", per},
                                       {"ALTERADO", "S"},
                                       {"PERAPUR", perAberto},
                                       {"NRINSC", "12345678909"},
                                       {"VRBRUTO", "25000.0000"},
                                       {"VRCPDESCPR", "300.0000"},
                                       {"VRRATDESPR", "25.0000"},
                                       {"VRSENAR", "50.0000"}});
  CriarTabela(o.Pasta, Layout("RF_2060C"));
  // VLR_REC is the sum of the activities' revenues (150000 + 100000 + 50000), and VLR_APUR the sum
  // of their contributions (2250 + 1485 + 750 = 4485).
  Inserir(*Abrir(o.Pasta, "RF_2060C"),
          {{"NO_REG", "1"}, {"PER_APUR", perAberto}, {"VLR_REC", "300000.0000"}, {"VLR_APUR", "4485.0000"}});
  CriarTabela(o.Pasta, Layout("RF_2060A"));
  auto a = Abrir(o.Pasta, "RF_2060A");
  // Each entry is COD_ATV, VLR_REC, VLR_EXC, VLR_ADC, VLR_BASE and VLR_CONT. The base is revenue
  // minus exclusions plus additions, and each contribution is 1.5% of its base, for example 99000
  // × 0.015 = 1485.
  const std::vector<std::array<const char*, 6>> atividades = {
      {"20622000", "150000.0000", "0.0000", "0.0000", "150000.0000", "2250.0000"},
      {"20912000", "100000.0000", "1000.0000", "0.0000", "99000.0000", "1485.0000"},
      {"47512000", "50000.0000", "0.0000", "0.0000", "50000.0000", "750.0000"}};
  // Every activity row has NO_REG 1, the key of the single RF_2060C row.
  for (const auto& v : atividades)
    Inserir(*a, {{"NO_REG", "1"},
                 {"COD_ATV", v[0]},
                 {"VLR_REC", v[1]},
                 {"VLR_EXC", v[2]},
                 {"VLR_ADC", v[3]},
                 {"VLR_BASE", v[4]},
                 {"VLR_CONT", v[5]}});
}

void EscreverConfiguracao(const TOpcoesEmpresa& o) {
  // Nothing is written unless a PFX file or a certificate serial was given.
  if (o.ArquivoPFX.empty() && o.Serie.empty()) return;
  app::TParametros p;
  p.SistemaTipo = o.Sistema == 1 ? "1" : "2";
  p.PastaEmpresa = o.Pasta;
  // Where the configuration is written is derived from the system type and the company folder.
  const app::TArquivoCertificado arquivo = app::TArquivoCertificado::Para(p);
  // For system 1, an empty installation prefix stops the whole step before anything is written.
  if (o.Sistema == 1 && p.PrefixoInstalacao().empty())
    throw std::runtime_error("Para o sistema 1 a pasta da empresa deve conter /FIRMA no caminho: " + o.Pasta);
  app::TCertificadoArmazenado c;
  c.Diretorio = o.ArquivoPFX;
  c.Serie = o.Serie;
  c.Versao = o.Versao;
  // The password is encrypted with the given key, or with the default when none is given. A
  // failure throws instead of storing it in the clear.
  if (!app::CifraSenha(o.SenhaPFX, c.SenhaCifrada,
                       o.ChaveSenha.empty() ? app::ChaveSenhaPadrao : o.ChaveSenha))
    throw std::runtime_error("A senha não pode ser gravada no arquivo de configuração.");
  std::string erro;
  // A write failure becomes runtime_error with the message Gravar reported.
  if (!arquivo.Gravar(c, erro)) throw std::runtime_error(erro);
}

}  // namespace

const std::vector<TLayoutTabela>& LayoutsTabelas() {
  return kLayouts;
}

// Only the length and the dash are checked here: "2024-3" is rejected, but the digits are first
// read by std::stoi in Dia.
void CriarEmpresaExemplo(const TOpcoesEmpresa& o) {
  if (o.Periodo.size() != 7 || o.Periodo[4] != '-')
    throw std::runtime_error("Período deve ser AAAA-MM: " + o.Periodo);
  // Existing folders are accepted, and any missing parents are created.
  fs::create_directories(o.Pasta);
  EscreverIdentificacao(o);
  EscreverCadastros(o);
  EscreverEventos(o);
  // Configuration comes last, so if it throws, the tables already written stay on disk.
  EscreverConfiguracao(o);
}

}  // namespace empresa
