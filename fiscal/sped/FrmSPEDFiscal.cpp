/*
 * Builds the window that fills an EFD ICMS/IPI writer from the database and has it produce the
 * text file. Two paths share the one writer, FisSPEDFiscal1: the block buttons fill it step by
 * step until gerarTxt writes it, while completo validates, fills and writes in one go. A
 * SpedFiscal::Preenchimento does the filling with the form values gathered by opcoes(). In the
 * step path it lives for one click, so the totals block E needs travel between clicks in
 * m_e->apuracao. Writer messages land in memoError, and avisaGerado reports success only if it is
 * empty, so a run clears it before generating.
 */
#include "fiscal/sped/FrmSPEDFiscal.h"

#include "fiscal/sintegra/formEstoqueSintegra.h"
#include "fiscal/sped/JanelaSped.h"
#include "fiscal/sped/PreencheSpedFiscal.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "framework/geFuncoes.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Dialogos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace JanelaSped;

// The header only declares this type and holds it through a unique_ptr, so the destructor has to
// be defined in this file, where the type is complete.
struct TFrmSPEDFiscal::Estado {
    // True while completo fills and writes, once its validation has passed. It turns away a second
    // complete run and makes closeEvent refuse, since both would touch the writer in the middle of
    // a run.
    bool ocupado = false;
    SpedFiscal::Preenchimento::Apuracao apuracao;   // what blocks C and D add up, read by block E
};

TFrmSPEDFiscal::TFrmSPEDFiscal(QWidget* parent) : QDialog(parent), m_e(std::make_unique<Estado>())
{
    setObjectName(QStringLiteral("FrmSPEDFiscal"));
    setWindowTitle(QStringLiteral("SpedFiscal"));
    // The handler looks memoError up when it is called, not now, so the writer must not report an
    // error before CriaVisoes has created that view further down.
    ConfiguraEscritor(FisSPEDFiscal1, [this](const QString& m) { memoError->appendPlainText(m); });

    const GrupoArquivo arquivo = CriaGrupoArquivo(this, FisSPEDFiscal1, QStringLiteral("SpedFiscal.txt"));
    QGroupBox* const gbArquivo = arquivo.grupo;
    edtFile = arquivo.arquivo;
    cbEstado = arquivo.estado;
    DateTimePicker1 = arquivo.inicio;
    DateTimePicker2 = arquivo.fim;
    edBufLinhas = arquivo.buffer;
    // Shows only the year but holds a full date: refAno takes just the year from it, while opcoes
    // passes the whole date on as referencia.
    DtRef = campoData(gbArquivo, "DtRef", QStringLiteral("yyyy"));
    cbInventario = Nomeado(new QCheckBox(QStringLiteral("Gerar Inventário?"), gbArquivo), "cbInventario");
    cbInventario->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    dtInventario = campoData(gbArquivo, "dtInventario");
    // The group arrives with rows 0 to 4: file, state, start, end, buffer. Each insert shifts the
    // rows after it: DtRef at 2 moves the start date to 3 and the buffer to 5, then the check box
    // at 5 and its date at 6 leave the buffer last, at 7. Another insertion order would need other
    // indexes.
    arquivo.linhas->insertRow(2, QStringLiteral("Ano Referência"), DtRef);
    arquivo.linhas->insertRow(5, cbInventario);
    arquivo.linhas->insertRow(6, QStringLiteral("Dt.Inventario"), dtInventario);
    // Qt's default tab order follows creation, and the three extra fields were created after the
    // group's own, so the order seen on screen is chained pair by pair.
    QWidget* const ordem[] = {cbEstado, DtRef, DateTimePicker1, DateTimePicker2, cbInventario, dtInventario, edBufLinhas};
    for (int i = 1; i < 7; ++i) setTabOrder(ordem[i - 1], ordem[i]);

    auto* gbBotoes = new QGroupBox(QStringLiteral("Geração"), this);
    auto* gb = new QGridLayout(gbBotoes);
    const auto botao = [gbBotoes](const char* nome, const QString& texto) { return CriaBotao(gbBotoes, nome, texto); };
    btnB_Completo = botao("btnB_Completo", QStringLiteral("Gerar o arquivo do SPED Fiscal completo"));
    btnValidar = botao("btnValidar", QStringLiteral("Validar Documentos Fiscais"));
    btnB_0 = botao("btnB_0", QStringLiteral("Registros Bloco 0"));
    btnB_B = botao("btnB_B", QStringLiteral("Registros Bloco b"));
    btnB_C = botao("btnB_C", QStringLiteral("Registros Bloco C"));
    btnB_D = botao("btnB_D", QStringLiteral("Registros Bloco D"));
    btnB_E = botao("btnB_E", QStringLiteral("Registros Bloco E"));
    btnB_G = botao("btnB_G", QStringLiteral("Registros Bloco G"));
    btnB_H = botao("btnB_H", QStringLiteral("Registros Bloco H"));
    btnB_K = botao("btnB_K", QStringLiteral("Registros Bloco K"));
    btnB_1 = botao("btnB_1", QStringLiteral("Registros Bloco 1"));
    btnTXT = botao("btnTXT", QStringLiteral("Gerar TXT"));
    btnCancelaGeracao = botao("btnCancelaGeracao", QStringLiteral("Cancela Geração"));
    btnTXTError = botao("btnTXTError", QStringLiteral("Gerar TXT Error"));
    btnGravarBloco9 = botao("btnGravarBloco9", QStringLiteral("Gravar Bloco 9"));
    gb->addWidget(btnB_Completo, 0, 0, 1, 2);
    gb->addWidget(btnValidar, 1, 0, 1, 2);
    QPushButton* const blocos[] = {btnB_0, btnB_B, btnB_C, btnB_D, btnB_E, btnB_G, btnB_H, btnB_K, btnB_1};
    // Two buttons per row from row 2 on: btnB_K, index 7, lands in row 5, column 1, and btnB_1,
    // index 8, in row 6, column 0. A tenth block would still fit beside it; an eleventh would
    // collide with btnTXT in row 7.
    for (int i = 0; i < 9; ++i) gb->addWidget(blocos[i], 2 + i / 2, i % 2);
    gb->addWidget(btnTXT, 7, 0);
    gb->addWidget(btnCancelaGeracao, 7, 1);
    gb->addWidget(btnTXTError, 8, 0);
    gb->addWidget(btnGravarBloco9, 8, 1);
    // Only block 0 can start the sequence; PreencheBloco enables each following button as the one
    // before it is used.
    for (QPushButton* b : blocos) b->setEnabled(false);
    btnB_0->setEnabled(true);
    btnTXTError->setEnabled(false);
    btnGravarBloco9->setEnabled(false);

    auto* gbContador = new QGroupBox(QStringLiteral("Dados do Contador"), this);
    auto* fc = new QFormLayout(gbContador);
    // setMaxLength also cuts text put in by setText, so mostraContador shows a stored value no
    // longer than its field allows.
    const auto edit = [gbContador, fc](const char* nome, const QString& rotulo, int tamanho) {
        auto* e = Nomeado(new QLineEdit(gbContador), nome);
        e->setMaxLength(tamanho);
        fc->addRow(rotulo, e);
        return e;
    };
    edtContNome = edit("edtContNome", QStringLiteral("Nome"), 100);
    edtContCPF = edit("edtContCPF", QStringLiteral("CPF"), 11);
    edtContCRC = edit("edtContCRC", QStringLiteral("CRC"), 15);
    edtContCNPJ = edit("edtContCNPJ", QStringLiteral("CNPJ"), 14);
    edtContCEP = edit("edtContCEP", QStringLiteral("CEP"), 8);
    edtContEndereco = edit("edtContEndereco", QStringLiteral("Endereço"), 100);
    edtContNumero = edit("edtContNumero", QStringLiteral("Número"), 9);
    edtContComplemento = edit("edtContComplemento", QStringLiteral("Complemento"), 50);
    edtContBairro = edit("edtContBairro", QStringLiteral("Bairro"), 80);
    edtContFone = edit("edtContFone", QStringLiteral("Fone"), 11);
    edtContFax = edit("edtContFax", QStringLiteral("Fax"), 11);
    edtContEmail = edit("edtContEmail", QStringLiteral("E-mail"), 100);
    edtContCodMun = edit("edtContCodMun", QStringLiteral("Cód.Município (IBGE)"), 7);
    btnConfirmarCadastroContador = Nomeado(new QPushButton(QStringLiteral("Confirmar dados do Contador"), gbContador),
                                           "btnConfirmarCadastroContador");
    fc->addRow(btnConfirmarCadastroContador);

    CriaVisoes(this, memoError, memoTXT);
    // One dataset serves the window's whole life: validar empties and refills it, so the grid
    // stays bound and the printed list has the same rows.
    cdsErros = CriaListaErros(this);
    dbgErros = Nomeado(new DBGrid(this), "dbgErros");
    dbgErros->setDataSet(cdsErros);
    pbProgresso = Nomeado(new QProgressBar(this), "pbProgresso");
    lblProgresso = Nomeado(new QLabel(this), "lblProgresso");
    pbProgresso->hide();

    // The file, the buttons and the accountant scroll together when the screen is shorter than
    // they are (a 1366×768 screen shows the window without the accountant's last rows otherwise).
    auto* painelEsquerdo = new QWidget;
    auto* esquerda = new QVBoxLayout(painelEsquerdo);
    esquerda->setContentsMargins(0, 0, 0, 0);
    esquerda->addWidget(gbArquivo);
    esquerda->addWidget(gbBotoes);
    esquerda->addWidget(gbContador);
    auto* rolagem = new QScrollArea(this);
    rolagem->setWidget(painelEsquerdo);
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Horizontal scrolling is off, so the minimum width keeps room for the vertical bar beside the
    // panel at its preferred width.
    rolagem->setMinimumWidth(painelEsquerdo->sizeHint().width() + rolagem->verticalScrollBar()->sizeHint().width());
    auto* direita = new QVBoxLayout;
    direita->addWidget(new QLabel(QStringLiteral("Erros"), this));
    direita->addWidget(memoError, 1);
    direita->addWidget(dbgErros, 1);
    direita->addWidget(new QLabel(QStringLiteral("Arquivo Gerado"), this));
    direita->addWidget(memoTXT, 3);
    direita->addWidget(lblProgresso);
    direita->addWidget(pbProgresso);
    auto* principal = new QHBoxLayout(this);
    principal->addWidget(rolagem);
    principal->addLayout(direita, 1);
    resize(1100, 720);

    // CriaGrupoArquivo has already set the start date, so the reference year and the inventory
    // date begin on that same day.
    DtRef->setDate(DateTimePicker1->date());
    dtInventario->setDate(DateTimePicker1->date());
    // The dates react to each other on focus changes seen by eventFilter, not on value changes, so
    // a setDate made in code sets off no further adjustment.
    for (QWidget* w : {static_cast<QWidget*>(DtRef), static_cast<QWidget*>(DateTimePicker1), static_cast<QWidget*>(DateTimePicker2)})
        w->installEventFilter(this);

    connect(btnValidar, &QPushButton::clicked, this, [this] { validar(); });
    connect(btnB_Completo, &QPushButton::clicked, this, [this] { completo(); });
    connect(btnTXT, &QPushButton::clicked, this, [this] { gerarTxt(); });
    // Dropping the filling restarts the sequence: whichever step had been reached, the later
    // blocks go off and block 0 comes on.
    connect(btnCancelaGeracao, &QPushButton::clicked, this, [this] {
        FisSPEDFiscal1.CancelaGeracao();
        for (QPushButton* b : {btnB_B, btnB_C, btnB_D, btnB_E, btnB_G, btnB_H, btnB_K, btnB_1}) b->setEnabled(false);
        btnB_0->setEnabled(true);
    });
    connect(btnConfirmarCadastroContador, &QPushButton::clicked, this, [this] { confirmaContador(); });

    // Each block button fills its block and hands the turn to the next one.
    auto preenche = [this](auto metodo) {
        // The filler is built inside the returned lambda, at click time, so opcoes() reads the
        // form as it stands then and anything thrown is caught by PreencheBloco. The block lambdas
        // capture nothing, which is why the window is handed to them as the second argument.
        return [this, metodo] {
            SpedFiscal::Preenchimento p(FisSPEDFiscal1, opcoes());
            p.Mensagem = [](const QString& m) { Dialogos::Mensagem(m); };
            metodo(p, *this);
        };
    };
    connect(btnB_0, &QPushButton::clicked, this, [this, preenche] {
        PreencheBloco(btnB_0, btnB_B, preenche([](SpedFiscal::Preenchimento& p, TFrmSPEDFiscal& j) { p.Bloco0(j.contador()); }));
    });
    // With an empty function PreencheBloco merely passes the turn on; blocks G and K do the same.
    connect(btnB_B, &QPushButton::clicked, this, [this] { PreencheBloco(btnB_B, btnB_C, {}); });
    connect(btnB_C, &QPushButton::clicked, this, [this] {
        PreencheBloco(btnB_C, btnB_D, [this] {
            SpedFiscal::Preenchimento p(FisSPEDFiscal1, opcoes());
            p.BlocoC();
            // The filler ends with this click, so its totals are kept for the filler that block D
            // will create.
            m_e->apuracao = p.Totais();
        });
    });
    connect(btnB_D, &QPushButton::clicked, this, [this, preenche] {
        PreencheBloco(btnB_D, btnB_E, preenche([](SpedFiscal::Preenchimento& p, TFrmSPEDFiscal& j) {
            // Block D continues from the totals of block C and stores the result back, so block E
            // reads both in one value.
            p.DefineTotais(j.m_e->apuracao);
            p.BlocoD();
            j.m_e->apuracao = p.Totais();
        }));
    });
    connect(btnB_E, &QPushButton::clicked, this, [this] {
        PreencheBloco(btnB_E, btnB_G, [this] {
            SpedFiscal::Preenchimento p(FisSPEDFiscal1, opcoes());
            // This filler ran neither block C nor block D, so it has to receive their totals
            // before BlocoE uses them.
            p.DefineTotais(m_e->apuracao);
            p.Mensagem = [](const QString& m) { Dialogos::Mensagem(m); };
            p.BlocoE();
        });
    });
    connect(btnB_G, &QPushButton::clicked, this, [this] { PreencheBloco(btnB_G, btnB_H, {}); });
    connect(btnB_H, &QPushButton::clicked, this, [this, preenche] {
        PreencheBloco(btnB_H, btnB_K, preenche([](SpedFiscal::Preenchimento& p, TFrmSPEDFiscal& j) {
            // These lines share the view with the written file; the next carregaArquivo replaces
            // them.
            p.BlocoH([&j](const QString& l) { j.memoTXT->appendPlainText(l); });
        }));
    });
    connect(btnB_K, &QPushButton::clicked, this, [this] { PreencheBloco(btnB_K, btnB_1, {}); });
    connect(btnB_1, &QPushButton::clicked, this, [this, preenche] {
        // Block 1 closes the sequence, so there is no next button to enable.
        PreencheBloco(btnB_1, nullptr, preenche([](SpedFiscal::Preenchimento& p, TFrmSPEDFiscal&) { p.Bloco1(); }));
    });

    mostraContador();
}

// Members such as the writer are destroyed before the QWidget base deletes the child widgets. The
// connections made in CriaGrupoArquivo use this window as their context object, so disconnecting
// edtFile from it removes the lambdas that hold a reference to the writer.
TFrmSPEDFiscal::~TFrmSPEDFiscal()
{
    // The name edit loses the focus while the window goes: the writer is gone by then.
    QObject::disconnect(edtFile, nullptr, this, nullptr);
}

// Read anew for each filler and each validation, so a run uses the period, state and inventory
// choice shown at that moment.
SpedFiscal::Opcoes TFrmSPEDFiscal::opcoes() const
{
    SpedFiscal::Opcoes o;
    o.inicio = DateTimePicker1->date();
    o.fim = DateTimePicker2->date();
    o.referencia = DtRef->date();
    o.uf = cbEstado->currentText();
    o.inventario = cbInventario->isChecked();
    o.dataInventario = dtInventario->date();
    o.emailContato = PegaParametroOuVazio(QStringLiteral("ES_SPED_EMAIL")).Texto().trimmed();
    return o;
}

// Takes the fields as typed, saved or not, so block 0 uses what is on screen. The two numeric
// fields become 0 when empty or not a number; confirmaContador refuses the latter before saving,
// and mostraContador shows 0 as an empty field.
SpedFiscal::Contador TFrmSPEDFiscal::contador() const
{
    SpedFiscal::Contador c;
    c.nome = edtContNome->text().trimmed();
    c.cpf = edtContCPF->text().trimmed();
    c.crc = edtContCRC->text().trimmed();
    c.cnpj = edtContCNPJ->text().trimmed();
    c.cep = edtContCEP->text().trimmed();
    c.endereco = edtContEndereco->text().trimmed();
    c.numero = edtContNumero->text().trimmed().toLongLong();
    c.complemento = edtContComplemento->text().trimmed();
    c.bairro = edtContBairro->text().trimmed();
    c.fone = edtContFone->text().trimmed();
    c.fax = edtContFax->text().trimmed();
    c.email = edtContEmail->text().trimmed();
    c.codMun = edtContCodMun->text().trimmed().toLongLong();
    return c;
}

void TFrmSPEDFiscal::mostraContador()
{
    const SpedFiscal::Contador c = SpedFiscal::LeContador();
    edtContNome->setText(c.nome);
    edtContCPF->setText(c.cpf);
    edtContCRC->setText(c.crc);
    edtContCNPJ->setText(c.cnpj);
    edtContCEP->setText(c.cep);
    edtContEndereco->setText(c.endereco);
    edtContNumero->setText(c.numero ? QString::number(c.numero) : QString());
    edtContComplemento->setText(c.complemento);
    edtContBairro->setText(c.bairro);
    edtContFone->setText(c.fone);
    edtContFax->setText(c.fax);
    edtContEmail->setText(c.email);
    edtContCodMun->setText(c.codMun ? QString::number(c.codMun) : QString());
}

// Checks both numeric fields before anything is saved, because contador() would silently turn bad
// text into 0. The first bad field gets the message and the focus, and nothing is stored.
void TFrmSPEDFiscal::confirmaContador()
{
    for (auto [edit, rotulo] : {std::pair{edtContNumero, "Número"}, std::pair{edtContCodMun, "Cód.Município (IBGE)"}}) {
        bool ok = true;
        // An empty field skips the conversion and leaves ok true, so leaving it blank is allowed.
        // The converted number is discarded; only the flag matters here.
        if (!edit->text().trimmed().isEmpty()) edit->text().trimmed().toLongLong(&ok);
        if (!ok) {
            Dialogos::MostraErro(QStringLiteral("O campo \"%1\" aceita só algarismos.").arg(QString::fromUtf8(rotulo)));
            edit->setFocus();
            return;
        }
    }
    try {
        SpedFiscal::GravaContador(contador());
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromStdString(e.what()));
    }
}

void TFrmSPEDFiscal::keyPressEvent(QKeyEvent* e)
{
    // Enter moves to the next field, as Tab does.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // On a button Enter presses that button instead of moving on. Returning without calling
        // QDialog keeps the dialog from also clicking its default button.
        if (qobject_cast<QPushButton*>(focusWidget())) static_cast<QPushButton*>(focusWidget())->click();
        else focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Leaving the start date copies it to the end date, and entering the end date replaces it with
// what UltimoDiaMes gives for the start date. Tabbing from one to the other runs both in that
// order, so the second value stays. The base class result is returned, so the fields still receive
// their focus events.
bool TFrmSPEDFiscal::eventFilter(QObject* o, QEvent* e)
{
    if (o == DtRef && e->type() == QEvent::FocusOut) refAno();
    if (o == DateTimePicker1 && e->type() == QEvent::FocusOut) DateTimePicker2->setDate(DateTimePicker1->date());
    if (o == DateTimePicker2 && e->type() == QEvent::FocusIn) DateTimePicker2->setDate(UltimoDiaMes(DateTimePicker1->date()));
    return QDialog::eventFilter(o, e);
}

void TFrmSPEDFiscal::refAno()
{
    // The reference year moves the period into that year; a day that does not exist there leaves it.
    const int ano = DtRef->date().year();
    // Day and month are kept and only the year changes. With 01/02/2024 to 29/02/2024 and
    // reference year 2023, the start is valid but 29/02/2023 is not, so the message names that day
    // and both dates keep their old values.
    const QDate ini(ano, DateTimePicker1->date().month(), DateTimePicker1->date().day());
    const QDate fim(ano, DateTimePicker2->date().month(), DateTimePicker2->date().day());
    if (!ini.isValid() || !fim.isValid()) {
        // The start date is the one reported when both are invalid.
        const QDate ruim = ini.isValid() ? DateTimePicker2->date() : DateTimePicker1->date();
        Dialogos::MostraErro(QStringLiteral("'%1/%2/%3' não é uma data válida")
                                 .arg(ruim.day(), 2, 10, QLatin1Char('0'))
                                 .arg(ruim.month(), 2, 10, QLatin1Char('0'))
                                 .arg(ano, 4, 10, QLatin1Char('0')));
        return;
    }
    DateTimePicker1->setDate(ini);
    DateTimePicker2->setDate(fim);
}

void TFrmSPEDFiscal::closeEvent(QCloseEvent* e)
{
    // completo is still on the stack and using the writer, so the window has to stay until it
    // ends.
    if (m_e->ocupado) {
        e->ignore();
        return;
    }
    FisSPEDFiscal1.CancelaGeracao();
    QDialog::closeEvent(e);
}

void TFrmSPEDFiscal::andamento(int feito, int total, const QString& texto)
{
    // A maximum of 0 would turn the bar into Qt's busy indicator, and a value above the maximum
    // would be ignored, hence both limits. With no notes, andamento(0, 0, ...) gives a bar of 0
    // out of 1.
    pbProgresso->setMaximum(std::max(total, 1));
    pbProgresso->setValue(std::min(feito, std::max(total, 1)));
    lblProgresso->setText(texto);
    // The run holds the GUI thread, so this is what lets the bar and label repaint. User input is
    // left out, so clicks wait in the queue instead of starting something halfway through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Returns true only when the check ran to its end and found nothing. Errors found fill cdsErros
// and open the printed list; an exception is shown and also counts as not valid.
bool TFrmSPEDFiscal::validar()
{
    memoError->clear();
    cdsErros->EmptyDataSet();
    std::vector<SpedFiscal::ErroValidacao> erros;
    try {
        // Each document checked is shown, a few times a second (a month has tens of thousands).
        QElapsedTimer mostrado;
        mostrado.start();
        erros = SpedFiscal::Valida(opcoes(), PegaParametroOuVazio(QStringLiteral("ES_SPED_CNPJ_ACEITOS")).Texto(), [&](const QString& l) {
            // Lines arriving sooner than 100 ms after the last one shown are dropped, not queued,
            // so a quick check may show none.
            if (mostrado.elapsed() < 100) return;
            mostrado.restart();
            memoError->appendPlainText(l);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const std::exception& e) {
        memoError->clear();
        Dialogos::MostraErro(QString::fromStdString(e.what()));
        return false;
    }
    // The lines shown so far were only progress; left here they would look like errors.
    memoError->clear();
    PreencheListaErros(*cdsErros, erros);
    if (erros.empty()) return true;
    Dialogos::Mensagem(QStringLiteral("Validação com erros! SPED não pode ser gerado!\nErros serão impressos para conferência!"));
    AbreImpressao(QStringLiteral("VALIDAÇÃO DO SPED"), QString(), *cdsErros);
    return false;
}

void TFrmSPEDFiscal::gerarTxt()
{
    btnTXT->setEnabled(false);
    // Text that is not a number gives 0 here, as toInt does on failure.
    FisSPEDFiscal1.SetLinhasBuffer(edBufLinhas->text().trimmed().toInt());
    memoError->clear();
    bool ok = false;
    try {
        FisSPEDFiscal1.GeraArquivoTXT();
        ok = true;
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromStdString(e.what()));
    }
    // The view is reloaded after a failure as well, so it shows whatever is on disk under the
    // writer's file name.
    carregaArquivo();
    avisaGerado(ok);
    btnB_0->setEnabled(true);
    btnTXT->setEnabled(true);
}

void TFrmSPEDFiscal::carregaArquivo()
{
    memoTXT->clear();
    memoTXT->setPlainText(PrimeirasLinhas(FisSPEDFiscal1.NomeCompleto(), LinhasMostradas));
}

// The complete run: the check list, then every block, block C written in slices as it is read.
void TFrmSPEDFiscal::completo()
{
    if (m_e->ocupado) return;
    lblProgresso->setText(QStringLiteral("Validando os documentos"));
    const bool valido = validar();
    lblProgresso->clear();
    if (!valido) return;
    // Set only after validar, whose own failures return above without having changed any button.
    m_e->ocupado = true;
    const QList<QPushButton*> botoes = findChildren<QPushButton*>();
    QList<QPushButton*> ligados;
    // Only buttons enabled at this moment are remembered, so those already off, such as
    // btnTXTError, are not switched on afterwards. The comma keeps both actions inside the one if
    // statement.
    for (QPushButton* b : botoes)
        if (b->isEnabled()) ligados << b, b->setEnabled(false);
    pbProgresso->show();
    bool ok = false;
    try {
        // Drops whatever the block buttons had left in the writer. A single filler then serves the
        // whole run, so its totals need no passing through m_e->apuracao.
        FisSPEDFiscal1.CancelaGeracao();
        SpedFiscal::Preenchimento p(FisSPEDFiscal1, opcoes());
        p.Mensagem = [](const QString& m) { Dialogos::Mensagem(m); };
        andamento(0, 1, QStringLiteral("Bloco 0"));
        p.Bloco0(contador());
        andamento(0, 1, QStringLiteral("Bloco H"));
        p.BlocoH([this](const QString& l) { memoTXT->appendPlainText(l); });   // adds its units and items to block 0
        FisSPEDFiscal1.SetLinhasBuffer(edBufLinhas->text().trimmed().toInt());
        memoError->clear();
        // Block 0 has to be complete by now, with the additions from block H, because block C
        // starts being written while it is still being read.
        FisSPEDFiscal1.IniciaGeracao();
        // Counted beforehand to give the progress bar its scale.
        const int total = p.QuantidadeNotas();
        p.BlocoC([&](int notas) {
            // With slices of 1000 and 2500 notes, this writes at 1000 and at 2000; the last 500
            // trigger no slice and are still held when the later blocks are filled. NotasPorFatia
            // must not be 0, as it is the divisor.
            if (notas % NotasPorFatia != 0) return;
            FisSPEDFiscal1.GravaBloco_C(false);
            andamento(notas, total, QStringLiteral("Bloco C: %1 de %2 notas").arg(notas).arg(total));
        });
        andamento(total, total, QStringLiteral("Blocos D, E e 1"));
        p.BlocoD();
        p.BlocoE();
        p.Bloco1();
        FisSPEDFiscal1.GeraArquivoTXT();
        ok = true;
    } catch (const std::exception& e) {
        // A run that stops halfway is dropped, so its partial content does not mix with a later
        // one.
        FisSPEDFiscal1.CancelaGeracao();
        Dialogos::MostraErro(QString::fromStdString(e.what()));
    }
    pbProgresso->hide();
    lblProgresso->clear();
    // First the buttons return to what they were, then the sequence is reset: even if btnB_D was
    // enabled before, the steps filled for it are gone and block 0 has to come first again.
    for (QPushButton* b : ligados) b->setEnabled(true);
    for (QPushButton* b : {btnB_B, btnB_C, btnB_D, btnB_E, btnB_G, btnB_H, btnB_K, btnB_1}) b->setEnabled(false);
    btnB_0->setEnabled(true);
    m_e->ocupado = false;
    carregaArquivo();
    avisaGerado(ok);
}

// Success is said only for a file written without any message listed, with the file's full path.
void TFrmSPEDFiscal::avisaGerado(bool escrito)
{
    // The writer's error handler appends to memoError, so any text there means the run had
    // something to report, even when no exception was thrown.
    if (escrito && memoError->toPlainText().trimmed().isEmpty())
        Dialogos::Mensagem(MensagemGerado(QStringLiteral("SpedFiscal gerado com sucesso"), FisSPEDFiscal1));
}

namespace {

// The Sintegra window's "SPED Fiscal" button opens this window.
const bool ligado = [] {
    // Runs during static initialisation, before any window exists, and stores the opener in the
    // Sintegra class, which therefore needs no knowledge of this one.
    TformEstoqueSintegra::AbreSpedFiscal = [](QWidget* dono) { AbreFormModal<TFrmSPEDFiscal>(dono); };
    return true;
}();

} // namespace
