/*
 * Turns a returned file of either format into one list of number and id pairs, then writes each
 * number into its movement. Both readers check each id while reading, so a bad file throws before
 * any transaction is opened. Processa then runs the updates in one transaction and touches the
 * file on disk only after the commit, and only when a movement was found. A move that fails is
 * therefore told in the result instead of thrown, because the numbers are already stored.
 */
#include "fiscal/listagens/RetornoNFSe.h"

#include "framework/dmSYS.h"
#include "platform/core/Codificacao.h"
#include "platform/data/Transacao.h"
#include "platform/security/XmlSeguro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <libxml/tree.h>

namespace RetornoNFSe {

namespace {

// Serves as a check in the two readers, which drop the result, and as the conversion in Processa.
// Padding is trimmed, so "000000001234" gives 1234; an empty text fails like any other non-number.
qint64 idMovimento(const QString& texto)
{
    bool ok = false;
    const qint64 id = texto.trimmed().toLongLong(&ok);
    if (!ok) throw Recusa(QStringLiteral("'") + texto + QStringLiteral("' não é um número de RPS válido!"));
    return id;
}

// Counts from 0 and counts elements only, so line breaks and comments between the tags do not
// shift a position. A null parent or too few children give null, which nome() and texto() turn
// into an empty text.
xmlNode* filhoElemento(xmlNode* pai, int posicao)
{
    int i = 0;
    for (xmlNode* n = pai ? pai->children : nullptr; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (i++ == posicao) return n;
    }
    return nullptr;
}

QString nome(const xmlNode* n) { return n ? QString::fromUtf8(reinterpret_cast<const char*>(n->name)) : QString(); }

QString texto(xmlNode* n)
{
    if (!n) return {};
    // libxml2 hands over an allocated copy of the text, which must be released with xmlFree once
    // converted.
    xmlChar* c = xmlNodeGetContent(n);
    const QString t = QString::fromUtf8(reinterpret_cast<const char*>(c));
    xmlFree(c);
    return t;
}

} // namespace

std::vector<Nota> LeTexto(const QByteArray& conteudo)
{
    std::vector<Nota> notas;
    // Windows-1252 has one byte per character, so positions in the decoded text are those of the
    // file.
    const QString todo = Codificacao::deWindows1252(conteudo);
    for (QString linha : todo.split(QLatin1Char('\n'))) {
        if (linha.endsWith(QLatin1Char('\r'))) linha.chop(1);
        if (!linha.startsWith(QLatin1Char('2'))) continue;
        // mid() counts from 0: 13 is the 14th character. A line that ends earlier gives an empty
        // text and is skipped below.
        const QString rps = linha.mid(13, 12);
        if (rps.trimmed().isEmpty()) continue;
        idMovimento(rps);
        notas.push_back({linha.mid(6, 7), rps});
    }
    return notas;
}

std::vector<Nota> LeXml(const QByteArray& conteudo, QStringList* ignoradas)
{
    XmlSeguro::inicia();
    QString erro;
    xmlDoc* doc = XmlSeguro::le(conteudo, &erro);
    if (!doc) throw Recusa(QStringLiteral("Arquivo XML inválido: ") + erro);
    std::vector<Nota> notas;
    // An id refused inside the loop must not leave the document allocated: it is freed here and
    // the refusal goes on to the caller.
    try {
        int ordem = 0;
        for (xmlNode* n = xmlDocGetRootElement(doc)->children; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE || nome(n) != QLatin1String("NFe")) continue;
            // Counted before the check, so the number in the message is the element's place among
            // all NFe of the file, skipped ones included.
            ++ordem;
            xmlNode* chave = filhoElemento(n, 4);
            xmlNode* legado = filhoElemento(n, 5);
            // Position and name must both agree: an NFe with an element more or less before these
            // two is skipped, not misread.
            if (nome(chave) != QLatin1String("ChaveNFe") || nome(legado) != QLatin1String("IdSisLegado")) {
                if (ignoradas)
                    ignoradas->append(QStringLiteral("NFe ") + QString::number(ordem) +
                                      QStringLiteral(": sem ChaveNFe ou IdSisLegado (ignorada)"));
                continue;
            }
            const QString id = texto(legado).trimmed();
            idMovimento(id);
            xmlNode* primeiro = chave->children;
            while (primeiro && primeiro->type != XML_ELEMENT_NODE && primeiro->type != XML_TEXT_NODE) primeiro = primeiro->next;
            notas.push_back({texto(primeiro).trimmed(), id});
        }
    } catch (...) {
        xmlFreeDoc(doc);
        throw;
    }
    xmlFreeDoc(doc);
    return notas;
}

Resultado Processa(Tipo tipo, const QString& arquivo, const QString& pastaFim)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) throw Recusa(QStringLiteral("Erro na abertura do arquivo !!!"));
    const QByteArray conteudo = f.readAll();
    f.close();

    Resultado r;
    // The elements skipped by LeXml enter the log here, ahead of the lines of the movements.
    const std::vector<Nota> notas = tipo == Tipo::Texto ? LeTexto(conteudo) : LeXml(conteudo, &r.log);
    {
        Transacao t(dmSYS->SQLConn);
        for (const Nota& n : notas) {
            QSqlQuery q = dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = ? WHERE ID_MOVIMENTO = ?"),
                                         {n.numero, idMovimento(n.id)});
            // No row touched means no movement has this id. That is logged and the remaining notes
            // still go on.
            const bool achou = q.numRowsAffected() > 0;
            QString linha = tipo == Tipo::Texto ? QStringLiteral("NumeroNFS-e= ") + n.numero + QStringLiteral("- ID=") + n.id
                                                : QStringLiteral("NFSe encontradas:") + n.numero;
            if (!achou) linha += (tipo == Tipo::Xml ? QStringLiteral("- ID=") + n.id : QString()) + QStringLiteral(" (não localizado)");
            r.log.append(linha);
            if (achou) ++r.localizados;
        }
        t.commit();
    }
    // Returning here leaves a file without a single match where it was.
    if (r.localizados == 0) {
        r.mensagem = tipo == Tipo::Texto ? QStringLiteral("Nenhum RPS foi localizado!") : QStringLiteral("Nenhum NFSe foi localizado!");
        return r;
    }
    r.mensagem = (tipo == Tipo::Texto ? QStringLiteral("Total de RPS localizados com sucesso = ")
                                      : QStringLiteral("Total de NFSe localizados com sucesso = ")) +
                 QString::number(r.localizados) + QLatin1Char('.');

    const QString destino = QDir(pastaFim).filePath(QFileInfo(arquivo).fileName());
    if (pastaFim.trimmed().isEmpty() || !QFileInfo(pastaFim).isDir()) {
        // When the file already lies in the done folder both paths are equal; removing the
        // destination would then delete the file itself, so nothing is done and neither movido nor
        // erroMovimento is set.
        r.erroMovimento = QStringLiteral("A pasta de arquivos processados não existe: ") + pastaFim;
    } else if (QFileInfo(destino).absoluteFilePath() != QFileInfo(arquivo).absoluteFilePath()) {
        // QFile::rename does not overwrite, so a file of the same name has to go first.
        if (QFile::exists(destino)) QFile::remove(destino);
        if (QFile::rename(arquivo, destino))
            r.movido = true;
        else
            r.erroMovimento = QStringLiteral("Não foi possível mover o arquivo para a pasta ") + pastaFim;
    }
    return r;
}

} // namespace RetornoNFSe
