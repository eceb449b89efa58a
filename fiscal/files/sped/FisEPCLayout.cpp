// Registers of the EFD-Contribuições (PIS/COFINS) file: fields, versions, periods, children and checks.
#include "fiscal/files/sped/FisEPCLayout.h"

#include "fiscal/files/sped/FisEFDTabelas.h"
#include "fiscal/files/sped/FisSPEDPisCofins.h"
#include "fiscal/files/sped/SpedBloco.h"

using namespace Sped;
using namespace FisEFD;

namespace {

// The position of a code in the brackets is the ordinal a caller assigns, so an empty string has
// to keep its place: {"", "01", "02"} becomes "[,01,02]", where ordinal 0 is blank and ordinal 1
// is still "01".
QString lista(const QStringList& codigos) { return u'[' + codigos.join(u',') + u']'; }

// Code tables as enumeration formats (an ordinal past the table gives an empty field).
const QString& cstPis() { static const QString s = u'E' + lista(TabelaCstPis().mid(0, 33)); return s; }
// The whole table goes in, so an ordinal equals the index in the table. The string is built at the
// first call and reused afterwards, which lets the block builders ask for it repeatedly at no
// cost.
const QString& cstIcms() { static const QString s = u'E' + lista(TabelaCstIcms()); return s; }
// Cut from the front of the table, so the first 14 ordinals keep the table's own numbering. From
// 14 on there is no code in the list, and the field comes out empty.
const QString& cstIpi() { static const QString s = u'E' + lista(TabelaCstIpi().mid(0, 14)); return s; }
// First seven codes of the reduced table, used by I100, where a single CST covers both
// contributions.
const QString& cstBlocoI() { static const QString s = u'E' + lista(TabelaCstPisCofinsReduzida().mid(0, 7)); return s; }
const QString& natBcCred()
{
    static const QString s = [] {
        // The leading blank entry shifts the codes so that the ordinal equals the code's number: 0
        // means no code chosen, 1 gives "01" and 18 gives "18". Without it every credit nature
        // would come out one code too high.
        QStringList l{QString()};
        for (int i = 1; i <= 18; ++i) l << QString::number(i).rightJustified(2, u'0');
        return u'E' + lista(l);
    }();
    return s;
}
// The ordinal is not the code here: 0, 1 and 2 are written as "1", "3" and "9".
const QString kIndProc = QStringLiteral("E[1,3,9]");
// The codes run without a gap from "00", so ordinal and code number agree. codSit() and the
// situation functions of C100 and D100 compare plain numbers such as 5 for "05" and depend on this
// order.
const QString kCodSit = QStringLiteral("E[00,01,02,03,04,05,06,07,08]");
// Codes jump after the fourth entry: ordinal 3 is "04", ordinal 4 is "31" and ordinal 13, the
// last, is "99". A code inserted in the middle would shift the meaning of the ordinals after it.
const QString kCodCont = QStringLiteral("E[01,02,03,04,31,32,51,52,53,54,70,71,72,99|!TFisCodCont]");

// "NOME:fmt" with one of the tables above.
QString c(const char* campo, const QString& fmt) { return QLatin1String(campo) + u':' + fmt + u' '; }

// Gives the CST as two-digit text whichever way the caller filled the field, as a code or as an
// ordinal. C870 uses it for the PIS and for the COFINS field, which works because both are laid
// out with the table from cstPis().
QString codigoCst(const Registro& r, const char* campo)
{
    // Campo wraps a non-const value, hence the const_cast on a const record. The wrapper is itself
    // const and is used just for reading, so the record stays as it was.
    const Campo v(const_cast<Valor&>(r.valor(r.def().slot(std::string_view(campo)))));
    // Text is taken to be the code already and is returned unconverted; a number is an index into
    // the table and goes through the converter below.
    if (std::holds_alternative<QString>(v.valor())) return v.texto();
    return ConverteCstPisEmTexto(int(v.inteiro()));
}

// Checks of an establishment's CNPJ (A010, C010, D010, F010, I010, P010).
std::function<void(BlocoSped&, Registro&)> confereCnpj(const char* registro)
{
    // Filled in two stages: %1 receives the register name now, while %s stays in the text until
    // VerificaFmt puts the CNPJ there. For "A-010" the message starts with "(A-010)
    // ESTABELECIMENTO".
    const QString msg = QStringLiteral("(%1) ESTABELECIMENTO: O CNPJ \"%s\" digitado é inválido!").arg(QLatin1String(registro));
    // The message is captured by value because the returned function is stored in the register
    // definition and runs long after this call has ended.
    return [msg](BlocoSped& b, Registro& r) { b.VerificaFmt(CNPJValido(r.texto("CNPJ")), msg, r.texto("CNPJ")); };
}

// Model checks of block D.
std::function<void(BlocoSped&, Registro&)> confereModelo(const char* registro, const char* modelos)
{
    // As in confereCnpj, %1 is settled here and %s is left for the model that fails the check.
    const QString msg = QStringLiteral("(%1) O Modelo do Documento \"%s\" é inválido!").arg(QLatin1String(registro));
    // The models come as one string separated by blanks, such as "21 22" for D500. It is copied
    // into a QString so that the stored check owns its text.
    const QString lista = QLatin1String(modelos);
    return [msg, lista](BlocoSped& b, Registro& r) {
        const QString mod = r.texto("COD_MOD");
        // The explicit test for an empty model is needed because QString::contains answers true
        // for an empty string, so a record without a model would otherwise pass.
        b.VerificaFmt(!mod.isEmpty() && lista.contains(mod), msg, mod);
    };
}

// Returns the ordinal, not the code. For the lists of A100, C100 and D100 the two agree, so 2 is
// "02". The list of D500 has another order, and this helper's result could not be compared with
// code numbers there.
int codSit(const Registro& r) { return int(r.inteiro("COD_SIT")); }

// C481, C485, C491 and C495: with the block's hook assigned, the five values (bases, rates and the
// contribution) are numbers, each written empty when zero if the hook set its flag; the flags start
// false for each list and keep what the hook left from one record to the next.
void ganchoDosNulos(RegistroDef& d, const char* primeiro)
{
    // Runs once per list, before its records, so that flags set by the hook for one list do not
    // leak into the next. For a block of another type the cast gives null and nothing happens.
    d.verificaLista = [](BlocoSped& b, const Registro*) {
        if (auto* c = dynamic_cast<EPC::TBloco_C*>(&b)) std::fill(std::begin(c->nulos), std::end(c->nulos), false);
    };
    // Copied into a std::string so the line builder below can hold the field name by value rather
    // than keep the caller's pointer.
    const std::string campo = primeiro;
    // Takes over the whole line of these registers. The hook has to run first, since it may change
    // the record's values as well as the flags, and just then are the fields appended in layout
    // order.
    d.montaLinha = [campo](BlocoSped& b, const Registro& r) {
        auto* c = dynamic_cast<EPC::TBloco_C*>(&b);
        // The hook is looked up by register code, so C481, C485, C491 and C495 can each have their
        // own while sharing this builder.
        const EPC::TWriteRegistroNulosEvent* g = c ? c->ganchoNulos(r.codigo()) : nullptr;
        // Two cases fall back to the standard line: no hook slot for this register (null pointer)
        // and a slot to which nothing was assigned (empty function).
        if (!g || !*g) return b.montaLinhaPadrao(r);
        // Points at the block's own array, not a copy, which is how the flags survive from one
        // record to the next within a list.
        bool* n = c->nulos;
        (*g)(const_cast<Registro&>(r), n[0], n[1], n[2], n[3], n[4]);
        const RegistroDef& def = r.def();
        // The five values must sit in consecutive slots, in the order base, rate, quantity, rate
        // per quantity, contribution. In C481 that is VL_BC_PIS, ALIQ_PIS, QUANT_BC_PIS,
        // ALIQ_PIS_QUANT, VL_PIS. Putting another field between them in the layout string would
        // attach the flags to the wrong values.
        const int primeiroSlot = def.slot(std::string_view(campo));
        QString l;
        // The line is composed by hand here, so the register code has to be placed in front before
        // the fields.
        b.anexaTexto(l, def.codigo);
        for (const ItemLayout& it : def.itens) {
            // Distance from the first of the five values: 0 is the base and 4 the contribution.
            // Fields before them, such as CST_PIS, give a negative number, and those after them,
            // such as COD_CTA, give 5 or more; both kinds are written by their normal layout.
            const int k = it.slot - primeiroSlot;
            if (k < 0 || k > 4) {
                b.anexaItem(l, it, r, 0);
                continue;
            }
            // A copy, because the layout is shared by all records of the register and the flags
            // may differ on the next one.
            ItemLayout valor = it;
            // The optional-value settings of the layout are switched off so that the hook's flag
            // alone decides whether a zero is written or left empty.
            valor.variante = false;
            valor.nulo = n[k];
            valor.temVazio = false;
            // The contribution is forced to a decimal with two places. The other four keep the
            // number of places from the layout string, for example four for ALIQ_PIS.
            if (k == 4) { valor.fmt = ItemLayout::Decimal; valor.decimais = 2; }
            b.anexaItem(l, valor, r, 0);
        }
        return l;
    };
}

// Builds block 0. A register names its parent by code, and an empty parent marks the top level
// (0000, 0001 and 0990). The checks and conditions set here are stored in the layout and run
// later, when records are written. The caller takes over the pointer.
LayoutBloco* criaBloco0()
{
    auto* l = new LayoutBloco;
    // The version list holds "002" twice, so ordinals 1 and 2 both write "002" and the later ones
    // equal their code: 3 is "003" and 6 is "006". Tests on codVer elsewhere use these ordinals,
    // so removing the duplicate would move them.
    auto& r0000 = l->adiciona("0000", "",
        "COD_VER:E[001,002,002,003,004,005,006|!TFisCodVer] TIPO_ESCRIT:E[0,1] IND_SIT_ESP:E[0,1,2,3,4] NUM_REC_ANTERIOR:Tx "
        "DT_INI:D DT_FIN:D NOME:T! CNPJ:T UF:T COD_MUN:N7 SUFRAMA:T9? IND_NAT_PJ:E[00,01,02,03,04,05] IND_ATIV:E[0,1,2,3,4,9]");
    // The situation is 0 for a bookkeeping type of 1 and 1 for the others. The field marked x,
    // NUM_REC_ANTERIOR, depends on it.
    r0000.situacao = [](const BlocoSped&, const Registro& r) { return r.inteiro("TIPO_ESCRIT") == 1 ? 0 : 1; };
    r0000.antesDaLinha = [](BlocoSped& b, Registro& r) {
        // The layout version is the one of the file's period: another one lays registers out with
        // other fields, and the validator refuses it.
        const int slotVersao = r.def().slot(std::string_view("COD_VER"));
        // The codes allowed for COD_VER live in the layout item, not in the record, so the item is
        // searched by slot. The text compared is therefore the very one that the list would write
        // for this ordinal.
        for (const ItemLayout& it : r.def().itens) {
            if (it.slot != slotVersao) continue;
            // QList::value returns an empty string for an index outside the list instead of
            // failing, and the empty result then skips the comparison.
            const QString versao = it.codigos.value(b.contexto().codVer);
            // Depends on the block's DT_INI being set before the line is written. A period
            // starting in March 2019 expects "005"; with codVer 4 the text is "004", so writing
            // stops with an error. A start before 2011 has no expected version and is not
            // compared.
            const QString esperada = VersaoContribuicoesDoPeriodo(b.DT_INI);
            // (a code outside the field's list is refused by the field's own check, naming the list)
            if (!versao.isEmpty() && !esperada.isEmpty() && versao != esperada)
                b.lanca(QStringLiteral("Registro 0000, campo COD_VER: a versão de leiaute \"%1\" não corresponde ao período %2 a %3, "
                                       "que usa a versão \"%4\". Nenhum arquivo foi gravado.")
                            .arg(versao, b.DT_INI.toString(QStringLiteral("dd/MM/yyyy")), b.DT_FIN.toString(QStringLiteral("dd/MM/yyyy")),
                                 esperada));
        }
        // The entity's CNPJ, state and municipality are checked after the version, so a file laid
        // out for the wrong period is stopped before these messages appear.
        b.VerificaFmt(CNPJValido(r.texto("CNPJ")), QStringLiteral("(0-0000) ENTIDADE: O CNPJ \"%s\" digitado é inválido!"), r.texto("CNPJ"));
        b.VerificaFmt(UFValida(r.texto("UF")), QStringLiteral("(0-0000) ENTIDADE: A UF \"%s\" digitada é inválido!"), r.texto("UF"));
        // The validator works on the number, while the message shows the field as text.
        b.VerificaFmt(CodigoMunicipioValido(int(r.inteiro("COD_MUN"))),
                      QStringLiteral("(0-0000) ENTIDADE: O código do município \"%s\" digitado é inválido!"), r.texto("COD_MUN"));
    };
    l->adiciona("0001", "", "IND_MOV:N");
    // The condition at the end is not attached to a field but stands alone, so it concerns the
    // register as a whole: periods starting on 2014-03-01 or later.
    l->adiciona("0035", "0001", "COD_SCP:T14 DESC_SCP:T INF_COMP:T @ini>=2014-03-01");
    l->adiciona("0100", "0001", "NOME:T CPF:T CRC:T CNPJ:T CEP:T8 END:T NUM:T COMPL:T BAIRRO:T FONE:T FAX:T EMAIL:T COD_MUN:N7")
        .antesDaLinha = [](BlocoSped& b, Registro& r) {
        const QString nome = r.texto("NOME"), cpf = r.texto("CPF"), cnpj = r.texto("CNPJ");
        // At least one of the two documents has to be filled, and blanks alone do not count. The
        // name is passed along so the message tells which accountant is meant.
        b.VerificaFmt(!cpf.trimmed().isEmpty() || !cnpj.trimmed().isEmpty(), QStringLiteral("(0-0100) CONTADOR %s: O CNPJ/CPF é obrigatório!"), nome);
        b.VerificaFmt(!r.texto("CRC").isEmpty(), QStringLiteral("(0-0100) CONTADOR %s: O CRC é obrigatório!"), nome);
        b.VerificaFmt(CPFValido(cpf), QStringLiteral("(0-0100) CONTADOR %s: O CPF \"%s\" digitado é inválido!"), nome, cpf);
        b.VerificaFmt(CNPJValido(cnpj), QStringLiteral("(0-0100) CONTADOR %s: O CNPJ \"%s\" digitado é inválido!"), nome, cnpj);
        b.VerificaFmt(CodigoMunicipioValido(int(r.inteiro("COD_MUN"))),
                      QStringLiteral("(0-0100) CONTADOR %s: O código do município \"%s\" digitado é inválido!"), nome, r.texto("COD_MUN"));
        b.Verifica(!nome.isEmpty(), QStringLiteral("(0-0100) CONTADOR: O nome do contabilista/escritório é obrigatório!"));
    };
    // The two fields that may be left empty are marked c and c2. These marks answer to bits 1 and
    // 2 of the situation computed below.
    auto& r0110 = l->adiciona("0110", "0001",
        "COD_INC_TRIB:E[1,2,3] IND_APRO_CRED:E[1,2]c COD_TIPO_CONT:E[1,2] IND_REG_CUM:E[1,2,9]c2@vo>=3", true);
    // 1: appropriation written empty (exclusively cumulative regime from layout 002);
    // 2: cumulative regime indicator empty (other regimes, or activity code 3).
    r0110.situacao = [](const BlocoSped& b, const Registro& r) {
        // Ordinal 1 is the code "2", the exclusively cumulative regime. Ordinals 0 and 2 stand for
        // "1" and "3".
        const bool cumulativo = r.inteiro("COD_INC_TRIB") == 1;
        // Record 0000 comes through the context and may be absent, in which case the activity test
        // counts as false.
        const Registro* r0000 = b.contexto().registro0000;
        const bool ativ3 = r0000 && r0000->inteiro("IND_ATIV") == 3;
        // The bits are independent. Cumulative with codVer 2 and activity 0 gives 1; the same with
        // activity 3 gives 3; any other regime gives 2. Cumulative under codVer 0, which is layout
        // "001", leaves bit 1 off, so the appropriation is kept there.
        return (cumulativo && b.contexto().codVer >= 1 ? 1 : 0) | (!cumulativo || ativ3 ? 2 : 0);
    };
    // Gross revenue is written when the parent 0110 has a regime with a non-cumulative part and
    // apportions credits by revenue. In ordinals that is COD_INC_TRIB 0 or 2 (codes "1" and "3")
    // together with IND_APRO_CRED 1 (code "2").
    l->adiciona("0111", "0110", "REC_BRU_NCUM_TRIB_MI:M REC_BRU_NCUM_NT_MI:M REC_BRU_NCUM_EXP:M REC_BRU_CUM:M REC_BRU_TOTAL:M", true)
        .escreve = [](BlocoSped&, const Registro& r) {
        // The parent is dereferenced without a test, so this condition relies on the record being
        // attached to a 0110.
        const Registro& p = *r.pai();
        const int64_t inc = p.inteiro("COD_INC_TRIB");
        return (inc == 0 || inc == 2) && p.inteiro("IND_APRO_CRED") == 1;
    };
    l->adiciona("0120", "0001", "MES_REFER:T6 INF_COMP:T");
    l->adiciona("0140", "0001", "COD_EST:T NOME:T! CNPJ:T UF:T IE:T COD_MUN:N7 IM:T SUFRAMA:T");
    // Left out of the file as long as COD_INC_TRIB is empty, whatever the amounts hold.
    l->adiciona("0145", "0140", "COD_INC_TRIB:T VL_REC_TOT:M VL_REC_ATIV:M VL_REC_DEMAIS_ATIV:M INFO_COMPL:T", true)
        .escreve = [](BlocoSped&, const Registro& r) { return !r.texto("COD_INC_TRIB").isEmpty(); };
    auto& r0150 = l->adiciona("0150", "0140",
        "COD_PART:T NOME:T COD_PAIS:T CNPJ:T CPF:T IE:T COD_MUN:N7x SUFRAMA:T END:T NUM:T COMPL:T BAIRRO:T");
    // Brazil is accepted with and without the leading zero. Any other country, and an empty one
    // too, gives situation 1, on which the municipality (marked x) depends.
    r0150.situacao = [](const BlocoSped&, const Registro& r) {
        const QString pais = r.texto("COD_PAIS");
        return pais == QLatin1String("01058") || pais == QLatin1String("1058") ? 0 : 1;
    };
    r0150.antesDaLinha = [](BlocoSped& b, Registro& r) {
        const QString part = r.texto("COD_PART"), nome = r.texto("NOME"), cnpj = r.texto("CNPJ"), cpf = r.texto("CPF");
        // Unlike the accountant in 0100, a participant may come without either document. A number
        // is validated when it is filled, and the message names the participant by code and name.
        b.VerificaFmt(cnpj.isEmpty() || CNPJValido(cnpj), QStringLiteral("(0-0150) %s-%s, o CNPJ \"%s\" digitado é inválido!"), part, nome, cnpj);
        b.VerificaFmt(cpf.isEmpty() || CPFValido(cpf), QStringLiteral("(0-0150) %s-%s, o CPF \"%s\" digitado é inválido!"), part, nome, cpf);
        b.Verifica(!nome.isEmpty(), QStringLiteral("(0-0150) O nome do participante é obrigatório!"));
    };
    l->adiciona("0190", "0140", "UNID:T DESCR:T");
    // TIPO_ITEM runs from "00" to "10" with ordinal equal to code, and then ordinal 11 is "99".
    l->adiciona("0200", "0140", "COD_ITEM:T DESCR_ITEM:T COD_BARRA:T COD_ANT_ITEM:T UNID_INV:T "
                                "TIPO_ITEM:E[00,01,02,03,04,05,06,07,08,09,10,99] COD_NCM:T EX_IPI:T COD_GEN:T2? COD_LST:T ALIQ_ICMS:M6.2~")
        .antesDaLinha = [](BlocoSped& b, Registro& r) {
        const QString gen = r.texto("COD_GEN");
        // The genre is optional: an empty one passes, a filled one has to be in the genre table.
        b.VerificaFmt(gen.isEmpty() || CodigoGeneroValido(gen), QStringLiteral("(0-0200) O código do gênero \"%s\" digitado é inválido!"), gen);
    };
    l->adiciona("0205", "0200", "DESCR_ANT_ITEM:T DT_INI:D DT_FIM:D COD_ANT_ITEM:T");
    // Skipped when the fuel code is empty or made of blanks, so an item that is not a fuel gets no
    // 0206 line.
    l->adiciona("0206", "0200", "COD_COMB:T", true).escreve = [](BlocoSped&, const Registro& r) {
        return !r.texto("COD_COMB").trimmed().isEmpty();
    };
    // The first entry of the list is blank, so ordinal 0 means that no table was chosen and the
    // register is left out. A value held as text counts as chosen, because ordinal 0 has no
    // bearing on it.
    l->adiciona("0208", "0200", "COD_TAB:E[,01,02,03,04,05,06,07,08,09,10,11,12] COD_GRU:T MARCA_COMERC:T", true).escreve =
        [](BlocoSped&, const Registro& r) { return r.inteiro("COD_TAB") != 0 || std::holds_alternative<QString>(const_cast<Registro&>(r)["COD_TAB"].valor()); };
    l->adiciona("0400", "0140", "COD_NAT:T DESCR_NAT:T");
    l->adiciona("0450", "0140", "COD_INF:T TXT:T");
    l->adiciona("0500", "0001", "DT_ALT:D COD_NAT_CC:E[01,02,03,04,05,09] IND_CTA:E[S,A] NIVEL:T COD_CTA:T NOME_CTA:T COD_CTA_REF:T CNPJ_EST:T")
        .antesDaLinha = [](BlocoSped& b, Registro& r) {
        // The checks below need the code as text, but the field may hold an ordinal. This turns an
        // ordinal into its code and returns text unchanged; an ordinal outside the list gives an
        // empty string, which the checks then report.
        auto codigo = [&](const char* campo, const QStringList& codigos) {
            Campo v = r[campo];
            if (std::holds_alternative<QString>(v.valor())) return v.texto();
            const int64_t o = v.inteiro();
            return o >= 0 && o < codigos.size() ? codigos.at(qsizetype(o)) : QString();
        };
        // Must repeat the field's own list in the same order. Ordinal 5 is "09" in both places,
        // and a difference would make the check judge another code than the one written.
        const QString nat = codigo("COD_NAT_CC", {"01", "02", "03", "04", "05", "09"});
        const QString ind = codigo("IND_CTA", {"S", "A"});
        // The accepted set is wider than the list of ordinals: "10" and "99" can be reached just
        // by assigning the code as text. The test for empty comes first because contains() is true
        // for an empty string.
        b.VerificaFmt(!nat.isEmpty() && QStringLiteral("01,02,03,04,05,09,10,99").contains(nat),
                      QStringLiteral("(0-0500) O código da natureza da conta/grupo de contas \"%s\" digitado é inválido!"), nat);
        b.VerificaFmt(ind == QLatin1String("S") || ind == QLatin1String("A"),
                      QStringLiteral("(0-0500) O indicador \"%s\" do tipo de conta, deve ser informado  S ou A!"), ind);
    };
    l->adiciona("0600", "0001", "DT_ALT:D COD_CCUS:T CCUS:T");
    l->adiciona("0900", "0001",
        "REC_TOTAL_BLOCO_A:M REC_NRB_BLOCO_A:M~ REC_TOTAL_BLOCO_C:M REC_NRB_BLOCO_C:M~ REC_TOTAL_BLOCO_D:M REC_NRB_BLOCO_D:M~ "
        "REC_TOTAL_BLOCO_F:M REC_NRB_BLOCO_F:M~ REC_TOTAL_BLOCO_I:M REC_NRB_BLOCO_I:M~ REC_TOTAL_BLOCO_1:M REC_NRB_BLOCO_1:M~ "
        "REC_TOTAL_PERIODO:M REC_TOTAL_NRB_PERIODO:M~");
    l->adiciona("0990", "", "QTD_LIN_0:N");
    // Called after the last register has been added; the other block builders end the same way.
    l->conclui();
    return l;
}

// Builds block A: A010 identifies the establishment, its documents hang from it as A100, and the
// complements, lawsuits, imports and items hang from A100.
LayoutBloco* criaBlocoA()
{
    auto* l = new LayoutBloco;
    l->adiciona("A001", "", "IND_MOV:N");
    auto& a010 = l->adiciona("A010", "A001", "CNPJ:T14");
    a010.incremental = true;
    a010.antesDaLinha = confereCnpj("A-010");
    // The blank second entry of COD_SIT keeps "02" at ordinal 2, as in the fuller lists of the
    // other blocks; ordinal 1 writes an empty field. The marks c on dates and amounts answer to
    // the situation set below.
    auto& a100 = l->adiciona("A100", "A010",
        "IND_OPER:E[0,1] IND_EMIT:E[0,1] COD_PART:T COD_SIT:E[00,,02] SER:T SUB:T NUM_DOC:T CHV_NFSE:Tc DT_DOC:Dc "
        "DT_EXE_SERV:Dc VL_DOC:Mc IND_PGTO:E[0,1,9]c VL_DESC:Mc VL_BC_PIS:Mc VL_PIS:Mc VL_BC_COFINS:Mc VL_COFINS:Mc "
        "VL_PIS_RET:Mc VL_COFINS_RET:Mc VL_ISS:Mc");
    a100.esvazia = true;
    // A cancelled document (ordinal 2) has situation 1, so the fields marked c may stay empty; for
    // the others it is 0.
    a100.situacao = [](const BlocoSped&, const Registro& r) { return codSit(r) == 2 ? 1 : 0; };
    l->adiciona("A110", "A100", "COD_INF:T TXT_COMPL:T");
    l->adiciona("A111", "A100", "NUM_PROC:T " + c("IND_PROC", kIndProc));
    l->adiciona("A120", "A100", "VL_TOT_SERV:M VL_BC_PIS:M VL_PIS_IMP:M DT_PAG_PIS:D VL_BC_COFINS:M VL_COFINS_IMP:M DT_PAG_COFINS:D "
                                "LOC_EXE_SERV:E[0,1]");
    // CST_COFINS takes its list from cstPis() as well, so the same ordinal writes the same code in
    // both fields.
    l->adiciona("A170", "A100", "NUM_ITEM:N COD_ITEM:T DESCR_COMPL:T VL_ITEM:M VL_DESC:M " + c("NAT_BC_CRED", natBcCred()) +
                                "IND_ORIG_CRED:E[0,1] " + c("CST_PIS", cstPis()) + "VL_BC_PIS:M ALIQ_PIS:M VL_PIS:M " +
                                c("CST_COFINS", cstPis()) + "VL_BC_COFINS:M ALIQ_COFINS:M VL_COFINS:M COD_CTA:T COD_CCUS:T");
    l->adiciona("A990", "", "QTD_LIN_A:N");
    l->conclui();
    return l;
}

// PIS and COFINS twins: the same fields with PIS replaced by COFINS.
QString cofins(QString campos) { return campos.replace(QLatin1String("PIS"), QLatin1String("COFINS")); }

// Builds block C, where most registers come in a PIS and a COFINS version. The PIS field list is
// written once and cofins() derives the other by replacing the text "PIS" wherever it occurs, so
// the field order of the pair stays equal.
LayoutBloco* criaBlocoC()
{
    auto* l = new LayoutBloco;
    l->adiciona("C001", "", "IND_MOV:N");
    auto& c010 = l->adiciona("C010", "C001", "CNPJ:T14 IND_ESCRI:E[1,2]");
    c010.incremental = true;
    c010.antesDaLinha = confereCnpj("C-010");
    // IND_PGTO is declared twice with periods that do not overlap, so one of them applies to a
    // given file. Ordinal 2 is written as "9" for periods starting before 2012-07-01 and as "2"
    // from that day on.
    auto& c100 = l->adiciona("C100", "C010",
        "IND_OPER:N IND_EMIT:E[0,1] COD_PART:Tc COD_MOD:T " + c("COD_SIT", kCodSit) + "SER:T NUM_DOC:T! CHV_NFE:Tc2 DT_DOC:Dc! "
        "DT_E_S:Dc VL_DOC:Mx IND_PGTO:E[0,1,9]x@ini<2012-07-01 IND_PGTO:E[0,1,2]x@ini>=2012-07-01 VL_DESC:Mx VL_ABAT_NT:Mx "
        "VL_MERC:Mx IND_FRT:E[0,1,2,3,4,9]x VL_FRT:Mx VL_SEG:Mx VL_OUT_DA:Mx VL_BC_ICMS:Mx VL_ICMS:Mx VL_BC_ICMS_ST:Mx "
        "VL_ICMS_ST:Mx VL_IPI:Mx VL_PIS:Mx VL_COFINS:Mx VL_PIS_ST:Mx VL_COFINS_ST:Mx");
    c100.esvazia = true;
    // 1: cancelled, denied or voided (the document keeps only its identification); 2: voided number.
    c100.situacao = [](const BlocoSped&, const Registro& r) {
        const int s = codSit(r);
        // Ordinals 2, 3 and 4 give 1, and 5 gives 3, because a voided number sets both bits.
        // Regular documents (0 and 1) and ordinals 6 to 8 give 0. Bit 2 answers to the mark c2 on
        // CHV_NFE.
        return (s >= 2 && s <= 5 ? 1 : 0) | (s == 5 ? 2 : 0);
    };
    l->adiciona("C110", "C100", "COD_INF:T TXT_COMPL:T");
    l->adiciona("C111", "C100", "NUM_PROC:T " + c("IND_PROC", kIndProc));
    l->adiciona("C120", "C100", "COD_DOC_IMP:E[0,1] NUM_DOC_IMP:T VL_PIS_IMP:M VL_COFINS_IMP:M NUM_ACDRAW:T20");
    // Through cofins() this list becomes CST_COFINS, VL_BC_COFINS, ALIQ_COFINS, QUANT_BC_COFINS,
    // ALIQ_COFINS_QUANT and VL_COFINS. The trailing blank matters, since the pieces are joined
    // into one string separated by blanks.
    const QString pisC170 = c("CST_PIS", cstPis()) + "VL_BC_PIS:V2~ ALIQ_PIS:V4~ QUANT_BC_PIS:V3~ ALIQ_PIS_QUANT:V4~ VL_PIS:M ";
    // Three different CST tables meet in this register: ICMS, IPI and the one shared by PIS and
    // COFINS. An ordinal is meaningful just within its own field.
    l->adiciona("C170", "C100",
        "NUM_ITEM:T COD_ITEM:T DESCR_COMPL:T QTD:V5~ UNID:T VL_ITEM:M VL_DESC:M IND_MOV:E[0,1] " + c("CST_ICMS", cstIcms()) +
        "CFOP:T4 COD_NAT:T VL_BC_ICMS:M ALIQ_ICMS:M VL_ICMS:M VL_BC_ICMS_ST:M ALIQ_ST:M VL_ICMS_ST:M IND_APUR:E[0,1] " +
        c("CST_IPI", cstIpi()) + "COD_ENQ:T VL_BC_IPI:M? ALIQ_IPI:M? VL_IPI:M? " + pisC170 + cofins(pisC170) + "COD_CTA:T");
    // Same values as in C170 but with other formats, so the two lists cannot be merged without
    // changing the lines written.
    const QString pisC175 = c("CST_PIS", cstPis()) + "VL_BC_PIS:M~ ALIQ_PIS:M8.4~ QUANT_BC_PIS:M3~ ALIQ_PIS_QUANT:M4~ VL_PIS:M~ ";
    l->adiciona("C175", "C100", "CFOP:T4 VL_OPR:M~ VL_DESC:M~ " + pisC175 + cofins(pisC175) + "COD_CTA:T INFO_COMPL:T");
    l->adiciona("C180", "C010", "COD_MOD:T2 DT_DOC_INI:D DT_DOC_FIN:D COD_ITEM:T COD_NCM:T8 EX_IPI:T VL_TOT_ITEM:M").esvazia = true;
    // Serves C181 as it stands and C185 after the replacement; a field added here appears in both.
    const QString pisC181 = c("CST_PIS", cstPis()) + "CFOP:T4 VL_ITEM:M VL_DESC:M~ VL_BC_PIS:M~ ALIQ_PIS:V4~ QUANT_BC_PIS:M3~ "
                                                     "ALIQ_PIS_QUANT:V4~ VL_PIS:M~ COD_CTA:T";
    l->adiciona("C181", "C180", pisC181);
    l->adiciona("C185", "C180", cofins(pisC181));
    l->adiciona("C188", "C180", "NUM_PROC:T " + c("IND_PROC", kIndProc));
    l->adiciona("C190", "C010", "COD_MOD:T2 DT_REF_INI:D DT_REF_FIN:D COD_ITEM:T COD_NCM:T8 EX_IPI:T VL_TOT_ITEM:M").esvazia = true;
    const QString pisC191 = "CNPJ_CPF_PART:T " + c("CST_PIS", cstPis()) + "CFOP:N4 VL_ITEM:M VL_DESC:M~ VL_BC_PIS:M~ ALIQ_PIS:V4~ "
                                                                           "QUANT_BC_PIS:M3~ ALIQ_PIS_QUANT:V4~ VL_PIS:M~ COD_CTA:T";
    l->adiciona("C191", "C190", pisC191);
    // After the names are changed, the optional mark is taken off the contribution, so VL_COFINS
    // in C195 differs from VL_PIS in C191. The pattern does not touch VL_BC_COFINS, because
    // "VL_COFINS" does not occur inside that name.
    l->adiciona("C195", "C190", cofins(pisC191).replace(QLatin1String("VL_COFINS:M~"), QLatin1String("VL_COFINS:M")));
    l->adiciona("C198", "C190", "NUM_PROC:T " + c("IND_PROC", kIndProc));
    l->adiciona("C199", "C190", "COD_DOC_IMP:E[0,1] NUM_DOC_IMP:T VL_PIS_IMP:M VL_COFINS_IMP:M NUM_ACDRAW:T");
    l->adiciona("C380", "C010", "COD_MOD:T2 DT_DOC_INI:D DT_DOC_FIN:D NUM_DOC_INI:N6? NUM_DOC_FIN:N6? VL_DOC:M VL_DOC_CANC:M").esvazia = true;
    const QString pisC381 = c("CST_PIS", cstPis()) + "COD_ITEM:T VL_ITEM:M VL_BC_PIS:M~ ALIQ_PIS:V4~ QUANT_BC_PIS:M3~ ALIQ_PIS_QUANT:V4~ "
                                                     "VL_PIS:M~ COD_CTA:T";
    l->adiciona("C381", "C380", pisC381);
    l->adiciona("C385", "C380", cofins(pisC381));
    l->adiciona("C395", "C010", "COD_MOD:T COD_PART:T SER:T SUB_SER:T NUM_DOC:T DT_DOC:D VL_DOC:M").esvazia = true;
    l->adiciona("C396", "C395", "COD_ITEM:T VL_ITEM:M VL_DESC:M " + c("NAT_BC_CRED", natBcCred()) + c("CST_PIS", cstPis()) +
                                "VL_BC_PIS:M ALIQ_PIS:V4 VL_PIS:M " + c("CST_COFINS", cstPis()) + "VL_BC_COFINS:M ALIQ_COFINS:V4 "
                                "VL_COFINS:M COD_CTA:T");
    // Fiscal printer branch, one level deeper than the other documents: C400 is the equipment,
    // C405 its daily reduction, and C481 and C485 carry the day's values. The lawsuits in C489
    // hang from the equipment, not from the day.
    l->adiciona("C400", "C010", "COD_MOD:T ECF_MOD:T ECF_FAB:T ECF_CX:N3").esvazia = true;
    l->adiciona("C405", "C400", "DT_DOC:D CRO:N3 CRZ:N6 NUM_COO_FIN:N6 GT_FIN:M VL_BRT:M");
    // Without a write hook the five values are optional (empty when unassigned).
    const QString pisC481 = c("CST_PIS", cstPis()) + "VL_ITEM:M VL_BC_PIS:V2~ ALIQ_PIS:V4~ QUANT_BC_PIS:V3~ ALIQ_PIS_QUANT:V4~ "
                                                     "VL_PIS:V2~ COD_ITEM:T COD_CTA:T";
    // The name passed is the first of the five consecutive values. For the COFINS twin it has to
    // be the renamed field, VL_BC_COFINS, since VL_BC_PIS no longer exists in that layout.
    ganchoDosNulos(l->adiciona("C481", "C405", pisC481), "VL_BC_PIS");
    ganchoDosNulos(l->adiciona("C485", "C405", cofins(pisC481)), "VL_BC_COFINS");
    l->adiciona("C489", "C400", "NUM_PROC:T " + c("IND_PROC", kIndProc));
    l->adiciona("C490", "C010", "DT_DOC_INI:D DT_DOC_FIN:D COD_MOD:T").esvazia = true;
    const QString pisC491 = "COD_ITEM:T " + c("CST_PIS", cstPis()) + "CFOP:N4 VL_ITEM:M VL_BC_PIS:V2~ ALIQ_PIS:V4~ QUANT_BC_PIS:V3~ "
                                                                     "ALIQ_PIS_QUANT:V4~ VL_PIS:V2~ COD_CTA:T";
    // Here CFOP and VL_ITEM stand before the values and COD_ITEM opens the line, yet the builder
    // works unchanged because it counts from VL_BC_PIS.
    ganchoDosNulos(l->adiciona("C491", "C490", pisC491), "VL_BC_PIS");
    ganchoDosNulos(l->adiciona("C495", "C490", cofins(pisC491)), "VL_BC_COFINS");
    l->adiciona("C499", "C490", "NUM_PROC:T " + c("IND_PROC", kIndProc));
    l->adiciona("C500", "C010", "COD_PART:T COD_MOD:T2 " + c("COD_SIT", kCodSit) + "SER:T SUB:N3 NUM_DOC:N9 DT_DOC:D DT_ENT:D "
                                "VL_DOC:M VL_ICMS:M COD_INF:T VL_PIS:M VL_COFINS:M CHV_DOCe:T@vo>=6").esvazia = true;
    // No hook and no quantity fields: these credits are computed on value alone, with the nature
    // of the credit placed before the base.
    const QString pisC501 = c("CST_PIS", cstPis()) + "VL_ITEM:M " + c("NAT_BC_CRED", natBcCred()) + "VL_BC_PIS:M ALIQ_PIS:V4 VL_PIS:M COD_CTA:T";
    l->adiciona("C501", "C500", pisC501);
    l->adiciona("C505", "C500", cofins(pisC501));
    l->adiciona("C509", "C500", "NUM_PROC:T " + c("IND_PROC", kIndProc));
    l->adiciona("C600", "C010", "COD_MOD:T2 COD_MUN:N7 SER:T4 SUB:N3 COD_CONS:N2 QTD_CONS:N QTD_CANC:N DT_DOC:D VL_DOC:M VL_DESC:M "
                                "CONS:N VL_FORN:M VL_SERV_NT:M VL_TERC:M VL_DA:M VL_BC_ICMS:M VL_ICMS:M VL_BC_ICMS_ST:M "
                                "VL_ICMS_ST:M VL_PIS:M VL_COFINS:M").esvazia = true;
    const QString pisC601 = c("CST_PIS", cstPis()) + "VL_ITEM:M VL_BC_PIS:M ALIQ_PIS:V4 VL_PIS:M COD_CTA:T";
    l->adiciona("C601", "C600", pisC601);
    l->adiciona("C605", "C600", cofins(pisC601));
    l->adiciona("C609", "C600", "NUM_PROC:T " + c("IND_PROC", kIndProc));
    auto& c800 = l->adiciona("C800", "C010", "COD_MOD:T2 " + c("COD_SIT", kCodSit) + "NUM_CFE:N DT_DOC:D! VL_CFE:M VL_PIS:M VL_COFINS:M "
                                             "CNPJ_CPF:T NR_SAT:N9 CHV_CFE:T VL_DESC:M VL_MERC:M VL_OUT_DA:M VL_ICMS:M VL_PIS_ST:M "
                                             "VL_COFINS_ST:M");
    c800.esvazia = true;
    // C810 and C820 split the items of the same document by way of taxing: C810 has base and
    // percentage rate, C820 has quantity and rate per unit.
    l->adiciona("C810", "C800", "CFOP:T4 VL_ITEM:M COD_ITEM:T " + c("CST_PIS", cstPis()) + "VL_BC_PIS:M ALIQ_PIS:V4 VL_PIS:M " +
                                c("CST_COFINS", cstPis()) + "VL_BC_COFINS:M ALIQ_COFINS:V4 VL_COFINS:M COD_CTA:T");
    l->adiciona("C820", "C800", "CFOP:T4 VL_ITEM:M COD_ITEM:T " + c("CST_PIS", cstPis()) + "QUANT_BC_PIS:V3 ALIQ_PIS_QUANT:V4 VL_PIS:M " +
                                c("CST_COFINS", cstPis()) + "QUANT_BC_COFINS:V3 ALIQ_COFINS_QUANT:V4 VL_COFINS:M COD_CTA:T");
    l->adiciona("C830", "C800", "NUM_PROC:T " + c("IND_PROC", kIndProc));
    // The lone condition applies to the register, for periods starting on 2015-05-01 or later.
    // C870, C880 and C890 hang from it.
    auto& c860 = l->adiciona("C860", "C010", "COD_MOD:T2 NR_SAT:N9 DT_DOC:D DOC_INI:N6 DOC_FIN:N6 @ini>=2015-05-01");
    c860.esvazia = true;
    // The rates carry the marks c and c2, so PIS and COFINS can be relaxed separately by the
    // situation below.
    auto& c870 = l->adiciona("C870", "C860", "COD_ITEM:T CFOP:T4 VL_ITEM:M VL_DESC:M " + c("CST_PIS", cstPis()) +
                                             "VL_BC_PIS:M ALIQ_PIS:V4c VL_PIS:M " + c("CST_COFINS", cstPis()) +
                                             "VL_BC_COFINS:M ALIQ_COFINS:V4c2 VL_COFINS:M COD_CTA:T");
    // Rates left empty when zero under CST 05.
    c870.situacao = [](const BlocoSped&, const Registro& r) {
        // Goes through codigoCst because the CST may have been given as text or as ordinal. PIS
        // "05" with COFINS "01" gives 1, the reverse gives 2, and "05" in both gives 3.
        return (codigoCst(r, "CST_PIS") == QLatin1String("05") ? 1 : 0) | (codigoCst(r, "CST_COFINS") == QLatin1String("05") ? 2 : 0);
    };
    // Quantity-based counterpart of C870, where neither the base in value nor the percentage rate
    // exists.
    const QString pisC880 = c("CST_PIS", cstPis()) + "QUANT_BC_PIS:M3 ALIQ_PIS_QUANT:M4 VL_PIS:M ";
    l->adiciona("C880", "C860", "COD_ITEM:T CFOP:T4 VL_ITEM:M VL_DESC:M " + pisC880 + cofins(pisC880) + "COD_CTA:T");
    l->adiciona("C890", "C860", "NUM_PROC:T " + c("IND_PROC", kIndProc));
    l->adiciona("C990", "", "QTD_LIN_C:N");
    l->conclui();
    return l;
}

// Builds block D, transport and communication documents. Its document registers share
// confereModelo, each with its own list of models, and most of them split PIS and COFINS into twin
// children.
LayoutBloco* criaBlocoD()
{
    auto* l = new LayoutBloco;
    l->adiciona("D001", "", "IND_MOV:N");
    l->adiciona("D010", "D001", "CNPJ:T14").antesDaLinha = confereCnpj("D-010");
    // The freight indicator keeps its ordinals while its codes change with the period. Before
    // 2012-07-01, ordinals 0, 1 and 2 write "1", "2" and "0", ordinals 3 and 4 have no code and
    // are blank, and 5 is "9". From that day on 0 to 4 write themselves and 5 is still "9".
    auto& d100 = l->adiciona("D100", "D010",
        "IND_OPER:T IND_EMIT:E[0,1] COD_PART:T COD_MOD:T " + c("COD_SIT", kCodSit) + "SER:T SUB:T NUM_DOC:T CHV_CTE:T DT_DOC:D "
        "DT_A_P:D TP_CT-e:T CHV_CTE_REF:T VL_DOC:Mc VL_DESC:Mc IND_FRT:E[1,2,0,,,9]@ini<2012-07-01 "
        "IND_FRT:E[0,1,2,3,4,9]@ini>=2012-07-01 VL_SERV:Mc VL_BC_ICMS:Mc VL_ICMS:Mc VL_NT:Mc COD_INF:T COD_CTA:T");
    // Ordinals 2 to 5 give 1, which the amounts marked c answer to. Unlike C100 there is no second
    // bit for a voided number.
    d100.situacao = [](const BlocoSped&, const Registro& r) { const int s = codSit(r); return s >= 2 && s <= 5 ? 1 : 0; };
    d100.antesDaLinha = confereModelo("D-100", "07 08 8B 09 10 11 26 27 57");
    const QString pisD101 = "IND_NAT_FRT:E[0,1,2,3,4,5,9] VL_ITEM:M " + c("CST_PIS", cstPis()) + c("NAT_BC_CRED", natBcCred()) +
                            "VL_BC_PIS:M ALIQ_PIS:V4 VL_PIS:M COD_CTA:T";
    l->adiciona("D101", "D100", pisD101);
    l->adiciona("D105", "D100", cofins(pisD101));
    l->adiciona("D111", "D100", "NUM_PROC:T " + c("IND_PROC", kIndProc));
    // The four blank entries hold the places of ordinals 2 to 5, which are not available here, so
    // that 6, 7 and 8 still write "06", "07" and "08".
    l->adiciona("D200", "D010", "COD_MOD:T COD_SIT:E[00,01,,,,,06,07,08] SER:T SUB:T NUM_DOC_INI:N9 NUM_DOC_FIN:N9 CFOP:N4 DT_REF:D "
                                "VL_DOC:M VL_DESC:M").antesDaLinha = confereModelo("D-200", "07 08 8B 09 10 11 26 27 57");
    const QString pisD201 = c("CST_PIS", cstPis()) + "VL_ITEM:M VL_BC_PIS:M ALIQ_PIS:V4 VL_PIS:M COD_CTA:T";
    l->adiciona("D201", "D200", pisD201);
    l->adiciona("D205", "D200", cofins(pisD201));
    l->adiciona("D209", "D200", "NUM_PROC:T " + c("IND_PROC", kIndProc));
    // PIS and COFINS are in the same line here, so there are no twin children; the lawsuits in
    // D309 are the sole level below.
    l->adiciona("D300", "D010", "COD_MOD:T SER:T SUB:N? NUM_DOC_INI:N6 NUM_DOC_FIN:N6 CFOP:N4 DT_REF:D VL_DOC:M VL_DESC:M " +
                                c("CST_PIS", cstPis()) + "VL_BC_PIS:M ALIQ_PIS:V4 VL_PIS:M " + c("CST_COFINS", cstPis()) +
                                "VL_BC_COFINS:M ALIQ_COFINS:V4 VL_COFINS:M COD_CTA:T").antesDaLinha =
        confereModelo("D-300", "13 14 15 16 18");
    l->adiciona("D309", "D300", "NUM_PROC:T " + c("IND_PROC", kIndProc));
    const QString pisD350 = c("CST_PIS", cstPis()) + "VL_BC_PIS:M~ ALIQ_PIS:V4~ QUANT_BC_PIS:M3~ ALIQ_PIS_QUANT:V4~ VL_PIS:M~ ";
    l->adiciona("D350", "D010", "COD_MOD:T ECF_MOD:T ECF_FAB:T DT_DOC:D CRO:N3 CRZ:N6 NUM_COO_FIN:N6 GT_FIN:V2 VL_BRT:V2 " + pisD350 +
                                cofins(pisD350) + "COD_CTA:T").antesDaLinha = confereModelo("D-350", "2E 13 14 15 16");
    l->adiciona("D359", "D350", "NUM_PROC:T " + c("IND_PROC", kIndProc));
    // The order of COD_SIT differs from the common list: ordinal 4 is blank, 5 writes "08", and 6
    // and 7 write "06" and "07". Replacing it with kCodSit would turn ordinal 5 into "05".
    l->adiciona("D500", "D010", "IND_OPER:E[0,1] IND_EMIT:E[0,1] COD_PART:T COD_MOD:T COD_SIT:E[00,01,02,03,,08,06,07] SER:T SUB:N3 "
                                "NUM_DOC:N9 DT_DOC:D DT_A_P:D VL_DOC:M VL_DESC:M VL_SERV:M VL_SERV_NT:M VL_TERC:M VL_DA:M "
                                "VL_BC_ICMS:M VL_ICMS:M COD_INF:T VL_PIS:M VL_COFINS:M").antesDaLinha = confereModelo("D-500", "21 22");
    const QString pisD501 = c("CST_PIS", cstPis()) + "VL_ITEM:M " + c("NAT_BC_CRED", natBcCred()) + "VL_BC_PIS:M ALIQ_PIS:V4 VL_PIS:M COD_CTA:T";
    l->adiciona("D501", "D500", pisD501);
    l->adiciona("D505", "D500", cofins(pisD501));
    l->adiciona("D509", "D500", "NUM_PROC:T " + c("IND_PROC", kIndProc));
    l->adiciona("D600", "D010", "COD_MOD:T COD_MUN:N7 SER:T SUB:N? IND_REC:E[0,1,2,3,4,5,6,7,8,9] QTD_CONS:N10 DT_DOC_INI:D "
                                "DT_DOC_FIN:D VL_DOC:M VL_DESC:M VL_SERV:M VL_SERV_NT:M VL_TERC:M VL_DA:M VL_BC_ICMS:M VL_ICMS:M "
                                "VL_PIS:M VL_COFINS:M").antesDaLinha = confereModelo("D-600", "21 22");
    // Stops before the contribution on purpose of the layout: D601 adds VL_PIS without the
    // optional mark, while D605 adds VL_COFINS with it.
    const QString pisD601 = "COD_CLASS:N4 VL_ITEM:M~ VL_DESC:M~ " + c("CST_PIS", cstPis()) + "VL_BC_PIS:M~ ALIQ_PIS:V4~ ";
    l->adiciona("D601", "D600", pisD601 + "VL_PIS:M COD_CTA:T");
    l->adiciona("D605", "D600", cofins(pisD601) + "VL_COFINS:M~ COD_CTA:T");
    l->adiciona("D609", "D600", "NUM_PROC:T " + c("IND_PROC", kIndProc));
    l->adiciona("D990", "", "QTD_LIN_D:N");
    l->conclui();
    return l;
}

// Builds block F. PIS and COFINS stay in one line in these registers, so the pieces for both CSTs,
// the credit nature and the lawsuit fields are prepared once and joined into each list.
LayoutBloco* criaBlocoF()
{
    auto* l = new LayoutBloco;
    const QString cp = c("CST_PIS", cstPis()), cc = c("CST_COFINS", cstPis()), nat = c("NAT_BC_CRED", natBcCred());
    const QString proc = "NUM_PROC:T " + c("IND_PROC", kIndProc);
    l->adiciona("F001", "", "IND_MOV:N");
    l->adiciona("F010", "F001", "CNPJ:T14").antesDaLinha = confereCnpj("F-010");
    // The bases and rates have an explicit numeric pattern with four places instead of the plain
    // money format used for the contributions.
    l->adiciona("F100", "F010", "IND_OPER:E[0,1,2] COD_PART:T COD_ITEM:T DT_OPER:D VL_OPER:M " + cp +
                                "VL_BC_PIS:M#0.0000 ALIQ_PIS:M#0.0000 VL_PIS:M " + cc + "VL_BC_COFINS:M#0.0000 ALIQ_COFINS:M#0.0000 "
                                "VL_COFINS:M " + nat + "IND_ORIG_CRED:E[0,1] COD_CTA:T COD_CCUS:T DESC_DOC_OPER:T");
    l->adiciona("F111", "F100", proc);
    l->adiciona("F120", "F010", nat + "IDENT_BEM_IMOB:T2 IND_ORIG_CRED:T IND_UTIL_BEM_IMOB:T VL_OPER_DEP:M PARC_OPER_NAO_BC_CRED:M " + cp +
                                "VL_BC_PIS:M ALIQ_PIS:V4 VL_PIS:M " + cc + "VL_BC_COFINS:M ALIQ_COFINS:V4 VL_COFINS:M COD_CTA:T "
                                "COD_CCUS:T DESC_BEM_IMOB:T");
    l->adiciona("F129", "F120", proc);
    l->adiciona("F130", "F010", nat + "IDENT_BEM_IMOB:T2 IND_ORIG_CRED:T IND_UTIL_BEM_IMOB:T MES_OPER_AQUIS:T VL_OPER_AQUIS:M "
                                "PARC_OPER_NAO_BC_CRED:M VL_BC_CRED:M IND_NR_PARC:N1 " + cp + "VL_BC_PIS:M ALIQ_PIS:V4 VL_PIS:M " + cc +
                                "VL_BC_COFINS:M ALIQ_COFINS:V4 VL_COFINS:M COD_CTA:T COD_CCUS:T DESC_BEM_IMOB:T");
    l->adiciona("F139", "F130", proc);
    l->adiciona("F150", "F010", nat + "VL_TOT_EST:M EST_IMP:M VL_BC_EST:M VL_BC_MEN_EST:M " + cp + "ALIQ_PIS:V4 VL_CRED_PIS:M " + cc +
                                "ALIQ_COFINS:V4 VL_CRED_COFINS:M DESC_EST:T COD_CTA:T");
    l->adiciona("F200", "F010", "IND_OPER:T2 UNID_IMOB:T2 IDENT_EMP:T DESC_UNID_IMOB:T NUM_CONT:T CPF_CNPJ_ADQU:T DT_OPER:D VL_TOT_VEND:M "
                                "VL_REC_ACUM:M VL_TOT_REC:M " + cp + "VL_BC_PIS:M ALIQ_PIS:V4 VL_PIS:M " + cc + "VL_BC_COFINS:M "
                                "ALIQ_COFINS:V4 VL_COFINS:M PERC_REC_RECEB:M IND_NAT_EMP:T INF_COMP:T");
    l->adiciona("F205", "F200", "VL_CUS_INC_ACUM_ANT:M VL_CUS_INC_PER_ESC:M VL_CUS_INC_ACUM:M VL_EXC_BC_CUS_INC_ACUM:M VL_BC_CUS_INC:M " +
                                cp + "ALIQ_PIS:V4 VL_CRED_PIS_ACUM:M VL_CRED_PIS_DESC_ANT:M VL_CRED_PIS_DESC:M VL_CRED_PIS_DESC_FUT:M " +
                                cc + "ALIQ_COFINS:V4 VL_CRED_COFINS_ACUM:M VL_CRED_COFINS_DESC_ANT:M VL_CRED_COFINS_DESC:M "
                                "VL_CRED_COFINS_DESC_FUT:M")
        .escreve = [](BlocoSped& b, const Registro&) {
        // Looks at the regime in record 0110, which belongs to block 0 and arrives through the
        // context. F205 is left out when the regime is ordinal 1, the exclusively cumulative one;
        // without a 0110 it is written.
        const Registro* r0110 = b.contexto().registro0110;
        return !(r0110 && r0110->inteiro("COD_INC_TRIB") == 1);
    };
    l->adiciona("F210", "F200", "VL_CUS_ORC:M VL_EXC:M VL_CUS_ORC_AJU:M VL_BC_CRED:M " + cp + "ALIQ_PIS:V4 VL_CRED_PIS_UTIL:M " + cc +
                                "ALIQ_COFINS:V4 VL_CRED_COFINS_UTIL:M");
    l->adiciona("F211", "F200", proc);
    // The closing condition stands apart from the fields and so covers the register: periods
    // starting in 2012 or later. F500 is based on value, and F510 carries quantity and rate per
    // unit instead.
    l->adiciona("F500", "F010", "VL_REC_CAIXA:M " + cp + "VL_DESC_PIS:M VL_BC_PIS:V2 ALIQ_PIS:V4 VL_PIS:M " + cc + "VL_DESC_COFINS:M "
                                "VL_BC_COFINS:V2 ALIQ_COFINS:V4 VL_COFINS:M COD_MOD:T CFOP:N4? COD_CTA:T INFO_COMPL:T @ini>=2012-01-01");
    l->adiciona("F509", "F500", "NUM_PROC:T IND_PROC:E[1,3,9|0]");
    l->adiciona("F510", "F010", "VL_REC_CAIXA:M " + cp + "VL_DESC_PIS:M QUANT_BC_PIS:V3 ALIQ_PIS_QUANT:V4 VL_PIS:M " + cc + "VL_DESC_COFINS:M "
                                "QUANT_BC_COFINS:V3 ALIQ_COFINS_QUANT:V4 VL_COFINS:M COD_MOD:T CFOP:N4 COD_CTA:T INFO_COMPL:T "
                                "@ini>=2012-01-01");
    l->adiciona("F519", "F510", "NUM_PROC:T IND_PROC:E[1,3,9|0]");
    // Ordinal 5 of IND_REC is "99", not "06".
    l->adiciona("F525", "F010", "VL_REC:M IND_REC:E[01,02,03,04,05,99] CNPJ_CPF:T NUM_DOC:T COD_ITEM:T VL_REC_DET:M " + cp + cc +
                                "INFO_COMPL:T COD_CTA:T @ini>=2012-01-01");
    l->adiciona("F550", "F010", "VL_REC_COMP:M " + cp + "VL_DESC_PIS:M VL_BC_PIS:V2 ALIQ_PIS:V4 VL_PIS:M " + cc + "VL_DESC_COFINS:M "
                                "VL_BC_COFINS:V2 ALIQ_COFINS:V4 VL_COFINS:M COD_MOD:T CFOP:N4? COD_CTA:T INFO_COMPL:T @ini>=2012-01-01");
    l->adiciona("F559", "F550", "NUM_PROC:T20 IND_PROC:E[1,3,9|0]");
    l->adiciona("F560", "F010", "VL_REC_COMP:M " + cp + "VL_DESC_PIS:M QUANT_BC_PIS:V3 ALIQ_PIS_QUANT:V4 VL_PIS:M " + cc +
                                "VL_DESC_COFINS:M QUANT_BC_COFINS:V3 ALIQ_COFINS_QUANT:V4 VL_COFINS:M COD_MOD:T CFOP:N4? COD_CTA:T "
                                "INFO_COMPL:T");
    l->adiciona("F569", "F560", "NUM_PROC:T IND_PROC:E[1,3,9|0]");
    l->adiciona("F600", "F010", "IND_NAT_RET:E[01,02,03,04,05,99] DT_RET:D VL_BC_RET:V4 VL_RET:M COD_REC:T "
                                "IND_NAT_REC:E[0,1] CNPJ:T VL_RET_PIS:M VL_RET_COFINS:M IND_DEC:T");
    l->adiciona("F700", "F010", "IND_ORI_DED:E[01,02,03,04,99] IND_NAT_DED:E[0,1] VL_DED_PIS:M VL_DED_COFINS:M VL_BC_OPER:M CNPJ:T "
                                "INF_COMP:T");
    // The credit codes have gaps, so position and code drift apart: ordinal 5 is "106", 6 is
    // "108", 9 is "201" and 25, the last, is "399". The list spans two string literals that the
    // language joins, and the comma at the end of the first is needed to keep "305" and "306"
    // apart.
    l->adiciona("F800", "F010", "IND_NAT_EVEN:T2 DT_EVEN:D CNPJ_SUCED:T PA_CONT_CRED:T "
                                "COD_CRED:E[101,102,103,104,105,106,108,109,199,201,202,203,204,205,206,208,299,301,302,303,304,305,"
                                "306,307,308,399] VL_CRED_PIS:M VL_CRED_COFINS:M PER_CRED_CIS:M");
    l->adiciona("F990", "", "QTD_LIN_F:N");
    l->conclui();
    return l;
}

LayoutBloco* criaBlocoI()
{
    auto* l = new LayoutBloco;
    const QString proc = "NUM_PROC:T " + c("IND_PROC", QStringLiteral("E[1,3,9|0]"));
    l->adiciona("I001", "", "IND_MOV:N");
    auto& i010 = l->adiciona("I010", "I001", "CNPJ:T14 IND_ATIV:N2 INFO_COMPL:T");
    i010.incremental = true;
    i010.antesDaLinha = confereCnpj("I-010");
    // One CST serves both contributions, taken from the seven codes of cstBlocoI(), while base,
    // rate and value are separate.
    l->adiciona("I100", "I010", "VL_REC:M " + c("CST_PIS_COFINS", cstBlocoI()) + "VL_TOT_DED_GER:M VL_TOT_DED_ESP:M VL_BC_PIS:M "
                                "ALIQ_PIS:M8.2 VL_PIS:M VL_BC_COFINS:M ALIQ_COFINS:M8.2 VL_COFINS:M INFO_COMPL:T").esvazia = true;
    l->adiciona("I199", "I100", proc);
    l->adiciona("I200", "I100", "NUM_CAMPO:T2 COD_DET:T5 DET_VALOR:M COD_CTA:T INFO_COMPL:T");
    l->adiciona("I299", "I200", proc);
    l->adiciona("I300", "I200", "COD_COMP:T DET_VALOR:M COD_CTA:T INFO_COMPL:T").esvazia = true;
    l->adiciona("I399", "I300", proc).esvazia = true;
    l->adiciona("I990", "", "QTD_LIN_I:N");
    l->conclui();
    return l;
}

// Builds block M, the assessment. The field lists are prepared first under their PIS names, then
// metade() adds the registers twice, once for PIS (M100 to M410) and once for COFINS (M500 to
// M810), so a change in a list reaches both halves.
LayoutBloco* criaBlocoM()
{
    auto* l = new LayoutBloco;
    const QString natCred = c("NAT_BC_CRED", natBcCred());
    const QString codAj = QStringLiteral("E[01,02,03,04,05,06]");
    l->adiciona("M001", "", "IND_MOV:N");
    // PIS half; the COFINS half repeats it with the names changed.
    const QString cstP = c("CST_PIS", cstPis());
    const QString m100 = "COD_CRED:T IND_CRED_ORI:E[0,1] VL_BC_PIS:M~ ALIQ_PIS:V4~ QUANT_BC_PIS:M3~ ALIQ_PIS_QUANT:V4~ VL_CRED:M "
                         "VL_AJUS_ACRES:M VL_AJUS_REDUC:M VL_CRED_DIF:M VL_CRED_DISP:M IND_DESC_CRED:E[0,1] VL_CRED_DESC:M~ SLD_CRED:M";
    const QString m105 = natCred + cstP + "VL_BC_PIS_TOT:M~ VL_BC_PIS_CUM:M~ VL_BC_PIS_NC:M~ VL_BC_PIS:M~ QUANT_BC_PIS_TOT:V3~ "
                                          "QUANT_BC_PIS:V3~ DESC_CRED:T";
    // Contains no PIS name, so it needs no conversion. It serves the credit adjustments M110 and
    // M510 and also the contribution adjustments M220 and M620.
    const QString m110 = "IND_AJ:E[0,1] VL_AJ:M COD_AJ:" + codAj + " NUM_DOC:T DESCR_AJ:T DT_REF:D";
    const QString m115 = "DET_VALOR_AJ:M " + cstP + "DET_BC_CRED:M3 DET_ALIQ:M8.4 DT_OPER_AJ:D DESC_AJ:T COD_CTA:T INFO_COMPL:T";
    // Used unchanged by M200 and M600: first the non-cumulative values, then the cumulative ones,
    // and the total to collect at the end.
    const QString m200 = "VL_TOT_CONT_NC_PER:M VL_TOT_CRED_DESC:M VL_TOT_CRED_DESC_ANT:M VL_TOT_CONT_NC_DEV:M VL_RET_NC:M "
                         "VL_OUT_DED_NC:M VL_CONT_NC_REC:M VL_TOT_CONT_CUM_PER:M VL_RET_CUM:M VL_OUT_DED_CUM:M VL_CONT_CUM_REC:M "
                         "VL_TOT_CONT_REC:M";
    const QString m205 = QStringLiteral("NUM_CAMPO:T2 COD_REC:T6 VL_DEBITO:M");
    // The three adjustment fields of the base apply from version ordinal 5. As they sit in the
    // middle of the line, the fields after them move by three places between versions.
    const QString m210 = "COD_CONT:" + kCodCont + " VL_REC_BRT:M VL_BC_CONT:M VL_AJUS_ACRES_BC_PIS:M@vo>=5 VL_AJUS_REDUC_BC_PIS:M@vo>=5 "
                         "VL_BC_CONT_AJUS:M@vo>=5 ALIQ_PIS:V4~ QUANT_BC_PIS:V3~ ALIQ_PIS_QUANT:V4~ VL_CONT_APUR:M VL_AJUS_ACRES:M "
                         "VL_AJUS_REDUC:M VL_CONT_DIFER:M~ VL_CONT_DIFER_ANT:M~ VL_CONT_PER:M";
    const QString m211 = QStringLiteral("IND_TIP_COOP:E[01,02,03,04,05,06,99|!TFisIndTipCoop] VL_BC_CONT_ANT_EXC_COOP:M VL_EXC_COOP_GER:M "
                                        "VL_EXC_ESP_COOP:M VL_BC_CONT:M");
    const QString m215 = QStringLiteral("IND_AJ_BC:N VL_AJ_BC:M COD_AJ_BC:E[01,02,21,41,42|!TFisTabCodAjBaseCalcContrib] NUM_DOC:T "
                                        "DESCR_AJ_BC:T DT_REF:D COD_CTA:T CNPJ:T INFO_COMPL:T");
    const QString m225 = "DET_VALOR_AJ:M " + cstP + "DET_BC_CRED:M3 DET_ALIQ:M8.4 DT_OPER_AJ:D DESC_AJ:T COD_CTA:T INFO_COMPL:T";
    const QString m230 = QStringLiteral("CNPJ:T VL_VEND:M VL_NAO_RECEB:M VL_CONT_DIF:M VL_CRED_DIF:M COD_CRED:T");
    const QString m300 = "COD_CONT:" + kCodCont + " VL_CONT_APUR_DIFER:M NAT_CRED_DESC:E[01,02,03,04] VL_CRED_DESC_DIFER:M "
                         "VL_CONT_DIFER_ANT:M PER_APUR:T DT_RECEB:D";
    const QString m400 = cstP + "VL_TOT_REC:M COD_CTA:T DESC_COMPL:T";
    const QString m410 = QStringLiteral("NAT_REC:T VL_REC:M COD_CTA:T DESC_COMPL:T");

    // M211 and M611 are written just for ordinal 1 of IND_NAT_PJ, code "01". Without a record 0000
    // the answer is no. It captures nothing, so the copies stored in the layout do not depend on
    // this function's locals.
    auto cooperativa = [](BlocoSped& b, const Registro&) {
        const Registro* r0000 = b.contexto().registro0000;
        return r0000 && r0000->inteiro("IND_NAT_PJ") == 1;
    };
    // Adds one half of the block. It may capture by reference because it is called before this
    // function returns and is not stored itself.
    auto metade = [&](bool pis) {
        auto nome = [pis](const char* p, const char* c2) { return QLatin1String(pis ? p : c2); };
        // Converts a field list for the COFINS half and returns it unchanged for PIS. Lists
        // without PIS names are passed directly, without this step.
        auto f = [pis](const QString& campos) { return pis ? campos : cofins(campos); };
        const QString m001 = QStringLiteral("M001");
        // M500 names the deferred credit VL_CRED_DIFER where M100 has VL_CRED_DIF, so a rename
        // follows the conversion. The colon in the pattern limits it to that complete name; for
        // PIS the text is replaced by itself.
        l->adiciona(nome("M100", "M500"), m001, f(m100).replace(QLatin1String("VL_CRED_DIF:"), pis ? QLatin1String("VL_CRED_DIF:")
                                                                                                      : QLatin1String("VL_CRED_DIFER:")));
        l->adiciona(nome("M105", "M505"), nome("M100", "M500"), f(m105));
        l->adiciona(nome("M110", "M510"), nome("M100", "M500"), m110);
        l->adiciona(nome("M115", "M515"), nome("M110", "M510"), f(m115));
        l->adiciona(nome("M200", "M600"), m001, m200, true);
        l->adiciona(nome("M205", "M605"), nome("M200", "M600"), m205);
        l->adiciona(nome("M210", "M610"), nome("M200", "M600"), f(m210));
        l->adiciona(nome("M211", "M611"), nome("M210", "M610"), m211, true).escreve = cooperativa;
        l->adiciona(nome("M215", "M615"), nome("M210", "M610"), m215);
        l->adiciona(nome("M220", "M620"), nome("M210", "M610"), m110);
        l->adiciona(nome("M225", "M625"), nome("M220", "M620"), f(m225));
        l->adiciona(nome("M230", "M630"), nome("M210", "M610"), m230);
        l->adiciona(nome("M300", "M700"), m001, m300);
        // The contribution on payroll exists for PIS alone, so M350 has no counterpart in the
        // second half. It is written when the payroll total is above zero.
        if (pis)
            l->adiciona("M350", "M001", "VL_TOT_FOL:M VL_EXC_BC:M VL_TOT_BC:M ALIQ_PIS_FOL:M VL_TOT_CONT_FOL:M", true).escreve =
                [](BlocoSped&, const Registro& r) { return r.dinheiro("VL_TOT_FOL") > Currency(0); };
        l->adiciona(nome("M400", "M800"), m001, f(m400));
        l->adiciona(nome("M410", "M810"), nome("M400", "M800"), m410);
    };
    // PIS goes first, so the registers are added in the order of their codes, M100 to M410 before
    // M500 to M810.
    metade(true);
    metade(false);
    l->adiciona("M990", "", "QTD_LIN_M:N");
    l->conclui();
    return l;
}

// Builds block P on two branches: P100 with its details hangs from the establishment P010, whereas
// the consolidated P200 and its adjustments hang directly from P001.
LayoutBloco* criaBlocoP()
{
    auto* l = new LayoutBloco;
    l->adiciona("P001", "", "IND_MOV:N");
    l->adiciona("P010", "P001", "CNPJ:T14").antesDaLinha = confereCnpj("P-010");
    l->adiciona("P100", "P010", "DT_INI:D DT_FIN:D VL_REC_TOT_EST:M COD_ATIV_ECON:T VL_REC_ATIV_ESTAB:M VL_EXC:M VL_BC_CONT:M "
                                "ALIQ_CONT:M4 VL_CONT_APU:M COD_CTA:T INFO_COMPL:T");
    l->adiciona("P110", "P100", "NUM_CAMPO:T2 COD_DET:T DET_VALOR:M INF_COMPL:T");
    l->adiciona("P199", "P100", "NUM_PROC:T IND_PROC:T");
    l->adiciona("P200", "P001", "PER_REF:T VL_TOT_CONT_APU:M VL_TOT_AJ_REDUC:M VL_TOT_AJ_ACRES:M VL_TOT_CONT_DEV:M COD_REC:T");
    l->adiciona("P210", "P200", "IND_AJ:T VL_AJ:M COD_AJ:T NUM_DOC:T DESCR_AJ:T DT_REF:D");
    l->adiciona("P990", "", "QTD_LIN_P:N");
    l->conclui();
    return l;
}

// Builds block 1. Several field lists are shared between the PIS registers (1100 to 1300) and the
// COFINS ones (1500 to 1700), some unchanged and others through cofins().
LayoutBloco* criaBloco1()
{
    auto* l = new LayoutBloco;
    const QString cp = c("CST_PIS", cstPis()), cc = c("CST_COFINS", cstPis());
    l->adiciona("1001", "", "IND_MOV:N");
    l->adiciona("1010", "1001", "NUM_PROC:T ID_SEC_JUD:T ID_VARA:T IND_NAT_ACAO:N2 DESC_DEC_JUD:T DT_SENT_JUD:D");
    // The CSTs are plain two-digit numbers here, not enumerations, so the caller assigns the code
    // itself: 5 is CST "05" rather than the entry at position 5.
    l->adiciona("1011", "1010", "REG_REF:T CHAVE_DOC:T COD_PART:T COD_ITEM:T DT_OPER:D VL_OPER:M CST_PIS:N2 VL_BC_PIS:V4~ ALIQ_PIS:V4~ "
                                "VL_PIS:V2~ CST_COFINS:N2 VL_BC_COFINS:V4~ ALIQ_COFINS:V4~ VL_COFINS:V2~ CST_PIS_SUSP:N2 "
                                "VL_BC_PIS_SUSP:V4~ ALIQ_PIS_SUSP:V4~ VL_PIS_SUSP:V2~ CST_COFINS_SUSP:N2 VL_BC_COFINS_SUSP:V4~ "
                                "ALIQ_COFINS_SUSP:V4~ VL_COFINS_SUSP:V2~ COD_CTA:T COD_CCUS:T DESC_DOC_OPER:T");
    l->adiciona("1020", "1001", "NUM_PROC:T IND_NAT_ACAO:N2 DT_DEC_ADM:D");
    l->adiciona("1050", "1001", "DT_REF:D IND_AJ_BC:E[01,02,21,41,42|!TFisTabCodAjBaseCalcContrib] CNPJ:T14 VL_AJ_TOT:M VL_AJ_CST01:M "
                                "VL_AJ_CST02:M VL_AJ_CST03:M VL_AJ_CST04:M VL_AJ_CST05:M VL_AJ_CST06:M VL_AJ_CST07:M VL_AJ_CST08:M "
                                "VL_AJ_CST09:M VL_AJ_CST49:M VL_AJ_CST99:M IND_APROP:E[01,02,03|!TFisIndicadorApropAjuste] NUM_REC:T "
                                "INFO_COMPL:T");
    // Free of PIS names, so 1100 and 1500 use it as it is.
    const QString credito = QStringLiteral("PER_APU_CRED:N6 ORIG_CRED:N2 CNPJ_SUC:T COD_CRED:N3 VL_CRED_APU:M VL_CRED_EXT_APU:M "
                                           "VL_TOT_CRED_APU:M VL_CRED_DESC_PA_ANT:M VL_CRED_PER_PA_ANT:M VL_CRED_DCOMP_PA_ANT:M "
                                           "SD_CRED_DISP_EFD:M VL_CRED_DESC_EFD:M VL_CRED_PER_EFD:M VL_CRED_DCOMP_EFD:M "
                                           "VL_CRED_TRANS:M VL_CRED_OUT:M SLD_CRED_FIM:M");
    // CST_PIS is again the code as a number, which is what rateio() below relies on when it reads
    // the parent.
    const QString r1101 = "COD_PART:T COD_ITEM:T COD_MOD:T SER:T SUB_SER:T NUM_DOC:N DT_OPER:D CHV_NFE:T VL_OPER:M CFOP:N4 "
                          "NAT_BC_CRED:T IND_ORIG_CRED:N CST_PIS:N2 VL_BC_PIS:V3 ALIQ_PIS:V4 VL_PIS:M COD_CTA:T COD_CCUS:T "
                          "DESC_COMPL:T PER_ESCRIT:N6 CNPJ:T";
    // The apportionment of a credit exists only for the CST of credits tied to several kinds of revenue.
    auto rateio = [](const char* campoCst) {
        // Keeps the pointer to the field name, so the argument has to outlive the layout. Both
        // callers pass string literals, which do.
        return [campoCst](BlocoSped&, const Registro& r) {
            static const QStringList csts{"53", "54", "55", "56", "63", "64", "65", "66"};
            // The CST is read from the parent, 1101 or 1501, and padded to two digits before the
            // lookup: 53 becomes "53" and the register is written, 5 becomes "05" and it is not.
            return csts.contains(QString::number(r.pai()->inteiro(campoCst)).rightJustified(2, u'0'));
        };
    };
    // Holds a single PIS name, VL_CRED_PIS_DESC, which becomes VL_CRED_COFINS_DESC for 1600.
    const QString r1200 = "PER_APUR_ANT:N6 NAT_CONT_REC:T VL_CONT_APUR:M VL_CRED_PIS_DESC:M VL_CONT_DEV:M VL_OUT_DED:M VL_CONT_EXT:M "
                          "VL_MUL:M VL_JUR:M DT_RECOL:D";
    const QString r1220 = QStringLiteral("PER_APU_CRED:N6 ORIG_CRED:N2 COD_CRED:N3 VL_CRED:M");
    const QString r1300 = QStringLiteral("IND_NAT_RET:N2 PR_REC_RET:N6 VL_RET_APU:M VL_RET_DED:M VL_RET_PER:M VL_RET_DCOMP:M SLD_RET:M");
    l->adiciona("1100", "1001", credito);
    l->adiciona("1101", "1100", r1101);
    l->adiciona("1102", "1101", "VL_CRED_PIS_TRIB_MI:V2~ VL_CRED_PIS_NT_MI:V2~ VL_CRED_PIS_EXP:V2~").escreve = rateio("CST_PIS");
    l->adiciona("1200", "1001", r1200);
    l->adiciona("1210", "1200", "CNPJ:T " + cp + "COD_PART:T DT_OPER:D VL_OPER:M VL_BC_PIS:V3 ALIQ_PIS:V4 VL_PIS:M COD_CTA:T DESC_COMPL:T");
    l->adiciona("1220", "1200", r1220);
    l->adiciona("1300", "1001", r1300);
    l->adiciona("1500", "1001", credito);
    // The conversion also renames the CST field, which is why the condition of 1502 asks its
    // parent for CST_COFINS.
    l->adiciona("1501", "1500", cofins(r1101));
    l->adiciona("1502", "1501", "VL_CRED_COFINS_TRIB_MI:V2~ VL_CRED_COFINS_NT_MI:V2~ VL_CRED_COFINS_EXP:V2~").escreve = rateio("CST_COFINS");
    l->adiciona("1600", "1001", cofins(r1200));
    l->adiciona("1610", "1600", "CNPJ:T " + cc + "COD_PART:T DT_OPER:D VL_OPER:M VL_BC_COFINS:V3 ALIQ_COFINS:V4 VL_COFINS:M COD_CTA:T "
                                "DESC_COMPL:T");
    l->adiciona("1620", "1600", r1220);
    l->adiciona("1700", "1001", r1300);
    l->adiciona("1800", "1001", "INC_IMOB:T REC_RECEB_RET:M REC_FIN_RET:M BC_RET:M ALIQ_RET:M VL_REC_UNI:M DT_REC_UNI:D COD_REC:T");
    l->adiciona("1809", "1800", "NUM_PROC:T " + c("IND_PROC", kIndProc));
    // Both CSTs are enumerations here, unlike in 1011 and 1101, so ordinals apply. COD_SIT has
    // three entries: ordinal 1 is "02" and 2 is "99".
    l->adiciona("1900", "1001", "CNPJ:T COD_MOD:T SER:T SUB_SER:T COD_SIT:E[00,02,99|!TFisCodSitF] VL_TOT_REC:M QUANT_DOC:N " + cp + cc +
                                "CFOP:N4? INF_COMPL:T COD_CTA:T");
    l->adiciona("1990", "", "QTD_LIN_1:N");
    l->conclui();
    return l;
}

} // namespace

namespace FisEPC {

namespace {

// Every field checked against the guide's field table; the registers outside block 0 refer to its
// items and participants.
LayoutBloco* comGuia(LayoutBloco* l, bool referencias)
{
    // The table is read from a Qt resource, so it has to be built into the program under this
    // path. Returning the same pointer lets the call wrap a builder directly.
    l->aplicaGuia(QStringLiteral(":/sped/efd-contribuicoes-006-campos.csv"), referencias);
    return l;
}

} // namespace

// Gives the finished layout of a block. The nine layouts are built together at the first call,
// whichever block is asked for, and are kept until the program ends, so the returned reference
// stays valid and is shared by all callers.
const LayoutBloco& LayoutContribuicoes(char bloco)
{
    // Block 0 passes false because it is the one that declares the items and participants to which
    // the others refer.
    static const LayoutBloco* b0 = comGuia(criaBloco0(), false);
    static const LayoutBloco* bA = comGuia(criaBlocoA(), true);
    static const LayoutBloco* bC = comGuia(criaBlocoC(), true);
    static const LayoutBloco* bD = comGuia(criaBlocoD(), true);
    static const LayoutBloco* bF = comGuia(criaBlocoF(), true);
    static const LayoutBloco* bI = comGuia(criaBlocoI(), true);
    static const LayoutBloco* bM = comGuia(criaBlocoM(), true);
    static const LayoutBloco* bP = comGuia(criaBlocoP(), true);
    static const LayoutBloco* b1 = comGuia(criaBloco1(), true);
    // The argument is the block's character, so blocks 0 and 1 are asked for with '0' and '1', not
    // with the numbers.
    switch (bloco) {
    case '0': return *b0;
    case 'A': return *bA;
    case 'C': return *bC;
    case 'D': return *bD;
    case 'F': return *bF;
    case 'I': return *bI;
    case 'M': return *bM;
    case 'P': return *bP;
    case '1': return *b1;
    }
    // Reached for a letter without a layout, such as 'B'. It raises instead of returning, as there
    // is no empty layout to hand back.
    throw EFisSPEDException(QStringLiteral("Bloco %1 desconhecido.").arg(QLatin1Char(bloco)));
}

} // namespace FisEPC
