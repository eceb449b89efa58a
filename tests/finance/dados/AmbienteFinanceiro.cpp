#include "tests/finance/dados/AmbienteFinanceiro.h"

#include "finance/LivroCaixa.h"

#include <QSqlQuery>

AmbienteFinanceiro::AmbienteFinanceiro(BancoTeste::Modo modo, BancoTeste::Dados dados) : AmbienteFramework(modo, dados)
{
    ger = new TdmGER;
    cnt = new TdmCNT;
    cxa = new TdmCXA;
}

AmbienteFinanceiro::~AmbienteFinanceiro()
{
    delete cxa;
    delete cnt;
    delete ger;
}

int AmbienteFinanceiro::cliente(const QString& nome, const QString& tipo)
{
    const int id = sys.NovoCodigo(QStringLiteral("ID_CLIFOR"));
    executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (?, ?, ?, 'F', ?)"), {id, id, tipo, nome});
    executa(QStringLiteral("INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR) VALUES (?)"), {id});
    return id;
}

int AmbienteFinanceiro::caixa(const QString& nome, int tipo)
{
    const int id = sys.NovoCodigo(QStringLiteral("CODCAIXA"));
    executa(QStringLiteral("INSERT INTO CXA_CAIXA (CODCAIXA, NOME, CODTIPOCAIXA) VALUES (?, ?, ?)"), {id, nome, tipo});
    return id;
}

int AmbienteFinanceiro::conta(int idCliFor, const QString& tipo, const QString& valor, const QDate& vencimento,
                              const QDate& pagamento, int idMovimento)
{
    const int id = sys.NovoCodigo(QStringLiteral("ID_CONTA"));
    executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DOCORIGINAL, DUPLICATA, DTEMISSAO, DTVENCIMENTO, "
                           "DTPAGAMENTO, VALOR, VALORPAGO, ABERTA, ID_CONTAORIGINAL, ID_MOVIMENTO) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, idCliFor, tipo, QString::number(id), QString::number(id) + QStringLiteral("-01"), vencimento.addDays(-30),
             vencimento, pagamento.isValid() ? QVariant(pagamento) : QVariant(QMetaType(QMetaType::QDate)), valor,
             pagamento.isValid() ? QVariant(valor) : QVariant(QMetaType(QMetaType::QString)), pagamento.isValid() ? 0 : 1, id,
             idMovimento > 0 ? QVariant(idMovimento) : QVariant(QMetaType(QMetaType::Int))});
    return id;
}

int AmbienteFinanceiro::cheque(int idCliFor, const QString& numero, const QString& valor, const QString& tipo)
{
    const int id = sys.NovoCodigo(QStringLiteral("ID_CHEQUE"));
    executa(QStringLiteral("INSERT INTO CNT_CHEQUE (ID_CHEQUE, ID_CLIFOR, TIPO, NUMERO, VALOR, DTEMISSAO, DTVENCIMENTO) "
                           "VALUES (?, ?, ?, ?, ?, CURRENT_DATE, CURRENT_DATE + 30)"),
            {id, idCliFor, tipo, numero, valor});
    return id;
}

namespace {

QStringList linhasDosSaldos(TdmSYS& sys, const QString& sql)
{
    QSqlQuery q = sys.Executa(sql);
    QStringList r;
    while (q.next()) {
        QStringList c;
        for (int i = 0; i < 10; ++i) c << q.value(i).toString().trimmed();
        r << c.join(QLatin1Char(' '));
    }
    return r;
}

} // namespace

QStringList AmbienteFinanceiro::saldosDosMovimentos()
{
    return linhasDosSaldos(
        sys, QStringLiteral(
                 "SELECT CODCAIXA, BASE, DIA, FORMA, STATUS, COBRANCA, FLUXO, ENTRADA, COUNT(*), SUM(VALOR) FROM ("
                 "SELECT M.CODCAIXA, B.BASE, IIF(B.BASE = 'M', M.DTMOVIMENTO, COALESCE(M.DTCOMPENSACAO, CH.DTVENCIMENTO, M.DTMOVIMENTO)) AS DIA, "
                 "COALESCE(M.CODFORMAPAGAMENTO, -1) AS FORMA, M.STATUS, IIF(M.TIPOOPERACAO = 7, 1, 0) AS COBRANCA, COALESCE(M.CODFLUXOCAIXA, 0) AS FLUXO, "
                 "IIF(M.TIPO = 'E' AND M.VALOR > 0, 1, 0) AS ENTRADA, IIF(M.TIPO = 'E', M.VALOR, -M.VALOR) AS VALOR FROM CXA_CAIXAMOVIMENTO M "
                 "CROSS JOIN (SELECT 'M' AS BASE FROM RDB$DATABASE UNION ALL SELECT 'V' FROM RDB$DATABASE) B "
                 "LEFT JOIN CNT_CHEQUE CH ON CH.ID_CHEQUE = M.ID_CHEQUE AND M.DTCOMPENSACAO IS NULL AND (CH.STATUS IS NULL OR CH.STATUS <> 'E') "
                 "WHERE M.ID_DEPOSITO IS NULL) T WHERE DIA IS NOT NULL GROUP BY 1, 2, 3, 4, 5, 6, 7, 8 ORDER BY 1, 2, 3, 4, 5, 6, 7, 8"));
}

QStringList AmbienteFinanceiro::saldosGuardados()
{
    return linhasDosSaldos(sys, QStringLiteral("SELECT CODCAIXA, BASE, DIA, CODFORMAPAGAMENTO, STATUS, COBRANCA, CODFLUXOCAIXA, ENTRADA, SUM(QTD), SUM(VALOR) FROM ") +
                                    SaldosGuardados(QStringLiteral("*"), QStringLiteral("1 = 1")) +
                                    QStringLiteral(" GROUP BY 1, 2, 3, 4, 5, 6, 7, 8 HAVING SUM(QTD) <> 0 ORDER BY 1, 2, 3, 4, 5, 6, 7, 8"));
}
