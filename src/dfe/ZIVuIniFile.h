// In-memory INI file: sections in square brackets, "key=value" lines; blank lines and lines
// starting with ";" are ignored, blanks around a line are ignored, and section and key names
// are compared without regard to case (ASCII). Files are Windows-1252 text (a UTF-8 file with
// its byte-order mark is read as UTF-8); the values are UTF-8 inside the program.
#pragma once

#include <string>
#include <vector>

class TMemIniFile {
 public:
  TMemIniFile() = default;
  // Reads a file; a missing file gives an empty INI. Returns false when the file could not be read.
  bool LoadFromFile(const std::string& arquivo);
  // Replaces the content by a UTF-8 text.
  void SetText(const std::string& texto);
  std::string GetText() const;
  // Writes the content as Windows-1252 text (characters outside it become "?").
  bool SaveToFile(const std::string& arquivo) const;
  void Clear() { secoes_.clear(); }

  bool SectionExists(const std::string& secao) const;
  bool ValueExists(const std::string& secao, const std::string& chave) const;
  std::vector<std::string> ReadSections() const;
  // Key names of a section, in file order.
  std::vector<std::string> ReadSection(const std::string& secao) const;
  std::string ReadString(const std::string& secao, const std::string& chave,
                         const std::string& padrao = "") const;
  int ReadInteger(const std::string& secao, const std::string& chave, int padrao = 0) const;
  bool ReadBool(const std::string& secao, const std::string& chave, bool padrao = false) const;
  void WriteString(const std::string& secao, const std::string& chave, const std::string& valor);
  void WriteInteger(const std::string& secao, const std::string& chave, int valor);
  void WriteBool(const std::string& secao, const std::string& chave, bool valor);
  void DeleteKey(const std::string& secao, const std::string& chave);
  void EraseSection(const std::string& secao);

 private:
  struct Secao {
    std::string nome;
    std::vector<std::pair<std::string, std::string>> valores;
  };
  Secao* Achar(const std::string& secao);
  const Secao* Achar(const std::string& secao) const;
  std::vector<Secao> secoes_;
};

// Windows-1252 <-> UTF-8, for the edges where such text enters or leaves.
std::string CP1252ParaUTF8(const std::string& s);
std::string UTF8ParaCP1252(const std::string& s);
