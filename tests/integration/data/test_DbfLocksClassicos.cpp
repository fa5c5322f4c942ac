// Our writes against another program that locks the way the classic xBase engines do: POSIX record
// locks (a separate python process, fcntl.lockf) at the documented offsets of each scheme, on a table
// with a structural index (FoxPro offsets) and on one without (dBase offsets), both as the sample
// company has them. Each side must see the other's record and header locks, and appends from both
// at once must lose no row.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>

#include "DbfTable.h"
#include "DbfTestUtil.h"
#include "DbfreadTeste.h"
#include "EmpresaExemplo.h"

using namespace data;
using namespace dbftest;

namespace {

// The classic writer (escritor_classico.py) on one table, driven line by line: each answer comes
// once the python process has done what was asked, so a held lock is held when Pedir returns.
class TEscritorClassico {
 public:
  explicit TEscritorClassico(const std::string& tabela) {
    int entrada[2], saida[2];
    if (::pipe(entrada) != 0 || ::pipe(saida) != 0) return;
    FPid = ::fork();
    if (FPid == 0) {
      ::dup2(entrada[0], STDIN_FILENO);
      ::dup2(saida[1], STDOUT_FILENO);
      for (int fd : {entrada[0], entrada[1], saida[0], saida[1]}) ::close(fd);
      const std::string script =
          std::string(TAVO_SOURCE_DIR) + "/tests/integration/data/escritor_classico.py";
      ::execl("/usr/bin/python3", "python3", script.c_str(), tabela.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(entrada[0]);
    ::close(saida[1]);
    FEntrada = entrada[1];
    FSaida = saida[0];
  }
  ~TEscritorClassico() {
    if (FEntrada >= 0) ::close(FEntrada);  // end of input: the script ends
    if (FSaida >= 0) ::close(FSaida);
    if (FPid > 0) ::waitpid(FPid, nullptr, 0);
  }
  TEscritorClassico(const TEscritorClassico&) = delete;
  TEscritorClassico& operator=(const TEscritorClassico&) = delete;

  // Sends a command; its answer line ("" when the process gave none within 120 s).
  std::string Pedir(const std::string& comando) {
    Enviar(comando);
    return Resposta();
  }
  void Enviar(const std::string& comando) {
    const std::string linha = comando + "\n";
    if (::write(FEntrada, linha.data(), linha.size()) != static_cast<ssize_t>(linha.size()))
      FPendente.clear();
  }
  std::string Resposta() {
    for (;;) {
      const auto fim = FPendente.find('\n');
      if (fim != std::string::npos) {
        const std::string linha = FPendente.substr(0, fim);
        FPendente.erase(0, fim + 1);
        return linha;
      }
      pollfd p{FSaida, POLLIN, 0};
      if (::poll(&p, 1, 120000) <= 0) return "";
      char buf[256];
      const ssize_t n = ::read(FSaida, buf, sizeof buf);
      if (n <= 0) return "";
      FPendente.append(buf, static_cast<std::size_t>(n));
    }
  }

 private:
  pid_t FPid = -1;
  int FEntrada = -1, FSaida = -1;
  std::string FPendente;
};

struct TCaso {
  std::string tabela;   // of the sample company
  std::string esquema;  // the lock scheme its header announces
  std::string campo;    // a text field the writers fill
};

const TCaso kCasos[] = {{"RF_2010N", "fox", "NR_RECIBO"}, {"ES_1000", "dbase", "NMCTT"}};

// The sample company in a temporary folder; returns the path of the table.
std::string Empresa(const PastaTemporaria& dir, const std::string& tabela) {
  empresa::TOpcoesEmpresa o;
  o.Pasta = dir.Caminho().string();
  empresa::CriarEmpresaExemplo(o);
  return dir / (tabela + ".DBF");
}

// The table's files (the table and its index, when it has one), byte for byte.
std::map<std::string, std::string> Arquivos(const std::string& tabela) {
  std::map<std::string, std::string> r;
  for (const char* ext : {".DBF", ".CDX"}) {
    const fs::path p = fs::path(tabela).replace_extension(ext);
    if (fs::exists(p)) r[ext] = LerArquivo(p);
  }
  return r;
}

}  // namespace

TEST(DbfLocksClassicos, EachSideSeesTheOthersRecordAndHeaderLocks) {
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.tabela);
    PastaTemporaria dir;
    const std::string tabela = Empresa(dir, c.tabela);
    TDbfOptions opt;
    opt.LockTimeoutMs = 300;
    auto t = TDbfTable::Open(tabela, opt);
    const int campo = t->FieldIndex(c.campo);
    if (t->RecordCount() < 2) t->Append([&](TDbfRecord& r) { r.SetString(campo, "Segunda"); });
    TEscritorClassico outro(tabela);
    ASSERT_EQ(outro.Pedir("scheme"), c.esquema);

    // Its lock on row 1 holds our update of row 1 off (nothing written); row 2 stays writable.
    ASSERT_EQ(outro.Pedir("hold-record 1"), "held");
    auto antes = Arquivos(tabela);
    EXPECT_THROW(t->Update(1, [&](TDbfRecord& r) { r.SetString(campo, "Nossa"); }), EDbfLockError);
    EXPECT_EQ(Arquivos(tabela), antes);
    t->Update(2, [&](TDbfRecord& r) { r.SetString(campo, "Livre"); });
    ASSERT_EQ(outro.Pedir("release"), "ok");
    t->Update(1, [&](TDbfRecord& r) { r.SetString(campo, "Nossa"); });
    EXPECT_EQ(t->Read(1).AsString(campo), "Nossa");

    // Its header lock holds our append off.
    ASSERT_EQ(outro.Pedir("hold-header"), "held");
    antes = Arquivos(tabela);
    EXPECT_THROW(t->Append([&](TDbfRecord& r) { r.SetString(campo, "Nova"); }), EDbfLockError);
    EXPECT_EQ(Arquivos(tabela), antes);
    ASSERT_EQ(outro.Pedir("release"), "ok");
    const uint32_t nova = t->Append([&](TDbfRecord& r) { r.SetString(campo, "Nova"); });

    // While we write a row, it finds that row's lock taken and the next one free; while we append,
    // the header lock and the new row's lock taken.
    t->Update(1, [&](TDbfRecord& r) {
      EXPECT_EQ(outro.Pedir("probe-record 1"), "busy");
      EXPECT_EQ(outro.Pedir("probe-record 2"), "free");
      r.SetString(campo, "De novo");
    });
    t->Append([&](TDbfRecord& r) {
      EXPECT_EQ(outro.Pedir("probe-header"), "busy");
      EXPECT_EQ(outro.Pedir("probe-record " + std::to_string(nova + 1)), "busy");
      EXPECT_EQ(outro.Pedir("probe-record " + std::to_string(nova)), "free");
      r.SetString(campo, "Outra");
    });
    EXPECT_EQ(outro.Pedir("probe-header"), "free");
  }
}

// The classic writer and our engine append to the table without an index at the same moment (both
// wait on one start signal): every row of both is there, as python3-dbfread reads the table.
TEST(DbfLocksClassicos, AppendsWithAClassicWriterLoseNoRow) {
  const TCaso& c = kCasos[1];
  PastaTemporaria dir;
  const std::string tabela = Empresa(dir, c.tabela);
  const auto antes = teste::ColunaDbfread(tabela, c.campo);
  constexpr int kPorEscritor = 40;
  int largada[2];
  ASSERT_EQ(::pipe(largada), 0);
  const pid_t nosso = ::fork();
  ASSERT_GE(nosso, 0);
  if (nosso == 0) {
    ::close(largada[1]);
    char x;
    if (::read(largada[0], &x, 1) != 1) ::_exit(2);
    try {
      auto t = TDbfTable::Open(tabela);
      const int campo = t->FieldIndex(c.campo);
      for (int i = 0; i < kPorEscritor; ++i)
        t->Append([&](TDbfRecord& r) { r.SetString(campo, "NOSSO-" + std::to_string(i)); });
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  ::close(largada[0]);
  TEscritorClassico outro(tabela);
  ASSERT_EQ(outro.Pedir("scheme"), "dbase");
  // Both start together: our writer on the signal, the classic one on its command.
  ASSERT_EQ(::write(largada[1], "x", 1), 1);
  outro.Enviar("append " + std::to_string(kPorEscritor) + " " + c.campo + " CLASSICO");
  EXPECT_EQ(outro.Resposta(), "ok");
  int st = 0;
  ::waitpid(nosso, &st, 0);
  ::close(largada[1]);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;

  const auto depois = teste::ColunaDbfread(tabela, c.campo);
  ASSERT_EQ(depois.size(), antes.size() + 2 * kPorEscritor);
  std::map<std::string, int> vistos;
  for (std::size_t i = antes.size(); i < depois.size(); ++i) ++vistos[depois[i]];
  for (int i = 0; i < kPorEscritor; ++i)
    for (const std::string prefixo : {"NOSSO-", "CLASSICO-"})
      EXPECT_EQ(vistos[prefixo + std::to_string(i)], 1) << prefixo << i;
  // Our engine reads the same count from the header that the last writer left.
  EXPECT_EQ(TDbfTable::Open(tabela)->RecordCount(), depois.size());
}
