/*
 * Common ground of the sales reports: query helpers, the data sets handed to export and to the
 * columnar list, the preview, and the base window with the period, logo and buttons. A window
 * reads its dates through inicio and fim, a report adds them with CondicaoPeriodo, Abre runs the
 * query, and Mostra previews a definition that has rows. Failures in Abre travel as exceptions,
 * and the print button runs its work inside ExecutaAcao. Queries use the shared connection in
 * dmSYS, which must exist and be open before any of them runs.
 */
#include "sales/reports/RelatorioVenda.h"

#include "framework/ExecutaSql.h"
#include "framework/ModeloRelatorio.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/formgeExportarExcel.h"
#include "platform/data/DataSet.h"
#include "platform/report/PreviaProgressiva.h"
#include "framework/geFuncoes.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/relatorios/JanelaRelatorioEstoque.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <stdexcept>

namespace RelatorioVenda {

QString SemDados() { return QStringLiteral("Não existem dados para as opções!"); }

// A valid date standing for a missing one, so that a BETWEEN can still be bound at both ends.
QDate DataVazia() { return QDate(1899, 12, 30); }

// Adds the period on one column. The placeholder names are fixed, so a query can take only one
// period through here. With `aberto` a missing date lifts that limit; without it the missing date
// becomes DataVazia.
void CondicaoPeriodo(ConsultaSql& consulta, const QString& coluna, const QDate& inicio, const QDate& fim, bool aberto)
{
    QDate de = inicio, ate = fim;
    if (aberto) {
        if (de.isValid() && !ate.isValid()) {
            consulta.onde(coluna + QStringLiteral(" >= :DTINI"), {{QStringLiteral("DTINI"), de}});
            return;
        }
        if (!de.isValid() && ate.isValid()) {
            consulta.onde(coluna + QStringLiteral(" <= :DTFIM"), {{QStringLiteral("DTFIM"), ate}});
            return;
        }
        // The one-sided cases have returned already, so the dates are now both valid or both
        // missing, and testing one is enough.
        if (!de.isValid()) return;
    }
    // A missing start then reaches back to 1899 and in practice sets no lower limit. A missing end
    // does the reverse: from 01/03/2024 to 30/12/1899 no date matches and the list is empty.
    if (!de.isValid()) de = DataVazia();
    if (!ate.isValid()) ate = DataVazia();
    consulta.onde(coluna + QStringLiteral(" BETWEEN :DTINI AND :DTFIM"), {{QStringLiteral("DTINI"), de}, {QStringLiteral("DTFIM"), ate}});
}

QString TextoPeriodo(const QDate& inicio, const QDate& fim)
{
    const QString f = QStringLiteral("dd/MM/yyyy");
    return inicio.toString(f) + QStringLiteral(" à ") + fim.toString(f);
}

// Returns the executed query standing before its first row, so callers begin with next(). A
// failure to prepare or to run throws with the driver's text.
QSqlQuery Abre(const ConsultaSql& consulta)
{
    // Shows the statement in the main window before it is prepared, so a statement that fails can
    // be read there too. Without a main window this step is skipped.
    if (formPrincipal && formPrincipal->memo1) formPrincipal->memo1->setPlainText(consulta.texto());
    QSqlQuery q(dmSYS->SQLConn);
    // Rows can be read once, from first to last, which spares the driver from caching them;
    // callers copy what they need to see again.
    q.setForwardOnly(true);
    if (!q.prepare(consulta.texto())) throw std::runtime_error(q.lastError().text().toStdString());
    // ConsultaSql keeps its names without the colon that the SQL text and bindValue use.
    for (auto it = consulta.valores().constBegin(); it != consulta.valores().constEnd(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

void Exporta(QWidget* dono, const std::vector<CampoExportacao>& campos, const std::vector<QVariantList>& linhas, int ultimoCampo,
             int campoProgresso)
{
    DataSet ds;
    for (const CampoExportacao& c : campos) {
        const auto tipo = TipoCampo(c.tipo);
        // Text fields get a size of 100 and no decimals; the other types get no size and 2
        // decimals.
        ds.adicionaCampo(QLatin1String(c.nome), tipo, tipo == TipoCampo::Texto ? 100 : 0, tipo == TipoCampo::Texto ? 0 : 2)
            .setDisplayLabel(QString::fromUtf8(c.rotulo));
    }
    ds.CreateDataSet();
    for (const QVariantList& l : linhas) {
        ds.Append();
        // A row longer than the field list is cut, and a shorter one leaves its last fields unset.
        for (int i = 0; i < l.size() && i < ds.FieldCount(); ++i) ds.Fields(i).SetValue(l[i]);
        ds.Post();
    }
    ds.First();
    TformgeExportarExcel exportacao(dono);
    // The window only borrows this local data set. It has to run modally, so that it is closed
    // before the data set goes out of scope.
    exportacao.Dados = &ds;
    exportacao.UltimoCampo = ultimoCampo;
    exportacao.CampoProgresso = campoProgresso;
    Dialogos::Modal(exportacao);
}

std::unique_ptr<DataSet> ListaImpressao(const std::vector<ColunaLista>& colunas, const std::function<void(DataSet&)>& preenche)
{
    auto ds = std::make_unique<DataSet>();
    int tag = 0;
    for (const ColunaLista& c : colunas) {
        Campo& f = ds->adicionaCampo(c.nome, c.tipo, 0, c.tipo == TipoCampo::Moeda ? 2 : 0);
        f.setDisplayLabel(c.rotulo);
        f.setDisplayWidth(c.largura);
        if (!c.mascara.isEmpty()) {
            f.setDisplayFormat(c.mascara);
            f.setOrigin(c.mascara);
        }
        // Printed columns are numbered from 1 in order: widths 10, 0 and 20 give tags 1, 0 and 2,
        // and the data set's own Tag becomes 2, the number of printed columns.
        f.Tag = c.largura > 0 ? ++tag : 0;   // a column of width 0 is carried, not printed
    }
    ds->Tag = tag;
    ds->CreateDataSet();
    preenche(*ds);
    // The read-only flag serves here to mark the columns to be summed. It is set after `preenche`,
    // which still has to write to those fields.
    for (const ColunaLista& c : colunas) ds->FieldByName(c.nome).setReadOnly(c.soma);
    ds->First();
    return ds;
}

// The line of business is compared in upper case but with its accents kept, so only the unaccented
// spelling is recognised.
bool TemServicos()
{
    const QString ramo = PegaRamoAtividade().toUpper();
    return ramo.contains(QLatin1String("ASSISTENCIA TECNICA")) || ramo.contains(QLatin1String("OFICINA MECANICA"));
}

Relatorio::Definicao NovoRelatorio(const QString& titulo, bool logomarca, bool paisagem)
{
    return ModeloRelatorio::Novo(titulo, logomarca, paisagem ? Relatorio::Papel::a4Paisagem() : Relatorio::Papel::a4Retrato());
}

// Returns false, after telling the user, when the definition has no table or the table has no
// rows; the preview is not opened then.
bool Mostra(const Relatorio::Definicao& definicao, const QString& legenda)
{
    if (!definicao.dados || definicao.dados->linhas() == 0) {
        Dialogos::Mensagem(SemDados());
        return false;
    }
    // The preview opens on the first page; the rest is laid out while it shows.
    Relatorio::Saida::previa(definicao, legenda);
    return true;
}

} // namespace RelatorioVenda

JanelaRelatorioVenda::JanelaRelatorioVenda(QWidget* owner, const QString& nome, const QString& legenda) : QDialog(owner)
{
    setObjectName(nome);
    setWindowTitle(legenda);
    principal = new QVBoxLayout(this);
    filtros = new QFormLayout;
    principal->addLayout(filtros);
    dtInicial = campoData("dtInicial");
    dtFinal = campoData("dtFinal");
    filtros->addRow(QStringLiteral("Dt.Inicial"), dtInicial);
    filtros->addRow(QStringLiteral("Dt.Final"), dtFinal);
    cbLogomarca = Nomeado(new QCheckBox(QStringLiteral("Sair Logomarca"), this), "cbLogomarca");
    cbLogomarca->setChecked(PegaLogomarca().size() > 1);
    botoes = new QHBoxLayout;
    botoes->addWidget(cbLogomarca);
    botoes->addStretch();
    btnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), this), "btnImprimir");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    // In a dialog, Enter presses an auto-default button. Turning that off leaves the key free for
    // EnterComoTab, which moves between fields.
    for (QPushButton* b : {btnImprimir, btnFechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    principal->addStretch();
    principal->addLayout(botoes);
    EnterComoTab(this);
    const QDate hoje = DataServidor();
    mostraData(dtInicial, hoje);
    mostraData(dtFinal, hoje);
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        // Disabled while the report runs, so a second click cannot start another. Enabling it
        // again relies on ExecutaAcao returning normally when `imprime` fails.
        btnImprimir->setEnabled(false);
        ExecutaAcao([this] { imprime(); });
        btnImprimir->setEnabled(true);
    });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* JanelaRelatorioVenda::campoData(const char* nome)
{
    auto* e = Nomeado(new QLineEdit(this), nome);
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    e->setMaximumWidth(110);
    return e;
}

// An empty, incomplete or impossible date such as 31/02/2024 gives an invalid QDate, which the
// period helpers treat as missing.
QDate JanelaRelatorioVenda::inicio() const { return QDate::fromString(dtInicial->text(), QStringLiteral("dd/MM/yyyy")); }
QDate JanelaRelatorioVenda::fim() const { return QDate::fromString(dtFinal->text(), QStringLiteral("dd/MM/yyyy")); }

void JanelaRelatorioVenda::mostraData(QLineEdit* edit, const QDate& data)
{
    edit->setText(data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

QComboBox* JanelaRelatorioVenda::lista(const char* nome, const QString& sql)
{
    return JanelaRelatorioEstoque::ListaCadastro(this, nome, sql);
}

// Starts with current employees only; the button reloads the list with the dismissed ones. The
// button is not placed in a layout here, so the caller takes it through `exibeDemitidos` and
// places it.
QComboBox* JanelaRelatorioVenda::listaFuncionarios(const char* nome, QPushButton** exibeDemitidos, bool apelido)
{
    const QString coluna = apelido ? QStringLiteral("APELIDO") : QStringLiteral("NOME");
    const QString ativos =
        QStringLiteral("SELECT ID_FUNCIONARIO, %1 FROM USR_FUNCIONARIO WHERE DTDEMISSAO IS NULL ORDER BY %1").arg(coluna);
    const QString todos = QStringLiteral("SELECT ID_FUNCIONARIO, %1 FROM USR_FUNCIONARIO ORDER BY %1").arg(coluna);
    QComboBox* l = lista(nome, ativos);
    auto* b = Nomeado(new QPushButton(QStringLiteral("Exibir demitidos"), this), "sbDemitidos");
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [l, todos] {
        ExecutaAcao([l, todos] {
            // The key is read before the list is cleared, so the user's choice can be restored
            // after the reload. If it is not found, the blank first entry is selected.
            const int atual = JanelaRelatorioEstoque::Chave(l);
            l->clear();
            l->addItem(QString(), -1);
            QSqlQuery q = ExecutaSql(dmSYS->SQLConn, todos);
            while (q.next()) l->addItem(q.value(1).toString(), q.value(0).toInt());
            const int i = l->findData(atual);
            l->setCurrentIndex(i < 0 ? 0 : i);
        });
    });
    if (exibeDemitidos) *exibeDemitidos = b;
    return l;
}

QComboBox* JanelaRelatorioVenda::opcoes(const char* nome, const QStringList& itens, int atual)
{
    return JanelaRelatorioEstoque::Opcoes(this, nome, itens, atual);
}

QCheckBox* JanelaRelatorioVenda::marca(const char* nome, const QString& texto, bool marcada)
{
    return JanelaRelatorioEstoque::Marca(this, nome, texto, marcada);
}

// In a business without services the box is hidden and unchecked, so a window can read it without
// testing for that case.
QCheckBox* JanelaRelatorioVenda::marcaPecasOS()
{
    const bool servicos = RelatorioVenda::TemServicos();
    QCheckBox* c = marca("cbPecasOS", QStringLiteral("Incluir Peças de OS"), servicos);
    c->setVisible(servicos);
    return c;
}

QPushButton* JanelaRelatorioVenda::botao(const char* nome, const QString& legenda)
{
    auto* b = Nomeado(new QPushButton(legenda, this), nome);
    b->setAutoDefault(false);
    // Goes just before the close button, so buttons added in turn stand in that order and "Fechar"
    // stays last.
    botoes->insertWidget(botoes->indexOf(btnFechar), b);
    return b;
}
