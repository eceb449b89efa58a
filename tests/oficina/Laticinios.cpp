/*
 * Fills a test database with the least a dairy needs: two routes, a milk type and the default
 * settings, then suppliers and deliveries on request. The constructor's rows come first, because
 * fornecedor writes tipoLeite and a route into the supplier it creates. The id fornecedor returns
 * is what entrega expects.
 */
#include "tests/oficina/Laticinios.h"

#include "verticals/dairy/Laticinio.h"

Laticinios::Laticinios(BancoTeste::Modo modo) : a(modo)
{
    a.executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME) VALUES (?, 'ROTA NORTE')"), {RotaNorte});
    a.executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME) VALUES (?, 'ROTA SUL')"), {RotaSul});
    tipoLeite = a.sys.NovoCodigo(QStringLiteral("CODLEITE"));
    a.executa(QStringLiteral("INSERT INTO CLF_TIPOLEITE (CODLEITE, NOME) VALUES (?, 'RESFRIADO')"), {tipoLeite});
    a.parametro(QStringLiteral("LT_BANCO"), QString::number(Banco));
    a.parametro(QStringLiteral("LT_PLANOCONTA"), QString::number(Plano));
    a.parametro(QStringLiteral("CO_CC_PARAO"), QString::number(Centro));
    a.parametro(QStringLiteral("CO_MOEDA_PADRAO"), QString::number(Moeda));
    a.parametro(QStringLiteral("CO_DOC_PADRAO"), QString::number(Documento));
}

int Laticinios::fornecedor(const QString& nome, int matricula, const char* preco, int rota)
{
    const int id = a.cliente(nome, QStringLiteral("F"));
    // The helper creates the customer without a route, so it is set afterwards; the dairy data go
    // into a second row that shares the same id.
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = ? WHERE ID_CLIFOR = ?"), {rota, id});
    // The price goes from literal to parameter as text, so "2.10" does not pass through a binary
    // double; entrega treats the litres alike.
    a.executa(QStringLiteral("INSERT INTO CLF_LATICINIO (ID_CLIFOR, CODLEITE, MATRICULA, PRECOLEITE) VALUES (?, ?, ?, ?)"),
              {id, tipoLeite, matricula, QString::fromLatin1(preco)});
    return id;
}

void Laticinios::entrega(int idCliFor, const QDate& dia, const char* litros)
{
    a.executa(QStringLiteral("INSERT INTO LAT_FORNECIMENTO (ID_LANCAMENTO, ID_CLIFOR, DTLANCAMENTO, QUANTIDADE, TIPO) VALUES (?, ?, ?, ?, ?)"),
              {a.sys.NovoCodigo(QStringLiteral("ID_LANCAMENTO")), idCliFor, dia, QString::fromLatin1(litros), Laticinio::TipoColeta});
}
