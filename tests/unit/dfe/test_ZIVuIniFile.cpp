/*
 * Checks the in-memory INI reader: section and key lookup without regard to case, trimmed values
 * where the first duplicate wins, defaults for missing keys, and typed writes. It also checks that
 * files are read from and written to Windows-1252 while the strings in memory are UTF-8.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "ArquivosTeste.h"
#include "ZIVuIniFile.h"

TEST(TMemIniFile, ReadsSectionsAndKeysWithoutRegardToCase) {
  TMemIniFile ini;
  // The text mixes comment lines starting with ';', blank lines, a section header padded with
  // blanks and a second key that differs only in case.
  ini.SetText(
      ";; comentário\r\n\r\n  [Reinf_H]  \r\nChave_1.30 = valor um "
      "\r\n;x=y\r\nchave_1.30=segundo\r\n[outra]\r\na=\r\n");
  EXPECT_TRUE(ini.SectionExists("REINF_h"));
  EXPECT_EQ(ini.ReadString("reinf_h", "CHAVE_1.30"), "valor um");  // blanks trimmed, first wins
  EXPECT_EQ(ini.ReadSection("Reinf_H"), std::vector<std::string>{"Chave_1.30"});
  EXPECT_EQ(ini.ReadString("outra", "a", "padrao"), "");
  EXPECT_EQ(ini.ReadString("outra", "b", "padrao"), "padrao");
  EXPECT_FALSE(ini.SectionExists("nenhuma"));
  ini.WriteInteger("Nova", "n", 42);
  EXPECT_EQ(ini.ReadInteger("NOVA", "N"), 42);
  EXPECT_TRUE(ini.ReadBool("nova", "n"));
}

TEST(TMemIniFile, FilesAreWindows1252) {
  const auto arq = std::filesystem::temp_directory_path() / ("ini" + std::to_string(::getpid()) + ".ini");
  teste::GravarArquivo(arq, "[Certificado]\r\nNome=Jos\xE9 \x80 Concei\xE7\xE3o\r\n");
  TMemIniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(arq.string()));
  EXPECT_EQ(ini.ReadString("certificado", "nome"), "José € Conceição");
  ini.WriteString("Certificado", "Outro", "ação ✓");
  ASSERT_TRUE(ini.SaveToFile(arq.string()));
  const std::string bytes = teste::LerArquivo(arq);
  // The check mark has no Windows-1252 form and is saved as '?'.
  EXPECT_NE(bytes.find("Outro=a\xE7\xE3o ?"), std::string::npos);
  std::filesystem::remove(arq);
  // Once the file is removed, loading fails and the earlier sections are gone too, so a failed
  // load leaves the object empty.
  EXPECT_FALSE(ini.LoadFromFile(arq.string()));
  EXPECT_FALSE(ini.SectionExists("Certificado"));
}
