/*
 * Bills the members: one generator writes a month's fees as one receivable per member, the other a
 * single receivable for entry fees. GeraMensalidadesCooperativa takes the vehicles from
 * CandidatosMensalidade, adds them up member by member, asks VencimentoMensalidadeCooperativa for
 * due date and description, and inserts the receivable with its vehicle rows and its split by cost
 * centre and account plan. The document number's ending, the month as MMyy, marks a member as
 * billed, so the listing, the second check and the insert must agree on it. Both generators check
 * their settings before opening the transaction.
 */
#include "verticals/cooperative/Mensalidades.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"
#include "verticals/cooperative/Rateio.h"

#include <QHash>
#include <QMap>
#include <QSqlQuery>

namespace Cooperativa {

const QString MsgAdicionalSemPlano = QStringLiteral(
    "Impossível gerar as parcelas!\r\rNo cadastro de Adicional dos veículos o \rCentro de Custo/Plano de Conta são obrigatórios!\r\r"
    "Menu: Cooperativa, Cadastro, Tipo de Adicional");

namespace {

Currency moeda(const QVariant& v) { return Currency::deTextoOuZero(v.toString()); }
// Zero or less becomes a typed null, so an unset bank or setting is stored as NULL and not as key
// 0.
QVariant chaveOuNulo(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); }

// Caps the day at the month's length: day 31 gives 30 in April and 28 or 29 in February. There is
// no lower limit, so the day must be at least 1.
QDate diaDoMes(const QDate& mes, int dia) { return QDate(mes.year(), mes.month(), std::min(dia, mes.daysInMonth())); }

// March 2025 gives "0325", the ending of the monthly document numbers.
QString sufixoMes(const QDate& mes) { return mes.toString(QStringLiteral("MMyy")); }



} // namespace

// Puts day 01 in front and parses the whole: "03/25" is read by Qt as 01/03/1925 and moved on a
// century to 01/03/2025. Text that does not parse comes back as an invalid date, which the callers
// must test.
QDate MesDaMensalidade(const QString& mesAno)
{
    const QDate d = QDate::fromString(QStringLiteral("01/") + mesAno.trimmed(), QStringLiteral("dd/MM/yy"));
    // Two-digit years are of this century.
    return d.isValid() ? d.addYears(d.year() < 2000 ? 100 : 0) : d;
}

QList<CandidatoMensalidade> CandidatosMensalidade(const QString& mesAno, const QDate& adesaoAte, int idCliFor)
{
    const QDate mes = MesDaMensalidade(mesAno);
    if (!mes.isValid()) throw RecusaCooperativa(QStringLiteral("Mês/Ano Inválido!"));
    // The billed test is on the member, not the vehicle: one receivable ending in "-0325" hides
    // all his vehicles for March 2025, even one registered after it was issued. Receivables with
    // status 'E' do not count, so the month can be billed again after one.
    QString sql = QStringLiteral(
        "SELECT V.ID_CLIFOR, V.NOME, V.CODCF, V.CODVEICULO, V.PLACA, V.MODELO, V.VALORVEICULO, V.VALORAGREGADO, V.DTADESAO, "
        "V.QTEMENSALIDADE, V.DIAVENCIMENTO, V.CODBANCO, V.BANCO, V.COTAS, V.ADD_MENSALIDADE FROM VW_VEICULO V "
        "WHERE V.DTSAIDA IS NULL AND V.QTEMENSALIDADE > 0 AND V.CODBANCO > 0 AND V.DTADESAO <= ? "
        "AND NOT EXISTS (SELECT 1 FROM CNT_CONTA CT WHERE CT.ID_CLIFOR = V.ID_CLIFOR AND CT.DUPLICATA LIKE ? "
        "AND (CT.STATUS IS NULL OR CT.STATUS <> 'E'))");
    QVariantList v = {adesaoAte, QStringLiteral("%-") + sufixoMes(mes)};
    if (idCliFor > 0) {
        sql += QStringLiteral(" AND V.ID_CLIFOR = ?");
        v << idCliFor;
    }
    // GeraMensalidadesCooperativa groups neighbouring rows by member, so this order is required;
    // the id after the name keeps members of the same name apart.
    sql += QStringLiteral(" ORDER BY V.NOME, V.ID_CLIFOR, V.CODVEICULO");
    QSqlQuery q = dmSYS->Executa(sql, v);
    QList<CandidatoMensalidade> r;
    while (q.next()) {
        CandidatoMensalidade c;
        c.idCliFor = q.value(0).toInt();
        c.nome = q.value(1).toString().trimmed();
        c.codigo = q.value(2).toInt();
        c.codVeiculo = q.value(3).toInt();
        c.placa = q.value(4).toString().trimmed();
        c.modelo = q.value(5).toString().trimmed();
        c.valorVeiculo = moeda(q.value(6));
        c.valorAgregado = moeda(q.value(7));
        c.adesao = q.value(8).toDate();
        c.qteMensalidade = q.value(9).toInt();
        // Read through text, so a due day that is blank or not a number becomes 0 and the vehicle
        // is left out below.
        c.diaVencimento = q.value(10).toString().trimmed().toInt();
        c.codBanco = q.value(11).toInt();
        c.banco = q.value(12).toString().trimmed();
        c.cotas = moeda(q.value(13));
        c.addMensalidade = moeda(q.value(14));
        if (c.diaVencimento > 0) r << c;
    }
    return r;
}

// Picks due date and description by the `antecipa` mode. For day 10 and March 2025: mode 1 is due
// 10/03/25 for 10/03/25 to 31/03/25; mode 2 the same day for 03/25; mode 3 is due 10/04/25 for
// 10/03/25 to 10/04/25; mode 4 that day for 03/25; mode 5 is due 10/03/25 for 02/25. Other values
// give 10/04/25 and no description.
VencimentoHistorico VencimentoMensalidadeCooperativa(int dia, const QDate& mes, int antecipa)
{
    const QString f = QStringLiteral("dd/MM/yy");
    const QDate ultimo = QDate(mes.year(), mes.month(), mes.daysInMonth());
    // Each month caps the day for itself: day 31 with January 2025 gives 31/01 here and 28/02 for
    // the following month.
    const QDate noMes = diaDoMes(mes, dia);
    const QDate noSeguinte = diaDoMes(mes.addMonths(1), dia);
    VencimentoHistorico r;
    switch (antecipa) {
    case 1:
        r.vencimento = noMes;
        r.historico = QStringLiteral("CONTRATO REF.PERIODO ") + noMes.toString(f) + QStringLiteral(" A ") + ultimo.toString(f);
        break;
    case 2:
        r.vencimento = noMes;
        r.historico = QStringLiteral("CONTRATO REF.MES ") + mes.toString(QStringLiteral("MM/yy"));
        break;
    case 3:
        r.vencimento = noSeguinte;
        r.historico = QStringLiteral("CONTRATO REF.PERIODO ") + noSeguinte.addMonths(-1).toString(f) + QStringLiteral(" A ") + noSeguinte.toString(f);
        break;
    case 4:
        r.vencimento = noSeguinte;
        r.historico = QStringLiteral("CONTRATO REF.MES ") + noSeguinte.addMonths(-1).toString(QStringLiteral("MM/yy"));
        break;
    case 5:
        r.vencimento = noMes;
        r.historico = QStringLiteral("CONTRATO REF.MES ") + noMes.addMonths(-1).toString(QStringLiteral("MM/yy"));
        break;
    default:
        r.vencimento = noSeguinte;
        break;
    }
    // The period texts fill the 40 characters exactly: 21 of wording, two dates of 8 and the 3 of
    // " A ".
    r.historico = r.historico.left(40);
    return r;
}

// Reads settings, fee groups and extras once, then goes through the candidates one member at a
// time. Returns the number of receivables written, which is lower than the number of members when
// some are skipped.
int GeraMensalidadesCooperativa(const OpcoesMensalidadeCooperativa& o)
{
    const QDate mes = MesDaMensalidade(o.mesAno);
    if (!mes.isValid()) throw RecusaCooperativa(QStringLiteral("Mês/Ano Inválido!"));
    const ParametrosLidos p({QStringLiteral("CP_PERC_MENSALIDADE"), QStringLiteral("CP_PERC_VALFIXO"), QStringLiteral("CP_BOL_ANTECIPA"),
                             QStringLiteral("CP_PC_MENSALID"), QStringLiteral("CP_PC_ADDMENSALID"), QStringLiteral("CP_PC_VALFIXO"),
                             QStringLiteral("CO_CC_PARAO"), QStringLiteral("CO_CLASSIF_PADRAO"), QStringLiteral("CO_MOEDA_PADRAO"),
                             QStringLiteral("CP_TIPODOC_PADRAO")});
    auto percentual = [&p](const char* chave) { return Currency::deTextoOuZero(p[QString::fromLatin1(chave)].Texto()); };
    const Currency percMensalidade = percentual("CP_PERC_MENSALIDADE");
    const Currency percFixo = percentual("CP_PERC_VALFIXO");
    const int antecipa = p.Inteiro(QStringLiteral("CP_BOL_ANTECIPA"));
    const int planoMens = p.Inteiro(QStringLiteral("CP_PC_MENSALID"));
    const int planoAdd = p.Inteiro(QStringLiteral("CP_PC_ADDMENSALID"));
    const int planoFixo = p.Inteiro(QStringLiteral("CP_PC_VALFIXO"));
    const int centro = p.Inteiro(QStringLiteral("CO_CC_PARAO"));
    // Only the cost centre and the fee plan are indispensable; the plans for additions and for the
    // fixed part fall back on the fee plan when the split is made.
    if (centro <= 0 || planoMens <= 0)
        throw RecusaCooperativa(
            QStringLiteral("Configure o centro de custo padrão (CO_CC_PARAO) e o plano de contas das mensalidades (CP_PC_MENSALID)."));
    // The extras' own centre and plan become keys of the split, so one incomplete type stops the
    // run, whether or not a candidate uses it.
    QSqlQuery semPlano = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM COP_ADICIONAL WHERE COALESCE(CODCENTROCUSTO, 0) <= 0 "
                                                       "OR COALESCE(CODPLANOCONTA, 0) <= 0"));
    if (semPlano.next() && semPlano.value(0).toInt() > 0) throw RecusaCooperativa(MsgAdicionalSemPlano);

    struct Grupo {
        Currency ate, mensalidade;
    };
    QList<Grupo> grupos;
    QSqlQuery g = dmSYS->Executa(QStringLiteral("SELECT VALORREFERENCIA, VALORMENSALIDADE FROM COP_GRUPOVEICULO ORDER BY VALORREFERENCIAI, CODGRUVEICULO"));
    while (g.next()) grupos << Grupo{moeda(g.value(0)), moeda(g.value(1))};
    // Takes the first group whose upper limit reaches the value, so it depends on the query's
    // order. With limits 20,000 and 50,000, a vehicle of 30,000 pays the second group's fee, and
    // so does one of 80,000, above every limit. Without groups the fee is zero.
    auto mensalidadeDoGrupo = [&grupos](Currency valor) {
        for (const Grupo& x : grupos)
            if (x.ate >= valor) return x.mensalidade;
        return grupos.isEmpty() ? Currency() : grupos.last().mensalidade;
    };

    Transacao t(dmSYS->SQLConn);
    const QList<CandidatoMensalidade> candidatos = CandidatosMensalidade(o.mesAno, o.adesaoAte, o.idCliFor);
    struct Extra {
        int centro, plano;
        Currency valor;
    };
    // The extras of all vehicles are loaded in one query and looked up by vehicle code, which
    // spares a query per candidate.
    QHash<int, QList<Extra>> extras;
    QSqlQuery e = dmSYS->Executa(QStringLiteral("SELECT VA.CODVEICULO, A.CODCENTROCUSTO, A.CODPLANOCONTA, VA.VALOR FROM COP_VALOR_ADICIONAL VA "
                                                "JOIN COP_ADICIONAL A ON A.CODADICIONAL = VA.CODADICIONAL ORDER BY VA.CODVEICULO, VA.CODADICIONAL"));
    while (e.next()) extras[e.value(0).toInt()] << Extra{e.value(1).toInt(), e.value(2).toInt(), ProdutoPar(moeda(e.value(3)), Currency(1))};
    // Sums all the member's vehicles without an exit date, including those the candidate query
    // leaves out, such as one with no monthly fees or a later adhesion. It is read only when a
    // fixed percentage is configured.
    QHash<int, Currency> valorVeiculos;
    if (percFixo > Currency()) {
        QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, SUM(VALORVEICULO) FROM VW_VEICULO WHERE DTSAIDA IS NULL GROUP BY ID_CLIFOR"));
        while (s.next()) valorVeiculos.insert(s.value(0).toInt(), moeda(s.value(1)));
    }
    const QDate lancamento = DataServidor();
    // The issue date can be set by the caller and otherwise is this workstation's date, while the
    // entry date comes from the server.
    const QDate hoje = o.hoje.isValid() ? o.hoje : QDate::currentDate();
    const QString sufixo = sufixoMes(mes);
    ComandoPreparado veiculoBoleta(dmSYS->SQLConn, QStringLiteral("INSERT INTO COP_VEICULO_BOLETA (ID_VEICULO_BOLETA, ID_CONTA, CODVEICULO, "
                                                                  "CODPLANOCONTA, VALOR) VALUES (?, ?, ?, ?, ?)"));
    ComandoPreparado rateio(dmSYS->SQLConn, QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR, "
                                                           "JUROMULTADESCONTO) VALUES (?, ?, ?, ?, ?, 0)"));
    int geradas = 0;
    int membros = 0, feitos = 0;
    // Members are counted by the change of id between neighbouring rows, to give the progress
    // callback its total.
    for (int k = 0; k < candidatos.size(); ++k)
        if (k == 0 || candidatos[k].idCliFor != candidatos[k - 1].idCliFor) ++membros;
    // Each turn handles the rows from i up to, not including, fim, which are one member's
    // vehicles. His code, due day and bank are taken from the first of them.
    for (int i = 0; i < candidatos.size();) {
        if (o.progresso) o.progresso(feitos++, membros);
        const CandidatoMensalidade& primeiro = candidatos[i];
        int fim = i;
        while (fim < candidatos.size() && candidatos[fim].idCliFor == primeiro.idCliFor) ++fim;
        // The member's row stays locked to the commit and his month is checked again now: a run
        // of another workstation that wrote it first is not repeated.
        dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR FROM CLF_CLIENTE WHERE ID_CLIFOR = ? WITH LOCK"), {primeiro.idCliFor}).next();
        // Counted as committed now: a run of another workstation that billed him while this one
        // waited counts.
        if (ContagemAtual(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CLIFOR = ? AND DUPLICATA LIKE ? "
                                         "AND (STATUS IS NULL OR STATUS <> 'E')"),
                          {primeiro.idCliFor, QStringLiteral("%-") + sufixo}) > 0) {
            // The index must jump past the member before continuing, or the loop would stay on him
            // forever.
            i = fim;
            continue;
        }
        // F adds up the fees, E the extras and A the category additions of the member's vehicles;
        // with X, the fixed part, they make the receivable's value.
        Currency F, E, A;
        // Keyed by cost centre and plan, so the same extra on two vehicles ends up in one split
        // line.
        QMap<QPair<int, int>, Currency> extrasMembro;
        struct LinhaVeiculo {
            int codVeiculo, plano;
            Currency valor;
        };
        QList<LinhaVeiculo> porVeiculo;
        for (int k = i; k < fim; ++k) {
            const CandidatoMensalidade& c = candidatos[k];
            for (const Extra& x : extras.value(c.codVeiculo)) {
                extrasMembro[qMakePair(x.centro, x.plano)] += x.valor;
                E += x.valor;
                porVeiculo << LinhaVeiculo{c.codVeiculo, x.plano, x.valor};
            }
            // With a percentage set, the fee is that part of vehicle plus aggregate value: 30,000
            // + 5,000 at 1% gives 350.00. Otherwise it is the group's fee times the vehicle's
            // number of fees: 120.00 with 2 gives 240.00; the group is chosen by the vehicle's
            // value alone.
            const Currency fee = percMensalidade > Currency() ? ProdutoPar(c.valorVeiculo + c.valorAgregado, percMensalidade, Currency(100))
                                                              : ProdutoPar(mensalidadeDoGrupo(c.valorVeiculo), Currency(c.qteMensalidade));
            const Currency add = ProdutoPar(c.addMensalidade, Currency(1));
            F += fee;
            A += add;
            const Currency fixoVeiculo = percFixo > Currency() ? ProdutoPar(fee, percFixo, Currency(100)) : Currency();
            porVeiculo << LinhaVeiculo{c.codVeiculo, planoMens, add + fee + fixoVeiculo};
        }
        // A member whose fees come to zero gets no receivable, even if he has extras or additions.
        if (primeiro.diaVencimento > 0 && F > Currency()) {
            Currency X;
            if (percFixo > Currency() && valorVeiculos.value(primeiro.idCliFor) > Currency())
                X = ProdutoPar(valorVeiculos.value(primeiro.idCliFor), percFixo, Currency(100));
            const Currency valor = F + E + X + A;
            const VencimentoHistorico vh = VencimentoMensalidadeCooperativa(primeiro.diaVencimento, mes, antecipa);
            const int id = dmSYS->NovoCodigo(QStringLiteral("ID_CONTA"));
            // Code 42 in March 2025 gives "00042-0325"; both billed checks search for this ending,
            // so a change here must be made there too.
            const QString duplicata = QString::number(primeiro.codigo).rightJustified(5, QLatin1Char('0')) + QLatin1Char('-') + sufixo;
            dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, DTLANCAMENTO, ID_CLIFOR, CODBANCO, VALOR, DUPLICATA, "
                                          "DOCORIGINAL, DTEMISSAO, DTVENCIMENTO, HISTORICO, TIPO, CATEGORIA, ABERTA, CODCLASSIFICACAO, "
                                          "TIPOCONTABIL, CODMOEDA, CODTIPODOCUMENTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'R', 'C', 1, ?, 0, ?, ?)"),
                           {id, id, lancamento, primeiro.idCliFor, chaveOuNulo(primeiro.codBanco), valor.paraTextoSql(2), duplicata, duplicata,
                            hoje, vh.vencimento, vh.historico, chaveOuNulo(p.Inteiro(QStringLiteral("CO_CLASSIF_PADRAO"))),
                            chaveOuNulo(p.Inteiro(QStringLiteral("CO_MOEDA_PADRAO"))), chaveOuNulo(p.Inteiro(QStringLiteral("CP_TIPODOC_PADRAO")))});
            // The breakdown of this run's receivable over the member's vehicles.
            if (!porVeiculo.isEmpty()) {
                // Reserves a run of keys in one call, which the loop then hands out one by one;
                // the count must therefore match the rows inserted.
                int chave = dmSYS->NovosCodigos(QStringLiteral("ID_VEICULO_BOLETA"), int(porVeiculo.size()));
                for (const LinhaVeiculo& l : porVeiculo)
                    veiculoBoleta.executa({chave++, id, l.codVeiculo, chaveOuNulo(l.plano), l.valor.paraTextoSql(2)});
            }
            // Only bank codes above 1 get a slip row. Its lines are the description, a blank one
            // and the caller's two instructions, in capitals and cut to 40 characters.
            if (primeiro.codBanco > 1)
                dmSYS->Executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA, INSTRUCAO1, INSTRUCAO2, INSTRUCAO3, INSTRUCAO4) VALUES (?, ?, ?, ?, ?)"),
                               {id, vh.historico, QString(40, QLatin1Char(' ')), o.instrucao1.toUpper().left(40), o.instrucao2.toUpper().left(40)});
            // The split: fees (with the category additions when they share the plan), additions,
            // fixed part and extras.
            QMap<QPair<int, int>, Currency> linhas;
            // (a part whose plan is not set goes with the fees).
            const bool addJunto = planoAdd <= 0 || planoAdd == planoMens;
            // All parts are added with +=, because fallback plans and extras may land on a key
            // already present; assigning would lose the earlier amount.
            linhas[qMakePair(centro, planoMens)] += addJunto ? F + A : F;
            if (!addJunto && A > Currency()) linhas[qMakePair(centro, planoAdd)] += A;
            if (X > Currency()) linhas[qMakePair(centro, planoFixo > 0 ? planoFixo : planoMens)] += X;
            for (auto it = extrasMembro.cbegin(); it != extrasMembro.cend(); ++it) linhas[it.key()] += it.value();
            for (auto it = linhas.cbegin(); it != linhas.cend(); ++it) {
                if (it.value().isZero()) continue;
                // The raw value counts ten-thousandths, so 1,000,000 stands for 100%: a line of
                // 250.00 in a receivable of 400.00 gives 625,000, written as 62.5000.
                const Currency perc = Currency::deRaw(std::llround(double(it.value().raw()) * 1000000.0 / double(valor.raw())));
                rateio.executa({id, it.key().first, it.key().second, perc.paraTextoSql(4), it.value().paraTextoSql(2)});
            }
            ++geradas;
        }
        i = fim;
    }
    if (o.progresso) o.progresso(membros, membros);
    // One commit covers the run, so no member's receivable is permanent until the last one is
    // done.
    t.commit();
    return geradas;
}

// Writes the three fees as one receivable, with a split line for each fee above zero, and returns
// its id.
int GeraTaxasAssociado(const TaxasAssociado& t)
{
    if (!t.vencimento.isValid()) throw RecusaCooperativa(QStringLiteral("Digite o vencimento!"));
    const Currency total = t.inscricao + t.adesao + t.analise;
    if (total <= Currency()) throw RecusaCooperativa(QStringLiteral("Digite algum valor!"));
    const ParametrosLidos p({QStringLiteral("CP_PC_TXINSCRICAO"), QStringLiteral("CP_PC_TXADESAO"), QStringLiteral("CP_PC_TXANALISE"),
                             QStringLiteral("CO_CC_PARAO"), QStringLiteral("CO_CLASSIF_PADRAO"), QStringLiteral("CO_MOEDA_PADRAO"),
                             QStringLiteral("CO_DOC_PADRAO")});
    // `plano` holds the name of the setting with the account plan, not the plan itself; `nome`
    // serves the refusal message.
    struct Taxa {
        Currency valor;
        const char* plano;
        const char* nome;
    };
    const Taxa taxas[] = {{t.inscricao, "CP_PC_TXINSCRICAO", "inscrição"}, {t.adesao, "CP_PC_TXADESAO", "adesão"},
                          {t.analise, "CP_PC_TXANALISE", "análise cadastral"}};
    const int centro = p.Inteiro(QStringLiteral("CO_CC_PARAO"));
    if (centro <= 0) throw RecusaCooperativa(QStringLiteral("Configure o centro de custo padrão (CO_CC_PARAO)."));
    // A plan is demanded only for a fee being charged, and before the transaction opens, so a
    // refusal leaves nothing written.
    for (const Taxa& x : taxas)
        if (x.valor > Currency() && p.Inteiro(QLatin1String(x.plano)) <= 0)
            throw RecusaCooperativa(QStringLiteral("Configure o plano de contas da taxa de %1 (%2).").arg(QString::fromUtf8(x.nome), QLatin1String(x.plano)));

    Transacao tr(dmSYS->SQLConn);
    const int id = dmSYS->NovoCodigo(QStringLiteral("ID_CONTA"));
    const QDate hoje = DataServidor();
    // Id 42 gives "TX-000042". With at least six digits after the dash, the number cannot match
    // the monthly "-MMyy" ending, so these fees do not make the member count as billed.
    const QString duplicata = QStringLiteral("TX-") + QString::number(id).rightJustified(6, QLatin1Char('0'));
    dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, ID_CLIFOR, CODBANCO, VALOR, DUPLICATA, DOCORIGINAL, HISTORICO, "
                                  "DTEMISSAO, DTLANCAMENTO, DTVENCIMENTO, TIPO, CATEGORIA, ABERTA, CODCLASSIFICACAO, TIPOCONTABIL, CODMOEDA, "
                                  "CODTIPODOCUMENTO) VALUES (?, ?, ?, ?, ?, ?, ?, 'TAXA(s)', ?, ?, ?, 'R', 'C', 1, ?, 0, ?, ?)"),
                   {id, id, t.idCliFor, chaveOuNulo(t.codBanco), total.paraTextoSql(2), duplicata, duplicata, hoje, hoje, t.vencimento,
                    chaveOuNulo(p.Inteiro(QStringLiteral("CO_CLASSIF_PADRAO"))), chaveOuNulo(p.Inteiro(QStringLiteral("CO_MOEDA_PADRAO"))),
                    chaveOuNulo(p.Inteiro(QStringLiteral("CO_DOC_PADRAO")))});
    ComandoPreparado rateio(dmSYS->SQLConn, QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR, "
                                                           "JUROMULTADESCONTO) VALUES (?, ?, ?, ?, ?, 0)"));
    // The percentages sum to 100: the last fee takes what the others left.
    Currency restante(100);
    // Finds the last fee above zero, which takes the remainder; the total tested above ensures
    // there is one.
    int ultima = -1;
    for (int i = 0; i < 3; ++i)
        if (taxas[i].valor > Currency()) ultima = i;
    for (int i = 0; i < 3; ++i) {
        const Taxa& x = taxas[i];
        if (x.valor <= Currency()) continue;
        // Three fees of 50.00 give 33.3333, 33.3333 and, for the last, the 33.3334 still left.
        const Currency perc = i == ultima ? restante : Currency::deRaw(std::llround(double(x.valor.raw()) * 1000000.0 / double(total.raw())));
        restante -= perc;
        rateio.executa({id, centro, p.Inteiro(QLatin1String(x.plano)), perc.paraTextoSql(4), x.valor.paraTextoSql(2)});
    }
    tr.commit();
    return id;
}

} // namespace Cooperativa
