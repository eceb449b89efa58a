/*
 * Keeps the main window's list of untransmitted notes up to date and sends a chosen one again. Two
 * hooks set during static initialisation lead to AtualizaPainelPendentes(), which reruns the list,
 * binds the grid on its first pass and sets the panel's visibility. The button hands the current
 * row to ReenviaPendente(), which exchanges files with the monitor, reads the status and, on
 * success, records the outcome in one transaction. The list is then refreshed.
 */
#include "fiscal/issuing/PendentesNFe.h"

#include "fiscal/issuing/MonitorNFe.h"
#include "fiscal/issuing/dmNFE.h"
#include "fiscal/issuing/formEmissaoNFE.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/core/Espera.h"
#include "platform/data/Transacao.h"
#include "platform/data/DBGrid.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/RotinasEstoque.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>

namespace {

const QString Rascunho = QStringLiteral("provisorioEnvioNFceOffLine.txt");
const QString Entrada = QStringLiteral("entProvisorioEnvioNFceOffLine.txt");
const QString Resposta = QStringLiteral("saiprovisorioenvionfceoffline.txt");

// The main window's side: the grid over the list and the re-send button (once per window).
void ligaJanela(TformPrincipal& j)
{
    // The mark is kept on the grid itself. Without it each refresh would connect the button once
    // more, and one click would send the note several times.
    if (j.dbGridNFCeOffLine->property("ligado").toBool()) return;
    j.dbGridNFCeOffLine->setProperty("ligado", true);
    j.dbGridNFCeOffLine->setDataSet(DMNFE->cdsNFCeOffLine);
    // Every title read whole (the header's bold text with its margins), the access key too.
    QHeaderView* cabecalho = j.dbGridNFCeOffLine->horizontalHeader();
    QFont negrito = cabecalho->font();
    negrito.setBold(true);
    const QFontMetrics medida(negrito);
    QAbstractItemModel* modelo = j.dbGridNFCeOffLine->model();
    for (int c = 0; c < modelo->columnCount(); ++c) {
        const QString titulo = modelo->headerData(c, Qt::Horizontal).toString();
        // An access key has 44 digits, so its column is measured with 44 zeros instead of its
        // title; 24 pixels are added for the margins. Columns are only widened here.
        const int largura = medida.horizontalAdvance(titulo == QLatin1String("Chave de Acesso") ? QString(44, QLatin1Char('0')) : titulo) + 24;
        if (largura > cabecalho->sectionSize(c)) cabecalho->resizeSection(c, largura);
    }
    QObject::connect(j.btnReenviarNFCe, &QPushButton::clicked, &j, [] {
        ExecutaAcao([] {
            DataSet& l = *DMNFE->cdsNFCeOffLine;
            if (!l.Active() || l.IsEmpty()) return;
            const QString resultado = ReenviaPendente(int(l.FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger()));
            Dialogos::Mensagem(resultado);
            AtualizaPainelPendentes();
        });
    });
}

// Refreshed after every answer of the issuing window, and when the program starts.
const bool ligado = [] {
    // This runs while globals are being initialised, so it only stores the callbacks; no list is
    // opened yet.
    TformEmissaoNFE::AtualizaPendentes = [] { AtualizaPainelPendentes(); };
    TformPrincipal::RegistraAcaoInicial([](TformPrincipal&) { AtualizaPainelPendentes(); });
    return true;
}();

} // namespace

bool AtualizaPainelPendentes()
{
    if (!DMNFE) return false;
    DataSet& l = *DMNFE->cdsNFCeOffLine;
    l.Close();
    l.Open();
    if (formPrincipal) {
        // Bound after Open(), so that the list is already loaded when the column titles are
        // measured.
        ligaJanela(*formPrincipal);
        formPrincipal->pnlNFCeOffLine->setVisible(!l.IsEmpty());
    }
    return !l.IsEmpty();
}

QString ReenviaPendente(int idMovimento)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.NUMERO, NF.ARQUIVO FROM ENS_MOVIMENTO M JOIN ENS_NOTAFISCAL NF ON "
                                                "NF.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE M.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    if (!q.next()) return QStringLiteral("Nota fiscal não encontrada");
    // Leading zeros go, so "000123" looks for section "NFe123" in the answer.
    const QString numero = QString::number(q.value(0).toString().trimmed().toLongLong());
    const QString arquivo = q.value(1).toString().trimmed();
    if (arquivo.isEmpty()) return QStringLiteral("Não foi encontrado o arquivo XML desta NF.");
    const QString pasta = QString::fromLatin1(MonitorNFe::PastaPadrao);
    MonitorNFe::Apaga(QStringLiteral("saiprovisorioenvionfceoffline.TXT"), pasta);
    Espera::dorme(3000);
    MonitorNFe::Grava(Rascunho, {QStringLiteral("NFe.EnviarNFe(%1, 1,1,1,1)").arg(MonitorNFe::ArgumentoLivre(arquivo))}, pasta);
    MonitorNFe::Entrega(Rascunho, Entrada, pasta);
    Espera::dorme(3000);
    Espera::dorme(3000);
    // With the wait before the send, nine seconds of pauses come before this single look for an
    // answer. Nothing has been stored by then, so the note's record is unchanged and the user can
    // try again.
    if (!MonitorNFe::Existe(Resposta, pasta)) return QStringLiteral("O monitor não respondeu; tente novamente.");
    const IniTexto r = MonitorNFe::Resposta(Resposta, pasta);
    const QString secao = QStringLiteral("NFe") + numero;
    const QString cStat = r.valor(secao, QStringLiteral("CStat")).trimmed();
    // Another status, an empty one included, leaves before a database write. With a reason the
    // user sees "cStat - reason"; without one, the answer's first line.
    if (cStat != QLatin1String("100") && cStat != QLatin1String("104") && cStat != QLatin1String("204")) {
        const QString motivo = r.valor(secao, QStringLiteral("xMotivo"));
        return motivo.isEmpty() ? MonitorNFe::Linhas(Resposta, pasta).value(0) : cStat + QStringLiteral(" - ") + motivo;
    }
    QString chave = r.valor(secao, QStringLiteral("chNFe"));
    if (chave.isEmpty()) chave = r.valor(secao, QStringLiteral("chDFe"));
    QString novo = r.valor(QStringLiteral("NFe_Arq") + numero, QStringLiteral("Arquivo"));
    if (novo.isEmpty()) novo = arquivo;
    // The last resort for the key is the one already stored with the note.
    if (chave.isEmpty()) {
        QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT CHAVE FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {idMovimento});
        if (c.next()) chave = c.value(0).toString();
    }
    // Opened only now, so no transaction is held during the waits. commit() is reached once the
    // key, status, XML, closing date and balances have all gone through.
    Transacao t(dmSYS->SQLConn);
    DMNFE->GravaChaveArquivo(idMovimento, chave, novo, QString());
    DMNFE->GravaStatus(idMovimento, QStringLiteral("A"));
    GravaXmlBanco(novo, idMovimento);
    // Authorised now: the fiscal copy is closed as one authorised at once is (the month's fiscal
    // files take closed documents only), and its products' balances follow.
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = ? WHERE ID_MOVIMENTO = ? AND DTFECHAMENTO IS NULL"),
                   {DataServidor(), idMovimento});
    // DISTINCT lists a product that appears on several lines once, so its balance is not
    // recomputed for each line.
    QList<int> produtos;
    QSqlQuery itens = dmSYS->Executa(QStringLiteral("SELECT DISTINCT ID_MERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {idMovimento});
    while (itens.next()) produtos << itens.value(0).toInt();
    ReprocessaSaldos(produtos);
    t.commit();
    return QStringLiteral("NF-e %1 transmitida: %2").arg(numero, cStat);
}
