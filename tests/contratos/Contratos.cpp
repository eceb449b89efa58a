/*
 * Fills a test database with what the contract tests need before any billing or agenda step. The
 * constructor writes the reference rows and then the system parameters that point to them by code.
 * After that, cliente makes a customer, and contrato and assistencia attach contracts to its id.
 * Each of the three returns the new id, which a test uses in later calls. Optional values left
 * unset in the arguments are stored as NULL.
 */
#include "tests/contratos/Contratos.h"

// The order matters: cost centre and accounts come first, then the services that carry their
// codes, then the contract types that carry the codes of all three. A new row has to go after
// those it refers to.
Contratos::Contratos(BancoTeste::Modo modo) : a(modo)
{
    a.executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME) VALUES (?, 'CONTRATO')"), {Categoria});
    a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (?, 'CAIXA ECONOMICA', '104')"), {Caixa});
    a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (?, 'CARTEIRA', '000')"), {Carteira});
    // The name is built from the code, so document 7 would be DOC 7 and can be recognised in a
    // result.
    for (int d : {DocCef, DocCarteira, Boleto})
        a.executa(QStringLiteral("INSERT INTO GER_TIPODOCUMENTO (CODTIPODOCUMENTO, NOME) VALUES (?, ?)"), {d, QStringLiteral("DOC %1").arg(d)});
    a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (?, 'SUPORTE')"), {Centro});
    for (int p : {PlanoManut, PlanoLoc, PlanoMonit})
        a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL) VALUES (?, ?, 'R', 'A')"),
                  {p, QStringLiteral("PLANO %1").arg(p)});
    const QList<std::tuple<int, const char*, int>> servicos = {{ServicoManut, "MANUTENCAO DE SISTEMA", PlanoManut},
                                                               {ServicoLoc, "LOCACAO DE SISTEMA", PlanoLoc},
                                                               {ServicoMonit, "MONITORAMENTO", PlanoMonit}};
    // Every service has an ISS rate of 2.5, while the parameter SF_ISS below is 5, so a calculated
    // tax shows which of the two was used.
    for (const auto& [cod, nome, plano] : servicos)
        a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, ALIQUOTAISS, CODCENTROCUSTO, CODPLANOCONTA) "
                                 "VALUES (?, ?, 2.5, ?, ?)"),
                  {cod, QString::fromLatin1(nome), Centro, plano});
    a.executa(QStringLiteral("INSERT INTO SFT_TIPOCONTRATO (CODTIPOCONTRATO, NOME, CODENSSERVICO, CODCENTROCUSTO, CODPLANOCONTA) "
                             "VALUES (?, 'MANUTENÇÃO', ?, ?, ?)"),
              {Manutencao, ServicoManut, Centro, PlanoManut});
    a.executa(QStringLiteral("INSERT INTO SFT_TIPOCONTRATO (CODTIPOCONTRATO, NOME, CODENSSERVICO, CODCENTROCUSTO, CODPLANOCONTA) "
                             "VALUES (?, 'LOCAÇÃO MENSAL', ?, ?, ?)"),
              {Locacao, ServicoLoc, Centro, PlanoLoc});
    // Shares the service and the account of the maintenance type, so contracts of these two types
    // differ by type but not by service. The rental type has its own of both.
    a.executa(QStringLiteral("INSERT INTO SFT_TIPOCONTRATO (CODTIPOCONTRATO, NOME, CODENSSERVICO, CODCENTROCUSTO, CODPLANOCONTA) "
                             "VALUES (?, 'SUPORTE', ?, ?, ?)"),
              {Suporte, ServicoManut, Centro, PlanoManut});
    a.executa(QStringLiteral("INSERT INTO SFT_SOFTWARE (CODSOFTWARE, NOME) VALUES (1, 'BALCORA')"));
    a.executa(QStringLiteral("INSERT INTO SFT_SOFTWARE (CODSOFTWARE, NOME) VALUES (2, 'ECF')"));
    a.executa(QStringLiteral("INSERT INTO CNT_MOEDA (CODMOEDA, NOME, SIMBOLO) VALUES (1, 'REAL', 'R$')"));
    a.executa(QStringLiteral("INSERT INTO CNT_CLASSIFICACAO (CODCLASSIFICACAO, NOME) VALUES (1, 'NORMAL')"));
    // The codes come from the same constants as the rows above, so a changed constant stays
    // consistent in both places. AS_SERVICO holds the monitoring service, as the insert in
    // assistencia names none.
    const QList<std::pair<const char*, QString>> parametros = {
        {"SF_CATEGORIA", QString::number(Categoria)}, {"SF_BANCO_CEF", QString::number(Caixa)},
        {"SF_DOC_CEF", QString::number(DocCef)},      {"SF_DOC_CARTEIRA", QString::number(DocCarteira)},
        {"SF_TIPONOTA", QString::number(TipoNota)},   {"SF_CONDICAO", QString::number(Condicao)},
        {"SF_ISS", QStringLiteral("5")},              {"ES_CFOP_SAI_DENTRO", QString::number(Cfop)},
        {"CO_CLASSIF_PADRAO", QStringLiteral("1")},   {"CO_MOEDA_PADRAO", QStringLiteral("1")},
        {"CO_INSTRUCAO2", QStringLiteral("NAO RECEBER APOS 30 DIAS")}, {"CO_INSTRUCAO3", QStringLiteral("MULTA DE 2%")},
        {"CO_INSTRUCAO4", QStringLiteral("JUROS DE 1% AO MES")},       {"AS_SERVICO", QString::number(ServicoMonit)},
        {"AS_TIPONOTA", QString::number(TipoNota)},   {"AS_CONDICAO", QString::number(Condicao)},
        {"CO_TIPODOC_BOL1", QString::number(Boleto)}};
    for (const auto& [chave, valor] : parametros) a.parametro(QString::fromLatin1(chave), valor);
}

// Lets the shared environment create the customer, then adds the contract category, the same one
// that SF_CATEGORIA holds. An empty e-mail is stored as NULL, not as an empty string.
int Contratos::cliente(const QString& nome, const QString& email)
{
    const int id = a.cliente(nome);
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = ?, EMAIL = ? WHERE ID_CLIFOR = ?"),
              {Categoria, email.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(email), id});
    return id;
}

// Zero or less in type, due day or bank, a null amount and an invalid date each become NULL, so a
// test can leave out one field to see how it is handled. The amount travels as text, so no binary
// rounding touches its cents.
int Contratos::contrato(int idCliFor, const Software& s)
{
    // The counter has the same name in assistencia, so both kinds of contract draw their numbers
    // from one sequence.
    const int id = a.sys.NovoCodigo(QStringLiteral("CODCONTRATO"));
    // Gives the driver a NULL that still has the date type, instead of an invalid date.
    auto data = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); };
    a.executa(QStringLiteral("INSERT INTO SFT_CLIFORCONTRATO (CODCONTRATO, ID_CLIFOR, CODSOFTWARE, CODTIPOCONTRATO, VALOR, DTINI, DTFIM, "
                             "DIAVENCIMENTO, CODBANCO, AGRUPAR, ATIVO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {id, idCliFor, s.software, s.tipo > 0 ? QVariant(s.tipo) : QVariant(QMetaType(QMetaType::Int)),
               s.valor ? QVariant(QString::fromLatin1(s.valor)) : QVariant(QMetaType(QMetaType::QString)), data(s.inicio), data(s.fim),
               s.dia > 0 ? QVariant(s.dia) : QVariant(QMetaType(QMetaType::Int)),
               s.banco > 0 ? QVariant(s.banco) : QVariant(QMetaType(QMetaType::Int)), s.agrupar, s.ativo});
    return id;
}

// Follows the rules of contrato for amounts, dates and codes, with two differences: the due day is
// written as given, even 0, and AGRUPAR is fixed at 1. A boleta above 0 names another customer in
// ID_CLIFOR_BOLETA, and otherwise that column is NULL.
int Contratos::assistencia(int idCliFor, const Assistencia& s)
{
    const int id = a.sys.NovoCodigo(QStringLiteral("CODCONTRATO"));
    auto data = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); };
    a.executa(QStringLiteral("INSERT INTO ASS_CLIFORCONTRATO (CODCONTRATO, ID_CLIFOR, ID_CLIFOR_BOLETA, VALOR, DTINICIO, DTFINAL, "
                             "DTULTIMAPARCELA, DIAVENCIMENTO, CODBANCO, CODTIPODOCUMENTO, TIPOVENCIMENTO, AGRUPAR, ATIVO) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
              {id, idCliFor, s.boleta > 0 ? QVariant(s.boleta) : QVariant(QMetaType(QMetaType::Int)),
               s.valor ? QVariant(QString::fromLatin1(s.valor)) : QVariant(QMetaType(QMetaType::QString)), data(s.inicio), data(s.fim),
               data(s.ultima), s.dia, s.banco > 0 ? QVariant(s.banco) : QVariant(QMetaType(QMetaType::Int)),
               s.documento > 0 ? QVariant(s.documento) : QVariant(QMetaType(QMetaType::Int)), s.tipoVencimento, s.ativo});
    return id;
}
