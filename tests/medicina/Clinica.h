/*
 * Seeds a database for issuing service notes and reads the outcome back as bar-separated text. The
 * constructor adds its rows and parameters to those that Medicina has already written through the
 * same connection, m.a. The id returned by empresa goes into parcela, and the id returned by
 * parcela goes into conta, nota and observacao. Nothing here writes the note tables, so the code
 * that issues notes has to run between parcela and the last two readers.
 */
#pragma once
// An occupational-medicine clinic that issues service notes: the home city and another, the two
// services of its notes, the tax rates and note settings, and helpers that put client companies
// (with contract and main address) and split instalments straight into the tables and read back
// an instalment and its note as text.

#include "platform/core/Arredondamento.h"
#include "tests/medicina/Medicina.h"

// Takes a decimal comma, as in "185,00"; parcela uses it to get the number behind the text it also
// hands on.
inline Currency Rs(const char* t) { return Currency::deTextoOuZero(QString::fromLatin1(t)); }

struct Clinica {
    Medicina m;
    // Static, which lets Cidade serve as a default argument of empresa. The city and service codes
    // are keys of rows inserted below, while TipoNota, Condicao, Cfop and Modelo reach the
    // database here just as parameter values.
    static constexpr int Cidade = 990001, OutraCidade = 990002, ServicoCidade = 4, ServicoFora = 5, TipoNota = 3, Condicao = 2, Cfop = 5933, Modelo = 1;
    // The member m is built before the body runs, so Medicina's rows and parameters are in place
    // when these are added.
    explicit Clinica(BancoTeste::Modo modo = BancoTeste::Modo::Embarcado) : m(modo)
    {
        // The home city carries a CODIGO_IBGE; the other city is inserted without one.
        m.a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (?, 'GOVERNADOR VALADARES', 'MG', '3127701')"), {Cidade});
        m.a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (?, 'IPATINGA', 'MG')"), {OutraCidade});
        // The two services have different rates, 2 and 3, so the rate printed by nota also tells
        // which service a note took.
        m.a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, ALIQUOTAISS) VALUES (?, 'MEDICINA E ENGENHARIA', 2)"),
                    {ServicoCidade});
        m.a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, ALIQUOTAISS) VALUES (?, 'MEDICINA DO TRABALHO', 3)"),
                    {ServicoFora});
        // Codes come from the constants, which keeps each parameter in step with the row it points
        // to: MT_SERVICO_GV holds "4", the key of the service inserted first. Rates are text with
        // a decimal comma.
        const QList<std::pair<const char*, QString>> parametros = {
            {"MT_IR", "1,5"}, {"MT_COFINS", "4,65"}, {"MT_PISCOF", "3,65"}, {"MT_SERVICO_GV", QString::number(ServicoCidade)},
            {"MT_SERVICO_FORAGV", QString::number(ServicoFora)}, {"CF_CIDADE_PADRAO", QString::number(Cidade)},
            {"MT_TIPONOTA", QString::number(TipoNota)}, {"MT_CONDICAO", QString::number(Condicao)},
            {"ES_CFOP_SAI_DENTRO", QString::number(Cfop)}, {"ES_MODELONF_SAIDA", QString::number(Modelo)}};
        for (const auto& [k, v] : parametros) m.a.parametro(QString::fromLatin1(k), v);
    }
    // A client company (or person) with its contract and main address.
    int empresa(const QString& nome, const QString& cnpj, const char* nf, const char* reterIss, int cidade = Cidade, const char* pessoa = "J",
                const char* reterFederal = "N")
    {
        // One number serves as both ID_CLIFOR and CODCF, and links the person, address and
        // contract rows below.
        const int id = m.a.sys.NovoCodigo(QStringLiteral("ID_CLIFOR"));
        m.a.executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (?, ?, 'C', ?, ?)"),
                    {id, id, QString::fromLatin1(pessoa), nome});
        // Any value other than "J" goes to the natural-person table. An empty cnpj becomes a null
        // for a company, but is passed on unchanged for a person.
        if (QLatin1String(pessoa) == QLatin1String("J"))
            m.a.executa(QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ) VALUES (?, ?)"),
                        {id, cnpj.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(cnpj)});
        else
            m.a.executa(QStringLiteral("INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR, CPF) VALUES (?, ?)"), {id, cnpj});
        m.a.executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, COMPLEMENTO, CODCIDADE, "
                                   "CEP, PRINCIPAL) VALUES (?, ?, 'RUA SÃO PAULO', 120, 'SALA 2', ?, '35010000', 1)"),
                    {m.a.sys.NovoCodigo(QStringLiteral("CODCLIFORENDERECO")), id, cidade});
        // The contract is active ('A') but has no plan, number, bank or due day, unlike one made
        // by Medicina::cliente.
        m.a.executa(QStringLiteral("INSERT INTO TRB_CONTRATO (ID_CLIFOR, SITUACAO, NF, RETERISS, RETER_IR_PIS_CONFINS_CSLL) VALUES (?, 'A', ?, ?, ?)"),
                    {id, QString::fromLatin1(nf), QString::fromLatin1(reterIss), QString::fromLatin1(reterFederal)});
        return id;
    }
    // An instalment due on `venc`, split 75/25 over two centres.
    int parcela(int idCliFor, const char* valor, const QDate& venc = QDate(2025, 4, 10))
    {
        const int id = m.a.conta(idCliFor, QStringLiteral("R"), QString::fromLatin1(valor), venc);
        const Currency v = Rs(valor);
        // Rounded to cents: "100,01" gives 75.0075, stored as 75.01.
        const Currency tres = Multiplica(v, 0.75, 2, Desempate::Par);
        m.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, ?, ?, 75, ?)"),
                    {id, Medicina::CentroMensal, Medicina::ContaBasico, tres.paraTextoSql(2)});
        // The second share is what the first leaves, 100.01 - 75.01 = 25.00, so the two add up to
        // the instalment whatever the rounding did.
        m.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, ?, ?, 25, ?)"),
                    {id, Medicina::CentroExame, Medicina::ContaExame, (v - tres).paraTextoSql(2)});
        return id;
    }
    QString conta(int id)
    {
        // A null operand would make the whole concatenation null, hence COALESCE on the history
        // and the exams. The split list has no such guard, so the instalment must have splits.
        // With no history and no exams, the 100,01 example reads "100.01||75.01 25.00|".
        return m.texto(QStringLiteral("SELECT VALOR || '|' || COALESCE(HISTORICO, '') || '|' || (SELECT LIST(VALOR, ' ') FROM (SELECT VALOR FROM "
                                      "CNT_CONTAPCCC WHERE ID_CONTA = ? ORDER BY CODCENTROCUSTO)) || '|' || COALESCE((SELECT LIST(EXAME || '=' || "
                                      "VALOR || TIPO, ' ') FROM (SELECT * FROM CNT_CONTAEXAME WHERE ID_CONTA = ? ORDER BY EXAME)), '') "
                                      "FROM CNT_CONTA WHERE ID_CONTA = ?"),
                       {id, id, id});
    }
    QString nota(int idConta)
    {
        // Inner joins throughout: a row comes back once the note has its movement, fiscal, service
        // and batch rows. A null VALORISS shows as '-'.
        return m.texto(QStringLiteral("SELECT TRIM(M.NUMERO) || '|' || M.VALORNOTA || '|' || M.VALORDESCONTO || '|' || M.CODTIPONOTA || '|' || "
                                      "M.CODCONDICAOPAGAMENTO || '|' || N.BASECALCULOISS || '|' || COALESCE(N.VALORISS, '-') || '|' || N.CODCFOP || "
                                      "'|' || N.NUMEROFATURA || '|' || N.SERIE || '|' || S.CODENSSERVICO || '|' || S.VALOR || '|' || S.ALIQUOTAISS || "
                                      "'|' || L.STATUS FROM TRB_CONTA_NOTA T JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = T.ID_MOVIMENTO "
                                      "JOIN ENS_NOTAFISCAL N ON N.ID_MOVIMENTO = M.ID_MOVIMENTO JOIN ENS_SERVICOSOS S ON S.ID_MOVIMENTO = "
                                      "M.ID_MOVIMENTO JOIN ENS_LOTENOTA L ON L.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE T.ID_CONTA = ?"),
                       {idConta});
    }
    QString observacao(int idConta)
    {
        // Joins the movement alone, so it needs none of the fiscal, service or batch rows that
        // nota requires.
        return m.texto(QStringLiteral("SELECT M.OBSERVACAO FROM TRB_CONTA_NOTA T JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = T.ID_MOVIMENTO "
                                      "WHERE T.ID_CONTA = ?"),
                       {idConta});
    }
};

