-- The cost of each movement's lines that carry stock, kept by the lines' trigger from this version
-- on beside the sold lines' cost, for the lines written before (both rebuilt whole, so running it
-- again changes nothing).
DELETE FROM ENS_MOVIMENTO_CUSTO;
INSERT INTO ENS_MOVIMENTO_CUSTO (ID_MOVIMENTO, CUSTOITENS, CUSTOESTOQUE)
SELECT ID_MOVIMENTO,
       SUM(IIF(TIPO IN ('M', 'A', 'S', 'V') AND COALESCE(KIT, '') = '',
               CAST(COALESCE(QUANTIDADE, 0) AS NUMERIC(18,4)) * CAST(COALESCE(VALORCUSTO, 0) AS NUMERIC(18,4)), 0)),
       SUM(IIF(COALESCE(TIPO, '') NOT IN ('S', 'V'),
               CAST(COALESCE(QUANTIDADE, 0) AS NUMERIC(18,4)) * CAST(COALESCE(VALORCUSTO, 0) AS NUMERIC(18,4)), 0))
FROM ENS_ITENSMOVIMENTO
GROUP BY ID_MOVIMENTO;
