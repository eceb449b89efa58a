#pragma once
// Line writer of the SPED text files: turns values into "|"-delimited fields, joins them into
// register lines, keeps the lines in memory and appends them to the output (ISO-8859-1, CR LF).
// The files are ISO-8859-1: a character outside it is folded, never written as "?" nor as a byte of
// another code page (DobraLatin1: typographic quotes and dashes to ' " -, "…" to "...", "€" to "EUR",
// "™" to "TM", letters with marks Latin-1 lacks to their letter, any other character to a space).
// Every block of both SPED writers is one of these (through TFisSPED).

#include "platform/core/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

class ArquivoAtomico;

// A line under construction, written straight into the characters of a QString (appended to what it
// already holds); the text is cut to what was written when the builder goes away.
class LinhaSped {
public:
    explicit LinhaSped(QString& s, char16_t delimitador = 0) : m_s(s), m_usado(s.size()), m_delim(delimitador) { cresce(256); }
    char16_t delimitador() const { return m_delim; }
    ~LinhaSped() { m_s.resize(m_usado); }
    LinhaSped(const LinhaSped&) = delete;
    LinhaSped& operator=(const LinhaSped&) = delete;

    void poe(char16_t c)
    {
        if (m_usado == m_cap) cresce(1);
        m_p[m_usado++] = c;
    }
    void poe(QStringView v)
    {
        const qsizetype n = v.size();
        if (m_usado + n > m_cap) cresce(n);
        char16_t* d = m_p + m_usado;
        const char16_t* o = v.utf16();
        if (n <= 16)
            for (qsizetype i = 0; i < n; ++i) d[i] = o[i];
        else
            std::memcpy(d, o, size_t(n) * sizeof(char16_t));
        m_usado += n;
    }
    void poeLatin1(const char* b, qsizetype n)
    {
        if (m_usado + n > m_cap) cresce(n);
        char16_t* d = m_p + m_usado;
        for (qsizetype i = 0; i < n; ++i) d[i] = char16_t(uchar(b[i]));
        m_usado += n;
    }
    void repete(char16_t c, qsizetype n)
    {
        if (m_usado + n > m_cap) cresce(n);
        std::fill_n(m_p + m_usado, n, c);
        m_usado += n;
    }

private:
    void cresce(qsizetype n)
    {
        m_s.resize(std::max(m_usado + n, m_cap * 2 + 64));
        m_p = reinterpret_cast<char16_t*>(m_s.data());
        m_cap = m_s.size();
    }
    QString& m_s;
    char16_t* m_p = nullptr;
    qsizetype m_usado = 0;
    qsizetype m_cap = 0;
    char16_t m_delim = 0;
};

// Receives every message of the content checks.
using TErrorEvent = std::function<void(const QString& MsnError)>;

class EFisTXTClassErro : public std::runtime_error {
public:
    explicit EFisTXTClassErro(const QString& msg) : std::runtime_error(msg.toStdString()) {}
    QString mensagem() const { return QString::fromStdString(what()); }
};

class EFisSPEDException : public std::runtime_error {
public:
    explicit EFisSPEDException(const QString& msg) : std::runtime_error(msg.toStdString()) {}
    QString mensagem() const { return QString::fromStdString(what()); }
};

class EFisSPEDFiscalException : public EFisSPEDException {
public:
    using EFisSPEDException::EFisSPEDException;
};

// A value that may be null (the "~" fields): empty optional is null.
using ValorVariante = std::optional<double>;

class TFisTXTClass {
public:
    TFisTXTClass() = default;
    virtual ~TFisTXTClass() = default;
    TFisTXTClass(const TFisTXTClass&) = delete;
    TFisTXTClass& operator=(const TFisTXTClass&) = delete;

    int LinhasBuffer() const { return m_linhasBuffer; }
    void SetLinhasBuffer(int v) { if (v != m_linhasBuffer) m_linhasBuffer = v < 0 ? 0 : v; }
    const QString& NomeArquivo() const { return m_nomeArquivo; }
    void SetNomeArquivo(const QString& v) { if (v != m_nomeArquivo) m_nomeArquivo = v; }

    TErrorEvent OnError;
    QString Delimitador;
    bool TrimString = false;
    QString CurMascara;
    // Texts always lose the delimiter and line breaks so that a value can never split a field or a
    // line; the flag is kept for the callers that set it.
    bool ReplaceDelimitador = false;
    QStringList Linhas;

    // Where flushed lines go while a generation writes to a temporary file (set by the owner);
    // without it GravaArquivo appends to NomeArquivo.
    void SetSaida(ArquivoAtomico* saida) { m_saida = saida; }

    int AdicionaLinha(QString linha, bool delimitadorFinal = true);
    void GravaArquivo();
    void ApagaArquivo();
    // Drops the lines not yet written.
    void DescartaLinhas()
    {
        Linhas.clear();
        m_pendentes.clear();
        m_qtdPendentes = 0;
    }
    // Lines go straight into the bytes of the file as they are added (Linhas stays empty): what the
    // blocks of the writers do, so that a million lines cost no million strings.
    void SetDireto(bool direto) { m_direto = direto; }
    // AdicionaLinha of a line that the caller keeps (nothing is copied but the bytes).
    int adicionaLinha(QStringView linha, bool delimitadorFinal = true);

    void Verifica(bool condicao, const QString& mensagem);
    template <typename... A>
    void VerificaFmt(bool condicao, const QString& padrao, const A&... args)
    {
        if (!condicao) Verifica(false, formata(padrao, {QString(args)...}));
    }
    void ReportaErro(const QString& mensagem);

    QString FormataTexto(const QString& valor, int largura = 0, bool nulo = false, QChar preenche = u'0') const;
    QString FormataInteiro(int64_t valor, int largura = 0, bool nulo = false, QChar preenche = u'0') const;
    QString FormataData(const QDate& data, const QString& padrao = QStringLiteral("ddmmyyyy"), bool nulo = true) const;
    QString FormataDecimal(double valor, int decimais, bool nulo = false) const;
    QString FormataDecimal(Currency valor, int decimais, bool nulo = false) const;
    QString FormataDecimalVariant(const ValorVariante& valor, int decimais) const;
    QString FormataValor(Currency valor, int largura = 0, int decimais = 2, bool nulo = false, QChar preenche = u'0',
                         const QString& mascara = QString()) const;
    QString FormataValorVariant(const std::optional<Currency>& valor, int largura = 0, int decimais = 2,
                                QChar preenche = u'0', const QString& mascara = QString()) const;

    // The same formats appended to a line under construction (no intermediate strings).
    void anexaTexto(LinhaSped& linha, QStringView valor, int largura = 0, bool nulo = false, QChar preenche = u'0') const;
    void anexaInteiro(LinhaSped& linha, int64_t valor, int largura = 0, bool nulo = false, QChar preenche = u'0') const;
    void anexaData(LinhaSped& linha, const QDate& data) const;
    void anexaDecimal(LinhaSped& linha, Currency valor, int decimais, bool nulo = false) const;
    void anexaDecimal(LinhaSped& linha, double valor, int decimais, bool nulo = false) const;
    [[gnu::always_inline]] void anexaDelimitador(LinhaSped& linha) const
    {
        if (linha.delimitador()) linha.poe(linha.delimitador());
        else if (Delimitador.size() == 1) linha.poe(reinterpret_cast<const char16_t*>(Delimitador.constData())[0]);
        else linha.poe(Delimitador);
    }
    // The delimiter as one character for a LinhaSped (0 when it has another length).
    char16_t delimitadorSimples() const { return Delimitador.size() == 1 ? Delimitador.at(0).unicode() : char16_t(0); }
    void anexaTexto(QString& linha, const QString& valor, int largura = 0, bool nulo = false, QChar preenche = u'0') const;
    void anexaInteiro(QString& linha, int64_t valor, int largura = 0, bool nulo = false, QChar preenche = u'0') const;
    void anexaData(QString& linha, const QDate& data) const;
    void anexaDecimal(QString& linha, Currency valor, int decimais, bool nulo = false) const;
    void anexaDecimal(QString& linha, double valor, int decimais, bool nulo = false) const;
    void anexaValor(QString& linha, Currency valor, int largura, int decimais, bool nulo, QChar preenche,
                    const QString& mascara) const;

    // "%s" placeholders replaced in order.
    static QString formata(const QString& padrao, std::initializer_list<QString> args);
    // Plain helpers shared by the formatters (decimal comma, no grouping, half away from zero).
    static QString decimalTexto(Currency valor, int decimais);
    static QString decimalTexto(double valor, int decimais);
    // Numeric picture ("#0.00", "#,##0.000", "0;(0)") of a value rounded to four places.
    static QString aplicaMascara(Currency valor, const QString& mascara);
    // Text folded into ISO-8859-1 (see the head of this file).
    static QString DobraLatin1(const QString& texto);
    // Text cleaned for a field: no delimiter, no line breaks or other control characters.
    QString limpaTexto(const QString& valor) const;

private:
    int m_linhasBuffer = 0;
    QString m_nomeArquivo;
    ArquivoAtomico* m_saida = nullptr;
    void gravaBytes(const QByteArray& bytes);
    // The rare texts that need cleaning, trimming, cutting or filling.
    void anexaTextoLimpo(LinhaSped& linha, QStringView valor, int largura, QChar preenche) const;
    bool m_direto = false;
    std::string m_pendentes;    // the lines added in direct mode, as bytes of the file
    int m_qtdPendentes = 0;
};

// Base of every block of the SPED writers.
class TFisSPED : public TFisTXTClass {
public:
    QDate DT_INI;
    QDate DT_FIN;
    bool BlocoEscrito = false;

    virtual void CriaRegistros() {}
    virtual void LiberaRegistros() {}
    TFisSPED() { SetDireto(true); }
    virtual void LimpaRegistros()
    {
        LiberaRegistros();
        DescartaLinhas();
        CriaRegistros();
    }
};
