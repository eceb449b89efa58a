#include "finance/cobranca/Cp1252.h"

#include "platform/core/Codificacao.h"

#include <QHash>
#include <array>
#include <mutex>

namespace Cobranca {

QByteArray paraCp1252(const QString& texto)
{
    static std::mutex trava;
    static QHash<char16_t, char> conhecidos;
    QByteArray saida(texto.size(), Qt::Uninitialized);
    char* out = saida.data();
    const char16_t* in = reinterpret_cast<const char16_t*>(texto.utf16());
    for (qsizetype i = 0, n = texto.size(); i < n; ++i) {
        const char16_t c = in[i];
        if (c < 0x80) {
            out[i] = char(c);
            continue;
        }
        std::lock_guard<std::mutex> g(trava);
        auto it = conhecidos.constFind(c);
        if (it == conhecidos.constEnd()) {
            const QByteArray b = Codificacao::paraWindows1252(QString(QChar(c)));
            it = conhecidos.insert(c, b.size() == 1 ? b[0] : '?');
        }
        out[i] = it.value();
    }
    return saida;
}

QString deCp1252(const QByteArray& bytes)
{
    static const std::array<char16_t, 128> altos = [] {
        std::array<char16_t, 128> t{};
        for (int b = 0x80; b < 0x100; ++b) {
            const QString s = Codificacao::deWindows1252(QByteArray(1, char(b)));
            t[size_t(b - 0x80)] = s.size() == 1 ? s[0].unicode() : u'\uFFFD';
        }
        return t;
    }();
    QString saida(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(saida.data());
    const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i) out[i] = in[i] < 0x80 ? char16_t(in[i]) : altos[in[i] - 0x80];
    return saida;
}

} // namespace Cobranca
