/*
 * Creates, edits, prices, saves and deletes a sale, quote or service-order note held in the shared
 * datasets of dmENS. Novo or Alterar puts the header in edit and remembers its starting values.
 * GravaItem and ExcluiItem then write lines and recompute the totals, and Salvar stores the
 * header, drops outdated instalments and logs the changes. CancelaCabecalho undoes what is pending
 * and hands back a number that was drawn but not stored. A refusal goes into m_recusa, while
 * database errors leave as exceptions. The member state compares the note with its starting point,
 * so Carrega, Novo or Alterar must come before the other calls.
 */
#include "sales/NotaVenda.h"

#include "framework/Acesso.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/DataSet.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"
#include "sales/CreditoVenda.h"
#include "sales/DescontoVenda.h"
#include "sales/RegrasVenda.h"
#include "stock/RotinasEstoque.h"
#include "stock/RotinasMercadoria.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"

#include <QSqlError>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

#include <cmath>
#include <stdexcept>

namespace {

Campo& campo(DataSet& ds, const char* nome) { return ds.FieldByName(QLatin1String(nome)); }

// Binds the values by position, so their order must match the question marks in the statement. A
// failed execution becomes a runtime_error carrying the database's text, which lets the
// transaction around the call be abandoned instead of committing half of the deletion steps.
void executa(QSqlDatabase& db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : valores) q.addBindValue(v);
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
}

// A deleted note: STATUS "E", its measurements gone, the movements grouped into it active again
// and their links removed, in the transaction of its deletion audit.
const bool exclusaoNota = (TdmSYS::RegistraExclusaoLogica(QStringLiteral("MOV"),
                                                          [](QSqlDatabase& db, int chave) {
                                                              executa(db,
                                                                      QStringLiteral("DELETE FROM ENS_MOVIMENTO_MEDICAO "
                                                                                     "WHERE ID_MOVIMENTO = ?"),
                                                                      {chave});
                                                              executa(db,
                                                                      QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E' "
                                                                                     "WHERE ID_MOVIMENTO = ?"),
                                                                      {chave});
                                                              // This step reads ENS_MOVIMENTOAGRUPADO to find the
                                                              // source movements, so it has to run before the
                                                              // links are deleted below. With the two swapped, the
                                                              // subquery would find nothing and the grouped
                                                              // movements would stay inactive.
                                                              executa(db,
                                                                      QStringLiteral(
                                                                          "UPDATE ENS_MOVIMENTO SET STATUS = NULL WHERE "
                                                                          "ID_MOVIMENTO IN (SELECT ID_MOVIMENTO_ORIGEM FROM "
                                                                          "ENS_MOVIMENTOAGRUPADO WHERE ID_MOVIMENTO_DESTINO = ?)"),
                                                                      {chave});
                                                              executa(db,
                                                                      QStringLiteral("DELETE FROM ENS_MOVIMENTOAGRUPADO "
                                                                                     "WHERE ID_MOVIMENTO_DESTINO = ?"),
                                                                      {chave});
                                                          }),
                           true);

// A quote's printed remarks when it has none: the three quote messages, each trimmed, joined by
// one blank (the blanks of empty ones kept), unless all of it is blank. A typed text is kept.
void preencheTermoOrcamento(DataSet& c)
{
    if (!campo(c, "TERMORESPONSA").IsNull()) return;
    const QString termo = QStringList{PegaParametro(QStringLiteral("VE_MSG_ORC1")).Texto().trimmed(),
                                      PegaParametro(QStringLiteral("VE_MSG_ORC2")).Texto().trimmed(),
                                      PegaParametro(QStringLiteral("VE_MSG_ORC3")).Texto().trimmed()}
                              .join(QLatin1Char(' '));
    if (!termo.trimmed().isEmpty()) campo(c, "TERMORESPONSA").SetValue(termo);
}

} // namespace

// The session date comes from the server when there is a connection. Without one it stays unset,
// and Novo asks for it again before dating a note.
NotaVenda::NotaVenda(ModoNota modo, PerguntasVenda p) : perguntas(std::move(p)), m_modo(modo)
{
    if (dmSYS && dmSYS->Conectado()) DataSessao = DataServidor();
}

// Returns false in every case, so that a bool method can record its message and leave in one
// statement. Methods with another result type, such as GravaItem, call it for the message and then
// return their own code.
bool NotaVenda::recusada(const QString& mensagem, bool aviso)
{
    m_recusa = {mensagem, aviso};
    return false;
}

DataSet& NotaVenda::cabecalho() const { return *dmENS->cdsMovimentoSaida; }
DataSet& NotaVenda::itens() const { return *dmENS->cdsItensMovimentoSaida; }
DataSet& NotaVenda::ordemServico() const { return *dmENS->cdsOrdemServico; }

// Gives 0 when the dataset is closed or has neither a stored row nor one being typed. The emEdicao
// test matters for a new note: its dataset may count as empty while the inserted row is already
// current.
int NotaVenda::idMovimento() const
{
    DataSet& c = cabecalho();
    if (!c.Active() || (c.IsEmpty() && !c.emEdicao())) return 0;
    return int(campo(c, "ID_MOVIMENTO").AsInteger());
}

bool NotaVenda::excluida() const
{
    DataSet& c = cabecalho();
    return c.Active() && !c.IsEmpty() && campo(c, "STATUS").AsString().trimmed() == QStringLiteral("E");
}

// A note is open while it has no closing date and is not marked deleted. A note still being typed
// counts as open too, whereas no note at all does not.
bool NotaVenda::aberta() const
{
    DataSet& c = cabecalho();
    if (!c.Active() || (c.IsEmpty() && !c.emEdicao())) return false;
    return campo(c, "DTFECHAMENTO").IsNull() && !excluida();
}

// An id of zero or less opens the header on -1, which gives an empty dataset instead of leaving
// the former note on it. The cached kind is dropped because it belonged to that former note, and
// the note stops counting as new; callers that need that flag must keep it themselves, as
// recarregaAposFalha does.
void NotaVenda::Carrega(int id)
{
    dmENS->AbreMovimentoSaidaPorId(id > 0 ? id : -1);
    m_tipo = TipoNota{};
    m_nova = false;
    m_mercAvulsa = id > 0 ? AtualizaTotaisItens(cabecalho(), id) : Currency();
}

void NotaVenda::Novo()
{
    // The header dataset opened on no row: the window only inserts into it.
    dmENS->AbreMovimentoSaidaPorId(-1);
    m_retrato.clear();
    m_retratosServico.clear();
    // With this flag on, gravaAuditoria writes a single "INCLUSÃO" entry instead of comparing
    // fields, which is why the snapshots are emptied here rather than taken.
    m_retratoInclusao = true;
    m_nova = true;
    m_tipo = TipoNota{};
    m_numeroSorteado = 0;
    m_contadorNumero.clear();
    DataSet& c = cabecalho();
    c.Append();
    if (!DataSessao.isValid()) DataSessao = DataServidor();
    const QDate hoje = DataSessao;
    campo(c, "TIPO").SetValue(QStringLiteral("3"));
    for (const char* d : {"DTCADASTRO", "DTEMISSAO", "DTENTRADA"}) campo(c, d).SetAsDate(hoje);
    campo(c, "HORA_ABRIU").SetValue(HoraServidor());
    campo(c, "CLIENTECADASTRADO").SetValue(QStringLiteral("S"));
    // The amounts start at zero instead of null, as Alterar also ensures for four of them on older
    // notes.
    for (const char* z : {"VALORMERCADORIAS", "VALORDESCONTO", "DESCONTOPERCENTUAL", "VALORACRESCIMO", "VALORNOTA", "VALORENTRADA"})
        campo(c, z).SetValue(0);
    const int plano = PegaParametro(QStringLiteral("VE_PLANO_NV")).Inteiro(0);
    if (plano > 0) campo(c, "CODCONDICAOPAGAMENTO").SetValue(plano);
    if (PegaParametro(QStringLiteral("VE_TAXA_AVULSA")).Ligado()) {
        const int taxa = PegaParametro(QStringLiteral("VE_TAXA_PADRAO")).Inteiro(0);
        if (taxa > 0) campo(c, "CODTAXA").SetValue(taxa);
    }
    if (m_modo == ModoNota::Orcamento) preencheTermoOrcamento(c);
    // Companion rows of a new note: the walk-in vehicle and the delivery address; the event of a
    // photography business and the consignment row. The walk-in customer row and the service
    // order's come when the note needs them (acertaCompanheiras).
    for (DataSet* ds : {dmENS->cdsVeiculoAvulso, dmENS->cdsEnderecoEntrega}) ds->Append();
    const QString ramo = PegaRamoAtividade();
    if (ramo.contains(QStringLiteral("FOTOGRAFIA"))) dmENS->cdsMovimentoEvento->Append();
    if (ramo.contains(QStringLiteral("CONSIGNADA")) && PegaParametro(QStringLiteral("VE_DESC_ADIC")).Ligado()) {
        dmENS->cdsConsignacao->Append();
        campo(*dmENS->cdsConsignacao, "DESCONTOADICIONAL").SetValue(0);
    }
    // The comparison values of excluiParcelasSeMudou start from a note with no value, condition or
    // customer. The "S" matches the CLIENTECADASTRADO set above, so an untouched customer type
    // does not count as a change.
    m_valorNotaAnterior = Currency();
    m_condicaoAnterior = 0;
    m_idCliForParcelas = 0;
    m_clienteCadastradoAnterior = QStringLiteral("S");
    m_mercAvulsa = Currency();
    IdVendedorPadrao = 0;
    MotivoBloqueio.clear();
}

namespace {

// The values of the current row, to compare after the save (empty when there is no row).
QVariantMap retratoDe(DataSet& ds)
{
    QVariantMap r;
    if (!ds.Active() || ds.IsEmpty()) return r;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        Campo& f = ds.Fields(i);
        if (f.FieldKind() != TipoConteudo::Dados || f.DataType() == TipoCampo::Binario) continue;
        r.insert(f.FieldName(), f.Value());
    }
    return r;
}

// "Label: before para after" for each value that changed since the snapshot.
QStringList diferencas(const QVariantMap& retrato, DataSet& ds)
{
    QStringList linhas;
    static const QStringList carimbos = {QStringLiteral("DT_INC_ALT"), QStringLiteral("HR_INC_ALT")};
    for (auto it = retrato.constBegin(); it != retrato.constEnd(); ++it) {
        if (carimbos.contains(it.key())) continue;
        Campo* f = ds.FindField(it.key());
        if (!f) continue;
        const QString antes = f->formata(it.value());
        const QString depois = f->formata(f->Value());
        if (antes == depois) continue;
        linhas << f->DisplayLabel() + QStringLiteral(": ") + antes + QStringLiteral(" para ") + depois;
    }
    return linhas;
}

bool assistenciaTecnica() { return PegaRamoAtividade().toUpper().contains(QStringLiteral("ASSISTENCIA TECNICA")); }

} // namespace

// Has to run while the datasets still hold the stored values, before Edit and before any default
// is filled in. The dataset pointers are kept beside their snapshots so that gravaAuditoria can
// compare each one with its own source later.
void NotaVenda::retrato()
{
    m_retrato = retratoDe(cabecalho());
    // A service note also records what changed in its service order and walk-in vehicle, and a
    // technical assistance order in its equipment.
    m_retratosServico.clear();
    if (!prestacaoServico()) return;
    for (DataSet* ds : {dmENS->cdsOrdemServico, dmENS->cdsVeiculoAvulso})
        m_retratosServico.append({ds, retratoDe(*ds)});
    if (assistenciaTecnica()) m_retratosServico.append({dmENS->cdsOrcamentoEquipamento, retratoDe(*dmENS->cdsOrcamentoEquipamento)});
}

// Refuses a closed note before touching anything. Otherwise it records the starting values first
// and only then enters edit, so the amounts and remarks filled in below are compared with what the
// database held. The value, condition and customer remembered here decide in Salvar whether the
// existing instalments are still good.
bool NotaVenda::Alterar()
{
    m_recusa = {};
    DataSet& c = cabecalho();
    if (!campo(c, "DTFECHAMENTO").IsNull())
        return recusada(QStringLiteral("Nota Encerrada!!!\r\rPara modificá-la é necessário desfazer o encerramento,\r"
                                       "tornando a Nota Ativa novamente."));
    retrato();
    m_retratoInclusao = false;
    MotivoBloqueio.clear();
    m_valorNotaAnterior = campo(c, "VALORNOTA").AsCurrency();
    c.Edit();
    if (m_modo == ModoNota::Orcamento) preencheTermoOrcamento(c);
    for (const char* z : {"VALORMERCADORIAS", "VALORDESCONTO", "DESCONTOPERCENTUAL", "VALORACRESCIMO"})
        if (campo(c, z).IsNull()) campo(c, z).SetValue(0);
    if (!campo(c, "CODCONDICAOPAGAMENTO").IsNull()) m_condicaoAnterior = int(campo(c, "CODCONDICAOPAGAMENTO").AsInteger());
    m_clienteCadastradoAnterior = campo(c, "CLIENTECADASTRADO").AsString().trimmed();
    const int cli = int(campo(c, "ID_CLIFOR").AsInteger());
    m_idCliForParcelas = 0;
    // The customer is remembered only when the note already has accounts. For a note without any,
    // 0 stays and the customer later looks changed, but excluiParcelasSeMudou then finds no
    // account to remove and leaves without a message.
    if (cli > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM VW_CONTAS WHERE ID_MOVIMENTO = ?"), {idMovimento()});
        if (q.next()) m_idCliForParcelas = cli;
    }
    IdVendedorPadrao = 0;
    m_mercAvulsa = AtualizaTotaisItens(c, idMovimento());
    // The companion rows follow the header's edit (older notes may lack them).
    for (DataSet* ds : {dmENS->cdsVeiculoAvulso, dmENS->cdsEnderecoEntrega}) {
        if (ds->IsEmpty()) ds->Append();
        else ds->Edit();
    }
    if (!dmENS->cdsClienteAvulso->IsEmpty()) dmENS->cdsClienteAvulso->Edit();
    acertaCompanheiras();
    return true;
}

// Brings the companion rows into line with the current customer type and note kind, and can be
// called repeatedly: a row is added only if there is none, and one being inserted is cancelled
// when it no longer applies. Rows already stored are not removed here; Salvar deletes the stored
// walk-in customer when the note goes to a registered one. Does nothing unless the header is in
// edit.
void NotaVenda::acertaCompanheiras()
{
    DataSet& c = cabecalho();
    if (!c.emEdicao()) return;
    // The walk-in customer's row exists while the note's customer is a walk-in one.
    DataSet& av = *dmENS->cdsClienteAvulso;
    const bool avulso = campo(c, "CLIENTECADASTRADO").AsString().trimmed() == QStringLiteral("N");
    if (avulso && av.IsEmpty() && !av.emEdicao()) av.Append();
    else if (!avulso && av.State() == DataSet::Estado::Insercao) av.Cancel();
    // Only a service note keeps a service-order row.
    DataSet& os = *dmENS->cdsOrdemServico;
    if (prestacaoServico()) {
        if (os.IsEmpty() && !os.emEdicao()) {
            os.Append();
            const QString tipo = PegaParametro(QStringLiteral("VE_TIPODESC_SERV")).Texto().trimmed();
            // The parameter text is cut to its first character before it goes into the field. When
            // it is blank, the field is left as the new row has it.
            if (!tipo.isEmpty()) campo(os, "TIPODESCONTO").SetValue(tipo.left(1));
        }
    } else if (os.State() == DataSet::Estado::Insercao) {
        os.Cancel();
    }
    // The equipment row of a technical assistance order follows the header's edit.
    DataSet& eq = *dmENS->cdsOrcamentoEquipamento;
    if (prestacaoServico() && assistenciaTecnica()) {
        if (!eq.emEdicao()) {
            if (eq.IsEmpty()) eq.Append();
            else eq.Edit();
        }
    } else if (eq.State() == DataSet::Estado::Insercao) {
        eq.Cancel();
    }
}

void NotaVenda::vinculaVeiculo()
{
    // The walk-in vehicle of the note goes into the customer's vehicle register.
    if (!PegaParametro(QStringLiteral("VE_VINC_VEICULO")).Ligado()) return;
    DataSet& c = cabecalho();
    const int cli = int(campo(c, "ID_CLIFOR").AsInteger());
    // Needs a registered customer, and skips the one named by VE_CLIENTE_CT_SC, so vehicles of
    // notes under that customer do not enter the register.
    if (cli <= 0 || PegaParametro(QStringLiteral("VE_CLIENTE_CT_SC")).Igual(cli)) return;
    DataSet& v = *dmENS->cdsVeiculoAvulso;
    if (v.IsEmpty()) return;
    const QString placa = campo(v, "PLACA").AsString().trimmed();
    if (placa.isEmpty()) return;
    // The two lists run in parallel and must grow together, since the statements below take the
    // column names from one and bind the values from the other. Codes and years that are zero or
    // negative and texts that are null are left out, so an update keeps what the register already
    // holds for them.
    QStringList colunas{QStringLiteral("ID_CLIFOR"), QStringLiteral("PLACA")};
    QVariantList valores{cli, placa};
    for (const char* n : {"CODCOMBUSTIVEL", "CODCOR", "CODMOTOR", "CODMODELO", "CODCIDADE", "ANO", "ANOMODELO"}) {
        if (campo(v, n).AsInteger() > 0) {
            colunas << QLatin1String(n);
            valores << campo(v, n).AsInteger();
        }
    }
    for (const char* n : {"CHASSI", "RENAVAM"}) {
        if (!campo(v, n).IsNull()) {
            colunas << QLatin1String(n);
            valores << campo(v, n).AsString();
        }
    }
    Transacao tr(dmSYS->SQLConn);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_VEICULO FROM VCL_CLIFORVEICULO WHERE PLACA = ? AND ID_CLIFOR = ?"),
                                 {placa, cli});
    if (q.next()) {
        const int id = q.value(0).toInt();
        QStringList sets;
        for (const QString& col : colunas) sets << col + QStringLiteral(" = ?");
        // The key goes last because its placeholder is in the WHERE, after those of the SET. With
        // only customer and plate filled in, the statement has two assignments and binds three
        // values.
        valores << id;
        dmSYS->Executa(QStringLiteral("UPDATE VCL_CLIFORVEICULO SET ") + sets.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE ID_VEICULO = ?"),
                       valores);
    } else {
        // Each prepend goes to the front of both lists, so the final order is ID_VEICULO, STATUS,
        // ID_CLIFOR, PLACA and the optional columns. The placeholders are counted from the column
        // list: customer and plate alone give four.
        colunas.prepend(QStringLiteral("STATUS"));
        valores.prepend(1);
        colunas.prepend(QStringLiteral("ID_VEICULO"));
        valores.prepend(dmSYS->NovoCodigo(QStringLiteral("ID_VEICULO")));
        dmSYS->Executa(QStringLiteral("INSERT INTO VCL_CLIFORVEICULO (") + colunas.join(QStringLiteral(", ")) +
                           QStringLiteral(") VALUES (") + QStringList(colunas.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                           QStringLiteral(")"),
                       valores);
    }
    tr.commit();
}

// Checks a kind chosen on the window before DefineTipoNota takes it. It can also change the
// header: leaving consignment clears the additional discount, and a real change of kind clears the
// ordinary discount too, unless the new kind has an automatic one.
bool NotaVenda::VerificaTipoNota(int codTipoNota, int anterior)
{
    m_recusa = {};
    DataSet& c = cabecalho();
    const bool consignacao = RamoConsignado();
    const int tipoConsignado = PegaParametro(QStringLiteral("VE_NOTA_CONSIGNADA")).Inteiro(0);
    const bool consignado = consignacao && codTipoNota > 0 && codTipoNota == tipoConsignado;
    if (c.emEdicao() && consignacao && PegaParametro(QStringLiteral("VE_DESC_ADIC")).Ligado() && !consignado) {
        DataSet& cons = *dmENS->cdsConsignacao;
        if (cons.Active() && (!cons.IsEmpty() || cons.emEdicao())) {
            if (!cons.emEdicao()) cons.Edit();
            campo(cons, "DESCONTOADICIONAL").SetValue(0);
        }
        if (codTipoNota != anterior && !DescontoAutomatico(codTipoNota)) {
            campo(c, "VALORDESCONTO").SetValue(0);
            campo(c, "DESCONTOPERCENTUAL").SetValue(0);
        }
    }
    if (consignado) {
        // A category that buys only in cash cannot take goods on consignment. An unset parameter
        // refuses nobody.
        const int aVista = PegaParametro(QStringLiteral("VE_CAT_AVISTA")).Inteiro(0);
        const int cliente = int(campo(c, "ID_CLIFOR").AsInteger());
        if (aVista > 0 && cliente > 0) {
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCATEGORIA FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {cliente});
            if (q.next() && q.value(0).toInt() == aVista) {
                // The field goes back to the former kind, so that a refused choice does not stay
                // on the note. Without a former kind, or outside edit, it is left alone.
                if (anterior > 0 && c.emEdicao()) campo(c, "CODTIPONOTA").SetValue(anterior);
                return recusada(QStringLiteral("Cliente imcompatível com este tipo de nota \"consignada\"!"), false);
            }
        }
    }
    if (codTipoNota <= 0) return recusada(QStringLiteral("Escolha o Tipo de Lançamento!"), false);
    return true;
}

// Stores the kind and what depends on it. The cached kind is dropped even when the code is the
// same, so its flags are read from the table again at the next use. Quotes, and sales with
// VE_NUM_NOTA at 2, draw their number now; the others get theirs in Salvar.
bool NotaVenda::DefineTipoNota(int codTipoNota)
{
    m_recusa = {};
    DataSet& c = cabecalho();
    if (codTipoNota <= 0) return recusada(QStringLiteral("Escolha o Tipo de Lançamento!"), false);
    if (!c.emEdicao()) c.Edit();
    campo(c, "CODTIPONOTA").SetValue(codTipoNota);
    m_tipo = TipoNota{};
    if (m_modo == ModoNota::Orcamento || PegaParametro(QStringLiteral("VE_NUM_NOTA")).Igual(2)) numera(codTipoNota);
    // The consignment kind takes the consignment plan.
    if (RamoConsignado() &&
        PegaParametro(QStringLiteral("VE_NOTA_CONSIGNADA")).Igual(codTipoNota)) {
        const int plano = PegaParametro(QStringLiteral("VE_PLANO_CONSIG")).Inteiro(0);
        if (plano > 0) campo(c, "CODCONDICAOPAGAMENTO").SetValue(plano);
    }
    return true;
}

// Looks for another sale with the same number, leaving out this note and the deleted ones, so the
// number of a deleted note can be used again. A repeated number is cleared from the header, and
// therefore the next Salvar, if nothing is typed in its place, draws one from the counter. Without
// the parameter, outside edit or with a blank number there is nothing to test.
bool NotaVenda::TestaNumero()
{
    DataSet& c = cabecalho();
    if (!c.Active() || !c.emEdicao() || !PegaParametro(QStringLiteral("VE_TESTA_NUMERO")).Ligado()) return true;
    const QString numero = campo(c, "NUMERO").AsString().trimmed();
    if (numero.isEmpty()) return true;
    const bool repetido = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM ENS_MOVIMENTO WHERE TIPO = '3' AND NUMERO = ? "
                                                        "AND ID_MOVIMENTO <> ? AND (STATUS IS NULL OR STATUS <> 'E')"),
                                         {numero, idMovimento()})
                              .next();
    if (!repetido) return true;
    campo(c, "NUMERO").SetValue(QVariant());
    return recusada(QStringLiteral("Número \"") + numero + QStringLiteral("\" repetido!"), false);
}

// Keeps a number that is already there, so calling it again does not use up another. The drawn
// value is padded to six digits: 42 becomes "000042", or "NV000042" for the kind with its own
// counter. Value and counter are remembered so that CancelaCabecalho can give the number back to
// the right counter.
void NotaVenda::numera(int codTipoNota)
{
    DataSet& c = cabecalho();
    if (!campo(c, "NUMERO").AsString().trimmed().isEmpty()) return;
    QString contador = QStringLiteral("CODNOTAVENDA");
    QString prefixo;
    if (m_modo == ModoNota::Orcamento) {
        contador = QStringLiteral("CODORCAMENTO");
    } else if (PegaParametro(QStringLiteral("VE_TIPOLAN_NUMDIF")).Igual(codTipoNota)) {
        contador = QStringLiteral("CODNOTASEPARADA");
        prefixo = QStringLiteral("NV");
    }
    const int n = dmSYS->NovoCodigo(contador);
    campo(c, "NUMERO").SetValue(prefixo + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')));
    m_numeroSorteado = n;
    m_contadorNumero = contador;
}

// Reads the kind's flags once and keeps them until the header's code differs from the cached one,
// since callers ask for them many times per operation. A code absent from the table leaves the
// flags at their defaults, and is cached as well.
const NotaVenda::TipoNota& NotaVenda::tipoNota() const
{
    const int cod = int(campo(cabecalho(), "CODTIPONOTA").AsInteger());
    if (cod != m_tipo.codigo) {
        m_tipo = TipoNota{};
        m_tipo.codigo = cod;
        m_tipo.orcamento = cod <= 0 && m_modo == ModoNota::Orcamento;
        if (cod > 0) {
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT BAIXASALDO, BAIXAGRADE, GERAPARCELA, TIPOPRECO, TIPOPS "
                                                        "FROM GER_TIPONOTA WHERE CODTIPONOTA = ?"),
                                         {cod});
            if (q.next()) {
                m_tipo.orcamento = TipoNotaOrcamento(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
                m_tipo.precoCusto = q.value(3).toString().trimmed() == QStringLiteral("C");
                m_tipo.servico = q.value(4).toString().trimmed() == QStringLiteral("S");
            }
        }
    }
    return m_tipo;
}

bool NotaVenda::ehOrcamentoTipo() const { return tipoNota().orcamento; }

// Both the line of business and the note's kind must be of service. The test for a current row
// comes first because tipoNota reads a field of the header.
bool NotaVenda::prestacaoServico() const
{
    const DataSet& c = cabecalho();
    if (!c.Active() || (c.IsEmpty() && !c.emEdicao())) return false;
    return RamoPrestacaoServico() && tipoNota().servico;
}

// Consumption lines and kinds priced at cost take the product's cost as it stands. Other lines
// start from the sale price and are adjusted for the payment condition, payment form and rate on
// the header, so a price obtained before those change may no longer hold. An unknown product gives
// an empty amount.
Currency NotaVenda::PrecoMercadoria(int idMercadoria, bool consumo) const
{
    const ParametrosDaOperacao parametros;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT PRECOVENDA, PRECOCUSTO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"),
                                 {idMercadoria});
    if (!q.next()) return {};
    if (consumo || tipoNota().precoCusto) return MoedaDe(q.value(1));
    return CalculaPrecoCondicao(idMercadoria, MoedaDe(q.value(0)), int(campo(cabecalho(), "CODCONDICAOPAGAMENTO").AsInteger()),
                                int(campo(cabecalho(), "CODESPECIE").AsInteger()), int(campo(cabecalho(), "CODTAXA").AsInteger()));
}

// Runs after the line has been posted or deleted and inside the caller's transaction, so that line
// and totals are kept or lost together. The header was posted just before by guardaCabecalho,
// hence the Edit, and it is left posted at the end; the caller puts it back in edit after the
// commit.
void NotaVenda::atualizaTotais()
{
    DataSet& c = cabecalho();
    if (!c.emEdicao()) c.Edit();
    const bool servico = prestacaoServico();
    m_mercAvulsa = AtualizaTotaisItens(c, idMovimento(), servico ? dmENS->cdsOrdemServico : nullptr);
    AjustaTotaisNota(c, servico, dmENS->cdsOrdemServico);
    c.Post();
    c.ApplyUpdates(0);
}

void NotaVenda::recarregaAposFalha()
{
    // The database kept nothing of the failed write: the datasets go back to what it holds, and
    // the note stays in edit (the line typed is still on the window).
    const int id = idMovimento();
    // Carrega clears this flag, so it is saved around the call. If it were lost, CancelaCabecalho
    // would not treat the note as new any more.
    const bool nova = m_nova;
    Carrega(id);
    m_nova = nova;
    if (!cabecalho().IsEmpty()) cabecalho().Edit();
}

// Checks a line in a fixed order, namely price, credit, stock and completeness, and returns the
// first refusal. It then writes the line with the totals in one transaction. A refusal leaves the
// line unwritten, though a cash plan chosen in the release box may already be on the header. On
// success the balances are recomputed and the note is in edit again, ready for the next line.
NotaVenda::Recusa NotaVenda::GravaItem(Linha l)
{
    const ParametrosDaOperacao parametros;
    DataSet& c = cabecalho();
    m_recusa = {};
    if (l.valor.isZero()) {
        recusada(QStringLiteral("Informe um valor para a mercadoria"), false);
        return Recusa::Valor;
    }
    if (l.avulsa) l.idMercadoria = 0;
    // Credit: only the increase of the line is tested.
    const Currency aumento = MoedaVezes(l.valor, l.quantidade) - l.valorItemAnterior;
    const bool venda = modoVenda();
    ResultadoLimite r;
    {
        // The parameters of the line (all in one statement) and the credit figures are read in one
        // transaction (one snapshot, one commit).
        Transacao leitura(dmSYS->SQLConn);
        ParametrosDaOperacao::leTodos();
        if (venda)
            r = VerificaLimiteItem(int(campo(c, "ID_CLIFOR").AsInteger()), idMovimento(), campo(c, "VALORNOTA").AsCurrency(), aumento,
                                   true);
        leitura.commit();
    }
    if (venda) {
        if (!r.passa) {
            perguntas.avisa(r.mensagem);
            // The reason is kept on the note even if the release is granted, until the note is
            // saved, cancelled, reopened or started anew.
            MotivoBloqueio = MotivoLimiteEstourado;
            if (!perguntas.temDireito(QStringLiteral("Liberar compras acima do Limite"))) {
                if (sessao().TagFuncionario != 0)
                    recusada(QStringLiteral("Este perfil não tem permissão para liberar compras\racima do limite de crédito!"), false);
                return Recusa::Limite;
            }
            // The release box: how far this note may go, and by which payment forms.
            EstadoLiberacao liberacao;
            liberacao.idMovimento = idMovimento();
            liberacao.valorNota = campo(c, "VALORNOTA").AsCurrency();
            liberacao.novoValor = liberacao.valorNota + aumento;
            liberacao.motivoBloqueio = MotivoBloqueio;
            liberacao.funcionario = sessao().TagFuncionario;
            // With no release box connected the line is refused, so a caller that does not supply
            // one cannot go past the limit.
            if (!perguntas.liberaLimite || !perguntas.liberaLimite(liberacao)) return Recusa::Limite;
            if (liberacao.planoAVista) {
                const int aVista = PegaParametro(QStringLiteral("VE_PLANO_AVISTA")).Inteiro(0);
                if (aVista > 0) {
                    if (!c.emEdicao()) c.Edit();
                    // This changes the header, so the header is stored ahead of the line further
                    // down and the new plan survives even if the line then fails.
                    campo(c, "CODCONDICAOPAGAMENTO").SetValue(aVista);
                }
            }
        }
    }
    const bool orcamento = ehOrcamentoTipo();
    // A line that may not leave the balance below zero is checked again as it is written, under
    // the product's lock, unless the check before let it go below zero already.
    bool conferirSaldo = false;
    if (!orcamento && l.idMercadoria > 0 && l.quantidade != 0) {
        // If the product was swapped, the former quantity belongs to another product and must not
        // be credited to this one's balance.
        if (l.idMercadoria != l.idMercadoriaAnterior) l.quantidadeAnterior = 0;
        const double saldo = VerificaSaldoGrade(l.idMercadoria, l.codGrade, QStringLiteral("VE"), l.quantidade, l.quantidadeAnterior);
        // The tag is how the balance check reports a refusal. It is set back to 0 at once,
        // otherwise the next line would find the old refusal and be turned down too.
        if (dmEST->qrySaldoGradeTag == -1) {
            dmEST->qrySaldoGradeTag = 0;
            return Recusa::Estoque;
        }
        // The former quantity is added back before the new one is taken off. With a balance of 5
        // and a line going from 2 to 4, 5 + 2 - 4 = 3, so the line is checked again under the
        // lock. Going from 2 to 8 gives -1: the first check has let that through, and a second one
        // would refuse it.
        conferirSaldo = l.quantidade > l.quantidadeAnterior && saldo + l.quantidadeAnterior - l.quantidade >= 0 && ExigeSaldoNaVenda();
    }
    // Completeness: a registered line needs its product (and grade when grades are in use); an
    // unregistered one its description, price, and cost centre and account outside quotes.
    const bool quantidade = l.quantidade > 0;
    bool completa = false;
    if (l.avulsa) {
        const bool contas = m_modo == ModoNota::Orcamento || (l.codCentroCusto > 0 && l.codPlanoConta > 0);
        completa = !l.descricaoAvulsa.trimmed().isEmpty() && l.valor > Currency() && quantidade && contas;
    } else {
        const bool grade = !(PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado() && l.codGrade <= 0);
        // The requester is waived for consumption lines and quotes, and where the line does not
        // ask for one.
        const bool solicitante = !l.exigeSolicitante || l.consumo || m_modo == ModoNota::Orcamento || l.idSolicitante > 0;
        completa = l.idMercadoria > 0 && grade && quantidade && solicitante;
    }
    if (!completa) {
        recusada(QStringLiteral("Dados incompletos!!!\rProduto, Valor, ") +
                 (l.exigeSolicitante && !l.avulsa ? QStringLiteral("Solicitante, ") : QString()) +
                 (l.avulsa ? QStringLiteral("Qte, C.Custo e Pl.Conta são obrigatórios!") : QStringLiteral("Quantidade são obrigatórios!")));
        return Recusa::Incompleta;
    }

    // The header is stored first, so that the line has its note. A header that carries no change
    // of the user's is written with the line, its unregistered row and the note's totals, in one
    // transaction; one with changes (or a new note) is stored on its own first, so that a failed
    // line cannot take those changes with it when the note is read again.
    const bool cabecalhoComALinha = c.State() == DataSet::Estado::Edicao && !c.Modified();
    if (!cabecalhoComALinha) guardaCabecalho();
    // Each attempt uses a new transaction, because the one that met the conflict cannot see what
    // the other workstation wrote. The loop ends by break after the commit, by a return for lack
    // of balance, or by an exception.
    for (int tentativa = 1;; ++tentativa) {
        bool escreveu = false;
        try {
            Transacao tr(dmSYS->SQLConn);
            // The reservation comes before the first write. A conflict here has touched no
            // dataset, so the attempt can simply be repeated; once escreveu is true, a failure
            // makes the datasets be read again instead.
            if (conferirSaldo) ReservaSaldoGrade(l.idMercadoria, l.codGrade, l.quantidade, l.quantidadeAnterior);
            escreveu = true;
            if (cabecalhoComALinha) guardaCabecalho();
            escreveItem(l);
            atualizaTotais();
            tr.commit();
            break;
        } catch (const SaldoInsuficiente& e) {
            // Nothing was written: the line stays typed on the window.
            recusada(QString::fromStdString(e.what()));
            return Recusa::Estoque;
        } catch (const std::runtime_error& e) {
            // The product was written by another workstation since this transaction began: its
            // lines are counted again in a new one.
            if (!escreveu && ConflitoDeGravacao(e)) {
                // Up to 20 attempts are made, with a random pause of 20 to 79 milliseconds after
                // each of the first 19, which comes to about a second and a half of waiting at
                // worst. The random length keeps two workstations from colliding in step.
                if (tentativa < 20) {
                    QThread::msleep(QRandomGenerator::global()->bounded(20, 80));   // the others' turns first
                    continue;
                }
                throw std::runtime_error("A mercadoria está sendo vendida em outra estação neste momento. Grave a linha novamente.");
            }
            recarregaAposFalha();
            throw;
        } catch (...) {
            recarregaAposFalha();
            throw;
        }
    }
    // The balances of the product (and of the one it replaced), in one call.
    if (!orcamento && !l.avulsa) ReprocessaSaldos({l.idMercadoria, l.idMercadoriaAnterior});
    c.Edit();
    return Recusa::Nenhuma;
}

// Writes one line and, for an unregistered product, the row with its description. It relies on the
// caller for the transaction, the stored header and the completeness checks, and handles new and
// existing lines alike, which is why fields that do not apply are set to null instead of being
// skipped.
void NotaVenda::escreveItem(const Linha& l)
{
    DataSet& it = itens();
    // The product's cost (8 places, copied as it stands), read again as the line is written.
    QVariant custo = 0;
    if (!l.avulsa) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT PRECOCUSTO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {l.idMercadoria});
        if (q.next() && !q.value(0).isNull()) custo = q.value(0);
    }
    if (l.idItem > 0) {
        // A line that has gone since the window loaded it stops the write here. The exception
        // makes GravaItem drop the transaction and read the note again.
        if (!it.Locate(QStringLiteral("ID_ITENSMOVIMENTO"), l.idItem)) throw std::runtime_error("linha não encontrada");
        it.Edit();
    } else {
        it.Append();
    }
    campo(it, "ID_MOVIMENTO").SetValue(idMovimento());
    if (l.avulsa) campo(it, "ID_MERCADORIA").SetValue(QVariant());
    else campo(it, "ID_MERCADORIA").SetValue(l.idMercadoria);
    if (l.codGrade > 0 && !l.avulsa) campo(it, "CODGRADE").SetValue(l.codGrade);
    else campo(it, "CODGRADE").SetValue(QVariant());
    campo(it, "QUANTIDADE").SetValue(l.quantidade);
    campo(it, "LARGURA").SetValue(l.largura);
    campo(it, "COMPRIMENTO").SetValue(l.comprimento);
    campo(it, "QT_PECAS").SetValue(l.qtPecas);
    campo(it, "VALORMERCADORIA").SetAsCurrency(l.valor);
    if (l.quantidade > 0) campo(it, "VALORTOTAL").SetAsCurrency(MoedaVezes(l.valor, l.quantidade));
    // A registered product takes the cost just read, with 0 when it has none. An unregistered one
    // takes the cost given by the caller, and without one the field is cleared, which keeps an
    // unknown cost apart from a cost of zero.
    if (!l.avulsa) campo(it, "VALORCUSTO").SetValue(custo);
    else if (l.custoAvulsa) campo(it, "VALORCUSTO").SetAsCurrency(*l.custoAvulsa);
    else campo(it, "VALORCUSTO").Clear();
    // The letter combines two facts: M is a registered product and S the same for consumption,
    // while A is an unregistered one and V the same for consumption. ExcluiItem tells from A and V
    // that there is a second row to delete, so the letters must agree in both places.
    campo(it, "TIPO").SetValue(l.avulsa ? (l.consumo ? QStringLiteral("V") : QStringLiteral("A"))
                                        : (l.consumo ? QStringLiteral("S") : QStringLiteral("M")));
    campo(it, "DTMOVIMENTO").SetAsDate(DataSessao);
    if (l.idSolicitante > 0) campo(it, "ID_SOLICITANTE").SetValue(l.idSolicitante);
    // A seller already on the line is kept, so editing the line does not hand it to someone else.
    // Otherwise the line's own seller comes first, then the default one, and with neither the
    // field stays null.
    if (campo(it, "ID_VENDEDOR").IsNull()) {
        const int vendedor = l.idVendedor > 0 ? l.idVendedor : IdVendedorPadrao;
        if (vendedor > 0) campo(it, "ID_VENDEDOR").SetValue(vendedor);
    }
    it.Post();   // applied at once (the header is stored): the line has its key
    m_itemGravado = int(campo(it, "ID_ITENSMOVIMENTO").AsInteger());
    if (!l.avulsa) return;
    DataSet& av = *dmENS->cdsMercadoriaAvulsa;
    const QVariant chave = campo(it, "ID_ITENSMOVIMENTO").Value();
    // Found by the line's key, so that saving the line again updates its description row instead
    // of adding a second one.
    if (av.Locate(QStringLiteral("ID_ITENSMOVIMENTO"), chave)) {
        av.Edit();
    } else {
        av.Append();
        campo(av, "ID_ITENSMOVIMENTO").SetValue(chave);
        campo(av, "ID_MOVIMENTO").SetValue(idMovimento());
    }
    campo(av, "DESCRICAO").SetValue(l.descricaoAvulsa.trimmed().left(50));
    // A code of zero or less is stored as null, which happens in quotes, where cost centre and
    // account are not required.
    for (auto [nome, valor] : {std::pair{"CODCENTROCUSTO", l.codCentroCusto}, {"CODPLANOCONTA", l.codPlanoConta}})
        campo(av, nome).SetValue(valor > 0 ? QVariant(valor) : QVariant());
    av.Post();
}

// Does nothing when the header is not in edit, so it can be called before any write. The companion
// rows are settled first, because their state depends on the customer type and kind about to be
// posted.
void NotaVenda::guardaCabecalho()
{
    DataSet& c = cabecalho();
    if (!c.emEdicao()) return;
    acertaCompanheiras();
    c.Post();
    c.ApplyUpdates(0);
}

// The header is stored outside the transaction, so that a failed deletion does not take the user's
// header changes with it when the note is read again. Product and type are read before the line
// goes, since the balance step needs them afterwards.
void NotaVenda::ExcluiItem(int idItem)
{
    DataSet& c = cabecalho();
    guardaCabecalho();
    DataSet& it = itens();
    if (!it.Locate(QStringLiteral("ID_ITENSMOVIMENTO"), idItem)) return;
    const int produto = int(campo(it, "ID_MERCADORIA").AsInteger());
    const QString tipo = campo(it, "TIPO").AsString().trimmed();
    const bool avulsa = tipo == QStringLiteral("A") || tipo == QStringLiteral("V");
    try {
        Transacao tr(dmSYS->SQLConn);
        if (avulsa) {
            DataSet& av = *dmENS->cdsMercadoriaAvulsa;
            if (av.Locate(QStringLiteral("ID_ITENSMOVIMENTO"), idItem)) av.Delete();
        }
        // The delete acts on the current row, so the line is positioned again right before it. The
        // description row of an unregistered product goes first, as it refers to this line by its
        // key.
        it.Locate(QStringLiteral("ID_ITENSMOVIMENTO"), idItem);
        it.Delete();
        atualizaTotais();
        tr.commit();
    } catch (...) {
        recarregaAposFalha();
        throw;
    }
    if (!ehOrcamentoTipo() && produto > 0 && !avulsa) ReprocessaSaldos({produto});
    c.Edit();
}

// The typed percentage is kept and the amount is worked out from it, with the unregistered goods
// passed apart from the goods total. Zero or a negative percentage gives no discount amount.
// DescontoValorDigitado does the reverse, so whichever the user typed last determines the other.
void NotaVenda::DescontoPercentualDigitado(double percentual)
{
    DataSet& c = cabecalho();
    if (!c.emEdicao()) return;
    campo(c, "DESCONTOPERCENTUAL").SetValue(percentual);
    if (percentual > 0)
        campo(c, "VALORDESCONTO").SetAsCurrency(DescontoDoPercentual(campo(c, "VALORMERCADORIAS").AsCurrency(), m_mercAvulsa, percentual));
    else
        campo(c, "VALORDESCONTO").SetAsCurrency(Currency());
    AjustaTotaisNota(c, prestacaoServico(), &ordemServico());
}

void NotaVenda::DescontoValorDigitado(Currency valor)
{
    DataSet& c = cabecalho();
    if (!c.emEdicao()) return;
    campo(c, "VALORDESCONTO").SetAsCurrency(valor);
    campo(c, "DESCONTOPERCENTUAL").SetValue(PercentualDoDesconto(campo(c, "VALORMERCADORIAS").AsCurrency(), m_mercAvulsa, valor));
    AjustaTotaisNota(c, prestacaoServico(), &ordemServico());
}

void NotaVenda::excluiParcelasSeMudou()
{
    DataSet& c = cabecalho();
    const int id = idMovimento();
    if (id <= 0) return;
    const int cli = int(campo(c, "ID_CLIFOR").AsInteger());
    const QString cadastrado = campo(c, "CLIENTECADASTRADO").AsString().trimmed();
    const bool condicaoDefinida = !campo(c, "CODCONDICAOPAGAMENTO").IsNull();
    const int condicao = int(campo(c, "CODCONDICAOPAGAMENTO").AsInteger());
    const Currency valorNota = campo(c, "VALORNOTA").AsCurrency();
    // Switching between registered and walk-in counts as a change by itself, because a walk-in
    // note may have no customer id to compare.
    const bool clienteMudou = (cli > 0 && cli != m_idCliForParcelas) || cadastrado != m_clienteCadastradoAnterior;
    const bool valorMudou = valorNota != m_valorNotaAnterior;
    if (!((condicaoDefinida && m_condicaoAnterior > 0) || valorMudou || clienteMudou)) return;
    QList<int> contas;
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CONTA FROM VW_CONTAS WHERE ID_MOVIMENTO = ?"), {id});
        while (q.next()) contas << q.value(0).toInt();
    }
    if (contas.isEmpty()) return;
    QString t;
    if (condicaoDefinida && condicao != m_condicaoAnterior) t += QStringLiteral("A condição de Pagamento foi modificada!\r");
    if (valorMudou) t += QStringLiteral("O Valor Anterior da Nota foi modificado!\r");
    if (clienteMudou) t += QStringLiteral("O cliente foi modificado!\r");
    if (t.isEmpty()) return;
    perguntas.avisa(t + QStringLiteral("\rO sistema excluirá as parcelas atuais para que no Encerramento\rsejam geradas novas parcelas."));
    Transacao tr(dmSYS->SQLConn);
    for (int conta : contas) {
        dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET STATUS = 'E' WHERE ID_CONTA = ?"), {conta});
        dmSYS->ExcluirTupla(conta, funcionarioAuditoria, QStringLiteral("CNA"));
    }
    tr.commit();
}

// Must run after the header is posted, as it compares the snapshots with the current values, and
// before Salvar clears the inclusion flag. Without an employee, or for the master user, nothing is
// logged. Header, service order, vehicle and equipment each get their own entry when they have
// changes.
void NotaVenda::gravaAuditoria()
{
    const int f = funcionarioAuditoria;
    if (f == 0 || f == UsuarioMestre) return;
    const int id = idMovimento();
    if (m_retratoInclusao) {
        dmSYS->AlterarTupla(id, f, QStringLiteral("MOV"), QStringLiteral("INCLUSÃO"));
        return;
    }
    QList<QStringList> mudancas{diferencas(m_retrato, cabecalho())};
    for (const auto& [ds, retrato] : m_retratosServico) mudancas << diferencas(retrato, *ds);
    for (const QStringList& linhas : mudancas)
        if (!linhas.isEmpty()) dmSYS->AlterarTupla(id, f, QStringLiteral("MOV"), linhas.join(QLatin1Char('\n')));
}

// Concerns sales, not quotes. One parameter requires the customer on every sale, the other just on
// service notes. When either applies, a walk-in customer does not satisfy it.
bool NotaVenda::FaltaCliente() const
{
    if (!modoVenda()) return false;
    if (!PegaParametro(QStringLiteral("VE_NV_CLIOBRIGATORIO")).Ligado() &&
        !(PegaParametro(QStringLiteral("VE_OS_CLIOBRIGATORIO")).Ligado() && prestacaoServico()))
        return false;
    DataSet& c = cabecalho();
    return campo(c, "CLIENTECADASTRADO").AsString().trimmed() == QStringLiteral("N") || campo(c, "ID_CLIFOR").IsNull();
}

// Runs the checks first, then settles the dependent rows, totals and instalments, and posts the
// header after that. Vehicle link and audit follow once the header is stored. When it returns
// false with an empty m_recusa, the cause was the storing itself and not one of the rules.
bool NotaVenda::Salvar()
{
    m_recusa = {};
    DataSet& c = cabecalho();
    if (c.Active() && c.emEdicao() && !TestaNumero()) return false;
    // A note still without a number (none typed, none drawn with its kind) is numbered now: its
    // instalments and documents are named after it.
    const int tipo = c.Active() && (!c.IsEmpty() || c.emEdicao()) ? int(campo(c, "CODTIPONOTA").AsInteger()) : 0;
    if (tipo > 0 && campo(c, "NUMERO").AsString().trimmed().isEmpty()) {
        if (!c.emEdicao()) c.Edit();
        numera(tipo);
    }
    // A note that is not in edit has nothing to store, which counts as success.
    if (!c.emEdicao()) return true;
    const bool servico = prestacaoServico();
    if (FaltaCliente()) return recusada(QStringLiteral("Cliente obrigatório!"));
    acertaCompanheiras();
    if (PegaRamoAtividade().contains(QStringLiteral("CONSIGNADA"))) GravaDescontoConsignacao(c, *dmENS->cdsConsignacao);
    AjustaTotaisNota(c, servico, dmENS->cdsOrdemServico);
    excluiParcelasSeMudou();
    // The note keeps one kind of customer. A walk-in one empties the registered id; a registered
    // one discards the walk-in row, first cancelling what is being typed and then deleting a row
    // already stored.
    if (campo(c, "CLIENTECADASTRADO").AsString().trimmed() == QStringLiteral("N")) {
        campo(c, "ID_CLIFOR").SetValue(QVariant());
    } else {
        DataSet& av = *dmENS->cdsClienteAvulso;
        if (av.Active() && av.emEdicao()) av.Cancel();
        if (av.Active() && !av.IsEmpty()) av.Delete();
    }
    c.Post();
    // ApplyUpdates returns the number of errors. On failure the header goes back into edit and the
    // state below is left as it was, so the user can correct the note and save again.
    if (c.ApplyUpdates(0) > 0) {
        c.Edit();
        return false;
    }
    vinculaVeiculo();
    gravaAuditoria();
    m_nova = false;
    m_retratoInclusao = false;
    // From here the number belongs to a stored note. Clearing it keeps a later CancelaCabecalho
    // from returning to the counter a number that is in use.
    m_numeroSorteado = 0;
    MotivoBloqueio.clear();
    return true;
}

// Stops before any change if the instalment check objects or the user declines either question.
// The deletion itself is the "MOV" routine registered at the top, which marks the note instead of
// removing it. It is then reloaded, so that excluida sees the new status.
bool NotaVenda::Excluir()
{
    const int id = idMovimento();
    if (id <= 0) return false;
    m_recusa = {};
    if (const QString recusa = TdmENS::RecusaParcelaQuitada(id, false); !recusa.isEmpty()) {
        perguntas.sim(recusa);   // its answer changes nothing
        return false;
    }
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM ENS_MOVIMENTOAGRUPADO WHERE ID_MOVIMENTO_DESTINO = ?"), {id});
        if (q.next() && !perguntas.sim(QStringLiteral("Esta nota tem movimentos de origem relacionados!\r\rEstes voltarão à "
                                                      "ficar ativos!\r\rProsseguir?")))
            return false;
    }
    if (!perguntas.sim(QStringLiteral("Deseja excluir a Nota?"))) return false;
    // The product list is taken before the deletion and used after it, when the balances are
    // recomputed. A null product is read as 0, and several such lines come out as one entry,
    // removed further down.
    QList<int> produtos;
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DISTINCT COALESCE(ID_MERCADORIA, 0) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"),
                                     {id});
        while (q.next()) produtos << q.value(0).toInt();
    }
    dmSYS->ExcluirTupla(id, funcionarioAuditoria, QStringLiteral("MOV"));
    Carrega(id);
    // A deleted note's goods count no more: their balances are brought up to date (lines without a
    // product have no balance to bring).
    produtos.removeAll(0);
    ReprocessaSaldos(produtos);
    AtualizaBuscaMercadoria();
    perguntas.avisa(QStringLiteral("Nota Excluída com sucesso!"), false);
    return true;
}

// Undoes the format given by numera: "NV000042" and "000042" both give 42. Text that is not a
// number gives 0, which CancelaCabecalho takes as no number shown.
int NotaVenda::NumeroInteiro(const QString& numero)
{
    const QString n = numero.trimmed();
    if (n.startsWith(QStringLiteral("NV"))) return n.mid(2, 6).toInt();
    return n.toInt();
}

// Cancels the companion rows before the header they belong to. A new note may already have its
// header stored, because saving a line stores it, and in that case it is loaded again rather than
// lost.
void NotaVenda::CancelaCabecalho()
{
    DataSet& c = cabecalho();
    for (DataSet* ds : {dmENS->cdsClienteAvulso, dmENS->cdsVeiculoAvulso, dmENS->cdsEnderecoEntrega, dmENS->cdsOrdemServico,
                        dmENS->cdsOrcamentoEquipamento, dmENS->cdsMovimentoEvento, dmENS->cdsConsignacao})
        if (ds->Active() && ds->emEdicao()) ds->Cancel();
    if (c.emEdicao()) c.Cancel();
    const int id = idMovimento();
    if (m_nova && id > 0) Carrega(id);   // the lines already saved keep their note
    m_nova = false;
    const int mostrado = c.Active() && !c.IsEmpty() ? NumeroInteiro(campo(c, "NUMERO").AsString()) : 0;
    // The number goes back to its counter only if the stored note does not carry it. If 42 was
    // drawn and nothing was stored, the shown number is 0 and 42 is returned. If a line had stored
    // the header as "000042", both are 42 and it is kept.
    if (m_numeroSorteado > 0 && m_numeroSorteado != mostrado) dmSYS->VoltaCodigo(m_contadorNumero, m_numeroSorteado);
    m_numeroSorteado = 0;
    MotivoBloqueio.clear();
}

// Writes straight to the table without going through the datasets, so a window showing the line
// has to read it again to see the new seller. The note's header and totals are not involved.
void AlteraVendedorItem(int idItem, int idVendedor)
{
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET ID_VENDEDOR = ? WHERE ID_ITENSMOVIMENTO = ?"), {idVendedor, idItem});
    t.commit();
}

void AlteraGradeItem(int idItem, int codGrade)
{
    Transacao t(dmSYS->SQLConn);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_MERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ?"), {idItem});
    const int produto = q.next() ? q.value(0).toInt() : 0;
    // Releases the finished read before the same row is updated in this transaction.
    q.finish();
    dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET CODGRADE = ? WHERE ID_ITENSMOVIMENTO = ?"), {codGrade, idItem});
    // The balances are recounted within the transaction, after the new grade is written and before
    // the commit, so both are stored together. A line without a registered product has no balance
    // to recount.
    if (produto > 0) ReprocessaSaldos({produto});
    t.commit();
}

