// The pupil's classes in the customer register of a school, as the user meets them: the register
// opened from the customer search (F5), the pupil enrolled with the year's receivables, the class
// changed, and a class with a paid receivable kept.
#include "registers/clientes/dmCLF.h"
#include "registers/confeccao/dmCNF.h"
#include "registers/veiculos/dmVCL.h"
#include "platform/report/SaidaGravada.h"
#include "tests/escola/EscolaTeste.h"
#include "verticals/school/ContasTurma.h"
#include "verticals/school/formEscolaMatricula.h"
#include "tests/support/ImprimeQString.h"
#include "tests/support/Tela.h"

#include <QTabBar>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// A school of this year's class with the customer register's modules, in the ESCOLA activity.
struct EscolaComCadastro {
    // Members are built in this order and destroyed in reverse, so the school stands before the
    // four modules are made and outlives them.
    EscolaTeste e;
    TdmCNF cnf;
    TdmCLF clf;
    TdmVCL vcl;
    TdmRAC rac;
    EscolaComCadastro()
    {
        e.a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (91, 'ESCOLA')"));
        e.a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("91"));
        // The start is tied to the server's year, so the class belongs to the current school year
        // whenever the tests run.
        e.a.executa(QStringLiteral("UPDATE ESC_TURMA SET DTINICIO = ? WHERE CODTURMA = ?"), {QDate(DataServidor().year(), 2, 1), e.turma});
    }
};

} // namespace

// The scripts are nested as the windows are: naJanela hands over what to do in the next window, so
// it must come before the click or key that opens it. Nothing inside them runs until F5 is pressed
// near the end, and the checks after that key read what the whole visit left in the database.
TEST(CadastroAluno, MatriculaAlteraEExcluiTurmaPeloCadastro)
{
    EscolaComCadastro c;
    EscolaTeste& e = c.e;
    const int ano = DataServidor().year();
    const int outra = e.novaTurma(QStringLiteral("5º ANO B"), QDate(ano, 2, 1));
    const int aluno = e.a.cliente(QStringLiteral("PEDRO ALUNO"));
    e.a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET DTCADASTRO = CURRENT_DATE WHERE ID_CLIFOR = ?"), {aluno});

    PrincipalTeste principal(e.a);
    auto& d = e.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& busca) {
        busca.escolhe(QStringLiteral("cbCamposBusca"), QStringLiteral("Nome"));
        busca.escolhe(QStringLiteral("cbOpcoesBusca"), QStringLiteral("COMECE COM"));
        busca.digita(QStringLiteral("eTexto"), QStringLiteral("PEDRO"));
        busca.tecla(Qt::Key_Return);
        d.naJanela(Tela::roteiro([&](Tela& cad) {
            cad.abreAba(QStringLiteral("Turma"));
            EXPECT_EQ(cad.linhas(QStringLiteral("dbgTurma")), 0);
            EXPECT_EQ(cad.titulos(QStringLiteral("dbgTurma")),
                      (QStringList{"Turma", "Curso", "Turno", "Início", "Fim", "Dt.Matrícula", "Dt.Saída"}));
            d.naJanela(Tela::roteiro([&](Tela& m) {
                // From November on the next school year is proposed.
                EXPECT_EQ(m.texto(QStringLiteral("speAno")), QString::number(DataServidor().month() > 10 ? ano + 1 : ano));
                // The year is typed over the proposal, so the rest of the test is the same in
                // November and December as in the other months.
                m.digita(QStringLiteral("speAno"), QString::number(ano));
                // The enrolment window lists a class together with its course, joined by a dash.
                // The change window further down shows the class name alone.
                m.escolhe(QStringLiteral("dblTurma"), QStringLiteral("5º ANO A - ENSINO FUNDAMENTAL"));
                EXPECT_EQ(m.texto(QStringLiteral("edtCurso")), QStringLiteral("ENSINO FUNDAMENTAL"));
                EXPECT_EQ(m.texto(QStringLiteral("edtVLiquido")), QStringLiteral("1.200,00"));
                EXPECT_EQ(m.texto(QStringLiteral("edtVTotal")), QStringLiteral("1.600,00"));
                m.digita(QStringLiteral("edtMaterial"), QStringLiteral("0"));
                m.digita(QStringLiteral("edtTaxa"), QStringLiteral("0"));
                // Typed as digits only, over the date mask.
                m.digita(QStringLiteral("edtDtInicio"), QStringLiteral("3101%1").arg(ano));
                // In 2025 the digits 31012025 would read 31/01/2025. The 31st matters for the due
                // dates checked at the end, since February has no such day.
                EXPECT_EQ(m.texto(QStringLiteral("edtDtInicio")), QStringLiteral("31/01/%1").arg(ano));
                m.tecla(Qt::Key_Tab);
                m.clica(QStringLiteral("btnConfirma"));
            }));
            // The click returns when the enrolment window has closed, so the message and the new
            // row can be checked right after it.
            cad.clica(QStringLiteral("btnIncluiTurma"));
            // value(0) gives an empty text when no message was shown, so the check fails instead
            // of reading past the list.
            EXPECT_EQ(d.textos().value(0), QStringLiteral("Parcelas geradas com sucesso!!!"));
            EXPECT_EQ(cad.coluna(QStringLiteral("dbgTurma"), QStringLiteral("Turma")), QStringList{QStringLiteral("5º ANO A")});

            d.naJanela(Tela::roteiro([&](Tela& t) {
                EXPECT_EQ(t.texto(QStringLiteral("dblTurma")), QStringLiteral("5º ANO A"));
                t.escolhe(QStringLiteral("dblTurma"), QStringLiteral("5º ANO B"));
                t.digita(QStringLiteral("edtDtSaida"), QStringLiteral("3006%1").arg(ano));
                EXPECT_EQ(t.texto(QStringLiteral("edtDtSaida")), QStringLiteral("30/06/%1").arg(ano));
                t.clica(QStringLiteral("btnConfirma"));
            }));
            // Clicking the cell selects the row and gives the list the focus before the class is
            // changed.
            cad.clicaCelula(QStringLiteral("dbgTurma"), 0, QStringLiteral("Turma"));
            cad.clica(QStringLiteral("btnAlteraTurma"));
            // Still a single row: the change replaces the class of the enrolment and does not add
            // a second one.
            EXPECT_EQ(cad.coluna(QStringLiteral("dbgTurma"), QStringLiteral("Turma")), QStringList{QStringLiteral("5º ANO B")});

            // One receivable paid: the class stays.
            e.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTPAGAMENTO = CURRENT_DATE, VALORPAGO = VALOR, ABERTA = 0 WHERE ID_CONTA = "
                                       "(SELECT MIN(ID_CONTA) FROM CNT_CONTA WHERE ID_CLIFOR = ?)"),
                        {aluno});
            // Without the list's focus nothing is asked nor deleted.
            const int perguntas = int(d.textos().size());
            // Focusing another button takes the focus off the list. The delete button then has no
            // row to act on, although one is still selected.
            cad.foca(QStringLiteral("btnAlterar"));
            cad.clica(QStringLiteral("btnExcluiTurma"));
            // The number of messages is compared, not their text: an unchanged count means that no
            // question appeared. No answer was queued for this click either.
            EXPECT_EQ(d.textos().size(), perguntas);
            cad.clicaCelula(QStringLiteral("dbgTurma"), 0, QStringLiteral("Turma"));
            // The answer is queued before the click, since the question comes up during it.
            d.responde(Dialogos::Resposta::Sim);
            cad.clica(QStringLiteral("btnExcluiTurma"));
            // The question is answered Yes and the deletion is still refused, because a single
            // paid receivable is enough to keep the whole class.
            EXPECT_EQ(d.textos().last(), QStringLiteral("Há parcelas quitadas para esta turma!"));
            EXPECT_EQ(cad.linhas(QStringLiteral("dbgTurma")), 1);
            // Unpaid again: the class and its receivables go.
            e.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTPAGAMENTO = NULL, VALORPAGO = NULL, ABERTA = 1 WHERE ID_CLIFOR = ?"), {aluno});
            // The list still has the focus from the click above, so only the answer has to be
            // queued again.
            d.responde(Dialogos::Resposta::Sim);
            cad.clica(QStringLiteral("btnExcluiTurma"));
            EXPECT_EQ(cad.linhas(QStringLiteral("dbgTurma")), 0);
            cad.clica(QStringLiteral("btnFechar"));
        }));
        // The double click opens the register on the row found, which is why the register's script
        // was queued just before. Escape closes the search once the register is closed.
        busca.clicaCelula(QStringLiteral("dbgPadrao"), 0, QStringLiteral("Nome"), 2);
        busca.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F5);
    // The windows in the order they opened. Message boxes are not among them; those are read
    // through textos().
    EXPECT_EQ(d.janelas(), (QStringList{"formCliForBusca", "formCliForCad", "formEscolaGerParcela", "formEscolaAlteraTurma"}));
    // A due date falling on a missing day moves to the month's last day, and the following one
    // goes on from there. From 2025-01-31 come 2025-02-28 and 2025-03-28, not 03-31. In a leap
    // year such as 2028 they are 02-29 and 03-29, hence the two replacements.
    EXPECT_EQ(e.texto(QStringLiteral("SELECT LIST(DTVENCIMENTO, ' ') FROM (SELECT FIRST 3 DTVENCIMENTO FROM CNT_CONTA WHERE ID_CLIFOR = ? ORDER BY DTVENCIMENTO)"),
                      {aluno}),
              QStringLiteral("%1-01-31 %1-02-28 %1-03-28").arg(ano).replace(QStringLiteral("-02-28"), QDate(ano, 2, 1).daysInMonth() == 29 ? QStringLiteral("-02-29") : QStringLiteral("-02-28")).replace(QStringLiteral("-03-28"), QDate(ano, 2, 1).daysInMonth() == 29 ? QStringLiteral("-03-29") : QStringLiteral("-03-28")));
    // Deleting the class does not remove its receivables from the table. They stay with status E,
    // which is also why the due dates above can still be read.
    EXPECT_EQ(e.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CLIFOR = ? AND STATUS = 'E'"), {aluno}), 11);
    // The enrolment row stays in the same way: marked E, with the second class and the exit date
    // that the change window wrote.
    EXPECT_EQ(e.texto(QStringLiteral("SELECT CODTURMA || '|' || DTSAIDA || '|' || STATUS FROM ESC_CLIFORTURMA WHERE ID_CLIFOR = ?"), {aluno}),
              QStringLiteral("%1|%2-06-30|E").arg(outra).arg(ano));
}

// The pupil's page: what its fields propose on entering them, Esc in the responsible person's CPF,
// and the pupil's row written with the record's save.
TEST(CadastroAluno, PaginaDoAlunoPropoeCamposEGravaComOCadastro)
{
    EscolaComCadastro c;
    EscolaTeste& e = c.e;
    // Two nationalities, so that the proposed one (code 1) can be told from the one the user picks
    // (code 2).
    e.a.executa(QStringLiteral("INSERT INTO CLF_NACIONALIDADE (CODNACIONALIDADE, NOME) VALUES (1, 'BRASILEIRA')"));
    e.a.executa(QStringLiteral("INSERT INTO CLF_NACIONALIDADE (CODNACIONALIDADE, NOME) VALUES (2, 'PORTUGUESA')"));
    e.a.executa(QStringLiteral("INSERT INTO ESC_ESCOLA (CODESCOLA, NOME) VALUES (1, 'ESCOLA MODELO')"));
    // One kinship that is neither parent and one that is, for the two cases of the responsible
    // person's name.
    e.a.executa(QStringLiteral("INSERT INTO CNF_PARENTESCO (CODPARENTESCO, NOME) VALUES (1, 'AVÓ')"));
    e.a.executa(QStringLiteral("INSERT INTO CNF_PARENTESCO (CODPARENTESCO, NOME) VALUES (2, 'MÃE')"));
    e.a.parametro(QStringLiteral("CF_CIDADE_PADRAO"), QStringLiteral("142"));
    const int aluno = e.a.cliente(QStringLiteral("PEDRO ALUNO"));
    // Only the mother gets a name here. The parents' nationality fields depend on it: the mother's
    // is proposed, the father's stays empty.
    e.a.executa(QStringLiteral("UPDATE CLF_PESSOAFISICA SET MAE = 'MARIA DA SILVA' WHERE ID_CLIFOR = ?"), {aluno});

    PrincipalTeste principal(e.a);
    auto& d = e.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& busca) {
        busca.escolhe(QStringLiteral("cbCamposBusca"), QStringLiteral("Nome"));
        busca.escolhe(QStringLiteral("cbOpcoesBusca"), QStringLiteral("COMECE COM"));
        busca.digita(QStringLiteral("eTexto"), QStringLiteral("PEDRO"));
        busca.tecla(Qt::Key_Return);
        d.naJanela(Tela::roteiro([&](Tela& cad) {
            cad.clica(QStringLiteral("btnAlterar"));
            cad.abreAba(QStringLiteral("Dados do Aluno"));
            EXPECT_EQ(cad.texto(QStringLiteral("dbeMae")), QStringLiteral("MARIA DA SILVA"));
            // The proposal is made when the field receives the focus, so moving the focus is
            // enough to get it.
            cad.foca(QStringLiteral("dblNacionalidadeAluno"));
            EXPECT_EQ(cad.texto(QStringLiteral("dblNacionalidadeAluno")), QStringLiteral("BRASILEIRA"));
            cad.foca(QStringLiteral("dblNacionalidadePai"));   // no father's name: nothing proposed
            EXPECT_EQ(cad.texto(QStringLiteral("dblNacionalidadePai")), QString());
            cad.foca(QStringLiteral("dblNacionalidadeMae"));
            EXPECT_EQ(cad.texto(QStringLiteral("dblNacionalidadeMae")), QStringLiteral("BRASILEIRA"));
            cad.escolhe(QStringLiteral("dblNacionalidadeMae"), QStringLiteral("PORTUGUESA"));
            // The focus leaves and comes back, as only a new entry could overwrite the choice with
            // the proposal.
            cad.foca(QStringLiteral("dblNacionalidadeAluno"));
            cad.foca(QStringLiteral("dblNacionalidadeMae"));   // a chosen nationality stays
            EXPECT_EQ(cad.texto(QStringLiteral("dblNacionalidadeMae")), QStringLiteral("PORTUGUESA"));
            // The proposal comes from the default city parameter set above, 142, shown with its
            // name and state.
            cad.foca(QStringLiteral("dblNaturalidadeResp"));
            EXPECT_EQ(cad.texto(QStringLiteral("dblNaturalidadeResp")), QStringLiteral("CARACARAÍ - RR"));
            // The responsible person's name: copied only from the parent the kinship names.
            cad.escolhe(QStringLiteral("dblParentescoResp"), QStringLiteral("AVÓ"));
            cad.foca(QStringLiteral("dbeResponsavel"));
            // A grandmother is not one of the two parents on record, so there is no name to copy
            // and the field stays empty.
            EXPECT_EQ(cad.texto(QStringLiteral("dbeResponsavel")), QString());
            cad.escolhe(QStringLiteral("dblParentescoResp"), QStringLiteral("MÃE"));
            cad.foca(QStringLiteral("dbeResponsavel"));
            EXPECT_EQ(cad.texto(QStringLiteral("dbeResponsavel")), QStringLiteral("MARIA DA SILVA"));
            // A CPF whose digits do not check keeps the focus; Esc clears it.
            cad.digita(QStringLiteral("dbeCPFResp"), QStringLiteral("12345678900"));
            cad.tecla(Qt::Key_Tab);
            // The nine digits 123456789 call for the check digits 09, so the typed 00 is refused.
            // The message appears on leaving the field with Tab.
            EXPECT_EQ(d.textos().value(0), QStringLiteral("CPF Inválido!"));
            EXPECT_EQ(cad.focado(), QStringLiteral("dbeCPFResp"));
            // While the wrong CPF holds the focus, Escape empties the field. It must not close the
            // register, whose remaining fields are still to be filled.
            cad.tecla(Qt::Key_Escape);
            EXPECT_EQ(cad.texto(QStringLiteral("dbeCPFResp")), QString());
            // This number does check: 529982247 gives 2 and then 5.
            cad.digita(QStringLiteral("dbeCPFResp"), QStringLiteral("52998224725"));
            cad.tecla(Qt::Key_Tab);
            // Still the one message from the wrong number, so the valid one was accepted silently.
            EXPECT_EQ(d.textos().size(), 1);
            cad.marca(QStringLiteral("dbcAlergico"), true);
            cad.digita(QStringLiteral("dbeAlergia"), QStringLiteral("PENICILINA"));
            cad.escolhe(QStringLiteral("dblEscolaOrigem"), QStringLiteral("ESCOLA MODELO"));
            cad.digita(QStringLiteral("dbeAtividadeExtra"), QStringLiteral("NATAÇÃO"));
            cad.digita(QStringLiteral("dbeLocalTrabMae"), QStringLiteral("HOSPITAL"));
            // A single save writes the customer and the pupil's row. The pupil's page has no save
            // of its own here.
            cad.clica(QStringLiteral("btnSalvar"));
            cad.clica(QStringLiteral("btnFechar"));
        }));
        busca.clicaCelula(QStringLiteral("dbgPadrao"), 0, QStringLiteral("Nome"), 2);
        busca.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F5);
    // In SQL a null makes the whole joined text null, so the father's empty nationality is turned
    // into a dash. Any other field left unsaved would spoil the comparison. The row holds codes,
    // not the names shown: 2 for PORTUGUESA, 142 for the city, 2 for MÃE, and the CPF as bare
    // digits.
    EXPECT_EQ(e.texto(QStringLiteral("SELECT CODNACIONALIDADEALUNO || '|' || COALESCE(CODNACIONALIDADEPAI, '-') || '|' || CODNACIONALIDADEMAE || '|' || "
                                     "CODNATURALIDADERESP || '|' || CODPARENTESCORESP || '|' || RESPONSAVEL || '|' || CPFRESP || '|' || ALERGICO || '|' || "
                                     "ALERGIA || '|' || CODESCOLAORIGEM || '|' || ATIVIDADEEXTRA || '|' || LOCALTRABMAE FROM ESC_CLIFORALUNO WHERE ID_CLIFOR = ?"),
                      {aluno}),
              QStringLiteral("1|-|2|142|2|MARIA DA SILVA|52998224725|S|PENICILINA|1|NATAÇÃO|HOSPITAL"));
}

// One print button leads to several documents. The number queued with escolhe picks the entry, so
// it has to be set before each click on btnImprimir.
TEST(CadastroAluno, ImpressaoDaEscolaFichaDeMatriculaEContratoSemTurma)
{
    EscolaComCadastro c;
    EscolaTeste& e = c.e;
    const int ano = DataServidor().year();
    const int aluno = e.a.cliente(QStringLiteral("PEDRO ALUNO"));
    e.a.executa(QStringLiteral("UPDATE CLF_PESSOAFISICA SET PAI = 'JOSE', MAE = 'MARIA', DTNASCIMENTO = '2016-05-04' WHERE ID_CLIFOR = ?"), {aluno});
    e.a.executa(QStringLiteral("INSERT INTO ESC_GRAU (CODGRAU, NOME) VALUES (1, 'SUPERIOR')"));
    e.a.executa(QStringLiteral("INSERT INTO CLF_NACIONALIDADE (CODNACIONALIDADE, NOME) VALUES (2, 'PORTUGUESA')"));
    e.a.executa(QStringLiteral("INSERT INTO ESC_ESCOLA (CODESCOLA, NOME) VALUES (1, 'ESCOLA MODELO')"));
    // The pupil's row is written directly, with codes where the sheet must print names: degree 1
    // becomes SUPERIOR, nationality 2 PORTUGUESA and school 1 ESCOLA MODELO.
    e.a.executa(QStringLiteral("INSERT INTO ESC_CLIFORALUNO (ID_CLIFOR, ALERGICO, ALERGIA, CODGRAUMAE, RESPONSAVEL, CODNACIONALIDADEMAE, "
                               "CODESCOLAORIGEM, ATIVIDADEEXTRA, LOCALTRABMAE) VALUES (?, 'S', 'PENICILINA', 1, 'MARIA', 2, 1, 'NATAÇÃO', 'HOSPITAL')"),
                {aluno});
    // The mother's mobile (type 7), two numbers: the smaller is printed.
    for (const char* numero : {"999990002", "999990001"})
        e.a.executa(QStringLiteral("INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, DDD, NUMERO) "
                                   "VALUES ((SELECT COALESCE(MAX(CODTELEFONE), 0) + 1 FROM CLF_TELEFONE), ?, 7, '34', ?)"),
                    {aluno, QString::fromLatin1(numero)});
    // Enrolled in this year's class only. That is what lets this year's contract open while next
    // year's is refused.
    e.matricula(aluno, e.turma);

    PrincipalTeste principal(e.a);
    auto& d = e.a.dialogos;
    // Must exist before the first print, since the previews are read back from it at the end.
    SaidaGravada saida;
    d.naJanela(Tela::roteiro([&](Tela& busca) {
        busca.escolhe(QStringLiteral("cbCamposBusca"), QStringLiteral("Nome"));
        busca.escolhe(QStringLiteral("cbOpcoesBusca"), QStringLiteral("COMECE COM"));
        busca.digita(QStringLiteral("eTexto"), QStringLiteral("PEDRO"));
        busca.tecla(Qt::Key_Return);
        d.naJanela(Tela::roteiro([&](Tela& cad) {
            // "Ficha Matrícula": the documents window on the enrolment sheet, printed by the school.
            d.escolhe(1);
            d.naJanela(Tela::roteiro([&](Tela& doc) {
                doc.digita(QStringLiteral("edtClasse"), QStringLiteral("5º ANO A"));
                doc.clica(QStringLiteral("btnImprimir"));
            }));
            cad.clica(QStringLiteral("btnImprimir"));
            // Next year's contract without a class starting next year.
            d.escolhe(4);
            // No script is queued for this click, because only a message is expected and no
            // window.
            cad.clica(QStringLiteral("btnImprimir"));
            // This year's contract: the letter box opens.
            d.escolhe(3);
            // The parameter c hides the school c of the test inside this short script. The window
            // is closed without printing.
            d.naJanela(Tela::roteiro([&](Tela& c) { c.clica(QStringLiteral("btnFechar")); }));
            cad.clica(QStringLiteral("btnImprimir"));
            cad.clica(QStringLiteral("btnFechar"));
        }));
        busca.clicaCelula(QStringLiteral("dbgPadrao"), 0, QStringLiteral("Nome"), 2);
        busca.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F5);
    // The contract window appears once, for this year's contract. The refused one opened nothing.
    EXPECT_EQ(d.janelas(), (QStringList{"formCliForBusca", "formCliForCad", "formCliforDeclaracao", "formVendaContrato"}));
    // Only the enrolment sheet reached the preview. The check is an ASSERT because its first page
    // is read next.
    ASSERT_EQ(saida.previas.size(), 1u);
    const QString tudo = saida.previas[0].paginas.at(0).textos().join(QLatin1Char('|'));
    // The dots and spaces belong to the printed labels and must match exactly. Dates come out as
    // day/month/year, 2016-05-04 as 04/05/2016. The larger mobile number was inserted first, so
    // the order of insertion alone would not give the expected one.
    for (const char* t : {"FICHA DE MATRÍCULA", "Aluno(a): PEDRO ALUNO", "Classe: 5º ANO A", "Apresenta algum tipo de alergia? SIM   PENICILINA",
                          "Mãe...........: MARIA", "Grau instrução: SUPERIOR", "Dt.Nascimento: 04/05/2016", "Nacionalidade.: PORTUGUESA",
                          "Local Trabalho: HOSPITAL", "Celular.......: (34) 999990001", "Escola Origem.: ESCOLA MODELO",
                          "Atividade extra curricular: NATAÇÃO"})
        EXPECT_TRUE(tudo.contains(QString::fromUtf8(t))) << t << "\n" << tudo.toStdString();
    // The message names the year that was looked for: in 2025 it would say 2026.
    EXPECT_TRUE(d.textos().contains(QStringLiteral("Não há nenhuma turma cadastrada para o ano de %1!\n\nConfira na guia \"Turma\" as opções cadastradas.")
                                        .arg(ano + 1)))
        << d.textos().join(QLatin1Char('\n')).toStdString();
}

// The history from the menu: the header saved first gives the series a line per registered
// subject; each line typed with Enter is written at its last cell; I, A and E insert, change and
// delete a line; the printed page carries the series' column, its totals and the certificate.
TEST(CadastroAluno, HistoricoPeloMenuGravaSerieEImprime)
{
    EscolaComCadastro c;
    EscolaTeste& e = c.e;
    // Two series, of which only the first gets a history. The second must still have its column on
    // the printed page.
    e.a.executa(QStringLiteral("INSERT INTO ESC_SERIE (CODSERIE, NOME) VALUES (1, '1º ANO')"));
    e.a.executa(QStringLiteral("INSERT INTO ESC_SERIE (CODSERIE, NOME) VALUES (2, '2º ANO')"));
    // One subject in the national base and one outside it, with ORDEM setting their order in the
    // list.
    e.a.executa(QStringLiteral("INSERT INTO ESC_MATERIA (CODMATERIA, NOME, BASENACIONAL, ORDEM) VALUES (1, 'PORTUGUES', 'S', 1)"));
    e.a.executa(QStringLiteral("INSERT INTO ESC_MATERIA (CODMATERIA, NOME, BASENACIONAL, ORDEM) VALUES (2, 'INGLES', 'N', 2)"));
    e.a.executa(QStringLiteral("INSERT INTO ESC_ESCOLA (CODESCOLA, NOME) VALUES (1, 'ESCOLA MODELO')"));
    e.a.executa(QStringLiteral("INSERT INTO CLF_NACIONALIDADE (CODNACIONALIDADE, NOME) VALUES (1, 'BRASILEIRA')"));
    const int aluna = e.a.cliente(QStringLiteral("MARIA ALUNA"));
    // The sex decides the wording of the certificate: F gives FEMININO, "nascida" and "filha".
    e.a.executa(QStringLiteral("UPDATE CLF_PESSOAFISICA SET SEXO = 'F', MAE = 'ANA', DTNASCIMENTO = '2012-03-05' WHERE ID_CLIFOR = ?"), {aluna});
    e.a.executa(QStringLiteral("INSERT INTO ESC_CLIFORALUNO (ID_CLIFOR, CODNACIONALIDADEALUNO) VALUES (?, 1)"), {aluna});
    e.a.parametro(QStringLiteral("EE_SECRETARIA"), QStringLiteral("RUTE SECRETARIA"));
    e.a.parametro(QStringLiteral("EE_DIRETORA"), QStringLiteral("LIA DIRETORA"));

    PrincipalTeste principal(e.a);
    auto& d = e.a.dialogos;
    SaidaGravada saida;
    // Fills score, hours and absences of the current line, with Enter after each. The Enter on the
    // absences, the last cell, writes the line. The list must hold three values, as they are taken
    // by position without a check.
    auto linha = [](Tela& h, const QStringList& valores) {
        int i = 0;
        for (const char* titulo : {"Pontuação", "Carga Horária", "Faltas"}) {
            h.digitaNaCelula(QStringLiteral("dbgMaterias"), QString::fromUtf8(titulo), valores[i++]);
            h.tecla(Qt::Key_Return);
        }
    };
    d.naJanela(Tela::roteiro([&](Tela& h) {
        // Clicked with no name typed: this gives the "Selecione o aluno!" message checked after
        // the window closes.
        h.clica(QStringLiteral("btnMostrar"));
        h.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
        h.clica(QStringLiteral("btnMostrar"));
        // The beginning of a name is enough; the field is completed with the name of the pupil
        // found.
        EXPECT_EQ(h.texto(QStringLiteral("eCli")), QStringLiteral("MARIA ALUNA"));
        EXPECT_FALSE(h.habilitado(QStringLiteral("btnInsereMateria")));   // no series written yet
        h.clica(QStringLiteral("btnAlterar"));
        EXPECT_EQ(h.texto(QStringLiteral("edtNomeSerie")), QStringLiteral("1º ANO"));
        // The lines are locked while the header is being edited, and open only after it is saved.
        EXPECT_FALSE(h.habilitado(QStringLiteral("dbgMaterias")));
        h.escolhe(QStringLiteral("dblEscola"), QStringLiteral("ESCOLA MODELO"));
        h.digita(QStringLiteral("edtAno"), QStringLiteral("2020"));
        h.digita(QStringLiteral("edtDiasLetivos"), QStringLiteral("200"));
        h.digita(QStringLiteral("edtMinimo"), QStringLiteral("60"));
        // Typed in lower case, stored as A and printed as APROVADO.
        h.digita(QStringLiteral("edtSituacao"), QStringLiteral("a"));
        h.clica(QStringLiteral("btnSalvar"));
        // The first save of a pupil without lines: one line per registered subject, the first open.
        EXPECT_EQ(h.coluna(QStringLiteral("dbgMaterias"), QStringLiteral("Disciplina")), (QStringList{"PORTUGUES", "INGLES"}));
        linha(h, {QStringLiteral("75"), QStringLiteral("800"), QStringLiteral("45:00")});
        // Hours are stored padded with zeros, four digits for the workload and three for the
        // absences: 800 becomes 0800:00 and 45:00 becomes 045:00. Between the colons that join the
        // fields this reads 75:0800:00:045:00.
        EXPECT_EQ(e.texto(QStringLiteral("SELECT TRIM(APROVACAO) || ':' || CARGAHORARIA || ':' || FALTAS FROM ESC_HISTORICO_DETALHE WHERE CODMATERIA = 1")),
                  QStringLiteral("75:0800:00:045:00"));
        // E deletes the line under the cursor at once, after the question; I adds one with its subject.
        h.tecla(Qt::Key_Down);
        d.responde(Dialogos::Resposta::Sim);
        h.tecla(Qt::Key_E);
        EXPECT_EQ(d.textos().last(), QStringLiteral("Confirma exclusão do registro?"));
        EXPECT_EQ(e.numero(QStringLiteral("SELECT COUNT(*) FROM ESC_HISTORICO_DETALHE WHERE CODMATERIA = 2")), 0);
        h.tecla(Qt::Key_I);
        // An inserted line starts without a subject, so this cell is filled before the three that
        // the helper types.
        h.digitaNaCelula(QStringLiteral("dbgMaterias"), QStringLiteral("Disciplina"), QStringLiteral("INGLES"));
        h.tecla(Qt::Key_Return);
        // Becomes B, 0080:45 and 000:00 in the table: the score in capitals and a bare 0 taken as
        // no hours.
        linha(h, {QStringLiteral("b"), QStringLiteral("80:45"), QStringLiteral("0")});
        // A changes the current line from its score.
        h.tecla(Qt::Key_Up);
        h.tecla(Qt::Key_A);
        h.digitaNaCelula(QStringLiteral("dbgMaterias"), QStringLiteral("Pontuação"), QStringLiteral("75"));
        h.tecla(Qt::Key_Escape);
        // The header is saved a second time, now with lines present. The subjects must not be
        // added again, which the list of details below confirms with just two entries.
        h.clica(QStringLiteral("btnAlterar"));
        h.digita(QStringLiteral("memObservacao"), QStringLiteral("ALUNA TRANSFERIDA EM 2021."));
        h.clica(QStringLiteral("btnSalvar"));
        h.tecla(Qt::Key_Escape);
        h.clica(QStringLiteral("btnHistorico"));
        h.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Escola"), QStringLiteral("Histórico")});
    EXPECT_EQ(d.textos().value(0), QStringLiteral("Selecione o aluno!"));
    // The series is stored by its name, not by its code.
    EXPECT_EQ(e.texto(QStringLiteral("SELECT NOMESERIE || '|' || ANO || '|' || DIASLETIVOS || '|' || MINIMOAPROVACAO || '|' || RESULTADOFINAL || '|' || "
                                     "CODESCOLA || '|' || MODELO FROM ESC_HISTORICO WHERE ID_CLIFOR = ?"),
                      {aluna}),
              QStringLiteral("1º ANO|2020|200|60|A|1|1"));
    // The inner query sorts by subject before LIST joins the rows, so the text has a fixed order.
    EXPECT_EQ(e.texto(QStringLiteral("SELECT LIST(R, ' ') FROM (SELECT TRIM(D.APROVACAO) || ':' || D.CARGAHORARIA || ':' || D.FALTAS AS R "
                                     "FROM ESC_HISTORICO_DETALHE D ORDER BY D.CODMATERIA)")),
              QStringLiteral("75:0800:00:045:00 B:0080:45:000:00"));
    // Both counts are ASSERTs because the page is taken by index right after them.
    ASSERT_EQ(saida.previas.size(), 1u);
    ASSERT_EQ(saida.previas[0].quantidade(), 1);
    const Relatorio::Pagina& pagina = saida.previas[0][0];
    // The padding zeros are gone on paper and the totals are worked out: 800:00 plus 80:45 gives
    // 880:45. The 45 hours of absence are 5.11% of that, which leaves the 94,89% of attendance
    // printed after the minimum score and the school days.
    const QStringList t = pagina.textos();
    // The series' column: its caption, the cells, the totals and lines under the subjects.
    for (const char* x : {"CERTIFICADO DE CONCLUSÃO DE CICLO, SÉRIE, GRAU DE ENSINO OU CURSO", "FUND.LEGAL DO CURSO: LEI FEDERAL 9394/96",
                          "Histórico Escolar - Ensino Fundamental", "1º ANO 2020", "2º ANO", "PORTUGUES", "INGLES", "75", "800:00", "45:00", "B", "80:45",
                          "0:00", "Subtotal Base Nac.Comum", "880:45", "APROVADO", "60,00%/200/94,89%", "ESCOLA MODELO", "RUTE SECRETARIA", "LIA DIRETORA",
                          "ALUNA TRANSFERIDA EM 2021."})
        EXPECT_TRUE(t.contains(QString::fromUtf8(x))) << x << "\n" << t.join(QLatin1Char('|')).toStdString();
    // The form always has nine columns, even with two series registered.
    EXPECT_EQ(pagina.acha(QStringLiteral("Aprov.")).size(), 9u);   // nine series
    // The certificate's three lines, read as one sentence.
    const int inicio = int(std::find_if(t.begin(), t.end(), [](const QString& x) { return x.startsWith(QStringLiteral("Certificamos que MARIA")); }) -
                           t.begin()),
              fim = int(t.indexOf(QStringLiteral("FUND.LEGAL DO CURSO: LEI FEDERAL 9394/96")));
    // A missing certificate puts inicio at the end of the list and a missing legal note makes fim
    // -1. Either way fim is not greater than inicio, and the test stops before cutting the list.
    ASSERT_TRUE(inicio >= 0 && fim > inicio && fim - inicio <= 3) << t.join(QLatin1Char('|')).toStdString();
    // The line breaks depend on the width of the text, so the pieces are joined and double spaces
    // removed before comparing.
    const QString frase = t.mid(inicio, fim - inicio).join(QLatin1Char(' ')).simplified();
    EXPECT_TRUE(frase.contains(QStringLiteral("nacionalidade BRASILEIRA, do sexo FEMININO, nascida em"))) << frase.toStdString();
    EXPECT_TRUE(frase.endsWith(QStringLiteral("filha de ANA, situação CONCLUIU, a(o) 1º ANO do ENSINO FUNDAMENTAL."))) << frase.toStdString();
}

// The history's register buttons open the school menu's registers; a series added there becomes a
// tab and a school added while the header is typed is offered at once, the typing kept.
TEST(CadastroAluno, HistoricoAbreOsCadastrosDeSerieEEscola)
{
    EscolaComCadastro c;
    EscolaTeste& e = c.e;
    e.a.executa(QStringLiteral("INSERT INTO ESC_SERIE (CODSERIE, NOME) VALUES (1, '1º ANO')"));
    e.a.cliente(QStringLiteral("MARIA ALUNA"));
    PrincipalTeste principal(e.a);
    auto& d = e.a.dialogos;
    QStringList registros;
    d.naJanela(Tela::roteiro([&](Tela& h) {
        h.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
        h.clica(QStringLiteral("btnMostrar"));
        // One tab for each registered series, so far a single one.
        EXPECT_EQ(h.widget<QTabBar>(QStringLiteral("tabSeries"))->count(), 1);
        // This form of naJanela gets the dialog itself instead of a script. The row is inserted
        // while the register is open, as a user would add it there, and the register is left with
        // Rejected. The history must therefore reload whatever the result of the dialog.
        d.naJanela([&](QDialog& r) {
            registros << r.windowTitle();
            e.a.executa(QStringLiteral("INSERT INTO ESC_SERIE (CODSERIE, NOME) VALUES (2, '2º ANO')"));
            return int(QDialog::Rejected);
        });
        h.clica(QStringLiteral("btnSerie"));
        auto* abas = h.widget<QTabBar>(QStringLiteral("tabSeries"));
        // An ASSERT inside a script leaves only the script, not the test. It guards the reading of
        // the second tab.
        ASSERT_EQ(abas->count(), 2);
        // The caption carries three spaces after the name, and they count in the comparison.
        EXPECT_EQ(abas->tabText(1), QStringLiteral("2º ANO   "));
        h.clica(QStringLiteral("btnAlterar"));
        // Typed before the schools' register opens, so that the check after it can show that
        // reloading the schools does not reset the header.
        h.digita(QStringLiteral("edtAno"), QStringLiteral("2021"));
        d.naJanela([&](QDialog& r) {
            registros << r.windowTitle();
            e.a.executa(QStringLiteral("INSERT INTO ESC_ESCOLA (CODESCOLA, NOME) VALUES (7, 'ESCOLA NOVA')"));
            return int(QDialog::Rejected);
        });
        h.clica(QStringLiteral("btnEscola"));
        EXPECT_TRUE(h.itens(QStringLiteral("dblEscola")).contains(QStringLiteral("ESCOLA NOVA")));
        EXPECT_EQ(h.texto(QStringLiteral("edtAno")), QStringLiteral("2021"));
        // The header is given up, so the window closes with no edit pending.
        h.clica(QStringLiteral("btnCancelar"));
        h.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Escola"), QStringLiteral("Histórico")});
    // The titles were noted as the registers opened, so this checks both which ones they were and
    // their order.
    EXPECT_EQ(registros, (QStringList{QStringLiteral("Séries"), QStringLiteral("Cadastro de Escolas")}));
}

// The enrolment window's two register buttons: a class or a collection place added there is
// offered at once.
TEST(CadastroAluno, MatriculaAbreCadastrosDeTurmaELocalDeCobranca)
{
    EscolaComCadastro c;
    EscolaTeste& e = c.e;
    const int aluna = e.a.cliente(QStringLiteral("MARIA ALUNA"));
    PrincipalTeste principal(e.a);
    auto& d = e.a.dialogos;
    // The new class is dated in the year the window starts with, which from November on may be the
    // next one. With the calendar year it could be missing from the list then.
    const int ano = ContasTurma::AnoInicial(DataServidor());
    // The enrolment window is opened on its own for the pupil, without going through the search
    // and the register.
    TformEscolaGerParcela janela(nullptr, aluna);
    janela.show();
    // The window is shown, not run as a modal dialog, so the test drives it directly and only the
    // registers it opens need naJanela.
    Tela t(&janela);
    QStringList registros;
    d.naJanela([&](QDialog& r) {
        registros << r.windowTitle();
        e.a.executa(QStringLiteral("INSERT INTO ESC_TURMA (CODTURMA, NOME, CODCURSO, DTINICIO) VALUES (77, 'TURMA NOVA', ?, ?)"), {e.curso, QDate(ano, 2, 1)});
        // Leaving with Rejected again: the list is refreshed because the register closed, not
        // because something was confirmed there.
        return int(QDialog::Rejected);
    });
    t.clica(QStringLiteral("sbTurma"));
    // The class is listed with its course, so the row needs the course code as well as a date in
    // the window's year.
    EXPECT_TRUE(t.itens(QStringLiteral("dblTurma")).contains(QStringLiteral("TURMA NOVA - ENSINO FUNDAMENTAL"))) << t.itens(QStringLiteral("dblTurma")).join(QLatin1Char('|')).toStdString();
    d.naJanela([&](QDialog& r) {
        registros << r.windowTitle();
        e.a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME) VALUES (88, 'BANCO NOVO')"));
        return int(QDialog::Rejected);
    });
    t.clica(QStringLiteral("sbBanco"));
    EXPECT_TRUE(t.itens(QStringLiteral("dblBanco")).contains(QStringLiteral("BANCO NOVO")));
    // Two entries mean that each of the two buttons opened a window.
    EXPECT_EQ(registros.size(), 2);
}
