/*
 * Prepares text for XML and restores it, searches lists and strings, and formats dates and time
 * zone offsets. Text going out is first tested for needing no change and otherwise rebuilt
 * character by character, with accents, markup, blanks and line breaks handled in one pass. The
 * offset of a state comes from one shared configuration: the system clock, a fixed manual text, or
 * a built-in table of states. That table depends on the summer-time period, which is worked out
 * from Sundays, Carnival and Easter.
 */
#include "fiscal/nfe/codes/TextoDataHora.h"

#include <QDateTime>
#include <stdexcept>

namespace nfe {

namespace {

// Plain letter for each character from U+00C0 to U+00FF; ' ' where there is none.
constexpr char kLatin1[] =
    "AAAAAAACEEEEIIII"   // C0-CF
    "DNOOOOO OUUUUY s"   // D0-DF
    "aaaaaaaceeeeiiii"   // E0-EF
    "dnooooo ouuuuy y";  // F0-FF

// Printable ASCII, tab and line breaks stay; any other control character (a backspace among them)
// would make the document invalid XML and becomes a blank.
inline bool mantido(char16_t u)
{
    return (u >= 0x20 && u < 0x7F) || u == '\t' || u == '\n' || u == '\r';
}

// Gives exactly one character for each one received, so lengths and positions are kept. U+00C7 has
// index 7 in kLatin1 and becomes 'C'; anything outside the handled ranges becomes a blank.
inline QChar semAcento(char16_t u)
{
    if (mantido(u))
        return QChar(u);
    if (u >= 0xC0 && u <= 0xFF)
        return QChar(kLatin1[u - 0xC0]);
    if (u == 0xAA)
        return QChar('a');
    if (u == 0xBA || u == 0xB0)
        return QChar('o');
    return QChar(' ');
}

bool ehControleOuEspaco(QChar c) { return c.unicode() <= 0x20; }

// Blanks count as well as control characters. A text made only of these comes back empty, and one
// with nothing to trim is returned as it is.
QString aparaControles(const QString& s)
{
    int ini = 0, fim = s.size();
    while (ini < fim && ehControleOuEspaco(s[ini]))
        ++ini;
    while (fim > ini && ehControleOuEspaco(s[fim - 1]))
        --fim;
    return (ini == 0 && fim == s.size()) ? s : s.mid(ini, fim - ini);
}

} // namespace

QString TiraAcentos(const QString& texto)
{
    // The buffer starts without content, which works because the loop writes every position. A
    // character outside the basic plane takes two positions and so becomes two blanks.
    QString r(texto.size(), Qt::Uninitialized);
    for (int i = 0; i < texto.size(); ++i)
        r[i] = semAcento(texto[i].unicode());
    return r;
}

namespace {
// True when the text needs no change at all: printable ASCII without markup characters, runs of
// blanks or blanks at the ends (the common case, kept without copying).
bool jaLimpo(const QString& texto)
{
    const qsizetype n = texto.size();
    if (n == 0)
        return true;
    const QChar* d = texto.constData();
    if (d[0] == QLatin1Char(' ') || d[n - 1] == QLatin1Char(' '))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = d[i].unicode();
        if (u < 0x20 || u >= 0x7F || u == '&' || u == '<' || u == '>' || u == '"' || u == '\'')
            return false;
        // Reading i + 1 stays inside the text: a blank in the last position was already ruled out
        // above.
        if (u == ' ' && d[i + 1] == QLatin1Char(' '))
            return false;
    }
    return true;
}
} // namespace

QString FiltrarTextoXML(bool retirarEspacos, const QString& texto, bool retirarAcentos,
                        bool substituirQuebrasLinha, const QString& quebraLinha)
{
    // Such a text gives the same result whatever the flags, so they need not be looked at.
    if (jaLimpo(texto))
        return texto;
    QString r;
    r.reserve(texto.size() + 16);
    const bool manterLF = quebraLinha == QLatin1String("\n");
    const int n = texto.size();
    for (int i = 0; i < n; ++i) {
        QChar c = texto[i];
        // Must come before the switch, so that characters turned into blanks are also merged with
        // neighbouring blanks.
        if (retirarAcentos)
            c = semAcento(c.unicode());
        switch (c.unicode()) {
        case '&': r += QLatin1String("&amp;"); continue;
        case '<': r += QLatin1String("&lt;"); continue;
        case '>': r += QLatin1String("&gt;"); continue;
        case '"': r += QLatin1String("&quot;"); continue;
        case '\'': r += QLatin1String("&#39;"); continue;
        case ' ':
            // Looks at the output, not the input, so only the first blank of a run is kept.
            if (retirarEspacos && !r.isEmpty() && r.back() == QLatin1Char(' '))
                continue;
            r += c;
            continue;
        case '\r':
        case '\n':
            // Without substitution the break character itself is appended after the switch, and CR
            // LF stays as two characters.
            if (!substituirQuebrasLinha)
                break;
            if (c == QLatin1Char('\r') && i + 1 < n && texto[i + 1] == QLatin1Char('\n'))
                ++i;   // CR LF is one break
            if (manterLF)
                r += QLatin1Char('\n');
            else
                r += quebraLinha;
            continue;
        default:
            break;
        }
        r += c;
    }
    // Trims both ends even when retirarEspacos is false, line breaks included.
    return aparaControles(r);
}

QString RestaurarTextoXML(const QString& texto)
{
    // Most values hold neither an entity nor a CDATA section.
    if (!texto.contains(QLatin1Char('&')) && !texto.contains(QLatin1Char('<')))
        return texto.trimmed();
    QString r = texto;
    // The content of a CDATA section is literal, so this branch returns before any entity is
    // decoded. A section without its closing mark still loses the opening one.
    const int cdata = r.indexOf(QLatin1String("<![CDATA["));
    if (cdata >= 0) {
        r.remove(cdata, 9);
        const int fim = r.indexOf(QLatin1String("]]>"));
        if (fim >= 0)
            r.remove(fim, 3);
        return r.trimmed();
    }
    r.replace(QLatin1String("&amp;"), QLatin1String("&"));
    r.replace(QLatin1String("&lt;"), QLatin1String("<"));
    r.replace(QLatin1String("&gt;"), QLatin1String(">"));
    r.replace(QLatin1String("&quot;"), QLatin1String("\""));
    r.replace(QLatin1String("&#39;"), QLatin1String("'"));
    int p;
    while ((p = r.indexOf(QLatin1String("&#x"))) >= 0) {
        int fim = r.indexOf(QLatin1Char(';'), p);
        const QString entidade = fim < 0 ? r.mid(p) : r.mid(p, fim - p + 1);
        QString hexa = entidade.mid(3);
        if (hexa.endsWith(QLatin1Char(';')))
            hexa.chop(1);
        QString conv;
        bool ok = hexa.size() % 2 == 0 && !hexa.isEmpty();
        for (int i = 0; ok && i < hexa.size(); i += 2) {
            const int v = hexa.mid(i, 2).toInt(&ok, 16);
            if (ok)
                conv += QChar(v);
        }
        r.replace(entidade, ok ? conv : hexa);
    }
    return r.trimmed();
}

// With lista "55|65", the text "65A" is found, since an item only has to be a prefix; "165" is
// not.
bool ExisteNaLista(const QString& texto, const QString& lista)
{
    // "|" + item must occur in "|" + texto: the item matches at the start of the text, or after a
    // "|" inside it. Walks the list without building any text.
    const QStringView t(texto);
    const bool temBarra = t.contains(QLatin1Char('|'));
    qsizetype inicio = 0;
    while (inicio < lista.size()) {
        qsizetype fim = lista.indexOf(QLatin1Char('|'), inicio);
        if (fim < 0)
            fim = lista.size();
        const QStringView item = QStringView(lista).mid(inicio, fim - inicio);
        // Two bars in a row give an empty item, which would match any text, so it is skipped.
        if (!item.isEmpty()) {
            if (t.startsWith(item))
                return true;
            if (temBarra)
                for (qsizetype p = t.indexOf(QLatin1Char('|')); p >= 0; p = t.indexOf(QLatin1Char('|'), p + 1))
                    if (t.mid(p + 1).startsWith(item))
                        return true;
        }
        inicio = fim + 1;
    }
    return false;
}

// Positions count from 1 and 0 means not found, which is why 1 is added to indexOf's -1. Looking
// for "b" in "abab" from 3 gives 4. A start below 1 searches from the beginning.
int PosicaoAPartir(const QString& sub, const QString& texto, int inicio)
{
    if (sub.isEmpty())
        return 0;
    return int(texto.indexOf(sub, qMax(0, inicio - 1))) + 1;
}

QString CompletaZerosEsquerda(qint64 n, int largura)
{
    if (largura <= 0)
        return QString();
    // Padding with the full width first means right() can always cut to size. A number wider than
    // largura loses its leading digits: 12345 at width 4 gives "2345".
    const QString s = QString(largura, QLatin1Char('0')) + QString::number(n);
    return s.right(largura);
}

// Yields 19 characters such as 2018-01-05T08:30:00. Fractions of a second are dropped and no
// offset is added.
QString DataHoraParaTextoXML(TDateTime valor)
{
    const QDateTime m = QDateTimeDe(valor);
    const QDate d = m.date();
    const QTime t = m.time();
    QString r;
    r.reserve(19);
    r += CompletaZerosEsquerda(d.year(), 4);
    r += QLatin1Char('-');
    r += CompletaZerosEsquerda(d.month(), 2);
    r += QLatin1Char('-');
    r += CompletaZerosEsquerda(d.day(), 2);
    r += QLatin1Char('T');
    r += CompletaZerosEsquerda(t.hour(), 2);
    r += QLatin1Char(':');
    r += CompletaZerosEsquerda(t.minute(), 2);
    r += QLatin1Char(':');
    r += CompletaZerosEsquerda(t.second(), 2);
    return r;
}

// ---- time zone ----

void TTimeZoneConf::SetModoDeteccao(TTimeZoneModoDeteccao modo)
{
    if (modo == m_modo)
        return;
    m_modo = modo;
    // The text has meaning only in manual mode: leaving that mode clears it, and entering it
    // without a text starts from the system's offset.
    if (modo != TTimeZoneModoDeteccao::tzManual)
        m_texto.clear();
    else if (m_texto.isEmpty())
        m_texto = FusoHorarioSistema();
}

void TTimeZoneConf::SetTimeZoneStr(const QString& valor)
{
    if (valor == m_texto)
        return;
    // A value given outside manual mode is dropped, so callers must set the mode first.
    if (m_modo != TTimeZoneModoDeteccao::tzManual) {
        m_texto.clear();
        return;
    }
    if (valor.trimmed().isEmpty()) {
        m_texto = FusoHorarioSistema();
        return;
    }
    auto falha = [](const char* msg) { throw std::runtime_error(msg); };
    // Every check throws on failure, so this one protects the fixed positions read below, and
    // m_texto keeps its previous value unless all of them pass.
    if (valor.size() != 6)
        falha("Tamanho de TimeZone deve ser 6. Ex: -03:00");
    if (valor[0] != QLatin1Char('+') && valor[0] != QLatin1Char('-'))
        falha("Primeiro caractere deve ser \"+,-\". Ex: -03:00");
    if (valor[3] != QLatin1Char(':'))
        falha("Quarto caractere deve ser \":\". Ex: -03:00");
    bool ok = false;
    int hora = valor.mid(1, 2).toInt(&ok);
    // Text that is not a number gets a value outside the accepted range, so it ends in the same
    // error; the minutes do likewise.
    if (!ok)
        hora = -99;
    if (hora < -11 || hora > 14)
        falha("Hora deve estar entre -11 a +14. Ex: -03:00");
    int minuto = valor.mid(4, 2).toInt(&ok);
    if (!ok)
        minuto = -99;
    if (minuto < 0 || minuto > 59)
        falha("Minuto deve estar entre 0 a 59. Ex: -03:00");
    m_texto = valor;
}

// Copies the fields directly, since going through the setters would make the result depend on the
// current mode and the order of the calls.
void TTimeZoneConf::Assign(const TTimeZoneConf& origem)
{
    m_modo = origem.m_modo;
    m_texto = origem.m_texto;
}

// One instance, created on first use and read by FusoHorarioUF on each call, so a change affects
// all later results. Access to it is not synchronized here.
TTimeZoneConf& TimeZoneConfGlobal()
{
    static TTimeZoneConf global;
    return global;
}

QString FusoHorarioSistema(TDateTime momento)
{
    // The offset is that of the given moment, so it follows the system's own summer-time rules;
    // zero or a negative value means now.
    const int segundos = (momento > 0 ? QDateTimeDe(momento) : QDateTime::currentDateTime()).offsetFromUtc();
    // The sign is written separately, so the division works on a positive number: -10800 seconds
    // is 180 minutes, giving "-03:00".
    const int minutos = std::abs(segundos) / 60;
    return QString(segundos < 0 ? QLatin1Char('-') : QLatin1Char('+')) + CompletaZerosEsquerda(minutos / 60, 2)
         + QLatin1Char(':') + CompletaZerosEsquerda(minutos % 60, 2);
}

QString FusoHorarioUF(const QString& uf, TDateTime dataHora)
{
    const TTimeZoneConf& conf = TimeZoneConfGlobal();
    switch (conf.ModoDeteccao()) {
    case TTimeZoneModoDeteccao::tzSistema: return FusoHorarioSistema(dataHora);
    case TTimeZoneModoDeteccao::tzManual: return conf.TimeZoneStr();
    case TTimeZoneModoDeteccao::tzPCN: break;
    }
    QString sigla = uf;
    // An empty state and the codes 90 and 91 use the Federal District's offset, including its
    // summer time.
    if (sigla.isEmpty() || sigla == QLatin1String("90") || sigla == QLatin1String("91"))
        sigla = QStringLiteral("DF");
    const bool verao = EhHorarioDeVerao(sigla, dataHora);
    // The dots on both sides make the search match whole abbreviations only, and it is case
    // sensitive.
    const QString marcado = QLatin1Char('.') + sigla + QLatin1Char('.');
    // Only MT and MS in this group can have verao true, so AM, RR and RO stay at -04:00 all year.
    if (QStringLiteral(".AM.RR.RO.MT.MS.").contains(marcado))
        return verao ? QStringLiteral("-03:00") : QStringLiteral("-04:00");
    if (QStringLiteral(".AP.PA.MA.PI.TO.GO.CE.RN.PB.PE.AL.SE.BA.MG.ES.RJ.SP.PR.SC.RS.DF.").contains(marcado))
        return verao ? QStringLiteral("-02:00") : QStringLiteral("-03:00");
    if (marcado == QLatin1String(".AC."))
        return QStringLiteral("-05:00");
    return QStringLiteral("-03:00");
}

bool EhHorarioDeVerao(const QString& uf, TDateTime dataHora)
{
    const QDate d = DataDe(dataHora);
    // Summer time crosses the new year, so a date before October belongs to the period begun the
    // year before: January 2018 is tested from October 2017 to February 2018.
    const int anoInicio = d.month() < 10 ? d.year() - 1 : d.year();
    const TDateTime inicio = InicioHorarioDeVerao(anoInicio);
    const TDateTime fim = FimHorarioDeVerao(anoInicio + 1);
    return inicio <= dataHora && dataHora <= fim
        && QStringLiteral(".MT.MS.GO.MG.ES.RJ.SP.PR.SC.RS.DF.").contains(QLatin1Char('.') + uf + QLatin1Char('.'));
}

TDateTime InicioHorarioDeVerao(int ano)
{
    if (ano <= 2017)
        return TerceiroDomingoDoMes(ano, 10);
    if (ano == 2018)
        return PrimeiroDomingoDoMes(ano, 11);
    // Zero means no summer time. From the 2019 start on, both limits are 0, so no later date falls
    // between them.
    return 0;
}

TDateTime FimHorarioDeVerao(int ano)
{
    if (ano >= 2020)
        return 0;
    TDateTime domingo = TerceiroDomingoDoMes(ano, 2);
    // Carnival falls on a Tuesday, so minus 2 is its Sunday, and the end then moves a week. In
    // 2015 both were 15 February, giving 22 February.
    if (domingo == DataCarnaval(ano) - 2)
        domingo += 7;
    return domingo;
}

TDateTime PrimeiroDomingoDoMes(int ano, int mes)
{
    // Seven days in a row always include a Sunday, which Qt numbers 7, so the 0 below is reached
    // only for an invalid year or month.
    for (int dia = 1; dia <= 7; ++dia)
        if (QDate(ano, mes, dia).dayOfWeek() == 7)
            return EncodeDate(ano, mes, dia);
    return 0;
}

TDateTime TerceiroDomingoDoMes(int ano, int mes)
{
    return PrimeiroDomingoDoMes(ano, mes) + 14;
}

TDateTime DataCarnaval(int ano)
{
    return DataPascoa(ano) - 47;
}

TDateTime DataPascoa(int ano)
{
    // Gauss's method with the constants for 1900 to 2099. For 2018, a is 10 and b is 0, so the sum
    // passes 9 and gives 1 April; for 2016, 2 + 3 gives 27 March.
    const int a = (19 * (ano % 19) + 24) % 30;
    const int b = (2 * (ano % 4) + 4 * (ano % 7) + 6 * a + 5) % 7;
    if (a + b > 9)
        return EncodeDate(ano, 4, a + b - 9);
    return EncodeDate(ano, 3, a + b + 22);
}

} // namespace nfe
