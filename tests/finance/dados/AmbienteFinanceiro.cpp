#include "tests/finance/dados/AmbienteFinanceiro.h"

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
