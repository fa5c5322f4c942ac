/*
 * Connects the data module to a company folder and hands out its DBF tables by name. It also
 * offers a test that files can be created in a folder, and two scans that find a row by record
 * number. Both scans walk records from 1 upward, skip deleted rows and return 0 when nothing
 * matches.
 */
#include "sDM1.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "DbfFile.h"
#include "Utilitarios.h"

namespace app {

// Both shared queries are built on the one connection, so Conectar redirects them too.
TsDM::TsDM() : ibqAuxiliar(AdsConnection1), ibqFilhos(AdsConnection1) {}

void TsDM::Conectar(const std::string& pasta) {
  // The queries are closed before the disconnect so neither keeps the old folder's tables open.
  ibqAuxiliar.Close();
  ibqFilhos.Close();
  AdsConnection1.Disconnect();
  AdsConnection1.Connect(pasta);
}

data::TDbfTable& TsDM::Tabela(const std::string& nome) {
  return AdsConnection1.Table(nome);
}

bool TsDM::TemTabela(const std::string& nome) const {
  // A name that IsSafeTableName rejects counts as absent, without any search on disk.
  return data::IsSafeTableName(nome) && !data::FindFileNoCase(Caminho(), nome + ".dbf").empty();
}

std::string ErroGravacaoPasta(const std::string& pasta) {
  // The process id in the name keeps two running copies from clashing. O_EXCL makes open fail
  // rather than reuse an existing file.
  const std::string prova = pasta + "/.tavo-reinf-gravacao-" + std::to_string(::getpid());
  const int fd = ::open(prova.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  ::unlink(prova.c_str());
  return "";
}

uint32_t LocalizarChaveInteira(const data::TDbfTable& tabela, const std::string& campo, int64_t chave) {
  const int f = tabela.FieldIndexOrThrow(campo);
  const char tipo = tabela.Fields()[f].Type;
  const uint32_t n = tabela.RecordCount();
  for (uint32_t r = 1; r <= n; ++r) {
    const data::TDbfRecord reg = tabela.Read(r);
    if (reg.Deleted() || reg.IsEmpty(f)) continue;
    if (tipo == 'C' || tipo == 'V') {
      const std::string t = Aparar(reg.AsString(f));
      // TextoInteiro is checked first, so text that is not an integer is skipped rather than
      // thrown by std::stoll.
      if (TextoInteiro(t) && std::stoll(t) == chave) return r;
    } else if (reg.AsInteger(f) == chave) {
      return r;
    }
  }
  return 0;
}

uint32_t PrimeiroRegistro(const data::TDbfTable& tabela) {
  const uint32_t n = tabela.RecordCount();
  for (uint32_t r = 1; r <= n; ++r)
    if (!tabela.Read(r).Deleted()) return r;
  return 0;
}

}  // namespace app
