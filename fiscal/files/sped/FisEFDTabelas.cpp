/*
 * Supplies the code lists, field checks and ordinal-to-text conversions for fiscal record fields,
 * and works out which layout version a period needs. The lists are function-local statics built on
 * first use and returned by reference, so they stay valid for later callers. Some converters index
 * straight into these lists, which makes the order of entries part of the output. Version texts
 * follow one rule, ordinal plus one padded to three digits, and both the reverse lookup and the
 * period check depend on it.
 */
#include "fiscal/files/sped/FisEFDTabelas.h"

#include <algorithm>

#include "platform/core/MunicipiosIBGE.h"
#include "platform/core/ValidadorDocumento.h"

#include "fiscal/files/sped/FisTXTClass.h"

namespace FisEFD {

namespace {

// Order matters: the PIS and COFINS converters use the position as the ordinal, so ordinal 0 gives
// "01" and ordinal 9 gives "49". Inserting a code in the middle shifts the text of each later
// ordinal.
QStringList codigosPisCofins()
{
    return {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56",
            "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99", ""};
}

// Digits of a number typed with or without its punctuation; empty when it holds anything else.
QString soDigitos(const QString& s) { return ValidadorDocumento::digitosDocumento(s); }

} // namespace

const QStringList& TabelaCstPis() { static const QStringList t = codigosPisCofins(); return t; }
const QStringList& TabelaCstCofins() { static const QStringList t = codigosPisCofins(); return t; }
const QStringList& TabelaCstIpi()
{
    // ConverteCstIpiEmTexto indexes this list, so ordinal 6 gives "49"; keep the order.
    static const QStringList t{"00", "01", "02", "03", "04", "05", "49", "50", "51", "52", "53", "54", "55", "99", ""};
    return t;
}
const QStringList& TabelaCstIcms()
{
    // Position 0 is the empty code, then come 9 origins times 11 suffixes, then 10 three-digit
    // codes: 110 entries. "300", "400" and "500" come out of both groups, which does not affect a
    // contains() test, but a search by position finds the first one.
    static const QStringList t = [] {
        QStringList l{QString()};
        const char* sufixos[] = {"00", "10", "20", "30", "40", "41", "50", "51", "60", "70", "90"};
        for (int origem = 0; origem <= 8; ++origem)
            for (const char* s : sufixos) l << QString::number(origem) + QLatin1String(s);
        l << "101" << "102" << "103" << "201" << "202" << "203" << "300" << "400" << "500" << "900";
        return l;
    }();
    return t;
}
const QStringList& TabelaCstPisCofinsReduzida()
{
    static const QStringList t{"01", "06", "07", "08", "09", "49", "99", ""};
    return t;
}
const QStringList& TabelaConsumoEnergiaGas()
{
    static const QStringList t{"01", "02", "03", "04", "05", "06", "07", "08"};
    return t;
}
const QStringList& TabelaConsumoAgua()
{
    static const QStringList t{"00", "01", "02", "03", "04", "05", "06", "07", "20", "21", "22", "23", "24",
                               "25", "26", "27", "80", "90", "91", "92", "93", "94", "95", "96", "97", "99"};
    return t;
}
const QStringList& TabelaGenero()
{
    static const QStringList t = [] {
        QStringList l;
        // Padding gives "00" to "99". ValidaCodGenero compares exact text, so "05" passes and "5"
        // does not.
        for (int i = 0; i < 100; ++i) l << QString::number(i).rightJustified(2, u'0');
        return l;
    }();
    return t;
}

bool ValidaCNPJ(const QString& cnpj)
{
    // An empty value is accepted as not filled in; the test looks at the raw text, before
    // punctuation is stripped.
    return cnpj.isEmpty() || ValidadorDocumento::cnpjValido(soDigitos(cnpj));
}

bool ValidaCPF(const QString& cpf)
{
    return cpf.isEmpty() || ValidadorDocumento::cpfValido(soDigitos(cpf));
}

bool ValidaUF(const QString& uf) { return ValidadorDocumento::ufValida(uf); }

bool ValidaIE(const QString& ie, const QString& uf)
{
    // Unlike the CNPJ and CPF checks, a blank value fails here, and so does any value when the
    // state is "EX".
    if (ie.trimmed().isEmpty() || uf == QLatin1String("EX")) return false;
    const QString d = soDigitos(ie);
    return !d.isEmpty() && ValidadorDocumento::ieValida(d, uf);
}

bool ValidaCEP(const QString& cep, const QString& uf) { return ValidadorDocumento::cepValido(soDigitos(cep), uf); }

// 9999999 is accepted without consulting the municipality table.
bool ValidaCodMunicipio(int codigo) { return codigo == 9999999 || MunicipiosIBGE::existe(codigo); }

const QStringList& TabelaModelos()
{
    static const QStringList t{"01", "1B", "02", "2D", "2E", "04", "06", "07", "08", "8B", "09", "10", "11", "13", "14", "15", "16",
                               "17", "18", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "55", "57", "59", "60", "62",
                               "63", "64", "65", "66", "67"};
    return t;
}

bool ValidaCodGenero(const QString& codigo) { return TabelaGenero().contains(codigo); }

bool ValidaCodConsumo(const QString& modelo, const QString& classe)
{
    // The document model chooses the table, so class "08" passes for model "06" but not for "29".
    // Models other than these three fail whatever the class.
    if (modelo == QLatin1String("06") || modelo == QLatin1String("28")) return TabelaConsumoEnergiaGas().contains(classe);
    if (modelo == QLatin1String("29")) return TabelaConsumoAgua().contains(classe);
    return false;
}

QString CompletaZeros(const QString& texto, int largura)
{
    // Pads on the left and never truncates: "45" at width 4 becomes "0045", while a longer text
    // comes back unchanged.
    return texto.size() >= largura ? texto : QString(largura - texto.size(), u'0') + texto;
}

int ConverteTextoEmCOD_VER(const QString& texto)
{
    // Inverts ConverteCOD_VEREmTexto by trying each ordinal, so the two cannot drift apart. The
    // match is exact: "003" gives 2, but "3" throws.
    for (int i = 0; i < COD_VER_QTD; ++i)
        if (texto == ConverteCOD_VEREmTexto(i)) return i;
    throw EFisSPEDFiscalException(QStringLiteral("Versão desconhecida. Versao \"%1\" não é um valor válido.").arg(texto));
}

QString VersaoDoPeriodo(const QDate& inicio)
{
    if (!inicio.isValid() || inicio.year() < 2009) return QString();
    // 2009 "002" ... 2011 "004"; 2012 splits at July ("005", "006"); from 2013 one a year up to "015" in 2021.
    int v;
    // The offset changes from 2007 to 2006 because 2012 takes two numbers: 2011 gives 4 and 2013
    // gives 7.
    if (inicio.year() <= 2011) v = inicio.year() - 2007;
    else if (inicio.year() == 2012) v = inicio.month() < 7 ? 5 : 6;
    else v = inicio.year() - 2006;   // 2022 "016" ...: layouts this writer does not know
    return QString::number(v).rightJustified(3, u'0');
}

QString VersaoContribuicoesDoPeriodo(const QDate& inicio)
{
    if (!inicio.isValid() || inicio.year() < 2011) return QString();
    if (inicio.year() == 2011) return QStringLiteral("001");
    // The tests run in date order and each relies on the earlier ones having returned. 30 June
    // 2012 gives "002", 1 July gives "003"; 2020 and later all give "006".
    if (inicio < QDate(2012, 7, 1)) return QStringLiteral("002");
    if (inicio.year() < 2018) return QStringLiteral("003");
    if (inicio.year() == 2018) return QStringLiteral("004");
    if (inicio.year() == 2019) return QStringLiteral("005");
    return QStringLiteral("006");
}

// Call before writing, since the message says no file was written. Only the start date selects the
// layout; the end date appears just in the message.
void ConfereLeiauteDoPeriodo(const QDate& inicio, const QDate& fim)
{
    const QString versao = VersaoDoPeriodo(inicio);
    // Version texts start at "001", so the highest known number equals COD_VER_QTD. An empty
    // version converts to 0 and returns here without an exception.
    if (versao.toInt() <= COD_VER_QTD) return;
    throw EFisSPEDFiscalException(QStringLiteral("O período %1 a %2 exige o leiaute %3 da EFD ICMS/IPI, que este programa não sabe "
                                                 "gravar (o último que conhece é o %4). Nenhum arquivo foi gravado.")
                                      .arg(inicio.toString(QStringLiteral("dd/MM/yyyy")), fim.toString(QStringLiteral("dd/MM/yyyy")), versao,
                                           ConverteCOD_VEREmTexto(COD_VER_QTD - 1)));
}

QString ConverteCOD_VEREmTexto(int ordinal)
{
    if (ordinal < 0 || ordinal >= COD_VER_QTD) return QString();
    return QString::number(ordinal + 1).rightJustified(3, u'0');
}

QString ConverteCodSitEmTexto(int ordinal) { return QString::number(ordinal).rightJustified(2, u'0'); }

QString ConverteGrupoTensaoEmTexto(int ordinal)
{
    // Ordinal 0 means no value and gives an empty text, whereas ConverteCodSitEmTexto writes it as
    // "00".
    return ordinal == 0 ? QString() : QString::number(ordinal).rightJustified(2, u'0');
}

// Ordinals outside 1 to 3 collapse to 0 instead of throwing.
int ConverteTipoLigacao(int ordinal) { return ordinal >= 1 && ordinal <= 3 ? ordinal : 0; }

QString ConverteFinDoceEmTexto(int ordinal)
{
    if (ordinal < 0 || ordinal > 3)
        throw EFisSPEDFiscalException(QStringLiteral("TFisFinalidadeEmissaoDocumentoEletronico com valor inválido."));
    return ordinal == 0 ? QString() : QString::number(ordinal);
}

int ConverteIndDest(int ordinal)
{
    // The ordinal is an array index, so the range check must come before the read; ordinal 2 gives
    // 9, not 3.
    static const int codigos[] = {1, 2, 9};
    if (ordinal < 0 || ordinal > 2)
        throw EFisSPEDFiscalException(QStringLiteral("TFisIndicadorDestinatarioAcessante com valor inválido."));
    return codigos[ordinal];
}

QString ConverteOrdinalEmTexto(int ordinal) { return QString::number(ordinal); }

namespace {
// Out-of-range ordinals give an empty text rather than an exception, so a caller of the converters
// below gets no error for a bad ordinal.
QString daLista(const QStringList& l, int ordinal) { return ordinal >= 0 && ordinal < l.size() ? l.at(ordinal) : QString(); }
} // namespace

// The last code breaks the sequence: ordinal 3 gives "9", so the ordinal cannot be printed
// directly.
QString ConverteIndDedEmTexto(int o) { return daLista({"0", "1", "2", "9"}, o); }
QString ConverteIndProcEmTexto(int o) { return daLista({"0", "1", "2", "9"}, o); }
QString ConverteIndObrEmTexto(int o) { return daLista({"0", "1", "2"}, o); }
QString ConverteTipoMovEmTexto(int o) { return daLista({"SI", "IM", "IA", "CI", "MC", "BA", "AT", "PE", "OT"}, o); }
// Ordinals 0 to 5 give "1" to "6", and ordinal 6 jumps to "9".
QString ConverteCodMotResEmTexto(int o) { return daLista({"1", "2", "3", "4", "5", "6", "9"}, o); }
QString ConverteCstPisEmTexto(int i) { return daLista(TabelaCstPis(), i); }
QString ConverteCstCofinsEmTexto(int i) { return daLista(TabelaCstCofins(), i); }
QString ConverteCstIpiEmTexto(int i) { return daLista(TabelaCstIpi(), i); }

} // namespace FisEFD
