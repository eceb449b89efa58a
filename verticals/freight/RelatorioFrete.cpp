/*
 * Builds two printed freight reports for a period and the dialog that asks for their filter. The
 * form turns its fields into one filter, and both reports pass it to the same query builder, so
 * period, situation, owner and order mean the same thing in each. Either report first fills an
 * in-memory table with text already formatted for print, then describes page bands whose fields
 * refer to that table's columns by name, and has them laid out into a document for the preview.
 * The payment control also queries accounts and taxes once per freight and derives its balances
 * from them. Combo box positions double as indexes into the SQL fragments, so the two must change
 * together.
 */
#include "verticals/freight/RelatorioFrete.h"

#include "framework/dmSYS.h"
#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/freight/CampoData.h"
#include "verticals/freight/ConsultaFrete.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <memory>

namespace Frete {

namespace {

// The report's freights of the period, situation and owner, in the chosen order; the columns
// after the FROM's joins are those the caller lists.
QSqlQuery FretesDoRelatorio(const FiltroRelatorio& f, const QString& colunas)
{
    // Indexed by FiltroRelatorio::situacao, and the next array by ordem. Both follow the item
    // order of cbSituacao and cbOrdem in the form, so an entry inserted here without its combo
    // item would shift the meaning of those after it.
    static const char* const situacoes[] = {" AND (F.STATUS = 'A')", " AND (F.STATUS = 'F')", " AND (F.STATUS <> 'E')"};
    static const char* const ordens[] = {"ORDER BY F.DATA, F.NUMERO", "ORDER BY F.NUMERO, F.DATA", "ORDER BY F.CTRC",
                                         "ORDER BY C1.NOME, F.CTRC", "ORDER BY C2.NOME, F.CTRC"};
    // The clamp keeps a stray index inside the array: -1, which a combo box gives when nothing is
    // selected, becomes 0 (active), and 7 becomes 2 (everything but deleted).
    QString condicao = QString::fromLatin1(situacoes[std::clamp(f.situacao, 0, 2)]);
    // Values are bound by position. The two dates come first because their placeholders stand
    // before %2 in the WHERE; any further condition must append its value in the order its text is
    // appended.
    QVariantList v = {f.inicio, f.fim};
    // An owner of 0, the form's blank item, adds no condition and lists the freights of all
    // owners.
    if (f.idProprietario > 0) {
        condicao += QStringLiteral(" AND F.CODPROPRIETARIO = ?");
        v << f.idProprietario;
    }
    // Both ends of the period are included. The LEFT JOINs keep a freight that has no owner,
    // driver or vehicle on file; its names or plate then come back null and print blank. C1 is the
    // owner and C2 the driver, and callers rely on these aliases in the column lists they pass.
    // Only the column list, conditions and order are spliced in as text; the filter's dates and
    // owner are bound.
    return dmSYS->Executa(QStringLiteral("SELECT %1 "
                                         "FROM TRA_FRETE F LEFT JOIN CLF_CLIFOR C1 ON C1.ID_CLIFOR = F.CODPROPRIETARIO "
                                         "LEFT JOIN CLF_CLIFOR C2 ON C2.ID_CLIFOR = F.CODMOTORISTA "
                                         "LEFT JOIN TRA_VEICULO V1 ON V1.CODVEICULO = F.CODVEICULO1 "
                                         "WHERE F.DATA >= ? AND F.DATA <= ?%2 %3")
                              .arg(colunas, condicao, QString::fromLatin1(ordens[std::clamp(f.ordem, 0, 4)])),
                          v);
}

// A null amount counts as zero, so sums and subtractions in the callers need no null checks of
// their own.
Currency ValorRelatorioFrete(const QVariant& v)
{
    return v.isNull() ? Currency() : Currency::deTextoOuZero(v.toString());
}

// Null gives an empty cell. The two-digit year keeps the text to eight characters, as in 05/03/24,
// for the narrow date columns.
QString DataRelatorioFrete(const QVariant& v)
{
    return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd/MM/yy"));
}

// Pads to six digits: 123 becomes 000123. A longer number is not cut, and a null one prints as
// 000000 because toInt() yields 0.
QString NumeroRelatorioFrete(const QVariant& v)
{
    return QString::number(v.toInt()).rightJustified(6, QLatin1Char('0'));
}

} // namespace

// Reads all rows and adds up the total before any band is described, since the summary band
// receives the total as finished text.
Relatorio::Documento RelacaoFretes(const FiltroRelatorio& f)
{
    using namespace Relatorio;
    // The loop below reads these columns by position, 0 for the date up to 8 for the total. A
    // column added in the middle renumbers the ones after it.
    QSqlQuery q = FretesDoRelatorio(f, QStringLiteral("F.DATA, F.NUMERO, F.CTRC, F.NUMERONF, F.NUM_DT, C1.NOME, C2.NOME, V1.PLACA, F.VALORTOTAL"));
    // These names are the link to the detail band: each `campo` in the column list further down
    // must match one of them, and acrescenta() must supply its values in this same order.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("DATA"), QStringLiteral("NUMERO"), QStringLiteral("CTRC2"),
                                                            QStringLiteral("NUM_DT"), QStringLiteral("PROPRIETARIO"), QStringLiteral("MOTORISTA"),
                                                            QStringLiteral("PLACA1"), QStringLiteral("VALORTOTAL")});
    Currency total;
    while (q.next()) {
        const Currency valor = ValorRelatorioFrete(q.value(8));
        total += valor;
        const int ctrc = q.value(2).toInt();
        // The CTRC/NF column shows the CTRC when it is above zero and the invoice number
        // otherwise: CTRC 0 with NUMERONF 4512 prints 4512. NUM_DT is tested for null separately
        // so that a missing one prints blank instead of 0.
        dados->acrescenta({DataRelatorioFrete(q.value(0)), NumeroRelatorioFrete(q.value(1)),
                           QString::number(ctrc > 0 ? ctrc : q.value(3).toInt()), q.value(4).isNull() ? QString() : QString::number(q.value(4).toInt()),
                           q.value(5).toString().trimmed(), q.value(6).toString().trimmed(), q.value(7).toString().trimmed(), valor.formatado(2, true)});
    }
    Definicao d;
    d.titulo = QStringLiteral("RELATORIO DE FRETES - ") + f.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
               f.fim.toString(QStringLiteral("dd/MM/yyyy"));
    d.dados = dados;
    d.cabecalhoPagina.altura = 10;
    d.cabecalhoPagina.texto({0, 0, 190, 6}, d.titulo).negrito().tamanho(11);
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = 5;
    struct Coluna {
        const char* titulo;
        const char* campo;
        double de, largura;
        bool direita;
    };
    // Start and width are kept by hand: every column begins where the previous one ends (15 + 14 =
    // 29, 29 + 16 = 45), and the last ends at 162 + 28 = 190, the width of the title box. Widening
    // one column means moving all those to its right.
    for (const Coluna& c : {Coluna{"DATA", "DATA", 0, 15, false}, {"NUM.", "NUMERO", 15, 14, false}, {"CTRC/NF", "CTRC2", 29, 16, false},
                            {"DT", "NUM_DT", 45, 14, false}, {"PROPRIETARIO", "PROPRIETARIO", 59, 45, false},
                            {"MOTORISTA", "MOTORISTA", 104, 40, false}, {"PLACA", "PLACA1", 144, 18, false},
                            {"VLR.TOTAL", "VALORTOTAL", 162, 28, true}}) {
        // Heading and detail field share the same box, so they stay aligned. The references are
        // needed because the alignment below has to change the items held by the bands, not copies
        // of them.
        auto& t = d.cabecalhoColunas.texto({c.de, 0, c.largura, 5}, QString::fromLatin1(c.titulo)).negrito().tamanho(8);
        auto& e = d.detalhe.campo({c.de, 0, c.largura, 5}, QString::fromLatin1(c.campo)).tamanho(8);
        if (c.direita) t.alinha(Alinhamento::Direita), e.alinha(Alinhamento::Direita);
    }
    d.resumo.altura = 8;
    // The box ends at 110 + 80 = 190, the right edge of VLR.TOTAL, so the right-aligned total
    // lines up beneath that column.
    d.resumo.texto({110, 2, 80, 5}, QStringLiteral("Total: ") + total.formatado(2, true)).negrito().tamanho(9).alinha(Alinhamento::Direita);
    d.rodapePagina.altura = 6;
    d.rodapePagina.sistema({140, 0, 50, 5}, QStringLiteral("Página - {pagina}")).tamanho(7).alinha(Alinhamento::Direita);
    return diagrama(d);
}

// Produces one line per freight from three sources: the freight itself, its accounts in CNT_CONTA
// and its withheld taxes. The last two are queried inside the loop, so a long period costs two
// further statements per freight. The running amounts are declared inside the loop so that they
// start from zero for each freight.
std::shared_ptr<Relatorio::TabelaMemoria> DadosControlePagamentos(const FiltroRelatorio& f)
{
    QSqlQuery q = FretesDoRelatorio(f, QStringLiteral("F.CODFRETE, F.DATA, F.NUMERO, F.CTRC, F.NUMERONF, F.NUM_DT, C1.NOME, F.VALORTOTAL, "
                                                      "F.VALEPEDAGIO, F.DESCARGA, F.VALORTXADM, F.VALORSEGURO"));
    // The order here must match the acrescenta() call at the end of the loop value by value; a
    // swap would still compile, as every cell is text, and print amounts under the wrong heading.
    auto dados = std::make_shared<Relatorio::TabelaMemoria>(
        QStringList{QStringLiteral("DATA"), QStringLiteral("NUMERO"), QStringLiteral("CTRC2"), QStringLiteral("NUM_DT"), QStringLiteral("PROPRIETARIO"),
                    QStringLiteral("VALORTOTAL"), QStringLiteral("valorDR_DS"), QStringLiteral("valorPrestacao"), QStringLiteral("dtVencEmp"),
                    QStringLiteral("valoraReceber"), QStringLiteral("dtRecebido"), QStringLiteral("valorRecebido"), QStringLiteral("valorFreteMot"),
                    QStringLiteral("VALORTXADM"), QStringLiteral("TXADM2"), QStringLiteral("valorAdiant"), QStringLiteral("valorINSS"),
                    QStringLiteral("valorSE_ST"), QStringLiteral("valorIRRF"), QStringLiteral("valorISS"), QStringLiteral("VALORSEGURO"),
                    QStringLiteral("valorSaldo"), QStringLiteral("dtPagMot"), QStringLiteral("valorPgMot"), QStringLiteral("valorDifMot")});
    const auto dinheiro = [](const Currency& c) { return c.formatado(2, true); };
    while (q.next()) {
        // The accounts refer to their freight through ID_LIVRE, which is compared with the
        // freight's key written as text.
        const QString livre = QString::number(q.value(0).toInt());
        const Currency total = ValorRelatorioFrete(q.value(7)), drds = ValorRelatorioFrete(q.value(8)) + ValorRelatorioFrete(q.value(9));
        const Currency txAdm = ValorRelatorioFrete(q.value(10)), seguro = ValorRelatorioFrete(q.value(11));
        // With a total of 1,000.00, toll 50.00, unloading 30.00 and an administration fee of
        // 100.00, drds is 80.00, prestacao 1,080.00 and freteMot 980.00.
        const Currency prestacao = total + drds, freteMot = total + drds - txAdm;

        // The freight's accounts in due-date order: "first" is the earliest due, "last" the latest.
        QVariant vencEmp, dtRecebido, dtPagMot;
        Currency recebido, adiant, pgMot;
        bool primeiroReceber = true;
        // The loop depends on this order: it takes the first receivable's due date and lets the
        // last payable win, with ID_CONTA settling equal due dates. STATUS is tested for null
        // explicitly because in SQL a null compared with <> 'E' is not true, and those accounts
        // would drop out.
        QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT TIPO, TIPOPAGAMENTO, VALORPAGO, DTPAGAMENTO, DTVENCIMENTO FROM CNT_CONTA "
                                                    "WHERE ID_LIVRE = ? AND TIPO IN ('P', 'R') AND (STATUS IS NULL OR STATUS <> 'E') "
                                                    "ORDER BY TIPO, DTVENCIMENTO, ID_CONTA"),
                                     {livre});
        while (c.next()) {
            const bool pagar = c.value(0).toString().trimmed() == QLatin1String("P");
            const QString tipoPagamento = c.value(1).toString().trimmed();
            const Currency pago = ValorRelatorioFrete(c.value(2));
            if (pagar) {
                // Advances accumulate over all payables, whatever their position, while the
                // payment below is overwritten on each pass.
                if (tipoPagamento == QLatin1String("P")) adiant += pago;
                // Only the last payable counts as the owner's payment.
                const bool quitado = tipoPagamento == QLatin1String("T");
                // Overwriting also clears: payables of 300.00 type P and then 650.00 type T leave
                // an advance of 300.00 and a payment of 650.00, but if the type T one falls due
                // first, the later P row sets payment and date back to nothing.
                pgMot = quitado ? pago : Currency();
                dtPagMot = quitado ? c.value(3) : QVariant();
            } else {
                // The due date comes from the earliest receivable whatever its payment type. A
                // flag marks the first row instead of a null test on vencEmp, so a first
                // receivable without a due date leaves the cell blank and does not borrow a later
                // one's.
                if (primeiroReceber) vencEmp = c.value(4);
                primeiroReceber = false;
                if (tipoPagamento == QLatin1String("T")) {
                    // Unlike the owner's payment, receipts add up: two type T receivables of
                    // 400.00 and 600.00 give 1,000.00. The date shown is that of the latest-due
                    // one that has a payment date, since a null never replaces a date already
                    // found.
                    recebido += pago;
                    if (!c.value(3).isNull()) dtRecebido = c.value(3);
                }
            }
        }

        // impostos adds up every tax row read, including kinds that match none of the names below.
        // The balance can therefore drop by more than the four printed tax columns account for.
        Currency inss, irrf, iss, sestSenat, impostos;
        QSqlQuery i = dmSYS->Executa(QStringLiteral("SELECT T.NOME, I.VALOR FROM TRA_FRETE_IMPOSTO I JOIN TRA_TIPOIMPOSTO T ON T.CODIMPOSTO = I.CODIMPOSTO "
                                                    "WHERE I.CODFRETE = ? ORDER BY I.CODIMPOSTO"),
                                     {q.value(0)});
        while (i.next()) {
            // Kinds are recognised by words within their registered name, not by code, so renaming
            // a kind can move its amount out of its column. Upper case makes the match ignore how
            // the name was typed.
            const QString nome = i.value(0).toString().toUpper();
            const Currency valor = ValorRelatorioFrete(i.value(1));
            impostos += valor;
            if (nome.contains(QLatin1String("INSS"))) inss = valor;
            if (nome.contains(QLatin1String("IRRF"))) irrf = valor;
            // "INSS" contains "ISS": the service tax is a kind named ISS that is not the INSS.
            if (nome.contains(QLatin1String("ISS")) && !nome.contains(QLatin1String("INSS"))) iss = valor;
            // A kind named with both words is one tax: counted once.
            if (nome.contains(QLatin1String("SEST")) || nome.contains(QLatin1String("SENAT"))) sestSenat += valor;
        }
        // The type T payment is deliberately not part of this balance: it is taken off only in the
        // last column, saldo - pgMot, which shows what is still open after it.
        const Currency saldo = txAdm + freteMot - seguro - impostos - adiant;
        // With nothing received, both the date and the amount print blank. With no payment to the
        // owner only the date is blank; the amount still prints as zero.
        const bool temRecebido = recebido > Currency(), temPagamento = pgMot > Currency();
        const int ctrc = q.value(3).toInt();
        // The fee as a percentage of the freight total, without toll and unloading: 100.00 on
        // 1,000.00 gives 10. The test on total also keeps a freight with a zero total from
        // dividing by zero.
        const Currency taxa = total > Currency() && txAdm > Currency() ? txAdm * Currency(100) / total : Currency();
        dados->acrescenta({DataRelatorioFrete(q.value(1)), NumeroRelatorioFrete(q.value(2)), QString::number(ctrc > 0 ? ctrc : q.value(4).toInt()),
                           q.value(5).isNull() ? QString() : QString::number(q.value(5).toInt()), q.value(6).toString().trimmed(), dinheiro(total),
                           dinheiro(drds), dinheiro(prestacao), DataRelatorioFrete(vencEmp), dinheiro(prestacao - recebido),
                           temRecebido ? DataRelatorioFrete(dtRecebido) : QString(), temRecebido ? dinheiro(recebido) : QString(), dinheiro(freteMot),
                           dinheiro(txAdm), dinheiro(taxa), dinheiro(adiant), dinheiro(inss), dinheiro(sestSenat), dinheiro(irrf), dinheiro(iss),
                           dinheiro(seguro), dinheiro(saldo), temPagamento ? DataRelatorioFrete(dtPagMot) : QString(), dinheiro(pgMot),
                           dinheiro(saldo - pgMot)});
    }
    return dados;
}

// Only lays out the table; the amounts arrive as finished text from DadosControlePagamentos. There
// is no summary band, so this report prints no grand total.
Relatorio::Documento ControlePagamentos(const FiltroRelatorio& f)
{
    using namespace Relatorio;
    Definicao d;
    d.papel = Papel::a4Paisagem();
    d.titulo = QStringLiteral("CONTROLE DE PAGAMENTO DE FRETE - ") + f.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
               f.fim.toString(QStringLiteral("dd/MM/yyyy"));
    d.dados = DadosControlePagamentos(f);
    d.cabecalhoPagina.altura = 10;
    d.cabecalhoPagina.texto({0, 0, 277, 6}, d.titulo).negrito().tamanho(11);
    d.cabecalhoColunas.altura = 5;
    d.detalhe.altura = 4;
    struct ColunaControle {
        const char* titulo;
        const char* campo;
        double largura;
        bool direita;
    };
    // Here only widths are listed and x accumulates the start of each column, so one can be
    // resized or inserted without recalculating the rest. The widths add up to 267, which leaves
    // 10 of the title's 277 spare.
    double x = 0;
    for (const ColunaControle& c :
         {ColunaControle{"DATA", "DATA", 10, false}, {"NUM.", "NUMERO", 9, false}, {"CTRC/NF", "CTRC2", 10, false}, {"DT", "NUM_DT", 8, false},
          {"PROPRIETARIO", "PROPRIETARIO", 19, false}, {"VLR.TOTAL", "VALORTOTAL", 12, true}, {"DR/DS", "valorDR_DS", 10, true},
          {"VL.PREST.", "valorPrestacao", 12, true}, {"VENC.", "dtVencEmp", 10, false}, {"A RECEBER", "valoraReceber", 12, true},
          {"DT.RC", "dtRecebido", 10, false}, {"VL.RECEB.", "valorRecebido", 12, true}, {"FT.MOT.", "valorFreteMot", 12, true},
          {"VL.ADM", "VALORTXADM", 10, true}, {"TX.ADM", "TXADM2", 8, true}, {"ADIANT.", "valorAdiant", 11, true},
          {"INSS", "valorINSS", 10, true}, {"SE/ST", "valorSE_ST", 9, true}, {"IRRF", "valorIRRF", 10, true}, {"ISS", "valorISS", 9, true},
          {"SEGURO", "VALORSEGURO", 10, true}, {"SALDO", "valorSaldo", 12, true}, {"DT.PG", "dtPagMot", 10, false},
          {"VL.PG.", "valorPgMot", 12, true}, {"DIF.", "valorDifMot", 10, true}}) {
        // A left-aligned column keeps a small gap from the right-aligned amount before it.
        const double recuo = !c.direita && x > 0 ? 1.5 : 0;
        // The gap is taken from the column's own width, so its right edge does not move: VENC.
        // begins at 90 after the right-aligned VL.PREST., is drawn at 91.5 with a width of 8.5,
        // and still ends at 100.
        auto& t = d.cabecalhoColunas.texto({x + recuo, 0, c.largura - recuo, 4}, QString::fromLatin1(c.titulo)).negrito().tamanho(5);
        auto& e = d.detalhe.campo({x + recuo, 0, c.largura - recuo, 4}, QString::fromLatin1(c.campo)).tamanho(5);
        if (c.direita) t.alinha(Alinhamento::Direita), e.alinha(Alinhamento::Direita);
        x += c.largura;
    }
    d.rodapePagina.altura = 6;
    d.rodapePagina.sistema({227, 0, 50, 5}, QStringLiteral("Página - {pagina}")).tamanho(7).alinha(Alinhamento::Direita);
    return diagrama(d);
}

} // namespace Frete

// Builds the form in code, fills its starting values and connects the buttons. The filter is read
// from the widgets afresh at each print, so nothing has to be kept in step while the user edits.
TformTraRelatorio::TformTraRelatorio(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formTraRelatorio"));
    setWindowTitle(QStringLiteral("Relatório de Frete"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    dtInicial = Frete::NovoCampoData(this, "dtInicial");
    dtFinal = Frete::NovoCampoData(this, "dtFinal");
    cbProprietario = Nomeado(new QComboBox(this), "cbProprietario");
    cbSituacao = Nomeado(new QComboBox(this), "cbSituacao");
    cbSituacao->addItems({QStringLiteral("Ativos"), QStringLiteral("Encerrados"), QStringLiteral("Todos")});
    // Closed freights are preselected here and CTRC order below, the same defaults that
    // FiltroRelatorio carries.
    cbSituacao->setCurrentIndex(1);
    cbOrdem = Nomeado(new QComboBox(this), "cbOrdem");
    cbOrdem->addItems({QStringLiteral("Data"), QStringLiteral("Número"), QStringLiteral("CTRC"), QStringLiteral("Proprietário"), QStringLiteral("Motorista")});
    cbOrdem->setCurrentIndex(2);
    cbModelo = Nomeado(new QComboBox(this), "cbModelo");
    cbModelo->addItems({QStringLiteral("Relação de Fretes"), QStringLiteral("Controle de Pagamentos")});
    f->addRow(QStringLiteral("Data Inicial"), dtInicial);
    f->addRow(QStringLiteral("Data Final"), dtFinal);
    f->addRow(QStringLiteral("Proprietário"), cbProprietario);
    f->addRow(QStringLiteral("Situação"), cbSituacao);
    f->addRow(QStringLiteral("Ordem"), cbOrdem);
    f->addRow(QStringLiteral("Modelo"), cbModelo);
    v->addLayout(f);
    auto* b = new QHBoxLayout;
    btnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), this), "btnImprimir");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    // Push buttons in a QDialog are auto-default, so Enter in a field could press one of them.
    // Switching that off on both leaves Enter free to move between fields.
    btnImprimir->setAutoDefault(false);
    btnFechar->setAutoDefault(false);
    b->addStretch();
    b->addWidget(btnImprimir);
    b->addWidget(btnFechar);
    v->addLayout(b);
    EnterComoTab(this);
    ExecutaAcao([this] {
        Frete::MostraData(dtInicial, DataServidor());
        Frete::MostraData(dtFinal, DataServidor());
        // The blank first item carries the key 0, which the query takes as no owner filter. Each
        // other item keeps the owner's key as its data, so the selection does not depend on names
        // being unique.
        cbProprietario->addItem(QString(), 0);
        for (const Frete::ItemLista& i : Frete::Proprietarios()) cbProprietario->addItem(i.nome, i.id);
    });
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            Frete::FiltroRelatorio r;
            r.inicio = Frete::LeData(dtInicial);
            r.fim = Frete::LeData(dtFinal);
            // Checked before any query runs, because both dates are bound into the period
            // condition. The return leaves only this action; the form stays open for correction.
            if (!r.inicio.isValid() || !r.fim.isValid()) {
                Dialogos::MostraAviso(QStringLiteral("Informe datas válidas!"));
                return;
            }
            r.idProprietario = cbProprietario->currentData().toInt();
            r.situacao = cbSituacao->currentIndex();
            r.ordem = cbOrdem->currentIndex();
            // Position 1 is the payment control; any other position, including none selected,
            // prints the plain list.
            if (cbModelo->currentIndex() == 1)
                Relatorio::Saida::previa(Frete::ControlePagamentos(r), QStringLiteral("Controle de Pagamentos"));
            else
                Relatorio::Saida::previa(Frete::RelacaoFretes(r), QStringLiteral("Relação de Fretes"));
        });
    });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}
