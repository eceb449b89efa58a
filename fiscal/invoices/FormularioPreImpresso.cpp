/*
 * Lays an invoice out as text for a pre-printed form, where position is everything: fields are
 * padded to their columns, and a missing one still takes up its line. Linhas builds as many forms
 * as the items need, each with header, goods block and carrier; the totals go on the last form and
 * rows of # on the others. BytesPara then encodes the lines, keeping the printer codes for a port
 * and stripping them for other destinations.
 */
#include "fiscal/invoices/FormularioPreImpresso.h"

#include "framework/geFuncoes.h"
#include "platform/core/Codificacao.h"
#include "platform/devices/Portas.h"

#include <QRegularExpression>

namespace FormularioPreImpresso {

namespace {

const QChar ESC(0x1B);
const QChar SI(0x0F);    // condensed
const QChar DC2(0x12);   // end of condensed

QString dir(const QString& t, int w) { return PreencheEspacosDireita(t, w); }
QString esq(const QString& t, int w) { return PreencheEspacosEsquerda(t, w); }
QString b(int n) { return Espacos(n); }
QString valor(Currency v) { return FormataFloat(QStringLiteral("#,##0.00"), v); }
QString numero(double q) { return FormataFloat(QString(), q); }
QString data(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
QString junta(const QString& a, const QString& b2, const QString& c) { return a.trimmed() + ' ' + b2.trimmed() + ' ' + c.trimmed(); }

// Counts from 1. A missing observation gives an empty string, so its line is still printed and
// nothing below moves up.
QString obs(const Nota& n, int linha) { return linha <= n.observacao.size() ? n.observacao.at(linha - 1) : QString(); }

QString parcela(const Nota& n, int i)
{
    const Parcela& p = n.parcelas.at(i);
    // The widths add up to 36 (10 + 2 + 14 + 10). With the three spaces textoParcela adds, that is
    // the 39 columns it leaves blank when there is no instalment.
    return dir(p.duplicata, 10) + b(2) + dir(data(p.vencimento), 14) + esq(FormataFloat(QStringLiteral("#0.00"), p.valor), 10);
}

QString cpfCnpj(const Nota& n)
{
    const QString d = SoNumeros(n.cpfCnpj);
    // Returns before the mask is applied, so a client without a document leaves the field blank.
    if (d.isEmpty()) return QString();
    return FormataMascara(n.pessoa == QStringLiteral("F") ? QStringLiteral("999.999.999-99;0;_") : QStringLiteral("99.999.999/9999-99;0;_"), d);
}

// The goods block of one form: its items, the discount on the last form, blank lines to 13.
void itens(QStringList& l, const Nota& n, const Opcoes& o, int primeiro, bool ultimo)
{
    const int fim = std::min<int>(primeiro + ItensPorFormulario, n.itens.size());
    int linhas = 0;
    for (int i = primeiro; i < fim; ++i, ++linhas) {
        const Item& it = n.itens.at(i);
        const QString codigo = o.mascaraCodigo.isEmpty() ? QString::number(it.idMercadoria) : FormataFloat(o.mascaraCodigo, double(it.idMercadoria));
        l << dir(codigo, 8) + dir(it.descricao, 61) + dir(it.cst, 5) + dir(it.unidade, 2) + b(2) + dir(numero(it.quantidade), 11) + b(3) +
                 esq(valor(it.unitario), 11) + b(3) + esq(valor(it.total), 15) + b(2);
    }
    if (ultimo && n.valorDesconto > Currency()) {
        // Up to 8 items leave room for a blank line before the discount: 8 items, the blank and
        // the discount make 10 lines, and the loop below adds 3. With 9 items the discount follows
        // directly, which also makes 10.
        if (fim - primeiro <= 8) {
            l << b(1);
            ++linhas;
        }
        l << QStringLiteral("DESCONTO PROMOCIONAL: ") + valor(n.valorDesconto);
        ++linhas;
    }
    for (; linhas < 13; ++linhas) l << b(1);
}

void totais(QStringList& l, const Nota& n)
{
    Currency totalServicos, iss;
    for (const Servico& s : n.servicos) {
        const Currency total = s.valor * s.quantidade;
        totalServicos += total;
        // The tax is summed unrounded and rounded once when printed. A service of 100.00 with
        // quantity 2 at 5% adds 200.00 to the total and 10.00 here.
        iss += total * s.aliquota / Currency(100);
        l << dir(numero(s.quantidade), 10) + QStringLiteral(" UND  ") + dir(s.descricao, 71) + esq(FormataFloat(QStringLiteral("#,#00.00"), s.valor), 16) +
                 b(4) + esq(FormataFloat(QStringLiteral("#,#00.00"), total), 15);
    }
    // Keeps four lines for services, so with up to four of them the boxes below stay in place.
    for (int i = n.servicos.size(); i < 4; ++i) l << b(1);
    // The form has a single rate box; it shows the last service's rate and stays blank without
    // services.
    const QString aliquota = n.servicos.isEmpty() ? QString() : numero(n.servicos.last().aliquota);
    l << b(65) + esq(valor(totalServicos), 18) + b(3) + esq(aliquota, 4) + b(1) + esq(valor(iss.arredondado(2)), 11) + b(2) +
             esq(valor(totalServicos), 17);
    l << b(1) << b(1);
    // The first two boxes carry a fixed 0,00 whatever the note holds.
    l << esq(QStringLiteral("0,00"), 10) + b(2) + esq(QStringLiteral("0,00"), 12) + b(2) + esq(valor(n.baseST), 11) + b(2) + esq(valor(n.valorST), 12) +
             b(2) + esq(valor(n.valorMercadorias), 13);
    l << b(1);
    l << esq(valor(n.frete), 10) + b(2) + esq(valor(n.seguro), 12) + b(2) + esq(valor(n.outrasDespesas), 11) + b(2) + esq(valor(n.ipi), 12) + b(2) +
             esq(valor(n.valorNota), 13);
}

// Fills the totals area of a form that is not the last. Its 10 lines equal what totais writes with
// up to four services, and the # rows fall on the 8th and 10th, where totais puts its two rows of
// amounts.
void cerquilhas(QStringList& l)
{
    for (int i = 0; i < 7; ++i) l << b(1);
    const QString c = QString(13, '#') + b(2) + QString(14, '#') + b(2) + QString(14, '#') + b(2) + QString(16, '#') + b(2) + QString(14, '#');
    l << c << b(1) << c;
}

} // namespace

// Rounds up, so one item more than a full form adds another form. A note without items still gets
// one.
int QuantidadeFormularios(const Nota& n) { return std::max<int>(1, (int(n.itens.size()) + ItensPorFormulario - 1) / ItensPorFormulario); }

QStringList Linhas(const Nota& n, const Opcoes& o)
{
    QStringList l;
    const int formularios = QuantidadeFormularios(n);
    // Judged by the CFOP's first digit: 5102 is outgoing, 1102 incoming. An empty CFOP counts as
    // incoming.
    const bool saida = !n.cfop.isEmpty() && n.cfop.at(0) > QLatin1Char('3');
    const bool partilha = !n.itens.isEmpty() && o.partilhaICMS > 0 && n.baseICM > Currency();
    QString naturezaCfops = b(39) + dir(n.natureza, 26) + b(1);
    for (const QString& c : n.cfops) naturezaCfops += c + ' ';
    QString ieRg = n.pessoa == QStringLiteral("F") ? QStringLiteral("RG: ") + n.rg : n.inscricaoEstadual;
    // Lives outside the loop over the forms, so instalments run on: each form has four places, and
    // a second form starts with the fifth.
    int proximaParcela = 0;
    auto textoParcela = [&](bool comEspacos) {
        // An incoming note prints no instalments. With comEspacos the blank still fills 39
        // columns, because address text follows on the same line.
        if (!saida || proximaParcela >= n.parcelas.size()) {
            ++proximaParcela;
            return comEspacos ? b(39) : QString();
        }
        const QString t = parcela(n, proximaParcela++);
        return comEspacos ? t + b(3) : t;
    };
    for (int f = 0; f < formularios; ++f) {
        const bool ultimo = f == formularios - 1;
        // Sent again at the top of each form: in ESC/P these cancel bold, select 10 characters per
        // inch and set 1/8 inch line spacing, before SI turns on condensed print.
        l << ESC + QStringLiteral("F") + ESC + QStringLiteral("P") + ESC + QStringLiteral("0") + SI + obs(n, 1);
        l << obs(n, 2) << obs(n, 3);
        // Both branches come to 117 columns (97 + 1 + 19 and 105 + 1 + 11), so the number starts
        // at the same place whichever box gets the X. It is printed outside condensed mode and
        // without its first character: 001234 prints as 01234.
        l << (saida ? b(97) + 'X' + b(19) : b(105) + 'X' + b(11)) + DC2 + n.numero.mid(1, 5) + SI;
        // The credit text replaces observations 4 to 6 line for line, so the form keeps its
        // height.
        if (partilha) {
            l << QStringLiteral("APROVEITAMENTO DO CREDITO DO ICMS NOS") << QStringLiteral("TERMOS DO ART.23 DA LC 123/06");
            l << QStringLiteral("VALOR: ") + FormataFloat(QStringLiteral("#0.00"), n.valorICM) + QStringLiteral(" ALIQUOTA: ") +
                     FormataFloat(QStringLiteral("#0.00"), o.partilhaICMS) + '%';
        } else {
            l << obs(n, 4) << obs(n, 5) << obs(n, 6);
        }
        l << naturezaCfops << b(1) << b(1);
        l << b(39) + dir(n.nome, 57) + dir(cpfCnpj(n), 20) + data(n.emissao);
        l << textoParcela(false);
        l << textoParcela(true) + dir(junta(n.rua, n.numeroRua, n.complemento), 46) + b(2) + dir(n.bairro, 17) + b(2) + dir(n.cep, 10) + data(n.emissao);
        l << textoParcela(false);
        l << textoParcela(true) + dir(n.cidade, 36) + b(2) + dir(n.telefone, 15) + dir(n.uf, 4) + dir(ieRg, 20) +
                 o.hora.toString(QStringLiteral("hh:mm"));
        l << b(1) << b(1) << b(1);
        itens(l, n, o, f * ItensPorFormulario, ultimo);
        if (ultimo) totais(l, n);
        else cerquilhas(l);
        l << b(1) << b(1);
        // Without a carrier city the state is left blank, even if ufTransporte is filled.
        const QString uf = n.cidadeTransporte.trimmed().isEmpty() ? b(2) : n.ufTransporte;
        l << dir(n.transportadora, 24) + b(8) + dir(n.tipoFrete, 3) + dir(n.placa, 8) + dir(uf, 6) + dir(n.cnpjTransportadora, 14);
        l << b(1);
        l << dir(n.ruaTransportadora, 24) + b(2) + dir(n.cidadeTransporte, 16) + b(2) + dir(uf, 6) + dir(n.ieTransportadora, 14);
        l << b(1);
        l << dir(n.volumes, 10) + dir(n.especie, 14) + dir(n.marca, 14) + dir(n.numeracao, 12) + dir(n.pesoBruto, 10) + dir(n.pesoLiquido, 7) + b(63) +
                 n.numero;
        // Spaces down to the next form. With at most four services and a goods block of 13 lines a
        // form takes 52 lines, so a change in any block's line count shifts the forms that follow.
        l << b(1) << b(1) << b(1) << b(1);
    }
    return l;
}

QByteArray Bytes(const QStringList& linhas)
{
    QByteArray r;
    for (const QString& l : linhas) r += Codificacao::paraWindows1252(l) + "\r\n";
    return r;
}

QStringList SemControle(const QStringList& linhas)
{
    QStringList r;
    r.reserve(linhas.size());
    for (QString l : linhas) {
        // The ESC alternative comes first and takes the next character with it; otherwise the F, P
        // and 0 of the setup codes would stay behind as text.
        l.remove(QRegularExpression(QStringLiteral("\\x1B.|[\\x00-\\x1F]")));
        r << l;
    }
    return r;
}

QByteArray BytesPara(const QString& destino, const QStringList& linhas)
{
    // Only a printer port gets the control codes; any other destination gets the plain text with
    // the same lines.
    return Bytes(Portas::ehPorta(destino) ? linhas : SemControle(linhas));
}

} // namespace FormularioPreImpresso
