/*
 * Builds a document's XML, its TXT form and a list of alerts side by side. A caller clears the
 * state, then opens and closes groups and writes fields in document order, each call appending to
 * the XML. When a TXT layout is loaded, opening a group also copies that group's layout lines and
 * each field fills its slot in them, until a last step strips the leftovers. TagNivel holds the
 * path of open groups for the alerts, IDNivel the group whose lines are being filled. Problems
 * with a value are recorded as alerts and the writing goes on.
 */
#include "fiscal/nfe/document/Gerador.h"

#include "fiscal/nfe/document/Utilitarios.h"

#include "fiscal/nfe/codes/DataHora.h"
#include "fiscal/nfe/codes/TextoDataHora.h"
#include "fiscal/nfe/codes/Validacao.h"

#include <cmath>

namespace nfe {

namespace {

constexpr char16_t kFimSlot = 0xA8;   // "¨", the end of a TXT field slot

int casasDecimais(TFormatoCampo f)
{
    switch (f) {
    case TFormatoCampo::fcDecimal2: return 2;
    case TFormatoCampo::fcDecimal3: return 3;
    case TFormatoCampo::fcDecimal4: return 4;
    case TFormatoCampo::fcDecimal6: return 6;
    case TFormatoCampo::fcDecimal8: return 8;
    case TFormatoCampo::fcDecimal10: return 10;
    default: return -1;
    }
}

// Reads a value as a number whatever type it holds. Only text can fail: ok then becomes false and
// the result is 0.
double comoReal(const TValorCampo& v, bool* ok = nullptr)
{
    if (ok)
        *ok = true;
    return std::visit([ok](const auto& x) -> double {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, QString>) {
            bool conv = false;
            // A comma is taken as the decimal point, so "12,5" reads as 12.5, while "1.234,5" ends
            // up with two points and fails.
            const double d = QString(x).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&conv);
            if (ok)
                *ok = conv;
            return conv ? d : 0.0;
        } else if constexpr (std::is_same_v<X, Currency>) {
            return x.toDouble();
        } else {
            return double(x);
        }
    }, v.valor());
}

QString digitos(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (c.isDigit())
            r += c;
    return r;
}

// Trimmed text, without touching texts that have nothing to trim (the usual case).
inline QString apara(const QString& s)
{
    if (s.isEmpty() || (s.front().unicode() > 0x20 && s.back().unicode() > 0x20))
        return s;
    return s.trimmed();
}

// Leaves the tag without its ">", so the caller can end it as an empty element or close it and add
// an end tag.
QString abreTag(const QString& tag, const QString& atributo)
{
    return atributo.isEmpty() ? QLatin1Char('<') + tag : QLatin1Char('<') + tag + QLatin1Char(' ') + atributo;
}

} // namespace

QString TValorCampo::comoTexto() const
{
    return std::visit([](const auto& x) -> QString {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, QString>)
            return x;
        else if constexpr (std::is_same_v<X, Currency>)
            return FormatarDecimal(x, 4);
        else
            return QString::number(x);
    }, m_v);
}

// Works in integers on raw(), the value times 10000. For 1.2350 at two places: inteiro is 1, frac
// 2350, div 100 and q 23 with remainder 50; twice 50 reaches 100, so q becomes 24 and the text
// 1.24.
QString FormatarDecimal(Currency valor, int casas, QChar separador)
{
    // Exact: round the four-place fixed point to `casas` places, half away from zero.
    const int64_t raw = valor.raw();
    const bool negativo = raw < 0;
    const uint64_t abs = negativo ? uint64_t(-raw) : uint64_t(raw);
    uint64_t inteiro = abs / 10000;
    uint64_t frac = abs % 10000;   // four places
    const int usadas = qMin(casas, 4);
    if (casas < 4) {
        uint64_t div = 1;
        for (int i = casas; i < 4; ++i)
            div *= 10;
        const uint64_t escala = 10000 / div;
        uint64_t q = frac / div;
        if (frac % div * 2 >= div)
            ++q;
        // Rounding up may carry: 0.9999 at two places gives q = 100, which wraps to 0 and raises
        // the integer part to 1, hence 1.00. With no places escala is 1, so a rounded-up half goes
        // straight to the integer part.
        if (q >= escala) {
            q -= escala;
            ++inteiro;
        }
        frac = q;
    }
    // Filled from the end backwards, so the lowest digits go in first. A raw value has at most 15
    // integer digits; with separator and sign that leaves room for 31 decimal places.
    char buffer[48];
    char* fim = buffer + sizeof(buffer);
    char* p = fim;
    // Places beyond the four stored ones are zeros: 1.5 at six places is 1.500000.
    for (int i = 4; i < casas; ++i)
        *--p = '0';
    for (int i = 0; i < usadas; ++i) {
        *--p = char('0' + frac % 10);
        frac /= 10;
    }
    if (casas > 0)
        *--p = char(separador.toLatin1());
    do {
        *--p = char('0' + inteiro % 10);
        inteiro /= 10;
    } while (inteiro);
    // The sign is kept only if a non-zero digit is left: -0.0040 at two places prints 0.00.
    bool temValor = false;
    for (char* q = p; q < fim; ++q)
        temValor = temValor || (*q >= '1' && *q <= '9');
    if (negativo && temValor)
        *--p = '-';
    return QString::fromLatin1(p, fim - p);
}

// Infinity and NaN print as zero. Rounding acts on the binary value, so a double 1.005 at two
// places gives 1.00, where a Currency of 1.005 gives 1.01.
QString FormatarDecimal(double valor, int casas, QChar separador)
{
    if (!std::isfinite(valor))
        valor = 0;
    // Round half away from zero at the requested places, then print exactly that many.
    const double escala = std::pow(10.0, casas);
    double arred = std::round(valor * escala) / escala;
    if (arred == 0)
        arred = 0;   // no "-0.00"
    QString r = QString::number(arred, 'f', casas);
    if (separador != QLatin1Char('.'))
        r.replace(QLatin1Char('.'), separador);
    return r;
}

// Clears the output and the alerts but leaves Opcoes, Prefixo and the TXT layout as they are, so
// the next document starts with the same settings.
void TGerador::Limpar()
{
    ArquivoFormatoXML.clear();
    ArquivoFormatoTXT.clear();
    ListaDeAlertas.clear();
    TagNivel.clear();
    IDNivel.clear();
}

void TGerador::GravarAlerta(const QString& id, const QString& tag, const QString& descricao, const QString& alerta)
{
    if (alerta.trimmed().isEmpty())
        return;
    QString linha = Opcoes.FormatoAlerta;
    linha.replace(QLatin1String("%TAGNIVEL%"), TagNivel);
    linha.replace(QLatin1String("%TAG%"), tag);
    linha.replace(QLatin1String("%ID%"), id);
    linha.replace(QLatin1String("%MSG%"), alerta);
    linha.replace(QLatin1String("%DESCRICAO%"), descricao.trimmed());
    ListaDeAlertas.append(linha);
}

namespace {
// Position of "<nome>" in the path, or -1 (without building the marker text).
qsizetype procuraGrupo(const QString& caminho, QStringView nome)
{
    for (qsizetype p = caminho.indexOf(QLatin1Char('<')); p >= 0; p = caminho.indexOf(QLatin1Char('<'), p + 1)) {
        const qsizetype fim = p + 1 + nome.size();
        if (fim < caminho.size() && caminho.at(fim) == QLatin1Char('>') && QStringView(caminho).mid(p + 1, nome.size()) == nome)
            return p;
    }
    return -1;
}
} // namespace

// A leading "/" makes the call a closing one; anything else is an opening, including text with
// attributes. The text goes into the XML as given, so attribute values have to arrive escaped.
void TGerador::GravarGrupo(const QString& grupoOriginal, const QString& id, bool identar)
{
    const bool fecha = grupoOriginal.startsWith(QLatin1Char('/'));
    QString grupo = grupoOriginal;
    if (!Prefixo.isEmpty())
        grupo = fecha ? QLatin1Char('/') + Prefixo + grupoOriginal.mid(1) : Prefixo + grupoOriginal;

    // The identifier only matters to the TXT rendering; closing a group keeps the current one.
    if (!LayoutArquivoTXT.isEmpty() && !fecha) {
        // IDNivel is set first because iniciaGrupoTXT may fill an attribute through preencheTXT,
        // which looks for the lines of IDNivel.
        IDNivel = id.toUpper();
        iniciaGrupoTXT(id, grupo);
    }

    if (IgnorarTagNivel.isEmpty() || !ExisteNaLista(grupo, IgnorarTagNivel)) {
        if (!fecha) {
            TagNivel += QLatin1Char('<');
            TagNivel += grupo;
            TagNivel += QLatin1Char('>');
        } else {
            const QStringView nome = QStringView(grupo).mid(1);
            // procuraGrupo() needs ">" right after the name, so it cannot find a det opened with
            // an attribute such as nItem. The path is cut from the first "<det" on instead, along
            // with whatever was nested in it.
            if (nome.startsWith(QLatin1String("det"))) {
                const qsizetype p = TagNivel.indexOf(QLatin1String("<det"));
                if (p >= 0)
                    TagNivel.truncate(p);
            } else {
                const qsizetype p = procuraGrupo(TagNivel, nome);
                if (p >= 0)
                    TagNivel.remove(p, nome.size() + 2);
            }
        }
    }

    // The level drops before a closing tag is written and rises after an opening one, so both
    // stand at the same indent. It is tracked even when IdentarXML is off.
    if (identar && fecha)
        --Opcoes.NivelIdentacao;
    if (!IgnorarTagIdentacao.isEmpty() && ExisteNaLista(grupo, IgnorarTagIdentacao))
        --Opcoes.NivelIdentacao;

    if (Opcoes.IdentarXML)
        ArquivoFormatoXML += QString(qMax(0, Opcoes.TamanhoIdentacao * Opcoes.NivelIdentacao), QLatin1Char(' '));
    ArquivoFormatoXML += QLatin1Char('<');
    ArquivoFormatoXML += grupo;
    ArquivoFormatoXML += QLatin1Char('>');
    if (Opcoes.IdentarXML)
        ArquivoFormatoXML += QLatin1String("\r\n");

    if (identar && !fecha)
        ++Opcoes.NivelIdentacao;
}

// texto is written as it is, so escaping is the caller's part; with vazio set it is ignored.
void TGerador::escreveElemento(const QString& tag, const QString& atributo, const QString& texto, bool vazio)
{
    if (Opcoes.IdentarXML)
        ArquivoFormatoXML += QString(qMax(0, Opcoes.TamanhoIdentacao * Opcoes.NivelIdentacao), QLatin1Char(' '));
    if (vazio) {
        if (Opcoes.TagVaziaNoFormatoResumido) {
            ArquivoFormatoXML += abreTag(tag, atributo);
            ArquivoFormatoXML += QLatin1String("/>");
        } else {
            ArquivoFormatoXML += abreTag(tag, atributo);
            ArquivoFormatoXML += QLatin1String("></");
            ArquivoFormatoXML += tag;
            ArquivoFormatoXML += QLatin1Char('>');
        }
    } else {
        ArquivoFormatoXML += QLatin1Char('<');
        ArquivoFormatoXML += tag;
        if (!atributo.isEmpty()) {
            ArquivoFormatoXML += QLatin1Char(' ');
            ArquivoFormatoXML += atributo;
        }
        ArquivoFormatoXML += QLatin1Char('>');
        ArquivoFormatoXML += texto;
        ArquivoFormatoXML += QLatin1String("</");
        ArquivoFormatoXML += tag;
        ArquivoFormatoXML += QLatin1Char('>');
    }
    if (Opcoes.IdentarXML)
        ArquivoFormatoXML += QLatin1String("\r\n");
}

// Turns the value into text and a vazio flag by format, checks its length, then fills the TXT slot
// and writes the element. ocorrencia below 0 skips the field, 1 makes it mandatory, and other
// values make it optional. A failed check adds an alert but does not keep the element from being
// written.
void TGerador::GravarCampo(TFormatoCampo formato, const QString& idOriginal, const QString& tagOriginal, int minimo,
                           int maximo, int ocorrencia, const TValorCampo& valor, const QString& descricao,
                           bool escapar, const QString& atributoOriginal)
{
    if (ocorrencia < 0)
        return;
    const QString id = apara(idOriginal);
    const QString atributo = apara(atributoOriginal);
    const QString tag = Prefixo.isEmpty() ? apara(tagOriginal) : Prefixo + apara(tagOriginal);
    const bool obrigatorio = ocorrencia == 1;

    QString texto;
    bool vazio = false;
    const int casas = casasDecimais(formato);
    switch (formato) {
    case TFormatoCampo::fcTexto:
    case TFormatoCampo::fcTextoZeros:
        texto = apara(valor.comoTexto());
        // Empty text is not padded, so a missing value stays missing; "42" with minimo 5 becomes
        // 00042.
        if (formato == TFormatoCampo::fcTextoZeros && !texto.isEmpty() && texto.size() < minimo)
            texto = texto.rightJustified(minimo, QLatin1Char('0'));
        vazio = texto.isEmpty();
        break;
    case TFormatoCampo::fcTextoOriginal:
        texto = valor.comoTexto();
        vazio = texto.isEmpty();
        break;
    case TFormatoCampo::fcInteiro: {
        // A qint64 is taken as it is, since a detour through double can lose digits above 2^53.
        // Other types must hold a whole number, or n is 0.
        qint64 n = 0;
        bool inteiro = true;
        if (auto p = std::get_if<qint64>(&valor.valor()))
            n = *p;
        else {
            const double d = comoReal(valor, &inteiro);
            inteiro = inteiro && std::floor(d) == d;
            n = inteiro ? qint64(d) : 0;
        }
        texto = QString::number(n);
        if (texto.size() < minimo)
            texto = texto.rightJustified(minimo, QLatin1Char('0'));
        // Zero counts as missing only in an optional field; a mandatory one writes its zeros.
        vazio = n == 0 && !obrigatorio;
        break;
    }
    case TFormatoCampo::fcNumerico:
        texto = apara(valor.comoTexto());
        vazio = texto.isEmpty();
        if (!ValidarNumeros(texto))
            GravarAlerta(id, tag, descricao, kMsgConteudoInvalido);
        break;
    case TFormatoCampo::fcData:
    case TFormatoCampo::fcDataHora:
    case TFormatoCampo::fcDataSemSeparador:
    case TFormatoCampo::fcDataBR:
    case TFormatoCampo::fcHora:
    case TFormatoCampo::fcHoraSemSeparador: {
        const double d = comoReal(valor);
        const QDateTime m = QDateTimeDe(d);
        const bool ehHora = formato == TFormatoCampo::fcHora || formato == TFormatoCampo::fcHoraSemSeparador;
        // Midnight counts as no time, and a value whose whole part is 0 as no date, even when it
        // has a time of day.
        if (ehHora)
            vazio = m.time() == QTime(0, 0);
        else
            vazio = std::floor(d) == 0;
        switch (formato) {
        case TFormatoCampo::fcData: texto = m.date().toString(QStringLiteral("yyyy-MM-dd")); break;
        case TFormatoCampo::fcDataHora: texto = m.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")); break;
        case TFormatoCampo::fcDataSemSeparador: texto = m.date().toString(QStringLiteral("yyyyMMdd")); break;
        case TFormatoCampo::fcDataBR: texto = m.date().toString(QStringLiteral("dd/MM/yyyy")); break;
        case TFormatoCampo::fcHora: texto = m.time().toString(QStringLiteral("hh:mm:ss")); break;
        default: texto = m.time().toString(QStringLiteral("hhmmss")); break;
        }
        if (vazio)
            texto.clear();
        break;
    }
    // Text stays empty and vazio false, so the element is written with no content even when the
    // field is optional.
    case TFormatoCampo::fcSemFormato:
        break;
    case TFormatoCampo::fcLogico:
        texto = comoReal(valor) != 0 ? QStringLiteral("true") : QStringLiteral("false");
        break;
    default: {   // decimals
        bool zero = false;
        if (auto c = std::get_if<Currency>(&valor.valor())) {
            zero = c->isZero();
            const bool inteiro = c->raw() % Currency::Escala == 0;
            texto = (Opcoes.SuprimirDecimais && inteiro) ? FormatarDecimal(*c, 0, Opcoes.DecimalChar)
                                                         : FormatarDecimal(*c, casas, Opcoes.DecimalChar);
        } else {
            bool ok = true;
            const double d = comoReal(valor, &ok);
            zero = d == 0;
            // Unreadable text also makes zero true, so an optional field is left out and a
            // mandatory one is written as 0.00.
            if (!ok)
                texto = QStringLiteral("0.00");
            else if (Opcoes.SuprimirDecimais && std::floor(d) == d)
                texto = FormatarDecimal(d, 0, Opcoes.DecimalChar);
            else
                texto = FormatarDecimal(d, casas, Opcoes.DecimalChar);
        }
        vazio = zero && !obrigatorio;
        // The limits leave out the decimal separator, so one more character is allowed for it: a
        // maximo of 15 accepts 16 characters.
        if (!Opcoes.SuprimirDecimais) {
            ++minimo;
            ++maximo;
        }
        break;
    }
    }

    QString alerta;
    // A minimo of 0 lets a mandatory field be empty without an alert.
    if (obrigatorio && vazio && minimo > 0)
        alerta = kMsgNenhumValor;
    const int tamanho = texto.size();
    if (tamanho > 0 && tamanho < minimo)
        alerta = kMsgMenorMinimo;
    if (tamanho > maximo)
        alerta = kMsgMaiorMaximo;
    if (!alerta.isEmpty() && !vazio && alerta != kMsgNenhumValor)
        alerta += QLatin1String(" [") + TrechoDoValor(valor.comoTexto()) + QLatin1Char(']');
    if (!alerta.isEmpty())
        GravarAlerta(id, tag, descricao, alerta);

    if (Opcoes.SomenteValidar)
        return;
    // The TXT gets the tag without Prefixo and the text before XML escaping. An empty value is
    // passed too: it clears the slot, and FinalizarTXT then keeps the record because its line no
    // longer equals the layout's.
    if (!LayoutArquivoTXT.isEmpty())
        preencheTXT(apara(tagOriginal), vazio ? QString() : texto);

    if (obrigatorio && vazio) {
        escreveElemento(tag, atributo, QString(), true);
    } else if (obrigatorio || !vazio) {
        // Done after the length check, so an & counts there as one character and not as five.
        if (escapar && (formato == TFormatoCampo::fcTexto || formato == TFormatoCampo::fcTextoOriginal
                        || formato == TFormatoCampo::fcTextoZeros || formato == TFormatoCampo::fcNumerico))
            texto = FiltrarTextoXML(Opcoes.RetirarEspacos, texto, Opcoes.RetirarAcentos, true, Opcoes.QuebraLinha);
        escreveElemento(tag, atributo, texto, false);
    }
}

// Chooses by digit count: 1 to 11 digits are written as CPF, none or 12 and more as CNPJ. With
// preencheZeros, "123" becomes a CPF of 00000000123.
void TGerador::GravarCampoCNPJCPF(const QString& idCNPJ, const QString& idCPF, const QString& documento,
                                  bool obrigatorio, bool preencheZeros)
{
    QString d = digitos(documento);
    int n = d.size();
    if (n >= 1 && n <= 11) {
        if (preencheZeros && n != 11) {
            d = d.rightJustified(11, QLatin1Char('0'));
            n = 11;
        }
        GravarCampo(TFormatoCampo::fcTexto, idCPF, QStringLiteral("CPF"), 0, 11, obrigatorio ? 1 : 0, d,
                    QStringLiteral("CPF"));
        if (!ValidarCPF(d))
            GravarAlerta(idCPF, QStringLiteral("CPF"), QStringLiteral("CPF"), kMsgConteudoInvalido);
    } else {
        // An empty optional document is not padded, so it stays absent; more than 14 digits are
        // cut to the first 14.
        if (preencheZeros && (obrigatorio || n > 0) && n != 14) {
            d = n > 14 ? d.left(14) : d.rightJustified(14, QLatin1Char('0'));
            n = 14;
        }
        GravarCampo(TFormatoCampo::fcTexto, idCNPJ, QStringLiteral("CNPJ"), 0, 14, obrigatorio ? 1 : 0, d,
                    QStringLiteral("CNPJ"));
        if (n > 0 && !ValidarCNPJ(d))
            GravarAlerta(idCNPJ, QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), kMsgConteudoInvalido);
    }
    // Possible only without preencheZeros, which has already brought n to 11, 14 or 0.
    if (n != 0 && n != 11 && n != 14)
        GravarAlerta(idCNPJ + QLatin1Char('-') + idCPF, QStringLiteral("CNPJ-CPF"), QStringLiteral("CNPJ/CPF"),
                     kMsgConteudoInvalido);
}

void TGerador::GravarCampoCNPJ(const QString& id, const QString& cnpj, int codigoPais, bool obrigatorio)
{
    if (codigoPais == 1058) {
        const QString d = digitos(cnpj);
        GravarCampo(TFormatoCampo::fcNumerico, id, QStringLiteral("CNPJ"), 14, 14, obrigatorio ? 1 : 0, d,
                    QStringLiteral("CNPJ(MF)"));
        if (!ValidarCNPJ(d))
            GravarAlerta(id, QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"), kMsgConteudoInvalido);
    } else {
        // For any other codigoPais the number is ignored and an empty CNPJ element is written; the
        // minimum of 0 keeps it from raising an alert.
        GravarCampo(TFormatoCampo::fcTexto, id, QStringLiteral("CNPJ"), 0, 0, 1, QString(), QStringLiteral("CNPJ"));
    }
}

// ---- TXT rendering ----

void TGerador::iniciaGrupoTXT(const QString& id, const QString& grupo)
{
    const QString marca = QLatin1Char('<') + id.toUpper() + QLatin1Char('>');
    // Copies the layout lines of this id with their slots still open. A repeated group gets a
    // fresh copy each time it is opened.
    for (const QString& linha : LayoutArquivoTXT)
        if (linha.toUpper().contains(marca))
            ArquivoFormatoTXT += linha + QLatin1Char('\r');
    // An attribute of the group is a field too: det nItem="1" passes nItem and 1 to preencheTXT.
    // Only the first attribute is read.
    const int eq = grupo.indexOf(QLatin1String("=\""));
    if (eq >= 0) {
        const int branco = grupo.indexOf(QLatin1Char(' '));
        const int q1 = grupo.indexOf(QLatin1Char('"'));
        const int q2 = grupo.indexOf(QLatin1Char('"'), q1 + 1);
        if (branco >= 0 && branco < eq && q2 > q1)
            preencheTXT(grupo.mid(branco + 1, eq - branco - 1).trimmed(), grupo.mid(q1 + 1, q2 - q1 - 1));
    }
}

void TGerador::preencheTXT(const QString& tag, const QString& valor)
{
    if (IDNivel.isEmpty())
        return;
    const QString marca = QLatin1Char('<') + IDNivel + QLatin1Char('>');
    // The bar and the end mark make the match cover the whole field name. Filling removes the
    // mark, so a slot already filled is not found again.
    const QString slot = QLatin1Char('|') + tag + QChar(kFimSlot);
    QStringList linhas = ArquivoFormatoTXT.split(QLatin1Char('\r'));
    bool mudou = false;
    for (QString& linha : linhas) {
        if (!linha.toUpper().contains(marca))
            continue;
        const int p = linha.indexOf(slot, 0, Qt::CaseInsensitive);
        if (p < 0)
            continue;
        linha.replace(p, slot.size(), QLatin1Char('|') + valor);
        mudou = true;
    }
    if (mudou)
        ArquivoFormatoTXT = linhas.join(QLatin1Char('\r'));
}

// Turns the working text into the final one. It has to run after the last field, because it
// removes the slots and group markers that preencheTXT needs.
void TGerador::FinalizarTXT(const QString& idDocumento)
{
    if (LayoutArquivoTXT.isEmpty())
        return;
    QStringList saida;
    for (QString linha : ArquivoFormatoTXT.split(QLatin1Char('\r'), Qt::SkipEmptyParts)) {
        if (linha.contains(QChar(kFimSlot)) && LayoutArquivoTXT.contains(linha))
            continue;   // nothing of this record was filled
        // Replaced after the comparison above, which needs the line exactly as the layout has it.
        linha.replace(QLatin1String("^ID^"), idDocumento);
        int p;
        // An open slot becomes a bare bar, which keeps its column: "AB|7|foo¨" turns into "AB|7|".
        while ((p = linha.indexOf(QChar(kFimSlot))) >= 0) {
            const int barra = linha.lastIndexOf(QLatin1Char('|'), p);
            linha.replace(barra, p - barra + 1, QStringLiteral("|"));
        }
        const int fechaChave = linha.indexOf(QLatin1Char('>'));
        linha = linha.mid(fechaChave + 1).trimmed();
        const int barra = linha.indexOf(QLatin1Char('|'));
        const QString codigo = barra < 0 ? linha : linha.left(barra);
        if (codigo.size() > 2 && codigo != QLatin1String("NOTA FISCAL") && codigo.back().isLetter())
            linha[codigo.size() - 1] = codigo.back().toLower();
        saida.append(linha);
    }
    ArquivoFormatoTXT = saida.join(QLatin1String("\r\n"));
    if (!ArquivoFormatoTXT.isEmpty())
        ArquivoFormatoTXT += QLatin1String("\r\n");
}

} // namespace nfe
