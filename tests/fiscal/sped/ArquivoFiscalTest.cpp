#include "EmpresaPequena.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Sped;

TEST(SpedFiscalArquivo, Rascunho)
{
    QTemporaryDir dir;
    TFisSPEDFiscal sped;
    QStringList erros;
    sped.SetOnError([&](const QString& m) { erros << m; });
    sped.SetArquivo(dir.filePath("efd.txt"));
    sped.SetDT_INI(QDate(2019, 3, 1));
    sped.SetDT_FIN(QDate(2019, 3, 31));
    sped.IniciaGeracao();
    EmpresaPequena::preencheFiscal(sped, "013");
    sped.GeraArquivoTXT();
    const QStringList l = EmpresaPequena::lerLinhas(dir.filePath("efd.txt"));
    for (const QString& s : l) printf("%s\n", qPrintable(s));
    for (const QString& s : erros) printf("ERRO %s\n", qPrintable(s));
    EXPECT_EQ(EmpresaPequena::confereEstrutura(l), QString());
}
