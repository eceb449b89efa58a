/*
 * Checks fiscal identifiers by length, range and check digit, and converts between numeric state
 * codes and their abbreviations. The state lookups share two constant strings with entries at
 * equal positions, so an offset found in one addresses the other. The access-key check strips the
 * text to digits, confirms the check digit and then passes fixed slices to the state, month and
 * taxpayer checks; the extractors cut the same layout, and ExtrairModeloChave alone validates
 * first. CPF, CNPJ and state registration rules come from ValidadorDocumento. The functions keep
 * no mutable state, so they can be called in any order.
 */
#include "fiscal/nfe/codes/Validacao.h"

#include "platform/core/ValidadorDocumento.h"

#include <algorithm>
#include <array>

namespace nfe {

namespace {

// Each entry takes three characters, dot included, so an offset here addresses the same state in
// kSiglas: ".27." is found at 3 and kSiglas.mid(4, 2) gives AL. An entry added or removed here
// must change at the same place in kSiglas.
const QString kCodigos = QStringLiteral(".12.27.16.13.29.23.53.32.52.21.51.50.31.15.25.41.26.22.33.24.43.11.14.42.35.28.17.90.91.");
const QString kSiglas = QStringLiteral(".AC.AL.AP.AM.BA.CE.DF.ES.GO.MA.MT.MS.MG.PA.PB.PR.PE.PI.RJ.RN.RS.RO.RR.SC.SP.SE.TO.DF.DF.");
// Entries from index 27 on are 90 and 91, which repeat DF; comparing p / 3 with this limit keeps
// them out of the strict lookups.
constexpr int kEstados = 27;

// Access-key weights: 2 to 9 repeated from the right.
const char kPesosChave[] = "4329876543298765432987654329876543298765432";

// Compared as integers, so leading zeros vanish: 00000000 is listed as 0 and 01234567 as 1234567.
constexpr int kExclusaoCodigo[] = {0, 11111111, 22222222, 33333333, 44444444, 55555555, 66666666, 77777777,
                                   88888888, 99999999, 12345678, 23456789, 34567890, 45678901, 56789012,
                                   67890123, 78901234, 89012345, 90123456, 1234567};

// Central Bank country table (codes in use by the NF-e layout).
constexpr int kPaises[] = {
    132, 7560, 175, 230, 310, 370, 400, 418, 434, 477, 531, 590, 639, 647, 655, 698, 728, 736, 779, 809, 817,
    833, 850, 876, 884, 906, 930, 973, 981, 1015, 1058, 1082, 1112, 1155, 1198, 1279, 1376, 1414, 1457, 1490,
    1504, 1508, 1511, 1538, 1589, 1600, 1619, 1635, 1651, 1694, 1732, 1775, 1830, 1872, 1902, 1937, 1953, 1961,
    1988, 1996, 2291, 2321, 2356, 2399, 2402, 2437, 2445, 2453, 2461, 2470, 2496, 2518, 2534, 2550, 2593, 2674,
    2712, 2755, 2810, 2852, 2895, 2917, 2933, 2976, 3018, 3050, 3093, 3131, 3174, 3255, 3298, 3310, 3344, 3379,
    3417, 3450, 3514, 3557, 3573, 3595, 3611, 3654, 3697, 3727, 3751, 3794, 3832, 3867, 3913, 3999, 4030, 4111,
    4200, 4235, 4260, 4278, 4316, 4340, 4383, 4405, 4421, 4456, 4472, 4499, 4502, 4525, 4553, 4588, 4618, 4642,
    4677, 4723, 4740, 4766, 4774, 4855, 4880, 4901, 4936, 4944, 4952, 4979, 4985, 4995, 5010, 5053, 5070, 5088,
    5118, 5177, 5215, 5258, 5282, 5312, 5355, 5380, 5428, 5452, 5487, 5517, 5568, 5665, 5738, 5754, 5762, 5800,
    5860, 5894, 5932, 5991, 6033, 6076, 6114, 6238, 6254, 6289, 6408, 6475, 6602, 6653, 6700, 6750, 6769, 6777,
    6781, 6858, 6874, 6904, 6912, 6971, 7005, 7102, 7153, 7200, 7285, 7315, 7358, 7370, 7412, 7447, 7480, 7501,
    7544, 7595, 7641, 7676, 7706, 7722, 7765, 7803, 7820, 7838, 7889, 7919, 7951, 8001, 8052, 8109, 8150, 8206,
    8230, 8249, 8273, 8281, 8311, 8338, 8451, 8478, 8486, 8508, 8583, 8630, 8664, 8702, 8737, 8885, 8907, 8958};

// The last digit of each of these codes breaks the modulo 10 rule in ValidarMunicipio: 2201919
// sums to 19, which would call for a 1, not a 9.
constexpr int kMunicipiosExcecao[] = {2201919, 2202251, 2201988, 2611533, 3117836, 3152131, 4305871, 5203939, 5203962};

// Expects a character from 0 to 9; callers filter the text or build it with QString::number first.
int digito(QChar c) { return c.unicode() - '0'; }

} // namespace

bool ValidarNumeros(const QString& texto)
{
    if (texto.isEmpty())
        return false;
    // The ASCII range is tested because QChar::isDigit also accepts digits of other scripts, for
    // which digito would give wrong values.
    for (QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// ---- states ----

QString CodigoUFParaSigla(int codigo)
{
    const QString marca = QLatin1Char('.') + QString::number(codigo) + QLatin1Char('.');
    const int p = kCodigos.indexOf(marca);
    // Code 90 is found at offset 81, and 81 / 3 = 27 reaches the limit, so it yields an empty text
    // here while CUFParaUF gives DF.
    if (codigo < 10 || p < 0 || p / 3 >= kEstados)
        return QString();
    return kSiglas.mid(p + 1, 2);
}

int SiglaParaCodigoUF(const QString& sigla)
{
    // Without the length test, "AC.AL" would match across the separators.
    if (sigla.size() != 2)
        return -1;
    // DF occurs three times in kSiglas; indexOf returns the first, at the position of 53.
    const int p = kSiglas.indexOf(QLatin1Char('.') + sigla + QLatin1Char('.'));
    if (p < 0 || p / 3 >= kEstados)
        return -1;
    return kCodigos.mid(p + 1, 2).toInt();
}

QString CUFParaUF(int codigo)
{
    if (!ValidarCodigoUF(codigo))
        return QString();
    const int p = kCodigos.indexOf(QLatin1Char('.') + QString::number(codigo) + QLatin1Char('.'));
    return kSiglas.mid(p + 1, 2);
}

int UFParaCUF(const QString& sigla)
{
    if (!ValidarUF(sigla) || sigla == QLatin1String("EX"))
        return 0;
    return SiglaParaCodigoUF(sigla);
}

bool ValidarCodigoUF(int codigo)
{
    return codigo >= 10 && kCodigos.contains(QLatin1Char('.') + QString::number(codigo) + QLatin1Char('.'));
}

bool ValidarUF(const QString& sigla)
{
    if (sigla == QLatin1String("EX"))
        return true;
    return sigla.size() == 2 && SiglaParaCodigoUF(sigla) > 0;
}

// ---- access key ----

bool CalcularDigitoChave(int& digitoChave, const QString& texto)
{
    const QString d = SoNumeros(texto);
    digitoChave = 0;
    if (d.size() < 43)
        return false;
    int soma = 0;
    for (int i = 0; i < 43; ++i)
        soma += digito(d[i]) * (kPesosChave[i] - '0');
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0; a
    // sum of 101 leaves 2 and gives 9.
    const int r = soma % 11;
    digitoChave = r < 2 ? 0 : 11 - r;
    // A longer text still gets the digit of its first 43, but the result is false.
    return d.size() == 43;
}

bool ValidarAAMM(const QString& aamm)
{
    if (aamm.size() != 4 || !ValidarNumeros(aamm))
        return false;
    const int mes = aamm.mid(2, 2).toInt();
    return mes >= 1 && mes <= 12;
}

bool ValidarChave(const QString& chave)
{
    const QString d = SoNumeros(chave);
    if (d.size() != 44)
        return false;
    int dv = 0;
    CalcularDigitoChave(dv, d.left(43));
    if (dv != digito(d[43]))
        return false;
    if (!ValidarCodigoUF(d.left(2).toInt()))
        return false;
    if (!ValidarAAMM(d.mid(2, 4)))
        return false;
    // In series 920 to 969 the issuer is identified by CPF: its 11 digits fill the end of the
    // 14-position field that starts at 6, hence the slice at 9.
    const int serie = d.mid(22, 3).toInt();
    if (serie >= 920 && serie <= 969)
        return ValidarCPF(d.mid(9, 11));
    return ValidarCNPJ(d.mid(6, 14));
}

QString ExtrairModeloChave(const QString& chave)
{
    return ValidarChave(chave) ? SoNumeros(chave).mid(20, 2) : QString();
}

// Nothing is validated here: a text without digits gives 0, from toInt on an empty slice.
int ExtrairUFChave(const QString& chave) { return SoNumeros(chave).left(2).toInt(); }
QString ExtrairCNPJChave(const QString& chave) { return SoNumeros(chave).mid(6, 14); }

int ExtrairSerieChave(const QString& chave)
{
    const QString d = SoNumeros(chave);
    // Model 59 has a nine-digit number where the other models have a three-digit series, which
    // moves the fields behind it.
    return d.mid(20, 2) == QLatin1String("59") ? d.mid(22, 9).toInt() : d.mid(22, 3).toInt();
}

int ExtrairCodigoChave(const QString& chave)
{
    const QString d = SoNumeros(chave);
    // Both layouts end this code just before the check digit at 43: six digits from 37, or eight
    // from 35.
    return d.mid(20, 2) == QLatin1String("59") ? d.mid(37, 6).toInt() : d.mid(35, 8).toInt();
}

int ExtrairTipoEmissaoChave(const QString& chave)
{
    const QString d = SoNumeros(chave);
    return d.mid(20, 2) == QLatin1String("59") ? 0 : d.mid(34, 1).toInt();
}

int ExtrairDigitoChave(const QString& chave) { return SoNumeros(chave).right(1).toInt(); }

bool ValidarCodigoDFe(int codigo, int numero)
{
    if (codigo == numero)
        return false;
    return std::find(std::begin(kExclusaoCodigo), std::end(kExclusaoCodigo), codigo) == std::end(kExclusaoCodigo);
}

// ---- documents ----

// The check-digit rules live in the platform's document validator; here only the engine's way
// of reading the text (every non-digit ignored) is added.
bool ValidarCPF(const QString& cpf)
{
    return ValidadorDocumento::cpfValido(SoNumeros(cpf));
}

bool ValidarCNPJ(const QString& cnpj)
{
    return ValidadorDocumento::cnpjValido(SoNumeros(cnpj));
}

bool ValidarIE(const QString& ie, const QString& uf)
{
    const QString t = ie.trimmed();
    if (t.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0)
        return true;
    const QString estado = uf.toUpper();
    const bool rural = estado == QLatin1String("SP") && t.startsWith(QLatin1Char('P'), Qt::CaseInsensitive);
    // SoNumeros drops the P that marks a São Paulo rural registration, so it is put back before
    // the check.
    const QString d = rural ? QLatin1Char('P') + SoNumeros(t) : SoNumeros(t);
    // Tests the digits apart from d, which for a rural text holds at least the P.
    if (SoNumeros(t).isEmpty())
        return false;
    return ValidadorDocumento::ieValida(d, estado);
}

bool ValidarSUFRAMA(const QString& suframa)
{
    if (SoNumeros(suframa).size() < 9)
        return false;
    // Nine digits anywhere are not enough: the first nine characters must be digits, so
    // punctuation among them is refused.
    const QString nove = suframa.left(9);
    if (!ValidarNumeros(nove))
        return false;
    // Weights run from 9 down to 2: 123456789 sums to 156, remainder 2, and 11 - 2 = 9 equals the
    // last digit.
    int soma = 0;
    for (int i = 1; i <= 8; ++i)
        soma += digito(nove[i - 1]) * (10 - i);
    int dv = 11 - soma % 11;
    if (dv > 9)
        dv = 0;
    return dv == digito(nove[8]);
}

bool ValidarMunicipio(int codigo)
{
    if (codigo == 9999999)
        return true;
    const QString d = QString::number(codigo);
    // Once the first six digits match an exception, the regular rule is not tried: 2201911 would
    // satisfy it but is refused, because 2201919 is the listed code.
    for (int excecao : kMunicipiosExcecao)
        if (d.left(6) == QString::number(excecao).left(6))
            return std::find(std::begin(kMunicipiosExcecao), std::end(kMunicipiosExcecao), codigo)
                != std::end(kMunicipiosExcecao);
    // A negative code of seven characters fails the state test, before digito could meet the minus
    // sign.
    if (d.size() != 7 || !ValidarCodigoUF(d.left(2).toInt()) || d.mid(2, 4) == QLatin1String("0000"))
        return false;
    static constexpr int pesos[] = {1, 2, 1, 2, 1, 2, 0};
    int soma = 0;
    for (int i = 0; i < 7; ++i) {
        const int p = digito(d[i]) * pesos[i];
        // A two-digit product counts as the sum of its digits: 3550308 gives 3 + 1 + 5 + 0 + 3 + 0
        // = 12, and 10 - 2 = 8 matches its last digit.
        soma += p >= 10 ? p / 10 + p % 10 : p;
    }
    const int b = soma % 10;
    return (b == 0 ? 0 : 10 - b) == digito(d[6]);
}

int ValidarCodigoPais(int codigo)
{
    if (std::find(std::begin(kPaises), std::end(kPaises), codigo) != std::end(kPaises))
        return 1;
    // This range keeps d at exactly four characters, without a sign.
    if (codigo < 0 || codigo > 9999)
        return -1;
    const QString d = QString::number(codigo).rightJustified(4, QLatin1Char('0'));
    const int soma = digito(d[0]) * 4 + digito(d[1]) * 3 + digito(d[2]) * 2;
    const int r = soma % 11;
    const int d4 = digito(d[3]);
    // Remainders 0 and 1 call for a final 0: 1040 sums 4 + 0 + 8 = 12, remainder 1, and passes.
    if (r < 2 && d4 == 0)
        return 0;
    return d4 == 11 - r ? 0 : -1;
}

bool ValidarItemListaServicos(int item)
{
    struct Faixa { int de, ate; };
    // Gaps between the ranges are refusals: 714 falls between 713 and 716.
    static constexpr Faixa faixas[] = {
        {101, 108}, {201, 201}, {302, 305}, {401, 423}, {501, 509}, {601, 605}, {701, 713}, {716, 722},
        {801, 802}, {901, 903}, {1001, 1010}, {1101, 1104}, {1201, 1217}, {1302, 1305}, {1401, 1413},
        {1501, 1518}, {1601, 1601}, {1701, 1706}, {1708, 1724}, {1801, 1801}, {1901, 1901}, {2001, 2003},
        {2101, 2101}, {2201, 2201}, {2301, 2301}, {2401, 2401}, {2501, 2504}};
    for (const Faixa& f : faixas)
        if (item >= f.de && item <= f.ate)
            return true;
    // In groups 26 to 40 just subitem 1 is accepted: 2601, 2701 and so on up to 4001.
    return item >= 2601 && item <= 4001 && item % 100 == 1;
}

bool ValidarModeloNFReferenciada(int modelo, double versao)
{
    return modelo == 1 || (modelo == 2 && versao >= 4.0);
}

QString ValidarGTIN(const QString& gtin)
{
    const QString g = gtin.trimmed();
    if (!ValidarNumeros(g))
        return QStringLiteral("GTIN inválido: deve conter apenas números");
    if (g.size() != 8 && g.size() != 12 && g.size() != 13 && g.size() != 14)
        return QStringLiteral("GTIN inválido: tamanho deve ser 8, 12, 13 ou 14 dígitos");
    int soma = 0;
    const int n = g.size() - 1;
    // Weights 3 and 1 alternate leftwards from the digit beside the check digit, so one loop
    // serves the four lengths. 12345670 sums to 60, and the outer % 10 below turns the resulting
    // 10 into 0.
    for (int i = 0; i < n; ++i)
        soma += digito(g[n - 1 - i]) * (i % 2 == 0 ? 3 : 1);
    const int dv = (10 - soma % 10) % 10;
    if (dv != digito(g[n]))
        return QStringLiteral("GTIN inválido: dígito verificador não confere");
    return QString();
}

QString ValidarPrefixoGTIN(const QString& gtin)
{
    const QString g = gtin.trimmed();
    const QString erro = ValidarGTIN(g);
    if (!erro.isEmpty())
        return erro;
    QString prefixo;
    switch (g.size()) {
    case 14: prefixo = g.mid(1, 3); break;                      // after the indicator digit
    case 12: prefixo = QLatin1Char('0') + g.left(2); break;     // a UPC is a GTIN-13 led by 0
    default: prefixo = g.left(3); break;
    }
    const int p = prefixo.toInt();
    // The prefix is compared as a number, so 020 counts as 20.
    const bool invalido = (p >= 20 && p <= 29) || (p >= 40 && p <= 59) || (p >= 140 && p <= 299) || p == 952 || p >= 980;
    return invalido ? QStringLiteral("GTIN inválido: prefixo %1 não identifica um item comercial").arg(prefixo) : QString();
}

} // namespace nfe
