-- Discount ranges of consignment notes: per note kind, a percentage for the goods total that
-- falls within [VALORINICIAL, VALORFINAL] (bounds included), apart for accessories (TIPO "A",
-- the goods of the accessories group) and for the other goods (TIPO "G"). Overlapping ranges add.

CREATE TABLE ENS_DESCONTO (
  CODDESCONTO   INTEGER NOT NULL,
  TIPO          CHAR(1),
  CODTIPONOTA   INTEGER,
  NOME          VARCHAR(50),
  VALORINICIAL  NUMERIC(15,2),
  VALORFINAL    NUMERIC(15,2),
  DESCONTO      NUMERIC(15,2),
  CONSTRAINT PK_ENS_DESCONTO PRIMARY KEY (CODDESCONTO),
  CONSTRAINT CK_ENS_DESCONTO_TIPO CHECK (TIPO IN ('A', 'G'))
);
CREATE INDEX IX_ENS_DESCONTO_TIPONOTA ON ENS_DESCONTO (TIPO, CODTIPONOTA, VALORINICIAL);
