/*
 * Builds the datasets over six freight lookup tables, each from a query, a table name and a key
 * column, and publishes the module through the global dmTRA while it exists. RotulaColunas later
 * titles the columns of four of them. It picks the titles by the dataset's object name, so a
 * dataset renamed in the constructor must be renamed in that table too.
 */
#include "verticals/freight/dmTRA.h"

#include "framework/GravacaoDados.h"
#include "framework/ModulosDados.h"

#include <tuple>
#include <vector>

TdmTRA* dmTRA = nullptr;

BALCORA_REGISTRA_MODULO(TdmTRA)

TdmTRA::TdmTRA(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmTRA"));
    cdsCategoria = NovoRegistro(this, QStringLiteral("cdsCategoria"), QStringLiteral("SELECT * FROM TRA_CATEGORIA ORDER BY NOME"),
                                QStringLiteral("TRA_CATEGORIA"), QStringLiteral("CODCATVEICULO"));
    cdsCatOco = NovoRegistro(this, QStringLiteral("cdsCatOco"), QStringLiteral("SELECT * FROM TRA_CATEGORIA_OCORRENCIA ORDER BY NOME"),
                             QStringLiteral("TRA_CATEGORIA_OCORRENCIA"), QStringLiteral("CODCATOCORRENCIA"));
    cdsTipoImp = NovoRegistro(this, QStringLiteral("cdsTipoImp"), QStringLiteral("SELECT * FROM TRA_TIPOIMPOSTO ORDER BY CODIMPOSTO"),
                              QStringLiteral("TRA_TIPOIMPOSTO"), QStringLiteral("CODIMPOSTO"));
    // Brackets come grouped by tax and, within one, from the lowest starting base up. This is the
    // one register that passes a further name, CODFAIXAIMPOSTO, besides its key column CODFAIXA.
    cdsTabImp = NovoRegistro(this, QStringLiteral("cdsTabImp"),
                             QStringLiteral("SELECT * FROM TRA_IMPOSTO ORDER BY CODIMPOSTO, BASEINICIAL"), QStringLiteral("TRA_IMPOSTO"),
                             QStringLiteral("CODFAIXA"), QStringLiteral("CODFAIXAIMPOSTO"));
    cdsUnidade = NovoRegistro(this, QStringLiteral("cdsUnidade"), QStringLiteral("SELECT * FROM TRA_UNIDADE ORDER BY NOME"),
                              QStringLiteral("TRA_UNIDADE"), QStringLiteral("CODUNIDADE"));
    cdsTO = NovoRegistro(this, QStringLiteral("cdsTO"), QStringLiteral("SELECT * FROM TRA_TIPOOCORRENCIA ORDER BY CODTIPOOCORRENCIA"),
                         QStringLiteral("TRA_TIPOOCORRENCIA"), QStringLiteral("CODTIPOOCORRENCIA"));
    dmTRA = this;
}

TdmTRA::~TdmTRA()
{
    // Cleared only if it still points here, so destroying an older instance does not unhook a
    // newer one.
    if (dmTRA == this) dmTRA = nullptr;
}

void TdmTRA::RotulaColunas(DataSet* ds)
{
    // Field, title, shown even when it is a code.
    using Rotulos = std::vector<std::tuple<const char*, const char*, bool>>;
    static const QHash<QString, Rotulos> rotulos = {
        {QStringLiteral("cdsCategoria"), {{"NOME", "Categoria de Veículo", false}}},
        {QStringLiteral("cdsCatOco"), {{"NOME", "Categoria de Ocorrência", false}}},
        {QStringLiteral("cdsTipoImp"),
         {{"CODIMPOSTO", "Código", true}, {"NOME", "Imposto", false}, {"REDUCAOBASECALC", "Redução B.Cálculo", true},
          {"CATEGORIA", "Categ.F,J,A", true}, {"CODPLANOCONTA", "Plano de Contas", true}}},
        {QStringLiteral("cdsTabImp"),
         {{"CODIMPOSTO", "Imposto", true}, {"BASEINICIAL", "Base Inicial", true}, {"BASEFINAL", "Base Final", true},
          {"ALIQUOTA", "Alíquota", true}, {"VALORDEDUCAO", "Dedução", true}, {"DEDUCAO_POR_DEP", "Dedução por Dependente", true}}},
    };
    // A dataset without an entry, such as cdsUnidade or cdsTO, gets an empty list and is left
    // untouched.
    for (const auto& [campo, rotulo, mostra] : rotulos.value(ds->objectName())) {
        Campo* c = ds->FindField(QLatin1String(campo));
        // A column the open query does not return is passed over; the remaining titles are still
        // set.
        if (!c) continue;
        c->setDisplayLabel(QString::fromUtf8(rotulo));
        if (mostra) c->Tag = 1;
    }
}
