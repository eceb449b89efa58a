// The school windows as the main menu opens them: grade entry, the subjects' register, the class
// diary and the receivables by class.
#include "framework/formgeImpressao.h"
#include "platform/report/SaidaGravada.h"
#include "platform/ui/DialogosRoteiro.h"
#include "registers/clientes/formCliforDeclaracao.h"
#include "tests/escola/EscolaTeste.h"
#include "tests/support/ImprimeQString.h"
#include "tests/support/Tela.h"

#include <QTableWidget>

#include <gtest/gtest.h>

namespace {


} // namespace

// The windows here are driven by a script handed to naJanela before the menu opens them; checks
// inside the script look at the window, and those after principal.menu look at what was saved.
// Messages shown by the program gather in d.textos() in order, so an index there depends on every
// message before it.
TEST(JanelasEscola, LancamentoDeNotasPeloMenu)
{
    EscolaTeste e;
    e.materia(1, QStringLiteral("PORTUGUES"));
    // "N" in NUMERICO makes this a subject graded by concept, which changes the grid's heading
    // further down.
    e.materia(2, QStringLiteral("ARTES"), QStringLiteral("N"));
    e.divisao(1, QStringLiteral("12"));
    const int ana = e.a.cliente(QStringLiteral("ANA")), bia = e.a.cliente(QStringLiteral("BIA"));
    // BIA gets number 1 and ANA number 2, the reverse of their names and of the order they were
    // created in, so the grid check below proves the pupils are listed by number.
    e.matricula(bia, e.turma, QDate(2026, 2, 1), 1);
    e.matricula(ana, e.turma, QDate(2026, 2, 1), 2);
    // The fixture's class starts in 2026; moving it to the server's year keeps the test
    // independent of the year it runs in.
    e.a.executa(QStringLiteral("UPDATE ESC_TURMA SET DTINICIO = ? WHERE CODTURMA = ?"), {QDate(DataServidor().year(), 2, 1), e.turma});
    PrincipalTeste principal(e.a);
    auto& d = e.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        // Pressed with nothing chosen yet, to get the message about required fields as the first
        // text.
        j.clica(QStringLiteral("btnFiltrar"));
        EXPECT_EQ(d.textos().value(0), QStringLiteral("Todos os campos são obrigatórios!"));
        j.escolhe(QStringLiteral("dblDivisao"), QStringLiteral("1º BIMESTRE"));
        // The list shows the class name and its course joined by " - ", so the whole text has to
        // be given.
        j.escolhe(QStringLiteral("dblTurma"), QStringLiteral("5º ANO A - ENSINO FUNDAMENTAL"));
        j.escolhe(QStringLiteral("dblMateria"), QStringLiteral("PORTUGUES"));
        j.clica(QStringLiteral("btnFiltrar"));
        // The filter is locked while grades are being entered, so the grid cannot come to belong
        // to another class or subject; saving opens it again.
        EXPECT_FALSE(j.habilitado(QStringLiteral("gbFiltro")));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgAlunos"), QStringLiteral("Nome do Aluno")), (QStringList{"BIA", "ANA"}));
        // Enter walks from the grade to the absences and on to the next pupil's grade.
        auto* grade = j.widget<QTableWidget>(QStringLiteral("dbgAlunos"));
        // Column 2 is the grade and column 3 the absences; the cursor starts on the first pupil's
        // grade.
        EXPECT_EQ(grade->currentColumn(), 2);
        // The grade is typed with a decimal comma and comes back from the database as 17.50.
        j.digitaNaCelula(QStringLiteral("dbgAlunos"), QStringLiteral("Nota"), QStringLiteral("17,5"));
        j.tecla(Qt::Key_Return);
        EXPECT_EQ(std::pair(grade->currentRow(), grade->currentColumn()), std::pair(0, 3));
        j.tecla(Qt::Key_Return);
        EXPECT_EQ(std::pair(grade->currentRow(), grade->currentColumn()), std::pair(1, 2));
        // ANA's grade is passed over without typing, so the save has to deal with an empty cell.
        j.tecla(Qt::Key_Return);
        j.digitaNaCelula(QStringLiteral("dbgAlunos"), QStringLiteral("Nº Faltas"), QStringLiteral("2"));
        j.tecla(Qt::Key_Return);
        // Shift, Ctrl and Delete do nothing: no rows selected together or removed.
        j.tecla(Qt::Key_Delete);
        j.tecla(Qt::Key_A, Qt::ControlModifier);
        j.tecla(Qt::Key_Up, Qt::ShiftModifier);
        EXPECT_EQ(j.linhas(QStringLiteral("dbgAlunos")), 2);
        // Selecting with Ctrl+A or Shift+Up would leave more than one index here.
        EXPECT_LE(grade->selectionModel()->selectedIndexes().size(), 1);
        j.clica(QStringLiteral("btnConfirma"));
        // Index 1, because the refused filter already left the first message.
        EXPECT_EQ(d.textos().value(1), QStringLiteral("Notas gravadas com sucesso!"));
        EXPECT_TRUE(j.habilitado(QStringLiteral("gbFiltro")));
        // Saving empties the grid and frees the filter, ready for the next subject.
        EXPECT_EQ(j.linhas(QStringLiteral("dbgAlunos")), 0);
        // A concept subject shows "Conceito".
        j.escolhe(QStringLiteral("dblMateria"), QStringLiteral("ARTES"));
        j.clica(QStringLiteral("btnFiltrar"));
        EXPECT_TRUE(j.titulos(QStringLiteral("dbgAlunos")).contains(QStringLiteral("Conceito")));
        // Cancelling leaves no rows for ARTES: the query after the menu finds the Portuguese
        // grades alone.
        j.clica(QStringLiteral("btnCancela"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Escola"), QStringLiteral("Boletim"), QStringLiteral("Lançamento")});
    EXPECT_EQ(d.janelas().value(0), QStringLiteral("formEscolaBoletim"));
    // The inner query sorts by name so that LIST joins the rows in a fixed order. Cells left empty
    // are stored as zero, not NULL: ANA's grade and BIA's absences. A NULL would have made the
    // whole joined piece NULL and dropped it from LIST.
    EXPECT_EQ(e.texto(QStringLiteral("SELECT LIST(R, ' ') FROM (SELECT C.NOME || ':' || B.NOTA || ':' || B.FALTA AS R FROM ESC_BOLETIM B "
                                     "JOIN CLF_CLIFOR C ON C.ID_CLIFOR = B.ID_CLIFOR ORDER BY C.NOME)")),
              QStringLiteral("ANA:0.00:2.00 BIA:17.50:0.00"));
}

TEST(JanelasEscola, DisciplinaNovaOrdenadaPeloCodigo)
{
    EscolaTeste e;
    // A subject already in the table, so the new one is added to a register that is not empty.
    e.materia(50, QStringLiteral("PORTUGUES"));
    PrincipalTeste principal(e.a);
    e.a.dialogos.naJanela(Tela::roteiro([&](Tela& j) {
        j.clica(QStringLiteral("btnIncluir"));
        // Just the name is typed; the code and the order have to come from the program.
        j.digitaNaCelula(QStringLiteral("dbgCadastro"), QStringLiteral("Nome"), QStringLiteral("MATEMATICA"));
        j.clica(QStringLiteral("btnGravar"));
        // Saving must show no message; if it does, the texts are printed with the failure.
        EXPECT_TRUE(e.a.dialogos.textos().isEmpty()) << e.a.dialogos.textos().join(QLatin1Char('\n')).toStdString();
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Escola"), QStringLiteral("Cadastros"), QStringLiteral("Disciplinas")});
    // The order must equal the code the program gave. The argument fills both places of "%1=%1",
    // so a code of 8 would expect "8=8".
    EXPECT_EQ(e.texto(QStringLiteral("SELECT CODMATERIA || '=' || ORDEM FROM ESC_MATERIA WHERE NOME = 'MATEMATICA'")),
              QStringLiteral("%1=%1").arg(e.numero(QStringLiteral("SELECT CODMATERIA FROM ESC_MATERIA WHERE NOME = 'MATEMATICA'"))));
    // Needed beside the check above, which a code and order of zero would also pass as "0=0".
    EXPECT_GT(e.numero(QStringLiteral("SELECT CODMATERIA FROM ESC_MATERIA WHERE NOME = 'MATEMATICA'")), 0);
}

// The class diary from the menu: the five paper forms in their order, the pupils numbered before
// the first print, a leaver's transfer note across his boxes, the empty lines to 40 (39 on the
// consolidated sheet); a long subject name on one line; renumbering.
TEST(JanelasEscola, DiarioNumeraEImprimeAsCincoFolhas)
{
    EscolaTeste e;
    e.materia(1, QStringLiteral("PORTUGUES"));
    // 26 characters long, past the 20 at which the heading changes its layout.
    e.materia(2, QStringLiteral("EDUCACAO FISICA E ESPORTES"));
    // The nickname, not the full name, is what the window lists and the sheets print.
    e.a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO) VALUES (61, 'JOANA PROFESSORA', 'JOANA')"));
    const int ano = DataServidor().year();
    e.a.executa(QStringLiteral("UPDATE ESC_TURMA SET DTINICIO = ? WHERE CODTURMA = ?"), {QDate(ano, 2, 1), e.turma});
    // Enrolled out of alphabetical order and without numbers, so the 01 and 03 checked below must
    // come from the program's own numbering.
    for (const char* nome : {"CARLA", "ANA"}) e.matricula(e.a.cliente(QString::fromLatin1(nome)), e.turma);
    // BIA leaves on 2 May, which puts the transfer note on her line; the 0 leaves her number NULL.
    e.matricula(e.a.cliente(QStringLiteral("BIA")), e.turma, QDate(ano, 2, 1), 0, QDate(ano, 5, 2));
    PrincipalTeste principal(e.a);
    auto& d = e.a.dialogos;
    // Collects each printed document in previas, and must exist before the menu call that prints.
    SaidaGravada saida;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        // Renumbering without a class chosen is refused, and this becomes message 0.
        j.clica(QStringLiteral("btnRenumerar"));
        EXPECT_EQ(d.textos().value(0), QStringLiteral("Escolha a turma a ser renumerada."));
        j.escolhe(QStringLiteral("dblTurma"), QStringLiteral("5º ANO A - ENSINO FUNDAMENTAL"));
        j.escolhe(QStringLiteral("dblMateria"), QStringLiteral("PORTUGUES"));
        j.escolhe(QStringLiteral("dblFuncionario"), QStringLiteral("JOANA"));
        j.digita(QStringLiteral("edtBimestre"), QStringLiteral("2"));
        j.digita(QStringLiteral("edtCH"), QStringLiteral("160"));
        // Each box adds one sheet to the attendance sheet, which needs no box: this print gives
        // five documents.
        for (const char* marca : {"chkNotas", "chkMateria", "chkConsolidado", "chkCapa"}) j.marca(QString::fromLatin1(marca), true);
        j.clica(QStringLiteral("btnImprimir"));
        // A subject of more than 20 characters: "Disciplina: " and its name on one line.
        j.escolhe(QStringLiteral("dblMateria"), QStringLiteral("EDUCACAO FISICA E ESPORTES"));
        // With the boxes cleared, the second print gives the attendance sheet alone, the sixth
        // document.
        for (const char* marca : {"chkNotas", "chkMateria", "chkConsolidado", "chkCapa"}) j.marca(QString::fromLatin1(marca), false);
        j.clica(QStringLiteral("btnImprimir"));
        // The answer is queued before the click because the question is asked while the click is
        // being handled.
        d.responde(Dialogos::Resposta::Sim);
        j.clica(QStringLiteral("btnRenumerar"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Escola"), QStringLiteral("Relatórios"), QStringLiteral("Diário de Classe")});
    // Stops here on a wrong count, since the checks below index previas from 0 to 5.
    ASSERT_EQ(saida.previas.size(), 6u);
    QStringList titulos;
    for (const auto& doc : saida.previas) titulos << doc.titulo;
    EXPECT_EQ(titulos, (QStringList{"Diário de Classe - Presença", "Diário de Classe - Notas", "Diário de Classe - Matéria Lecionada",
                                    "Diário de Classe - Consolidado", "Diário de Classe - Capa", "Diário de Classe - Presença"}));
    // The spaces at both ends are part of the printed text, between the rows of equal signs.
    const QString transferido = QStringLiteral(" TRANSFERIDO NA DATA 02/05/%1 ").arg(ano);

    // Attendance: the heading, the pupils by name with the leaver's note, empty lines to 40.
    const Relatorio::Pagina& presenca = saida.previas[0][0];
    const QStringList p = presenca.textos();
    for (const QString& t : {QStringLiteral("DIÁRIO DE CLASSE"), QStringLiteral("Disciplina"), QStringLiteral("PORTUGUES"), QStringLiteral("JOANA"),
                             QStringLiteral("ENSINO FUNDAMENTAL"), QStringLiteral("5º ANO A"), QStringLiteral("M"), QString::number(ano), QStringLiteral("2"),
                             QStringLiteral("Dia"), QStringLiteral("TF"), QStringLiteral("OBS: PARA O CONSELHO DE CLASSE"),
                             QStringLiteral("ENCERRADO EM: ___/___/___")})
        EXPECT_TRUE(p.contains(t)) << t.toStdString() << "\n" << p.join(QLatin1Char('|')).toStdString();
    // indexOf gives -1 for a name not found, which is why ana is checked against zero; the chain
    // of comparisons then covers the other two names.
    const int ana = int(p.indexOf(QStringLiteral("ANA"))), bia = int(p.indexOf(QStringLiteral("BIA"))), carla = int(p.indexOf(QStringLiteral("CARLA")));
    EXPECT_TRUE(ana >= 0 && ana < bia && bia < carla) << p.join(QLatin1Char('|')).toStdString();
    // In the page's texts the number comes just before the name. CARLA has 03, so BIA keeps her
    // place in the numbering although she has left.
    EXPECT_EQ(p.value(ana - 1), QStringLiteral("01"));
    EXPECT_EQ(p.value(carla - 1), QStringLiteral("03"));
    // Thirty equal signs on each side here; the grades sheet has less room and uses ten.
    EXPECT_TRUE(p.contains(QString(30, QLatin1Char('=')) + transferido + QString(30, QLatin1Char('='))));
    EXPECT_TRUE(p.contains(QStringLiteral("40")));
    // The lines stop at 40, so 41 must not appear.
    EXPECT_FALSE(p.contains(QStringLiteral("41")));
    // Grades: the shorter note of the leaver, the totals' columns.
    const QStringList n = saida.previas[1][0].textos();
    EXPECT_TRUE(n.contains(QString(10, QLatin1Char('=')) + transferido + QString(10, QLatin1Char('='))));
    for (const char* t : {"AVALIAÇÕES:", "TOTALIZADOR", "Total Aprov.", "Est.Recup.", "Total Faltas", "DATA: ___/___/___"})
        EXPECT_TRUE(n.contains(QString::fromUtf8(t))) << t;
    const QStringList m = saida.previas[2][0].textos();
    for (const char* t : {"AULAS PREVISTAS: _________________", "MATÉRIA LECIONADA", "DIAS", "ASSUNTO", "Assinatura do Professor(a)", "Visto Supervisão"})
        EXPECT_TRUE(m.contains(QString::fromUtf8(t))) << t;
    // Consolidated: numbers 1 to 39 only, the workload typed.
    const QStringList c = saida.previas[3][0].textos();
    for (const char* t : {"CONSOLIDADO GERAL", "Carga Horária Total:", "160", "Nº Faltas", "Total Anual", "Situação do Aluno", "Total de Aulas Previstas",
                          "Total de Aulas Dadas", "01", "39"})
        EXPECT_TRUE(c.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(c.contains(QStringLiteral("40")));
    // The consolidated sheet has the numbers without the pupils' names.
    EXPECT_FALSE(c.contains(QStringLiteral("ANA")));
    const QStringList capa = saida.previas[4][0].textos();
    for (const QString& t : {QStringLiteral("DIÁRIO"), QStringLiteral("CLASSE"), QStringLiteral("PROFESSOR(A): JOANA"), QStringLiteral("DISCIPLINA: PORTUGUES"),
                             QStringLiteral("ANO: 5º ANO A"), QStringLiteral("TURNO: M"), QStringLiteral("CURSO: ENSINO FUNDAMENTAL"),
                             QStringLiteral("ANO LETIVO: %1").arg(ano)})
        EXPECT_TRUE(capa.contains(t)) << t.toStdString();
    const QStringList longa = saida.previas[5][0].textos();
    // contains() compares whole texts, so the next check does not match this line: it proves that
    // the separate "Disciplina" label of the short layout is gone.
    EXPECT_TRUE(longa.contains(QStringLiteral("Disciplina: EDUCACAO FISICA E ESPORTES")));
    EXPECT_FALSE(longa.contains(QStringLiteral("Disciplina")));
    // Index 1, because neither print showed a message in between.
    EXPECT_EQ(d.textos().value(1), QStringLiteral("Deseja renumerar a turma abaixo selecionada?\n\nTurma: 5º ANO A - ENSINO FUNDAMENTAL"));
    EXPECT_EQ(d.textos().value(2), QStringLiteral("Turma renumerada com sucesso."));
    // After the window's renumbering no enrolment has a number. This differs from
    // RenumeraAlfabetica, which writes 1, 2, 3 at once.
    EXPECT_EQ(e.numero(QStringLiteral("SELECT COUNT(*) FROM ESC_CLIFORTURMA WHERE NUMERO IS NOT NULL")), 0);
}

TEST(JanelasEscola, ContasPorTurmaPeloMenuECursoNaDeclaracao)
{
    EscolaTeste e;
    const int ano = DataServidor().year();
    e.a.executa(QStringLiteral("UPDATE ESC_TURMA SET DTINICIO = ? WHERE CODTURMA = ?"), {QDate(ano, 2, 1), e.turma});
    const int ana = e.a.cliente(QStringLiteral("ANA"));
    // Left without a number; its key is what ties the receivables to the class.
    const int m = e.matricula(ana, e.turma);
    for (int mes : {2, 3}) {
        // Two receivables of the same amount in different months, so that the sums stay easy to
        // count on the page.
        const int id = e.a.conta(ana, QStringLiteral("R"), QStringLiteral("100.00"), QDate(ano, mes, 10));
        // The receivable is created for the pupil alone; this link to the enrolment gives it a
        // class to be reported under.
        e.a.executa(QStringLiteral("UPDATE CNT_CONTA SET ID_MOVIMENTOESCOLA = ? WHERE ID_CONTA = ?"), {m, id});
    }
    PrincipalTeste principal(e.a);
    SaidaGravada saida;
    auto& d = e.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        j.digita(QStringLiteral("speAno"), QString::number(ano));
        j.escolhe(QStringLiteral("dblTurma"), QStringLiteral("5º ANO A - ENSINO FUNDAMENTAL"));
        j.clica(QStringLiteral("btnImprimir"));
        // This window's button is named with a capital B, unlike btnFechar in the other scripts.
        j.clica(QStringLiteral("BtnFechar"));
    }));
    principal.menu({QStringLiteral("Relatórios"), QStringLiteral("Contas por Turma")});
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList textos = saida.previas[0][0].textos();
    // The texts are looked up as whole cells, so each must match exactly, colon included.
    for (const QString& t : {QStringLiteral("5º ANO A"), QStringLiteral("ANA"), QStringLiteral("FEV"), QStringLiteral("TOTAL TURMA: 5º ANO A"),
                             QStringLiteral("TOTAL GERAL:"), QStringLiteral("100,00")})
        EXPECT_TRUE(textos.contains(t)) << t.toStdString() << " | " << textos.join(QLatin1Char('|')).toStdString();
    // February and March: the pupil's line, the class's total and the report's.
    EXPECT_EQ(textos.count(QStringLiteral("100,00")), 6) << textos.join(QLatin1Char('|')).toStdString();

    // The documents window reads the pupil's course through the program's own school side.
    ASSERT_TRUE(bool(DeclaracaoEscolar::CursoAtual()));
    EXPECT_EQ(DeclaracaoEscolar::CursoAtual()(ana), QStringLiteral("ENSINO FUNDAMENTAL"));
    // With status 'E' the enrolment no longer counts, and the pupil is left without a current
    // course.
    e.a.executa(QStringLiteral("UPDATE ESC_CLIFORTURMA SET STATUS = 'E' WHERE ID_MOVIMENTOESCOLA = ?"), {m});
    EXPECT_EQ(DeclaracaoEscolar::CursoAtual()(ana), QString());
}

TEST(JanelasEscola, BoletimImpressoComTotaisEmVermelho)
{
    EscolaTeste e;
    e.materia(1, QStringLiteral("PORTUGUES"));
    e.materia(6, QStringLiteral("EDUCACAO FISICA"));
    // The minimums are 12, 12, 18 and 18, which add up to 60, between the two pupils' totals of 65
    // and 57.
    for (int d = 1; d <= 4; ++d) e.divisao(d, d <= 2 ? QStringLiteral("12") : QStringLiteral("18"));
    e.a.executa(QStringLiteral("UPDATE ESC_TURMA SET DTINICIO = ? WHERE CODTURMA = ?"), {QDate(DataServidor().year(), 2, 1), e.turma});
    const int ana = e.a.cliente(QStringLiteral("ANA")), bia = e.a.cliente(QStringLiteral("BIA"));
    e.matricula(ana, e.turma);
    e.matricula(bia, e.turma);
    // ANA has 15 + 18 + 12 + 20 = 65 and BIA 15 + 18 + 10 + 14 = 57. Both fall under the minimum
    // of 18 in the third bimester, so a low bimester and a low total can be told apart.
    const int a[] = {15, 18, 12, 20}, b[] = {15, 18, 10, 14};
    for (int d = 1; d <= 4; ++d) {
        e.nota(e.turma, ana, 1, d, a[d - 1]);
        e.nota(e.turma, bia, 1, d, b[d - 1]);
        // Four grades of 5 give BIA a total of 20 in physical education, a figure that occurs
        // nowhere else and can be searched for below.
        e.nota(e.turma, bia, 6, d, 5);
    }
    PrincipalTeste principal(e.a);
    auto& d = e.a.dialogos;
    SaidaGravada saida;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        // No class is chosen yet, so this is refused before any document is produced.
        j.clica(QStringLiteral("btnImprimir"));
        j.escolhe(QStringLiteral("dblTurma"), QStringLiteral("5º ANO A - ENSINO FUNDAMENTAL"));
        j.marca(QStringLiteral("chkTotalizar"), true);
        j.marca(QStringLiteral("chkResultado"), true);
        // The choice is queued first, because the print button asks which document is wanted.
        d.escolhe(1);   // "Boletim"
        j.clica(QStringLiteral("btnImprimir"));
        // Refused for want of a pupil, which is why a single preview is expected after the menu.
        d.escolhe(2);   // "Ficha Individual" without a pupil
        j.clica(QStringLiteral("btnImprimir"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Escola"), QStringLiteral("Boletim"), QStringLiteral("Impressão")});
    EXPECT_EQ(d.textos().value(0), QStringLiteral("Turma obrigatória!"));
    EXPECT_EQ(d.textos().last(), QStringLiteral("Aluno obrigatório!"));
    ASSERT_EQ(saida.previas.size(), 1u);
    ASSERT_EQ(saida.previas[0].paginas.size(), 2u);   // one page per pupil
    // Gives the colour of the first text item on the page that equals t, or "ausente" when there
    // is none, so the same helper also proves that a text was not printed.
    auto cor = [](const Relatorio::Pagina& p, const QString& t) {
        for (const Relatorio::ItemPagina& i : p.itens)
            if (i.tipo == Relatorio::ItemPagina::Tipo::Texto && i.texto == t) return i.cor.name();
        return QStringLiteral("ausente");
    };
    const Relatorio::Pagina& p1 = saida.previas[0].paginas[0];
    const Relatorio::Pagina& p2 = saida.previas[0].paginas[1];
    EXPECT_TRUE(p1.textos().contains(QStringLiteral("ANA"))) << p1.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(cor(p1, QStringLiteral("65,0")), QStringLiteral("#000000"));
    // ANA's 12 is under that bimester's minimum of 18, so it gets the asterisk and red although
    // she passes with 65.
    EXPECT_EQ(cor(p1, QStringLiteral("*12")), QStringLiteral("#ff0000"));
    EXPECT_EQ(cor(p1, QStringLiteral("APROVADO")), QStringLiteral("#000000"));
    // The total is marked in the same way as a low grade.
    EXPECT_EQ(cor(p2, QStringLiteral("*57,0")), QStringLiteral("#ff0000"));
    // The word itself stays black even when the pupil fails; red is for the figures.
    EXPECT_EQ(cor(p2, QStringLiteral("REPROVADO")), QStringLiteral("#000000"));
    // The physical education total (the sixth subject) is never printed.
    EXPECT_EQ(cor(p2, QStringLiteral("20,0")), QStringLiteral("ausente"));
}

TEST(JanelasEscola, AlunosPorTurmaRenumeraPeloCadastroDeTurmas)
{
    EscolaTeste e;
    // ZECA holds number 1 and ANA number 2, the reverse of the alphabet, so renumbering has
    // something to change.
    e.matricula(e.a.cliente(QStringLiteral("ZECA")), e.turma, QDate(2026, 2, 1), 1);
    // ANA has already left, yet she is expected in the list and in the new numbering.
    e.matricula(e.a.cliente(QStringLiteral("ANA")), e.turma, QDate(2026, 3, 1), 2, QDate(2026, 5, 2));
    PrincipalTeste principal(e.a);
    auto& d = e.a.dialogos;
    // Two scripts, one inside the other: the class register opens first, and its button opens the
    // window of pupils. The inner script is registered from the outer one, before the click that
    // needs it.
    d.naJanela(Tela::roteiro([&](Tela& grade) {
        d.naJanela(Tela::roteiro([&](Tela& j) {
            // Before renumbering, the pupils are in the order of their stored numbers.
            EXPECT_EQ(j.coluna(QStringLiteral("dbgAlunos"), QStringLiteral("Nome do aluno")), (QStringList{"ZECA", "ANA"}));
            EXPECT_EQ(j.celula(QStringLiteral("dbgAlunos"), 1, QStringLiteral("Dt.Saída")), QStringLiteral("02/05/2026"));
            // Answers the question that the next click asks.
            d.responde(Dialogos::Resposta::Sim);
            j.clica(QStringLiteral("btnRenumerar"));
            // The grid is read again without reopening the window, so it must have reloaded itself
            // after the renumbering.
            EXPECT_EQ(j.coluna(QStringLiteral("dbgAlunos"), QStringLiteral("Nome do aluno")), (QStringList{"ANA", "ZECA"}));
            EXPECT_EQ(j.coluna(QStringLiteral("dbgAlunos"), QStringLiteral("Número")), (QStringList{"1", "2"}));
        }));
        grade.clica(QStringLiteral("btnAlunosTurma"));
        grade.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Escola"), QStringLiteral("Cadastros"), QStringLiteral("Turmas")});
    // Both windows opened, the register first.
    EXPECT_EQ(d.janelas(), (QStringList{"formCadGrid", "formEscolaAlunosTurma"}));
    EXPECT_EQ(d.textos().value(0), QStringLiteral("Renumerar alunos desta turma?"));
}
