-- The company's accountant: one row, written in record 0100 of both monthly SPED files and kept
-- in the SPED ICMS/IPI window. COD_MUN is the accountant's municipality (IBGE code).
CREATE TABLE ECF_CONTADOR (
  ID_CONTADOR  INTEGER NOT NULL,
  NOME         VARCHAR(100),
  CPF          CHAR(11),
  CRC          VARCHAR(15),
  CNPJ         CHAR(14),
  CEP          VARCHAR(8),
  ENDERECO     VARCHAR(100),
  NUMERO       INTEGER,
  COMPLEMENTO  VARCHAR(50),
  BAIRRO       VARCHAR(80),
  FONE         VARCHAR(11),
  FAX          VARCHAR(11),
  EMAIL        VARCHAR(100),
  COD_MUN      INTEGER,
  CONSTRAINT PK_ECF_CONTADOR PRIMARY KEY (ID_CONTADOR)
);
