/*
 * Corrects stock balances by recording the difference between the old and the new figure as a line
 * of a fixed adjustment movement, then having the balances recomputed. AbreAcertoEstoque first has
 * IdentificaAjustador establish who is adjusting, and then opens the window for one product.
 * GravaAcertoGrade does the same without a window for several grades at once. Both write through
 * the shared dataset dmENS->cdsAcertoTarpel, which is closed and reopened on the movement before
 * lines are added.
 */
#include "stock/formEstoqueAcerto.h"

#include "framework/AcessoBotoes.h"
#include "framework/Acesso.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/data/Formatos.h"
#include "platform/ui/Dialogos.h"
#include "stock/RotinasEstoque.h"
#include "stock/RotinasMercadoria.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The employee is copied from the session here, so IdentificaAjustador has to run just before the
// window is created.
TformEstoqueAcerto::TformEstoqueAcerto(QWidget* parent, int idMercadoria)
    : QDialog(parent), m_idMercadoria(idMercadoria), m_vendedor(sessao().TagFuncionario)
{
    setObjectName(QStringLiteral("formEstoqueAcerto"));
    setWindowTitle(QStringLiteral("Acerto de Estoque"));
    rgTipo = new QGroupBox(QStringLiteral("Tipo"), this);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    rbSaldo = new QRadioButton(QStringLiteral("Saldo"), rgTipo);
    rbSaldo->setObjectName(QStringLiteral("rbSaldo"));
    rbSaldoGrade = new QRadioButton(QStringLiteral("Saldo Grade"), rgTipo);
    rbSaldoGrade->setObjectName(QStringLiteral("rbSaldoGrade"));
    auto* tipos = new QHBoxLayout(rgTipo);
    tipos->addWidget(rbSaldo);
    tipos->addWidget(rbSaldoGrade);
    edtSaldoAtual = new QLineEdit(this);
    edtSaldoAtual->setObjectName(QStringLiteral("edtSaldoAtual"));
    edtSaldoAtual->setReadOnly(true);
    edtNovoSaldo = new QDoubleSpinBox(this);
    edtNovoSaldo->setObjectName(QStringLiteral("edtNovoSaldo"));
    edtNovoSaldo->setRange(-999999999, 999999999);
    edtNovoSaldo->setDecimals(2);
    mmProcessamento = new QPlainTextEdit(this);
    mmProcessamento->setObjectName(QStringLiteral("mmProcessamento"));
    mmProcessamento->setReadOnly(true);
    btnSalvar = new QPushButton(QStringLiteral("&Salvar"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // With auto-default off on both buttons, Enter in the balance box moves on to Salvar and does
    // not record at once.
    btnSalvar->setAutoDefault(false);
    btnCancelar->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Saldo Atual"), edtSaldoAtual);
    form->addRow(QStringLiteral("Novo Saldo"), edtNovoSaldo);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(rgTipo);
    l->addLayout(form);
    l->addWidget(new QLabel(QStringLiteral("Processamento"), this));
    l->addWidget(mmProcessamento);
    l->addLayout(botoes);

    // A switch makes both buttons emit toggled, one going off and one going on; reacting to the
    // one going on reads the balance once.
    connect(rbSaldo, &QRadioButton::toggled, this, [this](bool on) { if (on) TipoClick(); });
    connect(rbSaldoGrade, &QRadioButton::toggled, this, [this](bool on) { if (on) TipoClick(); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtNovoSaldo, &QDoubleSpinBox::editingFinished, this, [this] { btnSalvar->setFocus(); });

    rbSaldoGrade->setChecked(true);
    // With either setting on, the window works on the plain balance alone, so that kind is
    // selected and the choice hidden.
    if (PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado() || PegaParametro(QStringLiteral("GE_SOMENTE_FI")).Ligado()) {
        rbSaldo->setChecked(true);
        rgTipo->hide();
    }
    TipoClick();
}

void TformEstoqueAcerto::TipoClick()
{
    // The balance is read for the window's own product as it is stored now.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SALDO, SALDOGRADE FROM VW_MERCADORIA_CODIGO_PADRAO WHERE CODIGO = ?"),
                                 {m_idMercadoria});
    m_saldoAtual = 0;
    // Column 0 is the plain balance and column 1 the grade balance. A product without a row keeps
    // 0. btnSalvarClick takes its difference from this value, so it must match the kind selected.
    if (q.next()) m_saldoAtual = q.value(rbSaldo->isChecked() ? 0 : 1).toDouble();
    edtSaldoAtual->setText(Formatos::numero(m_saldoAtual));
    edtNovoSaldo->setValue(m_saldoAtual);
    edtNovoSaldo->setFocus();
    edtNovoSaldo->selectAll();
}

void TformEstoqueAcerto::btnSalvarClick()
{
    const double novo = edtNovoSaldo->value();
    // An unchanged balance records nothing and leaves the window open. qFuzzyCompare does not work
    // against 0, so both sides are shifted by 1: 0 and 0 compare as 1 and 1.
    if (qFuzzyCompare(1.0 + novo, 1.0 + m_saldoAtual)) return;
    const bool saldo = rbSaldo->isChecked();
    const int movimento = saldo ? MovimentoAcertoSaldo : MovimentoAcertoGrade;
    CriaMovimentoAcerto(movimento, saldo ? 0 : 1);
    mmProcessamento->appendPlainText(QStringLiteral("Inserindo Acerto..."));
    DataSet& item = *dmENS->cdsAcertoTarpel;
    item.Close();
    // The parameter has to be set while the dataset is closed, so that opening it selects this
    // movement's lines.
    item.setParametro(QStringLiteral("ID"), movimento);
    item.Open();
    item.Append();
    item.FieldByName(QStringLiteral("ID_MOVIMENTO")).SetValue(movimento);
    item.FieldByName(QStringLiteral("ID_MERCADORIA")).SetValue(m_idMercadoria);
    item.FieldByName(QStringLiteral("ID_VENDEDOR")).SetValue(m_vendedor);
    // Old minus new, so a drop is positive: 10 to 7 stores 3, and 10 to 12 stores -2.
    // GravaAcertoGrade uses the same sign.
    item.FieldByName(QStringLiteral("QUANTIDADE")).SetValue(m_saldoAtual - novo);
    // The line corrects a quantity and carries no money.
    for (const char* c : {"VALORCUSTO", "VALORMERCADORIA", "VALORTOTAL"}) item.FieldByName(QLatin1String(c)).SetValue(0);
    item.FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("M"));
    item.FieldByName(QStringLiteral("DTMOVIMENTO")).SetAsDate(DataServidor());
    item.FieldByName(QStringLiteral("DTLANCAMENTO")).SetAsDate(DataServidor());
    item.FieldByName(QStringLiteral("HRLANCAMENTO")).SetValue(HoraServidor());
    item.Post();
    mmProcessamento->appendPlainText(QStringLiteral("Gravando Movimento..."));
    // Post keeps the line in the dataset; this call writes it to the database, tolerating no
    // errors.
    const int erros = item.ApplyUpdates(0);
    item.Close();
    // On failure the window stays open and the balances are not recomputed.
    if (erros > 0) return;
    mmProcessamento->appendPlainText(QStringLiteral("Atualizando Saldos..."));
    if (saldo) {
        dmEST->procReprocessaSaldo(m_idMercadoria);
        // The shop-front update is a hook that may be unset. It runs after the recomputation, so
        // it finds the new balance.
        if (AtualizaMercadoriaFrenteLoja && PegaParametro(QStringLiteral("EC_ATUALIZA_CHART")).Ligado())
            AtualizaMercadoriaFrenteLoja(m_idMercadoria);
    } else
        dmEST->procReprocessaGradeUnica(m_idMercadoria);
    mmProcessamento->appendPlainText(QStringLiteral("Atualizando Tabelas 1..."));
    AtualizaBuscaMercadoria();
    mmProcessamento->appendPlainText(QStringLiteral("Atualizando Tabelas 2..."));
    // Refreshing during an edit would disturb the user's unsaved changes, so it is skipped then,
    // and also for callers that passed tag 99.
    if (Tag != 99 && dmEST->cdsMercadoria->Active() && !dmEST->cdsMercadoria->emEdicao()) dmEST->cdsMercadoria->Refresh();
    mmProcessamento->appendPlainText(QStringLiteral("Atualizando Tabelas 3..."));
    accept();
}

// Returns the id of the employee making the adjustment, or 0 when it may not go ahead. The sale
// windows are checked first, so no access question appears while one of them is active.
int IdentificaAjustador(const QString& formulario)
{
    if (dmENS->qryMovimentoSaidaTag == 99) {
        Dialogos::Mensagem(QStringLiteral("Não é possível fazer acerto de estoque com a tela de\rnota de Venda Ativa!"));
        return 0;
    }
    if (dmENS->qryMovimentoSaidaTag == 98) {
        Dialogos::Mensagem(QStringLiteral("Não é possível fazer acerto de estoque com a tela de\rnota fiscal Ativa!"));
        return 0;
    }
    // Cleared first, so that an id left by an earlier access check is not taken for the answer to
    // this one.
    sessao().TagFuncionario = 0;
    if (!TemAcesso(nullptr, formulario, QStringLiteral("BOTAO"), QStringLiteral("Acerto de Estoque"))) return 0;
    // The master user is turned away because the movement must name the employee responsible.
    if (sessao().TagFuncionario == UsuarioMestre) {
        Dialogos::Mensagem(QStringLiteral("O botão de \"Acerto de Estoque\" tem que estar configurado\rpara \"Pedir Senha\", para "
                                          "que seja registrado o funcionário que\restá efetuando o acerto!") + ComoConfigurarPedirSenha());
        return 0;
    }
    return std::max(sessao().TagFuncionario, 0);
}

void AbreAcertoEstoque(QWidget* parent, int idMercadoria, const QString& formulario, int tag)
{
    if (IdentificaAjustador(formulario) <= 0) return;
    auto janela = std::make_unique<TformEstoqueAcerto>(parent, idMercadoria);
    // Set before the window is shown, because btnSalvarClick reads it to decide on the refresh.
    janela->Tag = tag;
    Dialogos::Modal(*janela);
}

// Takes grade code to (current, new) balance and returns the number of lines written, or 0 if
// nothing changed or the write failed.
int GravaAcertoGrade(int idMercadoria, const QMap<int, QPair<double, double>>& atualENovo, int ajustador)
{
    CriaMovimentoAcerto(MovimentoAcertoGrade, 1);
    DataSet& item = *dmENS->cdsAcertoTarpel;
    item.Close();
    item.setParametro(QStringLiteral("ID"), MovimentoAcertoGrade);
    item.Open();
    const QDate hoje = DataServidor();
    int linhas = 0;
    for (auto it = atualENovo.begin(); it != atualENovo.end(); ++it) {
        const double d = it.value().first - it.value().second;
        // Differences under half a hundredth are rounding noise: 5.00 to 5.004 is skipped, while 5
        // to 3 writes a line of 2.
        if (std::abs(d) < 0.005) continue;
        AdicionaLinhaAcerto(item, MovimentoAcertoGrade, idMercadoria, ajustador, d, hoje, it.key());
        ++linhas;
    }
    if (linhas > 0) {
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DT_INC_ALT = ?, HR_INC_ALT = ? WHERE ID_MOVIMENTO = ?"),
                       {hoje, HoraServidor(), MovimentoAcertoGrade});
        // Any error makes the result 0, so the caller does not take the lines as recorded.
        if (item.ApplyUpdates(0) > 0) linhas = 0;
    }
    item.Close();
    // Runs even when no line was written, so the product's grades are completed and recomputed in
    // each case.
    CompletaGradeMercadoria(idMercadoria);
    dmEST->procReprocessaGrade(idMercadoria);
    return linhas;
}
