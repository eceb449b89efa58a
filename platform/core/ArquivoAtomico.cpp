#include "platform/core/ArquivoAtomico.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

ArquivoAtomico::ArquivoAtomico(const QString& destino) : m_destino(destino)
{
    QFileInfo info(destino);
    m_arquivo.setFileName(info.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + info.fileName() + QLatin1Char('.')
                          + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".tmp"));
}

ArquivoAtomico::~ArquivoAtomico()
{
    if (!m_confirmado) descarta();
}

void ArquivoAtomico::abre()
{
    QFileInfo info(m_destino);
    if (!QDir().mkpath(info.absolutePath()))
        throw std::runtime_error(QStringLiteral("Não foi possível criar a pasta %1.").arg(info.absolutePath()).toStdString());
    if (!m_arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                     .arg(m_destino, m_arquivo.errorString()).toStdString());
}

void ArquivoAtomico::escreve(const QByteArray& bytes)
{
    if (m_arquivo.write(bytes) != bytes.size())
        throw std::runtime_error(QStringLiteral("Erro ao gravar o arquivo %1: %2")
                                     .arg(m_destino, m_arquivo.errorString()).toStdString());
}

void ArquivoAtomico::confirma()
{
    if (!m_arquivo.flush())
        throw std::runtime_error(QStringLiteral("Erro ao gravar o arquivo %1: %2")
                                     .arg(m_destino, m_arquivo.errorString()).toStdString());
    ::fsync(m_arquivo.handle());
    m_arquivo.close();
    if (std::rename(QFile::encodeName(m_arquivo.fileName()).constData(), QFile::encodeName(m_destino).constData()) != 0) {
        descarta();
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(m_destino).toStdString());
    }
    m_confirmado = true;
}

void ArquivoAtomico::descarta()
{
    if (m_arquivo.isOpen()) m_arquivo.close();
    QFile::remove(m_arquivo.fileName());
}
