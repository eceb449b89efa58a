/*
 * Exchanges text files with the command monitor: a command goes into an entry file of the
 * monitor's folder, and its answer is read later from another file there. Local() turns a folder
 * and a name into a path on this machine before a file is touched. BuscaCodigoIbge() shows the
 * full round: delete the old answer, write the command, wait, read. Deleting first matters, since
 * a leftover answer would pass for the new one.
 */
#include "fiscal/issuing/MonitorNFe.h"

#include "fiscal/issuing/DocumentoNFe.h"
#include "fiscal/issuing/dmNFE.h"
#include "framework/Parametros.h"
#include "platform/core/ArquivoAtomico.h"
#include "platform/core/Codificacao.h"
#include "platform/core/Espera.h"
#include "platform/security/XmlSeguro.h"
#include "platform/windows/Caminhos.h"
#include "platform/windows/Sistema.h"

#include <QFile>
#include <QList>

#include <libxml/tree.h>

#include <stdexcept>

namespace MonitorNFe {

bool PastaPorUsuario() { return PegaParametro(QStringLiteral("ES_MONITOR_USUARIO")).Ligado(); }

// With a folder per user the INI file is read again on each call, and the default arguments call
// this too; a routine with several steps takes the folder once and passes it on.
QString PastaMonitor()
{
    if (!PastaPorUsuario()) return QString::fromLatin1(PastaPadrao);
    const IniTexto ini = IniTexto::deArquivo(Caminhos::mapeia(QStringLiteral("temp\\USUARIOMONITOR.ini")));
    return ini.valor(QStringLiteral("Usuarios"), Sistema::PegaUsuarioWindows());
}

QString Caminho(const QString& nome, const QString& pasta) { return pasta + nome; }
QString Local(const QString& nome, const QString& pasta) { return Caminhos::mapeia(pasta + nome); }

bool Existe(const QString& nome, const QString& pasta) { return QFile::exists(Local(nome, pasta)); }

void Apaga(const QString& nome, const QString& pasta)
{
    const QString l = Local(nome, pasta);
    if (QFile::exists(l)) QFile::remove(l);
}

void Grava(const QString& nome, const QStringList& linhas, const QString& pasta)
{
    ArquivoAtomico a(Local(nome, pasta));
    a.abre();
    a.escreve(Codificacao::paraWindows1252(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    a.confirma();
}

void Comando(const QString& entrada, const QString& comando, const QString& pasta)
{
    Grava(entrada, {QStringLiteral(" "), comando, QStringLiteral(" ")}, pasta);
}

// Copies the bytes as they are, since Grava() has already encoded them; the scratch file must
// exist by now and stays in place afterwards.
void Entrega(const QString& rascunho, const QString& entrada, const QString& pasta)
{
    QFile f(Local(rascunho, pasta));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("Não foi possível ler " + rascunho.toStdString());
    const QByteArray conteudo = f.readAll();
    ArquivoAtomico a(Local(entrada, pasta));
    a.abre();
    a.escreve(conteudo);
    a.confirma();
}

IniTexto Resposta(const QString& nome, const QString& pasta) { return IniTexto::deArquivo(Local(nome, pasta)); }

QStringList Linhas(const QString& nome, const QString& pasta)
{
    QFile f(Local(nome, pasta));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString t = Codificacao::deWindows1252(f.readAll());
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList l = t.split(QLatin1Char('\n'));
    // The CR LF closing the last line leaves an empty piece after the split: "OK\r\n" gives one
    // line, and an empty file gives none.
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

QString LeIni(const QString& nome, const QString& secao, const QString& chave, const QString& padrao, const QString& pasta)
{
    return Resposta(nome, pasta).valor(secao, chave, padrao);
}

QString BuscaCodigoIbge(const QString& cidade)
{
    const QString pasta = PastaMonitor();
    Apaga(QStringLiteral("saicidade.txt"), pasta);
    Grava(QStringLiteral("entcidade.txt"), {QStringLiteral("IBGE.BuscarPorNome(\"%1\")").arg(ArgumentoAspas(TextoMonitor(cidade)))}, pasta);
    Espera::dorme(3000);
    const QStringList l = Linhas(QStringLiteral("saicidade.txt"), pasta);
    if (l.size() < 5) return {};
    return l.at(4).mid(11, 7).trimmed();
}

QString ChaveDoArquivo(const QString& caminho)
{
    const QString nome = caminho.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
    QString chave;
    // Takes the digits that open the name; a run of 43 or 45 is no key and gives an empty result.
    for (QChar c : nome) {
        if (!c.isDigit()) break;
        chave += c;
    }
    return chave.size() == 44 ? chave : QString();
}

void RecarregaLote(int idNota, const QString& numeroNota, const QString& pasta)
{
    Apaga(QStringLiteral("SAI.TXT"), pasta);
    QFile arq(Local(QStringLiteral("Logs\\1-env-lot.xml"), pasta));
    if (!arq.open(QIODevice::ReadOnly)) return;
    xmlDoc* doc = XmlSeguro::le(arq.readAll());
    if (!doc) return;
    const QString numero = QString::number(numeroNota.trimmed().toLongLong());
    QList<xmlNode*> pilha{xmlDocGetRootElement(doc)};
    // Walks the tree without recursion: an entry is the first node of a sibling chain, and the
    // children of its elements are queued behind it. A childless element queues a null, which ends
    // the inner loop at once.
    while (!pilha.isEmpty()) {
        xmlNode* n = pilha.takeFirst();
        for (; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            if (xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>("infNFe")) == 0) {
                xmlChar* id = xmlGetProp(n, reinterpret_cast<const xmlChar*>("Id"));
                // Drops the three letters before the key in the Id. A missing Id gives an empty
                // key, which the length test turns away.
                const QString chave = QString::fromUtf8(reinterpret_cast<const char*>(id)).mid(3);
                xmlFree(id);
                // Characters 26 to 34 of the key hold the note number, zero-filled. Both sides go
                // through a number, so "000000123" equals a typed "000123".
                if (chave.size() == 44 && QString::number(chave.mid(25, 9).toLongLong()) == numero) {
                    const QString caminho = pasta + QStringLiteral("Logs\\") + chave + QStringLiteral("-nfe.xml");
                    DMNFE->GravaChaveArquivo(idNota, chave, caminho, QString());
                    Comando(QStringLiteral("ent.txt"), QStringLiteral("NFe.CONSULTARNFE(\"%1\")").arg(caminho), pasta);
                }
                continue;
            }
            pilha << n->children;
        }
    }
    xmlFreeDoc(doc);
}

// For an argument written without quotes, so commas and parentheses are blanked too;
// ArgumentoAspas() keeps them.
QString ArgumentoLivre(const QString& texto)
{
    QString t = texto;
    for (QChar& c : t)
        if (c == QLatin1Char(',') || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('"') ||
            c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return t.trimmed();
}

QString ArgumentoAspas(const QString& texto)
{
    QString t = texto;
    for (QChar& c : t)
        if (c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
    return t.trimmed();
}

} // namespace MonitorNFe
