/*
 * Shows one pupil's enrolments in a grid and passes every change to functions installed from
 * outside. Abre sets the pupil and runs the query; inclui, altera and exclui each return at once
 * when the function they need is not installed, and otherwise call it and then Abre, so the grid
 * shows what the database holds now. The constructor leaves the query closed, so nothing is listed
 * until Abre or PosicionaNoAno has run.
 */
#include "registers/clientes/TurmasCliFor.h"

#include "framework/dmSYS.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/dmCLF.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TurmasCliFor::TurmasCliFor(QWidget* janela, std::function<bool()> gravaCliente)
    : QObject(janela), m_janela(janela), m_grava(std::move(gravaCliente))
{
    tsTurma = new QWidget(janela);
    auto* l = new QVBoxLayout(tsTurma);
    // The LEFT JOINs keep an enrolment whose class or course row is missing. STATUS needs its own
    // IS NULL test because in SQL a null compared with 'E' is not true, and the row would drop
    // out.
    cdsCliforTurma = new DataSet(dmSYS->SQLConn,
                                 QStringLiteral("SELECT CL.ID_MOVIMENTOESCOLA, CL.ID_CLIFOR, CL.CODTURMA, T.DTINICIO, T.DTFIM, T.NOME, T.TURNO, "
                                                "C.NOME AS CURSO, CL.DTMATRICULA, CL.DTSAIDA, CL.MOTIVOSAIDA FROM ESC_CLIFORTURMA CL "
                                                "LEFT JOIN ESC_TURMA T ON T.CODTURMA = CL.CODTURMA "
                                                "LEFT JOIN ESC_CURSO C ON C.CODCURSO = T.CODCURSO "
                                                "WHERE CL.ID_CLIFOR = :ID AND (CL.STATUS IS NULL OR CL.STATUS <> 'E') "
                                                "ORDER BY T.DTINICIO DESC, CL.ID_MOVIMENTOESCOLA DESC"),
                                 this);
    cdsCliforTurma->setObjectName(QStringLiteral("cdsCliforTurma"));
    // Hidden, but altera and exclui read it from the current row to say which enrolment is meant.
    cdsCliforTurma->adicionaCampo(QStringLiteral("ID_MOVIMENTOESCOLA"), TipoCampo::Inteiro).setVisible(false);
    cdsCliforTurma->adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Turma"));
    cdsCliforTurma->adicionaCampo(QStringLiteral("CURSO"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Curso"));
    cdsCliforTurma->adicionaCampo(QStringLiteral("TURNO"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Turno"));
    cdsCliforTurma->adicionaCampo(QStringLiteral("DTINICIO"), TipoCampo::Data).setDisplayLabel(QStringLiteral("Início"));
    cdsCliforTurma->adicionaCampo(QStringLiteral("DTFIM"), TipoCampo::Data).setDisplayLabel(QStringLiteral("Fim"));
    cdsCliforTurma->adicionaCampo(QStringLiteral("DTMATRICULA"), TipoCampo::Data).setDisplayLabel(QStringLiteral("Dt.Matrícula"));
    cdsCliforTurma->adicionaCampo(QStringLiteral("DTSAIDA"), TipoCampo::Data).setDisplayLabel(QStringLiteral("Dt.Saída"));
    dbgTurma = Nomeado(new DBGrid(tsTurma), "dbgTurma");
    dbgTurma->setDataSet(cdsCliforTurma);
    dbgTurma->modelo()->defineColunas({QStringLiteral("NOME"), QStringLiteral("CURSO"), QStringLiteral("TURNO"), QStringLiteral("DTINICIO"),
                                       QStringLiteral("DTFIM"), QStringLiteral("DTMATRICULA"), QStringLiteral("DTSAIDA")});
    dbgTurma->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(dbgTurma);
    auto* b = new QHBoxLayout;
    btnIncluiTurma = Nomeado(new QPushButton(QStringLiteral("Inserir uma Turma"), tsTurma), "btnIncluiTurma");
    btnAlteraTurma = Nomeado(new QPushButton(QStringLiteral("Alterar uma Turma"), tsTurma), "btnAlteraTurma");
    btnExcluiTurma = Nomeado(new QPushButton(QStringLiteral("Excluir uma Turma"), tsTurma), "btnExcluiTurma");
    for (QPushButton* p : {btnIncluiTurma, btnAlteraTurma, btnExcluiTurma}) {
        // A click must leave the focus in the grid: exclui goes on only while dbgTurma has it, so
        // a button that took the focus would stop every deletion by mouse.
        p->setFocusPolicy(Qt::NoFocus);
        b->addWidget(p);
    }
    b->addStretch();
    l->addLayout(b);
    connect(btnIncluiTurma, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { inclui(); }); });
    connect(btnAlteraTurma, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { altera(); }); });
    connect(btnExcluiTurma, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { exclui(); }); });
}

void TurmasCliFor::Abre(int idCliFor)
{
    m_idCliFor = idCliFor;
    cdsCliforTurma->Close();
    // An ID of 0 or less becomes -1 so that no enrolment matches; m_idCliFor still keeps the
    // number as given.
    cdsCliforTurma->setParametro(QStringLiteral("ID"), idCliFor > 0 ? idCliFor : -1);
    cdsCliforTurma->Open();
}

bool TurmasCliFor::PosicionaNoAno(int idCliFor, int ano)
{
    // The rows already read are used again when they belong to this pupil.
    if (!cdsCliforTurma->Active() || m_idCliFor != idCliFor) Abre(idCliFor);
    // The newest start comes first, so with classes begun in February and August 2024 the year
    // 2024 stops on the August one. Without a match the cursor is left at the end of the list.
    for (cdsCliforTurma->First(); !cdsCliforTurma->Eof(); cdsCliforTurma->Next())
        if (cdsCliforTurma->FieldByName(QStringLiteral("DTINICIO")).AsDate().year() == ano) return true;
    return false;
}

void TurmasCliFor::inclui()
{
    if (!Matricula) return;
    if (m_grava && !m_grava()) return;   // the enrolment needs the pupil written
    // Read after the save, so that a pupil written for the first time is taken with the number the
    // record has by then.
    const int id = int(dmCLF->cdsCliFor->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    if (id <= 0) return;
    Matricula(m_janela, id);
    Abre(id);
}

void TurmasCliFor::altera()
{
    if (!AlteraTurma || !cdsCliforTurma->Active() || cdsCliforTurma->IsEmpty()) return;
    AlteraTurma(m_janela, int(cdsCliforTurma->FieldByName(QStringLiteral("ID_MOVIMENTOESCOLA")).AsInteger()), m_idCliFor);
    Abre(m_idCliFor);
}

void TurmasCliFor::exclui()
{
    if (!ExcluiTurma || !cdsCliforTurma->Active() || cdsCliforTurma->IsEmpty()) return;
    // Only the class the user picked in the list is deleted.
    if (!dbgTurma->hasFocus()) return;
    if (!Dialogos::Confirma(QStringLiteral("Deseja excluir a turma selecionada?"))) return;
    // The enrolment is taken from the current row of the query, which the grid shows as selected.
    ExcluiTurma(int(cdsCliforTurma->FieldByName(QStringLiteral("ID_MOVIMENTOESCOLA")).AsInteger()));
    Abre(m_idCliFor);
}
