#pragma once
// gzip for the zipped authorisation batch and the unpacking of the documents the distribution
// service sends (gzip, zlib or raw deflate), with a ceiling on the unpacked size.

#include <QByteArray>

namespace nfe {

inline constexpr qsizetype kLimiteDescompactado = 16 * 1024 * 1024;

QByteArray CompactaGzip(const QByteArray& dados);
// Throws std::runtime_error in Portuguese when the data is not a valid stream or would unpack past the limit.
QByteArray Descompacta(const QByteArray& dados, qsizetype limite = kLimiteDescompactado);

} // namespace nfe
