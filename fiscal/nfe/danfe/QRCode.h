#pragma once
// The QR code of a text as a picture of one pixel per module, with a quiet zone of one module on
// every side, error correction level L; the layouts scale it. With `comBOM` the text is encoded in
// byte mode as UTF-8 preceded by the byte-order mark EF BB BF (the DANFC-e layouts' option).

#include <QImage>
#include <QString>

namespace nfe::danfe {

enum class TOpcaoQRCode { Utf8, Utf8ComBOM };

// False (and a null picture) when the text cannot be encoded.
bool DesenharQRCode(const QString& texto, QImage& imagem, TOpcaoQRCode opcao = TOpcaoQRCode::Utf8ComBOM);

} // namespace nfe::danfe
