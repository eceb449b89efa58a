/*
 * Reads the monitor's answer for the issuing window and turns it into a status text, database
 * records and follow-up commands. The constructor takes a copy of the answer as lines and as INI
 * text; the window then asks one check after another, and a true result means that the case was
 * recognised and dealt with. The checks share the window's folder, timer, label and note through
 * m_janela. Most outcomes that end the polling finish in fecha(), so the order in which checks are
 * asked decides which one gets an answer.
 */
#include "fiscal/issuing/RespostaNFe.h"

#include "fiscal/ecf/dmECF.h"
#include "fiscal/issuing/MonitorNFe.h"
#include "fiscal/issuing/dmNFE.h"
#include "fiscal/issuing/formEmissaoNFE.h"
#include "platform/core/Espera.h"
#include "platform/ui/Dialogos.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

void MostraSituacaoNFe(QLabel* rotulo, const QString& texto, const char* cor)
{
    rotulo->setText(texto);
    rotulo->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(QString::fromLatin1(cor)));
}

// Reads the answer from disk itself, so it needs no RespostaNFe object. It has no hold on the
// timer: the answer is deleted and the caller's polling can go on until a later one arrives.
bool LoteAindaEmProcessamento(QLabel* rotulo, const QString& pasta)
{
    if (MonitorNFe::LeIni(RespostaNFe::Nome, QStringLiteral("RETORNO"), QStringLiteral("XMotivo"), {}, pasta) !=
        QLatin1String("Lote em processamento"))
        return false;
    MostraSituacaoNFe(rotulo, QStringLiteral("Lote em processamento"), "blue");
    MonitorNFe::Apaga(RespostaNFe::NomeApaga, pasta);
    return true;
}

// The returned function keeps the timer's pointer, so the timer must outlive it. Polling stops
// before the warning and the three-second look-up, and is not started again here; an empty result
// means that no code was found.
std::function<QString(const QString&)> BuscaIbgeDoDestinatario(QTimer* timer)
{
    return [timer](const QString& cidade) {
        timer->stop();
        Dialogos::MostraAviso(MensagensNFe::DestinatarioSemIbge);
        return MonitorNFe::BuscaCodigoIbge(cidade);
    };
}

// The number loses blanks and leading zeros, so " 000123" becomes "123" and matches the section
// names of the answer; text that is no number becomes "0".
RespostaNFe::RespostaNFe(Janela janela, const QString& numeroDigitado)
    : m_janela(std::move(janela)), m_numero(QString::number(numeroDigitado.trimmed().toLongLong()))
{
    le();
}

// Without an answer file the lines and INI text keep what they held, which is nothing right after
// construction.
void RespostaNFe::le()
{
    if (!presente()) return;
    m_linhas = MonitorNFe::Linhas(Nome, m_janela.pasta);
    m_ini = MonitorNFe::Resposta(Nome, m_janela.pasta);
}

// Asks the disk on each call, unlike the copy taken by le(), so it can turn false once the answer
// has been deleted.
bool RespostaNFe::presente() const { return MonitorNFe::Existe(Nome, m_janela.pasta); }

QString RespostaNFe::cStatNota() const { return valor(secaoNota(), QStringLiteral("cStat")).trimmed(); }

QString RespostaNFe::motivoRetorno() const { return valor(QStringLiteral("RETORNO"), QStringLiteral("XMotivo")); }

// The timer stops first, so no further tick is due for an answer that has been dealt with. The
// method is const because it changes the window and the files through m_janela, not this object's
// own fields.
void RespostaNFe::fecha() const
{
    m_janela.timer->stop();
    MonitorNFe::Apaga(NomeApaga, m_janela.pasta);
    Espera::dorme(m_janela.pausa);
}

void RespostaNFe::gravaRejeicaoDaNota() const
{
    const QString cStat = cStatNota();
    const int codigo = cStat.toInt();
    // An empty or non-numeric status converts to 0 and leaves here, as do 100 and 200; 201 is the
    // first code stored. The polling is left as it is.
    if (codigo <= 200) return;
    const QString descricao = DMNFE->DescricaoErro(codigo);
    const QString motivo = descricao.isEmpty() ? valor(secaoNota(), QStringLiteral("xMotivo")) : descricao;
    DMNFE->GravaErro(m_janela.nota, QStringLiteral("Cód Rejeição:") + cStat + QStringLiteral(" Descrição:") + motivo, codigo,
                     m_janela.memo->toPlainText());
}

std::optional<RespostaNFe::NotaCriada> RespostaNFe::notaCriada() const
{
    const QString l1 = m_linhas.value(0);
    if (!presente() || !l1.startsWith(QLatin1String("OK")) || l1.startsWith(QLatin1String("OK: Servico em operacao"))) return std::nullopt;
    NotaCriada n;
    // Skips the four characters of "OK: ", leaving the path. The service-status answer also opens
    // with "OK" and was ruled out above.
    n.arquivoStatus = l1.mid(4).trimmed();
    n.chave = MonitorNFe::ChaveDoArquivo(n.arquivoStatus);
    n.arquivo = n.arquivoStatus;
    // The first "Arquivo=" line replaces the path to be stored, with mid(8) skipping the label.
    // The key and the path used for printing still come from the status line.
    for (int i = 1; i < m_linhas.size(); ++i)
        if (m_linhas.at(i).startsWith(QLatin1String("Arquivo="))) {
            n.arquivo = m_linhas.at(i).mid(8).trimmed();
            break;
        }
    return n;
}

void RespostaNFe::imprimeNotaCriada(const NotaCriada& n) const
{
    MonitorNFe::Comando(QStringLiteral("entImprimeNFC-e.txt"),
                        QStringLiteral("NFe.ImprimirDanfe(\"%1\")").arg(MonitorNFe::ArgumentoAspas(n.arquivoStatus)), m_janela.pasta);
}

QString RespostaNFe::chaveAutorizada() const
{
    const QString k = valor(secaoNota(), QStringLiteral("chNFe"));
    return k.isEmpty() ? valor(secaoNota(), QStringLiteral("chDFe")) : k;
}

// Tries section "NFe_Arq123" for note 123 and then "NFE123"; INI names ignore letter case, so the
// second also finds "NFe123".
QString RespostaNFe::arquivoAutorizado() const
{
    const QString a = valor(QStringLiteral("NFe_Arq") + m_numero, QStringLiteral("Arquivo"));
    return a.isEmpty() ? valor(QStringLiteral("NFE") + m_numero, QStringLiteral("Arquivo")) : a;
}

// The XML goes to the database before the key and path are checked. If either is empty the title
// shows three asterisks, the timer keeps running and false is returned, so a later answer can
// still complete the record; with both present, the timer stops.
bool RespostaNFe::registra(const QString& chave, const QString& arquivo, const QString& contingencia) const
{
    GravaXmlBanco(arquivo, m_janela.nota);
    if (chave.isEmpty() || arquivo.isEmpty()) {
        m_janela.janela->setWindowTitle(QStringLiteral("Emissao de NF-e ***"));
        return false;
    }
    DMNFE->GravaChaveArquivo(m_janela.nota, chave, arquivo, contingencia);
    m_janela.janela->setWindowTitle(QStringLiteral("Emissao de NF-e *"));
    m_janela.timer->stop();
    return true;
}

bool RespostaNFe::semCest() const
{
    if (!presente() || valor(secaoNota(), QStringLiteral("xMotivo")) != QLatin1String("Rejeicao: Operacao com ICMS-ST sem informacao do CEST."))
        return false;
    // Only the timer is stopped: the answer file stays in the folder and nothing is written to the
    // database.
    m_janela.timer->stop();
    situacao(QStringLiteral("NFC-e não enviada"), "red");
    Dialogos::MostraAviso(QStringLiteral("Sua NFC-e foi criada, mas não foi enviada para a SEFAZ, existe produtos sem CEST/NCM, verifique no "
                                         "cadastro de Notas Fiscais"));
    return true;
}

bool RespostaNFe::rejeicaoPreco() const
{
    const QString rejeicao =
        QStringLiteral("Rejeicao: Valor do Produto difere do produto Valor Unitario de Comercializacao e Quantidade Comercial");
    if (!presente() || motivoRetorno() != rejeicao) return false;
    situacao(rejeicao, "red");
    fecha();
    return true;
}

// Restores the note's key and file from the last batch and issues a consultation, then fecha()
// stops the timer. Nothing here starts it again, so reading the consultation's result is up to the
// window.
void RespostaNFe::recarregaLote(const QString& numeroNota, const QString& texto) const
{
    MonitorNFe::RecarregaLote(m_janela.nota, numeroNota, m_janela.pasta);
    situacao(texto, "blue");
    fecha();
}

bool RespostaNFe::falhaNaoTratada(const QString& numeroNota) const
{
    if (!presente() || motivoRetorno() != QLatin1String("2999 - Falha nao tratada")) return false;
    recarregaLote(numeroNota, QStringLiteral("Lote em processamento, aguarde a autorização"));
    return true;
}

// A consultation that does not find the note is handled like a batch still in process: the note is
// looked up in the batch again instead of being recorded as rejected.
bool RespostaNFe::loteEmProcessamento(const QString& numeroNota) const
{
    if (!presente() || (motivoRetorno() != QLatin1String("Lote em processamento") &&
                        valor(QStringLiteral("CONSULTA"), QStringLiteral("XMotivo")) != QLatin1String("Rejeicao: NF-e nao consta na base de dados da SEFAZ")))
        return false;
    recarregaLote(numeroNota, QStringLiteral("Lote em processamento, aguarde a autorização"));
    return true;
}

bool RespostaNFe::duplicidade() const
{
    // A duplicate under another key: the authority's message carries the key the note really has.
    if (!presente() || valor(QStringLiteral("RETORNO"), QStringLiteral("CStat")).trimmed() != QLatin1String("539")) return false;
    const QString k = ExtraiTextoEntre(motivoRetorno(), QStringLiteral("["), QStringLiteral("]"));
    const QString a = m_janela.pasta + QStringLiteral("Arqs\\") + k + QStringLiteral("-nfe.xml");
    // Without a key between the brackets the stored key and file are left as they were, but the
    // answer still counts as handled.
    if (!k.isEmpty()) {
        DMNFE->GravaChaveArquivo(m_janela.nota, k, a, QString());
        m_janela.janela->setWindowTitle(QStringLiteral("Emissao de NF-e *"));
    }
    m_janela.timer->stop();
    Dialogos::Mensagem(QStringLiteral("Chave NFE:") + k);
    // Optional callback, run after the new key is stored, so a reread of the note can pick it up.
    if (m_janela.releNota) m_janela.releNota();
    MonitorNFe::Comando(QStringLiteral("ent.txt"), QStringLiteral("NFe.ImprimirDanfe(\"%1\")").arg(a), m_janela.pasta);
    MonitorNFe::Apaga(NomeApaga, m_janela.pasta);
    return true;
}

bool RespostaNFe::rejeicaoRetorno() const
{
    if (!presente()) return false;
    const QString cst = valor(QStringLiteral("RETORNO"), QStringLiteral("CStat")).trimmed();
    bool ok = false;
    const int codigo = cst.toInt(&ok);
    // Tells a missing or non-numeric status from a real 0: with no number there is no rejection to
    // judge.
    if (!ok) return false;
    QString motivo;
    // A catalogued code is a rejection here whatever its value, while an uncatalogued one must be
    // above 200: 100 returns false and 610 is stored. Code 539 is left to duplicidade(), which has
    // to be asked first, because a catalogue entry for 539 would be taken here and the answer
    // deleted.
    if (DMNFE->ErroCatalogado(codigo)) {
        motivo = DMNFE->DescricaoErro(codigo);
    } else if (codigo > 200 && codigo != 539) {
        // A rejection the catalogue lacks: stored and shown with the authority's reason, and the
        // polling ends (the same answer would be read every 9 seconds for nothing).
        motivo = motivoRetorno();
    } else {
        return false;
    }
    situacao(cst + QLatin1Char('-') + motivo, "red");
    DMNFE->GravaErro(m_janela.nota, QStringLiteral("Cód Rejeição:") + cst + QStringLiteral(" Descrição:") + motivo, codigo,
                     m_janela.memo->toPlainText());
    fecha();
    return true;
}

// Composes the path without checking that the file exists. `pasta` ends with the event code, which
// runs straight into the key: "CCe\110110", a key and "02" give
// "…\Evento\CCe\110110<key>02-procEventoNFe.xml". The month folder is that of the call, so the
// path fits an event registered in the current month.
QString RespostaNFe::caminhoEvento(const QString& pasta, const QString& chave, const QString& sequencia) const
{
    const QString pathNFe = MonitorNFe::LeIni(QStringLiteral("MonitorFiscal.ini"), QStringLiteral("Arquivos"), QStringLiteral("PathNFe"), {},
                                              m_janela.pasta);
    const QString cnpj = ConfiguracaoEmitente().value(QStringLiteral("CNPJ")).toString().trimmed();
    return pathNFe + QLatin1Char('\\') + cnpj + QStringLiteral("\\NFe\\") + Espera::agora().toString(QStringLiteral("yyyyMM")) +
           QStringLiteral("\\Evento\\") + pasta + chave + sequencia + QStringLiteral("-procEventoNFe.xml");
}

bool RespostaNFe::cancelamentoRegistrado(const QString& chaveNota) const
{
    const QString motivo = valor(QStringLiteral("CANCELAMENTO"), QStringLiteral("XMotivo"));
    // The message is compared whole, so both forms, with and without the final full stop, are
    // listed.
    if (!presente() ||
        (motivo != QLatin1String("Evento registrado e vinculado a NF-e.") && motivo != QLatin1String("Evento registrado e vinculado a NF-e")))
        return false;
    const QString caminho = caminhoEvento(QStringLiteral("Cancelamento\\110111"), chaveNota, QStringLiteral("01"));
    DMNFE->GravaCancelamento(m_janela.nota, valor(QStringLiteral("CANCELAMENTO"), QStringLiteral("ChNFe")), caminho);
    situacao(QStringLiteral("Cancelamento recebido"), "blue");
    // The cancellation's answer goes before the print command is written; fecha() deletes once
    // more, so an answer already brought by the print is not left for the next poll.
    MonitorNFe::Apaga(NomeApaga, m_janela.pasta);
    MonitorNFe::Comando(QStringLiteral("ent.txt"), QStringLiteral("NFe.ImprimirEvento(%1)").arg(caminho), m_janela.pasta);
    fecha();
    return true;
}

// Recognised from a duplicate event or from a consultation that reports the cancellation. Nothing
// is stored; the event is only printed again from the path the caller supplies.
bool RespostaNFe::jaCancelada(const QString& arquivoCancelado) const
{
    if (!presente() || (valor(QStringLiteral("CANCELAMENTO"), QStringLiteral("XMotivo")) != QLatin1String("Rejeicao: Duplicidade de Evento") &&
                        valor(QStringLiteral("CONSULTA"), QStringLiteral("XMotivo")) != QLatin1String("Cancelamento de NF-e homologado")))
        return false;
    situacao(QStringLiteral("Essa NF-e já foi cancelada"), "blue");
    MonitorNFe::Apaga(NomeApaga, m_janela.pasta);
    Espera::dorme(m_janela.pausa);
    MonitorNFe::Comando(QStringLiteral("ent.txt"), QStringLiteral("NFe.ImprimirEvento(%1)").arg(arquivoCancelado.trimmed()), m_janela.pasta);
    fecha();
    return true;
}

bool RespostaNFe::cartaCorrecao(const QString& texto) const
{
    if (!presente() || valor(QStringLiteral("EVENTO001"), QStringLiteral("cStat")).trimmed() != QLatin1String("135")) return false;
    const QString chave = valor(QStringLiteral("EVENTO001"), QStringLiteral("chNFe")).trimmed();
    // Kept as received for the record. Only the file name gets the two-digit form: "3" becomes
    // "03", and an empty value or "0" becomes "01".
    const QString sequencia = valor(QStringLiteral("EVENTO001"), QStringLiteral("nSeqEvento"));
    // Each letter of the note has its own event file, numbered by its sequence.
    const QString caminho = caminhoEvento(QStringLiteral("CCe\\110110"), chave,
                                          QStringLiteral("%1").arg(qMax(1, sequencia.trimmed().toInt()), 2, 10, QLatin1Char('0')));
    DMNFE->GravaCartaCorrecao(m_janela.nota, sequencia, chave, caminho, texto);
    situacao(QStringLiteral("Carta de Correção recebida"), "blue");
    MonitorNFe::Apaga(NomeApaga, m_janela.pasta);
    // This pause separates the deletion from the print command; fecha() waits the same time again,
    // so the method takes at least twice `pausa`.
    Espera::dorme(m_janela.pausa);
    MonitorNFe::Comando(QStringLiteral("ent.txt"), QStringLiteral("NFe.ImprimirEvento(%1)").arg(caminho), m_janela.pasta);
    fecha();
    return true;
}
