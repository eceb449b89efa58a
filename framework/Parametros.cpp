/*
 * Reads settings from SYS_PARAMETRO and turns their text into switches, numbers and comparisons.
 * PegaParametro is the central path: it checks the key against the catalogue, looks in the
 * operation's memory, and otherwise calls a stored procedure. That memory is a single static
 * object, used only while a ParametrosDaOperacao instance lives. ParametrosLidos, ExisteParametro
 * and the box of used parameters query the table directly and bypass it.
 */
#include "framework/Parametros.h"

#include "platform/security/CofreSegredos.h"

#include "framework/CatalogoParametros.h"
#include "framework/dmSYS.h"
#include "platform/ui/Dialogos.h"

#include <QHash>
#include <QSqlQuery>

#include <optional>
#include <stdexcept>

bool ValorParametro::Ligado() const
{
    const QString t = m_texto.trimmed().toUpper();
    return t == QStringLiteral("SIM") || t == QStringLiteral("TRUE") || t == QStringLiteral("S");
}

int ValorParametro::Inteiro(int padrao) const
{
    if (Vazio()) return padrao;
    bool ok = false;
    int v = m_texto.trimmed().toInt(&ok);
    if (!ok) {
        // Text such as "12,7" is not an int, so it is read as a decimal with the comma turned into
        // a point, then cut toward zero: 12.
        double d = m_texto.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok) return int(d);
        throw std::invalid_argument(("\"" + m_texto + "\" não é um número válido.").toStdString());
    }
    return v;
}

double ValorParametro::Numero(double padrao) const
{
    if (Vazio()) return padrao;
    bool ok = false;
    // Only the decimal comma is handled: "1.234,50" becomes "1.234.50", which is no number and
    // throws.
    double d = QString(m_texto.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok) throw std::invalid_argument(("\"" + m_texto + "\" não é um número válido.").toStdString());
    return d;
}

bool ValorParametro::Igual(int numero) const
{
    if (Vazio()) return false;
    bool ok = false;
    // Compared as decimals, so both "5" and "5,0" equal 5, while "5,5" does not.
    double d = QString(m_texto.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && d == double(numero);
}

bool ValorParametro::Igual(const QString& texto) const
{
    return m_texto.trimmed().compare(texto.trimmed(), Qt::CaseInsensitive) == 0;
}

namespace {

// `nivel` counts the live ParametrosDaOperacao instances, and the rest is filled only while it is
// above zero. `ramo` is optional so that an empty name already looked up differs from one not
// looked up yet.
struct MemoriaParametros {
    int nivel = 0;
    QHash<QString, ValorParametro> valores;
    bool todos = false;   // every stored key is in `valores`
    std::optional<QString> ramo;
};
MemoriaParametros& memoria()
{
    static MemoriaParametros m;
    return m;
}

} // namespace

ParametrosDaOperacao::ParametrosDaOperacao() { ++memoria().nivel; }

ParametrosDaOperacao::~ParametrosDaOperacao()
{
    if (--memoria().nivel == 0) esquece();
}

// Leaves `nivel` alone, so a call in the middle of an operation only makes the next reads go to
// the database again.
void ParametrosDaOperacao::esquece()
{
    memoria().valores.clear();
    memoria().todos = false;
    memoria().ramo.reset();
}

void ParametrosDaOperacao::leTodos()
{
    MemoriaParametros& m = memoria();
    if (m.nivel == 0 || m.todos) return;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME, VALOR FROM SYS_PARAMETRO"));
    while (q.next()) {
        const QString chave = q.value(0).toString().trimmed();
        // a key read before keeps the value the operation has already used
        if (!m.valores.contains(chave))
            m.valores.insert(chave, q.value(1).isNull() ? ValorParametro() : ValorParametro(q.value(1).toString()));
    }
    // Set only after the whole read: from here on PegaParametro takes a key missing from `valores`
    // as not stored.
    m.todos = true;
}

ValorParametro PegaParametro(const QString& chave)
{
    CatalogoParametros::ExigeCatalogado(chave);
    MemoriaParametros& m = memoria();
    const QString k = chave.trimmed();
    if (m.nivel > 0) {
        auto it = m.valores.constFind(k);
        if (it != m.valores.constEnd()) return *it;
        if (m.todos) return ValorParametro();
    }
    const QVariant v = dmSYS->ExecutaProcedimento(QStringLiteral("EXECUTE PROCEDURE SP_PEGA_VALOR_PARAMETRO(?)"), {k}).value(0);
    QString texto = v.isNull() ? QString() : v.toString();
    // Both tests must hold before the text is deciphered; other text passes on as it stands.
    if (CatalogoParametros::Secreto(k) && CofreSegredos::cifrado(texto.trimmed()))
        texto = QString::fromUtf8(CofreSegredos::decifra(texto.trimmed()));
    // A null result gives a value whose Existe() is false; a stored empty text gives true, though
    // both are Vazio().
    const ValorParametro valor = v.isNull() ? ValorParametro() : ValorParametro(texto);
    // Absent keys are remembered too, so asking again within the operation costs no second call.
    if (m.nivel > 0) m.valores.insert(k, valor);
    return valor;
}

ValorParametro PegaParametroOuVazio(const QString& chave)
{
    // Outside the try on purpose: an exception from the catalogue check reaches the caller instead
    // of turning into an empty value.
    CatalogoParametros::ExigeCatalogado(chave);
    try {
        return PegaParametro(chave);
    } catch (const std::exception&) {
        return ValorParametro();
    }
}

int PegaParametroInteiro(const QString& chave)
{
    CatalogoParametros::ExigeCatalogado(chave);
    try {
        return PegaParametro(chave).Inteiro(0);
    } catch (const std::exception&) {
        return 0;
    }
}

ParametrosLidos::ParametrosLidos(const QStringList& chaves)
{
    // Without keys the statement would end in "IN ()", which is not valid SQL; three keys give "IN
    // (?,?,?)".
    if (chaves.isEmpty()) return;
    QStringList marcas;
    QVariantList valores;
    for (const QString& c : chaves) {
        CatalogoParametros::ExigeCatalogado(c);
        marcas << QStringLiteral("?");
        valores << c.trimmed();
    }
    try {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME, VALOR FROM SYS_PARAMETRO WHERE NOME IN (%1)").arg(marcas.join(QLatin1Char(','))),
                                     valores);
        while (q.next())
            if (!q.value(1).isNull()) m_valores.insert(q.value(0).toString().trimmed(), ValorParametro(q.value(1).toString()));
    } catch (const std::exception&) {
        // A read that breaks off halfway drops the rows already taken, so every key then reads
        // empty.
        m_valores.clear();
    }
}

int ParametrosLidos::Inteiro(const QString& chave) const
{
    try {
        return (*this)[chave].Inteiro(0);
    } catch (const std::exception&) {
        return 0;
    }
}

bool ExisteParametro(const QString& chave)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT 1 FROM SYS_PARAMETRO WHERE NOME = ?"), {chave.trimmed()});
    return q.next();
}

// Takes the code from GE_RAMOATIVIDADE, then looks up its name. Inside an operation the result is
// kept even when it is empty, so a missing code or row is not searched for again.
QString PegaRamoAtividade()
{
    MemoriaParametros& m = memoria();
    if (m.nivel > 0 && m.ramo) return *m.ramo;
    const ValorParametro codigo = PegaParametro(QStringLiteral("GE_RAMOATIVIDADE"));
    bool ok = false;
    int cod = codigo.Texto().trimmed().toInt(&ok);
    if (!ok) {
        if (m.nivel > 0) m.ramo = QString();
        return QString();
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM SYS_RAMOATIVIDADE WHERE CODRAMOATIVIDADE = ?"), {cod});
    const QString nome = q.next() ? q.value(0).toString().trimmed() : QString();
    if (m.nivel > 0) m.ramo = nome;
    return nome;
}

QString TextoParametrosUtilizados(const QString& chaves)
{
    QStringList linhas{QStringLiteral("Parâmetros utilizados:")};
    const QStringList lista = chaves.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& chaveBruta : lista) {
        const QString chave = chaveBruta.trimmed();
        QSqlQuery q = dmSYS->Executa(
            QStringLiteral("SELECT CODPARAMETRO, DESCRICAO, VALOR, SETOR FROM SYS_PARAMETRO WHERE NOME = ?"), {chave});
        if (q.next()) {
            // All five texts go into one arg() call, so a "%1" inside a description or value is
            // not itself replaced.
            linhas << QStringLiteral("%1 - %2 - %3: %4 (Setor %5)")
                          .arg(q.value(0).toString(), chave, q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
        } else {
            linhas << QStringLiteral("%1: (não cadastrado)").arg(chave);
        }
    }
    return linhas.join(QLatin1Char('\n'));
}

void MostraParametrosUtilizados(const QString& chaves)
{
    Dialogos::Mensagem(TextoParametrosUtilizados(chaves), QStringLiteral("Parâmetros"));
}
