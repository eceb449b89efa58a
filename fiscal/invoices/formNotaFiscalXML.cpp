/*
 * Reads a supplier's NF-e file into work tables kept per workstation and leads the user to an
 * entry note generated from them. The importacao object does the reading, matching and generating;
 * the window calls it and then redraws itself through mostra(), which takes everything back from
 * storage. The usual path is to read the file, create the supplier if not found, associate its
 * lines with products, fill in entry date, cost centre and CFOPs, and generate. Handlers that use
 * the import run through roda(), so a RecusaImportacao thrown at any depth becomes a message.
 */
#include "fiscal/invoices/formNotaFiscalXML.h"

#include "fiscal/invoices/formNotaFiscalCadastro.h"
#include "framework/MenuPrincipal.h"
#include "framework/dmSYS.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/formCliForCad.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"
#include "stock/formEstoqueAssociar.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Besides being read-only the box takes no focus, so keyboard navigation passes over the note's
// header data.
QLineEdit* somenteLeitura(QWidget* pai, const char* nome)
{
    auto* e = Nomeado(new QLineEdit(pai), nome);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// Without autoDefault, Enter in a text box of this dialog does not press a nearby button, which
// matters because Enter also confirms the quantity.
QPushButton* botao(QWidget* pai, const QString& legenda, const char* nome)
{
    auto* b = Nomeado(new QPushButton(legenda, pai), nome);
    b->setAutoDefault(false);
    return b;
}

// An invalid date, such as that of a header with no file read, gives an empty string.
QString textoData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// Runs a handler of the window; a refusal of the import is shown, nothing else changes.
void roda(const std::function<void()>& acao)
{
    // The refusal is caught inside the action, before ExecutaAcao can see it; other exceptions
    // pass through to ExecutaAcao. Handlers may therefore stop at any point by throwing, but must
    // do so before changing what they cannot undo.
    ExecutaAcao([&] {
        try {
            acao();
        } catch (const RecusaImportacao& r) {
            Dialogos::MostraAviso(r.mensagem());
        }
    });
}

} // namespace

// Assembles the window for one workstation, whose key estacao separates its import from those of
// others. The last step draws whatever import that station already has stored, so work left
// unfinished reappears.
TformNotaFiscalXML::TformNotaFiscalXML(QWidget* owner, const QString& estacao) : QDialog(owner), importacao(estacao)
{
    setObjectName(QStringLiteral("formNotaFiscalXML"));
    setWindowTitle(QStringLiteral("Leitura do XML"));
    resize(1280, 700);
    auto* layout = new QVBoxLayout(this);

    gbDados = Nomeado(new QGroupBox(QStringLiteral("Dados NF"), this), "gbDados");
    auto* gd = new QGridLayout(gbDados);
    // The first member is a reference to one of the window's pointers, so the loop below both
    // creates the box and stores it in its member, even though the table itself is const.
    struct Caixa {
        QLineEdit*& e;
        const char* nome;
        const char* rotulo;
        int linha, coluna, largura;
    };
    // The last three numbers are row, column of the label and columns spanned by the box.
    // Fornecedor has its label in column 0 and its box in columns 1 to 3, so the next label in
    // that row starts at 4.
    const Caixa caixas[] = {
        {edtNome, "edtNome", "Fornecedor", 0, 0, 3},         {edtCnpj, "edtCnpj", "CNPJ", 0, 4, 1},
        {edtIE, "edtIE", "Insc.Estadual", 0, 6, 1},          {edtNumero, "edtNumero", "Número", 1, 0, 1},
        {edtSerie, "edtSerie", "Série", 1, 2, 1},            {edtModelo, "edtModelo", "Modelo", 1, 4, 1},
        {edtEmissao, "edtEmissao", "Emissão", 1, 6, 1},      {edtNatureza, "edtNatureza", "Natureza", 2, 0, 3},
        {edtCidade, "edtCidade", "Cidade", 2, 4, 1},         {edtValorNota, "edtValorNota", "Valor da NF", 2, 6, 1},
        {edtChave, "edtChave", "Chave de acesso", 3, 0, 3},  {edtCnpjLocalizado, "edtCnpjLocalizado", "CPF/CNPJ Localizado", 3, 4, 1},
    };
    for (const Caixa& c : caixas) {
        c.e = somenteLeitura(gbDados, c.nome);
        auto* l = new QLabel(QString::fromUtf8(c.rotulo), gbDados);
        l->setBuddy(c.e);
        gd->addWidget(l, c.linha, c.coluna);
        gd->addWidget(c.e, c.linha, c.coluna + 1, 1, c.largura);
    }
    layout->addWidget(gbDados);

    cdsProduto = new DataSet(dmSYS->SQLConn,
                             QStringLiteral("SELECT ITEM, CODIGO, NOME, CODIGO2, NOME2, NCM, CEST, CST, CFOP, UNIDADE, QUANTIDADE, "
                                            "VALORPRODUTO, VALORTOTAL, BASEICMS, VALORICMS, VALORIPI, ALIQUOTAICMS, ALIQUOTAIPI, BASEST, "
                                            "ALIQUOTAST, VALORST, CODPADRAO FROM ENS_XML_PRODUTO WHERE ESTACAO = :ESTACAO ORDER BY ITEM"),
                             this);
    cdsProduto->setObjectName(QStringLiteral("cdsProduto"));
    cdsProduto->setPacketRecords(0);
    // A format marks the column as a number; nullptr marks it as text or code. The order of the
    // entries is the order in which the fields are added.
    const struct {
        const char* campo;
        const char* titulo;
        const char* formato;
    } colunas[] = {{"CODIGO", "Código NFe", nullptr},        {"NOME", "Descrição na NFe", nullptr},
                   {"CODIGO2", "Cód.Merc.", nullptr},         {"NOME2", "Descrição Mercadoria", nullptr},
                   {"NCM", "NCM", nullptr},                   {"CEST", "CEST", nullptr},
                   {"CST", "CST", nullptr},                   {"CFOP", "CFOP", nullptr},
                   {"UNIDADE", "Und", nullptr},               {"QUANTIDADE", "Qtidade", "#,##0.000"},
                   {"VALORPRODUTO", "Vlr.Unit.", "#,##0.00##"}, {"VALORTOTAL", "Vl.Total", "#,##0.00"},
                   {"BASEICMS", "Base ICMS", "#,##0.00"},     {"VALORICMS", "Vl.Icms", "#,##0.00"},
                   {"VALORIPI", "Vlr.IPI", "#,##0.00"},       {"ALIQUOTAICMS", "Alq.Icms", "#,##0.00"},
                   {"ALIQUOTAIPI", "% IPI", "#,##0.00"},      {"BASEST", "Base ST", "#,##0.00"},
                   {"ALIQUOTAST", "Aliq.ST", "#,##0.00"},     {"VALORST", "Vlr.ST", "#,##0.00"},
                   {"CODPADRAO", "CodPadrão", nullptr}};
    // Hidden from the user but needed by the code: ITEM is how itemAtual and itensSelecionados
    // identify a line to the import.
    cdsProduto->adicionaCampo(QStringLiteral("ITEM"), TipoCampo::Inteiro).setVisible(false);
    for (const auto& c : colunas) {
        const bool numero = c.formato != nullptr;
        // QUANTIDADE has a format and becomes Decimal; CODIGO2 has none but is singled out as
        // Inteiro; CODIGO, with neither, is Texto.
        const TipoCampo tipo = numero ? TipoCampo::Decimal
                               : QLatin1String(c.campo) == QLatin1String("CODIGO2") ? TipoCampo::Inteiro
                                                                                      : TipoCampo::Texto;
        Campo& f = cdsProduto->adicionaCampo(QLatin1String(c.campo), tipo, 15, numero ? 5 : 0);
        f.setDisplayLabel(QString::fromUtf8(c.titulo));
        if (numero) f.setDisplayFormat(QLatin1String(c.formato));
    }
    dbgProdutos = Nomeado(new DBGrid(this), "dbgProdutos");
    dbgProdutos->setDataSet(cdsProduto);
    for (const auto& [campo, largura] : {std::pair{"CODIGO", 90}, {"NOME", 280}, {"CODIGO2", 70}, {"NOME2", 240}, {"NCM", 80},
                                         {"CEST", 70}, {"CST", 45}, {"CFOP", 50}, {"UNIDADE", 45}, {"CODPADRAO", 110}})
        dbgProdutos->defineLargura(QLatin1String(campo), largura);
    // Cells cannot be typed in, so a quantity changes only through its panel below. Whole rows are
    // selected, and several at a time, because one product can be associated with many lines at
    // once.
    dbgProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgProdutos->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgProdutos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* mudar = new QAction(QStringLiteral("Mudar Quantidade"), dbgProdutos);
    mudar->setObjectName(QStringLiteral("MudarQuantidade1"));
    dbgProdutos->addAction(mudar);
    // Makes the right-click menu out of the actions added to the grid, so a further action needs
    // no menu code.
    dbgProdutos->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(mudar, &QAction::triggered, this, [this] { roda([this] { MudarQuantidade1Click(); }); });
    layout->addWidget(dbgProdutos, 1);

    auto* rodape = new QHBoxLayout;
    lTotal = Nomeado(new QLabel(this), "lTotal");
    lCnpj = Nomeado(new QLabel(this), "lCnpj");
    lNatureza = Nomeado(new QLabel(this), "lNatureza");
    lData = Nomeado(new QLabel(this), "lData");
    for (QLabel* l : {lTotal, lCnpj, lNatureza, lData}) {
        rodape->addWidget(l);
        rodape->addSpacing(20);
    }
    rodape->addStretch();
    layout->addLayout(rodape);

    pnlQuantidade = Nomeado(new QGroupBox(QStringLiteral(" Mudar quantidade "), this), "pnlQuantidade");
    auto* lq = new QHBoxLayout(pnlQuantidade);
    edtQuantidade = Nomeado(new QLineEdit(pnlQuantidade), "edtQuantidade");
    auto* rq = new QLabel(QStringLiteral("Quantidade"), pnlQuantidade);
    rq->setBuddy(edtQuantidade);
    btnConfirmarNovaQuantidade = botao(pnlQuantidade, QStringLiteral("Confirmar"), "btnConfirmarNovaQuantidade");
    lq->addWidget(rq);
    lq->addWidget(edtQuantidade);
    lq->addWidget(btnConfirmarNovaQuantidade);
    lq->addStretch();
    // Stays out of sight until "Mudar Quantidade" is chosen and is hidden again once the new value
    // is accepted.
    pnlQuantidade->hide();
    layout->addWidget(pnlQuantidade);

    pnlGerarNF = Nomeado(new QGroupBox(QStringLiteral("Gerar NF"), this), "pnlGerarNF");
    auto* lg = new QVBoxLayout(pnlGerarNF);
    auto* fg = new QFormLayout;
    dbeMov = Nomeado(new QLineEdit(pnlGerarNF), "dbeMov");
    // Each 9 demands a digit, and Qt does not emit editingFinished while the mask is incomplete,
    // so a half-typed date does not reach dbeMovExit. The mask does not check the calendar: 31/02
    // with a year fits it and is caught only when converted to a date.
    dbeMov->setInputMask(QStringLiteral("99/99/9999;_"));
    dbeMov->setMaximumWidth(110);
    dblCentroCusto = Nomeado(new QComboBox(pnlGerarNF), "dblCentroCusto");
    fg->addRow(QStringLiteral("Dt.Entrada"), dbeMov);
    fg->addRow(QStringLiteral("Centro de Custo"), dblCentroCusto);
    lg->addLayout(fg);
    cdsCFOP = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT CODCFOP, CFOP, NATUREZA FROM ENS_CFOP ORDER BY CFOP"), this);
    cdsCFOP->setPacketRecords(0);
    // One row for each CFOP found in the file, with the entry CFOP chosen for it in CODCFOP.
    // Station and CFOP together form the key used to write the choice back.
    cdsXMLcfop = new DataSet(dmSYS->SQLConn,
                             QStringLiteral("SELECT ESTACAO, CFOP, NATUREZA, CODCFOP FROM ENS_XML_CFOP WHERE ESTACAO = :ESTACAO ORDER BY CFOP"),
                             this);
    cdsXMLcfop->setObjectName(QStringLiteral("cdsXMLcfop"));
    cdsXMLcfop->setTabelaAtualizacao(QStringLiteral("ENS_XML_CFOP"));
    cdsXMLcfop->setCamposChave({QStringLiteral("ESTACAO"), QStringLiteral("CFOP")});
    cdsXMLcfop->setGravacao(DataSet::Gravacao::AplicaECancela);
    cdsXMLcfop->adicionaCampo(QStringLiteral("ESTACAO"), TipoCampo::Texto).setVisible(false);
    Campo& cfopXml = cdsXMLcfop->adicionaCampo(QStringLiteral("CFOP"), TipoCampo::Texto);
    cfopXml.setDisplayLabel(QStringLiteral("CFOP XML"));
    cfopXml.setReadOnly(true);
    Campo& natureza = cdsXMLcfop->adicionaCampo(QStringLiteral("NATUREZA"), TipoCampo::Texto);
    natureza.setDisplayLabel(QStringLiteral("Natureza"));
    natureza.setReadOnly(true);
    cdsXMLcfop->adicionaCampo(QStringLiteral("CODCFOP"), TipoCampo::Inteiro).setVisible(false);
    // Both lookups go through CODCFOP into cdsCFOP. CFOP2 is left writable, so choosing there is
    // what sets CODCFOP, and NATUREZA2 is read-only and merely shows the description of that
    // choice.
    cdsXMLcfop->adicionaLookup(QStringLiteral("CFOP2"), TipoCampo::Texto, cdsCFOP, QStringLiteral("CODCFOP"), QStringLiteral("CFOP"),
                               QStringLiteral("CODCFOP"))
        .setDisplayLabel(QStringLiteral("CFOP Entrada"));
    Campo& natureza2 = cdsXMLcfop->adicionaLookup(QStringLiteral("NATUREZA2"), TipoCampo::Texto, cdsCFOP, QStringLiteral("CODCFOP"),
                                                  QStringLiteral("NATUREZA"), QStringLiteral("CODCFOP"));
    natureza2.setDisplayLabel(QStringLiteral("Natureza Entrada"));
    natureza2.setReadOnly(true);
    dbgCFOP = Nomeado(new DBGrid(pnlGerarNF), "dbgCFOP");
    dbgCFOP->setDataSet(cdsXMLcfop);
    for (const auto& [campo, largura] : {std::pair{"CFOP", 80}, {"NATUREZA", 330}, {"CFOP2", 100}, {"NATUREZA2", 330}})
        dbgCFOP->defineLargura(QLatin1String(campo), largura);
    dbgCFOP->setEnterAvanca(true);
    dbgCFOP->setMaximumHeight(150);
    lg->addWidget(dbgCFOP);
    auto* bg = new QHBoxLayout;
    bg->addStretch();
    btnGerarNF = botao(pnlGerarNF, QStringLiteral("Confirma NF"), "btnGerarNF");
    btnCancGerarNF = botao(pnlGerarNF, QStringLiteral("Cancelar"), "btnCancGerarNF");
    bg->addWidget(btnGerarNF);
    bg->addWidget(btnCancGerarNF);
    lg->addLayout(bg);
    pnlGerarNF->hide();
    layout->addWidget(pnlGerarNF);

    pnlBotoes = Nomeado(new QWidget(this), "pnlBotoes");
    auto* lb = new QHBoxLayout(pnlBotoes);
    lb->setContentsMargins(0, 0, 0, 0);
    btnLer = botao(pnlBotoes, QStringLiteral("&Ler XML"), "btnLer");
    btnIncCli = botao(pnlBotoes, QStringLiteral("Inserir Fornecedor"), "btnIncCli");
    btnIncMerc = botao(pnlBotoes, QStringLiteral("Inserir/Associar Mercadoria"), "btnIncMerc");
    btnDes = botao(pnlBotoes, QStringLiteral("Desassociar Mercadoria"), "btnDes");
    btnGerarNF1 = botao(pnlBotoes, QStringLiteral("Gerar NF"), "btnGerarNF1");
    btnLimpar = botao(pnlBotoes, QStringLiteral("Limpar importação"), "btnLimpar");
    btnCST = botao(pnlBotoes, QStringLiteral("CST"), "btnCST");
    btnCFOP = botao(pnlBotoes, QStringLiteral("CFOP"), "btnCFOP");
    btnFechar = botao(pnlBotoes, QStringLiteral("&Fechar"), "btnFechar");
    for (QPushButton* b : {btnLer, btnIncCli, btnIncMerc, btnDes, btnGerarNF1, btnLimpar, btnCST, btnCFOP}) lb->addWidget(b);
    lb->addStretch();
    lb->addWidget(btnFechar);
    layout->addWidget(pnlBotoes);

    // The handlers that work on the import use roda(); the CST and CFOP buttons only open
    // registers and use ExecutaAcao directly.
    connect(btnLer, &QPushButton::clicked, this, [this] { roda([this] { btnLerClick(); }); });
    connect(btnIncCli, &QPushButton::clicked, this, [this] { roda([this] { btnIncCliClick(); }); });
    connect(btnIncMerc, &QPushButton::clicked, this, [this] { roda([this] { btnIncMercClick(); }); });
    connect(btnDes, &QPushButton::clicked, this, [this] { roda([this] { btnDesClick(); }); });
    connect(btnConfirmarNovaQuantidade, &QPushButton::clicked, this, [this] { roda([this] { btnConfirmarNovaQuantidadeClick(); }); });
    // Enter in the box does the same as the Confirmar button.
    connect(edtQuantidade, &QLineEdit::returnPressed, this, [this] { roda([this] { btnConfirmarNovaQuantidadeClick(); }); });
    connect(btnGerarNF1, &QPushButton::clicked, this, [this] { roda([this] { btnGerarNF1Click(); }); });
    connect(dbeMov, &QLineEdit::editingFinished, this, [this] { roda([this] { dbeMovExit(); }); });
    connect(btnGerarNF, &QPushButton::clicked, this, [this] { roda([this] { btnGerarNFClick(); }); });
    connect(btnCancGerarNF, &QPushButton::clicked, this, [this] { roda([this] { btnCancGerarNFClick(); }); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { roda([this] { btnLimparClick(); }); });
    connect(btnCST, &QPushButton::clicked, this, [] { ExecutaAcao([] { MenuPrincipal::Executa(QStringLiteral("actCadCSTExecute")); }); });
    connect(btnCFOP, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            MenuPrincipal::Executa(QStringLiteral("actCadCodigoFiscal"));
            // Codes added in the register become available to the lookups at once. If the list has
            // not been opened yet there is nothing to refresh, as btnGerarNF1Click opens it.
            if (cdsCFOP->Active()) cdsCFOP->Refresh();
        });
    });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    EnterComoTab(this);

    // The parameters must be set before mostra(), which opens cdsProduto. cdsXMLcfop is left
    // closed until the panel for generating is shown.
    cdsProduto->setParametro(QStringLiteral("ESTACAO"), importacao.estacao());
    cdsXMLcfop->setParametro(QStringLiteral("ESTACAO"), importacao.estacao());
    mostra();
}

// Redraws the header, the totals and the product grid from what is stored, not from what the
// window remembers. Each handler that changes the import has to call it afterwards, or the screen
// would go on showing the former state.
void TformNotaFiscalXML::mostra()
{
    const ImportacaoXML::Cabecalho c = importacao.cabecalho();
    edtNome->setText(c.nome);
    edtCnpj->setText(c.cnpj);
    edtIE->setText(c.ie);
    // With no file read the number is left blank instead of showing 0.
    edtNumero->setText(c.existe ? QString::number(c.numeroNF) : QString());
    edtSerie->setText(c.serie);
    edtModelo->setText(c.modelo);
    edtEmissao->setText(textoData(c.emissao));
    edtNatureza->setText(c.natureza);
    edtCidade->setText(c.cidade.isEmpty() ? QString() : c.cidade + QStringLiteral(" - ") + c.uf);
    edtChave->setText(c.chave);
    // Filled only when the supplier was found in the register, which is what idCliFor above 0
    // means throughout this window.
    edtCnpjLocalizado->setText(c.idCliFor > 0 ? c.cnpj : QString());
    // Brazilian notation whatever the computer's settings: 1234.5 appears as 1.234,50. A null
    // value gives an empty box.
    edtValorNota->setText(c.valorNota.isNull() ? QString() : QLocale(QLocale::Portuguese, QLocale::Brazil).toString(c.valorNota.toDouble(), 'f', 2));
    lTotal->setText(c.existe ? QStringLiteral("Total de produtos = %1").arg(c.itens) : QString());
    lCnpj->setText(c.cnpj);
    lNatureza->setText(c.natureza);
    lData->setText(textoData(c.emissao));
    // Creating a supplier makes sense only with a file read and no supplier found; this keeps the
    // button from making a second one.
    btnIncCli->setEnabled(c.existe && c.idCliFor <= 0);
    // Closing the set loses the current row, so its number is kept and restored after reopening.
    // qMin covers a shorter list: row 7 of a list that now has 5 goes to row 5. Row 1 needs no
    // move, as opening already starts there.
    const int linha = cdsProduto->Active() ? cdsProduto->RecNo() : 0;
    cdsProduto->Close();
    cdsProduto->Open();
    if (linha > 1) cdsProduto->setRecNo(qMin(linha, cdsProduto->RecordCount()));
}

int TformNotaFiscalXML::itemAtual() const
{
    // 0 stands for "no line"; callers treat values of 0 or less that way, and so must any new one.
    if (!cdsProduto->Active() || cdsProduto->IsEmpty()) return 0;
    return int(cdsProduto->FieldByName(QStringLiteral("ITEM")).AsInteger());
}

// Gives the items an action applies to: the selected rows when there are at least two, otherwise
// just the current row. The list is empty only when there is no current line either, and callers
// then do nothing.
QList<int> TformNotaFiscalXML::itensSelecionados() const
{
    QList<int> itens;
    const QModelIndexList linhas = dbgProdutos->selectionModel() ? dbgProdutos->selectionModel()->selectedRows() : QModelIndexList{};
    if (linhas.size() >= 2) {
        const int campo = cdsProduto->FieldByName(QStringLiteral("ITEM")).Index();
        // Reads the value by row number, so the data set's current record does not move while the
        // selection is gone through.
        for (const QModelIndex& i : linhas) itens << cdsProduto->valorNaLinha(i.row(), campo).toInt();
        // The selection comes in the order Qt keeps it; sorting makes the result follow the item
        // numbers, with first() as the lowest.
        std::sort(itens.begin(), itens.end());
    } else if (const int atual = itemAtual(); atual > 0) {
        itens << atual;
    }
    return itens;
}

void TformNotaFiscalXML::btnLerClick()
{
    QFileDialog d(this, QStringLiteral("Selecione a NFE"));
    d.setObjectName(QStringLiteral("dlgArquivo"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setDefaultSuffix(QStringLiteral("XML"));
    d.setNameFilters({QStringLiteral("Arquivos NFE (*.XML *.xml)"), QStringLiteral("Arquivos XML (*.XML *.xml)"),
                      QStringLiteral("Todos os Arquivos (*)")});
    // Cancelling the dialog leaves the import already loaded as it is.
    if (Dialogos::Modal(d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return;
    LeArquivo(d.selectedFiles().first());
}

// Reads the file whole and hands it to the import. All failures leave as RecusaImportacao, so
// roda() can show them: one for a file that does not open, the import's own, and other standard
// exceptions wrapped with their text.
void TformNotaFiscalXML::LeArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) throw RecusaImportacao(QStringLiteral("Não foi possível abrir o arquivo:\r\n") + caminho);
    const QByteArray conteudo = f.readAll();
    try {
        importacao.Le(conteudo);
    } catch (const RecusaImportacao&) {
        // A refusal already carries the text meant for the user, so it goes on unchanged; this
        // clause has to stand before the general one, or its text might be wrapped a second time.
        throw;
    } catch (const std::exception& e) {
        // After an unexpected failure the screen is redrawn first, so that it agrees with what is
        // stored when the message appears.
        mostra();
        throw RecusaImportacao(QStringLiteral("O arquivo não foi lido:\r\n") + QString::fromUtf8(e.what()));
    }
    mostra();
}

void TformNotaFiscalXML::btnIncCliClick()
{
    // The supplier is created from the file's data first, and the register then opens on it for
    // completing.
    const int id = importacao.CriaFornecedor();
    mostra();
    TformCliForCad cadastro(this);
    SetTag(&cadastro, 2);
    cadastro.SetTipoCliFor(QStringLiteral("F"));
    cadastro.SetTipoPessoa(QStringLiteral("J"));
    // The register receives the id negated: supplier 15 is passed as -15. The minus sign is part
    // of the call and must be kept.
    cadastro.SetIdCliFor(-id);
    Dialogos::Modal(cadastro);
    // The first redraw shows the supplier as found; this one picks up what the user changed in the
    // register.
    mostra();
}

void TformNotaFiscalXML::btnIncMercClick()
{
    const ImportacaoXML::Cabecalho c = importacao.cabecalho();
    // The association is made for a given supplier, so one must be known before a product can be
    // chosen.
    if (c.idCliFor <= 0) throw RecusaImportacao(QStringLiteral("Localize primeiramente o fornecedor!"));
    const QList<int> itens = itensSelecionados();
    if (itens.isEmpty()) return;
    // The association window is filled from a single line, the current one or, failing that, the
    // first selected. The choice made there is still applied to all the items in the list.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME, NCM, CEST, EAN, CODIGO FROM ENS_XML_PRODUTO WHERE ESTACAO = ? AND ITEM = ?"),
                                 {importacao.estacao(), itemAtual() > 0 ? itemAtual() : itens.first()});
    TformEstoqueMercadoria::ItemXML item;
    if (q.next()) {
        item.nome = q.value(0).toString().trimmed();
        item.ncm = q.value(1).toString().trimmed();
        item.cest = q.value(2).toString().trimmed();
        item.ean = q.value(3).toString().trimmed();
        item.codigo = q.value(4).toString().trimmed();
    }
    item.idFornecedor = c.idCliFor;
    TformEstoqueAssociar associar(this);
    associar.DefineItem(item);
    // The Tag carries the chosen product's id back from the dialog. It is shared through dmEST, so
    // it is cleared before, to keep an older choice from being taken for a new one, and again
    // after being read.
    dmEST->cdsCodigo->Tag = 0;
    Dialogos::Modal(associar);
    const int escolhido = dmEST->cdsCodigo->Tag;
    dmEST->cdsCodigo->Tag = 0;
    // Still 0 means the dialog was closed without a choice, and nothing is associated.
    if (escolhido <= 0) return;
    importacao.Associa(itens, escolhido, associar.CodigoEscolhido);
    mostra();
}

void TformNotaFiscalXML::btnDesClick()
{
    const QList<int> itens = itensSelecionados();
    if (itens.isEmpty()) return;
    // Asked after the selection is checked, so the question does not appear with no line to act
    // on.
    if (!Dialogos::Confirma(QStringLiteral("Desassociar a(s) mercadoria(s) selecionada(s) com o cadastro de mercadoria do sistema?"))) return;
    importacao.Desassocia(itens);
    mostra();
}

void TformNotaFiscalXML::MudarQuantidade1Click()
{
    if (itemAtual() <= 0) return;
    // Starts from the line's present quantity with the text selected, so typing replaces it at
    // once and Enter confirms it.
    edtQuantidade->setText(cdsProduto->FieldByName(QStringLiteral("QUANTIDADE")).AsString());
    pnlQuantidade->show();
    edtQuantidade->setFocus();
    edtQuantidade->selectAll();
}

void TformNotaFiscalXML::btnConfirmarNovaQuantidadeClick()
{
    const int item = itemAtual();
    if (item <= 0) return;
    // The text is passed as typed, leaving its conversion to the import. If it is refused by an
    // exception the lines below do not run, so the panel stays open with the text for correction.
    importacao.MudaQuantidade(item, edtQuantidade->text());
    pnlQuantidade->hide();
    edtQuantidade->clear();
    mostra();
}

// Prepares the import for generating and opens the panel. The cost centres are loaded before the
// question about an existing note; answering no leaves the panel closed and the import unprepared.
void TformNotaFiscalXML::btnGerarNF1Click()
{
    const ImportacaoXML::Cabecalho c = importacao.cabecalho();
    if (!c.existe) throw RecusaImportacao(QStringLiteral("Leia primeiro o XML da nota do fornecedor!"));
    dblCentroCusto->clear();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCENTROCUSTO, NOME FROM GER_CENTROCUSTO ORDER BY NOME"));
    // The blank first entry carries 0, so a box left untouched gives 0 as cost centre to the check
    // in btnGerarNFClick.
    dblCentroCusto->addItem(QString(), 0);
    while (q.next()) dblCentroCusto->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    if (importacao.NotaExistente() > 0 && !Dialogos::Confirma(QStringLiteral("Nota já existente para este fornecedor. Prosseguir?"))) return;
    // The entry date starts at this workstation's date.
    importacao.Prepara(QDate::currentDate());
    // Opened after Prepara so that the CFOP rows are read as it left them, and cdsCFOP before
    // cdsXMLcfop because the latter's lookups search it.
    cdsCFOP->Close();
    cdsCFOP->Open();
    cdsXMLcfop->Close();
    cdsXMLcfop->Open();
    dbeMov->setText(textoData(QDate::currentDate()));
    pnlGerarNF->show();
    // While the panel is open the main buttons are off, so the file, the supplier and the
    // associations cannot change underneath it. Both ways out, generating and cancelling, must
    // enable them again.
    btnGerarNF1->setEnabled(false);
    pnlBotoes->setEnabled(false);
    dbeMov->setFocus();
}

void TformNotaFiscalXML::dbeMovExit()
{
    // The date field can lose focus as the panel is being hidden; nothing should be checked then.
    if (!pnlGerarNF->isVisible()) return;
    // Text that is no real date gives an invalid QDate, which is still passed on so that
    // DefineEntrada decides what to do with it.
    const QDate d = QDate::fromString(dbeMov->text(), QStringLiteral("dd/MM/yyyy"));
    try {
        importacao.DefineEntrada(d);
    } catch (const RecusaImportacao&) {
        // A refused date is wiped and the cursor put back in the field; the exception then goes on
        // to roda(), which shows the reason.
        dbeMov->clear();
        dbeMov->setFocus();
        throw;
    }
    // If the field still has the focus the user confirmed without leaving it, so the cursor goes
    // on to the confirm button. When another control was clicked or reached, its focus is
    // respected.
    if (d.isValid() && dbeMov->hasFocus()) btnGerarNF->setFocus();
}

void TformNotaFiscalXML::btnGerarNFClick()
{
    // A CFOP choice still in the cell editor is stored first: the cell into the row, then the row
    // into the table. Otherwise the check and the generation could miss the last choice.
    if (cdsXMLcfop->emEdicao()) {
        dbgCFOP->confirmaEdicao();
        cdsXMLcfop->Post();
    }
    const int centroCusto = dblCentroCusto->currentData().toInt();
    // An empty text means the note may be generated. Any other text is the reason why not, and the
    // panel stays open for the user to complete it.
    const QString recusa = importacao.VerificaGeracao(centroCusto);
    if (!recusa.isEmpty()) {
        Dialogos::MostraAviso(recusa);
        // The field to focus is found by how the message begins, so rewording those messages in
        // the import must be matched here, or the focus stops moving.
        if (recusa.startsWith(QStringLiteral("Preencha a data"))) dbeMov->setFocus();
        else if (recusa.startsWith(QStringLiteral("Preencha o Centro"))) dblCentroCusto->setFocus();
        return;
    }
    const QString parametros = ImportacaoXML::Importacao::VerificaParametros();
    // Thrown before the final question, so with missing parameters nothing is generated and the
    // panel remains.
    if (!parametros.isEmpty()) throw RecusaImportacao(parametros);
    if (!Dialogos::Confirma(QStringLiteral("Gerar NF?"))) return;
    // The point of no return: the note exists from here on, and its id is used to open it. The
    // panel is put away and the buttons restored before that window appears, leaving this one
    // ready when it closes.
    const int id = importacao.Gera(centroCusto);
    pnlGerarNF->hide();
    btnGerarNF1->setEnabled(true);
    pnlBotoes->setEnabled(true);
    mostra();
    TformNotaFiscalCadastro nota(this);
    nota.SetTipoCliFor(QStringLiteral("F"));
    // The invoice window is told which note to show in two places, the negated id in the shared
    // tag and the plain id in IdMovimento: note 40 gives -40 and 40. Both must be set before it is
    // shown.
    dmENS->dspMovimentoSaidaTag = -id;
    nota.IdMovimento = id;
    nota.setWindowTitle(QStringLiteral("*"));
    Dialogos::Modal(nota);
}

void TformNotaFiscalXML::btnCancGerarNFClick()
{
    // Only an unsaved CFOP choice is dropped. The file stays loaded, so "Gerar NF" can be used
    // again.
    if (cdsXMLcfop->emEdicao()) cdsXMLcfop->Cancel();
    pnlGerarNF->hide();
    btnGerarNF1->setEnabled(true);
    pnlBotoes->setEnabled(true);
}

void TformNotaFiscalXML::btnLimparClick()
{
    // Once the station's import is erased there is nothing left to display, so the window closes
    // instead of redrawing.
    importacao.Limpa();
    accept();
}

// Opens registers by function key: F5 customers, F6 products, F8 suppliers. A key pressed with
// Shift, Ctrl or Alt is not taken.
void TformNotaFiscalXML::keyPressEvent(QKeyEvent* e)
{
    if (e->modifiers() == Qt::NoModifier) {
        const char* acao = e->key() == Qt::Key_F5 ? "actCadClienteExecute"
                           : e->key() == Qt::Key_F6 ? "actCadMercadoria"
                           : e->key() == Qt::Key_F8 ? "actCadFornecedorExecute"
                                                    : nullptr;
        if (acao) {
            ExecutaAcao([acao] { MenuPrincipal::Executa(QLatin1String(acao)); });
            return;
        }
    }
    // Keys not used above still reach QDialog, which is what keeps Escape closing the window.
    QDialog::keyPressEvent(e);
}
