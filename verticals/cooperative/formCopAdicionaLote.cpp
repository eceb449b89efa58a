/*
 * Shows a dialog over the batch window for adding pending claims or a free value to the batch's
 * accounts. Its three pages are the choice, the list of pending rows and the free value; the first
 * leads to one of the others, and a business that is not a cooperative starts on the last. The
 * list page keeps the keys of its rows in m_ids, from which the chosen one goes to
 * AdicionaSinistroAoLote, while the value page calls AdicionaOutrosValores. After either, the
 * dialog closes and the batch window is refreshed. The dialog hooks itself into the batch window
 * at program start.
 */
#include "verticals/cooperative/formCopAdicionaLote.h"

#include "finance/formLoteBoleta.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/cooperative/AdicaoLote.h"
#include "verticals/cooperative/Rateio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Cooperativa;

// The batch window is both the parent and a reference kept for the dialog's whole life, so it must
// outlive the dialog.
TformCopAdicionaLote::TformCopAdicionaLote(TformLoteBoleta& lote, bool cooperativa) : QDialog(&lote), m_lote(lote)
{
    setObjectName(QStringLiteral("formCopAdicionaLote"));
    setWindowTitle(QStringLiteral("Adicionar"));
    m_descOutros = PegaParametro(QStringLiteral("CP_DESC_OUTROS_VLRS")).Texto().trimmed();
    // The description goes into a button, a window title and a warning, so a blank parameter needs
    // a text to fall back on.
    if (m_descOutros.isEmpty()) m_descOutros = QStringLiteral("Fundo de Reserva");
    auto* v = new QVBoxLayout(this);
    // Page numbers follow the order of the addWidget calls below: 0 the choice, 1 the list, 2 the
    // free value. listaSinistros and btnOutrosClick switch by number, so a page inserted between
    // them would shift their targets.
    paginas = Nomeado(new QStackedWidget(this), "paginas");
    v->addWidget(paginas);

    auto* escolha = new QWidget(paginas);
    auto* le = new QVBoxLayout(escolha);
    btnAdiSin = Nomeado(new QPushButton(QStringLiteral("&1 - Sinistros"), escolha), "btnAdiSin");
    btnAdiFR = Nomeado(new QPushButton(QStringLiteral("&2 - ") + m_descOutros, escolha), "btnAdiFR");
    btnOutros = Nomeado(new QPushButton(QStringLiteral("&3 - Outros Valores"), escolha), "btnOutros");
    btnCanAdi = Nomeado(new QPushButton(QStringLiteral("&4 - Cancelar"), escolha), "btnCanAdi");
    for (QPushButton* b : {btnAdiSin, btnAdiFR, btnOutros, btnCanAdi}) le->addWidget(b);
    paginas->addWidget(escolha);

    auto* sinistros = new QWidget(paginas);
    auto* ls = new QVBoxLayout(sinistros);
    grdSinistros = Nomeado(new QTableWidget(0, 9, sinistros), "grdSinistros");
    grdSinistros->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSinistros->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSinistros->setSelectionMode(QAbstractItemView::SingleSelection);
    // Column 5 holds the member's name, which takes the spare width; it is hidden when the list is
    // not of claims.
    grdSinistros->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    ls->addWidget(grdSinistros);
    chkMencionar = Nomeado(new QCheckBox(QStringLiteral("Mencionar nº sinistro no histórico"), sinistros), "chkMencionar");
    chkMencionar->setChecked(true);
    auto* bs = new QHBoxLayout;
    bs->addWidget(chkMencionar);
    bs->addStretch();
    btnAdi = Nomeado(new QPushButton(QStringLiteral("&Adicionar"), sinistros), "btnAdi");
    btnFechaAdi = Nomeado(new QPushButton(QStringLiteral("&Fechar"), sinistros), "btnFechaAdi");
    bs->addWidget(btnAdi);
    bs->addWidget(btnFechaAdi);
    ls->addLayout(bs);
    paginas->addWidget(sinistros);

    auto* outros = new QWidget(paginas);
    auto* lo = new QFormLayout(outros);
    lblConta = Nomeado(new QLabel(outros), "lblConta");
    meVal = Nomeado(new QLineEdit(QStringLiteral("0"), outros), "meVal");
    cbPlano = Nomeado(new QComboBox(outros), "cbPlano");
    rbSomenteParcela = Nomeado(new QRadioButton(QStringLiteral("Adicionar na somente parcela acima"), outros), "rbSomenteParcela");
    rbTodasParcelas = Nomeado(new QRadioButton(QStringLiteral("Adicionar em todas as parcelas"), outros), "rbTodasParcelas");
    rbSomenteParcela->setChecked(true);
    lo->addRow(lblConta);
    lo->addRow(QStringLiteral("Valor"), meVal);
    lo->addRow(QStringLiteral("Plano de Conta"), cbPlano);
    lo->addRow(rbSomenteParcela);
    lo->addRow(rbTodasParcelas);
    auto* bo = new QHBoxLayout;
    btnOKVal = Nomeado(new QPushButton(QStringLiteral("&Ok"), outros), "btnOKVal");
    btnCanVal = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), outros), "btnCanVal");
    bo->addStretch();
    bo->addWidget(btnOKVal);
    bo->addWidget(btnCanVal);
    lo->addRow(bo);
    paginas->addWidget(outros);
    // Push buttons in a QDialog are auto-default, so Enter would press one while the user is still
    // typing. This must run after all the buttons exist, because findChildren sees only those
    // already created.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    EnterComoTab(this);

    connect(btnAdiSin, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAdiSinClick(); }); });
    connect(btnAdiFR, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAdiFRClick(); }); });
    connect(btnOutros, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnOutrosClick(); }); });
    connect(btnCanAdi, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAdi, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAdiClick(); }); });
    connect(btnFechaAdi, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOKVal, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnOKValClick(); }); });
    connect(btnCanVal, &QPushButton::clicked, this, &QDialog::reject);
    // Runs when the field is left or Enter is pressed. Text that is no number is replaced by "0",
    // which btnOKValClick then refuses, so a mistyped value can't be charged.
    connect(meVal, &QLineEdit::editingFinished, this, [this] {
        if (!Currency::deTexto(meVal->text()).has_value()) {
            Dialogos::MostraAviso(QStringLiteral("Não é um Número Válido!"));
            meVal->setText(QStringLiteral("0"));
            meVal->setFocus();
        }
    });
    resize(720, 380);
    // Comes last because btnOutrosClick fills and focuses widgets created above. The choice page
    // is skipped, so the claim lists can't be reached in this case.
    if (!cooperativa) ExecutaAcao([this] { btnOutrosClick(); });
}

void TformCopAdicionaLote::btnAdiSinClick() { listaSinistros(QStringLiteral("S")); }
void TformCopAdicionaLote::btnAdiFRClick() { listaSinistros(QStringLiteral("R")); }

void TformCopAdicionaLote::listaSinistros(const QString& tipo)
{
    // Read before anything in the window is changed: with no pending rows the user gets the
    // warning and stays on the choice page with its title intact.
    const QList<SinistroPendente> lista = SinistrosPendentes(tipo);
    if (lista.isEmpty()) {
        Dialogos::MostraAviso(tipo == QLatin1String("S") ? QStringLiteral("Não há sinistros pendentes")
                                                        : QStringLiteral("Não há ") + m_descOutros + QStringLiteral(" pendente(s)"));
        return;
    }
    m_tipo = tipo;
    const bool sinistro = tipo == QLatin1String("S");
    setWindowTitle(sinistro ? QStringLiteral("Adicionar Valores de Sinistros") : QStringLiteral("Adicionar Valores de ") + m_descOutros);
    chkMencionar->setText(sinistro ? QStringLiteral("Mencionar nº sinistro no histórico") : QStringLiteral("Mencionar nº documento no histórico"));
    grdSinistros->setHorizontalHeaderLabels({sinistro ? QStringLiteral("Nº Sinistro") : QStringLiteral("Nº Doc."), QStringLiteral("Emissão"),
                                             QStringLiteral("Valor Total"), QStringLiteral("Vlr.Parcela"), QStringLiteral("Vencto"),
                                             QStringLiteral("Associado que gerou o Sinistro"), QStringLiteral("Situação"),
                                             QStringLiteral("Tipo Rateio"), QStringLiteral("Tipo Vlr")});
    // Claims show the member who caused them and hide the two columns on the kind of
    // apportionment; the other list does the reverse. Both states are set each time, so nothing
    // depends on what was shown before.
    grdSinistros->setColumnHidden(5, !sinistro);
    grdSinistros->setColumnHidden(7, sinistro);
    grdSinistros->setColumnHidden(8, sinistro);
    grdSinistros->setRowCount(int(lista.size()));
    // Refilled in the same loop as the grid, so position i is the key of row i. btnAdiClick relies
    // on that, and sorting the grid by itself would make it add the wrong row.
    m_ids.clear();
    for (int i = 0; i < lista.size(); ++i) {
        const SinistroPendente& s = lista[i];
        m_ids << s.idSinistro;
        // The order must match the header labels and the column numbers hidden above. Claim 42 is
        // shown as "000042".
        const QStringList c = {QString::number(s.numero).rightJustified(6, QLatin1Char('0')), s.emissao.toString(QStringLiteral("dd/MM/yyyy")),
                               s.valorTotal.formatado(2, true), s.valorParcela.formatado(2, true), s.vencimento.toString(QStringLiteral("dd/MM/yyyy")),
                               s.nome, s.situacao, s.tipoRateio, s.tipoValor};
        for (int k = 0; k < c.size(); ++k) grdSinistros->setItem(i, k, new QTableWidgetItem(c[k]));
    }
    // The list isn't empty here, so the add button has a current row from the start.
    grdSinistros->selectRow(0);
    paginas->setCurrentIndex(1);
}

void TformCopAdicionaLote::btnAdiClick()
{
    const int linha = grdSinistros->currentRow();
    // With no current row currentRow() is -1, and the click does nothing.
    if (linha < 0 || linha >= m_ids.size()) return;
    const int id = m_ids[linha];
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NUMSINISTRO FROM COP_SINISTRO WHERE ID_SINISTRO = ?"), {id});
    // Needed only for the question; a row that is no longer found shows as number 00000, and the
    // key alone decides what is added.
    const int numero = q.next() ? q.value(0).toInt() : 0;
    if (!Dialogos::Confirma(QStringLiteral("Adicionar \"") + RotuloSinistro(id) + QStringLiteral("\" nº ") +
                            QString::number(numero).rightJustified(5, QLatin1Char('0')) + QStringLiteral("?")))
        return;
    OpcoesAdicao o;
    o.idSinistro = id;
    // Takes the accounts the batch window lists at this moment, after the user has confirmed.
    o.contasDoLote = m_lote.contasListadas();
    o.mencionarNumero = chkMencionar->isChecked();
    int cobrados = 0;
    // A refusal is shown and the dialog stays open on the list, so another row can be chosen.
    // Other exceptions are not caught here and leave the method.
    try {
        cobrados = AdicionaSinistroAoLote(o);
    } catch (const RecusaCooperativa& e) {
        Dialogos::MostraAviso(QString::fromStdString(e.what()));
        return;
    }
    m_lote.Atualizar();
    // The message appears only when something was charged, but with a count of 0 the dialog still
    // closes and the summary is opened.
    if (cobrados > 0) Dialogos::Mensagem(MsgValoresAdicionados);
    accept();
    // The dialog object still exists after accept(), which only hides it and ends its modal loop,
    // so m_lote can still be used.
    m_lote.btnResumoClick();
}

void TformCopAdicionaLote::btnOutrosClick()
{
    setWindowTitle(QStringLiteral("Outros Valores"));
    meVal->setText(QStringLiteral("0"));
    // Emptied first, so calling this again doesn't list the accounts twice.
    cbPlano->clear();
    // The blank first entry carries 0, which btnOKValClick refuses, so the user has to pick an
    // account on purpose.
    cbPlano->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODPLANOCONTA, NOME FROM GER_PLANOCONTA WHERE ATIVO = 'S' AND NIVEL = 'A' AND TIPO = 'R' "
                                                "ORDER BY NOME"));
    while (q.next()) cbPlano->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    DataSet* l = m_lote.lista();
    // The label names the batch's current account, the one charged when only a single instalment
    // is chosen. With no open list or no rows there is nothing to name and the label is left as it
    // is.
    if (l && l->Active() && !l->IsEmpty())
        lblConta->setText(QStringLiteral("Nº Conta: ") + l->FieldByName(QStringLiteral("ID_CONTA")).AsString() + QStringLiteral("   ") +
                          l->FieldByName(QStringLiteral("NOME")).AsString().trimmed());
    paginas->setCurrentIndex(2);
    meVal->setFocus();
    meVal->selectAll();
}

void TformCopAdicionaLote::btnOKValClick()
{
    const int plano = cbPlano->currentData().toInt();
    if (plano <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Escolha um C.Custo!"));
        return;
    }
    const Currency valor = Currency::deTextoOuZero(meVal->text());
    // Zero and negative amounts are both refused, so this page can't be used to lower an account.
    if (valor <= Currency()) {
        Dialogos::MostraAviso(QStringLiteral("Valor Inválido!"));
        return;
    }
    // Holds either all the listed accounts or just the current one. atual is set only in the
    // second case and stays 0 otherwise.
    QList<int> contas;
    int atual = 0;
    DataSet* l = m_lote.lista();
    if (rbTodasParcelas->isChecked()) {
        contas = m_lote.contasListadas();
    } else if (l && l->Active() && !l->IsEmpty()) {
        atual = int(l->FieldByName(QStringLiteral("ID_CONTA")).AsInteger());
        contas << atual;
    }
    // Reached with nothing to charge when the batch lists no accounts or has no current row; the
    // dialog stays open.
    if (contas.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("O lote está vazio!"));
        return;
    }
    AdicionaOutrosValores(contas, valor, plano);
    Dialogos::Mensagem(QStringLiteral("Valores adicionados!"));
    accept();
    m_lote.Atualizar();
    // The account's key was noted before the refresh, so the user returns to the row he was on.
    // After charging all the instalments atual is 0 and no row is sought.
    if (atual > 0 && l) l->Locate(QStringLiteral("ID_CONTA"), atual);
}

void TformCopAdicionaLote::Instala()
{
    // The line of business is read at each opening, not once at start. It is compared in capitals
    // and by part of the text, so "Cooperativa de Transporte" counts as a cooperative. The dialog
    // lives on the stack, so it is destroyed as soon as the modal call returns.
    TformLoteBoleta::ganchos().adicionar = [](TformLoteBoleta& lote) {
        const bool cooperativa = PegaRamoAtividade().toUpper().contains(QLatin1String("COOPERATIVA"));
        TformCopAdicionaLote janela(lote, cooperativa);
        Dialogos::Modal(janela);
    };
}

namespace {
// The constant exists for its initialiser, which installs the hook during static initialisation;
// no other code has to call Instala.
const bool instalado = [] {
    TformCopAdicionaLote::Instala();
    return true;
}();
} // namespace
