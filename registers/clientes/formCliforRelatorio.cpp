/*
 * Collects the filters for a customer or supplier listing and prints the result as a list, letters
 * or labels, or exports it to Excel. The controls are read into one RelacaoCliFor::Filtro, and
 * MontaSelecao uses it to fill the in-memory data set m_selecao, from which the outputs are made.
 * The chosen report model decides which option boxes are visible, which extra questions are asked
 * and which output runs; the contracts model opens a window of its own instead. Combo positions
 * serve as model, order and label indexes, so the order of their items matters.
 */
#include "registers/clientes/formCliforRelatorio.h"

#include "framework/Acesso.h"
#include "framework/FonteDataSet.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/formgeExportarExcel.h"
#include "framework/geFuncoes.h"
#include "platform/data/DataSet.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "framework/DestinoTexto.h"
#include "registers/CadastrosAuxiliares.h"
#include "registers/clientes/BuscaCliFor.h"
#include "registers/clientes/TextoCarta.h"
#include "registers/pessoal/JanelaRelatorio.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// "dd/mm/yy" typed in a masked box; invalid when incomplete.
QDate dataDigitadaRelacao(const QLineEdit* e, bool comAno)
{
    // Gives an invalid date for an empty box, which FiltroDaTela passes on as it is. With its
    // mask, an empty day and month box returns "/", which does not parse.
    const QString t = e->text().trimmed();
    if (comAno) {
        // Qt reads a two-digit year as 19xx, and years before 1950 are moved on by a century:
        // 05/03/24 is read as 1924 and becomes 2024, while 05/03/75 stays in 1975.
        const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yy"));
        return d.isValid() ? d.addYears(d.year() < 1950 ? 100 : 0) : QDate();
    }
    // Day and month only: a leap year so that 29/02 counts.
    return QDate::fromString(t + QStringLiteral("/2000"), QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// A modo other than 2 counts as 1, so the rest of the class can tell suppliers (2) from customers
// (1) without a third case. The signals are connected at the end, after the combos are filled, so
// that filling them does not start any of the reactions.
TformCliforRelatorio::TformCliforRelatorio(QWidget* parent, int modo) : QDialog(parent), m_modo(modo == 2 ? 2 : 1)
{
    setObjectName(QStringLiteral("formCliforRelatorio"));
    const bool fornecedores = m_modo == 2;
    setWindowTitle(fornecedores ? QStringLiteral("Relação de Fornecedores") : QStringLiteral("Relação dos Clientes"));
    resize(798, 540);
    // One data set serves the whole life of the window; its fields are defined once here and the
    // print routine has it filled.
    m_selecao = std::make_unique<DataSet>(this);
    RelacaoCliFor::DefineCamposSelecao(*m_selecao);
    const QString ramo = PegaRamoAtividade().toUpper();
    // Both conditions are needed, the software trade and the ADM profile; the result is passed to
    // NomesModelos, which supplies the names of the models offered.
    m_contratos = ramo.contains(QLatin1String("SOFTWARE")) && sessao().PerfilUsuario.trimmed().toUpper() == QLatin1String("ADM");

    auto* raiz = new QVBoxLayout(this);
    auto* colunas = new QHBoxLayout;
    raiz->addLayout(colunas);

    // Left: the filters.
    auto* esquerda = new QFormLayout;
    colunas->addLayout(esquerda, 3);
    cbOrdem = Nomeado(new QComboBox(this), "cbOrdem");
    cbOrdem->addItems({QStringLiteral("Código"), QStringLiteral("Nome ou Razão Social"), QStringLiteral("Nome Fantasia"),
                       QStringLiteral("Bairro/Endereço"), QStringLiteral("Dt.Aniversário"), QStringLiteral("Cidade/Bairro/Endereço")});
    cbOrdem->setCurrentIndex(1);
    esquerda->addRow(QStringLiteral("Ordem"), cbOrdem);
    cbTipoCliente = Nomeado(new QComboBox(this), "cbTipoCliente");
    cbTipoCliente->addItems({QStringLiteral("Todos os clientes"), QStringLiteral("Pessoa Jurídica"), QStringLiteral("Pessoa Física "),
                             QStringLiteral("Pessoa Física - Sexo Masculino"), QStringLiteral("Pessoa Física - Sexo Feminino")});
    esquerda->addRow(QStringLiteral("Tipo de Cliente"), cbTipoCliente);
    cbCidade = JanelaRelatorio::ListaNomes(this, "cbCidade", QStringLiteral("SELECT CODCIDADE, NOME FROM CLF_CIDADE ORDER BY NOME"));
    // The states have no numeric code here, hence the constant 0. FiltroDaTela therefore goes by
    // the position and the text of this combo, not by its data.
    cbEstado = JanelaRelatorio::ListaNomes(this, "cbEstado", QStringLiteral("SELECT 0, SIGLA FROM CLF_ESTADO ORDER BY SIGLA"));
    cbClassificacao = JanelaRelatorio::ListaNomes(this, "cbClassificacao",
                                                  QStringLiteral("SELECT CODCLASSIFICACAOCF, NOME FROM CLF_CLASSIFICACAO ORDER BY NOME"));
    cbRota = JanelaRelatorio::ListaNomes(this, "cbRota", QStringLiteral("SELECT CODROTA, NOME FROM USR_ROTA ORDER BY NOME"));
    esquerda->addRow(QStringLiteral("Cidade"), cbCidade);
    esquerda->addRow(QStringLiteral("Estado"), cbEstado);
    esquerda->addRow(QStringLiteral("Classificação"), cbClassificacao);
    esquerda->addRow(QStringLiteral("Rota"), cbRota);
    const QString categorias = QStringLiteral("SELECT CODCATEGORIA, NOME FROM CLF_CATEGORIA ORDER BY NOME");
    cbCategoria1 = JanelaRelatorio::ListaNomes(this, "cbCategoria1", categorias);
    cbCategoria2 = JanelaRelatorio::ListaNomes(this, "cbCategoria2", categorias);
    cbOperador = Nomeado(new QComboBox(this), "cbOperador");
    // The second entry, index 1, is what FiltroDaTela reads as "different".
    cbOperador->addItems({QStringLiteral("= Igual"), QStringLiteral("<> Diferente")});
    auto* cat = new QHBoxLayout;
    cat->addWidget(cbCategoria1);
    cat->addWidget(cbCategoria2);
    esquerda->addRow(QStringLiteral("Categoria"), cat);
    esquerda->addRow(QStringLiteral("Operador categoria"), cbOperador);
    // The filter makes Delete return these combos to their first row, which stands for no choice.
    for (QComboBox* c : {cbCidade, cbEstado, cbClassificacao, cbRota, cbCategoria1, cbCategoria2}) c->installEventFilter(this);

    cbBairro = JanelaRelatorio::ListaNomes(this, "cbBairro", QStringLiteral("SELECT CODBAIRRO, NOME FROM CLF_BAIRRO ORDER BY NOME"));
    cbBairro->installEventFilter(this);
    btnAddBairro = CriaBotao(this, "btnAddBairro", QStringLiteral("+"), [this] { adicionaBairro(); });
    auto* bairro = new QHBoxLayout;
    bairro->addWidget(cbBairro, 1);
    bairro->addWidget(btnAddBairro);
    esquerda->addRow(QStringLiteral("Bairro"), bairro);
    lstBairros = Nomeado(new QListWidget(this), "lstBairros");
    lstBairros->setToolTip(QStringLiteral("Bairros Selecionados"));
    lstBairros->setMaximumHeight(54);
    lstBairros->installEventFilter(this);
    esquerda->addRow(QStringLiteral("Bairros Selecionados"), lstBairros);

    edtCliente = Nomeado(new QLineEdit(this), "edtCliente");
    edtCliente->installEventFilter(this);
    btnAddCliente = CriaBotao(this, "btnAddCliente", QStringLiteral("+"), [this] { adicionaCliente(); });
    auto* cliente = new QHBoxLayout;
    cliente->addWidget(edtCliente, 1);
    cliente->addWidget(btnAddCliente);
    esquerda->addRow(fornecedores ? QStringLiteral("Fornecedor") : QStringLiteral("Cliente"), cliente);
    lstClientes = Nomeado(new QListWidget(this), "lstClientes");
    lstClientes->setMaximumHeight(54);
    lstClientes->installEventFilter(this);
    esquerda->addRow(fornecedores ? QStringLiteral("Fornecedores Selecionados") : QStringLiteral("Clientes Selecionados"), lstClientes);

    // Right: options, model, letter and label.
    auto* direita = new QVBoxLayout;
    colunas->addLayout(direita, 3);
    chkTelefone = Nomeado(new QCheckBox(QStringLiteral("Sair apenas Clientes com Telefone"), this), "chkTelefone");
    chkDesativados = Nomeado(new QCheckBox(QStringLiteral("Não sair desativados"), this), "chkDesativados");
    chkDesativados->setChecked(true);
    chkSpc = Nomeado(new QCheckBox(QStringLiteral("Não sair clientes no SPC"), this), "chkSpc");
    chkSpc->setChecked(true);
    chkContratos = Nomeado(new QCheckBox(QStringLiteral("Somente Contratos Ativos"), this), "chkContratos");
    chkContratos->setChecked(true);
    // Shown just for the occupational medicine trade. It stays checked when hidden, so its
    // visibility has to be tested along with its state.
    chkContratos->setVisible(ramo.contains(QLatin1String("MEDICINA DO TRABALHO")));
    chkLogomarca = Nomeado(new QCheckBox(QStringLiteral("Sair Logomarca"), this), "chkLogomarca");
    chkLogomarca->setChecked(true);
    for (QCheckBox* c : {chkTelefone, chkDesativados, chkSpc, chkContratos, chkLogomarca}) direita->addWidget(c);

    gbSairApenas = Nomeado(new QGroupBox(QStringLiteral("Sair apenas Clientes"), this), "gbSairApenas");
    auto* g = new QGridLayout(gbSairApenas);
    spnAtraso = Nomeado(new QSpinBox(gbSairApenas), "spnAtraso");
    spnAtraso->setRange(0, 99999);
    g->addWidget(new QLabel(QStringLiteral("Com atraso menor que"), gbSairApenas), 0, 0);
    g->addWidget(spnAtraso, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("dias"), gbSairApenas), 0, 2);
    rbAtivos = Nomeado(new QRadioButton(QStringLiteral("Ativos nos últimos"), gbSairApenas), "rbAtivos");
    rbInativos = Nomeado(new QRadioButton(QStringLiteral("Inativos nos últimos"), gbSairApenas), "rbInativos");
    rbAtivos->setChecked(true);
    spnDias = Nomeado(new QSpinBox(gbSairApenas), "spnDias");
    spnDias->setRange(0, 99999);
    auto* ai = new QVBoxLayout;
    ai->addWidget(rbAtivos);
    ai->addWidget(rbInativos);
    g->addLayout(ai, 1, 0);
    g->addWidget(spnDias, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("dias"), gbSairApenas), 1, 2);
    edtNovosDesde = Nomeado(new QLineEdit(gbSairApenas), "edtNovosDesde");
    // The mask fixes the separators, so the text can be parsed with one format; "_" marks the
    // places still empty.
    edtNovosDesde->setInputMask(QStringLiteral("99/99/99;_"));
    g->addWidget(new QLabel(QStringLiteral("Novos clientes à partir de "), gbSairApenas), 2, 0);
    g->addWidget(edtNovosDesde, 2, 1);
    edtAniversarioInicio = Nomeado(new QLineEdit(gbSairApenas), "edtAniversarioInicio");
    edtAniversarioFim = Nomeado(new QLineEdit(gbSairApenas), "edtAniversarioFim");
    auto* aniv = new QHBoxLayout;
    for (QLineEdit* e : {edtAniversarioInicio, edtAniversarioFim}) {
        e->setInputMask(QStringLiteral("99/99;_"));
        e->setMaximumWidth(60);
        aniv->addWidget(e);
        auto* limpa = new QPushButton(QStringLiteral("x"), gbSairApenas);
        limpa->setMaximumWidth(24);
        // Clears the box to which this button belongs: e is the receiver of the connection, so the
        // loop gives the two boxes separate buttons.
        connect(limpa, &QPushButton::clicked, e, &QLineEdit::clear);
        aniv->addWidget(limpa);
        if (e == edtAniversarioInicio) aniv->addWidget(new QLabel(QStringLiteral("à"), gbSairApenas));
    }
    g->addWidget(new QLabel(QStringLiteral("Aniversariantes de "), gbSairApenas), 3, 0);
    g->addLayout(aniv, 3, 1, 1, 2);
    direita->addWidget(gbSairApenas);

    auto* fm = new QFormLayout;
    cbModelo = Nomeado(new QComboBox(this), "cbModelo");
    // The position in this combo is compared with the RelacaoCliFor model constants, so the names
    // have to come in the order of those constants.
    cbModelo->addItems(RelacaoCliFor::NomesModelos(m_contratos));
    fm->addRow(QStringLiteral("Opções de Relatórios"), cbModelo);
    direita->addLayout(fm);

    gbCarta = Nomeado(new QGroupBox(QStringLiteral("Modelo da Carta"), this), "gbCarta");
    auto* lc = new QVBoxLayout(gbCarta);
    auto* lcl = new QHBoxLayout;
    cbCarta = JanelaRelatorio::ListaNomes(gbCarta, "cbCarta", QStringLiteral("SELECT CODCARTA, NOME FROM CLF_CARTA ORDER BY NOME"));
    lcl->addWidget(cbCarta, 1);
    lcl->addWidget(CriaBotao(gbCarta, "btnCartas", QStringLiteral("..."), [this] {
        CadastrosAuxiliares::Abre(QStringLiteral("actCadCartasExecute"));
        // The list is rebuilt because letters may have been added, renamed or removed in the
        // register. The code of the selected letter is remembered, since its position may change.
        const int atual = cbCarta->currentData().toInt();
        cbCarta->clear();
        // The blank row with code 0 means that no letter is chosen; printing refuses a code of 0.
        cbCarta->addItem(QString(), 0);
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCARTA, NOME FROM CLF_CARTA ORDER BY NOME"));
        while (q.next()) cbCarta->addItem(q.value(1).toString(), q.value(0).toInt());
        // A letter that no longer exists gives -1 from findData, and max turns that into the blank
        // row. Selecting a letter again also makes cartaMudou reload its text, so an edited letter
        // shows its new wording.
        cbCarta->setCurrentIndex(std::max(0, cbCarta->findData(atual)));
    }));
    lc->addLayout(lcl);
    mmCarta = Nomeado(new QPlainTextEdit(gbCarta), "mmCarta");
    // A preview only: the printed text is read again from the register, not from this box.
    mmCarta->setReadOnly(true);
    mmCarta->setMaximumHeight(80);
    lc->addWidget(mmCarta);
    direita->addWidget(gbCarta);

    gbEtiqueta = Nomeado(new QGroupBox(QStringLiteral("Etiqueta"), this), "gbEtiqueta");
    auto* le = new QHBoxLayout(gbEtiqueta);
    cbEtiqueta = Nomeado(new QComboBox(gbEtiqueta), "cbEtiqueta");
    // The combo is filled from this vector in the same order, so a combo position is also an index
    // into m_etiquetas.
    m_etiquetas = RelacaoCliFor::ModelosEtiqueta();
    for (const auto& m : m_etiquetas) cbEtiqueta->addItem(m.nome);
    spnLinha = Nomeado(new QSpinBox(gbEtiqueta), "spnLinha");
    spnColuna = Nomeado(new QSpinBox(gbEtiqueta), "spnColuna");
    spnLinha->setRange(1, 11);
    spnColuna->setRange(1, 3);
    le->addWidget(cbEtiqueta, 1);
    le->addWidget(new QLabel(QStringLiteral("Linha"), gbEtiqueta));
    le->addWidget(spnLinha);
    le->addWidget(new QLabel(QStringLiteral("Coluna"), gbEtiqueta));
    le->addWidget(spnColuna);
    direita->addWidget(gbEtiqueta);
    direita->addStretch();

    lblAndamento = Nomeado(new QLabel(this), "lblAndamento");
    raiz->addWidget(lblAndamento);
    auto* botoes = new QHBoxLayout;
    btnImprimir = CriaBotao(this, "btnImprimir", QStringLiteral("&Imprimir"), [this] { Imprimir(false); });
    btnExcel = CriaBotao(this, "btnExcel", QStringLiteral("&Excel"), [this] { Imprimir(true); });
    btnTeste = CriaBotao(this, "btnTeste", QStringLiteral("&Teste Impressão"), [this] { TesteImpressao(); });
    btnFechar = CriaBotao(this, "btnFechar", QStringLiteral("&Fechar"), [this] { reject(); });
    botoes->addStretch();
    for (QPushButton* b : {btnImprimir, btnExcel, btnTeste, btnFechar}) botoes->addWidget(b);
    raiz->addLayout(botoes);

    // These filters concern customers. FiltroDaTela also skips them for suppliers, so the values
    // left in the disabled controls have no effect.
    if (fornecedores) {
        for (QWidget* w : {static_cast<QWidget*>(cbTipoCliente), static_cast<QWidget*>(gbSairApenas), static_cast<QWidget*>(chkTelefone),
                           static_cast<QWidget*>(chkSpc)})
            w->setEnabled(false);
    }
    connect(cbModelo, &QComboBox::currentIndexChanged, this, [this] { modeloMudou(); });
    connect(cbEtiqueta, &QComboBox::currentIndexChanged, this, [this] { etiquetaMudou(); });
    connect(cbCarta, &QComboBox::currentIndexChanged, this, [this] { cartaMudou(); });
    // Nothing has been signalled for the initial model, so the boxes for letter and label are
    // shown or hidden by this call.
    modeloMudou();
}

TformCliforRelatorio::~TformCliforRelatorio() = default;

// Runs when the model changes, and also from Imprimir for the contracts model, which is how that
// window can be opened again without choosing another model first.
void TformCliforRelatorio::modeloMudou()
{
    const int m = cbModelo->currentIndex();
    gbCarta->setVisible(m == RelacaoCliFor::Carta);
    gbEtiqueta->setVisible(m == RelacaoCliFor::Etiqueta);
    btnTeste->setEnabled(m == RelacaoCliFor::Etiqueta);
    // Choosing this model is itself the command: after the access check the contracts window is
    // opened, and the filters of this window are not used. AbreRelacaoContratos answers false when
    // there is no such window to open.
    if (m == RelacaoCliFor::ClienteContrato) {
        ExecutaAcao([this] {
            if (!TemAcesso(nullptr, QStringLiteral("formPrincipal"), QStringLiteral("Software"), QStringLiteral("Relação Contratos"))) return;
            if (!RelacaoCliFor::AbreRelacaoContratos())
                Dialogos::Mensagem(QStringLiteral("A relação de contratos não está disponível nesta instalação."));
        });
    }
}

void TformCliforRelatorio::etiquetaMudou()
{
    const int i = cbEtiqueta->currentIndex();
    // With nothing selected an empty model is used. Its limits are raised to at least 1 below, so
    // the spin boxes keep a valid range.
    const RelacaoCliFor::ModeloEtiqueta m = i >= 0 && i < int(m_etiquetas.size()) ? m_etiquetas[size_t(i)] : RelacaoCliFor::ModeloEtiqueta{};
    spnLinha->setRange(1, std::max(1, m.limiteLinhas()));
    spnColuna->setRange(1, std::max(1, m.limiteColunas()));
    // The start position goes back to the first label, since a row and column picked for one sheet
    // mean little on another.
    spnLinha->setValue(1);
    spnColuna->setValue(1);
}

void TformCliforRelatorio::cartaMudou()
{
    // The blank row has code 0 and empties the preview without reading the register.
    const int carta = cbCarta->currentData().toInt();
    mmCarta->setPlainText(carta > 0 ? TextoCarta::LeCarta(carta).texto : QString());
}

void TformCliforRelatorio::adicionaBairro()
{
    const QString nome = cbBairro->currentText().trimmed();
    // The first row has code 0, so it cannot be added.
    if (cbBairro->currentData().toInt() <= 0 || nome.isEmpty()) return;
    // The exact comparison avoids duplicates; a district that is already listed is ignored and the
    // combo is still reset for the next choice.
    if (lstBairros->findItems(nome, Qt::MatchExactly).isEmpty()) lstBairros->addItem(nome);
    cbBairro->setCurrentIndex(0);
}

void TformCliforRelatorio::adicionaCliente()
{
    const QString texto = edtCliente->text().trimmed();
    if (texto.isEmpty()) return;
    // The typed text is resolved to one record, searching suppliers ("F") or customers ("C")
    // according to the window's mode. When nothing is found or chosen the method leaves here and
    // the typed text stays for correction.
    const int id = AchaCliFor(texto, m_modo == 2 ? QStringLiteral("F") : QStringLiteral("C"));
    if (id <= 0) return;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
    if (!q.next()) return;
    const QString nome = q.value(0).toString().trimmed();
    // The list keeps names, not ids, because the filter is handed names. Two records with the same
    // name therefore share one entry.
    if (lstClientes->findItems(nome, Qt::MatchExactly).isEmpty()) lstClientes->addItem(nome);
    edtCliente->clear();
}

// Serves the combos, the two lists and the customer box on which it was installed. Returning true
// consumes the key; the rest goes on to QDialog, so Delete still edits the text of the customer
// box.
bool TformCliforRelatorio::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Delete) {
            if (auto* lista = qobject_cast<QListWidget*>(alvo)) {
                // takeItem hands over ownership, so the item must be deleted here. With no current
                // row it returns null, and deleting null does nothing.
                delete lista->takeItem(lista->currentRow());
                return true;
            }
            if (auto* c = qobject_cast<QComboBox*>(alvo)) {
                c->setCurrentIndex(0);
                return true;
            }
        }
        // Enter adds the entry instead of going on to the dialog, where it would press the default
        // button. With an empty box or the blank district it is passed on as usual.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (alvo == cbBairro && cbBairro->currentData().toInt() > 0) {
                adicionaBairro();
                return true;
            }
            if (alvo == edtCliente && !edtCliente->text().trimmed().isEmpty()) {
                ExecutaAcao([this] { adicionaCliente(); });
                return true;
            }
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// Takes a snapshot of the controls. The print routine adds the answers to its questions to its own
// copy, so they do not carry over to the next run.
RelacaoCliFor::Filtro TformCliforRelatorio::FiltroDaTela() const
{
    RelacaoCliFor::Filtro f;
    f.modo = m_modo;
    f.modelo = cbModelo->currentIndex();
    f.ordem = cbOrdem->currentIndex();
    f.tipoCliente = m_modo == 1 ? cbTipoCliente->currentIndex() : 0;
    // City and state are passed as text, and position 0 leaves them empty, meaning no restriction.
    // The classification, route and categories below are passed by code, with 0 in that role.
    if (cbCidade->currentIndex() > 0) f.cidade = cbCidade->currentText();
    if (cbEstado->currentIndex() > 0) f.estado = cbEstado->currentText();
    f.classificacao = cbClassificacao->currentData().toInt();
    f.rota = cbRota->currentData().toInt();
    f.categoria1 = cbCategoria1->currentData().toInt();
    f.categoria2 = cbCategoria2->currentData().toInt();
    f.nomeCategoria1 = cbCategoria1->currentText();
    f.nomeCategoria2 = cbCategoria2->currentText();
    f.categoriaDiferente = cbOperador->currentIndex() == 1;
    for (int i = 0; i < lstBairros->count(); ++i) f.bairros << lstBairros->item(i)->text();
    for (int i = 0; i < lstClientes->count(); ++i) f.clientes << lstClientes->item(i)->text();
    f.naoSairDesativados = chkDesativados->isChecked();
    // isVisibleTo asks whether the box would show when the window does, so the answer does not
    // depend on the window being on screen. A hidden box counts as not checked.
    f.somenteContratosAtivos = chkContratos->isVisibleTo(const_cast<TformCliforRelatorio*>(this)) && chkContratos->isChecked();
    // For suppliers these members keep the defaults of Filtro.
    if (m_modo == 1) {
        f.comTelefone = chkTelefone->isChecked();
        f.naoSairSpc = chkSpc->isChecked();
        f.atraso = spnAtraso->value();
        f.ativos = rbAtivos->isChecked();
        f.dias = spnDias->value();
        f.novosDesde = dataDigitadaRelacao(edtNovosDesde, true);
        f.aniversarioInicio = dataDigitadaRelacao(edtAniversarioInicio, false);
        f.aniversarioFim = dataDigitadaRelacao(edtAniversarioFim, false);
    }
    const int e = cbEtiqueta->currentIndex();
    // The bounds test covers an empty label list; the label then stays empty, which printing and
    // the position test check with vazio().
    if (e >= 0 && e < int(m_etiquetas.size())) f.etiqueta = m_etiquetas[size_t(e)];
    f.linhaEtiqueta = spnLinha->value();
    f.colunaEtiqueta = spnColuna->value();
    return f;
}

// Works in a fixed order: check the choices, ask the questions, fill m_selecao, then send it to
// one output. The early returns before the selection leave m_selecao as the previous run left it.
void TformCliforRelatorio::Imprimir(bool excel)
{
    RelacaoCliFor::Filtro f = FiltroDaTela();
    if (f.modelo == RelacaoCliFor::ClienteContrato) {
        modeloMudou();
        return;
    }
    // This check and the next also apply to the Excel export, because they come before the two
    // outputs part.
    if (f.modelo == RelacaoCliFor::Carta && cbCarta->currentData().toInt() <= 0) {
        Dialogos::Mensagem(QStringLiteral("Escolha o Modelo da Carta!"));
        cbCarta->setFocus();
        return;
    }
    if (f.modelo == RelacaoCliFor::Etiqueta && f.etiqueta.vazio()) {
        Dialogos::Mensagem(QStringLiteral("Escolha o Modelo da Etiqueta!"));
        cbEtiqueta->setFocus();
        return;
    }
    // Every question before the selection.
    if (f.modelo == RelacaoCliFor::EnderecoDocumentos && PegaRamoAtividade().toUpper().contains(QLatin1String("TRANSPORTE")))
        f.placas = Dialogos::Confirma(QStringLiteral("Imprimir placa?"));
    // Asked for customers; a supplier run leaves somenteComEmail at its default.
    if (m_modo == 1 && f.modelo == RelacaoCliFor::Email) f.somenteComEmail = Dialogos::Confirma(QStringLiteral("Apenas os cadastros com email?"));
    // The contacts question makes sense just for a birthday range, so both ends have to be valid
    // dates. Answer 1 is taken as "Sim".
    if (f.aniversarioInicio.isValid() && f.aniversarioFim.isValid())
        f.incluirContatos = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Incluir contatos pessoa jurídica?"),
                                               QStringLiteral("Sim"), QStringLiteral("Não")) == 1;

    // One server date is used for the situation, the selection and the letter, so they agree even
    // if midnight passes during the run.
    const QDate hoje = DataServidor();
    // Loaded at the first run and kept until the window closes, which spares the next runs the
    // reading. Changes made in the meantime show up after the window is opened again.
    if (!m_situacao) m_situacao = RelacaoCliFor::CarregaSituacao(hoje);
    lblAndamento->setText(m_modo == 2 ? QStringLiteral("Selecionando Fornecedores") : QStringLiteral("Selecionando Clientes"));
    int lidos = 0;
    const QString outros = RelacaoCliFor::MontaSelecao(f, *m_situacao, hoje, *m_selecao, [this, &lidos](const QString& nome) {
        // The label is refreshed at each 200th name: with 450 records it shows the 200th and the
        // 400th. Repainting for each record would slow the selection.
        if (++lidos % 200 != 0) return;
        lblAndamento->setText(nome);
        // Lets the label repaint while user input is held back, so a second click on print cannot
        // enter this method while m_selecao is being filled.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    lblAndamento->clear();
    if (m_selecao->IsEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Não existem dados para as opções!"));
        return;
    }
    // The export takes the selected rows themselves, so the page layout of the chosen model plays
    // no part in it.
    if (excel) {
        TformgeExportarExcel exportar(this);
        exportar.Dados = m_selecao.get();
        exportar.UltimoCampo = 15;
        exportar.CampoProgresso = 1;
        Dialogos::Modal(exportar);
        return;
    }
    // Reads from m_selecao, so the data set must not be refilled while an output is still using
    // it.
    const FonteDataSet fonte(*m_selecao);
    const TextoCarta::Empresa empresa = TextoCarta::EmpresaAtual();
    if (f.modelo == RelacaoCliFor::Etiqueta) {
        // Dot-matrix labels are written as text straight to the text destination, without a
        // preview, hence the confirmation. The other labels are drawn as a sheet and previewed.
        if (f.etiqueta.matricial()) {
            if (!Dialogos::Confirma(QStringLiteral("Imprimir Etiqueta?"))) return;
            DocumentoTexto doc(DestinoImpressaoTexto());
            RelacaoCliFor::EscreveEtiquetasMatriciais(doc, f.etiqueta, fonte);
            // Closes the document once the labels are written, before the method returns.
            doc.fecha();
            return;
        }
        Relatorio::Saida::previa(RelacaoCliFor::FolhaEtiquetas(f.etiqueta, fonte), QStringLiteral("Etiquetas"));
        return;
    }
    if (f.modelo == RelacaoCliFor::Carta) {
        RelacaoCliFor::DadosCarta c;
        c.empresa = empresa.nome;
        c.enderecoEmpresa = empresa.endereco;
        c.cidadeEmpresa = empresa.cidade;
        c.foneEmpresa = empresa.telefone;
        c.logomarca = empresa.logomarca;
        c.sairLogomarca = chkLogomarca->isChecked();
        c.sairEndereco = PegaParametro(QStringLiteral("CF_SAIR_END_CARTA")).Ligado();
        c.hoje = hoje;
        // Read at print time by its code, so the letter carries the wording stored now and not the
        // one shown when it was selected.
        c.texto = TextoCarta::LeCarta(cbCarta->currentData().toInt()).texto;
        Relatorio::Saida::previa(Relatorio::diagrama(RelacaoCliFor::DefinicaoCarta(c, &fonte)), QStringLiteral("Carta"));
        return;
    }
    // The remaining models are lists that share one definition; DefinicaoLista receives the filter
    // and takes the model from it.
    RelacaoCliFor::Cabecalhos c;
    c.empresa = empresa.nome;
    c.logomarca = empresa.logomarca;
    c.sairLogomarca = chkLogomarca->isChecked();
    c.titulo = RelacaoCliFor::Cabecalho(f);
    c.opcoes = RelacaoCliFor::TituloOpcoes(f, cbTipoCliente->currentText());
    // The text returned by MontaSelecao goes into the heading, which is why it is kept from the
    // selection until here.
    c.outrosDados = outros;
    Relatorio::Saida::previa(Relatorio::diagrama(RelacaoCliFor::DefinicaoLista(f, c, &fonte)), c.titulo);
}

// Prints a positioning test for the chosen label without selecting any records, so it needs no
// filters. The label model is taken from the same snapshot that printing uses, and with no label
// chosen nothing happens.
void TformCliforRelatorio::TesteImpressao()
{
    const RelacaoCliFor::Filtro f = FiltroDaTela();
    if (f.etiqueta.vazio()) return;
    if (!Dialogos::Confirma(QStringLiteral("Imprimir Teste de Posicionamento?"))) return;
    DocumentoTexto doc(DestinoImpressaoTexto());
    RelacaoCliFor::EscreveTestePosicionamento(doc, f.etiqueta);
    doc.fecha();
}
