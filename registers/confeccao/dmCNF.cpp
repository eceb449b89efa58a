/*
 * Creates the two lookup data sets of the clothing store, each with its key and a labelled NOME
 * field, and publishes the module through the global dmCNF pointer for as long as it lives.
 */
#include "registers/confeccao/dmCNF.h"

#include "framework/GravacaoDados.h"
#include "framework/ModulosDados.h"
#include "framework/RotinasDados.h"
#include "framework/formSplash.h"

TdmCNF* dmCNF = nullptr;

BALCORA_REGISTRA_MODULO(TdmCNF)

TdmCNF::TdmCNF(QObject* parent) : QObject(parent)
{
    dmCNF = this;
    AtualizaSplash(QStringLiteral("Criando ambiente de confecção..."));
    cdsCartao = NovoRegistro(this, QStringLiteral("cdsCartao"), QStringLiteral("SELECT CODCARTAO, NOME FROM CNF_CARTAO ORDER BY NOME"),
                             QStringLiteral("CNF_CARTAO"), QStringLiteral("CODCARTAO"));
    cdsParentesco = NovoRegistro(this, QStringLiteral("cdsParentesco"),
                                 QStringLiteral("SELECT CODPARENTESCO, NOME FROM CNF_PARENTESCO ORDER BY NOME"),
                                 QStringLiteral("CNF_PARENTESCO"), QStringLiteral("CODPARENTESCO"));
    for (DataSet* ds : {cdsCartao, cdsParentesco}) ds->adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto, 30).setDisplayLabel(QStringLiteral("Nome"));
    FechaTabelas(this);
}

TdmCNF::~TdmCNF()
{
    // Cleared only while it still refers to this object, so destroying an older instance does not
    // wipe out the pointer to a newer one.
    if (dmCNF == this) dmCNF = nullptr;
}
