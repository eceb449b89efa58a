/*
 * Drives data-bound editors, a lookup combo box and a grid the way a user would, and checks what
 * reaches the DataSet and, in some cases, the table behind it. Text goes from the widget into the
 * field on confirmation or Post, and ApplyUpdates then carries the posted changes to the database.
 * In the other direction, moving, cancelling or reopening the DataSet makes the bound widgets show
 * the current record again. Two helpers deliver key events synchronously, so a result can be
 * checked on the line after the typing.
 */
#include "BaseDados.h"

#include "platform/data/DBGrid.h"
#include "platform/data/Editores.h"
#include "platform/data/Formatos.h"
#include "platform/data/ModeloGrade.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>

namespace {

// Sends one key press per character with key code 0, so the widget sees just the text. The event
// goes straight to the widget and is handled before sendEvent returns.
void digita(QWidget* w, const QString& texto)
{
    for (QChar c : texto) {
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &e);
    }
}

// The counterpart of digita for keys that act by code and carry no text, such as Return, which
// confirms an editor.
void tecla(QWidget* w, int k)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(BaseDados, EditoresMostramFormatamEGravamOQueFoiDigitado)
{
    inserePedido(1, QStringLiteral("Ana"), QStringLiteral("1234.5"));
    executaSql(banco.db(), QStringLiteral("UPDATE T_PEDIDO SET DATA = '2024-02-09'"));
    DataSet ds(banco.db(), QStringLiteral("SELECT * FROM T_PEDIDO"));
    // Declaring OBS alone does not hide the remaining columns: NOME, VALOR, DATA and ATIVO are
    // bound below without being declared.
    ds.adicionaCampo(QStringLiteral("OBS"), TipoCampo::Memo);
    ds.Open();
    DBEdit nome, valor, data;
    DBCheckBox ativo;
    nome.setCampo(&ds, QStringLiteral("NOME"));
    valor.setCampo(&ds, QStringLiteral("VALOR"));
    data.setCampo(&ds, QStringLiteral("DATA"));
    ativo.setCampo(&ds, QStringLiteral("ATIVO"));
    EXPECT_EQ(nome.text(), QStringLiteral("Ana"));
    EXPECT_EQ(valor.text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(data.text(), QStringLiteral("09/02/2024"));
    EXPECT_TRUE(ativo.isChecked());
    // No length is set on the editor here, so the 40 has to arrive through the binding to the
    // field.
    EXPECT_EQ(nome.maxLength(), 40);

    // Typing starts the edit; the value reaches the field when confirmed or when the record posts.
    nome.setFocus();
    // Puts the cursor after the existing text with nothing selected, so " Maria" is appended to
    // "Ana" instead of replacing it.
    nome.end(false);
    digita(&nome, QStringLiteral(" Maria"));
    EXPECT_EQ(ds.State(), DataSet::Estado::Edicao);
    EXPECT_TRUE(nome.ligacao()->pendente());
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), QStringLiteral("Ana"));
    valor.selectAll();
    digita(&valor, QStringLiteral("2.000,75"));
    // Return confirms this editor alone; the name typed before it stays pending until the Post
    // below collects it.
    tecla(&valor, Qt::Key_Return);
    EXPECT_EQ(ds.FieldByName("VALOR").AsCurrency(), *Currency::deTexto(QStringLiteral("2000.75")));
    EXPECT_EQ(valor.text(), QStringLiteral("2.000,75"));
    ativo.click();
    EXPECT_EQ(ds.FieldByName("ATIVO").AsString(), QStringLiteral("N"));
    ds.Post();
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), QStringLiteral("Ana Maria"));
    EXPECT_FALSE(nome.ligacao()->pendente());

    // A bad date stops the post and keeps the record in edit for correction.
    ds.Edit();
    data.setText(QStringLiteral("31/02/2024"));
    // setText does not count as user typing in Qt, so the binding is told by hand that the text
    // changed. The mask accepts 31/02/2024 because it checks digits, not the calendar, and the
    // error surfaces at Post.
    data.ligacao()->usuarioEditou();
    EXPECT_THROW(ds.Post(), ErroDados);
    EXPECT_EQ(ds.State(), DataSet::Estado::Edicao);
    // No second usuarioEditou is needed: the failed Post leaves the editor pending, so the next
    // Post reads the corrected text.
    data.setText(QStringLiteral("28/02/2024"));
    ds.Post();
    EXPECT_EQ(ds.FieldByName("DATA").AsDate(), QDate(2024, 2, 28));
    EXPECT_EQ(data.inputMask(), QStringLiteral("99/99/9999;_"));

    // Emptying a masked date stores no date.
    ds.Edit();
    // A masked QLineEdit keeps its separators when cleared, so text() gives "//" and not an empty
    // string. The binding has to treat that as no date.
    data.clear();
    data.ligacao()->usuarioEditou();
    ds.Post();
    EXPECT_TRUE(ds.FieldByName("DATA").IsNull());
    ds.Edit();
    ds.FieldByName("DATA").SetAsDate(QDate(2024, 2, 28));
    ds.Post();

    // Cancel throws away what was typed and shows the record again.
    ds.Edit();
    nome.selectAll();
    digita(&nome, QStringLiteral("X"));
    ds.Cancel();
    EXPECT_EQ(nome.text(), QStringLiteral("Ana Maria"));
    // Post keeps changes in the DataSet; ApplyUpdates writes them to the table. The assertion
    // stops the test on failure because the query below reads the table directly.
    ASSERT_EQ(ds.ApplyUpdates(0), 0);
    EXPECT_EQ(valorSql(banco.db(), QStringLiteral("SELECT NOME || '|' || ATIVO FROM T_PEDIDO")).toString(),
              QStringLiteral("Ana Maria|N"));

    // With the controls off the editors stay put while a loop walks the rows.
    inserePedido(2, QStringLiteral("Bruno"), QStringLiteral("1"));
    ds.Refresh();
    ds.DisableControls();
    // The loop ends with Bruno, the last row, as the current record. The editor still shows Ana
    // Maria until EnableControls brings it up to date.
    for (ds.First(); !ds.Eof(); ds.Next()) {
    }
    EXPECT_EQ(nome.text(), QStringLiteral("Ana Maria"));
    ds.EnableControls();
    EXPECT_EQ(nome.text(), QStringLiteral("Bruno"));
}

TEST(Editores, MascaraDeDocumentoGuardaSoOsDigitos)
{
    DataSet ds;
    // The 18 characters are the 14 digits plus 4 punctuation marks. Assigning the punctuated text
    // stores the digits alone, and the editor puts the marks back through the mask.
    ds.adicionaCampo(QStringLiteral("CNPJ"), TipoCampo::Texto, 18).setEditMask(Formatos::MascaraCNPJ);
    ds.adicionaCampo(QStringLiteral("CODCIDADE"), TipoCampo::Inteiro);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("CNPJ").SetAsString(QStringLiteral("11.222.333/0001-81"));
    ds.Post();
    EXPECT_EQ(ds.FieldByName("CNPJ").AsString(), QStringLiteral("11222333000181"));
    DBEdit cnpj;
    cnpj.setCampo(&ds, QStringLiteral("CNPJ"));
    EXPECT_EQ(cnpj.text(), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(cnpj.inputMask(), QStringLiteral("00.000.000/0000-00;_"));

    // Lookup list: shows the names, stores the key.
    DataSet cidades;
    cidades.adicionaCampo(QStringLiteral("CODCIDADE"), TipoCampo::Inteiro);
    cidades.adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto, 30);
    cidades.CreateDataSet();
    for (auto [cod, nome] : {std::pair{7, "Uberlândia"}, std::pair{9, "Araguari"}}) {
        cidades.Append();
        cidades.FieldByName("CODCIDADE").SetAsInteger(cod);
        cidades.FieldByName("NOME").SetAsString(QString::fromUtf8(nome));
        cidades.Post();
    }
    DBLookupComboBox cidade;
    cidade.setLista(&cidades, QStringLiteral("CODCIDADE"), QStringLiteral("NOME"));
    cidade.setCampo(&ds, QStringLiteral("CODCIDADE"));
    EXPECT_EQ(cidade.count(), 2);
    // The record was posted without a CODCIDADE, so no entry of the list matches and nothing is
    // selected.
    EXPECT_EQ(cidade.currentIndex(), -1);
    cidade.setCurrentIndex(1);
    // Qt emits activated when a user picks an entry, not on setCurrentIndex, so the signal is
    // raised by hand. Index 1 is Araguari, whose key 9 goes into the field.
    emit cidade.activated(1);
    EXPECT_EQ(ds.State(), DataSet::Estado::Edicao);
    EXPECT_EQ(ds.FieldByName("CODCIDADE").AsInteger(), 9);
}

TEST_F(BaseDados, ModeloDaGradeLeFiltraEEditaSemRecarregar)
{
    inserePedido(1, QStringLiteral("Ana"), QStringLiteral("1234.5"));
    inserePedido(2, QStringLiteral("Beto"), QStringLiteral("10"), QStringLiteral("N"));
    inserePedido(3, QStringLiteral("Caio"), QStringLiteral("0.5"));
    DataSet ds(banco.db(), QStringLiteral("SELECT ID, NOME, VALOR, ATIVO FROM T_PEDIDO ORDER BY ID"));
    // A hidden field takes no model column: of the four selected, NOME is column 0, VALOR 1 and
    // ATIVO 2.
    ds.adicionaCampo(QStringLiteral("ID"), TipoCampo::Inteiro).setVisible(false);
    ds.adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Nome"));
    ds.adicionaCampo(QStringLiteral("VALOR"), TipoCampo::Moeda).setDisplayFormat(QStringLiteral("#,##0.00"));
    // Counts openings so the last check can prove that filtering, editing and inserting worked on
    // the rows already loaded.
    int aberturas = 0;
    ds.AfterOpen = [&](DataSet&) { ++aberturas; };
    ds.Open();
    ModeloGrade modelo(&ds);
    EXPECT_EQ(modelo.columnCount(), 3);
    EXPECT_EQ(modelo.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    EXPECT_EQ(modelo.data(modelo.index(0, 1)).toString(), QStringLiteral("1.234,50"));
    EXPECT_EQ(modelo.data(modelo.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);

    ds.setFilter(QStringLiteral("ATIVO = 'S'"));
    ds.setFiltered(true);
    // Beto is inactive and drops out, so model row 1 is now Caio. Model rows count filtered
    // records, not loaded ones.
    EXPECT_EQ(modelo.rowCount(), 2);
    EXPECT_EQ(modelo.data(modelo.index(1, 0)).toString(), QStringLiteral("Caio"));

    // Typing in a cell edits that record; it posts when the user moves to another row.
    EXPECT_TRUE(modelo.setData(modelo.index(1, 1), QStringLiteral("7,25")));
    EXPECT_EQ(ds.State(), DataSet::Estado::Edicao);
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), QStringLiteral("Caio"));
    EXPECT_FALSE(modelo.setData(modelo.index(1, 1), QStringLiteral("abc")));   // refused, value kept
    EXPECT_EQ(ds.FieldByName("VALOR").AsCurrency(), *Currency::deTexto(QStringLiteral("7.25")));
    EXPECT_TRUE(modelo.setData(modelo.index(0, 0), QStringLiteral("Ana Paula")));
    ds.Post();
    // Writing to row 0 posted Caio's 7,25 before Ana's edit began, and the explicit Post added
    // Ana: two changed records.
    EXPECT_EQ(ds.ChangeCount(), 2);
    // RecNo starts at 1 and follows the filter, so 2 is Caio, the same record as model row 1.
    ds.setRecNo(2);
    EXPECT_EQ(ds.FieldByName("VALOR").AsCurrency(), *Currency::deTexto(QStringLiteral("7.25")));

    // The record being inserted shows as a row of its own until it is posted or cancelled.
    ds.Append();
    // Two filtered rows plus the one being inserted. The new row shows although the test has given
    // it no ATIVO to satisfy the filter.
    EXPECT_EQ(modelo.rowCount(), 3);
    EXPECT_TRUE(modelo.setData(modelo.index(2, 0), QStringLiteral("Davi")));
    EXPECT_EQ(modelo.data(modelo.index(2, 0)).toString(), QStringLiteral("Davi"));
    ds.Cancel();
    EXPECT_EQ(modelo.rowCount(), 2);
    EXPECT_EQ(aberturas, 1);
}

TEST_F(BaseDados, GradeEscolheOValorDeUmaColunaLookupNaLista)
{
    inserePedido(1, QStringLiteral("Pedido A"), QStringLiteral("1"));
    inserePedido(2, QStringLiteral("Pedido B"), QStringLiteral("1"));
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_ITEM (ID_ITEM, ID, PRECO) VALUES (1, 1, 1)"));
    DataSet pedidos(banco.db(), QStringLiteral("SELECT ID, NOME FROM T_PEDIDO ORDER BY ID"));
    pedidos.Open();
    DataSet itens(banco.db(), QStringLiteral("SELECT * FROM T_ITEM"));
    itens.adicionaCampo(QStringLiteral("ID"), TipoCampo::Inteiro).setVisible(false);
    // PEDIDO shows the NOME of the order whose ID matches the item's own ID. Choosing another name
    // therefore changes ID, which is hidden as a column.
    itens.adicionaLookup(QStringLiteral("PEDIDO"), TipoCampo::Texto, &pedidos, QStringLiteral("ID"), QStringLiteral("NOME"),
                         QStringLiteral("ID"));
    itens.Open();
    DBGrid grade;
    grade.setDataSet(&itens);
    // The grid must be shown, since the search below relies on isVisible, which is false for
    // children of a window that is not shown.
    grade.show();
    const int coluna = grade.modelo()->colunaDoCampo(QStringLiteral("PEDIDO"));
    ASSERT_GE(coluna, 0);
    EXPECT_TRUE(grade.modelo()->flags(grade.modelo()->index(0, coluna)) & Qt::ItemIsEditable);
    const QModelIndex celula = grade.modelo()->index(0, coluna);
    grade.setCurrentIndex(celula);
    grade.edit(celula);
    QComboBox* lista = nullptr;
    // Item views create cell editors as children of the viewport, so the open list is found there.
    for (QComboBox* c : grade.viewport()->findChildren<QComboBox*>())
        if (c->isVisible()) lista = c;
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->count(), 2);
    EXPECT_EQ(lista->currentText(), QStringLiteral("Pedido A"));
    lista->setCurrentIndex(1);
    // Selecting an entry changes just the combo box; this commits it to the model, which turns ID
    // from 1 into 2 and makes the cell read Pedido B.
    grade.confirmaEdicao();
    EXPECT_EQ(itens.State(), DataSet::Estado::Edicao);
    EXPECT_EQ(itens.FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(grade.modelo()->data(celula).toString(), QStringLiteral("Pedido B"));
    itens.Post();
    EXPECT_EQ(itens.ApplyUpdates(0), 0);
    // The value compared is the stored ID of the single item, not a number of rows.
    EXPECT_EQ(conta(QStringLiteral("SELECT ID FROM T_ITEM")), 2);
}

TEST_F(BaseDados, EditorLigadoSobreviveADescartarUmaInclusaoPendente)
{
    inserePedido(1, QStringLiteral("Ana"), QStringLiteral("10"));
    // Covers both forms of a pending insertion: one already posted but not applied, and one still
    // being typed when it is discarded.
    for (bool gravada : {true, false}) {
        DataSet ds(banco.db(), QStringLiteral("SELECT * FROM T_PEDIDO"));
        ds.Open();
        DBEdit nome;
        nome.setCampo(&ds, QStringLiteral("NOME"));
        ds.Last();
        ds.Append();
        ds.FieldByName("ID").SetValue(2);
        ds.FieldByName("NOME").SetValue(QStringLiteral("Bia"));
        if (gravada) ds.Post();      // pending, on the new last row
        // Whoever hears of the change finds the current record among the rows that remain.
        bool foraDasLinhas = false;
        // linhaAtual counts from 0. With the posted row, position 1 is valid among two records but
        // out of range once one remains. The flag accumulates, so a single bad signal is enough to
        // fail.
        auto confere = [&] { foraDasLinhas = foraDasLinhas || ds.linhaAtual() >= ds.RecordCount(); };
        QObject::connect(&ds, &DataSet::recarregado, confere);
        QObject::connect(&ds, &DataSet::estadoMudou, confere);
        ds.CancelUpdates();          // the row the editor shows goes away
        EXPECT_FALSE(foraDasLinhas) << gravada;
        EXPECT_EQ(ds.RecordCount(), 1);
        EXPECT_EQ(ds.RecNo(), 1);
        EXPECT_EQ(nome.text(), QStringLiteral("Ana"));
    }
}

// Widths the window or the user gave the columns stay with their fields when the data is read
// again: closed and opened, refreshed, a row inserted, or the columns in another order.
TEST_F(BaseDados, LargurasDasColunasSobrevivemAReabrirOsDados)
{
    inserePedido(1, QStringLiteral("Ana"), QStringLiteral("10"));
    DataSet ds(banco.db(), QStringLiteral("SELECT ID, NOME FROM T_PEDIDO"));
    ds.Open();
    DBGrid grade;
    grade.setDataSet(&ds);
    grade.show();
    // Looks the column up by field name on every call, because the last reopening changes the
    // column positions.
    auto largura = [&](const char* campo) { return grade.columnWidth(grade.modelo()->colunaDoCampo(QString::fromLatin1(campo))); };
    grade.setColumnWidth(grade.modelo()->colunaDoCampo(QStringLiteral("NOME")), 260);          // the window
    grade.horizontalHeader()->resizeSection(grade.modelo()->colunaDoCampo(QStringLiteral("ID")), 41);   // the user's drag
    const auto confere = [&](const char* quando) {
        EXPECT_EQ(largura("NOME"), 260) << quando;
        EXPECT_EQ(largura("ID"), 41) << quando;
    };
    ds.Close();
    ds.Open();
    confere("reaberto");
    ds.Refresh();
    confere("atualizado");
    ds.Append();
    confere("incluindo");
    ds.Cancel();
    confere("inclusão cancelada");
    ds.Close();
    // NOME moves from column 1 to 0 and ID from 0 to 2, so widths kept by position would land on
    // the wrong fields. VALOR is new and gets the default width.
    ds.setSQL(QStringLiteral("SELECT NOME, VALOR, ID FROM T_PEDIDO"));
    ds.Open();
    confere("outra ordem");
    EXPECT_EQ(largura("VALOR"), grade.horizontalHeader()->defaultSectionSize());
}

TEST_F(BaseDados, DiaDigitadoSobreOSelecionadoTrocaSoODia)
{
    inserePedido(1, QStringLiteral("Ana"), QStringLiteral("1"));
    executaSql(banco.db(), QStringLiteral("UPDATE T_PEDIDO SET DATA = '2024-02-09'"));
    DataSet ds(banco.db(), QStringLiteral("SELECT * FROM T_PEDIDO"));
    ds.Open();
    DBEdit data;
    data.setCampo(&ds, QStringLiteral("DATA"));
    data.show();
    data.setFocus();
    // Selects the "09" of 09/02/2024. Typing over it must blank those two places without shifting
    // the month and year, so the second digit lands beside the first.
    data.setSelection(0, 2);
    digita(&data, QStringLiteral("03"));
    EXPECT_EQ(data.text(), QStringLiteral("03/02/2024"));
    tecla(&data, Qt::Key_Return);
    EXPECT_EQ(ds.FieldByName("DATA").AsDate(), QDate(2024, 2, 3));
}
