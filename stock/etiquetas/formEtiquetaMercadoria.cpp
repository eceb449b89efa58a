/*
 * Runs the window that fills a shared batch of product labels and prints it. A product can be
 * picked by typed code, system id, description or F6, and these paths all end in
 * escolheMercadoria, which keeps id, description and grade list in step. Adding, deleting and
 * emptying change the stored batch and then call recarregaLote, so the grid shows what is stored.
 * A print run turns batch and settings into label lines, passes them to one of several layout
 * branches, and afterwards offers to remove those same lines from the batch.
 */
#include "stock/etiquetas/formEtiquetaMercadoria.h"

#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formParametrosConfig.h"
#include "framework/formPrincipal.h"
#include "framework/formRelVideo.h"
#include "framework/formgeImpressao.h"
#include "platform/core/Texto.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/devices/Portas.h"
#include "platform/report/Saida.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/dmEST.h"
#include "stock/etiquetas/FolhaEtiquetas.h"
#include "stock/etiquetas/LayoutsEtiqueta.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace Etiquetas;

TformEtiquetaMercadoria::TformEtiquetaMercadoria(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEtiquetaMercadoria"));
    setWindowTitle(QStringLiteral("Etiqueta de Mercadoria"));
    resize(713, 540);
    auto* raiz = new QVBoxLayout(this);

    auto* entrada = new QGroupBox(QStringLiteral("Incluir no Lote"), this);
    auto* fe = new QHBoxLayout(entrada);
    lblCodigo = new QLabel(QStringLiteral("Código Padrão (F6)"), entrada);
    edtCodigo = Nomeado(new QLineEdit(entrada), "edtCodigo");
    lblCodigo->setBuddy(edtCodigo);
    // textEdited fires for typing but not for setText, so the handler does not call itself.
    // setText moves the cursor to the end, hence the saved position: typing in the middle of a
    // code would otherwise jump away.
    connect(edtCodigo, &QLineEdit::textEdited, edtCodigo, [this](const QString& t) {
        const int pos = edtCodigo->cursorPosition();
        edtCodigo->setText(t.toUpper());
        edtCodigo->setCursorPosition(pos);
    });
    connect(edtCodigo, &QLineEdit::returnPressed, this, [this] { ExecutaAcao([this] { dbCodigoEnter(); }); });
    dbCodigo = Nomeado(new QLineEdit(entrada), "dbCodigo");
    dbCodigo->setMaximumWidth(70);
    // This runs on Enter and also when the focus leaves the box, so an empty, zero or non-numeric
    // text, all 0 or less after toInt, has to pass without a message.
    connect(dbCodigo, &QLineEdit::editingFinished, this, [this] {
        const int id = dbCodigo->text().toInt();
        if (id <= 0) return;
        const int i = DblDes->findData(id);
        if (i < 0) {
            Dialogos::MostraAviso(QStringLiteral("Código não encontrado!"));
            dbCodigo->setFocus();
            return;
        }
        // Choosing reloads the grade list and drops the grade already picked, so leaving the box
        // with the product unchanged must not choose it again.
        if (DblDes->currentIndex() != i) escolheMercadoria(id);
    });
    DblDes = Nomeado(new QComboBox(entrada), "DblDes");
    DblDes->setMinimumWidth(220);
    // activated comes from the user's choice and not from setCurrentIndex, so escolheMercadoria
    // can move this list without being called back.
    connect(DblDes, &QComboBox::activated, this, [this](int i) { escolheMercadoria(DblDes->itemData(i).toInt()); });
    dblGrade = Nomeado(new QComboBox(entrada), "dblGrade");
    dbeQte = Nomeado(new QSpinBox(entrada), "dbeQte");
    dbeQte->setRange(0, 99999);
    BtnIncluir = CriaBotao(entrada, "BtnIncluir", QStringLiteral("&Adicionar"), [this] { BtnIncluirClick(); });
    sbLimpaFiltro = CriaBotao(entrada, "sbLimpaFiltro", QStringLiteral("X"), [this] { limpaEntrada(); });
    sbLimpaFiltro->setToolTip(QStringLiteral("Cancela"));
    auto rotulado = [&](const QString& r, QWidget* w) {
        auto* c = new QVBoxLayout;
        auto* l = new QLabel(r, entrada);
        l->setBuddy(w);
        c->addWidget(l);
        c->addWidget(w);
        fe->addLayout(c);
    };
    auto* cc = new QVBoxLayout;
    cc->addWidget(lblCodigo);
    cc->addWidget(edtCodigo);
    fe->addLayout(cc);
    rotulado(QStringLiteral("Código Sistema"), dbCodigo);
    rotulado(QStringLiteral("Descrição"), DblDes);
    rotulado(QStringLiteral("Grade"), dblGrade);
    rotulado(QStringLiteral("Qtde"), dbeQte);
    fe->addWidget(BtnIncluir, 0, Qt::AlignBottom);
    fe->addWidget(sbLimpaFiltro, 0, Qt::AlignBottom);
    raiz->addWidget(entrada);

    dbgEtiq = Nomeado(new DBGrid(this), "dbgEtiq");
    dbgEtiq->setEditTriggers(QAbstractItemView::NoEditTriggers);
    raiz->addWidget(dbgEtiq, 1);

    auto* baixo = new QHBoxLayout;
    auto* inicio = new QGroupBox(QStringLiteral("Começar a Impressão à partir da:"), this);
    auto* fi = new QFormLayout(inicio);
    speLin = Nomeado(new QSpinBox(inicio), "speLin");
    speCol = Nomeado(new QSpinBox(inicio), "speCol");
    fi->addRow(QStringLiteral("Linha"), speLin);
    fi->addRow(QStringLiteral("Coluna"), speCol);
    baixo->addWidget(inicio);
    auto* barras = new QGroupBox(QStringLiteral("Código de Barras"), this);
    auto* fb = new QFormLayout(barras);
    cbModelo = Nomeado(new QComboBox(barras), "cbModelo");
    cbModelo->addItems(ModelosBarras());
    speEsp = Nomeado(new QSpinBox(barras), "speEsp");
    speEsp->setRange(0, 20);
    fb->addRow(QStringLiteral("Modelo Etiqueta"), cbModelo);
    fb->addRow(QStringLiteral("Espaçamento"), speEsp);
    baixo->addWidget(barras);
    auto* botoes = new QVBoxLayout;
    BtnImprimir = CriaBotao(this, "BtnImprimir", QStringLiteral("&Imprimir"), [this] { BtnImprimirClick(); });
    BtnExcluir = CriaBotao(this, "BtnExcluir", QStringLiteral("E&xcluir do Lote"), [this] { BtnExcluirClick(); });
    BtnExcluir->setToolTip(QStringLiteral("Excluir a Mercadoria selecionada do Lote de Impressão de Etiquetas"));
    BtnEsvaziar = CriaBotao(this, "BtnEsvaziar", QStringLiteral("Es&vaziar Lote"), [this] { BtnEsvaziarClick(); });
    btnConfig = CriaBotao(this, "btnConfig", QStringLiteral("Confi&gurações"), [this] { btnConfigClick(); });
    BtnFechar = CriaBotao(this, "BtnFechar", QStringLiteral("&Fechar"), [this] { reject(); });
    // With auto-default off, QDialog does not make one of these the default button that Enter
    // would press; keyPressEvent uses Enter to move the focus.
    for (QPushButton* b : {BtnImprimir, BtnExcluir, BtnEsvaziar, btnConfig, BtnFechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    baixo->addLayout(botoes);
    raiz->addLayout(baixo);
    FormShow();
}

TformEtiquetaMercadoria::~TformEtiquetaMercadoria()
{
    // The batch dataset belongs to dmEST and outlives the window, so it is closed here. The null
    // test covers a data module that is already gone.
    if (dmEST && dmEST->cdsEtiqueta->Active()) dmEST->cdsEtiqueta->Close();
}

// Called once, as the last step of the constructor, because it fills and limits the widgets
// created there.
void TformEtiquetaMercadoria::FormShow()
{
    const ParametrosLidos p({QStringLiteral("EM_PORTA_ETIQMERC"), QStringLiteral("EM_LINHAS_ETIQMERC"), QStringLiteral("EM_COLUNAS_ETIQMERC"),
                             QStringLiteral("EM_COLUNA_ETIQMERC"), QStringLiteral("EM_BARRA_ETIQMERC"), QStringLiteral("EM_ESPACO_ETIQMERC"),
                             QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("ES_TITULO_CPADRAO")});
    // The active products, one entry each, by description.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_MERCADORIA, DESCRICAO FROM EST_MERCADORIA "
                                                "WHERE (ATIVO IS NULL OR ATIVO = 1) AND (STATUS IS NULL OR STATUS <> 'E') ORDER BY DESCRICAO"));
    // The blank entry takes index 0 with id 0, which the rest of the window reads as "no product".
    DblDes->addItem(QString(), 0);
    while (q.next()) DblDes->addItem(q.value(1).toString(), q.value(0).toInt());
    const bool porta = !p[QStringLiteral("EM_PORTA_ETIQMERC")].Vazio();
    speLin->setRange(1, std::max(1, p.Inteiro(QStringLiteral("EM_LINHAS_ETIQMERC"))));
    // With a port set, the column count comes from a different setting than the one for sheets. A
    // setting of 0 still gives the range 1 to 1, so there is a valid start position.
    speCol->setRange(1, std::max(1, p.Inteiro(porta ? QStringLiteral("EM_COLUNA_ETIQMERC") : QStringLiteral("EM_COLUNAS_ETIQMERC"))));
    // The setting counts from 1 and the list from 0: 2 selects index 1, while 0 gives -1 and is
    // raised to 0. A value past the end selects the last model.
    cbModelo->setCurrentIndex(std::clamp(p.Inteiro(QStringLiteral("EM_BARRA_ETIQMERC")) - 1, 0, int(cbModelo->count()) - 1));
    speEsp->setValue(p.Inteiro(QStringLiteral("EM_ESPACO_ETIQMERC")));
    // Symbology and bar width serve the sheets only.
    cbModelo->setEnabled(!porta);
    speEsp->setEnabled(!porta);
    const bool grades = p[QStringLiteral("GE_TRABALHA_GRADE")].Ligado();
    dblGrade->setVisible(grades);
    // The caption was made inside the constructor's helper and has no member, so it is found
    // through its buddy and hidden together with the list.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() == dblGrade) l->setVisible(grades);
    const QString titulo = p[QStringLiteral("ES_TITULO_CPADRAO")].Texto().trimmed();
    if (!titulo.isEmpty()) lblCodigo->setText(titulo + QStringLiteral(" (F6)"));
    // Must be set before recarregaLote, which uses it as the heading of the FABRICANTE column.
    m_tituloPadrao = titulo.isEmpty() ? QStringLiteral("Código Padrão") : titulo;
    recarregaLote();
    dbgEtiq->setDataSet(dmEST->cdsEtiqueta);
    dbgEtiq->defineLargura(QStringLiteral("DESCRICAO"), 260);
    carregaGrades(0);
}

// Closes and reopens the batch to read it again, then sets up its columns anew: all fields are
// hidden and the five listed ones shown with their captions. Call it after each change to the
// stored batch.
void TformEtiquetaMercadoria::recarregaLote()
{
    DataSet* lote = dmEST->cdsEtiqueta;
    lote->Close();
    lote->Open();
    for (int i = 0; i < lote->FieldCount(); ++i) lote->Fields(i).setVisible(false);
    const struct {
        const char* campo;
        QString rotulo;
    } colunas[] = {{"REFERENCIA1", QStringLiteral("Referência")},
                   {"DESCRICAO", QStringLiteral("Descrição")},
                   {"FABRICANTE", m_tituloPadrao},
                   {"GRADE", QStringLiteral("Grade")},
                   {"QUANTIDADE", QStringLiteral("Qtde")}};
    for (const auto& c : colunas) {
        Campo& f = lote->FieldByName(QLatin1String(c.campo));
        f.setVisible(true);
        f.setDisplayLabel(c.rotulo);
    }
    // Hands the dataset over again once the field settings have changed. On the first call the
    // grid is not bound yet, and FormShow binds it afterwards.
    if (dbgEtiq->dataSet() == lote) dbgEtiq->setDataSet(lote);
}

int TformEtiquetaMercadoria::idEscolhido() const { return DblDes->currentData().toInt(); }

// Sets description, id box and grade list together. An id that is not in the list gives index -1
// and id 0 gives index 0; both end at the blank entry with an empty id box. If product 42 sits at
// index 7, the list moves to 7, the box shows "42" and the grades of 42 are loaded.
void TformEtiquetaMercadoria::escolheMercadoria(int id)
{
    const int i = DblDes->findData(id);
    DblDes->setCurrentIndex(std::max(i, 0));
    dbCodigo->setText(i > 0 ? QString::number(id) : QString());
    carregaGrades(i > 0 ? id : 0);
}

void TformEtiquetaMercadoria::carregaGrades(int id)
{
    dblGrade->clear();
    // Code 0 stands for "no grade" and is what BtnIncluirClick passes on when nothing is picked.
    dblGrade->addItem(QString(), 0);
    // Every grade, or only the product's active grades (EM_LIBGRADE off).
    const bool todas = PegaParametroOuVazio(QStringLiteral("EM_LIBGRADE")).Ligado();
    QSqlQuery q = todas ? dmSYS->Executa(QStringLiteral("SELECT CODGRADE, NOME FROM EST_GRADE ORDER BY NOME"))
                        : dmSYS->Executa(QStringLiteral("SELECT G.CODGRADE, G.NOME FROM EST_MERCADORIAGRADE MG "
                                                        "JOIN EST_GRADE G ON G.CODGRADE = MG.CODGRADE "
                                                        "WHERE MG.ID_MERCADORIA = ? AND (G.ATIVO = 'S' OR G.ATIVO IS NULL) ORDER BY G.NOME"),
                                         {id});
    while (q.next()) dblGrade->addItem(q.value(1).toString(), q.value(0).toInt());
}

void TformEtiquetaMercadoria::limpaEntrada()
{
    edtCodigo->clear();
    dbCodigo->clear();
    // Moving the index from code does not emit activated, so the grades have to be reloaded by
    // hand below.
    DblDes->setCurrentIndex(0);
    dbeQte->setValue(0);
    carregaGrades(0);
}

// Looks up the typed code without regard to case. The sort puts an exact match first and then goes
// by code: "AB1" finds "AB1" ahead of "AB10", and if "AB1" does not exist it takes "AB10".
void TformEtiquetaMercadoria::dbCodigoEnter()
{
    const QString codigo = edtCodigo->text().trimmed();
    if (codigo.isEmpty()) return;
    // The standard code as typed, or the first one that begins with it, of an active product.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 C.ID_MERCADORIA, C.CODIGO FROM EST_CODIGOMERCADORIA C "
                                                "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = C.ID_MERCADORIA "
                                                "WHERE C.CODTIPOCODIGOMERCADORIA = ? AND UPPER(C.CODIGO) STARTING WITH ? "
                                                "AND (M.ATIVO IS NULL OR M.ATIVO = 1) AND (M.STATUS IS NULL OR M.STATUS <> 'E') "
                                                "ORDER BY CASE WHEN UPPER(C.CODIGO) = ? THEN 0 ELSE 1 END, C.CODIGO"),
                                 {TdmEST::TipoParametro(QStringLiteral("ES_COD_PADRAO")), codigo.toUpper(), codigo.toUpper()});
    if (!q.next()) {
        Dialogos::MostraAviso(QStringLiteral("Código não encontrado!"));
        edtCodigo->setFocus();
        return;
    }
    // The typed beginning is replaced by the full stored code, so the user sees which product was
    // matched.
    edtCodigo->setText(q.value(1).toString());
    escolheMercadoria(q.value(0).toInt());
    dbeQte->setFocus();
    dbeQte->selectAll();
}

void TformEtiquetaMercadoria::BtnIncluirClick()
{
    ExecutaAcao([this] {
        const int id = idEscolhido();
        if (id <= 0) throw RecusaEtiqueta(QStringLiteral("Informe a mercadoria."));
        const ParametrosLidos p({QStringLiteral("EM_BARRA_LETRA"), QStringLiteral("EM_IMP_TERMICA")});
        // The digit check applies when three things hold together: a consignment business, letters
        // in bar codes not enabled, and a thermal layout in use. Other set-ups accept the code as
        // it is.
        if (PegaRamoAtividade().toUpper().contains(QStringLiteral("CONSIGNADA")) && !p[QStringLiteral("EM_BARRA_LETRA")].Ligado() &&
            p.Inteiro(QStringLiteral("EM_IMP_TERMICA")) > 0) {
            const QString barra = dmEST->CodigoDoTipo(id, 1);
            // A code that changes when reduced to its digits contains something else: "789A1"
            // becomes "7891" and is refused, with the entry left in place for correction.
            if (barra != SoNumeros(barra)) {
                Dialogos::MostraAviso(QStringLiteral("Código de barra não é numérico!\n\nBarra = ") + barra);
                return;
            }
        }
        Adiciona(id, dblGrade->currentData().toInt(), dbeQte->value());
        recarregaLote();
        limpaEntrada();
        edtCodigo->setFocus();
    });
}

void TformEtiquetaMercadoria::BtnExcluirClick()
{
    DataSet* lote = dmEST->cdsEtiqueta;
    if (!lote->Active() || lote->IsEmpty()) return;
    // A batch line is identified by product and grade together, so the same product in another
    // grade stays.
    Exclui(int(lote->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger()), int(lote->FieldByName(QStringLiteral("CODGRADE")).AsInteger()));
    recarregaLote();
}

void TformEtiquetaMercadoria::BtnEsvaziarClick()
{
    if (!Dialogos::Confirma(QStringLiteral("Tem certeza que deseja esvaziar o lote de emissão de etiquetas?"))) return;
    Esvazia();
    recarregaLote();
}

// A print run reads its settings afresh, so changes made here count for the next one. The start
// ranges and enabled boxes were set in FormShow and stay as they are until the window is opened
// again.
void TformEtiquetaMercadoria::btnConfigClick()
{
    TformParametrosConfig janela(this);
    janela.DefineSetor(QStringLiteral("EM"));
    janela.setWindowTitle(QStringLiteral("Configurações da Etiqueta de Mercadoria"));
    Dialogos::provedor().modal(janela);
    activateWindow();
}

// Goes from questions to label lines, then to one layout branch, the sending and the clean-up.
// Sheets and layout 11 do their own output and leave jobs empty, so the sending loop passes over
// them. A cancelled question returns before anything is sent, and an exception skips the clean-up,
// so the batch is kept in both cases.
void TformEtiquetaMercadoria::BtnImprimirClick()
{
    if (!Dialogos::Confirma(QStringLiteral("Confirma emissão de etiquetas?"))) return;
    Configuracao c = Configuracao::le();
    // NomeEmpresa is a hook that may be unset; the company name is then left empty.
    c.nomeEmpresa = TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa() : QString();
    c.rastroSql = formPrincipal && formPrincipal->pnlComandosSQL && formPrincipal->pnlComandosSQL->isVisible();
    // These lines serve both the output and the later removal. The chosen start row and column
    // become blank positions ahead of the first label.
    const std::vector<LinhaEtiqueta> linhas = MontaLinhas(c, LeLote(), PosicoesEmBranco(c, speLin->value(), speCol->value()));
    std::vector<Trabalho> jobs;
    Respostas r;
    bool mostraArquivo = false;
    if (c.termica <= 0 && c.folha()) {
        // The list index starts at 0 but the symbology number at 1, the reverse of the shift in
        // FormShow.
        const Relatorio::Documento doc = FolhaDeEtiquetas(c, linhas, cbModelo->currentIndex() + 1);
        if (doc.quantidade() > 0) Relatorio::Saida::previa(doc, windowTitle());
    } else if (c.termica <= 0) {
        r.destino = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Impressão:"), QStringLiteral("Impressora"),
                                       QStringLiteral("Vídeo"), QStringLiteral("Cancelar"));
        // Answers count the buttons from 1, so "Cancelar" is 3; anything but printer or screen
        // ends the run.
        if (r.destino != 1 && r.destino != 2) return;
        if (c.matricial == 1 || c.matricial == 2 || c.matricial == 4) {
            if (!Dialogos::Confirma(QStringLiteral("Imprimir Etiqueta?"))) return;
        } else if (c.matricial != 5 && c.perguntar) {
            // No answer leaves parcela at 0, which means "none" here and does not stop the run,
            // unlike the question for layout 1 below.
            r.parcela = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Tipo de Preço:"), QStringLiteral("3x"),
                                           QStringLiteral("4x"));
        }
        jobs = LayoutMatricial(c, linhas, r);
        mostraArquivo = c.matricial != 1 && c.matricial != 2 && r.destino == 2;
    } else if (c.termica == 11) {
        // Sends the labels itself and throws if the printer does not connect, so the removal
        // question is then not reached.
        LayoutBixolon(c, linhas, ImpressoraBixolon::atual());
    } else if (c.termica >= 15 && c.termica <= 22) {
        if (c.termica == 20) Dialogos::Mensagem(QStringLiteral("Qtd. Etiquetas: %1").arg(linhas.size()));
        jobs = LayoutTermicoBruto(c, linhas, CondicoesTermicas::le());
    } else if (c.termica <= 13 && c.termica != 11) {
        // Layout 1 asks about the price unless grades are in use with a mask containing "-aaa".
        // Depending on perguntar it asks for the instalment price or whether to leave the price
        // out, not both.
        if (c.termica == 1 && !(c.trabalhaGrade && c.mascaraGrade.contains(QStringLiteral("-aaa")))) {
            if (c.perguntar) {
                r.parcela = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Tipo de Preço:"), QStringLiteral("3x"),
                                               QStringLiteral("4x"), QStringLiteral("1x"));
                if (r.parcela == 0) return;
            } else {
                r.semPreco = Dialogos::Confirma(QStringLiteral("Etiqueta sem Preço?"));
            }
        } else if (c.termica == 9) {
            const int e = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Etiqueta:"), QStringLiteral("Normal"),
                                             QStringLiteral("Acessório"), QStringLiteral("*"));
            if (e == 0) return;
            // Only the second button selects the accessory label; the first and the "*" button
            // both run the normal one.
            r.acessorio = e == 2;
        }
        jobs = LayoutTermico(c, linhas, r, CondicoesTermicas::le());
    }
    for (const Trabalho& t : jobs) {
        try {
            // Jobs go out in order and the first failure ends the run. Jobs already sent are not
            // taken back, and the batch still holds their lines.
            Portas::envia(t.destino, t.bytes);
        } catch (const std::runtime_error&) {
            // Layout 12 prints through a fixed shared queue, so its failure is reported as a USB
            // problem in place of the general message.
            if (c.termica == 12) throw RecusaEtiqueta(QStringLiteral("Falha ao enviar comando para porta USB"));
            throw;
        }
    }
    if (mostraArquivo) {
        // Opened after the loop, so the text has already been written when the viewer appears.
        TformRelVideo video(this);
        video.Modo = QStringLiteral("V");
        Dialogos::provedor().modal(video);
    }
    // The accessory labels do not come from the batch: it stays as it was.
    if (r.acessorio) return;
    if (!Dialogos::Confirma(QStringLiteral("Se você realmente imprimiu e tudo ocorreu bem na impressão\r"
                                           "você pode eliminar as etiquetas impressas do lote!\r\r"
                                           "Eliminar as etiquetas já emitidas do lote?")))
        return;
    // Removes what this run printed, worked out from the lines built at the start and not from a
    // new reading of the batch.
    Elimina(ImpressasDe(c, linhas));
    recarregaLote();
}

void TformEtiquetaMercadoria::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F6) {
        // The product search hands the chosen product back in the batch's tag.
        dmEST->cdsEtiqueta->Tag = 0;
        // The tag is read as soon as this call returns, so the search has to be finished by then.
        // Clearing it beforehand makes a search closed without a choice give 0, which leaves the
        // entry untouched.
        MenuPrincipal::Executa(QStringLiteral("actCadMercadoria"));
        const int id = dmEST->cdsEtiqueta->Tag;
        dmEST->cdsEtiqueta->Tag = 0;
        if (id > 0) {
            escolheMercadoria(id);
            dbeQte->setFocus();
        }
        return;
    }
    // Enter steps to the next field; passing it on to QDialog could press a default button
    // instead.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

namespace {
// The constant exists for its initialiser, which adds the menu entry while the program's static
// objects are set up. formPrincipal is read when the entry is clicked, so it need not exist yet at
// this point.
const bool registrado = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Relatórios"), QStringLiteral("Etiquetas")},
                             QStringLiteral("Relatórios"), QStringLiteral("Etiquetas"),
                             [] { AbreFormModal<TformEtiquetaMercadoria>(formPrincipal); }, {}, {},
                             QStringLiteral("actEtiquetaMercadoria")});
    return true;
}();
} // namespace
