/*
 * Encodes a text with the zint library and copies the resulting modules into a one-bit picture,
 * releasing the symbol whether or not encoding worked.
 */
#include "fiscal/nfe/danfe/QRCode.h"

#include <zint.h>

namespace nfe::danfe {

bool DesenharQRCode(const QString& texto, QImage& imagem, TOpcaoQRCode opcao)
{
    // Cleared first, so every failure leaves a null picture.
    imagem = QImage();
    if (texto.isEmpty()) return false;
    zint_symbol* s = ZBarcode_Create();
    if (!s) return false;
    s->symbology = BARCODE_QRCODE;
    s->input_mode = DATA_MODE;
    s->option_1 = 1;   // error correction level L
    QByteArray dados;
    if (opcao == TOpcaoQRCode::Utf8ComBOM) dados = QByteArray("\xEF\xBB\xBF", 3);
    dados += texto.toUtf8();
    const int erro = ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(dados.constData()), int(dados.size()));
    // zint codes below ZINT_ERROR are warnings and still leave a usable symbol.
    if (erro < ZINT_ERROR && s->rows > 0 && s->width > 0) {
        QImage img(s->width + 2, s->rows + 2, QImage::Format_Mono);
        img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        img.fill(0);
        // Eight modules share a byte, lowest bit first: column 10 is bit 2 of byte 1.
        for (int y = 0; y < s->rows; ++y)
            for (int x = 0; x < s->width; ++x)
                if ((s->encoded_data[y][x >> 3] >> (x & 7)) & 1) img.setPixel(x + 1, y + 1, 1);
        imagem = img;
    }
    ZBarcode_Delete(s);
    return !imagem.isNull();
}

} // namespace nfe::danfe
