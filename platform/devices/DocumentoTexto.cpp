/*
 * Gathers text and control bytes in m_bytes, converting each text as it is added, and hands the
 * whole job to Portas::envia when fecha is called.
 */
#include "platform/devices/DocumentoTexto.h"

#include "platform/core/Codificacao.h"
#include "platform/devices/Portas.h"

// m_destino is declared before m_porta, so it already holds the moved name when ehPorta reads it.
DocumentoTexto::DocumentoTexto(QString destino, QByteArray codificacao)
    : m_destino(std::move(destino)), m_codificacao(std::move(codificacao)), m_porta(Portas::ehPorta(m_destino))
{
    if (m_codificacao.isEmpty()) m_codificacao = m_porta ? Portas::codificacao(m_destino) : QByteArrayLiteral("CP1252");
    // fail now on an unknown encoding, not after the whole document was built
    Codificacao::paraCodificacao(QString(), m_codificacao.constData());
}

DocumentoTexto::~DocumentoTexto() = default;

void DocumentoTexto::escreve(const QString& texto)
{
    m_bytes += Codificacao::paraCodificacao(texto, m_codificacao.constData());
}

void DocumentoTexto::linha(const QString& texto)
{
    escreve(texto);
    m_bytes += "\r\n";
}

void DocumentoTexto::controle(const QByteArray& bytes)
{
    if (m_porta) m_bytes += bytes;
}

void DocumentoTexto::bruto(const QByteArray& bytes)
{
    m_bytes += bytes;
}

void DocumentoTexto::fecha()
{
    if (m_fechado) return;
    // The flag is set after the send, so a throw leaves the document open and fecha can be called
    // again with the same bytes.
    Portas::envia(m_destino, m_bytes);
    m_fechado = true;
}
