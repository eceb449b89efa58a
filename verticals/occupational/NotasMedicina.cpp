/*
 * Turns receivable instalments due in a period into service notes and lowers each instalment to
 * what the client will really pay. Gera drives it: Seleciona picks the instalments,
 * TotaisDosGrupos sums what each CNPJ root owes, Retem decides and computes the withholding, and
 * AjusteRateio spreads the new value over the cost split. State between runs lives in the
 * database: TRB_CONTA_NOTA links an instalment to its note and keeps the gross value, so a later
 * run taxes the gross and not the reduced amount. The group totals must be read before the loop
 * starts changing instalments.
 */
#include "verticals/occupational/NotasMedicina.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"
#include "verticals/support/ValoresSql.h"

#include <QHash>
#include <QSqlQuery>

#include <optional>

namespace NotasMedicina {

namespace {

using namespace ValoresSql;

// The thresholds of the company's total due in the period.
const Currency MinimoIr = Currency::deTextoOuZero(QStringLiteral("666.87"));
// Like MinimoIr, this is inclusive: a group total of exactly 5000 already withholds. Being the
// higher of the two, it is reached only when income tax is withheld as well.
const Currency MinimoPisCofins(5000);

// The rate is a percentage, not a fraction: 1.5 prints as "1,50%".
QString taxaNota(double aliquota) { return FormataFloat(QStringLiteral("#0.00"), aliquota) + QLatin1Char('%'); }

// A tax as the note and the history show it (rounded half away from zero, as a display mask does).
QString valorNota(Currency valor, double aliquota)
{
    // Recomputed from the value instead of formatting the result of imposto, so the tie rule
    // differs: an exact half cent such as 0.045 is shown as 0,05 but withheld as 0,04.
    return FormataFloat(QStringLiteral("#0.00"), Multiplica(valor, aliquota / 100.0, 2, Desempate::LongeDoZero));
}

// The amount that is really withheld and stored. Ties go to the even cent, so half cents do not
// push the sum of many notes in one direction.
Currency imposto(Currency valor, double aliquota) { return Multiplica(valor, aliquota / 100.0, 2, Desempate::Par); }

} // namespace

// The group total only decides whether a federal tax applies; the tax itself is taken on this
// instalment. With valor 8000, rates 1.5, 4.65 and 2, and a group total of 8000, the result is ir
// 120, pisCofins 372, iss 160 and total 652.
Retencao Retem(Currency valor, Currency totalGrupo, const Aliquotas& a, bool pessoaJuridica, bool reterIss)
{
    Retencao r;
    // A customer that is not a legal entity gets zero amounts and empty texts, even with reterIss
    // set. Gera reads an empty historico as "nothing withheld".
    if (!pessoaJuridica) return r;
    // Small instalments are taxed too when the company's total reaches the threshold: one of 400
    // in a group of 700 withholds 6.00 at 1.5%.
    if (totalGrupo >= MinimoIr) {
        r.ir = imposto(valor, a.ir);
        r.observacao += QStringLiteral("IMPOSTO DE RENDA DE ") + taxaNota(a.ir) + QStringLiteral(": ") + valorNota(valor, a.ir) + QLatin1Char('\r');
        r.historico += QStringLiteral("IR:") + valorNota(valor, a.ir);
    }
    if (totalGrupo >= MinimoPisCofins) {
        r.pisCofins = imposto(valor, a.pisCofins);
        r.observacao += QStringLiteral("PIS/COFINS/CONT.SOCIAL DE ") + taxaNota(a.pisCofins) + QStringLiteral(": ") + valorNota(valor, a.pisCofins) +
                        QLatin1Char('\r');
        r.historico += QStringLiteral("  PIS/COFINS:") + valorNota(valor, a.pisCofins);
    }
    // ISS has no minimum; it depends on the contract's flag alone.
    if (reterIss) {
        r.iss = imposto(valor, a.iss);
        r.observacao += QStringLiteral("ISS RETIDO DE ") + taxaNota(a.iss) + QStringLiteral(": ") + valorNota(valor, a.iss) + QLatin1Char('\r');
        // The history takes the ISS from the withheld amount, while the note's line above goes
        // through valorNota with its own tie rule.
        r.historico += QStringLiteral("  ISS:") + FormataFloat(QStringLiteral("#0.00"), r.iss);
    }
    r.total = r.ir + r.pisCofins + r.iss;
    return r;
}

QString LinhaImpostoAproximado(Currency valor, double aliquotaPisCofins)
{
    return QStringLiteral("Valor total aproximado dos impostos Federais de acordo com a Lei 12.741/2012: R$ ") +
           FormataFloat(QStringLiteral("#0.00"), Multiplica(valor, aliquotaPisCofins / 100.0, 2, Desempate::LongeDoZero)) +
           QStringLiteral(" (Pis/Cofins)");
}

// A link to a note marked "E" does not block an instalment, which is what lets it be invoiced
// again after the exclusion. The period applies even when idConta names a single instalment.
QList<Parcela> Seleciona(const QDate& inicial, const QDate& final, int idConta)
{
    QString sql = QStringLiteral("SELECT C.ID_CONTA, C.ID_CLIFOR, CL.NOME, C.DUPLICATA, C.VALOR, C.DTVENCIMENTO FROM CNT_CONTA C "
                                 "JOIN CLF_CLIFOR CL ON CL.ID_CLIFOR = C.ID_CLIFOR "
                                 "LEFT JOIN TRB_CONTRATO CON ON CON.ID_CLIFOR = C.ID_CLIFOR "
                                 "WHERE C.TIPO = 'R' AND C.DTVENCIMENTO >= ? AND C.DTVENCIMENTO <= ? AND (C.STATUS IS NULL OR C.STATUS <> 'E') "
                                 "AND NOT EXISTS (SELECT 1 FROM TRB_CONTA_NOTA N JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = N.ID_MOVIMENTO "
                                 "WHERE N.ID_CONTA = C.ID_CONTA AND (M.STATUS IS NULL OR M.STATUS <> 'E')) ");
    // The values must follow the order of the question marks: the two dates first, then idConta if
    // it is added below.
    QVariantList v{inicial, final};
    if (idConta > 0) {
        sql += QStringLiteral("AND C.ID_CONTA = ? ");
        v << idConta;
    } else {
        // This test on the joined contract also drops customers without one, since their NF is
        // NULL. With idConta given the outer join stays open and such a customer is accepted.
        sql += QStringLiteral("AND CON.NF = 'S' ");
    }
    sql += QStringLiteral("ORDER BY CL.NOME, C.DTVENCIMENTO, C.ID_CONTA");
    QSqlQuery q = dmSYS->Executa(sql, v);
    QList<Parcela> r;
    while (q.next())
        r << Parcela{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString().trimmed(), q.value(3).toString().trimmed(),
                     MoedaDe(q.value(4)), q.value(5).toDate()};
    return r;
}

AjusteRateio::AjusteRateio()
    : m_le(std::make_unique<ComandoPreparado>(dmSYS->SQLConn, QStringLiteral("SELECT CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL FROM CNT_CONTAPCCC "
                                                                             "WHERE ID_CONTA = ? ORDER BY CODCENTROCUSTO, CODPLANOCONTA"))),
      m_grava(std::make_unique<ComandoPreparado>(dmSYS->SQLConn, QStringLiteral("UPDATE CNT_CONTAPCCC SET VALOR = ? WHERE ID_CONTA = ? "
                                                                                "AND CODCENTROCUSTO = ? AND CODPLANOCONTA = ?")))
{
}

// Defined here because the header only forward-declares ComandoPreparado, and unique_ptr needs the
// complete type to destroy it.
AjusteRateio::~AjusteRateio() = default;

// Rows are rewritten in a set order, each by its percentage, with the last one closing the
// difference. For 10.01 split 50/50 the first row gets 5.00 (5.005 goes to the even cent) and the
// last 5.01. An instalment without split rows is left as it is.
void AjusteRateio::ajusta(int idConta, Currency novo)
{
    struct Linha {
        int centro, plano;
        double percentual;
    };
    QList<Linha> linhas;
    // The rows are read into a list first because the last one must be known before writing, and
    // because the updates below touch the table this cursor reads.
    QSqlQuery& q = m_le->executa({idConta});
    while (q.next()) linhas << Linha{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble()};
    q.finish();
    Currency soma;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const Linha& l = linhas.at(i);
        // A single row takes the whole value whatever its percentage says. Percentages that do not
        // add up to 100 also end in the last row.
        const Currency valor = i + 1 == linhas.size() ? novo - soma : Multiplica(novo, l.percentual / 100.0, 2, Desempate::Par);
        soma += valor;
        m_grava->executa({valor.paraTextoSql(2), idConta, l.centro, l.plano});
    }
}

// Differs from Seleciona in asking for no period and no contract flag, but requiring that the
// instalment is unpaid. The condition on standing notes is the same.
QList<Parcela> ParcelasAbertas(int idCliFor)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.ID_CONTA, C.ID_CLIFOR, CL.NOME, C.DUPLICATA, C.VALOR, C.DTVENCIMENTO FROM CNT_CONTA C "
                                                "JOIN CLF_CLIFOR CL ON CL.ID_CLIFOR = C.ID_CLIFOR WHERE C.ID_CLIFOR = ? AND C.TIPO = 'R' "
                                                "AND C.DTPAGAMENTO IS NULL AND (C.STATUS <> 'E' OR C.STATUS IS NULL) "
                                                "AND NOT EXISTS (SELECT 1 FROM TRB_CONTA_NOTA N JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = N.ID_MOVIMENTO "
                                                "WHERE N.ID_CONTA = C.ID_CONTA AND (M.STATUS IS NULL OR M.STATUS <> 'E')) "
                                                "ORDER BY C.DTVENCIMENTO, C.ID_CONTA"),
                                 {idCliFor});
    QList<Parcela> r;
    while (q.next())
        r << Parcela{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString().trimmed(), q.value(3).toString().trimmed(),
                     MoedaDe(q.value(4)), q.value(5).toDate()};
    return r;
}

// The "PENDENTE" test sits in the UPDATE itself, so a note numbered since the list was shown is
// left alone. The result counts the rows changed and can be lower than the length of the list.
int ExcluiPendentes(const QList<int>& movimentos)
{
    if (movimentos.isEmpty()) return 0;
    int n = 0;
    Transacao t(dmSYS->SQLConn);
    ComandoPreparado exclui(dmSYS->SQLConn, QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E' WHERE ID_MOVIMENTO = ? "
                                                           "AND TRIM(NUMERO) = 'PENDENTE'"));
    for (int id : movimentos) n += exclui.executa({id}).numRowsAffected();
    t.commit();
    return n;
}

Currency TotalDoGrupo(const QString& raiz, const QDate& inicial, const QDate& final)
{
    // STARTING WITH an empty text matches every CNPJ, so without this return a customer lacking a
    // document would get the total of all companies.
    if (raiz.trimmed().isEmpty()) return Currency();
    // Instalments already invoiced count with their gross value: what was withheld from them is
    // still owed by the company in the period.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(COALESCE(T.VALORBRUTO, C.VALOR)) FROM CNT_CONTA C "
                                                "JOIN CLF_PESSOAJURIDICA J ON J.ID_CLIFOR = C.ID_CLIFOR "
                                                "LEFT JOIN TRB_CONTA_NOTA T ON T.ID_CONTA = C.ID_CONTA "
                                                "WHERE C.TIPO = 'R' AND C.DTVENCIMENTO >= ? AND C.DTVENCIMENTO <= ? "
                                                "AND (C.STATUS IS NULL OR C.STATUS <> 'E') AND J.CNPJ STARTING WITH ?"),
                                 {inicial, final, raiz});
    return q.next() ? MoedaDe(q.value(0)) : Currency();
}

// The same sum as TotalDoGrupo for all roots in one query, so Gera does not run one per
// instalment. The key is the first 8 characters of the trimmed CNPJ and must stay equal to what
// Gera cuts from the customer's document.
QHash<QString, Currency> TotaisDosGrupos(const QDate& inicial, const QDate& final)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUBSTRING(TRIM(J.CNPJ) FROM 1 FOR 8), SUM(COALESCE(T.VALORBRUTO, C.VALOR)) FROM CNT_CONTA C "
                                                "JOIN CLF_PESSOAJURIDICA J ON J.ID_CLIFOR = C.ID_CLIFOR "
                                                "LEFT JOIN TRB_CONTA_NOTA T ON T.ID_CONTA = C.ID_CONTA "
                                                "WHERE C.TIPO = 'R' AND C.DTVENCIMENTO >= ? AND C.DTVENCIMENTO <= ? "
                                                "AND (C.STATUS IS NULL OR C.STATUS <> 'E') AND TRIM(J.CNPJ) <> '' GROUP BY 1"),
                                 {inicial, final});
    QHash<QString, Currency> r;
    while (q.next()) r.insert(q.value(0).toString(), MoedaDe(q.value(1)));
    return r;
}

// Parameters and service rates are checked before the transaction opens, so a bad setup refuses
// the run with nothing written. After that the selection is invoiced as a whole: an exception at
// any instalment skips the commit for all of them.
Resultado Gera(const QDate& inicial, const QDate& final, int idConta, const std::function<void(int, int)>& progresso)
{
    // A period of a single day is accepted, as the two dates may be equal.
    if (!inicial.isValid() || !final.isValid() || final < inicial) throw Recusa(QStringLiteral("Período inválido!"));
    const ParametrosLidos p({QStringLiteral("MT_IR"), QStringLiteral("MT_COFINS"), QStringLiteral("MT_PISCOF"), QStringLiteral("MT_SERVICO_GV"),
                             QStringLiteral("MT_SERVICO_FORAGV"), QStringLiteral("CF_CIDADE_PADRAO"), QStringLiteral("MT_TIPONOTA"),
                             QStringLiteral("MT_CONDICAO"), QStringLiteral("ES_CFOP_SAI_DENTRO"), QStringLiteral("ES_MODELONF_SAIDA")});
    Aliquotas aliquotas;
    aliquotas.ir = p[QStringLiteral("MT_IR")].Numero();
    aliquotas.pisCofins = p[QStringLiteral("MT_COFINS")].Numero();
    const double aproximado = p[QStringLiteral("MT_PISCOF")].Numero();
    const int servicoCidade = p.Inteiro(QStringLiteral("MT_SERVICO_GV")), servicoFora = p.Inteiro(QStringLiteral("MT_SERVICO_FORAGV"));
    const int cidadePadrao = p.Inteiro(QStringLiteral("CF_CIDADE_PADRAO"));
    QHash<int, double> aliquotaServico;
    // Both services are loaded even if the selection will use just one, so a missing record stops
    // the run here and not halfway through it.
    for (int s : {servicoCidade, servicoFora}) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ALIQUOTAISS FROM ENS_SERVICO WHERE CODENSSERVICO = ?"), {s});
        if (!q.next())
            throw Recusa(QStringLiteral("O serviço %1 das notas da medicina do trabalho (parâmetros MT_SERVICO_GV e MT_SERVICO_FORAGV) "
                                        "não está cadastrado.")
                             .arg(s));
        aliquotaServico.insert(s, q.value(0).toDouble());
    }

    // The result, counters and prepared statements are all created inside the lambda, so if
    // ComNovaTentativa runs it again it starts from nothing. Keep new run state in here too; the
    // progress count then also restarts at 1.
    return ComNovaTentativa([&] {
        Resultado r;
        Transacao t(dmSYS->SQLConn);
        const QList<Parcela> parcelas = Seleciona(inicial, final, idConta);
        // Date and time come from the server once, so the notes of a run carry the same stamp
        // whatever the workstation's clock says.
        const QDate hoje = DataServidor();
        const QTime agora = HoraServidor();
        ComandoPreparado cliente(dmSYS->SQLConn, QStringLiteral("SELECT V.PESSOA, V.CODCIDADE, V.CPFCNPJ, CON.RETERISS FROM VW_CLIFORENDERECO V "
                                                                "LEFT JOIN TRB_CONTRATO CON ON CON.ID_CLIFOR = V.ID_CLIFOR WHERE V.ID_CLIFOR = ?"));
        // An instalment invoiced before (its note excluded for good) is invoiced from its gross value.
        ComandoPreparado bruto(dmSYS->SQLConn, QStringLiteral("SELECT VALORBRUTO FROM TRB_CONTA_NOTA WHERE ID_CONTA = ? WITH LOCK"));
        ComandoPreparado movimento(dmSYS->SQLConn,
                                   QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, NUMERO, ID_CLIFOR, DTEMISSAO, DTCADASTRO, DTENTRADA, "
                                                  "DTFECHAMENTO, VALORDESCONTO, VALORNOTA, OBSERVACAO, CODTIPONOTA, CODCONDICAOPAGAMENTO, "
                                                  "DT_INC_ALT, HR_INC_ALT) VALUES (?, '1', 'PENDENTE', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        ComandoPreparado nota(dmSYS->SQLConn, QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, BASECALCULOISS, CODCFOP, VALORISS, "
                                                             "NUMEROFATURA, CODMODELONF, SERIE) VALUES (?, ?, ?, ?, ?, ?, '1')"));
        ComandoPreparado servico(dmSYS->SQLConn, QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, CODENSSERVICO, VALOR, "
                                                                "QUANTIDADE, ALIQUOTAISS, CADASTRADO) VALUES (?, ?, ?, ?, 1, ?, 'S')"));
        // The "E" here is the state of a queue row. It is not the deleted mark that "E" means in
        // ENS_MOVIMENTO and CNT_CONTA.
        ComandoPreparado lote(dmSYS->SQLConn, QStringLiteral("INSERT INTO ENS_LOTENOTA (ID_MOVIMENTO, STATUS) VALUES (?, 'E')"));
        // Matching on ID_CONTA keeps one link per instalment: invoicing it again points the
        // existing row to the new note.
        ComandoPreparado ligacao(dmSYS->SQLConn, QStringLiteral("UPDATE OR INSERT INTO TRB_CONTA_NOTA (ID_CONTA, ID_MOVIMENTO, VALORBRUTO) "
                                                                "VALUES (?, ?, ?) MATCHING (ID_CONTA)"));
        ComandoPreparado conta(dmSYS->SQLConn, QStringLiteral("UPDATE CNT_CONTA SET VALOR = ?, HISTORICO = ? WHERE ID_CONTA = ?"));
        ComandoPreparado procuraTaxa(dmSYS->SQLConn, QStringLiteral("SELECT FIRST 1 ID_CONTAEXAME FROM CNT_CONTAEXAME WHERE ID_CONTA = ? "
                                                                    "AND (TIPO = 'I' OR TIPO = 'T') AND EXAME = ?"));
        ComandoPreparado gravaTaxa(dmSYS->SQLConn, QStringLiteral("UPDATE OR INSERT INTO CNT_CONTAEXAME (ID_CONTAEXAME, ID_CONTA, EXAME, QUANTIDADE, "
                                                                  "VALOR, TIPO) VALUES (?, ?, ?, 1, ?, ?) MATCHING (ID_CONTAEXAME)"));
        // Keys of new tax rows drawn in blocks (one trip for many rows).
        int proximoExame = 0, restantesExame = 0;
        // Hands out the next key and draws another 256 when the block is used up. Keys left over
        // at the end are not reused, so gaps in the numbering are normal.
        auto novoExame = [&] {
            if (restantesExame == 0) {
                restantesExame = 256;
                proximoExame = dmSYS->NovosCodigos(QStringLiteral("ID_CONTAEXAME"), restantesExame);
            }
            --restantesExame;
            return proximoExame++;
        };
        // Looks for the instalment's row of the same name before writing, so a second invoicing
        // replaces the old amount and does not add another row beside it.
        auto taxa = [&](int conta, const QString& exame, const QString& tipo, Currency valor) {
            QSqlQuery& q = procuraTaxa.executa({conta, exame});
            const int id = q.next() ? q.value(0).toInt() : novoExame();
            q.finish();
            gravaTaxa.executa({id, conta, exame, valor.paraTextoSql(2), tipo});
        };
        const QVariant cfop = chave(p.Inteiro(QStringLiteral("ES_CFOP_SAI_DENTRO")));
        const QVariant modelo = chave(p.Inteiro(QStringLiteral("ES_MODELONF_SAIDA")));
        const QVariant tipoNota = chave(p.Inteiro(QStringLiteral("MT_TIPONOTA")));
        const QVariant condicao = chave(p.Inteiro(QStringLiteral("MT_CONDICAO")));
        AjusteRateio rateio;
        // The company totals of the period, as they stand before this run reduces anything.
        const QHash<QString, Currency> grupos = TotaisDosGrupos(inicial, final);
        // Each pass of the loop uses exactly one key of each kind, so a block the size of the
        // selection is enough. An empty selection draws none.
        int idMovimentoProximo = parcelas.isEmpty() ? 0 : dmSYS->NovosCodigos(QStringLiteral("ID_MOVIMENTO"), int(parcelas.size()));
        int idServico = parcelas.isEmpty() ? 0 : dmSYS->NovosCodigos(QStringLiteral("ID_SERVICOSOS"), int(parcelas.size()));
        int feitos = 0;
        for (const Parcela& pc : parcelas) {
            r.processados << pc.cliente;
            QString pessoa, cpfCnpj;
            int codCidade = 0;
            bool reterIss = false;
            {
                QSqlQuery& q = cliente.executa({pc.idCliFor});
                // When the customer has no row in the view the defaults stand: not a legal entity,
                // hence no withholding.
                if (q.next()) {
                    pessoa = q.value(0).toString().trimmed();
                    codCidade = q.value(1).toInt();
                    cpfCnpj = q.value(2).toString().trimmed();
                    reterIss = q.value(3).toString().trimmed() == QLatin1String("S");
                }
                q.finish();
            }
            Currency v = pc.valor;
            {
                // The row stays locked until the transaction ends, so two runs cannot work from
                // the same stored gross value at once. An instalment of 8000 already reduced to
                // 7348 is taken as 8000 again.
                QSqlQuery& q = bruto.executa({pc.idConta});
                if (q.next() && !q.value(0).isNull()) v = MoedaDe(q.value(0));
                q.finish();
            }
            // The customer's city chooses the service, and the service brings its ISS rate.
            const int codServico = codCidade == cidadePadrao ? servicoCidade : servicoFora;
            Aliquotas a = aliquotas;
            a.iss = aliquotaServico.value(codServico);
            const QString raiz = cpfCnpj.left(8);
            // A full root of 8 characters is looked up in the totals read beforehand, where an
            // absent one counts as zero. A shorter root is not a group key of that length and goes
            // to the prefix query.
            const Retencao ret = Retem(v, raiz.size() == 8 ? grupos.value(raiz) : TotalDoGrupo(raiz, inicial, final), a, pessoa == QLatin1String("J"), reterIss);
            QString observacao = ret.observacao;
            // The search is case-sensitive and relies on the wording in Retem. Changing
            // "PIS/COFINS" there would add the approximate line to notes that already withhold it.
            if (!observacao.contains(QLatin1String("PIS/COFINS"))) observacao += LinhaImpostoAproximado(v, aproximado);
            const Currency liquido = v - ret.total;
            const int idMovimento = idMovimentoProximo++;
            // The movement stores the taxes as its discount and the net as its value, so the two
            // add up to the gross.
            movimento.executa({idMovimento, pc.idCliFor, hoje, hoje, hoje, hoje, ret.total.paraTextoSql(2), liquido.paraTextoSql(2), observacao,
                               tipoNota, condicao, hoje, agora});
            if (!ret.historico.isEmpty()) {
                // The instalment keeps the net value; its split follows it.
                const QString historico = (QStringLiteral("V.BRUTO:") + FormataFloat(QStringLiteral("#,##0.00"), v) + QStringLiteral("  ") +
                                           ret.historico)
                                              .left(50);
                // The history was cut to 50 characters, which can drop its tail: with 8.000,00
                // gross and all three taxes the text has 58. The rows written next hold the
                // amounts in full.
                conta.executa({liquido.paraTextoSql(2), historico, pc.idConta});
                if (ret.ir > Currency()) taxa(pc.idConta, QStringLiteral("IR"), QStringLiteral("I"), ret.ir);
                if (ret.pisCofins > Currency()) taxa(pc.idConta, QStringLiteral("PIS/COFINS"), QStringLiteral("I"), ret.pisCofins);
                // Written on the contract's flag even if the ISS came to zero, unlike the two
                // federal rows above.
                if (reterIss) taxa(pc.idConta, QStringLiteral("ISS"), QStringLiteral("I"), ret.iss);
                taxa(pc.idConta, QStringLiteral("VALOR BRUTO"), QStringLiteral("T"), v);
                rateio.ajusta(pc.idConta, liquido);
            } else if (v != pc.valor) {
                // Invoiced again without withholding: the instalment gets its gross value back.
                conta.executa({v.paraTextoSql(2), QVariant(QMetaType(QMetaType::QString)), pc.idConta});
                rateio.ajusta(pc.idConta, v);
            }
            const double aliquotaIss = a.iss;
            // The ISS base is the gross value. VALORISS stays NULL when the client withholds the
            // tax, otherwise it holds the ISS on that base.
            nota.executa({idMovimento, v.paraTextoSql(2), cfop, reterIss ? QVariant(QMetaType(QMetaType::QString)) : QVariant(imposto(v, aliquotaIss).paraTextoSql(2)),
                          texto(pc.duplicata), modelo});
            servico.executa({idServico++, idMovimento, codServico, v.paraTextoSql(2), aliquotaIss});
            lote.executa({idMovimento});
            // Storing the gross here also keeps TotalDoGrupo right for later instalments of this
            // run, since it prefers VALORBRUTO to the value just reduced.
            ligacao.executa({pc.idConta, idMovimento, v.paraTextoSql(2)});
            r.notas << idMovimento;
            // Called before the commit, so a reported note is not yet permanent, and an exception
            // thrown by the callback abandons the run.
            if (progresso) progresso(++feitos, int(parcelas.size()));
        }
        t.commit();
        return r;
    });
}

} // namespace NotasMedicina
