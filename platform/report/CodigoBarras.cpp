/*
 * Turns a text into a barcode drawn as rectangles, using the zint library. gera checks the data
 * against the rules of the chosen type, lets zint encode it and copies the resulting vector into a
 * Simbolo with coordinates relative to its size. Data that cannot be encoded ends in recusa, which
 * throws std::invalid_argument with a Portuguese message naming the type, the data and the reason.
 */
#include "platform/report/CodigoBarras.h"

#include <zint.h>

namespace Relatorio::CodigoBarras {
namespace {

// Owns the zint symbol, so it is released on each way out of gera, including the throws from
// recusa.
struct Zint {
    zint_symbol* s = ZBarcode_Create();
    ~Zint() { ZBarcode_Delete(s); }
};

bool soDigitos(const QString& t)
{
    // Needed because the loop below would accept empty text.
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (!c.isDigit()) return false;
    return true;
}

QString nome(TipoBarras tipo)
{
    switch (tipo) {
    case TipoBarras::Code128: return QStringLiteral("Code 128");
    case TipoBarras::Intercalado2de5: return QStringLiteral("2 de 5 intercalado");
    case TipoBarras::Ean13: return QStringLiteral("EAN-13");
    case TipoBarras::Ean8: return QStringLiteral("EAN-8");
    case TipoBarras::QrCode: return QStringLiteral("QR Code");
    case TipoBarras::Code39: return QStringLiteral("Code 39");
    case TipoBarras::UpcA: return QStringLiteral("UPC-A");
    }
    return {};
}

[[noreturn]] void recusa(TipoBarras tipo, const QString& dados, const QString& motivo)
{
    throw std::invalid_argument(QStringLiteral("Código de barras %1 inválido (\"%2\"): %3")
                                    .arg(nome(tipo), dados, motivo).toStdString());
}

} // namespace

// The result holds its own copy of the rectangles and does not depend on the zint symbol, which is
// gone on return. Callers may share it, as it is const.
std::shared_ptr<const Simbolo> gera(TipoBarras tipo, const QString& dados)
{
    Zint z;
    if (!z.s) throw std::runtime_error("Sem memória para gerar o código de barras.");
    // No text under the bars and no margins, so the size zint reports is that of the symbol alone
    // and the relative coordinates start at its edges.
    z.s->show_hrt = 0;
    z.s->whitespace_width = 0;
    z.s->border_width = 0;
    z.s->scale = 1;
    QByteArray bytes;
    switch (tipo) {
    case TipoBarras::Code128:
        z.s->symbology = BARCODE_CODE128;
        if (dados.isEmpty()) recusa(tipo, dados, QStringLiteral("sem dados"));
        // Checked before the conversion, because toLatin1 would replace such a character and the
        // barcode would carry other data than asked for.
        for (QChar c : dados)
            if (c.unicode() > 0xFF) recusa(tipo, dados, QStringLiteral("caractere fora do Latin-1"));
        bytes = dados.toLatin1();
        // The bytes are Latin-1, so zint must take them as they are instead of reading them as
        // UTF-8.
        z.s->input_mode = DATA_MODE;
        break;
    case TipoBarras::Intercalado2de5:
        z.s->symbology = BARCODE_C25INTER;
        if (!soDigitos(dados)) recusa(tipo, dados, QStringLiteral("só aceita dígitos"));
        bytes = dados.toLatin1();
        break;
    case TipoBarras::Ean13:
        z.s->symbology = BARCODE_EANX;
        // With 12 digits zint adds the check digit itself; the 13th, when given, is the check
        // digit.
        if (!soDigitos(dados) || (dados.size() != 12 && dados.size() != 13))
            recusa(tipo, dados, QStringLiteral("são 12 ou 13 dígitos"));
        bytes = dados.toLatin1();
        break;
    case TipoBarras::Ean8:
        // The same zint symbology as EAN-13: zint chooses EAN-8 from the shorter length.
        z.s->symbology = BARCODE_EANX;
        if (!soDigitos(dados) || (dados.size() != 7 && dados.size() != 8))
            recusa(tipo, dados, QStringLiteral("são 7 ou 8 dígitos"));
        bytes = dados.toLatin1();
        break;
    case TipoBarras::QrCode:
        z.s->symbology = BARCODE_QRCODE;
        // Tells zint that the input is UTF-8, matching the toUtf8 conversion below.
        z.s->input_mode = UNICODE_MODE;
        if (dados.isEmpty()) recusa(tipo, dados, QStringLiteral("sem dados"));
        bytes = dados.toUtf8();
        break;
    case TipoBarras::Code39:
        z.s->symbology = BARCODE_CODE39;
        if (dados.isEmpty()) recusa(tipo, dados, QStringLiteral("sem dados"));
        bytes = dados.toLatin1();
        break;
    case TipoBarras::UpcA:
        z.s->symbology = BARCODE_UPCA;
        if (!soDigitos(dados) || (dados.size() != 11 && dados.size() != 12))
            recusa(tipo, dados, QStringLiteral("são 11 ou 12 dígitos"));
        bytes = dados.toLatin1();
        break;
    }
    if (tipo == TipoBarras::Ean8 && bytes.size() == 8) {
        // zint checks a given EAN-13 check digit but not an EAN-8 one: do it here
        int soma = 0;
        // Weights run 3, 1, 3, 1 from the left. For 96385074 the sum is 27 + 6 + 9 + 8 + 15 + 0 +
        // 21 = 86, and 10 - 6 gives the check digit 4.
        for (int i = 0; i < 7; ++i) soma += (bytes[i] - '0') * ((i % 2 == 0) ? 3 : 1);
        // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
        if ((10 - soma % 10) % 10 != bytes[7] - '0') recusa(tipo, dados, QStringLiteral("dígito verificador incorreto"));
        // zint now gets seven digits and works out the same check digit again.
        bytes.chop(1);
    }
    const int erro = ZBarcode_Encode(z.s, reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    // Codes below ZINT_ERROR are warnings, and the symbol is still used.
    if (erro >= ZINT_ERROR) recusa(tipo, dados, QString::fromLatin1(z.s->errtxt));
    if (ZBarcode_Buffer_Vector(z.s, 0) >= ZINT_ERROR || !z.s->vector)
        recusa(tipo, dados, QString::fromLatin1(z.s->errtxt));

    auto simbolo = std::make_shared<Simbolo>();
    const double largura = z.s->vector->width;
    const double altura = z.s->vector->height;
    // Also protects the divisions below from a zero size.
    if (largura <= 0 || altura <= 0) recusa(tipo, dados, QStringLiteral("símbolo vazio"));
    for (zint_vector_rect* r = z.s->vector->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour != 7) continue;   // background-coloured patches
        // Positions and sizes become fractions of the whole: in a symbol 200 wide, a bar at 50
        // with width 4 is stored as 0.25 and 0.02. Whoever draws it scales to the size wanted and
        // can take the shape from proporcao, width over height.
        simbolo->barras.emplace_back(r->x / largura, r->y / altura, r->width / largura, r->height / altura);
    }
    simbolo->proporcao = largura / altura;
    simbolo->quadrado = tipo == TipoBarras::QrCode;
    return simbolo;
}

} // namespace Relatorio::CodigoBarras
