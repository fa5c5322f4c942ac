/*
 * Writes an empty DBF: a 32-byte header, one 32-byte descriptor per field, a 0x0D terminator and a
 * 0x1A end marker. Every field is normalised and checked before the file is opened, so a bad spec
 * leaves any existing file untouched. The header length is 32 + 32·fields + 1; for example, three
 * fields give 129.
 */
#include "DbfCreate.h"

#include <cctype>
#include <ctime>
#include <fstream>
#include <set>

#include "DbfCodePage.h"
#include "DbfError.h"

namespace data {

namespace {

// Stores the low 16 bits of v little-endian.
void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Upper-cases the name and allows only letters, digits and '_'. D and L lengths are forced. N
// needs a length of 1–20, and a non-zero decimals count plus 2 must not exceed the length; for
// example, 10 with 8 passes but 10 with 9 fails.
TDbfFieldSpec Normalised(const TDbfFieldSpec& f) {
  TDbfFieldSpec r = f;
  for (char& c : r.Name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (r.Name.empty() || r.Name.size() > 10) throw EDbfError("Nome de campo inválido: '" + f.Name + "'");
  for (char c : r.Name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
      throw EDbfError("Nome de campo inválido: '" + f.Name + "'");
  switch (r.Type) {
    case 'C':
      if (r.Length == 0) throw EDbfError("Campo " + r.Name + ": tamanho zero");
      r.Decimals = 0;
      break;
    case 'N':
      if (r.Length == 0 || r.Length > 20 || (r.Decimals && r.Decimals + 2 > r.Length))
        throw EDbfError("Campo " + r.Name + ": tamanho numérico inválido");
      break;
    case 'D':
      r.Length = 8;
      r.Decimals = 0;
      break;
    case 'L':
      r.Length = 1;
      r.Decimals = 0;
      break;
    default:
      throw EDbfError("Campo " + r.Name + ": tipo '" + std::string(1, r.Type) + "' não suportado");
  }
  return r;
}

}  // namespace

void CreateDbfTable(const std::string& path, const std::vector<TDbfFieldSpec>& fields, int codePage,
                    bool hasCdx) {
  if (fields.empty() || fields.size() > 254)
    throw EDbfError("Tabela sem campos ou com campos demais: " + path);
  std::string header(32, '\0');
  std::set<std::string> names;
  // Each field's offset is the running length so far, so the first field sits at offset 1.
  uint32_t recordLength = 1;  // the delete flag
  std::string descriptors;
  for (const auto& spec : fields) {
    const TDbfFieldSpec f = Normalised(spec);
    if (!names.insert(f.Name).second) throw EDbfError("Campo repetido: " + f.Name);
    std::string d(32, '\0');
    d.replace(0, f.Name.size(), f.Name);
    d[11] = f.Type;
    // FoxPro keeps the field's offset in the record here; dBase III readers ignore it.
    d[12] = static_cast<char>(recordLength & 0xFF);
    d[13] = static_cast<char>((recordLength >> 8) & 0xFF);
    d[16] = static_cast<char>(f.Length);
    d[17] = static_cast<char>(f.Decimals);
    descriptors += d;
    recordLength += f.Length;
  }
  // The record length must fit the 16-bit header word.
  if (recordLength > 65535) throw EDbfError("Registro longo demais: " + path);
  const uint32_t headerLength = 32 + static_cast<uint32_t>(descriptors.size()) + 1;

  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  header[0] = 0x03;
  header[1] = static_cast<char>(tm.tm_year);  // years since 1900, as dBase III keeps them
  header[2] = static_cast<char>(tm.tm_mon + 1);
  header[3] = static_cast<char>(tm.tm_mday);
  // bytes 4-7: record count 0
  Put16(header, 8, headerLength);
  Put16(header, 10, recordLength);
  // Byte 28 is 1 when the table is marked as having a CDX, and 0 otherwise.
  header[28] = hasCdx ? 0x01 : 0x00;
  header[29] = static_cast<char>(TDbfCodePage::ToMark(codePage));

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw EDbfError("Não foi possível criar a tabela: " + path);
  out << header << descriptors << '\x0D' << '\x1A';
  out.flush();
  if (!out) throw EDbfError("Erro ao gravar a tabela: " + path);
}

}  // namespace data
