/*
 * Builds the Sintegra window: a period goes in, a fiscal file comes out, and the doubtful notes of
 * that period are listed beside it. Confirming shows a legal warning, asks for the stock options
 * when the inventory is wanted, and then runs the generation, which reads through
 * FonteSintegraBanco, shows its progress and only afterwards records the result in the database.
 * Hidden labels carry the totals of the last run to the XML checking window. The same dialog edits
 * the emitter's data, either as a panel over the generation panel or, in configuration-only mode,
 * as the whole window. Static registration at the end of the file hooks both uses into the menus
 * and the fiscal services.
 */
#include "fiscal/sintegra/formEstoqueSintegra.h"
#include "framework/geFuncoes.h"

#include "fiscal/issuing/formConferenciaXML.h"
#include "fiscal/sintegra/FonteSintegraBanco.h"
#include "framework/MenuPrincipal.h"
#include "framework/ServicosFiscais.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/core/Codificacao.h"
#include "platform/core/Espera.h"
#include "platform/core/ValidadorDocumento.h"
#include "platform/data/Formatos.h"
#include "platform/devices/Portas.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Shared by the three date fields, so that period and inventory date have the same calendar popup
// and day/month/year display.
QDateEdit* campoData(QWidget* dono, const char* nome)
{
    auto* d = Nomeado(new QDateEdit(dono), nome);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

// The period starts from the database server's date, so a workstation with a wrong clock still
// proposes the right day. The local date is used only when the query gives no row.
QDate dataServidor()
{
    // RDB$DATABASE is Firebird's system table with a single row, the usual way to select an
    // expression that belongs to no table.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE"));
    return q.next() ? q.value(0).toDate() : QDate::currentDate();
}

// The emitter's columns and the edits that show them, in the panel's order.
struct CampoEmitente {
    // Column of ECF_CONFIGURACAO. It is joined into the SQL text when saving, so it must stay a
    // fixed name from the table below and never come from input.
    const char* coluna;
    const char* rotulo;
    const char* nome;
    // Longest text the edit accepts, in characters. The two masked edits are the exception: there
    // the input mask sets the length.
    int tamanho;
};
// The position in this table is the link between column and edit. Three arrays of edits, in the
// constructor, mostraConfiguracao and gravaConfiguracao, repeat this order, and their loops run to
// this table's size. A new column needs its edit at the same place in all three; otherwise values
// land in the wrong column or the loop reads past the array.
const CampoEmitente CamposEmitente[] = {
    {"RAZAO", "Razão Social - máximo 35 dígitos", "eRazao", 35},
    {"RAZAONFE", "Razão Social - máximo 80 dígitos para NF-E ou CT-E ", "eRazaoNFe", 80},
    {"NOMEFANTASIA", "Nome Fantasia - somente para NF-E ou CT-E", "eFantasia", 80},
    {"ENDERECO", "Endereço", "eEndereco", 34},
    {"NUMERO", "Número", "eNumero", 9},
    {"COMPLEMENTO", "Complemento", "eComplemento", 22},
    {"BAIRRO", "Bairro", "eBairro", 15},
    {"CIDADE", "Cidade", "eCidade", 30},
    {"ESTADO", "UF", "eUF", 2},
    {"CEP", "CEP", "eCEP", 8},
    {"RESPONSAVEL", "Nome do Responsável", "eResponsavel", 28},
    {"CNPJ", "CNPJ", "eCNPJ", 14},
    {"INSCRICAO", "Inscrição Estadual", "eInscricao", 14},
    {"CNAE", "CNAE (7 dígitos - numérico)", "eCNAE", 7},
    {"INSCMUNICIPAL", "Inscrição Municipal", "eInscMunicipal", 14},
    {"TELEFONE", "Telefone", "eTelefone", 12},
    {"FAX", "Fax", "eFax", 10},
    {"MODELO_ECF", "Modelo ECF", "eModeloECF", 2},
    {"ORDEM_ECF", "Ordem ECF", "eOrdemECF", 3},
    {"CRNTRC", "CRNTRC - ct-e", "eCRNTRC", 9},
    {"CODIBGE", "IBGE nf-e/ct-e", "eIBGE", 7},
};
// Columns whose text must convert to a whole number before it is saved. The names are compared
// with CampoEmitente::coluna, so they must be spelled exactly as in the table above.
const char* const ColunasInteiras[] = {"NUMERO", "CRNTRC", "CODIBGE"};

} // namespace

// One text for the three places that show it: before the Sintegra generation and before each of
// the two SPED windows.
QString TformEstoqueSintegra::TextoAviso()
{
    return QStringList{
        QStringLiteral("!!ATENÇÃO!!"),
        QString(),
        QStringLiteral("1) Os dados enviados são de \"TOTAL RESPONSABILIDADE DO CLIENTE\" e devem ser"),
        QStringLiteral("   conferidos pelo \"CONTADOR RESPONSÁVEL\" O suporte da CORVANE SOFTWARE poderá"),
        QStringLiteral("   \"APENAS\" auxiliá-lo na validação dos lançamentos, se necessário."),
        QString(),
        QStringLiteral("2) Em caso de erro e/ou dúvidas sobre alíquotas ou impostos, entre em contato"),
        QStringLiteral("   com sua CONTABILIDADE."),
        QString(),
        QStringLiteral("3) Verifique se existem Notas, NFe, NFCe, MDFe, CTe ativos. A data do filtro é igual"),
        QStringLiteral("   à Dt.Entrada/Movimento. Se tiverem \"ATIVOS\" não farão parte do arquivo!"),
        QString(),
        QStringLiteral("4) Os arquivos XML das notas e cupons eletrônicos devem ser enviados para a"),
        QStringLiteral("   CONTABILIDADE juntamente com o(s) arquivo(s) gerados(s)!"),
    }.join(QLatin1Char('\r'));
}

// Creates every panel once and afterwards only shows or hides them. somenteConfiguracao decides at
// the end whether the window opens for generation or just for the emitter's data.
TformEstoqueSintegra::TformEstoqueSintegra(QWidget* parent, bool somenteConfiguracao)
    : QDialog(parent), m_somenteConfiguracao(somenteConfiguracao)
{
    setObjectName(QStringLiteral("formEstoqueSintegra"));
    setWindowTitle(QStringLiteral("Sintegra"));

    gbImporta = Nomeado(new QGroupBox(QStringLiteral("Gerar arquivo para o Sintegra"), this), "gbImporta");
    // The folder is read-only for the user, and geraArquivo maps this Windows name to the real
    // folder when it runs.
    ePasta = Nomeado(new QLineEdit(QStringLiteral("C:\\SINTEGRA"), gbImporta), "ePasta");
    ePasta->setReadOnly(true);
    dtpDatai = campoData(gbImporta, "dtpDatai");
    dtpDataf = campoData(gbImporta, "dtpDataf");
    chbInv = Nomeado(new QCheckBox(QStringLiteral("Incluir registro 74: \"inventário\","), gbImporta), "chbInv");
    chbInv->setStyleSheet(QStringLiteral("color: red"));
    dtInventario = campoData(gbImporta, "dtInventario");
    auto* lInventario = new QLabel(QStringLiteral("Dt.Inventário:"), gbImporta);
    lInventario->setBuddy(dtInventario);
    // The inventory date and its label appear only while chbInv is ticked; the toggled handler
    // below keeps the two together.
    dtInventario->hide();
    lInventario->hide();
    lTotal74 = Nomeado(new QLabel(QStringLiteral("Reg.74= R$ 0,00"), gbImporta), "lTotal74");
    auto* label17 = Nomeado(new QLabel(QStringLiteral("(Reg.74: recomendado para o sintegra do mês de março)"), gbImporta), "Label17");
    label17->setStyleSheet(QStringLiteral("color: red"));
    btnConfirmar = Nomeado(new QPushButton(QStringLiteral("&Confirmar"), gbImporta), "btnConfirmar");
    btnCancelar = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), gbImporta), "btnCancelar");
    btnConfig = Nomeado(new QPushButton(QStringLiteral("Confi&gurações"), gbImporta), "btnConfig");
    btnVerificarXML = Nomeado(new QPushButton(QStringLiteral("Verificar XML"), gbImporta), "btnVerificarXML");
    btnSped = Nomeado(new QPushButton(QStringLiteral("SPED Fiscal"), gbImporta), "btnSped");
    btnSpedPisCofins = Nomeado(new QPushButton(QStringLiteral("SPED Pis Cofins"), gbImporta), "btnSpedPisCofins");
    meLog = Nomeado(new QPlainTextEdit(gbImporta), "meLog");
    meLog->setReadOnly(true);
    meLog->setMaximumBlockCount(5000);   // the latest lines of a long run; memory stays the same
    lblValorTotalNFe = Nomeado(new QLabel(QStringLiteral("0"), this), "lblValorTotalNFe");
    lblValorTotalNFCe = Nomeado(new QLabel(QStringLiteral("0"), this), "lblValorTotalNFCe");
    lblQtdNFCe = Nomeado(new QLabel(QStringLiteral("0"), this), "lblQtdNFCe");
    // These labels are never seen. They hold the last run's totals as text, from geraArquivo to
    // verificarXml, and start at zero so that the check also works before a run.
    for (QLabel* l : {lblValorTotalNFe, lblValorTotalNFCe, lblQtdNFCe}) l->hide();

    auto* g = new QGridLayout(gbImporta);
    auto* lPasta = new QLabel(QStringLiteral("Caminho do Arquivo:"), gbImporta);
    lPasta->setBuddy(ePasta);
    auto* lDi = new QLabel(QStringLiteral("Data Inicial"), gbImporta);
    lDi->setBuddy(dtpDatai);
    auto* lDf = new QLabel(QStringLiteral("Data Final"), gbImporta);
    lDf->setBuddy(dtpDataf);
    g->addWidget(lPasta, 0, 0);
    g->addWidget(ePasta, 0, 1, 1, 3);
    g->addWidget(lDi, 1, 0);
    g->addWidget(dtpDatai, 1, 1);
    g->addWidget(lDf, 1, 2);
    g->addWidget(dtpDataf, 1, 3);
    g->addWidget(chbInv, 2, 0, 1, 2);
    g->addWidget(lInventario, 2, 2);
    g->addWidget(dtInventario, 2, 3);
    g->addWidget(lTotal74, 3, 0, 1, 2);
    g->addWidget(label17, 3, 2, 1, 2);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnConfirmar, btnCancelar, btnConfig, btnVerificarXML, btnSped, btnSpedPisCofins}) botoes->addWidget(b);
    g->addLayout(botoes, 4, 0, 1, 4);
    g->addWidget(meLog, 5, 0, 1, 4);

    gbErro = Nomeado(new QGroupBox(QStringLiteral("Erros detectados - Notas Rejeitadas"), this), "gbErro");
    meErro = Nomeado(new QPlainTextEdit(gbErro), "meErro");
    meErro->setReadOnly(true);
    btnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), gbErro), "btnImprimir");
    auto* ve = new QVBoxLayout(gbErro);
    ve->addWidget(meErro);
    auto* he = new QHBoxLayout;
    he->addWidget(new QLabel(QStringLiteral("Somente na Impressora Matricial pela porta LPT1   "), gbErro));
    he->addWidget(btnImprimir);
    ve->addLayout(he);

    gbMer = Nomeado(new QGroupBox(QStringLiteral("Mercadorias"), this), "gbMer");
    // The item positions of the three combos are passed on as plain numbers to OpcoesInventario,
    // so their order is part of the meaning: "Preço Custo" is index 2, which the struct defines as
    // cost. Reordering or inserting an item changes the inventory without any error.
    cbPreco = Nomeado(new QComboBox(gbMer), "cbPreco");
    cbPreco->addItems({QStringLiteral("Preço Inventário"), QStringLiteral("Preço Médio"), QStringLiteral("Preço Custo"),
                       QStringLiteral("Preço Compra"), QStringLiteral("Preço Venda")});
    cbAtiva = Nomeado(new QComboBox(gbMer), "cbAtiva");
    cbAtiva->addItems({QStringLiteral("Somente Ativas"), QStringLiteral("Somente Inativas"), QStringLiteral("Ativas/Inativas")});
    // Both active and inactive goods by default, the same choice as OpcoesInventario::ativos = 2.
    cbAtiva->setCurrentIndex(2);
    cbTipo = Nomeado(new QComboBox(gbMer), "cbTipo");
    cbTipo->addItems({QStringLiteral("Para Revenda"), QStringLiteral("Consumo/Outros"), QStringLiteral("Todos")});
    BitBtn1 = Nomeado(new QPushButton(QStringLiteral("&Confirmar"), gbMer), "BitBtn1");
    BitBtn2 = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), gbMer), "BitBtn2");
    auto* fm = new QFormLayout(gbMer);
    fm->addRow(QStringLiteral("Tipo de Preço:"), cbPreco);
    fm->addRow(QStringLiteral("Listar:"), cbAtiva);
    fm->addRow(QStringLiteral("Tipo de Produto:"), cbTipo);
    auto* hm = new QHBoxLayout;
    hm->addWidget(BitBtn1);
    hm->addWidget(BitBtn2);
    fm->addRow(hm);
    gbMer->hide();

    gbDados = Nomeado(new QGroupBox(QStringLiteral("Dados Gerais"), this), "gbDados");
    // The panel is shown over the generation panel: its own background hides what lies under it.
    gbDados->setAutoFillBackground(true);
    auto* fd = new QFormLayout(gbDados);
    // Addresses of the member pointers, so that the loop can create each edit and store it in its
    // own member. The order is that of CamposEmitente.
    QLineEdit** edits[] = {&eRazao, &eRazaoNFe, &eFantasia, &eEndereco, &eNumero, &eComplemento, &eBairro, &eCidade, &eUF, &eCEP,
                           &eResponsavel, &eCNPJ, &eInscricao, &eCNAE, &eInscMunicipal, &eTelefone, &eFax, &eModeloECF,
                           &eOrdemECF, &eCRNTRC, &eIBGE};
    for (size_t i = 0; i < std::size(CamposEmitente); ++i) {
        *edits[i] = Nomeado(new QLineEdit(gbDados), CamposEmitente[i].nome);
        (*edits[i])->setMaxLength(CamposEmitente[i].tamanho);
        // The labels hold accented letters and are decoded as UTF-8; reading them as Latin-1 would
        // garble them.
        fd->addRow(QString::fromUtf8(CamposEmitente[i].rotulo), *edits[i]);
    }
    // CNPJ and CEP are typed with their punctuation and kept as their digits.
    eCNPJ->setInputMask(Formatos::Mascara::interpreta(ValidadorDocumento::MascaraCNPJ).mascaraQt());
    // The masks come after setMaxLength on purpose of effect: a mask replaces the maximum length,
    // so the punctuation fits although the table gives only 14 and 8 characters.
    eCEP->setInputMask(Formatos::Mascara::interpreta(ValidadorDocumento::MascaraCEP).mascaraQt());
    btnConfirma2 = Nomeado(new QPushButton(QStringLiteral("&Confirmar"), gbDados), "btnConfirma2");
    btnCancela2 = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), gbDados), "btnCancela2");
    auto* hd = new QHBoxLayout;
    hd->addWidget(btnConfirma2);
    hd->addWidget(btnCancela2);
    fd->addRow(hd);
    gbDados->hide();

    pnRod = Nomeado(new QLabel(this), "pnRod");
    pnRod->setWordWrap(true);
    // Selectable, so that the full path shown after a run can be copied.
    pnRod->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* principal = new QGridLayout(this);
    // gbImporta and gbMer share one cell and take turns in being visible. gbDados covers that cell
    // and the error panel's as well, which is why mostraConfiguracao has to raise it.
    principal->addWidget(gbImporta, 0, 0);
    principal->addWidget(gbMer, 0, 0);
    principal->addWidget(gbErro, 0, 1);
    principal->addWidget(gbDados, 0, 0, 1, 2);
    principal->addWidget(pnRod, 1, 0, 1, 2);

    // Both ends of the period start on the server's day; the final date moves to the end of the
    // month when its field gets the focus.
    const QDate hoje = dataServidor();
    dtpDatai->setDate(hoje);
    dtpDataf->setDate(hoje);
    // The SPED buttons exist in every installation but are visible only where the GE_SPED
    // parameter is on.
    const bool sped = PegaParametro(QStringLiteral("GE_SPED")).Ligado();
    btnSped->setVisible(sped);
    btnSpedPisCofins->setVisible(sped);

    connect(btnConfirmar, &QPushButton::clicked, this, &TformEstoqueSintegra::confirmar);
    // Second half of the path begun in confirmar: with the stock options chosen, the generation
    // panel returns first, so that its log is visible during the run.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        gbMer->hide();
        gbImporta->show();
        geraArquivo();
    });
    // Going back from the stock options generates nothing; chbInv stays ticked, so the next
    // confirmation asks again.
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        gbMer->hide();
        gbImporta->show();
    });
    // Each time the box is ticked the inventory date returns to the current day, replacing a date
    // typed earlier.
    connect(chbInv, &QCheckBox::toggled, this, [this, lInventario](bool marcado) {
        dtInventario->setVisible(marcado);
        lInventario->setVisible(marcado);
        if (marcado) dtInventario->setDate(Espera::agora().date());
    });
    // Only the final date is watched; eventFilter relies on this object to fill in the end of the
    // month.
    dtpDataf->installEventFilter(this);
    connect(btnConfig, &QPushButton::clicked, this, &TformEstoqueSintegra::mostraConfiguracao);
    connect(btnConfirma2, &QPushButton::clicked, this, &TformEstoqueSintegra::gravaConfiguracao);
    connect(btnCancela2, &QPushButton::clicked, this, &TformEstoqueSintegra::cancelaConfiguracao);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnImprimir, &QPushButton::clicked, this, &TformEstoqueSintegra::imprimir);
    connect(btnVerificarXML, &QPushButton::clicked, this, &TformEstoqueSintegra::verificarXml);
    // The SPED window is reached through a hook that may be unset. Without it the warning is shown
    // and nothing opens.
    connect(btnSped, &QPushButton::clicked, this, [this] {
        Dialogos::Mensagem(TextoAviso(), QStringLiteral("Atenção"), Dialogos::Icone::Aviso);
        if (AbreSpedFiscal) AbreSpedFiscal(this);
    });
    connect(btnSpedPisCofins, &QPushButton::clicked, this, [this] {
        Dialogos::Mensagem(TextoAviso(), QStringLiteral("Atenção"), Dialogos::Icone::Aviso);
        if (AbreSpedPisCofins) AbreSpedPisCofins(this);
    });
    resize(m_somenteConfiguracao ? 408 : 798, 560);
    // In configuration-only mode the emitter panel is the whole window: the other panels are
    // hidden and its data is loaded at once.
    if (m_somenteConfiguracao) {
        gbImporta->hide();
        gbErro->hide();
        mostraConfiguracao();
    }
}

bool TformEstoqueSintegra::eventFilter(QObject* o, QEvent* e)
{
    // Entering the final date: the last day of the initial date's month.
    if (o == dtpDataf && e->type() == QEvent::FocusIn) {
        // First day of the initial month, plus one month, minus one day, which handles month
        // lengths and leap years: 15/02/2024 gives 01/02, then 01/03, then 29/02/2024. It runs on
        // every entry into the field, so a final date typed before is replaced when the focus
        // returns.
        const QDate d = dtpDatai->date();
        dtpDataf->setDate(QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1));
    }
    return QDialog::eventFilter(o, e);
}

void TformEstoqueSintegra::closeEvent(QCloseEvent* e)
{
    // The totals belong to runs made while the window was open, so closing it puts them back to
    // zero.
    lblValorTotalNFe->setText(QStringLiteral("0"));
    lblValorTotalNFCe->setText(QStringLiteral("0"));
    QDialog::closeEvent(e);
}

// Loads the saved data anew on each opening, so edits abandoned by a cancel do not reappear.
void TformEstoqueSintegra::mostraConfiguracao()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT * FROM ECF_CONFIGURACAO"));
    // With no configuration saved yet, every edit is cleared and the panel opens empty, ready for
    // the first save.
    const bool tem = q.next();
    QLineEdit* const edits[] = {eRazao, eRazaoNFe, eFantasia, eEndereco, eNumero, eComplemento, eBairro, eCidade, eUF, eCEP,
                                eResponsavel, eCNPJ, eInscricao, eCNAE, eInscMunicipal, eTelefone, eFax, eModeloECF,
                                eOrdemECF, eCRNTRC, eIBGE};
    for (size_t i = 0; i < std::size(CamposEmitente); ++i)
        edits[i]->setText(tem ? q.value(QLatin1String(CamposEmitente[i].coluna)).toString().trimmed() : QString());
    gbDados->show();
    // The panel overlaps others in the grid and must be on top to receive the clicks.
    gbDados->raise();
    eRazao->setFocus();
}

// Checks and collects all fields first and writes them in a single statement, so a refused field
// leaves the database untouched. The first problem found gets a message and the focus, and what
// was typed stays on screen.
void TformEstoqueSintegra::gravaConfiguracao()
{
    QLineEdit* const edits[] = {eRazao, eRazaoNFe, eFantasia, eEndereco, eNumero, eComplemento, eBairro, eCidade, eUF, eCEP,
                                eResponsavel, eCNPJ, eInscricao, eCNAE, eInscMunicipal, eTelefone, eFax, eModeloECF,
                                eOrdemECF, eCRNTRC, eIBGE};
    QStringList colunas;
    QVariantList valores;
    for (size_t i = 0; i < std::size(CamposEmitente); ++i) {
        const QString coluna = QLatin1String(CamposEmitente[i].coluna);
        QString v = edits[i]->text().trimmed();
        if (edits[i] == eCNPJ || edits[i] == eCEP) {
            // CNPJ and CEP go through the document check; a non-empty recusa is the message for
            // the user. The digits it returns replace the masked text, so no punctuation reaches
            // the column.
            const DocumentoDigitado d = ConfereDocumento(edits[i] == eCNPJ ? TipoDocumento::CNPJ : TipoDocumento::CEP, v);
            if (!d.recusa.isEmpty()) {
                Dialogos::MostraAviso(d.recusa);
                edits[i]->setFocus();
                return;
            }
            v = d.digitos;
        }
        const bool inteira = std::any_of(std::begin(ColunasInteiras), std::end(ColunasInteiras),
                                         [&](const char* c) { return coluna == QLatin1String(c); });
        // An empty number is allowed and becomes NULL below. Text such as "12A" in NUMERO fails
        // the conversion and stops the save here, rather than as a database error.
        if (inteira && !v.isEmpty()) {
            bool ok = false;
            v.toLongLong(&ok);
            if (!ok) {
                Dialogos::MostraAviso(QStringLiteral("O campo \"%1\" aceita só algarismos.").arg(QString::fromUtf8(CamposEmitente[i].rotulo).trimmed()));
                edits[i]->setFocus();
                return;
            }
        }
        colunas << coluna;
        // Empty fields are stored as NULL, not as empty text, which the integer columns could not
        // take.
        valores << (v.isEmpty() ? QVariant() : QVariant(v));
    }
    // One marker for each column; colunas and valores grew together in the loop, so each marker
    // meets its own value.
    QStringList marcas;
    for (int i = 0; i < colunas.size(); ++i) marcas << QStringLiteral("?");
    try {
        // The configuration is the row with ID 1: MATCHING updates it when it exists and inserts
        // it otherwise. Columns not listed here keep their values on an update.
        dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, %1) VALUES (1, %2) MATCHING (ID_CONFIGURACAO)")
                           .arg(colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                       valores);
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromStdString(e.what()));
        return;
    }
    // When the panel is the whole window, saving ends the dialog with acceptance; otherwise hiding
    // it uncovers the generation panel.
    if (m_somenteConfiguracao) accept();
    else gbDados->hide();
}

void TformEstoqueSintegra::cancelaConfiguracao()
{
    // Mirrors the end of gravaConfiguracao, with rejection in place of acceptance.
    if (m_somenteConfiguracao) reject();
    else gbDados->hide();
}

void TformEstoqueSintegra::confirmar()
{
    Dialogos::Mensagem(TextoAviso(), QStringLiteral("Atenção"), Dialogos::Icone::Aviso);
    // With the inventory requested the run does not start here: the stock options take the panel's
    // place, and their confirm button calls geraArquivo.
    if (chbInv->isChecked()) {
        gbImporta->hide();
        gbMer->show();
        return;
    }
    geraArquivo();
}

// Appends to the error panel the notes of the period that need attention. registro selects the
// notes (50 or 61 in this window), while nfce selects the titles, prefixes and filters, so the two
// arguments must agree.
void TformEstoqueSintegra::avisos(int registro, bool nfce)
{
    Sintegra::Parametros p;
    p.dataInicial = dtpDatai->date();
    p.dataFinal = dtpDataf->date();
    // Default inventory options are enough, because this source is asked only for the warning
    // lists.
    FonteSintegraBanco fonte(p, {});
    using A = FonteSintegraBanco::Aviso;
    struct Lista {
        A tipo;
        QString titulo;
        bool soSaidas;   // only rows whose CFOP's first digit is above 4
        // Skips rows that have no key.
        bool exigeChave;
        QString prefixo;
    };
    const QList<Lista> listas = nfce
        ? QList<Lista>{{A::Ativas, QStringLiteral("!!ATENÇÃO!! - NFCe ativas - !!ATENÇÃO!!"), false, false, QStringLiteral("NFCe Ativa Nº.")},
                       {A::EncerradasNaoAutorizadas, QStringLiteral("!!ATENÇÃO!! - NFC-e encerradas e não autorizadas - !!ATENÇÃO!!"), false, true, QStringLiteral("NFC-e Nº")},
                       {A::ComChaveNaoAutorizadas, QStringLiteral("!!ATENÇÃO!! - NFC-e com chave e não autorizadas - !!ATENÇÃO!!"), false, true, QStringLiteral("NFC-e Nº.")},
                       {A::SemChave, QStringLiteral("!!ATENÇÃO!! - NFC-e sem chave e encerrada - !!ATENÇÃO!!"), false, false, QStringLiteral("NFC-e Nº.")}}
        : QList<Lista>{{A::Ativas, QStringLiteral("!!ATENÇÃO!! - Notas ativas - !!ATENÇÃO!!"), false, false, QStringLiteral("NF Ativa NF.")},
                       {A::EncerradasNaoAutorizadas, QStringLiteral("!!ATENÇÃO!! - NF-e encerradas e não autorizadas - !!ATENÇÃO!!"), true, true, QStringLiteral("NF-e NF.")},
                       {A::ComChaveNaoAutorizadas, QStringLiteral("!!ATENÇÃO!! - NF-e com chave e não autorizadas - !!ATENÇÃO!!"), false, true, QStringLiteral("NF-e NF.")},
                       {A::SemChave, QStringLiteral("!!ATENÇÃO!! - NF-e sem chave e encerrada - !!ATENÇÃO!!"), true, false, QStringLiteral("NF-e NF.")}};
    for (const Lista& l : listas) {
        // A situation without rows leaves no title in the panel.
        const auto linhas = fonte.avisos(l.tipo, registro);
        if (linhas.empty()) continue;
        meErro->appendPlainText(QString());
        meErro->appendPlainText(l.titulo);
        for (const auto& r : linhas) {
            if (l.exigeChave && r.chave.isEmpty()) continue;
            // A CFOP without a digit in first place cannot say its direction: it is listed.
            if (l.soSaidas && !r.cfop.isEmpty() && r.cfop.front().isDigit() && r.cfop.front() <= QLatin1Char('4')) continue;
            meErro->appendPlainText(l.prefixo + r.numero + QStringLiteral(" - ") + r.razao.left(33));
        }
    }
}

void TformEstoqueSintegra::geraArquivo()
{
    // Without the EC_GRAVA_DTSINTEGRA parameter the question is not asked and the file stays a
    // conference one, so its notes are not stamped as sent.
    int tipo = 1;   // 1 conference, 2 official
    if (PegaParametro(QStringLiteral("EC_GRAVA_DTSINTEGRA")).Ligado()) {
        tipo = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Tipo de Arquivo:"), QStringLiteral("Arquivo Conferência"),
                                  QStringLiteral("Arquivo Oficial"));
        // Zero means that neither type was chosen: the run ends before the previous log and
        // warnings are cleared.
        if (tipo == 0) return;
    }
    gbImporta->setProperty("tipoArquivo", tipo);
    pnRod->clear();
    meLog->clear();
    meErro->clear();
    // The company's settings come first; the period and the inventory flag, which they leave to
    // the caller, are then filled in from the window.
    Sintegra::Parametros p = FonteSintegraBanco::ParametrosDaEmpresa();
    p.dataInicial = dtpDatai->date();
    p.dataFinal = dtpDataf->date();
    p.inventario = chbInv->isChecked();
    OpcoesInventario inv;
    inv.preco = cbPreco->currentIndex();
    inv.ativos = cbAtiva->currentIndex();
    inv.tipo = cbTipo->currentIndex();
    inv.data = dtInventario->date();
    // Asked before the generation, so these warnings are on screen even when the run fails.
    avisos(50, false);
    // The run's lines reach the log in batches, the window repainted between them: a long month
    // shows its progress without the log slowing the run down.
    QStringList pendentes;
    QElapsedTimer relogio;
    relogio.start();
    const auto descarrega = [&] {
        if (!pendentes.isEmpty()) meLog->appendPlainText(pendentes.join(QLatin1Char('\n')));
        pendentes.clear();
    };
    // Called for each line of the run. Lines arriving within 100 ms of the last repaint only wait
    // in pendentes, so whatever is left at the end must be flushed by hand, both on success and on
    // failure. User input is excluded from the event processing, so a click cannot start something
    // in the middle of the run.
    const auto log = [&](const QString& linha) {
        pendentes << linha;
        if (relogio.elapsed() < 100) return;
        descarrega();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        relogio.restart();
    };
    Sintegra::Resultado r;
    const auto botoes = [this](bool ativos) {
        btnConfirmar->setEnabled(ativos);
        btnCancelar->setEnabled(ativos);
    };
    // Every way out of the generation below must enable the buttons again, including the exception
    // path.
    botoes(false);
    try {
        // Lives only inside the try block, so it is already destroyed when the handler shows its
        // error box.
        Aguarde aguarde;
        r = FonteSintegraBanco::Gera(p, inv, Caminhos::mapeia(ePasta->text()), log);
    } catch (const std::exception& e) {
        // Shows the last waiting lines, which tell how far the run got before it failed.
        descarrega();
        botoes(true);
        Dialogos::MostraErro(QString::fromStdString(e.what()));
        return;
    }
    descarrega();
    botoes(true);
    meErro->appendPlainText(QString());
    for (const QString& a : r.avisos) meErro->appendPlainText(a);
    meErro->appendPlainText(QStringLiteral("---------NFCE---------"));
    // Follows the run's own warnings and the NFCE divider, so the panel reads in the order: notes,
    // generation, NFC-e.
    avisos(61, true);
    // Plain text with two decimals, since verificarXml converts it back to Currency; a display
    // format belongs there, not here.
    lblValorTotalNFe->setText(r.totalNFe.paraTextoSql(2));
    lblValorTotalNFCe->setText(r.totalNFCe.paraTextoSql(2));
    lblQtdNFCe->setText(QString::number(r.quantidadeNFCe));
    lTotal74->setText(QStringLiteral("Reg.74= R$ ") + r.totalInventario.formatado(2, true));
    try {
        // Comes after the file has been written, so a failed generation never marks notes. If this
        // step fails the file remains, the message says so, and the success lines below are
        // skipped.
        FonteSintegraBanco::GravaResultado(r, tipo == 2);
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QStringLiteral("O arquivo foi gravado, mas as notas não foram marcadas: %1").arg(QString::fromStdString(e.what())));
        return;
    }
    // Where the file went, in full: the folder box holds the Windows name of the folder.
    const QString caminho = QDir::toNativeSeparators(QFileInfo(r.arquivo).absoluteFilePath());
    meLog->appendPlainText(QStringLiteral("Arquivo gravado em: ") + caminho);
    pnRod->setText(QStringLiteral("Arquivo gerado com sucesso! Gravado em: ") + caminho);
}

void TformEstoqueSintegra::imprimir()
{
    if (!Dialogos::Confirma(QStringLiteral("Imprimir Erros Detectados?"))) return;
    QStringList linhas{QStringLiteral("ERROS DO SINTEGRA REFERENTE PERIODO DE ") + dtpDatai->date().toString(QStringLiteral("dd/MM/yyyy"))
                           + QStringLiteral(" A ") + dtpDataf->date().toString(QStringLiteral("dd/MM/yyyy")),
                       QString(80, QLatin1Char('-'))};
    // The panel's text is split and joined again with CR LF, so that the printer returns to the
    // left margin on each line.
    linhas << meErro->toPlainText().split(QLatin1Char('\n'));
    linhas << QStringLiteral(" ") << QStringLiteral(" ");
    try {
        const QString texto = linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        // The text is converted to the encoding configured for the port, since accented letters
        // have other codes there than in Unicode.
        Portas::envia(QStringLiteral("lpt1"), Codificacao::paraCodificacao(texto, Portas::codificacao(QStringLiteral("lpt1")).constData()));
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromStdString(e.what()));
    }
}

void TformEstoqueSintegra::verificarXml()
{
    TformConferenciaXML janela(this);
    // Values from the last run, or zero when there was none, reformatted for display. The dates
    // are those now in the window.
    janela.editTotalNFeSintegra->setText(Currency::deTextoOuZero(lblValorTotalNFe->text()).formatado(2, true));
    janela.editTotalNFCeSintegra->setText(Currency::deTextoOuZero(lblValorTotalNFCe->text()).formatado(2, true));
    janela.lblQtdLancamentosEncontrados->setText(lblQtdNFCe->text());
    janela.dtpDatai->setDate(dtpDatai->date());
    janela.dtpDataf->setDate(dtpDataf->date());
    Dialogos::Modal(janela);
}

namespace {

// Runs during static initialisation just for its side effects; the constant only gives the lambda
// something to initialise. abre reads formPrincipal when the menu item is used, not at
// registration.
const bool registrado = [] {
    const auto abre = [] { AbreFormModal<TformEstoqueSintegra>(formPrincipal); };
    // Two menu places open the same window through the same function.
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Módulo ECF"), QStringLiteral("Sintegra")},
                             QStringLiteral("Módulo ECF"), QStringLiteral("Sintegra"), abre, {}, {}, QStringLiteral("actSintegraExecute")});
    MenuPrincipal::Registra({{QStringLiteral("Sintegra"), QStringLiteral("Geração do Arquivo")}, QStringLiteral("Sintegra"),
                             QStringLiteral("Geração do Arquivo"), abre, {}, {}, QStringLiteral("actGeracaoSintegraExecute")});
    // The issuer's data for other areas (the CT-e window's "Configurações").
    ServicosFiscais::RegistraEdicaoEmitente([](QWidget* dono) {
        // Configuration-only mode, with the caller's widget as owner; the window is modal and is
        // destroyed on return.
        TformEstoqueSintegra janela(dono, true);
        Dialogos::Modal(janela);
    });
    return true;
}();

} // namespace
