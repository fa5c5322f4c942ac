#!/usr/bin/python3
"""Writes a company folder with python3-dbf (not the project's engine) and no CDX files, holding
the same rows as the project's sample-company generator but in the other column types a suite may
have used: character keys (zero-padded, right- or left-justified), integer and numeric keys, dates
as dates or as text in two forms, amounts as numeric with 2, 4 or 5 decimals, currency and binary
doubles. Usage: empresa_python_dbf.py FOLDER"""
import datetime
import os
import sys

import dbf

pasta = sys.argv[1]
os.makedirs(pasta, exist_ok=True)
PER = "08/2021"


def tabela(nome, campos, linhas, tipo="db3"):
    t = dbf.Table(os.path.join(pasta, nome + ".DBF"), campos, dbf_type=tipo, codepage="cp850")
    t.open(dbf.READ_WRITE)
    for linha in linhas:
        t.append(linha)
    t.close()


tabela("DADOS", "TP_CGC C(1); CGC C(14); CPF C(11); EMPRESA C(60); UF C(2); REINF C(1); MARLO_VER N(5,0)",
       [("1", "12345678000195", "", "EMPRESA TESTE LTDA - Comércio e Serviços", "MG", "H", 400)])
tabela("DADOSSIS", "CGC C(14); EMPRESA C(60); UF C(2); REINF C(1)",
       [("12345678000195", "EMPRESA TESTE LTDA - Comércio e Serviços", "MG", "H")])
tabela("ES_1000", "INIVALID C(7); FIMVALID C(7); CLASSTRIB C(2); IND_ECD C(1); INDDESFOL C(1); INDSITPJ C(1); "
       "NMCTT C(70); CPFCTT C(11); FONEFIXO C(13); FONECEL C(13); EMAIL C(60); INDCONSTR C(1); CDRF_REG C(1)",
       [("2018-01", "", "99", "1", "0", "0", "José Antônio da Conceição", "12345678909", "3133334444",
         "31999998888", "contato@empresateste.com.br", "0", "")])
# Process key as left-justified text, decision date as text, municipality as text.
tabela("RF_PROCJ", "COD_REG C(10); TPPROC C(1); NRPROC C(21); INI_VALID C(7); FIM_VALID C(7); INDAUTORI C(1); "
       "CODSUSP C(14); INDSUSP C(2); DTDECISAO C(10); INDDEPOS C(1); UFVARA C(2); CODMUNIC C(7); IDVARA C(4); "
       "CDRF_REG C(1)",
       [("1", "2", "00012345620184013800", "2018-01", "", "1", "1", "01", "15/03/2018", "N", "MG", "3106200",
         "12", ""),
        ("2", "1", "12345678901234567", "2019-06", "", "1", "2", "92", "01/06/2019", "S", "", "", "", "")])

# Services taken: zero-padded character keys, ISO dates as text, currency amounts; their service
# types keyed by number.
notas = [(1, "98765432000198", "1", "1001", 5, "10000.00", "10000.00", "1100.00"),
         (2, "98765432000198", "A1", "2002", 12, "5432.10", "5432.10", "597.53"),
         (3, "11444777000161", "1", "15", 2, "1234.56", "1234.56", "135.80"),
         (4, "11444777000161", "1", "16", 16, "789.01", "789.01", "86.79"),
         (5, "11444777000161", "1", "17", 30, "100.10", "100.10", "11.01")]
tabela("RF_2010N", "NO_REG C(10); PER_APUR C(7); CNPJ_PRE C(14); NR_RECIBO C(60); SERIE_NFS C(5); NUM_NFS C(15); "
       "DATA_NFS C(10); VR_BRUTO Y; VR_B_RET Y; VR_R_PRI Y",
       [("%010d" % n, PER, c, "", s, num, "2021-08-%02d" % d, float(b), float(br), float(r))
        for n, c, s, num, d, b, br, r in notas], "vfp")
tabela("RF_2010P", "NO_REG N(10,0); TP_SERV C(9); VR_B_RET N(15,2); VR_RET N(15,2)",
       [(1, "100000001", 10000.00, 1100.00), (2, "100000001", 3000.00, 330.00),
        (2, "100000002", 2432.10, 267.53), (3, "100000003", 1234.56, 135.80), (4, "100000003", 789.01, 86.79),
        (5, "100000003", 100.10, 11.01)])

# Services provided: short numeric keys, real dates; service types keyed by right-justified text.
tabela("RF_2020N", "NO_REG N(5,0); PER_APUR C(7); CNPJ_PRE C(14); NR_RECIBO C(60); SERIE_NFS C(5); NUM_NFS C(15); "
       "DATA_NFS D; VR_BRUTO N(14,2); VR_B_RET N(14,2); VR_R_PRI N(14,2)",
       [(1, PER, "12345678000195", "", "E", "301", datetime.date(2021, 8, 10), 8000.00, 8000.00, 880.00)])
tabela("RF_2020P", "NO_REG C(6); TP_SERV C(9); VR_B_RET N(14,2); VR_RET N(14,2)",
       [("     1", "100000001", 8000.00, 880.00)])

# Integer keys and binary doubles.
tabela("RF_2040N", "NO_REG I; PER_APUR C(7); NR_RECIBO C(60); CNPJ_ADESP C(14); VR_BRUTO B; VR_RET B; VR_N_RET B; "
       "DESCRICAO C(40)",
       [(1, PER, "", "45997418000153", 50000.00, 2500.00, 0.0, "Patrocínio camisa"),
        (2, "05/2021", "", "45997418000153", 0.1, 0.2, 0.0, "Descrição com mais de vinte caracteres")], "vfp")
# Five decimals: 123.45678 is taken as 123.4568 and written 123,46.
tabela("RF_2050N", "NO_REG I; PER_APUR C(7); NR_RECIBO C(60); VR_BRUTO N(20,5); VR_CONT N(20,5); VR_GILR N(20,5); "
       "VR_SENAR N(20,5); VR_C_SUSP N(20,5); VR_G_SUSP N(20,5); VR_S_SUSP N(20,5)",
       [(1, PER, "", 150000.0, 1800.0, 150.0, 375.0, 0.0, 0.0, 0.0),
        (2, PER, "", 123.45678, 1.48148, 0.12345, 0.0, 0.0, 0.0, 0.0)], "vfp")
tabela("RF_2055", "NO_REG C(10); PER_APUR C(7); NR_RECIBO C(60); ALTERADO C(1); PERAPUR C(7); NRINSC C(14); "
       "VRBRUTO N(16,4); VRCPDESCPR N(16,4); VRRATDESPR N(16,4); VRSENAR N(16,4)",
       [("1", PER, "", "S", "2021-08", "12345678909", 25000.0, 300.0, 25.0, 50.0)])
tabela("RF_2060C", "NO_REG N(10,0); PER_APUR C(7); NR_RECIBO C(60); VLR_REC Y; VLR_APUR Y",
       [(1, "2021-08", "", 300000.0, 4485.0)], "vfp")
tabela("RF_2060A", "NO_REG I; COD_ATV C(8); VLR_REC B; VLR_EXC B; VLR_ADC B; VLR_BASE B; VLR_CONT B",
       [(1, "20622000", 150000.0, 0.0, 0.0, 150000.0, 2250.0),
        (1, "20912000", 100000.0, 1000.0, 0.0, 99000.0, 1485.0),
        (1, "47512000", 50000.0, 0.0, 0.0, 50000.0, 750.0)], "vfp")
