-- A supplier's NF-e being imported: the header and items read from its XML, and the choice of an
-- entry CFOP for each exit CFOP of the items. The rows of each workstation are its own (ESTACAO,
-- the computer's name): two workstations import at once without touching each other's file, and
-- each finds its import where it left it until it is generated, read over or cleared.
-- Texts are as wide as the NF-e layout allows, so a valid file is never refused for a long value.

CREATE TABLE ENS_XML_NF (
  ESTACAO            VARCHAR(60) NOT NULL,
  NOME               VARCHAR(60),
  LOGRADOURO         VARCHAR(100),
  NUMERO             VARCHAR(60),
  CNPJ               CHAR(14),
  DTEMISSAO          DATE,
  MODELO             VARCHAR(15),
  NATUREZA           VARCHAR(150),
  NUMERONF           INTEGER,
  SERIE              VARCHAR(10),
  BAIRRO             VARCHAR(60),
  CIDADE             VARCHAR(60),
  UF                 CHAR(2),
  COMPLEMENTO        VARCHAR(60),
  IE                 VARCHAR(20),
  CEP                VARCHAR(8),
  FONE               VARCHAR(15),
  ID_CLIFOR          INTEGER,
  CNPJ2              CHAR(14),
  BASECALCICM        NUMERIC(15,2),
  VALORICM           NUMERIC(15,2),
  BASECALCST         NUMERIC(15,2),
  VALORST            NUMERIC(15,2),
  VALORMERCADORIAS   NUMERIC(15,2),
  VALORFRETE         NUMERIC(15,2),
  VALORSEGURO        NUMERIC(15,2),
  VALOROUTRASDESP    NUMERIC(15,2),
  VALORIPI           NUMERIC(15,2),
  VALORDESCONTO      NUMERIC(15,2),
  VALORNOTA          NUMERIC(15,2),
  BASECALCULOISS     NUMERIC(15,2),
  DTMOVIMENTO        DATE,
  MODALIDADE_FRETE   CHAR(1),
  CHAVE              VARCHAR(100),
  CONSTRAINT PK_ENS_XML_NF PRIMARY KEY (ESTACAO)
);

-- One row per item (det) of the file, ITEM its order in the file. CODIGO2 is the product of the
-- register the item is associated with (empty: not associated).
CREATE TABLE ENS_XML_PRODUTO (
  ESTACAO       VARCHAR(60) NOT NULL,
  ITEM          INTEGER NOT NULL,
  CODIGO        VARCHAR(60),
  NOME          VARCHAR(120),
  CFOP          VARCHAR(5),
  UNIDADE       VARCHAR(20),
  QUANTIDADE    NUMERIC(15,5),
  VALORPRODUTO  NUMERIC(15,5),
  VALORTOTAL    NUMERIC(15,5),
  CODIGO2       INTEGER,
  CODPADRAO     VARCHAR(30),
  NOME2         VARCHAR(50),
  NCM           VARCHAR(15),
  EAN           VARCHAR(20),
  CST           CHAR(3),
  ALIQUOTA      VARCHAR(5),
  BASEICMS      NUMERIC(15,5),
  ALIQUOTAICMS  NUMERIC(15,2),
  VALORICMS     NUMERIC(15,5),
  ALIQUOTAIPI   NUMERIC(15,2),
  VALORIPI      NUMERIC(15,8),
  BASEST        NUMERIC(15,5),
  ALIQUOTAST    NUMERIC(15,2),
  VALORST       NUMERIC(15,5),
  CEST          VARCHAR(15),
  DESCONTO      NUMERIC(15,8),
  VOUTRO        NUMERIC(15,5),
  CONSTRAINT PK_ENS_XML_PRODUTO PRIMARY KEY (ESTACAO, ITEM)
);

-- The distinct exit CFOPs of the items with the entry CFOP (key of ENS_CFOP) chosen for each.
CREATE TABLE ENS_XML_CFOP (
  ESTACAO   VARCHAR(60) NOT NULL,
  CFOP      CHAR(4) NOT NULL,
  NATUREZA  VARCHAR(60),
  CODCFOP   INTEGER,
  CONSTRAINT PK_ENS_XML_CFOP PRIMARY KEY (ESTACAO, CFOP)
);
