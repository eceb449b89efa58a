/*
 * Prints the service register book of a period and stores the page and register range it used.
 * Leaving the start date proposes the first page, the first register and the end date; printing
 * then collects the rows, writes the book as text lines, sends them to a file and to a preview,
 * and goes straight on to the offer to save. Saving depends on the counters that the last print
 * left in m_paginaAtual and m_registroAtual, so it is refused until a book has been produced.
 */
#include "fiscal/listagens/formEstoqueLivroServico.h"

#include "fiscal/listagens/ComponentesListagens.h"
#include "fiscal/listagens/LivroServicos.h"
#include "framework/GravacaoDados.h"
#include "framework/ModeloRelatorio.h"
#include "framework/Parametros.h"
#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "framework/formCadGrid.h"
#include "framework/formRelVideo.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

TformEstoqueLivroServico::TformEstoqueLivroServico(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueLivroServico"));
    setWindowTitle(QStringLiteral("Livro de Entrada de Serviços"));
    dtpDatai = CampoData(this, QStringLiteral("dtpDatai"));
    dtpDataf = CampoData(this, QStringLiteral("dtpDataf"));
    spePag = Nomeado(new QSpinBox(this), "spePag");
    speReg = Nomeado(new QSpinBox(this), "speReg");
    // A QSpinBox stops at 99 by default and would clamp a higher page: 150 would become 99. The
    // lower limit 0 stands for "not chosen", which btnImprimirClick refuses.
    for (QSpinBox* s : {spePag, speReg}) s->setRange(0, 999999);
    chbMod = Nomeado(new QCheckBox(QStringLiteral("Modelo para Aprovação"), this), "chbMod");
    chbEnd = Nomeado(new QCheckBox(QStringLiteral("Endereço com 3 linhas"), this), "chbEnd");
    chbValor = Nomeado(new QCheckBox(QStringLiteral("Apenas Serviços com Valor > 0"), this), "chbValor");
    auto* gFonte = new QGroupBox(QStringLiteral("Fonte para o relatório"), this);
    rgfonte = new QButtonGroup(gFonte);
    auto* lf = new QHBoxLayout(gFonte);
    const char* const fontes[] = {"Nota Fiscal", "Ordem de Serviço"};
    for (int i = 0; i < 2; ++i) {
        // The labels are narrow literals with an accented letter, so they have to be decoded as
        // UTF-8.
        auto* r = new QRadioButton(QString::fromUtf8(fontes[i]), gFonte);
        r->setObjectName(QStringLiteral("rbFonte%1").arg(i));
        // The id is the position in the list: 0 is the invoice, 1 the service order.
        // btnImprimirClick relies on these numbers.
        rgfonte->addButton(r, i);
        lf->addWidget(r);
    }
    rgfonte->button(0)->setChecked(true);
    grdFonte = Nomeado(new QTableWidget(0, 2, this), "grdFonte");
    grdFonte->setHorizontalHeaderLabels({QStringLiteral("Número"), QStringLiteral("Razão Social")});
    grdFonte->horizontalHeader()->setStretchLastSection(true);
    grdFonte->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), this), "btnImprimir");
    btnGrava = Nomeado(new QPushButton(QStringLiteral("&Grava página"), this), "btnGrava");
    btnPag = Nomeado(new QPushButton(QStringLiteral("&Páginas"), this), "btnPag");
    btnCancelar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnCancelar");
    for (QPushButton* b : {btnImprimir, btnGrava, btnPag, btnCancelar}) b->setAutoDefault(false);
    // Created once with the dialog as parent and reused each time btnPagClick opens the page
    // control.
    m_paginas = NovoRegistro(this, QStringLiteral("cdsServicoPagina"), QStringLiteral("SELECT * FROM ENS_SERVICO_PAGINA ORDER BY DTINICIAL"),
                             QStringLiteral("ENS_SERVICO_PAGINA"), QStringLiteral("DTINICIAL"));

    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Data Inicial"), dtpDatai);
    f->addRow(QStringLiteral("Data Final"), dtpDataf);
    f->addRow(QStringLiteral("Página Inicial:"), spePag);
    f->addRow(QStringLiteral("Registro Inicial:"), speReg);
    f->addRow(chbMod);
    f->addRow(gFonte);
    f->addRow(chbEnd);
    f->addRow(chbValor);
    auto* b = new QHBoxLayout;
    for (QPushButton* x : {btnImprimir, btnGrava, btnPag, btnCancelar}) b->addWidget(x);
    auto* v = new QVBoxLayout(this);
    v->addLayout(f);
    v->addWidget(grdFonte, 1);
    v->addLayout(b);
    // Runs when the field loses focus or Enter is pressed, not at each keystroke.
    connect(dtpDatai, &QDateEdit::editingFinished, this, &TformEstoqueLivroServico::dtpDataiExit);
    // btnImprimirClick and btnGravaClick have no try block of their own; they run inside
    // ExecutaAcao.
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnGrava, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnGravaClick(); }); });
    connect(btnPag, &QPushButton::clicked, this, &TformEstoqueLivroServico::btnPagClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(407, 412);
}

// Replaces the page, the register and the end date together. Values typed by hand have to come
// after the start date, because finishing an edit there overwrites them.
void TformEstoqueLivroServico::dtpDataiExit()
{
    const LivroServicos::Inicio i = LivroServicos::InicioDoPeriodo(dtpDatai->date());
    spePag->setValue(i.pagina);
    speReg->setValue(i.registro);
    dtpDataf->setDate(i.fim);
}

void TformEstoqueLivroServico::btnImprimirClick()
{
    // Both starting numbers must be above 0, as the book counts on from them; the focus goes to
    // the field that is missing.
    if (spePag->value() == 0) {
        Dialogos::MostraAviso(QStringLiteral("Escolha a página inicial!"));
        spePag->setFocus();
        return;
    }
    if (speReg->value() == 0) {
        Dialogos::MostraAviso(QStringLiteral("Escolha a registro inicial!"));
        speReg->setFocus();
        return;
    }
    LivroServicos::Opcoes o;
    o.inicio = dtpDatai->date();
    o.fim = dtpDataf->date();
    // Only id 1 selects service orders; any other answer of the group falls back to invoices.
    o.fonte = rgfonte->checkedId() == 1 ? LivroServicos::Fonte::OrdemServico : LivroServicos::Fonte::NotaFiscal;
    o.aprovacao = chbMod->isChecked();
    o.endereco3Linhas = chbEnd->isChecked();
    o.soComValor = chbValor->isChecked();
    o.paginaInicial = spePag->value();
    o.registroInicial = speReg->value();
    const std::vector<LivroServicos::LinhaServico> linhas = LivroServicos::Linhas(o);
    // Emptied first, so the grid shows this print's rows alone, even when there are none.
    grdFonte->setRowCount(0);
    for (const LivroServicos::LinhaServico& l : linhas) {
        const int r = grdFonte->rowCount();
        grdFonte->insertRow(r);
        grdFonte->setItem(r, 0, new QTableWidgetItem(l.numero));
        grdFonte->setItem(r, 1, new QTableWidgetItem(l.nome));
    }
    // The approval model is printed even without rows; the real book is not. Leaving here keeps
    // m_impresso and the counters as the previous print set them.
    if (!o.aprovacao && linhas.empty()) {
        Dialogos::MostraAviso(QStringLiteral("Não existem dados para o período!"));
        return;
    }
    // Unlocks btnGravaClick; nothing in the dialog sets it back to false.
    m_impresso = true;
    LivroServicos::Empresa e;
    e.nome = ModeloRelatorio::NomeEmpresa();
    {
        // The block ends the query before the parameters are read. Without a configuration row,
        // cnpj keeps its initial value.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CNPJ FROM ECF_CONFIGURACAO"));
        if (q.next()) e.cnpj = q.value(0).toString().trimmed();
    }
    const ParametrosLidos p({QStringLiteral("UT_INSC_ESTADUAL"), QStringLiteral("UT_INSC_MUNICIPAL"), QStringLiteral("ES_NF_CANCELADA")});
    e.inscEstadual = p[QStringLiteral("UT_INSC_ESTADUAL")].Texto();
    e.inscMunicipal = p[QStringLiteral("UT_INSC_MUNICIPAL")].Texto();
    e.tipoCancelada = p.Inteiro(QStringLiteral("ES_NF_CANCELADA"));
    const LivroServicos::Livro livro = LivroServicos::Escreve(o, e, linhas);
    // Remembered because saving may happen later, through its own button, when the book itself is
    // gone.
    m_paginaAtual = livro.paginaAtual;
    m_registroAtual = livro.registroAtual;
    DocumentoTexto doc(QStringLiteral("C:\\REL.TXT"));
    for (const QString& l : livro.linhas) doc.linha(l);
    // Closed before the preview opens, so the file is finished while the user reads; the preview
    // gets its lines from memory, not from the file.
    doc.fecha();
    TformRelVideo video(this);
    video.Modo = QStringLiteral("IM2");
    video.Linhas = livro.linhas;
    Dialogos::Modal(video);
    // Runs once the preview has been closed. The user still has to confirm, so a trial print need
    // not be stored.
    btnGravaClick();
}

void TformEstoqueLivroServico::btnGravaClick()
{
    if (!m_impresso) {
        Dialogos::MostraAviso(QStringLiteral("A página deve ser gravada logo após a emissão do relatório\rfinal da contabilidade!\r\r"
                                             "Nenhum relatório foi impresso!!!"));
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("A página deve ser gravada logo após a emissão do relatório final da contabilidade\r"
                                           "para que seja armazenada a última página e o último registro!\r\rGravar página e registro agora?")))
        return;
    // The starting numbers come from the fields as they stand now, the final ones from the last
    // print. The page counter is lowered by one and the register is passed unchanged: first page 5
    // and a counter of 9 store pages 5 to 8.
    LivroServicos::GravaPaginas(dtpDatai->date(), spePag->value(), m_paginaAtual - 1, speReg->value(), m_registroAtual);
}

void TformEstoqueLivroServico::btnPagClick() { AbreCadGrid(QStringLiteral("Controle de páginas do livro fiscal"), m_paginas); }
