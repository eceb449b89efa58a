/*
 * Checks that data modules are created in a fixed order, whatever the order of registration, with
 * each module's step run right after it.
 */
#include "framework/ModulosDados.h"

#include <gtest/gtest.h>

TEST(ModulosDados, CriaNaOrdemComAsEtapasDeCadaUm)
{
    QStringList feito;
    ModulosDados::Registra(QStringLiteral("TdmEST"), [&](QObject* dono) { feito << QStringLiteral("TdmEST"); return new QObject(dono); });
    ModulosDados::Registra(QStringLiteral("TdmGER"), [&](QObject* dono) { feito << QStringLiteral("TdmGER"); return new QObject(dono); });
    ModulosDados::RegistraEtapa(QStringLiteral("TdmCNT"), QStringLiteral("Configurando constantes..."), [&] { feito << QStringLiteral("constantes"); });
    ModulosDados::RegistraEtapa(QStringLiteral("TdmGER"), QStringLiteral("Depois do GER"), [&] { feito << QStringLiteral("ger"); });
    // An unknown name is refused at registration, before any creation starts.
    EXPECT_THROW(ModulosDados::Registra(QStringLiteral("TdmNAOEXISTE"), {}), std::invalid_argument);

    QObject dono;
    QStringList avisos;
    ModulosDados::CriaTodos(&dono, [&](const QString& t) { avisos << t; });
    // TdmGER comes before TdmEST, and TdmCNT (not built) still has its step in its place.
    EXPECT_EQ(feito, (QStringList{"TdmGER", "ger", "TdmEST", "constantes"}));
    // Only steps send a notice; creating TdmGER and TdmEST by itself sends none.
    EXPECT_EQ(avisos, (QStringList{"Depois do GER", "Configurando constantes..."}));
    // A step alone creates no object, so TdmCNT adds no child.
    EXPECT_EQ(dono.children().size(), 2);
}
