/*
 * Creates the data sets of the fixed assets and links them, and publishes the module through a
 * global pointer while it lives. Kinds of asset are the master and their items the detail; both
 * hold their changes as pending until they are saved together. Lookups show names in place of
 * group, cost centre and section codes, so the data sets they read from have to be created first.
 */
#include "registers/patrimonio/dmPAT.h"

#include "framework/GravacaoDados.h"
#include "framework/ModulosDados.h"
#include "framework/dmGER.h"
#include "framework/dmSYS.h"
#include "framework/formSplash.h"

TdmPAT* dmPAT = nullptr;

namespace {
// Gives the data sets of this module one common setup, so that they all treat a refused save the
// same way.
DataSet* registro(QObject* dono, const char* nome, const QString& sql, const char* tabela, const char* chave)
{
    DataSet* ds = NovoRegistro(dono, QLatin1String(nome), sql, QLatin1String(tabela), QLatin1String(chave));
    ConfiguraGravacao(*ds, RecusaGravacao::Mantem);
    return ds;
}
} // namespace

TdmPAT::TdmPAT(QObject* parent) : QObject(parent)
{
    dmPAT = this;
    AtualizaSplash(QStringLiteral("Criando ambiente de patrimônio..."));
    cdsGrupoBens = registro(this, "cdsGrupoBens", QStringLiteral("SELECT CODGRUPOPATRIMONIO, NOME, DEPRECIACAO, TEMPO FROM PAT_GRUPOBENS ORDER BY NOME"),
                            "PAT_GRUPOBENS", "CODGRUPOPATRIMONIO");
    cdsSessao = registro(this, "cdsSessao", QStringLiteral("SELECT CODSESSAO, DESCRICAO FROM PAT_SESSAO ORDER BY DESCRICAO"), "PAT_SESSAO",
                         "CODSESSAO");
    // No master is linked here, so :ID, the item whose movements are wanted, has to be supplied
    // before opening.
    cdsItensMovimento = registro(this, "cdsItensMovimento",
                                 QStringLiteral("SELECT ID_ITENSMOVIMENTOPAT, ID_ITEMPATRIMONIO, ID_FUNCIONARIO, DTMOVIMENTO, MOTIVO, OBSERVACAO, "
                                                "RESPONSAVEL, DTRETORNO, ID_FUNCRETORNO FROM PAT_ITENSMOVIMENTO WHERE ID_ITEMPATRIMONIO = :ID "
                                                "ORDER BY DTMOVIMENTO"),
                                 "PAT_ITENSMOVIMENTO", "ID_ITENSMOVIMENTOPAT");
    // The kind and its items are written together by the register's save.
    cdsPatrimonio = registro(this, "cdsPatrimonio", QStringLiteral("SELECT ID_BEM, CODGRUPOPATRIMONIO, NOME FROM PAT_PATRIMONIO ORDER BY NOME"),
                             "PAT_PATRIMONIO", "ID_BEM");
    // Changes stay in memory until the save; the detail below has the same setting, since an item
    // written earlier could name a kind not yet in the table.
    cdsPatrimonio->setGravacao(DataSet::Gravacao::Pendente);
    // A new kind takes its key at once, so its new items can name it before it is saved.
    cdsPatrimonio->OnNewRecord = [](DataSet& d) { d.FieldByName(QStringLiteral("ID_BEM")).SetAsInteger(dmSYS->NovoCodigo(QStringLiteral("ID_BEM"))); };
    cdsPatrimonio->adicionaLookup(QStringLiteral("GRUPO"), TipoCampo::Texto, cdsGrupoBens, QStringLiteral("CODGRUPOPATRIMONIO"),
                                  QStringLiteral("NOME"), QStringLiteral("CODGRUPOPATRIMONIO"));
    cdsItensPatrimonio = registro(this, "cdsItensPatrimonio",
                                  QStringLiteral("SELECT ID_ITEMPATRIMONIO, ID_BEM, CODCENTROCUSTO, MARCA, MODELO, NUMSERIE, VALOR, DTAQUISICAO, "
                                                 "DTBAIXA, OBSERVACAO, VALORMERCADO, CODIGOINTERNO, CODSETOR, CODSESSAO FROM PAT_ITENSPATRIMONIO "
                                                 "WHERE ID_BEM = :ID_BEM ORDER BY ID_ITEMPATRIMONIO"),
                                  "PAT_ITENSPATRIMONIO", "ID_ITEMPATRIMONIO");
    cdsItensPatrimonio->setGravacao(DataSet::Gravacao::Pendente);
    // The current kind supplies :ID_BEM, so the items listed are those of that kind.
    cdsItensPatrimonio->setMestre(cdsPatrimonio, {QStringLiteral("ID_BEM")});
    cdsItensPatrimonio->OnNewRecord = [](DataSet& d) { d.FieldByName(QStringLiteral("DTAQUISICAO")).SetAsDate(DataServidor()); };
    // The cost centres belong to another module. If it does not exist yet, the CENTROCUSTO lookup
    // is left out and the rest still works, so dmGER must be created earlier for that field to be
    // present.
    if (dmGER)
        cdsItensPatrimonio->adicionaLookup(QStringLiteral("CENTROCUSTO"), TipoCampo::Texto, dmGER->cdsCentroCusto, QStringLiteral("CODCENTROCUSTO"),
                                           QStringLiteral("NOME"), QStringLiteral("CODCENTROCUSTO"));
    cdsItensPatrimonio->adicionaLookup(QStringLiteral("SESSAO"), TipoCampo::Texto, cdsSessao, QStringLiteral("CODSESSAO"),
                                       QStringLiteral("DESCRICAO"), QStringLiteral("CODSESSAO"));
}

TdmPAT::~TdmPAT()
{
    // Clears the global only if it still points to this object, so that destroying an older
    // instance does not drop a newer one.
    if (dmPAT == this) dmPAT = nullptr;
}

BALCORA_REGISTRA_MODULO(TdmPAT)
