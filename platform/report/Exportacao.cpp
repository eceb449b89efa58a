#include "platform/report/Exportacao.h"

#include "platform/core/ArquivoAtomico.h"
#include "platform/core/Codificacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <stdexcept>
#include <xlsxwriter.h>

#include <cerrno>

namespace Relatorio {

namespace {

// Whether a text goes quoted in a comma-separated field: it holds a comma, a quote or a line break.
bool precisaAspas(QChar c) { return c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n'); }

// A text as a comma-separated field: quoted, its quotes doubled, when it holds a comma, a quote
// or a line break.
void acrescentaCampoCsv(QString& linha, const QString& t)
{
    if (std::none_of(t.cbegin(), t.cend(), precisaAspas)) {
        linha += t;
        return;
    }
    linha += QLatin1Char('"');
    for (const QChar c : t) {
        if (c == QLatin1Char('"')) linha += QLatin1Char('"');
        linha += c;
    }
    linha += QLatin1Char('"');
}

// The page's text items in reading order: top to bottom (tops within 0.01 mm make one line), then
// left to right, each line in the order the items were placed where they tie.
std::vector<const ItemPagina*> textosEmOrdem(const Pagina& p)
{
    std::vector<const ItemPagina*> textos;
    textos.reserve(p.itens.size());
    for (const ItemPagina& i : p.itens)
        if (i.tipo == ItemPagina::Tipo::Texto) textos.push_back(&i);
    // A layout places its items in that order already, each line at one height: then no item comes
    // before one placed earlier, and the sort would leave them as they are.
    const bool emOrdem = std::adjacent_find(textos.begin(), textos.end(), [](const ItemPagina* a, const ItemPagina* b) {
                             const double ta = a->area.top(), tb = b->area.top();
                             return ta == tb ? b->area.left() < a->area.left() : tb - ta <= 0.01;
                         }) == textos.end();
    if (!emOrdem)
        std::stable_sort(textos.begin(), textos.end(), [](const ItemPagina* a, const ItemPagina* b) {
            if (qAbs(a->area.top() - b->area.top()) > 0.01) return a->area.top() < b->area.top();
            return a->area.left() < b->area.left();
        });
    return textos;
}

// Calls campo(item, primeiroDaLinha) for the texts in order and fimDeLinha() after each line.
template <typename Campo, typename FimDeLinha>
void percorreLinhas(const std::vector<const ItemPagina*>& textos, Campo campo, FimDeLinha fimDeLinha)
{
    for (size_t i = 0; i < textos.size();) {
        const double topo = textos[i]->area.top();
        for (size_t primeiro = i; i < textos.size() && qAbs(textos[i]->area.top() - topo) <= 0.01; ++i) campo(*textos[i], i == primeiro);
        fimDeLinha();
    }
}

// The page written byte by byte when every character keeps its code in Windows-1252 (below U+0080
// and from U+00A0 to U+00FF: the usual text); empty when one does not.
QByteArray csvLatin1(const std::vector<const ItemPagina*>& textos)
{
    // room for the most a text can take (every character a quote, doubled, in quotes) and a line
    // end after each; cut to what was written
    qsizetype maximo = 0;
    for (const ItemPagina* t : textos) maximo += 2 * t->texto.size() + 5;
    QByteArray saida(maximo, Qt::Uninitialized);
    char* p = saida.data();
    bool latin1 = true;
    percorreLinhas(
        textos,
        [&](const ItemPagina& item, bool primeiro) {
            if (!latin1) return;
            if (!primeiro) *p++ = ',';
            // written as it is read; the rare text to be quoted is written again
            const char16_t* t = reinterpret_cast<const char16_t*>(item.texto.constData());
            const qsizetype n = item.texto.size();
            char* const inicio = p;
            bool fora = false, aspas = false;
            for (qsizetype i = 0; i < n; ++i) {
                const char16_t u = t[i];
                fora |= u > 0xFF || char16_t(u - 0x80) < 0x20;
                aspas |= precisaAspas(QChar(u));
                *p++ = char(u);
            }
            if (fora) {
                latin1 = false;
                return;
            }
            if (!aspas) return;
            p = inicio;
            *p++ = '"';
            for (qsizetype i = 0; i < n; ++i) {
                if (t[i] == u'"') *p++ = '"';
                *p++ = char(t[i]);
            }
            *p++ = '"';
        },
        [&] {
            *p++ = '\r';
            *p++ = '\n';
        });
    if (!latin1) return {};
    saida.truncate(p - saida.constData());
    return saida;
}

// The lines of one page: texts at the same height, left to right, joined by commas, in
// Windows-1252 (a long report writes hundreds of thousands of lines).
QByteArray textoCsvPagina(const Pagina& p)
{
    const std::vector<const ItemPagina*> textos = textosEmOrdem(p);
    if (textos.empty()) return {};
    QByteArray bytes = csvLatin1(textos);
    if (!bytes.isEmpty()) return bytes;
    // characters the code page gives other codes, or has not: the page's text converted as a whole
    QString pagina;
    percorreLinhas(
        textos,
        [&](const ItemPagina& item, bool primeiro) {
            if (!primeiro) pagina += QLatin1Char(',');
            acrescentaCampoCsv(pagina, item.texto);
        },
        [&] { pagina += QLatin1String("\r\n"); });
    return Codificacao::paraWindows1252(pagina);
}

} // namespace

QByteArray textoCsv(const Documento& documento)
{
    QByteArray saida;
    for (const Pagina& p : documento.paginas) saida += textoCsvPagina(p);
    return saida;
}

void exportaCsv(const Documento& documento, const QString& caminho)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    ArquivoAtomico arquivo(caminho);
    arquivo.abre();
    // a page at a time: no second copy of a long report's text
    for (const Pagina& p : documento.paginas) arquivo.escreve(textoCsvPagina(p));
    arquivo.confirma();
}

void exportaCsv(DiagramacaoProgressiva& diagramacao, const QString& caminho)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    ArquivoAtomico arquivo(caminho);
    arquivo.abre();
    const auto escreveProntas = [&] {
        std::vector<Pagina> prontas = diagramacao.retiraProntas();
        for (const Pagina& p : prontas) arquivo.escreve(textoCsvPagina(p));
        diagramacao.devolve(std::move(prontas));
    };
    diagramacao.leituraAdiante();
    escreveProntas();
    while (diagramacao.avanca()) escreveProntas();
    escreveProntas();
    arquivo.confirma();
}

void exportaCsv(Definicao definicao, const QString& caminho)
{
    DiagramacaoProgressiva diagramacao(std::move(definicao));
    exportaCsv(diagramacao, caminho);
}

void exportaXlsx(const QString& caminho, const QStringList& cabecalho, const std::vector<QVariantList>& linhas,
                 const QString& nomePlanilha)
{
    size_t i = 0;
    exportaXlsx(
        caminho, cabecalho,
        [&](QVariantList& linha) {
            if (i >= linhas.size()) return false;
            linha = linhas[i++];
            return true;
        },
        nomePlanilha);
}

void exportaXlsx(const QString& caminho, const QStringList& cabecalho, const std::function<bool(QVariantList&)>& proxima,
                 const QString& nomePlanilha)
{
    const auto falha = [&caminho](const char* motivo) {
        throw std::runtime_error(QStringLiteral("Não foi possível gravar a planilha \"%1\": %2")
                                     .arg(caminho, QString::fromUtf8(motivo)).toStdString());
    };
    // written beside the target and renamed, like every file another program opens
    ArquivoAtomico arquivo(caminho);
    const QByteArray nome = QFile::encodeName(arquivo.reservaTemporario());
    // Row by row to a scratch file beside the target, each row freed once written, so a sheet of any
    // size takes the same memory (texts are written in their cells, not in a shared table).
    QByteArray pasta = QFile::encodeName(QFileInfo(caminho).absolutePath());
    lxw_workbook_options opcoes{};
    opcoes.constant_memory = LXW_TRUE;
    opcoes.tmpdir = pasta.data();
    lxw_workbook* livro = workbook_new_opt(nome.constData(), &opcoes);
    if (!livro) falha("arquivo não pôde ser criado");
    lxw_worksheet* folha = workbook_add_worksheet(livro, nomePlanilha.left(31).toUtf8().constData());
    lxw_format* negrito = workbook_add_format(livro);
    format_set_bold(negrito);
    lxw_format* data = workbook_add_format(livro);
    format_set_num_format(data, "dd/mm/yyyy");
    lxw_format* dataHora = workbook_add_format(livro);
    format_set_num_format(dataHora, "dd/mm/yyyy hh:mm:ss");
    for (int c = 0; c < cabecalho.size(); ++c)
        worksheet_write_string(folha, 0, lxw_col_t(c), cabecalho[c].toUtf8().constData(), negrito);
    // A row that cannot be given leaves nothing behind: no workbook, no scratch file.
    const auto escreveLinhas = [&] {
        QVariantList valores;
        for (lxw_row_t linha = 1; proxima(valores); ++linha) {
            for (int c = 0; c < valores.size(); ++c) {
                const QVariant& v = valores[c];
                const lxw_col_t col = lxw_col_t(c);
                if (!v.isValid() || v.isNull()) continue;
                if (v.metaType() == QMetaType::fromType<Currency>()) {
                    worksheet_write_number(folha, linha, col, v.value<Currency>().toDouble(), nullptr);
                    continue;
                }
                switch (v.metaType().id()) {
                case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double: case QMetaType::Float:
                case QMetaType::UInt: case QMetaType::Short:
                    worksheet_write_number(folha, linha, col, v.toDouble(), nullptr);
                    break;
                case QMetaType::QDate: {
                    // Taken as it is: made a date and time, each date would look up the local time zone.
                    const QDate d = v.toDate();
                    lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                    worksheet_write_datetime(folha, linha, col, &dt, data);
                    break;
                }
                case QMetaType::QDateTime: {
                    const QDateTime d = v.toDateTime();
                    lxw_datetime dt{d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(),
                                    double(d.time().second())};
                    worksheet_write_datetime(folha, linha, col, &dt, dataHora);
                    break;
                }
                case QMetaType::Bool:
                    worksheet_write_boolean(folha, linha, col, v.toBool(), nullptr);
                    break;
                default:
                    worksheet_write_string(folha, linha, col, v.toString().toUtf8().constData(), nullptr);
                }
            }
        }
    };
    try {
        escreveLinhas();
    } catch (...) {
        lxw_workbook_free(livro);
        arquivo.descarta();
        throw;
    }
    errno = 0;
    if (workbook_close(livro) != LXW_NO_ERROR) {
        const int erro = errno;
        arquivo.descarta();
        falha(MotivoErroSistema(erro).toUtf8().constData());
    }
    arquivo.confirmaExterno();
}

} // namespace Relatorio
