/*
 * Builds the window that fills an EFD-Contribuições writer and has it write the period's file.
 * Each block action creates a short-lived SpedPisCofins::Preenchimento over the shared writer
 * FisSPEDPisCofins1, so what passes from one block to another is the writer's content and m_cnpj.
 * Block 0 sets m_cnpj and blocks A, C and P read it, so block 0 has to run first. gravaArquivo
 * then sends the period and file name to the writer, generates the file, shows its beginning and
 * enables the block buttons again.
 */
#include "fiscal/sped/FrmSPEDPisCofins.h"

#include "fiscal/sintegra/formEstoqueSintegra.h"
#include "fiscal/sped/JanelaSped.h"
#include "fiscal/sped/PreencheSpedPisCofins.h"
#include "framework/dmSYS.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace JanelaSped;

TFrmSPEDPisCofins::TFrmSPEDPisCofins(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSPEDPisCofins"));
    setWindowTitle(QStringLiteral("SpedPisCofins"));
    // memoError is looked up only when an error arrives; CriaVisoes creates it further down, so
    // the writer must stay silent until then.
    ConfiguraEscritor(FisSPEDPisCofins1, [this](const QString& m) { memoError->appendPlainText(m); });

    const GrupoArquivo arquivo = CriaGrupoArquivo(this, FisSPEDPisCofins1, QStringLiteral("SpedPISCofins.txt"));
    edtFile = arquivo.arquivo;
    cbEstado = arquivo.estado;
    DateTimePicker1 = arquivo.inicio;
    DateTimePicker2 = arquivo.fim;
    edBufLinhas = arquivo.buffer;

    auto* gbBotoes = new QGroupBox(QStringLiteral("Geração"), this);
    auto* gb = new QGridLayout(gbBotoes);
    const auto botao = [gbBotoes](const char* nome, const QString& texto) { return CriaBotao(gbBotoes, nome, texto); };
    btnB_0 = botao("btnB_0", QStringLiteral("Bloco 0"));
    btnB_A = botao("btnB_A", QStringLiteral("Bloco A"));
    btnB_C = botao("btnB_C", QStringLiteral("Bloco C"));
    btnB_D = botao("btnB_D", QStringLiteral("Bloco D"));
    btnB_F = botao("btnB_F", QStringLiteral("Bloco F"));
    btnB_M = botao("btnB_M", QStringLiteral("Bloco M"));
    btnB_P = botao("btnB_P", QStringLiteral("Bloco P"));
    btnB_1 = botao("btnB_1", QStringLiteral("Bloco 1"));
    btnVariosBlocos = botao("btnVariosBlocos", QStringLiteral("Todos os Blocos"));
    btnVariosBlocos->setToolTip(QStringLiteral("Gera o arquivo com os bloco 0,1,A,C,9"));
    btnTXT = botao("btnTXT", QStringLiteral("Gerar TXT"));
    btnError = botao("btnError", QStringLiteral("Gerar TXT Error"));
    btnGravarBloco9 = botao("btnGravarBloco9", QStringLiteral("Gravar Bloco 9"));
    // The only button switched off at the start; the others do not wait for a turn, unlike a
    // strict block sequence.
    btnGravarBloco9->setEnabled(false);
    QPushButton* const todos[] = {btnB_0, btnB_A, btnB_C, btnB_D, btnB_F, btnB_M, btnB_P, btnB_1, btnVariosBlocos, btnTXT, btnError,
                                  btnGravarBloco9};
    // Twelve buttons in two columns: index 11 lands in row 5, column 1. The bound has to follow
    // the length of the array.
    for (int i = 0; i < 12; ++i) gb->addWidget(todos[i], i / 2, i % 2);

    CriaVisoes(this, memoError, memoTXT);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(arquivo.grupo);
    esquerda->addWidget(gbBotoes);
    esquerda->addStretch();
    auto* direita = new QVBoxLayout;
    direita->addWidget(new QLabel(QStringLiteral("Lista de erros"), this));
    direita->addWidget(memoError, 1);
    direita->addWidget(new QLabel(QStringLiteral("Arquivo Gerado"), this));
    direita->addWidget(memoTXT, 3);
    auto* principal = new QHBoxLayout(this);
    principal->addLayout(esquerda);
    principal->addLayout(direita, 1);
    resize(1000, 640);

    // Returns a new filler on every call, with the dates and state shown at that moment. The
    // temporary lives until the end of the statement that calls a block on it, so nothing is
    // remembered in it between blocks.
    const auto preenche = [this] {
        SpedPisCofins::Opcoes o;
        o.inicio = DateTimePicker1->date();
        o.fim = DateTimePicker2->date();
        o.uf = cbEstado->currentText();
        SpedPisCofins::Preenchimento p(FisSPEDPisCofins1, o);
        p.Mensagem = [](const QString& m) { Dialogos::Mensagem(m); };
        return p;
    };
    // Keeps the CNPJ that block 0 returns. Until this has run m_cnpj is empty, and blocks A, C and
    // P would receive it that way.
    const auto bloco0 = [this, preenche] { m_cnpj = preenche().Bloco0(); };
    const auto blocoA = [this, preenche] { preenche().BlocoA(m_cnpj); };
    const auto blocoC = [this, preenche] { preenche().BlocoC(m_cnpj); };
    const auto blocoM = [preenche] { preenche().BlocoM(); };
    const auto blocoP = [this, preenche] { preenche().BlocoP(m_cnpj); };
    const auto bloco1 = [preenche] { preenche().Bloco1(); };
    // The block lambdas are locals of the constructor, so the slots capture them by value; a
    // reference would dangle once the constructor returns. PreencheBloco switches the clicked
    // button off, and it stays off until gravaArquivo enables it.
    connect(btnB_0, &QPushButton::clicked, this, [=, this] { PreencheBloco(btnB_0, btnB_C, bloco0); });
    connect(btnB_A, &QPushButton::clicked, this, [=, this] { PreencheBloco(btnB_A, nullptr, blocoA); });
    connect(btnB_C, &QPushButton::clicked, this, [=, this] { PreencheBloco(btnB_C, btnB_D, blocoC); });
    connect(btnB_M, &QPushButton::clicked, this, [=, this] { PreencheBloco(btnB_M, nullptr, blocoM); });
    connect(btnB_P, &QPushButton::clicked, this, [=, this] { PreencheBloco(btnB_P, nullptr, blocoP); });
    connect(btnB_1, &QPushButton::clicked, this, [=, this] { PreencheBloco(btnB_1, nullptr, bloco1); });
    connect(btnVariosBlocos, &QPushButton::clicked, this, [=, this] {
        // Blocks 0, A, C, D, F, M, 1 and P, whatever their buttons say.
        try {
            // Block 0 comes first because the calls after it pass m_cnpj. The first exception ends
            // the sequence, leaving the blocks already filled in the writer. These calls bypass
            // PreencheBloco, so no button changes state.
            bloco0();
            blocoA();
            blocoC();
            blocoM();
            bloco1();
            blocoP();
        } catch (const std::exception& e) {
            Dialogos::MostraErro(QString::fromStdString(e.what()));
        }
    });
    connect(btnTXT, &QPushButton::clicked, this, [this] { gravaArquivo(true); });
    connect(btnError, &QPushButton::clicked, this, [this] { gravaArquivo(false); });
}

// The lambdas connected to edtFile hold a reference to the writer, a member destroyed before the
// child widgets are. Cutting them here keeps a late focus loss from reaching it.
TFrmSPEDPisCofins::~TFrmSPEDPisCofins() { QObject::disconnect(edtFile, nullptr, this, nullptr); }

// "Gerar TXT" (and "Gerar TXT Error", which leaves "Gerar TXT" and block P as they are): the file of
// the period chosen, with what was filled.
void TFrmSPEDPisCofins::gravaArquivo(bool completo)
{
    if (completo) btnTXT->setEnabled(false);
    // toInt gives 0 for an empty or non-numeric field.
    FisSPEDPisCofins1.SetLinhasBuffer(edBufLinhas->text().trimmed().toInt());
    // The writer takes the period from the fields as they stand at this click.
    FisSPEDPisCofins1.SetDT_INI(DateTimePicker1->date());
    FisSPEDPisCofins1.SetDT_FIN(DateTimePicker2->date());
    memoError->clear();
    bool ok = false;
    try {
        // Inside the try block, so an exception over the file name is shown like one from the
        // generation itself.
        FisSPEDPisCofins1.SetArquivo(edtFile->text());
        FisSPEDPisCofins1.GeraArquivoTXT();
        ok = true;
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromStdString(e.what()));
    }
    // Done after a failure too; if the file cannot be opened the view simply becomes empty.
    memoTXT->setPlainText(PrimeirasLinhas(FisSPEDPisCofins1.NomeCompleto(), 5000));
    // Success only for a file written without any message listed, with its full path.
    if (ok && memoError->toPlainText().trimmed().isEmpty())
        Dialogos::Mensagem(MensagemGerado(QStringLiteral("SpedPisCofins gerado com sucesso"), FisSPEDPisCofins1));
    // The buttons come back whether or not the file was written, so the blocks can be filled
    // again.
    for (QPushButton* b : {btnB_0, btnB_1, btnB_A, btnB_C, btnB_D, btnB_F, btnB_M}) b->setEnabled(true);
    if (completo) {
        btnB_P->setEnabled(true);
        btnTXT->setEnabled(true);
    }
}

namespace {

// The initialiser runs at program start and registers the opener with the Sintegra window; the
// bool exists only to make that happen.
const bool ligado = [] {
    TformEstoqueSintegra::AbreSpedPisCofins = [](QWidget* dono) { AbreFormModal<TFrmSPEDPisCofins>(dono); };
    return true;
}();

} // namespace
