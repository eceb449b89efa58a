/*
 * Packs and unpacks byte arrays in memory with zlib. Packing is a single call into a buffer sized
 * beforehand; unpacking goes through a fixed buffer, because the final size is unknown and must
 * stay under a limit.
 */
#include "fiscal/nfe/ws/Compactacao.h"

#include <QString>
#include <stdexcept>
#include <zlib.h>

namespace nfe {

QByteArray CompactaGzip(const QByteArray& dados)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so one deflate call with Z_FINISH can complete; the
    // array is then cut to total_out.
    QByteArray saida(qsizetype(deflateBound(&z, uLong(dados.size()))) + 32, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    deflate(&z, Z_FINISH);
    saida.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return saida;
}

QByteArray Descompacta(const QByteArray& dados, qsizetype limite)
{
    if (dados.isEmpty())
        throw std::runtime_error("Documento compactado vazio");
    // gzip (1f 8b) and zlib (78 xx) are told by their headers; anything else is taken as raw deflate.
    const unsigned char b0 = uchar(dados.at(0));
    // zlib reads the format from the window bits: 15 + 16 expects gzip, 15 a zlib header, and a
    // negative value raw deflate.
    const int janela = b0 == 0x1f ? 15 + 16 : (b0 == 0x78 ? 15 : -15);
    z_stream z{};
    if (inflateInit2(&z, janela) != Z_OK)
        throw std::runtime_error("Falha ao iniciar a descompactação");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = uInt(dados.size());
    QByteArray saida;
    char buf[65536];
    int rc = Z_OK;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&z);
            throw std::runtime_error("Documento compactado inválido");
        }
        saida.append(buf, qsizetype(sizeof buf - z.avail_out));
        // Checked after each 64 KiB piece, so the output passes the limit by at most one piece
        // before it is abandoned.
        if (saida.size() > limite) {
            inflateEnd(&z);
            throw std::runtime_error(QStringLiteral("Documento descompactado excede o limite de %1 bytes").arg(limite).toStdString());
        }
    } while (rc != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0));
    inflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("Documento compactado incompleto");
    return saida;
}

} // namespace nfe
