// The SQL statements the window and the sourcing run, with bound parameters.
#include <gtest/gtest.h>

#include "CdxIndex.h"
#include "DbfQuery.h"
#include "DbfTestUtil.h"

using namespace data;
using namespace dbftest;

// Accepted shapes include select * or alias.*, max over a column with an alias, update with a
// where, and delete without one. Refused are OR, a second statement, an unterminated quote, drop,
// a column compared with a column, and like.
TEST(DbfSql, ParsesTheStatementShapesAndRejectsTheRest) {
  for (const char* ok :
       {" select * from ES_1000 where CDRF_REG = 1 ",
        " select * from RF_2010N n    where per_apur = ? and cnpj_pre = ? ",
        " select n.* from RF_2040N N where n.no_reg = 12", " select max (cod_reg) cod_reg from RF_HIST ",
        " select MARLO_VER from DADOS ", " select * from RF_2055 where NR_RECIBO <> '' and no_reg = ?",
        " update RF_2010N set NR_RECIBO = '' where NR_RECIBO = ? ", " delete from rf_hist "})
    EXPECT_NO_THROW(TDbfStatement::Parse(ok)) << ok;
  for (const char* bad : {"select * from T where a = 1 or b = 2", "select * from T; delete from T",
                          "select * from T where a = 'x", "drop table T", "select * from T where a = b",
                          "update T set a = 1 where a like 'x'"})
    EXPECT_THROW(TDbfStatement::Parse(bad), EDbfError) << bad;
  // The alias "n" comes back upper-cased as "N", and the doubled quote in the literal becomes a
  // single one.
  auto st = TDbfStatement::Parse("select * from RF_2010N n where per_apur = ? and cnpj_pre = 'O''Brien'");
  EXPECT_EQ(st.Table, "RF_2010N");
  EXPECT_EQ(st.Alias, "N");
  ASSERT_EQ(st.Where.size(), 2u);
  EXPECT_TRUE(st.Where[0].Value.IsParam);
  EXPECT_EQ(st.Where[1].Value.Literal, "O'Brien");
}

TEST(DbfSql, QueriesUpdatesAndDeletesOnATableCopy) {
  PastaTemporaria dir;
  CopyFixture("oem866_customer", dir);
  TDbfOptions o;
  o.Durable = false;
  TDbfConnection conn(dir.Caminho().string(), o);
  TDbfQuery q(conn);

  q.SQL(" select * from CUSTOMER c where c.custno = ? ");
  q.AddParam("1221");  // seeks the CUSTNO tag
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  q.First();
  std::string company = q.FieldByName("company").AsString();
  EXPECT_FALSE(company.empty());
  EXPECT_EQ(q.FieldByName("CUSTNO").AsInteger(), 1221);
  // An unknown column name throws instead of returning an empty field.
  EXPECT_THROW(q.FieldByName("NOSUCH"), EDbfError);

  // A parameter is data: quotes and SQL words in it never change the statement.
  q.SQL("select * from customer where company = ?");
  // The whole text, quotes included, is compared with the company column, so no row matches.
  q.AddParam(company + "' or '1' = '1");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 0);
  q.SQL("select * from customer where company = ?");
  q.AddParam(company);
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1);
  // Diagnostic shows parameter 1 bound to its quoted value.
  EXPECT_NE(q.Diagnostic().find("1='" + company + "'"), std::string::npos);

  // The aggregate's alias is what FieldByName reads.
  q.SQL("select max (custno) ultimo from customer");
  q.Open();
  q.First();
  int64_t maxNo = q.FieldByName("ULTIMO").AsInteger();
  EXPECT_GT(maxNo, 1221);

  // A character column compared with a number compares the trimmed text.
  q.SQL("update customer set state = '1' where custno = 1221");
  // ExecSQL returns the number of rows changed.
  EXPECT_EQ(q.ExecSQL(), 1);
  q.SQL("select custno from customer where state = 1");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("custno").AsInteger(), 1221);

  q.SQL("select * from customer where state <> ? and custno <> 1221");
  q.AddParam("1");
  q.Open();
  int others = q.RecordCount();
  q.SQL("delete from customer where custno = ?");
  q.AddParam(int64_t{1221});
  EXPECT_EQ(q.ExecSQL(), 1);
  q.SQL("select * from customer");
  q.Open();
  // `others` counted every row but 1221 whose state is not "1". The earlier select found 1221 as
  // the only row with state 1, so once 1221 is deleted the full count equals `others`.
  EXPECT_EQ(q.RecordCount(), others);  // the deleted row is hidden
  // An empty list from Check means the index still agrees with the table after the delete.
  EXPECT_EQ(conn.Table("CUSTOMER").Index()->Check(conn.Table("CUSTOMER"), false), std::vector<std::string>{});
  EXPECT_THROW(conn.Table("../customer"), EDbfError);
}
