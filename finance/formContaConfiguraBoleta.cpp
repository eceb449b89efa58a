/*
 * Shows a grid of bank buttons whose click either opens that bank's slip parameters or hands its
 * number back to a caller. A static mark decides which: EscolheBanco sets it to Escolher, runs the
 * dialog, reads the number that clique left there and resets it to 0. The functions at the end use
 * a bank number to put instalments into a slip batch, one asking through this dialog and the other
 * through a short question of its own.
 */
#include "finance/formContaConfiguraBoleta.h"

#include "finance/LoteBoleta.h"
#include "framework/formParametrosConfig.h"
#include "platform/ui/Dialogos.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

int TformContaConfiguraBoleta::MarcaBanco = 0;

TformContaConfiguraBoleta::TformContaConfiguraBoleta(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formContaConfiguraBoleta"));
    setWindowTitle(QStringLiteral("Configuração de Boleta"));
    auto* l = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Escolha o Banco"), this);
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    titulo->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 14pt;"));
    titulo->setAlignment(Qt::AlignCenter);
    l->addWidget(titulo);
    auto* g = new QGridLayout;
    l->addLayout(g);
    struct B {
        // Points to the member itself, so the loop below can store each new button in its own
        // field.
        QPushButton** botao;
        const char* nome;
        const char* legenda;
        int numero;
        const char* setor;
        const char* titulo;
    };
    // The numbers do not follow the button order: btn1 is bank 2 and btn2 is bank 1. Callers pass
    // them on, so they must not be renumbered.
    const B botoes[] = {
        {&btn1, "btn1", "Brasil", 2, "BB", "Configurações da Boleta do Banco do Brasil"},
        {&btn2, "btn2", "Caixa E.Federal", 1, "CE", "Configurações da Boleta da Caixa E.Federal"},
        {&btn3, "btn3", "Bradesco", 3, "BD", "Configurações da Boleta da Bradesco"},
        {&btn4, "btn4", "Itaú", 4, "IT", "Configurações da Boleta do Itaú"},
        {&Button1, "Button1", "Unibanco", 5, "UN", "Configurações da Boleta do Unibanco"},
        {&Button2, "Button2", "Santander", 6, "ST", "Configurações da Boleta do Santander"},
        {&Button3, "Button3", "Unicred", 7, "UC", "Configurações da Boleta do UNICRED"},
        {&Button4, "Button4", "Sicoob ou outros bcos usando Fis", 8, "SI", "Configurações da Boleta do SICOOB"},
    };
    int i = 0;
    for (const B& b : botoes) {
        auto* p = new QPushButton(QString::fromUtf8(b.legenda), this);
        p->setObjectName(QLatin1String(b.nome));
        p->setAutoDefault(false);
        p->setMinimumSize(220, 34);
        *b.botao = p;
        // Two buttons to a row: the fifth, with i = 4, goes to row 2, column 0.
        g->addWidget(p, i / 2, i % 2);
        ++i;
        // The click comes long after the local table is gone, so the lambda captures copies and
        // not the table's row.
        const int numero = b.numero;
        const QString setor = QLatin1String(b.setor), legenda = QString::fromUtf8(b.titulo);
        connect(p, &QPushButton::clicked, this, [this, numero, setor, legenda] { clique(numero, setor, legenda); });
    }
}

void TformContaConfiguraBoleta::clique(int numero, const QString& setor, const QString& legenda)
{
    if (MarcaBanco == Escolher) {
        // Overwriting the mark is what returns the choice, and it must happen before the dialog
        // closes.
        MarcaBanco = numero;
        accept();
        return;
    }
    TformParametrosConfig janela(this);
    janela.DefineSetor(setor);
    janela.setWindowTitle(legenda);
    Dialogos::Modal(janela);
}

void TformContaConfiguraBoleta::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

int TformContaConfiguraBoleta::EscolheBanco(QWidget* owner)
{
    MarcaBanco = Escolher;
    AbreFormModal<TformContaConfiguraBoleta>(owner);
    // A mark still at Escolher means the dialog was closed without a choice.
    const int n = MarcaBanco == Escolher ? 0 : MarcaBanco;
    MarcaBanco = 0;
    return n;
}

namespace LoteBoleta {

void IncluiContasLoteBoleta(const QList<int>& idsConta)
{
    const int numero = TformContaConfiguraBoleta::EscolheBanco(nullptr);
    // Leaving the chooser ends the action without a message.
    if (numero <= 0) return;
    if (IncluiContasNoLote(idsConta, numero) > 0)
        Dialogos::Mensagem(MsgContasInclusas);
    else
        Dialogos::MostraAviso(MsgContasNaoInclusas);
}

void EnviaNotaAoLote(int idMovimento)
{
    const int escolha = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Lançamento:"), QStringLiteral("CEF"),
                                           QStringLiteral("Brasil"), QStringLiteral("Bradesco"));
    // The answers 1, 2 and 3 equal the bank numbers of Caixa, Brasil and Bradesco in the table
    // above, so they are passed on directly. A cancelled question counts as 0 instalments and gets
    // the "not included" message.
    const int n = escolha > 0 ? EnviaParcelasNotaAoLote(idMovimento, escolha) : 0;
    Dialogos::Mensagem(n > 0 ? MsgContasInclusas : MsgNotaNaoInclusa);
}

} // namespace LoteBoleta
