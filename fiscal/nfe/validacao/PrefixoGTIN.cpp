/*
 * Tells whether a product code starts with an allocated prefix. The trimmed text must be digits of
 * an accepted length; its length decides where the three prefix digits come from, and a table of
 * ranges decides the rest. An empty result means accepted, otherwise it is the reason in
 * Portuguese.
 */
#include "fiscal/nfe/validacao/PrefixoGTIN.h"

namespace nfe {

namespace {

// Allocated GS1 prefixes (first three digits of the GTIN-13 form), as closed ranges.
struct Faixa {
    int de, ate;
};

// Gaps are what cause refusals: 381 lies between {380, 380} and {383, 383}, so it matches no row.
const Faixa kAlocados[] = {
    {0, 19},    {30, 39},   {60, 139},  {200, 299}, {300, 379}, {380, 380}, {383, 383}, {385, 385}, {387, 387},
    {389, 389}, {390, 390}, {400, 440}, {450, 459}, {460, 469}, {470, 471}, {474, 489}, {490, 499}, {500, 509},
    {520, 521}, {528, 531}, {535, 535}, {539, 539}, {540, 549}, {560, 560}, {569, 569}, {570, 579}, {590, 590},
    {594, 594}, {599, 601}, {603, 604}, {608, 609}, {611, 611}, {613, 613}, {615, 616}, {618, 629}, {640, 649},
    {680, 681}, {690, 709}, {729, 746}, {750, 750}, {754, 755}, {759, 759}, {760, 771}, {773, 773}, {775, 775},
    {777, 780}, {784, 784}, {786, 786}, {789, 790}, {800, 839}, {840, 850}, {858, 860}, {865, 865}, {867, 870},
    {871, 880}, {883, 885}, {888, 888}, {890, 890}, {893, 893}, {896, 896}, {899, 919}, {930, 949}, {950, 951},
    {955, 955}, {958, 958}, {960, 969}, {977, 979},
};

} // namespace

QString ValidarPrefixoGTIN(const QString& gtinOriginal)
{
    const QString gtin = gtinOriginal.trimmed();
    if (gtin.isEmpty() || gtin.compare(QLatin1String("SEM GTIN"), Qt::CaseInsensitive) == 0)
        return {};
    for (QChar c : gtin)
        if (!c.isDigit())
            return QStringLiteral("GTIN com caracteres inválidos: ") + gtin;
    QString prefixo;
    switch (gtin.size()) {
    case 8: return {};                         // GTIN-8 numbers are allocated one by one
    // A 12-digit code is a GTIN-13 without its leading zero: 78... becomes "078", or 78, inside
    // {60, 139}.
    case 12: prefixo = QLatin1Char('0') + gtin.left(2); break;
    case 13: prefixo = gtin.left(3); break;
    // The first of 14 digits is the packaging indicator, so 1789... yields 789.
    case 14: prefixo = gtin.mid(1, 3); break;
    default: return QStringLiteral("GTIN com tamanho inválido: ") + gtin;
    }
    const int p = prefixo.toInt();
    for (const Faixa& f : kAlocados)
        if (p >= f.de && p <= f.ate)
            return {};
    return QStringLiteral("Prefixo do GTIN inválido: ") + prefixo;
}

} // namespace nfe
