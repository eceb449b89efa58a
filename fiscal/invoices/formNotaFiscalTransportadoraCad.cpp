/*
 * Builds and drives a dialog that edits shipping data on a note owned by the invoice window,
 * reaching its mov, nota and transporte data sets through nota(). The constructor creates
 * controls, data sets and connections; showEvent opens the data and binds the controls to it.
 * Alterar puts the note in editing, Salvar confirms the typed text and applies it, and Cancelar
 * drops it, each ending in AtualizaBotoesTransporte. The keys of returned notes live in cdsDev,
 * which is posted apart from that cycle. Documents start through the functions held by
 * documentosNotaFiscal(), and recarregaNota brings back what some of them wrote.
 */
#include "fiscal/invoices/formNotaFiscalTransportadoraCad.h"

#include "fiscal/invoices/NFSe.h"

#include "fiscal/invoices/formNotaFiscalCadastro.h"
#include "framework/GravacaoDados.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/Editores.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "purchasing/dmENT.h"
#include "purchasing/formTransportadoraCadastro.h"
#include "stock/dmENS.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Returns the field by reference, so SetValue on the result writes straight into the current row.
Campo& f(DataSet& ds, const char* nome) { return ds.FieldByName(QLatin1String(nome)); }

// With NoFocus a click leaves the keyboard focus in the editor being typed in, so no focus change
// can be relied on to confirm its text. Without autoDefault, Enter in a text box does not press
// the button.
QPushButton* botao(QWidget* dono, const char* nome, const QString& texto)
{
    auto* b = Nomeado(new QPushButton(texto, dono), nome);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

// Upper-case text boxes (plate, kind, mark, numbering, weights).
DBEdit* caixa(QWidget* dono, const char* nome, int largura, bool maiusculas = true)
{
    auto* e = Nomeado(new DBEdit(dono), nome);
    e->setFixedWidth(largura);
    // textEdited comes only from the user's typing, not from setText, so the handler does not call
    // itself again. setText moves the cursor to the end, hence the saved position: typing "b" in
    // the middle of "A1" gives "AB1" with the cursor still after the B.
    if (maiusculas)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t == t.toUpper()) return;
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });
    return e;
}

} // namespace

// One shared set of launchers for the whole program, created on the first call. Each slot stays
// empty until some window assigns it, and calling an empty std::function throws, so callers here
// test the slot before using it.
DocumentosNotaFiscal& documentosNotaFiscal()
{
    static DocumentosNotaFiscal d;
    return d;
}

TformNotaFiscalTransportadoraCad::TformNotaFiscalTransportadoraCad(QWidget* owner, TformNotaFiscalCadastro* janela)
    : TformPadraoCad(owner), m_janela(janela)
{
    setObjectName(QStringLiteral("formNotaFiscalTransportadoraCad"));
    setWindowTitle(QStringLiteral("Emissão da Nota Fiscal"));
    resize(820, 640);
    // This window works on the single note shown by the invoice window, so creating, deleting and
    // moving between records are taken away.
    btnNovo->setVisible(false);
    btnExcluir->setVisible(false);
    for (QPushButton* b : {btnPrimeiro, btnAnterior, btnProximo, btnUltimo}) b->setVisible(false);

    // The carriers by fantasy name.
    cdsTransportadora = new DataSet(dmSYS->SQLConn,
                                    QStringLiteral("SELECT CODTRANSPORTADORA, NOMEFANTASIA FROM ENT_TRANSPORTADORA ORDER BY NOMEFANTASIA"), this);
    cdsCidade = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT CODCIDADE, NOME, SIGLAESTADO FROM CLF_CIDADE ORDER BY NOME"), this);
    cdsCFOP = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT CODCFOP, CFOP, NATUREZA FROM ENS_CFOP ORDER BY CFOP"), this);
    // The :ID parameter has no value yet; showEvent sets it to the note's movement before opening.
    cdsDev = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT * FROM ENS_NOTA_DEVOLUCAO WHERE ID_MOVIMENTO = :ID ORDER BY ID_NOTA_DEVOLUCAO"),
                         this);
    cdsDev->setTabelaAtualizacao(QStringLiteral("ENS_NOTA_DEVOLUCAO"));
    cdsDev->setCamposChave({QStringLiteral("ID_NOTA_DEVOLUCAO")});
    cdsDev->adicionaCampo(QStringLiteral("CHAVENF"), TipoCampo::Texto, 80).setDisplayLabel(QStringLiteral("CHAVE NF"));
    ConfiguraGravacao(*cdsDev);
    cdsDev->setGravacao(DataSet::Gravacao::AplicaECancela);
    // Runs before each row is written, but fills the keys only for a new one; an edited row keeps
    // the keys it has. The code is drawn at posting time, so a row that is cancelled before that
    // does not use one up.
    cdsDev->BeforePost = [this](DataSet& ds) {
        if (ds.State() != DataSet::Estado::Insercao) return;
        f(ds, "ID_MOVIMENTO").SetValue(nota().idMovimento());
        f(ds, "ID_NOTA_DEVOLUCAO").SetValue(dmSYS->NovoCodigo(QStringLiteral("ID_NOTA_DEVOLUCAO")));
    };

    auto* raiz = qobject_cast<QVBoxLayout*>(pnlDados->layout());
    pnNFTrans = Nomeado(new QWidget(pnlDados), "pnNFTrans");
    auto* pl = new QVBoxLayout(pnNFTrans);
    pl->setContentsMargins(0, 0, 0, 0);

    auto* gbTransp = new QGroupBox(QStringLiteral("Transportador / Volumes Transportados"), pnNFTrans);
    auto* g = new QGridLayout(gbTransp);
    auto* frete = Nomeado(new QGroupBox(QStringLiteral("Frete por Conta"), gbTransp), "rgFrete");
    auto* fl = new QHBoxLayout(frete);
    rbEmitente = Nomeado(new QRadioButton(QStringLiteral("Emitente"), frete), "rbEmitente");
    rbDestinatario = Nomeado(new QRadioButton(QStringLiteral("Destinatário"), frete), "rbDestinatario");
    fl->addWidget(rbEmitente);
    fl->addWidget(rbDestinatario);
    g->addWidget(frete, 0, 0, 1, 2);
    dblTransportadora = Nomeado(new DBLookupComboBox(gbTransp), "dblTransportadora");
    dblTransportadora->setMinimumWidth(260);
    sbTransportadora = botao(gbTransp, "sbTransportadora", QStringLiteral("..."));
    g->addWidget(new QLabel(QStringLiteral("Transportadora"), gbTransp), 0, 2);
    g->addWidget(dblTransportadora, 0, 3, 1, 3);
    g->addWidget(sbTransportadora, 0, 6);
    dbePlaca = caixa(gbTransp, "dbePlaca", 90);
    dbePlaca->setMaxLength(10);
    dblCidade = Nomeado(new DBLookupComboBox(gbTransp), "dblCidade");
    dblCidade->setMinimumWidth(200);
    lblUF = Nomeado(new QLabel(gbTransp), "lblUF");
    g->addWidget(new QLabel(QStringLiteral("Placa"), gbTransp), 1, 0);
    g->addWidget(dbePlaca, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Cidade"), gbTransp), 1, 2);
    g->addWidget(dblCidade, 1, 3, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("UF"), gbTransp), 1, 5);
    g->addWidget(lblUF, 1, 6);
    dbeQuantidade = caixa(gbTransp, "dbeQuantidade", 80, false);
    dbeQuantidade->setToolTip(QStringLiteral("Informe apenas . exemplo 10.200"));
    dbeEspecie = caixa(gbTransp, "dbeEspecie", 120);
    dbeMarca = caixa(gbTransp, "dbeMarca", 120);
    dbeNumeroVol = caixa(gbTransp, "dbeNumeroVol", 100);
    dbeNumeroVol->setMaxLength(15);
    dbePesoBruto = caixa(gbTransp, "dbePesoBruto", 100);
    dbePesoBruto->setMaxLength(15);
    dbePesoLiquido = caixa(gbTransp, "dbePesoLiquido", 100);
    dbePesoLiquido->setMaxLength(15);
    dblCFOPTransporte = Nomeado(new DBLookupComboBox(gbTransp), "dblCFOPTransporte");
    int c = 0;
    // Places a label and its control side by side and moves the shared column counter c on by two.
    // In row 2 the labels fall in columns 0, 2 and 4 and the controls in 1, 3 and 5; c must return
    // to 0 before each new row, or the next pair would start at column 6.
    auto par = [&](int linha, const QString& rotulo, QWidget* w) {
        auto* l = new QLabel(rotulo, gbTransp);
        l->setBuddy(w);
        g->addWidget(l, linha, c);
        g->addWidget(w, linha, c + 1);
        c += 2;
    };
    par(2, QStringLiteral("Quantidade"), dbeQuantidade);
    par(2, QStringLiteral("Espécie"), dbeEspecie);
    par(2, QStringLiteral("Marca"), dbeMarca);
    c = 0;
    par(3, QStringLiteral("Número"), dbeNumeroVol);
    par(3, QStringLiteral("Peso Bruto"), dbePesoBruto);
    par(3, QStringLiteral("Peso Líquido"), dbePesoLiquido);
    c = 0;
    par(4, QStringLiteral("CFOP"), dblCFOPTransporte);
    lblRPS = Nomeado(new QLabel(gbTransp), "lblRPS");
    g->addWidget(new QLabel(QStringLiteral("RPS (NFS-e)"), gbTransp), 4, 2);
    g->addWidget(lblRPS, 4, 3);
    pl->addWidget(gbTransp);

    gbServicos = Nomeado(new QGroupBox(QStringLiteral("Observação Serviços e/ou Descrição dos Serviços - Máximo 7 linhas"), pnNFTrans),
                         "gbServicos");
    auto* sl = new QVBoxLayout(gbServicos);
    dbmDescricaoServico = Nomeado(new DBMemo(gbServicos), "dbmDescricaoServico");
    dbmDescricaoServico->setMaximumHeight(90);
    sl->addWidget(dbmDescricaoServico);
    pl->addWidget(gbServicos);

    auto* gbObs = new QGroupBox(QStringLiteral("Dados Adicionais"), pnNFTrans);
    auto* ol = new QVBoxLayout(gbObs);
    dbmObservacao = Nomeado(new DBMemo(gbObs), "dbmObservacao");
    QFont fixa(QStringLiteral("Monospace"));
    fixa.setStyleHint(QFont::TypeWriter);
    fixa.setBold(true);
    dbmObservacao->setFont(fixa);
    dbmObservacao->setMaximumHeight(110);
    ol->addWidget(dbmObservacao);
    pl->addWidget(gbObs);

    // This panel holds what is saved with the note. AtualizaBotoesTransporte enables it as a whole
    // only while the note is in editing, so a control placed inside it inherits that rule.
    raiz->addWidget(pnNFTrans, 1);
    // The return keys are stored row by row, outside the note's editing.
    auto* gbDev = new QGroupBox(QStringLiteral("Chaves das NF de origem (devolução)"), pnlDados);
    auto* dl = new QVBoxLayout(gbDev);
    dbgDev = Nomeado(new DBGrid(gbDev), "dbgDev");
    dbgDev->setDataSet(cdsDev);
    dbgDev->setMaximumHeight(120);
    dl->addWidget(dbgDev);
    auto* dbl = new QHBoxLayout;
    btnInsereDev = botao(gbDev, "btnInsereDev", QStringLiteral("Incluir"));
    btnExcluiDev = botao(gbDev, "btnExcluiDev", QStringLiteral("Excluir"));
    dbl->addWidget(btnInsereDev);
    dbl->addWidget(btnExcluiDev);
    dbl->addStretch();
    dl->addLayout(dbl);
    raiz->addWidget(gbDev);

    // Documents.
    auto* docs = new QHBoxLayout;
    btnNFE2 = botao(pnlDados, "btnNFE2", QStringLiteral("NF-e (CV)"));
    btnNFE = botao(pnlDados, "btnNFE", QStringLiteral("&NF-e (peças)"));
    btnNFSe = botao(pnlDados, "btnNFSe", QStringLiteral("&NFS-e (serviço)"));
    btnImprimir = botao(pnlDados, "btnImprimirForm", QStringLiteral("Im&primir"));
    for (QPushButton* b : {btnNFE2, btnNFE, btnNFSe, btnImprimir}) docs->addWidget(b);
    docs->addStretch();
    raiz->addLayout(docs);
    auto* nfse = new QHBoxLayout;
    nfse->addWidget(new QLabel(QStringLiteral("Situação da tributação"), pnlDados));
    cbSituacaoTributacao = Nomeado(new QComboBox(pnlDados), "cbSituacaoTributacao");
    cbSituacaoTributacao->setEditable(true);
    cbSituacaoTributacao->addItems({QStringLiteral("TRIBUTADA NO PRESTADOR"), QStringLiteral("TRIBUTADA NO TOMADOR"), QStringLiteral("ISENTA"),
                                    QStringLiteral("IMUNE"), QStringLiteral("NAO TRIBUTADA")});
    nfse->addWidget(cbSituacaoTributacao);
    btnSigCorp = botao(pnlDados, "btnSigCorp", QStringLiteral("NFSe SigCorp"));
    nfse->addWidget(btnSigCorp);
    nfse->addWidget(new QLabel(QStringLiteral("Link impressão NFSe SigCorp"), pnlDados));
    edtLinkNFsESigCorp = Nomeado(new QLineEdit(pnlDados), "edtLinkNFsESigCorp");
    edtLinkNFsESigCorp->setReadOnly(true);
    nfse->addWidget(edtLinkNFsESigCorp, 1);
    raiz->addLayout(nfse);

    // The freight buttons are not bound to a field, so each click writes its code: 1 for Emitente,
    // 2 for Destinatário. The signal is clicked rather than toggled because setChecked does not
    // emit it, which lets mostraFrete set the buttons without writing back to the note.
    connect(rbEmitente, &QRadioButton::clicked, this, [this] {
        if (nota().nota().emEdicao()) f(nota().nota(), "CODTIPOFRETE").SetValue(1);
    });
    connect(rbDestinatario, &QRadioButton::clicked, this, [this] {
        if (nota().nota().emEdicao()) f(nota().nota(), "CODTIPOFRETE").SetValue(2);
    });
    // Changes made by the program count too, so the state label also follows the city when the box
    // moves to another row's value.
    connect(dblCidade, &QComboBox::currentIndexChanged, this, [this] { mostraUF(); });
    // The carriers register, then the list again so that a new carrier can be chosen at once.
    connect(sbTransportadora, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // The register opens only when its data module exists; the list is reloaded either
            // way.
            if (dmENT) AbreFormModal<TformTransportadoraCadastro>(this);
            cdsTransportadora->Close();
            cdsTransportadora->Open();
        });
    });
    connect(btnInsereDev, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnInsereDevClick(); }); });
    connect(btnExcluiDev, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnExcluiDevClick(); }); });
    connect(btnNFE2, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnNFE2Click(); }); });
    connect(btnNFE, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // The movement id must be positive, meaning there is a note to export; the slot is
            // tested again because calling it empty would throw.
            if (!documentosNotaFiscal().exportacaoTxt || nota().idMovimento() <= 0) return;
            documentosNotaFiscal().exportacaoTxt(this, nota().idMovimento());
            // The export keeps on the note the observations typed in it.
            if (nota().mov().Active() && !nota().mov().emEdicao()) nota().mov().Refresh();
            recarregaNota();
        });
    });
    // The click handlers run inside ExecutaAcao, so an exception thrown by a document or by the
    // database surfaces there and not in Qt's event loop.
    connect(btnNFSe, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnNFSeClick(); }); });
    connect(btnSigCorp, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnSigCorpClick(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (documentosNotaFiscal().formulario) documentosNotaFiscal().formulario(this, nota().idMovimento());
        });
    });
}

TformNotaFiscalTransportadoraCad::~TformNotaFiscalTransportadoraCad() = default;

// The note belongs to the invoice window. Both windows act on the same object, so an edit started
// here is an edit of that window's note, and m_janela must outlive this dialog.
NotaFiscal& TformNotaFiscalTransportadoraCad::nota() const { return m_janela->nota(); }

// Binding happens on show rather than in the constructor, because it needs the note's current
// movement and open data sets. It runs again on every show, so the steps have to bear repetition.
// The base class goes first, then visibility, data, bindings and finally the unbound displays.
void TformNotaFiscalTransportadoraCad::showEvent(QShowEvent* e)
{
    TformPadraoCad::showEvent(e);
    btnNFE2->setVisible(true);
    // These two buttons depend on the system parameters, read again at each show. Visibility is
    // separate from enabling, which AtualizaBotoesTransporte decides.
    btnNFE->setVisible(PegaParametro(QStringLiteral("GE_NFE")).Ligado());
    btnNFSe->setVisible(PegaParametro(QStringLiteral("GE_NFSE")).Ligado());
    const bool entrada = dmENS->qryImpMercTag != 1;
    Q_UNUSED(entrada);
    DataSet& t = nota().transporte();
    if (!t.Active()) t.Open();
    cdsCidade->Open();
    cdsTransportadora->Open();
    cdsCFOP->Open();
    // Closing first makes Open run the query again with the id of the note now shown, instead of
    // keeping the keys of an earlier one.
    cdsDev->Close();
    cdsDev->setParametro(QStringLiteral("ID"), nota().idMovimento());
    cdsDev->Open();
    // Only the key is displayed, which makes it column 0 for the width set next; the id columns
    // brought by SELECT * stay out of the grid.
    dbgDev->modelo()->defineColunas({QStringLiteral("CHAVENF")});
    dbgDev->setColumnWidth(0, 420);
    dblTransportadora->setLista(cdsTransportadora, QStringLiteral("CODTRANSPORTADORA"), QStringLiteral("NOMEFANTASIA"));
    // The carrier is stored on the movement row, while the vehicle's city and the transport CFOP
    // below go to the transport row t.
    dblTransportadora->setCampo(&nota().mov(), QStringLiteral("CODTRANSPORTADORA"));
    dblCidade->setLista(cdsCidade, QStringLiteral("CODCIDADE"), QStringLiteral("NOME"));
    dblCidade->setCampo(&t, QStringLiteral("CODCIDADE"));
    dblCFOPTransporte->setLista(cdsCFOP, QStringLiteral("CODCFOP"), QStringLiteral("CFOP"));
    dblCFOPTransporte->setCampo(&t, QStringLiteral("CODCFOP_TRANSPORTE"));
    const std::pair<DBEdit*, const char*> caixas[] = {{dbePlaca, "PLACA"},       {dbeQuantidade, "QUANTIDADE"},   {dbeEspecie, "ESPECIE"},
                                                      {dbeMarca, "MARCA"},       {dbeNumeroVol, "NUMERO"},        {dbePesoBruto, "PESOBRUTO"},
                                                      {dbePesoLiquido, "PESOLIQUIDO"}};
    // All these boxes write to the transport row; a new one needs an entry in this table as well
    // as its creation in the constructor.
    for (const auto& [e2, c] : caixas) e2->setCampo(&t, QLatin1String(c));
    dbmDescricaoServico->setCampo(&t, QStringLiteral("DESCRICAOSERVICO"));
    // The observation is a field of the movement, unlike the services description just above.
    dbmObservacao->setCampo(&nota().mov(), QStringLiteral("OBSERVACAO"));
    if (!PegaParametro(QStringLiteral("ES_EXIBIR_SERV_NF")).Ligado()) gbServicos->setVisible(false);
    DataSet& nf = nota().nota();
    // An RPS number is shown only for a note that is not an entry and that has a fiscal row;
    // otherwise the label is blank.
    lblRPS->setText(!nota().entrada() && nf.Active() && !nf.IsEmpty() ? f(nf, "RPS").AsString() : QString());
    edtLinkNFsESigCorp->setText(nf.Active() && !nf.IsEmpty() ? f(nf, "LINKS_NFSE_IMPRESSAO").AsString() : QString());
    // A link longer than the box would otherwise show its end; the cursor at 0 brings its
    // beginning into view.
    edtLinkNFsESigCorp->setCursorPosition(0);
    mostraFrete();
    mostraUF();
    AtualizaBotoesTransporte();
}

// Copies CODTIPOFRETE to the two radio buttons. It has to be called whenever the field may have
// changed other than by a click, since nothing binds them.
void TformNotaFiscalTransportadoraCad::mostraFrete()
{
    DataSet& nf = nota().nota();
    // An empty data set still counts when it is in editing, because a row being inserted already
    // has a value to show. In the other cases the code is 0, which matches neither button.
    const int frete = nf.Active() && (!nf.IsEmpty() || nf.emEdicao()) ? int(f(nf, "CODTIPOFRETE").AsInteger()) : 0;
    // Qt does not let the checked button of an exclusive group be unchecked by setChecked(false).
    // Exclusivity is lifted for the moment so that code 0 can clear both, then restored for the
    // user's clicks.
    for (QRadioButton* r : {rbEmitente, rbDestinatario}) r->setAutoExclusive(false);
    rbEmitente->setChecked(frete == 1);
    rbDestinatario->setChecked(frete == 2);
    for (QRadioButton* r : {rbEmitente, rbDestinatario}) r->setAutoExclusive(true);
}

void TformNotaFiscalTransportadoraCad::mostraUF()
{
    const QVariant cidade = dblCidade->currentData();
    // The state comes from the city list already loaded in cdsCidade, so that set must be open.
    // Spaces around the value are trimmed, and no chosen city gives a blank label.
    lblUF->setText(cidade.isValid() ? cdsCidade->Lookup(QStringLiteral("CODCIDADE"), cidade.toInt(), QStringLiteral("SIGLAESTADO")).toString().trimmed()
                                    : QString());
}

// Derives every button's state from whether the note is in editing. It keeps no state of its own,
// so each method that starts or ends an edit, or changes the rows of cdsDev, must call it
// afterwards.
void TformNotaFiscalTransportadoraCad::AtualizaBotoesTransporte()
{
    const bool ed = nota().editando();
    // Editing can start only on a note with an id that is not closed.
    btnAlterar->setEnabled(!ed && nota().idMovimento() > 0 && !nota().fechada());
    btnSalvar->setEnabled(ed);
    btnCancelar->setEnabled(ed);
    btnFechar->setEnabled(!ed);
    // Documents wait until editing ends, so that they are not issued from values still unsaved.
    // The slots are read on each call, so a document installed later takes effect at the next
    // update.
    btnImprimir->setEnabled(!ed && static_cast<bool>(documentosNotaFiscal().formulario));
    btnNFE2->setEnabled(!ed && static_cast<bool>(documentosNotaFiscal().emissaoNFe));
    btnNFE->setEnabled(!ed && static_cast<bool>(documentosNotaFiscal().exportacaoTxt));
    btnNFSe->setEnabled(!ed && static_cast<bool>(documentosNotaFiscal().nfse));
    btnSigCorp->setEnabled(!ed && nota().idMovimento() > 0);
    pnNFTrans->setEnabled(ed);
    // The return keys do not depend on ed: they can be added or removed with the note in
    // navigation or in editing.
    btnInsereDev->setEnabled(nota().idMovimento() > 0);
    btnExcluiDev->setEnabled(nota().idMovimento() > 0 && !cdsDev->IsEmpty());
    ColoreCampos(this, ed ? CorEdicao : CorNavegacao);
}

// The NFS-e of the note through the municipal service: the link and authenticity code shown, the
// link opened and kept on the note; a rejection shows the service's texts and changes nothing.
void TformNotaFiscalTransportadoraCad::btnSigCorpClick()
{
    if (nota().idMovimento() <= 0) return;
    try {
        // Only NFSe::Recusa is handled here; any other exception goes on to ExecutaAcao. The note
        // is reloaded before the message, so the new link is already in the window behind it.
        const QString texto = NFSe::EmiteDaNota(nota().idMovimento(), cbSituacaoTributacao->currentText());
        recarregaNota();
        Dialogos::MostraAviso(texto, QStringLiteral("NFS-e"));
    } catch (const NFSe::Recusa& r) {
        Dialogos::MostraAviso(r.mensagens().join(QLatin1Char('\n')));
    }
}

// The portal's upload file of the note; the RPS number it was given is shown.
void TformNotaFiscalTransportadoraCad::btnNFSeClick()
{
    if (!documentosNotaFiscal().nfse || nota().idMovimento() <= 0) return;
    documentosNotaFiscal().nfse(this, nota().idMovimento());
    recarregaNota();
}

// The note's fiscal row as the NFS-e left it (RPS number, print link).
void TformNotaFiscalTransportadoraCad::recarregaNota()
{
    DataSet& nf = nota().nota();
    // A fiscal row in editing is left alone, so that a refresh does not interfere with values not
    // yet saved.
    if (nf.emEdicao() || !nf.Active()) return;
    nf.Refresh();
    lblRPS->setText(!nota().entrada() && !nf.IsEmpty() ? f(nf, "RPS").AsString() : QString());
    edtLinkNFsESigCorp->setText(!nf.IsEmpty() ? f(nf, "LINKS_NFSE_IMPRESSAO").AsString() : QString());
    edtLinkNFsESigCorp->setCursorPosition(0);
}

// Puts the note in editing and then fills in defaults. If Alterar() answers false nothing has been
// touched here, and the window stays in navigation.
void TformNotaFiscalTransportadoraCad::btnAlterarClick()
{
    if (nota().editando() || nota().idMovimento() <= 0) return;
    if (!nota().Alterar()) return;
    DataSet& m = nota().mov();
    // The default text goes in only when the observation is blank, so typed text is never
    // replaced. The two parameters are joined by a carriage return: "A" and "B" give A and B on
    // separate lines, and if both are blank the field is left as it was.
    if (f(m, "OBSERVACAO").AsString().trimmed().isEmpty()) {
        const QString o1 = PegaParametro(QStringLiteral("ES_OBS_NF_1")).Texto().trimmed();
        const QString o2 = PegaParametro(QStringLiteral("ES_OBS_NF_2")).Texto().trimmed();
        if (!o1.isEmpty() || !o2.isEmpty()) f(m, "OBSERVACAO").SetValue(o1 + QLatin1Char('\r') + o2);
    }
    DataSet& nf = nota().nota();
    // Without a choice the freight falls to code 1, the one rbEmitente writes. A null is tested,
    // so a code already stored is kept.
    if (f(nf, "CODTIPOFRETE").IsNull()) f(nf, "CODTIPOFRETE").SetValue(1);
    DataSet& t = nota().transporte();
    // A note may not have a transport row yet; the bound boxes need one to write to, so it is
    // appended in that case and edited otherwise.
    if (t.IsEmpty()) t.Append();
    else t.Edit();
    // Comes after the default above, so that the button for code 1 appears checked.
    mostraFrete();
    AtualizaBotoesTransporte();
    dbePlaca->setFocus();
}

void TformNotaFiscalTransportadoraCad::btnSalvarClick()
{
    if (!nota().editando()) return;
    TformPadraoCad::btnSalvarClick();
    // An editor can hold typed text that has not reached its field. It has to be confirmed before
    // Post, or the last box typed in would be saved with its old value. findChildren searches the
    // whole window; the memos are not in that list and are handled next.
    for (auto* e : findChildren<DBEdit*>())
        if (e->ligacao()->pendente()) e->ligacao()->confirma();
    for (auto* m : {dbmObservacao, dbmDescricaoServico})
        if (m->ligacao()->pendente()) m->ligacao()->confirma();
    DataSet& mov = nota().mov();
    mov.Post();
    // A result above 0 means the update failed. The movement goes back to editing with the values
    // still there, and the buttons need no update because the state seen by the user has not
    // changed.
    if (mov.ApplyUpdates(0) > 0) {
        mov.Edit();
        return;
    }
    cdsDev->Refresh();
    // The width is set again after the refresh, as showEvent does after opening.
    dbgDev->setColumnWidth(0, 420);
    AtualizaBotoesTransporte();
}

void TformNotaFiscalTransportadoraCad::btnCancelarClick()
{
    if (!nota().editando()) return;
    nota().mov().Cancel();
    // The bound controls follow the data set, but the radio buttons have to be set back to the
    // stored freight by hand.
    mostraFrete();
    AtualizaBotoesTransporte();
}

// Escape and the window's close button both arrive here in a QDialog. Refusing while the note is
// in editing obliges the user to save or cancel first, so the invoice window does not get its note
// back half edited.
void TformNotaFiscalTransportadoraCad::reject()
{
    if (nota().editando()) {
        Dialogos::Mensagem(QStringLiteral("Registro está em modo de Ediçao!"));
        return;
    }
    QDialog::reject();
}

void TformNotaFiscalTransportadoraCad::btnInsereDevClick()
{
    if (nota().idMovimento() <= 0) return;
    // Used as a plain notice: there is one button and the answer is not looked at.
    Dialogos::Pergunta(QStringLiteral("Atenção!"),
                       QStringLiteral("O CNPJ/CPF da chave a ser informada da NF de origem, deve ser o mesmo do destinatário desta NF: ") +
                           nota().parte().nome + QStringLiteral(". Verifique!"),
                       QStringLiteral("OK"));
    // A key still being typed is stored first, which runs BeforePost and gives the row its ids,
    // before another row is started.
    if (cdsDev->emEdicao()) cdsDev->Post();
    cdsDev->Append();
    dbgDev->setFocus();
    dbgDev->editaColuna(QStringLiteral("CHAVENF"));
    AtualizaBotoesTransporte();
}

void TformNotaFiscalTransportadoraCad::btnExcluiDevClick()
{
    // A row in editing is cancelled first. If that was the only one, the set is now empty and
    // there is nothing to delete.
    if (cdsDev->emEdicao()) cdsDev->Cancel();
    if (cdsDev->IsEmpty()) return;
    cdsDev->Delete();
    AtualizaBotoesTransporte();
}

void TformNotaFiscalTransportadoraCad::btnNFE2Click()
{
    auto& emissao = documentosNotaFiscal().emissaoNFe;
    if (!emissao || nota().editando()) return;
    // A key still in the grid's editor state is posted so that it is stored before the issuing
    // form opens.
    if (cdsDev->emEdicao()) cdsDev->Post();
    // Translates the buttons into the form's item index, which is one less than the stored code:
    // Emitente (code 1) gives 0, Destinatário (code 2) gives 1, and neither checked gives -1.
    const int frete = rbEmitente->isChecked() ? 0 : rbDestinatario->isChecked() ? 1 : -1;
    emissao(this, nota().idMovimento(), nota().entrada(), frete);
}
