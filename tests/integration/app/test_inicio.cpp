// tavo-reinf as the suite starts it: every refused start-up ends with its exact message and exit
// code, before anything is sent or written (every file of the company folder keeps its bytes).
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "AppTeste.h"
#include "DbfFile.h"

using namespace appteste;

namespace {

struct TCasoInicio {
  const char* nome;
  empresa::TOpcoesEmpresa opcoes;
  std::string sistema, modo, chave5, extra;
  bool apagarPasta;
  int codigo;
  std::string mensagem;  // expected in standard error (line breaks as the console shows them)
  std::string memo;      // expected in standard output
};

TEST(TavoReinfInicio, RefusedStartsGiveTheirMessageExitCodeAndWriteNothing) {
  auto semReinf = ComPfx();
  semReinf.SemCampoReinf = true;
  auto reinfVazio = ComPfx();
  reinfVazio.Reinf = "";
  auto reinfN = ComPfx();
  reinfN.Reinf = "N";
  auto marlo369 = ComPfx();
  marlo369.MarloVer = 369;
  auto semReinfDados = ComPfx();
  semReinfDados.Sistema = 1;
  semReinfDados.SemCampoReinf = true;
  const std::string ambiente = "Favor configurar o tipo de ambiente!\n \nProdução ou homologação.\n";
  std::vector<TCasoInicio> casos = {
      {"pasta inexistente", ComPfx(), "2", "3", "1", "", true, 1,
       "Erro ao conectar nos dados da empresa!\n \n", ""},
      {"DADOSSIS sem REINF", semReinf, "2", "3", "1", "", false, 1, "Favor converter os dados da empresa!\n",
       ""},
      {"DADOS sem REINF", semReinfDados, "1", "3", "1", "", false, 1,
       "Favor converter os dados da empresa!\n", ""},
      {"REINF vazio", reinfVazio, "2", "3", "1", "", false, 1, ambiente, ""},
      {"REINF N", reinfN, "2", "3", "1", "", false, 1, ambiente, ""},
      {"REINF N no modo 14 nada envia", reinfN, "2", "14", "2021-08", "'98765432000198'", false, 1, ambiente,
       ""},
      {"REINF vazio no modo 16 nada consulta", reinfVazio, "2", "16", "1.2.3", "1", false, 1,
       "Aguarde: Consultando Fechamento\n" + ambiente, ""},
      {"MARLO_VER 369", marlo369, "2", "3", "1", "", false, 1,
       "Favor converter os dados da empresa! Versão mínima: 370.\n", ""},
      {"chave não numérica", ComPfx(), "2", "3", "7 or 1=1", "", false, 1,
       "Parâmetro inválido: o argumento 5 (NO_REG do registro) deve ser um número inteiro.\n \nRecebido: \"7 "
       "or "
       "1=1\"\n",
       ""},
      {"COD_REG não numérico no modo 16", ComPfx(), "2", "16", "1.2.3", "'1;delete'", false, 1,
       "Aguarde: Consultando Fechamento\nParâmetro inválido: o argumento 6 (COD_REG do histórico) deve ser "
       "um número inteiro.\n \nRecebido: "
       "\"1;delete\"\n",
       ""},
      {"sem certificado na empresa, modo 14",
       {},
       "2",
       "14",
       "2021-08",
       "'98765432000198'",
       false,
       1,
       "",
       " \nCertificado não configurado nos dados da empresa.\n"},
      {"sem certificado na empresa, modo 3 (janela fica aberta)",
       {},
       "2",
       "3",
       "1",
       "",
       false,
       0,
       "",
       " \nCertificado não configurado nos dados da empresa.\n"},
      {"sem certificado no TavoeSocial",
       {},
       "1",
       "3",
       "1",
       "",
       false,
       0,
       "",
       " \nCertificado não configurado no TavoeSocial.\n \nFavor configurar o certificado no programa "
       "TavoeSocial "
       "para enviar as informações do EFD REINF.\n"},
      {"sem certificado e --enviar",
       {},
       "2",
       "3",
       "1",
       "--eventos R-2010 --enviar",
       false,
       1,
       "",
       " \nCertificado não configurado nos dados da empresa.\n"},
      {"modo desconhecido", ComPfx(), "2", "42", "", "", false, 0, "", ""},
      {"modo desconhecido só permite a exclusão", ComPfx(), "2", "42", "", "--eventos R-2010", false, 1,
       "R-2010 não está disponível neste modo.\n", ""},
      {"chave com sinal", ComPfx(), "2", "3", "+1", "", false, 1,
       "Parâmetro inválido: o argumento 5 (NO_REG do registro) deve ser um número inteiro.\n \nRecebido: "
       "\"+1\"\n",
       ""},
      {"modo 16 sem protocolo", ComPfx(), "2", "16", "", "", false, 1,
       "Modo 16 sem protocolo (argumento 5): nada a consultar.\n", ""},
  };
  // A mode that is not its code in digits is refused, never run as a mode that does nothing.
  for (const char* modo : {"014", "+14", "14abc", "1e1", "-3"})
    casos.push_back(
        {modo, ComPfx(), "2", modo, "08/2021", "", false, 1,
         std::string("Parâmetro inválido: o argumento 4 (modo) deve ser o código do modo, como 3 ou "
                     "14.\n \nRecebido: \"") +
             modo + "\"\n",
         ""});
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TEmpresaTeste e(c.opcoes);
    if (c.apagarPasta) std::filesystem::remove_all(e.pasta);
    const auto antes = e.Tabelas();
    const auto r = Programa(c.sistema + " " + Citar(e.pasta) + " usuario " + Citar(c.modo) + " " +
                            Citar(c.chave5) + " " + (c.extra.empty() ? "" : c.extra));
    EXPECT_EQ(r.codigo, c.codigo) << r.err;
    std::string esperado = c.mensagem;
    if (c.apagarPasta) esperado += e.pasta + "\n";
    EXPECT_EQ(r.err, esperado);
    EXPECT_EQ(r.out, c.memo);
    EXPECT_EQ(e.Tabelas(), antes);
  }
}

// The suite may pad the mode and the integer keys with blanks (and keep keys with zeros in front):
// the run is the mode's, here stopped at the signed event.
TEST(TavoReinfInicio, BlanksAroundTheModeAndKeysAreTheNumber) {
  struct Caso {
    std::string modo, chave5, chave6;
  };
  for (const auto& c : std::vector<Caso>{{" 14", "08/2021", "98765432000198"},
                                         {"14 ", "08/2021", "98765432000198"},
                                         {"3", " 1", ""},
                                         {" 3 ", "0001 ", ""}}) {
    SCOPED_TRACE("[" + c.modo + "] [" + c.chave5 + "]");
    TEmpresaTeste e(ComPfx());
    const auto r = Programa("2 " + Citar(e.pasta) + " usuario " + Citar(c.modo) + " " + Citar(c.chave5) +
                            " " + Citar(c.chave6) + " --gerar-xml");
    EXPECT_EQ(r.codigo, 0) << r.err;
    EXPECT_NE(r.out.find("XML assinado e validado: "), std::string::npos) << r.out << r.err;
  }
}

// A company folder the program cannot write, or a DADOS it cannot read, is not data of an older
// version: start-up says what is wrong (the folder, the table by name) and ends as a start-up error.
TEST(TavoReinfInicio, AnUnwritableFolderOrAnUnreadableDadosIsToldAsSuch) {
  struct TCaso {
    const char* nome;
    std::function<void(const std::string& dados)> estragar;
    std::string mensagem;  // how standard error starts
  };
  const std::vector<TCaso> casos = {
      {"DADOS de lixo",
       [](const std::string& dados) {
         std::ofstream(dados, std::ios::binary | std::ios::trunc) << std::string(700, '\x7F');
       },
       "Erro: A tabela DADOS da empresa está danificada ou não pode ser aberta!\n \nVersão de tabela não "
       "suportada"},
      {"DADOS menor que seu cabeçalho",
       [](const std::string& dados) {
         std::string b = teste::LerArquivo(dados);
         const size_t hl = static_cast<uint8_t>(b[8]) | static_cast<uint8_t>(b[9]) << 8;
         b.resize(hl + 3);
         std::ofstream(dados, std::ios::binary | std::ios::trunc) << b;
       },
       "Erro: Tabela DADOS danificada: o cabeçalho indica 1 registros"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TEmpresaTeste e(ComPfx());
    c.estragar(data::FindFileNoCase(e.pasta, "DADOS.DBF"));
    const auto antes = e.Tabelas();
    const auto r = Programa("2 " + Citar(e.pasta) + " usuario 3 1");
    EXPECT_EQ(r.codigo, 1) << r.err;
    EXPECT_EQ(r.err.rfind(c.mensagem, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find("Versão mínima"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(e.Tabelas(), antes);
  }

  // A folder nobody may write: permission bits stop an ordinary user, but root writes through
  // them, so as root the folder is made immutable (chattr +i), which stops root too.
  TEmpresaTeste e(ComPfx());
  const bool root = ::geteuid() == 0;
  const std::string travar = root ? "chattr +i " + Citar(e.pasta) : "chmod 0555 " + Citar(e.pasta);
  const std::string soltar = root ? "chattr -i " + Citar(e.pasta) : "chmod 0755 " + Citar(e.pasta);
  const auto travada = teste::RodarComando(travar);
  if (travada.codigo != 0) GTEST_SKIP() << "a pasta não pôde ser travada: " << travada.err;
  struct TSoltar {
    std::string comando;
    ~TSoltar() { teste::RodarComando(comando); }
  } soltarAoFim{soltar};
  const auto antes = e.Tabelas();
  const auto r = Programa("2 " + Citar(e.pasta) + " usuario 3 1");
  EXPECT_EQ(r.codigo, 1) << r.err;
  EXPECT_EQ(r.err.rfind("Erro: A pasta da empresa não pode ser gravada!\n \n" + e.pasta + "\n \n", 0), 0u)
      << r.err;
  EXPECT_EQ(r.err.find("Versão mínima"), std::string::npos) << r.err;
  EXPECT_EQ(e.Tabelas(), antes);
}

TEST(TavoReinfInicio, UsageErrorsAndHelp) {
  const auto ajuda = teste::RodarComando(Binario("src/tavo-reinf") + " --help");
  EXPECT_EQ(ajuda.codigo, 0);
  EXPECT_NE(ajuda.out.find("--consultar PROTOCOLO"), std::string::npos);
  EXPECT_NE(ajuda.out.find("Códigos de saída"), std::string::npos);
  EXPECT_EQ(Programa("2 /tmp").codigo, 1);
  EXPECT_EQ(Programa("2 /tmp u 3 --nao-existe").codigo, 1);
  EXPECT_EQ(Programa("2 /tmp u 3 --eventos").codigo, 1);
}

}  // namespace
