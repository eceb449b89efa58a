/*
 * Lays out rows of data as fixed-width text lines, splits them into pages and sends them to a
 * DocumentoTexto. escreve builds one Escritor per report and runs executa, which walks the rows
 * once while sums, group key and cash-flow balance build up in the same object. Body lines pass
 * through linha, which opens a new page when the current one is full, and then through
 * escreveLinha, which sends the text only if the page lies in the chosen range. Pages before that
 * range are still laid out and counted, so page numbers and breaks do not depend on the range.
 */
#include "framework/geImpressao.h"

#include "platform/devices/DocumentoTexto.h"
#include "platform/report/Formato.h"

namespace geImpressao {

std::function<bool()> SomenteSugestaoDeCompra;
std::function<QHash<QString, Currency>()> SaldosFluxoCaixa;

bool somenteSugestaoDeCompra()
{
    // The hook is tested before the call because calling an empty std::function throws; with no
    // hook set the mode is off.
    return SomenteSugestaoDeCompra && SomenteSugestaoDeCompra();
}

const QString kMensagemLarguraMatricial = QStringLiteral(
    "Modelo apropriado para este relatório: J.Tinta/Laser.\r\rFormato: Paisagem.\r\r"
    "Obs: Este modelo poderá ser impresso tanto em j.tinta quanto em matricial.");

namespace {

// Totals, subtotals and balances use this mask whatever mask their column has.
const QString kMascaraTotal = QStringLiteral("#,##0.00");

// Cuts or pads to exactly `largura` characters. A number that does not fit shows "*" instead of
// losing digits.
QString celula(const QString& texto, int largura, bool direita, bool numero)
{
    // With a width of 5, the number "123456" becomes "*****" and the text "ABCDEF" becomes
    // "ABCDE".
    if (texto.size() > largura) return numero ? QString(largura, QLatin1Char('*')) : texto.left(largura);
    return direita ? texto.rightJustified(largura) : texto.leftJustified(largura);
}

QString valorFormatado(const ColunaImpressao& c, const QVariant& v)
{
    // A mask that is neither number nor date, an empty one for instance, falls through to plain
    // text.
    if (Formato::ehMascaraNumero(c.mascara)) return Formato::valor(v, c.mascara);
    if (Formato::ehMascaraData(c.mascara)) return Formato::valor(v, c.mascara);
    return Formato::texto(v);
}

// One object serves one report: page count, sums and balance are set up once and never reset as a
// whole. It keeps references to the output, columns, rows and options, so these must outlive it.
class Escritor {
public:
    Escritor(DocumentoTexto& saida, const std::vector<ColunaImpressao>& colunas, const Relatorio::FonteDados& dados,
             const OpcoesImpressao& o)
        : m_saida(saida), m_colunas(colunas), m_dados(dados), m_o(o)
    {
        m_w = largura(colunas);
        m_wPagina = larguraPagina(m_w, o.matricial);
        // The same range as in larguraPagina, so condensed print and the 134-column page go
        // together. Width 120 is condensed; 105 and 135 are not.
        m_condensado = o.matricial && m_w >= kInicioCondensado && m_w <= kLarguraMaximaMatricial;
        // There is a slot for every column, summed or not, so that a column's index also finds its
        // sum.
        m_somas.assign(colunas.size(), Currency());
        m_subtotais.assign(colunas.size(), Currency());
        for (const ColunaImpressao& c : colunas) m_temSoma = m_temSoma || c.soma;
        m_fluxo = o.titulo.contains(QLatin1String("FLUXO DE CAIXA"));
        // The balance starts from what is overdue by up to 10 days: 500.00 to receive and 200.00
        // to pay give 300.00. This holds even when somentePeriodo hides the band line that shows
        // it.
        m_saldo = faixa(QStringLiteral("RC_10")) - faixa(QStringLiteral("PG_10"));
    }

    int executa()
    {
        if (m_condensado) m_saida.controle(EscP::Condensado);
        novaPagina();   // the first page's head, even for a report without rows
        const bool quebra = !m_o.campoQuebra.trimmed().isEmpty();
        const bool grupoComSubgrupo = m_o.campoQuebra == QLatin1String("GRUPO");
        const bool requisicoes = m_o.titulo.contains(QLatin1String("REQUISICOES"));
        // Passes false because the constructor has already put these two amounts into m_saldo;
        // moving it again would count them twice.
        if (m_fluxo && !m_o.somentePeriodo) linhaFaixa(QStringLiteral("ATRASO ATE 10 DIAS"), QStringLiteral("PG_10"), QStringLiteral("RC_10"), false);
        QVariant chaveAnterior;
        bool primeira = true;
        int impressas = 0;
        for (int i = 0; i < m_dados.linhas() && !m_parou; ++i) {
            // Left-out rows are dropped before anything else, so they use up no limit, open no
            // group and enter no sum.
            if (m_o.ignoraLinha && m_o.ignoraLinha(m_dados, i)) continue;
            // The limit counts printed rows, not rows read: with a limit of 3, five filtered rows
            // at the start still leave three to print.
            if (m_o.limite > 0 && impressas >= m_o.limite) break;
            if (quebra) {
                QVariant chave = m_dados.valor(i, m_o.campoQuebra);
                // The null character keeps the two parts apart; without it "1" + "23" and "12" +
                // "3" would be the same group.
                if (grupoComSubgrupo)
                    chave = Formato::texto(chave) + QChar(0) + Formato::texto(m_dados.valor(i, QStringLiteral("SUBGRUPO")));
                // Only the previous printed row's key is compared, so rows must arrive ordered by
                // group: A, B, A gives three groups.
                if (primeira || chave != chaveAnterior) {
                    if (!primeira) subtotal();
                    QString cabecalho;
                    // In these reports the heading shows NOME, while the break itself still
                    // follows campoQuebra.
                    if (requisicoes) cabecalho = Formato::texto(m_dados.valor(i, QStringLiteral("NOME")));
                    else if (grupoComSubgrupo)
                        cabecalho = Formato::texto(m_dados.valor(i, QStringLiteral("GRUPO"))) + QStringLiteral(" - ") +
                                    Formato::texto(m_dados.valor(i, QStringLiteral("SUBGRUPO")));
                    else cabecalho = Formato::texto(m_dados.valor(i, m_o.campoQuebra));
                    linha(QString());
                    linha(cabecalho);
                    chaveAnterior = chave;
                }
            }
            primeira = false;
            // The balance moves before the row's text is built, so SALDO shows the position after
            // this row: 300.00 plus 100.00 received minus 50.00 paid prints 350.00.
            if (m_fluxo) {
                // the day's (or month's) receivables in, payables out
                for (const ColunaImpressao& col : m_colunas) {
                    const QString r = col.rotulo.trimmed();
                    const Currency x = Formato::comoCurrency(m_dados.valor(i, col.campo));
                    if (r == QLatin1String("A RECEBER") || r == QLatin1String("TOTAL A RECEBER")) m_saldo += x;
                    else if (r == QLatin1String("A PAGAR") || r == QLatin1String("TOTAL A PAGAR")) m_saldo -= x;
                }
            }
            QString texto;
            for (size_t c = 0; c < m_colunas.size(); ++c) {
                const ColunaImpressao& col = m_colunas[c];
                // The SALDO column prints the running balance kept here; its own field in the data
                // is not read.
                const bool saldoCorrente = m_fluxo && col.rotulo.trimmed() == QLatin1String("SALDO");
                const QVariant v = saldoCorrente ? QVariant::fromValue(m_saldo) : m_dados.valor(i, col.campo);
                const bool numero = saldoCorrente || Formato::ehMascaraNumero(col.mascara);
                if (c > 0) texto += QLatin1Char(' ');
                texto += celula(saldoCorrente ? Formato::numero(m_saldo, kMascaraTotal) : valorFormatado(col, v), col.largura, numero,
                                numero);
                // Sums take the value, not the printed text, so a number shown as "*" still counts
                // in full.
                if (col.soma) {
                    const Currency x = Formato::comoCurrency(v);
                    m_somas[c] += x;
                    m_subtotais[c] += x;
                }
            }
            linha(texto);
            ++impressas;
        }
        // The last group has no following row to close it. Once the final page has been passed,
        // linha drops everything, so a report cut short there prints no subtotal, total or bands.
        if (quebra && !primeira) subtotal();
        // Collection-return reports get this line even without a summed column, because it also
        // carries the number of rows.
        if (m_temSoma || m_o.titulo.contains(QLatin1String("RETORNO DA COBRANCA"))) {
            linha(QString(m_wPagina, QLatin1Char('.')));
            QString total = QStringLiteral("GERAL    -> ") + somas(m_somas);
            if (m_o.titulo.contains(QLatin1String("RETORNO DA COBRANCA")))
                total += (m_temSoma ? QStringLiteral("   ") : QString()) + QStringLiteral("QTDE: ") + QString::number(impressas);
            linha(total);
        }
        if (m_fluxo && !m_o.somentePeriodo) {
            // The order matters, since each line shows the balance after its own band: 350.00 with
            // 100.00 to receive and 40.00 to pay prints 410.00, and the next band goes on from
            // there.
            const struct {
                const char* rotulo;
                const char* faixa;
            } faixas[] = {{"A VENCER ATE 10 DIAS", "10"},   {"A VENCER 11 A 30 DIAS", "30"}, {"A VENCER 31 A 180 DIAS", "180"},
                          {"A VENCER ACIMA 180 DIAS", "180MAIS"}, {"ATRASO 11 A 30 DIAS", "_30"}, {"ATRASO 31 A 180 DIAS", "_180"},
                          {"ATRASO ACIMA 180 DIAS", "_180MAIS"}};
            for (const auto& f : faixas)
                linhaFaixa(QLatin1String(f.rotulo), QStringLiteral("PG") + QLatin1String(f.faixa), QStringLiteral("RC") + QLatin1String(f.faixa),
                           true);
        }
        // Ends the last page only; earlier ones are ended by novaPagina. After a stop at
        // paginaFinal the page is already closed, so no second form feed goes out.
        if (m_paginaAberta && m_o.matricial) m_saida.controle(EscP::SaltoPagina);
        if (m_condensado) m_saida.controle(EscP::FimCondensado);
        return m_paginasEscritas;
    }

private:
    DocumentoTexto& m_saida;
    const std::vector<ColunaImpressao>& m_colunas;
    const Relatorio::FonteDados& m_dados;
    const OpcoesImpressao& m_o;
    int m_w = 0, m_wPagina = 0;
    bool m_condensado = false, m_temSoma = false;
    std::vector<Currency> m_somas, m_subtotais;
    int m_pagina = 0;             // current page number (0 = none started)
    // Counts the five heading lines too, so 62 lines per page leave 57 for the body.
    int m_linhasNaPagina = 0;
    bool m_paginaAberta = false;  // the current page is being written (inside the chosen range)
    bool m_parou = false;
    int m_paginasEscritas = 0;
    bool m_fluxo = false;         // the cash-flow layout
    Currency m_saldo;             // its running balance

    // A band missing from the hash counts as a default Currency().
    Currency faixa(const QString& nome) const { return m_o.saldosFluxo.value(nome); }

    // A band of the cash flow: label, payables, receivables and the running balance (which the
    // band first moves, except for the overdue amounts the balance starts from).
    void linhaFaixa(const QString& rotulo, const QString& pagar, const QString& receber, bool soma)
    {
        if (soma) m_saldo += faixa(receber) - faixa(pagar);
        // The label is cut or padded to 23 and each amount padded to 17, which makes 74 characters
        // unless an amount is longer than its field.
        linha(rotulo.leftJustified(23, QLatin1Char(' '), true) + Formato::numero(faixa(pagar), kMascaraTotal).rightJustified(17) +
              Formato::numero(faixa(receber), kMascaraTotal).rightJustified(17) + Formato::numero(m_saldo, kMascaraTotal).rightJustified(17));
    }

    QString somas(const std::vector<Currency>& valores) const
    {
        QStringList partes;
        for (size_t c = 0; c < m_colunas.size(); ++c)
            if (m_colunas[c].soma)
                partes << m_colunas[c].rotulo.trimmed() + QStringLiteral(": ") + Formato::numero(valores[c], kMascaraTotal);
        return partes.join(QStringLiteral("   "));
    }

    void subtotal()
    {
        if (m_temSoma) linha(QStringLiteral("SUBTOTAL -> ") + somas(m_subtotais));
        // Cleared even when nothing was printed, so the next group starts from nothing; m_somas
        // keeps running for the general total.
        std::fill(m_subtotais.begin(), m_subtotais.end(), Currency());
    }

    void cabecalho()
    {
        // The date and page number after the title take 27 characters. On a 134-column page the
        // title gets 106, and the line ends at 133.
        const int larguraTitulo = m_wPagina < 80 ? 72 : m_wPagina - 28;
        escreveLinha(m_o.empresa);
        escreveLinha(m_o.titulo.leftJustified(larguraTitulo, QLatin1Char(' '), true) + QStringLiteral(" Emissão:") +
                     m_o.emissao.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" Pag:") +
                     QStringLiteral("%1").arg(m_pagina, 3, 10, QLatin1Char('0')));
        escreveLinha(QString());
        QString titulos;
        for (size_t c = 0; c < m_colunas.size(); ++c) {
            if (c > 0) titulos += QLatin1Char(' ');
            // Headings are passed as text even over number columns, so a long one is cut instead
            // of turned into "*".
            titulos += celula(m_colunas[c].rotulo, m_colunas[c].largura, m_colunas[c].numerica, false);
        }
        escreveLinha(titulos);
        escreveLinha(QString(m_wPagina, QLatin1Char('-')));
    }

    void escreveLinha(const QString& t)
    {
        // Lines of an unwritten page are counted all the same; otherwise that page would never
        // fill up and the wanted range would never be reached.
        if (m_paginaAberta) m_saida.linha(t);
        ++m_linhasNaPagina;
    }

    void novaPagina()
    {
        // Must come before m_paginaAberta changes, since it ends the page that was being written.
        if (m_paginaAberta && m_o.matricial) m_saida.controle(EscP::SaltoPagina);
        ++m_pagina;
        if (m_o.paginaFinal > 0 && m_pagina > m_o.paginaFinal) {
            m_parou = true;
            m_paginaAberta = false;
            return;
        }
        // A first page of 0 or less is treated as 1.
        m_paginaAberta = m_pagina >= qMax(1, m_o.paginaInicial);
        if (m_paginaAberta) ++m_paginasEscritas;
        m_linhasNaPagina = 0;
        // The heading is written through escreveLinha, not linha, so it cannot open a page from
        // within itself.
        cabecalho();
    }

    void linha(const QString& t)
    {
        if (m_parou) return;
        if (m_pagina == 0 || m_linhasNaPagina >= m_o.linhasPorPagina) novaPagina();
        // Tested again because novaPagina may just have passed the final page.
        if (m_parou) return;
        escreveLinha(t);
    }
};

} // namespace

int largura(const std::vector<ColunaImpressao>& colunas)
{
    int w = 0;
    for (const ColunaImpressao& c : colunas) w += c.largura + 1;
    // The last column has no space after it: widths 10, 5 and 8 give 11 + 6 + 9 - 1 = 25. No
    // columns give 0, not -1.
    return colunas.empty() ? 0 : w - 1;
}

int larguraPagina(int w, bool matricial)
{
    // On the matrix printer 106 to 134 become 134, while 105 and 135 stay as they are; other
    // printers keep w.
    return matricial && w >= kInicioCondensado && w <= kLarguraMaximaMatricial ? kLarguraMaximaMatricial : w;
}

std::function<bool(const Relatorio::FonteDados&, int)> filtroDoTitulo(const QString& titulo, bool somenteSugestao)
{
    auto positivo = [](const QVariant& v) { return Formato::comoCurrency(v) > Currency(); };
    // The returned function answers true for rows to leave out, as ignoraLinha expects, so zero
    // and negative balances are skipped. This test comes first and wins if a title holds both
    // marks.
    if (titulo.contains(QLatin1String("****")))
        return [positivo](const Relatorio::FonteDados& d, int i) { return !positivo(d.valor(i, QStringLiteral("SALDOCONSIGNADO"))); };
    if (titulo.contains(QLatin1String("SUGESTAO DE COMPRA")) && somenteSugestao)
        return [positivo](const Relatorio::FonteDados& d, int i) { return !positivo(d.valor(i, QStringLiteral("SUGESTAO"))); };
    // An empty function means no filter; executa checks for that before calling it.
    return {};
}

int escreve(DocumentoTexto& saida, const std::vector<ColunaImpressao>& colunas, const Relatorio::FonteDados& dados,
            const OpcoesImpressao& opcoes)
{
    return Escritor(saida, colunas, dados, opcoes).executa();
}

} // namespace geImpressao
