/*
 * Records sales that did not happen, from a window that works on its own copy of the record.
 * Leaving the code or customer box looks the text up and puts the result in m_registro; Salvar
 * adds the remaining boxes and passes the record to GravaVendaPerdida, whose refusal keeps the
 * window open. AbreVendaPerdida is the way in, and the sign of its id chooses between deleting,
 * creating and changing. Two constants initialised at program load hook it to the list's buttons
 * and to the minimum-stock offer.
 */
#include "sales/formVendaPerdida.h"

#include "framework/Acesso.h"
#include "framework/dmSYS.h"
#include "framework/formCadGrid.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/BuscaCliFor.h"
#include "sales/RegrasVenda.h"
#include "stock/RotinasEstoque.h"

#include <QCheckBox>
#include <cmath>
#include <utility>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

TformVendaPerdida::TformVendaPerdida(QWidget* owner, const VendaPerdida& registro) : QDialog(owner), m_registro(registro)
{
    setObjectName(QStringLiteral("formVendaPerdida"));
    setWindowTitle(QStringLiteral("Venda Perdida"));
    setMinimumWidth(460);
    auto* layout = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    eCli = Nomeado(new QLineEdit(this), "eCli");
    edtCodigo = Nomeado(new QLineEdit(this), "edtCodigo");
    dbeProduto = Nomeado(new QLineEdit(this), "dbeProduto");
    dbeProduto->setMaxLength(50);
    lblReferencia = Nomeado(new QLabel(this), "lblReferencia");
    eQuantidade = Nomeado(new QLineEdit(this), "eQuantidade");
    eData = Nomeado(new QLineEdit(this), "eData");
    eData->setInputMask(QStringLiteral("99/99/9999;_"));
    eMotivo = Nomeado(new QLineEdit(this), "eMotivo");
    eMotivo->setMaxLength(30);
    chkSemCadastro = Nomeado(new QCheckBox(QStringLiteral("Mercadoria sem cadastro"), this), "chkSemCadastro");
    lblDescricao = new QLabel(QStringLiteral("Descrição"), this);
    f->addRow(QStringLiteral("Cliente"), eCli);
    f->addRow(QStringLiteral("Código"), edtCodigo);
    f->addRow(lblDescricao, dbeProduto);
    f->addRow(QStringLiteral("Referência"), lblReferencia);
    f->addRow(QStringLiteral("Quantidade"), eQuantidade);
    f->addRow(QStringLiteral("Data"), eData);
    f->addRow(QStringLiteral("Motivo"), eMotivo);
    layout->addLayout(f);
    layout->addWidget(chkSemCadastro, 0, Qt::AlignLeft);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnSalvar = Nomeado(new QPushButton(QStringLiteral("&Salvar"), this), "btnSalvar");
    btnCancelar = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), this), "btnCancelar");
    for (QPushButton* b : {btnSalvar, btnCancelar}) {
        // A dialog's push buttons are auto-default and would be clicked by Enter when focused;
        // here Enter goes from box to box (keyPressEvent).
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);
    // textEdited fires for the user's typing only, so the setText below does not call this handler
    // again.
    for (QLineEdit* e : {eCli, dbeProduto, eMotivo})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // setText sends the cursor to the end, so its place is kept: a letter typed after the
            // B of "ABCD" leaves it at 3, not at 5.
            const int pos = e->cursorPosition();
            if (t != t.toUpper()) e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });
    connect(edtCodigo, &QLineEdit::editingFinished, this, &TformVendaPerdida::buscaCodigo);
    connect(eCli, &QLineEdit::editingFinished, this, &TformVendaPerdida::buscaCliente);
    connect(chkSemCadastro, &QCheckBox::toggled, this, [this](bool sem) {
        lblDescricao->setText(sem ? QStringLiteral("Mercadoria sem cadastro") : QStringLiteral("Descrição"));
        dbeProduto->setReadOnly(!sem);
        if (sem) dbeProduto->setFocus();
    });
    connect(btnSalvar, &QPushButton::clicked, this, &TformVendaPerdida::Salvar);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    if (m_registro.idCliFor > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {m_registro.idCliFor});
        if (q.next()) eCli->setText(q.value(0).toString().trimmed());
    }
    // The name shown at the start counts as already looked up, so leaving the box untouched
    // searches nothing.
    m_clienteEntrada = eCli->text();
    // A stored record without a product id is one of goods without a register. A new record has no
    // code yet, so it opens unticked even when no product is given.
    chkSemCadastro->setChecked(m_registro.codigo > 0 && m_registro.idMercadoria <= 0);
    // Set directly because toggled is not emitted when the tick does not change, as on a new
    // record.
    dbeProduto->setReadOnly(!chkSemCadastro->isChecked());
    mostraProduto();
    // Written with the same locale Salvar reads with: 1.5 shows as "1,50" and comes back as 1.5.
    eQuantidade->setText(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(m_registro.quantidade, 'f', 2));
    eData->setText(m_registro.data.toString(QStringLiteral("dd/MM/yyyy")));
    eMotivo->setText(m_registro.motivo);
    (m_registro.idMercadoria > 0 ? eQuantidade : eCli)->setFocus();
}

void TformVendaPerdida::mostraProduto()
{
    dbeProduto->setText(m_registro.descricao);
    lblReferencia->setText(m_registro.referencia);
}

void TformVendaPerdida::buscaCodigo()
{
    const QString codigo = edtCodigo->text().trimmed();
    // With the box ticked the description is the user's own text, and a lookup would write over
    // it.
    if (codigo.isEmpty() || chkSemCadastro->isChecked()) return;
    const int id = PrimeiraMercadoriaPorCodigoPadrao(codigo);
    if (id <= 0) {
        Dialogos::Mensagem(QStringLiteral("Código não encontrado!"));
        edtCodigo->setFocus();
        return;
    }
    // Reached only with a product found; after an unknown code m_registro keeps the product it
    // had.
    CarregaProdutoVendaPerdida(m_registro, id);
    mostraProduto();
}

void TformVendaPerdida::buscaCliente()
{
    const QString t = eCli->text().trimmed();
    // editingFinished comes each time the box is left or Enter is pressed, so a text already dealt
    // with must not be searched again.
    if (t == m_clienteEntrada) return;
    // Stored before the search, so that another editingFinished arriving meanwhile with the same
    // text returns at once.
    m_clienteEntrada = t;
    if (t.isEmpty()) {
        m_registro.idCliFor = 0;
        return;
    }
    const int id = AchaCliFor(t, QStringLiteral("C"));
    if (id <= 0) {
        // The marker differs from the name typed, so leaving the box again with the same text
        // repeats the search instead of passing as already settled.
        m_clienteEntrada = QStringLiteral("#");
        eCli->setFocus();
        return;
    }
    m_registro.idCliFor = id;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
    if (q.next()) eCli->setText(q.value(0).toString().trimmed());
    // The box now holds the register's name, perhaps longer than what was typed; remembering it
    // keeps the next exit from searching for it.
    m_clienteEntrada = eCli->text();
}

void TformVendaPerdida::Salvar()
{
    // Ticked, the record loses any product looked up earlier and takes the typed description.
    // Unticked, the product fields stay as the record or the last lookup left them, whatever the
    // code box shows.
    if (chkSemCadastro->isChecked()) {
        m_registro.idMercadoria = 0;
        m_registro.referencia.clear();
        m_registro.descricao = dbeProduto->text();
    }
    // No check is made while reading the boxes: an unreadable quantity becomes 0 and an unreadable
    // date an invalid QDate, and both go to GravaVendaPerdida as they are.
    m_registro.quantidade = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(eQuantidade->text());
    m_registro.data = QDate::fromString(eData->text(), QStringLiteral("dd/MM/yyyy"));
    m_registro.motivo = eMotivo->text();
    const RecusaVenda r = GravaVendaPerdida(m_registro);
    // The cursor's destination hangs on the wording of the message: one containing "quantidade",
    // in lower case, leads to the quantity box and any other to the code. Rewording a refusal can
    // change where the cursor lands.
    if (!r.mensagem.isEmpty()) {
        Dialogos::Mensagem(r.mensagem);
        (r.mensagem.contains(QStringLiteral("quantidade")) ? eQuantidade : edtCodigo)->setFocus();
        return;
    }
    accept();
}

void TformVendaPerdida::keyPressEvent(QKeyEvent* e)
{
    // Line edits let Enter through to the dialog, where it moves to the next box instead of
    // reaching QDialog's default handling.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

void AbreVendaPerdida(int id, int idMercadoria, double quantidade)
{
    // The sign of the id picks the action: -12 deletes record 12 once confirmed, 0 starts a new
    // record from idMercadoria and quantidade, and 12 opens record 12, ignoring those two.
    if (id < 0) {
        if (Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) ExcluiVendaPerdida(-id);
        return;
    }
    const std::optional<VendaPerdida> existente = id > 0 ? LeVendaPerdida(id) : std::nullopt;
    // The record may have gone since the list was read; then no window opens.
    if (id > 0 && !existente) return;
    TformVendaPerdida janela(formPrincipal, existente ? *existente : NovaVendaPerdida(idMercadoria, quantidade));
    Dialogos::Modal(janela);
}

namespace {

// The lost-sale list's column titles (again after each reading).
void rotulaVendasPerdidas(DataSet& lista)
{
    for (const auto& [campo, titulo] : {std::pair{"CODVENDAPERDIDA", "Código"}, {"DATA", "Data"}, {"CLIENTE", "Cliente"},
                                        {"DESCRICAO", "Mercadoria"}, {"REFERENCIA", "Referência"}, {"QUANTIDADE", "Qtde"},
                                        {"MOTIVO", "Motivo"}, {"VENDEDOR", "Vendedor"}})
        if (Campo* c = lista.FindField(QLatin1String(campo))) c->setDisplayLabel(QString::fromUtf8(titulo));
    lista.FieldByName(QStringLiteral("CODVENDAPERDIDA")).Tag = 1;   // shown
}

} // namespace

bool AbreListaVendasPerdidas()
{
    if (!TemAcesso(nullptr, QStringLiteral("formPrincipal"), QStringLiteral("Cadastros"), QStringLiteral("Venda Perdida"))) return false;
    DataSet lista(dmSYS->SQLConn,
                  QStringLiteral("SELECT CODVENDAPERDIDA, DATA, CLIENTE, DESCRICAO, REFERENCIA, QUANTIDADE, MOTIVO, VENDEDOR "
                                 "FROM VW_VENDAPERDIDA ORDER BY DATA, CODVENDAPERDIDA"));
    // The list's buttons are registered below under this same name, so both must change together,
    // and it has to be set before AbreCadGrid receives the dataset.
    lista.setObjectName(QStringLiteral("cdsBuscaVP"));
    lista.Open();
    rotulaVendasPerdidas(lista);
    AbreCadGrid(QStringLiteral("Venda Perdida"), &lista);
    return true;
}

namespace {

// The lost-sale list's buttons open the lost-sale window; the list is read again after each.
const bool ajusteListaVendasPerdidas = [] {
    // The constant exists to run this registration at load time. The handlers keep references to
    // the window and the dataset, so the dataset must live as long as the window's buttons can be
    // clicked.
    TformCadGrid::registraAjuste(QStringLiteral("cdsBuscaVP"), [](TformCadGrid& janela, DataSet& ds) {
        auto atual = [&ds] { return ds.Active() && !ds.IsEmpty() ? int(ds.FieldByName(QStringLiteral("CODVENDAPERDIDA")).AsInteger()) : 0; };
        auto abre = [&ds](int id) {
            AbreVendaPerdida(id);
            // Deleting passes a negative id, hence the absolute value. After the refresh the list
            // returns to the record just changed; 0, a new record, has no known key to look for.
            const int manter = std::abs(id);
            ds.Refresh();
            rotulaVendasPerdidas(ds);
            if (manter > 0) ds.Locate(QStringLiteral("CODVENDAPERDIDA"), manter);
        };
        // Drops every receiver of clicked, so the grid window's own handling of these buttons does
        // not run beside the handlers connected next.
        for (QPushButton* b : {janela.btnIncluir, janela.btnAlterar, janela.btnExcluir}) QObject::disconnect(b, &QPushButton::clicked, nullptr, nullptr);
        QObject::connect(janela.btnIncluir, &QPushButton::clicked, &janela, [abre] { ExecutaAcao([abre] { abre(0); }); });
        // atual() gives 0 on a closed or empty list, and without this test 0 would open the window
        // for a new record.
        QObject::connect(janela.btnAlterar, &QPushButton::clicked, &janela, [abre, atual] {
            if (atual() > 0) ExecutaAcao([abre, atual] { abre(atual()); });
        });
        QObject::connect(janela.btnExcluir, &QPushButton::clicked, &janela, [abre, atual] {
            if (atual() > 0) ExecutaAcao([abre, atual] { abre(-atual()); });
        });
    });
    return true;
}();

// A sale that takes a product to its minimum stock offers the lost-sale register.
const bool instalado = [] {
    // The second argument is ignored: the new record starts with a quantity of 1, for the user to
    // correct.
    OfereceVendaPerdida = [](int idMercadoria, double) {
        if (Dialogos::Confirma(QStringLiteral("Lançar este produto na venda perdida?"))) AbreVendaPerdida(0, idMercadoria, 1);
    };
    return true;
}();

} // namespace
