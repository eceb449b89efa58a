/*
 * Creates the five lookup datasets when the module is built, each from a query sorted by NOME, its
 * table and its key column, and makes the module reachable through the global dmCOP. RotulaColunas
 * later finds the titles of a dataset by its object name, so the names given in the constructor
 * and the keys of the title table must stay equal.
 */
#include "verticals/cooperative/dmCOP.h"

#include "framework/GravacaoDados.h"
#include "framework/ModulosDados.h"

#include <tuple>
#include <vector>

// Null until a module has been constructed, and again after the current one is destroyed.
TdmCOP* dmCOP = nullptr;

BALCORA_REGISTRA_MODULO(TdmCOP)

TdmCOP::TdmCOP(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmCOP"));
    cdsAcessorio = NovoRegistro(this, QStringLiteral("cdsAcessorio"), QStringLiteral("SELECT * FROM COP_ACESSORIO ORDER BY NOME"),
                                QStringLiteral("COP_ACESSORIO"), QStringLiteral("CODACESSORIO"));
    cdsAdicional = NovoRegistro(this, QStringLiteral("cdsAdicional"), QStringLiteral("SELECT * FROM COP_ADICIONAL ORDER BY NOME"),
                                QStringLiteral("COP_ADICIONAL"), QStringLiteral("CODADICIONAL"));
    cdsCategoria = NovoRegistro(this, QStringLiteral("cdsCategoria"), QStringLiteral("SELECT * FROM COP_CATEGORIA ORDER BY NOME"),
                                QStringLiteral("COP_CATEGORIA"), QStringLiteral("CODCATVEICULO"));
    cdsGrupo = NovoRegistro(this, QStringLiteral("cdsGrupo"), QStringLiteral("SELECT * FROM COP_GRUPOVEICULO ORDER BY NOME"),
                            QStringLiteral("COP_GRUPOVEICULO"), QStringLiteral("CODGRUVEICULO"));
    cdsTipoRateio = NovoRegistro(this, QStringLiteral("cdsTipoRateio"), QStringLiteral("SELECT * FROM COP_TIPORATEIO ORDER BY NOME"),
                                 QStringLiteral("COP_TIPORATEIO"), QStringLiteral("CODTIPORATEIO"));
    dmCOP = this;
}

TdmCOP::~TdmCOP()
{
    // The newest instance owns the pointer. If a second module was created, destroying the first
    // must not clear it.
    if (dmCOP == this) dmCOP = nullptr;
}

void TdmCOP::RotulaColunas(DataSet* ds)
{
    // Field, title, shown even when it is a code.
    using Rotulos = std::vector<std::tuple<const char*, const char*, bool>>;
    // Built on the first call and kept. The accented titles are plain char literals, hence the
    // conversion from UTF-8 below.
    static const QHash<QString, Rotulos> rotulos = {
        {QStringLiteral("cdsAcessorio"), {{"NOME", "Acessório", false}}},
        {QStringLiteral("cdsAdicional"),
         {{"NOME", "Adicional", false}, {"CODCENTROCUSTO", "Centro de Custo", true}, {"CODPLANOCONTA", "Plano de Conta", true}}},
        {QStringLiteral("cdsCategoria"), {{"NOME", "Categoria", false}, {"ADD_MENSALIDADE", "Adic.Mensalid.", true}}},
        {QStringLiteral("cdsGrupo"),
         {{"NOME", "Grupo", false}, {"VALORREFERENCIAI", "Valor Inicial", true}, {"VALORREFERENCIA", "Valor Final", true},
          {"COTAS", "Nº Cotas", true}, {"VALORMENSALIDADE", "Valor Mensalidade", true}}},
        {QStringLiteral("cdsTipoRateio"),
         {{"CODTIPORATEIO", "Código", true}, {"NOME", "Descrição do Rateio", false}, {"TIPOVALOR", "Déb/Créd (C/D)", true},
          {"CODPLANOCONTA", "Plano de Conta", true}}},
    };
    // A dataset with a name not in the table yields an empty list, so nothing is changed.
    for (const auto& [campo, rotulo, mostra] : rotulos.value(ds->objectName())) {
        Campo* c = ds->FindField(QLatin1String(campo));
        // A title whose column is absent from the dataset is passed over and the rest are still
        // applied.
        if (!c) continue;
        c->setDisplayLabel(QString::fromUtf8(rotulo));
        if (mostra) c->Tag = 1;
    }
}
