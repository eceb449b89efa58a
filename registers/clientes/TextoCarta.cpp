/*
 * Turns a stored letter into printed pages. LeCarta fetches the letter, MarcadoresCliFor gathers
 * the tag values for one customer or supplier, Mescla puts them into the text, PreparaLinhas wraps
 * and justifies it, and Definicao lays out the resulting lines. Tags have to be merged before the
 * lines are prepared, because wrapping counts the characters that will print. The wrapping width
 * and the layout both depend on FormatoDoTipo, so they need the same type and school flag. The one
 * state kept between calls is the list of functions added through RegistraMarcadores.
 */
#include "registers/clientes/TextoCarta.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "framework/geFuncoes.h"
#include "platform/core/Formatacao.h"
#include "platform/core/ValidadorDocumento.h"
#include "platform/report/RelatorioTexto.h"

#include <QFileInfo>
#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>

namespace TextoCarta {

namespace {

QList<Fornecedor>& fornecedores()
{
    // Built on first use, so a function can be registered during static initialisation of another
    // unit, whatever the order.
    static QList<Fornecedor> f;
    return f;
}

QString valor(const QSqlQuery& q, const char* campo)
{
    // The lookup goes by column name. A name that the query does not return gives an invalid value
    // and so an empty text, which means a renamed column shows up as a blank in the letter.
    const QVariant v = q.value(QLatin1String(campo));
    return v.isNull() ? QString() : v.toString().trimmed();
}

// An amount with its words: "R$ 1.250,00 (Um Mil, Duzentos e Cinquenta Reais)".
QString valorComExtenso(Currency v)
{
    return QStringLiteral("R$ ") + FormataFloat(QStringLiteral("###,##0.00"), v) + QStringLiteral(" (") +
           ValorExtenso(v, QStringLiteral("Real"), QStringLiteral("Reais"), QStringLiteral("Centavo"), QStringLiteral("Centavos")) +
           QLatin1Char(')');
}

// A phone number with its dash: eight digits 4-4, nine (mobiles) 5-4; anything else as stored.
QString formataTelefone(const QString& numero)
{
    // "34567890" becomes "3456-7890". A number stored with its area code has ten or eleven digits
    // and is returned unchanged.
    const QString d = SoNumeros(numero);
    if (d.size() == 8) return d.left(4) + QLatin1Char('-') + d.mid(4);
    if (d.size() == 9) return d.left(5) + QLatin1Char('-') + d.mid(5);
    return numero;
}

// A CPF or a CNPJ in its own punctuation, by its number of digits.
QString formataDocumento(const QString& documento)
{
    const QString d = SoNumeros(documento);
    if (d.size() == 14) return FormataMascara(ValidadorDocumento::MascaraCNPJ, d);
    if (d.size() == 11) return FormataMascara(ValidadorDocumento::MascaraCPF, d);
    return documento;
}

// The words of a paragraph in lines of at most `largura` characters (a longer word alone).
QStringList quebra(const QString& paragrafo, int largura)
{
    // A paragraph that fits is returned untouched, with its own spacing.
    if (paragrafo.size() <= largura) return {paragrafo};
    QStringList linhas;
    QString linha;
    const QStringList palavras = paragrafo.split(QLatin1Char(' '));
    for (const QString& p : palavras) {
        if (linha.isEmpty()) {
            linha = p;
        } else if (linha.size() + 1 + p.size() <= largura) {
            linha += QLatin1Char(' ') + p;
        } else {
            linhas << linha;
            linha = p;
        }
    }
    linhas << linha;
    return linhas;
}

bool marcador(const QString& linha) { return linha.size() >= 3 && linha.at(0) == QLatin1Char('<') && linha.at(2) == QLatin1Char('>'); }

double mm(double unidades) { return Relatorio::pixelsParaMm(unidades); }

} // namespace

// An unknown code returns a default Carta. The text is not trimmed, so its leading blanks and
// closing blank lines reach the print.
Carta LeCarta(int codCarta)
{
    Carta c;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCARTA, NOME, CARTACOB, TEXTO FROM CLF_CARTA WHERE CODCARTA = ?"), {codCarta});
    if (!q.next()) return c;
    c.codigo = q.value(0).toInt();
    c.nome = q.value(1).toString().trimmed();
    c.cartaCob = q.value(2).toString().trimmed();
    c.texto = q.value(3).toString();
    return c;
}

// Functions are only added, never replaced; registering the same one twice makes it run twice.
void RegistraMarcadores(Fornecedor fornecedor) { fornecedores().append(std::move(fornecedor)); }

// A tag that gets no entry here stays in the letter as written, because Mescla leaves unknown tags
// alone; an entry with an empty value makes the tag disappear. So the receipt tags print literally
// for any type but "R", and so do the register's tags when the customer or supplier is not found.
Marcadores MarcadoresCliFor(int idCliFor, const Pedido& pedido, const QDate& hoje)
{
    Marcadores m;
    m[QStringLiteral("#DATAEXTENSO#")] = pedido.dataEmBranco ? QStringLiteral("___ de ____________ de _____") : DataExtenso(hoje);
    m[QStringLiteral("#DATA#")] = pedido.dataEmBranco ? QStringLiteral("___/___/_____") : hoje.toString(QStringLiteral("dd/MM/yyyy"));
    m[QStringLiteral("#VALORACORDO#")] = valorComExtenso(pedido.valorAcordo);
    if (pedido.tipo == QLatin1String("R")) {
        m[QStringLiteral("#VALORRECIBO#")] = valorComExtenso(pedido.valor);
        m[QStringLiteral("#RECIBOREFERENTE#")] = pedido.referente;
    }
    // The left join keeps records without a CLF_PESSOAJURIDICA row; their partner and line of
    // business come out empty.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT E.NOME, E.NOMEFANTASIA, E.INSCESTADUAL, E.CPFCNPJ, E.RG, E.PESSOA, E.ENDERECO, E.NUMERORUA, "
                       "E.COMPLEMENTO, E.BAIRRO, E.CIDADE, E.ESTADO, E.CEP, E.TELEFONE, J.SOCIOGERENTE, J.RAMOATIVIDADE "
                       "FROM VW_CLIFORENDERECO E LEFT JOIN CLF_PESSOAJURIDICA J ON J.ID_CLIFOR = E.ID_CLIFOR WHERE E.ID_CLIFOR = ?"),
        {idCliFor});
    if (q.next()) {
        m[QStringLiteral("#SOCIO#")] = valor(q, "SOCIOGERENTE");
        m[QStringLiteral("#NOMECLIFOR#")] = valor(q, "NOME");
        m[QStringLiteral("#NOMEFANTASIA#")] = valor(q, "NOMEFANTASIA");
        m[QStringLiteral("#INSCRICAO#")] = valor(q, "INSCESTADUAL");
        m[QStringLiteral("#RAMOATIVIDADE#")] = valor(q, "RAMOATIVIDADE");
        m[QStringLiteral("#TELEFONE#")] = formataTelefone(valor(q, "TELEFONE"));
        const QString documento = formataDocumento(valor(q, "CPFCNPJ"));
        m[QStringLiteral("#CNPJ#")] = documento;
        m[QStringLiteral("#ENDERECO#")] = valor(q, "ENDERECO") + QLatin1Char(' ') + valor(q, "NUMERORUA") + QLatin1Char(' ') +
                                          valor(q, "COMPLEMENTO") + QStringLiteral(" - ") + valor(q, "BAIRRO");
        m[QStringLiteral("#CIDADE#")] = valor(q, "CIDADE") + QStringLiteral(", ") + valor(q, "ESTADO");
        const QString cep = SoNumeros(valor(q, "CEP"));
        // An empty postal code skips the mask, which would otherwise be applied to no digits at
        // all.
        m[QStringLiteral("#CEP#")] = cep.isEmpty() ? QString() : FormataMascara(QStringLiteral("00000-000;0;_"), cep);
        QString documentos;
        // Any PESSOA other than "J", including an empty one, gets the CPF wording. The second
        // document is added only when filled in, so the sentence does not end in a number label
        // with nothing after it.
        if (valor(q, "PESSOA") == QLatin1String("J")) {
            documentos = QStringLiteral("inscrito no CNPJ sob o nº ") + documento;
            if (!valor(q, "INSCESTADUAL").isEmpty())
                documentos += QStringLiteral(" e Inscrição Estadual nº ") + valor(q, "INSCESTADUAL");
        } else {
            documentos = QStringLiteral("inscrito no CPF sob o nº ") + documento;
            if (!valor(q, "RG").isEmpty()) documentos += QStringLiteral(" e RG nº ") + valor(q, "RG");
        }
        m[QStringLiteral("#DOCUMENTOS#")] = documentos;
    }
    // The registered functions run last, in the order they were added, and run even when the
    // record was not found.
    for (const Fornecedor& f : fornecedores()) f(m, idCliFor, pedido);
    return m;
}

// Returns exactly one line for each line received. A tag must open and close on the same line, and
// its spelling must match the key apart from accents.
QStringList Mescla(const QStringList& linhas, const Marcadores& marcadores)
{
    // One pass over each line: a value put in is never read again for tags.
    QStringList saida;
    saida.reserve(linhas.size());
    for (const QString& linha : linhas) {
        QString r;
        int i = 0;
        while (i < linha.size()) {
            const int a = linha.indexOf(QLatin1Char('#'), i);
            const int b = a < 0 ? -1 : linha.indexOf(QLatin1Char('#'), a + 1);
            // No closing sign is left, so the rest of the line is copied as it stands.
            if (b < 0) {
                r += linha.mid(i);
                break;
            }
            const QString tag = linha.mid(a, b - a + 1);
            auto it = marcadores.constFind(tag);
            if (it == marcadores.constEnd()) it = marcadores.constFind(RetiraAcento(tag));   // "#PERÍODO#" as listed
            r += linha.mid(i, a - i);
            if (it != marcadores.constEnd()) {
                r += it.value();
                i = b + 1;
            } else {
                // Only the opening sign is consumed, because the closing one may open a real tag.
                // In "casa #5 #DATA#" the first candidate is "#5 #"; it is unknown, so "#" is
                // copied and the search resumes at "5", where "#DATA#" is then found.
                r += QLatin1Char('#');
                i = a + 1;
            }
        }
        saida << r;
    }
    return saida;
}

// Types other than "T" and "TG" keep the defaults of Formato. The width is in characters, while
// the left edge and line height are in the units that mm converts.
Formato FormatoDoTipo(const QString& tipo, bool escola)
{
    Formato f;
    if (tipo == QLatin1String("T")) {
        f.fonte = 9;
        f.esquerda = 26;
        f.largura = 109;
        f.alturaLinha = 15;
    } else if (tipo == QLatin1String("TG")) {
        f.esquerda = 35;
        f.largura = escola ? 95 : 86;
    }
    return f;
}

// Wraps and justifies until a line contains "suas disposições"; that line is still justified, and
// the ones after it keep their own layout. For a school this switch does not happen. The result
// can hold more lines than it was given.
QList<LinhaImpressa> PreparaLinhas(const QStringList& linhas, int largura, bool escola)
{
    QList<LinhaImpressa> saida;
    bool justifica = true;
    for (const QString& original : linhas) {
        QStringList partes;
        if (!justifica) {
            partes << original;
        } else if (original.startsWith(QLatin1Char('%'))) {
            // A leading "%" marks a line to be printed without wrapping or justifying; the sign is
            // dropped and at most 200 characters are kept.
            partes << original.mid(1).left(200);
        } else {
            // The marker's three characters are cut off after justifying, so they are added to the
            // width first: 86 becomes 89, and the text left on the first piece still fills 86.
            const int w = marcador(original) ? largura + 3 : largura;
            for (const QString& p : quebra(original, w)) partes << JustificaTexto(p, w);
            if (!escola && original.contains(QStringLiteral("suas disposições"))) justifica = false;
        }
        for (QString p : partes) {
            LinhaImpressa l;
            // The marker is looked for on each piece, so in a wrapped paragraph only the first
            // piece carries the style.
            if (p.startsWith(QLatin1String("<N>")) || p.startsWith(QLatin1String("<S>")) || p.startsWith(QLatin1String("<A>"))) {
                l.fonte = p.left(3);
                p = p.mid(3);
            }
            l.texto = TrocaCerquilhaEspaco(p);
            saida << l;
        }
    }
    return saida;
}

Empresa EmpresaAtual()
{
    Empresa e;
    // Each of these is a replaceable function that may not be set; calling an empty one would
    // fail, so its field then stays at its default.
    if (TformgeImpressao::NomeEmpresa) e.nome = TformgeImpressao::NomeEmpresa();
    if (TformgeImpressao::EnderecoEmpresa) e.endereco = TformgeImpressao::EnderecoEmpresa();
    if (TformgeImpressao::CidadeEmpresa) e.cidade = TformgeImpressao::CidadeEmpresa();
    if (TformgeImpressao::TelefoneEmpresa) e.telefone = TformgeImpressao::TelefoneEmpresa();
    const QString logo = PegaLogomarca();
    // A setting of one character counts as no logo, and so does a path to a file that does not
    // exist.
    if (logo.size() > 1 && QFileInfo::exists(logo)) e.logomarca = logo;
    return e;
}

Relatorio::Definicao Definicao(const Carta& carta, const QString& tipo, const QList<LinhaImpressa>& linhas, const Empresa& empresa,
                               bool semCabecalho, bool escola)
{
    using namespace Relatorio;
    Relatorio::Definicao d;
    d.titulo = carta.nome;
    // Type "R" uses half the usual height, 148.5 of 297.
    d.papel.personalizado = QSizeF(240, tipo == QLatin1String("R") ? 148.5 : 297);
    d.papel.margemTopo = 5;
    d.papel.margemBase = 15;
    d.papel.margemEsquerda = d.papel.margemDireita = 10;
    const double w = 240 - 20;
    const Formato f = FormatoDoTipo(tipo, escola);
    const bool simples = carta.cartaCob == QLatin1String("*");   // collection slip: no logo, rules or address
    const bool escolaContrato = escola && (tipo == QLatin1String("TG") || tipo == QLatin1String("N"));
    // The rules are drawn only with the normal heading, never on a collection slip or a school
    // contract.
    const bool regras = !semCabecalho && !simples && !escolaContrato;

    Banda cabecalho;
    if (semCabecalho) {
        // The band is left empty but keeps its height, so the text starts below the space reserved
        // at the top; the footer does the same at the bottom.
        cabecalho.altura = mm(200);
    } else {
        cabecalho.altura = 6;
        if (!simples && !empresa.logomarca.isEmpty()) {
            const QImage logo(empresa.logomarca);
            // A file that exists but cannot be read as an image leaves the heading at 6 instead of
            // 24.
            if (!logo.isNull()) {
                cabecalho.imagem({0, 0, 60, 22}, logo);
                cabecalho.altura = 24;
            }
        }
        if (escolaContrato && carta.nome.trimmed().toUpper() == QLatin1String("CONTRATO")) {
            cabecalho.texto({0, cabecalho.altura, w, 7}, QStringLiteral("CONTRATO DE PRESTAÇÃO DE SERVIÇOS EDUCACIONAIS"))
                .negrito()
                .tamanho(12)
                .alinha(Alinhamento::Centro);
            cabecalho.altura += 9;
        }
        if (regras) cabecalho.linha({0, cabecalho.altura - 1}, {w, cabecalho.altura - 1});
    }
    // A school contract shows its heading on the first page only; the other letters repeat it on
    // each page.
    if (escolaContrato)
        d.cabecalhoPrimeiraPagina = cabecalho;
    else
        d.cabecalhoPagina = cabecalho;

    if (semCabecalho) {
        d.rodapePagina.altura = mm(150);
    } else if (!simples) {
        d.rodapePagina.altura = 7;
        if (regras) d.rodapePagina.linha({0, 0.5}, {w, 0.5});
        d.rodapePagina
            .texto({0, 1.5, w, 5},
                   empresa.nome + QStringLiteral(" - ") + empresa.endereco + QStringLiteral(" - ") + empresa.cidade +
                       QStringLiteral(" - Fone: ") + empresa.telefone)
            .tamanho(8)
            .alinha(Alinhamento::Centro);
    }

    // The definition shares ownership of this table, so the rows outlive this call.
    auto tabela = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("LINHA"), QStringLiteral("FONTE")});
    for (const LinhaImpressa& l : linhas) tabela->acrescenta({l.texto, l.fonte});
    d.dados = tabela;
    d.detalhe.altura = mm(simples ? 21 : f.alturaLinha);
    const double x = mm(f.esquerda);
    // Four fields lie on the same spot, one per style, and each prints only when the row's FONTE
    // equals its marker. A plain line has an empty FONTE and uses the first. A new marker needs an
    // entry here as well as in PreparaLinhas, or its lines would not print.
    for (const char* estilo : {"", "<N>", "<S>", "<A>"}) {
        const QString e = QLatin1String(estilo);
        Elemento& el = d.detalhe.campo({x, 0, w - x, d.detalhe.altura}, QStringLiteral("LINHA"));
        // The font must be fixed-width, since PreparaLinhas justifies by counting characters.
        el.familia(QStringLiteral("Courier New")).tamanho(f.fonte);
        el.fonte.negrito = e == QLatin1String("<N>") || e == QLatin1String("<A>");
        el.fonte.sublinhado = e == QLatin1String("<S>") || e == QLatin1String("<A>");
        // The style is captured by value because the condition is evaluated while printing, after
        // this loop has ended.
        el.se([e](const Contexto& c) { return c.valor(QStringLiteral("FONTE")).toString() == e; });
    }
    return d;
}

// The list is written by hand and not derived from the tag values, so a new tag has to be added in
// both places. Tags that MarcadoresCliFor does not fill itself, such as "#CONTAS_SEM_JUROS#",
// depend on a registered function.
QString ListaMarcadores(bool software)
{
    QStringList l = {QStringLiteral("Dados Gerais:"),
                     QStringLiteral("#DATA# - Data do Dia"),
                     QStringLiteral("#DATAEXTENSO# - Data do Dia por Extenso"),
                     QStringLiteral("#NOMECLIFOR# - Nome do Cliente ou Fornecedor"),
                     QStringLiteral("#ENDERECO# - Endereço Completo do Cliente ou Fornecedor"),
                     QStringLiteral("#CIDADE# - Cidade e Estado do Cliente ou Fornecedor"),
                     QStringLiteral("#CEP# - CEP do Cliente ou Fornecedor"),
                     QStringLiteral("#TELEFONE# - Telefone do Cliente ou Fornecedor"),
                     QString(),
                     QStringLiteral("Dados Recibo:"),
                     QStringLiteral("#VALORRECIBO#"),
                     QStringLiteral("#RECIBOREFERENTE#"),
                     QString(),
                     QStringLiteral("Dados Cobrança:"),
                     QStringLiteral("#CONTAS_SEM_JUROS# - Impressão das contas em aberto sem juros"),
                     QStringLiteral("#CONTAS_COM_JUROS# - Impressão das contas em aberto com juros")};
    // "#PERÍODO#" is listed with its accent; Mescla tries the spelling as typed first and then the
    // one without accents.
    if (software)
        l << QString() << QStringLiteral("Dados do contrato:") << QStringLiteral("#NOMECLIENTECENTRALIZADO# - Nome do Cliente Centralizado")
          << QStringLiteral("#DOCUMENTOS# - CNPJ ou CPF, Insc.Estadual ou RG") << QStringLiteral("#VALOR# - Valor do Contrato")
          << QStringLiteral("#DIAVENCIMENTO# - Dia de Vencimento do Contrato")
          << QStringLiteral("#PRIMEIRAPARCELA# - Data da 1ª parcela do Contrato")
          << QStringLiteral("#INDICEREAJUSTE# - Índice de Reajuste do Contrato")
          << QStringLiteral("#PERÍODO# - Data inicial e final do Contrato") << QStringLiteral("#PRODUTO# - Produto do Contrato")
          << QStringLiteral("#LICENCA# - Nº de Licenças do Contrato")
          << QStringLiteral("#OBSPRODUTO# - Complemento do Produto no Contrato");
    return l.join(QLatin1Char('\n'));
}

} // namespace TextoCarta
