-- NF-e and NFC-e issuing: the rejection catalogue of the tax authorities' status codes (kept as
-- data), the correction letters registered for a note, and the NCM table.

CREATE TABLE ENS_ERROS_NFE (
  COD_ERRO_NFE   INTEGER NOT NULL,
  DESCRICAO      VARCHAR(255),
  COMO_RESOLVER  VARCHAR(255),
  LINK_SOLUCAO   VARCHAR(255),
  CONSTRAINT PK_ENS_ERROS_NFE PRIMARY KEY (COD_ERRO_NFE)
);

-- One row per correction letter (event 110110) the tax authority registered. ARQUIVO_XML holds the
-- access key of the corrected note; CAMINHO_XML the path of the event's XML.
CREATE TABLE ENS_NOTAFISCAL_CC (
  COD_ENS_NOTAFISCAL_CC  INTEGER NOT NULL,
  ID_MOVIMENTO           INTEGER NOT NULL,
  ORDEM_EVENTO           VARCHAR(10),
  ARQUIVO_XML            VARCHAR(100),
  CAMINHO_XML            VARCHAR(255),
  TEXTO_CORRECAO         VARCHAR(1000),
  DATA_EVENTO            DATE,
  HORA_EVENTO            TIME,
  STATUS                 VARCHAR(1),
  CONSTRAINT PK_ENS_NOTAFISCAL_CC PRIMARY KEY (COD_ENS_NOTAFISCAL_CC)
);
CREATE INDEX IX_ENS_NOTAFISCAL_CC_MOV ON ENS_NOTAFISCAL_CC (ID_MOVIMENTO);

-- NCM codes with the approximate tax rates (national and imported) of each.
CREATE TABLE ENS_NCM (
  ID         SMALLINT NOT NULL,
  NUMERO     VARCHAR(8) NOT NULL,
  DESCRICAO  VARCHAR(500),
  TIPO       VARCHAR(5),
  ALIQ_NAC   NUMERIC(15,2),
  ALIQ_IMP   NUMERIC(15,2),
  CONSTRAINT PK_ENS_NCM PRIMARY KEY (ID)
);
CREATE INDEX IX_ENS_NCM_NUMERO ON ENS_NCM (NUMERO);
