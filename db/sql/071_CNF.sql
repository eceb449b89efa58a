-- Clothing-store registers the customer and staff registers pick from: card brands a customer may
-- hold and kinship degrees of dependants and contacts.

CREATE TABLE CNF_CARTAO (
  CODCARTAO  INTEGER NOT NULL,
  NOME       VARCHAR(30) COLLATE UNICODE_CI_AI,
  CONSTRAINT PK_CNF_CARTAO PRIMARY KEY (CODCARTAO)
);

CREATE TABLE CNF_PARENTESCO (
  CODPARENTESCO  INTEGER NOT NULL,
  NOME           VARCHAR(30) COLLATE UNICODE_CI_AI,
  CONSTRAINT PK_CNF_PARENTESCO PRIMARY KEY (CODPARENTESCO)
);
