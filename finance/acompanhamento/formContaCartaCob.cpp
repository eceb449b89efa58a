/*
 * Prints collection letters, one customer at a time or as a lot, and puts them in the customers'
 * history. TformContaCartaCob prints a chosen model and records it at once; TformContaHistCob
 * extends it with the list of earlier letters. In TformContaLoteCartaCob the lot itself belongs to
 * CartasCobranca: a button changes it there and carrega reads it back into the grid and m_ids.
 * Letters printed from the lot are first marked as issued and go to the history when the window
 * closes. CO_CARTA_AUTOMATICA can switch that window to a mode without manual changes.
 */
#include "finance/acompanhamento/formContaCartaCob.h"

#include "finance/acompanhamento/CartasCobranca.h"
#include "finance/acompanhamento/ComponentesCobranca.h"
#include "finance/formContaCadastro.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/formRelVideo.h"
#include "platform/core/Codificacao.h"
#include "platform/core/Formatacao.h"
#include "platform/devices/Portas.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/CadastrosAuxiliares.h"
#include "registers/clientes/TextoCarta.h"
#include "registers/clientes/formCliforTextoCarta.h"

#include <QComboBox>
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

namespace {

// Only the text "2" turns the automatic letters on; an empty or different value leaves them
// manual.
bool automaticaCarta() { return PegaParametroOuVazio(QStringLiteral("CO_CARTA_AUTOMATICA")).Texto().trimmed() == QLatin1String("2"); }

} // namespace

// --- letter and history -----------------------------------------------------------------------

TformContaCartaCob::TformContaCartaCob(QWidget* parent, int idCliFor, Currency valorAcordo)
    : QDialog(parent), m_idCliFor(idCliFor), m_acordo(valorAcordo)
{
    setObjectName(QStringLiteral("formContaCartaCob"));
    setWindowTitle(QStringLiteral("Carta de Cobrança"));
    cbModelo = Nomeado(new QComboBox(this), "cbModelo");
    btnCadastro = ComponentesCobranca::Botao(this, "btnCadastro", QStringLiteral("..."), QStringLiteral("Cadastro de Tipo de Contrato"));
    btnImprimir = ComponentesCobranca::Botao(this, "btnImprimir", QStringLiteral("&Imprimir"));
    btnFechar = ComponentesCobranca::Botao(this, "btnFechar", QStringLiteral("&Fechar"));
    auto* rotulo = new QLabel(QStringLiteral("Modelo da Carta"), this);
    rotulo->setBuddy(cbModelo);
    auto* lm = new QHBoxLayout;
    lm->addWidget(rotulo);
    lm->addWidget(cbModelo, 1);
    lm->addWidget(btnCadastro);
    auto* lb = new QHBoxLayout;
    lb->addStretch();
    lb->addWidget(btnImprimir);
    lb->addWidget(btnFechar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(lm);
    l->addLayout(lb);
    carregaModelos(true);
    connect(btnCadastro, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            CadastrosAuxiliares::Abre(QStringLiteral("actCadCartasExecute"));
            // The object name tells the two windows apart: the derived one renames itself and so
            // gets all models here, not only those with CARTACOB 'S'. Changing the name changes
            // the filter.
            carregaModelos(objectName() == QLatin1String("formContaCartaCob"));
        });
    });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 110);
}

// Refills the box and keeps the choice by its key, not its position. Index 0 is the blank entry
// with key 0. If key 7 was chosen and its model is gone, findData gives -1 and the blank entry is
// selected.
void TformContaCartaCob::carregaModelos(bool soCobranca)
{
    const int atual = cbModelo->currentData().toInt();
    cbModelo->clear();
    cbModelo->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCARTA, NOME FROM CLF_CARTA ") +
                                 (soCobranca ? QStringLiteral("WHERE TRIM(CARTACOB) = 'S' ") : QString()) + QStringLiteral("ORDER BY NOME"));
    while (q.next()) cbModelo->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    const int i = cbModelo->findData(atual);
    cbModelo->setCurrentIndex(i > 0 ? i : 0);
}

void TformContaCartaCob::btnImprimirClick()
{
    const int codCarta = cbModelo->currentData().toInt();
    if (codCarta <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Escolha o Modelo!"));
        cbModelo->setFocus();
        return;
    }
    TextoCarta::Pedido pedido;
    pedido.tipo = QStringLiteral("CARTACOB");
    pedido.valorAcordo = m_acordo;
    ImprimeCartaCliFor(this, codCarta, m_idCliFor, pedido);
    // The history is written only after the print call has returned, so an exception while
    // printing skips both the entry and the closing of the window.
    CartasCobranca::RegistraHistorico(m_idCliFor, codCarta, DataServidor());
    accept();
}

// The base constructor has already built the model row, the buttons and their connections, and
// loaded the collection models; this one adds the name and the grid and loads the models again
// without the filter.
TformContaHistCob::TformContaHistCob(QWidget* parent, int idCliFor) : TformContaCartaCob(parent, idCliFor)
{
    setObjectName(QStringLiteral("formContaHistCob"));
    setWindowTitle(QStringLiteral("Histórico de Cartas"));
    lblNome = Nomeado(new QLabel(this), "lblNome");
    dbgHistorico = ComponentesCobranca::Grade(this, "dbgHistorico", {QStringLiteral("Dt.Emissão"), QStringLiteral("Modelo da Carta")});
    dbgHistorico->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto* caixa = new QFormLayout;
    caixa->addRow(QStringLiteral("Nome/Razão Social"), lblNome);
    // The cast relies on the base constructor installing a QVBoxLayout. Positions 0 and 1 put the
    // name and the grid above the base's model row and buttons.
    auto* l = static_cast<QVBoxLayout*>(layout());
    l->insertLayout(0, caixa);
    l->insertWidget(1, dbgHistorico, 1);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {idCliFor});
    lblNome->setText(q.next() ? q.value(0).toString().trimmed() : QString());
    carregaModelos(false);
    carregaHistorico();
    resize(520, 360);
}

void TformContaHistCob::carregaHistorico()
{
    const QList<CartasCobranca::Historico> h = CartasCobranca::HistoricoCliente(m_idCliFor);
    dbgHistorico->setRowCount(int(h.size()));
    for (int i = 0; i < h.size(); ++i) {
        dbgHistorico->setItem(i, 0, new QTableWidgetItem(ComponentesCobranca::TextoData(h[i].emissao)));
        dbgHistorico->setItem(i, 1, new QTableWidgetItem(h[i].modelo));
    }
}

// --- the letters lot ---------------------------------------------------------------------------

// Closing the lot window or the statement window: the printed letters go to the history (with
// the automatic letters without a question).
void DocumentaCartasAoFechar()
{
    if (!CartasCobranca::TemImpressas()) return;
    if (automaticaCarta()) {
        Dialogos::MostraAviso(QStringLiteral("As cartas serão documentadas automaticamente!"));
        CartasCobranca::DocumentaCartasLote();
        return;
    }
    if (Dialogos::Confirma(QStringLiteral("Importante!!!\n\nSe você ainda não documentou a emissão das cartas,\npoderá fazê-lo agora.\n\n"
                                          "A documentação permite que você consulte no futuro todas as cartas\nenviadas para um determinado cliente, "
                                          "bem como gerencia\na emissão das próximas cartas de cobrança.\n\n"
                                          "Gravar no histórico as cartas emitidas para cada cliente?")))
        CartasCobranca::DocumentaCartasLote();
}

TformContaLoteCartaCob::TformContaLoteCartaCob(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formContaLoteCartaCob"));
    setWindowTitle(QStringLiteral("Lote de Emissão de Carta de Cobrança"));
    dbgLote = ComponentesCobranca::Grade(this, "dbgLote",
                         {QStringLiteral("Nome do Cliente"), QStringLiteral("Saldo Devedor"), QStringLiteral("Maior Atraso"), QStringLiteral("Modelo da Carta"),
                          QStringLiteral("Imprimir?"), QStringLiteral("Dt.Proces."), QStringLiteral("Impresso em")});
    dbgLote->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    gbCliente = Nomeado(new QGroupBox(QStringLiteral("Cliente"), this), "gbCliente");
    edCliente = Nomeado(new QLineEdit(gbCliente), "edCliente");
    btnAdicionar = ComponentesCobranca::Botao(gbCliente, "btnAdicionar", QStringLiteral("&Adicionar"));
    m_cliente = std::make_unique<ComponentesCobranca::CampoCliente>(edCliente);
    auto* lc = new QHBoxLayout(gbCliente);
    lc->addWidget(edCliente, 1);
    lc->addWidget(btnAdicionar);
    btnAtualizar = ComponentesCobranca::Botao(this, "btnAtualizar", QStringLiteral("Atuali&zar"), QStringLiteral("Negociar Contas selecionadas"));
    btnModelo = ComponentesCobranca::Botao(this, "btnModelo", QStringLiteral("&Modelo"));
    btnStatus = ComponentesCobranca::Botao(this, "btnStatus", QStringLiteral("Stat&us"), QStringLiteral("Mudar Status do Lançamento"));
    btnExcluir = ComponentesCobranca::Botao(this, "btnExcluir", QStringLiteral("E&xcluir"));
    btnEsvaziar = ComponentesCobranca::Botao(this, "btnEsvaziar", QStringLiteral("&Esvaziar"));
    btnImprimir = ComponentesCobranca::Botao(this, "btnImprimir", QStringLiteral("Im&primir"));
    btnFechar = ComponentesCobranca::Botao(this, "btnFechar", QStringLiteral("&Fechar"));
    auto* lb = new QHBoxLayout;
    for (QPushButton* b : {btnAtualizar, btnModelo, btnStatus, btnExcluir, btnEsvaziar, btnImprimir, btnFechar}) lb->addWidget(b);
    auto* l = new QVBoxLayout(this);
    l->addWidget(gbCliente);
    l->addWidget(dbgLote, 1);
    l->addLayout(lb);
    resize(900, 520);

    // Read once for the life of the window. In automatic mode just printing and closing remain;
    // the lot can still be rebuilt although btnAtualizar is disabled, because btnImprimirClick
    // offers it for an empty lot.
    m_automatica = automaticaCarta();
    if (m_automatica) {
        for (QPushButton* b : {btnExcluir, btnModelo, btnStatus, btnEsvaziar, btnAtualizar}) b->setEnabled(false);
        gbCliente->hide();
    }
    connect(edCliente, &QLineEdit::editingFinished, this, [this] { ExecutaAcao([this] { m_cliente->acha(); }); });
    connect(btnAdicionar, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // A text that resolves to no customer adds nothing. Otherwise the added customer's row
            // is selected and the field is emptied and focused for the next one.
            if (!m_cliente->acha()) return;
            const int id = m_cliente->id();
            CartasCobranca::Adiciona(id, edCliente->text().trimmed());
            carrega(id);
            m_cliente->limpa();
            edCliente->setFocus();
        });
    });
    connect(btnAtualizar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAtualizarClick(); }); });
    connect(btnModelo, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (atual() <= 0) return;
            // The key is kept aside because carrega rebuilds m_ids; passing it back leaves the
            // same customer selected after the change.
            const int id = atual();
            CartasCobranca::ProximoModelo(id);
            carrega(id);
        });
    });
    connect(btnStatus, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (atual() <= 0) return;
            const int id = atual();
            CartasCobranca::AlternaImpressao(id);
            carrega(id);
        });
    });
    connect(btnExcluir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (atual() <= 0 || !Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
            CartasCobranca::Exclui(atual());
            carrega();
        });
    });
    connect(btnEsvaziar, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (!Dialogos::Confirma(QStringLiteral("Esvaziar lote de cobrança?"))) return;
            CartasCobranca::Esvazia();
            carrega();
        });
    });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    carrega();
}

TformContaLoteCartaCob::~TformContaLoteCartaCob() = default;

// m_ids runs parallel to the grid rows, so row 2 belongs to m_ids[2]. Sorting the grid by itself
// would break that pairing and make the buttons act on another customer. No current row (-1) gives
// 0, which the row buttons take as nothing selected.
int TformContaLoteCartaCob::atual() const
{
    const int r = dbgLote->currentRow();
    return r >= 0 && r < m_ids.size() ? m_ids[r] : 0;
}

// Reads the lot anew and selects the row of idAtual. With keys 5, 9 and 12 in the lot, idAtual 9
// selects row 1, and 20, which is not there, selects row 0; an empty lot selects nothing.
void TformContaLoteCartaCob::carrega(int idAtual)
{
    const QList<CartasCobranca::LinhaLote> lote = CartasCobranca::Lote();
    m_ids.clear();
    dbgLote->setRowCount(int(lote.size()));
    int linha = lote.isEmpty() ? -1 : 0;
    for (int i = 0; i < lote.size(); ++i) {
        const CartasCobranca::LinhaLote& c = lote[i];
        m_ids << c.idCliFor;
        // The order follows the headers given to dbgLote. An invalid date formats as an empty
        // text, so a row without an issue date shows a blank last column.
        const QStringList t{c.cliente, FormataFloat(QStringLiteral("#,##0.00"), c.saldoDevedor), QString::number(c.maiorAtraso), c.modelo, c.imprimir,
                            c.processamento.toString(QStringLiteral("dd/MM/yyyy")), c.emissao.toString(QStringLiteral("dd/MM/yyyy"))};
        for (int k = 0; k < t.size(); ++k) {
            auto* item = new QTableWidgetItem(t[k]);
            if (k == 1 || k == 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dbgLote->setItem(i, k, item);
        }
        if (c.idCliFor == idAtual) linha = i;
    }
    if (linha >= 0) dbgLote->setCurrentCell(linha, 0);
}

// perguntar is false when the caller has already asked, as btnImprimirClick does for an empty lot.
// Refusing the first question only reloads the grid; refusing the second, asked when the lot has
// letters, leaves everything as it is.
void TformContaLoteCartaCob::btnAtualizarClick(bool perguntar)
{
    if (perguntar && !Dialogos::Confirma(QStringLiteral("Atualizar lote de cobrança?"))) {
        carrega();
    } else {
        if (!m_ids.isEmpty() && !m_automatica && !Dialogos::Confirma(ComponentesCobranca::PerguntaEsvaziarLote())) return;
        CartasCobranca::Reconstroi();
        carrega();
    }
    // m_ids was refreshed by carrega, so this looks at the lot as it is now. Automatic mode goes
    // on to printing after either branch. The two methods cannot call each other endlessly:
    // btnImprimirClick calls back only for an empty lot, and an empty lot stops here.
    if (!m_ids.isEmpty() && m_automatica) btnImprimirClick();
}

void TformContaLoteCartaCob::btnImprimirClick()
{
    if (m_ids.isEmpty()) {
        if (Dialogos::Confirma(QStringLiteral("Lote vazio! Atualizar lote de cobrança?"))) btnAtualizarClick(false);
        return;
    }
    // Answers are button numbers starting at 1. Here 3 is Cancelar and ends the run, while in the
    // next question 3 is a valid choice (Matricial/Vídeo), hence the two different tests.
    const int quem = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Imprimir apenas o cliente:"), QStringLiteral("Selecionado"),
                                        QStringLiteral("Todos"), QStringLiteral("Cancelar"));
    if (quem != 1 && quem != 2) return;
    const int tipo = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Tipo de Impressão:"), QStringLiteral("Impres.Matricial"),
                                        QStringLiteral("Jato Tinta/Laser"), QStringLiteral("Matricial/Vídeo"));
    if (tipo < 1 || tipo > 3) return;
    // Taken before the reload: it is the customer to print when only the selected one was asked
    // for, and the row to return to at the end.
    const int lembrado = atual();
    const CartasCobranca::Destino destino = tipo == 1 ? CartasCobranca::Destino::Matricial
        : tipo == 2                                   ? CartasCobranca::Destino::Laser
                                                      : CartasCobranca::Destino::Video;
    const CartasCobranca::Impressao imp = CartasCobranca::MontaLote(quem == 1 ? lembrado : 0, destino);
    QByteArray bytes;
    // The printer port and the text file get Windows-1252 bytes with CR LF after each line; the
    // laser branch works from imp.linhas and does not use them.
    for (const QString& l : imp.linhas) bytes += Codificacao::paraWindows1252(l) + "\r\n";
    if (destino == CartasCobranca::Destino::Matricial) {
        // A blank parameter falls back to LPT1. Marking comes after sending, so an exception on
        // the port leaves the letters unmarked.
        const QString porta = PegaParametroOuVazio(QStringLiteral("CO_PORTA_CARTACOB")).Texto().trimmed();
        Portas::envia(porta.isEmpty() ? QStringLiteral("LPT1") : porta, bytes);
        CartasCobranca::MarcaEmitidas(imp.clientes);
    } else if (destino == CartasCobranca::Destino::Video) {
        // The text goes to the file and then to the viewer, which gets the lines directly. This
        // branch does not call MarcaEmitidas, so opening the letters on screen does not by itself
        // mark them as issued.
        Portas::envia(QStringLiteral("C:\\REL.TXT"), bytes);
        TformRelVideo v(this);
        v.Modo = QStringLiteral("V");
        v.Linhas = imp.linhas;
        Dialogos::Modal(v);
    } else {
        // Each line becomes a LinhaImpressa with only its text set, and the whole run goes to the
        // preview as one Definicao, however many customers it covers.
        QList<TextoCarta::LinhaImpressa> linhas;
        for (const QString& l : imp.linhas) {
            TextoCarta::LinhaImpressa li;
            li.texto = l;
            linhas << li;
        }
        TextoCarta::Carta carta;
        carta.nome = QStringLiteral("Carta de Cobrança");
        Relatorio::Saida::previa(Relatorio::diagrama(TextoCarta::Definicao(carta, QStringLiteral("CARTACOB"), linhas, TextoCarta::EmpresaAtual(),
                                                                           PegaParametroOuVazio(QStringLiteral("CF_CARTA_SEMCAB")).Ligado(), false)),
                                 QStringLiteral("Cartas de Cobrança"));
        CartasCobranca::MarcaEmitidas(imp.clientes);
    }
    carrega(lembrado);
}

// QDialog sends accept, reject and the window's close button through done, so the history step
// runs whichever way the window is closed. It comes before QDialog::done, while the window is
// still open behind the question.
void TformContaLoteCartaCob::done(int r)
{
    ExecutaAcao([] { DocumentaCartasAoFechar(); });
    QDialog::done(r);
}

namespace {

// The accounts browser's letter and history buttons, and the menu entry of the letters lot.
const bool ganchosCartas = [] {
    // Starts from the hooks already set and puts the whole set back, so entries made by other
    // files, such as cadastroSPC, survive in whatever order the files initialize.
    GanchosContas::Ganchos g = GanchosContas::Atuais();
    g.cartaCobranca = [](QWidget* dono, int idCliFor, Currency totalAcordo) {
        TformContaCartaCob f(dono, idCliFor, totalAcordo);
        Dialogos::Modal(f);
    };
    g.historicoCartas = [](QWidget* dono, int idCliFor) {
        TformContaHistCob f(dono, idCliFor);
        Dialogos::Modal(f);
    };
    GanchosContas::Define(std::move(g));
    MenuPrincipal::Registra({{QStringLiteral("Cobrança"), QStringLiteral("Cartas de Co&brança")}, QStringLiteral("Cobrança"),
                             QStringLiteral("Cartas de Cobrança"), [] { AbreFormModal<TformContaLoteCartaCob>(formPrincipal); }, {}, {},
                             QStringLiteral("actLoteCartaCobExecute")});
    return true;
}();

} // namespace
