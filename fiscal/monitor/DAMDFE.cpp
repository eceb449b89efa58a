/*
 * Lays out the printed companion of an MDF-e from its XML. Groups are cut out of the text first
 * and fields are looked up inside their group, which keeps equal tag names of different groups
 * apart. Drawing runs from top to bottom with a moving y, appending items to a page; the list of
 * carried documents may open further pages. The sheet total is known only at the end, so page
 * numbers are first drawn as empty items and filled in afterwards by their index.
 */
#include "fiscal/monitor/DAMDFE.h"

#include "fiscal/monitor/DocumentoMDFe.h"
#include "platform/report/CodigoBarras.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <memory>
#include <stdexcept>

namespace monitor {

namespace {

constexpr double kLarguraA4 = 210, kAlturaA4 = 297, kMargemDamdfe = 8;

// The values of every element `nome` of the text, in order.
QStringList todosDamdfe(const QString& xml, const QString& nome)
{
    QStringList r;
    // Matches only a tag without attributes whose content is plain text; an element with children
    // is passed over.
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(QRegularExpression::escape(nome)));
    for (auto it = re.globalMatch(xml); it.hasNext();)
        r << it.next().captured(1).trimmed();
    return r;
}

// Splits the key into blocks of four for reading: 44 digits give eleven blocks.
QString chaveEmGruposDamdfe(const QString& chave)
{
    QStringList g;
    for (int i = 0; i < chave.size(); i += 4)
        g << chave.mid(i, 4);
    return g.join(QLatin1Char(' '));
}

QString dataHoraDamdfe(const QString& xml)
{
    // The first 19 characters leave out the zone offset, so the time prints as written, without
    // conversion: "2025-03-05T08:30:00-03:00" becomes "05/03/2025 08:30:00". Text that does not
    // parse is returned untouched.
    const QDateTime d = QDateTime::fromString(xml.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : xml;
}

// Brazilian separators, so "1234.5" prints as "1.234,50"; empty or non-numeric text prints as
// "0,00".
QString moedaDamdfe(const QString& v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'f', 2); }

// Collects the items of one page in drawing order. DamdfeDe finds some items again by index, so
// the number and order of items each method appends matter: one for a text, box or symbol, three
// for a field.
class PaginaDamdfe {
public:
    Relatorio::Pagina pagina;
    explicit PaginaDamdfe(int numero)
    {
        pagina.tamanho = QSizeF(kLarguraA4, kAlturaA4);
        pagina.numero = numero;
    }
    void texto(double x, double y, double w, double h, const QString& t, double pontos = 8, bool negrito = false,
               Relatorio::Alinhamento al = Relatorio::Alinhamento::Esquerda)
    {
        Relatorio::ItemPagina i;
        i.tipo = Relatorio::ItemPagina::Tipo::Texto;
        i.area = QRectF(x, y, w, h);
        i.texto = t;
        i.fonte.pontos = pontos;
        i.fonte.negrito = negrito;
        i.alinhamento = al;
        i.quebraLinhas = true;
        pagina.itens.push_back(i);
    }
    void caixa(double x, double y, double w, double h)
    {
        Relatorio::ItemPagina i;
        i.tipo = Relatorio::ItemPagina::Tipo::Caixa;
        i.area = QRectF(x, y, w, h);
        pagina.itens.push_back(i);
    }
    // A framed field: its caption small on top, its value below.
    void campo(double x, double y, double w, double h, const QString& rotulo, const QString& valor, double pontos = 9)
    {
        // The value must stay the last of the three items, since the sheet number is located as
        // the item just appended.
        caixa(x, y, w, h);
        texto(x + 1, y + 0.5, w - 2, 3, rotulo, 6);
        texto(x + 1, y + 3.5, w - 2, h - 4, valor, pontos, true);
    }
    void simbolo(double x, double y, double w, double h, Relatorio::TipoBarras tipo, const QString& dados)
    {
        Relatorio::ItemPagina i;
        i.tipo = Relatorio::ItemPagina::Tipo::Barras;
        i.area = QRectF(x, y, w, h);
        i.simbolo = Relatorio::CodigoBarras::gera(tipo, dados);
        pagina.itens.push_back(i);
    }
};

} // namespace

Relatorio::Documento DamdfeDe(const QString& xml)
{
    const QString inf = ElementoXml(xml, QStringLiteral("infMDFe"));
    if (inf.isEmpty())
        throw std::runtime_error("O arquivo não é um MDF-e (falta o grupo infMDFe)");
    const QRegularExpression idRe(QStringLiteral("Id=\"MDFe(\\d{44})\""));
    // Stays empty when the Id attribute does not hold exactly 44 digits after "MDFe".
    const QString chave = idRe.match(inf).captured(1);
    const QString ide = ElementoXml(inf, QStringLiteral("ide"));
    const QString emitente = ElementoXml(inf, QStringLiteral("emit"));
    const QString ender = ElementoXml(emitente, QStringLiteral("enderEmit"));
    const QString rodo = ElementoXml(inf, QStringLiteral("rodo"));
    const QString veiculo = ElementoXml(rodo, QStringLiteral("veicTracao"));
    const QString tot = ElementoXml(inf, QStringLiteral("tot"));
    // Looked up in the whole text, as is the QR code below, because both stand outside infMDFe.
    const QString prot = ElementoXml(xml, QStringLiteral("infProt"));
    const bool homologacao = TextoXml(ide, QStringLiteral("tpAmb")) == QLatin1String("2");

    Relatorio::Documento doc;
    doc.titulo = QStringLiteral("DAMDFE ") + chave;
    doc.criador = QStringLiteral("MonitorFiscalNF");
    PaginaDamdfe p(1);
    const double x = kMargemDamdfe, w = kLarguraA4 - 2 * kMargemDamdfe;
    double y = kMargemDamdfe;

    // Emitter and title.
    p.caixa(x, y, w, 30);
    p.texto(x + 2, y + 2, w - 40, 6, TextoXml(emitente, QStringLiteral("xNome")), 11, true);
    // All nine values go in through a single arg call, so a "%1" inside a name or address is not
    // taken for a placeholder. CNPJ and CPF are joined because an emitter carries one or the
    // other, and whichever exists is printed.
    p.texto(x + 2, y + 9, w - 40, 12,
            QStringLiteral("%1, %2 %3 - %4 - %5/%6  CEP %7\nCNPJ: %8   IE: %9")
                .arg(TextoXml(ender, QStringLiteral("xLgr")), TextoXml(ender, QStringLiteral("nro")), TextoXml(ender, QStringLiteral("xCpl")),
                     TextoXml(ender, QStringLiteral("xBairro")), TextoXml(ender, QStringLiteral("xMun")), TextoXml(ender, QStringLiteral("UF")),
                     TextoXml(ender, QStringLiteral("CEP")), TextoXml(emitente, QStringLiteral("CNPJ")) + TextoXml(emitente, QStringLiteral("CPF")),
                     TextoXml(emitente, QStringLiteral("IE"))),
            8);
    p.texto(x + 2, y + 22, w - 40, 7, QStringLiteral("DAMDFE - Documento Auxiliar de Manifesto Eletrônico de Documentos Fiscais"), 9, true);
    const QString qr = TextoXml(xml, QStringLiteral("qrCodMDFe"));
    // The symbol starts 34 from the right edge of the frame, while the texts beside it end 38 from
    // it.
    if (!qr.isEmpty())
        p.simbolo(x + w - 34, y + 1, 28, 28, Relatorio::TipoBarras::QrCode, qr);
    y += 32;

    // Key, authorisation and identification.
    p.caixa(x, y, w, 26);
    p.simbolo(x + 2, y + 2, w - 4, 11, Relatorio::TipoBarras::Code128, chave);
    p.texto(x + 2, y + 14, w - 4, 5, QStringLiteral("CHAVE DE ACESSO: ") + chaveEmGruposDamdfe(chave), 9, true, Relatorio::Alinhamento::Centro);
    p.texto(x + 2, y + 20, w - 4, 5,
            QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO: %1  %2")
                .arg(TextoXml(prot, QStringLiteral("nProt")), dataHoraDamdfe(TextoXml(prot, QStringLiteral("dhRecbto")))),
            8, false, Relatorio::Alinhamento::Centro);
    y += 28;
    const struct {
        const char* rotulo;
        QString valor;
    } ident[] = {{"MODELO", TextoXml(ide, QStringLiteral("mod"))},
                 {"SÉRIE", TextoXml(ide, QStringLiteral("serie"))},
                 {"NÚMERO", TextoXml(ide, QStringLiteral("nMDF"))},
                 {"FOLHA", QString()},
                 {"EMISSÃO", dataHoraDamdfe(TextoXml(ide, QStringLiteral("dhEmi")))},
                 {"UF CARREG.", TextoXml(ide, QStringLiteral("UFIni"))},
                 {"UF DESCARREG.", TextoXml(ide, QStringLiteral("UFFim"))}};
    // Runs parallel to the table above and adds up to 194, the page width less both margins. A new
    // field needs a width here, a narrower neighbour and a higher loop count.
    const double larguras[] = {18, 18, 26, 16, 54, 31, 31};
    double cx = x;
    size_t itemFolha = 0;   // the sheet's value, "1/N" once the pages are counted
    for (int i = 0; i < 7; ++i) {
        p.campo(cx, y, larguras[i], 10, QString::fromUtf8(ident[i].rotulo), ident[i].valor);
        // Index 3 is the "FOLHA" entry; moving it in the table means changing this number.
        if (i == 3)
            itemFolha = p.pagina.itens.size() - 1;
        cx += larguras[i];
    }
    y += 12;
    if (homologacao) {
        p.texto(x, y, w, 7, QStringLiteral("EMITIDO EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"), 12, true, Relatorio::Alinhamento::Centro);
        y += 8;
    }

    // Road modal: totals, vehicle, drivers.
    p.texto(x, y, w, 5, QStringLiteral("MODAL RODOVIÁRIO DE CARGA"), 9, true);
    y += 6;
    const QString percurso = todosDamdfe(ide, QStringLiteral("UFPer")).join(QStringLiteral(" > "));
    const struct {
        const char* rotulo;
        QString valor;
    } totais[] = {{"QTD. CT-e", TextoXml(tot, QStringLiteral("qCTe"))},
                  {"QTD. NF-e", TextoXml(tot, QStringLiteral("qNFe"))},
                  {"PESO TOTAL", TextoXml(tot, QStringLiteral("qCarga")) + (TextoXml(tot, QStringLiteral("cUnid")) == QLatin1String("02") ? QStringLiteral(" TON") : QStringLiteral(" KG"))},
                  {"VALOR DA CARGA", QStringLiteral("R$ ") + moedaDamdfe(TextoXml(tot, QStringLiteral("vCarga")))},
                  {"PERCURSO", percurso}};
    const double largurasTot[] = {24, 24, 40, 40, 66};
    cx = x;
    for (int i = 0; i < 5; ++i) {
        p.campo(cx, y, largurasTot[i], 10, QString::fromUtf8(totais[i].rotulo), totais[i].valor);
        cx += largurasTot[i];
    }
    y += 12;
    p.campo(x, y, 40, 10, QStringLiteral("PLACA"), TextoXml(veiculo, QStringLiteral("placa")));
    p.campo(x + 40, y, 40, 10, QStringLiteral("RNTRC"), TextoXml(rodo, QStringLiteral("RNTRC")));
    p.campo(x + 80, y, 40, 10, QStringLiteral("RENAVAM"), TextoXml(veiculo, QStringLiteral("RENAVAM")));
    p.campo(x + 120, y, 74, 10, QStringLiteral("UF / TARA (KG) / CAPACIDADE (KG)"),
            QStringLiteral("%1 / %2 / %3").arg(TextoXml(veiculo, QStringLiteral("UF")), TextoXml(veiculo, QStringLiteral("tara")),
                                               TextoXml(veiculo, QStringLiteral("capKG"))));
    y += 12;
    const QStringList nomes = todosDamdfe(veiculo, QStringLiteral("xNome")), cpfs = todosDamdfe(veiculo, QStringLiteral("CPF"));
    QStringList condutores;
    // Names and CPFs are paired by position. value(i) gives empty text when there are fewer CPFs
    // than names, where an index would run past the list.
    for (int i = 0; i < nomes.size(); ++i)
        condutores << QStringLiteral("%1  CPF %2").arg(nomes[i], cpfs.value(i));
    // Four for the caption plus four for each driver, with room for at least one line: three
    // drivers give 16.
    const double altCond = 4 + 4 * std::max<qsizetype>(1, condutores.size());
    p.campo(x, y, w, altCond, QStringLiteral("CONDUTOR(ES)"), condutores.join(QLatin1Char('\n')), 8);
    y += altCond + 2;

    // The documents carried, two keys per line; the list goes on further pages when long.
    QStringList docs;
    for (const QString& c : todosDamdfe(ElementoXml(inf, QStringLiteral("infDoc")), QStringLiteral("chCTe")))
        docs << QStringLiteral("CT-e ") + chaveEmGruposDamdfe(c);
    for (const QString& c : todosDamdfe(ElementoXml(inf, QStringLiteral("infDoc")), QStringLiteral("chNFe")))
        docs << QStringLiteral("NF-e ") + chaveEmGruposDamdfe(c);
    const QString obs = TextoXml(ElementoXml(inf, QStringLiteral("infAdic")), QStringLiteral("infCpl"));
    p.texto(x, y, w, 5, QStringLiteral("DOCUMENTOS VINCULADOS"), 9, true);
    y += 6;
    const double metade = w / 2;
    int i = 0;
    PaginaDamdfe* atual = &p;
    std::vector<std::unique_ptr<PaginaDamdfe>> seguintes;
    while (i < docs.size()) {
        // Rows stop at 269 (297 - 8 - 20), just above the remarks box, which starts at 271. The
        // limit holds on every page because it is not known in advance which one will be the last.
        // A continuation page starts its rows at 14 and so takes 63 of them, or 126 keys.
        if (y + 4 > kAlturaA4 - kMargemDamdfe - 20) {
            // The size is read before the page is added, so the first continuation page gets
            // number 2.
            seguintes.push_back(std::make_unique<PaginaDamdfe>(int(seguintes.size()) + 2));
            atual = seguintes.back().get();
            y = kMargemDamdfe;
            atual->texto(x, y, w, 5, QStringLiteral("DAMDFE %1 - DOCUMENTOS VINCULADOS (continuação)").arg(chaveEmGruposDamdfe(chave)), 9, true);
            // Must remain the second item of the page: the final loop writes the sheet number into
            // itens[1].
            atual->texto(x, y, w, 5, QString(), 9, true, Relatorio::Alinhamento::Direita);   // "FOLHA n/N", once counted
            y += 6;
        }
        atual->texto(x, y, metade, 4, docs[i++], 7);
        if (i < docs.size())
            atual->texto(x + metade, y, metade, 4, docs[i++], 7);
        y += 4;
    }
    // atual is the last page opened, or the first when the list fitted there, so the remarks are
    // printed once, at the foot of the final sheet.
    atual->campo(x, kAlturaA4 - kMargemDamdfe - 18, w, 18, QStringLiteral("OBSERVAÇÕES"), obs, 8);

    const int total = 1 + int(seguintes.size());
    p.pagina.total = total;
    // The index saved earlier still holds because items are only ever appended. The text has to be
    // set before the page is moved into the document on the next line.
    p.pagina.itens[itemFolha].texto = QStringLiteral("1/%1").arg(total);
    doc.paginas.push_back(std::move(p.pagina));
    for (auto& s : seguintes) {
        s->pagina.total = total;
        s->pagina.itens[1].texto = QStringLiteral("FOLHA %1/%2").arg(s->pagina.numero).arg(total);
        doc.paginas.push_back(std::move(s->pagina));
    }
    return doc;
}

} // namespace monitor
