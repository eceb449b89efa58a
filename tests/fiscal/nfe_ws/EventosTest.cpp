/*
 * Sends NF-e events in batches through the engine and checks them at each stage: the reply, the
 * saved file and the later consultation of the document. The EventosNFe fixture first gets a
 * document authorised, because its events are tied to that document's key, while the manifest test
 * works on MotorNFe alone with a key it builds itself. Queued events stay in
 * motor.EventoNFe.Evento, so a test that sends a second batch empties that list first.
 */
#include "fiscal/nfe/codes/Validacao.h"
#include "tests/fiscal/nfe_ws/Ambiente.h"

#include <QDirIterator>
#include <QFileInfo>

using namespace nfe;

namespace {

struct EventosNFe : MotorNFe {
    // Points into the engine's own list and stays usable because these tests clear only the event
    // list, not NotasFiscais.
    NotaFiscal* nota = nullptr;
    void SetUp() override
    {
        nota = &adicionaNFe();
        // Events refer to an authorised document, so a failure here stops the test before its body
        // could use a missing protocol.
        ASSERT_TRUE(motor.Envia(QStringLiteral("10"), false, true));
        ASSERT_EQ(nota->NFe.procNFe.cStat, 100);
    }
    // Queues one event with the fields that every test here needs and leaves the caller to fill
    // detEvento. The reference points at the queued item, so after the send it also holds the
    // answer and the file name, but it must not be used once the list is cleared.
    TInfEventoCollectionItem& evento(TTipoEvento tipo, int seq = 1)
    {
        TInfEventoCollectionItem& e = motor.EventoNFe.Evento.New();
        e.InfEvento.chNFe = nota->NumID();
        e.InfEvento.tpEvento = tipo;
        e.InfEvento.nSeqEvento = seq;
        e.InfEvento.dhEvento = DataHoraDeQDateTime(QDateTime::currentDateTime());
        return e;
    }
};

} // namespace

TEST_F(EventosNFe, CartaDeCorrecaoECancelamentoGeramEventosGuardados)
{
    TInfEventoCollectionItem& cce = evento(TTipoEvento::teCCe);
    cce.InfEvento.detEvento.xCorrecao = QStringLiteral("Endereco de entrega: Rua das Flores, 100");
    ASSERT_TRUE(motor.TransmiteLoteEventos(1)) << motor.WebServices().EnvEvento.Msg.toStdString();
    EXPECT_TRUE(servico.rejeicoes().isEmpty()) << servico.rejeicoes().join(QLatin1Char('\n')).toStdString();
    // The batch and the event answer separately: 128 is the status of the whole batch, 135 that of
    // the single event inside it. Checking just the first would miss an event refused within an
    // accepted batch.
    EXPECT_EQ(motor.WebServices().EnvEvento.cStat, 128);
    EXPECT_EQ(cce.RetInfEvento.cStat, 135);
    ASSERT_TRUE(QFileInfo::exists(cce.NomeArquivo)) << cce.NomeArquivo.toStdString();
    // The file is named after the digits of the event's Id, without its letter prefix.
    EXPECT_TRUE(cce.NomeArquivo.endsWith(SoNumeros(cce.InfEvento.Id) + QStringLiteral("-procEventoNFe.xml")));
    QString saida;
    EXPECT_TRUE(Xmlsec1Aceita(cce.NomeArquivo, QStringLiteral("infEvento"), &saida)) << saida.toStdString();
    EXPECT_TRUE(LeArquivo(cce.NomeArquivo).contains(QLatin1String("<retEvento versao=\"1.00\"><infEvento")));

    // The cancellation takes the document's protocol when none is given.
    motor.EventoNFe.Evento.Clear();
    // Clear() has ended the life of the item behind cce, so from here on only canc is read.
    TInfEventoCollectionItem& canc = evento(TTipoEvento::teCancelamento);
    canc.InfEvento.detEvento.xJust = QStringLiteral("Pedido cancelado pelo cliente");
    ASSERT_TRUE(motor.TransmiteLoteEventos(2));
    // The test never sets nProt, so equality shows that the engine copied it into the event from
    // procNFe.
    EXPECT_EQ(canc.InfEvento.detEvento.nProt, nota->NFe.procNFe.nProt);
    EXPECT_EQ(canc.RetInfEvento.cStat, 135);
    EXPECT_TRUE(Xmlsec1Aceita(canc.NomeArquivo, QStringLiteral("infEvento"), &saida)) << saida.toStdString();

    // The consultation now reports the document cancelled, with both events.
    ASSERT_TRUE(motor.Consulta(nota->NumID()));
    auto& c = motor.WebServices().Consulta;
    EXPECT_EQ(c.cStat, 101);
    EXPECT_EQ(c.procEventoNFe->Count(), 2);
    // For a cancelled document the consultation's protocol is the cancellation's, not the one from
    // the authorisation.
    EXPECT_EQ(c.Protocolo, canc.RetInfEvento.nProt);
}

TEST_F(EventosNFe, DoisEventosDaMesmaChaveRecebemCadaUmASuaResposta)
{
    evento(TTipoEvento::teCCe, 1).InfEvento.detEvento.xCorrecao = QStringLiteral("Primeira correcao do documento");
    // Key and event type are the same as in the first event and only nSeqEvento differs, so
    // pairing answers by key alone would give both items one reply. The differing nProt values
    // below would expose that.
    evento(TTipoEvento::teCCe, 2).InfEvento.detEvento.xCorrecao = QStringLiteral("Segunda correcao do documento");
    ASSERT_TRUE(motor.TransmiteLoteEventos(3));
    const TRetInfEvento& a = motor.EventoNFe.Evento[0].RetInfEvento;
    const TRetInfEvento& b = motor.EventoNFe.Evento[1].RetInfEvento;
    EXPECT_EQ(a.cStat, 135);
    EXPECT_EQ(b.cStat, 135);
    EXPECT_NE(a.nProt, b.nProt);
}

TEST_F(EventosNFe, LoteDeEventosVazioOuGrandeDemais)
{
    EXPECT_EQ(erroDe([&] { motor.TransmiteLoteEventos(1); }), QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
    // 21 events are one more than the limit of 20. Each has its own sequence number, so repetition
    // cannot be the cause of the refusal.
    for (int i = 0; i < 21; ++i)
        evento(TTipoEvento::teCCe, i + 1);
    EXPECT_EQ(erroDe([&] { motor.TransmiteLoteEventos(1); }),
              QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: 21"));
}

TEST_F(MotorNFe, ManifestoDoDestinatarioVaiAoAmbienteNacional)
{
    // The main program's manifest form: event 210200 for a document received from a supplier.
    TInfEventoCollectionItem& e = motor.EventoNFe.Evento.New();
    // The base holds 43 digits; CalcularDigitoChave supplies the check digit that completes the 44
    // of an access key. The key is of another issuer, so no loaded document can provide it.
    const QString base = QStringLiteral("3524014599741800015355001000000007100000007");
    int dv = 0;
    ASSERT_TRUE(CalcularDigitoChave(dv, base));
    e.InfEvento.chNFe = base + QString::number(dv);
    e.InfEvento.CNPJ = QStringLiteral("11222333000181");
    // Set by hand because the key starts with state 35, while this event belongs to the national
    // environment, 91. The URL ending in ?AN confirms the routing.
    e.InfEvento.cOrgao = 91;
    e.InfEvento.tpEvento = TTipoEvento::teManifDestConfirmacao;
    e.InfEvento.dhEvento = DataHoraDeQDateTime(QDateTime::currentDateTime());
    ASSERT_TRUE(motor.TransmiteLoteEventos(7)) << motor.WebServices().EnvEvento.Msg.toStdString();
    EXPECT_TRUE(motor.WebServices().EnvEvento.URL.endsWith(QLatin1String("?AN")));
    EXPECT_EQ(e.RetInfEvento.cStat, 135);
    // The test sets just the event type, so this description must have been filled in by the
    // engine.
    EXPECT_TRUE(servico.mensagensRecebidas().last().contains(QLatin1String("<descEvento>Confirmacao da Operacao</descEvento>")));
    QString saida;
    EXPECT_TRUE(Xmlsec1Aceita(e.NomeArquivo, QStringLiteral("infEvento"), &saida)) << saida.toStdString();
}

TEST_F(EventosNFe, ConsultaDoDocumentoCanceladoJuntaDocumentoEEventos)
{
    evento(TTipoEvento::teCCe).InfEvento.detEvento.xCorrecao = QStringLiteral("Correcao antes do cancelamento");
    ASSERT_TRUE(motor.TransmiteLoteEventos(1));
    motor.EventoNFe.Evento.Clear();
    evento(TTipoEvento::teCancelamento).InfEvento.detEvento.xJust = QStringLiteral("Pedido cancelado pelo cliente");
    ASSERT_TRUE(motor.TransmiteLoteEventos(2));
    // Kept as a copy to compare with the consultation's answer below.
    const QString nProtCancelamento = motor.EventoNFe.Evento[0].RetInfEvento.nProt;

    // The loaded document is consulted; events are extracted to their own files.
    ASSERT_TRUE(motor.Consulta(QString(), true));
    auto& c = motor.WebServices().Consulta;
    EXPECT_EQ(c.cStat, 101);
    EXPECT_EQ(c.Protocolo, nProtCancelamento);
    EXPECT_EQ(nota->NFe.procNFe.cStat, 100);   // the authorisation protocol stays the document's
    EXPECT_TRUE(c.XML_NFeDFe.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFeDFe><procNFe versao=\"4.00\">")));
    EXPECT_EQ(c.XML_NFeDFe.count(QLatin1String("<procEventoNFe versao=\"1.00\">")), 2);
    QStringList nfedfe, eventos;
    // Searches all subfolders, so the test does not depend on how the engine arranges its folders
    // under docs.
    for (QDirIterator it(caminho(QStringLiteral("docs")), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString f = it.next();
        if (f.endsWith(QLatin1String("-NFeDFe.xml")))
            nfedfe.append(f);
        if (f.endsWith(QLatin1String("-procEventoNFe.xml")))
            eventos.append(QFileInfo(f).fileName());
    }
    EXPECT_EQ(nfedfe.size(), 1);
    EXPECT_EQ(eventos.size(), 2);
    // The 52 digits are the event's Id: 6 for the event type, 44 for the key and 2 for the
    // sequence number.
    for (const QString& e : eventos)
        EXPECT_EQ(e.size(), 52 + int(strlen("-procEventoNFe.xml"))) << e.toStdString();
}
