/*
 * Seeds a school on a test database with plain INSERTs, so tests start from known rows without
 * going through the school's own code. The constructor goes first: it stores the parameters, then
 * a course, then a class of that course, and keeps both codes in curso and turma. The helpers then
 * add classes, enrolments, subjects, bimesters and grades on top. Keys the caller does not pass
 * come from a.sys.NovoCodigo, and novaTurma and matricula return theirs for later use.
 */
#include "tests/escola/EscolaTeste.h"

EscolaTeste::EscolaTeste(BancoTeste::Modo modo) : a(modo)
{
    a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (?, 'CARTEIRA', '000')"), {Carteira});
    a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (?, 'BANCO DO BRASIL', '001')"), {Banco});
    a.parametro(QStringLiteral("CO_CC_PARAO"), QString::number(Centro));
    a.parametro(QStringLiteral("EE_PC_MENSALID"), QString::number(PlanoMensalidade));
    a.parametro(QStringLiteral("EE_PC_TAXA"), QString::number(PlanoTaxa));
    a.parametro(QStringLiteral("EE_PC_MATERIAL"), QString::number(PlanoMaterial));
    a.parametro(QStringLiteral("EE_TIPODOCUMENTO"), QString::number(TipoDocumento));
    // Set before novaTurma runs below, because a class given no course falls back to this field.
    curso = a.sys.NovoCodigo(QStringLiteral("CODCURSO"));
    a.executa(QStringLiteral("INSERT INTO ESC_CURSO (CODCURSO, NOME, VALOR, MATERIALDIDATICO, TAXAADICIONAL, MATRICULA) "
                             "VALUES (?, 'ENSINO FUNDAMENTAL', 1200, 300, 100, 150)"),
              {curso});
    turma = novaTurma(QStringLiteral("5º ANO A"), QDate(2026, 2, 1));
}

int EscolaTeste::novaTurma(const QString& nome, const QDate& inicio, int codCurso)
{
    const int id = a.sys.NovoCodigo(QStringLiteral("CODTURMA"));
    // The class ends on 15 December of the year it starts in, whatever the start date.
    a.executa(QStringLiteral("INSERT INTO ESC_TURMA (CODTURMA, NOME, CODCURSO, TURNO, DTINICIO, DTFIM, ATIVA) VALUES (?, ?, ?, 'M', ?, ?, 'S')"),
              {id, nome, codCurso > 0 ? codCurso : curso, inicio, QDate(inicio.year(), 12, 15)});
    return id;
}

int EscolaTeste::matricula(int idCliFor, int codTurma, const QDate& dtMatricula, int numero, const QDate& dtSaida)
{
    const int id = a.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTOESCOLA"));
    // A numero of 0 and an invalid dtSaida are stored as NULL, meaning not numbered and not left.
    a.executa(QStringLiteral("INSERT INTO ESC_CLIFORTURMA (ID_MOVIMENTOESCOLA, ID_CLIFOR, CODTURMA, DTMATRICULA, NUMERO, DTSAIDA) "
                             "VALUES (?, ?, ?, ?, ?, ?)"),
              {id, idCliFor, codTurma, dtMatricula, numero > 0 ? QVariant(numero) : QVariant(QMetaType(QMetaType::Int)),
               dtSaida.isValid() ? QVariant(dtSaida) : QVariant(QMetaType(QMetaType::QDate))});
    return id;
}

void EscolaTeste::materia(int cod, const QString& nome, const QString& numerico)
{
    // The code also goes in as ORDEM, so subjects sort by code.
    a.executa(QStringLiteral("INSERT INTO ESC_MATERIA (CODMATERIA, NOME, NUMERICO, ORDEM) VALUES (?, ?, ?, ?)"), {cod, nome, numerico, cod});
}

void EscolaTeste::divisao(int cod, const QString& pontoMinimo)
{
    // The code also makes the name: 1 becomes "1º BIMESTRE". The maximum is fixed at 30 points.
    a.executa(QStringLiteral("INSERT INTO ESC_DIVISAO (CODDIVISAO, NOME, PONTO_MAXIMO, PONTO_MINIMO) VALUES (?, ?, 30, ?)"),
              {cod, QStringLiteral("%1º BIMESTRE").arg(cod), pontoMinimo});
}

void EscolaTeste::nota(int codTurma, int idCliFor, int materia, int divisao, const QVariant& nota, const QVariant& falta, const QString& conceito)
{
    // An empty concept is stored as NULL, not as an empty string.
    a.executa(QStringLiteral("INSERT INTO ESC_BOLETIM (CODBOLETIM, CODDIVISAO, CODTURMA, CODMATERIA, ID_CLIFOR, NOTA, FALTA, CONCEITO) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
              {a.sys.NovoCodigo(QStringLiteral("CODBOLETIM")), divisao, codTurma, materia, idCliFor, nota, falta,
               conceito.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(conceito)});
}
