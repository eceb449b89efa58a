/*
 * Adds movements to the stock fixture: note kinds, grades, movement headers, their lines and grade
 * balance rows are inserted directly by SQL. A test makes a note kind first, then a movement of
 * that kind, then the lines under it, passing each returned id to the next call. The last method
 * compares the monthly sums stored in the database with the same sums worked out from the movement
 * lines.
 */
#include "tests/stock/AmbienteMovimento.h"

AmbienteMovimento::AmbienteMovimento()
{
    ens = new TdmENS;
    vnd = new TdmVND;
}

AmbienteMovimento::~AmbienteMovimento()
{
    // Deleted in the reverse order of creation. The base destructor runs after this body, so est
    // outlives both modules.
    delete vnd;
    delete ens;
}

int AmbienteMovimento::tipoNota(const QString& nome, const QString& baixaSaldo, const QString& baixaGrade,
                                const QString& geraParcela, const QString& modulo)
{
    const int id = sys.NovoCodigo(QStringLiteral("CODTIPONOTA"));
    executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO) "
                           "VALUES (?, ?, ?, ?, ?, ?, 'S')"),
            {id, nome, baixaSaldo, baixaGrade, geraParcela, modulo});
    return id;
}

int AmbienteMovimento::grade(const QString& nome)
{
    const int id = sys.NovoCodigo(QStringLiteral("CODGRADE"));
    executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (?, ?, 'S')"), {id, nome});
    return id;
}

int AmbienteMovimento::movimento(const QString& tipo, int tipoNota, int id, const QString& status, int idCliFor)
{
    // 0 asks for a new id; another value is used as given, and the caller must see that it is
    // free. The id also serves as NUMERO.
    if (id == 0) id = sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
    // An empty status is stored as NULL, not as an empty string, and a client of 0 or less as NULL
    // too. The issue date is today, which tests with a date range rely on.
    executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, STATUS, ID_CLIFOR, NUMERO, DTEMISSAO) "
                           "VALUES (?, ?, ?, ?, ?, ?, CURRENT_DATE)"),
            {id, tipo, tipoNota, status.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(status),
             idCliFor > 0 ? QVariant(idCliFor) : QVariant(QMetaType(QMetaType::Int)), QString::number(id)});
    return id;
}

int AmbienteMovimento::item(int idMovimento, int idMercadoria, double quantidade, int grade, const QString& tipo)
{
    const int id = sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO"));
    // The line is dated today with a fixed value of 1, and the quantity keeps 5 decimals.
    // SINALSALDO and SINALGRADE, which saidasDoMesDivergentes reads, are not among the columns
    // given here.
    executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, CODGRADE, "
                           "TIPO, DTMOVIMENTO, VALORMERCADORIA) VALUES (?, ?, ?, ?, ?, ?, CURRENT_DATE, 1)"),
            {id, idMovimento, idMercadoria > 0 ? QVariant(idMercadoria) : QVariant(QMetaType(QMetaType::Int)),
             QString::number(quantidade, 'f', 5), grade > 0 ? QVariant(grade) : QVariant(QMetaType(QMetaType::Int)), tipo});
    return id;
}

void AmbienteMovimento::linhaGrade(int idMercadoria, int grade, double saldo)
{
    executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (?, ?, ?)"),
            {idMercadoria, grade, QString::number(saldo, 'f', 2)});
}

QString AmbienteMovimento::saidasDoMesDivergentes()
{
    // The sign of a line is its balance sign, or its grade sign when the balance sign is 0.
    const QString sinal = QStringLiteral("(CASE WHEN I.SINALSALDO <> 0 THEN I.SINALSALDO ELSE I.SINALGRADE END)");
    // L sums the lines by product and month, G the two stored tables together. The month is its
    // first day: the 17th minus 17 plus 1. Outflow is negated, so 3 units with sign -1 count as
    // +3. The full join also catches a month present on one side alone, and G drops months whose
    // sums cancel to zero, which L would not have. Each difference reads stored sums, then line
    // sums; with none, LIST gives NULL and the result is "".
    return valor(QStringLiteral(
                     "SELECT LIST(COALESCE(L.ID_MERCADORIA, G.ID_MERCADORIA) || ' ' || COALESCE(L.MES, G.MES) || ': ' || "
                     "COALESCE(G.QS, 0) || '/' || COALESCE(G.S, 0) || '/' || COALESCE(G.QE, 0) || '/' || COALESCE(G.E, 0) || ' <> ' || "
                     "COALESCE(L.QS, 0) || '/' || COALESCE(L.S, 0) || '/' || COALESCE(L.QE, 0) || '/' || COALESCE(L.E, 0), '; ') "
                     "FROM (SELECT I.ID_MERCADORIA, I.DTMOVIMENTO - EXTRACT(DAY FROM I.DTMOVIMENTO) + 1 AS MES, "
                     "  COUNT(CASE WHEN M.TIPO IN ('1', '3', '5') THEN I.QUANTIDADE END) AS QS, "
                     "  SUM(CASE WHEN M.TIPO IN ('1', '3', '5') THEN -I.QUANTIDADE * %1 END) AS S, "
                     "  COUNT(CASE WHEN M.TIPO = '2' THEN I.QUANTIDADE END) AS QE, SUM(CASE WHEN M.TIPO = '2' THEN I.QUANTIDADE * %1 END) AS E "
                     "  FROM ENS_MOVIMENTO M JOIN ENS_ITENSMOVIMENTO I ON I.ID_MOVIMENTO = M.ID_MOVIMENTO "
                     "  WHERE I.SINALGRADE <> 0 AND M.TIPO IN ('1', '2', '3', '5') AND (M.STATUS IS NULL OR M.STATUS <> 'E') "
                     "  AND I.DTMOVIMENTO IS NOT NULL AND I.ID_MERCADORIA IS NOT NULL GROUP BY 1, 2 "
                     "  HAVING COUNT(CASE WHEN M.TIPO IN ('1', '2', '3', '5') THEN I.QUANTIDADE END) > 0) L "
                     "FULL JOIN (SELECT ID_MERCADORIA, MES, SUM(QTDSAIDA) AS QS, SUM(SAIDA) AS S, SUM(QTDENTRADA) AS QE, SUM(ENTRADA) AS E "
                     "  FROM (SELECT ID_MERCADORIA, MES, QTDSAIDA, SAIDA, QTDENTRADA, ENTRADA FROM ENS_SAIDA_MES UNION ALL "
                     "        SELECT ID_MERCADORIA, MES, QTDSAIDA, SAIDA, QTDENTRADA, ENTRADA FROM ENS_SAIDA_MES_MOV) "
                     "  GROUP BY 1, 2 HAVING SUM(QTDSAIDA) <> 0 OR SUM(QTDENTRADA) <> 0 OR SUM(SAIDA) <> 0 OR SUM(ENTRADA) <> 0) G "
                     "ON G.ID_MERCADORIA = L.ID_MERCADORIA AND G.MES = L.MES "
                     "WHERE L.ID_MERCADORIA IS NULL OR G.ID_MERCADORIA IS NULL OR G.QS <> L.QS OR G.QE <> L.QE "
                     "OR COALESCE(G.S, 0) <> COALESCE(L.S, 0) OR COALESCE(G.E, 0) <> COALESCE(L.E, 0)")
                     .arg(sinal))
        .toString();
}
