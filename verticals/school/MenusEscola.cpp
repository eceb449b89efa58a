// The school entries of the main menu, and the school side of the customer documents window.

#include "framework/MenuPrincipal.h"
#include "framework/dmSYS.h"
#include "framework/formCadGrid.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/TurmasCliFor.h"
#include "registers/clientes/formCliforDeclaracao.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Saida.h"
#include "verticals/school/FichaMatricula.h"
#include "verticals/school/dmESC.h"
#include "verticals/school/formEscola.h"
#include "verticals/school/formEscolaHistorico.h"
#include "verticals/school/formEscolaMatricula.h"

#include <QComboBox>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Opens the register window on one dataset and leaves the dataset as it was found: opened here if
// it was closed, and closed again afterwards only in that case. The column titles are set after
// the opening, because RotulaColunas looks the fields up in the dataset it is given.
void abreRegistroEscola(const QString& legenda, DataSet* ds)
{
    // Noted before anything is opened. When the dataset was already open, as cdsCurso may be when
    // the "Cursos" button of another window leads here, whoever opened it keeps it open.
    const bool fechado = !ds->Active();
    if (fechado) ds->Open();
    dmESC->RotulaColunas(ds);
    AbreCadGrid(legenda, ds);
    // The state is checked again because the dataset may have changed while the window was in use:
    // one that is already closed is left alone, and one still in edit stays open so that the row
    // being edited is not dropped.
    if (fechado && ds->Active() && !ds->emEdicao()) ds->Close();
}

// "Dias Letivos": the class chosen, then its lessons per bimester in the generic register.
void abreDiasLetivos()
{
    QDialog janela(formPrincipal);
    janela.setObjectName(QStringLiteral("formEscolaDiasLetivos"));
    janela.setWindowTitle(QStringLiteral("Dias Letivos"));
    auto* l = new QVBoxLayout(&janela);
    auto* f = new QFormLayout;
    QSpinBox* ano = nullptr;
    QComboBox* turma = nullptr;
    // AnoETurma sets both pointers, so it has to run before the click handler below, which copies
    // the value of turma. The year offered first is that of the server's date, not of the
    // workstation's.
    AnoETurma(&janela, f, DataServidor().year(), ano, turma);
    l->addLayout(f);
    auto* b = new QDialogButtonBox(&janela);
    auto* confirma = Nomeado(b->addButton(QStringLiteral("Confirma"), QDialogButtonBox::AcceptRole), "btnConfirma");
    auto* fecha = Nomeado(b->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::RejectRole), "btnFechar");
    QObject::connect(fecha, &QPushButton::clicked, &janela, &QDialog::reject);
    // The handler does not accept the window, and the button box's accepted signal is not
    // connected either. The window therefore stays up after the lessons are shown and another
    // class can be chosen; btnFechar is what rejects it.
    QObject::connect(confirma, &QPushButton::clicked, &janela, [turma] {
        // An empty list has no current data, which reads as 0, so this one test refuses both "no
        // class" and a code of zero or below.
        if (turma->currentData().toInt() <= 0) {
            Dialogos::Mensagem(QStringLiteral("Escolha a Turma!"));
            return;
        }
        ExecutaAcao([&] {
            dmESC->DiasLetivosDaTurma(turma->currentData().toInt());
            AbreCadGrid(QStringLiteral("Divisão do ano letivo por bimestre"), dmESC->cdsDiasLetivos);
        });
        // The rows belong to one class, so they are let go once the action returns; the next
        // Confirma opens the dataset again with its own class code.
        dmESC->cdsDiasLetivos->Close();
    });
    l->addWidget(b);
    Dialogos::Modal(janela);
}

// The lambda runs once, while the program's static objects are being initialised, and so before
// the data module exists. Nothing in its body may use dmESC directly: the entries and hooks only
// store functions that read the pointer when the user triggers them.
const bool menus = [] {
    struct Registro {
        const char* grupo;
        const char* item;
        const char* legenda;
        const char* acao;
        // A pointer to member names the dataset without needing a module object, which is what
        // lets this table be built while dmESC is still null.
        DataSet* TdmESC::*lista;
    };
    for (const Registro& r : {Registro{"Cadastros", "Escolas", "Cadastro de Escolas", "Escolas1Click", &TdmESC::cdsEscola},
                              Registro{"Cadastros", "Turmas", "Cadastro de Turmas", "Turmas1Click", &TdmESC::cdsTurma},
                              Registro{"Cadastros", "Cursos", "Cadastro de Cursos", "Cursos1Click", &TdmESC::cdsCurso},
                              Registro{"Cadastros", "Faculdades", "Cadastro de Faculdades", "Faculdades1Click", &TdmESC::cdsFaculdade},
                              Registro{"Cadastros", "Grau de instrução", "Grau de instrução", "Grauinstrucao1Click", &TdmESC::cdsGrau},
                              Registro{"Cadastros", "Cor/Raça", "Cor/Raça", "CorRaca1Click", &TdmESC::cdsRaca},
                              Registro{"Cadastros", "Séries", "Séries", "Series1Click", &TdmESC::cdsSerie},
                              Registro{"Cadastros", "Disciplinas", "Disciplinas", "Disciplinas1Click", &TdmESC::cdsMateria},
                              Registro{"Divisão do ano letivo", "Pontos", "Divisão do ano letivo", "Pontos1Click", &TdmESC::cdsDivisao}}) {
        // The labels carry accents and are read as UTF-8; the action names are plain ASCII, for
        // which Latin-1 is enough.
        const QString grupo = QString::fromUtf8(r.grupo), item = QString::fromUtf8(r.item), legenda = QString::fromUtf8(r.legenda);
        // Copied out of the row because the click handler outlives the loop and the temporary list
        // that r refers to.
        auto lista = r.lista;
        // The row "Turmas", for example, gives the path Escola, Cadastros, Turmas; a click opens
        // dmESC->cdsTurma under the title "Cadastro de Turmas".
        MenuPrincipal::Registra({{QStringLiteral("Escola"), grupo, item}, grupo, item, [legenda, lista] { abreRegistroEscola(legenda, dmESC->*lista); },
                                 {}, {}, QString::fromLatin1(r.acao)});
    }
    MenuPrincipal::Registra({{QStringLiteral("Escola"), QStringLiteral("Histórico")}, QStringLiteral("Escola"), QStringLiteral("Histórico"),
                             [] { AbreFormModal<TformEscolaHistorico>(formPrincipal); }, {}, {}, QStringLiteral("Historico1Click")});
    MenuPrincipal::Registra({{QStringLiteral("Escola"), QStringLiteral("Boletim"), QStringLiteral("Lançamento")}, QStringLiteral("Boletim"),
                             QStringLiteral("Lançamento"), [] { AbreFormModal<TformEscolaBoletim>(formPrincipal); }, {}, {},
                             QStringLiteral("Lancamento1Click")});
    MenuPrincipal::Registra({{QStringLiteral("Escola"), QStringLiteral("Boletim"), QStringLiteral("Impressão")}, QStringLiteral("Boletim"),
                             QStringLiteral("Impressão"), [] { AbreFormModal<TformEscolaRelBoletim>(formPrincipal); }, {}, {},
                             QStringLiteral("Impressao1Click")});
    MenuPrincipal::Registra({{QStringLiteral("Escola"), QStringLiteral("Divisão do ano letivo"), QStringLiteral("Dias Letivos/Nº Aulas")},
                             QStringLiteral("Divisão do ano letivo"), QStringLiteral("Dias Letivos/Nº Aulas"), [] { abreDiasLetivos(); }, {}, {},
                             QStringLiteral("DiasLetivos1Click")});
    MenuPrincipal::Registra({{QStringLiteral("Escola"), QStringLiteral("Relatórios"), QStringLiteral("Diário de Classe")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Diário de Classe"), [] { AbreFormModal<TformEscolaRelDiario>(formPrincipal); }, {}, {},
                             QStringLiteral("DiariodeClasse1Click")});
    // Unlike the entries above, this one hangs under the general "&Relatórios" menu and not under
    // "Escola".
    MenuPrincipal::Registra({{QStringLiteral("&Relatórios"), QStringLiteral("Contas por Turma")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Contas por Turma"), [] { AbreFormModal<TformContaRelRecTurma>(formPrincipal); }, {}, {},
                             QStringLiteral("ContasporTurma1Click")});

    // The customer documents window's school side: the pupil's latest course (deleted enrolments
    // left out).
    DeclaracaoEscolar::CursoAtual() = [](int idCliFor) {
        // The row taken is the one with the highest course code, not the newest enrolment date:
        // with courses 3 and 7, the name of 7 is returned. The outer joins keep enrolments whose
        // class has no course, and NULLS LAST puts them behind the others. STATUS IS NULL is
        // tested apart because NULL <> 'E' is not true in SQL and would leave those rows out.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 C.NOME FROM ESC_CLIFORTURMA T "
                                                    "LEFT JOIN ESC_TURMA TT ON TT.CODTURMA = T.CODTURMA "
                                                    "LEFT JOIN ESC_CURSO C ON C.CODCURSO = TT.CODCURSO "
                                                    "WHERE T.ID_CLIFOR = ? AND (T.STATUS IS NULL OR T.STATUS <> 'E') "
                                                    "ORDER BY C.CODCURSO DESC NULLS LAST"),
                                     {idCliFor});
        // A pupil without enrolments, or whose first row has no course, gives an empty text.
        return q.next() ? q.value(0).toString().trimmed() : QString();
    };
    // The classes' register: the courses' register and the class's pupils.
    TformCadGrid::registraAjuste(QStringLiteral("cdsTurma"), [](TformCadGrid& janela, DataSet& ds) {
        auto* cursos = Nomeado(new QPushButton(QStringLiteral("Cursos"), janela.pnlExtra), "btnCursos");
        auto* alunos = Nomeado(new QPushButton(QStringLiteral("Alunos por turma"), janela.pnlExtra), "btnAlunosTurma");
        // The panel must already have its layout here. The buttons are children of the panel and
        // are destroyed with it.
        janela.pnlExtra->layout()->addWidget(cursos);
        janela.pnlExtra->layout()->addWidget(alunos);
        QObject::connect(cursos, &QPushButton::clicked, &janela, [] { ExecutaAcao([] { abreRegistroEscola(QStringLiteral("Cadastro de Cursos"), dmESC->cdsCurso); }); });
        // The window is also the connection's context object, so the handler, which holds
        // references to the window and its dataset, cannot run once the window is gone.
        QObject::connect(alunos, &QPushButton::clicked, &janela, [&janela, &ds] {
            ExecutaAcao([&janela, &ds] {
                // Without a current row there is no CODTURMA to read, so the click does nothing.
                if (!ds.Active() || ds.IsEmpty()) return;
                TformEscolaAlunosTurma roll(&janela, int(ds.FieldByName(QStringLiteral("CODTURMA")).AsInteger()));
                Dialogos::Modal(roll);
            });
        });
    });
    // The enrolment sheet of the documents window.
    DeclaracaoEscolar::FichaDeMatricula() = [](QWidget*, int idCliFor, const QString& classe, const QStringList& observacao) {
        // The sheet is printed as a table with a single column, one record per line of text, in
        // the order FichaMatricula::Linhas returns them. The shared pointer keeps the table alive
        // for the report definition that also holds it.
        auto linhas = std::make_shared<Relatorio::TabelaMemoria>(QStringList{QStringLiteral("LINHA")});
        for (const QString& l : FichaMatricula::Linhas(idCliFor, classe, observacao)) linhas->acrescenta({l});
        Relatorio::Definicao d;
        d.titulo = QStringLiteral("Ficha de Matrícula");
        d.dados = linhas;
        d.bandaTitulo.altura = 14;
        // The title takes heights 2 to 10 of the band of 14, which leaves 4 free before the first
        // line.
        d.bandaTitulo.texto(QRectF(0, 2, 190, 8), QStringLiteral("FICHA DE MATRÍCULA"))
            .alinha(Relatorio::Alinhamento::Centro)
            .negrito()
            .tamanho(14);
        d.detalhe.altura = 5;
        // The field fills the whole band of 5, so lines follow one another without a gap. The
        // fixed-width font keeps characters at the same position of successive lines under each
        // other.
        d.detalhe.campo(QRectF(0, 0, 190, 5), QStringLiteral("LINHA")).familia(QStringLiteral("Courier New")).tamanho(9);
        Relatorio::Saida::previa(Relatorio::diagrama(d), d.titulo);
    };
    // The customer register's "Turma" page.
    TurmasCliFor::Matricula = [](QWidget* pai, int idCliFor) {
        TformEscolaGerParcela janela(pai, idCliFor);
        Dialogos::Modal(janela);
    };
    TurmasCliFor::AlteraTurma = [](QWidget* pai, int idMovimento, int idCliFor) {
        TformEscolaAlteraTurma janela(pai, idMovimento, idCliFor);
        Dialogos::Modal(janela);
    };
    // Runs without a window of its own. Only a refusal by the school rules is turned into a
    // message here; any other exception passes on to the caller. The caller gets no result, so it
    // cannot tell a refusal from a deletion.
    TurmasCliFor::ExcluiTurma = [](int idMovimento) {
        try {
            Matricula::ExcluiMatricula(idMovimento);
        } catch (const Escola::Recusa& r) {
            Dialogos::Mensagem(r.mensagem());
        }
    };
    // The value only serves to initialise the constant; the registrations above are the purpose.
    return true;
}();

} // namespace
