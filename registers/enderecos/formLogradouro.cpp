/*
 * Lists the streets of one city, and serves both as a register and as a picker. Filtrar and a
 * click on a title end in abreLista, which rebuilds the query for the city in the combo and the
 * order in m_ordem; adding, changing and deleting reload through it too. Typing a street name or a
 * CEP only moves the cursor within the loaded rows. When the caller has set the Tag of cdsEndereco
 * to 99, Enter closes the window and leaves the answer in that Tag, with the cursor on the chosen
 * row.
 */
#include "registers/enderecos/formLogradouro.h"

#include "framework/Parametros.h"
#include "framework/geFuncoes.h"
#include "platform/data/DBGrid.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/dmCLF.h"
#include "registers/enderecos/formCadLogradouro.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The columns of the list: title, field, whether a click on the title may sort by it.
struct ColunaRua {
    const char* titulo;
    const char* campo;
    // A field marked true goes into ORDER BY under its own name, so it must be a column that
    // VW_ENDERECO can sort by.
    bool ordenavel;
};
// Each field named here must also be in the SELECT of abreLista, which looks every one of them up
// to set its title.
const ColunaRua kColunasRua[] = {
    {"Código", "CODENDERECO", true}, {"Tipo", "TIPO", false},     {"Nome da Rua", "LOGRADOURO", true},
    {"CEP", "CEP", true},            {"Bairro", "BAIRRO", false}, {"Cidade", "CIDADE", false},
    {"UF", "ESTADO", false},
};
} // namespace

TFormLogradouro::TFormLogradouro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormLogradouro"));
    setWindowTitle(QStringLiteral("Cadastro de Endereços"));
    // Only tables found closed are opened and remembered, so the destructor closes those and
    // leaves the caller's open tables, with their cursors, as they were.
    for (DataSet* l : {dmCLF->cdsBairro, dmCLF->cdsTpEndereco, dmCLF->cdsCidade})
        if (!l->Active()) {
            l->Open();
            m_abertas << l;
        }
    auto* layout = new QVBoxLayout(this);
    auto* filtro = new QFormLayout;
    cbCidade = new QComboBox(this);
    DataSet* cid = dmCLF->cdsCidade;
    // Shows the city as name and state, such as "Campinas - SP", and keeps the city code as the
    // item's data for CidadeEscolhida and SelecionaCidade.
    for (int i = 0; i < cid->RecordCount(); ++i)
        cbCidade->addItem(cid->valorNaLinha(i, cid->FieldByName(QStringLiteral("NOME")).Index()).toString() + QStringLiteral(" - ") +
                              cid->valorNaLinha(i, cid->FieldByName(QStringLiteral("SIGLAESTADO")).Index()).toString(),
                          cid->valorNaLinha(i, cid->FieldByName(QStringLiteral("CODCIDADE")).Index()));
    edtCepUnico = new QLineEdit(this);
    edtCepUnico->setReadOnly(true);
    btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), this);
    SetHint(btnFiltrar, QStringLiteral("Filtrar Cidade/Estado"));
    auto* linhaCidade = new QHBoxLayout;
    linhaCidade->addWidget(cbCidade, 1);
    linhaCidade->addWidget(btnFiltrar);
    filtro->addRow(QStringLiteral("Mostrar Somente Cidade:"), linhaCidade);
    filtro->addRow(QStringLiteral("CEP Único"), edtCepUnico);
    edtNomeRua = new QLineEdit(this);
    edtCEP = new QLineEdit(this);
    filtro->addRow(QStringLiteral("Nome da Rua"), edtNomeRua);
    filtro->addRow(QStringLiteral("CEP"), edtCEP);
    layout->addLayout(filtro);
    dbgEndereco = new DBGrid(this);
    layout->addWidget(dbgEndereco);
    auto* botoes = new QHBoxLayout;
    btnNovo = new QPushButton(QStringLiteral("&Novo"), this);
    btnAlterar = new QPushButton(QStringLiteral("&Alterar"), this);
    btnExcluir = new QPushButton(QStringLiteral("&Excluir"), this);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    for (QPushButton* b : {btnNovo, btnAlterar, btnExcluir, btnFechar}) botoes->addWidget(b);
    layout->addLayout(botoes);

    connect(btnFiltrar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Filtrar(); }); });
    // textEdited fires for typing but not for clear() or setText(), so the two search boxes can
    // empty each other without starting a second search.
    connect(edtNomeRua, &QLineEdit::textEdited, this, [this] { edtNomeRuaChange(); });
    connect(edtCEP, &QLineEdit::textEdited, this, [this] { edtCEPChange(); });
    connect(edtNomeRua, &QLineEdit::returnPressed, this, [this] { edtNomeRuaEnter(); });
    connect(dbgEndereco, &DBGrid::tituloClicado, this, [this](int c) { ExecutaAcao([this, c] { dbgEnderecoTitleClick(c); }); });
    connect(dbgEndereco, &DBGrid::doubleClicked, this, [this] { ExecutaAcao([this] { btnAlterarClick(); }); });
    connect(btnNovo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnNovoClick(); }); });
    connect(btnAlterar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAlterarClick(); }); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnExcluirClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    resize(820, 480);

    // The city has to be selected before the first Filtrar, because the query takes its code from
    // the combo.
    SelecionaCidade(PegaParametro(QStringLiteral("CF_CIDADE_PADRAO")).Inteiro(0));
    Filtrar();
}

TFormLogradouro::~TFormLogradouro()
{
    for (DataSet* l : m_abertas) l->Close();
}

// With no city selected the item data is empty and this gives 0.
int TFormLogradouro::CidadeEscolhida() const { return cbCidade->currentData().toInt(); }

void TFormLogradouro::SelecionaCidade(int codCidade)
{
    // An unknown code gives index -1, which leaves the combo without a selection.
    const int i = cbCidade->findData(codCidade);
    cbCidade->setCurrentIndex(i);
}

void TFormLogradouro::abreLista(const QString& ordem)
{
    DataSet* ds = dmCLF->cdsEndereco;
    // LOGRADOURO2 is a second copy of the street name, used for searching. With UT_UDF_ACENTO on,
    // the database function strips its accents, and localizaPrefixo then strips them from the
    // typed text as well; both must follow the same parameter or accented names would not match.
    const QString busca = PegaParametro(QStringLiteral("UT_UDF_ACENTO")).Ligado() ? QStringLiteral("F_REMOVEACENTO( LOGRADOURO) AS LOGRADOURO2")
                                                                                 : QStringLiteral("LOGRADOURO AS LOGRADOURO2");
    // The order column comes from the fixed list of sortable columns.
    ds->Close();
    ds->setSQL(QStringLiteral("SELECT CODENDERECO, CODTIPO, CODBAIRRO, CODCIDADE,CEP, LOGRADOURO, BAIRRO, CIDADE, ESTADO, TIPO,") + busca +
               QStringLiteral(" FROM VW_ENDERECO WHERE CODCIDADE = :CODCIDADE ORDER BY ") + ordem);
    // The parameter belongs to the statement just set, so it is given after setSQL and before
    // Open.
    ds->setParametro(QStringLiteral("CODCIDADE"), CidadeEscolhida());
    ds->Open();
    for (const ColunaRua& c : kColunasRua) {
        Campo& f = ds->FieldByName(QString::fromUtf8(c.campo));
        f.setDisplayLabel(QString::fromUtf8(c.titulo));
    }
    // The keys and the search copy are needed by the code but not by the user, so they are hidden
    // from the grid.
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const QString n = ds->Fields(i).FieldName();
        ds->Fields(i).setVisible(n != QLatin1String("CODTIPO") && n != QLatin1String("CODBAIRRO") && n != QLatin1String("CODCIDADE") &&
                                 n != QLatin1String("LOGRADOURO2"));
    }
    dbgEndereco->setDataSet(ds);
    atualizaBotoes();
}

void TFormLogradouro::Filtrar()
{
    // A new city goes back to the order by street name, whatever title was clicked before.
    m_ordem = QStringLiteral("LOGRADOURO");
    abreLista(m_ordem);
    edtNomeRua->clear();
    edtCEP->clear();
    edtNomeRua->setFocus();
    // A CEP recorded on the city itself is shown on yellow; a blank one leaves the box grey.
    const QString cep = dmCLF->cdsCidade->Lookup(QStringLiteral("CODCIDADE"), CidadeEscolhida(), QStringLiteral("CEP")).toString().trimmed();
    edtCepUnico->setText(cep);
    edtCepUnico->setStyleSheet(cep.isEmpty() ? QStringLiteral("background: lightgray") : QStringLiteral("background: yellow"));
}

void TFormLogradouro::localizaPrefixo(const QString& campo, const QString& texto)
{
    DataSet* ds = dmCLF->cdsEndereco;
    // Clearing a search box leaves the cursor where it is.
    if (texto.isEmpty() || ds->IsEmpty()) return;
    const bool semAcento = campo == QLatin1String("LOGRADOURO2") && PegaParametro(QStringLiteral("UT_UDF_ACENTO")).Ligado();
    // Both sides are compared in capitals, so "flor" finds "Flores".
    const QString procurado = (semAcento ? RetiraAcento(texto) : texto).toUpper();
    const int k = ds->FieldByName(campo).Index();
    // Scans from the top and stops at the first match in the current order. Without a match the
    // cursor does not move.
    for (int i = 0; i < ds->RecordCount(); ++i) {
        if (ds->valorNaLinha(i, k).toString().toUpper().startsWith(procurado)) {
            // Rows are read from 0 but record numbers start at 1, so a match at i = 0 becomes
            // record 1.
            ds->setRecNo(i + 1);
            return;
        }
    }
}

void TFormLogradouro::edtNomeRuaChange()
{
    edtCEP->clear();
    // Searches the copy without accents, not the visible column, so that "sao" can find "São" when
    // the parameter is on.
    localizaPrefixo(QStringLiteral("LOGRADOURO2"), edtNomeRua->text());
}

void TFormLogradouro::edtCEPChange()
{
    edtNomeRua->clear();
    localizaPrefixo(QStringLiteral("CEP"), edtCEP->text());
}

void TFormLogradouro::dbgEnderecoTitleClick(int coluna)
{
    // The column is identified by its field name, not its position, so the order of the grid does
    // not matter.
    const QString campo = dbgEndereco->campoDaColuna(coluna);
    for (const ColunaRua& c : kColunasRua) {
        if (campo != QString::fromUtf8(c.campo)) continue;
        if (!c.ordenavel) {
            Dialogos::Mensagem(QStringLiteral("Esta tabela só pode ser ordenada pelos campos:\rCódigo, Nome da Rua e CEP."),
                               QStringLiteral("Impossível!"));
            return;
        }
        // The old search text no longer describes the cursor, which goes to the first row of the
        // new order.
        edtNomeRua->clear();
        edtCEP->clear();
        // Kept in m_ordem so that reloads after an insert, change or delete preserve the order.
        m_ordem = campo;
        abreLista(m_ordem);
        dmCLF->cdsEndereco->First();
        return;
    }
}

void TFormLogradouro::btnNovoClick()
{
    DataSet* ds = dmCLF->cdsEndereco;
    // The new street is offered the city of the row under the cursor; an empty list passes 0 and
    // no city is suggested.
    const int cidade = ds->IsEmpty() ? 0 : int(ds->FieldByName(QStringLiteral("CODCIDADE")).AsInteger());
    TFormCadLogradouro janela(this, 0, cidade);
    Dialogos::Modal(janela);
    abreLista(m_ordem);
}

void TFormLogradouro::btnAlterarClick()
{
    DataSet* ds = dmCLF->cdsEndereco;
    if (ds->IsEmpty()) return;
    // Taken before the reload, which closes the data set and loses the cursor. Locate uses it
    // afterwards to return to the same street; one moved to another city has left the list and is
    // not found.
    const int codigo = int(ds->FieldByName(QStringLiteral("CODENDERECO")).AsInteger());
    TFormCadLogradouro janela(this, codigo, int(ds->FieldByName(QStringLiteral("CODCIDADE")).AsInteger()));
    Dialogos::Modal(janela);
    abreLista(m_ordem);
    ds->Locate(QStringLiteral("CODENDERECO"), codigo);
}

void TFormLogradouro::btnExcluirClick()
{
    DataSet* ds = dmCLF->cdsEndereco;
    if (ds->IsEmpty()) return;
    // The list comes from a view, so the deletion goes through cdsEnderecoCad, opened on just that
    // street.
    DataSet* cad = dmCLF->cdsEnderecoCad;
    cad->Close();
    cad->setParametro(QStringLiteral("CODENDERECO"), ds->FieldByName(QStringLiteral("CODENDERECO")).Value());
    cad->Open();
    // A street already removed by someone else opens empty here, and neither the question nor the
    // delete takes place.
    if (!cad->IsEmpty() && Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) cad->Delete();
    cad->Close();
    const int linha = ds->RecNo();
    abreLista(m_ordem);
    // The cursor stays at the same position, now held by the following street. Deleting the last
    // of 5 rows gives min(5, 4) = 4, the new last row.
    if (!ds->IsEmpty()) ds->setRecNo(std::min(linha, ds->RecordCount()));
}

void TFormLogradouro::atualizaBotoes()
{
    // Changing and deleting need a row under the cursor, so abreLista calls this after each load.
    const bool temLinhas = dmCLF->cdsEndereco->Active() && !dmCLF->cdsEndereco->IsEmpty();
    btnAlterar->setEnabled(temLinhas);
    btnExcluir->setEnabled(temLinhas);
}

void TFormLogradouro::dbgEnderecoEnter()
{
    DataSet* ds = dmCLF->cdsEndereco;
    // Outside picker mode Enter on the grid does nothing. In it, a row must exist and be at rest
    // before it can be handed back.
    if (ds->Tag != 99 || ds->emEdicao() || ds->IsEmpty()) return;
    ds->Tag = 100;
    accept();
}

void TFormLogradouro::edtNomeRuaEnter()
{
    DataSet* ds = dmCLF->cdsEndereco;
    if (ds->Tag != 99) return;
    if (!ds->IsEmpty()) {
        // The row found while typing is the answer, so Enter in the search box picks it without
        // going through the grid.
        ds->Tag = 100;
    } else {
        // No street is listed for this city, so the answer is the city alone. The caller reads it
        // from the cursor of cdsCidade, which must therefore be placed before the window closes.
        ds->Tag = -100;
        dmCLF->cdsCidade->Locate(QStringLiteral("CODCIDADE"), CidadeEscolhida());
    }
    accept();
}

void TFormLogradouro::keyPressEvent(QKeyEvent* e)
{
    // Enter is handled by the control in focus and never reaches QDialog, whose own handling would
    // press the default button. The street name box has already acted through returnPressed by
    // then.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        if (dbgEndereco->hasFocus()) dbgEnderecoEnter();
        else if (cbCidade->hasFocus()) Filtrar();
        return;
    }
    QDialog::keyPressEvent(e);
}
