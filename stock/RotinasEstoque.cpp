/*
 * Keeps stock balances in step with the movement lines and guards exits against a negative
 * balance. The re-computations hand the work to stored procedures, for one product, a list or the
 * whole stock. The adjustment routines make sure a movement and its note type exist before
 * AdicionaLinhaAcerto writes a line, and that line changes no stored balance until a
 * re-computation runs. Two checks cover exits: ReservaSaldoGrade locks the product, counts its
 * lines and throws, while VerificaSaldoGrade reads the stored balance, warns the user and leaves
 * its verdict in dmEST->qrySaldoGradeTag. Whether the business works with grades is read from
 * GE_TRABALHA_GRADE at each use and decides which procedure, query or grade applies.
 */
#include "stock/RotinasEstoque.h"

#include "framework/Acesso.h"
#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/core/Currency.h"
#include "platform/data/Formatos.h"
#include "platform/data/Conflito.h"
#include "platform/data/FimTransacao.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Dialogos.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"

#include <QPlainTextEdit>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace {

bool gradesEmUso() { return PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado(); }

// A parameter whose text is not a number counts as 0, which the callers here take as "not set" and
// answer with a default or a newly created record.
int parametroInteiro(const QString& chave)
{
    try {
        return PegaParametro(chave).Inteiro(0);
    } catch (const std::invalid_argument&) {
        return 0;
    }
}

// Returns the note type the parameter points to, creating it when the parameter is empty or names
// a row that is gone. The name and the two flags are used only at creation: a type that already
// exists keeps whatever it has in GER_TIPONOTA.
int garanteTipoNota(const QString& parametro, const QString& nome, const QString& baixaSaldo, const QString& baixaGrade)
{
    const int atual = parametroInteiro(parametro);
    if (atual > 0 && dmSYS->Executa(QStringLiteral("SELECT 1 FROM GER_TIPONOTA WHERE CODTIPONOTA = ?"), {atual}).next())
        return atual;
    const int codigo = dmSYS->NovoCodigo(QStringLiteral("CODTIPONOTA"));
    dmSYS->Executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, "
                                  "TIPOPS, ATIVO) VALUES (?, ?, ?, ?, 'N', 'E', 'P', 'S')"),
                   {codigo, nome, baixaSaldo, baixaGrade});
    // Storing the new code in the parameter is what lets the next call find this type; without it
    // each call would insert another one.
    dmSYS->MudaValorParametro(parametro, QString::number(codigo));
    return codigo;
}

// Inserts the adjustment movement unless it is there; a workstation that loses the race to
// another finds the other's row.
void garanteMovimentoAcerto(int idMovimento, int grade)
{
    if (formPrincipal && formPrincipal->memo1)
        formPrincipal->memo1->setPlainText(QStringLiteral("select id_movimento from ens_movimento i\nwhere id_movimento = :ID"));
    // Checked before TipoNotaAcerto, so a movement that already exists never causes a note type to
    // be created.
    if (dmENS->qTemMovAcerto(idMovimento)) return;
    const int tipoNota = TipoNotaAcerto(grade != 0);
    const QDate hoje = DataServidor();
    try {
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, CLIENTECADASTRADO, "
                                      "DTEMISSAO, DTENTRADA, DTCADASTRO, DTFECHAMENTO, DT_INC_ALT, HR_INC_ALT) "
                                      "VALUES (?, '4', ?, 'ACERTO', 'S', ?, ?, ?, ?, ?, ?)"),
                       {idMovimento, tipoNota, hoje, hoje, hoje, hoje, hoje, HoraServidor()});
    } catch (const std::runtime_error&) {
        // The insert's error is dropped only when the movement can now be found, meaning another
        // workstation created it. Any other failure still reaches the caller.
        if (!dmENS->qTemMovAcerto(idMovimento)) throw;
    }
}

} // namespace

void ReprocessaSaldoGrade(int idMercadoria)
{
    if (gradesEmUso())
        TdmEST::procReprocessaGrade(idMercadoria);
    else
        TdmEST::procReprocessaGradeUnica(idMercadoria);
}

// Id 0 stands for the whole stock. With grades in use, or for a single product, the product
// balance and the grade balance are worked out by two separate calls, so a caller that needs both
// should come here and not to ReprocessaSaldoGrade alone.
void ReprocessaSaldoMercadoria(int idMercadoria)
{
    // The whole stock of a business without grades: both balances from one reading of the lines.
    if (idMercadoria == 0 && !gradesEmUso()) {
        TdmEST::procReprocessaTudoGradeUnica();
        return;
    }
    TdmEST::procReprocessaSaldo(idMercadoria);
    ReprocessaSaldoGrade(idMercadoria);
}

namespace {
// The procedure takes the ids as one text of at most 8,000 characters: a packet of this many ids
// fits whatever their length.
constexpr int ProdutosPorChamadaDaLista = 500;

// Expects at most ProdutosPorChamadaDaLista ids. With 500 ids of ten digits the text has 5,000
// digits and 499 commas, 5,499 characters, which stays below the limit; a larger packet would need
// that sum done again.
void executaLista(const QList<int>& ids)
{
    QStringList texto;
    for (int id : ids) texto << QString::number(id);
    const QString sql = QStringLiteral("EXECUTE PROCEDURE SP_SALDO_ESTOQUE_LISTA(?, ?)");
    const QVariantList valores{texto.join(QLatin1Char(',')), gradesEmUso() ? 1 : 2};
    // One short read-committed transaction (see TdmEST::procReprocessaSaldo).
    if (Transacao::ativa(dmSYS->SQLConn))
        dmSYS->Executa(sql, valores);
    else
        dmSYS->ExecutaProcedimento(sql, valores);
}
} // namespace

void ConsolidaSomasDosItens()
{
    ConsolidaPendentes(dmSYS->SQLConn, QStringLiteral("ENS_SOMA_ITENS_MOV"), QStringLiteral("ENS_CONSOLIDA_SOMA_ITENS"));
}

void ConsolidaSaidasDoMes()
{
    ConsolidaPendentes(dmSYS->SQLConn, QStringLiteral("ENS_SAIDA_MES_MOV"), QStringLiteral("ENS_CONSOLIDA_SAIDA_MES"));
}

void ReprocessaTodoEstoque(const std::function<bool(int, int)>& progresso)
{
    // One pass over the lines for the whole stock (see SP_SALDO_ESTOQUE with 0): far quicker than
    // product by product, so the progress only tells the start and the end.
    int total = 0;
    if (progresso) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIA"));
        if (q.next()) total = q.value(0).toInt();
        // A refusal here is the only one that prevents the work: the answer to the closing call is
        // ignored, because the balances are already re-computed by then.
        if (!progresso(0, total)) return;
    }
    ReprocessaSaldoMercadoria(0);
    if (progresso) progresso(total, total);
}

// Runs the full re-computation at most once per server date, when UT_REPROCESSAR is on. It returns
// false when switched off, when already done today, or when the progress callback refuses.
bool ReprocessamentoDiario(const std::function<bool(int, int)>& progresso)
{
    if (!PegaParametro(QStringLiteral("UT_REPROCESSAR")).Ligado()) return false;
    const QString hoje = DataServidor().toString(QStringLiteral("dd/MM/yyyy"));
    if (PegaParametro(QStringLiteral("UT_DT_REPROCESSAR")).Texto().trimmed() == hoje) return false;
    bool completo = true;
    ReprocessaTodoEstoque([&](int feitos, int total) {
        if (progresso && !progresso(feitos, total)) completo = false;
        return completo;
    });
    // The date is stamped only after a run nobody refused, so a cancelled or failed run is tried
    // again at the next call on the same day.
    if (completo) dmSYS->MudaValorParametro(QStringLiteral("UT_DT_REPROCESSAR"), hoje);
    return completo;
}

namespace {
// The ids in packets, each in its own short transaction: a balance another workstation is writing
// at the same moment is waited for, then its packet is tried once more. A packet that still meets
// the other workstation does not stop the packets after it.
void recalculaSaldos(const QList<int>& ids)
{
    bool faltou = false;
    // The last packet may be shorter: 1,200 ids go as 500, 500 and 200, since mid() stops at the
    // end of the list.
    for (qsizetype inicio = 0; inicio < ids.size(); inicio += ProdutosPorChamadaDaLista) {
        const QList<int> pacote = ids.mid(inicio, ProdutosPorChamadaDaLista);
        for (int tentativa = 1;; ++tentativa) {
            try {
                executaLista(pacote);
                break;
            } catch (const std::runtime_error& e) {
                // Only a write conflict is worth a second try. Any other error leaves at once, and
                // the packets after this one are not run.
                if (!ConflitoDeGravacao(e)) throw;
                if (tentativa == 2) {
                    faltou = true;
                    break;
                }
            }
        }
    }
    // Raised after the last packet, so the products that could be updated already are, and the
    // message concerns only the rest.
    if (faltou) throw SaldoNaoAtualizado();
}
} // namespace

SaldoNaoAtualizado::SaldoNaoAtualizado()
    : std::runtime_error("Os saldos de estoque destas mercadorias não puderam ser atualizados agora: outra estação gravava os "
                         "mesmos produtos. A gravação foi feita; reprocesse o estoque das mercadorias.")
{
}

// Re-computes the listed products in ascending order without repeats: {7, 0, 3, 7} becomes {3, 7}.
// Zero and negative ids are dropped, and an empty result does nothing. When called inside a
// transaction it returns before the balances change, so the caller must not read them back until
// after the commit.
void ReprocessaSaldos(const QList<int>& produtos)
{
    QList<int> ids;
    ids.reserve(produtos.size());
    for (int id : produtos)
        if (id > 0) ids << id;
    std::sort(ids.begin(), ids.end());   // every workstation locks the products in the same order
    // std::unique removes only neighbouring repeats, so it depends on the sort just above.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.isEmpty()) return;
    // Inside a transaction the balances are worked out once it commits, in short read-committed
    // transactions of their own that wait for a workstation writing the same products: inside the
    // caller's snapshot, a product another workstation wrote since it began would be a conflict.
    if (Transacao::ativa(dmSYS->SQLConn)) {
        // The list is captured by copy because the callback runs after this function has returned.
        // On a rollback the lines were never stored, so there is nothing to re-compute.
        FimTransacao::aoTerminar(dmSYS->SQLConn, dmSYS, [ids](bool confirmada) {
            if (confirmada) recalculaSaldos(ids);
        });
        return;
    }
    recalculaSaldos(ids);
}

// The two types carry opposite flags: the grade one is created with BAIXASALDO 'N' and BAIXAGRADE
// 'S', the balance one the other way round. An adjustment of one kind of balance therefore needs
// its own movement.
int TipoNotaAcerto(bool grade)
{
    return grade ? garanteTipoNota(QStringLiteral("ES_ACERTO_GRADE"), QStringLiteral("ACERTO GRADE"), QStringLiteral("N"),
                                   QStringLiteral("S"))
                 : garanteTipoNota(QStringLiteral("ES_ACERTO_SALDO"), QStringLiteral("ACERTO SALDO"), QStringLiteral("S"),
                                   QStringLiteral("N"));
}

int TipoNotaFabricacao()
{
    return garanteTipoNota(QStringLiteral("ES_TIPONOTA_FAB"), QStringLiteral("FABRICACAO"), QStringLiteral("S"),
                           QStringLiteral("S"));
}

// Appends and posts one line to `item`, which must already be open. The values are zero, so the
// line carries quantity but no money, and the quantity is stored with the sign it is given.
// Without `codGrade` the CODGRADE field is not touched. The caller re-computes the product's
// balance afterwards.
void AdicionaLinhaAcerto(DataSet& item, int idMovimento, int idMercadoria, int ajustador, double quantidade, const QDate& data,
                         std::optional<int> codGrade)
{
    item.Append();
    item.FieldByName(QStringLiteral("ID_MOVIMENTO")).SetValue(idMovimento);
    item.FieldByName(QStringLiteral("ID_MERCADORIA")).SetValue(idMercadoria);
    item.FieldByName(QStringLiteral("ID_VENDEDOR")).SetValue(ajustador);
    item.FieldByName(QStringLiteral("QUANTIDADE")).SetValue(quantidade);
    for (const char* c : {"VALORCUSTO", "VALORMERCADORIA", "VALORTOTAL"}) item.FieldByName(QLatin1String(c)).SetValue(0);
    item.FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("M"));
    if (codGrade) item.FieldByName(QStringLiteral("CODGRADE")).SetValue(*codGrade);
    item.FieldByName(QStringLiteral("DTMOVIMENTO")).SetAsDate(data);
    item.FieldByName(QStringLiteral("DTLANCAMENTO")).SetAsDate(data);
    item.FieldByName(QStringLiteral("HRLANCAMENTO")).SetValue(HoraServidor());
    item.Post();
}

// Calls AbreMovimentoSaidaPorId only for a movement it had to create; for an existing one it
// returns first. CriaMovimentoAcerto2 opens the movement in both cases.
void CriaMovimentoAcerto(int idMovimento, int grade)
{
    if (dmENS->qTemMovAcerto(idMovimento)) {
        if (formPrincipal && formPrincipal->memo1)
            formPrincipal->memo1->setPlainText(QStringLiteral("select id_movimento from ens_movimento i\nwhere id_movimento = :ID"));
        return;
    }
    garanteMovimentoAcerto(idMovimento, grade);
    dmENS->AbreMovimentoSaidaPorId(idMovimento);
}

void CriaMovimentoAcerto2(int idMovimento, int grade)
{
    garanteMovimentoAcerto(idMovimento, grade);
    dmENS->AbreMovimentoSaida2(QStringLiteral("WHERE ID_MOVIMENTO = :ID"), {{QStringLiteral("ID"), idMovimento}});
}

namespace {
// `disponivel` is the balance before the exit: 5 available and 8 going out are shown as 5, 8 and
// -3.
QString textoEstoqueNegativo(double disponivel, double quantidade)
{
    return QStringLiteral("Estoque grade ficará negativo!\r\rEstoque Anterior: (") + Formatos::numero(disponivel) +
           QStringLiteral(") - Qte.Saída: (") + Formatos::numero(quantidade) + QStringLiteral(") = Saldo Atual: (") +
           Formatos::numero(disponivel - quantidade) + QStringLiteral(")");
}
const QString TextoSemDireitoVendaSemEstoque =
    QStringLiteral("Este perfil não tem permissão para lançar mercadorias cujo\restoque ficará negativo!");

// The grade a check counts: the single grade when the business works without grades.
int gradeDoSaldo(int grade)
{
    // With grades in use the caller's grade stands. Otherwise it is ignored in favour of
    // GE_GRADE_UNICA, or grade 1 when that parameter is missing, zero or not a number.
    if (gradesEmUso()) return grade;
    const int unica = parametroInteiro(QStringLiteral("GE_GRADE_UNICA"));
    return unica > 0 ? unica : 1;
}
} // namespace

SaldoInsuficiente::SaldoInsuficiente(double disponivel, double quantidade)
    : std::runtime_error((textoEstoqueNegativo(disponivel, quantidade) + QStringLiteral("\r\r") + TextoSemDireitoVendaSemEstoque).toStdString())
{
}

// Tells whether a sale has to be refused when stock is short. VE_INIBE_MSG_EST_NEG switches the
// demand off for everyone; otherwise the profile's access status for the DireitoVendaSemEstoque
// button decides, and 1 to 3 mean the demand applies.
bool ExigeSaldoNaVenda()
{
    if (PegaParametro(QStringLiteral("VE_INIBE_MSG_EST_NEG")).Ligado()) return false;
    const int status = StatusAcesso(sessao().CodPerfil, QStringLiteral("formVendaCadastro"), QStringLiteral("BOTAO"), DireitoVendaSemEstoque);
    return status >= 1 && status <= 3;
}

// Call it in the same transaction that writes the exit line: the row lock lasts only until that
// transaction ends, and it is what keeps two workstations from both taking the last units.
// `anterior` is added back before comparing: with lines summing to 5 and `anterior` 2, a quantity
// of 7 passes and 8 throws SaldoInsuficiente.
void ReservaSaldoGrade(int idMercadoria, int grade, double quantidade, double anterior)
{
    // The product's row is the lock every workstation checking an exit takes first.
    dmSYS->Executa(QStringLiteral("UPDATE EST_MERCADORIA SET ID_MERCADORIA = ID_MERCADORIA WHERE ID_MERCADORIA = ?"), {idMercadoria});
    // Counted from the lines, as the balance re-computation counts them (the stored balance is
    // worked out after each commit, and may not have caught up yet).
    QSqlQuery q = gradesEmUso()
                      ? dmSYS->Executa(QStringLiteral("SELECT COALESCE(SUM(QUANTIDADE * SINALGRADE), 0) FROM ENS_ITENSMOVIMENTO "
                                                      "WHERE ID_MERCADORIA = ? AND CODGRADE = ?"),
                                       {idMercadoria, gradeDoSaldo(grade)})
                      : dmSYS->Executa(QStringLiteral("SELECT COALESCE(SUM(QUANTIDADE * SINALGRADE), 0) FROM ENS_ITENSMOVIMENTO "
                                                      "WHERE ID_MERCADORIA = ?"),
                                       {idMercadoria});
    const double disponivel = (q.next() ? q.value(0).toDouble() : 0.0) + anterior;
    // The small margin absorbs the rounding of doubles: 0.9999999999999999 available against 1
    // gives about -1e-16, which must not count as short.
    if (disponivel - quantidade < -0.000001) throw SaldoInsuficiente(disponivel, quantidade);
}

// Warns but does not throw or lock. The return value is the stored grade balance without
// `anterior`, whatever the verdict; a refusal shows only as -1 in dmEST->qrySaldoGradeTag, which
// the caller has to test.
double VerificaSaldoGrade(int idMercadoria, int grade, const QString& origem, double quantidade, double anterior)
{
    // Cleared first, or a refusal from an earlier item would still be standing for this one.
    dmEST->qrySaldoGradeTag = 0;
    const int codGrade = gradeDoSaldo(grade);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(SALDO) AS SALDOGRADE FROM EST_MERCADORIAGRADE "
                                                "WHERE ID_MERCADORIA = ? AND CODGRADE = ?"),
                                 {idMercadoria, codGrade});
    const double saldo = q.next() ? q.value(0).toDouble() : 0.0;
    const double disponivel = saldo + anterior;
    if (!PegaParametro(QStringLiteral("VE_INIBE_MSG_EST_NEG")).Ligado() && disponivel - quantidade < 0) {
        Dialogos::Mensagem(textoEstoqueNegativo(disponivel, quantidade));
        // Only sales, origin "VE", can be refused, and only for a user without the right. Other
        // origins get the warning and go on.
        if (origem == QStringLiteral("VE") &&
            !TemAcesso(nullptr, QStringLiteral("formVendaCadastro"), QStringLiteral("BOTAO"), DireitoVendaSemEstoque)) {
            Dialogos::Mensagem(TextoSemDireitoVendaSemEstoque);
            dmEST->qrySaldoGradeTag = -1;
        }
    }
    // A refused item is not offered as a lost sale. For the rest, the offer is made when what
    // remains is at or below ESTOQUEMIM: 10 available, 6 going out and a minimum of 4 triggers it.
    // A null minimum never does.
    if (dmEST->qrySaldoGradeTag == 0 && OfereceVendaPerdida && PegaParametro(QStringLiteral("VE_VENDA_PERDIA_ITEM")).Ligado()) {
        QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT ESTOQUEMIM FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {idMercadoria});
        if (m.next() && !m.value(0).isNull() && disponivel - quantidade <= m.value(0).toDouble())
            OfereceVendaPerdida(idMercadoria, saldo);
    }
    return saldo;
}

double PegaSaldoConsignado(int idMercadoria)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("EXECUTE PROCEDURE SP_PEGA_SALDO_CONSIGNADO(?)"), {idMercadoria});
    return q.next() ? q.value(0).toDouble() : 0.0;
}

double ValorNumerico(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().toDouble();
    return v.toDouble();
}

void AbreEnderecoCliFor(int idCliFor)
{
    // Id 0 leaves before the Close, so the dataset keeps whatever it was showing.
    if (idCliFor == 0) return;
    DataSet* ds = dmENS->cdsEndClifor;
    ds->Close();
    ds->setParametro(QStringLiteral("ID"), idCliFor == -999 ? -1 : idCliFor);
    ds->Open();
}
