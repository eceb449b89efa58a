/*
 * Supplies the text, number, date, amount-in-words, document-code and keyboard helpers that
 * windows and printouts share. Typed dates go through leDataBrasileira, which checks their shape
 * and resolves two-digit years against the clock. Input that cannot be honoured is thrown through
 * falha as std::runtime_error, while blank or invalid input often just gives an empty result. Two
 * things are kept between calls: the exit action, which DefineAcaoSair must set before
 * VerificaAtalhoSair can run it, and the wait-cursor depth shared by IniciaAguarde and
 * TerminaAguarde.
 */
#include "framework/geFuncoes.h"

#include "framework/Parametros.h"
#include "platform/core/ValidadorDocumento.h"
#include "platform/core/Codificacao.h"
#include "platform/core/Espera.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"
#include "platform/windows/Sistema.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QStringDecoder>
#include <limits>
#include <stdexcept>

namespace {

// The message travels as UTF-8 inside the exception, so a handler should read what() back with
// QString::fromUtf8 to keep the accents.
[[noreturn]] void falha(const QString& mensagem)
{
    throw std::runtime_error(mensagem.toStdString());
}

// Control characters such as tab, line feed and the null character count as blanks here, but the
// no-break space (0xA0) does not.
bool ehBranco(QChar c) { return c.unicode() <= 0x20; }

QString recortaDireita(const QString& texto)
{
    int fim = texto.size();
    while (fim > 0 && ehBranco(texto.at(fim - 1))) --fim;
    return texto.left(fim);
}

// Touches only the 26 ASCII letters, whose upper case lies 32 below, so the result does not depend
// on Unicode case rules and accented letters pass through.
QChar maiusculaAZ(QChar c)
{
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) return QChar(char16_t(c.unicode() - 32));
    return c;
}

QString maiusculasAZ(QString texto)
{
    for (QChar& c : texto) c = maiusculaAZ(c);
    return texto;
}

// ---- accents ------------------------------------------------------------------------------

// The plain letter of every Latin-1 accented letter, keeping its case.
QChar semAcento(QChar c)
{
    // The two strings are parallel: the position found in the first picks the letter from the
    // second. Any letter added to one needs its partner at the same position in the other.
    static const QString com = QStringLiteral("àáâãäåçèéêëìíîïñòóôõöùúûüýÿÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝ");
    static const QString sem = QStringLiteral("aaaaaaceeeeiiiinooooouuuuyyAAAAAACEEEEIIIINOOOOOUUUUY");
    int i = com.indexOf(c);
    return i < 0 ? c : sem.at(i);
}

// The narrower table of the printouts and outside files: only the letters Portuguese uses most,
// "º" and "ª" as ".", the rest untouched.
// ---- words -----------------------------------------------------------------------------------

// The characters that count for ContaPalavras and PegaPalavra: the first n, n being the trimmed length.
int alcancePalavras(const QString& texto)
{
    // The length is that of the trimmed text, but callers count from the start of the untrimmed
    // one.
    return texto.trimmed().size();
}

// ---- amounts in words ------------------------------------------------------------------------

const char* const kUnidades[] = {"", "Um", "Dois", "Três", "Quatro", "Cinco", "Seis", "Sete", "Oito", "Nove",
                                 "Dez", "Onze", "Doze", "Treze", "Quatorze", "Quinze", "Dezesseis",
                                 "Dezessete", "Dezoito", "Dezenove"};
// The tens digit is the index. The first two entries are placeholders, since remainders below 20
// are worded from kUnidades.
const char* const kDezenas[] = {"", "", "Vinte", "Trinta", "Quarenta", "Cinquenta", "Sessenta", "Setenta",
                                "Oitenta", "Noventa"};
// "Cento" serves 101 to 199; an exact 100 is caught earlier in grupoExtenso and reads "Cem".
const char* const kCentenas[] = {"", "Cento", "Duzentos", "Trezentos", "Quatrocentos", "Quinhentos",
                                 "Seiscentos", "Setecentos", "Oitocentos", "Novecentos"};

// A group from 1 to 999 in words.
QString grupoExtenso(int n)
{
    // Exactly 100 has its own word. Any other value joins its hundreds, tens and units with " e ":
    // 234 gives "Duzentos e Trinta e Quatro", and 115 gives "Cento e Quinze" because 1 to 19 are
    // single words.
    if (n == 100) return QStringLiteral("Cem");
    QStringList partes;
    if (n / 100) partes << QString::fromUtf8(kCentenas[n / 100]);
    int resto = n % 100;
    if (resto >= 1 && resto <= 19) {
        partes << QString::fromUtf8(kUnidades[resto]);
    } else if (resto >= 20) {
        partes << QString::fromUtf8(kDezenas[resto / 10]);
        if (resto % 10) partes << QString::fromUtf8(kUnidades[resto % 10]);
    }
    return partes.join(QStringLiteral(" e "));
}

// ---- numbers --------------------------------------------------------------------------------

// The first decimal comma of a formatted number turned into "." (at most 20 characters after it).
QString comPonto(const QString& texto)
{
    int p = texto.indexOf(QLatin1Char(','));
    if (p < 0) return texto;
    return texto.left(p) + QLatin1Char('.') + texto.mid(p + 1, 20);
}

// ---- keys -------------------------------------------------------------------------------------

std::function<void()>& acaoSair()
{
    // A function-local static is built on first use, so registering an action works even during
    // the start-up of other static objects.
    static std::function<void()> acao;
    return acao;
}

// ---- dates ------------------------------------------------------------------------------------

// A two-digit year read within 50 years of the workstation's year.
int anoQuatroDigitos(int ano, int digitos)
{
    // The digit count decides, not the value: "0024" is taken as the year 24, while "24" is placed
    // in a century.
    if (digitos > 2) return ano;
    int atual = Espera::agora().date().year();
    // Starts in the current century and moves by 100 when outside the window from 49 years back to
    // 50 ahead. With 2024 as the current year, 74 stays 2074, while 75 becomes 2075 and then 1975.
    int candidato = atual - atual % 100 + ano;
    if (candidato > atual + 50) candidato -= 100;
    else if (candidato <= atual - 50) candidato += 100;
    return candidato;
}

// "dd/mm/yyyy" or "dd/mm/yy" (blanks around the parts allowed); invalid when it is not a date.
QDate leDataBrasileira(const QString& texto)
{
    QStringList partes = texto.split(QLatin1Char('/'));
    if (partes.size() != 3) return QDate();
    int valores[3];
    for (int i = 0; i < 3; ++i) {
        QString p = partes.at(i).trimmed();
        // Day and month take one or two characters, the year exactly two or four. The length is
        // checked after trimming, so "5/ 3/2024" is accepted and a half-typed year such as "202"
        // is not.
        if (p.isEmpty() || (i < 2 ? p.size() > 2 : p.size() != 2 && p.size() != 4)) return QDate();
        // isDigit() also accepts digits of other scripts; the second test keeps only "0" to "9".
        for (QChar c : p) if (!c.isDigit() || c.unicode() > '9') return QDate();
        valores[i] = p.toInt();
    }
    int ano = anoQuatroDigitos(valores[2], partes.at(2).trimmed().size());
    // QDate does the calendar check: 31/02/2024 has the right shape but yields an invalid date,
    // which callers test with isValid().
    return QDate(ano, valores[1], valores[0]);
}

const char* const kMeses[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho",
                              "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};

} // namespace

// ---------------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------------

QString PreencheEspacosDireita(const QString& texto, int tamanho)
{
    // A negative or zero width is answered here; the last argument of leftJustified makes it cut
    // longer texts as well as pad shorter ones.
    if (tamanho < 1) return QString();
    return texto.leftJustified(tamanho, QLatin1Char(' '), true);
}

QString PreencheEspacosEsquerda(const QString& texto, int tamanho)
{
    if (tamanho < 1) return QString();
    // The cut comes first because rightJustified by default leaves a text longer than the width as
    // it is. "12345" in 3 gives "123".
    return texto.left(tamanho).rightJustified(tamanho, QLatin1Char(' '));
}

QString PreencheZerosEsquerda(const QString& texto, int tamanho)
{
    if (tamanho < 1) return QString();
    return texto.left(tamanho).rightJustified(tamanho, QLatin1Char('0'));
}

QString Espacos(int quantidade)
{
    return quantidade < 1 ? QString() : QString(quantidade, QLatin1Char(' '));
}

QString PreencheMultiplo60(const QString& texto)
{
    // 125 characters leave a remainder of 5, so 55 blanks are added to reach 180.
    int resto = texto.size() % 60;
    return resto == 0 ? texto : texto + Espacos(60 - resto);
}

QString AlinhaTexto(int largura, const QString& lado, const QString& texto)
{
    if (largura < 1) return QString();
    if (lado == QLatin1String("E")) return PreencheEspacosDireita(texto, largura);
    // Here the end of the text survives the cut, unlike PreencheEspacosEsquerda, which keeps the
    // start: "12345" in 3 gives "345".
    return texto.right(largura).rightJustified(largura, QLatin1Char(' '));
}

QString CentralizaTexto(const QString& texto, int largura)
{
    if (largura < 1) return QString();
    QString cortado = texto.left(largura);
    // "abc" in 10 gets (10 - 3) / 2 = 3 blanks in front, so the result is 6 characters long and
    // not padded to the width.
    return Espacos((largura - cortado.size()) / 2) + cortado;
}

QString JustificaTexto(const QString& linha, int largura)
{
    QString texto = recortaDireita(linha);
    // These exits return the original line with its trailing blanks; the trimmed copy is returned
    // only once justification is attempted.
    if (texto.isEmpty() || largura <= texto.size() || largura - texto.size() >= 20) return linha;
    if (QStringLiteral("._:!?*").contains(texto.back())) return linha;
    // The new blank goes in at i and the old one moves to i + 1, so stepping left never meets the
    // same blank twice. "a b c" at width 7 becomes "a b  c", then "a  b  c". A line with too few
    // blanks stays shorter than the width.
    for (int i = texto.size() - 1; i >= 0 && texto.size() < largura; --i) {
        if (texto.at(i) == QLatin1Char(' ')) texto.insert(i, QLatin1Char(' '));
    }
    return texto;
}

QString FormataRotulo(const QString& texto, int largura)
{
    // One position is reserved for the colon: width 10 with "Nome" gives "Nome.....:". A width
    // below 1 still returns the colon alone.
    int corpo = largura < 1 ? 0 : largura - 1;
    return texto.left(corpo).leftJustified(corpo, QLatin1Char('.')) + QLatin1Char(':');
}

qint64 SoNumerosInteiro(const QString& texto)
{
    QString d = SoNumeros(texto);
    if (d.isEmpty()) return 0;
    bool ok = false;
    qint64 n = d.toLongLong(&ok);
    // Only digits reach the conversion, so a failure here means the number exceeds 64 bits.
    if (!ok) falha(QStringLiteral("O número \"%1\" é grande demais.").arg(d));
    return n;
}

QString RetiraCaractere(QChar caractere, const QString& texto)
{
    QString r = texto;
    r.remove(caractere);
    return maiusculasAZ(r);
}

QString TrocaCerquilhaEspaco(const QString& texto)
{
    QString r = texto;
    r.replace(QLatin1Char('#'), QLatin1Char(' '));
    return r;
}

QChar MaiusculaAcentuada(QChar caractere)
{
    // Parallel strings again, matched by position. Letters outside them, such as "ñ" or "ä", fall
    // to maiusculaAZ and come back unchanged.
    static const QString minusculas = QStringLiteral("àáâãçèéêìíîòóôõùúûü");
    static const QString maiusculas = QStringLiteral("ÀÁÂÃÇÈÉÊÌÍÎÒÓÔÕÙÚÛÜ");
    int i = minusculas.indexOf(caractere);
    return i < 0 ? maiusculaAZ(caractere) : maiusculas.at(i);
}

QString MaiusculaTexto(const QString& texto)
{
    QString r = texto;
    for (QChar& c : r) c = MaiusculaAcentuada(c);
    return r;
}

QString RetiraAcento(const QString& texto)
{
    QString r = texto;
    for (QChar& c : r) c = semAcento(c);
    return r;
}

QString TiraAcentosSimbolos(const QString& texto)
{
    QString r = TiraAcentos(texto);
    for (QChar& c : r) {
        // Each symbol is replaced by a blank instead of being removed, so the characters after it
        // keep their columns.
        if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',') || c == QLatin1Char('"'))
            c = QLatin1Char(' ');
    }
    return r;
}

int ContaPalavras(const QString& texto)
{
    int n = alcancePalavras(texto);
    if (n == 0) return 0;
    // Each blank opens a new word, so "a  b" counts 3. PegaPalavra numbers words the same way: its
    // word 2 is empty and its word 3 is "b".
    return 1 + int(texto.left(n).count(QLatin1Char(' ')));
}

QString PegaPalavra(const QString& texto, int n)
{
    if (n < 1) return QString();
    int alcance = alcancePalavras(texto);
    QString palavra;
    int contagem = 1;
    for (int i = 0; i < alcance; ++i) {
        QChar c = texto.at(i);
        if (c == QLatin1Char(' ')) ++contagem;
        // The separating blank is collected as the first character of the word it opens; the trim
        // at the end drops it.
        if (contagem == n) palavra += c;
        else if (contagem > n) break;
    }
    return palavra.trimmed();
}

QString LeArquivoTexto(const QString& arquivo)
{
    QString caminho = Caminhos::mapeia(arquivo);
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        falha(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo, f.errorString()));
    QByteArray bytes = f.readAll();
    // Files from other programs come in Windows-1252 unless they are valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(bytes);
    // Decoding is tried as UTF-8 first because Windows-1252 text with accents rarely forms valid
    // UTF-8 sequences, whereas the opposite test would accept nearly anything.
    if (utf8.hasError()) texto = Codificacao::deWindows1252(bytes);
    // CR LF pairs must be folded before lone CRs, or each pair would become two line breaks.
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only one final line break is dropped, so a file that ends with a blank line returns an empty
    // text.
    if (texto.endsWith(QLatin1Char('\n'))) texto.chop(1);
    int quebra = texto.lastIndexOf(QLatin1Char('\n'));
    return quebra < 0 ? texto : texto.mid(quebra + 1);
}

QString GeraCodigoCupom(const QString& texto, qint64 cliente)
{
    QString numero = SoNumeros(texto).right(6).rightJustified(6, QLatin1Char('0'));
    // Negating in unsigned arithmetic avoids the overflow that the smallest qint64 would cause. A
    // customer id and its negative give the same code.
    const quint64 magnitude = cliente < 0 ? quint64(0) - quint64(cliente) : quint64(cliente);
    // Ids longer than ten digits contribute only their last ten, which keeps the fixed indexes of
    // the loop below valid.
    QString idCliente = QString::number(magnitude).right(10).rightJustified(10, QLatin1Char('0'));
    QString codigo = numero;
    for (int k = 0; k < 6; ++k) {
        int s = 0;
        // The weights shift with k, so each check digit weighs the same digits differently: 1 to 9
        // for the number, 2 to 8 for the customer id.
        for (int i = 0; i < 6; ++i) s += (numero.at(i).unicode() - '0') * ((i + k) % 9 + 1);
        for (int j = 0; j < 10; ++j) s += (idCliente.at(j).unicode() - '0') * ((3 * j + k) % 7 + 2);
        // The last digit written so far enters the sum, chaining the check digits. For number
        // 000001 and customer 0, the first sum is 6 + 3 = 9, giving 9; the second is 7 + 9 * 4 =
        // 43, giving 3. Changing any weight changes the codes this produces.
        s += (codigo.at(codigo.size() - 1).unicode() - '0') * (k + 3);
        codigo += QChar(char16_t('0' + s % 10));
    }
    return codigo;
}

// ---------------------------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------------------------

QString ConverteValorSQL(const QString& texto)
{
    QString r = texto;
    // The order matters: thousands points go first, since a comma already turned into a point
    // would be removed with them.
    r.remove(QLatin1Char('.'));
    r.replace(QLatin1Char(','), QLatin1Char('.'));
    return r;
}

QString FloatToStrPonto(double valor)
{
    return comPonto(FormataFloat(QStringLiteral("0.##"), valor));
}

QString FloatToStrPonto(Currency valor)
{
    return comPonto(FormataFloat(QStringLiteral("0.##"), valor));
}

QString FormataValorPonto(const QString& mascara, double valor)
{
    return comPonto(FormataFloat(mascara, valor));
}

QString FormataValorPonto(const QString& mascara, Currency valor)
{
    return comPonto(FormataFloat(mascara, valor));
}

Currency TextoParaValor(const QString& texto)
{
    return Currency::deTextoOuZero(texto);
}

bool FiltraTeclaValor(QChar& tecla, const QString& textoAtual)
{
    // Character 8 is Backspace. A comma is refused whenever the current text has one, wherever the
    // cursor is.
    bool passa = (tecla >= QLatin1Char('0') && tecla <= QLatin1Char('9')) || tecla == QChar(8)
                 || (tecla == QLatin1Char(',') && !textoAtual.contains(QLatin1Char(',')));
    if (!passa) tecla = QChar();
    return passa;
}

bool DataValida(const QString& texto, bool vazioPermitido)
{
    QString resto = texto;
    // An edit mask left empty still holds its slashes, so they are removed before the blank test.
    resto.remove(QLatin1Char('/'));
    if (resto.trimmed().isEmpty()) return vazioPermitido;
    return leDataBrasileira(texto).isValid();
}

// ---------------------------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------------------------

QString MesExtenso(const QDate& data)
{
    // The validity test also protects the index: month() of an invalid date is 0, which would read
    // before the table.
    return data.isValid() ? QString::fromUtf8(kMeses[data.month() - 1]) : QString();
}

QString DataExtenso(const QDate& data)
{
    if (!data.isValid()) return QString();
    return QStringLiteral("%1 de %2 de %3")
        .arg(data.day(), 2, 10, QLatin1Char('0'))
        .arg(MesExtenso(data))
        .arg(data.year(), 4, 10, QLatin1Char('0'));
}

QString DiaSemanaExtenso(const QDate& data)
{
    // Monday comes first because dayOfWeek() runs from 1 for Monday to 7 for Sunday.
    static const char* const dias[] = {"Segunda-feira", "Terça-feira", "Quarta-feira", "Quinta-feira",
                                       "Sexta-feira", "Sábado", "Domingo"};
    return data.isValid() ? QString::fromUtf8(dias[data.dayOfWeek() - 1]) : QString();
}

QDate UltimoDiaMes(const QDate& data)
{
    if (!data.isValid()) return QDate();
    return QDate(data.year(), data.month(), data.daysInMonth());
}

QDate AjustaDiaData(int dia, const QString& mesAno)
{
    // Putting day 1 in front lets the common date reader check the month and resolve a two-digit
    // year; the first day exists in every month.
    QDate primeiro = leDataBrasileira(QStringLiteral("01/") + mesAno);
    if (!primeiro.isValid())
        falha(QStringLiteral("O mês \"%1\" não é válido (use mm/aaaa).").arg(mesAno));
    if (dia < 1) falha(QStringLiteral("O dia %1 não é válido.").arg(dia));
    // Day 31 with "04/2023" becomes 30, and with "02/2024" becomes 29.
    return QDate(primeiro.year(), primeiro.month(), qMin(dia, primeiro.daysInMonth()));
}

int VerificaFeriado(const QDate& data, const QStringList& feriados)
{
    if (!data.isValid()) return 0;
    // The weekend is tested before the list, so a holiday falling on a Saturday still gives 2.
    // List entries carry no year: 25 December is "2512".
    if (data.dayOfWeek() == 6) return 2;
    if (data.dayOfWeek() == 7) return 1;
    return feriados.contains(data.toString(QStringLiteral("ddMM"))) ? 1 : 0;
}

QString SegundosParaHoras(qint64 segundos)
{
    bool negativo = segundos < 0;
    // The magnitude of the smallest qint64 does not fit: it is far beyond any real interval.
    quint64 abs = negativo ? quint64(0) - quint64(segundos) : quint64(segundos);
    quint64 horas = abs / 3600;
    // Adding 30 before dividing rounds to the nearest minute: 3630 seconds give 01:01. A remainder
    // of 3599 gives 60 minutes, which the next step carries into the hour so that "00:60" is never
    // shown.
    quint64 minutos = (abs % 3600 + 30) / 60;
    if (minutos == 60) { ++horas; minutos = 0; }
    return (negativo ? QStringLiteral("-") : QString())
           + QString::number(horas).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':')
           + QString::number(minutos).rightJustified(2, QLatin1Char('0'));
}

FiltroSql MontaFiltroAlteracao(const QString& chaveOuData)
{
    FiltroSql filtro;
    QDate data = leDataBrasileira(chaveOuData);
    QString prefixo = QStringLiteral(" WHERE ");
    // Ten characters are required for a literal date; a short form such as "05/03/24" is looked up
    // as a parameter key instead.
    if (data.isValid() && chaveOuData.trimmed().size() == 10) {
        filtro.sql = prefixo + QStringLiteral(" (NOT DT_INC_ALT IS NULL AND (DT_INC_ALT >= :DT_ALTERACAO)) ");
        filtro.parametros.insert(QStringLiteral("DT_ALTERACAO"), data);
        return filtro;
    }
    if (chaveOuData == QLatin1String("UT_DT_TRANSF_NF")) prefixo = QStringLiteral(" AND ");
    // A blank argument skips the parameter lookup and takes the unfiltered branch below.
    QString marca = chaveOuData.trimmed().isEmpty() ? QString() : PegaParametro(chaveOuData).Texto().trimmed();
    if (marca.isEmpty()) {
        // This condition is true for every row, yet it keeps the clause in the text, so a caller
        // can append further conditions with AND.
        filtro.sql = prefixo + QStringLiteral("(DT_INC_ALT IS NULL OR NOT DT_INC_ALT IS NULL)");
        return filtro;
    }
    // The value is split at its first blank: "05/03/2024 14:30" gives the day and the time, and
    // extra blanks before the time are trimmed.
    QString textoData = marca.section(QLatin1Char(' '), 0, 0);
    QString textoHora = marca.section(QLatin1Char(' '), 1).trimmed();
    QDate dia = textoData.size() == 10 ? leDataBrasileira(textoData) : QDate();
    QTime hora = QTime::fromString(textoHora, QStringLiteral("HH:mm"));
    // A time that is present but unreadable is refused here, not treated as a value with only a
    // day, which would select a different set of rows.
    if (!dia.isValid() || (!textoHora.isEmpty() && !hora.isValid()))
        falha(QStringLiteral("O parâmetro %1 tem o valor \"%2\", que não é uma data DD/MM/AAAA HH:MM.")
                  .arg(chaveOuData, marca));
    if (textoHora.isEmpty()) {
        filtro.sql = prefixo + QStringLiteral(" (NOT DT_INC_ALT IS NULL AND (DT_INC_ALT >= :DT_ALTERACAO)) ");
        filtro.parametros.insert(QStringLiteral("DT_ALTERACAO"), dia);
        return filtro;
    }
    // The time is compared only on the marked day, since later days qualify whatever their time.
    // The day is bound under two names, so both entries must accompany the text. Rows stamped
    // exactly at the mark are left out.
    filtro.sql = prefixo + QStringLiteral(" (NOT DT_INC_ALT IS NULL AND (DT_INC_ALT > :DT_ALTERACAO OR "
                                          "(DT_INC_ALT = :DT_ALTERACAO2 AND HR_INC_ALT > :HR_ALTERACAO)))");
    filtro.parametros.insert(QStringLiteral("DT_ALTERACAO"), dia);
    filtro.parametros.insert(QStringLiteral("DT_ALTERACAO2"), dia);
    filtro.parametros.insert(QStringLiteral("HR_ALTERACAO"), hora);
    return filtro;
}

// ---------------------------------------------------------------------------------------------
// Amounts in words
// ---------------------------------------------------------------------------------------------

QString ValorExtenso(Currency valor, const QString& unidadeSingular, const QString& unidadePlural,
                     const QString& centavoSingular, const QString& centavoPlural)
{
    const int64_t centavos = valor.centavos();
    // The limit is in cents and allows twelve integer digits, which is what the four groups of
    // three below can hold.
    if (centavos > 99999999999999LL) return QStringLiteral("Valor Muito Extenso");
    if (centavos <= 0) return QString();

    const int64_t inteiro = centavos / 100;
    // Groups run from billions down to units: 1234 splits into 0, 0, 1 and 234, and zero groups
    // are skipped in the loop.
    const int grupos[4] = {int(inteiro / 1000000000 % 1000), int(inteiro / 1000000 % 1000),
                           int(inteiro / 1000 % 1000), int(inteiro % 1000)};
    static const char* const singular[4] = {" Bilhão", " Milhão", " Mil", ""};
    static const char* const plural[4] = {" Bilhões", " Milhões", " Mil", ""};

    QStringList partes;
    for (int i = 0; i < 4; ++i) {
        if (grupos[i] == 0) continue;
        partes << grupoExtenso(grupos[i]) + QString::fromUtf8(grupos[i] == 1 ? singular[i] : plural[i]);
    }
    QString texto = partes.join(QStringLiteral(", "));
    if (!texto.isEmpty()) {
        if (inteiro >= 2) {
            // "de" is needed when the words stop at a million or billion, as in "Dois Milhões de
            // Reais"; with further groups after it, as in "Um Milhão, Duzentos Mil Reais", it is
            // not added.
            if (texto.endsWith(QStringLiteral("ão")) || texto.endsWith(QStringLiteral("ões")))
                texto += QStringLiteral(" de");
            texto += QLatin1Char(' ') + unidadePlural;
        } else {
            texto += QLatin1Char(' ') + unidadeSingular;
        }
    }
    const int cents = int(centavos % 100);
    if (cents > 0) {
        // An amount below one unit has no integer words, so the cents stand alone without a
        // separator: 0,01 gives "Um Centavo".
        if (!texto.isEmpty()) texto += QStringLiteral(", ");
        texto += grupoExtenso(cents) + QLatin1Char(' ') + (cents == 1 ? centavoSingular : centavoPlural);
    }
    // Just the last separator becomes " e ". With cents it is the one before them; without cents
    // it falls between the last two groups, so 1200 reads "Um Mil e Duzentos Reais".
    int ultima = texto.lastIndexOf(QStringLiteral(", "));
    if (ultima >= 0) texto.replace(ultima, 2, QStringLiteral(" e "));
    return texto.trimmed();
}

// ---------------------------------------------------------------------------------------------
// Codes
// ---------------------------------------------------------------------------------------------

bool ValidaCPF(const QString& cpf)
{
    if (ValidadorDocumento::cpfValido(cpf)) return true;
    // The warning is shown from here, so the caller should not report it again; ConfereDocumento
    // returns its message instead of showing it.
    Dialogos::MostraAviso(QStringLiteral("CPF Inválido!"));
    return false;
}

bool ValidaCNPJ(const QString& cnpj)
{
    if (ValidadorDocumento::cnpjValido(cnpj)) return true;
    Dialogos::MostraAviso(QStringLiteral("CNPJ Inválido!"));
    return false;
}

DocumentoDigitado ConfereDocumento(TipoDocumento tipo, const QString& texto)
{
    DocumentoDigitado d;
    const QString limpo = texto.trimmed();
    d.digitos = ValidadorDocumento::digitosDocumento(limpo);
    // Text with no letter or digit, such as an untouched mask, counts as empty and is accepted
    // with both fields empty. Letters count as content, so they go on to the checks.
    bool vazio = true;
    for (QChar c : limpo)
        if (c.isLetterOrNumber()) vazio = false;
    if (vazio) {
        d.digitos.clear();
        return d;
    }
    switch (tipo) {
    case TipoDocumento::CPF:
        if (!ValidadorDocumento::cpfValido(d.digitos)) d.recusa = QStringLiteral("CPF Inválido!");
        break;
    case TipoDocumento::CNPJ:
        if (!ValidadorDocumento::cnpjValido(d.digitos)) d.recusa = QStringLiteral("CNPJ Inválido!");
        break;
    case TipoDocumento::CEP:
        if (d.digitos.size() != 8) d.recusa = QStringLiteral("CEP inválido! Digite os 8 algarismos.");
        break;
    }
    // A refused document never carries digits, so the caller can tell the cases apart by testing
    // recusa first.
    if (!d.recusa.isEmpty()) d.digitos.clear();
    return d;
}

QString FormataNCM(const QString& ncm)
{
    QString t = ncm.trimmed();
    QString r;
    // "84713012" becomes "8471.30.12", exactly the 10 characters of the final column.
    if (t.size() > 6) r = t.left(4) + QLatin1Char('.') + t.mid(4, 2) + QLatin1Char('.') + t.mid(6, 2);
    else if (t.size() >= 5) r = t.left(4) + QLatin1Char('.') + t.mid(4, 2);
    else r = t;
    return PreencheEspacosDireita(r, 10);
}

QString PegaCodigoUF(const QString& uf)
{
    static const QHash<QString, QString> codigos = {
        {QStringLiteral("RO"), QStringLiteral("11")}, {QStringLiteral("AC"), QStringLiteral("12")},
        {QStringLiteral("AM"), QStringLiteral("13")}, {QStringLiteral("RR"), QStringLiteral("14")},
        {QStringLiteral("PA"), QStringLiteral("15")}, {QStringLiteral("AP"), QStringLiteral("16")},
        {QStringLiteral("TO"), QStringLiteral("17")}, {QStringLiteral("MA"), QStringLiteral("21")},
        {QStringLiteral("PI"), QStringLiteral("22")}, {QStringLiteral("CE"), QStringLiteral("23")},
        {QStringLiteral("RN"), QStringLiteral("24")}, {QStringLiteral("PB"), QStringLiteral("25")},
        {QStringLiteral("PE"), QStringLiteral("26")}, {QStringLiteral("AL"), QStringLiteral("27")},
        {QStringLiteral("SE"), QStringLiteral("28")}, {QStringLiteral("BA"), QStringLiteral("29")},
        {QStringLiteral("MG"), QStringLiteral("31")}, {QStringLiteral("ES"), QStringLiteral("32")},
        {QStringLiteral("RJ"), QStringLiteral("33")}, {QStringLiteral("SP"), QStringLiteral("35")},
        {QStringLiteral("PR"), QStringLiteral("41")}, {QStringLiteral("SC"), QStringLiteral("42")},
        {QStringLiteral("RS"), QStringLiteral("43")}, {QStringLiteral("MS"), QStringLiteral("50")},
        {QStringLiteral("MT"), QStringLiteral("51")}, {QStringLiteral("GO"), QStringLiteral("52")},
        {QStringLiteral("DF"), QStringLiteral("53")},
    };
    // A key not in the table returns an empty string; blanks around the code and lower case are
    // tolerated.
    return codigos.value(uf.trimmed().toUpper());
}

QString DigitoNossoNumeroBradesco(int carteira, qint64 nossoNumero)
{
    // These limits guarantee exactly 13 digits below, one for each weight.
    if (carteira < 0 || carteira > 99)
        falha(QStringLiteral("A carteira %1 não cabe em dois dígitos.").arg(carteira));
    if (nossoNumero < 0 || nossoNumero > 99999999999LL)
        falha(QStringLiteral("O nosso número %1 não cabe em onze dígitos.").arg(nossoNumero));
    static const int pesos[13] = {2, 7, 6, 5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    QString d = QStringLiteral("%1%2").arg(carteira, 2, 10, QLatin1Char('0')).arg(nossoNumero, 11, 10, QLatin1Char('0'));
    int s = 0;
    for (int i = 0; i < 13; ++i) s += (d.at(i).unicode() - '0') * pesos[i];
    // Wallet 19 with number 2 sums 1*2 + 9*7 + 2*2 = 69; 69 mod 11 is 3, so the digit is 8. The
    // result runs from 1 to 11, and the two values that do not fit one digit are replaced.
    int c = 11 - s % 11;
    if (c == 10) return QStringLiteral("P");
    if (c == 11) return QStringLiteral("0");
    return QString::number(c);
}

QString NomeComputador()
{
    return Sistema::PegaNomeComputador();
}

QString PegaLogomarca()
{
    if (!PegaParametro(QStringLiteral("UT_IMP_LOGOMARCA")).Ligado()) return QString();
    const QString arquivo = PegaParametro(QStringLiteral("UT_PASTA_LOGOMARCA")).Texto().trimmed();
    if (arquivo.isEmpty()) return QString();
    const QString caminho = QDir::cleanPath(Caminhos::mapeia(arquivo));
    // isFile() also turns down a folder, so the caller gets either a file that existed at this
    // moment or an empty text.
    return QFileInfo(caminho).isFile() ? caminho : QString();
}

namespace {
int g_niveisAguarde = 0;
}

void IniciaAguarde(bool)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // Only the outermost start pushes a cursor, matching the single restore in TerminaAguarde.
    // Without a QApplication the count stays at 0, so the matching end does nothing either.
    if (g_niveisAguarde++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TerminaAguarde()
{
    if (g_niveisAguarde == 0) return;
    if (--g_niveisAguarde == 0) QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------------------------
// Keys in edits and grids
// ---------------------------------------------------------------------------------------------

void InsereBarraData(QLineEdit* edit, QChar tecla)
{
    if (!edit || tecla < QLatin1Char('0') || tecla > QLatin1Char('9')) return;
    QString t = edit->text();
    // Typing in the middle of the text or over a selection is left alone; a slash is added only
    // when the digit goes at the end.
    if (edit->cursorPosition() != t.size() || edit->hasSelectedText()) return;
    if (t.size() == 2 || t.size() == 5) {
        // The digit itself is not inserted here: with "12" in the edit the text becomes "12/", and
        // the key press then adds the digit after the slash.
        edit->setText(t + QLatin1Char('/'));
        edit->setCursorPosition(t.size() + 1);
    }
}

void DefineAcaoSair(std::function<void()> acao)
{
    acaoSair() = std::move(acao);
}

bool VerificaAtalhoSair(QChar tecla)
{
    if (tecla != QChar(19)) return false;
    // Without a registered action the key is still reported as handled.
    if (acaoSair()) acaoSair()();
    return true;
}

bool AtalhoBotoesGrade(QChar tecla, QAbstractButton* incluir, QAbstractButton* alterar, QAbstractButton* excluir)
{
    QAbstractButton* botao = nullptr;
    switch (maiusculaAZ(tecla).unicode()) {
    case 'I': botao = incluir; break;
    case 'A': botao = alterar; break;
    case 'E': botao = excluir; break;
    default: return false;
    }
    // A missing or disabled button is not clicked, but the key still counts as one of the
    // shortcuts and true is returned.
    if (botao && botao->isEnabled()) botao->click();
    return true;
}
