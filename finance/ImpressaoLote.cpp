/*
 * Turns a batch of billing titles into its printed forms. The customer receipts and the bank slips
 * on pre-printed paper are returned as plain text lines, where each blank line counts because it
 * positions what follows. The slip list and the address labels are instead put in an in-memory
 * table and laid out as pages. The titles passed in are read without being changed. The database
 * is queried for two things, a customer's second address and the total of the slip list.
 */
#include "finance/ImpressaoLote.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "framework/geFuncoes.h"
#include "platform/core/Formatacao.h"
#include "platform/core/Texto.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Medida.h"

#include <QSqlQuery>

namespace ImpressaoLote {

namespace {

// The street number is optional, so it is tested before being read. A missing number gives empty
// text, while a stored 0 prints as "0".
QString numeroRua(const Cobranca::TituloLote& t) { return t.endereco.numeroRua ? QString::number(*t.endereco.numeroRua) : QString(); }

} // namespace

// Prints one receipt per run of neighbouring titles of the same customer. The titles must come
// grouped by idCliFor: a customer that turns up again later in the vector gets a second receipt.
QStringList ProtocoloTexto(const std::vector<Cobranca::TituloLote>& titulos, int linhasPorPagina, bool todos,
                           const std::function<QString(int64_t idCliFor)>& segundoEndereco)
{
    QStringList l;
    int usadas = 0;
    // The loop has no step of its own. Each path through the body must set i to fim, or it would
    // never end.
    for (size_t i = 0; i < titulos.size();) {
        size_t fim = i;
        while (fim < titulos.size() && titulos[fim].idCliFor == titulos[i].idCliFor) ++fim;
        int positivos = 0;
        for (size_t k = i; k < fim; ++k)
            if (titulos[k].valor > Currency()) ++positivos;
        const Cobranca::TituloLote& c = titulos[i];
        if (positivos == 0 && !todos) {
            i = fim;
            continue;
        }
        // When the block would not fit by this count, blank lines fill the page and the count
        // starts again. With 66 lines a page, 40 used and 12 positive titles, 40 + 12 + 16 = 68 is
        // over 66, so 26 blank lines are added first.
        if (linhasPorPagina < usadas + positivos + 16) {
            for (; usadas < linhasPorPagina; ++usadas) l << QString();
            usadas = 0;
        }
        l << QStringLiteral("Recebemos nesta data, os documentos abaixo especificados:") << QString() << QString() << QString();
        int bloco = 11;
        if (c.valor > Currency()) {
            l << QStringLiteral("Num.Conta                 Vencimento                   Valor");
            ++bloco;
            for (size_t k = i; k < fim; ++k) {
                const Cobranca::TituloLote& t = titulos[k];
                // The row follows the heading's columns: the account takes 26 characters, the date
                // 10, then come 10 blanks and the value right-aligned in 14, which ends at column
                // 60 under "Valor".
                l << PreencheEspacosDireita(t.duplicata, 26) + t.dtVencimento.toString(QStringLiteral("dd/MM/yyyy")) + QString(10, QLatin1Char(' ')) +
                         PreencheEspacosEsquerda(t.valor.formatado(2, true), 14);
                ++bloco;
            }
        }
        l << QString() << QString() << QStringLiteral("Data: __/__/__  Ass.Cliente: ___________________________________________________");
        // The text before the signature rule is 29 characters long, so the same indent centres the
        // name under the rule.
        l << QString(29, QLatin1Char(' ')) + CentralizaTexto(c.nome, 52);
        // The trade name is printed when it adds something to the name. Otherwise a blank line
        // takes its place, so the receipt keeps its height.
        l << (c.nomeFantasia.trimmed().isEmpty() || c.nomeFantasia == c.nome ? QString()
                                                                              : QString(29, QLatin1Char(' ')) + CentralizaTexto(c.nomeFantasia, 52));
        l << QString();
        l << QStringLiteral("Endereco: ") + c.endereco.endereco + QLatin1Char(' ') + numeroRua(c) + QLatin1Char(' ') + c.endereco.complemento;
        l << QStringLiteral("Bairro..: ") + c.endereco.bairro + QStringLiteral("    Cidade: ") + c.endereco.cidade + QLatin1Char(' ') + c.endereco.estado;
        // The callback may be empty, and calling an empty std::function throws, so it is tested
        // first. Without it the line stays blank.
        l << (segundoEndereco ? segundoEndereco(c.idCliFor) : QString());
        l << QString(80, QLatin1Char('.')) << QString();
        usadas += bloco;
        i = fim;
    }
    return l;
}

// The label is added when there is an address to go with it, so a customer without one gets a
// blank line. It is as long as "Endereco: ", which keeps the two addresses aligned on the receipt.
QString SegundoEndereco(int64_t idCliFor)
{
    const QString texto = TextoSegundoEndereco(idCliFor);
    return texto.isEmpty() ? QString() : QStringLiteral("End(2)..: ") + texto;
}

QString TextoSegundoEndereco(int64_t idCliFor)
{
    // The parameter holds the CODTIPO of the address to use as second one. Zero or less turns the
    // feature off before any query is run.
    const int tipo = PegaParametro(QStringLiteral("CO_SEGUNDO_END")).Inteiro(0);
    if (tipo <= 0) return {};
    // The left joins keep an address whose district or city has no match; those parts then come
    // back null.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 E.LOGRADOURO, E.NUMERO, E.COMPLEMENTO, B.NOME, C.NOME, C.SIGLAESTADO "
                                                "FROM CLF_CLIFORENDERECO E LEFT JOIN CLF_BAIRRO B ON B.CODBAIRRO = E.CODBAIRRO "
                                                "LEFT JOIN CLF_CIDADE C ON C.CODCIDADE = E.CODCIDADE WHERE E.ID_CLIFOR = ? AND E.CODTIPO = ?"),
                                 {qint64(idCliFor), tipo});
    // next() must succeed before a value can be read. A row with a blank street counts as no
    // address, even if its other columns are filled.
    if (!q.next() || q.value(0).toString().trimmed().isEmpty()) return {};
    // A null column reads as empty text, but its separator stays. Street "Rua A", number 10, no
    // complement, "Centro", "Recife" and "PE" give "Rua A 10  Centro - Recife PE", with two blanks
    // after the number.
    auto s = [&q](int i) { return q.value(i).toString().trimmed(); };
    return s(0) + QLatin1Char(' ') + s(1) + QLatin1Char(' ') + s(2) + QLatin1Char(' ') + s(3) + QStringLiteral(" - ") +
           s(4) + QLatin1Char(' ') + s(5);
}

// Compares the first three characters as text, so the leading zeros of "001" matter and whatever
// follows the code is ignored. Any other choice gives Nenhum, for which BoletaPreImpressa returns
// no lines.
FormularioPreImpresso FormularioDoBanco(const QString& escolha)
{
    const QString c = escolha.left(3);
    if (c == QLatin1String("399")) return FormularioPreImpresso::Hsbc;
    if (c == QLatin1String("341")) return FormularioPreImpresso::Itau;
    if (c == QLatin1String("001")) return FormularioPreImpresso::Brasil;
    return FormularioPreImpresso::Nenhum;
}

QStringList BoletaPreImpressa(FormularioPreImpresso f, const std::vector<Cobranca::TituloLote>& titulos, bool todas,
                              const QDate& dataServidor, Currency taxaJuros)
{
    // Measures of one pre-printed form: `largura` is the column where due date and value start,
    // and the other numbers are blank lines between printed ones. They must match the paper, as
    // one line more or less shifts everything below it.
    struct Forma {
        int antes, largura, aposVencimento, aposInstrucoes, depois;
        bool condensadoNome;
        const char* local;
    };
    Forma m{};
    switch (f) {
    case FormularioPreImpresso::Hsbc: m = {2, 61, 4, 3, 7, false, "EM QUALQUER AGENCIA ATE O VENCIMENTO"}; break;
    case FormularioPreImpresso::Itau: m = {2, 55, 3, 4, 8, true, "EM QUALQUER AGENCIA ATE O VENCIMENTO"}; break;
    case FormularioPreImpresso::Brasil: m = {1, 51, 3, 4, 8, true, ""}; break;
    case FormularioPreImpresso::Nenhum: return {};
    }
    // SI (15) switches the printer to condensed type and DC2 (18) back to normal. Each SI below is
    // paired with a DC2 on the same line, or the following lines would stay condensed and miss
    // their columns.
    const QString si(QChar(15)), dc2(QChar(18)), b(QLatin1Char(' '));
    auto brancas = [&b](QStringList& l, int n) {
        for (int i = 0; i < n; ++i) l << b;
    };
    auto dinheiro = [](const Currency& v) { return v.arredondado(2).formatado(2, false); };
    QStringList l;
    for (const Cobranca::TituloLote& t : titulos) {
        brancas(l, m.antes);
        // The place of payment is padded to `largura` so that the date starts in that column. A
        // form with an empty place still gets the blanks.
        l << PreencheEspacosDireita(QLatin1String(m.local), m.largura) + t.dtVencimento.toString(QStringLiteral("dd/MM/yy"));
        brancas(l, m.aposVencimento);
        l << dataServidor.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral("   ") + t.duplicata;
        brancas(l, 1);
        l << QString(m.largura, QLatin1Char(' ')) + dinheiro(t.valor);
        brancas(l, 2);
        // The rate is a percentage per day: 1500,00 at 0,2 gives 3,00. Without a rate the line is
        // still sent, empty, so the instructions below keep their place.
        l << (taxaJuros > Currency() ? QStringLiteral("JUROS AO DIA POR ATRASO: R$ ") + dinheiro(t.valor * taxaJuros / 100) : QString());
        brancas(l, 1);
        // Each entry takes one line, even an empty one, so the number of entries affects where the
        // payer is printed.
        for (const QString& i : t.instrucao) l << TiraAcentos(i);
        brancas(l, m.aposInstrucoes);
        // A person type starting with F, in either case, gets the CPF mask. Anything else, an
        // empty type included, gets the company one. SoNumeros runs first so that a number stored
        // with punctuation is not masked twice.
        const bool fisica = t.pessoa.startsWith(QLatin1Char('F'), Qt::CaseInsensitive);
        const QString documento = fisica ? QStringLiteral("  CPF: ") + FormataMascara(QStringLiteral("999.999.999-99;0; "), SoNumeros(t.cgcCpf))
                                         : QStringLiteral("  CGC: ") + FormataMascara(QStringLiteral("99.999.999/9999-99;0; "), SoNumeros(t.cgcCpf));
        const QString pagador = TiraAcentos(t.nome) + documento;
        // Name and document go condensed on the forms that ask for it, while the address line
        // below is condensed on all of them.
        l << (m.condensadoNome ? si + pagador + dc2 : pagador);
        const QString rua = t.endereco.endereco + b + numeroRua(t) + b + t.endereco.complemento;
        l << si + TiraAcentos(rua + QStringLiteral(" - ") + t.endereco.bairro + QStringLiteral(" - ") + t.endereco.cidade + QStringLiteral(", ") +
                              (t.endereco.estado.isEmpty() ? QStringLiteral("  ") : t.endereco.estado)) +
                 QStringLiteral(" Cep: ") + t.endereco.cep + dc2;
        brancas(l, m.depois);
        // Two more blank lines separate the slips of a batch. Without `todas` the loop stops after
        // the first title, however many were passed.
        if (todas) brancas(l, 2);
        if (!todas) break;
    }
    return l;
}

Relatorio::Documento RelacaoBoletas(const std::vector<Cobranca::TituloLote>& titulos, const QDate& de, const QDate& ate)
{
    using namespace Relatorio;
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("DUPLICATA"), QStringLiteral("NOMEFANTASIA"), QStringLiteral("NOME"),
                                                            QStringLiteral("DTVENCIMENTO"), QStringLiteral("VALOR")});
    for (const Cobranca::TituloLote& t : titulos)
        dados->acrescenta({t.duplicata, t.nomeFantasia, t.nome, t.dtVencimento.toString(QStringLiteral("dd/MM/yyyy")), t.valor.formatado(2, true)});
    Currency total;
    // The total is summed by the database over due dates from `de` to `ate`, both included, while
    // the slip count further down comes from `titulos`. With no matching rows SUM still returns
    // one row holding null, which becomes zero.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(VALOR) FROM VW_LOTEBOLETA WHERE DTVENCIMENTO BETWEEN ? AND ?"), {de, ate});
    if (q.next()) total = Currency::deTextoOuZero(q.value(0).toString());
    Definicao d;
    d.titulo = QStringLiteral("Relatório das Boletas-");
    d.dados = dados;
    const QString empresa = TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa() : QString();
    d.cabecalhoPagina.altura = 16;
    d.cabecalhoPagina.texto({0, 0, 190, 6}, empresa).negrito().tamanho(11);
    d.cabecalhoPagina.texto({0, 7, 190, 6}, QStringLiteral("Relatório das Boletas-")).negrito().tamanho(12);
    d.cabecalhoColunas.altura = 6;
    // The three arrays are read with the same index and must keep the same order and length. The
    // widths add up to 190.
    const std::pair<double, double> cols[] = {{0, 30}, {30, 50}, {80, 60}, {140, 22}, {162, 28}};
    const char* const titulosCol[] = {"Nº Conta", "Nome Fantasia", "Razão Social", "Dt.Vencto", "Valor da Boleta"};
    const char* const campos[] = {"DUPLICATA", "NOMEFANTASIA", "NOME", "DTVENCIMENTO", "VALOR"};
    d.detalhe.altura = 5;
    Fonte fonteLinha;
    fonteLinha.pontos = 8;
    // A long trade or company name wraps inside its column and the line grows to hold it.
    d.detalhe.alturaDe = [fonteLinha, cols](const Contexto& c) {
        double altura = 5;
        for (int i : {1, 2})
            altura = std::max(altura, Medida::alturaQuebrada(fonteLinha, c.valor(QLatin1String(i == 1 ? "NOMEFANTASIA" : "NOME")).toString(),
                                                             cols[i].second) + 1);
        return altura;
    };
    for (int i = 0; i < 5; ++i) {
        d.cabecalhoColunas.texto({cols[i].first, 0, cols[i].second, 5}, QString::fromUtf8(titulosCol[i])).negrito().tamanho(8);
        auto& e = d.detalhe.campo({cols[i].first, 0, cols[i].second, 5}, QLatin1String(campos[i])).tamanho(fonteLinha.pontos);
        if (i == 4) e.alinha(Alinhamento::Direita);
        // These must be the same two columns that alturaDe measures, so that the fields wrap and
        // stretch into the height it returned.
        if (i == 1 || i == 2) e.quebra().esticado();
    }
    d.resumo.altura = 12;
    d.resumo.texto({0, 2, 60, 5}, QStringLiteral("Qte. Boleta: %1").arg(titulos.size())).negrito().tamanho(9);
    d.resumo.texto({100, 2, 90, 5}, QStringLiteral("Valor Total: ") + total.formatado(2, true)).negrito().tamanho(9).alinha(Alinhamento::Direita);
    d.rodapePagina.altura = 6;
    d.rodapePagina.sistema({0, 0, 90, 5}, QStringLiteral("Impresso em: {data}")).tamanho(7);
    d.rodapePagina.sistema({100, 0, 90, 5}, QStringLiteral("Página - {pagina}")).tamanho(7).alinha(Alinhamento::Direita);
    return diagrama(d);
}

Relatorio::Documento Etiquetas(const std::vector<Cobranca::TituloLote>& titulos)
{
    using namespace Relatorio;
    // Two labels a line; the lines flow over as many pages as they need.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("ETIQUETA1"), QStringLiteral("ETIQUETA2")});
    // Builds one label as five lines of text. Number and complement are used when there is a
    // street, and blank parts are dropped so that no double spaces appear. A blank district still
    // keeps its line.
    auto etiqueta = [](const Cobranca::TituloLote& t) {
        QStringList rua;
        if (!t.endereco.endereco.trimmed().isEmpty()) {
            for (const QString& p : {t.endereco.endereco, numeroRua(t), t.endereco.complemento})
                if (!p.trimmed().isEmpty()) rua << p.trimmed();
        }
        return QStringList{t.nome, rua.join(QLatin1Char(' ')), t.endereco.bairro, t.endereco.cidade + QStringLiteral(" - ") + t.endereco.estado,
                           QStringLiteral("CEP: ") + t.endereco.cep}
            .join(QLatin1Char('\n'));
    };
    // Titles are taken in pairs. Three titles give two rows, the second with an empty right label,
    // and the test on i + 1 keeps an odd count from reading past the end.
    for (size_t i = 0; i < titulos.size(); i += 2)
        dados->acrescenta({etiqueta(titulos[i]), i + 1 < titulos.size() ? etiqueta(titulos[i + 1]) : QString()});
    Definicao d;
    d.titulo = QStringLiteral("Etiquetas");
    d.dados = dados;
    // Two labels of 95 fill the width of 190. The margin of 2 on each side leaves 91 by 26 for the
    // text, with the right label starting at 97. No heading or footer is set, so the page holds
    // nothing but labels.
    const double largura = 95, altura = 30;
    d.detalhe.altura = altura;
    d.detalhe.campo({2, 2, largura - 4, altura - 4}, QStringLiteral("ETIQUETA1")).tamanho(9).quebra();
    d.detalhe.campo({largura + 2, 2, largura - 4, altura - 4}, QStringLiteral("ETIQUETA2")).tamanho(9).quebra();
    return diagrama(d);
}

} // namespace ImpressaoLote
