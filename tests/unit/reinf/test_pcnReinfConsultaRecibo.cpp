// The receipt consultation of layout 2.x: the path of every kind the program sends (the contributor
// as its CNPJ root, the period as AAAA-MM from either form), the values refused before anything
// leaves, the key read back from a sent event, and the answer read by element name.
#include <gtest/gtest.h>

#include "ZIVuDFeException.h"
#include "pcnReinfConsultaRecibo.h"

namespace {

// Builds a key that fills every field any kind reads, so each case of the path test differs only
// in Tipo. nrInsc is a whole 14-digit CNPJ, of which the expected paths keep only the root
// 12345678. perApur is given as "08/2021" so that every periodic path also shows the conversion to
// "2021-08".
TChaveConsultaRecibo Chave(TTipoEvento tipo) {
  TChaveConsultaRecibo c;
  c.Tipo = tipo;
  c.nrInsc = "12345678000195";
  c.perApur = "08/2021";
  c.dtApur = "2021-08-15";
  c.tpInscEstab = "1";
  c.nrInscEstab = "12345678000195";
  c.cnpjPrestador = "98765432000198";
  c.nrInscTomador = "11222333000181";
  c.nrInscAdq = "12345678000195";
  c.tpInscProd = "2";
  c.nrInscProd = "12345678909";
  c.nrInscBenef = "12345678909";
  c.cnpjFonte = "11222333000181";
  return c;
}

}  // namespace

// Every expected path is the kind, "1" and the contributor's CNPJ root; the periodic kinds add the
// period, R-3010 adds dtApur as it stands, and est is the establishment as its inscription kind
// and number.
TEST(ConsultaRecibo, ThePathOfEveryKind) {
  const std::string est = "/1/12345678000195";
  const struct {
    TTipoEvento tipo;
    std::string caminho;
  } casos[] = {
      {teR1000, "/R1000/1/12345678"},
      {teR1050, "/R1050/1/12345678"},
      {teR1070, "/R1070/1/12345678"},
      {teR2010, "/R2010/1/12345678/2021-08" + est + "/98765432000198"},
      {teR2020, "/R2020/1/12345678/2021-08/12345678000195/1/11222333000181"},
      {teR2030, "/R2030/1/12345678/2021-08/12345678000195"},
      {teR2040, "/R2040/1/12345678/2021-08/12345678000195"},
      {teR2050, "/R2050/1/12345678/2021-08/12345678000195"},
      {teR2055, "/R2055/1/12345678/2021-08/1/12345678000195/2/12345678909"},
      {teR2060, "/R2060/1/12345678/2021-08" + est},
      {teR2098, "/R2098/1/12345678/2021-08"},
      {teR2099, "/R2099/1/12345678/2021-08"},
      {teR3010, "/R3010/1/12345678/2021-08-15/12345678000195"},
      {teR4010, "/R4010/1/12345678/2021-08" + est + "/12345678909"},
      {teR4020, "/R4020/1/12345678/2021-08" + est + "/12345678909"},
      {teR4040, "/R4040/1/12345678/2021-08" + est},
      {teR4080, "/R4080/1/12345678/2021-08" + est + "/11222333000181"},
      {teR4099, "/R4099/1/12345678/2021-08"},
  };
  // The trace names the kind, so a failing comparison shows which row of the table broke.
  for (const auto& c : casos) {
    SCOPED_TRACE(TipoEventoToStr(c.tipo));
    EXPECT_TRUE(TemConsultaRecibo(c.tipo));
    EXPECT_EQ(CaminhoConsultaRecibo(Chave(c.tipo)), c.caminho);
  }
  // Without the beneficiary's number the two kinds take their own path.
  for (TTipoEvento tipo : {teR4010, teR4020}) {
    // With nrInscBenef cleared, R-4010 goes to "/R4010/semCpfBeneficiario/..." and R-4020 to
    // "/R4020/semCnpjBeneficiario/...". Both paths end at the establishment and have no
    // beneficiary segment.
    TChaveConsultaRecibo c = Chave(tipo);
    c.nrInscBenef.clear();
    EXPECT_EQ(CaminhoConsultaRecibo(c), std::string("/") +
                                            (tipo == teR4010 ? "R4010/semCpf" : "R4020/semCnpj") +
                                            "Beneficiario/1/12345678/2021-08" + est);
  }
  // These kinds have no receipt consultation. Asking for the path of R-9000 raises
  // EZIVuReinfException instead of returning an empty text.
  for (TTipoEvento tipo : {teR9000, teR5001, teR2070}) EXPECT_FALSE(TemConsultaRecibo(tipo));
  EXPECT_THROW(CaminhoConsultaRecibo(Chave(teR9000)), EZIVuReinfException);
}

// Only "AAAA-MM" and "MM/AAAA" with a two-digit month from 01 to 12 give a period. One-digit
// months, a slash in the year-first form, a day suffix, the empty text and the year 0821 all give
// std::nullopt.
TEST(ConsultaRecibo, PeriodForms) {
  const struct {
    std::string texto;
    std::optional<std::string> periodo;
  } casos[] = {
      {"2021-08", "2021-08"},
      {"08/2021", "2021-08"},
      {"2021-12", "2021-12"},
      {"01/1999", "1999-01"},
      {"2021-13", {}},
      {"2021-00", {}},
      {"13/2021", {}},
      {"abcd-ef", {}},
      {"2021-8", {}},
      {"8/2021", {}},
      {"2021/08", {}},
      {"2021-08-01", {}},
      {"", {}},
      {"0821-08", {}},
  };
  // Comparing the optionals checks presence as well as value, so a {} row expects std::nullopt.
  for (const auto& c : casos) EXPECT_EQ(PeriodoApuracao(c.texto), c.periodo) << c.texto;
}

// A value that would change the path's shape, or is missing, never leaves.
TEST(ConsultaRecibo, ValuesThePathRefuses) {
  // Each case is a captureless lambda, turned into a function pointer, that spoils one field of
  // the R-2010 key.
  const struct {
    const char* nome;
    void (*mudar)(TChaveConsultaRecibo&);
  } casos[] = {
      {"período", [](TChaveConsultaRecibo& c) { c.perApur = "2021-13"; }},
      {"contribuinte curto", [](TChaveConsultaRecibo& c) { c.nrInsc = "1234"; }},
      {"contribuinte com barra", [](TChaveConsultaRecibo& c) { c.nrInsc = "12345678/../x"; }},
      {"estabelecimento vazio", [](TChaveConsultaRecibo& c) { c.nrInscEstab.clear(); }},
      {"prestador com letras", [](TChaveConsultaRecibo& c) { c.cnpjPrestador = "9876543200019A"; }},
      {"tipo de inscrição", [](TChaveConsultaRecibo& c) { c.tpInscEstab = "3"; }},
  };
  // A fresh key for each case means only one spoiled field is tested at a time. The cases cover a
  // short contributor, one with "/.." that would add path segments, a letter in a CNPJ, an empty
  // establishment and an inscription kind of 3.
  for (const auto& c : casos) {
    TChaveConsultaRecibo k = Chave(teR2010);
    c.mudar(k);
    EXPECT_THROW(CaminhoConsultaRecibo(k), EZIVuReinfException) << c.nome;
  }
}

TEST(ConsultaRecibo, TheKeyOfASentEvent) {
  const std::string r2010 =
      "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtTomadorServicos/v2_01_02\"><evtServTom "
      "id=\"ID1\">"
      "<ideEvento><indRetif>1</indRetif><perApur>2021-08</perApur></ideEvento>"
      "<infoServTom><ideEstabObra><tpInscEstab>1</tpInscEstab><nrInscEstab>12345678000195</nrInscEstab>"
      "<idePrestServ><cnpjPrestador>98765432000198</cnpjPrestador></idePrestServ></ideEstabObra></"
      "infoServTom>"
      "</evtServTom></Reinf>";
  // The key is read from the event elements perApur, tpInscEstab, nrInscEstab and cnpjPrestador.
  // The sample has no ideContri, so the test sets nrInsc before it builds the path.
  auto c = ChaveConsultaDoEvento(teR2010, r2010);
  ASSERT_TRUE(c);
  c->nrInsc = "12345678";
  EXPECT_EQ(CaminhoConsultaRecibo(*c), "/R2010/1/12345678/2021-08/1/12345678000195/98765432000198");
  const std::string r2020 =
      "<Reinf><evtServPrest><ideEvento><perApur>2021-08</perApur></ideEvento><infoServPrest><ideEstabPrest>"
      "<tpInscEstabPrest>1</tpInscEstabPrest><nrInscEstabPrest>12345678000195</nrInscEstabPrest><ideTomador>"
      "<tpInscTomador>1</tpInscTomador><nrInscTomador>11222333000181</nrInscTomador></ideTomador>"
      "</ideEstabPrest></infoServPrest></evtServPrest></Reinf>";
  // For R-2020 the establishment comes from the *Prest elements and the taker from ideTomador. The
  // path puts the establishment number first, then the taker's kind and number.
  c = ChaveConsultaDoEvento(teR2020, r2020);
  ASSERT_TRUE(c);
  c->nrInsc = "12345678";
  EXPECT_EQ(CaminhoConsultaRecibo(*c), "/R2020/1/12345678/2021-08/12345678000195/1/11222333000181");
  // Text that is not XML, and a kind with no consultation, both give an empty optional.
  EXPECT_FALSE(ChaveConsultaDoEvento(teR2010, "não é xml"));
  EXPECT_FALSE(ChaveConsultaDoEvento(teR9000, r2010));
}

// The answer is read by element name wherever the events sit; the text is kept whole.
TEST(ConsultaRecibo, TheAnswerReadByElementName) {
  // The answer has a default namespace and an unknown element <extra>. Reading by element name
  // ignores both.
  const std::string proprio =
      "<retornoRecibosEvento xmlns=\"urn:x\"><cdResposta>1</cdResposta><descResposta>achados</descResposta>"
      "<eventos><evento><id>ID1</id><nrRecibo>1-02-2010-2108-1</nrRecibo><situacao>ativo</situacao>"
      "<dhRecepcao>2021-09-01T10:00:00</dhRecepcao><canal>API</canal><extra>x</extra></evento>"
      "<evento><id>ID2</id><nrRecibo>1-02-2010-2108-2</nrRecibo><situacao>excluido</situacao></evento>"
      "</eventos></retornoRecibosEvento>";
  // LerXml returns true. Ativo is true for situacao "ativo" and false for "excluido". XML keeps
  // the received text unchanged.
  TRetConsultaRecibos r;
  ASSERT_TRUE(r.LerXml(proprio));
  EXPECT_EQ(r.cdResposta, 1);
  EXPECT_EQ(r.descResposta, "achados");
  ASSERT_EQ(r.Recibos.size(), 2u);
  EXPECT_EQ(r.Recibos[0].Id, "ID1");
  EXPECT_EQ(r.Recibos[0].nrRecibo, "1-02-2010-2108-1");
  EXPECT_EQ(r.Recibos[0].dhRecepcao, "2021-09-01T10:00:00");
  EXPECT_EQ(r.Recibos[0].Canal, "API");
  EXPECT_TRUE(r.Recibos[0].Ativo());
  EXPECT_FALSE(r.Recibos[1].Ativo());
  EXPECT_EQ(r.XML, proprio);

  // Other names the service uses for the same facts: an Id attribute, the 1.x field names.
  ASSERT_TRUE(
      r.LerXml("<a><b><c id=\"ID9\"><nrRecibo>9</nrRecibo><situacaoEvento>1</situacaoEvento>"
               "<dtHoraRecebimento>t</dtHoraRecebimento></c></b><ocorrencias><ocorrencia><codigo>MS0030"
               "</codigo><descricao>d</descricao><localizacao>perApur</localizacao></ocorrencia>"
               "</ocorrencias></a>"));
  // Reading a second answer into the same object replaces the two earlier receipts with one. Its
  // Id comes from the id attribute, situacaoEvento "1" counts as active and dtHoraRecebimento
  // fills dhRecepcao. Each ocorrencia becomes "codigo - descricao (localizacao)".
  ASSERT_EQ(r.Recibos.size(), 1u);
  EXPECT_EQ(r.Recibos[0].Id, "ID9");
  EXPECT_TRUE(r.Recibos[0].Ativo());
  EXPECT_EQ(r.Recibos[0].dhRecepcao, "t");
  EXPECT_EQ(r.Ocorrencias, std::vector<std::string>{"MS0030 - d (perApur)"});
  // An unclosed document makes LerXml return false.
  EXPECT_FALSE(r.LerXml("<a><b>"));
}
