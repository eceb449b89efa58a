/*
 * Provides three dairy dialogs: daily production records, a printed production report over a
 * period, and the table of milk types. The two editing dialogs work alike: a member holds the key
 * of the record being edited, with 0 for a new one, saving passes that key to the Laticinio
 * functions, and carrega then rebuilds the grid. When saving is refused, a Recusa exception is
 * shown as a message and the typed values remain. The report keeps no records of its own; it runs
 * a query for the chosen dates and hands the result to the print window.
 */
#include "verticals/dairy/formLaticinioProducao.h"

#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/ui/GradeSimples.h"
#include "verticals/dairy/Laticinio.h"
#include "verticals/support/JanelasSuporte.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Laticinio;

namespace {

QPushButton* botaoProducao(QWidget* pai, const char* nome, const QString& legenda)
{
    auto* b = Nomeado(new QPushButton(legenda, pai), nome);
    // Keeps Enter in a field from pressing a button, as an auto-default button in a QDialog would.
    b->setAutoDefault(false);
    return b;
}

// Blank text gives a default Currency and unreadable text throws Recusa with the text quoted, so
// salva calls this inside its try block. The result has two decimals, like the columns of the
// grid.
Currency valorProducao(const QLineEdit* e)
{
    if (e->text().trimmed().isEmpty()) return {};
    const std::optional<Currency> v = Currency::deTexto(e->text().trimmed());
    if (!v) throw Recusa(QStringLiteral("Valor inválido: %1").arg(e->text().trimmed()));
    return v->arredondado(2);
}

} // namespace

TformLaticinioProducao::TformLaticinioProducao(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formLaticinioProducao"));
    setWindowTitle(QStringLiteral("Produção"));
    auto* v = new QVBoxLayout(this);
    dbgProducao = NovaGradeSimples(this, "dbgProducao",
                                {QStringLiteral("Data"), QStringLiteral("Produto Final"), QStringLiteral("Qte.Produzida"), QStringLiteral("Peso Total"),
                                 QStringLiteral("Qte.Litros")});
    v->addWidget(dbgProducao, 1);
    auto* b = new QHBoxLayout;
    btnNovo = botaoProducao(this, "btnNovo", QStringLiteral("&Novo"));
    btnAlterar = botaoProducao(this, "btnAlterar", QStringLiteral("&Alterar"));
    btnExcluir = botaoProducao(this, "btnExcluir", QStringLiteral("&Excluir"));
    for (QPushButton* x : {btnNovo, btnAlterar, btnExcluir}) b->addWidget(x);
    b->addStretch();
    v->addLayout(b);
    gbProducao = Nomeado(new QGroupBox(QStringLiteral("Produção"), this), "gbProducao");
    auto* f = new QFormLayout(gbProducao);
    cbProduto = Nomeado(new QComboBox(gbProducao), "cbProduto");
    dtData = NovoCampoDataSimples(gbProducao, "dtData");
    edtQuantidade = Nomeado(new QLineEdit(gbProducao), "edtQuantidade");
    edtPeso = Nomeado(new QLineEdit(gbProducao), "edtPeso");
    edtLitros = Nomeado(new QLineEdit(gbProducao), "edtLitros");
    f->addRow(QStringLiteral("Produto Final"), cbProduto);
    f->addRow(QStringLiteral("Data"), dtData);
    f->addRow(QStringLiteral("Qte.Produzida"), edtQuantidade);
    f->addRow(QStringLiteral("Peso Total"), edtPeso);
    f->addRow(QStringLiteral("Qte.Litros"), edtLitros);
    auto* bs = new QHBoxLayout;
    btnSalvar = botaoProducao(gbProducao, "btnSalvar", QStringLiteral("&Salvar"));
    btnCancelar = botaoProducao(gbProducao, "btnCancelar", QStringLiteral("&Cancelar"));
    bs->addStretch();
    bs->addWidget(btnSalvar);
    bs->addWidget(btnCancelar);
    f->addRow(bs);
    v->addWidget(gbProducao);
    gbProducao->hide();
    EnterComoTab(this);
    resize(700, 520);
    ExecutaAcao([this] {
        // The blank entry with key 0 sits at index 0. edita relies on that position to show that
        // no product is chosen.
        cbProduto->addItem(QString(), 0);
        // The test for NULL is needed because in SQL a comparison of NULL with 'E' is not true, so
        // products without a status would otherwise drop out of the list.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_MERCADORIA, DESCRICAO FROM EST_MERCADORIA WHERE STATUS IS NULL OR STATUS <> 'E' "
                                                    "ORDER BY DESCRICAO"));
        while (q.next()) cbProduto->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
        carrega();
    });
    // Key 0 opens the panel empty for a new record, while the edit button and a double click pass
    // the key of the current row.
    connect(btnNovo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { edita(0); }); });
    connect(btnAlterar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { edita(ChaveDaLinhaAtual(dbgProducao)); }); });
    connect(dbgProducao, &QTableWidget::cellDoubleClicked, this, [this] { ExecutaAcao([this] { edita(ChaveDaLinhaAtual(dbgProducao)); }); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int id = ChaveDaLinhaAtual(dbgProducao);
            // Without a current record the confirmation question is not asked.
            if (id <= 0 || !Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
            ExcluiProducao(id);
            carrega();
        });
    });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { salva(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { gbProducao->hide(); });
}

// Rebuilds the grid from Producoes and selects the record idPosicao. With the default argument no
// row is selected here, unlike the closing list, which falls back to its first row.
void TformLaticinioProducao::carrega(int idPosicao)
{
    const QList<Producao> lista = Producoes();
    dbgProducao->setRowCount(int(lista.size()));
    for (int i = 0; i < lista.size(); ++i) {
        const Producao& p = lista[i];
        const QStringList t{p.data.toString(QStringLiteral("dd/MM/yyyy")), p.mercadoria, p.quantidade.formatado(2), p.peso.formatado(2), p.litros.formatado(2)};
        for (int c = 0; c < t.size(); ++c) {
            auto* item = new QTableWidgetItem(t[c]);
            if (c >= 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The record id is attached to the date cell, the first column, as the key of the row.
            // A grid filled without it would leave the edit and delete buttons with no record to
            // act on.
            if (c == 0) item->setData(Qt::UserRole, p.id);
            dbgProducao->setItem(i, c, item);
        }
        if (p.id == idPosicao) dbgProducao->selectRow(i);
    }
}

// Opens the panel for a new record (id 0) or an existing one. The fields and m_id are first reset
// to those of a new record and then overwritten if the id is found, so nothing remains from an
// earlier edit. An id that is no longer in the list therefore leaves an empty panel with m_id at
// 0.
void TformLaticinioProducao::edita(int id)
{
    m_id = 0;
    cbProduto->setCurrentIndex(0);
    dtData->setDate(DataServidor());
    for (QLineEdit* e : {edtQuantidade, edtPeso, edtLitros}) e->clear();
    for (const Producao& p : Producoes()) {
        if (id <= 0 || p.id != id) continue;
        m_id = id;
        // A product that is not in the combo, such as one left out by its status, gives -1 from
        // findData; max turns that into the blank entry.
        cbProduto->setCurrentIndex(std::max(0, cbProduto->findData(p.idMercadoria)));
        dtData->setDate(p.data);
        edtQuantidade->setText(p.quantidade.formatado(2, false));
        edtPeso->setText(p.peso.formatado(2, false));
        edtLitros->setText(p.litros.formatado(2, false));
    }
    gbProducao->show();
    cbProduto->setFocus();
}

void TformLaticinioProducao::salva()
{
    int id = 0;
    try {
        // The values follow the member order of Producao, with litres before quantity and weight,
        // while the form shows litres last. All three are Currency, so swapping them would compile
        // without complaint. The closing empty text is the product name, which is filled when
        // records are read for the grid.
        id = GravaProducao(Producao{m_id, cbProduto->currentData().toInt(), dtData->date(), valorProducao(edtLitros), valorProducao(edtQuantidade),
                                    valorProducao(edtPeso), QString()});
    } catch (const Recusa& r) {
        Dialogos::Mensagem(r.mensagem());
        return;
    }
    gbProducao->hide();
    // The id returned by GravaProducao selects the saved row, which also works for a new record
    // whose id was not known before.
    carrega(id);
}

TformLaticinioRelProducao::TformLaticinioRelProducao(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formLaticinioRelProducao"));
    setWindowTitle(QStringLiteral("Relatório da Produção"));
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    dtInicial = NovoCampoDataSimples(this, "dtInicial");
    dtFinal = NovoCampoDataSimples(this, "dtFinal");
    h->addWidget(new QLabel(QStringLiteral("Dt.Inicial"), this));
    h->addWidget(dtInicial);
    h->addWidget(new QLabel(QStringLiteral("à"), this));
    h->addWidget(dtFinal);
    v->addLayout(h);
    // The dates are read when the button is pressed, not when the lambda is built, so one dialog
    // can print several periods in turn.
    auto imprime = [this] {
        // BETWEEN includes both ends: from 01 to 10, records of day 01 and of day 10 are printed.
        // Sorting by MERCADORIA first keeps the rows of a product together, and the same field
        // name is given to AbreImpressao. PRODUTO is a typed NULL, so that column exists in the
        // result but has no value.
        DataSet ds(dmSYS->SQLConn, QStringLiteral("SELECT CAST(NULL AS VARCHAR(30)) AS PRODUTO, MERCADORIA, DATA, LITROS, QUANTIDADE, PESOTOTAL "
                                                  "FROM VW_LAT_PRODUCAO WHERE DATA BETWEEN :DE AND :ATE ORDER BY MERCADORIA, DATA, ID_PRODUCAO"));
        DefineColunaImpressao(&ds, "PRODUTO", TipoCampo::Texto, "PRODUTO ACABADO", 30, 1);
        DefineColunaImpressao(&ds, "MERCADORIA", TipoCampo::Texto, "MERCADORIA", 50, 0);
        DefineColunaImpressao(&ds, "DATA", TipoCampo::Data, "DATA", 10, 2, "dd/mm/yyyy");
        DefineColunaImpressao(&ds, "LITROS", TipoCampo::Moeda, "LITROS", 12, 3, "#,##0.00");
        DefineColunaImpressao(&ds, "QUANTIDADE", TipoCampo::Moeda, "QT.PRODUCAO", 12, 4, "#,##0.00");
        DefineColunaImpressao(&ds, "PESOTOTAL", TipoCampo::Moeda, "PESO TOTAL", 12, 5, "#,##0.00");
        ds.Tag = 5;
        // Both parameters must be set before Open, which runs the query with them.
        ds.setParametro(QStringLiteral("DE"), dtInicial->date());
        ds.setParametro(QStringLiteral("ATE"), dtFinal->date());
        ds.Open();
        AbreImpressao(TituloProducao(dtInicial->date(), dtFinal->date()), QStringLiteral("MERCADORIA"), ds);
    };
    BotoesImpressao(this, v, btnImprimir, btnFechar, imprime);
    // Both dates start at the server's current date, so printing without changing them covers that
    // one day.
    ExecutaAcao([this] {
        dtInicial->setDate(DataServidor());
        dtFinal->setDate(DataServidor());
    });
}

TformTipoLeite::TformTipoLeite(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formTipoLeite"));
    setWindowTitle(QStringLiteral("Tipo de Leite"));
    auto* v = new QVBoxLayout(this);
    dbgTipos = NovaGradeSimples(this, "dbgTipos", {QStringLiteral("Código"), QStringLiteral("Nome")});
    v->addWidget(dbgTipos, 1);
    auto* f = new QFormLayout;
    edtNome = Nomeado(new QLineEdit(this), "edtNome");
    edtNome->setMaxLength(30);
    f->addRow(QStringLiteral("Nome"), edtNome);
    v->addLayout(f);
    auto* b = new QHBoxLayout;
    auto* novo = botaoProducao(this, "btnNovo", QStringLiteral("&Novo"));
    btnSalvar = botaoProducao(this, "btnSalvar", QStringLiteral("&Salvar"));
    btnExcluir = botaoProducao(this, "btnExcluir", QStringLiteral("&Excluir"));
    for (QPushButton* x : {novo, btnSalvar, btnExcluir}) b->addWidget(x);
    v->addLayout(b);
    resize(360, 400);
    ExecutaAcao([this] { carrega(); });
    // Forgets the record being edited, so that the next save sends code 0 instead of overwriting
    // the type clicked before.
    connect(novo, &QPushButton::clicked, this, [this] {
        m_codigo = 0;
        edtNome->clear();
        edtNome->setFocus();
    });
    // Clicking a row makes it the record being edited: its code is kept in m_codigo and its name
    // is copied to the field for the next save.
    connect(dbgTipos, &QTableWidget::cellClicked, this, [this](int l) {
        m_codigo = dbgTipos->item(l, 0)->data(Qt::UserRole).toInt();
        edtNome->setText(dbgTipos->item(l, 1)->text());
    });
    connect(btnSalvar, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            try {
                GravaTipoLeite(TipoLeite{m_codigo, edtNome->text()});
            } catch (const Recusa& r) {
                Dialogos::Mensagem(r.mensagem());
                return;
            }
            // Reached only after a successful save. Returning to code 0 and a blank name means
            // that the next name typed is saved as a new type and not over this one.
            m_codigo = 0;
            edtNome->clear();
            carrega();
        });
    });
    connect(btnExcluir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int l = dbgTipos->currentRow();
            if (l < 0 || !Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
            try {
                // The code comes from the current row of the grid and not from m_codigo, so a type
                // can be deleted without first being loaded into the name field.
                ExcluiTipoLeite(dbgTipos->item(l, 0)->data(Qt::UserRole).toInt());
            } catch (const Recusa& r) {
                Dialogos::Mensagem(r.mensagem());
                return;
            }
            carrega();
        });
    });
}

void TformTipoLeite::carrega()
{
    const QList<TipoLeite> tipos = TiposLeite();
    dbgTipos->setRowCount(int(tipos.size()));
    for (int i = 0; i < tipos.size(); ++i) {
        auto* c = new QTableWidgetItem(QString::number(tipos[i].codigo));
        // The code is stored as a number beside its text, and the click and delete handlers read
        // it from here instead of parsing the cell.
        c->setData(Qt::UserRole, tipos[i].codigo);
        dbgTipos->setItem(i, 0, c);
        dbgTipos->setItem(i, 1, new QTableWidgetItem(tipos[i].nome));
    }
}
