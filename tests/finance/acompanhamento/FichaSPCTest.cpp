// The credit-bureau sheets on the real engine (rows per sheet and copy, the grouped form), printed
// from the "&SPC" list of the main menu; and a customer in the bureau who pays off taken out of it
// from the accounts browser's settlement, through the program's own hook.

#include "finance/acompanhamento/FichaSPC.h"
#include "finance/acompanhamento/formCliforSPC.h"
#include "finance/formContaCadastro.h"
#include "framework/formPrincipal.h"
#include "platform/report/SaidaGravada.h"
#include "registers/clientes/dmCLF.h"
#include "registers/confeccao/dmCNF.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <QDialog>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

struct FichasSPC {
    AmbienteFinanceiro a;
    TdmCNF cnf;
    TdmCLF clf;
    QDate hoje = DataServidor();
    int ana = 0, bia = 0, caio = 0, dudu = 0;
    int spcAna = 0, spcBia = 0, spcCaio = 0, spcDudu = 0;
    FichasSPC()
    {
        a.parametro(QStringLiteral("CL_SPC_USUARIO"), QStringLiteral("LOJA MODELO"));
        a.parametro(QStringLiteral("CL_SPC_CODIGO"), QStringLiteral("4455"));
        a.parametro(QStringLiteral("CL_SPC_LINHA1"), QStringLiteral("CDL DO CENTRO"));
        ana = a.cliente(QStringLiteral("ANA"));
        bia = a.cliente(QStringLiteral("BIA"));
        caio = a.cliente(QStringLiteral("CAIO"));
        dudu = a.cliente(QStringLiteral("DUDU"));
        // Ana owes seven instalments due before her registration; a paid one and one due after it
        // are not debts of the sheet.
        for (int i = 0; i < 7; ++i) a.conta(ana, QStringLiteral("R"), QStringLiteral("10.00"), hoje.addDays(-40 + i));
        a.conta(ana, QStringLiteral("R"), QStringLiteral("99.00"), hoje.addDays(-50), hoje.addDays(-45));
        a.conta(ana, QStringLiteral("R"), QStringLiteral("88.00"), hoje.addDays(5));
        a.conta(bia, QStringLiteral("R"), QStringLiteral("25.50"), hoje.addDays(-10));
        spcAna = registro(ana, QStringLiteral("I"), QStringLiteral("C"));
        spcBia = registro(bia, QStringLiteral("I"), QStringLiteral("F"));
        spcCaio = registro(caio, QStringLiteral("E"), QStringLiteral("C"));   // paid off: the cancellation sheet
        spcDudu = registro(dudu, QStringLiteral("I"), QStringLiteral("C"));
        a.executa(QStringLiteral("UPDATE CLF_SPC SET IMPRIMIR = 'N' WHERE CODSPC = ?"), {spcDudu});
    }
    int registro(int id, const QString& incexc, const QString& comfia)
    {
        RegistroSPC::Registro r = RegistroSPC::Novo();
        r.idCliFor = id;
        r.incexc = incexc;
        r.comfia = comfia;
        if (incexc == QLatin1String("E")) r.exclusao = hoje;
        return RegistroSPC::Salva(r, 0);
    }
    QString imprimir(int codigo) { return a.texto(QStringLiteral("SELECT IMPRIMIR FROM CLF_SPC WHERE CODSPC = ?"), {codigo}); }
};

} // namespace

// Two copies of each record to print, a customer's copies one after the other; seven debts make
// a sheet of 22 rows, one debt or none a sheet of 6; the marks of the operation, the buyer or
// guarantor and the person; a record already printed gives no sheet; grouped, one line per
// customer with the earliest due date, the sum and the customer as document.
TEST(FichaSPC, FolhasPorRegistroECopia)
{
    FichasSPC f;
    const QList<FichaSPC::Linha> l = FichaSPC::Linhas(2);
    QStringList folhas;
    for (const FichaSPC::Linha& x : l) {
        const QString folha = x.nome + QLatin1Char('/') + QString::number(x.copia);
        if (folhas.isEmpty() || !folhas.last().startsWith(folha + QLatin1Char(':')))
            folhas << folha + QStringLiteral(":0");
        folhas.last() = folha + QLatin1Char(':') + QString::number(folhas.last().section(QLatin1Char(':'), 1).toInt() + 1);
    }
    EXPECT_EQ(folhas, (QStringList{"ANA/1:22", "ANA/2:22", "BIA/1:6", "BIA/2:6", "CAIO/1:6", "CAIO/2:6"}));
    const QString hoje = f.hoje.toString(QStringLiteral("dd/MM/yyyy"));
    const FichaSPC::Linha& ana = l[0];
    EXPECT_EQ(ana.vencimento, f.hoje.addDays(-40).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(ana.valor, QStringLiteral("10,00"));
    EXPECT_EQ(ana.inclusao, QStringLiteral("( X ) Inclusão  Data: ") + hoje);
    EXPECT_EQ(ana.exclusao, QStringLiteral("(   ) Exclusão  Data: ___/___/___"));
    EXPECT_EQ(ana.cobranca, QStringLiteral("(   ) Cobrança  Data: ___/___/___"));
    EXPECT_EQ(ana.usuario, QStringLiteral("LOJA MODELO"));
    EXPECT_EQ(ana.codigo, QStringLiteral("4455"));
    EXPECT_EQ(ana.comprador, QStringLiteral("( X ) Comprador (   ) Fiador"));
    EXPECT_EQ(ana.pessoa, QStringLiteral("( X ) Pessoa Física (   ) Pessoa Jurídica"));
    EXPECT_TRUE(ana.cheque.isEmpty() && ana.banco.isEmpty() && ana.agencia.isEmpty() && ana.alinea.isEmpty());
    const FichaSPC::Linha& enchimento = l[7];
    EXPECT_EQ(enchimento.nome, QStringLiteral("ANA"));
    EXPECT_TRUE(enchimento.vencimento.isEmpty() && enchimento.inclusao.isEmpty());
    const FichaSPC::Linha& bia = l[44];
    EXPECT_EQ(bia.nome, QStringLiteral("BIA"));
    EXPECT_EQ(bia.valor, QStringLiteral("25,50"));
    EXPECT_EQ(bia.comprador, QStringLiteral("(   ) Comprador ( X ) Fiador"));
    const FichaSPC::Linha& caio = l[56];
    EXPECT_EQ(caio.nome, QStringLiteral("CAIO"));
    EXPECT_EQ(caio.exclusao, QStringLiteral("( X ) Exclusão  Data: ") + hoje);
    EXPECT_EQ(caio.inclusao, QStringLiteral("(   ) Inclusão  Data: ___/___/___"));
    EXPECT_TRUE(caio.vencimento.isEmpty() && caio.valor.isEmpty());

    f.a.parametro(QStringLiteral("CL_SPC_AGRUPADO"), QStringLiteral("1"));
    const QList<FichaSPC::Linha> g = FichaSPC::Linhas(1);
    ASSERT_EQ(g.size(), 18);
    EXPECT_EQ(g[0].vencimento, f.hoje.addDays(-40).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(g[0].valor, QStringLiteral("70,00"));
    EXPECT_EQ(g[0].contrato, QStringLiteral("%1").arg(f.ana, 6, 10, QLatin1Char('0')));
    EXPECT_TRUE(g[1].vencimento.isEmpty());
}

// "&SPC" from the Cobrança menu: "Alterar" opens the record window; the print button shows the
// sheets in the preview, one page each under the bureau's header; answered "no", nothing is
// marked; answered "yes", the records printed are marked printed, the record that was not to be
// printed stays as it was.
TEST(FichaSPC, PelaListaDoSPC)
{
    FichasSPC f;
    f.a.criaPerfil(1, QStringLiteral("ADM"));
    sessao().IdUsuario = f.a.criaUsuario(QStringLiteral("joao"), QStringLiteral("4321"), 1);
    sessao().CodPerfil = 1;
    SaidaGravada saida;
    PrincipalTeste p(f.a);
    auto imprime = [&](int copias) {
        f.a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
            EXPECT_EQ(t.linhas(QStringLiteral("dbgCadastro")), 4);
            t.clica(QStringLiteral("btnImprimir"));
        }));
        f.a.dialogos.naJanela(Tela::roteiro([copias](Tela& t) {
            EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Ficha de SPC"));
            EXPECT_EQ(t.texto(QStringLiteral("edtCopias")), QStringLiteral("2"));
            t.widget<QSpinBox>(QStringLiteral("edtCopias"))->setValue(copias);
            t.clica(QStringLiteral("btnImprimir"));
        }));
        p.menu({QStringLiteral("Cobrança"), QStringLiteral("&SPC")});
    };
    // The list's "Alterar" opens the record window on the current record, after the password.
    f.a.dialogos.naJanela(Tela::roteiro([](Tela& t) { t.clica(QStringLiteral("btnAlterar")); }));
    f.a.dialogos.digita(QStringLiteral("4321"));
    f.a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.janela()->objectName(), QStringLiteral("formCliforSPC"));
        EXPECT_EQ(t.texto(QStringLiteral("edCliente")), QStringLiteral("ANA"));
        t.clica(QStringLiteral("btnCancelar"));
    }));
    p.menu({QStringLiteral("Cobrança"), QStringLiteral("&SPC")});

    f.a.dialogos.responde(Dialogos::Resposta::Nao);
    imprime(1);
    ASSERT_EQ(saida.previas.size(), 1u);
    const Relatorio::Documento& d = saida.previas[0];
    ASSERT_EQ(d.quantidade(), 3);
    const QString primeira = d[0].textos().join(QLatin1Char('|'));
    for (const char* t : {"CDL DO CENTRO", "FICHA DE REGISTRO / CANCELAMENTO / COBRANÇA", "LOJA MODELO", "ANA", "Nº Contrato",
                          "Carimbo e Assinatura da Empresa"})
        EXPECT_TRUE(primeira.contains(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(d[2].textos().join(QLatin1Char('|')).contains(QStringLiteral("CAIO")));
    EXPECT_EQ(f.imprimir(f.spcAna), QStringLiteral("S"));
    EXPECT_TRUE(f.a.dialogos.textos().contains(QStringLiteral("Fichas impressas corretamente?")));

    f.a.dialogos.responde(Dialogos::Resposta::Sim);
    imprime(2);
    ASSERT_EQ(saida.previas.size(), 2u);
    EXPECT_EQ(saida.previas[1].quantidade(), 6);
    for (int c : {f.spcAna, f.spcBia, f.spcCaio}) EXPECT_EQ(f.imprimir(c), QStringLiteral("N"));
    EXPECT_EQ(f.a.dialogos.respostasPendentes(), 0);
}

// A customer in the bureau settling all his overdue accounts in the accounts browser is asked to
// be taken out; "yes" opens his open inclusion (after the password) where the exclusion is made,
// and the settlement then goes on without the bureau's refusal.
TEST(RegistroSPC, ExclusaoAoQuitarNoNavegadorDeContas)
{
    FichasSPC f;
    f.a.criaPerfil(1, QStringLiteral("ADM"));
    const int joao = f.a.criaUsuario(QStringLiteral("joao"), QStringLiteral("4321"), 1);
    sessao().IdUsuario = joao;
    sessao().CodPerfil = 1;
    f.a.executa(QStringLiteral("DELETE FROM CNT_CONTA WHERE ID_CLIFOR = ? AND DTVENCIMENTO > ?"), {f.ana, f.hoje});
    f.a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        t.tecla(Qt::Key_T, Qt::ControlModifier);   // every open instalment
        t.clica(QStringLiteral("btnQuitar"));
        t.tecla(Qt::Key_Escape);
    }));
    f.a.dialogos.responde(Dialogos::Resposta::Sim).digita(QStringLiteral("4321"));
    f.a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("edCliente")), QStringLiteral("ANA"));
        t.clica(QStringLiteral("rbExclusao"));
        t.digita(QStringLiteral("edProtocolo"), QStringLiteral("prot-9"));
        t.clica(QStringLiteral("btnSalvar"));
    }));
    TformContaCadastro::AbreContas(nullptr, QStringLiteral("R"), QStringLiteral("CLF"), f.ana);
    EXPECT_TRUE(f.a.dialogos.textos().join(QLatin1Char('|')).contains(QStringLiteral("Deseja retirá-lo agora?")));
    EXPECT_EQ(f.a.texto(QStringLiteral("SELECT INCEXC || '|' || DTEXCLUSAO || '|' || PROTOCOLO || '|' || USR_EXCLUSAO FROM CLF_SPC WHERE CODSPC = ?"),
                        {f.spcAna}),
              QStringLiteral("E|%1|PROT-9|%2").arg(f.hoje.toString(Qt::ISODate)).arg(joao));
    EXPECT_EQ(RegistroSPC::InclusaoAberta(f.ana), 0);
    EXPECT_EQ(f.a.dialogos.respostasPendentes(), 0) << f.a.dialogos.textos().join(QLatin1Char('|')).toStdString();
}
