/*
 * Turns a stored sale into a plain-text, non-fiscal coupon and prints it. MontaCupomTexto gathers
 * the caller's request, the system parameters and the database rows into one CupomTexto;
 * LinhasCupomTexto lays that out as fixed-width lines, BytesCupomTexto joins and encodes them, and
 * ImprimeCupomTexto sends the bytes to the port. Layout and encoding read nothing from the
 * database, so whatever the coupon shows must already be in the structure. The port name steers
 * all the later steps: one containing .TXT gives a layout without printer codes, which is written
 * out, read back and printed as a report.
 */
#include "sales/CupomTexto.h"

#include "fiscal/ecf/dmECF.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Codificacao.h"
#include "platform/devices/Portas.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/RelatorioTexto.h"
#include "platform/report/Saida.h"
#include "platform/windows/Caminhos.h"
#include "sales/RegrasVenda.h"

#include <QFile>
#include <QSqlQuery>

#include <cmath>
#include <stdexcept>

namespace {

// Control characters embedded in the text: they switch the printer between normal and condensed
// type and take no column, so they are added after a line has been centred.
const QChar Normal(0x12);
const QChar Condensado(0x0F);
const QString CondensadoEsc = QString(QChar(0x1B)) + QChar(0x0F);

// Formats first and pads on the left afterwards, so that numbers line up at their right edge. It
// is a template because quantities are double and prices are Currency.
template <typename Numero>
QString valor(const QString& mascara, Numero v, int largura) { return PreencheEspacosEsquerda(FormataFloat(mascara, v), largura); }

} // namespace

// The test ignores case and accepts .TXT anywhere in the name, not just at its end. Layout,
// encoding and printing all ask this function, so the three agree on what a file port is.
bool PortaArquivoCupom(const QString& porta) { return porta.toUpper().contains(QLatin1String(".TXT")); }

// Builds the coupon from top to bottom without touching the device. The order matters on a printer
// port, because a type size switched on in one line stays in force for the following ones.
QStringList LinhasCupomTexto(const CupomTexto& c)
{
    // Any size other than 1, zero included, gives the 58-column layout.
    const int w = c.tamanho == 1 ? 48 : 58;
    const bool arquivo = PortaArquivoCupom(c.porta);
    // h is the number of normal-size characters that fill the paper width of w condensed ones: 48
    // gives 32 and 58 gives 39 after rounding. A file has no type sizes, so there h equals w.
    const int h = arquivo ? w : int(std::lround(w * 0.666666));
    const QString tracos(w, QLatin1Char('-'));
    const QString branca = QStringLiteral(" ");
    QStringList l;

    if (arquivo) {
        l << CentralizaTexto(c.empresa, w) << CentralizaTexto(c.endereco, w) << CentralizaTexto(c.cidade, w)
          << CentralizaTexto(QStringLiteral("Fone: ") + c.fone, w) << tracos;
    } else {
        // Lines in normal type are centred on h, the condensed address on w. The last element
        // switches condensed type on and leaves it on, so the w-column body fits the paper until
        // Normal is sent after the signature.
        l << Normal + CentralizaTexto(c.empresa, h) << Condensado + CentralizaTexto(c.endereco, w) + Normal << CentralizaTexto(c.cidade, h)
          << CentralizaTexto(QStringLiteral("Fone: ") + c.fone, h) << CondensadoEsc + tracos;
    }
    l << QStringLiteral("Numero...: ") + c.numero + QStringLiteral(" - ") + c.tipoNota;
    l << QStringLiteral("Data.....: ") + c.emissao.toString(QStringLiteral("dd/MM/yy"));
    l << QStringLiteral("Cliente..: ") + c.cliente;
    if (!c.telefones.trimmed().isEmpty()) l << QStringLiteral("Telefone.: ") + c.telefones.trimmed();
    l << QStringLiteral("Vendedor.: ") + c.vendedor << QStringLiteral("Comprador: ") + c.comprador;
    if (!c.reduzido) l << branca;
    l << (w == 48 ? QStringLiteral("Codigo         Descricao              Qte  Preco")
                  : QStringLiteral("Codigo         Descricao              Qte  Preco  Pr.Total"));
    l << tracos;

    qint64 quantidadeTotal = 0;
    for (const CupomTexto::Item& it : c.itens) {
        // The columns add up to the narrow width: 13 + 2 + 19 + 1 + 6 + 1 + 6 = 48. The line total
        // adds 10 more for the 58-column layout, so changing a width means changing the heading
        // above as well.
        QString linha = PreencheEspacosDireita(it.codigo, 13) + QStringLiteral("  ") + PreencheEspacosDireita(it.descricao, 19) +
                        QLatin1Char(' ') + valor(QStringLiteral("##0.00"), it.quantidade, 6) + QLatin1Char(' ') +
                        valor(QStringLiteral("##0.00"), it.valor, 6);
        if (w == 58) linha += valor(QStringLiteral("#,##0.00"), it.total, 10);
        l << linha;
        // A null reference means no line at all, while an empty one still prints the label.
        // MontaCupomTexto relies on this difference.
        if (!it.referencia.isNull()) l << QString(15, QLatin1Char(' ')) + QStringLiteral("Ref: ") + it.referencia;
        // Each quantity loses its fraction before it is added: 1.5 and 2.5 count as 1 + 2 = 3, not
        // 4.
        quantidadeTotal += qint64(std::trunc(it.quantidade));
    }
    // Service lines keep the 48-column form in both sizes: a wider description and a three-column
    // quantity, with no total column.
    if (!c.servicos.isEmpty()) {
        l << tracos << QStringLiteral("Cod.Serv.      Desc.Servico           Qte  Preco") << tracos;
        for (const CupomTexto::Servico& s : c.servicos)
            l << PreencheEspacosDireita(FormataFloat(QStringLiteral("00000"), s.codigo), 13) + QStringLiteral("  ") +
                     PreencheEspacosDireita(s.descricao, 22) + QLatin1Char(' ') + valor(QStringLiteral("##0"), s.quantidade, 3) +
                     QLatin1Char(' ') + valor(QStringLiteral("##0.00"), s.valor, 6);
    }
    l << tracos;

    // Amounts take 7 columns, so a pair of label and value on each side of the gap fills 48: 11 +
    // 7 + 13 + 10 + 7.
    const auto v7 = [](Currency v) { return valor(QStringLiteral("###0.00"), v, 7); };
    const QString meio = QStringLiteral("             ");
    // A service note shows parts and services with their own discounts, even when these are zero.
    // Other sales get the subtotal line only when there is a discount, since without one it would
    // add nothing to the total below.
    if (c.notaServico) {
        l << QStringLiteral("Pecas....: ") + v7(c.mercadorias) + meio + QStringLiteral("Desconto: ") + v7(c.desconto);
        l << QStringLiteral("Servicos.: ") + v7(c.valorServico) + meio + QStringLiteral("Desconto: ") + v7(c.descontoServico);
        if (c.valorExterno > Currency()) l << QStringLiteral("Servicos Externos: ") + v7(c.valorExterno);
    } else if (c.desconto > Currency()) {
        l << QStringLiteral("Subtotal.: ") + v7(c.mercadorias) + meio + QStringLiteral("Desconto: ") + v7(c.desconto);
    }
    l << QStringLiteral("Acrescimo: ") + v7(c.acrescimo) + meio + QStringLiteral("Total...: ") + v7(c.valorNota);
    if (c.vendaRapida && c.valorTroco > Currency())
        l << QStringLiteral("Vlr.Pago: ") + v7(c.valorPago) + meio + QStringLiteral("Vlr.Troco: ") + v7(c.valorTroco);

    // The quantity total and the instalments go to printer ports only; the file layout leaves them
    // out.
    if (!arquivo) {
        const QString qte = QStringLiteral("Qte.Total: ") + valor(QStringLiteral("######0"), double(quantidadeTotal), 7);
        // Index of the first instalment to list below. It becomes 1 once the first one has been
        // printed as the down payment, so that it does not appear twice.
        int primeira = 0;
        if (c.parcelas.isEmpty()) {
            if (!c.reduzido) l << qte;
        } else if (!c.reduzido) {
            const CupomTexto::Parcela& p = c.parcelas.first();
            // An instalment due on its own issue date is the down payment and shares the quantity
            // line. This relies on the list being sorted by due date. The reduced coupon skips
            // this step, so there such an instalment is listed with the others.
            if (p.emissao != p.vencimento) {
                l << qte;
            } else {
                l << qte + meio + QStringLiteral("Entrada.: ") + v7(p.valor);
                primeira = 1;
            }
        }
        if (c.parcelasNoCupom) {
            l << tracos;
            for (int i = primeira; i < c.parcelas.size(); ++i) {
                const CupomTexto::Parcela& p = c.parcelas.at(i);
                l << QStringLiteral("Parc.: ") + PreencheEspacosDireita(p.duplicata, 12) + QStringLiteral("Venc.: ") +
                         p.vencimento.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral("  Vlr: ") + v7(p.valor);
                l << QStringLiteral("Caixa: ___________ Dt.Pg: __/__/__  Vlr:________") << branca << branca;
            }
        }
    }
    l << branca;
    if (!c.reduzido) l << branca;
    if (arquivo) {
        l << tracos << QStringLiteral("Local de Entrega:") << c.localEntrega;
    } else {
        l << QStringLiteral("  ") + QString(w - 4, QLatin1Char('_')) + QStringLiteral("  ");
        // Normal ends the condensed type begun in the heading; the lines from here on are centred
        // on h and would sit too far left without it.
        l << CentralizaTexto(QStringLiteral("Assinatura do Cliente"), w) + Normal;
    }
    if (!c.reduzido) l << branca;
    l << CentralizaTexto(QStringLiteral("*** DOCUMENTO NAO FISCAL ***"), h);
    // Three lines come out whatever the list holds: value(i) yields an empty string past its end,
    // and an empty message becomes a line of h / 2 spaces, 16 on the narrow printer layout.
    for (int i = 0; i < 3; ++i) {
        const QString m = c.mensagens.value(i);
        l << (m.isEmpty() ? QString(h / 2, QLatin1Char(' ')) : CentralizaTexto(m, h));
    }
    // Trailing lines of one space each, 7 on the reduced coupon and 15 on the full one.
    for (int i = 0, n = c.reduzido ? 7 : 15; i < n; ++i) l << branca;
    return l;
}

QByteArray BytesCupomTexto(const CupomTexto& cupom)
{
    // The last line gets its line break too, as join puts breaks only between lines.
    // ImprimeCupomTexto allows for this when it splits the text again.
    const QString texto = LinhasCupomTexto(cupom).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // A file is written in Windows-1252, the encoding ImprimeCupomTexto reads it back with, so the
    // two must change together. A device gets the encoding that Portas reports for its normalized
    // name.
    if (PortaArquivoCupom(cupom.porta)) return Codificacao::paraWindows1252(texto);
    return Codificacao::paraCodificacao(texto, Portas::codificacao(Portas::normaliza(cupom.porta)).constData());
}

// Throws std::runtime_error when the port is blank, before anything is built or sent, or when the
// file cannot be read back. In the second case the bytes have already been handed to
// Portas::envia.
void ImprimeCupomTexto(const CupomTexto& cupom)
{
    if (cupom.porta.trimmed().isEmpty()) throw std::runtime_error("Porta de impressão do cupom não configurada (parâmetro VE_PORTA_CUPOM)");
    const QByteArray bytes = BytesCupomTexto(cupom);
    Portas::envia(cupom.porta.trimmed(), bytes);
    if (!PortaArquivoCupom(cupom.porta)) return;
    // The port names a file: its lines are printed on the default printer, one per report row.
    QFile f(Portas::destino(cupom.porta.trimmed()));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("Não foi possível ler " + cupom.porta.toStdString());
    QString texto = Codificacao::deWindows1252(f.readAll());
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    // The closing line break leaves one empty element after the split: "a", "b" and a final break
    // give three parts. Just that one is dropped, and the blank lines before it survive because
    // they hold a space.
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    Relatorio::FormatoTexto formato;
    Relatorio::Saida::imprime(Relatorio::diagrama(Relatorio::definicaoTexto(linhas, formato, QStringLiteral("Cupom"))));
}

// Fills the coupon from three sources: the request, the VE_ and GE_ parameters, and queries by
// idMovimento through dmSYS. Throws std::runtime_error when the sale has no ENS_MOVIMENTO row;
// missing services, instalments or service order just leave their parts empty.
CupomTexto MontaCupomTexto(const PedidoCupom& p)
{
    CupomTexto c;
    c.origem = p.origem;
    c.tipoNota = p.tipoNota;
    c.cliente = PreencheEspacosDireita(p.cliente, 37);
    c.vendedor = p.vendedor;
    c.comprador = p.comprador;
    c.localEntrega = p.localEntrega;
    c.vendaRapida = p.vendaRapida;
    c.valorPago = p.valorPago;
    c.valorTroco = p.valorTroco;
    c.empresa = p.empresa;
    c.endereco = p.endereco;
    c.cidade = p.cidade;
    c.fone = p.fone;
    c.tamanho = PegaParametro(QStringLiteral("VE_TAM_CUPOM")).Inteiro();
    c.porta = PegaParametro(QStringLiteral("VE_PORTA_CUPOM")).Texto().trimmed();
    c.reduzido = PegaParametro(QStringLiteral("VE_CUPOM_REDUZIDO")).Ligado();
    c.parcelasNoCupom = PegaParametro(QStringLiteral("VE_SAIR_PARC_CUPOM")).Ligado();
    for (const char* k : {"VE_MENSAGEM1", "VE_MENSAGEM2", "VE_MENSAGEM3"}) c.mensagens << PegaParametro(QString::fromLatin1(k)).Texto();
    const bool requisicao = PegaParametro(QStringLiteral("GE_TRABALHA_REQ")).Ligado();
    const QString mascara = PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto();
    const bool grade = PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado();
    const bool fabricante = PegaParametro(QStringLiteral("VE_SAIR_FAB_CUPOM")).Ligado();

    QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT NUMERO, DTEMISSAO, VALORMERCADORIAS, VALORDESCONTO, VALORACRESCIMO, VALORNOTA, "
                                                "CODTIPONOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                                 {p.idMovimento});
    if (!m.next()) throw std::runtime_error("Venda não encontrada");
    c.numero = m.value(0).toString().trimmed();
    c.emissao = m.value(1).toDate();
    c.mercadorias = MoedaDe(m.value(2));
    c.desconto = MoedaDe(m.value(3));
    c.acrescimo = MoedaDe(m.value(4));
    c.valorNota = MoedaDe(m.value(5));
    // The note type decides both whether the service order is read further down and which totals
    // LinhasCupomTexto prints.
    c.notaServico = NotaPrestacaoServico(m.value(6).toInt());

    // The customer's phones: the walk-in customer's phone and mobile, the registered one's main phone.
    QSqlQuery f = dmSYS->Executa(QStringLiteral("SELECT AV.TELEFONE, AV.CELULAR, (SELECT FIRST 1 T.DDD FROM VW_TELEFONE T WHERE "
                                                "T.ID_CLIFOR = M.ID_CLIFOR AND T.PRINCIPAL = 'S'), (SELECT FIRST 1 T.NUMERO FROM VW_TELEFONE T "
                                                "WHERE T.ID_CLIFOR = M.ID_CLIFOR AND T.PRINCIPAL = 'S') FROM ENS_MOVIMENTO M LEFT OUTER JOIN "
                                                "ENS_CLIENTEAVULSO AV ON AV.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE M.ID_MOVIMENTO = ?"),
                                 {p.idMovimento});
    if (f.next()) {
        const auto t = [&](int i) { return f.value(i).isNull() ? QString() : f.value(i).toString().trimmed(); };
        QString fones;
        if (!t(0).isEmpty()) fones += QLatin1Char(' ') + t(0);
        if (!t(1).isEmpty()) fones += QLatin1Char(' ') + t(1);
        // The area code is used only together with a number: 47 and 1234 give (47)1234. Each phone
        // brings its own leading space, and the trim below removes the first.
        if (!t(3).isEmpty()) fones += QStringLiteral(" (") + t(2) + QLatin1Char(')') + t(3);
        c.telefones = fones.trimmed();
    }

    // With requisitions on, a sale of this origin prints one line per product with its net
    // quantity; any other prints its items as entered.
    const bool agrupado = requisicao && p.origem == QLatin1String("NV");
    // Both queries return the same seven columns in the same order, since one loop reads them by
    // position; the grouped one fills the grade with NULL. Its price is the weighted average: 2 at
    // 10.00 and 1 at 13.00 give 33.00 / 3 = 11.00. A net quantity of zero gives price 0 instead of
    // a division by zero. Both leave out rows that carry a kit id.
    const QString sql =
        agrupado ? QStringLiteral("SELECT I.CODIGOMERCADORIA, MIN(I.CODIGO_PADRAO), I.MERCADORIA, SUM(I.SAIDA - I.ENTRADA), "
                                  "CASE WHEN SUM(I.SAIDA - I.ENTRADA) = 0 THEN 0 ELSE CAST(CAST(SUM((I.SAIDA - I.ENTRADA) * "
                                  "I.VALORMERCADORIA) AS NUMERIC(12,2)) / SUM(I.SAIDA - I.ENTRADA) AS NUMERIC(12,2)) END, "
                                  "CAST(SUM((I.SAIDA - I.ENTRADA) * I.VALORMERCADORIA) AS NUMERIC(10,2)), CAST(NULL AS VARCHAR(40)) "
                                  "FROM VW_ITENS_VENDA I WHERE I.ID_MOVIMENTO = ? AND (I.ID_KIT IS NULL OR I.ID_KIT = 0) "
                                  "GROUP BY I.CODIGOMERCADORIA, I.MERCADORIA ORDER BY I.MERCADORIA")
                 : QStringLiteral("SELECT I.CODIGOMERCADORIA, I.CODIGO_PADRAO, I.MERCADORIA, I.QUANTIDADE, I.VALORMERCADORIA, I.VALORTOTAL, "
                                  "I.GRADE FROM VW_ITENS_VENDA I WHERE I.ID_MOVIMENTO = ? AND (I.ID_KIT IS NULL OR I.ID_KIT = 0) "
                                  "ORDER BY I.ID_ITENSMOVIMENTO");
    QSqlQuery i = dmSYS->Executa(sql, {p.idMovimento});
    while (i.next()) {
        CupomTexto::Item it;
        const QString padrao = i.value(1).isNull() ? QString() : i.value(1).toString().trimmed();
        if (p.tipoCodigo == 0) {
            // With a mask such as 00000, code 42 prints as 00042; without one the code is printed
            // as stored.
            it.codigo = mascara.isEmpty() ? i.value(0).toString() : FormataFloat(mascara, i.value(0).toDouble());
            if (!agrupado && grade && !i.value(6).isNull()) it.codigo += QLatin1Char(' ') + i.value(6).toString().trimmed();
        } else {
            it.codigo = padrao;
        }
        it.descricao = i.value(2).toString();
        it.quantidade = i.value(3).toDouble();
        it.valor = MoedaDe(i.value(4));
        it.total = MoedaDe(i.value(5));
        // The standard code goes on the reference line unless an ungrouped item already shows it
        // as its code. A NULL in the database becomes an empty, non-null string here, so the line
        // is still printed.
        if (fabricante && (agrupado || p.tipoCodigo == 0)) it.referencia = padrao.isNull() ? QStringLiteral("") : padrao;
        c.itens << it;
    }
    // Services are read for every sale, not just service notes. The name recorded for that one
    // service line wins over the one in the service table.
    QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT S.CODENSSERVICO, COALESCE(SA.NOME, SV.NOME), S.QUANTIDADE, S.VALOR FROM ENS_SERVICOSOS S "
                                                "LEFT JOIN ENS_SERVICOAVULSO SA ON SA.ID_SERVICOSOS = S.ID_SERVICOSOS LEFT JOIN "
                                                "ENS_SERVICO SV ON SV.CODENSSERVICO = S.CODENSSERVICO WHERE S.ID_MOVIMENTO = ? "
                                                "ORDER BY S.ID_SERVICOSOS"),
                                 {p.idMovimento});
    while (s.next()) c.servicos << CupomTexto::Servico{s.value(0).toInt(), s.value(1).toString(), s.value(2).toDouble(), MoedaDe(s.value(3))};
    if (c.notaServico) {
        QSqlQuery o = dmSYS->Executa(QStringLiteral("SELECT VALORSERVICO, VALORDESCONTOSERVICO, VALOREXTERNO FROM ENS_ORDEMSERVICO WHERE "
                                                    "ID_MOVIMENTO = ?"),
                                     {p.idMovimento});
        if (o.next()) {
            c.valorServico = MoedaDe(o.value(0));
            c.descontoServico = MoedaDe(o.value(1));
            c.valorExterno = MoedaDe(o.value(2));
        }
    }
    // The NULL test is needed because in SQL a NULL status compared with 'E' is not true, and such
    // accounts would drop out. The order by due date puts a down payment first, where
    // LinhasCupomTexto looks for it.
    QSqlQuery k = dmSYS->Executa(QStringLiteral("SELECT DUPLICATA, DTEMISSAO, DTVENCIMENTO, VALOR FROM VW_CONTAS WHERE ID_MOVIMENTO = ? AND "
                                                "(STATUS IS NULL OR STATUS <> 'E') "
                                                "ORDER BY DTVENCIMENTO, ID_CONTA"),
                                 {p.idMovimento});
    while (k.next())
        c.parcelas << CupomTexto::Parcela{k.value(0).toString().trimmed(), k.value(1).toDate(), k.value(2).toDate(), MoedaDe(k.value(3))};
    return c;
}
