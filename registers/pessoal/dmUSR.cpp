/*
 * Holds the datasets of the staff area and the fingerprint helpers that go with them. The
 * constructor creates the registers first, then the lists that depend on one staff member and the
 * payroll lines, giving each its defaults, lookups and posting rules. AbreCompanheiros points the
 * dependent lists at a staff member by a query parameter, and new rows take their owner from that
 * same parameter. Other code reaches the module through the global dmUSR, which is null while no
 * module exists.
 */
#include "registers/pessoal/dmUSR.h"

#include "framework/GravacaoDados.h"
#include "framework/ModulosDados.h"
#include "framework/Parametros.h"
#include "framework/dmGER.h"
#include "framework/dmSYS.h"
#include "framework/formSplash.h"
#include "platform/devices/LeitorBiometrico.h"
#include "platform/windows/Sistema.h"
#include "registers/confeccao/dmCNF.h"

#include <QSqlQuery>

TdmUSR* dmUSR = nullptr;

// A column must be named here to be a field read by cdsFuncionario, whose query puts this list in
// place of its %1.
QString ColunasFuncionario()
{
    return QStringLiteral(
        "ID_FUNCIONARIO, NOME, APELIDO, CODPERFIL, USUARIO, DTADMISSAO, DTDEMISSAO, COMISSAOPECA, COMISSAOSERVICO, OPERADOR_ECF, "
        "VENDEDOR_ECF, CPF, RG, ORGEXP, CTPS, SERIE, PIS, CNH, CATEGORIACNH, DTVENCIMENTO_CNH, DTNASCIMENTO, CODNATURAL, "
        "CODESTADOCIVIL, SEXO, PAI, MAE, LOGRADOURO, NUMERO, COMPLEMENTO, CEP, CODBAIRRO, CODCIDADE, TELEFONE, CELULAR, CAMISA, "
        "MANEQUIM, SAPATO, FOTO, CARGO, SALARIO, ABONO, CUSTO_HOMEM_HORA, CODCENTROCUSTO, CODSETOR, OBSERVACAO, HRENTRADA1, "
        "HRSAIDA1, HRENTRADA2, HRSAIDA2, HRENTRADAS, HRSAIDAS, BIOMETRIA, ORDENACAO_AGENDA, RAMAL");
}

bool TerminalBiometrico()
{
    const ParametrosLidos p({QStringLiteral("GE_BIOMETRIA"), QStringLiteral("DP_TERM_BIOMETRIA")});
    // With biometrics off no workstation counts as a reader terminal, whatever its name.
    if (!p[QStringLiteral("GE_BIOMETRIA")].Ligado()) return false;
    const QString termo = p[QStringLiteral("DP_TERM_BIOMETRIA")].Texto().trimmed().toUpper();
    // The parameter is a piece of the computer's name, compared without regard to case: "ponto"
    // matches "LOJA-PONTO2". The test for empty is needed because every text contains the empty
    // one, which would turn all workstations into terminals.
    return !termo.isEmpty() && Sistema::PegaNomeComputador().toUpper().contains(termo);
}

void IndexaDigitais(LeitorBiometrico& leitor)
{
    // Emptied first, so templates replaced or removed in the database do not linger in the
    // reader's index.
    leitor.limpaIndice();
    // Each template goes in with its staff member's id, which ties a fingerprint to a person.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, BIOMETRIA FROM USR_FUNCIONARIO WHERE BIOMETRIA IS NOT NULL"));
    while (q.next()) leitor.adicionaModelo(q.value(1).toString(), q.value(0).toInt());
}

namespace {

// A companion list of the current staff member: every row takes its ID_FUNCIONARIO.
DataSet* companheiro(QObject* dono, const char* nome, const QString& sql, const QString& tabela, const QStringList& chaves)
{
    DataSet* ds = NovoDataSet(dono, sql, QLatin1String(nome));
    ds->setTabelaAtualizacao(tabela);
    ds->setCamposChave(chaves);
    ConfiguraGravacao(*ds);
    // The owner comes from the query's parameter, not from the current row of cdsFuncionario.
    // AbreCompanheiros must have set it before a row is inserted, or the row would not belong to
    // the staff member on screen.
    ds->OnNewRecord = [](DataSet& d) { d.FieldByName(QStringLiteral("ID_FUNCIONARIO")).SetValue(d.parametro(QStringLiteral("ID_FUNCIONARIO"))); };
    return ds;
}

} // namespace

TdmUSR::TdmUSR(QObject* parent) : QObject(parent)
{
    // Set before the datasets are made: code reached from this constructor finds the module, but
    // its members only from the line that creates them onward.
    dmUSR = this;
    AtualizaSplash(QStringLiteral("Criando ambiente de funcionários..."));
    cdsFuncionario = NovoRegistro(this, QStringLiteral("cdsFuncionario"),
                                  QStringLiteral("SELECT %1 FROM USR_FUNCIONARIO ORDER BY NOME").arg(ColunasFuncionario()),
                                  QStringLiteral("USR_FUNCIONARIO"), QStringLiteral("ID_FUNCIONARIO"));
    cdsFuncionario->OnNewRecord = [](DataSet& d) { d.FieldByName(QStringLiteral("USUARIO")).SetValue(QStringLiteral("S")); };

    cdsSetor = NovoRegistro(this, QStringLiteral("cdsSetor"), QStringLiteral("SELECT CODSETOR, NOME FROM USR_SETOR ORDER BY NOME"),
                            QStringLiteral("USR_SETOR"), QStringLiteral("CODSETOR"));
    // Has to exist before cdsFunc_Rota, whose lookup receives this pointer; the same holds for
    // cdsProDesc and cdsFolha.
    cdsRota = NovoRegistro(this, QStringLiteral("cdsRota"), QStringLiteral("SELECT CODROTA, NOME, TIPOROTA FROM USR_ROTA ORDER BY NOME"),
                           QStringLiteral("USR_ROTA"), QStringLiteral("CODROTA"));
    cdsProDesc = NovoRegistro(this, QStringLiteral("cdsProDesc"),
                              QStringLiteral("SELECT CODPRODESC, NOME, TIPO, VALOR, FATOR, INCIDENCIA, CODPLANOCONTA FROM USR_PRODESC ORDER BY NOME"),
                              QStringLiteral("USR_PRODESC"), QStringLiteral("CODPRODESC"));
    // A new item starts as 'P', which the payroll summary adds up as earnings; 'D' is what it adds
    // up as deductions.
    cdsProDesc->OnNewRecord = [](DataSet& d) { d.FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("P")); };

    cdsFunc_Dependente = companheiro(this, "cdsFunc_Dependente",
                                     QStringLiteral("SELECT CODFUNCDEPENDENTE, ID_FUNCIONARIO, NOME, SEXO, DTNASCIMENTO, CODPARENTESCO "
                                                    "FROM USR_DEPENDENTE WHERE ID_FUNCIONARIO = :ID_FUNCIONARIO ORDER BY NOME"),
                                     QStringLiteral("USR_DEPENDENTE"), {QStringLiteral("CODFUNCDEPENDENTE")});
    // The number is drawn only when a new row is posted, so an abandoned insertion uses none, and
    // a row being edited keeps its own.
    cdsFunc_Dependente->BeforePost = [](DataSet& d) {
        if (d.State() == DataSet::Estado::Insercao && d.FieldByName(QStringLiteral("CODFUNCDEPENDENTE")).IsNull())
            d.FieldByName(QStringLiteral("CODFUNCDEPENDENTE")).SetAsInteger(dmSYS->NovoCodigo(QStringLiteral("CODFUNCDEPENDENTE")));
    };
    cdsFunc_Dependente->adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto, 50).setDisplayLabel(QStringLiteral("Nome do Dependente"));
    cdsFunc_Dependente->adicionaCampo(QStringLiteral("SEXO"), TipoCampo::Texto, 1).setDisplayLabel(QStringLiteral("Sexo"));
    cdsFunc_Dependente->adicionaCampo(QStringLiteral("DTNASCIMENTO"), TipoCampo::Data).setDisplayLabel(QStringLiteral("Dt.Nascimento"));
    // Without the dmCNF module the list still works but has no PARENTESCO field, only the code.
    // That module must therefore exist before this one for the name to show.
    if (dmCNF)
        cdsFunc_Dependente
            ->adicionaLookup(QStringLiteral("PARENTESCO"), TipoCampo::Texto, dmCNF->cdsParentesco, QStringLiteral("CODPARENTESCO"),
                             QStringLiteral("NOME"), QStringLiteral("CODPARENTESCO"))
            .setDisplayLabel(QStringLiteral("Parentesco"));
    // Staff member and route together are the key, so the row needs no number of its own.
    cdsFunc_Rota = companheiro(this, "cdsFunc_Rota",
                               QStringLiteral("SELECT ID_FUNCIONARIO, CODROTA FROM USR_FUNCROTA WHERE ID_FUNCIONARIO = :ID_FUNCIONARIO"),
                               QStringLiteral("USR_FUNCROTA"), {QStringLiteral("ID_FUNCIONARIO"), QStringLiteral("CODROTA")});
    cdsFunc_Rota
        ->adicionaLookup(QStringLiteral("NOMEROTA"), TipoCampo::Texto, cdsRota, QStringLiteral("CODROTA"), QStringLiteral("NOME"),
                         QStringLiteral("CODROTA"))
        .setDisplayLabel(QStringLiteral("Rota"));
    cdsFunc_Setor = companheiro(this, "cdsFunc_Setor",
                                QStringLiteral("SELECT ID_FUNCIONARIO, CODCENTROCUSTO, COMISSAO FROM USR_USUARIOSETOR "
                                               "WHERE ID_FUNCIONARIO = :ID_FUNCIONARIO"),
                                QStringLiteral("USR_USUARIOSETOR"), {QStringLiteral("ID_FUNCIONARIO"), QStringLiteral("CODCENTROCUSTO")});
    // As with the relationship above, the CENTROCUSTO name field exists only if dmGER was created
    // earlier.
    if (dmGER)
        cdsFunc_Setor
            ->adicionaLookup(QStringLiteral("CENTROCUSTO"), TipoCampo::Texto, dmGER->cdsCentroCusto, QStringLiteral("CODCENTROCUSTO"),
                             QStringLiteral("NOME"), QStringLiteral("CODCENTROCUSTO"))
            .setDisplayLabel(QStringLiteral("Centro de Custo"));
    cdsFunc_Setor->adicionaCampo(QStringLiteral("COMISSAO"), TipoCampo::Moeda, 15, 2).setDisplayLabel(QStringLiteral("Comissão"));

    // Needs two parameters, the staff member and DATA, which is compared with MESANO.
    // AbreCompanheiros does not touch this dataset, so whoever opens it sets both.
    cdsFolha = NovoRegistro(this, QStringLiteral("cdsFolha"),
                            QStringLiteral("SELECT ID_FOLHA, ID_FUNCIONARIO, CODPRODESC, MESANO, DESCRICAO, QUANTIDADE, VALOR FROM USR_FOLHA "
                                           "WHERE ID_FUNCIONARIO = :ID_FUNCIONARIO AND MESANO = :DATA ORDER BY ID_FOLHA"),
                            QStringLiteral("USR_FOLHA"), QStringLiteral("ID_FOLHA"));
    cdsFolha->adicionaCalculado(QStringLiteral("VALORTOTAL"), TipoCampo::Moeda, 0, 2);
    cdsFolha->adicionaLookup(QStringLiteral("TIPOPRODESC"), TipoCampo::Texto, cdsProDesc, QStringLiteral("CODPRODESC"),
                             QStringLiteral("TIPO"), QStringLiteral("CODPRODESC"));
    // Quantity 2 at 50 gives 100. The payroll summary multiplies the same two columns in its SQL,
    // so a change to this rule has to be made in both places.
    cdsFolha->OnCalcFields = [](DataSet& d) {
        d.FieldByName(QStringLiteral("VALORTOTAL"))
            .SetAsCurrency(d.FieldByName(QStringLiteral("QUANTIDADE")).AsCurrency() * d.FieldByName(QStringLiteral("VALOR")).AsCurrency());
    };
    // Assigning a handler replaces the one already on the dataset, so the one from NovoRegistro is
    // kept and run first. It is called without a test, and must therefore be there.
    const auto chaveFolha = cdsFolha->BeforePost;
    cdsFolha->BeforePost = [chaveFolha](DataSet& d) {
        chaveFolha(d);
        Campo& desc = d.FieldByName(QStringLiteral("DESCRICAO"));
        // A null description stays null instead of turning into an empty text.
        if (!desc.IsNull()) desc.SetValue(desc.AsString().toUpper());
        Campo& qtd = d.FieldByName(QStringLiteral("QUANTIDADE"));
        // A zero quantity would make the line worth nothing; it becomes 1, so a value of 80 counts
        // as 80.
        if (qtd.AsCurrency().isZero()) qtd.SetAsCurrency(Currency(1));
    };
}

TdmUSR::~TdmUSR()
{
    // Clears the pointer only if it still refers to this object, so destroying an older module
    // does not cut off a newer one.
    if (dmUSR == this) dmUSR = nullptr;
}

void TdmUSR::AbreCompanheiros(int idFuncionario)
{
    for (DataSet* ds : {cdsFunc_Dependente, cdsFunc_Rota, cdsFunc_Setor}) {
        // A list already open for this person is left as it is, without another query. Both tests
        // count: a closed list may still hold the same id in its parameter.
        if (ds->Active() && ds->parametro(QStringLiteral("ID_FUNCIONARIO")).toInt() == idFuncionario) continue;
        // Closed before the parameter changes, so that Open runs the query again with the new id.
        ds->Close();
        ds->setParametro(QStringLiteral("ID_FUNCIONARIO"), idFuncionario);
        ds->Open();
    }
}

BALCORA_REGISTRA_MODULO(TdmUSR)
