/*
 * Shows the cheque linked to one account and lets it be corrected or deleted. The caller gives the
 * account and its situation before the window is shown, because the first show fills the bank list
 * and then loads the cheque. The loaded cheque is kept in m_cheque, and its id decides what can
 * follow: with id zero there is nothing to save or delete. Saving copies the editable fields into
 * it and writes it; deleting loads again, so the fields follow what the tables still hold.
 */
#include "finance/formChequeInclui.h"

#include "framework/dmSYS.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Used both to show and to parse dates, so it must keep the shape of the input mask set in the
// constructor.
const QString FormatoData = QStringLiteral("dd/MM/yyyy");

} // namespace

TformChequeInclui::TformChequeInclui(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formChequeInclui"));
    setWindowTitle(QStringLiteral("Consulta de Cheque Vinculado"));
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    // Returns the label because the two settlement labels are kept and enabled or disabled with
    // each load.
    auto rotulo = [&](const QString& texto, QWidget* w, int r, int c) {
        auto* l = new QLabel(texto, this);
        l->setBuddy(w);
        g->addWidget(l, r, c);
        g->addWidget(w, r, c + 1);
        return l;
    };
    auto campo = [&](const char* nome, bool leitura = false) {
        auto* e = Nomeado(new QLineEdit(this), nome);
        e->setReadOnly(leitura);
        return e;
    };
    cbBanco = Nomeado(new QComboBox(this), "cbBanco");
    eAgencia = campo("eAgencia");
    eNumero = campo("eNumero");
    eNumero->setMaxLength(6);
    eEmitente = campo("eEmitente");
    // The read-only fields are for display: salva does not copy them back, so the loaded value
    // stays as it was.
    eValor = campo("eValor", true);
    eCaixa = campo("eCaixa", true);
    eObservacao = campo("eObservacao");
    eEmissao = campo("eEmissao");
    eVencimento = campo("eVencimento");
    eHistorico = campo("eHistorico", true);
    eDtBaixa = campo("eDtBaixa", true);
    // With this mask text() drops the blanks but keeps the separators: an untouched field gives
    // "//", so eventFilter removes the slashes before testing for empty.
    for (QLineEdit* e : {eEmissao, eVencimento}) e->setInputMask(QStringLiteral("99/99/9999;_"));
    rotulo(QStringLiteral("Nº Banco"), cbBanco, 0, 0);
    rotulo(QStringLiteral("Agência"), eAgencia, 0, 2);
    rotulo(QStringLiteral("Nº Cheque"), eNumero, 1, 0);
    rotulo(QStringLiteral("Emitente"), eEmitente, 1, 2);
    rotulo(QStringLiteral("Valor"), eValor, 2, 0);
    rotulo(QStringLiteral("Caixa"), eCaixa, 2, 2);
    rotulo(QStringLiteral("Observações"), eObservacao, 3, 0);
    rotulo(QStringLiteral("Emissão"), eEmissao, 4, 0);
    rotulo(QStringLiteral("Vencimento"), eVencimento, 4, 2);
    lHistorico = rotulo(QStringLiteral("Histórico da Baixa"), eHistorico, 5, 0);
    lDtBaixa = rotulo(QStringLiteral("Dt.Baixa"), eDtBaixa, 5, 2);
    raiz->addLayout(g);
    const BotoesGravacao b = AdicionaSalvarCancelar(this, raiz, [this] { salva(); }, [this] { reject(); });
    btnSalvar = b.salvar;
    btnCancelar = b.cancelar;
    // Alt+A and Alt+X reach the window from whichever field has the cursor.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

bool TformChequeInclui::eventFilter(QObject* alvo, QEvent* e)
{
    // A date left empty takes the server's date.
    if (e->type() == QEvent::FocusOut && (alvo == eEmissao || alvo == eVencimento)) {
        // A partly typed date is not empty and is left alone here; salva deals with it.
        auto* d = static_cast<QLineEdit*>(alvo);
        if (d->text().remove(QLatin1Char('/')).trimmed().isEmpty()) d->setText(DataServidor().toString(FormatoData));
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Alt must be the only modifier. Returning true keeps the key from also reaching the
        // focused field.
        if (k->modifiers() == Qt::AltModifier && (k->key() == Qt::Key_A || k->key() == Qt::Key_X)) {
            ExecutaAcao([this, k] { k->key() == Qt::Key_A ? altera() : exclui(); });
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

TformChequeInclui::~TformChequeInclui() = default;

void TformChequeInclui::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_preparada) return;
    // Set before the load, so a second show does not append the banks again.
    m_preparada = true;
    ExecutaAcao([this] {
        // The blank entry has code 0 and must stay at index 0, where CarregaChequeConta falls
        // back.
        cbBanco->addItem(QString(), 0);
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODBANCO, NUMERO FROM CLF_BANCO ORDER BY NUMERO"));
        while (q.next()) cbBanco->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
        // Comes after the bank list, since the load looks up the cheque's bank in it.
        if (!m_tipo.isEmpty() && m_situacao.Cheque) CarregaChequeConta();
    });
}

// A null STATUS is accepted explicitly because NULL <> 'E' is not true in SQL and would drop the
// row. The left join keeps a cheque whose account has no cash account.
void TformChequeInclui::CarregaChequeConta()
{
    // The first cheque the account's links give, and the account's cash account.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 L.ID_CHEQUE, X.NOME FROM CNT_CONTACHEQUE L "
                                                "JOIN CNT_CHEQUE CH ON CH.ID_CHEQUE = L.ID_CHEQUE AND (CH.STATUS IS NULL OR CH.STATUS <> 'E') "
                                                "JOIN CNT_CONTA C ON C.ID_CONTA = L.ID_CONTA "
                                                "LEFT JOIN CXA_CAIXA X ON X.CODCAIXA = C.CODCAIXA WHERE L.ID_CONTA = ?"),
                                 {m_idConta.toInt()});
    // Without a row an empty cheque replaces the old one, which blanks the fields after a
    // deletion.
    m_cheque = q.next() ? LeCheque(q.value(0).toInt()) : DadosCheque();
    eCaixa->setText(m_cheque.id ? q.value(1).toString().trimmed() : QString());
    const DadosCheque& c = m_cheque;
    // findData gives -1 for a bank that is not listed; max turns that into the blank entry.
    cbBanco->setCurrentIndex(std::max(0, cbBanco->findData(c.codBanco)));
    eAgencia->setText(c.agencia);
    eNumero->setText(c.numero);
    eEmitente->setText(c.emitente);
    eValor->setText(c.id ? c.valor.formatado(2) : QString());
    eObservacao->setText(c.observacao);
    eEmissao->setText(c.emissao.toString(FormatoData));
    eVencimento->setText(c.vencimento.toString(FormatoData));
    eHistorico->setText(c.historico);
    eDtBaixa->setText(c.baixa.toString(FormatoData));
    // Both labels depend on the history text, not on the settlement date.
    lHistorico->setEnabled(!c.historico.isEmpty());
    lDtBaixa->setEnabled(!c.historico.isEmpty());
}

// Enter goes to the next field; QDialog would otherwise press its default button.
void TformChequeInclui::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Only moves the cursor to the first field; nothing is written before salva.
void TformChequeInclui::altera()
{
    if (m_situacao.Quitada) {
        Dialogos::Mensagem(QStringLiteral("Esta conta já foi quitada! Não é possível alterar cheques!"));
        return;
    }
    cbBanco->setFocus();
}

void TformChequeInclui::exclui()
{
    if (!m_cheque.id) {
        Dialogos::Mensagem(QStringLiteral("Não há cheque a ser excluído!"));
        return;
    }
    if (m_situacao.Quitada) {
        Dialogos::Mensagem(QStringLiteral("Esta conta já foi quitada! Não é possível excluir cheques!"));
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Deseja excluir o cheque número ") + eNumero->text() + QStringLiteral("?"))) return;
    // The cheque stays when its movement could not be reversed (the reversal says so).
    EstornaEExcluiCheque(m_cheque.id, m_cheque.valor);
    // Loads in both cases: a cheque that stayed is shown again, otherwise the next linked one or
    // blanks.
    CarregaChequeConta();
}

void TformChequeInclui::salva()
{
    // With no cheque loaded nothing is written and the window just closes as accepted.
    if (m_cheque.id) {
        m_cheque.codBanco = cbBanco->currentData().toInt();
        m_cheque.agencia = eAgencia->text().trimmed().toUpper();
        m_cheque.numero = eNumero->text().trimmed();
        m_cheque.emitente = eEmitente->text().trimmed().toUpper();
        m_cheque.observacao = eObservacao->text().trimmed().toUpper();
        // A date that does not parse, such as 31/02/2024 or one half typed, becomes the server's
        // date.
        auto data = [](QLineEdit* e) {
            const QDate d = QDate::fromString(e->text(), FormatoData);
            return d.isValid() ? d : DataServidor();
        };
        m_cheque.emissao = data(eEmissao);
        m_cheque.vencimento = data(eVencimento);
        GravaCheque(m_cheque);
    }
    accept();
}

// The setters must come before Modal: showEvent reads the type and the situation, and the load
// reads the id, only on the first show.
void AbreChequeConta(QWidget* dono, const QString& tipo, int idConta, const TSituacaoConta& situacao)
{
    TformChequeInclui janela(dono);
    janela.SetTipoConta(tipo);
    janela.SetIdConta(QString::number(idConta));
    janela.SetSituacaoConta(situacao);
    Dialogos::Modal(janela);
}
