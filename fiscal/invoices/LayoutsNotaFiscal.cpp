/*
 * Builds the text lines of an invoice for four preprinted form layouts, mixing the data with ESC/P
 * printer codes, and sends them to the printer port or to a file shown on screen. Each layout is a
 * set of column widths and blank-line counts, so a value lands in its printed box only if
 * everything before it on the page keeps its width and height. Pages are built top to bottom in
 * one list, and the printer's pitch carries over from line to line: a code put in one line still
 * governs the following ones. Items are split by the layout's page capacity, and real totals
 * appear on the last page alone.
 */
#include "fiscal/invoices/LayoutsNotaFiscal.h"

#include "fiscal/invoices/EmissaoLoteNota.h"
#include "framework/formRelVideo.h"
#include "framework/geFuncoes.h"
#include "platform/devices/Portas.h"
#include "platform/ui/Dialogos.h"

#include <QWidget>

namespace LayoutsNotaFiscal {

namespace {

using FormularioPreImpresso::Item;
using FormularioPreImpresso::Nota;
using FormularioPreImpresso::Opcoes;

const QString ESC(QChar(0x1B));
// SI turns condensed print on and DC2 turns it off. Column counts after either one are measured in
// that pitch, so moving a code shifts the text that follows.
const QString SI(QChar(0x0F));
const QString DC2(QChar(0x12));
const QString NegritoLiga = ESC + 'E';
const QString NegritoDesliga = ESC + 'F';
// ESC 0 sets line spacing to 1/8 inch; Linhas sends it at the head of each page and goes back with
// ESC 2 at the very end.
const QString Oitavo = ESC + '0';

QString dir(const QString& t, int w) { return PreencheEspacosDireita(t, w); }
QString esq(const QString& t, int w) { return PreencheEspacosEsquerda(t, w); }
QString b(int n) { return Espacos(n); }
// Layout 1's left margin. It is applied inside the padded field, so the width given there includes
// these 9 columns: a name field of 84 leaves 75 for the name.
QString mais9(const QString& t) { return b(9) + t; }
QString v(Currency c) { return FormataFloat(QStringLiteral("#,##0.00"), c); }
QString r(Currency c, int w) { return esq(v(c), w); }
QString cerquilha(int w) { return QString(w, QLatin1Char('#')); }
QString numero(double q) { return FormataFloat(QString(), q); }
QString data(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
// Adds n lines of one space each; zero or a negative n adds nothing, which the fill-up calls in
// Linhas rely on.
void brancos(QStringList& l, int n)
{
    for (int i = 0; i < n; ++i) l << b(1);
}

// Vertical measures of a layout: itens is the item capacity of a page and bloco the lines reserved
// for them. Keep bloco at least itens + 1, because a full last page may still need a discount
// line: in layout 4, 16 items plus the discount take exactly the 17 lines. rodape is a column
// count, the indent of the number at the foot; the others count lines.
struct Medidas {
    int itens, bloco, brancosDestinatario, brancosTotais, linhasObs, rodape, brancosFim;
};

Medidas medidas(int m)
{
    switch (m) {
    case 2: return {26, 28, 4, 3, 10, 70, 3};
    case 3: return {33, 35, 3, 2, 12, 73, 5};
    case 4: return {16, 17, 3, 2, 12, 73, 5};
    default: return {37, 39, 3, 2, 12, 67, 5};
    }
}

// Any number outside 1 to 4 falls back to layout 1, so the default branches below always mean
// layout 1.
int modelo(int m) { return m >= 1 && m <= 4 ? m : 1; }

QString cpfCnpj(const Nota& n)
{
    const QString d = SoNumeros(n.cpfCnpj);
    // Without digits the field stays blank instead of showing an empty mask.
    if (d.isEmpty()) return QString();
    return FormataMascara(n.pessoa == QStringLiteral("F") ? QStringLiteral("999.999.999-99;0;_") : QStringLiteral("99.999.999/9999-99;0;_"), d);
}

// Used by layouts 3 and 4, whose box takes the RG of a person ("F") or the state registration of
// anyone else; layouts 1 and 2 print the state registration directly.
QString ieRg(const Nota& n)
{
    return n.pessoa == QStringLiteral("F") ? QStringLiteral("RG: ") + n.rg + ' ' + n.orgaoExpedidor : n.inscricaoEstadual;
}

QString codigoMascara(const Opcoes& o, int id)
{
    return o.mascaraCodigo.isEmpty() ? QString::number(id) : FormataFloat(o.mascaraCodigo, double(id));
}

// One item row in condensed pitch. The layouts differ in the code they show: idCodigo filled to
// six digits (123 gives 000123) in layout 2, idMercadoria through the configured mask in 3 and 4,
// and codigoPadrao in 1. Layout 4 ends without a tax rate.
QString linhaItem(int m, const Item& it, const Opcoes& o)
{
    switch (m) {
    case 2:
        return dir(QString::number(it.idCodigo).rightJustified(6, QLatin1Char('0')), 11) + dir(it.descricao, 69) + dir(it.cst, 5) + dir(it.unidade, 2) +
               b(1) + esq(numero(it.quantidade), 7) + b(3) + r(it.unitario, 14) + b(3) + r(it.total, 16) + b(3) + numero(it.aliquota);
    case 3:
        return dir(codigoMascara(o, it.idMercadoria), 14) + dir(it.descricao, 64) + dir(it.cst, 6) + dir(it.unidade, 2) + b(4) +
               dir(numero(it.quantidade), 6) + r(it.unitario, 11) + b(10) + r(it.total, 13) + b(3) +
               esq(FormataFloat(QStringLiteral("00"), it.aliquota), 2);
    case 4:
        return dir(codigoMascara(o, it.idMercadoria), 8) + dir(it.descricao, 60) + QStringLiteral("0") + b(3) + dir(it.cst, 5) + dir(it.unidade, 2) + b(3) +
               dir(numero(it.quantidade), 6) + r(it.unitario, 10) + b(2) + r(it.total, 13) + b(3);
    default:
        return b(8) + dir(it.codigoPadrao, 14) + dir(it.descricao, 58) + dir(it.cst, 6) + dir(it.unidade, 2) + b(2) + dir(numero(it.quantidade), 7) +
               r(it.unitario, 12) + b(2) + r(it.total, 12) + b(2) + numero(it.aliquota);
    }
}

// The discount is printed in normal pitch. Layout 2 must return to condensed because its services
// block follows; in the others the totals come next, also in normal pitch. The 22 blanks come
// before DC2 and so are condensed, matching the start of the description in layout 1 (8 + 14).
QString linhaDesconto(int m, Currency desconto)
{
    const QString t = DC2 + QStringLiteral("DESCONTO PROMOCIONAL: ") + v(desconto);
    if (m == 4) return t;
    return b(22) + t + (m == 2 ? SI : QString());
}

// The two totals lines of the last page, or their "#" runs on the others.
void totais(QStringList& l, int m, const Nota& n, bool ultima)
{
    // Joins five boxes with two blanks between them. A run of # has the same width as the value it
    // replaces, so both kinds of page line up.
    auto cinco = [&](const QList<Currency>& valores, const QList<int>& larguras, const QString& antes) {
        QString s = antes;
        for (int i = 0; i < 5; ++i) {
            if (i > 0) s += b(2);
            s += ultima ? r(valores.at(i), larguras.at(i)) : cerquilha(larguras.at(i));
        }
        return s;
    };
    const QList<Currency> impostos{n.baseICM, n.valorICM, n.baseST, n.valorST, n.valorMercadorias};
    const QList<Currency> despesas{n.frete, n.seguro, n.outrasDespesas, n.ipi, n.valorNota};
    switch (m) {
    case 2:
        // DC2 is needed on the first line only; the second totals line inherits the normal pitch.
        l << cinco(impostos, {14, 14, 14, 14, 14}, DC2) << b(1) << cinco(despesas, {14, 14, 14, 14, 14}, QString());
        return;
    case 3:
        l << cinco(impostos, {13, 14, 14, 16, 14}, DC2) << b(1) << cinco(despesas, {13, 14, 14, 16, 14}, QString());
        return;
    case 4:
        if (ultima) {
            // Layout 4 fills just the last box of each line. Its indent of 65 equals the four runs
            // and gaps before the fifth run below: 13+2+14+2+14+2+14+4.
            l << DC2 + b(65) + r(n.valorMercadorias, 14) << b(1) << DC2 + b(65) + r(n.valorNota, 14);
        } else {
            const QString runs = cerquilha(13) + b(2) + cerquilha(14) + b(2) + cerquilha(14) + b(2) + cerquilha(14) + b(4) + cerquilha(14);
            l << DC2 + runs << b(1) << runs;
        }
        return;
    default:
        l << cinco(impostos, {13, 12, 12, 12, 13}, DC2 + b(4)) << b(1) << cinco(despesas, {13, 12, 12, 12, 13}, b(4));
        return;
    }
}

// Layout 2's services block: the first seven lines of the services description, with the rate,
// the ISS and its base at the right of lines 2, 4 and 7.
void servicos(QStringList& l, const Nota& n, bool ultima)
{
    if (!ultima) {
        // Other pages keep the same seven lines of height, so the totals stay in place.
        brancos(l, 7);
        return;
    }
    for (int i = 0; i < 7; ++i) {
        const QString t = i < n.descricaoServico.size() ? n.descricaoServico.at(i) : QString();
        if (i == 1) l << dir(t, 101) + esq(FormataFloat(QStringLiteral("#,##0.00%"), n.aliquotaPrimeiroServico), 6);
        else if (i == 3) l << dir(t, 112) + DC2 + r(n.valorISS, 14) + SI;
        else if (i == 6) l << dir(t, 112) + DC2 + r(n.baseISS, 14);
        else l << (t.isEmpty() ? b(1) : t);
    }
}

} // namespace

int ItensPorPagina(int m) { return medidas(modelo(m)).itens; }

// Rounds up: 38 items in layout 1 give (38 + 36) / 37 = 2 pages. With no items, layouts 2 and 4
// still give one page, while 1 and 3 give none and Linhas returns just its closing code.
int Paginas(int m, const Nota& n)
{
    m = modelo(m);
    const int porPagina = medidas(m).itens;
    const int p = (int(n.itens.size()) + porPagina - 1) / porPagina;
    return (m == 2 || m == 4) ? std::max(1, p) : p;
}

// Builds all pages. Within a layout each page has the same number of lines while the notes fit in
// linhasObs, 87 for layout 1. A line added or removed in one section therefore has to be made up
// in another, or everything below it moves.
QStringList Linhas(int m, const Nota& n, const Opcoes& o)
{
    m = modelo(m);
    const Medidas md = medidas(m);
    // A CFOP starting with 5, 6 or 7 is an exit and one starting with 1, 2 or 3 an entry; this
    // picks the column of the X. An empty CFOP counts as an entry.
    const bool saida = !n.cfop.isEmpty() && n.cfop.at(0) > QLatin1Char('3');
    const QString uf = n.cidadeTransporte.trimmed().isEmpty() ? b(2) : n.ufTransporte;
    const QString hora = o.hora.toString(QStringLiteral("hh:mm"));
    const QString ruaNumero = n.rua.trimmed() + ' ' + n.numeroRua.trimmed();
    const int paginas = Paginas(m, n);
    QStringList l;
    for (int p = 0; p < paginas; ++p) {
        const bool ultima = p == paginas - 1;
        // head and X mark
        switch (m) {
        case 2:
            l << b(1) << Oitavo + NegritoLiga + b(67) + n.numero + NegritoDesliga << (saida ? b(54) : b(61)) + 'X';
            break;
        case 3:
            l << Oitavo + NegritoLiga + b(73) + n.numero + NegritoDesliga << b(1) << (saida ? b(53) : b(65)) + 'X';
            break;
        case 4:
            l << b(1) << Oitavo << dir((saida ? b(53) : b(60)) + 'X', 71) + n.numero;
            break;
        default:
            l << Oitavo + NegritoLiga + b(67) + n.numero + NegritoDesliga << (saida ? b(50) : b(59)) + 'X';
            break;
        }
        brancos(l, m == 3 ? 5 : 3);
        // Condensed pitch from here down to the totals; the head above is in normal pitch.
        l << ESC + SI + b(1);
        const QString natureza = m == 1 ? dir(mais9(n.natureza), 40) : dir(n.natureza, 40);
        l << natureza + b(m == 2 ? 5 : 6) + n.cfop;
        brancos(l, 2);
        switch (m) {
        case 2: l << dir(n.nome, 89) + dir(cpfCnpj(n), 32) + data(n.emissao); break;
        case 3: l << dir(n.nome, 92) + dir(cpfCnpj(n), 35) + data(n.emissao); break;
        case 4: l << dir(n.nome, 90) + dir(cpfCnpj(n), 32) + data(n.emissao); break;
        default: l << dir(mais9(n.nome), 84) + dir(cpfCnpj(n), 32) + data(n.emissao); break;
        }
        l << b(1);
        switch (m) {
        case 2: l << dir(ruaNumero, 75) + dir(n.bairro, 27) + b(2) + dir(n.cep, 17) + data(n.emissao); break;
        case 3: l << dir(ruaNumero, 71) + dir(n.bairro, 32) + b(4) + dir(n.cep, 20) + data(n.emissao); break;
        case 4: l << dir(ruaNumero, 74) + dir(n.bairro, 29) + dir(n.cep, 19) + data(n.emissao); break;
        default: l << dir(mais9(ruaNumero), 67) + dir(n.bairro, 31) + dir(n.cep, 18); break;
        }
        l << b(1);
        switch (m) {
        case 2: l << dir(n.cidade, 54) + dir(n.telefoneLista, 28) + dir(n.uf, 7) + dir(n.inscricaoEstadual, 32) + hora; break;
        case 3: l << dir(n.cidade, 47) + b(3) + dir(n.telefoneLista, 35) + dir(n.uf, 7) + dir(ieRg(n), 38) + hora; break;
        case 4: l << dir(n.cidade, 57) + dir(n.telefoneLista, 26) + dir(n.uf, 7) + dir(ieRg(n), 32); break;
        default: l << dir(mais9(n.cidade), 51) + dir(n.telefoneLista, 26) + dir(n.uf, 7) + dir(n.inscricaoEstadual, 32); break;
        }
        brancos(l, md.brancosDestinatario);
        // items
        const int primeiro = p * md.itens;
        const int fim = std::min<int>(primeiro + md.itens, n.itens.size());
        int usadas = 0;
        for (int i = primeiro; i < fim; ++i, ++usadas) l << linhaItem(m, n.itens.at(i), o);
        if (ultima && n.valorDesconto > Currency()) {
            // The blank line before the discount is added only when two lines remain within the
            // item capacity. In layout 1, 35 items get it (37 lines used), while 36 or 37 items
            // have the discount directly below them.
            if (fim - primeiro <= md.itens - 2) {
                l << b(1);
                ++usadas;
            }
            l << linhaDesconto(m, n.valorDesconto);
            ++usadas;
        }
        // Fills the block to its fixed height, whatever the items and discount used.
        brancos(l, md.bloco - usadas);
        if (m == 2) {
            servicos(l, n, ultima);
            brancos(l, 3);
        }
        totais(l, m, n, ultima);
        brancos(l, md.brancosTotais);
        // carrier
        const QString nomeTransp = m == 4 && n.transportadora.trimmed().isEmpty() ? QStringLiteral("O PROPRIO") : n.transportadora;
        switch (m) {
        // Goes back to condensed after the totals; the carrier, volume and note lines all depend
        // on it.
        case 2: l << ESC + SI + dir(nomeTransp, 75) + dir(n.tipoFrete, 6) + dir(n.placa, 17) + dir(uf, 5) + dir(n.cnpjTransportadora, 14); break;
        case 3: l << ESC + SI + dir(nomeTransp, 83) + dir(n.tipoFrete, 6) + dir(n.placa, 16) + dir(uf, 6) + dir(n.cnpjTransportadora, 14); break;
        case 4: l << ESC + SI + dir(nomeTransp, 80) + dir(n.tipoFrete, 6) + dir(n.placa, 16) + dir(uf, 6) + dir(n.cnpjTransportadora, 14); break;
        default:
            l << ESC + SI + dir(mais9(nomeTransp), 75) + dir(n.tipoFrete, 6) + dir(n.placa, 14) + dir(uf, 14) + dir(n.cnpjTransportadora, 14);
            break;
        }
        l << b(1);
        switch (m) {
        case 2: l << dir(n.ruaTransportadora, 67) + dir(n.cidadeTransporte, 30) + b(1) + dir(uf, 5) + dir(n.ieTransportadora, 14); break;
        case 3: l << dir(n.ruaTransportadora, 71) + dir(n.cidadeTransporte, 33) + b(2) + dir(uf, 6) + dir(n.ieTransportadora, 14); break;
        case 4: l << dir(n.ruaTransportadora, 71) + dir(n.cidadeTransporte, 29) + b(2) + dir(uf, 6) + dir(n.ieTransportadora, 14); break;
        default: l << dir(mais9(n.ruaTransportadora), 65) + dir(n.cidadeTransporte, 29) + b(1) + dir(uf, 6) + dir(n.ieTransportadora, 14); break;
        }
        brancos(l, m == 2 ? 2 : 1);
        switch (m) {
        case 2:
            l << dir(n.volumes, 32) + dir(n.especie, 13) + dir(n.marca, 22) + dir(n.numeracao, 20) + dir(n.pesoBruto, 16) + dir(n.pesoLiquido, 15);
            break;
        case 3:
            l << dir(n.volumes, 18) + dir(n.especie, 32) + dir(n.marca, 25) + dir(n.numeracao, 23) + dir(n.pesoBruto, 25) + dir(n.pesoLiquido, 15);
            break;
        case 4:
            l << dir(n.volumes, 23) + dir(n.especie, 25) + dir(n.marca, 22) + dir(n.numeracao, 23) + dir(n.pesoBruto, 25) + dir(n.pesoLiquido, 15);
            break;
        default:
            l << dir(mais9(n.volumes), 29) + dir(n.especie, 17) + dir(n.marca, 19) + dir(n.numeracao, 24) + dir(n.pesoBruto, 20) + dir(n.pesoLiquido, 15);
            break;
        }
        brancos(l, 2);
        for (const QString& obs : n.observacao) l << (m == 1 ? mais9(obs) : obs);
        // Back to normal pitch, in which the foot number's indent is counted and the next page's
        // head begins.
        l << DC2 + b(2);
        // Notes and filler together make linhasObs lines, so the number at the foot stays in place
        // up to that many notes.
        brancos(l, md.linhasObs - int(n.observacao.size()));
        l << NegritoLiga + b(md.rodape) + n.numero + NegritoDesliga;
        brancos(l, md.brancosFim);
    }
    // Restores 1/6 inch line spacing once, after the last page, so the next job does not inherit
    // the tighter one.
    l << ESC + '2';
    return l;
}

} // namespace LayoutsNotaFiscal

// Asks for the destination first and loads the note only if the answer is printer (1) or screen
// (2); any other answer ends here with nothing sent. The screen choice also writes the lines out,
// to a file instead of the port, and then shows them in a window after SemControle has processed
// them.
void ImprimeNotaModelo(QWidget* dono, int idMovimento, int modelo, const QStringList& observacao)
{
    const int resposta = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Imprimir Nota Fiscal:"), QStringLiteral("Impressora"),
                                            QStringLiteral("Vídeo"), QStringLiteral("Não Imprimir"));
    if (resposta != 1 && resposta != 2) return;
    const FormularioPreImpresso::Nota n = EmissaoLoteNota::CarregaNota(idMovimento, observacao);
    const QStringList linhas = LayoutsNotaFiscal::Linhas(modelo, n, EmissaoLoteNota::OpcoesFormulario());
    const QString destino = resposta == 1 ? QStringLiteral("LPT1") : QStringLiteral("C:\\REL.TXT");
    Portas::envia(destino, FormularioPreImpresso::BytesPara(destino, linhas));
    if (resposta == 2) {
        TformRelVideo video(dono);
        video.Modo = QStringLiteral("V");
        video.Linhas = FormularioPreImpresso::SemControle(linhas);
        Dialogos::Modal(video);
    }
}
