/*
 * Builds the three datasets of the event registers as one module, reachable through the global
 * dmPRO from its construction to its destruction. The hall and promoter datasets are also entered
 * in the auxiliary registers' menu.
 */
#include "sales/dmPRO.h"

#include "framework/GravacaoDados.h"
#include "framework/ModulosDados.h"
#include "registers/CadastrosAuxiliares.h"

TdmPRO* dmPRO = nullptr;

TdmPRO::TdmPRO(QObject* parent) : QObject(parent)
{
    dmPRO = this;
    cdsTipoEvento = NovoDataSet(this, QStringLiteral("SELECT * FROM PRO_TIPOEVENTO ORDER BY NOME"), QStringLiteral("cdsTipoEvento"));
    cdsSalao = NovoRegistro(this, QStringLiteral("cdsSalao"), QStringLiteral("SELECT * FROM PRO_SALAOEVENTO"), QStringLiteral("PRO_SALAOEVENTO"),
                            QStringLiteral("CODSALAOEVENTO"));
    cdsPromoter = NovoRegistro(this, QStringLiteral("cdsPromoter"), QStringLiteral("SELECT * FROM PRO_PROMOTER"), QStringLiteral("PRO_PROMOTER"),
                               QStringLiteral("CODPROMOTER"));
}

TdmPRO::~TdmPRO()
{
    // Only the instance the global still points to clears it, so destroying an older module cannot
    // blank a newer one.
    if (dmPRO == this) dmPRO = nullptr;
}

BALCORA_REGISTRA_MODULO(TdmPRO)

namespace {

// The halls and promoters in the main menu, under "Serviços em Festas/Eventos".
const bool registrado = [] {
    // This runs during static initialisation, so the entry carries a lambda that reads dmPRO when
    // called instead of a pointer taken now.
    CadastrosAuxiliares::Acrescenta({"SalaoFestas1Click", "Serviços em Festas/Eventos", "Salão de Festas/Igrejas", "Salão de Festas/Igrejas",
                                     [] { return dmPRO->cdsSalao; }, {QStringLiteral("Serviços em Festas/Eventos")}});
    CadastrosAuxiliares::Acrescenta({"Promoter1Click", "Serviços em Festas/Eventos", "Promoter", "Promoter", [] { return dmPRO->cdsPromoter; },
                                     {QStringLiteral("Serviços em Festas/Eventos")}});
    return true;
}();

} // namespace
