/*
 * Translates buffered lines of tagged text into one ESC/POS byte stream and sends it to a port.
 * Traduz scans each line for tags, turning known ones into commands and the rest into code page
 * 850 text. Setting tags such as the QR and region ones emit nothing at once: their values wait in
 * an Estado until the tag that uses them. Imprimir joins translation, emptying of the buffer and
 * delivery. Regiao and AlturaQRCode help callers lay out page mode before anything is printed.
 */
#include "platform/devices/PosPrinter.h"

#include "platform/core/Codificacao.h"
#include "platform/devices/Portas.h"

#include <QRegularExpression>
#include <stdexcept>

namespace {

constexpr char ESC = 0x1B, GS = 0x1D, FS = 0x1C, LF = 0x0A;

// Builds commands from a list because many contain zero bytes, which would end a C string. Each
// value is cut to its low eight bits.
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray r;
    for (int c : b) r.append(char(c));
    return r;
}

// ESC/POS takes 16-bit values low byte first: 300 becomes 0x2C 0x01.
QByteArray dois(int v) { return bytes({v & 0xFF, (v >> 8) & 0xFF}); }

// Lives for one Traduz call and carries over from one buffer line to the next, so a QR setting
// holds for later codes until another tag changes it.
struct Estado {
    int tipoQR = 2, erroQR = 0, larguraQR = 4;
    int esquerda = 0, topo = 0, largura = 0, altura = 0, espaco = 0;
};

} // namespace

// There is no opening tag for the group: the values are stored as they are met, and the closing
// </mp_configurar> sends the region, so it has to come last.
QString TFisPosPrinter::Regiao(int esquerda, int topo, int largura, int altura) const
{
    return QStringLiteral("<mp_esquerda>%1</mp_esquerda><mp_topo>%2</mp_topo><mp_largura>%3</mp_largura><mp_altura>%4</mp_altura>"
                          "<mp_espaco>%5</mp_espaco></mp_configurar>")
        .arg(esquerda).arg(topo).arg(largura).arg(altura).arg(EspacoEntreLinhas);
}

// An estimate in dots for reserving space. With 100 characters and LarguraModulo 4: (100 + 24) /
// 25 = 4 steps, 21 + 16 = 37 modules, 148 dots.
int TFisPosPrinter::AlturaQRCode(int tamanhoTexto) const
{
    // version grows with the text: roughly 21 modules plus 4 per 25 bytes
    const int modulos = 21 + 4 * ((tamanhoTexto + 24) / 25);
    return modulos * LarguraModulo;
}

// Leaves the buffer as it is, so the bytes can be looked at without printing. textoExtra goes in
// as one more line after the buffered ones.
QByteArray TFisPosPrinter::Traduz(const QString& textoExtra, int copias) const
{
    // Matches letters and underscores between the brackets, so text such as "<5" or "a < b" is
    // never taken for a tag.
    static const QRegularExpression tag(QStringLiteral("(</?[a-zA-Z_]+>)"));
    QStringList linhas = Buffer;
    if (!textoExtra.isEmpty()) linhas << textoExtra;
    QByteArray saida;
    Estado e;
    e.larguraQR = LarguraModulo;
    for (const QString& bruta : linhas) {
        QString linha = bruta;
        linha.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        int pos = 0;
        // Stays true unless the line holds a rule, a cut or a feed; those already move the paper,
        // and a further line feed would add a blank line.
        bool avanca = true;
        auto texto = [&](const QString& t) { saida += Codificacao::paraCodificacao(t, "CP850").replace('\n', LF); };
        // Takes the text up to the closing tag and moves pos past it, so tags inside the content
        // are not interpreted. Without the closing tag it takes the rest of this line; content
        // never runs on into the next buffer line.
        auto conteudo = [&](int de, const QString& fim) {
            const int f = int(linha.indexOf(fim, de));
            const QString c = f < 0 ? linha.mid(de) : linha.mid(de, f - de);
            pos = f < 0 ? int(linha.size()) : f + int(fim.size());
            return c;
        };
        while (pos < linha.size()) {
            const auto m = tag.match(linha, pos);
            if (!m.hasMatch()) { texto(linha.mid(pos)); break; }
            texto(linha.mid(pos, m.capturedStart() - pos));
            // Closing tags are also written in capitals ("</N>").
            const QString t = m.captured(1).startsWith(QLatin1String("</")) ? m.captured(1).toLower() : m.captured(1);
            // Must move before the branches below, because conteudo starts reading here and then
            // sets pos again.
            pos = int(m.capturedEnd());
            if (t == QLatin1String("</zera>")) saida += bytes({ESC, '@', ESC, 't', 2});
            else if (t == QLatin1String("</ce>")) saida += bytes({ESC, 'a', 1});
            else if (t == QLatin1String("</ae>")) saida += bytes({ESC, 'a', 0});
            else if (t == QLatin1String("</ad>")) saida += bytes({ESC, 'a', 2});
            else if (t == QLatin1String("</fn>")) saida += bytes({ESC, '!', 0, GS, '!', 0});
            else if (t == QLatin1String("<c>")) saida += bytes({ESC, '!', 1});
            else if (t == QLatin1String("</c>")) saida += bytes({ESC, '!', 0});
            else if (t == QLatin1String("<n>")) saida += bytes({ESC, 'E', 1});
            else if (t == QLatin1String("</n>")) saida += bytes({ESC, 'E', 0});
            else if (t == QLatin1String("<e>")) saida += bytes({GS, '!', 0x10});
            else if (t == QLatin1String("</e>")) saida += bytes({GS, '!', 0});
            else if (t == QLatin1String("</logo>")) saida += bytes({FS, 'p', 1, 0});
            else if (t == QLatin1String("</linha_simples>")) { saida += QByteArray(ColunasFonteNormal, '-') + LF; avanca = false; }
            else if (t == QLatin1String("</lf>")) saida += LF;
            else if (t == QLatin1String("</linha_dupla>")) { saida += QByteArray(ColunasFonteNormal, '=') + LF; avanca = false; }
            else if (t == QLatin1String("</corte_total>")) { saida += bytes({ESC, 'd', 3, GS, 'V', 0}); avanca = false; }
            else if (t == QLatin1String("</corte>")) { saida += bytes({ESC, 'd', 3, GS, 'V', 1}); avanca = false; }
            else if (t == QLatin1String("</pular_linhas>")) { saida += bytes({ESC, 'd', LinhasPular}); avanca = false; }
            else if (t == QLatin1String("<qrcode_tipo>")) e.tipoQR = conteudo(pos, QStringLiteral("</qrcode_tipo>")).toInt();
            else if (t == QLatin1String("<qrcode_error>")) e.erroQR = qBound(0, conteudo(pos, QStringLiteral("</qrcode_error>")).toInt(), 3);
            else if (t == QLatin1String("<qrcode_largura>")) e.larguraQR = conteudo(pos, QStringLiteral("</qrcode_largura>")).toInt();
            else if (t == QLatin1String("<qrcode>")) {
                // The QR content is encoded as UTF-8, unlike the printed text, and its length is
                // counted in those bytes.
                const QByteArray dados = conteudo(pos, QStringLiteral("</qrcode>")).toUtf8();
                // The order matters: model, module width and error correction are set first, then
                // the data is stored, and the last command prints what was stored.
                saida += bytes({GS, '(', 'k', 4, 0, '1', 'A', 48 + e.tipoQR, 0});
                saida += bytes({GS, '(', 'k', 3, 0, '1', 'C', e.larguraQR});
                saida += bytes({GS, '(', 'k', 3, 0, '1', 'E', 48 + e.erroQR});
                // The length covers the three bytes '1', 'P', '0' as well as the data: 300 bytes
                // give 303, sent as 0x2F 0x01.
                saida += bytes({GS, '(', 'k'}) + dois(int(dados.size()) + 3) + bytes({'1', 'P', '0'}) + dados;
                saida += bytes({GS, '(', 'k', 3, 0, '1', 'Q', '0'});
            }
            else if (t == QLatin1String("<mp>")) saida += bytes({ESC, 'L'});
            else if (t == QLatin1String("</mp>")) saida += bytes({0x0C});   // print the page and leave page mode
            else if (t == QLatin1String("<mp_esquerda>")) e.esquerda = conteudo(pos, QStringLiteral("</mp_esquerda>")).toInt();
            else if (t == QLatin1String("<mp_topo>")) e.topo = conteudo(pos, QStringLiteral("</mp_topo>")).toInt();
            else if (t == QLatin1String("<mp_largura>")) e.largura = conteudo(pos, QStringLiteral("</mp_largura>")).toInt();
            else if (t == QLatin1String("<mp_altura>")) e.altura = conteudo(pos, QStringLiteral("</mp_altura>")).toInt();
            else if (t == QLatin1String("<mp_espaco>")) e.espaco = conteudo(pos, QStringLiteral("</mp_espaco>")).toInt();
            else if (t == QLatin1String("</mp_configurar>")) {
                saida += bytes({ESC, 'W'}) + dois(e.esquerda) + dois(e.topo) + dois(e.largura) + dois(e.altura);
                // Without a spacing of its own the region uses 60, the same figure AlturaLinhas
                // assumes, so estimated and printed heights agree.
                saida += bytes({ESC, '3', e.espaco > 0 ? e.espaco : 60});
            } else texto(t);   // not a tag of ours: printed as text
        }
        // An empty buffer line reaches this point with nothing added and so prints as a blank
        // line.
        if (avanca) saida += LF;
    }
    QByteArray todas;
    // Zero or negative copies still give one. Each copy repeats the full stream, cuts included.
    for (int i = 0; i < qMax(1, copias); ++i) todas += saida;
    return todas;
}

// The buffer is emptied before anything can throw, so lines of a failed receipt do not turn up on
// the next one; to try again the caller has to append them anew.
void TFisPosPrinter::Imprimir(const QString& textoExtra, int copias)
{
    const QByteArray dados = Traduz(textoExtra, copias);
    Buffer.clear();
    if (!m_ativo) throw std::runtime_error("Impressora não está ativa");
    Portas::envia(Porta, dados);
}
