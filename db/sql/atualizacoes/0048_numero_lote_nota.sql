-- The emission batch keeps each note's number in its own row (ENS_LOTENOTA.NUMERO, read in number
-- order through its index). Rows of older databases get the number of their note.
UPDATE ENS_LOTENOTA L SET L.NUMERO = (SELECT CAST(TRIM(M.NUMERO) AS VARCHAR(10)) FROM ENS_MOVIMENTO M WHERE M.ID_MOVIMENTO = L.ID_MOVIMENTO)
  WHERE L.NUMERO IS NULL;
