/*
 * Creates the datasets behind the vehicle, animal and database-view registers, grouped in three
 * modules. Each constructor publishes its module in a global pointer and builds the datasets as
 * its own children, mostly through CriaCadastroSimples. A dataset that serves as the source of
 * another's lookup is created before the lookup is attached. The constructors don't open any of
 * them; forms open what they need.
 */
#include "registers/veiculos/dmVCL.h"

#include "framework/GravacaoDados.h"
#include "framework/ModulosDados.h"
#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "framework/formSplash.h"

TdmVCL* dmVCL = nullptr;
TdmRAC* dmRAC = nullptr;
TdmREL* dmREL = nullptr;

DataSet* CriaCadastroSimples(QObject* dono, const QString& sql, const QString& chave, DataSet::Gravacao gravacao)
{
    // Without dmSYS the dataset gets an empty connection, so it can still be constructed. Posting
    // a new row does need dmSYS, for the key.
    auto* ds = new DataSet(dmSYS ? dmSYS->SQLConn : QSqlDatabase(), sql, dono);
    ds->setGravacao(gravacao);
    // The key is drawn only when a new row is posted, so an abandoned insert uses up no code and
    // an edited row keeps its own. chave is captured by value because the handler outlives this
    // call.
    ds->BeforePost = [chave](DataSet& d) {
        if (d.State() == DataSet::Estado::Insercao) d.FieldByName(chave).SetAsInteger(dmSYS->NovoCodigo(chave));
    };
    ds->OnPostError = PostError;
    ds->OnReconcileError = ReconcileError;
    return ds;
}

TdmVCL::TdmVCL(QObject* parent) : QObject(parent)
{
    dmVCL = this;
    AtualizaSplash(QStringLiteral("Criando ambiente de veículos..."));
    const auto g = DataSet::Gravacao::AplicaEMantem;
    auto simples = [this, g](const QString& tabela, const QString& chave) {
        return CriaCadastroSimples(this, QStringLiteral("SELECT * FROM %1 ORDER BY NOME").arg(tabela), chave, g);
    };
    cdsCarburacao = simples(QStringLiteral("VCL_CARBURACAO"), QStringLiteral("CODCARBURACAO"));
    cdsCombustivel = simples(QStringLiteral("VCL_COMBUSTIVEL"), QStringLiteral("CODCOMBUSTIVEL"));
    cdsCor = simples(QStringLiteral("VCL_COR"), QStringLiteral("CODCOR"));
    cdsMarca = simples(QStringLiteral("VCL_MARCA"), QStringLiteral("CODMARCA"));
    cdsMotor = simples(QStringLiteral("VCL_MOTOR"), QStringLiteral("CODMOTOR"));
    cdsModelo = simples(QStringLiteral("VCL_MODELO"), QStringLiteral("CODMODELO"));
    // Gives each model a MARCA text field, found by matching its CODMARCA in cdsMarca and taking
    // NOME. This is why cdsMarca is created first, and a form showing MARCA should have it open
    // too.
    cdsModelo->adicionaLookup(QStringLiteral("MARCA"), TipoCampo::Texto, cdsMarca, QStringLiteral("CODMARCA"),
                              QStringLiteral("NOME"), QStringLiteral("CODMARCA"));
    cdsCategoriaVCL = simples(QStringLiteral("VCL_CATEGORIA"), QStringLiteral("CODCATEGORIAVCL"));
    cdsServico = simples(QStringLiteral("VCL_SERVICO"), QStringLiteral("CODSERVICO"));
    // The :ID parameter needs the customer's code before the dataset is opened.
    cdsBuscaVeiculo = new DataSet(dmSYS ? dmSYS->SQLConn : QSqlDatabase(),
                                  QStringLiteral("SELECT * FROM VW_CLIFORVEICULO WHERE ID_CLIFOR = :ID AND STATUS = 'ATIVO' ORDER BY PLACA"),
                                  this);
}

TdmVCL::~TdmVCL()
{
    // Clears the global only if it still points here, so destroying an older instance does not
    // disconnect a newer one.
    if (dmVCL == this) dmVCL = nullptr;
}

TdmRAC::TdmRAC(QObject* parent) : QObject(parent)
{
    dmRAC = this;
    AtualizaSplash(QStringLiteral("Criando ambiente de ração..."));
    const auto g = DataSet::Gravacao::AplicaECancela;
    cdsEspecie = CriaCadastroSimples(this, QStringLiteral("SELECT * FROM RAC_ESPECIE ORDER BY NOME"), QStringLiteral("CODESPECIE"), g);
    cdsPelagem = CriaCadastroSimples(this, QStringLiteral("SELECT * FROM RAC_PELAGEM ORDER BY NOME"), QStringLiteral("CODPELAGEM"), g);
    cdsVacina = CriaCadastroSimples(this, QStringLiteral("SELECT * FROM RAC_VACINA ORDER BY NOME"), QStringLiteral("CODVACINA"), g);
    cdsRaca = CriaCadastroSimples(this, QStringLiteral("SELECT * FROM RAC_RACA ORDER BY NOME"), QStringLiteral("CODRACA"), g);
    // Breeds show their species by name, through the same kind of lookup as models and makes.
    cdsRaca->adicionaLookup(QStringLiteral("ESPECIE"), TipoCampo::Texto, cdsEspecie, QStringLiteral("CODESPECIE"),
                            QStringLiteral("NOME"), QStringLiteral("CODESPECIE"));
}

TdmRAC::~TdmRAC()
{
    if (dmRAC == this) dmRAC = nullptr;
}

TdmREL::TdmREL(QObject* parent) : QObject(parent)
{
    dmREL = this;
    AtualizaSplash(QStringLiteral("Criando ambiente de relatórios..."));
    // Sorted by sector and view instead of by name, unlike the other registers built with this
    // helper.
    cdsVwSetor = CriaCadastroSimples(this, QStringLiteral("SELECT * FROM REL_VWSETOR ORDER BY CODSETOR, ID_VISAO"),
                                     QStringLiteral("CODVWSETOR"), DataSet::Gravacao::AplicaECancela);
    // Reads Firebird's system table of columns. RDB$VIEW_CONTEXT is filled only for columns of
    // views, DISTINCT reduces the row per column to one per view, and TRIM removes the padding of
    // system names so that they match ID_VISAO.
    cdsVisoes = new DataSet(dmSYS ? dmSYS->SQLConn : QSqlDatabase(),
                            QStringLiteral("SELECT DISTINCT TRIM(RDB$RELATION_NAME) AS ID_VISAO FROM RDB$RELATION_FIELDS "
                                           "WHERE RDB$VIEW_CONTEXT IS NOT NULL ORDER BY 1"),
                            this);
    // Key and displayed value are both the view's name, so VISAO finds a match only while the view
    // exists in the database.
    cdsVwSetor->adicionaLookup(QStringLiteral("VISAO"), TipoCampo::Texto, cdsVisoes, QStringLiteral("ID_VISAO"),
                               QStringLiteral("ID_VISAO"), QStringLiteral("ID_VISAO"));
}

TdmREL::~TdmREL()
{
    if (dmREL == this) dmREL = nullptr;
}

BALCORA_REGISTRA_MODULO(TdmVCL)
BALCORA_REGISTRA_MODULO(TdmRAC)
BALCORA_REGISTRA_MODULO(TdmREL)
