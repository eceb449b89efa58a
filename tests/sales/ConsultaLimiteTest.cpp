// A customer's credit at a glance on the real engine: the figures of the limit query (open
// accounts counted or not, the public-administration rule), the window reached with Ctrl+L from
// another window, and the public-administration balance list by its filter.

#include "framework/formPrincipal.h"
#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "registers/clientes/BuscaCliFor.h"
#include "registers/clientes/dmCLF.h"
#include "sales/ConsultaLimite.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace {

struct Limites {
    AmbienteVenda a;
    TdmCLF clf;
    QDate hoje = DataServidor();
    int tipo = 0;
    Limites()
    {
        tipo = a.tipoNota(QStringLiteral("VENDA"));
        a.executa(QStringLiteral("INSERT INTO CLF_CLASSIFICACAO (CODCLASSIFICACAOCF, NOME) VALUES (7, 'PREFEITURA')"));
    }
    // A receivable of the customer emitted and due on those days, open unless paid.
    void conta(int id, const QString& valor, const QDate& emissao, const QDate& vencimento, bool paga = false)
    {
        const int c = a.sys.NovoCodigo(QStringLiteral("ID_CONTA"));
        a.executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DTEMISSAO, DTVENCIMENTO, DTPAGAMENTO, VALOR, ABERTA, ID_CONTAORIGINAL) "
                                 "VALUES (?, ?, 'R', ?, ?, ?, ?, ?, ?)"),
                  {c, id, emissao, vencimento, paga ? QVariant(vencimento) : QVariant(QMetaType(QMetaType::QDate)), valor, paga ? 0 : 1, c});
    }
};

QString figuras(const ConsultaLimite::Figuras& f)
{
    return QStringList{f.limite.formatado(2, false), f.utilizado.formatado(2, false), f.ativo.formatado(2, false), f.atraso.formatado(2, false),
                       f.saldo.formatado(2, false)}
        .join(QLatin1Char('|'));
}

} // namespace

// Limit 1.000: open accounts 300 (100 of them overdue) and an open note of 150 give a balance of
// 550 when open accounts count, 850 when they do not; a public-administration customer counts the
// accounts emitted since the limit date, paid or not; a customer without accounts has the limit
// less the open notes.
TEST(ConsultaLimite, FigurasDoCliente)
{
    Limites l;
    const int ana = l.a.cliente(QStringLiteral("ANA"), 1000);
    l.conta(ana, QStringLiteral("100.00"), l.hoje.addDays(-40), l.hoje.addDays(-10));
    l.conta(ana, QStringLiteral("200.00"), l.hoje.addDays(-5), l.hoje.addDays(25));
    l.conta(ana, QStringLiteral("500.00"), l.hoje.addDays(-90), l.hoje.addDays(-60), true);
    l.a.nota(l.tipo, ana, 150);
    const int bia = l.a.cliente(QStringLiteral("BIA"), 400);
    l.a.nota(l.tipo, bia, 50);

    l.a.parametro(QStringLiteral("VE_INCABERTO_LIM"), QStringLiteral("SIM"));
    EXPECT_EQ(figuras(ConsultaLimite::Calcula(ana)), QStringLiteral("1000,00|300,00|150,00|100,00|550,00"));
    EXPECT_EQ(figuras(ConsultaLimite::Calcula(bia)), QStringLiteral("400,00|0,00|50,00|0,00|350,00"));
    // Public administration: the accounts since the limit date (30 days ago), the paid one left out by its date.
    l.a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCLASSIFICACAOCF = 7 WHERE ID_CLIFOR = ?"), {ana});
    l.a.executa(QStringLiteral("UPDATE CLF_CLIENTE SET DTLIMITECREDITO = ? WHERE ID_CLIFOR = ?"), {l.hoje.addDays(-30), ana});
    l.a.parametro(QStringLiteral("CL_PREFEITURA"), QStringLiteral("7"));
    EXPECT_EQ(figuras(ConsultaLimite::Calcula(ana)), QStringLiteral("1000,00|200,00|150,00|100,00|650,00"));
    l.a.parametro(QStringLiteral("VE_INCABERTO_LIM"), QStringLiteral("NÃO"));
    EXPECT_EQ(figuras(ConsultaLimite::Calcula(ana)), QStringLiteral("1000,00|0,00|150,00|100,00|850,00"));
}

// The balance list from the Clientes menu keeps the customers of its filter; Ctrl+L in another
// window opens the limit query on the customer last shown, "&Nova Consulta" clears it for the
// customer typed next.
TEST(ConsultaLimite, JanelasPeloMenuECtrlL)
{
    Limites l;
    l.a.parametro(QStringLiteral("VE_INCABERTO_LIM"), QStringLiteral("SIM"));
    l.a.parametro(QStringLiteral("CL_PREFEITURA"), QStringLiteral("7"));
    const int ana = l.a.cliente(QStringLiteral("ANA MARIA"), 1000);
    l.conta(ana, QStringLiteral("1200.00"), l.hoje.addDays(-40), l.hoje.addDays(-10));
    const int pref = l.a.cliente(QStringLiteral("PREFEITURA DE ALTO"), 500);
    const int camara = l.a.cliente(QStringLiteral("CAMARA DE ALTO"), 300);
    const int escola = l.a.cliente(QStringLiteral("ESCOLA MUNICIPAL"), 100);   // no limit date: not listed
    for (int id : {pref, camara, escola}) l.a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCLASSIFICACAOCF = 7 WHERE ID_CLIFOR = ?"), {id});
    for (int id : {pref, camara})
        l.a.executa(QStringLiteral("UPDATE CLF_CLIENTE SET DTLIMITECREDITO = ? WHERE ID_CLIFOR = ?"), {l.hoje.addDays(-30), id});
    l.conta(pref, QStringLiteral("120.00"), l.hoje.addDays(-3), l.hoje.addDays(27));
    l.conta(camara, QStringLiteral("300.00"), l.hoje.addDays(-3), l.hoje.addDays(27));
    PrincipalTeste p(l.a);

    QStringList listados;
    auto lista = [&](const char* filtro) {
        l.a.dialogos.naJanela(Tela::roteiro([filtro](Tela& t) {
            t.clica(QString::fromLatin1(filtro));
            t.clica(QStringLiteral("btnImprimir"));
        }));
        l.a.dialogos.naJanela([&](QDialog& j) {
            auto* imp = qobject_cast<TformgeImpressao*>(&j);
            listados.clear();
            if (!imp) return ADD_FAILURE() << j.objectName().toStdString(), int(QDialog::Rejected);
            EXPECT_EQ(imp->Titulo, QStringLiteral("RELATORIO LIMITE PREFEITURA "));
            DataSet& d = *imp->Dados;
            for (d.First(); !d.Eof(); d.Next())
                listados << d.FieldByName(QStringLiteral("NOME")).AsString() + QLatin1Char('=') + d.FieldByName(QStringLiteral("SALDO")).AsString();
            return int(QDialog::Rejected);
        });
        p.menu({QStringLiteral("Clientes"), QStringLiteral("Relatório Saldo Prefeitura")});
        return listados;
    };
    EXPECT_EQ(lista("rbComSaldo"), QStringList{QStringLiteral("PREFEITURA DE ALTO=380,00")});
    EXPECT_EQ(lista("rbSemSaldo"), QStringList{QStringLiteral("CAMARA DE ALTO=0,00")});
    EXPECT_EQ(lista("rbTodos"), (QStringList{QStringLiteral("CAMARA DE ALTO=0,00"), QStringLiteral("PREFEITURA DE ALTO=380,00")}));

    // Ctrl+L from the balance list window.
    l.a.dialogos.naJanela(Tela::roteiro([](Tela& t) { t.tecla(Qt::Key_L, Qt::ControlModifier); }));
    // The customer last shown in the register is queried at once.
    estadoCliFor().UltimoCliente = pref;
    l.a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Consultar Limite do Cliente"));
        EXPECT_EQ(t.texto(QStringLiteral("edtCliente")), QStringLiteral("PREFEITURA DE ALTO"));
        EXPECT_EQ(t.texto(QStringLiteral("edtSaldo")), QStringLiteral("380,00"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("edtCliente")));
        t.clica(QStringLiteral("btnNovaConsulta"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("edtCliente")));
        EXPECT_EQ(t.texto(QStringLiteral("edtSaldo")), QString());
        t.digita(QStringLiteral("edtCliente"), QStringLiteral("ana m"));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(t.texto(QStringLiteral("edtCliente")), QStringLiteral("ANA MARIA"));
        EXPECT_EQ(t.texto(QStringLiteral("edtLimite")), QStringLiteral("1.000,00"));
        EXPECT_EQ(t.texto(QStringLiteral("edtUtilizado")), QStringLiteral("1.200,00"));
        EXPECT_EQ(t.texto(QStringLiteral("edtAtraso")), QStringLiteral("1.200,00"));
        EXPECT_EQ(t.texto(QStringLiteral("edtSaldo")), QStringLiteral("-200,00"));
    }));
    p.menu({QStringLiteral("Clientes"), QStringLiteral("Relatório Saldo Prefeitura")});
    estadoCliFor().UltimoCliente = 0;
    EXPECT_EQ(l.a.dialogos.janelas().last(), QStringLiteral("formCliforConsultaLimite"));
    EXPECT_EQ(l.a.dialogos.respostasPendentes(), 0);
}
