/*
 * Records a production and lists or withdraws earlier ones, in one dialog whose mode decides which
 * half is visible. A production is written as one movement with a positive line for the product
 * and negative lines for its components, all inside a transaction; a withdrawal reverses those
 * lines using the same per-unit arithmetic. Both routes collect the touched products and recompute
 * their balances only after the commit. The dialog also plugs itself into the product register
 * through a function hook set during static initialisation.
 */
#include "stock/formEstoqueFabricar.h"

#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/data/DBGrid.h"
#include "platform/data/ModeloGrade.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Dialogos.h"
#include "stock/RotinasEstoque.h"
#include "stock/RotinasMercadoria.h"
#include "stock/dmEST.h"
#include "stock/formEstoqueMercadoria.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Fills a combo from a query whose first column is the integer key and whose second is the text
// shown. The blank first item carries key 0, so a choice not yet made reads as 0 and fails the `<=
// 0` tests in btnFabricarClick.
void carrega(QComboBox* combo, const QString& sql)
{
    combo->clear();
    combo->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) combo->addItem(q.value(1).toString(), q.value(0).toInt());
}

// Fixes the number of decimals by binding the value as text instead of a double: 2.5 with 5 places
// becomes "2.50000". QString::number writes a point whatever the locale, which is what the
// database expects.
QVariant textoNumero(double v, int casas) { return QString::number(v, 'f', casas); }

// The register's production button opens this window on its product.
const bool ligaCadastro = [] {
    // The register only holds a callable, so it can open this dialog without including its header.
    // The assignment runs while this constant is initialised, before any click can reach it.
    TformEstoqueMercadoria::AbreFabricacao = [](QWidget* dono) {
        // Without an open dataset and a current row there is no product to manufacture, so the
        // click does nothing.
        if (!dmEST->cdsMercadoria->Active() || dmEST->cdsMercadoria->IsEmpty()) return;
        AbreFormModal<TformEstoqueFabricar>(dono, 1, int(dmEST->cdsMercadoria->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger()));
    };
    return true;
}();

} // namespace

// Builds both halves whatever the mode and hides one at the end, so every widget pointer is valid
// in either mode. m_autorizou is copied from the session at this moment; a later change of
// TagFuncionario does not reach an open dialog.
TformEstoqueFabricar::TformEstoqueFabricar(QWidget* parent, int modo, int idMercadoria)
    : QDialog(parent), m_idMercadoria(idMercadoria), m_autorizou(sessao().TagFuncionario)
{
    (void)ligaCadastro;
    setObjectName(QStringLiteral("formEstoqueFabricar"));
    setWindowTitle(QStringLiteral("Fabricação"));
    grpProducao = new QGroupBox(QStringLiteral("Produção"), this);
    dblProdutivo = new QComboBox(grpProducao);
    dblProdutivo->setObjectName(QStringLiteral("dblProdutivo"));
    // Employees with a dismissal date are left out, so they can't be chosen as the producer of a
    // new entry.
    carrega(dblProdutivo, QStringLiteral("SELECT ID_FUNCIONARIO, APELIDO FROM USR_FUNCIONARIO WHERE DTDEMISSAO IS NULL "
                                         "ORDER BY APELIDO"));
    edtQte = new QSpinBox(grpProducao);
    edtQte->setObjectName(QStringLiteral("edtQte"));
    // The box itself accepts zero and negative numbers; btnFabricarClick is what refuses anything
    // below 1, with a message.
    edtQte->setRange(-999999, 999999);
    edtQte->setValue(1);
    edtDataFabricacao = new QDateEdit(DataServidor(), grpProducao);
    edtDataFabricacao->setObjectName(QStringLiteral("edtDataFabricacao"));
    edtDataFabricacao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dblGrade = new QComboBox(grpProducao);
    dblGrade->setObjectName(QStringLiteral("dblGrade"));
    carrega(dblGrade, QStringLiteral("SELECT CODGRADE, NOME FROM EST_GRADE ORDER BY NOME"));
    auto* f = new QFormLayout(grpProducao);
    f->addRow(QStringLiteral("Produtivo"), dblProdutivo);
    f->addRow(QStringLiteral("Qte"), edtQte);
    f->addRow(QStringLiteral("Data Fabricação"), edtDataFabricacao);
    f->addRow(QStringLiteral("Grade"), dblGrade);

    grpConsulta = new QGroupBox(QStringLiteral("Fabricações"), this);
    edtDTI = new QDateEdit(DataServidor(), grpConsulta);
    edtDTI->setObjectName(QStringLiteral("edtDTI"));
    edtDTF = new QDateEdit(DataServidor(), grpConsulta);
    edtDTF->setObjectName(QStringLiteral("edtDTF"));
    for (QDateEdit* d : {edtDTI, edtDTF}) d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), grpConsulta);
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    btnFiltrar->setToolTip(QStringLiteral("Executar filtro"));
    btnExcluir = new QPushButton(QStringLiteral("&Excluir"), grpConsulta);
    btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
    // The dataset is only prepared here. btnFiltrarClick supplies :DTI and :DTF and opens it;
    // BETWEEN includes both end dates.
    cdsFabricacao = new DataSet(dmSYS->SQLConn,
                                QStringLiteral("SELECT * FROM VW_FABRICACAO WHERE DTMOVIMENTO BETWEEN :DTI AND :DTF "
                                               "ORDER BY DTMOVIMENTO, ID_MOVIMENTO"),
                                this);
    dbgFabricacao = new DBGrid(grpConsulta);
    dbgFabricacao->setObjectName(QStringLiteral("dbgFabricacao"));
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("Período:"), grpConsulta));
    periodo->addWidget(edtDTI);
    periodo->addWidget(new QLabel(QStringLiteral("à"), grpConsulta));
    periodo->addWidget(edtDTF);
    periodo->addWidget(btnFiltrar);
    periodo->addStretch();
    periodo->addWidget(btnExcluir);
    auto* c = new QVBoxLayout(grpConsulta);
    c->addLayout(periodo);
    c->addWidget(dbgFabricacao);

    btnFabricar = new QPushButton(QStringLiteral("&Fabricar"), this);
    btnFabricar->setObjectName(QStringLiteral("btnFabricar"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // QDialog would otherwise make its push buttons auto-default, and Enter in a field could
    // trigger a production or a deletion.
    for (QPushButton* b : {btnFabricar, btnCancelar, btnFiltrar, btnExcluir}) b->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnFabricar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(grpProducao);
    l->addWidget(grpConsulta, 1);
    l->addLayout(botoes);
    connect(btnFabricar, &QPushButton::clicked, this, [this] { btnFabricarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { btnFiltrarClick(); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { Excluir1Click(); });

    // Mode 1 shows only the production half. Any other value shows the list and runs the filter at
    // once, with both dates still at their initial DataServidor() value.
    if (modo == 1) {
        grpConsulta->hide();
        resize(258, 217);
    } else {
        grpProducao->hide();
        btnFabricar->hide();
        resize(798, 540);
        btnFiltrarClick();
    }
}

// Checks the three inputs, reads cost and recipe, writes everything in one transaction and then
// recomputes balances. It returns true only after the commit; each false return leaves the dialog
// open with the input intact.
bool TformEstoqueFabricar::btnFabricarClick()
{
    const int quantidade = edtQte->value();
    if (quantidade < 1) {
        Dialogos::Mensagem(QStringLiteral("Quantidade inválida!"));
        edtQte->setFocus();
        return false;
    }
    const int grade = dblGrade->currentData().toInt();
    if (grade <= 0) {
        Dialogos::Mensagem(QStringLiteral("Grade inválida!"));
        dblGrade->setFocus();
        return false;
    }
    const int produtivo = dblProdutivo->currentData().toInt();
    if (produtivo <= 0) {
        Dialogos::Mensagem(QStringLiteral("Produtivo inválido!"));
        dblProdutivo->setFocus();
        return false;
    }
    // Only a positive employee other than UsuarioMestre is recorded as having authorised the
    // entry. In the other cases the closing user and the requester are stored as NULL.
    const bool autorizouConta = m_autorizou > 0 && m_autorizou != UsuarioMestre;
    const QDate data = edtDataFabricacao->date();
    QSqlQuery p = dmSYS->Executa(QStringLiteral("SELECT PRECOCUSTO, UNIDADEFABRICACAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"),
                                 {m_idMercadoria});
    // A product id that matches no row ends the attempt without a message, before anything is
    // written.
    if (!p.next()) return false;
    const double custo = p.value(0).toDouble();
    // The recipe's quantities are for this many units of product. NULL, 0 or a negative value
    // counts as 1, which also keeps the division below from dividing by zero.
    const int u = p.value(1).toInt() >= 1 ? p.value(1).toInt() : 1;
    struct Componente {
        int id;
        double quantidade, custo;
    };
    QList<Componente> componentes;
    QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT C.ID_COMPONENTE, C.QUANTIDADE, M.PRECOCUSTO FROM EST_MERCADORIA_COMPONENTE C "
                                                "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = C.ID_COMPONENTE "
                                                "WHERE C.ID_MERCADORIA = ? ORDER BY C.ID_COMPONENTE"),
                                 {m_idMercadoria});
    // Consumption is stored as a negative quantity. With 3 of a component for every 2 units and 10
    // units produced, the line is -(3 / 2 * 10) = -15. The division is done in double, so odd
    // amounts are not cut to whole numbers.
    while (c.next())
        componentes << Componente{c.value(0).toInt(), -(c.value(1).toDouble() / u * quantidade), c.value(2).toDouble()};

    // The note type and the production number are obtained before the transaction opens; the
    // movement and line ids are drawn inside it.
    const int tipoNota = TipoNotaFabricacao();
    const int numero = dmSYS->NovoCodigo(QStringLiteral("CODFABRICACAO"));
    // Gathers the ids whose balances must be recomputed: the product first, then each component as
    // its line is written.
    QList<int> produtos{m_idMercadoria};
    try {
        // The grade row, the movement and its lines: all or nothing.
        Transacao t(dmSYS->SQLConn);
        // A grade this product has never had needs its own row before the line refers to it. It
        // starts at balance 0 because the quantity is carried by the movement line, not added
        // here.
        if (!dmSYS->Executa(QStringLiteral("SELECT 1 FROM EST_MERCADORIAGRADE WHERE ID_MERCADORIA = ? AND CODGRADE = ?"),
                            {m_idMercadoria, grade})
                 .next())
            dmSYS->Executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (?, ?, 0)"),
                           {m_idMercadoria, grade});
        const int id = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        // The movement's value is the product's quantity times its cost, to 2 decimals; components
        // do not enter it. 10 units at 2.35 give "23.50", bound to both VALORMERCADORIAS and
        // VALORNOTA.
        const QVariant total = textoNumero(quantidade * custo, 2);
        // Parameters are bound by position, so the list must keep the order of the question marks;
        // TIPO, CLIENTECADASTRADO and the four zero amounts are literals and take no parameter.
        // The chosen date fills issue, entry and closing, while DataServidor() fills the
        // registration fields. The number is padded to 6 digits: 42 becomes "000042".
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, DTCADASTRO, HORA_ABRIU, CODTIPONOTA, "
                                      "CLIENTECADASTRADO, ID_USRVENDEDOR, ID_USRFECHOU, DTEMISSAO, DTENTRADA, DTFECHAMENTO, "
                                      "VALORACRESCIMO, VALORDESCONTO, DESCONTOPERCENTUAL, VALORENTRADA, NUMERO, VALORMERCADORIAS, "
                                      "VALORNOTA, DT_INC_ALT, HR_INC_ALT) VALUES (?, '6', ?, ?, ?, 'S', ?, ?, ?, ?, ?, 0, 0, 0, 0, ?, ?, ?, ?, ?)"),
                       {id, DataServidor(), HoraServidor(), tipoNota, produtivo,
                        autorizouConta ? QVariant(m_autorizou) : QVariant(QMetaType(QMetaType::Int)), data, data, data,
                        QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0')), total, total, DataServidor(), HoraServidor()});
        // Writes one line of the movement. The same unit cost goes to three columns with different
        // precision, and the total keeps the sign of the quantity: -15 at 0.40 is stored as
        // "-6.00". Date, producer and movement id are shared by all lines through the captures.
        auto linha = [&](int produto, const QString& tipo, double qtde, double preco, QVariant codGrade, QVariant requisitante) {
            dmSYS->Executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, "
                                          "QUANTIDADE, PRECOBRUTO, VALORMERCADORIA, VALORCUSTO, VALORTOTAL, CODGRADE, ID_VENDEDOR, "
                                          "ID_REQUISITANTE, DTMOVIMENTO, DTLANCAMENTO, HRLANCAMENTO) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {dmSYS->NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), id, produto, tipo, textoNumero(qtde, 5),
                            textoNumero(preco, 5), textoNumero(preco, 5), textoNumero(preco, 8), textoNumero(qtde * preco, 2),
                            codGrade, produtivo, requisitante, data, DataServidor(), HoraServidor()});
        };
        // A typed null variant is bound as SQL NULL, whereas a plain 0 would be stored as a grade
        // or employee code.
        const QVariant nulo(QMetaType(QMetaType::Int));
        // The product's line is the only one that carries the grade and the requester; component
        // lines below take NULL for both.
        linha(m_idMercadoria, QStringLiteral("M"), quantidade, custo, grade, autorizouConta ? QVariant(m_autorizou) : nulo);
        for (const Componente& k : componentes) {
            linha(k.id, QStringLiteral("P"), k.quantidade, k.custo, nulo, nulo);
            produtos << k.id;
        }
        t.commit();
    } catch (const std::exception& e) {
        // An exception thrown before the commit lands here. Returning keeps the dialog open and
        // skips the balance step, since no new lines were committed.
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
        return false;
    }
    // Must follow the commit: the recomputation is outside the transaction, so it runs on lines
    // that are already stored.
    for (int id : produtos) ReprocessaSaldoMercadoria(id);
    Dialogos::Mensagem(QStringLiteral("Fabricação efetuada com sucesso!!!"));
    accept();
    return true;
}

// Reopens the list for the two dates. The constructor and Excluir1Click call it too, so it must
// work whether the dataset is open or closed. A start date later than the end date simply gives an
// empty list.
void TformEstoqueFabricar::btnFiltrarClick()
{
    cdsFabricacao->Close();
    cdsFabricacao->setParametro(QStringLiteral("DTI"), edtDTI->date());
    cdsFabricacao->setParametro(QStringLiteral("DTF"), edtDTF->date());
    cdsFabricacao->Open();
    struct Coluna {
        const char* campo;
        const char* titulo;
    };
    // Defines both the visible columns and their order; the query's other fields, such as
    // ID_MOVIMENTO, stay out of the grid but remain readable by Excluir1Click.
    static const Coluna colunas[] = {{"DTMOVIMENTO", "Fabricação"}, {"ID_MERCADORIA", "Código"}, {"GRADE", "Grade"},
                                     {"DESCRICAO", "Descrição"},    {"QUANTIDADE", "Qte"},        {"PRODUTIVO", "Produtivo"},
                                     {"REQUISITANTE", "Lançado por"}};
    QStringList ordem;
    for (const Coluna& c : colunas) {
        // Titles contain accented letters and must be decoded as UTF-8; field names are plain
        // ASCII, for which Latin-1 is enough.
        cdsFabricacao->FieldByName(QLatin1String(c.campo)).setDisplayLabel(QString::fromUtf8(c.titulo));
        ordem << QLatin1String(c.campo);
    }
    dbgFabricacao->setDataSet(cdsFabricacao);
    dbgFabricacao->modelo()->defineColunas(ordem);
}

// Withdraws the listed production: its product line is deleted and each component gets back what
// it consumed (a line that comes to 0 is deleted), in one transaction; the balances follow.
void TformEstoqueFabricar::Excluir1Click()
{
    if (!cdsFabricacao->Active() || cdsFabricacao->IsEmpty()) return;
    // All values are copied from the current row up front, because the later steps work by id and
    // the list is reopened at the end.
    const int movimento = int(cdsFabricacao->FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger());
    const int item = int(cdsFabricacao->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).AsInteger());
    const int produto = int(cdsFabricacao->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger());
    const int u0 = int(cdsFabricacao->FieldByName(QStringLiteral("UNIDADEFABRICACAO")).AsInteger());
    // Same rule as in btnFabricarClick: below 1 counts as 1. The two must agree, or a withdrawal
    // would give back a different amount than was consumed.
    const double u = u0 >= 1 ? u0 : 1;
    // Productions are entered as whole units, so any fraction is dropped towards zero before the
    // components are worked out.
    const double q = std::trunc(cdsFabricacao->FieldByName(QStringLiteral("QUANTIDADE")).AsFloat());
    QList<int> produtos{produto};
    try {
        Transacao t(dmSYS->SQLConn);
        dmSYS->Executa(QStringLiteral("DELETE FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ?"), {item});
        QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT ID_COMPONENTE, QUANTIDADE FROM EST_MERCADORIA_COMPONENTE "
                                                    "WHERE ID_MERCADORIA = ?"),
                                     {produto});
        while (c.next()) {
            const int componente = c.value(0).toInt();
            QSqlQuery l = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_ITENSMOVIMENTO, QUANTIDADE FROM ENS_ITENSMOVIMENTO "
                                                        "WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ? ORDER BY ID_ITENSMOVIMENTO"),
                                         {movimento, componente});
            // A component with no line in this movement has nothing to give back, and its balance
            // is not recomputed either.
            if (!l.next()) continue;
            // The stored quantity is negative, so adding moves it towards 0. With -15 stored, 3
            // per 2 units and 10 units withdrawn, it gives -15 + 15 = 0 and the line goes; with
            // -21 stored, -6 remains and is updated.
            const double nova = l.value(1).toDouble() + c.value(1).toDouble() / u * q;
            // Rounding to the nearest whole absorbs floating-point residue; any remainder strictly
            // between -0.5 and 0.5 counts as 0.
            if (std::round(nova) == 0)
                dmSYS->Executa(QStringLiteral("DELETE FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ?"), {l.value(0)});
            else
                dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET QUANTIDADE = ? WHERE ID_ITENSMOVIMENTO = ?"),
                               {textoNumero(nova, 5), l.value(0)});
            produtos << componente;
        }
        t.commit();
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
        return;
    }
    // As after a production, balances are recomputed once the changes are committed, and the list
    // is then read again so the withdrawn row disappears.
    for (int id : produtos) ReprocessaSaldoMercadoria(id);
    btnFiltrarClick();
}
