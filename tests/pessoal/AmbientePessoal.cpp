/*
 * Puts staff, clock times, pay items and cost centres straight into the tables, so that tests can
 * start from known records without going through the windows. The creating helpers take a new code
 * first, insert the row with it and return it for use in later calls. A staff member must exist
 * before a schedule or clock time is set, as both refer to that code.
 */
#include "tests/pessoal/AmbientePessoal.h"

namespace {
// Empty text becomes a null that still has the time type, so the column is stored as having no
// hour and not as midnight.
QVariant horaOuNulo(const QString& h)
{
    return h.isEmpty() ? QVariant(QMetaType(QMetaType::QTime)) : QVariant(QTime::fromString(h, QStringLiteral("HH:mm")));
}
} // namespace

int AmbientePessoal::criaFuncionario(const QString& nome, Currency salario, Currency abono)
{
    const int id = amb.sys.NovoCodigo(QStringLiteral("ID_FUNCIONARIO"));
    executaSql(db(), QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, USUARIO, SALARIO, ABONO, DTADMISSAO) "
                                    "VALUES (?, ?, 'N', ?, ?, ?)"),
               {id, nome, salario.paraTextoSql(2), abono.paraTextoSql(2), QDate(2020, 1, 1)});
    // The Saturday hours are left out, so they are stored as null.
    defineHorario(id, QStringLiteral("08:00"), QStringLiteral("12:00"), QStringLiteral("13:00"), QStringLiteral("18:00"));
    return id;
}

// Writes all six hours each time: a call without the last two clears Saturday hours set earlier.
void AmbientePessoal::defineHorario(int id, const QString& e1, const QString& s1, const QString& e2, const QString& s2,
                                    const QString& es, const QString& ss)
{
    executaSql(db(), QStringLiteral("UPDATE USR_FUNCIONARIO SET HRENTRADA1 = ?, HRSAIDA1 = ?, HRENTRADA2 = ?, HRSAIDA2 = ?, "
                                    "HRENTRADAS = ?, HRSAIDAS = ? WHERE ID_FUNCIONARIO = ?"),
               {horaOuNulo(e1), horaOuNulo(s1), horaOuNulo(e2), horaOuNulo(s2), horaOuNulo(es), horaOuNulo(ss), id});
}

void AmbientePessoal::ponto(int id, const QDate& dia, const QString& hora)
{
    executaSql(db(), QStringLiteral("INSERT INTO USR_PONTO (ID_PONTO, ID_FUNCIONARIO, DTPONTO, HRPONTO) VALUES (?, ?, ?, ?)"),
               {amb.sys.NovoCodigo(QStringLiteral("ID_PONTO")), id, dia, QTime::fromString(hora, QStringLiteral("HH:mm"))});
}

int AmbientePessoal::criaProDesc(const QString& nome, const QString& tipo, Currency valor, Currency fator, const QString& incidencia)
{
    const int id = amb.sys.NovoCodigo(QStringLiteral("CODPRODESC"));
    executaSql(db(), QStringLiteral("INSERT INTO USR_PRODESC (CODPRODESC, NOME, TIPO, VALOR, FATOR, INCIDENCIA) VALUES (?, ?, ?, ?, ?, ?)"),
               {id, nome, tipo, valor.paraTextoSql(2), fator.paraTextoSql(2),
                incidencia.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(incidencia)});
    return id;
}

int AmbientePessoal::criaCentroCusto(const QString& nome)
{
    const int id = amb.sys.NovoCodigo(QStringLiteral("CODCENTROCUSTO"));
    executaSql(db(), QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (?, ?)"), {id, nome});
    return id;
}

// A value that is null or not a number comes back as 0.
int AmbientePessoal::conta(const QString& sql, const QVariantList& valores) { return valorSql(db(), sql, valores).toInt(); }
