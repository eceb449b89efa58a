#pragma once
// The parameter store (SYS_PARAMETRO), read from the database on every call (an operation may
// hold what it read while it runs, below), so a change made on one workstation is seen at once
// by every other.

#include <QHash>
#include <QString>
#include <QStringList>

// A parameter's value as the callers use it: a switch ("SIM"/"NÃO"), a number or a text.
// A key that is absent or empty gives an empty value, which tests as off and equals no number.
class ValorParametro {
public:
    ValorParametro() = default;
    explicit ValorParametro(const QString& texto, bool existe = true) : m_texto(texto), m_existe(existe) {}

    bool Vazio() const { return m_texto.trimmed().isEmpty(); }
    bool Existe() const { return m_existe; }
    const QString& Texto() const { return m_texto; }

    // "SIM" (and the platform's "True"/"S") is on; "NÃO", empty and anything else are off.
    bool Ligado() const;
    explicit operator bool() const { return Ligado(); }

    // The value as a number. Empty gives `padrao`; text that is not a number throws
    // std::invalid_argument naming the value (the caller's comparison would fail the same way).
    int Inteiro(int padrao = 0) const;
    double Numero(double padrao = 0) const;
    // Numeric comparison: false for an empty or non-numeric value.
    bool Igual(int numero) const;
    // Text comparison, ignoring blanks at the ends and letter case.
    bool Igual(const QString& texto) const;

private:
    QString m_texto;
    bool m_existe = false;
};

ValorParametro PegaParametro(const QString& chave);
// One operation (a sale line checked and written, say) reads the same keys many times, each read a
// call of its own to the database. While an instance lives, each key is read once and its value
// reused, and so is the line of activity; instances nest, and the values are dropped when the
// outermost one ends, so the next operation reads them anew.
class ParametrosDaOperacao {
public:
    ParametrosDaOperacao();
    ~ParametrosDaOperacao();
    ParametrosDaOperacao(const ParametrosDaOperacao&) = delete;
    ParametrosDaOperacao& operator=(const ParametrosDaOperacao&) = delete;
    // Forgets what was read (a key was just changed).
    static void esquece();
    // Reads every stored key in one statement, for commands that ask for dozens of them; a key not
    // stored then reads empty without asking the database. Does nothing outside an operation.
    static void leTodos();
};
// For settings whose absence has a safe meaning: the value, or an empty value when the store cannot
// be read; as a whole number, 0 when empty, not a number or unreadable.
ValorParametro PegaParametroOuVazio(const QString& chave);
int PegaParametroInteiro(const QString& chave);
// Several keys in one read of the store (for windows that read many as they open); each as
// PegaParametroOuVazio would give it.
class ParametrosLidos {
public:
    explicit ParametrosLidos(const QStringList& chaves);
    ValorParametro operator[](const QString& chave) const { return m_valores.value(chave); }
    int Inteiro(const QString& chave) const;   // 0 when empty or not a number

private:
    QHash<QString, ValorParametro> m_valores;
};
bool ExisteParametro(const QString& chave);
// The name of the company's line of activity (SYS_RAMOATIVIDADE of GE_RAMOATIVIDADE); "" when none.
QString PegaRamoAtividade();

// The text of the "Parâmetros utilizados:" box for keys given as "KEY/KEY/…": one line per key with
// its code, description, value and sector.
QString TextoParametrosUtilizados(const QString& chaves);
void MostraParametrosUtilizados(const QString& chaves);
