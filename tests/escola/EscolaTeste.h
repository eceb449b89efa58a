#pragma once
// A school on a test database: the collection places (1 the portfolio, 3 a bank), the cost centre
// and the plans of accounts of the three tuition parts, a course with its class of 2026, and
// helpers that enrol pupils and write grades straight into the tables.

#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "verticals/school/dmESC.h"

#include <QDate>

struct EscolaTeste {
    AmbienteFinanceiro a;
    TdmESC esc;
    static constexpr int Carteira = 1, Banco = 3, Centro = 5, PlanoMensalidade = 41, PlanoTaxa = 42, PlanoMaterial = 43, TipoDocumento = 7;
    int curso = 0, turma = 0;

    explicit EscolaTeste(BancoTeste::Modo modo = BancoTeste::Modo::Embarcado);
    int novaTurma(const QString& nome, const QDate& inicio, int codCurso = 0);
    // An enrolment row as the register leaves it.
    int matricula(int idCliFor, int codTurma, const QDate& dtMatricula = QDate(2026, 2, 1), int numero = 0,
                  const QDate& dtSaida = QDate());
    void materia(int cod, const QString& nome, const QString& numerico = QStringLiteral("S"));
    void divisao(int cod, const QString& pontoMinimo);
    void nota(int codTurma, int idCliFor, int materia, int divisao, const QVariant& nota, const QVariant& falta = 0,
              const QString& conceito = QString());
    QString texto(const QString& sql, const QVariantList& v = {}) { return a.texto(sql, v); }
    int numero(const QString& sql, const QVariantList& v = {}) { return a.valor(sql, v).toInt(); }
};
