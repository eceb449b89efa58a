/*
 * Collects a due date, three fee amounts and a place of collection for one member and hands them
 * to GeraTaxasAssociado. The member is fixed when the dialog is constructed; the rest is read from
 * the fields on btnGerar. A refusal keeps the dialog open with what was typed, while success
 * closes it with accept(). The list of collection places is loaded at opening and again after its
 * register was opened from the "..." button.
 */
#include "verticals/cooperative/formCopGerarTaxas.h"

#include "framework/MenuPrincipal.h"
#include "framework/dmSYS.h"
#include "platform/core/Currency.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/cooperative/Mensalidades.h"
#include "verticals/cooperative/Rateio.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

TformCopGerarTaxas::TformCopGerarTaxas(QWidget* owner, int idCliFor) : QDialog(owner), m_idCliFor(idCliFor)
{
    setObjectName(QStringLiteral("formCopGerarTaxas"));
    setWindowTitle(QStringLiteral("Gerar parcelas de taxas"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    dtVencimento = Nomeado(new QDateEdit(this), "dtVencimento");
    dtVencimento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtVencimento->setCalendarPopup(true);
    f->addRow(QStringLiteral("Dt.Vencimento:"), dtVencimento);
    // Each tuple holds the address of the member pointer, so the loop itself assigns
    // edtTxInscricao, edtTxAdesao and edtTxAnalise. The lambda copies the widget pointer, since
    // the loop variables are gone when the signal fires.
    for (auto [editor, nome, rotulo] : {std::tuple{&edtTxInscricao, "edtTxInscricao", "Tx.Inscrição:"},
                                        std::tuple{&edtTxAdesao, "edtTxAdesao", "Tx.Adesão:"},
                                        std::tuple{&edtTxAnalise, "edtTxAnalise", "Tx.Análise Cad.:"}}) {
        *editor = Nomeado(new QLineEdit(this), nome);
        (*editor)->setAlignment(Qt::AlignRight);
        // typed values are shown as money when the field is left
        connect(*editor, &QLineEdit::editingFinished, *editor, [e = *editor] {
            // Text that cannot be read as an amount stays as typed. setText does not emit
            // editingFinished, so this does not call itself.
            if (const auto c = Currency::deTexto(e->text())) e->setText(c->formatado(2, true));
        });
        f->addRow(QString::fromUtf8(rotulo), *editor);
    }
    cbLocalCobranca = Nomeado(new QComboBox(this), "cbLocalCobranca");
    btnLocalCobranca = Nomeado(new QPushButton(QStringLiteral("..."), this), "btnLocalCobranca");
    btnLocalCobranca->setAutoDefault(false);
    // Keeps the button out of the Tab order and leaves the focus where it was when it is clicked.
    btnLocalCobranca->setFocusPolicy(Qt::NoFocus);
    SetHint(btnLocalCobranca, QStringLiteral("Cadastro de Locais de Cobrança"));
    auto* local = new QHBoxLayout;
    local->addWidget(cbLocalCobranca, 1);
    local->addWidget(btnLocalCobranca);
    f->addRow(QStringLiteral("Local Cobrança:"), local);
    v->addLayout(f);
    auto* b = new QHBoxLayout;
    btnGerar = Nomeado(new QPushButton(QStringLiteral("&Gerar parcela"), this), "btnGerar");
    btnCancelar = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), this), "btnCancelar");
    b->addStretch();
    for (QPushButton* p : {btnGerar, btnCancelar}) {
        p->setAutoDefault(false);
        b->addWidget(p);
    }
    v->addLayout(b);
    EnterComoTab(this);
    connect(btnGerar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnGerarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnLocalCobranca, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            MenuPrincipal::Executa(QStringLiteral("actCadBancoExecute"));
            // The selected code is read before carregaLocais clears the list, so the choice
            // survives the reload.
            carregaLocais(cbLocalCobranca->currentData().toInt());
        });
    });
    ExecutaAcao([this] {
        dtVencimento->setDate(DataServidor());
        // The 1 is a CODBANCO to select, not a position in the list.
        carregaLocais(1);
    });
}

// Rebuilds the list by name and selects the given code. With codes 7, 3, 1 in name order, 3
// selects index 1; a code not found gives -1, which std::max turns into the first entry. If the
// table is empty nothing is selected, and currentData() then reads as 0.
void TformCopGerarTaxas::carregaLocais(int escolhido)
{
    cbLocalCobranca->clear();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODBANCO, NOME FROM CLF_BANCO ORDER BY NOME"));
    while (q.next()) cbLocalCobranca->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    cbLocalCobranca->setCurrentIndex(std::max(0, cbLocalCobranca->findData(escolhido)));
}

void TformCopGerarTaxas::btnGerarClick()
{
    // No field is checked here: whether the values are acceptable is left to GeraTaxasAssociado,
    // which answers by throwing RecusaCooperativa.
    Cooperativa::TaxasAssociado t;
    t.idCliFor = m_idCliFor;
    t.vencimento = dtVencimento->date();
    t.inscricao = Currency::deTextoOuZero(edtTxInscricao->text());
    t.adesao = Currency::deTextoOuZero(edtTxAdesao->text());
    t.analise = Currency::deTextoOuZero(edtTxAnalise->text());
    t.codBanco = cbLocalCobranca->currentData().toInt();
    try {
        Cooperativa::GeraTaxasAssociado(t);
    } catch (const Cooperativa::RecusaCooperativa& r) {
        Dialogos::MostraAviso(QString::fromStdString(r.what()));
        // Returning before accept() leaves the window open for a correction and a new try.
        return;
    }
    Dialogos::Mensagem(QStringLiteral("Parcela gerada com sucesso!"));
    accept();
}
