/*
 * Fills a test database with the user, products, codes, groups and subgroups that stock tests
 * start from. The constructor creates the data module, then profile 1 and a user in it, and puts
 * both into the session, so a test begins with a user in place. The helpers that return an id draw
 * it from sys.NovoCodigo and insert the row directly by SQL, so the caller can pass it on: a code
 * needs the ids of a product and a code type made before it.
 */
#include "tests/stock/AmbienteEstoque.h"

AmbienteEstoque::AmbienteEstoque()
{
    est = new TdmEST;
    criaPerfil(1, QStringLiteral("ESTOQUE"));
    sessao().IdUsuario = criaUsuario(QStringLiteral("ESTOQUE"), QStringLiteral("est-1"), 1);
    sessao().CodPerfil = 1;
}

AmbienteEstoque::~AmbienteEstoque() { delete est; }

int AmbienteEstoque::tipoCodigo(const QString& nome, const QString& obrigatorio, const QString& repeteCodigo,
                                const QString& repeteConteudo)
{
    const int id = sys.NovoCodigo(QStringLiteral("CODTIPOCODIGOMERCADORIA"));
    executa(QStringLiteral("INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME, OBRIGATORIO, REPETECODIGO, "
                           "REPETECONTEUDO) VALUES (?, ?, ?, ?, ?)"),
            {id, nome, obrigatorio, repeteCodigo, repeteConteudo});
    return id;
}

int AmbienteEstoque::mercadoria(const QString& descricao, double precoVenda, double precoCusto, int grupo, int subgrupo)
{
    const int id = sys.NovoCodigo(QStringLiteral("ID_MERCADORIA"));
    // Prices are bound as text with fixed decimals, 2 for the sale price and 8 for the cost: 1.5
    // goes in as 1.50 and 1.50000000. A group or subgroup of 0 or less becomes a typed NULL, so
    // the product has none instead of pointing at row 0.
    executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, CODGRUPO, CODSUBGRUPO, "
                           "ATIVO) VALUES (?, ?, ?, ?, ?, ?, 1)"),
            {id, descricao, QString::number(precoVenda, 'f', 2), QString::number(precoCusto, 'f', 8),
             grupo > 0 ? QVariant(grupo) : QVariant(QMetaType(QMetaType::Int)),
             subgrupo > 0 ? QVariant(subgrupo) : QVariant(QMetaType(QMetaType::Int))});
    return id;
}

void AmbienteEstoque::codigo(int idMercadoria, int tipo, const QString& codigo, const QString& prefixo, const QString& sufixo)
{
    executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO, "
                           "PREFIXO, SUFIXO) VALUES (?, ?, ?, ?, ?, ?)"),
            {sys.NovoCodigo(QStringLiteral("CODMERCADORIA")), idMercadoria, tipo, codigo, prefixo, sufixo});
}

int AmbienteEstoque::grupo(const QString& nome)
{
    const int id = sys.NovoCodigo(QStringLiteral("CODGRUPO"));
    executa(QStringLiteral("INSERT INTO EST_GRUPO (CODGRUPO, NOME, CODCENTROCUSTO, CODPLANOCONTA) VALUES (?, ?, 1, 1)"), {id, nome});
    return id;
}

int AmbienteEstoque::subgrupo(const QString& nome, double markup)
{
    const int id = sys.NovoCodigo(QStringLiteral("CODSUBGRUPO"));
    executa(QStringLiteral("INSERT INTO EST_SUBGRUPO (CODSUBGRUPO, NOME, MARKUP) VALUES (?, ?, ?)"),
            {id, nome, QString::number(markup, 'f', 2)});
    return id;
}
