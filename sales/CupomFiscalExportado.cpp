/*
 * Turns a closed sale note into three fixed-width text files: one record for the note (NV), one
 * for each item sold (NI) and one for each form of payment (NM). Exporta checks the note and the
 * terminal, fills a Venda from the database and passes it to Monta, which lists the fields of each
 * record through Campos. The other Monta checks those fields and joins them into a line, and Grava
 * writes the lines to disk. Refusals meant for the user are returned as RecusaVenda; data that
 * doesn't fit the layout is thrown as an exception.
 */
#include "sales/CupomFiscalExportado.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Codificacao.h"
#include "platform/windows/Caminhos.h"
#include "sales/DocumentosVenda.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>

#include <cmath>
#include <stdexcept>

namespace CupomFiscal {

namespace {

// Runs of zeros and of blanks, given by length so that the widths of the fixed blocks below can be
// added up by eye.
QString z(int n) { return QString(n, QLatin1Char('0')); }
QString b(int n) { return QString(n, QLatin1Char(' ')); }
QString ddmmyyyy(const QDate& d) { return d.toString(QStringLiteral("ddMMyyyy")); }

// The fixed fiscal-printer identity of the front end's files.
const QString kImpressora = QStringLiteral("BEMATECH") + b(17) + QStringLiteral("MP-4000 TH FI") + b(12);
// This text has 34 characters and kImpressora has 50, and the fixed blocks count on both: the 87
// of the note's printer field is 16 + 1 + 20 + 50. A change of length in either makes Monta throw.
const QString kModelo = QStringLiteral("ECF-IF") + b(9) + QStringLiteral("010001") + b(4) + QStringLiteral("02122009N");

// Adds fields one after the other: the position is where the previous field ended.
class Campos {
public:
    // The kinds differ in how strict they are: a fixed text must have exactly the field's width, a
    // text is filled with blanks on the right, and a number is rounded and filled with zeros on
    // the left. Each call returns the object itself, so a record reads as one chain in file order.
    Campos& fixo(const QString& nome, int largura, const QString& texto) { return poe(nome, largura, Campo::Tipo::Fixo, texto, 0); }
    Campos& texto(const QString& nome, int largura, const QString& texto) { return poe(nome, largura, Campo::Tipo::Texto, texto, 0); }
    Campos& numero(const QString& nome, int largura, double valor) { return poe(nome, largura, Campo::Tipo::Numero, {}, valor); }
    Campos& brancos(int largura) { return poe(QStringLiteral("brancos"), largura, Campo::Tipo::Fixo, b(largura), 0); }
    Campos& zeros(int largura) { return poe(QStringLiteral("zeros"), largura, Campo::Tipo::Fixo, z(largura), 0); }
    Registro r;

private:
    Campos& poe(const QString& nome, int largura, Campo::Tipo tipo, const QString& texto, double numero)
    {
        Campo c;
        // Positions count from 1: fields of widths 2, 6 and 8 start at 1, 3 and 9. Inserting a
        // field moves those after it.
        c.posicao = r.empty() ? 1 : r.back().posicao + r.back().largura;
        c.largura = largura;
        // The running number tells apart fields that share a name, such as the many "brancos" and
        // "zeros", when an error message quotes one.
        c.nome = QString::number(r.size() + 1) + QStringLiteral(" (") + nome + QLatin1Char(')');
        c.tipo = tipo;
        c.texto = texto;
        c.numero = numero;
        r.push_back(c);
        return *this;
    }
};

QString recusa(const QString& registro, const Campo& c, const QString& motivo)
{
    return QStringLiteral("Cupom não exportado: registro %1, campo %2 na posição %3: %4.").arg(registro, c.nome).arg(c.posicao).arg(motivo);
}

} // namespace

// Joins the fields into one line and proves the layout on the way. A gap, an overlap or a fixed
// text of the wrong length is a mistake in the program and throws logic_error; a negative or too
// large number comes from the sale's data and throws runtime_error with a message that names the
// field.
QString Monta(const QString& nomeRegistro, const Registro& campos)
{
    QString s;
    int esperado = 1;
    for (const Campo& c : campos) {
        if (c.posicao != esperado || c.largura <= 0)
            throw std::logic_error(QStringLiteral("Registro %1: campo %2 fora de posição").arg(nomeRegistro, c.nome).toStdString());
        switch (c.tipo) {
        case Campo::Tipo::Fixo:
            if (c.texto.size() != c.largura)
                throw std::logic_error(QStringLiteral("Registro %1: campo %2 com tamanho errado").arg(nomeRegistro, c.nome).toStdString());
            s += c.texto;
            break;
        // The length is not tested here, so the positions after this field depend on
        // PreencheEspacosDireita returning exactly the width asked for.
        case Campo::Tipo::Texto: s += PreencheEspacosDireita(c.texto, c.largura); break;
        case Campo::Tipo::Numero: {
            // The record has no place for a sign or a decimal point: callers scale the value
            // first, and 1250 in a field of 10 becomes "0000001250". A value with more digits than
            // the field is refused, since cutting it would change the amount.
            const double v = std::round(c.numero);
            if (v < 0) throw std::runtime_error(recusa(nomeRegistro, c, QStringLiteral("valor negativo")).toStdString());
            const QString t = QString::number(qint64(v));
            if (t.size() > c.largura)
                throw std::runtime_error(recusa(nomeRegistro, c, QStringLiteral("o valor não cabe em %1 dígitos").arg(c.largura)).toStdString());
            s += PreencheZerosEsquerda(t, c.largura);
            break;
        }
        }
        esperado += c.largura;
    }
    return s;
}

Arquivos Monta(const Venda& v)
{
    // The returned goods and the gift cards enter the discount; the gift cards are part of the total.
    const auto absoluto = [](Currency c) { return c < Currency() ? -c : c; };
    // With a note of 100.00, a discount of 5.00, returns of 10.00 and a gift card of 3.00, the
    // discount written is 12.00 and the total 103.00.
    Currency devolvido, presente;
    for (const Item& i : v.itens) {
        if (i.quantidade < 0) devolvido += absoluto(i.total);
        if (i.presente) presente += absoluto(i.total);
    }
    const Currency desconto = v.desconto + devolvido - presente;
    const Currency total = v.valorNota + presente;
    const QString n = v.numero;
    const QString hora = v.hora.toString(QStringLiteral("hh:mm:ss"));
    const auto x100 = [](Currency c) { return double(c.centavos()); };

    Arquivos a;
    Campos nv;
    // The widths of the fixed blocks are the sum of their parts: 122 in the second "movimento"
    // style block is 12 + 25 + 8 + 20 + 22 + 9 + 9 + 16 + 1. An invalid issue date formats as
    // empty text and fails the test for 8 characters, so the note must have one.
    nv.fixo(QStringLiteral("tipo"), 2, QStringLiteral("00")).texto(QStringLiteral("numero"), 6, n)
        .fixo(QStringLiteral("emissao"), 8, ddmmyyyy(v.emissao)).zeros(6).zeros(6)
        .numero(QStringLiteral("desconto"), 10, x100(desconto)).numero(QStringLiteral("acrescimo"), 10, x100(v.acrescimo))
        .numero(QStringLiteral("total"), 10, x100(total)).brancos(3).fixo(QStringLiteral("C1"), 3, QStringLiteral("C1 ")).zeros(6)
        .fixo(QStringLiteral("01"), 2, QStringLiteral("01")).fixo(QStringLiteral("hora"), 8, hora).brancos(8)
        .zeros(2).brancos(20).brancos(8).texto(QStringLiteral("numero"), 6, n)
        .texto(QStringLiteral("nome"), 40, v.nome).texto(QStringLiteral("endereco"), 40, v.endereco)
        .texto(QStringLiteral("telefone"), 18, v.telefone).texto(QStringLiteral("cpf/cnpj"), 14, v.cpfCnpj).zeros(8)
        .texto(QStringLiteral("nome"), 40, QStringLiteral("Nome: ") + v.nome).texto(QStringLiteral("endereco"), 40, QStringLiteral("End.: ") + v.endereco)
        .texto(QStringLiteral("telefone"), 40, QStringLiteral("Fone: ") + v.telefone).texto(QStringLiteral("cpf"), 40, QStringLiteral("CPF.: ") + v.cpfCnpj)
        .brancos(40).texto(QStringLiteral("vendedor"), 40, QStringLiteral("Vendedor: ") + v.vendedor)
        .texto(QStringLiteral("condicao"), 40, QStringLiteral("Condicao: ") + v.condicao).brancos(40).brancos(7).brancos(10)
        .zeros(6).zeros(6).zeros(9).zeros(9).zeros(9).brancos(30).zeros(6).brancos(75)
        .fixo(QStringLiteral("impressora"), 87, z(16) + QStringLiteral("1") + b(20) + kImpressora)
        .fixo(QStringLiteral("modelo"), 34, kModelo).brancos(440)
        .fixo(QStringLiteral("movimento"), 122, z(12) + b(25) + z(8) + QStringLiteral("MOVIMN17102011141903") + z(22) + QStringLiteral("14:19:07N") +
                                                     z(9) + QStringLiteral(".0.00.000.000N2D") + b(1))
        .fixo(QStringLiteral("assinatura"), 32, v.assinaturaNV).zeros(96).fixo(QStringLiteral("data"), 14, QStringLiteral("20102011000000"));
    a.nv = Monta(QStringLiteral("NV"), nv.r);

    int posicao = 0;
    for (const Item& i : v.itens) {
        // Counted before returned lines are skipped, so the item number is the place in the sale's
        // list: with the second of three items returned, the records carry 1 and 3.
        ++posicao;
        // Returned goods get no record of their own; their value has already gone into the
        // discount. Lines where sales and returns cancel out are dropped as well.
        if (i.quantidade <= 0) continue;
        QString codigo, situacao;
        // Two spellings lead to each code, and blanks and case don't matter. Anything else, an
        // empty rate included, stops the whole export instead of sending an item with a guessed
        // tax code.
        const QString t = i.tributacao.trimmed().toUpper();
        if (t == QLatin1String("1800") || t == QLatin1String("18")) {
            codigo = QStringLiteral("1800");
            situacao = QStringLiteral("0");
        } else if (t == QLatin1String("0000") || t == QLatin1String("FF")) {
            codigo = QStringLiteral("0000");
            situacao = QStringLiteral("6");
        } else {
            throw std::runtime_error(QStringLiteral("Cupom não exportado: a tributação \"%1\" do produto %2 - %3 não tem código no Chart "
                                                    "(use 1800, 18, 0000 ou FF na alíquota).")
                                         .arg(t, QString::number(i.codigo), i.descricao)
                                         .toStdString());
        }
        const QString c = PreencheZerosEsquerda(QString::number(i.codigo), 6);
        // Money in whole cents (thousandths for the unit value), rounded from its exact decimal.
        const double q = i.quantidade;
        // The total is worked out again from unit value and quantity; i.total feeds just the
        // discount above. For 1.5 units at 3.33 the exact 4.995 is rounded away from zero to 5.00
        // and written as 500.
        const double total100 = double(Multiplica(i.valor, q, 2, Desempate::LongeDoZero).centavos());
        // raw() holds ten-thousandths, so dividing by 10 gives thousandths: 12.34 becomes 12340
        // here and 1234 in whole cents.
        const double valor100 = double(i.valor.centavos()), valor1000 = double(Arredonda(i.valor, 3, Desempate::LongeDoZero).raw() / 10);
        Campos ni;
        // The same figure appears in several places and on two scales: the fields of 16 digits and
        // of the later 10 take the unit value in thousandths, the one after the unit of measure
        // takes it in cents. Quantities are in thousandths, so 1.5 is written as 1500.
        ni.fixo(QStringLiteral("tipo"), 2, QStringLiteral("00")).texto(QStringLiteral("numero"), 6, n)
            .numero(QStringLiteral("item"), 3, posicao).texto(QStringLiteral("codigo"), 13, c).brancos(10)
            .numero(QStringLiteral("quantidade"), 10, q * 1000).numero(QStringLiteral("total"), 10, total100).zeros(6)
            .fixo(QStringLiteral("tributacao"), 4, codigo).fixo(QStringLiteral("situacao"), 1, situacao)
            .texto(QStringLiteral("numero"), 15, n).numero(QStringLiteral("valor"), 16, valor1000).texto(QStringLiteral("codigo"), 13, c)
            .texto(QStringLiteral("descricao"), 40, i.descricao).fixo(QStringLiteral("unidade"), 2, QStringLiteral("UN"))
            .numero(QStringLiteral("valor"), 10, valor100).zeros(4).fixo(QStringLiteral("0"), 1, QStringLiteral("0"))
            .fixo(QStringLiteral("6"), 1, QStringLiteral("6")).fixo(QStringLiteral("N"), 1, QStringLiteral("N")).brancos(1).zeros(4).brancos(13)
            .texto(QStringLiteral("codigo"), 20, c).brancos(11).brancos(10).brancos(6).texto(QStringLiteral("codigo"), 13, c)
            .fixo(QStringLiteral("P"), 1, QStringLiteral("P")).numero(QStringLiteral("valor"), 10, valor1000)
            .numero(QStringLiteral("quantidade"), 13, q * 1000).zeros(3).brancos(80).brancos(16).zeros(10).zeros(10)
            .fixo(QStringLiteral("C1"), 3, QStringLiteral("C1 ")).brancos(1).brancos(3).brancos(30).brancos(13).brancos(8).zeros(10)
            .texto(QStringLiteral("descricao"), 64, i.descricao)
            .fixo(QStringLiteral("movimento"), 126, QStringLiteral("N30121899000000TT") + b(7) + z(9) + b(18) + z(32) + b(36) +
                                                         QStringLiteral("000001") + b(1))
            .fixo(QStringLiteral("movimento"), 117, QStringLiteral("18") + b(37) + z(8) + b(65) + QStringLiteral("MOVIM")).zeros(93)
            .fixo(QStringLiteral("impressora"), 35, QStringLiteral("1BE090910100010030081002114001070N") + b(1))
            .fixo(QStringLiteral("2D"), 2, QStringLiteral("2D")).fixo(QStringLiteral("assinatura"), 32, v.assinaturaNI).brancos(3)
            .fixo(QStringLiteral("zeros"), 139, z(64) + b(3) + z(64) + b(1) + z(7)).fixo(QStringLiteral("data"), 8, ddmmyyyy(v.hoje))
            .fixo(QStringLiteral("impressora"), 95, z(9) + QStringLiteral("1") + kImpressora + kModelo + b(1));
        a.ni << Monta(QStringLiteral("NI"), ni.r);
    }

    // What was paid in each kind, by the sale's species.
    Currency dinheiro, cartao, cheque, vale;
    // Species 2, 3 and 6 split the total into a down payment in cash and the rest in their own
    // form: with 3, a total of 100.00 and 30.00 down give 70.00 on card and 30.00 in cash. Species
    // outside the list report just the down payment.
    switch (v.especie) {
    case 1: dinheiro = total; break;
    case 2: cheque = total - v.entrada; dinheiro = v.entrada; break;
    case 3: cartao = total - v.entrada; dinheiro = v.entrada; break;
    case 6: vale = total - v.entrada; dinheiro = v.entrada; break;
    default: dinheiro = v.entrada; break;
    }
    const struct {
        int k;
        const char* nome;
        Currency valor;
    } formas[] = {{1, "Dinheiro", dinheiro}, {2, "Cartão", cartao}, {3, "Cheque", cheque}, {4, "Vale", vale}};
    // Forms without a positive value get no record, so a sale on account with no down payment
    // gives an empty NM list. The number k is the code written in both "forma" fields.
    for (const auto& f : formas) {
        if (f.valor <= Currency()) continue;
        Campos nm;
        nm.fixo(QStringLiteral("C1"), 3, QStringLiteral("C1 ")).fixo(QStringLiteral("emissao"), 8, ddmmyyyy(v.emissao))
            .fixo(QStringLiteral("01"), 2, QStringLiteral("01")).fixo(QStringLiteral("V"), 1, QStringLiteral("V")).zeros(8)
            .numero(QStringLiteral("forma"), 8, f.k).zeros(8).zeros(6).brancos(10).numero(QStringLiteral("valor"), 10, x100(f.valor))
            .brancos(8).zeros(3).fixo(QStringLiteral("emissao"), 8, ddmmyyyy(v.emissao)).fixo(QStringLiteral("hora"), 8, hora).brancos(30)
            .numero(QStringLiteral("forma"), 6, f.k).texto(QStringLiteral("nome"), 15, QString::fromUtf8(f.nome))
            .fixo(QStringLiteral("impressora"), 140, QStringLiteral("0001") + b(20) + kImpressora + kModelo + z(32)).brancos(391)
            .fixo(QStringLiteral("zeros"), 52, z(40) + b(4) + z(8)).fixo(QStringLiteral("MOVIM"), 5, QStringLiteral("MOVIM"))
            .fixo(QStringLiteral("data"), 8, ddmmyyyy(v.hoje)).zeros(6);
        a.nm << Monta(QStringLiteral("NM"), nm.r);
    }
    return a;
}

// The file name joins prefix, note number and terminal code: number 000123 and code 001 give
// NV000123.001. An empty list still produces its file, with no lines in it.
void Grava(const Arquivos& arquivos, const QString& pasta, const QString& numero, const QString& ecf)
{
    const QString base = Caminhos::mapeia(pasta);
    QDir().mkpath(base);
    const auto grava = [&](const QString& prefixo, const QStringList& linhas) {
        const QString nome = QDir(base).filePath(prefixo + numero + QLatin1Char('.') + ecf);
        // QSaveFile replaces the target only on commit, so a failed write leaves an earlier file
        // of that name as it was. This holds per file: those already committed stay when a later
        // one throws.
        QSaveFile f(nome);
        QByteArray bytes;
        // Windows-1252 uses one byte per character, so the positions counted in characters are
        // also byte positions; in UTF-8 an accented letter would shift the fields after it.
        for (const QString& l : linhas) bytes += Codificacao::paraWindows1252(l) + "\r\n";
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(nome, f.errorString()).toStdString());
    };
    grava(QStringLiteral("NV"), {arquivos.nv});
    grava(QStringLiteral("NI"), arquivos.ni);
    grava(QStringLiteral("NM"), arquivos.nm);
}

// A terminal matches when its name occurs inside the computer's name, regardless of case, and the
// last match in name order wins. For the computer CAIXA10, both CAIXA1 and CAIXA10 match, and the
// longer name, sorted later, is taken. The result is empty when nothing matches.
QString TerminalDoComputador(const QString& nomeComputador)
{
    const QString nome = nomeComputador.toUpper();
    QString ecf;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT TERMINAL, ECF FROM ECF_TERMINAL ORDER BY TERMINAL"));
    while (q.next()) {
        const QString t = q.value(0).toString().trimmed().toUpper();
        // A blank terminal has to be passed over, because an empty text is contained in every
        // name.
        if (!t.isEmpty() && nome.contains(t)) ecf = q.value(1).toString().trimmed();
    }
    return ecf;
}

namespace {

QString assinatura(const char* chave)
{
    QString a = PegaParametro(QLatin1String(chave)).Texto().trimmed();
    if (a.isEmpty()) a = QString(32, QLatin1Char('0'));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    // Tested here so that the message names the parameter to correct; a wrong length would
    // otherwise surface in Monta as a layout error. Uppercase digits are refused.
    if (!hex.match(a).hasMatch())
        throw std::runtime_error(QStringLiteral("Cupom não exportado: o parâmetro %1 deve ter 32 caracteres hexadecimais minúsculos.")
                                     .arg(QLatin1String(chave))
                                     .toStdString());
    return a;
}

} // namespace

// Takes the id of the note and returns an empty RecusaVenda on success. The refusals come before
// the sale's data is gathered; problems with signatures, tax codes, amounts or the disk are
// thrown, so the caller needs to handle both.
RecusaVenda Exporta(int id)
{
    // Nothing here fills NUMEROCF: until it has a value, a second run passes this test and
    // replaces the files.
    QSqlQuery cf = dmSYS->Executa(QStringLiteral("SELECT NUMEROCF FROM VW_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {id});
    if (cf.next() && !cf.value(0).isNull() && !cf.value(0).toString().trimmed().isEmpty())
        return {.mensagem = QStringLiteral("Cupom fiscal já emitido!"), .erro = true};
    const CabecalhoNota nota = LeCabecalhoNota(id);
    if (nota.data("DTFECHAMENTO").isNull())
        return {.mensagem = QStringLiteral("Não é possível emitir cupom fiscal para Nota ativa!"), .erro = true};
    const QString computador = NomeComputador();
    const QString ecf = TerminalDoComputador(computador);
    if (ecf.isEmpty())
        return {QStringLiteral("Nome do terminal local:") + computador + QLatin1Char('\n') +
                QStringLiteral("Terminal não configurado para emissão de Cupom Fiscal!") + QLatin1Char('\n') +
                QStringLiteral("Menu: Estoque, Módulo ECf, Terminal/ECF.")};
    Venda v;
    // Numbers shorter than the front end's six characters are filled with zeros on the left.
    const QString numero = nota.texto("NUMERO");
    // "42" becomes "000042". The result is used both inside the records and in the file names.
    v.numero = numero.size() < 6 ? PreencheZerosEsquerda(numero, 6) : numero.left(6);
    v.emissao = nota.data("DTEMISSAO");
    v.desconto = nota.valor("VALORDESCONTO");
    v.acrescimo = nota.valor("VALORACRESCIMO");
    v.valorNota = nota.valor("VALORNOTA");
    v.entrada = nota.valor("VALORENTRADA");
    v.especie = nota.inteiro("CODESPECIE");
    v.nome = nota.texto("NOME");
    v.endereco = nota.texto("ENDERECO");
    v.telefone = nota.texto("TELEFONE");
    v.cpfCnpj = nota.texto("CPFCNPJ");
    v.vendedor = nota.texto("VENDEDOR");
    v.condicao = nota.texto("CONDICAO");
    v.hora = HoraServidor();
    v.hoje = DataServidor();
    v.assinaturaNV = assinatura("EC_ASSINATURA_NV");
    v.assinaturaNI = assinatura("EC_ASSINATURA_NI");
    const int grupoPresente = PegaParametro(QStringLiteral("ES_GRUPO_PRESENTE")).Inteiro();
    // Groups the note's lines by merchandise and grade, with quantity as what went out less what
    // came back. The unit value is the weighted average: 2 at 10.00 and 1 at 13.00 give 33.00 / 3
    // = 11.00. The CASE avoids dividing by zero when the two cancel out. The reading loop goes by
    // column position, so the order of the select must be kept.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT I.CODIGOMERCADORIA, I.MERCADORIA, SUM(I.SAIDA - I.ENTRADA), "
                       "CASE WHEN SUM(I.SAIDA - I.ENTRADA) = 0 THEN 0 ELSE CAST(CAST(SUM((I.SAIDA - I.ENTRADA) * I.VALORMERCADORIA) "
                       "AS NUMERIC(12,2)) / SUM(I.SAIDA - I.ENTRADA) AS NUMERIC(12,2)) END, "
                       "CAST(SUM((I.SAIDA - I.ENTRADA) * I.VALORMERCADORIA) AS NUMERIC(10,2)), "
                       "(SELECT A.EXPORTAR2 FROM EST_MERCADORIA P JOIN EST_ALIQUOTA A ON A.CODALIQUOTA = P.CODALIQUOTA "
                       " WHERE P.ID_MERCADORIA = I.ID_MERCADORIA), "
                       "(SELECT P.CODGRUPO FROM EST_MERCADORIA P WHERE P.ID_MERCADORIA = I.ID_MERCADORIA "
                       " AND (P.STATUS <> 'E' OR P.STATUS IS NULL) AND (P.ATIVO IS NULL OR P.ATIVO = 1)) "
                       "FROM VW_ITENS_VENDA I WHERE I.ID_MOVIMENTO = ? "
                       "GROUP BY I.ID_MERCADORIA, I.CODIGOMERCADORIA, I.MERCADORIA, I.GRADE ORDER BY I.MERCADORIA"),
        {id});
    while (q.next()) {
        Item i;
        i.codigo = q.value(0).toInt();
        i.descricao = q.value(1).toString().trimmed();
        i.quantidade = q.value(2).toDouble();
        i.valor = MoedaDe(q.value(3));
        i.total = MoedaDe(q.value(4));
        i.tributacao = q.value(5).toString();
        // The group comes back null for merchandise that is inactive or has status 'E', which then
        // doesn't count as a gift card. With the parameter at 0 no item does.
        i.presente = grupoPresente > 0 && !q.value(6).isNull() && q.value(6).toInt() == grupoPresente;
        v.itens << i;
    }
    // Monta runs in full before Grava is entered, so a sale that can't be represented leaves no
    // file behind.
    Grava(Monta(v), PegaParametro(QStringLiteral("EC_CAMINHO_CF")).Texto().trimmed(), v.numero, ecf);
    return {};
}

} // namespace CupomFiscal
