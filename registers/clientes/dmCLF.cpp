/*
 * Builds the data sets behind the customer and supplier register and reads one record into them.
 * The constructor makes the lookup lists first, then the master cdsCliFor, then the details linked
 * to it by ID_CLIFOR, and last the labels and the read-only search lists; this order matters
 * because each step takes pointers made by the one before. cria, criaLookup and criaDetalhe supply
 * the shared setup, in which a BeforePost handler draws the key of a new row from dmSYS. At run
 * time AbreCliFor drops the record on screen, sets the new id and opens the master followed by the
 * details asked for.
 */
#include "registers/clientes/dmCLF.h"

#include "platform/core/ValidadorDocumento.h"

#include "framework/GravacaoDados.h"
#include "framework/Busca.h"
#include "framework/ModulosDados.h"
#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "framework/formSplash.h"
#include "registers/clientes/BuscaCliFor.h"
#include "registers/clientes/EnderecoTexto.h"
#include <QSqlQuery>
#include "registers/clientes/RegrasCliFor.h"
#include "registers/assistencia/dmASS.h"
#include "registers/confeccao/dmCNF.h"

TdmCLF* dmCLF = nullptr;

namespace {

// Small adapters that let the same two error handlers be assigned to the events of the lookups,
// the details and the master alike.
void trataGravacao(DataSet& ds, const ErroBanco& e) { PostError(ds, e); }
void trataReconciliacao(DataSet& ds, const ErroBanco& e) { ReconcileError(ds, e); }

// Runs from BeforePost, while the row can still be changed. Date and hour come from the server, so
// stamps written by different workstations can be compared.
void carimbaAlteracao(DataSet& ds)
{
    ds.FieldByName(QStringLiteral("DT_INC_ALT")).SetAsDate(DataServidor());
    ds.FieldByName(QStringLiteral("HR_INC_ALT")).SetValue(HoraServidor());
}

// "S" for the first phone of the list, "N" for the others.
void marcaTelefonePrincipal(DataSet& ds)
{
    // The row must be a new one: on any other state the mark already stored is left as it is.
    // IsEmpty is asked while the new row is still unposted, so it is true just for the first
    // phone.
    if (ds.State() != DataSet::Estado::Insercao) return;
    ds.FieldByName(QStringLiteral("PRINCIPAL")).SetValue(ds.IsEmpty() ? QStringLiteral("S") : QStringLiteral("N"));
}

} // namespace

// dmCLF is set at once, before the data sets exist, so code called from here on must not count on
// a list created further down. A new lookup list belongs above the details that show names from
// it, and a new detail below cdsCliFor.
TdmCLF::TdmCLF(QObject* parent) : QObject(parent)
{
    dmCLF = this;
    AtualizaSplash(QStringLiteral("Criando ambiente de cliente e fornecedor..."));
    RegrasCliFor::RegistraExclusaoLogica();
    RegistraServicosCliFor();
    // Makes a plain code and name list. CLF_PROFISSAO with CODPROFISSAO becomes "SELECT
    // CODPROFISSAO, NOME FROM CLF_PROFISSAO ORDER BY NOME". The names go straight into the SQL
    // text, so pass constants. With no counter given, the key column's name is the counter's name
    // too.
    auto lista = [this](const QString& tabela, const QString& chave, const QString& contador = QString()) {
        return criaLookup(QStringLiteral("SELECT %1, NOME FROM %2 ORDER BY NOME").arg(chave, tabela), chave, contador);
    };
    cdsCategoria = criaLookup(QStringLiteral("SELECT CODCATEGORIA, NOME, TIPO FROM CLF_CATEGORIA ORDER BY NOME"),
                              QStringLiteral("CODCATEGORIA"));
    cdsEstadoCivil = lista(QStringLiteral("CLF_ESTADOCIVIL"), QStringLiteral("CODESTADOCIVIL"));
    cdsProfissao = lista(QStringLiteral("CLF_PROFISSAO"), QStringLiteral("CODPROFISSAO"));
    cdsTpResidencia = lista(QStringLiteral("CLF_TIPORESIDENCIA"), QStringLiteral("CODTIPORESIDENCIA"));
    cdsTpTelefone = lista(QStringLiteral("CLF_TIPOTELEFONE"), QStringLiteral("CODTIPOTELEFONE"));
    cdsTpEndereco = lista(QStringLiteral("CLF_TIPOENDERECO"), QStringLiteral("CODTIPOENDERECO"));
    // The key column has the same name as that of cdsTpEndereco just above, but the table is
    // another one. The separate counter keeps the two number sequences apart.
    cdsTipoEndereco = lista(QStringLiteral("CLF_CLIFORTIPOENDERECO"), QStringLiteral("CODTIPOENDERECO"),
                            QStringLiteral("CODCLIFORTIPOENDERECO"));
    cdsBairro = criaLookup(QStringLiteral("SELECT CODBAIRRO,NOME,DT_INC_ALT, HR_INC_ALT FROM  CLF_BAIRRO ORDER BY NOME"),
                           QStringLiteral("CODBAIRRO"));
    // Assigning BeforePost replaces the handler that cria installed, so the numbering of a new row
    // has to be repeated here. The stamp is outside the condition and is renewed on changes as
    // well as on insertions.
    cdsBairro->BeforePost = [](DataSet& ds) {
        if (ds.State() == DataSet::Estado::Insercao)
            ds.FieldByName(QStringLiteral("CODBAIRRO")).SetAsInteger(dmSYS->NovoCodigo(QStringLiteral("CODBAIRRO")));
        carimbaAlteracao(ds);
    };
    // NOMEUF names a city with its state: many cities share a name.
    cdsCidade = criaLookup(QStringLiteral("SELECT C.*, C.NOME || ' - ' || COALESCE(C.SIGLAESTADO, '') AS NOMEUF FROM CLF_CIDADE C "
                                          "ORDER BY C.NOME, C.SIGLAESTADO"),
                           QStringLiteral("CODCIDADE"));
    // Replaces the handler from cria in the same way as for the neighbourhoods: the new code is
    // drawn here or not at all.
    cdsCidade->BeforePost = [](DataSet& ds) {
        if (ds.State() == DataSet::Estado::Insercao)
            ds.FieldByName(QStringLiteral("CODCIDADE")).SetAsInteger(dmSYS->NovoCodigo(QStringLiteral("CODCIDADE")));
        carimbaAlteracao(ds);
    };
    // The empty key means that no counter is attached: a new state is posted with whatever its
    // fields hold.
    cdsEstado = criaLookup(QStringLiteral("SELECT * FROM CLF_ESTADO ORDER BY SIGLA"), QString());
    cdsBanco = criaLookup(QStringLiteral("SELECT * FROM CLF_BANCO ORDER BY NOME"), QStringLiteral("CODBANCO"));
    cdsCarta = criaLookup(QStringLiteral("SELECT * FROM CLF_CARTA"), QStringLiteral("CODCARTA"));
    cdsCarta->setObjectName(QStringLiteral("cdsCarta"));   // the letters register adds its "&Texto" button by this name
    cdsNac = criaLookup(QStringLiteral("SELECT * FROM CLF_NACIONALIDADE ORDER BY NOME"), QStringLiteral("CODNACIONALIDADE"));
    cdsClas = criaLookup(QStringLiteral("SELECT * FROM CLF_CLASSIFICACAO ORDER BY NOME"), QStringLiteral("CODCLASSIFICACAOCF"));
    // The pupil's page of a school: parents' schooling, colour/race and the school of origin.
    cdsGrauAluno = lista(QStringLiteral("ESC_GRAU"), QStringLiteral("CODGRAU"));
    cdsRacaAluno = lista(QStringLiteral("ESC_RACA"), QStringLiteral("CODRACAALUNO"));
    cdsEscolaOrigem = lista(QStringLiteral("ESC_ESCOLA"), QStringLiteral("CODESCOLA"));
    cdsEnderecoCad = criaLookup(QStringLiteral("SELECT * FROM  CLF_ENDERECO WHERE CODENDERECO = :CODENDERECO"),
                                QStringLiteral("CODENDERECO"));
    cdsEnderecoCad->setParametro(QStringLiteral("CODENDERECO"), 1);
    cdsSPC = criaLookup(QStringLiteral("SELECT * FROM CLF_SPC WHERE CODSPC = :ID"), QStringLiteral("CODSPC"));
    cdsBuscaSPC = cria(QStringLiteral("SELECT * FROM VW_SPC ORDER BY NOME"));
    cdsBuscaSPC->setObjectName(QStringLiteral("cdsBuscaSPC"));   // the collection area sets up its list's buttons by this name

    // The record.
    cdsCliFor = cria(QStringLiteral("SELECT * FROM CLF_CLIFOR\nWHERE ID_CLIFOR = :ID"));
    cdsCliFor->setTabelaAtualizacao(QStringLiteral("CLF_CLIFOR"));
    cdsCliFor->setCamposChave({QStringLiteral("ID_CLIFOR")});
    // Placeholder id, in force until AbreCliFor sets the id of the record wanted.
    cdsCliFor->setParametro(QStringLiteral("ID"), -1);
    cdsCliFor->OnPostError = trataGravacao;
    cdsCliFor->OnReconcileError = trataReconciliacao;
    // The master is made without a counter because its numbering does more than the standard
    // handler. ID_CLIFOR, the key that the details link to, is drawn on insertion; CODCF is a
    // second number, drawn separately below. A CODCF left null becomes 0, which stands for "not
    // numbered yet".
    cdsCliFor->BeforePost = [](DataSet& ds) {
        Campo& codcf = ds.FieldByName(QStringLiteral("CODCF"));
        if (ds.State() == DataSet::Estado::Insercao) {
            ds.FieldByName(QStringLiteral("ID_CLIFOR")).SetAsInteger(dmSYS->NovoCodigo(QStringLiteral("ID_CLIFOR")));
            ds.FieldByName(QStringLiteral("DTCADASTRO")).SetAsDate(DataServidor());
            if (codcf.IsNull()) codcf.SetAsInteger(0);
        }
        // This test is outside the insertion branch on purpose. A record posted without a name
        // keeps CODCF 0 and spends no number, then receives its code on a later post once NOME is
        // filled. A code other than 0 is kept. TIPO must be set before the post, since it decides
        // which counter is used.
        if (codcf.AsInteger() == 0 && !ds.FieldByName(QStringLiteral("NOME")).IsNull())
            codcf.SetAsInteger(NovoCodigoCliFor(ds.FieldByName(QStringLiteral("TIPO")).AsString()));
        carimbaAlteracao(ds);
    };
    // A cancelled edit leaves nothing to apply, in the master or in its lists.
    cdsCliFor->AfterCancel = [](DataSet& ds) { ds.CancelUpdates(); };

    cdsCliente = criaDetalhe(QStringLiteral("CLF_CLIENTE"));
    cdsPF = criaDetalhe(QStringLiteral("CLF_PESSOAFISICA"));
    cdsPJ = criaDetalhe(QStringLiteral("CLF_PESSOAJURIDICA"));
    // CPF and CNPJ are typed with their punctuation and kept as their digits.
    cdsPF->adicionaCampo(QStringLiteral("CPF"), TipoCampo::Texto).setEditMask(ValidadorDocumento::MascaraCPF);
    cdsPJ->adicionaCampo(QStringLiteral("CNPJ"), TipoCampo::Texto).setEditMask(ValidadorDocumento::MascaraCNPJ);
    // The counter is CODENDERECOCLIFOR while the key column is CODCLIFORENDERECO. The words are in
    // a different order, and making them equal would number new addresses from another counter.
    cdsEndCliFor = criaDetalhe(QStringLiteral("CLF_CLIFORENDERECO"), QStringLiteral("CODCLIFORENDERECO"),
                               QStringLiteral("CODCLIFORENDERECO"), QStringLiteral("CODENDERECOCLIFOR"));
    // The arguments after the list are its key, the column to show and the address's own column
    // that holds the code. BAIRRO is also read by OnCalcFields below, so cdsBairro must be open
    // when an address is calculated; AbreCliFor sees to that.
    cdsEndCliFor->adicionaLookup(QStringLiteral("BAIRRO"), TipoCampo::Texto, cdsBairro, QStringLiteral("CODBAIRRO"),
                                 QStringLiteral("NOME"), QStringLiteral("CODBAIRRO"));
    cdsEndCliFor->adicionaLookup(QStringLiteral("CIDADE"), TipoCampo::Texto, cdsCidade, QStringLiteral("CODCIDADE"),
                                 QStringLiteral("NOME"), QStringLiteral("CODCIDADE"));
    cdsEndCliFor->adicionaLookup(QStringLiteral("SIGLAESTADO"), TipoCampo::Texto, cdsCidade, QStringLiteral("CODCIDADE"),
                                 QStringLiteral("SIGLAESTADO"), QStringLiteral("CODCIDADE"));
    // Here the two code columns differ: the address keeps the code in CODTIPO, the list has it as
    // CODTIPOENDERECO.
    cdsEndCliFor->adicionaLookup(QStringLiteral("TIPOENDERECO"), TipoCampo::Texto, cdsTipoEndereco,
                                 QStringLiteral("CODTIPOENDERECO"), QStringLiteral("NOME"), QStringLiteral("CODTIPO"));
    cdsEndCliFor->adicionaCalculado(QStringLiteral("ENDCOMPLETO"), TipoCampo::Texto, 60);
    cdsEndCliFor->adicionaCalculado(QStringLiteral("ENDERECO2"), TipoCampo::Texto, 70);
    cdsEndCliFor->adicionaCalculado(QStringLiteral("ENDCOMPLETO2"), TipoCampo::Texto, 150);
    cdsEndCliFor->adicionaCalculado(QStringLiteral("ENDPRINCIPAL"), TipoCampo::Texto, 1);
    // Each text is cut to the size its field was declared with: 60, 70 and 150. ENDCOMPLETO is
    // simple joining, so "RUA A", 12 and "AP 3" give "RUA A 12 AP 3", while the other two are
    // composed by EnderecoTexto. Changing a declared size means changing the matching cut.
    cdsEndCliFor->OnCalcFields = [](DataSet& ds) {
        const QString rua = ds.FieldByName(QStringLiteral("LOGRADOURO")).AsString();
        const int numero = int(ds.FieldByName(QStringLiteral("NUMERO")).AsInteger());
        const QString complemento = ds.FieldByName(QStringLiteral("COMPLEMENTO")).AsString();
        ds.FieldByName(QStringLiteral("ENDCOMPLETO")).SetValue(
            (rua + QLatin1Char(' ') + ds.FieldByName(QStringLiteral("NUMERO")).AsString() + QLatin1Char(' ') + complemento).left(60));
        ds.FieldByName(QStringLiteral("ENDERECO2")).SetValue(EnderecoTexto::RuaNumero(rua, numero).left(70));
        ds.FieldByName(QStringLiteral("ENDCOMPLETO2")).SetValue(
            EnderecoTexto::Completo(rua, numero, complemento, ds.FieldByName(QStringLiteral("BAIRRO")).AsString()).left(150));
        // The main address is marked by the number 1, unlike the phones, whose PRINCIPAL holds "S"
        // or "N".
        ds.FieldByName(QStringLiteral("ENDPRINCIPAL"))
            .SetValue(ds.FieldByName(QStringLiteral("PRINCIPAL")).AsInteger() == 1 ? QStringLiteral("*") : QString());
    };
    cdsTelefoneCli = criaDetalhe(QStringLiteral("CLF_TELEFONE"), QStringLiteral("CODTELEFONE"), QStringLiteral("CODTELEFONE"),
                                 QStringLiteral("CODTELEFONE"));
    cdsTelefoneJur = criaDetalhe(QStringLiteral("CLF_TELEFONEJURIDICA"), QStringLiteral("CODTELEFONEJURIDICA"),
                                 QStringLiteral("CODTELEFONEJURIDICA"), QStringLiteral("CODTELEFONEJURIDICA"));
    // Personal and company phones live in different tables but behave alike, so both get the same
    // default, type name and star. A change made inside this loop reaches both lists.
    for (DataSet* fones : {cdsTelefoneCli, cdsTelefoneJur}) {
        fones->OnNewRecord = marcaTelefonePrincipal;
        fones->adicionaLookup(QStringLiteral("TIPOTELEFONE"), TipoCampo::Texto, cdsTpTelefone,
                              QStringLiteral("CODTIPOTELEFONE"), QStringLiteral("NOME"), QStringLiteral("CODTIPO"));
        fones->adicionaCalculado(QStringLiteral("FONEPRINCIPAL"), TipoCampo::Texto, 1);
        fones->OnCalcFields = [](DataSet& ds) {
            ds.FieldByName(QStringLiteral("FONEPRINCIPAL"))
                .SetValue(ds.FieldByName(QStringLiteral("PRINCIPAL")).AsString() == QLatin1String("S") ? QStringLiteral("*")
                                                                                                      : QString());
        };
    }
    cdsRefCliFor = criaDetalhe(QStringLiteral("CLF_REFERENCIA"), QStringLiteral("NOME"), QStringLiteral("CODREFERENCIA"));
    cdsCheque = criaDetalhe(QStringLiteral("CLF_POSSUICHEQUE"), QString(), QStringLiteral("CODCLIFORCHEQUE"));
    cdsCliforSocio = criaDetalhe(QStringLiteral("CLF_CLIFORSOCIO"), QString(), QStringLiteral("ID_SOCIO"));
    cdsImagem = criaDetalhe(QStringLiteral("CLF_CLIFORIMAGEM"));
    // The customer's id alone would match all of his pictures, so the picture column is part of
    // the key that tells one row from another. This is also why criaDetalhe is called without a
    // key and no counter is used.
    cdsImagem->setCamposChave({QStringLiteral("ID_CLIFOR"), QStringLiteral("IMAGEM")});
    cdsCliForConfeccao = criaDetalhe(QStringLiteral("CNF_CLIFORCONFECCAO"));
    cdsCliForCartao = criaDetalhe(QStringLiteral("CNF_CLIFORCARTAO"), QString(), QStringLiteral("CODCLIFORCARTAO"));
    cdsDependente = criaDetalhe(QStringLiteral("CNF_DEPENDENTE"), QString(), QStringLiteral("CODDEPENDENTE"));
    cdsBuscaVeiculo = criaDetalhe(QStringLiteral("VCL_CLIFORVEICULO"), QStringLiteral("PLACA"), QStringLiteral("ID_VEICULO"));
    cdsBuscaVeiculo->adicionaCalculado(QStringLiteral("STATUS2"), TipoCampo::Texto, 7);
    // A vehicle with no status counts as active. STATUS null or 1 shows "Ativo"; any other value,
    // such as 0, shows "Inativo".
    cdsBuscaVeiculo->OnCalcFields = [](DataSet& ds) {
        const Campo& s = ds.FieldByName(QStringLiteral("STATUS"));
        ds.FieldByName(QStringLiteral("STATUS2"))
            .SetValue(!s.IsNull() && s.AsInteger() != 1 ? QStringLiteral("Inativo") : QStringLiteral("Ativo"));
    };
    cdsAnimal = criaDetalhe(QStringLiteral("RAC_ANIMAL"), QStringLiteral("NOME"), QStringLiteral("ID_ANIMAL"));
    // A second-level detail: the vaccines follow the current row of cdsAnimal, not the customer
    // directly. It is made with cria because criaDetalhe would link it to cdsCliFor, so it also
    // lacks the two error handlers that criaDetalhe sets.
    cdsAnimalVacina = cria(QStringLiteral("SELECT * FROM RAC_ANIMALVACINA WHERE ID_ANIMAL = :ID_ANIMAL ORDER BY DTVACINA"),
                           QStringLiteral("ID_ANIMALVACINA"), QStringLiteral("ID_ANIMALVACINA"));
    cdsAnimalVacina->setMestre(cdsAnimal, {QStringLiteral("ID_ANIMAL")});
    cdsCliEquipamento = criaDetalhe(QStringLiteral("ASS_CLIFOREQUIPAMENTO"), QString(), QStringLiteral("CODCLIFOREQUIPAMENTO"));
    cdsContratoAss = criaDetalhe(QStringLiteral("ASS_CLIFORCONTRATO"), QStringLiteral("CODCONTRATO"), QStringLiteral("CODCONTRATO"));
    cdsCliForSoftware = criaDetalhe(QStringLiteral("SFT_CLIFORSOFTWARE"));
    cdsCliForSoftware->setCamposChave({QStringLiteral("ID_CLIFOR"), QStringLiteral("CODSOFTWARE")});
    // Every contract of the customer, beside its installed software: the register shows those of
    // the current software (filtered), and the rows of several software wait together for the
    // customer's save.
    cdsCliForContrato = criaDetalhe(QStringLiteral("SFT_CLIFORCONTRATO"), QStringLiteral("CODCONTRATO"), QStringLiteral("CODCONTRATO"));
    cdsCliForSoftware->BeforeDelete = [this](DataSet& sw) {
        // The software's contracts go with it.
        DataSet* c = cdsCliForContrato;
        // With the contracts closed there is nothing to walk through, and the software row is
        // deleted alone.
        if (!c->Active()) return;
        // The code is copied before any contract is touched, so the comparisons in the loop do not
        // depend on the software row again.
        const QVariant cod = sw.FieldByName(QStringLiteral("CODSOFTWARE")).Value();
        // A contract still being typed is given up first, so the walk starts with no row in edit.
        if (c->emEdicao()) c->Cancel();
        // The filter shows the contracts of the current software. It is lifted so that the loop
        // sees the whole list and compares codes itself, and its former state is put back at the
        // end.
        const bool filtrado = c->Filtered();
        c->setFiltered(false);
        // The loop moves on by itself just when a row is kept, since after Delete the following
        // row takes the place of the deleted one. With contracts of software 7, 7 and 9 and
        // software 7 being deleted, calling Next after each Delete would step over the second 7.
        for (c->First(); !c->Eof();) {
            if (c->FieldByName(QStringLiteral("CODSOFTWARE")).Value() == cod) c->Delete();
            else c->Next();
        }
        c->setFiltered(filtrado);
    };
    cdsContratoTrb = criaDetalhe(QStringLiteral("TRB_CONTRATO"));
    cdsCopVeiculo = criaDetalhe(QStringLiteral("COP_VEICULO"), QStringLiteral("PLACA"), QStringLiteral("CODVEICULO"));
    // The handler from criaDetalhe is saved and called first, because the assignment below would
    // otherwise remove the numbering of CODVEICULO.
    auto copBeforePost = cdsCopVeiculo->BeforePost;
    cdsCopVeiculo->BeforePost = [copBeforePost](DataSet& ds) {
        copBeforePost(ds);
        // Blank amounts are stored as 0. VALOR and VALORAGREGADO are also the inputs of the quota
        // calculation below.
        for (const char* c : {"QTEMENSALIDADE", "VALOR", "VALORAGREGADO"})
            if (ds.FieldByName(QLatin1String(c)).IsNull()) ds.FieldByName(QLatin1String(c)).SetAsInteger(0);
    };
    // The vehicle's quotas in the cooperative's value bands and the fixed part of its monthly fee.
    cdsCopVeiculo->adicionaCalculado(QStringLiteral("COTAS"), TipoCampo::Moeda).setDisplayLabel(QStringLiteral("Cotas"));
    cdsCopVeiculo->adicionaCalculado(QStringLiteral("VALORFIXO"), TipoCampo::Moeda).setDisplayLabel(QStringLiteral("Valor Fixo"));
    // The handler reads regraCotas through the module at each calculation, so it uses the rule
    // loaded last. AbreCliFor must therefore load the rule before the vehicles are opened; rows
    // already calculated are not recalculated by a new rule alone.
    cdsCopVeiculo->OnCalcFields = [this](DataSet& ds) {
        const Currency valor = ds.FieldByName(QStringLiteral("VALOR")).AsCurrency();
        ds.FieldByName(QStringLiteral("COTAS")).SetAsCurrency(regraCotas.cotas(valor, ds.FieldByName(QStringLiteral("VALORAGREGADO")).AsCurrency()));
        // When the rule gives no fixed value for this amount the field is left blank, which keeps
        // "no fixed value" distinct from a fixed value of zero.
        if (const std::optional<Currency> fixo = regraCotas.valorFixo(valor)) ds.FieldByName(QStringLiteral("VALORFIXO")).SetAsCurrency(*fixo);
        else ds.FieldByName(QStringLiteral("VALORFIXO")).Clear();
    };
    cdsReceita = criaDetalhe(QStringLiteral("OTC_RECEITA"), QStringLiteral("DTRECEITA DESC"), QStringLiteral("CODRECEITA"));
    cdsTraClifor = criaDetalhe(QStringLiteral("TRA_CLIFOR"));
    cdsEscola = criaDetalhe(QStringLiteral("ESC_CLIFORALUNO"));
    cdsLaticinio = criaDetalhe(QStringLiteral("CLF_LATICINIO"));
    // Optional informations: every row of the record under a title of its table code.
    cdsTitInfo = NovoRegistro(this, QStringLiteral("cdsTitInfo"),
                              QStringLiteral("SELECT CODTITINFOOPCIONAIS, SIGLATABELA, NOME FROM SYS_TITINFOOPCIONAIS "
                                             "WHERE SIGLATABELA = 'CFO' ORDER BY NOME"),
                              QStringLiteral("SYS_TITINFOOPCIONAIS"), QStringLiteral("CODTITINFOOPCIONAIS"));
    cdsTitInfo->adicionaCampo(QStringLiteral("CODTITINFOOPCIONAIS"), TipoCampo::Inteiro).setDisplayLabel(QStringLiteral("Código"));
    cdsTitInfo->adicionaCampo(QStringLiteral("SIGLATABELA"), TipoCampo::Texto, 3).setVisible(false);
    cdsTitInfo->adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto, 50).setDisplayLabel(QStringLiteral("Título"));
    // The list is read with SIGLATABELA = 'CFO' and the column is hidden, so the code is filled in
    // here. Without it a new title would be missing the next time the list is read.
    cdsTitInfo->OnNewRecord = [](DataSet& ds) { ds.FieldByName(QStringLiteral("SIGLATABELA")).SetValue(QStringLiteral("CFO")); };
    // Rows are read from the view and written back to the view too, so it has to accept
    // insertions, changes and deletions. CODINFOOPCIONAIS identifies the row and is numbered from
    // the counter of the same name.
    cdsBuscaInfo = criaDetalhe(QStringLiteral("VW_CLIFOR_INFOOPCIONAIS"), QStringLiteral("CODTITINFOOPCIONAIS, DESCRICAO"),
                               QStringLiteral("CODINFOOPCIONAIS"));
    cdsBuscaInfo->setTabelaAtualizacao(QStringLiteral("VW_CLIFOR_INFOOPCIONAIS"));
    cdsBuscaInfo->setCamposChave({QStringLiteral("CODINFOOPCIONAIS")});

    // Has to come after the details and cdsTitInfo, because it adds looked-up columns to the first
    // and takes the second as a source.
    titulosListas();

    // Read-only lists.
    cdsBuscaCliFor = cria(QStringLiteral("SELECT * FROM VW_CADCLIFOR WHERE ID_CLIFOR < 0"));
    cdsBuscaCliFor->setPacketRecords(BuscaCliFor::LinhasPorPacote);
    RegistraListaEsvaziada(cdsBuscaCliFor, QStringLiteral("CF_VERCF_VAZIO"), [] { EsvaziaBuscaCliFor(); });
    cdsBuscaTelCliFor = cria(QStringLiteral("SELECT * FROM VW_TELEFONE WHERE ID_CLIFOR=:ID_CLIFOR"));
    // These phones follow the row selected in the search list, whereas cdsTelefoneCli and
    // cdsTelefoneJur follow the open record.
    cdsBuscaTelCliFor->setMestre(cdsBuscaCliFor, {QStringLiteral("ID_CLIFOR")});
    // LEFT JOIN keeps addresses that have no neighbourhood or city. PRINCIPAL in descending order
    // puts a 1 ahead of a 0, so the main address comes first and the key settles ties. No master
    // is linked here: whoever opens the list must give :ID first.
    cdsEndClifor3 = cria(QStringLiteral(
        "SELECT E.CODCLIFORENDERECO, E.ID_CLIFOR, E.PRINCIPAL, E.LOGRADOURO, E.NUMERO, E.COMPLEMENTO, E.CEP, "
        "B.NOME AS BAIRRO, C.NOME AS CIDADE, C.SIGLAESTADO AS ESTADO FROM CLF_CLIFORENDERECO E "
        "LEFT JOIN CLF_BAIRRO B ON B.CODBAIRRO = E.CODBAIRRO LEFT JOIN CLF_CIDADE C ON C.CODCIDADE = E.CODCIDADE "
        "WHERE ID_CLIFOR=:ID ORDER BY E.PRINCIPAL DESC, E.CODCLIFORENDERECO"));
    cdsEndClifor3->adicionaCalculado(QStringLiteral("ENDCOMPLETO2"), TipoCampo::Texto, 150);
    cdsEndClifor3->OnCalcFields = [](DataSet& ds) {
        ds.FieldByName(QStringLiteral("ENDCOMPLETO2"))
            .SetValue(EnderecoTexto::Completo(ds.FieldByName(QStringLiteral("LOGRADOURO")).AsString(),
                                              int(ds.FieldByName(QStringLiteral("NUMERO")).AsInteger()),
                                              ds.FieldByName(QStringLiteral("COMPLEMENTO")).AsString(),
                                              ds.FieldByName(QStringLiteral("BAIRRO")).AsString()));
    };
    // Titles of what the lists show (the windows choose which columns).
    for (DataSet* fones : {cdsTelefoneCli, cdsTelefoneJur, cdsBuscaTelCliFor}) {
        fones->adicionaCampo(QStringLiteral("DDD"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("DDD"));
        fones->adicionaCampo(QStringLiteral("NUMERO"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Número"));
        fones->adicionaCampo(QStringLiteral("RAMAL"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Ramal"));
    }
    cdsBuscaTelCliFor->adicionaCampo(QStringLiteral("TIPOTELEFONE"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Tipo ou Contato"));
    cdsTelefoneJur->adicionaCampo(QStringLiteral("EMAIL"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("E-mail"));
    for (DataSet* fones : {cdsTelefoneCli, cdsTelefoneJur})
        fones->adicionaCampo(QStringLiteral("CODTIPO"), TipoCampo::Inteiro).setDisplayLabel(QStringLiteral("Tipo do Telefone"));
    for (DataSet* fones : {cdsTelefoneCli, cdsTelefoneJur}) {
        // Looked-up and calculated columns were defined earlier, so they are fetched and
        // relabelled, not added. The result is used without a null test: renaming or removing one
        // of those definitions above requires the same change here.
        fones->FindDefinicao(QStringLiteral("TIPOTELEFONE"))->setDisplayLabel(QStringLiteral("Tipo ou Contato"));
        fones->FindDefinicao(QStringLiteral("FONEPRINCIPAL"))->setDisplayLabel(QStringLiteral("Principal"));
    }
    cdsEndClifor3->FindDefinicao(QStringLiteral("ENDCOMPLETO2"))->setDisplayLabel(QStringLiteral("Endereço"));
    cdsEndClifor3->adicionaCampo(QStringLiteral("CIDADE"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Cidade"));
    cdsEndCliFor->FindDefinicao(QStringLiteral("ENDCOMPLETO2"))->setDisplayLabel(QStringLiteral("Endereço"));
    cdsEndCliFor->FindDefinicao(QStringLiteral("ENDPRINCIPAL"))->setDisplayLabel(QStringLiteral("Principal"));
    cdsEndCliFor->FindDefinicao(QStringLiteral("CIDADE"))->setDisplayLabel(QStringLiteral("Cidade"));
    cdsEndCliFor->FindDefinicao(QStringLiteral("SIGLAESTADO"))->setDisplayLabel(QStringLiteral("UF"));
    cdsEndCliFor->FindDefinicao(QStringLiteral("TIPOENDERECO"))->setDisplayLabel(QStringLiteral("Tipo"));
    // A CEP is typed as the post office writes it, 01310-100, and kept as its eight digits.
    {
        Campo& cep = cdsEndCliFor->adicionaCampo(QStringLiteral("CEP"), TipoCampo::Texto);
        cep.setDisplayLabel(QStringLiteral("CEP"));
        cep.setEditMask(ValidadorDocumento::MascaraCEP);
        cdsEnderecoCad->adicionaCampo(QStringLiteral("CEP"), TipoCampo::Texto).setEditMask(ValidadorDocumento::MascaraCEP);
    }
    // STATUS IS NULL is tested apart because in SQL a comparison of null with 'E' is not true, and
    // customers without a status would drop out of the list. TIPO 'A' is accepted here and in the
    // supplier list below, so such a record appears in both.
    cdsSelCliFor = cria(QStringLiteral(
        "SELECT ID_CLIFOR, NOME, CODIGO AS CODCF, CPFCNPJ, INSCESTADUAL, OBSERVACAO, LIMITECREDITO, "
        "NOMEFANTASIA AS FANTASIA, CODCATEGORIA FROM VW_CADCLIFOR WHERE TIPO IN ('C', 'A') AND PESSOA IN ('F', 'J') "
        "AND (STATUS IS NULL OR STATUS <> 'E') "
        "AND ID_CLIFOR < 0 ORDER BY NOME"));
    // The document and registration come from the person or the company table according to PESSOA,
    // and a missing trade name falls back to NOME. Deleted suppliers are recognised here by their
    // row in SYS_AUDITORIAEXCLUSAO under 'CFO', not by STATUS as in the customer list.
    cdsSelFor = cria(QStringLiteral(
        "SELECT C.ID_CLIFOR, C.NOME, C.CODCF, CASE WHEN C.PESSOA = 'F' THEN F.CPF ELSE J.CNPJ END AS CPFCNPJ, "
        "CASE WHEN C.PESSOA = 'F' THEN F.RG ELSE J.INSCESTADUAL END AS INSCESTADUAL, "
        "COALESCE(J.NOMEFANTASIA, C.NOME) AS FANTASIA, C.CODCATEGORIA FROM CLF_CLIFOR C "
        "LEFT JOIN CLF_PESSOAFISICA F ON F.ID_CLIFOR = C.ID_CLIFOR LEFT JOIN CLF_PESSOAJURIDICA J ON J.ID_CLIFOR = C.ID_CLIFOR "
        "WHERE C.TIPO IN ('F', 'A') AND C.PESSOA IN ('F', 'J') AND NOT EXISTS (SELECT 1 FROM SYS_AUDITORIAEXCLUSAO X "
        "WHERE X.SIGLATABELA = 'CFO' AND X.CODTABELA = C.ID_CLIFOR) ORDER BY C.NOME"));
    cdsAchaClifor = cria(QStringLiteral("SELECT * FROM VW_CLIFORENDERECO WHERE TIPO IN ('C', 'A') AND (STATUS IS NULL OR STATUS <> 'E') ORDER BY NOME"));
    cdsEndereco = cria(QStringLiteral(
        "SELECT CODENDERECO, CODTIPO, CODBAIRRO, CODCIDADE,CEP, LOGRADOURO, BAIRRO, CIDADE, ESTADO, TIPO,"
        "LOGRADOURO AS LOGRADOURO2 FROM VW_ENDERECO WHERE CODCIDADE = :CODCIDADE ORDER BY LOGRADOURO"));
    cdsEndereco->setParametro(QStringLiteral("CODCIDADE"), 1);
}

TdmCLF::~TdmCLF()
{
    // The global is cleared just when it still points to this object, so destroying an older
    // module does not disconnect a newer one.
    if (dmCLF == this) dmCLF = nullptr;
}

// Suppliers have one number sequence and all other types share the customers' one, including 'A'
// and an empty type. The query in NovoCodigoCliFor divides the records by the same rule, and the
// two must stay in step.
QString TdmCLF::ContadorCodigo(const QString& tipo)
{
    return tipo == QLatin1String("F") ? QStringLiteral("CODFORNECEDOR") : QStringLiteral("CODCLIENTE");
}

// Draws numbers until one is not in use within the same group. If the customers' counter gives 120
// and a customer already has 120, the next draw, 121, is tried; a supplier holding 121 does not
// matter, as just TIPO <> 'F' is searched. Numbers passed over are spent.
int TdmCLF::NovoCodigoCliFor(const QString& tipo)
{
    const bool fornecedor = tipo == QLatin1String("F");
    const QString contador = ContadorCodigo(tipo);
    for (;;) {
        const int codigo = dmSYS->NovoCodigo(contador);
        QSqlQuery q = dmSYS->Executa(fornecedor ? QStringLiteral("SELECT FIRST 1 1 FROM CLF_CLIFOR WHERE CODCF = ? AND TIPO = 'F'")
                                                : QStringLiteral("SELECT FIRST 1 1 FROM CLF_CLIFOR WHERE CODCF = ? AND TIPO <> 'F'"),
                                     {codigo});
        if (!q.next()) return codigo;
    }
}

// With a counter given, a new row's key is drawn at the moment of posting and replaces anything
// typed in it; changed rows keep theirs. A later assignment to BeforePost discards this handler
// unless it is saved and called. Note the argument order: counter before key here, key before
// counter in criaLookup and criaDetalhe.
DataSet* TdmCLF::cria(const QString& sql, const QString& contador, const QString& chave)
{
    // Without dmSYS the data set is still created, on an empty connection, so its fields can be
    // defined. Drawing a number does need dmSYS.
    auto* ds = new DataSet(dmSYS ? dmSYS->SQLConn : QSqlDatabase(), sql, this);
    if (!contador.isEmpty()) {
        ds->BeforePost = [contador, chave](DataSet& d) {
            if (d.State() == DataSet::Estado::Insercao)
                d.FieldByName(chave).SetAsInteger(dmSYS->NovoCodigo(contador));
        };
    }
    return ds;
}

// An empty key turns the numbering off even when a counter is named; an empty counter means the
// key's own name. The write mode is set here and not in criaDetalhe, whose rows wait for the
// customer's save.
DataSet* TdmCLF::criaLookup(const QString& sql, const QString& chave, const QString& contador)
{
    DataSet* ds = cria(sql, chave.isEmpty() ? QString() : (contador.isEmpty() ? chave : contador), chave);
    ds->setGravacao(DataSet::Gravacao::AplicaECancela);
    ds->OnPostError = trataGravacao;
    ds->OnReconcileError = trataReconciliacao;
    return ds;
}

// Needs cdsCliFor to exist already, as the link to it is made here. CLF_REFERENCIA ordered by NOME
// becomes "SELECT * FROM CLF_REFERENCIA WHERE ID_CLIFOR = :ID_CLIFOR ORDER BY NOME". Table and
// order are placed in the SQL as given, so they must be constants; the counter follows the same
// rule as in criaLookup.
DataSet* TdmCLF::criaDetalhe(const QString& tabela, const QString& ordem, const QString& chave, const QString& contador)
{
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE ID_CLIFOR = :ID_CLIFOR").arg(tabela);
    if (!ordem.isEmpty()) sql += QStringLiteral(" ORDER BY ") + ordem;
    DataSet* ds = cria(sql, chave.isEmpty() ? QString() : (contador.isEmpty() ? chave : contador), chave);
    ds->setMestre(cdsCliFor, {QStringLiteral("ID_CLIFOR")});
    ds->OnPostError = trataGravacao;
    ds->OnReconcileError = trataReconciliacao;
    return ds;
}

// The register's lists: what their grids show and the names of their coded columns.
void TdmCLF::titulosListas()
{
    // A list held in memory with no table behind it. The fields must be defined before
    // CreateDataSet, and the one-letter codes are what a reference stores in TIPO, so changing a
    // letter would leave stored references without a type name.
    cdsTipoReferencia = new DataSet(this);
    cdsTipoReferencia->adicionaCampo(QStringLiteral("CODIGO"), TipoCampo::Texto, 1);
    cdsTipoReferencia->adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto, 20);
    cdsTipoReferencia->CreateDataSet();
    for (const auto& [codigo, nome] : {std::pair{"P", "PESSOAL"}, std::pair{"C", "COMERCIAL"}, std::pair{"B", "BANCÁRIA"}}) {
        cdsTipoReferencia->Append();
        cdsTipoReferencia->FieldByName(QStringLiteral("CODIGO")).SetValue(QString::fromUtf8(codigo));
        cdsTipoReferencia->FieldByName(QStringLiteral("NOME")).SetValue(QString::fromUtf8(nome));
        cdsTipoReferencia->Post();
    }
    // Labels a column, defining it as text when it is not known yet. An existing definition is
    // reused, so a looked-up column must be added before its label is set; in the other order the
    // name would already be taken by a plain text column.
    auto rotulos = [](DataSet* ds, std::initializer_list<std::pair<const char*, const char*>> campos) {
        for (const auto& [campo, rotulo] : campos) {
            Campo* c = ds->FindDefinicao(QLatin1String(campo));
            if (!c) c = &ds->adicionaCampo(QLatin1String(campo), TipoCampo::Texto);
            c->setDisplayLabel(QString::fromUtf8(rotulo));
        }
    };
    cdsRefCliFor->adicionaLookup(QStringLiteral("TIPOREFERENCIA"), TipoCampo::Texto, cdsTipoReferencia, QStringLiteral("CODIGO"),
                                 QStringLiteral("NOME"), QStringLiteral("TIPO"));
    rotulos(cdsRefCliFor, {{"TIPOREFERENCIA", "Tipo"}, {"NOME", "Nome"}, {"DDD", "DDD"}, {"TELEFONE", "Telefone"},
                           {"DETALHAMENTO", "Detalhes"}});
    cdsCheque->adicionaLookup(QStringLiteral("BANCO"), TipoCampo::Texto, cdsBanco, QStringLiteral("CODBANCO"), QStringLiteral("NOME"),
                              QStringLiteral("CODBANCO"));
    rotulos(cdsCheque, {{"BANCO", "Banco"}, {"AGENCIA", "Agência"}, {"CONTACORRENTE", "Conta Corrente"}, {"TITULAR", "Titular"}});
    // The brand and kinship lists belong to another module. If it has not been created by now,
    // these columns are simply not defined, so that module has to come first for them to appear.
    if (dmCNF) {
        cdsCliForCartao->adicionaLookup(QStringLiteral("CARTAO"), TipoCampo::Texto, dmCNF->cdsCartao, QStringLiteral("CODCARTAO"),
                                        QStringLiteral("NOME"), QStringLiteral("CODCARTAO"));
        cdsDependente->adicionaLookup(QStringLiteral("PARENTESCO"), TipoCampo::Texto, dmCNF->cdsParentesco,
                                      QStringLiteral("CODPARENTESCO"), QStringLiteral("NOME"), QStringLiteral("CODPARENTESCO"));
        rotulos(cdsCliForCartao, {{"CARTAO", "Bandeira do Cartão"}});
        rotulos(cdsDependente, {{"PARENTESCO", "Parentesco"}});
    }
    // Same condition for the equipment name. Quantity and details are labelled outside the test
    // because they are the customer's own columns.
    if (dmASS) {
        cdsCliEquipamento->adicionaLookup(QStringLiteral("EQUIPAMENTO"), TipoCampo::Texto, dmASS->cdsEquipamento,
                                          QStringLiteral("CODEQUIPAMENTO"), QStringLiteral("NOME"), QStringLiteral("CODEQUIPAMENTO"));
        rotulos(cdsCliEquipamento, {{"EQUIPAMENTO", "Equipamento"}});
    }
    rotulos(cdsCliEquipamento, {{"QUANTIDADE", "Quantidade"}, {"DETALHES", "Detalhes"}});
    cdsBuscaInfo->adicionaLookup(QStringLiteral("TITULO"), TipoCampo::Texto, cdsTitInfo, QStringLiteral("CODTITINFOOPCIONAIS"),
                                 QStringLiteral("NOME"), QStringLiteral("CODTITINFOOPCIONAIS"));
    rotulos(cdsBuscaInfo, {{"TITULO", "Título"}, {"DESCRICAO", "Informação"}});
    rotulos(cdsCliforSocio, {{"NOME", "Nome"}, {"CPF", "CPF"}, {"RG", "RG"}, {"PARTICIPACAO", "Participação"}});
    rotulos(cdsDependente, {{"NOME", "Nome"}, {"SEXO", "Sexo"}, {"DTNASCIMENTO", "Dt.Nascimento"}, {"MANEQUIM", "Manequim"},
                            {"SAPATO", "Sapato"}, {"AUTORIZADO", "Autoriza?"}, {"CPF", "CPF"}, {"TELEFONE", "Telefone"},
                            {"COMPLEMENTO", "Complemento"}});
    rotulos(cdsReceita, {{"NUMRECEITA", "Nº Receita"}, {"DTRECEITA", "Dt.Receita"}, {"DTVENCIMENTO", "Dt.Vencimento"},
                         {"MEDICO", "Médico"}, {"LENTE", "Lente"}});
    rotulos(cdsBuscaVeiculo, {{"PLACA", "Placa"}, {"ANO", "Ano"}, {"STATUS2", "Situação"}});
    rotulos(cdsAnimal, {{"NOME", "Nome"}, {"DTNASCIMENTO", "Dt.Nascimento"}});
    // Contracts: the installed software by name, the assistance contracts by their first classification.
    cdsSoftware = cria(QStringLiteral("SELECT CODSOFTWARE, NOME FROM SFT_SOFTWARE ORDER BY NOME"));
    cdsClassificacaoContrato = cria(QStringLiteral("SELECT CODCLASSIFICACAO1, NOME FROM ASS_CLASSIFICACAO1 ORDER BY NOME"));
    cdsCliForSoftware->adicionaLookup(QStringLiteral("SOFTWARE"), TipoCampo::Texto, cdsSoftware, QStringLiteral("CODSOFTWARE"),
                                      QStringLiteral("NOME"), QStringLiteral("CODSOFTWARE"));
    rotulos(cdsCliForSoftware, {{"SOFTWARE", "Software"}, {"VERSAO", "Versão"}, {"DTINSTALACAO", "Instalação"}, {"LICENCAS", "Licenças"},
                                {"ATIVO", "Ativo"}});
    // DTINSTALACAO and LICENCAS were defined by the labels above and are found again; CODSOFTWARE
    // is not among those labels and is added if missing. In either case the definition ends up
    // required.
    for (const char* obrigatorio : {"CODSOFTWARE", "DTINSTALACAO", "LICENCAS"}) {
        Campo* c = cdsCliForSoftware->FindDefinicao(QLatin1String(obrigatorio));
        if (!c) c = &cdsCliForSoftware->adicionaCampo(QLatin1String(obrigatorio), TipoCampo::Texto);
        c->setRequired(true);
    }
    cdsContratoAss->adicionaLookup(QStringLiteral("CLASSIFICACAO1"), TipoCampo::Texto, cdsClassificacaoContrato,
                                   QStringLiteral("CODCLASSIFICACAO1"), QStringLiteral("NOME"), QStringLiteral("CODCLASSIFICACAO1"));
    rotulos(cdsContratoAss, {{"NUMEROCONTRATO", "Número"}, {"CLASSIFICACAO1", "Classificação"}, {"VALOR", "Valor"}});
}

// Masters stand before their details: cdsCliFor first, and cdsAnimal before cdsAnimalVacina.
// DescartaRegistro relies on this order, and a new detail left out of the list would not be closed
// with the record.
QList<DataSet*> TdmCLF::DataSetsRegistro() const
{
    return {cdsCliFor,        cdsCliente,      cdsPF,           cdsPJ,         cdsEndCliFor,      cdsTelefoneCli,
            cdsTelefoneJur,   cdsRefCliFor,    cdsCheque,       cdsCliforSocio, cdsImagem,        cdsCliForConfeccao,
            cdsCliForCartao,  cdsDependente,   cdsBuscaVeiculo, cdsAnimal,     cdsAnimalVacina,   cdsCliEquipamento,
            cdsContratoAss,   cdsCliForSoftware, cdsCliForContrato, cdsContratoTrb, cdsCopVeiculo,  cdsReceita,
            cdsTraClifor,     cdsEscola,       cdsLaticinio,    cdsBuscaInfo};
}

void TdmCLF::DescartaRegistro()
{
    // Closing drops the record and every pending row of its lists at once, without showing the
    // lists half-emptied to the editors bound to them.
    const QList<DataSet*> todos = DataSetsRegistro();
    // Runs backwards so that details close before the data set they follow. The list is held in a
    // variable because both iterators must belong to the same list; two calls of DataSetsRegistro
    // would return two separate ones.
    for (auto it = todos.crbegin(); it != todos.crend(); ++it) (*it)->Close();
}

// The details opened for any record, whatever the line of business. cdsCliFor is absent because
// AbreCliFor opens it separately, ahead of them.
QList<DataSet*> TdmCLF::DataSetsBasicos() const
{
    return {cdsCliente, cdsPF, cdsPJ, cdsEndCliFor, cdsTelefoneCli, cdsTelefoneJur, cdsRefCliFor, cdsCheque,
            cdsCliforSocio, cdsImagem};
}

// `verticais` names the additional details wanted for this record; those not named stay closed
// after the discard. Unsaved changes of the previous record are lost here, so the caller must have
// saved or given them up before.
void TdmCLF::AbreCliFor(int id, const QList<DataSet*>& verticais)
{
    // Lists that show looked-up names must be open before the record computes them.
    for (DataSet* l : {cdsBairro, cdsCidade, cdsTipoEndereco, cdsTpTelefone})
        if (!l->Active()) l->Open();
    // The contract lookups are read again: their registers may have changed meanwhile.
    for (auto [lista, vertical] : {std::pair{cdsSoftware, cdsCliForSoftware}, std::pair{cdsClassificacaoContrato, cdsContratoAss}})
        if (verticais.contains(vertical)) {
            // Closing first forces a fresh read; the lists just above are left alone when they are
            // already open.
            if (lista->Active()) lista->Close();
            lista->Open();
        }
    DescartaRegistro();
    // The cooperative's bands and settings, as the vehicles' quotas are computed with the record.
    if (verticais.contains(cdsCopVeiculo)) regraCotas = RegrasCliFor::RegraCotas::Lida();
    cdsCliFor->setParametro(QStringLiteral("ID"), id);
    cdsCliFor->Open();
    // The master is open by now, so the details can take its ID_CLIFOR. The test for Active lets a
    // data set appear both among the basic ones and in `verticais` without being opened twice.
    for (DataSet* ds : DataSetsBasicos() + verticais)
        if (!ds->Active()) ds->Open();
}

BALCORA_REGISTRA_MODULO(TdmCLF)

namespace {
// At start-up the customer search is opened empty, ready for the first search.
const bool etapaBuscaClientes = (ModulosDados::RegistraEtapa(QStringLiteral("TdmENS"),
                                                             QStringLiteral("Abrindo Tabelas principais, clientes..."),
                                                             [] { EsvaziaBuscaCliFor(); }),
                                 true);
} // namespace

// "F" gives "TIPO = 'F' OR TIPO = 'A' OR TIPO IS NULL"; any other type, even an empty one, is
// treated as 'C'. Categories without a type thus serve both sides. The alternatives are not in
// parentheses, so add them before joining this text to another condition with AND.
QString TdmCLF::FiltroCategorias(const QString& tipo)
{
    return QStringLiteral("TIPO = '%1' OR TIPO = 'A' OR TIPO IS NULL").arg(tipo == QLatin1String("F") ? QLatin1Char('F') : QLatin1Char('C'));
}
