#include "framework/CopiaLocal.h"

#include "framework/ExecutaSql.h"
#include "platform/core/ArquivoAtomico.h"
#include "platform/windows/Caminhos.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlQuery>

#include <cstring>

namespace {

// Closes every copy: the file ends with the stamp, the sizes, the check and this mark.
constexpr char MarcaCopiaLocal[8] = {'B', 'L', 'C', 'C', 'O', 'P', '0', '1'};
constexpr qsizetype TamanhoFecho = 4 + 8 + 8 + qsizetype(sizeof(MarcaCopiaLocal));

// A check of the bytes that any damage changes (not a secret: a file of the workstation's own).
quint64 resumo(QByteArrayView a, QByteArrayView b)
{
    constexpr quint64 K = 0x9E3779B97F4A7C15ull;
    quint64 h[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
    auto mistura = [](quint64& x, quint64 w) {
        x = (x ^ w) * K;
        x ^= x >> 29;
    };
    for (const QByteArrayView* parte : {&a, &b}) {
        const char* p = parte->data();
        const qsizetype n = parte->size();
        qsizetype i = 0;
        for (; i + 32 <= n; i += 32)
            for (int l = 0; l < 4; ++l) {
                quint64 w;
                std::memcpy(&w, p + i + 8 * l, 8);
                mistura(h[l], w);
            }
        quint64 resto = 0;
        for (int k = 0; i < n; ++i, ++k) {
            resto |= quint64(quint8(p[i])) << (8 * (k % 8));
            if (k % 8 == 7 || i + 1 == n) {
                mistura(h[k / 8 % 4], resto);
                resto = 0;
            }
        }
        mistura(h[0], quint64(n));
    }
    quint64 r = quint64(a.size()) * K;
    for (quint64 x : h) mistura(r, x);
    return r;
}

template <class T>
void poe(QByteArray& destino, T valor)
{
    destino.append(reinterpret_cast<const char*>(&valor), sizeof(T));
}

template <class T>
T tira(const char* origem)
{
    T valor;
    std::memcpy(&valor, origem, sizeof(T));
    return valor;
}

} // namespace

namespace CopiaLocal {

QString Arquivo(const QString& nome, const QSqlDatabase& banco)
{
    const QByteArray onde = (banco.hostName() + QLatin1Char('|') + QString::number(banco.port()) + QLatin1Char('|') + banco.databaseName()).toUtf8();
    return Caminhos::raizDados() + QStringLiteral("/indices/") + nome + QLatin1Char('-') +
           QString::fromLatin1(QCryptographicHash::hash(onde, QCryptographicHash::Sha256).toHex().left(16)) + QStringLiteral(".dat");
}

QByteArray Identidade(const QSqlDatabase& banco)
{
    QSqlQuery q = ExecutaSql(banco, QStringLiteral("SELECT MON$DATABASE_NAME, MON$CREATION_DATE FROM MON$DATABASE"));
    if (!q.next()) return {};
    return (banco.hostName() + QLatin1Char('|') + q.value(0).toString().trimmed() + QLatin1Char('|') +
            q.value(1).toDateTime().toString(Qt::ISODateWithMs))
        .toUtf8();
}

void Grava(const QString& arquivo, const QByteArray& carimbo, const QByteArray& conteudo)
{
    QByteArray fecho = carimbo;
    poe(fecho, quint32(carimbo.size()));
    poe(fecho, quint64(conteudo.size()));
    poe(fecho, resumo(conteudo, carimbo));
    fecho.append(MarcaCopiaLocal, sizeof(MarcaCopiaLocal));
    ArquivoAtomico a(arquivo, ArquivoAtomico::Permissao::SoDono, ArquivoAtomico::Sincronia::SoInteiro);
    a.abre();
    a.escreve(conteudo);
    a.escreve(fecho);
    a.confirma();
}

std::optional<Copia> Le(const QString& arquivo)
{
    Copia c;
    c.m_arquivo = std::make_unique<QFile>(arquivo);
    if (!c.m_arquivo->open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 tamanho = c.m_arquivo->size();
    if (tamanho < TamanhoFecho) return std::nullopt;
    const char* inicio = reinterpret_cast<const char*>(c.m_arquivo->map(0, tamanho));
    if (!inicio) {
        c.m_lido.resize(qsizetype(tamanho));
        if (c.m_arquivo->read(c.m_lido.data(), tamanho) != tamanho) return std::nullopt;
        inicio = c.m_lido.constData();
    }
    const char* fim = inicio + tamanho;
    if (std::memcmp(fim - sizeof(MarcaCopiaLocal), MarcaCopiaLocal, sizeof(MarcaCopiaLocal)) != 0) return std::nullopt;
    const char* numeros = fim - TamanhoFecho;
    const quint32 tamanhoCarimbo = tira<quint32>(numeros);
    const quint64 tamanhoConteudo = tira<quint64>(numeros + 4);
    if (quint64(tamanhoCarimbo) > quint64(tamanho - TamanhoFecho) || tamanhoConteudo != quint64(tamanho - TamanhoFecho - tamanhoCarimbo))
        return std::nullopt;
    c.m_conteudo = QByteArrayView(inicio, qsizetype(tamanhoConteudo));
    const QByteArrayView carimbo(numeros - tamanhoCarimbo, qsizetype(tamanhoCarimbo));
    if (resumo(c.m_conteudo, carimbo) != tira<quint64>(numeros + 12)) return std::nullopt;
    c.m_carimbo = carimbo.toByteArray();
    return c;
}

} // namespace CopiaLocal
