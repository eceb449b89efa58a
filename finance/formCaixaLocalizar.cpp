/*
 * Searches the movements of the accounts the caller lists in Contas and hands one of them back.
 * The constructor builds the fields and the empty grid, and the first show sets the period to the
 * server's date. filtra turns the fields into a query and fills the grid and m_linhas side by
 * side, one entry per row. escolhe uses the row number to look up m_linhas, copies the choice into
 * the public fields and accepts the dialog. The caller therefore sets Contas before the search and
 * reads the choice after an accepted result. MarcasEstado is shared with the cash book, which
 * draws the same boxes in its own search bar.
 */
#include "finance/formCaixaLocalizar.h"

#include "framework/dmSYS.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

// Makes the eight boxes as children of dono and puts them in the layout in the order of the calls.
// The pointers have no value before this runs, so it must come before aplica or any use of the
// fields.
void MarcasEstado::cria(QWidget* dono, QBoxLayout* layout, const QString& rotuloNaoCompensado)
{
    auto marca = [&](const char* nome, const QString& t, bool ligado) {
        auto* c = Nomeado(new QCheckBox(t, dono), nome);
        c->setChecked(ligado);
        layout->addWidget(c);
        return c;
    };
    entrada = marca("chkEntrada", QStringLiteral("Entrada"), true);
    saida = marca("chkSaida", QStringLiteral("Saída"), true);
    compensado = marca("chkCompensado", QStringLiteral("Compensado"), true);
    naoCompensado = marca("chkNaoCompensado", rotuloNaoCompensado, true);
    estorno = marca("chkEstorno", QStringLiteral("Estorno/Exclusão"), false);
    transferido = marca("chkTransferido", QStringLiteral("Transferido"), true);
    pendente = marca("chkPendente", QStringLiteral("Pendente"), true);
    rejeitado = marca("chkRejeitado", QStringLiteral("Rejeitado"), true);
}

// Writes just the eight flags and leaves the rest of the filter alone, so the caller may set
// account, text and period before or after this call.
void MarcasEstado::aplica(FiltroLivro& f) const
{
    f.entrada = entrada->isChecked();
    f.saida = saida->isChecked();
    f.compensado = compensado->isChecked();
    f.naoCompensado = naoCompensado->isChecked();
    f.estorno = estorno->isChecked();
    f.transferido = transferido->isChecked();
    f.pendente = pendente->isChecked();
    f.rejeitado = rejeitado->isChecked();
}

TformCaixaLocalizar::TformCaixaLocalizar(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCaixaLocalizar"));
    setWindowTitle(QStringLiteral("Localizar Lançamentos no Caixa"));
    resize(1100, 560);
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    // A label takes column c and its field column c + 1, so the pairs on one line start at 0, 2
    // and 4.
    auto rotulo = [&](const QString& t, QWidget* w, int r, int c) {
        auto* l = new QLabel(t, this);
        l->setBuddy(w);
        g->addWidget(l, r, c);
        g->addWidget(w, r, c + 1);
    };
    eLocalizar = Nomeado(new QLineEdit(this), "eLocalizar");
    eValor1 = Nomeado(new QLineEdit(this), "eValor1");
    eValor2 = Nomeado(new QLineEdit(this), "eValor2");
    auto data = [this](const char* nome) {
        auto* e = Nomeado(new QDateEdit(this), nome);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
        return e;
    };
    eDtIni = data("eDtIni");
    eDtFim = data("eDtFim");
    cbTipoData = Nomeado(new QComboBox(this), "cbTipoData");
    // The position matters: filtra and escolhe take index 1 as the due date and index 0 as the
    // movement date.
    cbTipoData->addItems({QStringLiteral("Dt.Movto"), QStringLiteral("Dt.Vencto")});
    rotulo(QStringLiteral("Localizar no Histórico/Complemento/Nº Docto"), eLocalizar, 0, 0);
    rotulo(QStringLiteral("Vlr.Inicial"), eValor1, 0, 2);
    rotulo(QStringLiteral("Vlr.Final"), eValor2, 0, 4);
    rotulo(QStringLiteral("Dt.Inicial"), eDtIni, 1, 0);
    rotulo(QStringLiteral("Dt.Final"), eDtFim, 1, 2);
    rotulo(QStringLiteral("Dt. Busca "), cbTipoData, 1, 4);
    raiz->addLayout(g);
    auto* caixas = new QHBoxLayout;
    marcas.cria(this, caixas, QStringLiteral("Não Compensado"));
    caixas->addStretch();
    caixas->addWidget(CriaBotao(this, "btnFiltrar", QStringLiteral("Filtrar"), [this] { filtra(); }));
    raiz->addLayout(caixas);
    dbgLocalizar = Nomeado(new QTableWidget(0, 13, this), "dbgLocalizar");
    dbgLocalizar->setHorizontalHeaderLabels({QStringLiteral("Dt.Movto"), QStringLiteral("Dt.Vencto"), QStringLiteral("Nome do Caixa"),
                                             QStringLiteral("Nº Documento"), QStringLiteral("Forma Pagto"), QStringLiteral("Histórico"), QStringLiteral("Valor"),
                                             QStringLiteral("Razão Social/Complemento"), QStringLiteral("Status"), QStringLiteral("Cx.Origem/Destino"),
                                             QStringLiteral("Observação 1"), QStringLiteral("Observação 2"), QStringLiteral("ID")});
    dbgLocalizar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgLocalizar->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgLocalizar->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgLocalizar->verticalHeader()->hide();
    dbgLocalizar->setColumnWidth(5, 220);
    raiz->addWidget(dbgLocalizar, 1);
    connect(dbgLocalizar, &QTableWidget::cellDoubleClicked, this, [this] { escolhe(); });
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(CriaBotao(this, "btnEscolher", QStringLiteral("&Escolher"), [this] { escolhe(); }));
    b->addWidget(CriaBotao(this, "btnFechar", QStringLiteral("&Fechar"), [this] { reject(); }));
    raiz->addLayout(b);
}

TformCaixaLocalizar::~TformCaixaLocalizar() = default;

// The dates are set at the first show alone; a dialog shown again keeps the period typed before.
void TformCaixaLocalizar::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_preparada) return;
    m_preparada = true;
    ExecutaAcao([this] {
        eDtIni->setDate(DataServidor());
        eDtFim->setDate(DataServidor());
    });
}

void TformCaixaLocalizar::filtra()
{
    BuscaLancamentos b;
    b.texto = eLocalizar->text();
    // Thousands points go first, then the comma becomes the decimal point: "1.234,56" turns into
    // "1234,56" and then "1234.56". In the other order the new decimal point would be removed too.
    auto valor = [](QLineEdit* e) { return Currency::deTextoOuZero(e->text().trimmed().remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'))); };
    b.valor1 = valor(eValor1);
    b.valor2 = valor(eValor2);
    b.inicio = eDtIni->date();
    b.fim = eDtFim->date();
    b.porVencimento = cbTipoData->currentIndex() == 1;
    marcas.aplica(b);
    const ComandoLivro c = MontaBuscaLancamentos(b, Contas);
    // The first 13 fields stand in the order of the grid's columns, so the loop below copies them
    // by index. CODCAIXA (13) and TIPO (14) have no column; they serve the choice and the colour.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DTMOVIMENTO, DTCOMPENSACAO2, NOMECAIXA, NUMDOCUMENTO, FORMAPAGTO, HISTORICO, VALOR, NOMECLIFOR, STATUS, "
                                                "CXORIGEMDESTINO, OBSCHEQUE, OBSTRANSF, ID_CAIXAMOVIMENTO, CODCAIXA, TIPO")
                                     + c.de() + QStringLiteral(" ORDER BY DTMOVIMENTO, ID_CAIXAMOVIMENTO"),
                                 c.valores);
    // Grid and m_linhas are emptied together, since a row number must mean the same movement in
    // both.
    dbgLocalizar->setRowCount(0);
    m_linhas.clear();
    const QColor cinza = palette().color(QPalette::Disabled, QPalette::Text);
    while (q.next()) {
        const int r = dbgLocalizar->rowCount();
        dbgLocalizar->insertRow(r);
        QStringList t;
        for (int i = 0; i < 13; ++i) {
            const QVariant v = q.value(i);
            if (i <= 1) t << v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
            else if (i == 6) t << Currency::deTextoOuZero(v.toString()).formatado(2, false);
            else t << v.toString().trimmed();
        }
        // A status starting with "E" turns the row grey whatever its direction; of the rest,
        // whatever is not "ENTRADA" is red.
        const QColor cor = t[8].startsWith(QLatin1Char('E')) ? cinza : (q.value(14).toString().trimmed() != QLatin1String("ENTRADA") ? QColor(Qt::red) : QColor(Qt::black));
        for (int i = 0; i < 13; ++i) {
            auto* it = new QTableWidgetItem(t[i]);
            it->setForeground(cor);
            dbgLocalizar->setItem(r, i, it);
        }
        m_linhas.append({q.value(12).toInt(), q.value(13).toInt(), q.value(0).toDate(), q.value(1).toDate()});
    }
}

// Reached from the button and from a double click. With no current row currentRow gives -1, and
// the dialog just stays open.
void TformCaixaLocalizar::escolhe()
{
    const int r = dbgLocalizar->currentRow();
    if (r < 0 || r >= m_linhas.size()) return;
    const auto& [id, caixa, movto, vencto] = m_linhas[r];
    IdEscolhido = id;
    CaixaEscolhido = caixa;
    // The kind is the one the list shows at the moment of choosing, and it decides which of the
    // row's two dates goes back to the caller.
    TipoData = cbTipoData->currentIndex();
    DataEscolhida = TipoData == 1 ? vencto : movto;
    accept();
}
