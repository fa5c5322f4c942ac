// Creates a new, empty company table: a dBase III / FoxPro DBF (version byte 0x03) with the
// code page's language-driver byte, and optionally marks it as having a production CDX (the
// index itself is built afterwards by TCdxIndex::Create, once the table exists).
// Used by the sample-company generator and by tests; the program itself never creates tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace data {

struct TDbfFieldSpec {
  std::string Name;    // at most 10 characters, letters, digits and '_'
  char Type = 'C';     // C, N, D, L
  uint8_t Length = 1;  // D is always 8 and L always 1, whatever is given
  uint8_t Decimals = 0;
};

// Writes the header of an empty table at path (replacing any file there). Throws EDbfError
// when a field spec is not one a DBF can hold.
void CreateDbfTable(const std::string& path, const std::vector<TDbfFieldSpec>& fields, int codePage = 850,
                    bool hasCdx = false);

}  // namespace data
