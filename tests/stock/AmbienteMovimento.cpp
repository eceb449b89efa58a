#include "tests/stock/AmbienteMovimento.h"

AmbienteMovimento::AmbienteMovimento()
{
    ens = new TdmENS;
    vnd = new TdmVND;
}

AmbienteMovimento::~AmbienteMovimento()
{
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
    if (id == 0) id = sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
    executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, STATUS, ID_CLIFOR, NUMERO, DTEMISSAO) "
                           "VALUES (?, ?, ?, ?, ?, ?, CURRENT_DATE)"),
            {id, tipo, tipoNota, status.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(status),
             idCliFor > 0 ? QVariant(idCliFor) : QVariant(QMetaType(QMetaType::Int)), QString::number(id)});
    return id;
}

int AmbienteMovimento::item(int idMovimento, int idMercadoria, double quantidade, int grade, const QString& tipo)
{
    const int id = sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO"));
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
