/*
 * Turns active, regular contracts into receivables, one transaction for each billing row and
 * month. Fatura reads the parameters and the service once, expands the range into first-of-month
 * dates, and for each month takes the rows of ListaFaturamento. For a row it builds the document
 * with DocumentoDoMes, asks TravaEJaFaturado and FaturaNoMes whether to bill, fills a Parcela and
 * hands it to ParcelaServico::Grava. The new due date is then written back to the contracts, and
 * the next reading of the list depends on it. ListaContratos only feeds the window, while
 * MesDoTexto turns its typed months into dates.
 */
#include "verticals/assistance/FaturamentoAssistencia.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"
#include "verticals/support/ParcelaServico.h"

#include <QSqlQuery>
#include <QVariant>

namespace FaturamentoAssistencia {

namespace {

// Serves as the history of the receivable and also as two of the instruction texts of the
// bank-slip lot row, so a change here shows in both.
const QString Historico = QStringLiteral("TAXA DE MONITORAMENTO CONFORME CONTRATO");

// Months are compared as dates, so both ends of a range must sit on day 1: with 15/03 and 10/04 as
// they stand, adding a month to the first would pass the second and lose April.
QDate primeiroDia(const QDate& d) { return QDate(d.year(), d.month(), 1); }

} // namespace

QList<LinhaContrato> ListaContratos()
{
    // The left join keeps a contract whose principal has no register row; its code then reads as
    // 0. There is no filter on situation, unlike in ListaFaturamento, so irregular contracts are
    // listed too.
    QSqlQuery q =
        dmSYS->Executa(QStringLiteral("SELECT S.ID_PRINCIPAL, CLF.CODCF, S.NUMEROCONTRATO, S.DIAVENCIMENTO, S.NOME_PRINCIPAL, S.NOME, "
                                      "S.SITUACAO, S.TIPOCONTRATO, S.TIPODOCUMENTO, S.VENCIMENTO, S.BANCO, S.VALOR, S.DTINICIO, "
                                      "S.DTFINAL, S.DTULTIMAPARCELA FROM VW_ASS_CONTRATO S "
                                      "LEFT JOIN CLF_CLIFOR CLF ON CLF.ID_CLIFOR = S.ID_PRINCIPAL "
                                      "ORDER BY S.NOME_PRINCIPAL, S.CODCONTRATO"));
    QList<LinhaContrato> r;
    while (q.next()) {
        LinhaContrato l;
        l.idCliFor = q.value(0).toInt();
        l.codCf = q.value(1).toInt();
        l.numeroContrato = q.value(2).toInt();
        l.diaVencimento = q.value(3).toInt();
        l.nomePrincipal = q.value(4).toString().trimmed();
        l.nome = q.value(5).toString().trimmed();
        l.situacao = q.value(6).toString().trimmed();
        l.tipoContrato = q.value(7).toString().trimmed();
        l.documento = q.value(8).toString().trimmed();
        l.vencimento = q.value(9).toString().trimmed();
        l.banco = q.value(10).toString().trimmed();
        l.valor = MoedaDe(q.value(11));
        l.inicio = q.value(12).toDate();
        l.final = q.value(13).toDate();
        l.ultimaParcela = q.value(14).toDate();
        r << l;
    }
    return r;
}

QList<LinhaFaturamento> ListaFaturamento()
{
    // The columns are read by position below, so the SELECT order and the value indexes must
    // change together. The order by contract code settles the sequence of codes inside a summed
    // row.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT S.ID_PRINCIPAL, CLF.CODCF, S.NOME_PRINCIPAL, CLF.PESSOA, "
                                                "S.CODBANCO, S.TIPOVENCIMENTO, "
                                                "S.DIAVENCIMENTO, S.CODTIPODOCUMENTO, S.NOTAFISCAL, S.DTULTIMAPARCELA, "
                                                "S.VALOR, S.CODCONTRATO "
                                                "FROM VW_ASS_CONTRATO S JOIN CLF_CLIFOR CLF ON CLF.ID_CLIFOR = "
                                                "S.ID_PRINCIPAL "
                                                "WHERE S.SITUACAO = 'NORMAL' AND S.ATIVO = 1 "
                                                "ORDER BY S.NOME_PRINCIPAL, S.ID_PRINCIPAL, S.CODCONTRATO"));
    QList<LinhaFaturamento> r;
    while (q.next()) {
        LinhaFaturamento l;
        l.idCliFor = q.value(0).toInt();
        l.codCf = q.value(1).toInt();
        l.nomePrincipal = q.value(2).toString().trimmed();
        l.pessoa = q.value(3).toString().trimmed();
        l.codBanco = q.value(4).toInt();
        l.tipoVencimento = q.value(5).toInt();
        l.diaVencimento = q.value(6).toInt();
        l.codTipoDocumento = q.value(7).toInt();
        l.notaFiscal = q.value(8).toString().trimmed();
        l.ultimaParcela = q.value(9).toDate();
        // Contracts of one principal with the same billing data make one row with
        // their sum.
        auto igual = [&](const LinhaFaturamento& x) {
            return x.idCliFor == l.idCliFor && x.codBanco == l.codBanco && x.tipoVencimento == l.tipoVencimento &&
                   x.diaVencimento == l.diaVencimento && x.codTipoDocumento == l.codTipoDocumento && x.notaFiscal == l.notaFiscal &&
                   x.ultimaParcela == l.ultimaParcela;
        };
        // The whole list is searched, not just the last row, because contracts of one principal
        // with equal billing data need not be adjacent: the order within a principal is by
        // contract code.
        auto it = std::find_if(r.begin(), r.end(), igual);
        // A new group goes in before its value is added, so the first contract and later ones
        // share the same two lines below. Contracts 10 and 11 of 100.00 and 50.00 end as one row
        // of 150.00 holding both codes.
        if (it == r.end()) it = r.insert(r.end(), l);
        it->valor += MoedaDe(q.value(10));
        it->contratos << q.value(11).toInt();
    }
    return r;
}

// Expects the form MM/yyyy and returns the first day of that month: "03/2025" gives 01/03/2025.
// Empty text or a leading blank counts as not filled in; both refusals are thrown as Recusa, with
// qual naming the field.
QDate MesDoTexto(const QString& mesAno, const QString& qual)
{
    if (mesAno.isEmpty() || mesAno.at(0).isSpace()) throw ParcelaServico::Recusa(QStringLiteral("Informe o Mês/Ano %1!").arg(qual));
    const QDate d = QDate::fromString(QStringLiteral("01/") + mesAno.trimmed(), QStringLiteral("dd/MM/yyyy"));
    // The length test goes with the date test so that just the seven characters of MM/yyyy pass.
    if (!d.isValid() || mesAno.trimmed().size() != 7) throw ParcelaServico::Recusa(QStringLiteral("Mês/Ano %1 inválido!").arg(qual));
    return d;
}

// Code 123 in March 2025 gives "00123-0325". The padding does not cut, so a code of more than five
// digits stays whole. This text is the key by which Fatura finds a month already billed, so
// changing its format would make billed months look unbilled.
QString DocumentoDoMes(int codCf, const QDate& mes)
{
    return QString::number(codCf).rightJustified(5, QLatin1Char('0')) + QLatin1Char('-') + mes.toString(QStringLiteral("MMyy"));
}

bool FaturaNoMes(const LinhaFaturamento& l, const QDate& mes)
{
    // A contract with no last instalment has nothing to count from and is billed at once, whatever
    // its type.
    if (!l.ultimaParcela.isValid() || (l.tipoVencimento != 2 && l.tipoVencimento != 3)) return true;
    // The stored date is the due date, one month after the issue, hence 5 and 11 instead of 6 and
    // 12. Issued on 10/01 and due on 10/02, a six-monthly row comes round in July and a yearly one
    // in January.
    const QDate proxima = l.ultimaParcela.addMonths(l.tipoVencimento == 2 ? 5 : 11);
    return proxima.year() == mes.year() && proxima.month() == mes.month();
}

Resultado Fatura(const QDate& inicial, const QDate& final, int idCliForUnico, const std::function<void(int, int)>& progresso)
{
    const ParametrosLidos p({QStringLiteral("AS_SERVICO"), QStringLiteral("AS_TIPONOTA"), QStringLiteral("AS_CONDICAO"),
                             QStringLiteral("ES_CFOP_SAI_DENTRO"), QStringLiteral("CO_CLASSIF_PADRAO"), QStringLiteral("CO_MOEDA_PADRAO"),
                             QStringLiteral("CO_TIPODOC_BOL1"), QStringLiteral("CO_TIPODOC_BOL2"), QStringLiteral("CO_INSTRUCAO2"),
                             QStringLiteral("CO_INSTRUCAO3"), QStringLiteral("CO_INSTRUCAO4")});
    const int codServico = p.Inteiro(QStringLiteral("AS_SERVICO"));
    QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT ALIQUOTAISS, CODCENTROCUSTO, CODPLANOCONTA FROM "
                                                "ENS_SERVICO WHERE CODENSSERVICO = ?"),
                                 {codServico});
    // Refused before any transaction opens, so nothing has been written yet.
    if (!s.next())
        throw ParcelaServico::Recusa(QStringLiteral("O serviço das taxas de monitoramento (parâmetro "
                                                    "AS_SERVICO) não está cadastrado."));
    const Currency aliquota = MoedaDe(s.value(0));
    const int centro = s.value(1).toInt(), plano = s.value(2).toInt();
    const int bol1 = p.Inteiro(QStringLiteral("CO_TIPODOC_BOL1")), bol2 = p.Inteiro(QStringLiteral("CO_TIPODOC_BOL2"));

    // Read once, so the instalments of one run carry the same entry date and time.
    const QDate hoje = DataServidor();
    const QTime agora = HoraServidor();
    QList<QDate> meses;
    // From 11/2024 to 02/2025 this gives four months. A final month before the initial one gives
    // an empty list, and the run ends with nothing generated.
    for (QDate m = primeiroDia(inicial); meses.size() < 12 && m <= primeiroDia(final); m = m.addMonths(1)) meses << m;

    Resultado r;
    int feitos = 0;
    for (const QDate& mes : meses) {
        // Read again for each month: a contract billed twice a year or yearly moved
        // its last instalment.
        QList<LinhaFaturamento> lista = ListaFaturamento();
        if (idCliForUnico > 0)
            lista.erase(std::remove_if(lista.begin(), lista.end(), [&](const LinhaFaturamento& l) { return l.idCliFor != idCliForUnico; }),
                        lista.end());
        // Taken again for each month because the list is; the count of rows done runs on across
        // the months.
        const int total = int(lista.size() * meses.size());
        for (const LinhaFaturamento& l : lista) {
            // Added outside the retried block, so a retry does not repeat the name. Rows that turn
            // out not to be billed are named as well.
            r.processados << l.nomePrincipal;
            // One instalment in one transaction; again when another workstation held
            // the customer meanwhile.
            r.geradas += ComNovaTentativa([&] {
                // The count is local to the attempt and returned after the commit, so an attempt
                // that failed adds nothing to the total.
                int geradas = 0;
                Transacao t(dmSYS->SQLConn);
                const QString doc = DocumentoDoMes(l.codCf, mes);
                // The lock call stands first because && evaluates left to right: the customer is
                // locked before the decision to bill, whatever FaturaNoMes answers.
                if (!ParcelaServico::TravaEJaFaturado(l.idCliFor, doc) && FaturaNoMes(l, mes)) {
                    ParcelaServico::Parcela pc;
                    // The contract's day is held within the month: day 31 gives 28/02/2025, and 0
                    // gives day 1. An out-of-range day would make an invalid date.
                    const QDate emissao(mes.year(), mes.month(), qMin(qMax(l.diaVencimento, 1), mes.daysInMonth()));
                    pc.idCliFor = l.idCliFor;
                pc.lancamento = hoje;
                pc.hora = agora;
                    pc.codBanco = l.codBanco;
                    pc.valor = l.valor;
                    pc.duplicata = pc.docOriginal = doc;
                    pc.historico = Historico;
                    pc.emissao = emissao;
                    // addMonths also keeps to the length of the month, so an issue on 31/01/2025
                    // falls due on 28/02/2025.
                    pc.vencimento = emissao.addMonths(1);
                    pc.codClassificacao = p.Inteiro(QStringLiteral("CO_CLASSIF_PADRAO"));
                    pc.codMoeda = p.Inteiro(QStringLiteral("CO_MOEDA_PADRAO"));
                    pc.codTipoDocumento = l.codTipoDocumento;
                    pc.numero = QStringLiteral("PENDENTE");
                    pc.fechamento = emissao;
                    pc.codTipoNota = p.Inteiro(QStringLiteral("AS_TIPONOTA"));
                    pc.codCondicao = p.Inteiro(QStringLiteral("AS_CONDICAO"));
                    pc.codCfop = p.Inteiro(QStringLiteral("ES_CFOP_SAI_DENTRO"));
                    // The rate is a percentage: 200.00 at 5 gives 10.00.
                    pc.valorIss = (l.valor * aliquota) / 100;
                    pc.servicos << ParcelaServico::LinhaServico{codServico, l.valor, aliquota, QStringLiteral("S")};
                    pc.rateio << ParcelaServico::LinhaRateio{centro, plano, l.valor};
                    // A lot row needs a bank code above 1 and one of the two slip document types.
                    // The test above 0 keeps a row without a document type from matching a
                    // parameter that is 0.
                    if (l.codBanco > 1 && l.codTipoDocumento > 0 && (l.codTipoDocumento == bol1 || l.codTipoDocumento == bol2)) {
                        ParcelaServico::LinhaLote lote;
                        lote.instrucao60 = lote.instrucao1 = Historico;
                        lote.instrucao2 = p[QStringLiteral("CO_INSTRUCAO2")].Texto();
                        lote.instrucao3 = p[QStringLiteral("CO_INSTRUCAO3")].Texto();
                        lote.instrucao4 = p[QStringLiteral("CO_INSTRUCAO4")].Texto();
                        pc.lote = lote;
                    }
                    pc.filaNotas = true;
                    ParcelaServico::Grava(pc);
                    // The due date comes first in the values because its placeholder precedes the
                    // IN list. A billing row holds at least one contract, so that list is not
                    // empty. Running inside the same transaction keeps the contracts' date in step
                    // with the instalment.
                    QVariantList v{pc.vencimento};
                    QStringList marcas;
                    for (int c : l.contratos) {
                        v << c;
                        marcas << QStringLiteral("?");
                    }
                    dmSYS->Executa(QStringLiteral("UPDATE ASS_CLIFORCONTRATO SET DTULTIMAPARCELA = "
                                                  "? WHERE CODCONTRATO IN (") +
                                       marcas.join(QLatin1Char(',')) + QLatin1Char(')'),
                                   v);
                    ++geradas;
                }
                // Reached for a row passed over too, which ends its transaction with a count of 0.
                t.commit();
                return geradas;
            });
            if (progresso) progresso(++feitos, total);
        }
    }
    return r;
}

} // namespace FaturamentoAssistencia
