/*
 * Lists the active software contracts of the customers in one category and turns them into the
 * month's receivables. ListaContratos gives one row per customer and grouping kind, and
 * GeraParcelas takes such rows, gathers them by customer and writes one parcel for each row that
 * can be billed. The list serves only to choose: contracts are read again under the customer's
 * lock before anything is written. The document number made from customer code and month ties a
 * customer to one billing per month. Incomplete contract data makes a whole grouping kind
 * "IRREGULAR" and keeps it from being billed.
 */
#include "verticals/support/ContratosSoftware.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>
#include <QVariant>

namespace ContratosSoftware {

namespace {

// The SQL side of Contrato::incompleto, used where rows are only counted. A field made compulsory
// in one belongs in the other as well. The text needs SFT_CLIFORCONTRATO under the alias S.
const QString LinhaSemDados = QStringLiteral("S.DTINI IS NULL OR S.DTFIM IS NULL OR S.VALOR IS NULL OR "
                                             "S.DIAVENCIMENTO IS NULL "
                                             "OR S.CODBANCO IS NULL OR S.CODTIPOCONTRATO IS NULL");

// A contract with the service, cost centre and account of its type. The value stays a QVariant so
// that NULL can be told from 0: a contract worth 0.00 is complete, one without a value is not.
struct Contrato {
    int codTipo = 0, codBanco = 0, dia = 0, servico = 0, centro = 0, plano = 0;
    QDate inicio, fim;
    QVariant valor;
    bool agrupado = false, ativo = false;
    // The three numbers are tested against 0 because a NULL column reads as 0.
    bool incompleto() const { return !inicio.isValid() || !fim.isValid() || valor.isNull() || dia == 0 || codBanco == 0 || codTipo == 0; }
};

// Inactive contracts are returned too, so callers must test ativo. The order by CODCONTRATO
// matters: GeraParcelas takes bank and due day from the first contract it counts. The LEFT JOIN
// keeps a contract without a type, which then shows up as incomplete instead of vanishing.
QList<Contrato> contratosDoCliente(int idCliFor)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT S.CODTIPOCONTRATO, S.CODBANCO, S.DIAVENCIMENTO, "
                                                "T.CODENSSERVICO, T.CODCENTROCUSTO, "
                                                "T.CODPLANOCONTA, S.DTINI, S.DTFIM, S.VALOR, S.AGRUPAR, S.ATIVO "
                                                "FROM SFT_CLIFORCONTRATO S LEFT JOIN SFT_TIPOCONTRATO T ON "
                                                "T.CODTIPOCONTRATO = S.CODTIPOCONTRATO "
                                                "WHERE S.ID_CLIFOR = ? ORDER BY S.CODCONTRATO"),
                                 {idCliFor});
    QList<Contrato> r;
    while (q.next()) {
        Contrato c;
        c.codTipo = q.value(0).toInt();
        c.codBanco = q.value(1).toInt();
        c.dia = q.value(2).isNull() ? 0 : q.value(2).toInt();
        c.servico = q.value(3).toInt();
        c.centro = q.value(4).toInt();
        c.plano = q.value(5).toInt();
        c.inicio = q.value(6).toDate();
        c.fim = q.value(7).toDate();
        c.valor = q.value(8);
        // A NULL in AGRUPAR reads as 0 and counts as not grouped, in line with the COALESCE in
        // ListaContratos.
        c.agrupado = q.value(9).toInt() == 1;
        c.ativo = !q.value(10).isNull() && q.value(10).toInt() != 0;
        r << c;
    }
    return r;
}

// One incomplete active contract is enough to mark the whole kind. Inactive contracts and those of
// the other kind have no say, and a customer with no contract of this kind is "NORMAL".
QString situacao(const QList<Contrato>& contratos, bool agrupado)
{
    for (const Contrato& c : contratos)
        if (c.ativo && c.agrupado == agrupado && c.incompleto()) return QStringLiteral("IRREGULAR");
    return QStringLiteral("NORMAL");
}

QDate primeiroDia(const QDate& d) { return QDate(d.year(), d.month(), 1); }

} // namespace

// A customer with both grouped and ungrouped contracts appears in two rows, next to each other
// with the grouped one first. Each row carries the sum and number of its own contracts.
QList<LinhaContrato> ListaContratos()
{
    const int categoria = PegaParametroInteiro(QStringLiteral("SF_CATEGORIA"));
    // GROUP BY and ORDER BY refer to columns by position, so inserting a column among the first
    // six changes both, along with the indexes read below. SUM skips contracts without a value;
    // the last column counts them as incomplete, so the row shows that its total is partial.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT S.ID_CLIFOR, CLF.CODCF, CLF.NOME, CLF.PESSOA, "
                                                "COALESCE(NULLIF(TRIM(JUR.NOMEFANTASIA), ''), CLF.NOME) "
                                                "AS NOMEFANTASIA, "
                                                "COALESCE(S.AGRUPAR, 0) AS AGRUPAR, SUM(S.VALOR), "
                                                "COUNT(S.ID_CLIFOR), "
                                                "SUM(CASE WHEN ") +
                                     LinhaSemDados +
                                     QStringLiteral(" THEN 1 ELSE 0 END) "
                                                    "FROM SFT_CLIFORCONTRATO S JOIN CLF_CLIFOR CLF ON CLF.ID_CLIFOR "
                                                    "= S.ID_CLIFOR "
                                                    "LEFT JOIN CLF_PESSOAJURIDICA JUR ON JUR.ID_CLIFOR = S.ID_CLIFOR "
                                                    "WHERE S.ATIVO = 1 AND CLF.CODCATEGORIA = ? "
                                                    "GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY 5, 1, 6 DESC"),
                                 {categoria});
    QList<LinhaContrato> r;
    while (q.next()) {
        LinhaContrato l;
        l.idCliFor = q.value(0).toInt();
        l.codCf = q.value(1).toInt();
        l.nome = q.value(2).toString().trimmed();
        l.pessoa = q.value(3).toString().trimmed();
        l.nomeFantasia = q.value(4).toString().trimmed();
        l.agrupado = q.value(5).toInt() == 1;
        l.valor = MoedaDe(q.value(6));
        l.qtContrato = q.value(7).toInt();
        l.situacao = q.value(8).toInt() > 0 ? QStringLiteral("IRREGULAR") : QStringLiteral("NORMAL");
        r << l;
    }
    return r;
}

// Reads the contracts afresh and applies the same test that GeraParcelas makes before billing.
QString SituacaoContrato(int idCliFor, bool agrupado) { return situacao(contratosDoCliente(idCliFor), agrupado); }

// Joins the active contracts in code order, for example "Caixa(LOC)/Estoque(MAN)" for a rental and
// another kind of contract. A customer outside the configured category gives an empty text.
QString ListaSoftwaresContrato(int idCliFor)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SW.NOME, T.NOME FROM SFT_CLIFORCONTRATO S "
                                                "JOIN CLF_CLIFOR CLF ON CLF.ID_CLIFOR = S.ID_CLIFOR "
                                                "LEFT JOIN SFT_SOFTWARE SW ON SW.CODSOFTWARE = S.CODSOFTWARE "
                                                "LEFT JOIN SFT_TIPOCONTRATO T ON T.CODTIPOCONTRATO = "
                                                "S.CODTIPOCONTRATO "
                                                "WHERE S.ID_CLIFOR = ? AND S.ATIVO = 1 AND CLF.CODCATEGORIA = ? "
                                                "ORDER BY S.CODCONTRATO"),
                                 {idCliFor, PegaParametroInteiro(QStringLiteral("SF_CATEGORIA"))});
    QStringList partes;
    while (q.next()) {
        // Upper case lets "Aluguel" and "Locação" match the words below. A contract without a type
        // has an empty name and so falls under "(MAN)".
        const QString tipo = q.value(1).toString().toUpper();
        const bool locacao = tipo.contains(QStringLiteral("ALUGUEL")) || tipo.contains(QStringLiteral("LOCAÇÃO"));
        partes << q.value(0).toString().trimmed() + (locacao ? QStringLiteral("(LOC)") : QStringLiteral("(MAN)"));
    }
    return partes.join(QLatin1Char('/'));
}

QDate MesDoTexto(const QString& mesAno)
{
    // A text that starts with a blank counts as not filled in and gets the request for a month,
    // not the message about an invalid one.
    if (mesAno.isEmpty() || mesAno.at(0).isSpace()) throw ParcelaServico::Recusa(QStringLiteral("Informe o Mês/Ano!"));
    const QDate d = QDate::fromString(QStringLiteral("01/") + mesAno.trimmed(), QStringLiteral("dd/MM/yyyy"));
    // "05/2024" gives 1 May 2024. The length test insists on two digits for the month and four for
    // the year, and month 13 fails as an invalid date.
    if (!d.isValid() || mesAno.trimmed().size() != 7) throw ParcelaServico::Recusa(QStringLiteral("Mês/Ano inválido!"));
    return d;
}

// The issue date falls on the due day within the month and the due date one month later. Day 10 in
// May 2024 gives 10/05 and 10/06, with the history "Contrato ref.10/05/2024 à 09/06/2024".
Datas DatasDaParcela(int diaVencimento, const QDate& mes)
{
    if (diaVencimento < 1 || diaVencimento > 31)
        throw ParcelaServico::Recusa(QStringLiteral("Dia de vencimento %1 inválido.").arg(diaVencimento));
    Datas d;
    // A day the month lacks moves to its last day: 31 in February 2024 gives 29/02, and the due
    // date then follows as 29/03.
    d.emissao = QDate(mes.year(), mes.month(), qMin(diaVencimento, mes.daysInMonth()));
    d.vencimento = d.emissao.addMonths(1);
    const QString f = QStringLiteral("dd/MM/yyyy");
    d.historico = diaVencimento == 1 ? QStringLiteral("Contrato de Manutenção ref.mês: ") + mes.toString(QStringLiteral("MM/yyyy"))
                                     : QStringLiteral("Contrato ref.") + d.emissao.toString(f) + QStringLiteral(" à ") +
                                           d.vencimento.addDays(-1).toString(f);
    // Both forms fit, with 39 characters for day 1 and 36 for the others; the cut guards the limit
    // if the wording grows.
    d.historico = d.historico.left(40);
    return d;
}

// Code 123 in May 2024 gives "00123-052024". Codes of more than five digits are not shortened, so
// two customers cannot share a document by truncation.
QString DocumentoDoMes(int codCf, const QDate& mes)
{
    return QString::number(codCf).rightJustified(5, QLatin1Char('0')) + QLatin1Char('-') + mes.toString(QStringLiteral("MMyyyy"));
}

// Bills the list from row inicio on, or just one customer when idCliForUnico is above 0. Each
// customer is committed separately, so those already done stay billed if a later one fails.
Resultado GeraParcelas(const QDate& mes, const QList<LinhaContrato>& lista, int inicio, int idCliForUnico,
                       const std::function<void(int, int)>& progresso)
{
    // Parameters, server date and time are read once before the loop, so every parcel of a run
    // carries the same settings and the same entry moment.
    const ParametrosLidos p({QStringLiteral("SF_BANCO_CEF"), QStringLiteral("SF_DOC_CEF"), QStringLiteral("SF_DOC_CARTEIRA"),
                             QStringLiteral("SF_TIPONOTA"), QStringLiteral("SF_CONDICAO"), QStringLiteral("SF_ISS"),
                             QStringLiteral("ES_CFOP_SAI_DENTRO"), QStringLiteral("CO_CLASSIF_PADRAO"), QStringLiteral("CO_MOEDA_PADRAO"),
                             QStringLiteral("CO_INSTRUCAO2"), QStringLiteral("CO_INSTRUCAO3"), QStringLiteral("CO_INSTRUCAO4")});
    const int bancoCef = p.Inteiro(QStringLiteral("SF_BANCO_CEF"));
    const Currency aliquota = Currency::deTextoOuZero(p[QStringLiteral("SF_ISS")].Texto());
    const QDate primeiro = primeiroDia(mes);
    const QDate hoje = DataServidor();
    const QTime agora = HoraServidor();

    // The customers in list order, each with its rows (kinds) from `inicio` on.
    QList<QPair<const LinhaContrato*, QList<const LinhaContrato*>>> clientes;
    // A negative start counts as 0, and one past the end leaves nothing to do.
    for (qsizetype i = qMax(0, inicio); i < lista.size(); ++i) {
        const LinhaContrato& l = lista.at(i);
        if (idCliForUnico > 0 && l.idCliFor != idCliForUnico) continue;
        // Finds the customer's earlier row wherever it stands, so both kinds end up in one
        // transaction even if the caller sorted the list differently. The pairs point into lista,
        // which must stay unchanged during the run.
        auto it = std::find_if(clientes.begin(), clientes.end(), [&](const auto& c) { return c.first->idCliFor == l.idCliFor; });
        if (it == clientes.end())
            clientes.append(qMakePair(&l, QList<const LinhaContrato*>{&l}));
        else
            it->second << &l;
    }

    Resultado r;
    int feitos = 0;
    for (const auto& [cliente, linhas] : clientes) {
        // One customer in one transaction; again when another workstation held the
        // customer meanwhile.
        const Resultado doCliente = ComNovaTentativa([&, cliente = cliente, linhas = linhas] {
            // Separate from the outer result on purpose: a repeated attempt starts again with no
            // parcels and no warnings, and nothing from a failed attempt is counted.
            Resultado r;
            Transacao t(dmSYS->SQLConn);
            const QString doc = DocumentoDoMes(cliente->codCf, mes);
            QString email, nome;
            // Stands before the loop over the rows because all of a customer's parcels carry the
            // same document; tested per row, the second kind would meet the document just written
            // for the first. The call also fills the e-mail and name used below.
            if (!ParcelaServico::TravaEJaFaturado(cliente->idCliFor, doc, &email, &nome)) {
                // Read after the lock, so changes made since the list was shown are taken into
                // account.
                const QList<Contrato> contratos = contratosDoCliente(cliente->idCliFor);
                for (const LinhaContrato* linha : linhas) {
                    // The kind is passed over without a warning; the customer's other kind can
                    // still be billed.
                    if (situacao(contratos, linha->agrupado) == QLatin1String("IRREGULAR")) continue;
                    QList<const Contrato*> contados;
                    Currency valor;
                    for (const Contrato& k : contratos) {
                        if (k.agrupado != linha->agrupado || !k.ativo || k.valor.isNull() || !k.inicio.isValid()) continue;
                        // Whole months are compared: a contract starting on 20 May is billed in
                        // full for May, while one starting in June is left out of May with a
                        // warning. The other contracts of the kind go on.
                        if (primeiroDia(k.inicio) > primeiro) {
                            r.avisos << QStringLiteral("01/") + k.inicio.toString(QStringLiteral("MM/yyyy")) + QLatin1Char('\n') +
                                            QStringLiteral("01/") + mes.toString(QStringLiteral("MM/yyyy")) + QStringLiteral("\n\n") +
                                            QStringLiteral("Parcela do cliente ") + nome + QStringLiteral(" não gerada!\n") +
                                            QStringLiteral("Data início de Contrato: ") + k.inicio.toString(QStringLiteral("dd/MM/yyyy"));
                            continue;
                        }
                        // Pointers into contratos, which must not be changed while contados is in
                        // use.
                        contados << &k;
                        valor += MoedaDe(k.valor);
                    }
                    // Happens when each contract of the kind starts in a later month; no number is
                    // drawn and no parcel written.
                    if (contados.isEmpty()) continue;
                    // The contract with the lowest code decides bank and due day for the whole
                    // parcel; the others add only value, service and apportionment.
                    const Contrato& base = *contados.first();
                    const Datas datas = DatasDaParcela(base.dia, mes);

                    ParcelaServico::Parcela pc;
                    pc.idCliFor = cliente->idCliFor;
                pc.lancamento = hoje;
                pc.hora = agora;
                    pc.codBanco = base.codBanco;
                    pc.valor = valor;
                    // The number is drawn only once the parcel is certain to have contracts, and
                    // is padded to six digits: 482 becomes "000482".
                    pc.numero = QString::number(dmSYS->NovoCodigo(QStringLiteral("CODNOTAVENDA"))).rightJustified(6, QLatin1Char('0'));
                    pc.duplicata = pc.numero;
                    pc.docOriginal = doc;
                    pc.historico = datas.historico;
                    pc.emissao = datas.emissao;
                    pc.vencimento = datas.vencimento;
                    pc.fechamento = datas.emissao;
                    pc.codClassificacao = p.Inteiro(QStringLiteral("CO_CLASSIF_PADRAO"));
                    pc.codMoeda = p.Inteiro(QStringLiteral("CO_MOEDA_PADRAO"));
                    // The test for a positive value keeps an unset bank parameter from counting as
                    // a match. The result chooses the document type here and the batch line below.
                    const bool cef = bancoCef > 0 && base.codBanco == bancoCef;
                    pc.codTipoDocumento = p.Inteiro(cef ? QStringLiteral("SF_DOC_CEF") : QStringLiteral("SF_DOC_CARTEIRA"));
                    pc.codTipoNota = p.Inteiro(QStringLiteral("SF_TIPONOTA"));
                    pc.codCondicao = p.Inteiro(QStringLiteral("SF_CONDICAO"));
                    pc.codCfop = p.Inteiro(QStringLiteral("ES_CFOP_SAI_DENTRO"));
                    // The rate is a percentage: 200.00 at 5 gives 10.00, computed on the total of
                    // the counted contracts.
                    pc.valorIss = (valor * aliquota) / 100;
                    // Each contract gives one service line and one apportionment line with its own
                    // value, so both sets add up to pc.valor.
                    for (const Contrato* k : contados) {
                        pc.servicos << ParcelaServico::LinhaServico{k->servico, MoedaDe(k->valor), aliquota, QString()};
                        pc.rateio << ParcelaServico::LinhaRateio{k->centro, k->plano, MoedaDe(k->valor)};
                    }
                    if (cef) {
                        ParcelaServico::LinhaLote lote;
                        lote.instrucao1 = datas.historico;
                        lote.instrucao2 = p[QStringLiteral("CO_INSTRUCAO2")].Texto();
                        lote.instrucao3 = p[QStringLiteral("CO_INSTRUCAO3")].Texto();
                        lote.instrucao4 = p[QStringLiteral("CO_INSTRUCAO4")].Texto();
                        // An e-mail address takes precedence over arrears: the overdue amount is
                        // looked up only for a customer without one, and "I" remains when nothing
                        // is overdue either.
                        lote.status = !email.isEmpty()                                                                ? QStringLiteral("E")
                                      : ParcelaServico::ValorEmAtraso(cliente->idCliFor, hoje) > Currency() ? QStringLiteral("V")
                                                                                                                      : QStringLiteral("I");
                        pc.lote = lote;
                    }
                    ParcelaServico::Grava(pc);
                    ++r.geradas;
                }
            }
            // Also reached when the customer was already billed or nothing could be generated; it
            // then ends the transaction that holds the lock.
            t.commit();
            return r;
        });
        r.geradas += doCliente.geradas;
        r.avisos << doCliente.avisos;
        // Counts customers and not parcels, including those that were skipped, so the progress
        // reaches its total. The callback may be empty.
        if (progresso) progresso(++feitos, int(clientes.size()));
    }
    return r;
}

} // namespace ContratosSoftware
