/*
 * Extends the stock fixture with the data modules purchasing works with and with helpers that
 * insert rows directly. Each helper draws a key from the counter, inserts its row and returns the
 * key, so calls chain: a city feeds a supplier, a supplier an order, an order its items. The
 * helpers skip the data modules, so no rule of theirs, such as the order total, has been applied
 * to these rows.
 */
#include "tests/pedidos/AmbientePedidos.h"

AmbientePedidos::AmbientePedidos()
{
    ger = new TdmGER;
    clf = new TdmCLF;
    cnt = new TdmCNT;
    cxa = new TdmCXA;
    ent = new TdmENT;
}

AmbientePedidos::~AmbientePedidos()
{
    // Deleted in the reverse order of creation; the base fixture is destroyed after this body, so
    // it still exists while the modules go.
    delete ent;
    delete cxa;
    delete cnt;
    delete clf;
    delete ger;
}

int AmbientePedidos::cidade(const QString& nome, const QString& uf)
{
    const int id = sys.NovoCodigo(QStringLiteral("CODCIDADE"));
    executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (?, ?, ?)"), {id, nome, uf});
    return id;
}

int AmbientePedidos::fornecedor(const QString& nome, int cidade)
{
    const int id = sys.NovoCodigo(QStringLiteral("ID_CLIFOR"));
    executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, TIPO, PESSOA, NOME) VALUES (?, 'F', 'J', ?)"), {id, nome});
    if (cidade > 0)
        executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODCIDADE, "
                               "PRINCIPAL) VALUES (?, ?, 'RUA DAS FLORES', 10, ?, 1)"),
                {sys.NovoCodigo(QStringLiteral("CODCLIFORENDERECO")), id, cidade});
    return id;
}

int AmbientePedidos::pedido(int fornecedor, int situacao, const QDate& data)
{
    const int id = sys.NovoCodigo(QStringLiteral("CODPEDIDO"));
    // A supplier of 0 or less is stored as NULL. The key doubles as the order number, both dates
    // are the same day, and TOTAL stays 0 even after items are added.
    executa(QStringLiteral("INSERT INTO ENT_PEDIDO (CODPEDIDO, ID_CLIFOR, NUMERO, DTPEDIDO, DTPREVISAO, SITUACAO, CODTIPOFRETE, "
                           "VALORFRETE, DESCONTO, DESPESA, TOTAL) VALUES (?, ?, ?, ?, ?, ?, 2, 0, 0, 0, 0)"),
            {id, fornecedor > 0 ? QVariant(fornecedor) : QVariant(QMetaType(QMetaType::Int)), QString::number(id), data, data,
             situacao});
    return id;
}

int AmbientePedidos::itemPedido(int pedido, int mercadoria, double quantidade, double valor, double desconto, double ipi,
                                const QVariant& atendido)
{
    const int id = sys.NovoCodigo(QStringLiteral("CODITENSPEDIDO"));
    // Amounts are sent as text with fixed decimals, so a quantity of 2 goes in as "2.00000" and a
    // discount of 1 as "1.00". An invalid atendido becomes a NULL, which is distinct from a
    // received quantity of 0.
    executa(QStringLiteral("INSERT INTO ENT_ITENSPEDIDO (CODITENSPEDIDO, CODPEDIDO, TIPO, ID_MERCADORIA, QUANTIDADE, VALOR, "
                           "DESCONTO, PERCENTUALIPI, ATENDIDO) VALUES (?, ?, 'C', ?, ?, ?, ?, ?, ?)"),
            {id, pedido, mercadoria, QString::number(quantidade, 'f', 5), QString::number(valor, 'f', 5),
             QString::number(desconto, 'f', 2), QString::number(ipi, 'f', 2),
             atendido.isValid() ? QVariant(QString::number(atendido.toDouble(), 'f', 2)) : QVariant(QMetaType(QMetaType::QString))});
    return id;
}
