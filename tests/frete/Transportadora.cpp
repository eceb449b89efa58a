/*
 * Fills a test database with what saving a freight needs and builds unsaved freights on top of it.
 * The constructor writes the people first, because the dependents and the truck refer to the
 * owner's id, then the taxes with their brackets, and last the financial records and the
 * parameters that point to them by code. The codes kept in the members and constants are the link
 * between rows, parameters and tests, so a code changed in one place must change in the others. A
 * freight built here reaches the database only when the test saves it.
 */
#include "tests/frete/Transportadora.h"

Transportadora::Transportadora(BancoTeste::Modo modo) : a(modo)
{
    dono = a.cliente(QStringLiteral("JOSE CAMINHONEIRO"), QStringLiteral("F"));
    remetente = a.cliente(QStringLiteral("INDUSTRIA MODELO"));
    destinatario = a.cliente(QStringLiteral("COMERCIO DESTINO"));
    for (int dep : {1, 2})
        a.executa(QStringLiteral("INSERT INTO TRA_DEPENDENTE (CODDEPENDENTE, ID_CLIFOR, NOME) VALUES (?, ?, 'FILHO')"), {dep, dono});
    cavalo = 7;
    a.executa(QStringLiteral("INSERT INTO TRA_VEICULO (CODVEICULO, ID_CLIFOR, PLACA, RNTRC) VALUES (?, ?, 'ABC1234', 123456)"), {cavalo, dono});
    // REDUCAOBASECALC is the percentage of the freight that is taxed, not the part taken off: with
    // 20, a freight of 1000.00 has an INSS base of 200.00. The codes 1 to 4 must match the
    // constants in the header.
    a.executa(QStringLiteral("INSERT INTO TRA_TIPOIMPOSTO (CODIMPOSTO, NOME, REDUCAOBASECALC, CATEGORIA, CODPLANOCONTA) VALUES "
                             "(1, 'INSS', 20, 'F', 61)"));
    a.executa(QStringLiteral("INSERT INTO TRA_TIPOIMPOSTO (CODIMPOSTO, NOME, REDUCAOBASECALC, CATEGORIA, CODPLANOCONTA) VALUES "
                             "(2, 'IRRF', 10, 'A', 62)"));
    a.executa(QStringLiteral("INSERT INTO TRA_TIPOIMPOSTO (CODIMPOSTO, NOME, REDUCAOBASECALC, CATEGORIA, CODPLANOCONTA) VALUES "
                             "(3, 'ISS', 0, 'J', 63)"));
    a.executa(QStringLiteral("INSERT INTO TRA_TIPOIMPOSTO (CODIMPOSTO, NOME, REDUCAOBASECALC, CATEGORIA, CODPLANOCONTA) VALUES "
                             "(4, 'SEST', 20, 'F', 64)"));
    int faixa = 0;
    // Numbers the brackets in one sequence across all taxes, so the order of the calls sets each
    // CODFAIXA.
    auto faixaImp = [&](int imposto, const char* de, const char* ate, const char* aliq, const char* ded, const char* dep) {
        a.executa(QStringLiteral("INSERT INTO TRA_IMPOSTO (CODFAIXA, CODIMPOSTO, BASEINICIAL, BASEFINAL, ALIQUOTA, VALORDEDUCAO, DEDUCAO_POR_DEP) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {++faixa, imposto, de, ate, aliq, ded, dep});
    };
    faixaImp(Inss, "0", "5000", "11", "0", "0");
    faixaImp(Irrf, "0", "1903.98", "0", "0", "0");
    // Each bracket starts one cent after the previous one ends, so a base falls in one only:
    // 2780.00 is taxed at 7.5 %.
    faixaImp(Irrf, "1903.99", "2826.65", "7.5", "142.80", "189.59");
    faixaImp(Irrf, "2826.66", "99999", "15", "354.80", "189.59");
    faixaImp(Sest, "0", "99999", "2.5", "0", "0");
    a.parametro(QStringLiteral("TR_COD_INSS"), QStringLiteral("1"));
    a.parametro(QStringLiteral("TR_COD_IRRF"), QStringLiteral("2"));

    // The accounts' defaults and the freight's plan entries.
    a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (7, 'BANCO DO BRASIL', '001')"));
    a.executa(QStringLiteral("INSERT INTO GER_TIPODOCUMENTO (CODTIPODOCUMENTO, NOME) VALUES (3, 'DUPLICATA')"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (?, '2X', 2)"), {condicao});
    // The instalments are updated and not inserted, so saving the condition must already have
    // created them. They fall due after 30 and 60 days.
    for (int k = 0; k < 2; ++k)
        a.executa(QStringLiteral("UPDATE GER_PARCELAS SET INTERVALO = ? WHERE CODCONDICAOPAGAMENTO = ? AND CODPARCELAS = ?"),
                  {(k + 1) * 30, condicao, k + 1});
    a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (?, 'TRANSPORTE')"), {Centro});
    for (int plano : {PlanoFrete, PlanoPedagio, PlanoDescarga, PlanoFreteRc, PlanoPedagioRc, PlanoDescargaRc})
        a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL) VALUES (?, ?, 'D', 'A')"),
                  {plano, QStringLiteral("PLANO %1").arg(plano)});
    a.executa(QStringLiteral("INSERT INTO CNT_MOEDA (CODMOEDA, NOME, SIMBOLO) VALUES (1, 'REAL', 'R$')"));
    a.executa(QStringLiteral("INSERT INTO CNT_CLASSIFICACAO (CODCLASSIFICACAO, NOME) VALUES (1, 'NORMAL')"));
    // The values are codes of rows inserted above, such as bank 7 and document type 3.
    const QList<std::pair<const char*, int>> parametros = {
        {"CO_MOEDA_PADRAO", 1}, {"CO_CLASSIF_PADRAO", 1}, {"CO_DOC_PADRAO", 3}, {"CO_CC_PARAO", Centro}, {"TR_LOCAL_FRETE", 7},
        {"TR_DOCTO_FRETE", 3}, {"TR_PC_FRETE", PlanoFrete}, {"TR_CC_FRETE", Centro}, {"TR_CONDICAO", condicao},
        {"TR_PC_PEDAGIO", PlanoPedagio}, {"TR_PC_DESCARGA", PlanoDescarga}, {"TR_PC_FRETE_RC", PlanoFreteRc},
        {"TR_PC_PEDAGIO_RC", PlanoPedagioRc}, {"TR_PC_DESCARGA_RC", PlanoDescargaRc}};
    for (const auto& [chave, valor] : parametros) a.parametro(QString::fromLatin1(chave), QString::number(valor));
}

// Only fills the structure; the caller may change the owner or the vehicle before saving.
Frete::Frete Transportadora::frete(const QDate& data, const char* valor)
{
    Frete::Frete f;
    f.codProprietario = dono;
    f.codVeiculo1 = cavalo;
    f.data = data;
    f.valorTotal = Currency::deTextoOuZero(QString::fromLatin1(valor));
    f.numeroNf = 123;
    f.cte.insert(QStringLiteral("CODREMETENTE"), remetente);
    f.cte.insert(QStringLiteral("CODDESTINATARIO"), destinatario);
    return f;
}
