-- Invoice entry: the service register, the price snapshot an invoice keeps of each product it
-- touches, and the access keys of the notes a return refers to.

-- Groups of the service register (the executed-services report totals and filters by them).
CREATE TABLE ENS_SERVICO_GRUPO (
  CODGRUPOSERVICO  INTEGER NOT NULL,
  NOME             VARCHAR(40),
  CONSTRAINT PK_ENS_SERVICO_GRUPO PRIMARY KEY (CODGRUPOSERVICO)
);

-- Services a note bills (ENS_SERVICOSOS.CODENSSERVICO): value, ISS rate, the municipal activity
-- code, and the cost centre and plan of accounts its sales are booked under (the split of a sale's
-- receivables), and when its next service is due (months, kilometres; EXECUTAR_AGENDAMENTO "S"
-- offers the scheduling); its group.
CREATE TABLE ENS_SERVICO (
  CODENSSERVICO   INTEGER NOT NULL,
  NOME            VARCHAR(60),
  VALOR           NUMERIC(15,2),
  ALIQUOTAISS     NUMERIC(15,2),
  CODPREFEITURA   VARCHAR(20),
  ATIVO           CHAR(1) DEFAULT 'S',
  CODCENTROCUSTO  INTEGER,
  CODPLANOCONTA   INTEGER,
  QT_KM_AGENDAMENTO     INTEGER,
  QT_MESES_AGENDAMENTO  INTEGER,
  EXECUTAR_AGENDAMENTO  CHAR(1),
  CODGRUPOSERVICO       INTEGER,
  CONSTRAINT PK_ENS_SERVICO PRIMARY KEY (CODENSSERVICO)
);

-- One row per invoice and product: the product's prices when it first entered the note, and the
-- latest and previous unit value and quantity the note gave it.
CREATE TABLE ENS_MOVIMENTO_PRECOMERC (
  ID_MOVIMENTO             INTEGER NOT NULL,
  ID_MERCADORIA            INTEGER NOT NULL,
  PRECOCOMPRA              NUMERIC(15,8),
  PRECOMEDIO               NUMERIC(15,8),
  PRECOVENDA               NUMERIC(15,2),
  PRECOCUSTO               NUMERIC(15,8),
  PRECOINVENTARIO          NUMERIC(15,2),
  PRECOCOMPRAANTERIOR      NUMERIC(15,8),
  PRECOMEDIOANTERIOR       NUMERIC(15,8),
  PRECOVENDAANTERIOR       NUMERIC(15,2),
  PRECOCUSTOANTERIOR       NUMERIC(15,8),
  DTREMARCACAOVENDA        DATE,
  DTREMARCACAOCUSTO        DATE,
  VALORMERCADORIANF        NUMERIC(15,5),
  QUANTIDADENF             NUMERIC(15,5),
  VALORMERCADORIAANTERIOR  NUMERIC(15,5),
  QUANTIDADEANTERIOR       NUMERIC(15,5),
  DTLANCAMENTO             DATE,
  FUNC_LANCAMENTO          INTEGER,
  DTMODIFICACAO            DATE,
  FUNC_MODIFICACAO         INTEGER,
  CONSTRAINT PK_ENS_MOVIMENTO_PRECOMERC PRIMARY KEY (ID_MOVIMENTO, ID_MERCADORIA)
);

-- Access keys of the notes a return (or complementary) note refers to.
CREATE TABLE ENS_NOTA_DEVOLUCAO (
  ID_NOTA_DEVOLUCAO  INTEGER NOT NULL,
  ID_MOVIMENTO       INTEGER NOT NULL,
  CHAVENF            VARCHAR(80),
  CONSTRAINT PK_ENS_NOTA_DEVOLUCAO PRIMARY KEY (ID_NOTA_DEVOLUCAO)
);
CREATE INDEX IX_ENS_NOTA_DEVOLUCAO_MOV ON ENS_NOTA_DEVOLUCAO (ID_MOVIMENTO);
