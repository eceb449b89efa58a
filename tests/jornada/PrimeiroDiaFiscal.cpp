// The month's fiscal files of the day's documents from the Sintegra window: the Sintegra file read
// back at the positions of the Convênio ICMS 57/95 manual, and the SPED ICMS/IPI run.
#include "platform/windows/Caminhos.h"
#include "tests/jornada/PrimeiroDia.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/Tela.h"

#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

QStringList linhasCrLf(const QString& caminho)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    const QString texto = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(texto.endsWith(QStringLiteral("\r\n"))) << caminho.toStdString();
    QStringList l = texto.split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

// Positions 1-based and inclusive, as the Sintegra manual gives them.
QString campo(const QString& linha, int de, int ate) { return linha.mid(de - 1, ate - de + 1); }

} // namespace

void arquivosDoMes(PrimeiroDia& a, PrincipalTeste& p)
{
    const QDate hoje = QDate::currentDate();
    const QDate inicio(hoje.year(), hoje.month(), 1);
    const QString aaaammdd = hoje.toString(QStringLiteral("yyyyMMdd"));
    parametros(a, p, {{QStringLiteral("GE_SPED"), QStringLiteral("SIM")}});

    // Sintegra of the month, then the SPED ICMS/IPI file from the same window.
    const QString sped = a.raiz.filePath(QStringLiteral("SpedFiscal.txt"));
    QString avisoSintegra, errosSped;
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.widget<QDateEdit>(QStringLiteral("dtpDatai"))->setDate(inicio);
        t.foca(QStringLiteral("dtpDataf"));
        t.clica(QStringLiteral("btnConfirmar"));
        avisoSintegra = a.dialogos.textos().last();
        EXPECT_EQ(t.texto(QStringLiteral("pnRod")),
                  QStringLiteral("Arquivo gerado com sucesso! Gravado em: ") +
                      QDir::toNativeSeparators(Caminhos::mapeia(QStringLiteral("C:\\SINTEGRA\\MOV") + hoje.toString(QStringLiteral("MM-yy")) + QStringLiteral(".TXT"))));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& s) {
            s.digita(QStringLiteral("edtFile"), sped);
            s.widget<QDateEdit>(QStringLiteral("DtRef"))->setDate(inicio);
            s.widget<QDateEdit>(QStringLiteral("DateTimePicker1"))->setDate(inicio);
            s.foca(QStringLiteral("DateTimePicker2"));
            EXPECT_EQ(s.texto(QStringLiteral("cbEstado")), QStringLiteral("SP"));
            s.clica(QStringLiteral("Gerar o arquivo do SPED Fiscal completo"));
            errosSped = s.texto(QStringLiteral("memoError"));
            s.janela()->close();
        }));
        t.clica(QStringLiteral("btnSped"));
        t.clica(QStringLiteral("btnCancelar"));
    }));
    p.menu({QStringLiteral("Estoque"), QStringLiteral("Módulo ECF"), QStringLiteral("Sintegra")});
    EXPECT_TRUE(avisoSintegra.startsWith(QStringLiteral("!!ATENÇÃO!!"))) << avisoSintegra.toStdString();

    // Every record 126 positions; the day's documents at the manual's positions: the purchase in a
    // 50 (CNPJ 3-16, date 31-38, state 39-40, model 41-42, number 46-51, CFOP 52-55, total 57-69); the
    // day's three NFC-e (the first sale's 99,50, the second's 39,80 issued offline and sent later,
    // the counter's 19,90) in one 61 (date 31-38, model 39-40, numbers 46-57, total 58-70), the
    // eight packets of coffee in its 61R (quantity 24-36, value 37-52); the coffee in a 75.
    const QStringList sintegra =
        linhasCrLf(Caminhos::mapeia(QStringLiteral("C:\\SINTEGRA\\MOV") + hoje.toString(QStringLiteral("MM-yy")) + QStringLiteral(".TXT")));
    QStringList tipos;
    for (const QString& l : sintegra) {
        EXPECT_EQ(l.size(), 126) << l.toStdString();
        tipos << (l.startsWith(QStringLiteral("61R")) ? QStringLiteral("61R") : l.left(2));
    }
    tipos.removeDuplicates();
    EXPECT_EQ(tipos, (QStringList{"10", "11", "50", "61", "61R", "75", "90"}));
    const QString r10 = sintegra.value(0);
    EXPECT_EQ(campo(r10, 3, 16), QStringLiteral("11222333000181"));
    EXPECT_EQ(campo(r10, 108, 123), inicio.toString(QStringLiteral("yyyyMMdd")) + inicio.addMonths(1).addDays(-1).toString(QStringLiteral("yyyyMMdd")));
    for (const QString& l : sintegra) {
        if (l.startsWith(QStringLiteral("50"))) {
            EXPECT_EQ(campo(l, 3, 16), QStringLiteral("11444777000161"));
            EXPECT_EQ(campo(l, 31, 38), aaaammdd);
            EXPECT_EQ(campo(l, 41, 42), QStringLiteral("01"));
            EXPECT_EQ(campo(l, 46, 51), QStringLiteral("005501"));
            EXPECT_EQ(campo(l, 39, 40), QStringLiteral("SP"));
            EXPECT_EQ(campo(l, 52, 55), QStringLiteral("1102"));   // a purchase inside the state
            EXPECT_EQ(campo(l, 57, 69), QStringLiteral("0000000025000"));
        } else if (l.startsWith(QStringLiteral("61R"))) {
            EXPECT_EQ(campo(l, 4, 9), hoje.toString(QStringLiteral("MMyyyy")));
            EXPECT_EQ(campo(l, 24, 36), QStringLiteral("0000000008000"));
            EXPECT_EQ(campo(l, 37, 52), QStringLiteral("0000000000015920"));
        } else if (l.startsWith(QStringLiteral("61"))) {
            EXPECT_EQ(campo(l, 31, 38), aaaammdd);
            EXPECT_EQ(campo(l, 39, 40), QStringLiteral("65"));
            EXPECT_EQ(campo(l, 58, 70), QStringLiteral("0000000015920"));
        } else if (l.startsWith(QStringLiteral("75"))) {
            EXPECT_EQ(campo(l, 33, 40), QStringLiteral("09012100"));   // the NCM
        }
    }
    // The 90s: the count of each record type, the last position the number of 90s.
    int r90 = 0;
    for (const QString& l : sintegra)
        if (l.startsWith(QStringLiteral("90"))) {
            ++r90;
            EXPECT_EQ(campo(l, 126, 126).toInt(), int(std::count_if(sintegra.begin(), sintegra.end(), [](const QString& x) { return x.startsWith(QStringLiteral("90")); })));
        }
    EXPECT_GE(r90, 1);

    // The SPED ICMS/IPI file of this month needs a layout the writer does not know: the window
    // says so in plain words, after the warning every fiscal file shows, and writes nothing.
    EXPECT_TRUE(errosSped.trimmed().isEmpty()) << errosSped.toStdString();
    EXPECT_FALSE(QFile::exists(sped));
    const QStringList textos = a.dialogos.textos();
    ASSERT_GE(textos.size(), 2);
    EXPECT_EQ(textos[textos.size() - 2], avisoSintegra);
    EXPECT_TRUE(textos.last().startsWith(QStringLiteral("O período %1 a %2 exige o leiaute ")
                                             .arg(inicio.toString(QStringLiteral("dd/MM/yyyy")),
                                                  inicio.addMonths(1).addDays(-1).toString(QStringLiteral("dd/MM/yyyy")))))
        << textos.last().toStdString();
    EXPECT_TRUE(textos.last().endsWith(QStringLiteral("Nenhum arquivo foi gravado."))) << textos.last().toStdString();
    a.mostra({avisoSintegra, avisoSintegra, textos.last()});
}
