/*
 * Drives the invoice batch from one list, cdsLote over VW_LOTENOTA, with four panels below it that
 * open on demand. The toolbar handlers take the current note from idAtual or a run of notes from
 * notasDaLista, leave the work to NotasMedicina, EmissaoLoteNota or NfseMedicina, and then call
 * abreLista to show the new state. m_ordem holds the sort order between reopenings. The instalment
 * panel pairs the rows of dbgParcelas with the ids in m_parcelas, and the observation panel
 * remembers its note in m_notaObs.
 */
#include "verticals/occupational/formMedTrabLoteEmissaoNF.h"

#include "fiscal/invoices/EmissaoLoteNota.h"
#include "fiscal/invoices/formEstoqueLoteEmissaoNF.h"
#include "fiscal/invoices/formNotaFiscalCadastro.h"
#include "framework/GravacaoDados.h"
#include "framework/dmSYS.h"
#include "framework/formRelVideo.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/BuscaCliFor.h"
#include "stock/dmENS.h"
#include "verticals/occupational/NfseMedicina.h"
#include "verticals/occupational/NotasMedicina.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// Both values are static members, so a change applies to every instance of the window. The first
// is the target when the user chooses the printer, the second the folder handed to ExportaLote.
QString TformMedTrabLoteEmissaoNF::DestinoImpressora = QStringLiteral("LPT1");
QString TformMedTrabLoteEmissaoNF::PastaLoteNfse = QStringLiteral("C:\\Corvane_Software\\Temp");

namespace {

// The columns the list may be sorted by (a click on the title).
const QStringList OrdensLoteMedicina{QStringLiteral("NUMERO"), QStringLiteral("NOME"), QStringLiteral("VALORNOTA"),
                                     QStringLiteral("DTEMISSAO"), QStringLiteral("STATUS"), QStringLiteral("MESANO")};

// Date box with a calendar that starts at the server's date, not at the workstation's.
QDateEdit* campoDataLote(QWidget* dono, const char* nome)
{
    auto* d = Nomeado(new QDateEdit(DataServidor(), dono), nome);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

} // namespace

TformMedTrabLoteEmissaoNF::TformMedTrabLoteEmissaoNF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formMedTrabLoteEmissaoNF"));
    setWindowTitle(QStringLiteral("Emissão Notas Fiscais"));
    // This query only gives the dataset its first text; abreLista replaces it with the order in
    // m_ordem before the dataset is opened.
    cdsLote = NovoDataSet(this, QStringLiteral("SELECT * FROM VW_LOTENOTA N ORDER BY N.NUMERO, NOME"), QStringLiteral("cdsLote"));
    dbgLote = Nomeado(new DBGrid(this), "dbgLote");
    dbgLote->setDataSet(cdsLote);

    auto botao = [this](const QString& texto, const char* nome) { return Nomeado(new QPushButton(texto, this), nome); };
    btnGerar = botao(QStringLiteral("&Gerar Nota"), "btnGerar");
    btnIncluir = botao(QStringLiteral("&Incluir Nota"), "btnIncluir");
    btnVisualizar = botao(QStringLiteral("&Visualizar"), "btnVisualizar");
    btnStatus = botao(QStringLiteral("&Status"), "btnStatus");
    btnExcluir = botao(QStringLiteral("&Excluir"), "btnExcluir");
    btnEsvaziar = botao(QStringLiteral("Es&vaziar"), "btnEsvaziar");
    btnObs = botao(QStringLiteral("&Obs/ISS"), "btnObs");
    btnImprimir = botao(QStringLiteral("Im&primir"), "btnImprimir");
    btnExclusao = botao(QStringLiteral("&Exclusão Definitiva"), "btnExclusao");
    btnFechar = botao(QStringLiteral("&Fechar"), "btnFechar");

    // "Gerar notas"
    gbGerar = Nomeado(new QGroupBox(QStringLiteral("Gerar notas"), this), "gbGerar");
    dtInicial = campoDataLote(gbGerar, "dtInicial");
    dtFinal = campoDataLote(gbGerar, "dtFinal");
    mmProcessamento = Nomeado(new QPlainTextEdit(gbGerar), "mmProcessamento");
    mmProcessamento->setReadOnly(true);
    btnConfirmaGerar = Nomeado(new QPushButton(QStringLiteral("Confirma"), gbGerar), "btnConfirmaGerar");
    btnCancelaGerar = Nomeado(new QPushButton(QStringLiteral("Cancela"), gbGerar), "btnCancelaGerar");
    {
        auto* l = new QGridLayout(gbGerar);
        auto* r = new QLabel(QStringLiteral("Dt.Inicial"), gbGerar);
        r->setBuddy(dtInicial);
        l->addWidget(r, 0, 0);
        l->addWidget(dtInicial, 0, 1);
        l->addWidget(new QLabel(QStringLiteral("à"), gbGerar), 0, 2);
        l->addWidget(dtFinal, 0, 3);
        l->addWidget(new QLabel(QStringLiteral("Processamento"), gbGerar), 1, 0, 1, 4);
        l->addWidget(mmProcessamento, 2, 0, 1, 4);
        l->addWidget(btnConfirmaGerar, 3, 0, 1, 2);
        l->addWidget(btnCancelaGerar, 3, 2, 1, 2);
    }
    // An explicit hide keeps the panel closed when the dialog itself is shown; otherwise a child
    // appears together with its parent. The other three panels rely on the same call.
    gbGerar->hide();

    // one instalment
    gbIncluir = Nomeado(new QGroupBox(QStringLiteral("Incluir Nota"), this), "gbIncluir");
    edtCliente = Nomeado(new QLineEdit(gbIncluir), "edtCliente");
    dbgParcelas = Nomeado(new QTableWidget(0, 3, gbIncluir), "dbgParcelas");
    dbgParcelas->setHorizontalHeaderLabels({QStringLiteral("Duplicata"), QStringLiteral("Vencimento"), QStringLiteral("Valor")});
    dbgParcelas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgParcelas->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgParcelas->horizontalHeader()->setStretchLastSection(true);
    edtVencimento = Nomeado(new QLineEdit(gbIncluir), "edtVencimento");
    edtValor = Nomeado(new QLineEdit(gbIncluir), "edtValor");
    edtEmissao = Nomeado(new QLineEdit(gbIncluir), "edtEmissao");
    // These three only mirror the selected instalment through mostraParcela. salvaParcela takes
    // its data from the grid row, not from them.
    for (QLineEdit* e : {edtVencimento, edtValor, edtEmissao}) e->setReadOnly(true);
    btnSalvar = Nomeado(new QPushButton(QStringLiteral("&Salvar"), gbIncluir), "btnSalvar");
    btnCancelar = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), gbIncluir), "btnCancelar");
    {
        auto* l = new QGridLayout(gbIncluir);
        int linha = 0;
        // The labels are plain char strings in UTF-8, hence fromUtf8 below, which keeps the accent
        // of the last one intact.
        for (auto [rotulo, campo] : {std::pair{"Cliente", edtCliente}, std::pair{"Vencimento", edtVencimento}, std::pair{"Valor", edtValor},
                                     std::pair{"Emissão", edtEmissao}}) {
            auto* r = new QLabel(QString::fromUtf8(rotulo), gbIncluir);
            r->setBuddy(campo);
            l->addWidget(r, linha, 0);
            l->addWidget(campo, linha, 1);
            // The instalment grid goes right under the customer and takes a row of its own. The
            // customer is on row 0, the grid on 1, the due date on 2, the value on 3, the issue
            // date on 4, and the buttons get row 5.
            if (linha == 0) l->addWidget(dbgParcelas, ++linha, 0, 1, 2);
            ++linha;
        }
        l->addWidget(btnSalvar, linha, 0);
        l->addWidget(btnCancelar, linha, 1);
    }
    gbIncluir->hide();

    // observation and ISS
    gbObs = Nomeado(new QGroupBox(QStringLiteral("Observações ou ISS da Nota"), this), "gbObs");
    pcObs = Nomeado(new QTabWidget(gbObs), "pcObs");
    auto* paginaIss = new QWidget(pcObs);
    eISS = Nomeado(new QLineEdit(paginaIss), "eISS");
    {
        auto* l = new QHBoxLayout(paginaIss);
        auto* r = new QLabel(QStringLiteral("Percentual ISS (%)"), paginaIss);
        r->setBuddy(eISS);
        l->addWidget(r);
        l->addWidget(eISS);
        l->addStretch();
    }
    // The order of the addTab calls is relied on elsewhere: ISS is page 0, which gravaObs passes
    // on, and the observation is page 1, which abreObs opens.
    pcObs->addTab(paginaIss, QStringLiteral("ISS"));
    auto* paginaObs = new QWidget(pcObs);
    mmObs = Nomeado(new QPlainTextEdit(paginaObs), "mmObs");
    (new QVBoxLayout(paginaObs))->addWidget(mmObs);
    pcObs->addTab(paginaObs, QStringLiteral("Observação"));
    btnGravaObs = Nomeado(new QPushButton(QStringLiteral("Gravar"), gbObs), "btnGravaObs");
    btnGravaTodas = Nomeado(new QPushButton(QStringLiteral("Grava em Todas"), gbObs), "btnGravaTodas");
    btnCancelaObs = Nomeado(new QPushButton(QStringLiteral("Cancela"), gbObs), "btnCancelaObs");
    {
        auto* l = new QVBoxLayout(gbObs);
        l->addWidget(pcObs);
        auto* b = new QHBoxLayout;
        for (QPushButton* x : {btnGravaObs, btnGravaTodas, btnCancelaObs}) b->addWidget(x);
        l->addLayout(b);
    }
    gbObs->hide();

    // printing and the NFS-e file
    gbEmissao = Nomeado(new QGroupBox(QStringLiteral("Emissão"), this), "gbEmissao");
    rbSelecionado = Nomeado(new QRadioButton(QStringLiteral("Apenas o Cliente Selecionado"), gbEmissao), "rbSelecionado");
    rbTodas = Nomeado(new QRadioButton(QStringLiteral("Todas as Notas Fiscais"), gbEmissao), "rbTodas");
    rbTodas->setChecked(true);
    speQte = Nomeado(new QSpinBox(gbEmissao), "speQte");
    // Zero is allowed on purpose, since the label below offers it as the way to print all the
    // notes.
    speQte->setRange(0, 100000);
    speQte->setValue(10);
    btnConfirmaEmissao = Nomeado(new QPushButton(QStringLiteral("Confirma"), gbEmissao), "btnConfirmaEmissao");
    btnCancelaEmissao = Nomeado(new QPushButton(QStringLiteral("Cancela"), gbEmissao), "btnCancelaEmissao");
    btnLoteNfse = Nomeado(new QPushButton(QStringLiteral("NFS-e Lote"), gbEmissao), "btnLoteNfse");
    {
        auto* l = new QGridLayout(gbEmissao);
        l->addWidget(rbSelecionado, 0, 0, 1, 3);
        l->addWidget(rbTodas, 1, 0, 1, 3);
        l->addWidget(new QLabel(QStringLiteral("Em caso de todas as notas"), gbEmissao), 2, 0, 1, 3);
        auto* r = new QLabel(QStringLiteral("Imprimir primeiras:"), gbEmissao);
        r->setBuddy(speQte);
        l->addWidget(r, 3, 0);
        l->addWidget(speQte, 3, 1);
        l->addWidget(new QLabel(QStringLiteral("Deixe zerado para imprimir todas"), gbEmissao), 4, 0, 1, 3);
        l->addWidget(btnConfirmaEmissao, 5, 0);
        l->addWidget(btnCancelaEmissao, 5, 1);
        l->addWidget(btnLoteNfse, 5, 2);
    }
    gbEmissao->hide();

    // The four panels share one row under the list; a hidden panel takes up no space in it.
    auto* paineis = new QHBoxLayout;
    for (QGroupBox* g : {gbGerar, gbIncluir, gbObs, gbEmissao}) paineis->addWidget(g);
    paineis->addStretch();
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnGerar, btnIncluir, btnVisualizar, btnStatus, btnExcluir, btnEsvaziar, btnObs, btnImprimir, btnExclusao, btnFechar})
        botoes->addWidget(b);
    auto* l = new QVBoxLayout(this);
    l->addLayout(botoes);
    l->addWidget(dbgLote, 1);
    l->addLayout(paineis);
    resize(1100, 640);
    // Enter moves to the next control; in the customer box it searches the name.
    edtCliente->setProperty("enterProprio", true);
    EnterComoTab(this);

    // Ties a button to a method without parameters and runs it inside ExecutaAcao. The method
    // pointer is captured by value because the parameter is gone by the time the button is
    // clicked.
    auto acao = [this](QPushButton* b, void (TformMedTrabLoteEmissaoNF::*f)()) {
        connect(b, &QPushButton::clicked, this, [this, f] { ExecutaAcao([this, f] { (this->*f)(); }); });
    };
    connect(btnGerar, &QPushButton::clicked, this, [this] {
        mmProcessamento->clear();
        gbGerar->show();
        dtInicial->setFocus();
    });
    connect(btnCancelaGerar, &QPushButton::clicked, gbGerar, &QWidget::hide);
    acao(btnConfirmaGerar, &TformMedTrabLoteEmissaoNF::geraNotas);
    // Starts from an empty panel. mostraParcela is called directly because clearing a grid that is
    // already empty changes no current cell and would send no signal. The toolbar stays off until
    // the panel is saved or cancelled.
    connect(btnIncluir, &QPushButton::clicked, this, [this] {
        edtCliente->clear();
        dbgParcelas->setRowCount(0);
        m_parcelas.clear();
        mostraParcela();
        mostraToolbar(false);
        gbIncluir->show();
        edtCliente->setFocus();
    });
    connect(edtCliente, &QLineEdit::returnPressed, this, [this] { ExecutaAcao([this] { buscaCliente(); }); });
    connect(dbgParcelas, &QTableWidget::currentCellChanged, this, [this] { mostraParcela(); });
    acao(btnSalvar, &TformMedTrabLoteEmissaoNF::salvaParcela);
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        gbIncluir->hide();
        mostraToolbar(true);
    });
    connect(btnVisualizar, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int id = idAtual();
            if (id <= 0) return;
            TformNotaFiscalCadastro janela(this);
            janela.SetTipoCliFor(QStringLiteral("C"));
            // Both values must be in place before the window runs. The shared tag in dmENS takes
            // the id negated and the window takes it as it is: for note 512 they are -512 and 512.
            dmENS->dspMovimentoSaidaTag = -id;
            janela.IdMovimento = id;
            Dialogos::Modal(janela);
            abreLista();
        });
    });
    // One handler serves both the Status button and a double click on the list. CicloStatus
    // changes the note and the reopened list shows the result.
    auto status = [this] {
        ExecutaAcao([this] {
            const int id = idAtual();
            if (id <= 0) return;
            EmissaoLoteNota::LoteNota::CicloStatus(id);
            abreLista();
        });
    };
    connect(btnStatus, &QPushButton::clicked, this, status);
    connect(dbgLote, &QAbstractItemView::doubleClicked, this, status);
    connect(btnExcluir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int id = idAtual();
            if (id <= 0 || !Dialogos::Confirma(QStringLiteral("Deseja eliminar do lote de emissão o Lançamento Selecionado?"))) return;
            EmissaoLoteNota::LoteNota::Exclui(id);
            abreLista();
        });
    });
    connect(btnEsvaziar, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (!Dialogos::Confirma(QStringLiteral("Esta opção não exclui as notas abaixo do Cadastro de N.Fiscais,\rapenas esvazia o lote de "
                                                   "emissão de Notas após serem impressas.\r\rDeseja esvaziar o lote de boleta?")))
                return;
            // Sends every note of the list, wherever the cursor is, because the second argument is
            // false.
            EmissaoLoteNota::LoteNota::Esvazia(NotasDaListaLote(*cdsLote, false));
            abreLista();
        });
    });
    connect(btnObs, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { abreObs(); }); });
    connect(btnGravaObs, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { gravaObs(false); }); });
    connect(btnGravaTodas, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { gravaObs(true); }); });
    connect(btnCancelaObs, &QPushButton::clicked, gbObs, &QWidget::hide);
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // Pads the number to six digits for display, so 123 is shown as 000123. A longer
            // number is not cut.
            const QString proximo = QString::number(dmSYS->PegaCodigo(EmissaoLoteNota::ContadorNumero)).rightJustified(6, QLatin1Char('0'));
            if (Dialogos::Confirma(QStringLiteral("As notas com numeração \"PENDENTE\", serão renumeradas\rno ato da impressão conforme "
                                                  "sequência automática!\r\rPróximo número: ") +
                                   proximo + QStringLiteral("\r\rProsseguir?")))
                gbEmissao->show();
        });
    });
    acao(btnConfirmaEmissao, &TformMedTrabLoteEmissaoNF::imprimeNotas);
    connect(btnCancelaEmissao, &QPushButton::clicked, gbEmissao, &QWidget::hide);
    acao(btnLoteNfse, &TformMedTrabLoteEmissaoNF::geraLoteNfse);
    acao(btnExclusao, &TformMedTrabLoteEmissaoNF::exclusaoDefinitiva);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    // Sorts by the clicked column: a click on Valor sets m_ordem to N.VALORNOTA. Titles outside
    // OrdensLoteMedicina are ignored, and the chosen order lasts until another click or until
    // imprimeNotas resets it.
    connect(dbgLote, &DBGrid::tituloClicado, this, [this](int c) {
        ExecutaAcao([this, c] {
            const QString campo = dbgLote->campoDaColuna(c);
            if (!OrdensLoteMedicina.contains(campo)) return;
            m_ordem = QStringLiteral("N.") + campo;
            abreLista();
        });
    });
    abreLista();
}

// Closes the dataset while the grid showing it still exists, since child widgets are destroyed
// only after this body ends.
TformMedTrabLoteEmissaoNF::~TformMedTrabLoteEmissaoNF() { cdsLote->Close(); }

// Switches the whole button row at once, Fechar included, so no other action of the row can start
// while an instalment is being added. Every path that closes that panel must switch it on again.
void TformMedTrabLoteEmissaoNF::mostraToolbar(bool ligada)
{
    for (QPushButton* b : {btnGerar, btnIncluir, btnVisualizar, btnStatus, btnExcluir, btnEsvaziar, btnObs, btnImprimir, btnExclusao, btnFechar})
        b->setEnabled(ligada);
}

// Reopens the list in the order of m_ordem and returns to the note that was current. It is the
// common last step of the actions that change notes, because the open dataset would otherwise go
// on showing the old rows.
void TformMedTrabLoteEmissaoNF::abreLista()
{
    // The id has to be read before Close. On the first call, from the constructor, the dataset is
    // not open yet and idAtual gives 0.
    const int atual = idAtual();
    cdsLote->Close();
    // The order comes from the fixed list above, never from typed text.
    cdsLote->setSQL(QStringLiteral("SELECT * FROM VW_LOTENOTA N ORDER BY ") + m_ordem);
    cdsLote->Open();
    const struct {
        const char* campo;
        const char* titulo;
    } colunas[] = {{"NUMERO", "Número"}, {"NOME", "Cliente"}, {"VALORNOTA", "Valor"}, {"DTEMISSAO", "Emissão"},
                   {"STATUS", "Status"}, {"MESANO", "Mês/Ano"}};
    // The same table gives the titles and the column order of the grid. The titles are set again
    // here because this runs after each Open.
    QStringList campos;
    for (const auto& c : colunas) {
        campos << QLatin1String(c.campo);
        cdsLote->FieldByName(QLatin1String(c.campo)).setDisplayLabel(QString::fromUtf8(c.titulo));
    }
    dbgLote->modelo()->defineColunas(campos);
    dbgLote->defineLargura(QStringLiteral("NOME"), 360);
    // The result is not checked: a note that has just been deleted is not found, and that is no
    // error.
    if (atual > 0) cdsLote->Locate(QStringLiteral("ID_MOVIMENTO"), atual);
}

// Returns 0 when the list is closed or empty. The callers treat any value up to 0 as no note and
// leave without doing anything.
int TformMedTrabLoteEmissaoNF::idAtual() const
{
    if (!cdsLote->Active() || cdsLote->IsEmpty()) return 0;
    return int(cdsLote->FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger());
}

// Collects the note ids of the list, either all of them or from the current row down. When status
// is given it is filled in the same pass, so position i in both lists belongs to the same note.
// The status list is appended to, not cleared, and should arrive empty.
QList<int> TformMedTrabLoteEmissaoNF::notasDaLista(bool aPartirDaAtual, QList<QString>* status) const
{
    QList<int> r;
    for (const EmissaoLoteNota::NotaLote& n : NotasDaListaLote(*cdsLote, aPartirDaAtual)) {
        r << n.idMovimento;
        if (status) *status << n.status;
    }
    return r;
}

// Generates the notes for the two dates in the panel and shows the lines returned. The outcome
// message depends on the notes created, not on the lines processed, so a run may report lines and
// still say that no note was generated.
void TformMedTrabLoteEmissaoNF::geraNotas()
{
    mmProcessamento->clear();
    const NotasMedicina::Resultado r = NotasMedicina::Gera(dtInicial->date(), dtFinal->date());
    mmProcessamento->setPlainText(r.processados.join(QLatin1Char('\n')));
    Dialogos::Mensagem(r.notas.isEmpty() ? QStringLiteral("Nenhuma nota gerada!") : QStringLiteral("Nota(s) Gerada(s) com Sucesso!"));
    abreLista();
    gbGerar->hide();
}

// Looks up the typed customer and lists the open instalments. The old rows and ids are dropped
// before the result is tested, so a failed search leaves nothing of the previous customer to be
// saved.
void TformMedTrabLoteEmissaoNF::buscaCliente()
{
    const int id = AchaCliFor(edtCliente->text().trimmed(), QStringLiteral("C"));
    dbgParcelas->setRowCount(0);
    m_parcelas.clear();
    if (id <= 0) {
        edtCliente->setFocus();
        mostraParcela();
        return;
    }
    for (const NotasMedicina::Parcela& p : NotasMedicina::ParcelasAbertas(id)) {
        // Replaces what was typed with the registered name, which comes with the instalments. A
        // customer without open instalments therefore keeps the typed text.
        if (edtCliente->text() != p.cliente) edtCliente->setText(p.cliente);
        const int l = dbgParcelas->rowCount();
        dbgParcelas->insertRow(l);
        dbgParcelas->setItem(l, 0, new QTableWidgetItem(p.duplicata));
        dbgParcelas->setItem(l, 1, new QTableWidgetItem(p.vencimento.toString(QStringLiteral("dd/MM/yyyy"))));
        dbgParcelas->setItem(l, 2, new QTableWidgetItem(FormataFloat(QStringLiteral("#,##0.00"), p.valor)));
        // One id per inserted row: salvaParcela uses the grid row as the index into this list.
        m_parcelas << p.idConta;
    }
    // Done only after the cells are filled, because the change of current cell calls
    // mostraParcela, which reads the items of columns 1 and 2 without testing them for null.
    if (!m_parcelas.isEmpty()) dbgParcelas->setCurrentCell(0, 0);
    dbgParcelas->setFocus();
    // Covers the case without instalments, where no cell becomes current and the fields must still
    // be blanked.
    mostraParcela();
}

// Copies the selected row into the read-only fields, or blanks them when there is none. The issue
// date does not come from the instalment; it is the server's current date.
void TformMedTrabLoteEmissaoNF::mostraParcela()
{
    const int l = dbgParcelas->currentRow();
    const bool tem = l >= 0 && l < dbgParcelas->rowCount();
    edtVencimento->setText(tem ? dbgParcelas->item(l, 1)->text() : QString());
    edtValor->setText(tem ? dbgParcelas->item(l, 2)->text() : QString());
    edtEmissao->setText(tem ? DataServidor().toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

// Generates the note for a single instalment through the same Gera used for a period, with both
// dates equal to the due date and the account id as a further argument.
void TformMedTrabLoteEmissaoNF::salvaParcela()
{
    const int l = dbgParcelas->currentRow();
    // Leaves the panel open and the toolbar off, so the user can choose another customer or
    // cancel.
    if (l < 0 || l >= m_parcelas.size()) {
        Dialogos::MostraAviso(QStringLiteral("Nenhuma parcela selecionada!"));
        return;
    }
    // Reads the date back from the cell, so the format must match the one buscaCliente writes. A
    // cell with 15/03/2024 gives Gera the period from 15/03/2024 to 15/03/2024.
    const QDate venc = QDate::fromString(dbgParcelas->item(l, 1)->text(), QStringLiteral("dd/MM/yyyy"));
    dtInicial->setDate(venc);
    dtFinal->setDate(venc);
    // The panel is closed and the toolbar restored before Gera runs, so an error raised there does
    // not leave the buttons disabled.
    gbIncluir->hide();
    mostraToolbar(true);
    const NotasMedicina::Resultado r = NotasMedicina::Gera(venc, venc, m_parcelas.at(l));
    mmProcessamento->setPlainText(r.processados.join(QLatin1Char('\n')));
    Dialogos::Mensagem(r.notas.isEmpty() ? QStringLiteral("Nenhuma nota gerada!") : QStringLiteral("Nota(s) Gerada(s) com Sucesso!"));
    abreLista();
}

// Hands over the ids of the whole list, not just the selected note, and does no filtering by
// status or number here.
void TformMedTrabLoteEmissaoNF::exclusaoDefinitiva()
{
    if (!Dialogos::Confirma(QStringLiteral("Deseja excluir \"DEFINITIVAMENTE\" do banco de dados as notas \"PENDENTES\"?"))) return;
    NotasMedicina::ExcluiPendentes(notasDaLista(false));
    abreLista();
}

// Loads the observation and the ISS rate of the current note into the panel and opens it on the
// observation page.
void TformMedTrabLoteEmissaoNF::abreObs()
{
    const int id = idAtual();
    if (id <= 0) return;
    const EmissaoLoteNota::LoteNota::ObsISS o = EmissaoLoteNota::LoteNota::Carrega(id);
    // The note is fixed at this moment. The list stays usable while the panel is open, and
    // gravaObs must write to the note that was loaded, not to whichever is current by then.
    m_notaObs = id;
    mmObs->setPlainText(o.observacao);
    eISS->setText(FormataFloat(QStringLiteral("0.00"), o.aliquota));
    gbObs->show();
    pcObs->setCurrentIndex(1);
    mmObs->setFocus();
}

// Saves to the loaded note, or to every note of the list when todas is true. The page open in
// pcObs goes along with both contents, and 0 is the position of the ISS page.
void TformMedTrabLoteEmissaoNF::gravaObs(bool todas)
{
    const QList<int> ids = todas ? notasDaLista(false) : QList<int>();
    // A null list means only m_notaObs. When the call returns false the panel stays open with what
    // was typed and the list is not reloaded.
    if (!GravaObservacaoIssLote(pcObs, 0, eISS, mmObs->toPlainText(), m_notaObs, todas ? &ids : nullptr)) return;
    gbObs->hide();
    if (todas) Dialogos::Mensagem(QStringLiteral("Observação gravada com sucesso!"));
    abreLista();
}

// Puts the list back in number order, builds the request from it, asks for the destination and
// prints. Each early return leaves the emission panel open for another try.
void TformMedTrabLoteEmissaoNF::imprimeNotas()
{
    const bool apenasUma = rbSelecionado->isChecked();
    // The selection is kept before the list is reopened, because the single-note case depends on
    // the cursor standing on that note again.
    const int selecionada = idAtual();
    m_ordem = QStringLiteral("N.NUMERO, NOME");
    abreLista();
    if (apenasUma && selecionada > 0) cdsLote->Locate(QStringLiteral("ID_MOVIMENTO"), selecionada);
    QList<QString> status;
    // For a single note the list runs from the selected row down, so its first entry is the
    // selected note. For all notes it starts at the top.
    const QList<int> ids = notasDaLista(apenasUma, &status);
    if (ids.isEmpty()) return;
    // Only the single-note case is refused here. When all are printed, each status travels in the
    // request with its note. The comparison ignores blanks around the text but not upper and lower
    // case.
    if (apenasUma && status.first().trimmed() != QLatin1String("EMITIR")) {
        Dialogos::MostraAviso(QStringLiteral("Status da Nota diferente de \"EMITIR\"!"));
        return;
    }
    const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Imprimir Nota Fiscal:"), QStringLiteral("Impressora"),
                                     QStringLiteral("Vídeo"), QStringLiteral("Não Imprimir"));
    // Any answer other than the first two buttons, Impressora and Vídeo, ends here before anything
    // is sent to Imprime.
    if (r != 1 && r != 2) return;
    EmissaoLoteNota::Pedido pedido;
    for (qsizetype i = 0; i < ids.size(); ++i) pedido.notas << EmissaoLoteNota::NotaLote{ids.at(i), status.at(i)};
    pedido.apenasUma = apenasUma;
    // The limit applies only to printing all: with 10 in the box the request carries 10, while a
    // single note always sends 0 and is marked by apenasUma.
    pedido.limite = apenasUma ? 0 : speQte->value();
    // Imprime runs for the screen choice too, with a file as the target instead of the printer;
    // the viewer below then shows the lines it returned.
    const EmissaoLoteNota::Resultado res = NfseMedicina::Imprime(pedido, r == 1 ? DestinoImpressora : QStringLiteral("C:\\REL.TXT"));
    // Reopened before the viewer and the message, so the list behind them already shows the notes
    // as Imprime left them.
    abreLista();
    if (r == 2) {
        TformRelVideo v(this);
        v.Modo = QStringLiteral("V");
        v.Linhas = res.linhas;
        Dialogos::Modal(v);
    }
    Dialogos::Mensagem(QStringLiteral("Nota Fiscal emitida com sucesso!"));
    gbEmissao->hide();
}

// Exports from the current note down to the end of the list, so the cursor must stand on the first
// note wanted. With five notes and the third selected, the last three are sent. The radio buttons
// and the quantity of the panel play no part here.
void TformMedTrabLoteEmissaoNF::geraLoteNfse()
{
    const NfseMedicina::Lote l = NfseMedicina::ExportaLote(notasDaLista(true), PastaLoteNfse, QDate::currentDate());
    abreLista();
    Dialogos::Mensagem(QStringLiteral("Lote gerado com sucesso"));
    Q_UNUSED(l);
}
