#include "fiscal/files/sped/FisEFDTabelas.h"

#include "fiscal/files/sped/FisTXTClass.h"

#include <algorithm>
#include <vector>

namespace FisEFD {

namespace {

QStringList codigosPisCofins()
{
    return {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56",
            "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99", ""};
}

QString soDigitos(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (c.isDigit()) r += c;
        else if (c != u'.' && c != u'-' && c != u'/' && c != u' ') return QString();   // not a number at all
    return r;
}

bool todosIguais(const QString& d)
{
    return std::all_of(d.begin(), d.end(), [&](QChar c) { return c == d.at(0); });
}

int digito(const QString& d, int i) { return d.at(i).unicode() - '0'; }

// Check digit by weights over the first weights.size() digits, modulo 11, 0 when the rest is 0 or 1.
int dvModulo11(const QString& d, const std::vector<int>& pesos)
{
    int soma = 0;
    for (size_t i = 0; i < pesos.size(); ++i) soma += digito(d, int(i)) * pesos[i];
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

std::vector<int> pesosDecrescentes(int de, int ate)
{
    std::vector<int> p;
    for (int w = de; w >= ate; --w) p.push_back(w);
    return p;
}

// Weights 2..max repeating from the right, for n digits.
std::vector<int> pesosCiclicos(int n, int max = 9)
{
    std::vector<int> p(static_cast<size_t>(n));
    int w = 2;
    for (int i = n - 1; i >= 0; --i) {
        p[size_t(i)] = w;
        w = w == max ? 2 : w + 1;
    }
    return p;
}

enum class Regra { Modulo11, Vezes10, SaoPaulo, Rondonia, Roraima, MinasGerais, Goias, Bahia, Amapa, SoTamanho };

struct RegraIE {
    const char* uf;
    int tamanho;
    const char* prefixos;   // comma-separated, empty for any
    Regra regra;
    int digitos;            // check digits at the end (1 or 2)
};

const RegraIE kRegras[] = {
    {"AC", 13, "01", Regra::Modulo11, 2}, {"AL", 9, "24", Regra::Vezes10, 1},
    {"AP", 9, "03", Regra::Amapa, 1}, {"AM", 9, "", Regra::Modulo11, 1},
    {"BA", 8, "", Regra::Bahia, 2}, {"BA", 9, "", Regra::Bahia, 2},
    {"CE", 9, "", Regra::Modulo11, 1}, {"DF", 13, "07", Regra::Modulo11, 2},
    {"ES", 9, "", Regra::Modulo11, 1}, {"GO", 9, "10,11,15,20,21,22,23,24,25,26,27,28,29", Regra::Goias, 1},
    {"MA", 9, "12", Regra::Modulo11, 1}, {"MT", 11, "", Regra::Modulo11, 1},
    {"MS", 9, "28,50", Regra::Modulo11, 1}, {"MG", 13, "", Regra::MinasGerais, 2},
    {"PA", 9, "15", Regra::Modulo11, 1}, {"PB", 9, "", Regra::Modulo11, 1},
    {"PR", 10, "", Regra::Modulo11, 2}, {"PE", 9, "", Regra::Modulo11, 2},
    {"PE", 14, "", Regra::SoTamanho, 1}, {"PI", 9, "", Regra::Modulo11, 1},
    {"RJ", 8, "", Regra::Modulo11, 1}, {"RN", 9, "20", Regra::Vezes10, 1},
    {"RN", 10, "20", Regra::Vezes10, 1}, {"RS", 10, "", Regra::Modulo11, 1},
    {"RO", 14, "", Regra::Rondonia, 1}, {"RR", 9, "24", Regra::Roraima, 1},
    {"SC", 9, "", Regra::Modulo11, 1}, {"SP", 12, "", Regra::SaoPaulo, 2},
    {"SE", 9, "", Regra::Modulo11, 1}, {"TO", 9, "", Regra::Modulo11, 1},
    {"TO", 11, "", Regra::SoTamanho, 1},
};

bool confereRegra(const RegraIE& r, const QString& d)
{
    const int n = int(d.size());
    switch (r.regra) {
    case Regra::SoTamanho:
        return true;
    case Regra::Modulo11:
    {
        // Paraná and Rio de Janeiro cycle the weights 2..7; the other states 2..9.
        const QLatin1String uf(r.uf);
        const int max = uf == QLatin1String("PR") || uf == QLatin1String("RJ") ? 7 : 9;
        if (r.digitos == 1) return dvModulo11(d, pesosCiclicos(n - 1, max)) == digito(d, n - 1);
        return dvModulo11(d, pesosCiclicos(n - 2, max)) == digito(d, n - 2)
            && dvModulo11(d, pesosCiclicos(n - 1, max)) == digito(d, n - 1);
    }
    case Regra::Vezes10: {
        int soma = 0;
        const std::vector<int> p = pesosDecrescentes(n, 2);
        for (int i = 0; i < n - 1; ++i) soma += digito(d, i) * p[size_t(i)];
        return (soma * 10) % 11 % 10 == digito(d, n - 1);
    }
    case Regra::SaoPaulo: {
        const std::vector<int> p1{1, 3, 4, 5, 6, 7, 8, 10};
        int s = 0;
        for (int i = 0; i < 8; ++i) s += digito(d, i) * p1[size_t(i)];
        if (s % 11 % 10 != digito(d, 8)) return false;
        const std::vector<int> p2{3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2};
        s = 0;
        for (int i = 0; i < 11; ++i) s += digito(d, i) * p2[size_t(i)];
        return s % 11 % 10 == digito(d, 11);
    }
    case Regra::Rondonia: {
        int s = 0;
        const std::vector<int> p = pesosCiclicos(13);
        for (int i = 0; i < 13; ++i) s += digito(d, i) * p[size_t(i)];
        int dv = 11 - s % 11;
        if (dv >= 10) dv -= 10;
        return dv == digito(d, 13);
    }
    case Regra::Roraima: {
        int s = 0;
        for (int i = 0; i < 8; ++i) s += digito(d, i) * (i + 1);
        return s % 9 == digito(d, 8);
    }
    case Regra::Bahia: {
        // The last digit is computed first; modulus 10 or 11 by the first (8 digits) or second digit.
        const bool mod11 = QStringLiteral("679").contains(d.at(n == 8 ? 0 : 1));
        auto dv = [&](int soma) {
            const int r = soma % (mod11 ? 11 : 10);
            return mod11 ? (r < 2 ? 0 : 11 - r) : (r == 0 ? 0 : 10 - r);
        };
        int soma = 0;
        for (int i = 0; i < n - 2; ++i) soma += digito(d, i) * (n - 1 - i);
        const int dv2 = dv(soma);
        soma = 0;
        for (int i = 0; i < n - 2; ++i) soma += digito(d, i) * (n - i);
        soma += dv2 * 2;
        return dv2 == digito(d, n - 1) && dv(soma) == digito(d, n - 2);
    }
    case Regra::Amapa: {
        const int base = d.left(8).toInt();
        const int p = base >= 3000001 && base <= 3017000 ? 5 : base >= 3017001 && base <= 3019022 ? 9 : 0;
        const int dd = base >= 3017001 && base <= 3019022 ? 1 : 0;
        int soma = p;
        for (int i = 0; i < 8; ++i) soma += digito(d, i) * (9 - i);
        int dv = 11 - soma % 11;
        if (dv == 10) dv = 0;
        else if (dv == 11) dv = dd;
        return dv == digito(d, 8);
    }
    case Regra::Goias: {
        int soma = 0;
        for (int i = 0; i < 8; ++i) soma += digito(d, i) * (9 - i);
        const int r = soma % 11;
        const int base = d.left(8).toInt();
        if (base == 11094402) return digito(d, 8) <= 1;
        const int dv = r == 0 ? 0 : r == 1 ? (base >= 10103105 && base <= 10119997 ? 1 : 0) : 11 - r;
        return dv == digito(d, 8);
    }
    case Regra::MinasGerais: {
        const QString base = d.left(3) + u'0' + d.mid(3, 8);
        QString produtos;
        for (int i = 0; i < 12; ++i) produtos += QString::number(digito(base, i) * (i % 2 == 0 ? 1 : 2));
        int s = 0;
        for (QChar c : produtos) s += c.unicode() - '0';
        const int dv1 = (10 - s % 10) % 10;
        if (dv1 != digito(d, 11)) return false;
        return dvModulo11(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}) == digito(d, 12);
    }
    }
    return false;
}

struct FaixaCep { const char* uf; int de; int ate; };
// First five digits of the postal code, per state.
const FaixaCep kFaixasCep[] = {
    {"SP", 1000, 19999}, {"RJ", 20000, 28999}, {"ES", 29000, 29999}, {"MG", 30000, 39999},
    {"BA", 40000, 48999}, {"SE", 49000, 49999}, {"PE", 50000, 56999}, {"AL", 57000, 57999},
    {"PB", 58000, 58999}, {"RN", 59000, 59999}, {"CE", 60000, 63999}, {"PI", 64000, 64999},
    {"MA", 65000, 65999}, {"PA", 66000, 68899}, {"AP", 68900, 68999}, {"AM", 69000, 69299},
    {"RR", 69300, 69399}, {"AM", 69400, 69899}, {"AC", 69900, 69999}, {"DF", 70000, 72799},
    {"GO", 72800, 72999}, {"DF", 73000, 73699}, {"GO", 73700, 76799}, {"RO", 76800, 76999},
    {"TO", 77000, 77999}, {"MT", 78000, 78899}, {"RO", 78900, 78999}, {"MS", 79000, 79999},
    {"PR", 80000, 87999}, {"SC", 88000, 89999}, {"RS", 90000, 99999},
};

} // namespace

const QStringList& TabelaCstPis() { static const QStringList t = codigosPisCofins(); return t; }
const QStringList& TabelaCstCofins() { static const QStringList t = codigosPisCofins(); return t; }
const QStringList& TabelaCstIpi()
{
    static const QStringList t{"00", "01", "02", "03", "04", "05", "49", "50", "51", "52", "53", "54", "55", "99", ""};
    return t;
}
const QStringList& TabelaCstIcms()
{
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
        for (int i = 0; i < 100; ++i) l << QString::number(i).rightJustified(2, u'0');
        return l;
    }();
    return t;
}

bool ValidaCNPJ(const QString& cnpj)
{
    if (cnpj.isEmpty()) return true;
    const QString d = soDigitos(cnpj);
    if (d.size() != 14 || todosIguais(d)) return false;
    const std::vector<int> p1{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}, p2{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return dvModulo11(d, p1) == digito(d, 12) && dvModulo11(d, p2) == digito(d, 13);
}

bool ValidaCPF(const QString& cpf)
{
    if (cpf.isEmpty()) return true;
    const QString d = soDigitos(cpf);
    if (d.size() != 11 || todosIguais(d)) return false;
    return dvModulo11(d, pesosDecrescentes(10, 2)) == digito(d, 9) && dvModulo11(d, pesosDecrescentes(11, 2)) == digito(d, 10);
}

bool ValidaUF(const QString& uf)
{
    static const QStringList ufs{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                                 "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "EX"};
    return ufs.contains(uf);
}

bool ValidaIE(const QString& ie, const QString& uf)
{
    if (ie.trimmed().isEmpty() || !ValidaUF(uf) || uf == QLatin1String("EX")) return false;
    QString d = soDigitos(ie);
    if (d.isEmpty()) return false;
    if (uf == QLatin1String("MT") && d.size() < 11) d = d.rightJustified(11, u'0');
    for (const RegraIE& r : kRegras) {
        if (uf != QLatin1String(r.uf) || d.size() != r.tamanho) continue;
        const QString prefixos = QLatin1String(r.prefixos);
        if (!prefixos.isEmpty() && !prefixos.split(u',').contains(d.left(2))) continue;
        if (confereRegra(r, d)) return true;
    }
    return false;
}

bool ValidaCEP(const QString& cep, const QString& uf)
{
    const QString d = soDigitos(cep);
    if (d.size() != 8) return false;
    const int prefixo = d.left(5).toInt();
    for (const FaixaCep& f : kFaixasCep)
        if (uf == QLatin1String(f.uf) && prefixo >= f.de && prefixo <= f.ate) return true;
    return false;
}

bool ValidaCodMunicipio(int codigo)
{
    return std::binary_search(TabelaMunicipiosCodigos, TabelaMunicipiosCodigos + TabelaMunicipiosTamanho, codigo);
}

bool ValidaCodGenero(const QString& codigo) { return TabelaGenero().contains(codigo); }

bool ValidaCodConsumo(const QString& modelo, const QString& classe)
{
    if (modelo == QLatin1String("06") || modelo == QLatin1String("28")) return TabelaConsumoEnergiaGas().contains(classe);
    if (modelo == QLatin1String("29")) return TabelaConsumoAgua().contains(classe);
    return false;
}

QString CompletaZeros(const QString& texto, int largura)
{
    return texto.size() >= largura ? texto : QString(largura - texto.size(), u'0') + texto;
}

int ConverteTextoEmCOD_VER(const QString& texto)
{
    for (int i = 0; i < COD_VER_QTD; ++i)
        if (texto == ConverteCOD_VEREmTexto(i)) return i;
    throw EFisSPEDFiscalException(QStringLiteral("Versão desconhecida. Versao \"%1\" não é um valor válido.").arg(texto));
}

QString ConverteCOD_VEREmTexto(int ordinal)
{
    if (ordinal < 0 || ordinal >= COD_VER_QTD) return QString();
    return QString::number(ordinal + 1).rightJustified(3, u'0');
}

QString ConverteCodSitEmTexto(int ordinal) { return QString::number(ordinal).rightJustified(2, u'0'); }

QString ConverteGrupoTensaoEmTexto(int ordinal)
{
    return ordinal == 0 ? QString() : QString::number(ordinal).rightJustified(2, u'0');
}

int ConverteTipoLigacao(int ordinal) { return ordinal >= 1 && ordinal <= 3 ? ordinal : 0; }

QString ConverteFinDoceEmTexto(int ordinal)
{
    if (ordinal < 0 || ordinal > 3)
        throw EFisSPEDFiscalException(QStringLiteral("TFisFinalidadeEmissaoDocumentoEletronico com valor inválido."));
    return ordinal == 0 ? QString() : QString::number(ordinal);
}

int ConverteIndDest(int ordinal)
{
    static const int codigos[] = {1, 2, 9};
    if (ordinal < 0 || ordinal > 2)
        throw EFisSPEDFiscalException(QStringLiteral("TFisIndicadorDestinatarioAcessante com valor inválido."));
    return codigos[ordinal];
}

QString ConverteOrdinalEmTexto(int ordinal) { return QString::number(ordinal); }

namespace {
QString daLista(const QStringList& l, int ordinal) { return ordinal >= 0 && ordinal < l.size() ? l.at(ordinal) : QString(); }
} // namespace

QString ConverteIndDedEmTexto(int o) { return daLista({"0", "1", "2", "9"}, o); }
QString ConverteIndProcEmTexto(int o) { return daLista({"0", "1", "2", "9"}, o); }
QString ConverteIndObrEmTexto(int o) { return daLista({"0", "1", "2"}, o); }
QString ConverteTipoMovEmTexto(int o) { return daLista({"SI", "IM", "IA", "CI", "MC", "BA", "AT", "PE", "OT"}, o); }
QString ConverteCodMotResEmTexto(int o) { return daLista({"1", "2", "3", "4", "5", "6", "9"}, o); }
QString ConverteCstPisEmTexto(int i) { return daLista(TabelaCstPis(), i); }
QString ConverteCstCofinsEmTexto(int i) { return daLista(TabelaCstCofins(), i); }
QString ConverteCstIpiEmTexto(int i) { return daLista(TabelaCstIpi(), i); }

} // namespace FisEFD
