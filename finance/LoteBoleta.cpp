/*
 * Manages the lot of bank slips: it puts open receivables into CNT_LOTEBOLETA, turns them into
 * remittance files for the banks, reads the banks' return files back and settles what was paid.
 * Settings are SYS_PARAMETRO values whose names start with a two-letter bank prefix, and the bank
 * index used throughout is the position of that prefix. A remittance reads the lot, locks its
 * counters, builds the files, stores the assigned numbers and writes the files, all in one
 * transaction that ComContadores may repeat. A return takes two steps: ImportaRetorno fills the
 * work table CNT_RETORNO_COBRANCA, then TrataRetorno settles the rows the caller picks.
 * GeraMensalidades creates monthly receivables and can feed them into the same lot.
 */
#include "finance/LoteBoleta.h"

#include "finance/ContaNova.h"
#include "finance/cobranca/RegistroFixo.h"
#include "finance/cobranca/ArquivosCaixa.h"
#include "finance/cobranca/ArquivosSantander.h"
#include "finance/cobranca/RemessaBradesco.h"
#include "finance/cobranca/RemessaBrasil.h"
#include "finance/cobranca/RemessaCaixa240.h"
#include "finance/cobranca/RemessaItau.h"
#include "finance/cobranca/RemessaUnibanco.h"
#include "finance/cobranca/RemessaUnicred.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Texto.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"
#include "platform/windows/Caminhos.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>
#include <variant>

namespace LoteBoleta {

const QString MsgContasInclusas = QStringLiteral("Contas inclusas no lote de emissão de boletas!");
const QString MsgContasNaoInclusas =
    QStringLiteral("Operação não realizada!\r\rMotivos:\rConta(s) já quitada(s) ou já se encontra(m) no lote,\r"
                   "ou referência no cad.banco não configurado!!!");
// Outcome texts that TrataRetorno writes to PROCESSAMENTO. A title of 100.00 paid with 100.00 or
// more gets ResBaixado; paid with 95.00 it gets ResBaixadoMenor when CO_ACEITA_BX_MENOR is on, or
// ResPagoMenor, and stays open, when it is off.
const QString ResBaixado = QStringLiteral("Baixado");
const QString ResBaixadoMenor = QStringLiteral("Baixado (vlr à menor)");
const QString ResPagoMenor = QStringLiteral("Vlr.Pago à menor");
const QString ResBaixadoAnteriormente = QStringLiteral("Baixado Anteriormente");
// Thrown by TrataRetorno before it touches a row, when neither a cash account nor a history text
// can be determined from the file and the parameters.
const QString MsgConfigureCobranca = QStringLiteral("Configure o caixa e/ou histórico da cobrança em:\nLote de Emissão de Boleta, Configurar!");

namespace {

// Position is meaning here: the bank constants index this array, so its order must match theirs.
// The prefix also forms the parameter names, so changing an entry makes that bank's stored
// settings unreachable.
const char* const Prefixos[QtdBancos] = {"CE", "BB", "BD", "IT", "UN", "ST", "UC", "SI"};

QString texto(const QString& chave) { return PegaParametro(chave).Texto(); }

// A NULL that still carries its column type, for binding to a statement parameter.
QVariant nulo(QMetaType::Type t) { return QVariant(QMetaType(t)); }
// Codes of zero or below mean "not configured" in this code, so they are stored as NULL rather
// than as a reference to a row 0.
QVariant chaveOuNulo(int v) { return v > 0 ? QVariant(v) : nulo(QMetaType::Int); }

// Reads a parameter as an integer. Empty or blank text gives the default, but text such as "12a"
// throws with the parameter's name and value, so that a typing error in the settings is not taken
// for zero.
int64_t inteiro(const QString& chave, int64_t padrao = 0)
{
    const QString t = texto(chave).trimmed();
    if (t.isEmpty()) return padrao;
    bool ok = false;
    const int64_t v = t.toLongLong(&ok);
    if (!ok) throw std::runtime_error(QStringLiteral("Parâmetro %1 inválido: \"%2\" não é um número inteiro.").arg(chave, t).toStdString());
    return v;
}

// Same policy as inteiro: a blank parameter gives a default-constructed rate, and malformed text
// is reported with the parameter's name instead of the layout library's own error.
Cobranca::Taxa taxa(const QString& chave)
{
    const QString t = texto(chave).trimmed();
    if (t.isEmpty()) return {};
    try {
        return Cobranca::Taxa::deTexto(t);
    } catch (const Cobranca::ErroLeiaute&) {
        throw std::runtime_error(QStringLiteral("Parâmetro %1 inválido: \"%2\" não é uma taxa.").arg(chave, t).toStdString());
    }
}

// Turns zero, negative and blank into "no value", so that an unset document type is not mistaken
// for a type with code 0.
std::optional<int64_t> opcional(const QString& chave)
{
    const int64_t v = inteiro(chave, 0);
    return v > 0 ? std::optional<int64_t>(v) : std::nullopt;
}

// The document types of these two parameters are handed to the remittance writers as types to
// leave out; either may be unset.
Cobranca::TiposNaoEnviados naoEnviados()
{
    return {opcional(QStringLiteral("CO_DEB_AUTO")), opcional(QStringLiteral("VE_NOTACREDITO"))};
}

QString linha(const QString& t, int largura) { return t.left(largura); }

// A statement prepared once and run many times on the system connection.
QSqlQuery prepara(const QString& sql)
{
    QSqlQuery q(dmSYS->SQLConn);
    // Rows are read once from first to last, so the driver need not keep earlier ones for
    // scrolling back.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

// Values are bound by position, so the list must follow the order of the question marks. Pass the
// full list on each run: a position left out would keep the value of the previous run.
void executa(QSqlQuery& q, const QVariantList& valores)
{
    for (int i = 0; i < valores.size(); ++i) q.bindValue(i, valores[i]);
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
}

// The newest live receivable with this our-number or document number.
QSqlQuery preparada(const QString& coluna)
{
    // The column name is pasted into the SQL text, so pass a constant; the callers use NOSSONUMERO
    // and DUPLICATA. The NULL test on STATUS is needed because in SQL a NULL compared with 'E' is
    // not true, which would drop accounts without a status. ImportaRetorno reads the five columns
    // by position.
    return prepara(QStringLiteral("SELECT FIRST 1 C.ID_CONTA, CF.NOME, C.DTVENCIMENTO, C.VALOR, C.DUPLICATA FROM CNT_CONTA C "
                                  "LEFT JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = C.ID_CLIFOR WHERE C.%1 = ? AND C.TIPO = 'R' "
                                  "AND (C.STATUS IS NULL OR C.STATUS <> 'E') ORDER BY C.ID_CONTA DESC")
                       .arg(coluna));
}

} // namespace

// An index outside the table gives an empty prefix, not an error, so callers that build parameter
// names must check the range themselves, as CodigoBanco does.
QString Prefixo(int banco) { return banco >= 0 && banco < QtdBancos ? QLatin1String(Prefixos[banco]) : QString(); }

// Maps the bank index to the code kept in "<prefix>_BANCO". Zero stands for both an unknown index
// and an unconfigured bank, and callers treat it as "no bank".
int CodigoBanco(int banco)
{
    if (banco < 0 || banco >= QtdBancos) return 0;
    return int(inteiro(Prefixo(banco) + QStringLiteral("_BANCO"), 0));
}

// Inverse of CodigoBanco, by scanning the parameters in index order; if two banks are configured
// with the same code, the lower index wins. Codes of zero or below are refused first because zero
// is what an unconfigured bank yields.
int BancoDoCodigo(int codBanco)
{
    if (codBanco <= 0) return -1;
    for (int b = 0; b < QtdBancos; ++b)
        if (PegaParametro(Prefixo(b) + QStringLiteral("_BANCO")).Igual(codBanco)) return b;
    return -1;
}

// Chooses which instruction page to show. Bradesco gets the 60-character page unless BD_MENSAGEM60
// holds the marker "CEF" or the additional message is switched on. Brasil and Itau get the
// 40-character page only in the entry panel; the remaining cases use the default page.
PaginaInstrucao PaginaDoBanco(int banco, bool painelEntrada)
{
    if (banco == Bradesco) {
        if (PegaParametro(QStringLiteral("BD_MENSAGEM60")).Igual(QStringLiteral("CEF"))) return PaginaInstrucao::Padrao;
        if (!PegaParametro(QStringLiteral("BD_MENSAGEM_ADIC")).Ligado()) return PaginaInstrucao::Instrucao60;
        return PaginaInstrucao::Padrao;
    }
    if (painelEntrada && (banco == Brasil || banco == Itau)) return PaginaInstrucao::Instrucao40;
    return PaginaInstrucao::Padrao;
}

// How many of the four instruction lines a bank's slip carries. SalvaLinhaLote blanks the lines
// beyond this number, so raising a value here also changes what is saved. An unknown bank index
// falls into the default of 4.
int LinhasImpressas(int banco)
{
    switch (banco) {
    case Brasil:
    case Itau: return 1;
    case Santander:
    case Unicred:
    case Sicoob: return 3;
    default: return 4;
    }
}

const QList<StatusLote>& Status()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The first entry has an empty code and stands for no status filter; the
    // one-letter codes are the form AlteraStatusLote stores in the lot.
    static const QList<StatusLote> s = {
        {QString(), QString(), QStringLiteral("Todas as boletas"), QStringLiteral("TODAS AS BOLETAS")},
        {QStringLiteral("I"), QStringLiteral("Status Impressão"), QStringLiteral("Status=impressão "), QStringLiteral("STATUS DE IMPRESSÃO")},
        {QStringLiteral("V"), QStringLiteral("Status Cliente Atrasado"), QStringLiteral("Status=impressão (contas vencidas)"),
         QStringLiteral("STATUS DE IMPRESSÃO")},
        {QStringLiteral("E"), QStringLiteral("Status Email"), QStringLiteral("Status de Email"), QStringLiteral("STATUS DE EMAIL")},
        {QStringLiteral("F"), QStringLiteral("Status Email Enviado"), QStringLiteral("Email já enviado"), QStringLiteral("STATUS DE EMAIL")},
        {QStringLiteral("A"), QStringLiteral("Aguardando"), QStringLiteral("Aguardando"), QStringLiteral("STATUS AGUARDANDO")},
        {QStringLiteral("R"), QStringLiteral("Remessa"), QStringLiteral("Remessa"), QStringLiteral("STATUS REMESSA")},
    };
    return s;
}

// --- counters --------------------------------------------------------------------------------

int64_t TravaContador(const QString& chave, int64_t padrao)
{
    // Updating the row takes its lock for the rest of the transaction.
    QSqlQuery u = dmSYS->Executa(QStringLiteral("UPDATE SYS_PARAMETRO SET VALOR = VALOR WHERE NOME = ?"), {chave});
    // No row was touched, so the parameter does not exist yet. The procedure stores it with the
    // default, which is also the value the caller starts from.
    if (u.numRowsAffected() <= 0) {
        dmSYS->Executa(QStringLiteral("EXECUTE PROCEDURE SP_MUDA_VALOR_PARAMETRO(?, ?)"), {chave, QString::number(padrao)});
        return padrao;
    }
    // Read only after the update above holds the lock, so that no other session can advance the
    // counter between this read and GravaContador.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT VALOR FROM SYS_PARAMETRO WHERE NOME = ?"), {chave});
    const QString t = q.next() ? q.value(0).toString().trimmed() : QString();
    // A row that exists with a blank value also starts from the default; text that is not a whole
    // number throws instead of restarting the numbering.
    if (t.isEmpty()) return padrao;
    bool ok = false;
    const int64_t v = t.toLongLong(&ok);
    if (!ok) throw std::runtime_error(QStringLiteral("Parâmetro %1 inválido: \"%2\" não é um número inteiro.").arg(chave, t).toStdString());
    return v;
}

// Stores the next value of a counter. It is a plain update, so the row must exist and be locked:
// call it after TravaContador for the same key and in the same transaction.
void GravaContador(const QString& chave, int64_t valor)
{
    dmSYS->Executa(QStringLiteral("UPDATE SYS_PARAMETRO SET VALOR = ? WHERE NOME = ?"), {QString::number(valor), chave});
}

// Runs work that uses counters in a transaction and repeats it on a write conflict, up to five
// attempts in all. The work may therefore run several times and must rebuild its results from
// scratch each time.
void ComContadores(const std::function<void()>& trabalho)
{
    for (int tentativa = 1;; ++tentativa) {
        try {
            Transacao t(dmSYS->SQLConn);
            trabalho();
            t.commit();
            return;
        } catch (const std::exception& e) {
            // A conflict is rethrown when an outer transaction is still active, because a retry
            // here would not start a fresh one. Errors that are not write conflicts, and the fifth
            // failure, also go straight to the caller.
            if (tentativa >= 5 || !ConflitoDeGravacao(e) || Transacao::ativa(dmSYS->SQLConn)) throw;
        }
    }
}

// --- upkeep ----------------------------------------------------------------------------------

void AlteraStatusLote(const QList<int>& idsConta, const QString& status)
{
    // The whole list changes or none of it does. The status is cut to its first letter, and an
    // empty one becomes NULL, which clears the status.
    Transacao t(dmSYS->SQLConn);
    for (int id : idsConta)
        dmSYS->Executa(QStringLiteral("UPDATE CNT_LOTEBOLETA SET STATUS = ? WHERE ID_CONTA = ?"),
                       {status.isEmpty() ? nulo(QMetaType::QString) : QVariant(status.left(1)), id});
    t.commit();
}

// Numbers the accounts in the order of the list. Starting at 7, three accounts get "000007",
// "000008" and "000009"; padding never cuts, so a number above 999999 simply becomes longer than
// six digits.
void RenumeraDuplicatas(const QList<int>& idsConta, int inicial)
{
    Transacao t(dmSYS->SQLConn);
    int n = inicial;
    for (int id : idsConta)
        dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET DUPLICATA = ? WHERE ID_CONTA = ?"),
                       {QString::number(n++).rightJustified(6, QLatin1Char('0')), id});
    t.commit();
}

// Takes accounts out of the lot. The receivables themselves stay, and so do the bank code and
// document type written to CNT_CONTA when they were included.
void EsvaziaLote(const QList<int>& idsConta)
{
    Transacao t(dmSYS->SQLConn);
    for (int id : idsConta) dmSYS->Executa(QStringLiteral("DELETE FROM CNT_LOTEBOLETA WHERE ID_CONTA = ?"), {id});
    t.commit();
}

// Saves one lot line, new or existing, together with the bank and document type on its account.
// Both tables change in one transaction, so that an account does not point to a bank whose lot
// line failed to save.
void SalvaLinhaLote(const LinhaLote& l)
{
    const int codBanco = CodigoBanco(l.banco);
    const int tipoDoc = int(inteiro(QStringLiteral("CO_TIPODOC_BOL1"), 0));
    std::array<QString, 4> ins = l.instrucao;
    // Text left over from a bank with more lines is blanked: for Brasil the count is 1, so indexes
    // 1 to 3 are cleared and just the first line is stored.
    for (int i = LinhasImpressas(l.banco); i < 4; ++i) ins[size_t(i)].clear();
    // The cut comes after upper-casing, since upper-casing can lengthen a text, for example a
    // German sharp s turning into two letters.
    for (QString& t : ins) t = t.toUpper().left(40);
    const QString i60 = l.instrucao60.toUpper().left(60);
    // Blank texts are stored as NULL, not as empty strings.
    auto vazio = [](const QString& t) { return t.isEmpty() ? nulo(QMetaType::QString) : QVariant(t); };
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET CODBANCO = ?, CODTIPODOCUMENTO = ? WHERE ID_CONTA = ?"),
                   {chaveOuNulo(codBanco), chaveOuNulo(tipoDoc), l.idConta});
    if (l.novo) {
        // Throwing here abandons the transaction before its commit, so the bank and document type
        // updated just above are not kept either.
        QSqlQuery ja = dmSYS->Executa(QStringLiteral("SELECT 1 FROM CNT_LOTEBOLETA WHERE ID_CONTA = ?"), {l.idConta});
        if (ja.next()) throw std::runtime_error("Conta já se encontra no lote!");
        // Selecting from CNT_CONTA copies the due date straight from the account. If the account
        // does not exist, no line is inserted.
        dmSYS->Executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA, INSTRUCAO1, INSTRUCAO2, INSTRUCAO3, INSTRUCAO4, INSTRUCAO60, "
                                      "TIPOBOLETA, DTVENCIMENTO, STATUS) "
                                      "SELECT ID_CONTA, ?, ?, ?, ?, ?, ?, DTVENCIMENTO, ? FROM CNT_CONTA WHERE ID_CONTA = ?"),
                       {vazio(ins[0]), vazio(ins[1]), vazio(ins[2]), vazio(ins[3]), vazio(i60), chaveOuNulo(l.tipoBoleta),
                        l.status ? vazio(*l.status) : nulo(QMetaType::QString), l.idConta});
    } else {
        // The status has three cases: absent leaves the stored one as it is, present but empty
        // sets it to NULL, and any other text replaces it. The extra column and the extra value
        // must stay in step, which is why the SQL and the list test the same condition.
        dmSYS->Executa(QStringLiteral("UPDATE CNT_LOTEBOLETA SET INSTRUCAO1 = ?, INSTRUCAO2 = ?, INSTRUCAO3 = ?, INSTRUCAO4 = ?, "
                                      "INSTRUCAO60 = ?") +
                           (l.status ? QStringLiteral(", STATUS = ?") : QString()) + QStringLiteral(" WHERE ID_CONTA = ?"),
                       l.status ? QVariantList{vazio(ins[0]), vazio(ins[1]), vazio(ins[2]), vazio(ins[3]), vazio(i60), vazio(*l.status), l.idConta}
                                : QVariantList{vazio(ins[0]), vazio(ins[1]), vazio(ins[2]), vazio(ins[3]), vazio(i60), l.idConta});
    }
    t.commit();
}

// Totals the lot by chart-of-accounts name for due dates from "de" to "ate", both included. It
// adds the apportioned values of CNT_CONTAPCCC, so an account split 60.00 and 40.00 over two plans
// adds to two totals.
QList<QPair<QString, Currency>> ResumoPlanoConta(const QDate& de, const QDate& ate)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT P.NOME, SUM(X.VALOR) FROM VW_LOTEBOLETA L "
                                                "JOIN CNT_CONTAPCCC X ON X.ID_CONTA = L.ID_CONTA "
                                                "JOIN GER_PLANOCONTA P ON P.CODPLANOCONTA = X.CODPLANOCONTA "
                                                "WHERE L.DTVENCIMENTO BETWEEN ? AND ? GROUP BY P.NOME ORDER BY P.NOME"),
                                 {de, ate});
    QList<QPair<QString, Currency>> r;
    while (q.next()) r.append({q.value(0).toString().trimmed(), Currency::deTextoOuZero(q.value(1).toString())});
    return r;
}

// Builds the statement for listing the lot. Condition and order are pasted in as SQL and must use
// the aliases L, E and A, with values left as question marks for the caller to bind. The outer
// joins keep titles without an address or a student record. ID_CONTA always closes the order, so
// ties are listed the same way each time.
QString SqlListaLote(const QString& condicao, const QString& ordem)
{
    return QStringLiteral("SELECT L.ID_CONTA, L.ID_CLIFOR, L.CODIGO, L.NOME, L.NOMEFANTASIA, L.DUPLICATA, L.DTVENCIMENTO, L.DTEMISSAO, "
                          "L.VALOR, L.INSTRUCAO1, L.INSTRUCAO2, L.INSTRUCAO3, L.INSTRUCAO4, L.INSTRUCAO60, L.PESSOA, L.CGC_CPF, L.IE_RG, "
                          "L.CODBANCO, L.BANCO, L.CODTIPODOCUMENTO, L.DOCUMENTO, L.NOSSONUMERO, L.TIPOBOLETA, L.EMAIL, L.STATUS, "
                          "L.DEB_NOMECLIENTE, L.DEB_AGENCIA, L.DEB_IDENTIFICACAO, L.DEB_NUMBANCO, "
                          "E.ENDERECO, E.NUMERORUA, E.COMPLEMENTO, E.BAIRRO, E.CIDADE, E.ESTADO, E.CEP, A.CPFRESP, A.TEMDESCONTO "
                          "FROM VW_LOTEBOLETA L LEFT JOIN VW_CLIFORENDERECO E ON E.ID_CLIFOR = L.ID_CLIFOR "
                          "LEFT JOIN ESC_CLIFORALUNO A ON A.ID_CLIFOR = L.ID_CLIFOR") +
           (condicao.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicao) + QStringLiteral(" ORDER BY ") +
           (ordem.isEmpty() ? QStringLiteral("L.CODIGO, L.DTVENCIMENTO") : ordem) + QStringLiteral(", L.ID_CONTA");
}

// Gives the fine rate of a client: the bank's "<prefix>_MULTA", unless the business is technical
// assistance and the client has an active contract with a positive fine. With a parameter of 2 and
// contracts of 1.5 and 3, the result is 3.
Cobranca::Taxa PegaMultaBoleto(int idCliFor, const QString& prefixo)
{
    Cobranca::Taxa multa = taxa(prefixo + QStringLiteral("_MULTA"));
    if (PegaRamoAtividade().toUpper().contains(QLatin1String("ASSISTENCIA TECNICA"))) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT MAX(MULTA) FROM ASS_CLIFORCONTRATO WHERE ID_CLIFOR = ? AND ATIVO = 1"), {idCliFor});
        // MAX returns a row even when no contract matches, with NULL in it, so the NULL test is
        // what detects "no contract".
        if (q.next() && !q.value(0).isNull()) {
            const Cobranca::Taxa contrato = Cobranca::Taxa::deTexto(q.value(0).toString());
            if (contrato.positiva()) multa = contrato;
        }
    }
    return multa;
}

// Adds open accounts to the lot for a bank given by the number chosen on screen, and returns how
// many entered. Accounts that are paid, partly paid, already in the lot or not found are skipped
// without an error.
int IncluiContasNoLote(const QList<int>& idsConta, int numeroBanco)
{
    const int banco = BancoDoNumeroEscolhido(numeroBanco);
    const int codBanco = CodigoBanco(banco);
    // With no usable bank code nothing is written, and the zero tells the caller that no account
    // was included.
    if (banco < 0 || codBanco <= 0) return 0;
    const int tipoDoc = int(inteiro(QStringLiteral("CO_TIPODOC_BOL1"), 0));
    const QString i2 = linha(texto(QStringLiteral("CO_INSTRUCAO2")), 40), i3 = linha(texto(QStringLiteral("CO_INSTRUCAO3")), 40),
                  i4 = linha(texto(QStringLiteral("CO_INSTRUCAO4")), 40);
    int n = 0;
    Transacao t(dmSYS->SQLConn);
    for (int id : idsConta) {
        // The conditions sit inside the insert itself, so the affected-row count tells whether the
        // account qualified. An id repeated in the list fails NOT EXISTS the second time and is
        // not counted again.
        QSqlQuery ins = dmSYS->Executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA, INSTRUCAO1, INSTRUCAO2, INSTRUCAO3, INSTRUCAO4) "
                                                      "SELECT C.ID_CONTA, '', ?, ?, ? FROM CNT_CONTA C WHERE C.ID_CONTA = ? "
                                                      "AND C.DTPAGAMENTO IS NULL AND COALESCE(C.VALORPAGO, 0) = 0 "
                                                      "AND NOT EXISTS (SELECT 1 FROM CNT_LOTEBOLETA L WHERE L.ID_CONTA = C.ID_CONTA)"),
                                       {i2, i3, i4, id});
        if (ins.numRowsAffected() <= 0) continue;
        // Reached only for accounts that entered the lot, so the bank of a skipped account is left
        // alone.
        dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET CODBANCO = ?, CODTIPODOCUMENTO = ? WHERE ID_CONTA = ?"),
                       {codBanco, chaveOuNulo(tipoDoc), id});
        ++n;
    }
    t.commit();
    return n;
}

// Resolves the chosen number to the configured bank code. An unknown choice, an unset parameter
// and a negative value all come out as 0.
int CodigoBancoDoNumeroEscolhido(int numero)
{
    const int banco = BancoDoNumeroEscolhido(numero);
    return banco < 0 ? 0 : std::max(0, CodigoBanco(banco));
}

// Like IncluiContasNoLote, but it takes the bank code itself and can set a status. A code of zero
// or below still includes the accounts, leaving their bank and document type unchanged.
int IncluiSelecionadasNoLote(const QList<int>& idsConta, int codBanco, const QString& status)
{
    const int tipoDoc = int(inteiro(QStringLiteral("CO_TIPODOC_BOL1"), 0));
    const QString i60 = linha(texto(QStringLiteral("BD_MENSAGEM60")), 60);
    QString instrucoes[4];
    for (int k = 0; k < 4; ++k) instrucoes[k] = linha(texto(QStringLiteral("CO_INSTRUCAO%1").arg(k + 1)), 40);
    const QVariant situacao = status.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(status);
    int n = 0;
    Transacao t(dmSYS->SQLConn);
    for (int id : idsConta) {
        // Looks at the payment date alone, whereas IncluiContasNoLote also demands a paid value of
        // zero. Because inserts of earlier passes are visible to this query, a repeated id is
        // skipped.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT 1 FROM CNT_CONTA C WHERE C.ID_CONTA = ? AND C.DTPAGAMENTO IS NULL "
                                                    "AND NOT EXISTS (SELECT 1 FROM CNT_LOTEBOLETA L WHERE L.ID_CONTA = C.ID_CONTA)"),
                                     {id});
        if (!q.next()) continue;
        if (codBanco > 0)
            dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET CODBANCO = ?, CODTIPODOCUMENTO = ? WHERE ID_CONTA = ?"),
                           {codBanco, chaveOuNulo(tipoDoc), id});
        if (codBanco == 3)
            dmSYS->Executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA, INSTRUCAO60) VALUES (?, ?)"), {id, i60});
        else if (codBanco == 4)
            dmSYS->Executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA, INSTRUCAO1, INSTRUCAO2, INSTRUCAO3, STATUS) VALUES (?, ?, ?, ?, ?)"),
                           {id, instrucoes[0], instrucoes[1], instrucoes[2], situacao});
        else
            dmSYS->Executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA, INSTRUCAO1, INSTRUCAO2, INSTRUCAO3, INSTRUCAO4, STATUS) "
                                          "VALUES (?, '', ?, ?, ?, ?)"),
                           {id, instrucoes[1], instrucoes[2], instrucoes[3], situacao});
        ++n;
    }
    t.commit();
    return n;
}

const QString MsgNotaNaoInclusa =
    QStringLiteral("Operação não realizada!\r\rMotivos:\rConta(s) já quitada(s) ou já se encontra(m) no lote.");

// Sends the open instalments of one movement to the lot. The choice is 1 for CEF, 2 for Brasil and
// 3 for Bradesco; any other number does nothing and returns 0.
int EnviaParcelasNotaAoLote(int idMovimento, int escolha)
{
    const int banco = escolha == 1 ? CEF : escolha == 2 ? Brasil : escolha == 3 ? Bradesco : -1;
    if (banco < 0) return 0;
    const int codBanco = CodigoBanco(banco);
    const int tipoDoc = int(inteiro(QStringLiteral("CO_TIPODOC_BOL1"), 0));
    const QString i60 = linha(texto(QStringLiteral("BD_MENSAGEM60")), 60), i2 = linha(texto(QStringLiteral("CO_INSTRUCAO2")), 40),
                  i3 = linha(texto(QStringLiteral("CO_INSTRUCAO3")), 40), i4 = linha(texto(QStringLiteral("CO_INSTRUCAO4")), 40);
    int n = 0;
    Transacao t(dmSYS->SQLConn);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.ID_CONTA FROM CNT_CONTA C WHERE C.ID_MOVIMENTO = ? AND C.DTPAGAMENTO IS NULL "
                                                "AND (C.STATUS IS NULL OR C.STATUS <> 'E') "
                                                "AND NOT EXISTS (SELECT 1 FROM CNT_LOTEBOLETA L WHERE L.ID_CONTA = C.ID_CONTA) ORDER BY C.ID_CONTA"),
                                 {idMovimento});
    // The ids are collected before any write, because the query reads the same two tables that the
    // loop below changes.
    QList<int> ids;
    while (q.next()) ids << q.value(0).toInt();
    for (int id : ids) {
        if (codBanco > 0) {
            dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET CODBANCO = ?, CODTIPODOCUMENTO = ? WHERE ID_CONTA = ?"),
                           {codBanco, chaveOuNulo(tipoDoc), id});
            ++n;
        }
        if (banco == Bradesco)
            dmSYS->Executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA, INSTRUCAO60) VALUES (?, ?)"), {id, i60});
        else
            dmSYS->Executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA, INSTRUCAO1, INSTRUCAO2, INSTRUCAO3, INSTRUCAO4) VALUES (?, '', ?, ?, ?)"),
                           {id, i2, i3, i4});
    }
    t.commit();
    return n;
}

// --- the lot's titles ------------------------------------------------------------------------

std::vector<Cobranca::TituloLote> LeTitulos(const CondicaoLote& c)
{
    // The values are read by column position further down, so a column added or moved here must be
    // matched there. The outer joins keep titles whose client has no address or student record.
    QString sql = QStringLiteral(
        "SELECT L.ID_CONTA, L.ID_CLIFOR, L.CODIGO, L.CODTIPODOCUMENTO, L.DUPLICATA, L.DTEMISSAO, L.DTVENCIMENTO, L.VALOR, "
        "L.NOME, L.NOMEFANTASIA, L.PESSOA, L.CGC_CPF, A.CPFRESP, A.TEMDESCONTO, L.INSTRUCAO1, L.INSTRUCAO2, L.INSTRUCAO3, "
        "L.INSTRUCAO4, L.INSTRUCAO60, L.DEB_NOMECLIENTE, L.DEB_AGENCIA, L.DEB_IDENTIFICACAO, L.NOSSONUMERO, "
        "E.ENDERECO, E.NUMERORUA, E.COMPLEMENTO, E.BAIRRO, E.CIDADE, E.ESTADO, E.CEP, E.DDD, E.TELEFONE, E.EMAIL "
        "FROM VW_LOTEBOLETA L LEFT JOIN VW_CLIFORENDERECO E ON E.ID_CLIFOR = L.ID_CLIFOR "
        "LEFT JOIN ESC_CLIFORALUNO A ON A.ID_CLIFOR = L.ID_CLIFOR WHERE L.CODBANCO = ?");
    QVariantList v{c.codBanco};
    // A slip with no type recorded counts as matching the requested type, but for automatic debit
    // the type must be set explicitly. A type of zero or below applies no filter.
    if (c.tipo > 0) {
        sql += c.debitoAutomatico ? QStringLiteral(" AND L.TIPOBOLETA = ?") : QStringLiteral(" AND (L.TIPOBOLETA IS NULL OR L.TIPOBOLETA = ?)");
        v << c.tipo;
    }
    // Restricts the lot to titles that have not been given a bank number; blanks count as none.
    if (c.semNossoNumero) sql += QStringLiteral(" AND (L.NOSSONUMERO IS NULL OR TRIM(L.NOSSONUMERO) = '')");
    // The order of the titles is the order in which the writers receive them. ID_CONTA breaks
    // ties, so a repeated run sees the same sequence.
    sql += c.ordem == 1 ? QStringLiteral(" ORDER BY L.NOME, L.DTVENCIMENTO, L.ID_CONTA") : QStringLiteral(" ORDER BY L.CODIGO, L.DTVENCIMENTO, L.ID_CONTA");
    QSqlQuery q = dmSYS->Executa(sql, v);
    std::vector<Cobranca::TituloLote> r;
    auto s = [&q](int i) { return q.value(i).toString().trimmed(); };
    while (q.next()) {
        Cobranca::TituloLote t;
        t.idConta = q.value(0).toLongLong();
        t.idCliFor = q.value(1).toLongLong();
        t.codigo = q.value(2).toLongLong();
        // A NULL type is left unset instead of becoming 0, so that it stays distinct from a real
        // code when the writers compare it with the types to leave out.
        if (!q.value(3).isNull()) t.codTipoDocumento = q.value(3).toLongLong();
        t.duplicata = s(4);
        t.dtEmissao = q.value(5).toDate();
        t.dtVencimento = q.value(6).toDate();
        // Money travels as text into Currency, which avoids rounding through a floating-point
        // number.
        t.valor = Currency::deTextoOuZero(q.value(7).toString());
        t.nome = s(8);
        t.nomeFantasia = s(9);
        t.pessoa = s(10);
        t.cgcCpf = s(11);
        t.cpfResp = s(12);
        t.temDesconto = s(13);
        for (int i = 0; i < 4; ++i) t.instrucao[size_t(i)] = s(14 + i);
        t.instrucao60 = s(18);
        t.debNomeCliente = s(19);
        t.debAgencia = s(20);
        t.debIdentificacao = s(21);
        t.nossoNumero = s(22);
        t.endereco.endereco = s(23);
        if (!q.value(24).isNull()) t.endereco.numeroRua = q.value(24).toLongLong();
        t.endereco.complemento = s(25);
        // District, city, state and postcode are filled twice, in the address and in the title
        // itself, because the title type has both sets of fields; keep them equal.
        t.endereco.bairro = t.bairro = s(26);
        t.endereco.cidade = t.cidade = s(27);
        t.endereco.estado = t.estado = s(28);
        t.endereco.cep = t.cep = s(29);
        // Area code and number are joined without a separator; either part may be empty.
        t.endereco.telefone = s(30) + s(31);
        t.endereco.email = s(32);
        r.push_back(std::move(t));
    }
    return r;
}

// --- remittances -----------------------------------------------------------------------------

QString PastaRemessa(int banco)
{
    // Bradesco has a fixed folder that is not configurable, and GeraRemessa creates it if needed.
    // The other banks take theirs from "<prefix>_CAMINHOTXTBOLETA", where a blank value gives an
    // empty path that GeraRemessa refuses.
    if (banco == Bradesco) return Caminhos::mapeia(QStringLiteral("c:\\bradesco\\"));
    const QString p = texto(Prefixo(banco) + QStringLiteral("_CAMINHOTXTBOLETA")).trimmed();
    return p.isEmpty() ? QString() : Caminhos::mapeia(p);
}

namespace {

// Where a bank's remittance setting goes: the parameter "<prefix>_<nome>" into a member of the
// writer's settings. A member's initial value is the default of an empty parameter; a counter is
// read under its row lock (TravaContador, from 1).
template <class P>
struct Parametro {
    const char* nome;
    // The alternative held here picks the matching "le" overload at run time. Supporting a further
    // member type takes both a new alternative and a new overload.
    std::variant<QString P::*, int64_t P::*, int P::*, Cobranca::Taxa P::*, bool P::*> membro;
    // Set for numbers that must be unique between sessions; such an entry has to point to an
    // int64_t member.
    bool contador = false;
};

void le(QString& v, const QString& chave) { v = texto(chave); }
// The current value of the member is passed as the default, so a blank parameter leaves the member
// as its type initialised it. The int overload below works the same way.
void le(int64_t& v, const QString& chave) { v = inteiro(chave, v); }
void le(int& v, const QString& chave) { v = int(inteiro(chave, v)); }
void le(Cobranca::Taxa& v, const QString& chave) { v = taxa(chave); }
void le(bool& v, const QString& chave) { v = PegaParametro(chave).Ligado(); }

// Fills a settings structure from a list of name and member pairs. Counter entries take row locks,
// so call it inside the work given to ComContadores; outside a transaction the lock would not
// protect the number until it is written back.
template <class P>
P leParametros(const char* prefixo, std::initializer_list<Parametro<P>> lista)
{
    // The initial values serve as defaults, so numeric members of P need an initialiser of their
    // own.
    P p;
    for (const Parametro<P>& c : lista) {
        const QString chave = QLatin1String(prefixo) + QLatin1Char('_') + QLatin1String(c.nome);
        // std::get throws if a counter entry names a member of another type, so a wrong table
        // shows up on the first run.
        if (c.contador)
            p.*std::get<int64_t P::*>(c.membro) = TravaContador(chave, 1);
        else
            std::visit([&](auto membro) { le(p.*membro, chave); }, c.membro);
    }
    // Compiled in just for settings types that have this member, which lets the one template serve
    // writers with and without the exclusion list.
    if constexpr (requires { p.naoEnviados; }) p.naoEnviados = naoEnviados();
    return p;
}

Cobranca::ParametrosBradesco parametrosBradesco()
{
    using P = Cobranca::ParametrosBradesco;
    // The prefix and an underscore are put before each name, so the entry that itself begins with
    // an underscore reads the key "BD__DESC_ATE_NDIAS", with two. Both counters are locked here,
    // the remittance number first.
    P p = leParametros<P>("BD", {{"NUMREMESSA", &P::numRemessa, true}, {"NOSSONUM", &P::nossoNum, true}, {"CONVENIO", &P::convenio},
                                 {"EMPRESA", &P::empresa}, {"CARTEIRA", &P::carteira}, {"AGENCIA", &P::agencia}, {"CC", &P::cc},
                                 {"DIGCC", &P::digCc}, {"INSTRUCAO01", &P::instrucao01}, {"DIASPROTESTO", &P::diasProtesto},
                                 {"JUROS", &P::juros}, {"MULTA", &P::multa}, {"ANTECIPACAO", &P::antecipacao},
                                 {"PERC_DESCONTO", &P::percDesconto}, {"_DESC_ATE_NDIAS", &P::descAteNDias},
                                 {"MENSAGEM_ADIC", &P::mensagemAdic}});
    // A school's own discount on its slips.
    p.escola = PegaRamoAtividade().toUpper().contains(QLatin1String("ESCOLA"));
    // These two keys have no bank prefix, which is why they are read outside the table.
    le(p.eeDesconto, QStringLiteral("EE_DESCONTO_BOLETA"));
    le(p.eeTipoDesc, QStringLiteral("EE_TIPODESC_BOLETA"));
    return p;
}

Cobranca::ParametrosBrasil parametrosBrasil()
{
    using P = Cobranca::ParametrosBrasil;
    // Locks the remittance counter even when the settings are then used for automatic debit, a
    // case in which GeraRemessa does not advance it.
    return leParametros<P>("BB", {{"AGENCIA", &P::agencia}, {"DIG_AGENCIA", &P::digAgencia}, {"CC", &P::cc}, {"DIG_CC", &P::digCc},
                                  {"EMPRESA", &P::empresa}, {"NUMREMESSA", &P::numRemessa, true}, {"CONVENIO", &P::convenio},
                                  {"CGC_CPF", &P::cgcCpf}, {"CARTEIRA", &P::carteira}, {"VARIA_CARTEIRA", &P::variaCarteira},
                                  {"TIPO_COBRANCA", &P::tipoCobranca}, {"ESPECIE", &P::especie}, {"DIAS_PROTESTO", &P::diasProtesto},
                                  {"TAXA_JUROS", &P::taxaJuros}, {"DEB_CONVENIO", &P::debConvenio}, {"DEB_EMPRESA", &P::debEmpresa}});
}

Cobranca::ParametrosCaixa240 parametrosCaixa()
{
    using P = Cobranca::ParametrosCaixa240;
    // Used for the 240-column Caixa file, which needs both a remittance number and bank numbers.
    // CE_NOSSONUM is shared with parametrosArquivosCaixa, so both kinds of output draw from one
    // sequence.
    return leParametros<P>("CE", {{"EMISSAO", &P::emissao}, {"NUMREMESSA", &P::numRemessa, true}, {"TIPOREMESSA", &P::tipoRemessa},
                                  {"CNPJ", &P::cnpj}, {"AGENCIA", &P::agencia}, {"DIGAGENCIA", &P::digAgencia}, {"CEDENTE", &P::cedente},
                                  {"RAZAO", &P::razao}, {"TIPOSERVICO", &P::tipoServico}, {"MODALIDADE", &P::modalidade},
                                  {"FORMA", &P::forma}, {"POSTAGEM", &P::postagem}, {"ESPECIE", &P::especie}, {"ACEITE", &P::aceite},
                                  {"JUROS", &P::juros}, {"PROTESTO", &P::protesto}, {"CODBAIXA", &P::codBaixa},
                                  {"DIASBAIXA", &P::diasBaixa}, {"NOSSONUM", &P::nossoNum, true}});
}

Cobranca::ParametrosItau parametrosItau()
{
    using P = Cobranca::ParametrosItau;
    return leParametros<P>("IT", {{"AGENCIA", &P::agencia}, {"CC", &P::cc}, {"DIG_CC", &P::digCc}, {"EMPRESA", &P::empresa},
                                  {"CGC_CPF", &P::cgcCpf}, {"NOSSONUM", &P::nossoNum, true}, {"CARTEIRA", &P::carteira},
                                  {"COD_CARTEIRA", &P::codCarteira}, {"ESPECIE", &P::especie}, {"DIAS_PROTESTO", &P::diasProtesto},
                                  {"MENSAGEM_40", &P::mensagem40}, {"TAXA_JUROS", &P::taxaJuros}, {"MENSAGEM_ADIC", &P::mensagemAdic}});
}

Cobranca::ParametrosUnibanco parametrosUnibanco()
{
    using P = Cobranca::ParametrosUnibanco;
    return leParametros<P>("UN", {{"AGENCIA", &P::agencia}, {"CC", &P::cc}, {"DIG_CC", &P::digCc}, {"EMPRESA", &P::empresa},
                                  {"CGC_CPF", &P::cgcCpf}, {"NOSSONUM", &P::nossoNum, true}, {"CARTEIRA", &P::carteira},
                                  {"ESPECIE", &P::especie}, {"DIAS_PROTESTO", &P::diasProtesto}, {"TAXA_JUROS", &P::taxaJuros}});
}

Cobranca::ParametrosUnicred parametrosUnicred()
{
    using P = Cobranca::ParametrosUnicred;
    // Two names differ by a single digit: NOSSONUM1 is the fixed prefix text, while NOSSONUM is
    // the locked counter.
    return leParametros<P>("UC", {{"COD_BENEFICIARIO", &P::codBeneficiario}, {"NOME_UNICRED", &P::nome},
                                  {"SEQUENCIA_ARQUIVO", &P::sequenciaArquivo}, {"AGENCIA_UNICRED", &P::agencia},
                                  {"CONTA_UNICRED", &P::conta}, {"NOSSONUM1", &P::prefixo}, {"NOSSONUM", &P::nossoNum, true},
                                  {"MULTA", &P::multa}, {"TAXA_JUROS", &P::taxaJuros}});
}

// Settings for the Caixa print files: the stored parameters plus the choices made for this run,
// namely who prints, which form and the range of codes.
Cobranca::ParametrosArquivosCaixa parametrosArquivosCaixa(const OpcoesRemessa& o)
{
    using P = Cobranca::ParametrosArquivosCaixa;
    P p = leParametros<P>("CE", {{"LAYOUTCEF", &P::layout}, {"NOSSONUM", &P::nossoNum, true}, {"PROTESTO", &P::protesto},
                                 {"JUROS", &P::juros}, {"NAORECEBER", &P::naoReceber}, {"CARTEIRA", &P::carteira}});
    p.caixaImprime = o.caixaImprime;
    // The plain integer from the options is cast without a range check; GeraRemessa comes here
    // only when it is above zero.
    p.formulario = Cobranca::FormularioCaixa(o.formularioCaixa);
    p.codigoInicial = o.codigoInicial;
    p.codigoFinal = o.codigoFinal;
    return p;
}

Cobranca::ParametrosSantander parametrosSantander(const OpcoesRemessa& o)
{
    using P = Cobranca::ParametrosSantander;
    P p = leParametros<P>("ST", {{"NOSSONUM", &P::nossoNum, true}, {"PROTESTO", &P::protesto}, {"TIPOJUROS", &P::tipoJuros},
                                 {"JUROS", &P::juros}, {"CARTEIRA", &P::carteira}});
    p.codigoInicial = o.codigoInicial;
    p.codigoFinal = o.codigoFinal;
    return p;
}

// Each title's fine rate for the Caixa and Santander files (a customer's contract may set it).
void multasDosTitulos(std::vector<Cobranca::TituloLote>& titulos, const QString& prefixo)
{
    // Remembers the rate per client, so that a client with many titles costs one contract look-up
    // instead of one per title.
    QHash<int64_t, Cobranca::Taxa> porCliente;
    for (Cobranca::TituloLote& t : titulos) {
        auto it = porCliente.constFind(t.idCliFor);
        if (it == porCliente.cend()) it = porCliente.insert(t.idCliFor, PegaMultaBoleto(int(t.idCliFor), prefixo));
        // The iterator is used at once, before another insertion can rearrange the hash and
        // invalidate it.
        t.taxaMulta = *it;
    }
}

// Writes the bank numbers assigned by the writer back to the accounts. ImportaRetorno later finds
// the accounts through this column, so it must be saved in the same transaction as the files are
// produced.
void guardaNossosNumeros(const Cobranca::Remessa& r)
{
    for (const Cobranca::NossoNumeroAtribuido& n : r.nossosNumeros)
        dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET NOSSONUMERO = ? WHERE ID_CONTA = ?"), {n.nossoNumero, qint64(n.idConta)});
}

} // namespace

// Produces the remittance or print files for one bank and returns their paths, the number of
// titles and the total. Layout and settings problems come out as std::runtime_error with a
// readable message.
ResultadoRemessa GeraRemessa(const OpcoesRemessa& o)
{
    QString pasta = o.pasta.isEmpty() ? PastaRemessa(o.banco) : o.pasta;
    // Runs before the existence test below, so a missing Bradesco folder is created instead of
    // refused. For other banks a missing folder is an error.
    if (o.banco == Bradesco) QDir().mkpath(pasta);
    // The empty test is needed on its own, because QDir treats an empty path as the current
    // directory, which exists.
    if (pasta.isEmpty() || !QDir(pasta).exists())
        throw std::runtime_error((QStringLiteral("Caminho inválido!\r") + pasta +
                                  QStringLiteral("\r\rPara mudar o caminho onde serão gravados os arquivos txt´s\rvá em Contas, Configurações."))
                                     .toStdString());
    // A caller can fix the date and time of the run; an invalid value means the workstation's
    // clock. Several writers below use the server's date instead.
    const QDateTime agora = o.agora.isValid() ? o.agora : QDateTime::currentDateTime();
    ResultadoRemessa res;
    ComContadores([&] {
        // A repeated attempt must start clean, otherwise file names from the attempt that was
        // rolled back would remain in the result.
        res = {};
        // Read inside the transaction and again on every attempt, so the titles reflect changes
        // made by the session that caused the conflict.
        std::vector<Cobranca::TituloLote> titulos = LeTitulos(o.condicao);
        Cobranca::Remessa r;
        // An empty name means that this bank and mode do not advance that counter; the cases below
        // fill in what applies.
        QString contadorNossoNumero, contadorRemessa;
        try {
            switch (o.banco) {
            case Bradesco: {
                const Cobranca::ParametrosBradesco p = parametrosBradesco();
                r = Cobranca::GeraRemessaBradesco(p, titulos, {o.ocorrenciaBradesco, o.sequenciaBradesco, o.emissaoBradesco, agora.date()});
                contadorNossoNumero = QStringLiteral("BD_NOSSONUM");
                contadorRemessa = QStringLiteral("BD_NUMREMESSA");
                break;
            }
            case Brasil: {
                const Cobranca::ParametrosBrasil p = parametrosBrasil();
                // The automatic debit file leaves both counter names empty, so neither sequence
                // moves.
                if (o.debitoAutomatico) {
                    r = Cobranca::GeraDebitoAutomaticoBrasil(p, titulos, DataServidor());
                } else {
                    r = Cobranca::GeraRemessaBrasil(p, titulos, DataServidor());
                    contadorRemessa = QStringLiteral("BB_NUMREMESSA");
                }
                break;
            }
            case CEF: {
                // A form number above zero selects the Caixa print files instead of the 240-column
                // remittance. That path uses the bank number counter but no remittance number, and
                // needs the fine rate set on each title beforehand.
                if (o.formularioCaixa > 0) {
                    multasDosTitulos(titulos, QStringLiteral("CE"));
                    r = Cobranca::GeraArquivosCaixa(parametrosArquivosCaixa(o), titulos);
                    contadorNossoNumero = QStringLiteral("CE_NOSSONUM");
                    break;
                }
                const Cobranca::ParametrosCaixa240 p = parametrosCaixa();
                r = Cobranca::GeraRemessaCaixa(p, titulos, DataServidor(), agora);
                contadorNossoNumero = QStringLiteral("CE_NOSSONUM");
                contadorRemessa = QStringLiteral("CE_NUMREMESSA");
                break;
            }
            case Itau: {
                // Lets the Itau writer ask whether a bank number is already on some account. It is
                // prepared once because it may run many times, and it lives only inside this case,
                // within the transaction.
                QSqlQuery emUso = prepara(QStringLiteral("SELECT FIRST 1 1 FROM CNT_CONTA WHERE NOSSONUMERO = ?"));
                r = Cobranca::GeraRemessaItau(parametrosItau(), titulos, DataServidor(), [&emUso](const QString& n) {
                    executa(emUso, {n});
                    const bool achou = emUso.next();
                    // Closes the cursor so that the statement can run again for the next number.
                    emUso.finish();
                    return achou;
                });
                contadorNossoNumero = QStringLiteral("IT_NOSSONUM");
                break;
            }
            case Unibanco:
                r = Cobranca::GeraRemessaUnibanco(parametrosUnibanco(), titulos, DataServidor());
                contadorNossoNumero = QStringLiteral("UN_NOSSONUM");
                break;
            case Unicred:
                r = Cobranca::GeraRemessaUnicred(parametrosUnicred(), titulos, agora.date());
                contadorNossoNumero = QStringLiteral("UC_NOSSONUM");
                break;
            case Santander:
                // The rates must be on the titles before the writer runs, since it receives them
                // as part of each title.
                multasDosTitulos(titulos, QStringLiteral("ST"));
                r = Cobranca::GeraArquivosSantander(parametrosSantander(o), titulos, DataServidor());
                contadorNossoNumero = QStringLiteral("ST_NOSSONUM");
                break;
            default:
                // Sicoob ends here, as does an index outside the known banks; the latter has no
                // prefix to show in the message.
                throw std::runtime_error(QStringLiteral("Remessa do banco %1 não disponível nesta janela.").arg(Prefixo(o.banco)).toStdString());
            }
        } catch (const Cobranca::ErroLeiaute& e) {
            // Callers need to handle a single exception type; the writer's text is kept unchanged.
            throw std::runtime_error(e.what());
        }
        guardaNossosNumeros(r);
        // Advanced only if the writer reports a next number, so a run that assigned none leaves
        // the counter as it was. The row is still locked from reading the settings, so the new
        // value cannot overwrite another session's.
        if (!contadorNossoNumero.isEmpty() && r.proximoNossoNumero) GravaContador(contadorNossoNumero, *r.proximoNossoNumero);
        if (!contadorRemessa.isEmpty() && r.proximaRemessa) GravaContador(contadorRemessa, *r.proximaRemessa);
        // The files go in place last: a failure here rolls the numbers back and leaves no file.
        Cobranca::gravaArquivos(r, pasta);
        for (const Cobranca::ArquivoGerado& a : r.arquivos) res.arquivos << QDir::cleanPath(QDir(pasta).filePath(a.nome));
        res.titulos = r.titulos;
        res.total = r.total;
    });
    return res;
}

// --- returns ---------------------------------------------------------------------------------

LeituraRetorno ImportaRetorno(Cobranca::LeiauteRetorno leiaute, const QByteArray& conteudo, int anterior)
{
    // Wraps content already in memory as a device, so that both overloads go through the same
    // reading code.
    QBuffer buffer;
    buffer.setData(conteudo);
    return ImportaRetorno(leiaute, buffer, anterior);
}

LeituraRetorno ImportaRetorno(Cobranca::LeiauteRetorno leiaute, QIODevice& arquivo, int anterior)
{
    Cobranca::OpcoesRetorno op;
    // Where the bank number sits in a Caixa return file, and how long it is, comes from
    // parameters; a blank one gives 0.
    op.posicaoNossoNumeroCaixa = int(inteiro(QStringLiteral("CE_POSICAO_NOSSONUM")));
    op.tamanhoNossoNumeroCaixa = int(inteiro(QStringLiteral("CE_TAMANHO_NOSSONUM")));
    std::vector<Cobranca::TituloRetorno> titulos;
    try {
        // The file is parsed completely before the transaction opens, so an unreadable file leaves
        // the database untouched and holds no transaction.
        titulos = Cobranca::LeRetorno(leiaute, arquivo, op);
    } catch (const Cobranca::ErroRetorno& e) {
        throw std::runtime_error(e.what());
    }
    // One transaction for the look-ups and the work table; the statements are prepared once in
    // it (a file has thousands of rows) and never outlive it.
    Transacao t(dmSYS->SQLConn);
    // The order matters: index 0 searches by bank number and index 1 by document number, as the
    // callback below selects them.
    QSqlQuery porColuna[2] = {preparada(QStringLiteral("NOSSONUMERO")), preparada(QStringLiteral("DUPLICATA"))};
    // Answers already obtained in this file, including "not found", so that a repeated key does
    // not go back to the database.
    QHash<QString, std::optional<Cobranca::ContaLocalizada>> vistos;
    Cobranca::LocalizaContas(titulos, [&](const Cobranca::ChaveBusca& c) -> std::optional<Cobranca::ContaLocalizada> {
        // The kind of key is part of the cache key, because the same digits can be a bank number
        // for one account and a document number for another.
        const QString k = QString::number(int(c.tipo)) + QLatin1Char('|') + c.valor;
        if (auto it = vistos.constFind(k); it != vistos.cend()) return *it;
        QSqlQuery& q = porColuna[c.tipo == Cobranca::ChaveBusca::Tipo::NossoNumero ? 0 : 1];
        executa(q, {c.valor.trimmed()});
        std::optional<Cobranca::ContaLocalizada> r;
        if (q.next())
            r = Cobranca::ContaLocalizada{q.value(0).toLongLong(), q.value(1).toString().trimmed(), q.value(2).toDate(),
                                          Currency::deTextoOuZero(q.value(3).toString()), q.value(4).toString().trimmed()};
        q.finish();
        vistos.insert(k, r);
        return r;
    });
    auto moeda = [](const Currency& c) { return c.paraTextoSql(2); };
    auto data = [](const QDate& d) { return d.isValid() ? QVariant(d) : nulo(QMetaType::QDate); };
    LeituraRetorno leitura;
    // Identifies the rows of this import, so that several users can have readings in the work
    // table at the same time.
    leitura.leitura = dmSYS->NovoCodigo(QStringLiteral("LEITURA_RETORNO"));
    leitura.titulos = int(titulos.size());
    const QDate hoje = DataServidor();
    // Removes the caller's previous reading, rows without a reading and rows more than a day old.
    // On 10 May that means dates before 9 May, so readings that colleagues imported yesterday or
    // today remain.
    dmSYS->Executa(QStringLiteral("DELETE FROM CNT_RETORNO_COBRANCA WHERE LEITURA = ? OR LEITURA IS NULL OR DTLEITURA < ?"),
                   {anterior, hoje.addDays(-1)});
    QSqlQuery ins = prepara(QStringLiteral("INSERT INTO CNT_RETORNO_COBRANCA (ID_RETORNO_COBRANCA, NUMERO, NOME, NOSSONUMERO, VALOR, "
                                           "DTVENCIMENTO, DESPESA, DESCONTO, DATA, VALORPAGO, OBSERVACAO, OUTRASDESPESAS, IOF, JUROS, "
                                           "ID_CONTA, CODBANCO, CONTACORRENTE, LEITURA, DTLEITURA) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The rows' keys drawn in one trip.
    int id = titulos.empty() ? 0 : dmSYS->NovosCodigos(QStringLiteral("ID_RETORNO_COBRANCA"), int(titulos.size())) - 1;
    for (const Cobranca::TituloRetorno& r : titulos) {
        // The block of keys was stored less one, so this step yields its first key for the first
        // row: a block starting at 501 begins with 500 and becomes 501 here. An empty file draws
        // no keys and never gets here.
        ++id;
        // Texts are cut to fixed lengths before binding. A value the file does not give is stored
        // as NULL, which keeps it distinct from zero, and a row whose account was not found has a
        // NULL ID_CONTA, which TrataRetorno skips. The order must match the column list above.
        executa(ins, {id, r.numero.left(15), r.nome.left(50), r.nossoNumero.left(20),
                      r.valor ? QVariant(moeda(*r.valor)) : nulo(QMetaType::QString), data(r.dtVencimento), moeda(r.despesa),
                      moeda(r.desconto), data(r.data), moeda(r.valorPago), r.observacao.left(150), moeda(r.outrasDespesas),
                      moeda(r.iof), moeda(r.juros), r.idConta ? QVariant(qint64(*r.idConta)) : nulo(QMetaType::Int), r.codBanco,
                      r.contaCorrente.left(20), leitura.leitura, hoje});
    }
    t.commit();
    return leitura;
}

void DescartaLeituraRetorno(int leitura)
{
    // A reading of zero or below means nothing was imported, so there is nothing to delete.
    if (leitura > 0) dmSYS->Executa(QStringLiteral("DELETE FROM CNT_RETORNO_COBRANCA WHERE LEITURA = ?"), {leitura});
}

// Prefix for the collection parameters of a return layout. It is not the same as Prefixo: Caixa
// uses "CX" here and "CE" there, so its cash account comes from "CX_CXA_COBRANCA". The two Itau
// layouts share one prefix, as do the two Sicoob ones.
QString PrefixoRetorno(Cobranca::LeiauteRetorno leiaute)
{
    using L = Cobranca::LeiauteRetorno;
    switch (leiaute) {
    case L::Caixa: return QStringLiteral("CX");
    case L::Bradesco: return QStringLiteral("BD");
    case L::Unibanco: return QStringLiteral("UN");
    case L::Itau:
    case L::Itau2: return QStringLiteral("IT");
    case L::Brasil: return QStringLiteral("BB");
    case L::Santander: return QStringLiteral("ST");
    case L::Unicred: return QStringLiteral("UC");
    case L::Sicoob:
    case L::Sicoob240: return QStringLiteral("SI");
    }
    return {};
}

// Settles the chosen rows of the work table against their accounts and records the outcome in each
// row it decides on. Only settled and refused rows are counted in the result; rows marked as
// already settled or underpaid show in PROCESSAMENTO alone.
ResultadoTratamento TrataRetorno(Cobranca::LeiauteRetorno leiaute, const QList<int>& idsRetorno)
{
    const QString prefixo = PrefixoRetorno(leiaute);
    // The collection cash account: the one of the file's bank whose account number the file
    // names (exactly), else the bank's _CXA_COBRANCA.
    int caixa = 0;
    if (!idsRetorno.isEmpty()) {
        // The first row speaks for the whole file, so all ids passed in one call should come from
        // the same reading.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CONTACORRENTE FROM CNT_RETORNO_COBRANCA WHERE ID_RETORNO_COBRANCA = ?"),
                                     {idsRetorno.first()});
        const QString conta = q.next() ? SoNumeros(q.value(0).toString()) : QString();
        const int banco = leiaute == Cobranca::LeiauteRetorno::Caixa       ? CodigoBanco(CEF)
                          : leiaute == Cobranca::LeiauteRetorno::Brasil    ? CodigoBanco(Brasil)
                          : leiaute == Cobranca::LeiauteRetorno::Bradesco  ? CodigoBanco(Bradesco)
                          : leiaute == Cobranca::LeiauteRetorno::Santander ? CodigoBanco(Santander)
                          : leiaute == Cobranca::LeiauteRetorno::Unibanco  ? CodigoBanco(Unibanco)
                          : leiaute == Cobranca::LeiauteRetorno::Unicred   ? CodigoBanco(Unicred)
                          : leiaute == Cobranca::LeiauteRetorno::Itau || leiaute == Cobranca::LeiauteRetorno::Itau2 ? CodigoBanco(Itau)
                                                                                                                   : CodigoBanco(Sicoob);
        if (!conta.isEmpty() && banco > 0) {
            QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT CODCAIXA, CONTACORRENTE FROM CXA_CAIXA C WHERE C.CODBANCO = ? ORDER BY CODCAIXA"), {banco});
            // The loop does not stop at a match, so if several cash accounts fit, the one with the
            // highest CODCAIXA is used.
            while (c.next()) {
                const QString numero = SoNumeros(c.value(1).toString()).remove(QRegularExpression(QStringLiteral("^0+")));
                const QString lido = QString(conta).remove(QRegularExpression(QStringLiteral("^0+")));
                // Leading zeros are ignored on both sides, and the file may have one extra digit
                // in front. A registered "12345" matches "0012345" and also "912345", but not
                // "9812345". The non-empty test matters because any text ends with an empty one.
                if (!numero.isEmpty() && (lido == numero || (lido.endsWith(numero) && lido.size() - numero.size() <= 1))) caixa = c.value(0).toInt();
            }
        }
    }
    const int caixaParametro = int(inteiro(prefixo + QStringLiteral("_CXA_COBRANCA")));
    const QString historico = texto(prefixo + QStringLiteral("_HIS_COBRANCA")).trimmed();
    // Checked before the first row, so a missing setting stops the run with nothing settled. A
    // cash account found through the file makes the parameter unnecessary, but the history text is
    // required in either case.
    if ((caixa == 0 && caixaParametro <= 0) || historico.isEmpty()) throw std::runtime_error(MsgConfigureCobranca.toStdString());
    if (caixa == 0) caixa = caixaParametro;
    const bool aceitaMenor = PegaParametro(QStringLiteral("CO_ACEITA_BX_MENOR")).Ligado();
    const int forma = int(inteiro(QStringLiteral("CX_FORMA_AGRUPAR")));

    ResultadoTratamento res;
    // Rows are settled in groups of a transaction each; every row is a savepoint of its own, so a
    // row the database refuses is undone alone (its instalment stays open) and the others go on.
    // A group that cannot be committed stops the run; the groups before it stay settled. The
    // statements are prepared in each group's transaction and never outlive it.
    constexpr int PorTransacao = 200;
    // With 450 ids the groups start at 0, 200 and 400 and hold 200, 200 and 50 rows; mid simply
    // returns what is left for the last one.
    for (qsizetype inicio = 0; inicio < idsRetorno.size(); inicio += PorTransacao) {
        Transacao t(dmSYS->SQLConn);
        QSqlQuery linha = prepara(QStringLiteral("SELECT R.ID_CONTA, R.VALORPAGO, R.JUROS, R.DATA, R.OBSERVACAO, C.VALOR, C.VALORPAGO "
                                                 "FROM CNT_RETORNO_COBRANCA R LEFT JOIN CNT_CONTA C ON C.ID_CONTA = R.ID_CONTA "
                                                 "WHERE R.ID_RETORNO_COBRANCA = ?"));
        QSqlQuery resultado = prepara(QStringLiteral("UPDATE CNT_RETORNO_COBRANCA SET PROCESSAMENTO = ? WHERE ID_RETORNO_COBRANCA = ?"));
        auto marca = [&resultado](int id, const QString& texto) { executa(resultado, {texto, id}); };
        // Created anew for each group, so whatever it holds does not outlast the group's
        // transaction.
        QuitacoesParcelas quitacoes;
        for (const int id : idsRetorno.mid(inicio, PorTransacao)) {
            executa(linha, {id});
            if (!linha.next()) continue;
            const int idConta = linha.value(0).toInt();
            const Currency pago = Currency::deTextoOuZero(linha.value(1).toString());
            const Currency valorConta = Currency::deTextoOuZero(linha.value(5).toString());
            // Any paid amount on the account counts as already paid, even one below its full
            // value.
            const bool jaPago = Currency::deTextoOuZero(linha.value(6).toString()) != Currency();
            const QDate data = linha.value(3).toDate();
            const Currency juros = Currency::deTextoOuZero(linha.value(2).toString());
            const QString observacao = linha.value(4).toString();
            // All needed values have been copied, so the cursor is closed before the statement
            // runs for the next row.
            linha.finish();
            // Rows without a located account, or that bring no money, are passed over and keep
            // their PROCESSAMENTO unchanged.
            if (idConta <= 0 || pago <= Currency()) continue;
            if (jaPago) {
                marca(id, ResBaixadoAnteriormente);
                continue;
            }
            // Without the permission parameter an underpaid title is marked and left open: 95.00
            // received for 100.00 ends here, while exactly 100.00 goes on.
            if (!aceitaMenor && pago < valorConta) {
                marca(id, ResPagoMenor);
                continue;
            }
            QString sufixo;
            // For Bradesco the history tells cheque from cash, judged by the words "com cheque" in
            // the row's remark; anything else counts as cash.
            if (prefixo == QLatin1String("BD"))
                sufixo = observacao.contains(QLatin1String("com cheque"), Qt::CaseInsensitive) ? QStringLiteral(" (CHEQUE)")
                                                                                                : QStringLiteral(" (DINHEIRO)");
            QuitacaoParcela b;
            b.idConta = idConta;
            b.codFormaPagamento = forma;
            b.codCaixa = caixa;
            b.data = data;
            b.valor = pago;
            b.juros = juros;
            // The cut comes after the suffix is added, so a history text close to 50 characters
            // loses part or all of the suffix.
            b.historicoMovimento = (historico + sufixo).left(50);
            // Settle only if the account is still open. The paid value read above may be out of
            // date by now, and a false result from quita is then reported as already settled.
            b.somenteAberta = true;
            b.compensado = false;
            b.planoDesconto = false;
            PontoSalvamento ponto(dmSYS->SQLConn);
            try {
                if (!quitacoes.quita(b)) {
                    marca(id, ResBaixadoAnteriormente);
                } else {
                    marca(id, pago >= valorConta ? ResBaixado : ResBaixadoMenor);
                    ++res.baixados;
                }
                ponto.mantem();
            } catch (const std::exception& e) {
                // The savepoint is undone before the row is marked; in the opposite order the undo
                // would wipe out the mark as well.
                ponto.desfaz();
                ++res.recusados;
                // The prefix has 10 characters and the error text is cut to 20, so the stored text
                // has at most 30.
                marca(id, QStringLiteral("Recusado: ") + QString::fromUtf8(e.what()).left(20));
            }
        }
        t.commit();
    }
    return res;
}

// --- monthly fees ----------------------------------------------------------------------------

QList<Mensalidade> ListaMensalidades(int idCliFor)
{
    // Clients count when they have a positive fee and a non-blank due day. A client id above zero
    // narrows the list to that client; otherwise all are returned by name.
    QString sql = QStringLiteral("SELECT C.ID_CLIFOR, C.CODCF, CL.CODBANCO, CL.DIAVENCIMENTO, CL.MENSALIDADE FROM CLF_CLIFOR C "
                                 "JOIN CLF_CLIENTE CL ON CL.ID_CLIFOR = C.ID_CLIFOR WHERE CL.MENSALIDADE > 0 "
                                 "AND CL.DIAVENCIMENTO IS NOT NULL AND TRIM(CL.DIAVENCIMENTO) <> '' AND C.TIPO IN ('C', 'A')");
    QVariantList v;
    if (idCliFor > 0) {
        sql += QStringLiteral(" AND C.ID_CLIFOR = ?");
        v << idCliFor;
    }
    sql += QStringLiteral(" ORDER BY C.NOME");
    QSqlQuery q = dmSYS->Executa(sql, v);
    QList<Mensalidade> r;
    // The due day is a text column, so a value that is not a number becomes 0 here, and
    // GeraMensalidades then skips that client.
    while (q.next())
        r << Mensalidade{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString().trimmed().toInt(),
                         Currency::deTextoOuZero(q.value(4).toString())};
    return r;
}

// Works out the due date from a day and a "MM/yy" month. With day 10 and "03/24", mode 1 looks in
// 03/2024 and any other mode in 04/2024. A malformed month gives an invalid date, which
// GeraMensalidades turns into an error.
QDate VencimentoMensalidade(int dia, const QString& mesAno, int ctVencBoleta)
{
    // Qt reads a two-digit year as 19yy, so "24" becomes 1924 and the added century makes it 2024.
    const QDate primeiro = QDate::fromString(QStringLiteral("01/") + mesAno, QStringLiteral("dd/MM/yy")).addYears(100);
    if (!primeiro.isValid()) return {};
    const QDate mes = ctVencBoleta == 1 ? primeiro : primeiro.addMonths(1);
    return AjustaDiaData(dia, mes.toString(QStringLiteral("MM/yyyy")));
}

// Builds the history text. For "03/24", mode 1 gives "CONTRATO REF.MES 03/24". Mode 2 runs from
// the due date to the end of the month, as in "10/03/24 A 31/03/24", or to "04/24" when fees fall
// due in the following month. Other modes cover the month before the due date.
QString HistoricoMensalidade(const QDate& vencimento, const QString& mesAno, int ctVencBoleta, int ctHistBoleta)
{
    const QString f = QStringLiteral("dd/MM/yy");
    QString h;
    if (ctHistBoleta == 1) {
        h = QStringLiteral("CONTRATO REF.MES ") + mesAno;
    } else if (ctHistBoleta == 2) {
        const QDate primeiro = QDate::fromString(QStringLiteral("01/") + mesAno, QStringLiteral("dd/MM/yy")).addYears(100);
        h = QStringLiteral("CONTRATO REF.PERIODO ") + vencimento.toString(f) + QStringLiteral(" A ") +
            (ctVencBoleta == 1 ? primeiro.addMonths(1).addDays(-1).toString(f) : primeiro.addMonths(1).toString(QStringLiteral("MM/yy")));
    } else {
        h = QStringLiteral("CONTRATO REF.PERIODO ") + vencimento.addMonths(-1).toString(f) + QStringLiteral(" A ") + vencimento.toString(f);
    }
    // The longest form, 21 characters of text plus two dates and " A ", is exactly 40, so the cut
    // matters only if the wording or the given month text grows.
    return h.left(40);
}

// Creates one receivable per client for the given month, with its apportionment and, where
// applicable, its lot line, and returns how many were made. It is all or nothing: an invalid month
// or a fee that already exists cancels the whole run.
int GeraMensalidades(const QList<Mensalidade>& lista, const OpcoesMensalidade& o)
{
    const int ctVenc = int(inteiro(QStringLiteral("CT_VENC_BOLETA")));
    const int ctHist = int(inteiro(QStringLiteral("CT_HIST_BOLETA")));
    const int tipoDoc = int(inteiro(QStringLiteral("CT_TIPODOC_PADRAO")));
    const int plano = int(inteiro(QStringLiteral("CT_PC_MENSALID")));
    const int centro = int(inteiro(QStringLiteral("CO_CC_PARAO")));
    const int classif = int(inteiro(QStringLiteral("CO_CLASSIF_PADRAO")));
    const int moeda = int(inteiro(QStringLiteral("CO_MOEDA_PADRAO")));
    // Turns "03/24" into "0324", the month part of the document number.
    const QString sufixo = o.mesAno.left(2) + o.mesAno.right(2);
    // The apportionment row of each fee takes both codes, so they are required before anything is
    // written.
    if (centro <= 0 || plano <= 0)
        throw std::runtime_error("Configure o centro de custo (CO_CC_PARAO) e o plano de contas das mensalidades (CT_PC_MENSALID).");
    const QDate lancamento = DataServidor();
    int n = 0;
    Transacao t(dmSYS->SQLConn);
    QStringList repetidos;
    for (const Mensalidade& m : lista) {
        // Clients without a usable due day or a positive fee are skipped silently and are not
        // counted.
        if (m.diaVencimento <= 0 || m.valor <= Currency()) continue;
        const QDate venc = VencimentoMensalidade(m.diaVencimento, o.mesAno, ctVenc);
        if (!venc.isValid()) throw std::runtime_error("Mês/Ano Inválido!");
        // Client code 42 in "03/24" gives "00042-0324". This number is what identifies a fee
        // already generated, so changing its form would let the same month be charged twice.
        const QString duplicata = QString::number(m.codigo).rightJustified(5, QLatin1Char('0')) + QLatin1Char('-') + sufixo;
        QSqlQuery ja = dmSYS->Executa(QStringLiteral("SELECT C.ID_CONTA, CF.NOME FROM CNT_CONTA C JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = C.ID_CLIFOR "
                                                     "WHERE C.ID_CLIFOR = ? AND C.DUPLICATA = ? AND C.TIPO = 'R' AND (C.STATUS IS NULL OR C.STATUS <> 'E')"),
                                      {m.idCliFor, duplicata});
        if (ja.next()) {
            // The names are collected instead of stopping at the first, so the final message lists
            // all the clients concerned.
            repetidos << ja.value(1).toString().trimmed();
            continue;
        }
        const QString hist = HistoricoMensalidade(venc, o.mesAno, ctVenc, ctHist);
        const int id = dmSYS->NovoCodigo(QStringLiteral("ID_CONTA"));
        // The account is its own original, hence the same id twice, and the document number
        // likewise fills both document columns. The entry date is the server's, while the issue
        // date is the one given in the options or, failing that, the workstation's.
        dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, DTLANCAMENTO, ID_CLIFOR, CODBANCO, VALOR, DUPLICATA, "
                                      "DOCORIGINAL, DTEMISSAO, DTVENCIMENTO, HISTORICO, TIPO, CATEGORIA, ABERTA, CODCLASSIFICACAO, "
                                      "TIPOCONTABIL, CODMOEDA, CODTIPODOCUMENTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'R', 'C', 1, ?, 0, ?, ?)"),
                       {id, id, lancamento, m.idCliFor, chaveOuNulo(m.codBanco), m.valor.paraTextoSql(2), duplicata, duplicata,
                        o.hoje.isValid() ? o.hoje : QDate::currentDate(), venc, hist, chaveOuNulo(classif), chaveOuNulo(moeda),
                        chaveOuNulo(tipoDoc)});
        if (m.codBanco > 1)
            dmSYS->Executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA, INSTRUCAO1, INSTRUCAO2, INSTRUCAO3, INSTRUCAO4) VALUES (?, ?, ?, ?, ?)"),
                           {id, hist, QString(40, QLatin1Char(' ')), o.instrucao1.toUpper().left(40), o.instrucao2.toUpper().left(40)});
        // The full value goes to a single cost centre and plan account. ResumoPlanoConta adds up
        // these rows, so a fee without one would be missing from that summary.
        dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR, JUROMULTADESCONTO) "
                                      "VALUES (?, ?, ?, 100, ?, 0)"),
                       {id, chaveOuNulo(centro), chaveOuNulo(plano), m.valor.paraTextoSql(2)});
        ++n;
    }
    // Thrown before the commit, so the fees already inserted in this run are discarded along with
    // the rest, as the message says.
    if (!repetidos.isEmpty())
        throw std::runtime_error((QStringLiteral("Mensalidade de %1 já gerada para: ").arg(o.mesAno) + repetidos.join(QStringLiteral(", ")) +
                                  QStringLiteral(".\rNenhuma parcela foi gerada."))
                                     .toStdString());
    t.commit();
    return n;
}

} // namespace LoteBoleta
