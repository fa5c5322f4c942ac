// Where the sourcing stops instead of building: the registration check with its exact memo texts,
// nothing found for the chosen event, keys and periods that cannot be read; and the dispatch on
// the event boxes. Headless, a stop is exit code 2 with the reason on standard output.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "DbfFile.h"
#include "ExecucaoConsole.h"
#include "SourcingTeste.h"
#include "pcnReinfR9000.h"

using namespace sourcing_teste;

namespace {

// Runs one SQL statement straight against the company's tables, so a test can blank or delete
// registration rows or corrupt periods before the window or the headless run reads them.
void Executar(const std::string& pasta, const std::string& sql) {
  data::TDbfConnection c(pasta);
  data::TDbfQuery q(c);
  q.SQL(sql);
  q.ExecSQL();
}

struct TSaida {
  int codigo;
  std::string out, err;
};

// Runs the program in-process as the console would. {"2", pasta, "u", "3", "99"} becomes
// "--headless --schemas <dir> 2 <pasta> u 3 99 --gerar-xml", and both streams are captured instead
// of printed.
TSaida Headless(std::vector<std::string> args) {
  args.insert(args.begin(), {"--headless", "--schemas", TAVO_SCHEMAS_DIR});
  // --gerar-xml goes last so that a successful run writes its files and prints one "XML assinado e
  // validado" line per file, which the stop cases check is absent.
  args.push_back("--gerar-xml");
  std::ostringstream out, err;
  const int codigo = app::ExecutarSemJanela(args, out, err);
  return {codigo, out.str(), err.str()};
}

// With no ES_1000 row at all, the check stops before any event is built. The exit code is csDados
// and the return tab is brought forward.
TEST(Cadastro, SemRegistroDoContribuinte) {
  const std::string pasta = NovaEmpresa("sem-es1000");
  Executar(pasta, " delete from ES_1000 ");
  TJanela j(pasta, "3", "1");
  EXPECT_FALSE(j.Gerar());
  EXPECT_EQ(
      j.Memo(),
      "Registro obrigatório não cadastrado.\n \nFavor cadastrar as Informações do Contribuinte (R-1000)\n \n"
      "Aba eSocial > EFD REINF > Eventos Tabelas > Informações do Contribuinte: R-1000\n");
  EXPECT_EQ(j.f->CodigoSaida, app::csDados);
  EXPECT_EQ(j.f->pagePrincipal.Active(), &j.f->tabDadosRetorno);
  EXPECT_EQ(j.f->ZIVuReinf1.Eventos().Count(), 0);
}

TEST(Cadastro, CamposObrigatoriosEmBranco) {
  const std::string pasta = NovaEmpresa("campos-es1000");
  // NMCTT is spaces, not empty: the check trims it and reports it as missing like the truly empty
  // INDSITPJ.
  Executar(pasta, " update ES_1000 set INDSITPJ = '', NMCTT = '   ' ");
  TJanela j(pasta, "1");
  EXPECT_FALSE(j.Gerar());
  EXPECT_EQ(j.Memo(),
            "Campo(s) obrigatório(s) não preenchido(s).\n \n"
            "Favor preencher os campos abaixo no Cadastro de Informações do Contribuinte (R-1000)\n \n"
            "Aba eSocial > EFD REINF > Eventos Tabelas > Informações do Contribuinte: R-1000\n"
            "\n - Indicativo da Situação da Pessoa Jurídica\n\n - Nome Contato Empresa:\n");
  // Each missing field adds an empty entry and then its label, which is why the memo shows a blank
  // line before every " - " item.
  EXPECT_EQ(j.f->logValidacao, (std::vector<std::string>{"", " - Indicativo da Situação da Pessoa Jurídica",
                                                         "", " - Nome Contato Empresa:"}));
  EXPECT_EQ(j.f->pagePrincipal.Active(), &j.f->tabDadosRetorno);

  // With seven fields blank, the memo lists them in a fixed order. INDSITPJ and NMCTT come after
  // the ECD and payroll fields, not in the order the updates set them.
  Executar(pasta,
           " update ES_1000 set INIVALID = '', CLASSTRIB = '', IND_ECD = '', INDDESFOL = '', CPFCTT = '' ");
  TJanela todos(pasta, "1");
  EXPECT_FALSE(todos.Gerar());
  EXPECT_NE(todos.Memo().find("\n - Início Validade(Ano-Mês)\n\n - Classificação Tributária\n\n"
                              " - Indicador de Obrigatoriedade ECD\n\n - Ind. Desoneração Folha\n\n"
                              " - Indicativo da Situação da Pessoa Jurídica\n\n - Nome Contato Empresa:\n\n"
                              " - Nº. CPF do Contato\n"),
            std::string::npos)
      << todos.Memo();
}

TEST(Despacho, CaixasMarcadas) {
  const std::string pasta = NovaEmpresa("despacho");
  struct TCaso {
    std::vector<app::TCaixaEvento> caixas;
    std::vector<TTipoEvento> esperados;
  };
  // R-9000 outranks every other box: with ce9000 marked only the exclusion is built, for the event
  // of the next marked box. Of ce2040 and ce2060 only R-2040 is built, while R-1000 and R-2098
  // each go out together with R-2099.
  const TCaso casos[] = {
      {{app::ce1000, app::ce2099}, {teR1000, teR2099}}, {{app::ce9000, app::ce2010, app::ce2099}, {teR9000}},
      {{app::ce2060, app::ce2040}, {teR2040}},  // the first in the dispatch order
      {{app::ce2098, app::ce2099}, {teR2098, teR2099}}, {{app::ce9000, app::ce2040, app::ce2060}, {teR9000}},
  };
  for (const auto& c : casos) {
    TJanela j(pasta, "99", "1");
    // The closing period, receipt and excluded period are filled so that R-2099, R-2098 and R-9000
    // each have what they need whichever boxes the case marks.
    j.f->edtCompFechamento.Text = "2021-08";
    j.f->edtRecibo.Text = "1-2-3";
    j.f->MesR9000 = "2021-08";  // the excluded event's period, as the receipt look-up leaves it
    for (auto cx : c.caixas) j.f->Caixa(cx).SetChecked(true);
    ASSERT_TRUE(j.f->PreencherXMLEventos()) << j.Memo();
    std::vector<TTipoEvento> gerados;
    j.f->ZIVuReinf1.Eventos().ReinfEventos.ParaCada(
        [&](TTipoEvento t, TReinfEvento&, int) { gerados.push_back(t); });
    EXPECT_EQ(gerados, c.esperados);
    // The expected tpEvento follows the second box. {ce9000, ce2010, ce2099} gives "R-2010", and
    // {ce9000, ce2040, ce2060} gives "R-2040".
    if (c.esperados[0] == teR9000) {
      EXPECT_EQ(j.f->ZIVuReinf1.Eventos().ReinfEventos.R9000()[0].evtExclusao.infoExclusao.tpEvento,
                c.caixas[1] == app::ce2010 ? "R-2010" : "R-2040");
    }
  }
}

// Nothing found, keys and periods that cannot be read: exit 2 and one line naming table and key.
TEST(Paradas, HeadlessSaiComCodigo2ENomeiaTabelaEChave) {
  const std::string pasta = NovaEmpresa("paradas");
  // Month 13 and the short "8/21" are both refused by the period reader, so modes 8 and 7 stop on
  // these rows and name table, field and NO_REG.
  Executar(pasta, " update RF_2060C set PER_APUR = '13/2021' ");
  Executar(pasta, " update RF_2050N set PER_APUR = '8/21' ");
  struct TCaso {
    std::vector<std::string> args;
    std::string linha;
  };
  // Arguments are company code, folder, user, mode, then the key(s) in positions 5 and 6. Mode 15
  // with no keys still names the table, quoting empty period and CNPJ. A non-numeric NO_REG is
  // reported by argument position. Modes 5, 9 and 10 name events the program does not build.
  const TCaso casos[] = {
      {{"2", pasta, "u", "3", "99"},
       "R-2010: nenhum registro encontrado na tabela RF_2010N com NO_REG = 99. Nada a enviar."},
      {{"2", pasta, "u", "4", "7"},
       "R-2020: nenhum registro encontrado na tabela RF_2020N com NO_REG = 7. Nada a enviar."},
      {{"2", pasta, "u", "14", "09/2021", "98765432000198"},
       "R-2010: nenhum registro encontrado na tabela RF_2010N com PER_APUR = \"09/2021\" e CNPJ_PRE = "
       "\"98765432000198\". Nada a enviar."},
      {{"2", pasta, "u", "15"},
       "R-2020: nenhum registro encontrado na tabela RF_2020N com PER_APUR = \"\" e CNPJ_PRE = \"\". Nada a "
       "enviar."},
      {{"2", pasta, "u", "2", "9"},
       "R-1070: nenhum registro encontrado na tabela RF_PROCJ com COD_REG = 9. Nada a enviar."},
      {{"2", pasta, "u", "17", "4"},
       "R-2055: nenhum registro encontrado na tabela RF_2055 com NO_REG = 4. Nada a enviar."},
      {{"2", pasta, "u", "99", "x", "--eventos", "R-2040"},
       "R-2040: o NO_REG do registro da tabela RF_2040N (argumento 5) deve ser um número inteiro; recebido: "
       "\"x\"."},
      {{"2", pasta, "u", "8", "1"},
       "Tabela RF_2060C, campo PER_APUR, NO_REG 1: período inválido, use MM/AAAA ou AAAA-MM (lido: "
       "\"13/2021\")."},
      {{"2", pasta, "u", "7", "1"},
       "Tabela RF_2050N, campo PER_APUR, NO_REG 1: período inválido, use MM/AAAA ou AAAA-MM (lido: "
       "\"8/21\")."},
      {{"2", pasta, "u", "5", "1"}, "O evento R-2030 não é gerado por este programa. Nada a enviar."},
      {{"2", pasta, "u", "9", "1"}, "O evento R-2070 não é gerado por este programa. Nada a enviar."},
      {{"2", pasta, "u", "10", "1"}, "O evento R-3010 não é gerado por este programa. Nada a enviar."},
      {{"2", pasta, "u", "99"}, "Nenhum evento marcado para envio. Nada a enviar."},
  };
  for (const auto& c : casos) {
    const TSaida s = Headless(c.args);
    // Every stop, whatever its cause, exits with csDados, prints its exact line, and must not have
    // produced a signed file.
    EXPECT_EQ(s.codigo, app::csDados) << c.linha << "\n" << s.err;
    EXPECT_TRUE(teste::TemLinha(s.out, c.linha)) << s.out;
    EXPECT_EQ(s.out.find("XML assinado"), std::string::npos) << s.out;
  }
  int arquivos = 0;
  std::error_code ec;
  // The error_code form lets a missing DocREINF folder end the loop quietly, leaving the count at
  // 0.
  for (fs::directory_iterator it(fs::path(pasta) / "DocREINF", ec), fim; !ec && it != fim; it.increment(ec))
    arquivos += it->path().extension() == ".xml";
  EXPECT_EQ(arquivos, 0);
}

// A table shorter than its header states (RF_2010N cut inside its second invoice, RF_2010P left
// with two of its six service rows): nothing is built from the rows left. Exit 2, a memo line
// naming the table, no event file; `reinfctl dbf check` calls the same table damaged.
TEST(Paradas, TabelaMenorQueSeuCabecalhoNadaGera) {
  struct TCaso {
    const char* tabela;
    size_t registros;  // whole records left
    bool cortado;      // and part of the next one
  };
  // RF_2010N keeps one whole record plus half of the second, and RF_2010P keeps exactly two whole
  // records. Both headers still announce the original counts.
  for (const TCaso& c : {TCaso{"RF_2010N", 1, true}, TCaso{"RF_2010P", 2, false}}) {
    SCOPED_TRACE(c.tabela);
    const std::string pasta = NovaEmpresa(std::string("danificada-") + c.tabela);
    const std::string arquivo = data::FindFileNoCase(pasta, std::string(c.tabela) + ".dbf");
    std::string dbf = teste::LerArquivo(arquivo);
    // Header length is read from bytes 8–9 and record length from bytes 10–11, both little-endian
    // as in the DBF header. The file is cut to header plus the kept records, plus half a record
    // when cortado.
    const size_t hl = static_cast<uint8_t>(dbf[8]) | static_cast<uint8_t>(dbf[9]) << 8;
    const size_t rl = static_cast<uint8_t>(dbf[10]) | static_cast<uint8_t>(dbf[11]) << 8;
    dbf.resize(hl + c.registros * rl + (c.cortado ? rl / 2 : 0));
    { std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << dbf; }

    // Runs after the scoped stream has closed, so the truncated bytes are on disk when the tables
    // are opened.
    const TSaida s = Headless({"2", pasta, "u", "14", "08/2021", "98765432000198"});
    EXPECT_EQ(s.codigo, app::csDados) << s.out << s.err;
    EXPECT_NE(s.out.find(std::string("Tabela ") + c.tabela + " danificada: o cabeçalho indica"),
              std::string::npos)
        << s.out;
    EXPECT_EQ(s.out.find("XML assinado"), std::string::npos) << s.out;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(pasta) / "DocREINF", ec), fim; !ec && it != fim; it.increment(ec))
      EXPECT_NE(it->path().extension(), ".xml") << it->path();

    // The command-line tool must reach the same verdict on its own, with exit code 1 and the text
    // "tabela danificada".
    const auto check =
        teste::RodarComando(std::string(TAVO_BINARY_DIR) + "/tools/reinfctl dbf check '" + arquivo + "'");
    EXPECT_EQ(check.codigo, 1) << check.out;
    EXPECT_NE(check.out.find("tabela danificada"), std::string::npos) << check.out;
  }
}

// A first period without movement pasted past the keyboard filter stops the closing.
TEST(Paradas, PrimeiraCompetenciaIlegivel) {
  const std::string pasta = NovaEmpresa("primeira-comp");
  // Mode 12 builds R-2099. Its first-period field gets text the keyboard filter would have
  // refused, and the check stops with csDados and a memo quoting the text.
  TJanela j(pasta, "12");
  j.f->edtCompFechamento.Text = "2018-10";
  j.f->edtPrimeiraComp.Text = "2018-1x";
  EXPECT_FALSE(j.Gerar());
  EXPECT_EQ(
      j.Memo(),
      "R-2099: a primeira competência sem movimento deve ter o formato ANO-MÊS (recebido: \"2018-1x\").\n");
  EXPECT_EQ(j.f->CodigoSaida, app::csDados);
}

TEST(Paradas, GerarXMLImprimeUmaLinhaPorArquivo) {
  const std::string pasta = NovaEmpresa("linhas");
  const TSaida s = Headless({"2", pasta, "u", "14", "08/2021", "98765432000198"});
  ASSERT_EQ(s.codigo, app::csSucesso) << s.out << s.err;
  const std::string prefixo = "XML assinado e validado: ";
  const auto i = s.out.find(prefixo);
  ASSERT_NE(i, std::string::npos) << s.out;
  // The path runs from just after the prefix to the end of that line. When the line is the last
  // and has no newline, find returns npos and substr takes the rest.
  const std::string caminho = s.out.substr(i + prefixo.size(), s.out.find('\n', i) - i - prefixo.size());
  EXPECT_EQ(fs::path(caminho).parent_path(), fs::path(pasta) / "DocREINF");
  EXPECT_TRUE(fs::exists(caminho));
  // Besides existing inside the company's DocREINF folder, the written file must pass schema
  // validation by xmllint.
  ValidaComXmllint(caminho);

  // R-1000 with R-2099 in mode 99: two files, two lines.
  const TSaida dois =
      Headless({"2", pasta, "u", "99", "--eventos", "R-1000,R-2099", "--competencia", "202108"});
  // Mode 99 builds the events named by --eventos, here two, for the 202108 period. Each file gets
  // its own line.
  ASSERT_EQ(dois.codigo, app::csSucesso) << dois.out << dois.err;
  int linhas = 0;
  // Counts every occurrence of the prefix by restarting the search one character past the last
  // hit.
  for (size_t p = dois.out.find(prefixo); p != std::string::npos; p = dois.out.find(prefixo, p + 1)) ++linhas;
  EXPECT_EQ(linhas, 2) << dois.out;
}

}  // namespace
