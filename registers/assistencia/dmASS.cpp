/*
 * Builds four simple lookup datasets, each over one ASS_ table in name order, and publishes the
 * module through the global dmASS from construction to destruction.
 */
#include "registers/assistencia/dmASS.h"

#include "framework/ModulosDados.h"
#include "framework/dmSYS.h"
#include "registers/veiculos/dmVCL.h"

TdmASS* dmASS = nullptr;

TdmASS::TdmASS(QObject* parent) : QObject(parent)
{
    dmASS = this;
    const auto g = DataSet::Gravacao::AplicaEMantem;
    cdsEquipamento = CriaCadastroSimples(this, QStringLiteral("SELECT * FROM ASS_EQUIPAMENTO ORDER BY NOME"),
                                         QStringLiteral("CODEQUIPAMENTO"), g);
    cdsModelo = CriaCadastroSimples(this, QStringLiteral("SELECT * FROM ASS_MODELO ORDER BY NOME"), QStringLiteral("CODMODELO"), g);
    cdsClassificacao1 = CriaCadastroSimples(this, QStringLiteral("SELECT * FROM ASS_CLASSIFICACAO1 ORDER BY NOME"),
                                            QStringLiteral("CODCLASSIFICACAO1"), g);
    cdsClassificacao2 = CriaCadastroSimples(this, QStringLiteral("SELECT * FROM ASS_CLASSIFICACAO2 ORDER BY NOME"),
                                            QStringLiteral("CODCLASSIFICACAO2"), g);
    // The model's key is drawn from a counter of its own name.
    cdsModelo->BeforePost = [](DataSet& d) {
        // Only an insertion draws a number, so editing a model keeps the key it already has.
        if (d.State() == DataSet::Estado::Insercao)
            d.FieldByName(QStringLiteral("CODMODELO")).SetAsInteger(dmSYS->NovoCodigo(QStringLiteral("CODMODELOEQUIPAMENTO")));
    };
}

TdmASS::~TdmASS()
{
    // The test matters when a second instance has taken over the global: destroying the older one
    // must not clear the newer one's pointer.
    if (dmASS == this) dmASS = nullptr;
}

BALCORA_REGISTRA_MODULO(TdmASS)
