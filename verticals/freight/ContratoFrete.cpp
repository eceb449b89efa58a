/*
 * Builds the printed freight contract in two stages. LeContrato gathers the freight, its people,
 * vehicles, legs, advances and clauses from the database into one Contrato, and the later
 * functions work on that value. BlocoValores, NotasDoContrato and the receipt functions turn it
 * into fixed-width text. ImprimeContrato then places the text in millimetres: the title band holds
 * the data blocks, the detail rows are the legs and the summary band holds the rest. Character
 * widths and millimetre boxes depend on each other, so changing one means checking the other.
 */
#include "verticals/freight/ContratoFrete.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Formatacao.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"

#include <QFileInfo>
#include <QImage>
#include <QSqlQuery>

#include <algorithm>
#include <memory>
#include <tuple>

namespace Frete {

namespace {

QString realContrato(const Currency& v) { return FormataFloat(QStringLiteral("R$ #,##0.00"), v); }
// Pads on the left so that the amounts line up in the fixed-width font: 1234.56 takes 11
// characters with its symbol and separators and gets three blanks. A longer amount is not cut, it
// pushes past the column.
QString valorContrato(const Currency& v) { return realContrato(v).rightJustified(14); }
// Zero-filled to six digits, so 123 prints as 000123; a number with more digits is printed whole.
QString numeroContrato(int n) { return QString::number(n).rightJustified(6, QLatin1Char('0')); }

// The amount in words, in lower case because the receipts put it in brackets in the middle of a
// sentence.
QString extensoContrato(const Currency& v)
{
    return ValorExtenso(v, QStringLiteral("Real"), QStringLiteral("Reais"), QStringLiteral("Centavo"), QStringLiteral("Centavos")).toLower();
}

// A paragraph broken into lines of at most `largura` characters at the blanks, each line but the
// last justified to the width.
QStringList paragrafoContrato(const QString& texto, int largura)
{
    QStringList linhas;
    QString atual;
    // Skipping empty parts collapses runs of blanks, so indentation in the source text is lost
    // before the justification spreads the words again.
    for (const QString& palavra : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the blank that would join the word. With a width of 10, "aaaa bbbb" has 9
        // characters and a further "cccc" would make 14, so the line is closed first. A single
        // word longer than the width is not split and stands on a line of its own.
        if (!atual.isEmpty() && atual.size() + 1 + palavra.size() > largura) {
            linhas << JustificaTexto(atual, largura);
            atual.clear();
        }
        atual += (atual.isEmpty() ? QString() : QStringLiteral(" ")) + palavra;
    }
    // The last line stays unjustified. An empty text still gives one empty line, so callers can
    // count on at least one.
    if (!atual.isEmpty() || linhas.isEmpty()) linhas << atual;
    return linhas;
}

// Reads one customer record for the owner's or the driver's block. No id or no record gives an
// empty person, and the block then prints its labels with blank values instead of failing. The
// joins are LEFT so that a customer without freight data or natural-person data still comes out.
PessoaContrato pessoaContrato(int idClifor)
{
    PessoaContrato p;
    if (idClifor <= 0) return p;
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT E.PESSOA, E.NOME, E.ENDERECO, E.NUMERORUA, E.BAIRRO, E.CIDADE, E.ESTADO, E.CEP, E.CPFCNPJ, E.DDD, E.TELEFONE, "
                       "E.RG, E.EMAIL, T.INSCRICAOINSS, F.MAE, F.PAI, E.CONJUGE, T.CNH, T.CATEGORIA, E.DTNASCIMENTO, T.VENCIMENTOCARTEIRA "
                       "FROM VW_CLIFORENDERECO E LEFT JOIN TRA_CLIFOR T ON T.ID_CLIFOR = E.ID_CLIFOR "
                       "LEFT JOIN CLF_PESSOAFISICA F ON F.ID_CLIFOR = E.ID_CLIFOR WHERE E.ID_CLIFOR = ?"),
        {idClifor});
    if (!q.next()) return p;
    // The indexes below are positions in the SELECT list, so a column added in the middle shifts
    // those after it.
    auto t = [&q](int i) { return q.value(i).toString().trimmed(); };
    p.pessoa = t(0);
    p.nome = t(1);
    // A house number not filled in is not printed (it would read "0").
    p.endereco = (t(2) + QLatin1Char(' ') + (q.value(3).isNull() ? QString() : t(3))).trimmed();
    p.bairro = t(4);
    p.cidade = t(5);
    p.estado = t(6);
    p.cep = t(7);
    // The owner's document by person kind: CPF for a natural person, CNPJ otherwise.
    p.documento = FormataMascara(p.pessoa == QLatin1String("F") ? QStringLiteral("000.000.000-00;0;_") : QStringLiteral("00.000.000/0000-00;0;_"),
                                 t(8));
    // Without a document number the field is emptied, so that nothing the mask makes of an empty
    // text is printed.
    if (t(8).isEmpty()) p.documento.clear();
    // The area code goes in brackets before the number; without one the number stands alone, with
    // no empty brackets.
    p.telefone = (t(9).isEmpty() ? QString() : QLatin1Char('(') + t(9) + QStringLiteral(") ")) + t(10);
    p.rg = t(11);
    p.email = t(12);
    p.inss = t(13);
    p.mae = t(14);
    p.pai = t(15);
    p.conjuge = t(16);
    p.cnh = t(17);
    p.categoriaCnh = t(18);
    p.nascimento = q.value(19).toDate();
    p.vencimentoCnh = q.value(20).toDate();
    return p;
}

// Reads one vehicle for the tractor's or the trailer's block, empty when the freight has none or
// the record is gone. The make is reached through the model, so a vehicle without a model prints
// neither.
VeiculoContrato veiculoContrato(int codVeiculo)
{
    VeiculoContrato v;
    if (codVeiculo <= 0) return v;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT V.PLACA, V.ANOFABRICACAO, V.ANOMODELO, MO.NOME, MA.NOME, V.CHASSI, CO.NOME, CI.NOME, "
                                                "CI.SIGLAESTADO, V.RENAVAM FROM TRA_VEICULO V "
                                                "LEFT JOIN VCL_MODELO MO ON MO.CODMODELO = V.CODMODELO "
                                                "LEFT JOIN VCL_MARCA MA ON MA.CODMARCA = MO.CODMARCA "
                                                "LEFT JOIN VCL_COR CO ON CO.CODCOR = V.CODCOR "
                                                "LEFT JOIN CLF_CIDADE CI ON CI.CODCIDADE = V.CODCIDADE_EMPLACAMENTO WHERE V.CODVEICULO = ?"),
                                 {codVeiculo});
    if (!q.next()) return v;
    // A year left blank is empty, not 0.
    auto t = [&q](int i) { return q.isNull(i) ? QString() : q.value(i).toString().trimmed(); };
    v.placa = t(0);
    // Manufacture and model year as "2010/2011". The slash stays when just one of them is filled
    // in, which shows which one is missing: "2010/" or "/2011".
    v.ano = t(1).isEmpty() && t(2).isEmpty() ? QString() : t(1) + QLatin1Char('/') + t(2);
    v.modelo = t(3);
    v.marca = t(4);
    v.chassi = t(5);
    v.cor = t(6);
    v.cidade = t(7);
    v.estado = t(8);
    v.renavam = t(9);
    return v;
}

} // namespace

// Collects what the contract prints, through several separate queries. CarregaFrete comes first
// because the owner, driver and vehicle codes are taken from the loaded freight; it throws
// RecusaFrete when the freight does not exist, so no half-filled contract is returned.
Contrato LeContrato(int codFrete, bool comObservacao, bool mostraTaxa)
{
    Contrato c;
    c.frete = CarregaFrete(codFrete);
    c.mostraTaxa = mostraTaxa;
    c.proprietario = pessoaContrato(c.frete.codProprietario);
    c.motorista = pessoaContrato(c.frete.codMotorista);
    c.cavalo = veiculoContrato(c.frete.codVeiculo1);
    c.carreta = veiculoContrato(c.frete.codVeiculo2);
    {
        // The legs with their cities' names, or the free text where no city is chosen.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COALESCE(CO.NOME, D.OBSORIGEM), COALESCE(CD.NOME, D.OBSDESTINO), D.VALORFRETE "
                                                    "FROM TRA_FRETE_DETALHE D LEFT JOIN CLF_CIDADE CO ON CO.CODCIDADE = D.CODCIDADEORIGEM "
                                                    "LEFT JOIN CLF_CIDADE CD ON CD.CODCIDADE = D.CODCIDADEDESTINO "
                                                    "WHERE D.CODFRETE = ? ORDER BY D.CODFRETEDETALHE"),
                                     {codFrete});
        // The order by leg code is the order in which the legs appear as rows of the printed
        // table.
        while (q.next())
            c.trechos << TrechoContrato{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                                        Currency::deTextoOuZero(q.value(2).toString())};
    }
    {
        // The advances: what was paid on the payables settled as advances, with their cheques.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.VALORPAGO, CH.NUMERO FROM CNT_CONTA C "
                                                    "LEFT JOIN CNT_CONTACHEQUE CC ON CC.ID_CONTA = C.ID_CONTA "
                                                    "LEFT JOIN CNT_CHEQUE CH ON CH.ID_CHEQUE = CC.ID_CHEQUE "
                                                    "WHERE C.ID_LIVRE = ? AND C.TIPO = 'P' AND C.TIPOPAGAMENTO = 'P' "
                                                    "AND (C.STATUS IS NULL OR C.STATUS <> 'E') ORDER BY C.ID_CONTA, CH.NUMERO"),
                                     {QString::number(codFrete)});
        QStringList cheques;
        QList<int> contas;
        // The total needs its own query, because the one above repeats a payable once per cheque:
        // an advance of 500.00 paid with two cheques comes out as two rows and would add up to
        // 1000.00. The filter has to stay the same in both queries, or the cheques would not
        // belong to the total.
        QSqlQuery soma = dmSYS->Executa(QStringLiteral("SELECT SUM(VALORPAGO) FROM CNT_CONTA WHERE ID_LIVRE = ? AND TIPO = 'P' "
                                                       "AND TIPOPAGAMENTO = 'P' AND (STATUS IS NULL OR STATUS <> 'E')"),
                                        {QString::number(codFrete)});
        // SUM over no rows is null, in which case the advances keep their initial zero.
        if (soma.next() && !soma.value(0).isNull()) c.adiantamentos = Currency::deTextoOuZero(soma.value(0).toString());
        // Payables settled without a cheque come through the LEFT JOIN with a null number; they
        // count in the total but add nothing to the cheque text.
        while (q.next())
            if (!q.value(1).isNull()) cheques << QStringLiteral("CHQ:") + q.value(1).toString().trimmed();
        c.cheques = cheques.join(QLatin1Char(' '));
    }
    // Notes made up of blanks alone count as absent, so they do not leave a stray blank line above
    // the clauses.
    if (comObservacao && !c.frete.observacao.trimmed().isEmpty()) {
        // One list entry per typed line; the wrapping to the page width happens later, in
        // ImprimeContrato.
        c.clausulas << c.frete.observacao.split(QLatin1Char('\n'));
        c.clausulas << QString();
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT OBS_CONTRATO FROM TRA_CONFIGURACAO WHERE ID_CONFIGURACAO = 1"));
    // The configured clauses follow the notes. A missing row or an empty text adds nothing, and
    // the contract then prints without that part.
    if (q.next() && !q.value(0).toString().isEmpty()) c.clausulas << q.value(0).toString().split(QLatin1Char('\n'));
    return c;
}

// Built on Saldo, which has already taken off taxes and insurance. With a balance of 1000.00 and
// advances of 400.00 it gives 600.00, the figure shown both in the value block and in the balance
// receipt.
Currency SaldoFinal(const Contrato& c) { return Saldo(c.frete) - c.adiantamentos; }

// Labels are 19 characters long plus ": ", and amounts are padded to 14, so a normal line has 35
// characters and the amounts share a right edge. Toll, unloading, insurance and taxes appear only
// above zero, while freight, advances and final balance are printed even at zero.
QStringList BlocoValores(const Contrato& c)
{
    const Frete& f = c.frete;
    QStringList l;
    // Hiding the fee takes it out of the freight value here and drops its deduction line below.
    // With a freight of 1000.00 and a fee of 50.00 the block shows 950.00 and no fee line, and
    // still adds up to the same final balance as long as that line carries the same 50.00.
    l << QStringLiteral("(=) Valor do Frete.: ") + valorContrato(c.mostraTaxa ? f.valorTotal : f.valorTotal - f.valorTaxa);
    if (f.valePedagio > Currency()) l << QStringLiteral("(+) Vale Pedágio...: ") + valorContrato(f.valePedagio);
    if (f.descarga > Currency()) l << QStringLiteral("(+) Descarga.......: ") + valorContrato(f.descarga);
    l << QStringLiteral("(-) Adiantamentos..: ") + valorContrato(c.adiantamentos);
    // The percentage has a variable length, so the label is filled with dots and cut at 19. "(-)
    // Seguro " takes 11 characters and a five-character percentage makes 16, leaving room for
    // three of the seven dots.
    if (f.valorSeguro > Currency())
        l << (QStringLiteral("(-) Seguro ") + FormataFloat(QStringLiteral("#.00%"), f.percSeguro) + QStringLiteral(".......")).left(19) +
                 QStringLiteral(": ") + valorContrato(f.valorSeguro);
    // With more than ten invoices the second invoice column is taken, so the cheques go here.
    // NotasDoContrato covers the opposite case with the same limit of ten; the two must change
    // together or the cheques print twice or not at all.
    if (!c.cheques.isEmpty() && f.notas.size() > 10) l << QStringLiteral("    ") + c.cheques;
    for (const ImpostoFrete& i : f.impostos) {
        // A tax without a calculated value, or with zero, gets no line.
        if (!i.valor || *i.valor <= Currency()) continue;
        // The fee's line is recognised by "ADM" in the tax name, in upper or lower case, so
        // renaming that tax changes what is hidden.
        if (!c.mostraTaxa && i.nome.toUpper().contains(QLatin1String("ADM"))) continue;
        // Name padded and cut to 15 characters: "INSS" gets 11 dots, and with the four-character
        // sign the label reaches the usual 19.
        l << QStringLiteral("(-) ") + (i.nome + QString(15, QLatin1Char('.'))).left(15) + QStringLiteral(": ") + valorContrato(*i.valor);
    }
    l << QStringLiteral("(=) Saldo Final....: ") + valorContrato(SaldoFinal(c));
    return l;
}

// Splits the invoices into two texts that ImprimeContrato prints side by side. An empty second
// text tells it to leave that column out.
ColunasNotas NotasDoContrato(const Contrato& c)
{
    // Thirty characters wide, matching the rows below: the number starts at 0, the date at 11, and
    // the amount ends at 30.
    const QString titulo = QStringLiteral("Nota       Data          Valor");
    auto linha = [](const NotaFrete& n) {
        // Number in 10, date in 8 and amount in 10, with a blank between them. An invalid date is
        // replaced by eight blanks so that the amount stays in its column.
        return n.numero.leftJustified(10) + QLatin1Char(' ') + (n.data.isValid() ? n.data.toString(QStringLiteral("dd/MM/yy")) : QString(8, QLatin1Char(' '))) +
               QLatin1Char(' ') + FormataFloat(QStringLiteral("#,##0.00"), n.valor).rightJustified(10);
    };
    QStringList primeira{titulo}, segunda;
    const QList<NotaFrete>& notas = c.frete.notas;
    for (int i = 0; i < notas.size(); ++i) {
        if (i < 10) primeira << linha(notas[i]);
        else {
            // The heading is added with the eleventh invoice, so a second column never starts
            // without rows. Twelve invoices give 11 lines in the first column and 3 in the second,
            // headings included.
            if (segunda.isEmpty()) segunda << titulo;
            segunda << linha(notas[i]);
        }
    }
    // With at most ten invoices the second column holds the cheques, when there are any.
    if (notas.size() <= 10 && !c.cheques.isEmpty()) segunda = QStringList{QString(), QString(), QString(), c.cheques};
    return {primeira.join(QLatin1Char('\n')), segunda.join(QLatin1Char('\n'))};
}

QStringList ReciboAdiantamento(const Contrato& c)
{
    // An empty list, unlike a list with an empty line, makes ImprimeContrato print the title
    // without text or signature.
    if (c.adiantamentos <= Currency()) return {};
    return paragrafoContrato(QStringLiteral("Recebi da empresa o valor líquido de ") + realContrato(c.adiantamentos) + QStringLiteral(" (") +
                                 extensoContrato(c.adiantamentos) +
                                 QStringLiteral("), como adiantamento pela prestação de serviço referente ao CRPT número ") +
                                 numeroContrato(c.frete.numero) + QLatin1Char('.'),
                             103);
}

// Unlike the advance receipt this one has text whatever the amount, so its date and signature
// lines are printed as well.
QStringList ReciboSaldo(const Contrato& c)
{
    const Currency s = SaldoFinal(c);
    return paragrafoContrato(QStringLiteral("Recebi da empresa o valor líquido de ") + realContrato(s) + QStringLiteral(" (") + extensoContrato(s) +
                                 QStringLiteral(") pela prestação de serviço referente ao CRPT número ") + numeroContrato(c.frete.numero) +
                                 QStringLiteral(" dando ao mesmo plena e total quitação."),
                             103);
}

Relatorio::Documento ImprimeContrato(const Contrato& c, const EmpresaRecibo& e)
{
    using namespace Relatorio;
    const Frete& f = c.frete;
    const ParametrosLidos p({QStringLiteral("TR_EMAIL"), QStringLiteral("TR_COMPLEMENTO_IMPCF")});
    // 3.5 mm is close to 10 points, which leaves some space between lines of 8-point text. The box
    // heights in the summary are this value times the number of lines.
    const double linhaMm = 3.5;   // one line of the 8-point fixed-width text
    // Returns the element by reference so that callers can go on setting bold, size or alignment,
    // and a later size replaces the 8 set here.
    auto texto = [](Banda& b, const QRectF& a, const QString& t) -> Elemento& { return b.texto(a, t).tamanho(8); };
    auto fixo = [](Banda& b, const QRectF& a, const QString& t) -> Elemento& {
        return b.texto(a, t).tamanho(8).familia(QStringLiteral("Courier New"));
    };
    auto data = [](const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };

    // The column names are the link to the detail fields further down, which ask for ORIGEM, VALOR
    // and DESTINO by name. Amounts are stored already formatted.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("ORIGEM"), QStringLiteral("VALOR"), QStringLiteral("DESTINO")});
    for (const TrechoContrato& t : c.trechos) dados->acrescenta({t.origem, FormataFloat(QStringLiteral("#,##0.00"), t.valor), t.destino});

    Definicao d;
    d.titulo = QStringLiteral("Contrato de Frete - Nº ") + numeroContrato(f.numero);
    d.dados = dados;

    // The heading: logo, company, title.
    Banda& t = d.bandaTitulo;
    double y = 0;
    const QString logo = PegaLogomarca();
    double esquerda = 0;
    // The company text starts at the left margin unless there is a logo file; a logo takes 30 mm
    // and moves the text to 32.
    if (logo.size() > 1 && QFileInfo::exists(logo)) {
        t.imagem({0, 0, 30, 18}, QImage(logo));
        esquerda = 32;
    }
    t.texto({esquerda, y, 190 - esquerda, 6}, e.nome).negrito().tamanho(11);
    y += 6;
    texto(t, {esquerda, y, 190 - esquerda, 4.5}, e.endereco + QStringLiteral(" - ") + e.cidade + QStringLiteral("  -  Fone: ") + e.telefone +
                                                   QStringLiteral(" - email: ") + p[QStringLiteral("TR_EMAIL")].Texto().trimmed());
    y += 4.5;
    texto(t, {esquerda, y, 190 - esquerda, 4.5}, p[QStringLiteral("TR_COMPLEMENTO_IMPCF")].Texto().trimmed() + QStringLiteral("  -  CNPJ: ") + e.cnpj);
    // At this point y is 10.5, and 6 more makes 16.5, so the 19 applies: the title has to clear
    // the 18 mm high logo beside the company lines.
    y = std::max(y + 6, 19.0);
    t.texto({0, y, 190, 6}, d.titulo).negrito().tamanho(12).alinha(Alinhamento::Centro);
    y += 8;

    // The data blocks: a shaded title over two columns of "label: value", across the page or in
    // one half of it (the tractor beside the trailer).
    const double linhaDados = 3.5;
    // Draws at the current y but returns the next free height instead of moving y itself. That is
    // what lets the tractor and trailer blocks start at the same height.
    auto bloco = [&](double x, double largura, const QString& titulo, const QList<std::pair<QString, QString>>& esquerdaCampos,
                     const QList<std::pair<QString, QString>>& direitaCampos) {
        double yb = y;
        t.caixa({x, yb, largura, 4.5}, 0.2, true).comCor(QColor(225, 225, 225));
        t.texto({x + 1, yb, largura - 2, 4.5}, titulo).negrito().tamanho(8);
        yb += 5;
        // The label width depends on the block. A 190 mm block has halves of 95 with 28 for the
        // label and 66 for the value; a 94 mm block has halves of 47 with 19 and 27.
        const double meia = largura / 2, rotulo = largura > 100 ? 28 : 19;
        const int n = int(std::max(esquerdaCampos.size(), direitaCampos.size()));
        for (int i = 0; i < n; ++i) {
            for (const auto& [campos, x0] : {std::pair{&esquerdaCampos, x + 1}, std::pair{&direitaCampos, x + meia}}) {
                // The two columns may have different lengths; the shorter one leaves its last rows
                // blank.
                if (i >= campos->size()) continue;
                texto(t, {x0, yb, rotulo, linhaDados}, (*campos)[i].first).negrito().tamanho(7.5);
                texto(t, {x0 + rotulo, yb, meia - rotulo - 1, linhaDados}, (*campos)[i].second).tamanho(7.5);
            }
            yb += linhaDados;
        }
        // Height is 5 for the title, 3.5 per row and 1.5 of space: the owner's block has five rows
        // in its longer column and takes 24 mm.
        return yb + 1.5;
    };
    const PessoaContrato& o = c.proprietario;
    y = bloco(0, 190, QStringLiteral("Dados do Proprietário"),
              {{QStringLiteral("Nome:"), o.nome}, {QStringLiteral("Endereço:"), o.endereco}, {QStringLiteral("Cidade:"), o.cidade},
               {QStringLiteral("Dt.Nascimento:"), data(o.nascimento)}},
              {{QStringLiteral("Bairro:"), o.bairro}, {QStringLiteral("Estado/CEP:"), o.estado + QStringLiteral("  ") + o.cep},
               {o.pessoa == QLatin1String("F") ? QStringLiteral("CPF:") : QStringLiteral("CNPJ:"), o.documento},
               {QStringLiteral("Fone:"), o.telefone}, {QStringLiteral("Insc.INSS:"), o.inss}});
    const PessoaContrato& m = c.motorista;
    y = bloco(0, 190, QStringLiteral("Dados do Motorista"),
              {{QStringLiteral("Nome:"), m.nome}, {QStringLiteral("Endereço:"), m.endereco}, {QStringLiteral("Cidade:"), m.cidade},
               {QStringLiteral("Mãe:"), m.mae}, {QStringLiteral("Pai:"), m.pai}, {QStringLiteral("RG:"), m.rg},
               {QStringLiteral("Cônjuge:"), m.conjuge}, {QStringLiteral("E-mail:"), m.email}},
              {{QStringLiteral("CPF:"), m.documento}, {QStringLiteral("Fone:"), m.telefone},
               {QStringLiteral("Estado/CEP:"), m.estado + QStringLiteral("  ") + m.cep}, {QStringLiteral("Bairro:"), m.bairro},
               {QStringLiteral("Dt.Nascimento:"), data(m.nascimento)}, {QStringLiteral("CNH:"), m.cnh},
               {QStringLiteral("Categ./Venc.:"), m.categoriaCnh + QStringLiteral("  ") + data(m.vencimentoCnh)},
               {QStringLiteral("Insc.INSS:"), m.inss}});
    // y must not change inside the loop, as both blocks are drawn from it. Both have five rows, so
    // the end of the last one drawn is also the end of the other; with unequal rows the larger end
    // would be needed.
    double fim = y;
    for (const auto& [x, titulo, v] : {std::tuple{0.0, QStringLiteral("Dados do Veículo"), &c.cavalo},
                                       std::tuple{96.0, QStringLiteral("Dados da Carreta"), &c.carreta}})
        fim = bloco(x, 94, titulo,
                    {{QStringLiteral("Placa:"), v->placa}, {QStringLiteral("Ano:"), v->ano}, {QStringLiteral("Modelo:"), v->modelo},
                     {QStringLiteral("Chassi:"), v->chassi}, {QStringLiteral("Cor:"), v->cor}},
                    {{QStringLiteral("Cidade:"), v->cidade}, {QStringLiteral("UF:"), v->estado}, {QStringLiteral("Marca:"), v->marca},
                     {QStringLiteral("Renavam:"), v->renavam}});
    y = fim;
    // The transport document: the invoice number without a CTRC.
    const bool semCtrc = f.ctrc < 1;
    y = bloco(0, 190, QStringLiteral("Dados da Carga"),
              {{semCtrc ? QStringLiteral("Nº NF:") : QStringLiteral("CTRC:"), QString::number(semCtrc ? f.numeroNf : f.ctrc)},
               {QStringLiteral("DT:"), f.numDt > 0 ? QString::number(f.numDt) : QString()}},
              {{QStringLiteral("Data da Entrega:"), data(f.dtEntrega)},
               {QStringLiteral("Hora:"), f.hrEntrega.isValid() ? f.hrEntrega.toString(QStringLiteral("HH:mm")) : QString()}});
    // These headings use the same x positions and widths as the detail fields below, so a column
    // has to be moved in both places.
    t.texto({1, y, 80, 4.5}, QStringLiteral("Origem")).negrito().tamanho(8);
    t.texto({82, y, 30, 4.5}, QStringLiteral("Valor")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    t.texto({116, y, 74, 4.5}, QStringLiteral("Destino")).negrito().tamanho(8);
    t.linha({0, y + 4.6}, {190, y + 4.6});
    // The band ends just under the heading rule, so the first leg follows directly. It is set here
    // because the height is known only after the blocks are placed.
    t.altura = y + 5;

    d.detalhe.altura = 4;
    d.detalhe.campo({1, 0, 80, 4}, QStringLiteral("ORIGEM")).tamanho(8);
    d.detalhe.campo({82, 0, 30, 4}, QStringLiteral("VALOR")).tamanho(8).alinha(Alinhamento::Direita);
    d.detalhe.campo({116, 0, 74, 4}, QStringLiteral("DESTINO")).tamanho(8);

    // The foot: value block beside the invoices, the clauses, the receipts and the signatures.
    Banda& r = d.resumo;
    // Positions are relative to the band, so y starts over for the summary. The bloco helper draws
    // on the title band with this same variable and is of no use from here on.
    y = 2;
    r.linha({0, y}, {190, y});
    y += 1.5;
    const QStringList valores = BlocoValores(c);
    const ColunasNotas notas = NotasDoContrato(c);
    // Newlines plus one gives the lines of the taller column. Cheques placed after three blank
    // lines count as four lines.
    const int linhasNotas = int(std::max(notas.primeira.count(QLatin1Char('\n')), notas.segunda.count(QLatin1Char('\n')))) + 1;
    // In Courier at 8 points a character is about 1.69 mm wide, so the 35 characters of a value
    // line need some 59 of these 66 mm, and the 30 of an invoice line about 51 of their 60.
    fixo(r, {0, y, 66, linhaMm * valores.size()}, valores.join(QLatin1Char('\n'))).quebra();
    if (notas.segunda.isEmpty()) fixo(r, {68, y, 60, linhaMm * linhasNotas}, notas.primeira).quebra();
    else {
        fixo(r, {68, y, 60, linhaMm * linhasNotas}, notas.primeira).quebra();
        fixo(r, {129, y, 61, linhaMm * linhasNotas}, notas.segunda).quebra();
    }
    // Goes below the taller of the two sides: ten invoices and their heading make 11 lines, or
    // 38.5 mm, plus 3 of space if the value block is no longer than that.
    y += linhaMm * std::max<qsizetype>(valores.size(), linhasNotas) + 3;
    QStringList clausulas;
    // Blank lines are kept as they separate paragraphs; the others are wrapped at 103 characters,
    // about 174 mm in this font, which fits the 190 mm box.
    for (const QString& l : c.clausulas) clausulas << (l.trimmed().isEmpty() ? QString() : paragrafoContrato(l, 103).join(QLatin1Char('\n')));
    const QString textoClausulas = clausulas.join(QLatin1Char('\n'));
    if (!textoClausulas.isEmpty()) {
        // Counted after the wrapping, since one stored line may have become several.
        const int n = int(textoClausulas.count(QLatin1Char('\n'))) + 1;
        fixo(r, {0, y, 190, linhaMm * n}, textoClausulas).quebra();
        y += linhaMm * n + 3;
    }
    const QString dataLinha = e.cidade + QStringLiteral(", ___/___/___");
    // Prints a receipt at the current y and moves y past it, so the order of the calls is the
    // order on the page.
    auto recibo = [&](const QString& titulo, const QStringList& linhas) {
        r.texto({0, y, 190, 5}, titulo).negrito().tamanho(9).alinha(Alinhamento::Centro);
        y += 5.5;
        // Without text (no advance) the receipt keeps its title only.
        if (linhas.isEmpty()) return;
        fixo(r, {0, y, 190, linhaMm * linhas.size()}, linhas.join(QLatin1Char('\n'))).quebra();
        y += linhaMm * linhas.size() + 4;
        texto(r, {0, y, 80, 4}, dataLinha);
        // The signature rule lies to the right of the date, with the caption just below it; the 11
        // mm added afterwards cover both.
        r.linha({110, y + 4}, {190, y + 4});
        texto(r, {110, y + 4.5, 80, 4}, QStringLiteral("MOTORISTA")).alinha(Alinhamento::Centro);
        y += 11;
    };
    recibo(QStringLiteral("Recibo de Adiantamento"), ReciboAdiantamento(c));
    recibo(QStringLiteral("Recibo de Saldo de Frete"), ReciboSaldo(c));
    // Known only now, because the value lines, invoices, clauses and receipts vary in length.
    r.altura = y;

    d.rodapePagina.altura = 5;
    d.rodapePagina.sistema({0, 0, 100, 4}, QStringLiteral("Impresso em: {data} {hora}")).tamanho(7);
    d.rodapePagina.sistema({150, 0, 40, 4}, QStringLiteral("Página - {pagina}")).tamanho(7).alinha(Alinhamento::Direita);
    return diagrama(d);
}

} // namespace Frete
