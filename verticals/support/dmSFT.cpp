/*
 * Builds the four support register datasets, each from a query, its table and its key column, and
 * publishes the module through the global pointer dmSFT. RotulaColunas finds a dataset's titles by
 * its object name and puts them on the fields the query returned.
 */
#include "verticals/support/dmSFT.h"

#include "framework/GravacaoDados.h"
#include "framework/ModulosDados.h"

#include <tuple>
#include <vector>

TdmSFT* dmSFT = nullptr;

BALCORA_REGISTRA_MODULO(TdmSFT)

TdmSFT::TdmSFT(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmSFT"));
    cdsTpContrato = NovoRegistro(this, QStringLiteral("cdsTpContrato"), QStringLiteral("SELECT * FROM SFT_TIPOCONTRATO ORDER BY NOME"),
                                 QStringLiteral("SFT_TIPOCONTRATO"), QStringLiteral("CODTIPOCONTRATO"));
    cdsIndice = NovoRegistro(this, QStringLiteral("cdsIndice"), QStringLiteral("SELECT CODINDICE, NOME, INDICE FROM SFT_INDICE ORDER BY NOME"),
                             QStringLiteral("SFT_INDICE"), QStringLiteral("CODINDICE"));
    cdsSoftware = NovoRegistro(this, QStringLiteral("cdsSoftware"),
                               QStringLiteral("SELECT CODSOFTWARE, NOME, VERSAO, PRODUTO FROM SFT_SOFTWARE ORDER BY NOME"),
                               QStringLiteral("SFT_SOFTWARE"), QStringLiteral("CODSOFTWARE"));
    cdsTecnico = NovoRegistro(this, QStringLiteral("cdsTecnico"),
                              QStringLiteral("SELECT ID_FUNCIONARIO, APELIDO FROM USR_FUNCIONARIO ORDER BY APELIDO"),
                              QStringLiteral("USR_FUNCIONARIO"), QStringLiteral("ID_FUNCIONARIO"));
    dmSFT = this;
}

TdmSFT::~TdmSFT()
{
    // Clears the global only when it still points here, so destroying an older module after a
    // newer one was built leaves the newer one reachable.
    if (dmSFT == this) dmSFT = nullptr;
}

void TdmSFT::RotulaColunas(DataSet* ds)
{
    // Field, title, shown even when it is a code.
    using Rotulos = std::vector<std::tuple<const char*, const char*, bool>>;
    // Built on the first call and reused. A dataset whose object name is not a key gets an empty
    // list and keeps its titles.
    static const QHash<QString, Rotulos> rotulos = {
        {QStringLiteral("cdsTpContrato"),
         {{"NOME", "Tipo de Contrato", false}, {"CODENSSERVICO", "Serviço", true}, {"CODPLANOCONTA", "PLANO DE CONTA", true},
          {"CODCENTROCUSTO", "CENTRO DE CUSTO", true}}},
        {QStringLiteral("cdsIndice"), {{"NOME", "Nome", false}, {"INDICE", "Índice", true}}},
        {QStringLiteral("cdsSoftware"), {{"CODSOFTWARE", "Código", true}, {"NOME", "Nome", false}, {"VERSAO", "Versão", true},
                                         {"PRODUTO", "Produto", true}}},
        {QStringLiteral("cdsTecnico"), {{"ID_FUNCIONARIO", "Código", true}, {"APELIDO", "Apelido", false}}},
    };
    for (const auto& [campo, rotulo, mostra] : rotulos.value(ds->objectName())) {
        Campo* c = ds->FindField(QLatin1String(campo));
        // A listed column that the dataset lacks is skipped, so a narrower query needs no change
        // here.
        if (!c) continue;
        c->setDisplayLabel(QString::fromUtf8(rotulo));
        // Columns listed with false keep whatever Tag they already had; nothing here resets it.
        if (mostra) c->Tag = 1;
    }
}
