-- The moment of the last change of the products and of their codes, prices and places is written
-- by their triggers from this version on: the rows written before are dated now, so that the next
-- fiscal copy takes each of them once (rows already dated are left as they are).
UPDATE EST_MERCADORIA SET DTHR_ALTERACAO = LOCALTIMESTAMP WHERE DTHR_ALTERACAO IS NULL;
UPDATE EST_CODIGOMERCADORIA SET DTHR_ALTERACAO = LOCALTIMESTAMP WHERE DTHR_ALTERACAO IS NULL;
UPDATE EST_PRECOMERCADORIA SET DTHR_ALTERACAO = LOCALTIMESTAMP WHERE DTHR_ALTERACAO IS NULL;
UPDATE EST_MERC_LOCALIZACAO SET DTHR_ALTERACAO = LOCALTIMESTAMP WHERE DTHR_ALTERACAO IS NULL;
