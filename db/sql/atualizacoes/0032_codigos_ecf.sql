-- Before version 32 the operator and seller columns held one letter ("N" by default) and could not
-- take a front-end number of more than one digit. They now hold the numbers themselves: a text that
-- is not a number names no operator or seller and is cleared.
UPDATE USR_FUNCIONARIO SET OPERADOR_ECF = NULL WHERE OPERADOR_ECF IS NOT NULL AND NOT (TRIM(OPERADOR_ECF) SIMILAR TO '[0-9]+');
UPDATE USR_FUNCIONARIO SET VENDEDOR_ECF = NULL WHERE VENDEDOR_ECF IS NOT NULL AND NOT (TRIM(VENDEDOR_ECF) SIMILAR TO '[0-9]+');
