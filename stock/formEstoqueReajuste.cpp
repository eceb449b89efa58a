/*
 * Dialog that collects a percentage, a price column and an optional group and subgroup, and hands
 * them as one PedidoReajuste to ExecutaReajuste. Both look-ups are filled by the same loader,
 * whose blank first row stands for no filter, and the rest of the dialog leans on that row being
 * at index 0. A click on the adjust button runs in a fixed order: percentage check, password,
 * confirmation, then the run, with each of the first three able to stop it before ExecutaReajuste
 * is called. Progress lines from the run go to the read-only log box.
 */
#include "stock/formEstoqueReajuste.h"

#include "framework/Acesso.h"
#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/CadastrosEstoque.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The query must give the code in its first column and the name in its second. Everything in the
// list is dropped first, so the same function serves the first load and a later reload.
void carrega(QComboBox* combo, const QString& sql)
{
    combo->clear();
    // The blank row has to stay first: LimpaSubGrupo and the reload after a register select it by
    // index 0, and its -1 is what btnReajustarClick reads as no filter.
    combo->addItem(QString(), -1);
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) combo->addItem(q.value(1).toString(), q.value(0).toInt());
}
} // namespace

TformEstoqueReajuste::TformEstoqueReajuste(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueReajuste"));
    setWindowTitle(QStringLiteral("Reajuste de Preços de Mercadorias"));
    edtPercentual = new QDoubleSpinBox(this);
    // Negative values are accepted, which is how prices are lowered.
    edtPercentual->setRange(-99999, 99999);
    edtPercentual->setDecimals(2);
    edtPercentual->setSuffix(QStringLiteral("%"));
    rbVenda = new QRadioButton(QStringLiteral("Pr.Venda"), this);
    rbCusto = new QRadioButton(QStringLiteral("Pr.Custo"), this);
    rbCompra = new QRadioButton(QStringLiteral("Pr.Compra"), this);
    rbVenda->setChecked(true);
    dblGrupo = new QComboBox(this);
    dblSubGrupo = new QComboBox(this);
    carrega(dblGrupo, QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO ORDER BY NOME"));
    carrega(dblSubGrupo, QStringLiteral("SELECT CODSUBGRUPO, NOME FROM EST_SUBGRUPO ORDER BY NOME"));
    mmProcessamento = new QPlainTextEdit(this);
    mmProcessamento->setReadOnly(true);
    btnReajustar = new QPushButton(QStringLiteral("&Reajustar"), this);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    connect(btnReajustar, &QPushButton::clicked, this, [this] { btnReajustarClick(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);

    auto* tipo = new QHBoxLayout;
    tipo->addWidget(rbVenda);
    tipo->addWidget(rbCusto);
    tipo->addWidget(rbCompra);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Percentual"), edtPercentual);
    form->addRow(QStringLiteral("Tipo de Preço"), tipo);
    // The group and subgroup registers beside their look-ups; the lists are read again afterwards.
    auto comRegistro = [this](QComboBox* lista, const QString& acao, const QString& sql) {
        auto* linha = new QHBoxLayout;
        linha->addWidget(lista, 1);
        auto* b = new QPushButton(QStringLiteral("..."), this);
        // The list, action and SQL are captured by value because the parameters of comRegistro are
        // gone by the time the button is clicked.
        connect(b, &QPushButton::clicked, this, [lista, acao, sql] {
            ExecutaAcao([acao] { CadastrosEstoque::Abre(acao); });
            // The selected code must be read before carrega, which clears the list and the
            // selection with it.
            const int atual = lista->currentData().toInt();
            carrega(lista, sql);
            // findData gives -1 when the code is no longer in the list, and max turns that into
            // the blank row. If code 7 was selected and then deleted, max(0, -1) selects index 0.
            lista->setCurrentIndex(std::max(0, lista->findData(atual)));
        });
        linha->addWidget(b);
        return linha;
    };
    form->addRow(QStringLiteral("Grupo"), comRegistro(dblGrupo, QStringLiteral("actCadGrupoExecute"),
                                                      QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO ORDER BY NOME")));
    form->addRow(QStringLiteral("SubGrupo"), comRegistro(dblSubGrupo, QStringLiteral("actCadSubGrupoExecute"),
                                                         QStringLiteral("SELECT CODSUBGRUPO, NOME FROM EST_SUBGRUPO ORDER BY NOME")));
    form->addRow(QStringLiteral("Processamento"), mmProcessamento);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnReajustar);
    botoes->addWidget(btnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(botoes);
}

void TformEstoqueReajuste::LimpaSubGrupo() { dblSubGrupo->setCurrentIndex(0); }

void TformEstoqueReajuste::btnReajustarClick()
{
    PedidoReajuste p;
    p.percentual = edtPercentual->value();
    // The spin box keeps two decimals, so the exact comparison holds: a typed 0.004 is already
    // 0.00 here and is refused.
    if (p.percentual == 0) {
        Dialogos::Mensagem(QStringLiteral("Informe o Percentual!"));
        edtPercentual->setFocus();
        return;
    }
    p.funcionario = PedeSenha();
    // Without a positive employee id the click ends with no message, and nothing has been run yet.
    if (p.funcionario <= 0) return;
    p.grupo = dblGrupo->currentData().toInt();
    p.nomeGrupo = dblGrupo->currentText();
    p.subgrupo = dblSubGrupo->currentData().toInt();
    p.nomeSubgrupo = dblSubGrupo->currentText();
    QString pergunta;
    // The warning needs both filters blank. Group 5 with subgroup -1 goes straight to the plain
    // question, because one filter is enough to narrow the run.
    if (p.grupo <= 0 && p.subgrupo <= 0)
        pergunta = QStringLiteral("Como não foi selecionado Grupo/Subgrupo\rtodas as Mercadorias serão reajustadas.\r\r");
    if (!Dialogos::Confirma(pergunta + QStringLiteral("Confirma Reajuste?"))) return;
    // The radio buttons share a parent and so exclude each other; when neither cost nor purchase
    // is checked, the sale price is what remains.
    p.coluna = rbCusto->isChecked()    ? PedidoReajuste::Coluna::PrecoCusto
               : rbCompra->isChecked() ? PedidoReajuste::Coluna::PrecoCompra
                                       : PedidoReajuste::Coluna::PrecoVenda;
    mmProcessamento->clear();
    mmProcessamento->appendPlainText(QStringLiteral("Filtrando dados..."));
    try {
        // The callback adds each text the run reports to the log, and the returned count separates
        // a run that found nothing from one that changed prices.
        const int n = ExecutaReajuste(p, [this](const QString& d) { mmProcessamento->appendPlainText(d); });
        if (n == 0) {
            Dialogos::Mensagem(QStringLiteral("Nenhuma mercadoria com este preço maior que zero para reajustar."));
            // Leaving here keeps the success message from following the notice that nothing was
            // found.
            return;
        }
    } catch (const std::runtime_error& e) {
        mmProcessamento->appendPlainText(QStringLiteral("Reajuste cancelado: nenhum preço foi alterado."));
        Dialogos::MostraErro(TraduzErroBanco(QString::fromStdString(e.what())));
        return;
    }
    Dialogos::Mensagem(QStringLiteral("Reajuste efetuado com sucesso!"));
}

void TformEstoqueReajuste::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) && (dblGrupo->hasFocus() || dblSubGrupo->hasFocus())) {
        LimpaSubGrupo();
        return;
    }
    // Enter moves to the next field like Tab. If it reached QDialog it could press the default
    // button and start the adjustment from a half-filled form.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}
