#pragma once
// Fixed-width records of the bank and tax files. A layout is a table of fields (1-based positions,
// in the order of the publisher's manual), checked once to be contiguous and to cover the record
// exactly.
// A record is filled field by field; every value is cut or padded to its field, so no value ever
// moves the fields after it. A value that cannot be written without losing meaning (a number with
// more digits than its field, an empty date) throws ErroLeiaute naming the field.

#include "platform/core/Currency.h"
#include "platform/core/Texto.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace Fixo {

using ::RetiraZerosEsquerda;
using ::SoNumeros;

enum class Formato {
    Fixo,        // the literal of the table ("" = blanks); "0" repeated is written as zeros
    Zeros,       // the field filled with "0"
    A,           // text, blank-padded on the right, cut to the width
    AM,          // as A, in capitals without accents (MaiusculasSemAcento)
    Z,           // text, zero-padded on the left, cut to its first characters
    A0,          // text, zero-padded on the right, cut to the width
    N,           // whole number, zero-padded on the left; more digits than the width is an error
    V,           // money in whole cents (ties to the even cent), then as N
    Bruto,       // a parameter's stored text: it must fit; a shorter one is blank-padded
    DDMMAA,
    DDMMAAAA,
    AAAAMMDD,
    DD_MM_AAAA,  // dd/mm/yyyy
    HHMMSS,
};

struct Campo {
    std::string_view nome;
    int de;
    int ate;
    Formato formato;
    std::string_view fixo = {};
};

class ErroLeiaute : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Leiaute {
public:
    // Throws std::logic_error when the table has gaps, overlaps, a wrong width or a literal of
    // the wrong size: a table fault, found the first time the layout is built.
    Leiaute(std::string_view nome, std::initializer_list<Campo> campos);

    std::string_view nome() const { return m_nome; }
    int largura() const { return m_largura; }
    const std::vector<Campo>& campos() const { return m_campos; }
    // Throws std::logic_error for an unknown name. The search starts at `inicio` (fields are
    // mostly filled in table order) and wraps around.
    int indice(std::string_view nome, int inicio = 0) const;
    const Campo& campo(std::string_view nome) const { return m_campos[size_t(indice(nome))]; }
    // The record with every literal, blank and zero field already filled.
    const QString& modelo() const { return m_modelo; }
    // Per field, whether the model already holds its value (literals and zero fields).
    const std::vector<char>& preenchidosNoModelo() const { return m_preenchidos; }

private:
    std::string_view m_nome;
    std::vector<Campo> m_campos;
    int m_largura = 0;
    QString m_modelo;
    std::vector<char> m_preenchidos;
};

// One record being filled. linha() refuses a record with a variable field left unset.
class Registro {
public:
    explicit Registro(const Leiaute& leiaute);

    Registro& texto(std::string_view campo, const QString& valor);
    Registro& numero(std::string_view campo, int64_t valor);
    Registro& valor(std::string_view campo, Currency valor);
    Registro& centavos(std::string_view campo, int64_t centavos);
    Registro& data(std::string_view campo, const QDate& data);
    Registro& hora(std::string_view campo, const QTime& hora);

    QString linha() const;

private:
    void escreve(int indice, const QString& valorFormatado);
    void escreveNumero(int indice, int64_t valor);
    void escreveTexto(int indice, QStringView valor, QChar enchimento, bool aEsquerda, bool maiusculas);
    int indiceDe(std::string_view campo, std::initializer_list<Formato> aceitos) const;

    const Leiaute& m_leiaute;
    QString m_linha;
    std::vector<char> m_preenchido;
    mutable int m_cursor = 0;
};

// Text rules of the fixed-width files.
// Capitals without accents, as the banks' layouts want names and addresses: every accented
// Latin letter (ç, ñ, ü, å ...) becomes its plain capital, "º" and "ª" become "."; the length
// never changes, so a text cut to its field stays cut.
QString MaiusculasSemAcento(const QString& texto);
// Control characters (CR, LF, TAB ...) would split or shift a record: they become blanks.
QString SemControles(const QString& texto);

// Whole cents of a money value, ties to the even cent.
int64_t centavosPar(Currency valor);

} // namespace Fixo
