#include "fiscal/nfe/leitura/Leitor.h"

#include "fiscal/nfe/codes/DataHora.h"
#include "fiscal/nfe/codes/TextoDataHora.h"
#include "fiscal/nfe/document/Excecao.h"
#include "fiscal/nfe/document/Utilitarios.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <stdexcept>

namespace nfe {

namespace {

// Only a-z are raised, so positions stay the same.
QString maiusculas(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return r;
}


int digitos(const QString& s, int inicio, int n, bool& ok)
{
    const QString p = s.mid(inicio - 1, n);
    if (p.size() != n) {
        ok = false;
        return 0;
    }
    for (QChar c : p)
        if (!c.isDigit()) {
            ok = false;
            return 0;
        }
    return p.toInt();
}

[[noreturn]] void erroConversao(QStringView tag, const QString& valor)
{
    throw std::runtime_error(QStringLiteral("'%1' não é uma data ou hora válida (%2)").arg(TrechoDoValor(valor), tag.toString()).toStdString());
}

[[noreturn]] void erroNumero(QStringView tag, QStringView valor)
{
    throw std::runtime_error(QStringLiteral("'%1' não é um número válido (%2)").arg(TrechoDoValor(valor.toString()), tag.toString()).toStdString());
}

double data(QStringView tag, const QString& v, int pa, int pm, int pd)
{
    bool ok = true;
    const int a = digitos(v, pa, 4, ok), m = digitos(v, pm, 2, ok), d = digitos(v, pd, 2, ok);
    if (!ok || !QDate::isValid(a, m, d))
        erroConversao(tag, v);
    return EncodeDate(a, m, d);
}

double hora(QStringView tag, const QString& v, int ph, int pn, int ps)
{
    bool ok = true;
    const int h = digitos(v, ph, 2, ok), n = digitos(v, pn, 2, ok), s = digitos(v, ps, 2, ok);
    if (!ok || !QTime::isValid(h, n, s))
        erroConversao(tag, v);
    return (h * 3600 + n * 60 + s) / 86400.0;
}

// The same text: the kept copy holds its data alive, so equal data and size mean the text has not
// changed (a change detaches the text first).
bool mesmoTexto(const QString& a, const QString& guardado) { return a.constData() == guardado.constData() && a.size() == guardado.size(); }

// Position of `agulha` in `texto` from `de`, or -1: a plain scan, quicker than the library's search
// for the short tags and group texts the reader looks into; past the first few hundred characters
// the tag's first character is found by the library's vectorised search, so a long text (a large
// additional information) is crossed at memory speed.
qsizetype procura(QStringView texto, QStringView agulha, qsizetype de = 0)
{
    const qsizetype n = texto.size(), m = agulha.size();
    if (m == 0)
        return de <= n ? de : -1;
    const char16_t* t = texto.utf16();
    const char16_t* a = agulha.utf16();
    const char16_t primeiro = a[0];
    qsizetype i = de < 0 ? 0 : de;
    for (const qsizetype curto = std::min(n - m + 1, i + 256); i < curto; ++i)
        if (t[i] == primeiro && std::char_traits<char16_t>::compare(t + i, a, size_t(m)) == 0)
            return i;
    while (i + m <= n) {
        const qsizetype p = texto.indexOf(QChar(primeiro), i);
        if (p < 0 || p + m > n)
            return -1;
        if (std::char_traits<char16_t>::compare(t + p, a, size_t(m)) == 0)
            return p;
        i = p + 1;
    }
    return -1;
}

// Position of the first '<' of d[de, n), or -1. The tags of a group are a few characters apart:
// the first stretch is looked at in place, cheaper than a call into the library, and a long text
// between two tags (a large additional information) is crossed by the library's vectorised search.
inline qsizetype proximaTag(const QChar* d, qsizetype n, qsizetype de)
{
    const qsizetype curto = std::min(n, de + 64);
    for (qsizetype i = de; i < curto; ++i)
        if (d[i] == QLatin1Char('<'))
            return i;
    if (curto >= n)
        return -1;
    const qsizetype p = QStringView(d + curto, n - curto).indexOf(QLatin1Char('<'));
    return p < 0 ? -1 : curto + p;
}

// A number of the document: digits with one decimal separator, "." or ",", the last one written;
// marks of thousands before it ("1.234,56", "1,234.56") must be the other character and group
// three digits. Anything else ("12,34,56", "abc") is refused as a bad date is, never read as
// another value.
double numero(QStringView tag, QStringView texto)
{
    // Plain numbers ("123", "-4.5600") are read digit by digit: an integer mantissa divided by an
    // exact power of ten is the correctly rounded value.
    {
        const QStringView t = texto.trimmed();
        qsizetype i = 0;
        const bool negativo = !t.isEmpty() && t[0] == QLatin1Char('-');
        if (negativo)
            ++i;
        qint64 mantissa = 0;
        int digitos = 0, decimais = -1;
        bool simples = i < t.size();
        for (; simples && i < t.size(); ++i) {
            const QChar c = t[i];
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                mantissa = mantissa * 10 + (c.unicode() - '0');
                if (++digitos > 15)
                    simples = false;
                if (decimais >= 0)
                    ++decimais;
            } else if (c == QLatin1Char('.') && decimais < 0) {
                decimais = 0;
            } else {
                simples = false;
            }
        }
        if (simples && digitos > 0) {
            static const double potencias[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            const double r = double(mantissa) / potencias[decimais < 0 ? 0 : decimais];
            return negativo ? -r : r;
        }
    }
    QString v = texto.trimmed().toString();
    const qsizetype ultimo = std::max(v.lastIndexOf(QLatin1Char('.')), v.lastIndexOf(QLatin1Char(',')));
    if (ultimo >= 0) {
        const QChar decimal = v.at(ultimo);
        const QChar milhar = decimal == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
        QString inteira = v.left(ultimo);
        if (inteira.contains(decimal))
            erroNumero(tag, texto);
        if (inteira.contains(milhar)) {
            const QStringList grupos = inteira.split(milhar);
            for (qsizetype i = 1; i < grupos.size(); ++i)
                if (grupos[i].size() != 3)
                    erroNumero(tag, texto);
            inteira = grupos.join(QString());
        }
        v = inteira + QLatin1Char('.') + v.mid(ultimo + 1);
    }
    bool ok = false;
    const double r = v.toDouble(&ok);
    if (!ok || !std::isfinite(r))
        erroNumero(tag, texto);
    return r;
}

} // namespace

TLeitor::TLeitor()
{
    for (int i = 0; i <= 10; ++i)
        m_niveis.append(QString());
}

void RemoveTodos(QString& texto, QStringView trecho)
{
    qsizetype p = procura(texto, trecho);
    if (p < 0 || trecho.isEmpty())
        return;
    QString r;
    r.reserve(texto.size());
    qsizetype de = 0;
    while (p >= 0) {
        r.append(QStringView(texto).mid(de, p - de));
        de = p + trecho.size();
        p = procura(texto, trecho, de);
    }
    r.append(QStringView(texto).mid(de));
    texto = r;
}

qsizetype PosicaoUtf8Invalida(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Plain ASCII eight bytes at a time.
        while (i + 8 <= n) {
            quint64 w;
            std::memcpy(&w, p + i, 8);
            if (w & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int tam;
        quint32 minimo;
        if (c >= 0xC2 && c <= 0xDF) {
            tam = 2;
            minimo = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            tam = 3;
            minimo = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            tam = 4;
            minimo = 0x10000;
        } else {
            return i;
        }
        if (i + tam > n)
            return i;
        quint32 cp = c & (0x7Fu >> tam);
        for (int k = 1; k < tam; ++k) {
            const unsigned cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += tam;
    }
    return -1;
}

QString TextoXmlUtf8(const QByteArray& bytes, const QString& origem)
{
    const qsizetype pos = PosicaoUtf8Invalida(bytes);
    if (pos >= 0) {
        const QByteArrayView antes(bytes.constData(), pos);
        const qsizetype linha = antes.count('\n') + 1;
        const qsizetype coluna = pos - (antes.lastIndexOf('\n') + 1) + 1;
        throw EFisDFeException(QStringLiteral("O arquivo %1 não está em UTF-8 válido: byte 0x%2 inválido na posição %3 (linha %4, coluna %5). "
                                              "O documento não foi lido.")
                                   .arg(origem, QString::number(uchar(bytes.at(pos)), 16).toUpper())
                                   .arg(pos + 1)
                                   .arg(linha)
                                   .arg(coluna));
    }
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    return QString::fromUtf8(bom ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes));
}

bool TLeitor::LerArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível abrir o arquivo: %1").arg(caminho).toStdString());
    // Lines end in CR LF, as the reader expects of a file.
    const QStringList linhas = TextoXmlUtf8(f.readAll(), caminho).split(QLatin1Char('\n'));
    QString r;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        if (i == linhas.size() - 1 && linhas[i].isEmpty())
            break;
        QString l = linhas[i];
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        r += l + QStringLiteral("\r\n");
    }
    Arquivo = r;
    return true;
}

void TLeitor::DefinirGrupo(int nivel, const QString& texto)
{
    if (nivel < 1 || nivel > 10)
        return;
    m_niveis[0] = Arquivo;
    m_donos[0] = Arquivo;
    m_niveis[nivel] = texto;
    m_donos[nivel] = donoDe(texto);
    Grupo = texto;
}

const QString& TLeitor::donoDe(const QString& texto) const
{
    if (texto.data_ptr().isMutable() || texto.isEmpty())
        return texto;
    const QChar* p = texto.constData();
    for (const QString& d : m_donos)
        if (d.data_ptr().isMutable() && p >= d.constData() && p + texto.size() <= d.constData() + d.size())
            return d;
    return texto;
}

void TLeitor::poeNivel(int nivel, qsizetype inicio, qsizetype tamanho)
{
    const QString& pai = m_niveis[nivel - 1];
    m_niveis[nivel] = GruposSemCopia ? QString::fromRawData(pai.constData() + inicio, tamanho) : pai.mid(inicio, tamanho);
    // A copy holds its own data; a view (or the parent's whole text given back) needs the parent's.
    m_donos[nivel] = m_niveis[nivel].data_ptr().isMutable() ? m_niveis[nivel] : m_donos[nivel - 1];
}

QString TLeitor::ExtrairGrupo(int nivel, const QString& aberturaOrig, const QString& fechamentoOrig, int ocorrencia)
{
    m_niveis[0] = Arquivo;
    m_donos[0] = Arquivo;
    const QString abertura = aberturaOrig.trimmed();
    QString fechamento = fechamentoOrig.trimmed();
    if (fechamento.isEmpty())
        fechamento = abertura;
    if (nivel < 1 || nivel > 10)
        return {};
    // Positions in the parent's text; only the group found is copied, so reading a group of a large
    // document costs the search, never a copy of the document.
    const QString& pai = m_niveis[nivel - 1];
    const QStringView tudo(pai);
    Grupo.clear();
    // A group whose name never opens in the parent is absent: answered from the parent's list of
    // names, without searching its text (most optional groups of an item are absent).
    const IndiceNomes::Posicoes* q = nullptr;
    if (!abertura.isEmpty() && std::all_of(abertura.cbegin(), abertura.cend(), [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); })) {
        NomesDoTexto& nomes = m_nomes[nivel - 1];
        if (!mesmoTexto(pai, nomes.texto)) {
            nomes.dono = m_donos[nivel - 1];
            nomes.indexa(pai);
        }
        q = nomes.nomes.acha<false>(QStringView(abertura), false);
        if (!q || (q->abre < 0 && q->abreEspaco < 0 && q->abreDoisPontos < 0))
            return {};
        // The first occurrence of a group whose closing tag has the same name: its place comes from
        // the index (the searches below would find the same tags).
        if (ocorrencia == 1 && fechamento == abertura) {
            const qsizetype tam = abertura.size();
            const qsizetype p = q->fecha >= 0 ? q->fecha : q->fechaDoisPontos;
            qsizetype ate = p >= 0 ? p + tam + 3 : tudo.size();
            qsizetype ini = -1;
            for (qsizetype a : {q->abre, q->abreEspaco, q->abreDoisPontos})
                if (a >= 0 && a + tam + 2 <= ate) {
                    ini = a;
                    break;
                }
            if (ini < 0)
                return {};
            if (p < 0 || p >= ini) {
                while (ate > ini && tudo.at(ate - 1).isSpace())
                    --ate;
                poeNivel(nivel, ini, ate - ini);
                Grupo = m_niveis[nivel];
                return Grupo;
            }
        }
    }
    const QString fecha = QStringLiteral("</") + fechamento + QLatin1Char('>');
    const QString fechaPrefixo = QStringLiteral("</") + fechamento + QLatin1Char(':');
    qsizetype de = 0;
    for (int k = 1; k < ocorrencia; ++k) {
        // The first closing tag is in the index (a group repeated after the items of a document
        // is not looked for across them).
        const qsizetype p = k == 1 && q && fechamento == abertura ? q->fecha : procura(tudo, fecha, de);
        if (p < 0)
            return {};
        de = p + fechamento.size() + 3;
    }
    auto acha = [&](qsizetype a, qsizetype b) {
        const QStringView t = tudo.mid(a, b - a);
        qsizetype p = procura(t, fecha);
        if (p < 0)
            p = procura(t, fechaPrefixo);
        return p < 0 ? qsizetype(-1) : a + p;
    };
    qsizetype ate = tudo.size();
    qsizetype p = acha(de, ate);
    if (p >= 0)
        ate = p + fechamento.size() + 3;
    const QStringView trecho = tudo.mid(de, ate - de);
    qsizetype ini = procura(trecho, QString(QLatin1Char('<') + abertura + QLatin1Char('>')));
    if (ini < 0)
        ini = procura(trecho, QString(QLatin1Char('<') + abertura + QLatin1Char(' ')));
    if (ini < 0)
        ini = procura(trecho, QString(QLatin1Char('<') + abertura + QLatin1Char(':')));
    if (ini < 0)
        return {};
    ini += de;
    p = acha(ini, ate);
    if (p >= 0)
        ate = p + fechamento.size() + 3;
    while (ate > ini && tudo.at(ate - 1).isSpace())
        --ate;
    poeNivel(nivel, ini, ate - ini);
    Grupo = m_niveis[nivel];
    return Grupo;
}

void TLeitor::IndiceNomes::limpa()
{
    if (++m_geracao == 0) {
        for (Entrada& e : m_t)
            e.geracao = 0;
        m_geracao = 1;
    }
    m_usados = 0;
}

namespace {

// Element names are short: a hash of their length and three of their characters spreads them well.
template <bool SemCaixa>
inline char16_t letra(char16_t c)
{
    if constexpr (SemCaixa)
        return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    return c;
}

template <bool SemCaixa>
inline quint32 espalha(const char16_t* n, qsizetype tam)
{
    if (tam == 0)
        return 0;
    quint32 h = quint32(tam) * 0x9E3779B1u;
    h ^= quint32(letra<SemCaixa>(n[0])) * 0x85EBCA77u;
    h ^= quint32(letra<SemCaixa>(n[tam - 1])) * 0xC2B2AE3Du;
    h ^= quint32(letra<SemCaixa>(n[tam / 2])) * 0x27D4EB2Fu;
    return h ^ (h >> 15);
}

template <bool SemCaixa>
inline bool mesmoNome(const char16_t* a, const char16_t* b, qsizetype tam)
{
    if constexpr (!SemCaixa)
        return std::memcmp(a, b, size_t(tam) * sizeof(char16_t)) == 0;
    for (qsizetype i = 0; i < tam; ++i)
        if (letra<true>(a[i]) != letra<true>(b[i]))
            return false;
    return true;
}

// Whether `c` ends an element's name in a tag: '>', ':', '<', and a blank in an opening tag. The
// letters of a name are told apart by their first comparison.
inline bool terminaNome(QChar c, bool fecha)
{
    const char16_t u = c.unicode();
    return u <= u'>' && (u == u'>' || u == u':' || u == u'<' || (!fecha && u == u' '));
}

} // namespace

template <bool SemCaixa>
Q_ALWAYS_INLINE TLeitor::IndiceNomes::Posicoes* TLeitor::IndiceNomes::acha(QStringView nome, bool cria)
{
    if (cria && (m_usados + 1) * 2 > qsizetype(m_t.size()))
        cresce();
    const char16_t* n = nome.utf16();
    const qsizetype tam = nome.size();
    const size_t mascara = m_t.size() - 1;
    for (size_t i = espalha<SemCaixa>(n, tam) & mascara;; i = (i + 1) & mascara) {
        Entrada& e = m_t[i];
        if (e.geracao != m_geracao) {
            if (!cria)
                return nullptr;
            e.nome = nome;
            e.p = Posicoes();
            e.geracao = m_geracao;
            ++m_usados;
            return &e.p;
        }
        if (e.nome.size() == tam && mesmoNome<SemCaixa>(e.nome.utf16(), n, tam))
            return &e.p;
    }
}

void TLeitor::IndiceNomes::cresce()
{
    std::vector<Entrada> velho;
    velho.swap(m_t);
    m_t.assign(velho.size() * 2, Entrada());
    const quint32 g = m_geracao;
    m_geracao = 1;
    m_usados = 0;
    for (const Entrada& e : velho)
        if (e.geracao == g)
            *(m_semCaixa ? acha<true>(e.nome, true) : acha<false>(e.nome, true)) = e.p;
}

void TLeitor::NomesDoTexto::indexa(const QString& t)
{
    nomes.limpa();
    texto = t;
    const QChar* d = texto.constData();
    const qsizetype n = texto.size();
    // From one "<" to the next (proximaTag): a long text between tags costs no loop of its own.
    for (qsizetype i = proximaTag(d, n, 0); i >= 0 && i + 1 < n; i = proximaTag(d, n, i + 1)) {
        const bool fecha = d[i + 1] == QLatin1Char('/');
        const qsizetype ini = i + 1 + (fecha ? 1 : 0);
        qsizetype j = ini;
        while (j < n && !terminaNome(d[j], fecha))
            ++j;
        if (j < n && d[j] != QLatin1Char('<')) {
            IndiceNomes::Posicoes& p = *nomes.acha<false>(QStringView(d + ini, j - ini), true);
            qsizetype& onde = fecha ? (d[j] == QLatin1Char('>') ? p.fecha : p.fechaDoisPontos)
                                    : (d[j] == QLatin1Char('>') ? p.abre : d[j] == QLatin1Char(' ') ? p.abreEspaco : p.abreDoisPontos);
            if (onde < 0)
                onde = i;
        }
        i = j - 1;
    }
}

TLeitor::IndiceNomes::Posicoes TLeitor::procuraNoGrupo(QStringView tag) const
{
    // First "<TAG>" and "</TAG>" of the group, a-z case not counting.
    IndiceNomes::Posicoes r;
    const QChar* d = Grupo.constData();
    const qsizetype n = Grupo.size(), m = tag.size();
    auto igual = [&](qsizetype de) {
        for (qsizetype k = 0; k < m; ++k) {
            char16_t c = d[de + k].unicode();
            if (c >= u'a' && c <= u'z')
                c = char16_t(c - 32);
            if (c != tag[k].unicode())
                return false;
        }
        return true;
    };
    for (qsizetype i = proximaTag(d, n, 0); i >= 0 && (r.abre < 0 || r.fecha < 0); i = proximaTag(d, n, i + 1)) {
        const bool fecha = i + 1 < n && d[i + 1] == QLatin1Char('/');
        const qsizetype ini = i + 1 + (fecha ? 1 : 0);
        if (ini + m < n && d[ini + m] == QLatin1Char('>') && igual(ini)) {
            qsizetype& onde = fecha ? r.fecha : r.abre;
            if (onde < 0)
                onde = i;
        }
    }
    return r;
}

void TLeitor::indexaGrupo()
{
    // One pass over the group notes where each "<NAME>" and "</NAME>" first occurs (names in
    // capitals): every field of the group is then found without searching the text again.
    m_indice.limpa();
    m_donoLido = donoDe(Grupo);
    m_grupoLido = Grupo;
    const QChar* d = m_grupoLido.constData();
    const qsizetype n = m_grupoLido.size();
    for (qsizetype i = proximaTag(d, n, 0); i >= 0; i = proximaTag(d, n, i + 1)) {
        qsizetype j = i + 1;
        while (j < n && (d[j].unicode() > u'>' || (d[j] != QLatin1Char('>') && d[j] != QLatin1Char('<'))))
            ++j;
        if (j >= n)
            break;
        if (d[j] == QLatin1Char('<')) {
            i = j - 1;
            continue;
        }
        const bool fecha = j > i + 1 && d[i + 1] == QLatin1Char('/');
        IndiceNomes::Posicoes& p = *m_indice.acha<true>(QStringView(d + i + 1 + (fecha ? 1 : 0), j - i - 1 - (fecha ? 1 : 0)), true);
        qsizetype& onde = fecha ? p.fecha : p.abre;
        if (onde < 0)
            onde = i;
        i = j;
    }
}

namespace {

// A tag in capitals (a-z raised, blanks at both ends dropped) in a buffer: no allocation for the
// usual short names.
class TagMaiuscula {
public:
    explicit TagMaiuscula(QAnyStringView t)
    {
        if (t.isEmpty())   // most fields are read without a stop tag
            return;
        t.visit([this](auto s) {
            qsizetype a = 0, b = s.size();
            while (a < b && QChar(s[a]).isSpace())
                ++a;
            while (b > a && QChar(s[b - 1]).isSpace())
                --b;
            if (b - a > qsizetype(sizeof m_buffer / sizeof *m_buffer)) {
                m_longa = maiusculas(QAnyStringView(s).toString().mid(a, b - a));
                m_vista = m_longa;
                return;
            }
            for (qsizetype i = a; i < b; ++i) {
                const char16_t c = QChar(s[i]).unicode();
                m_buffer[i - a] = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
            }
            m_vista = QStringView(m_buffer, b - a);
        });
    }
    QStringView vista() const { return m_vista; }

private:
    char16_t m_buffer[64];
    QString m_longa;
    QStringView m_vista;
};

} // namespace

QVariant TLeitor::LerCampo(TFormatoCampo formato, QAnyStringView tagOrig, QAnyStringView paradaOrig)
{
    const TagMaiuscula maiuscula(tagOrig);
    const QStringView tag = maiuscula.vista();
    // The first field read from a group is looked for in its text; from the second on the group is
    // indexed once and every field is found in the index.
    const TagMaiuscula paradaMaiuscula(paradaOrig);
    IndiceNomes::Posicoes achado, parada;
    if (!mesmoTexto(Grupo, m_grupoLido) && !mesmoTexto(Grupo, m_grupoProcurado)) {
        m_donoProcurado = donoDe(Grupo);
        m_grupoProcurado = Grupo;
        achado = procuraNoGrupo(tag);
        if (!paradaMaiuscula.vista().isEmpty())
            parada = procuraNoGrupo(paradaMaiuscula.vista());
    } else {
        if (!mesmoTexto(Grupo, m_grupoLido))
            indexaGrupo();
        if (const IndiceNomes::Posicoes* p = m_indice.acha<true>(tag, false))
            achado = *p;
        if (!paradaMaiuscula.vista().isEmpty())
            if (const IndiceNomes::Posicoes* p = m_indice.acha<true>(paradaMaiuscula.vista(), false))
                parada = *p;
    }
    const int o = int(achado.abre);
    const int fim = int(achado.fecha);
    int c;
    if (!paradaMaiuscula.vista().isEmpty()) {
        c = int(parada.abre);
        if (c < 0)
            c = o;
    } else {
        c = fim;
    }
    // Positions from 1 as the rule is written: absent is 0.
    const int o1 = o + 1, c1 = c + 1;
    QStringView vista;
    if (!(o1 > c1)) {
        int inicio;
        if (o >= 0)
            inicio = o + int(tag.size()) + 2;
        else {
            const int ultimo = int(QStringView(Grupo).left(c < 0 ? 0 : c).lastIndexOf(QLatin1Char('>')));
            inicio = ultimo + 1;
        }
        if (fim >= 0 && fim >= inicio)
            vista = QStringView(Grupo).mid(inicio, fim - inicio).trimmed();
    }
    const int kind = int(formato);
    if (kind > 15)
        throw std::runtime_error(QStringLiteral("Tag <%1> com conteúdo inválido. %2").arg(tag.toString(), vista.toString()).toStdString());
    switch (formato) {
    case TFormatoCampo::fcTexto:
        return RestaurarTextoXML(vista.toString());
    case TFormatoCampo::fcNumerico:
        return vista.toString();
    case TFormatoCampo::fcInteiro: {
        // The digits of the value, as one number (0 when none, or too large for an integer).
        qint64 v = 0;
        bool algum = false;
        for (QChar ch : vista)
            if (ch.isDigit()) {
                algum = true;
                v = v * 10 + ch.digitValue();
                if (v > std::numeric_limits<int>::max())
                    return 0;
            }
        return algum ? int(v) : 0;
    }
    case TFormatoCampo::fcData:
    case TFormatoCampo::fcDataHora:
    case TFormatoCampo::fcHora:
    case TFormatoCampo::fcDataSemSeparador:
    case TFormatoCampo::fcHoraSemSeparador:
    case TFormatoCampo::fcDataBR:
    case TFormatoCampo::fcSemFormato:
        break;
    default:
        return vista.isEmpty() ? 0.0 : numero(tag, vista);
    }
    const QString bruto = vista.toString();
    if (bruto.isEmpty())
        return 0.0;
    switch (formato) {
    case TFormatoCampo::fcData:
        return data(tag, bruto, 1, 6, 9);
    case TFormatoCampo::fcDataHora:
        if (bruto.contains(QLatin1Char('/')))
            return data(tag, bruto, 7, 4, 1) + hora(tag, bruto, 11, 14, 17);
        return data(tag, bruto, 1, 6, 9) + hora(tag, bruto, 12, 15, 18);
    case TFormatoCampo::fcHora:
        return hora(tag, bruto, 1, 4, 7);
    case TFormatoCampo::fcDataSemSeparador:
        return data(tag, bruto, 1, 5, 7);
    case TFormatoCampo::fcHoraSemSeparador:
        return hora(tag, bruto, 1, 3, 5);
    case TFormatoCampo::fcDataBR:
        return data(tag, bruto, 7, 4, 1);
    case TFormatoCampo::fcSemFormato:
        return data(tag, bruto, 1, 5, 7) + hora(tag, bruto, 9, 11, 13);
    default:
        return numero(tag, bruto);
    }
}

QString TLeitor::LerCNPJouCPF(const QString& parada)
{
    QString r = LerCampo(TFormatoCampo::fcTexto, QStringLiteral("CNPJ"), parada).toString();
    if (r.trimmed().isEmpty())
        r = LerCampo(TFormatoCampo::fcTexto, QStringLiteral("CPF"), parada).toString();
    return r;
}

int PosicaoAtributo(const QString& atributo, const QString& texto, int inicio)
{
    const int de = inicio > 0 ? inicio - 1 : 0;
    if (atributo.endsWith(QLatin1Char('=')))
        return texto.indexOf(atributo, de) + 1;
    int p = texto.indexOf(atributo + QLatin1Char('='), de);
    if (p < 0)
        p = texto.indexOf(atributo + QLatin1Char(' '), de);
    return p + 1;
}

QString TLeitor::LerAtributo(const QString& atributoOrig, const QString& tagOrig)
{
    const QString atributo = atributoOrig.trimmed();
    if (atributo.isEmpty())
        return {};
    const QString tag = tagOrig.trimmed();
    const int t = tag.isEmpty() ? 0 : Grupo.indexOf(tag) + 1;
    int p = PosicaoAtributo(atributo, Grupo, 1);
    if (t > 0 && p > 0 && p < t)
        p = PosicaoAtributo(atributo, Grupo, t);
    if (p <= 0)
        return {};
    // The value between the first pair of quotes (double or single) after the attribute's name.
    const QStringView resto = QStringView(Grupo).mid(p - 1 + atributo.size());
    const qsizetype aspas = resto.indexOf(QLatin1Char('"'));
    const qsizetype apos = resto.indexOf(QLatin1Char('\''));
    QChar q;
    if (aspas >= 0 && (apos < 0 || aspas < apos))
        q = QLatin1Char('"');
    else if (apos >= 0)
        q = QLatin1Char('\'');
    else
        return {};
    const qsizetype a = resto.indexOf(q);
    const qsizetype b = resto.indexOf(q, a + 1);
    if (b < 0)
        return {};
    const QString v = resto.mid(a + 1, b - a - 1).trimmed().toString();
    return v.isEmpty() ? QString() : RestaurarTextoXML(v);
}

int TLeitor::PosicaoUltima(const QString& padrao, const QString& texto) const
{
    return texto.lastIndexOf(padrao) + 1;
}

} // namespace nfe
