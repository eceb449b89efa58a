-- The cost of each movement's sold lines, kept by the lines' trigger from this version on, for the
-- lines written before (rebuilt whole, so running it again changes nothing).
DELETE FROM ENS_MOVIMENTO_CUSTO;
INSERT INTO ENS_MOVIMENTO_CUSTO (ID_MOVIMENTO, CUSTOITENS)
SELECT ID_MOVIMENTO, SUM(CAST(COALESCE(QUANTIDADE, 0) AS NUMERIC(18,4)) * CAST(COALESCE(VALORCUSTO, 0) AS NUMERIC(18,4)))
FROM ENS_ITENSMOVIMENTO
WHERE TIPO IN ('M', 'A', 'S', 'V') AND COALESCE(KIT, '') = ''
GROUP BY ID_MOVIMENTO;
