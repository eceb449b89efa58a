#include "verticals/school/formEscolaHistorico.h"

#include "framework/dmSYS.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/BuscaCliFor.h"
#include "registers/clientes/dmCLF.h"
#include "verticals/support/JanelasSuporte.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QLineEdit* campoHistorico(QWidget* pai, const char* nome) { return Nomeado(new QLineEdit(pai), nome); }

int numeroHistorico(const QLineEdit* e) { return e->text().trimmed().toInt(); }

} // namespace

TformEscolaHistorico::TformEscolaHistorico(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEscolaHistorico"));
    setWindowTitle(QStringLiteral("Histórico Escolar"));
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    eCli = campoHistorico(this, "eCli");
    btnMostrar = Nomeado(new QPushButton(QStringLiteral("Mostrar"), this), "btnMostrar");
    rbModelo1 = Nomeado(new QRadioButton(QStringLiteral("1"), this), "rbModelo1");
    rbModelo2 = Nomeado(new QRadioButton(QStringLiteral("2"), this), "rbModelo2");
    rbModelo1->setChecked(true);
    topo->addWidget(new QLabel(QStringLiteral("Aluno:"), this));
    topo->addWidget(eCli, 1);
    topo->addWidget(btnMostrar);
    topo->addWidget(new QLabel(QStringLiteral("Modelo"), this));
    topo->addWidget(rbModelo1);
    topo->addWidget(rbModelo2);
    l->addLayout(topo);
    tabSeries = Nomeado(new QTabBar(this), "tabSeries");
    l->addWidget(tabSeries);
    auto* gb = new QGroupBox(this);
    auto* f = new QFormLayout(gb);
    dblEscola = Nomeado(new QComboBox(gb), "dblEscola");
    edtNomeSerie = campoHistorico(gb, "edtNomeSerie");
    edtAno = campoHistorico(gb, "edtAno");
    edtDiasLetivos = campoHistorico(gb, "edtDiasLetivos");
    edtMinimo = campoHistorico(gb, "edtMinimo");
    edtSituacao = campoHistorico(gb, "edtSituacao");
    f->addRow(QStringLiteral("Escola:"), dblEscola);
    f->addRow(QStringLiteral("Série:"), edtNomeSerie);
    f->addRow(QStringLiteral("Ano:"), edtAno);
    f->addRow(QStringLiteral("Dias Letivos:"), edtDiasLetivos);
    f->addRow(QStringLiteral("Mín.Aprov.:"), edtMinimo);
    f->addRow(QStringLiteral("Situação:"), edtSituacao);
    auto* bc = new QHBoxLayout;
    btnAlterar = Nomeado(new QPushButton(QStringLiteral("Alterar/Incluir"), gb), "btnAlterar");
    btnSalvar = Nomeado(new QPushButton(QStringLiteral("Salvar"), gb), "btnSalvar");
    btnCancelar = Nomeado(new QPushButton(QStringLiteral("Cancelar"), gb), "btnCancelar");
    SetHint(btnSalvar, QStringLiteral("Salvar a inclusão ou alteração"));
    SetHint(btnCancelar, QStringLiteral("Cancelar a inclusão ou alteração"));
    bc->addWidget(btnAlterar);
    bc->addWidget(btnSalvar);
    bc->addWidget(btnCancelar);
    bc->addStretch();
    f->addRow(bc);
    l->addWidget(gb);
    auto* gm = new QGroupBox(QStringLiteral("Matérias"), this);
    auto* lm = new QVBoxLayout(gm);
    dbgMaterias = Nomeado(new QTableWidget(0, 4, gm), "dbgMaterias");
    dbgMaterias->setHorizontalHeaderLabels({QStringLiteral("Disciplina"), QStringLiteral("Pontuação"), QStringLiteral("Carga Horária"), QStringLiteral("Faltas")});
    dbgMaterias->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    lm->addWidget(dbgMaterias);
    l->addWidget(gm, 1);
    memObservacao = Nomeado(new QPlainTextEdit(this), "memObservacao");
    memObservacao->setMaximumHeight(70);
    l->addWidget(new QLabel(QStringLiteral("Observação - Será impresso somente 4 linhas"), this));
    l->addWidget(memObservacao);
    auto* b = new QHBoxLayout;
    btnHistorico = Nomeado(new QPushButton(QStringLiteral("Histórico"), this), "btnHistorico");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    b->addStretch();
    b->addWidget(btnHistorico);
    b->addWidget(btnFechar);
    l->addLayout(b);

    dblEscola->addItem(QString(), 0);
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODESCOLA, NOME FROM ESC_ESCOLA ORDER BY NOME"));
        while (q.next()) dblEscola->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    }
    connect(btnMostrar, &QPushButton::clicked, this, [this] { ExecutaPassoSuporte([this] { mostra(); }); });
    connect(tabSeries, &QTabBar::currentChanged, this, [this] { ExecutaPassoSuporte([this] { carrega(); }); });
    connect(rbModelo1, &QRadioButton::toggled, this, [this] { ExecutaPassoSuporte([this] { carrega(); }); });
    connect(btnAlterar, &QPushButton::clicked, this, [this] { editando(true); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { ExecutaPassoSuporte([this] { salva(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { ExecutaPassoSuporte([this] { carrega(); }); });
    connect(btnHistorico, &QPushButton::clicked, this, [this] { ExecutaPassoSuporte([this] { imprime(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    editando(false);
    resize(720, 640);
}

int TformEscolaHistorico::modelo() const { return rbModelo2->isChecked() ? 2 : 1; }

int TformEscolaHistorico::serieAtual() const { return tabSeries->count() > 0 ? tabSeries->tabData(tabSeries->currentIndex()).toInt() : 0; }

void TformEscolaHistorico::mostra()
{
    if (!eCli->text().trimmed().isEmpty()) {
        const QString nome = BuscaNomeCliFor(eCli);
        const int id = dmCLF ? dmCLF->cdsAchaCliforNOME.Tag : 0;
        m_idCliFor = id > 0 ? id : 0;
        if (m_idCliFor > 0) eCli->setText(nome);
    }
    if (m_idCliFor <= 0) {
        Dialogos::Mensagem(QStringLiteral("Selecione o aluno!"));
        eCli->setFocus();
        return;
    }
    QSignalBlocker bloqueio(tabSeries);
    while (tabSeries->count() > 0) tabSeries->removeTab(0);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODSERIE, NOME FROM ESC_SERIE ORDER BY NOME"));
    while (q.next()) tabSeries->setTabData(tabSeries->addTab(q.value(1).toString().trimmed() + QStringLiteral("   ")), q.value(0).toInt());
    if (tabSeries->count() == 0) {
        Dialogos::Mensagem(QStringLiteral("Cadastre todas as séries!"));
        return;
    }
    tabSeries->setCurrentIndex(0);
    memObservacao->setPlainText(Historico::LeObservacao(m_idCliFor));
    carrega();
}

void TformEscolaHistorico::carrega()
{
    if (m_idCliFor <= 0 || serieAtual() <= 0) return;
    m_serie = Historico::LeSerie(m_idCliFor, serieAtual(), modelo());
    dblEscola->setCurrentIndex(qMax(0, dblEscola->findData(m_serie.codEscola)));
    edtNomeSerie->setText(m_serie.nomeSerie);
    edtAno->setText(m_serie.ano > 0 ? QString::number(m_serie.ano) : QString());
    edtDiasLetivos->setText(m_serie.diasLetivos > 0 ? QString::number(m_serie.diasLetivos) : QString());
    edtMinimo->setText(m_serie.minimo > 0 ? QString::number(m_serie.minimo) : QString());
    edtSituacao->setText(m_serie.resultado);
    dbgMaterias->setRowCount(int(m_serie.linhas.size()));
    for (int r = 0; r < m_serie.linhas.size(); ++r) {
        const Historico::Linha& x = m_serie.linhas[r];
        auto* nome = new QTableWidgetItem(x.materia);
        nome->setFlags(nome->flags() & ~Qt::ItemIsEditable);
        dbgMaterias->setItem(r, 0, nome);
        dbgMaterias->setItem(r, 1, new QTableWidgetItem(x.aprovacao));
        dbgMaterias->setItem(r, 2, new QTableWidgetItem(x.cargaHoraria));
        dbgMaterias->setItem(r, 3, new QTableWidgetItem(x.faltas));
    }
    editando(false);
}

void TformEscolaHistorico::editando(bool sim)
{
    for (QWidget* w : std::initializer_list<QWidget*>{dblEscola, edtNomeSerie, edtAno, edtDiasLetivos, edtMinimo, edtSituacao, memObservacao, btnSalvar,
                                                      btnCancelar})
        w->setEnabled(sim);
    btnAlterar->setEnabled(!sim && m_idCliFor > 0 && serieAtual() > 0);
    eCli->setEnabled(!sim);
    btnMostrar->setEnabled(!sim);
    dbgMaterias->setEnabled(m_serie.idHistorico > 0);
    if (sim) {
        if (m_serie.idHistorico <= 0 && edtNomeSerie->text().trimmed().isEmpty())
            edtNomeSerie->setText(tabSeries->tabText(tabSeries->currentIndex()).trimmed().toUpper().left(15));
        dblEscola->setFocus();
    }
}

void TformEscolaHistorico::salva()
{
    Historico::Serie s = m_serie;
    s.codEscola = dblEscola->currentData().toInt();
    s.nomeSerie = edtNomeSerie->text().trimmed().toUpper();
    s.ano = numeroHistorico(edtAno);
    s.diasLetivos = numeroHistorico(edtDiasLetivos);
    s.minimo = numeroHistorico(edtMinimo);
    s.resultado = edtSituacao->text().trimmed().toUpper();
    for (int r = 0; r < s.linhas.size() && r < dbgMaterias->rowCount(); ++r) {
        s.linhas[r].aprovacao = dbgMaterias->item(r, 1) ? dbgMaterias->item(r, 1)->text() : QString();
        s.linhas[r].cargaHoraria = dbgMaterias->item(r, 2) ? dbgMaterias->item(r, 2)->text() : QString();
        s.linhas[r].faltas = dbgMaterias->item(r, 3) ? dbgMaterias->item(r, 3)->text() : QString();
    }
    Historico::GravaSerie(m_idCliFor, serieAtual(), modelo(), s, memObservacao->toPlainText());
    carrega();
    if (dbgMaterias->rowCount() > 0) dbgMaterias->setCurrentCell(0, 1);
}

void TformEscolaHistorico::imprime()
{
    if (m_idCliFor <= 0) {
        Dialogos::Mensagem(QStringLiteral("Selecione o aluno!"));
        return;
    }
    auto linhas = std::make_shared<Relatorio::TabelaMemoria>(QStringList{QStringLiteral("LINHA")});
    for (const QString& x : Historico::Impressao(m_idCliFor, modelo())) linhas->acrescenta({x});
    Relatorio::Definicao d;
    d.titulo = QStringLiteral("Histórico Escolar");
    d.dados = linhas;
    d.bandaTitulo.altura = 22;
    d.bandaTitulo.texto(QRectF(0, 0, 190, 7), QStringLiteral("COLÉGIO VALBRESSA")).alinha(Relatorio::Alinhamento::Centro).negrito().tamanho(13);
    d.bandaTitulo.texto(QRectF(0, 8, 190, 6), QStringLiteral("CERTIFICADO DE CONCLUSÃO DE CICLO, SÉRIE, GRAU DE ENSINO OU CURSO"))
        .alinha(Relatorio::Alinhamento::Centro)
        .tamanho(9);
    d.bandaTitulo.texto(QRectF(0, 14, 190, 6), QStringLiteral("Histórico Escolar - Ensino Fundamental")).alinha(Relatorio::Alinhamento::Centro).negrito();
    d.detalhe.altura = 4.5;
    d.detalhe.campo(QRectF(0, 0, 190, 4.5), QStringLiteral("LINHA")).familia(QStringLiteral("Courier New")).tamanho(8);
    d.resumo.altura = 8;
    d.resumo.texto(QRectF(0, 2, 190, 5), QStringLiteral("FUND.LEGAL DO CURSO: LEI FEDERAL 9394/96")).tamanho(8);
    Relatorio::Saida::previa(Relatorio::diagrama(d), d.titulo);
}
