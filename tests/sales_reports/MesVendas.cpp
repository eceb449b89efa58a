/*
 * Seeds the lookup rows a report test needs, then offers helpers that add notes, products and
 * groups on top of them. Each insert helper draws its key from `sys.NovoCodigo`, writes the row
 * and returns the key, which callers keep and pass to later calls. The constructor must run its
 * inserts first, because `notaFechada` falls back to `venda` and `cliente_`.
 */
#include "tests/sales_reports/MesVendas.h"

MesVendas::MesVendas()
{
    ana = funcionario(QStringLiteral("ANA"), 2.5);
    bruno = funcionario(QStringLiteral("BRUNO"), 0);
    avista = condicao(QStringLiteral("A VISTA"), 1, 0);
    aprazo = condicao(QStringLiteral("30/60/90"), 3, 30);
    venda = tipoNota(QStringLiteral("VENDA"));
    orcamento = tipoNota(QStringLiteral("ORCAMENTO"), true);
    // The kind is switched to VENDA = 'N' so notes of this kind do not count as sales; the sale
    // reports are expected to leave them out.
    executa(QStringLiteral("UPDATE GER_TIPONOTA SET VENDA = 'N' WHERE CODTIPONOTA = ?"), {orcamento});
    cliente_ = cliente(QStringLiteral("JOANA D'ARC"));
}

int MesVendas::funcionario(const QString& apelido, double comissaoPeca)
{
    const int id = sys.NovoCodigo(QStringLiteral("ID_FUNCIONARIO"));
    executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO, COMISSAOPECA) VALUES (?, ?, ?, ?)"),
            {id, apelido + QStringLiteral(" VENDEDORA"), apelido, QString::number(comissaoPeca, 'f', 2)});
    return id;
}

int MesVendas::condicao(const QString& nome, int parcelas, int intervalo)
{
    const int id = sys.NovoCodigo(QStringLiteral("CODCONDICAOPAGAMENTO"));
    executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, INTERVALO, TIPO) VALUES (?, ?, ?, ?, 'V')"),
            {id, nome, parcelas, intervalo});
    return id;
}

int MesVendas::notaFechada(const Nota& n)
{
    // Goods 100 with services 50 and nothing else gives a note value of 150.
    const double valor = n.mercadorias - n.desconto + n.acrescimo + n.servicos;
    // Kind 0 means the ordinary sale kind, so a caller names a kind only for other notes.
    const int id = nota(n.tipo ? n.tipo : venda, cliente_, valor);
    // A missing issue date takes the closing date. An invalid closing date and a zero seller,
    // condition or `especie` are bound as typed nulls, so 0 is never stored as a key.
    executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORMERCADORIAS = ?, VALORDESCONTO = ?, VALORACRESCIMO = ?, DTEMISSAO = ?, "
                           "DTFECHAMENTO = ?, ID_USRVENDEDOR = ?, CODCONDICAOPAGAMENTO = ?, CODESPECIE = ? WHERE ID_MOVIMENTO = ?"),
            {QString::number(n.mercadorias, 'f', 2), QString::number(n.desconto, 'f', 2), QString::number(n.acrescimo, 'f', 2),
             n.emissao.isValid() ? n.emissao : n.fechamento, n.fechamento.isValid() ? QVariant(n.fechamento) : QVariant(QMetaType(QMetaType::QDate)),
             n.vendedor ? QVariant(n.vendedor) : QVariant(QMetaType(QMetaType::Int)),
             n.condicao ? QVariant(n.condicao) : QVariant(QMetaType(QMetaType::Int)),
             n.especie ? QVariant(n.especie) : QVariant(QMetaType(QMetaType::Int)), id});
    // Without services the note gets no service order row at all, rather than one worth zero.
    if (n.servicos != 0)
        executa(QStringLiteral("INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO, VALORSERVICO) VALUES (?, ?)"),
                {id, QString::number(n.servicos, 'f', 2)});
    return id;
}

int MesVendas::grupo(const QString& nome)
{
    const int id = sys.NovoCodigo(QStringLiteral("CODGRUPO"));
    executa(QStringLiteral("INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (?, ?)"), {id, nome});
    return id;
}

int MesVendas::produto(const QString& nome, int codGrupo)
{
    const int id = mercadoria(nome, 10);
    executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODGRUPO = ? WHERE ID_MERCADORIA = ?"), {codGrupo, id});
    return id;
}

void MesVendas::itemCusto(int nota, int produto, double qt, double preco, std::optional<double> custo)
{
    item(nota, produto, qt, preco);
    // Matches by note and product, so a product entered twice in one note gets this cost on both
    // lines.
    executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORCUSTO = ? WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"),
            {custo ? QVariant(QString::number(*custo, 'f', 2)) : QVariant(QMetaType(QMetaType::QString)), nota, produto});
}
