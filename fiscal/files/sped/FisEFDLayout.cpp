// Registers of the EFD ICMS/IPI file: fields, versions, periods, children and checks, block by block.
#include "fiscal/files/sped/FisEFDLayout.h"

#include "fiscal/files/sped/FisEFDTabelas.h"
#include "fiscal/files/sped/SpedBloco.h"

using namespace Sped;
using namespace FisEFD;

namespace {

// The position is the profile number held in contexto().perfil: 0 is PerfilA, 1 PerfilB, 2
// PerfilC. saidaPerfil and refPerfil use one number both for the test and for the name in the
// message, so reordering this list would make refusals name the wrong profile.
const char* const kPerfis[] = {"PerfilA", "PerfilB", "PerfilC"};

// COD_SIT is declared with the list in kCodSit, whose entries run from 00 to 08 without a gap, so
// the number compared here is the code itself: 5 means "05".
int codSit(const Registro& r) { return int(r.inteiro("COD_SIT")); }
// True for 02, 03, 04 and 05; 00, 01, 06, 07 and 08 count as ordinary documents. C100, C800, D100
// and D500 turn the answer into bit 1 of their situacao, which the value fields marked c depend
// on.
bool anulado(const Registro& r) { const int s = codSit(r); return s >= 2 && s <= 5; }

// Refusal reported once per list that holds records.
std::function<void(BlocoSped&, const Registro*)> recusa(std::function<bool(BlocoSped&, const Registro*)> quando,
                                                      QString mensagem, QStringList args)
{
    // Builds a verificaLista hook. The condition, text and arguments are moved into the closure
    // because it lives as long as the layout; each run fills a fresh copy of the text, one
    // argument per %s from left to right, so the stored text keeps its markers. The caller gives
    // as many arguments as markers: msgSaidaAB has two %s and gets PerfilA and PerfilB. The hook
    // only reports, so writing goes on and further refusals can still be collected.
    return [quando = std::move(quando), mensagem = std::move(mensagem), args = std::move(args)](BlocoSped& b, const Registro* pai) {
        if (!quando(b, pai)) return;
        QString m = mensagem;
        for (const QString& a : args) m.replace(m.indexOf(QLatin1String("%s")), 2, a);
        b.reporta(m);
    };
}

std::function<bool(BlocoSped&, const Registro*)> perfil(int p)
{
    return [p](BlocoSped& b, const Registro*) { return b.contexto().perfil == p; };
}

// IND_OPER of the C100 above a record (the parent or the grandparent).
int indOperC100(const Registro* r)
{
    while (r && r->codigo() != QLatin1String("C100")) r = r->pai();
    // Without a C100 above, the answer is -1, which equals neither 0 (incoming) nor 1 (outgoing),
    // so no test on the direction holds. The climb makes the function usable from C120, whose
    // parent is the C100, and from C180, whose parent is a C170 below it.
    return r ? int(r->inteiro("IND_OPER")) : -1;
}

QString msgSaidaAB(const char* reg, const char* dir)
{
    // Fills %1 and %2 only; the two %s stay for recusa, which puts the profile names there. dir
    // goes through fromUtf8 because it can hold accents ("saída"), which QLatin1String would turn
    // into wrong characters, while reg is plain ASCII.
    return QStringLiteral("O Registro%1, não deve ser gerado em movimentações de %2, no %s e no %s, conforme ATO COTEPE 09/08")
        .arg(QLatin1String(reg), QString::fromUtf8(dir));
}

QString msgPerfil(const char* reg, const char* texto)
{
    return QStringLiteral("O Registro%1, %2").arg(QLatin1String(reg), QString::fromUtf8(texto));
}

bool soDigitos(const QString& s)
{
    // Spaces around the number are allowed, spaces inside are not: " 123 " passes, "12 3" and an
    // empty text do not. Only the characters 0 to 9 count, whereas QChar::isDigit would also let
    // digits of other scripts through.
    const QString t = s.trimmed();
    if (t.isEmpty()) return false;
    for (QChar c : t) if (c < u'0' || c > u'9') return false;
    return true;
}

// Unit values of the restitution complements (C330, C380, C430, C480).
const char* const kUnitariosConv =
    "COD_MOT_REST_COMPL:T QUANT_CONV:M6 UNID:T VL_UNIT_CONV:M6 VL_UNIT_ICMS_NA_OPERACAO_CONV:M6 VL_UNIT_ICMS_OP_CONV:M6 "
    "VL_UNIT_ICMS_OP_ESTOQUE_CONV:M6 VL_UNIT_ICMS_ST_ESTOQUE_CONV:M6 VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV:M6 "
    "VL_UNIT_ICMS_ST_CONV_REST:M6 VL_UNIT_FCP_ST_CONV_REST:M6 VL_UNIT_ICMS_ST_CONV_COMPL:M6 VL_UNIT_FCP_ST_CONV_COMPL:M6 ";
// The same thirteen names in the same order as kUnitariosConv, but from
// VL_UNIT_ICMS_NA_OPERACAO_CONV on each carries an extra ~, so a change to the field set has to be
// made in both. C815 and C880 use this text whole; kUnitariosConv ends in a space because C380,
// C430 and C480 append CST_ICMS and CFOP to it.
const char* const kC815 =
    "COD_MOT_REST_COMPL:T QUANT_CONV:M6 UNID:T VL_UNIT_CONV:M6 VL_UNIT_ICMS_NA_OPERACAO_CONV:M6~ VL_UNIT_ICMS_OP_CONV:M6~ "
    "VL_UNIT_ICMS_OP_ESTOQUE_CONV:M6~ VL_UNIT_ICMS_ST_ESTOQUE_CONV:M6~ VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV:M6~ "
    "VL_UNIT_ICMS_ST_CONV_REST:M6~ VL_UNIT_FCP_ST_CONV_REST:M6~ VL_UNIT_ICMS_ST_CONV_COMPL:M6~ VL_UNIT_FCP_ST_CONV_COMPL:M6~";
// codSit relies on place and code being the same number, so an entry inserted or removed in the
// middle would shift what anulado tests.
const char* const kCodSit = "E[00,01,02,03,04,05,06,07,08]";

QString cs(const char* campo) { return QLatin1String(campo) + QLatin1Char(':') + QLatin1String(kCodSit); }

// Shows the pattern the builders follow: adiciona names the register, its parent (empty for the
// opening, closing and other top-level ones) and its fields in file order, and returns a reference
// on which hooks are hung. A parent is declared before its children, and conclui comes after the
// last register. antesDaLinha gets the record by writable reference and can both check and correct
// it before its line is made; verificaLista judges a list of records and receives their parent.
// The caller owns the result, which LayoutFiscal keeps for the whole process.
LayoutBloco* criaBloco0()
{
    auto* l = new LayoutBloco;
    auto& r0000 = l->adiciona("0000", "",
        "COD_VER:E[001,002,003,004,005,006,007,008,009,010,011,012,013,014,015] COD_FIN:N1 DT_INI:D DT_FIN:D NOME:T! CNPJ:T "
        "CPF:T UF:T IE:T COD_MUN:N7 IM:T SUFRAMA:T IND_PERFIL:E[A,B,C] IND_ATIV:N1");
    // Period and version come first, since a version that does not match ends the file through
    // lanca, while the checks of the company data further down are only reported.
    r0000.antesDaLinha = [](BlocoSped& b, Registro& r) {
        // The layout version is the one of the file's period: another one would be refused by the validator.
        ConfereLeiauteDoPeriodo(b.DT_INI, b.DT_FIN);
        const QString versao = ConverteCOD_VEREmTexto(b.contexto().codVer);
        const QString esperada = VersaoDoPeriodo(b.DT_INI);
        // An empty esperada means there is no version to compare with, and the given one is
        // accepted. Otherwise the texts must be equal: COD_VER "014" in a period for which
        // VersaoDoPeriodo answers "015" stops the file, with both versions and the period in the
        // message.
        if (!esperada.isEmpty() && versao != esperada)
            b.lanca(QStringLiteral("Registro 0000, campo COD_VER: a versão de leiaute \"%1\" não corresponde ao período %2 a %3, "
                                   "que usa a versão \"%4\". Nenhum arquivo foi gravado.")
                        .arg(versao, b.DT_INI.toString(QStringLiteral("dd/MM/yyyy")), b.DT_FIN.toString(QStringLiteral("dd/MM/yyyy")),
                             esperada));
        b.VerificaFmt(ValidaCNPJ(r.texto("CNPJ")), QStringLiteral("(0-0000) ENTIDADE: O CNPJ \"%s\" digitado é inválido!"), r.texto("CNPJ"));
        b.VerificaFmt(ValidaCPF(r.texto("CPF")), QStringLiteral("(0-0000) ENTIDADE: O CPF \"%s\" digitado é inválido!"), r.texto("CPF"));
        b.VerificaFmt(ValidaUF(r.texto("UF")), QStringLiteral("(0-0000) ENTIDADE: A UF \"%s\" digitada é inválido!"), r.texto("UF"));
        // The state goes along because the length and check digits of an inscrição estadual follow
        // rules of each state; the same number can be right in one UF and wrong in another.
        b.VerificaFmt(ValidaIE(r.texto("IE"), r.texto("UF")),
                      QStringLiteral("(0-0000) ENTIDADE: A inscrição estadual \"%s\" digitada é inválida!"), r.texto("IE"));
        b.VerificaFmt(ValidaCodMunicipio(int(r.inteiro("COD_MUN"))),
                      QStringLiteral("(0-0000) ENTIDADE: O código do município \"%s\" digitado é inválido!"), r.texto("COD_MUN"));
    };
    l->adiciona("0001", "", "IND_MOV:N");
    l->adiciona("0002", "", "CLAS_ESTAB_IND:T");
    l->adiciona("0005", "0001", "FANTASIA:T CEP:T8 END:T NUM:T COMPL:T BAIRRO:T FONE:T FAX:T EMAIL:T", true);
    l->adiciona("0015", "0001", "UF_ST:T IE_ST:T").antesDaLinha = [](BlocoSped& b, Registro& r) {
        b.VerificaFmt(ValidaUF(r.texto("UF_ST")), QStringLiteral("(0-0015) CONTRIBUINTE SUBSTITUTO: A UF \"%s\" digitada é inválido!"), r.texto("UF_ST"));
        b.VerificaFmt(ValidaIE(r.texto("IE_ST"), r.texto("UF_ST")),
                      QStringLiteral("(0-0015) CONTRIBUINTE SUBSTITUTO: A Inscrição Estadual \"%s\" digitada é inválida!"), r.texto("IE_ST"));
    };
    l->adiciona("0100", "0001", "NOME:T CPF:T CRC:T CNPJ:T CEP:T8 END:T NUM:T COMPL:T BAIRRO:T FONE:T FAX:T EMAIL:T COD_MUN:N7", true)
        .antesDaLinha = [](BlocoSped& b, Registro& r) {
        const QString nome = r.texto("NOME");
        b.VerificaFmt(ValidaCPF(r.texto("CPF")), QStringLiteral("(0-0100) CONTADOR: %s, o CPF \"%s\" digitado é inválido!"), nome, r.texto("CPF"));
        b.VerificaFmt(ValidaCNPJ(r.texto("CNPJ")), QStringLiteral("(0-0100) CONTADOR: %s, o CNPJ \"%s\" digitado é inválido!"), nome, r.texto("CNPJ"));
        b.VerificaFmt(ValidaCodMunicipio(int(r.inteiro("COD_MUN"))),
                      QStringLiteral("(0-0100) CONTADOR: %s, o código do município \"%s\" digitado é inválido!"), nome, r.texto("COD_MUN"));
        b.Verifica(!nome.isEmpty(), QStringLiteral("(0-0100) CONTADOR: O nome do contabilista/escritório é obrigatório!"));
    };
    l->adiciona("0150", "0001",
        "COD_PART:T NOME:T COD_PAIS:T CNPJ:T CPF:T IE:T COD_MUN:N7 SUFRAMA:T END:T NUM:T COMPL:T BAIRRO:T")
        .antesDaLinha = [](BlocoSped& b, Registro& r) {
        const QString pais = r.texto("COD_PAIS");
        // For a country other than 1058, written with or without its leading zero, the given
        // municipality is overwritten with 9999999. An empty COD_PAIS takes the same path, as it
        // equals neither text. The change is made in the record itself, so the caller's value is
        // gone afterwards.
        if (pais != QLatin1String("01058") && pais != QLatin1String("1058")) r["COD_MUN"] = 9999999;
        const QString part = r.texto("COD_PART"), nome = r.texto("NOME"), cnpj = r.texto("CNPJ"), cpf = r.texto("CPF");
        // A participant is a company or a person, so one of the two numbers is normally empty; an
        // empty one passes and only a filled one is tested. For the same reason cnpj + cpf in the
        // messages below shows whichever was given.
        b.VerificaFmt(cnpj.isEmpty() || ValidaCNPJ(cnpj), QStringLiteral("(0-0150) %s-%s, o CNPJ \"%s\" digitado é inválido!"), part, nome, cnpj);
        b.VerificaFmt(cpf.isEmpty() || ValidaCPF(cpf), QStringLiteral("(0-0150) %s-%s, o CPF \"%s\" digitado é inválido!"), part, nome, cpf);
        b.VerificaFmt(!nome.isEmpty(), QStringLiteral("(0-0150) O nome do participante com CPF/CNPJ %s é obrigatório!"), cnpj + cpf);
        b.VerificaFmt(!r.texto("END").isEmpty(), QStringLiteral("(0-150) O Endereço do participante \"%s - %s - CPF/CNPJ %s\" é obrigatório!"),
                      part, nome, cnpj + cpf);
    };
    l->adiciona("0175", "0150", "DT_ALT:D NR_CAMPO:T2 CONT_ANT:T").antesDaLinha = [](BlocoSped& b, Registro& r) {
        // Both ends count: in a file from 01/03 to 31/03 a change dated 31/03 passes and one dated
        // 01/04 is reported. A record without a date fails at isValid, before the comparisons.
        const QDate d = r.data("DT_ALT");
        b.VerificaFmt(d.isValid() && d >= b.DT_INI && d <= b.DT_FIN,
                      QStringLiteral("(0-0175) ALTERAÇÃO NO CADASTRO DE CLIENTES/FORNECEDORES: A data da alteração deve estar no intervalo de: %s a %s!"),
                      b.DT_INI.toString(QStringLiteral("dd/MM/yyyy")), b.DT_FIN.toString(QStringLiteral("dd/MM/yyyy")));
    };
    l->adiciona("0190", "0001", "UNID:T DESCR:T");
    // A condition after @ belongs to the field it is glued to: CEST exists only in periods that
    // begin on or after 2017-01-01, and in earlier ones the line is one field shorter.
    l->adiciona("0200", "0001",
        "COD_ITEM:T DESCR_ITEM:T COD_BARRA:T COD_ANT_ITEM:T UNID_INV:T TIPO_ITEM:E[00,01,02,03,04,05,06,07,08,09,10,99] "
        "COD_NCM:T EX_IPI:T COD_GEN:T COD_LST:T ALIQ_ICMS:M~ CEST:T@ini>=2017-01-01")
        .antesDaLinha = [](BlocoSped& b, Registro& r) {
        const QString gen = r.texto("COD_GEN");
        // COD_GEN is optional: without it the record goes on unchecked. With it, the code is
        // padded and written back, so "1" becomes "01" both in the test and in the line of the
        // file.
        if (gen.isEmpty()) return;
        const QString completo = CompletaZeros(gen, 2);
        r["COD_GEN"] = completo;
        b.VerificaFmt(ValidaCodGenero(completo), QStringLiteral("(0-0200) O código do gênero \"%s\" digitado é inválido! Produto %s %s"),
                      completo, r.texto("COD_BARRA"), r.texto("DESCR_ITEM"));
    };
    l->adiciona("0205", "0200", "DESCR_ANT_ITEM:T DT_INI:D DT_FIM:D COD_ANT_ITEM:T");
    l->adiciona("0206", "0200", "COD_COMB:T");
    // Set apart by a space, the condition concerns the register as a whole and not its last field:
    // 0210 belongs to periods from 2015 on. The same spelling is used in 0300, 0305 and 0500 with
    // 2010-07-01.
    l->adiciona("0210", "0200", "COD_ITEM_COMP:T QTD_COMP:V6 PERDA:V4 @ini>=2015-01-01");
    l->adiciona("0220", "0200", "UNID_CONV:T FAT_CONV:V6");
    l->adiciona("0300", "0001", "COD_IND_BEM:T IDENT_MERC:N1 DESCR_ITEM:T COD_PRNC:T COD_CTA:T NR_PARC:V0 @ini>=2010-07-01");
    // Decides whether the record gets a line: the answer is false, and nothing is reported, when
    // COD_CCUS or FUNC is empty, so a half-filled 0305 does not stop the file.
    l->adiciona("0305", "0300", "COD_CCUS:T FUNC:T VIDA_UTIL:V0 @ini>=2010-07-01", true).escreve = [](BlocoSped&, const Registro& r) {
        return !r.texto("COD_CCUS").isEmpty() && !r.texto("FUNC").isEmpty();
    };
    l->adiciona("0400", "0001", "COD_NAT:T DESCR_NAT:T");
    l->adiciona("0450", "0001", "COD_INF:T TXT:T");
    l->adiciona("0460", "0001", "COD_OBS:T TXT:T");
    l->adiciona("0500", "0001", "DT_ALT:D COD_NAT_CC:T2 IND_CTA:T1 NIVEL:T COD_CTA:T NOME_CTA:T @ini>=2010-07-01")
        .antesDaLinha = [](BlocoSped& b, Registro& r) {
        // Codes are compared as text, so the leading zero is required: "01" is in the list and "1"
        // is not.
        static const QStringList naturezas{"01", "02", "03", "04", "05", "09", "10", "99"};
        const QString nat = r.texto("COD_NAT_CC"), ind = r.texto("IND_CTA");
        b.VerificaFmt(naturezas.contains(nat), QStringLiteral("(0-0500) O código da natureza da conta/grupo de contas \"%s\" digitado é inválido!"), nat);
        b.VerificaFmt(ind == QLatin1String("S") || ind == QLatin1String("A"),
                      QStringLiteral("(0-0500) O indicador \"%s\" do tipo de conta, deve ser informado  S ou A!"), ind);
    };
    l->adiciona("0600", "0001", "DT_ALT:D COD_CCUS:T CCUS:T");
    l->adiciona("0990", "", "QTD_LIN_0:N");
    // conclui comes once the registers are all in; blocks C and D still adjust existing registers
    // after it, through altera and ordemFilhos, but add none.
    l->conclui();
    return l;
}

LayoutBloco* criaBlocoB()
{
    auto* l = new LayoutBloco;
    l->adiciona("B001", "", "IND_MOV:N");
    l->adiciona("B020", "B001",
        "IND_OPER:N IND_EMIT:N COD_PART:T COD_MOD:T " + cs("COD_SIT") + " SER:T NUM_DOC:T CHV_NFE:T DT_DOC:D COD_MUN_SERV:T "
        "VL_CONT:M VL_MAT_TERC:M VL_SUB:M VL_ISNT_ISS:M VL_DED_BC:M VL_BC_ISS:M VL_BC_ISS_RT:M VL_ISS_RT:M VL_ISS:M COD_INF_OBS:T")
        .esvazia = true;
    l->adiciona("B025", "B020", "VL_CONT_P:M VL_BC_ISS_P:M ALIQ_ISS:M VL_ISS_P:M VL_ISNT_ISS_P:M COD_SERV:T");
    l->adiciona("B030", "B001", "COD_MOD:T SER:T NUM_DOC_INI:T NUM_DOC_FIN:T DT_DOC:D QTD_CANC:N VL_CONT:M? VL_ISNT_ISS:M? "
                                "VL_BC_ISS:M? VL_ISS:M? COD_INF_OBS:T").esvazia = true;
    l->adiciona("B035", "B030", "VL_CONT_P:M VL_BC_ISS_P:M ALIQ_ISS:M VL_ISS_P:M VL_ISNT_ISS_P:M COD_SERV:T");
    l->adiciona("B350", "B001", "COD_CTD:T CTA_ISS:T CTA_COSIF:T8 QTD_OCOR:N COD_SERV:T4 VL_CONT:M VL_BC_ISS:M ALIQ_ISS:M VL_ISS:M COD_INF_OBS:T");
    l->adiciona("B420", "B001", "VL_CONT:M VL_BC_ISS:M ALIQ_ISS:M VL_ISNT_ISS:M VL_ISS:M COD_SERV:T");
    l->adiciona("B440", "B001", "IND_OPER:E[0,1] COD_PART:T VL_CONT_RT:M VL_BC_ISS_RT:M VL_ISS_RT:M");
    l->adiciona("B460", "B001", "IND_DED:E[0,1,2,9] VL_DED:M NUM_PROC:T IND_PROC:E[0,1,2,9] PROC:T COD_INF_OBS:T IND_OBR:E[0,1,2]");
    l->adiciona("B470", "B001", "VL_CONT:M VL_MAT_TERC:M VL_MAT_PROP:M VL_SUB:M VL_ISNT:M VL_DED_BC:M VL_BC_ISS:M VL_BC_ISS_RT:M "
                                "VL_ISS:M VL_ISS_RT:M VL_DED:M VL_ISS_REC:M VL_ISS_ST:M VL_ISS_REC_UNI:M");
    l->adiciona("B500", "B001", "VL_REC:M QTD_PROF:N VL_OR:M");
    l->adiciona("B510", "B500", "IND_PROF:T IND_ESC:T IND_SOC:T CPF:T NOME:T");
    l->adiciona("B990", "", "QTD_LIN_B:N");
    l->conclui();
    return l;
}

LayoutBloco* criaBlocoC()
{
    auto* l = new LayoutBloco;
    const QString perfilAB = QStringLiteral("PerfilA,PerfilB");
    l->adiciona("C001", "", "IND_MOV:N");
    // The letters after the types answer to the bits of situacao: c marks fields tied to bit 1, c2
    // and x2 those tied to bit 2. IND_PGTO and IND_FRT are declared once per period with ranges
    // that meet without overlapping (IND_FRT: before 2012, 2012 to 2017, from 2018), so exactly
    // one of each is present in a file and the fields behind it keep their place.
    auto& c100 = l->adiciona("C100", "C001",
        "IND_OPER:N IND_EMIT:N COD_PART:Tc2 COD_MOD:T " + cs("COD_SIT") + " SER:T NUM_DOC:T! CHV_NFE:T DT_DOC:Dc! DT_E_S:Dc VL_DOC:Mc "
        "IND_PGTO:E[0,1,,9]c@ini<2012-07-01 IND_PGTO:E[0,1,2]c@ini>=2012-07-01 VL_DESC:Mc VL_ABAT_NT:Mc VL_MERC:Mc "
        "IND_FRT:E[1,2,0,1,2,9]c@ini<2012-01-01 IND_FRT:E[0,1,2,0,1,9]c@ini>=2012-01-01@ini<2018-01-01 "
        "IND_FRT:E[0,1,2,3,4,9]c@ini>=2018-01-01 VL_FRT:Mc VL_SEG:Mc VL_OUT_DA:Mc VL_BC_ICMS:Mc VL_ICMS:Mc VL_BC_ICMS_ST:Mx2 "
        "VL_ICMS_ST:Mx2 VL_IPI:Mx2 VL_PIS:M?x2 VL_COFINS:M?x2 VL_PIS_ST:M?x2 VL_COFINS_ST:M?x2");
    c100.esvazia = true;
    // 1: void document; 2: void document or consumer e-invoice (model 65), whose participant, ST, IPI, PIS
    // and COFINS fields stay empty whatever the caller gave.
    c100.situacao = [](const BlocoSped&, const Registro& r) {
        const bool nulo = anulado(r);
        // Worked values: COD_SIT 02 gives 1 | 2 = 3, model 65 with COD_SIT 00 gives 0 | 2 = 2, and
        // model 55 with 00 gives 0. The ?: binds more loosely than ||, so the second part reads as
        // (void or 65) ? 2 : 0.
        return (nulo ? 1 : 0) | (nulo || r.texto("COD_MOD") == QLatin1String("65") ? 2 : 0);
    };
    c100.antesDaLinha = [](BlocoSped& b, Registro& r) {
        // An electronic invoice (model 55) must have its access key unless the number was never
        // used (COD_SIT 05), when there is no key to give. Cancelled documents still need theirs,
        // so the test is on 5 and not on anulado. A key of blanks counts as empty.
        if (r.texto("COD_MOD") == QLatin1String("55") && codSit(r) != 5 && r.texto("CHV_NFE").trimmed().isEmpty()) {
            // Nine blanks go in front of the later lines of the message, through %6. All six
            // values are passed in one arg call, which replaces them in a single pass, so a % sign
            // inside a document number is not taken for a placeholder.
            const QString ind = QString(9, u' ');
            b.reporta(QStringLiteral("(C-C100) Nota: %1\r\n%6Série: %2\r\n%6Emitida no dia: %3\r\n%6Modelo: %4\r\n%6ChaveNF: %5\r\n")
                          .arg(r.texto("NUM_DOC"), r.texto("SER"), r.data("DT_DOC").toString(QStringLiteral("dd/MM/yyyy")),
                               r.texto("COD_MOD"), r.texto("CHV_NFE"), ind));
        }
    };
    l->adiciona("C101", "C100", "VL_FCP_UF_DEST:M VL_ICMS_UF_DEST:M VL_ICMS_UF_REM:M");
    l->adiciona("C105", "C100", "OPER:E[0,1] UF:T").antesDaLinha = [](BlocoSped& b, Registro& r) {
        b.VerificaFmt(ValidaUF(r.texto("UF")), QStringLiteral("(C-C105) UF DESTINO: A UF \"%s\" informada é inválida!"), r.texto("UF"));
    };
    l->adiciona("C110", "C100", "COD_INF:T TXT_COMPL:T");
    l->adiciona("C111", "C110", "NUM_PROC:T IND_PROC:E[0,1,2|9]");
    l->adiciona("C112", "C110", "COD_DA:N UF:T NUM_DA:T COD_AUT:T VL_DA:M DT_VCTO:D DT_PGTO:D");
    l->adiciona("C113", "C110", "IND_OPER:N IND_EMIT:N COD_PART:T COD_MOD:T SER:T SUB:T NUM_DOC:T DT_DOC:D CHV_DOCe:T@v>=011");
    l->adiciona("C114", "C110", "COD_MOD:T ECF_FAB:T ECF_CX:T NUM_DOC:T DT_DOC:D");
    l->adiciona("C115", "C110", "IND_CARGA:E[0,1,2,3,4,5|9] CNPJ_COL:T IE_COL:T CPF_COL:T COD_MUN_COL:T CNPJ_ENTG:T IE_ENTG:T "
                                "CPF_ENTG:T COD_MUN_ENTG:T");
    l->adiciona("C116", "C110", "COD_MOD:T NR_SAT:T CHV_CFE:T NUM_CFE:T DT_DOC:D");
    // Refused when the C100 above is outgoing; C130, C160 and C165 below use the opposite test, 0,
    // and are refused on incoming documents. The profile names only complete the message: the
    // condition looks at the direction alone.
    l->adiciona("C120", "C100", "COD_DOC_IMP:N NUM_DOC_IMP:T PIS_IMP:M COFINS_IMP:M NUM_ACDRAW:T").verificaLista =
        recusa([](BlocoSped&, const Registro* p) { return indOperC100(p) == 1; }, msgSaidaAB("C120", "saída"), perfilAB.split(u','));
    l->adiciona("C130", "C100", "VL_SERV_NT:M VL_BC_ISSQN:M VL_ISSQN:M VL_BC_IRRF:M VL_IRRF:M VL_BC_PREV:M VL_PREV:M").verificaLista =
        recusa([](BlocoSped&, const Registro* p) { return indOperC100(p) == 0; }, msgSaidaAB("C130", "entrada"), perfilAB.split(u','));
    l->adiciona("C140", "C100", "IND_EMIT:N IND_TIT:E[00,01,02,03,99] DESC_TIT:T NUM_TIT:T QTD_PARC:N2 VL_TIT:M");
    l->adiciona("C141", "C140", "NUM_PARC:T DT_VCTO:D VL_PARC:M");
    l->adiciona("C160", "C100", "COD_PART:T VEIC_ID:T QTD_VOL:N PESO_BRT:M PESO_LIQ:M UF_ID:T").verificaLista =
        recusa([](BlocoSped&, const Registro* p) { return indOperC100(p) == 0; }, msgSaidaAB("C160", "entrada"), perfilAB.split(u','));
    l->adiciona("C165", "C100", "COD_PART:T VEIC_ID:T COD_AUT:T NR_PASSE:T HORA:T TEMPER:V1 QTD_VOL:N PESO_BRT:M PESO_LIQ:M "
                                "NOM_MOT:T CPF:T UF_ID:T").verificaLista =
        recusa([](BlocoSped&, const Registro* p) { return indOperC100(p) == 0; }, msgSaidaAB("C165", "entrada"), perfilAB.split(u','));
    // ALIQ_PIS and ALIQ_COFINS are each declared twice, with the picture #0.00 for periods
    // starting before 2012 and #0.0000 from then on; the two conditions exclude each other, so the
    // number of columns stays the same. VL_ABAT_NT closes the line only from version 013 on.
    l->adiciona("C170", "C100",
        "NUM_ITEM:T COD_ITEM:T! DESCR_COMPL:T QTD:V5 UNID:T! VL_ITEM:M VL_DESC:M IND_MOV:N CST_ICMS:T3 CFOP:T4 COD_NAT:T "
        "VL_BC_ICMS:M ALIQ_ICMS:M VL_ICMS:M VL_BC_ICMS_ST:M ALIQ_ST:M VL_ICMS_ST:M IND_APUR:E[0,1] CST_IPI:T2? COD_ENQ:T "
        "VL_BC_IPI:M ALIQ_IPI:M VL_IPI:M CST_PIS:T2? VL_BC_PIS:M? ALIQ_PIS:M#0.00?@ini<2012-01-01 ALIQ_PIS:M#0.0000?@ini>=2012-01-01 "
        "QUANT_BC_PIS:M#0.000? ALIQ_PIS_QUANT:M#0.0000? VL_PIS:M? CST_COFINS:T2? VL_BC_COFINS:M? "
        "ALIQ_COFINS:M#0.00?@ini<2012-01-01 ALIQ_COFINS:M#0.0000?@ini>=2012-01-01 QUANT_BC_COFINS:M#0.000? "
        "ALIQ_COFINS_QUANT:M#0.0000? VL_COFINS:M? COD_CTA:T VL_ABAT_NT:M?@v>=013");
    l->adiciona("C171", "C170", "NUM_TANQUE:T3 QTDE:V3");
    l->adiciona("C172", "C170", "VL_BC_ISSQN:M ALIQ_ISSQN:M VL_ISSQN:M");
    l->adiciona("C173", "C170", "LOTE_MED:T QTD_ITEM:V3 DT_FAB:D DT_VAL:D IND_MED:N TP_PROD:N VL_TAB_MED:M");
    l->adiciona("C174", "C170", "IND_ARM:N NUM_ARM:T DESCR_COMPL:T");
    l->adiciona("C175", "C170", "IND_VEIC_OPER:E[0,1,2,3|9] CNPJ:T UF:T CHASSI_VEIC:T");
    // The first eight fields have no condition; the rest need a period starting in 2017 or later,
    // and VL_UNIT_RES_FCP_ST also needs version 013, since both of its conditions must hold.
    l->adiciona("C176", "C170",
        "COD_MOD_ULT_E:T NUM_DOC_ULT_E:T SER_ULT_E:T DT_ULT_E:D COD_PART_ULT_E:T QUANT_ULT_E:V3 VL_UNIT_ULT_E:V3 VL_UNIT_BC_ST:V3 "
        "CHAVE_NFE_ULT_E:T@ini>=2017-01-01 NUM_ITEM_ULT_E:T@ini>=2017-01-01 VL_UNIT_BC_ICMS_ULT_E:V2?@ini>=2017-01-01 "
        "ALIQ_ICMS_ULT_E:V2?@ini>=2017-01-01 VL_UNIT_LIMITE_BC_ICMS_ULT_E:V2?@ini>=2017-01-01 VL_UNIT_ICMS_ULT_E:V3?@ini>=2017-01-01 "
        "ALIQ_ST_ULT_E:V2?@ini>=2017-01-01 VL_UNIT_RES:V3?@ini>=2017-01-01 COD_RESP_RET:T@ini>=2017-01-01 "
        "COD_MOT_RES:E[1,2,3,4,5,6,9]@ini>=2017-01-01 CHAVE_NFE_RET:T@ini>=2017-01-01 COD_PART_NFE_RET:T@ini>=2017-01-01 "
        "SER_NFE_RET:T@ini>=2017-01-01 NUM_NFE_RET:T@ini>=2017-01-01 ITEM_NFE_RET:T@ini>=2017-01-01 COD_DA:T@ini>=2017-01-01 "
        "NUM_DA:T@ini>=2017-01-01 VL_UNIT_RES_FCP_ST:M3@ini>=2017-01-01@v>=013");
    // One code with two unrelated contents: before version 013 the line holds COD_SELO_IPI and
    // QT_SELO_IPI, from 013 on COD_INF_ITEM alone. The caller fills the fields that belong to the
    // file's version.
    l->adiciona("C177", "C170", "COD_INF_ITEM:T@v>=013 COD_SELO_IPI:T@v<013 QT_SELO_IPI:N@v<013");
    l->adiciona("C178", "C170", "CL_ENQ:T VL_UNID:M QUANT_PAD:V3");
    l->adiciona("C179", "C170", "BC_ST_ORIG_DEST:M ICMS_ST_REP:M ICMS_ST_COMPL:M BC_RET:M ICMS_RET:M");
    // Here p is the C170 that holds the list, and indOperC100 climbs from it to the C100. Either
    // reason is enough: an outgoing document in whatever profile, or PerfilC (2) in either
    // direction. C180 and C181 share the condition.
    auto saidaOuC = [](BlocoSped& b, const Registro* p) { return indOperC100(p) == 1 || b.contexto().perfil == 2; };
    l->adiciona("C180", "C170", "COD_RESP_RET:T QUANT_CONV:M6 UNID:T VL_UNIT_CONV:M6 VL_UNIT_ICMS_OP_CONV:M6 "
                                "VL_UNIT_BC_ICMS_ST_CONV:M6 VL_UNIT_ICMS_ST_CONV:M6 VL_UNIT_FCP_ST_CONV:M6 COD_DA:T NUM_DA:T")
        .verificaLista = recusa(saidaOuC, QStringLiteral("O RegistroC180, não deve ser gerado em movimentações de saída ou %s, conforme ATO COTEPE 09/08"), {"PerfilC"});
    l->adiciona("C181", "C170",
        "COD_MOT_REST_COMPL:T QUANT_CONV:M6 UNID:T COD_MOD_SAIDA:T SERIE_SAIDA:T ECF_FAB_SAIDA:T NUM_DOC_SAIDA:T CHV_DFE_SAIDA:T "
        "DT_DOC_SAIDA:D NUM_ITEM_SAIDA:T VL_UNIT_CONV_SAIDA:V6? VL_UNIT_ICMS_OP_ESTOQUE_CONV_SAIDA:V6? "
        "VL_UNIT_ICMS_ST_ESTOQUE_CONV_SAIDA:V6? VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV_SAIDA:V6? VL_UNIT_ICMS_NA_OPERACAO_CONV_SAIDA:V6? "
        "VL_UNIT_ICMS_OP_CONV_SAIDA:V6? VL_UNIT_ICMS_ST_CONV_REST:V6? VL_UNIT_FCP_ST_CONV_REST:V6? VL_UNIT_ICMS_ST_CONV_COMPL:V6? "
        "VL_UNIT_FCP_ST_CONV_COMPL:V6?")
        .verificaLista = recusa(saidaOuC, QStringLiteral("O RegistroC181, não deve ser gerado em movimentações de saída ou %s, conforme ATO COTEPE 09/08"), {"PerfilC"});
    l->adiciona("C185", "C100",
        "NUM_ITEM:T COD_ITEM:T CST_ICMS:T CFOP:T COD_MOT_REST_COMPL:T QUANT_CONV:M6 UNID:T VL_UNIT_CONV:M6 "
        "VL_UNIT_ICMS_NA_OPERACAO_CONV:M6 VL_UNIT_ICMS_OP_CONV:M6 VL_UNIT_ICMS_OP_ESTOQUE_CONV:M6 VL_UNIT_ICMS_ST_ESTOQUE_CONV:M6 "
        "VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV:M6 VL_UNIT_ICMS_ST_CONV_REST:M6 VL_UNIT_FCP_ST_CONV_REST:M6 VL_UNIT_ICMS_ST_CONV_COMPL:M6 "
        "VL_UNIT_FCP_ST_CONV_COMPL:M6");
    l->adiciona("C186", "C100",
        "NUM_ITEM:T COD_ITEM:T CST_ICMS:T CFOP:T COD_MOT_REST_COMPL:T QUANT_CONV:M6 UNID:T COD_MOD_ENTRADA:T SERIE_ENTRADA:T "
        "NUM_DOC_ENTRADA:T CHV_DFE_ENTRADA:T DT_DOC_ENTRADA:D NUM_ITEM_ENTRADA:T VL_UNIT_CONV_ENTRADA:M6 "
        "VL_UNIT_ICMS_OP_CONV_ENTRADA:M6 VL_UNIT_BC_ICMS_ST_CONV_ENTRADA:M6 VL_UNIT_ICMS_ST_CONV_ENTRADA:M6 VL_UNIT_FCP_ST_CONV_ENTRADA:M6");
    l->adiciona("C190", "C100", "CST_ICMS:T3 CFOP:T4 ALIQ_ICMS:M6.2 VL_OPR:M VL_BC_ICMS:M VL_ICMS:M VL_BC_ICMS_ST:M VL_ICMS_ST:M "
                                "VL_RED_BC:M VL_IPI:M COD_OBS:T");
    l->adiciona("C191", "C190", "VL_FCP_OP:M VL_FCP_ST:M VL_FCP_RET:M @v>=013");
    l->adiciona("C195", "C100", "COD_OBS:T TXT_COMPL:T");
    l->adiciona("C197", "C195", "COD_AJ:T DESCR_COMPL_AJ:T COD_ITEM:T VL_BC_ICMS:M ALIQ_ICMS:M6.2 VL_ICMS:M VL_OUTROS:M");

    // Turns a register code and a profile number into a refusal. kPerfis[p] needs p from 0 to 2;
    // the calls below pass 0 for the C300 family and 1 for the C350 and C460 families.
    auto saidaPerfil = [](const char* reg, int p) {
        return recusa(perfil(p), msgPerfil(reg, "não deve ser gerado em movimentações de saída, no %s, conforme ATO COTEPE 09/08"),
                      {QLatin1String(kPerfis[p])});
    };
    l->adiciona("C300", "C001", "COD_MOD:T2 SER:T SUB:T NUM_DOC_INI:T NUM_DOC_FIN:T DT_DOC:D VL_DOC:M VL_PIS:M VL_COFINS:M COD_CTA:T");
    l->adiciona("C310", "C300", "NUM_DOC_CANC:T").verificaLista = saidaPerfil("C310", 0);
    l->adiciona("C320", "C300", "CST_ICMS:T3 CFOP:T4 ALIQ_ICMS:M6.2 VL_OPR:M VL_BC_ICMS:M VL_ICMS:M VL_RED_BC:M COD_OBS:T")
        .verificaLista = saidaPerfil("C320", 0);
    l->adiciona("C321", "C320", "COD_ITEM:T QTD:V3 UNID:T VL_ITEM:M VL_DESC:M VL_BC_ICMS:M VL_ICMS:M VL_PIS:M VL_COFINS:M")
        .verificaLista = saidaPerfil("C321", 0);
    l->adiciona("C330", "C321", QLatin1String(kUnitariosConv));
    l->adiciona("C350", "C001", "SER:T SUB_SER:T NUM_DOC:T DT_DOC:D CNPJ_CPF:T VL_MERC:M VL_DOC:M VL_DESC:M VL_PIS:M VL_COFINS:M COD_CTA:T");
    l->adiciona("C370", "C350", "NUM_ITEM:T3 COD_ITEM:T QTD:V3 UNID:T VL_ITEM:M VL_DESC:M").verificaLista = saidaPerfil("C370", 1);
    l->adiciona("C380", "C370", QLatin1String(kUnitariosConv) + "CST_ICMS:T CFOP:T");
    l->adiciona("C390", "C350", "CST_ICMS:T3 CFOP:T4 ALIQ_ICMS:M VL_OPR:M VL_BC_ICMS:M VL_ICMS:M VL_RED_BC:M COD_OBS:T")
        .verificaLista = saidaPerfil("C390", 1);
    l->adiciona("C400", "C001", "COD_MOD:T ECF_MOD:T ECF_FAB:T ECF_CX:T");
    // NUM_COO_FIN grows from 6 to 9 characters on 2013-10-01, judged by the start of the file's
    // period and not by DT_DOC. NUM_DOC in C460 changes on the same date, so the two belong
    // together.
    l->adiciona("C405", "C400", "DT_DOC:D CRO:N3 CRZ:N6 NUM_COO_FIN:N6@ini<2013-10-01 NUM_COO_FIN:N9@ini>=2013-10-01 GT_FIN:M VL_BRT:M");
    l->adiciona("C410", "C405", "VL_PIS:M VL_COFINS:M");
    l->adiciona("C420", "C405", "COD_TOT_PAR:T VLR_ACUM_TOT:M NR_TOT:N2? DESCR_NR_TOT:T");
    auto& c425 = l->adiciona("C425", "C420", "COD_ITEM:T QTD:V3 UNID:T VL_ITEM:M VL_PIS:M VL_COFINS:M");
    c425.verificaLista = recusa(perfil(0), QStringLiteral("O RegistroC425, não é obrigatório no %s."), {"PerfilA"});
    c425.antesDaLinha = [](BlocoSped& b, Registro& r) {
        // existeItem is a callback that may be unset, and calling an empty std::function throws;
        // the first half prevents that and counts the item as absent, so without the lookup each
        // C425 is reported. G140 uses the same test.
        b.VerificaFmt(b.existeItem && b.existeItem(r.texto("COD_ITEM")),
                      QStringLiteral("(C-C425) ITENS: O código do item \"%s\" não existe no registro 0200!"), r.texto("COD_ITEM"));
    };
    l->adiciona("C430", "C425", QLatin1String(kUnitariosConv) + "CST_ICMS:T CFOP:T");
    l->adiciona("C460", "C405", "COD_MOD:T " + cs("COD_SIT") + " NUM_DOC:T6@ini<2013-10-01 NUM_DOC:T9@ini>=2013-10-01 DT_DOC:D "
                                "VL_DOC:M? VL_PIS:M? VL_COFINS:M? CPF_CNPJ:T NOM_ADQ:T").verificaLista = saidaPerfil("C460", 1);
    l->adiciona("C465", "C460", "CHV_CFE:T NUM_CCF:T").verificaLista = saidaPerfil("C465", 1);
    l->adiciona("C470", "C460", "COD_ITEM:T QTD:V3 QTD_CANC:V3 UNID:T VL_ITEM:M CST_ICMS:T3 CFOP:T4 ALIQ_ICMS:M6.2 VL_PIS:M VL_COFINS:M")
        .verificaLista = saidaPerfil("C470", 1);
    l->adiciona("C480", "C470", QLatin1String(kUnitariosConv) + "CST_ICMS:T CFOP:T");
    l->adiciona("C490", "C405", "CST_ICMS:T3 CFOP:T4 ALIQ_ICMS:M6.2 VL_OPR:M VL_BC_ICMS:M VL_ICMS:M COD_OBS:T");
    l->adiciona("C495", "C001", "ALIQ_ICMS:M6.2 COD_ITEM:T QTD:V3 QTD_CANC:V3 UNID:T VL_ITEM:M VL_DESC:M VL_CANC:M VL_ACMO:M "
                                "VL_BC_ICMS:M VL_ICMS:M VL_ISEN:M VL_NT:M VL_ICMS_ST:M")
        .verificaLista = [](BlocoSped& b, const Registro*) {
        // Reported only if the file is for BA and its period starts on or after 2014-01-01; a
        // December 2013 file passes. The record itself is not looked at, only the fact that the
        // list exists.
        if (b.DT_INI >= QDate(2014, 1, 1) && b.contexto().uf == QLatin1String("BA"))
            b.reporta(QStringLiteral("A partir de 01/01/2014, os contribuintes situados na Bahia obrigados a este registro devem apresentar o registro C425."));
    };
    auto& c500 = l->adiciona("C500", "C001",
        "IND_OPER:N IND_EMIT:N COD_PART:T COD_MOD:T2 " + cs("COD_SIT") + " SER:T SUB:T COD_CONS:T NUM_DOC:T9 DT_DOC:D DT_E_S:D "
        "VL_DOC:M VL_DESC:M VL_FORN:M VL_SERV_NT:M VL_TERC:M VL_DA:M VL_BC_ICMS:M VL_ICMS:M VL_BC_ICMS_ST:M VL_ICMS_ST:M "
        "COD_INF:T VL_PIS:M? VL_COFINS:M? TP_LIGACAO:E[,1,2,3] COD_GRUPO_TENSAO:T CHV_DOCe:T@v>=014 FIN_DOCe:T@v>=014 "
        "CHV_DOCe_REF:T@v>=014 IND_DEST:N?@v>=014 COD_MUN_DEST:T@v>=014 COD_CTA:T@v>=014");
    c500.antesDaLinha = [](BlocoSped& b, Registro& r) {
        // The model and consumption codes are checked first, then ordinals in the record are
        // replaced by codes. The replacement leaves text in FIN_DOCe and COD_GRUPO_TENSAO, which
        // the type tests then skip, so a second pass over the same record changes nothing there.
        const QString mod = r.texto("COD_MOD"), cons = r.texto("COD_CONS");
        b.VerificaFmt(mod == QLatin1String("06") || mod == QLatin1String("28") || mod == QLatin1String("29"),
                      QStringLiteral("Registro C500 : O código do modelo \"%s\" não está na lista de valores válidos \"%s\" !"), mod,
                      QStringLiteral("[06, 28, 29]"));
        b.VerificaFmt(ValidaCodConsumo(mod, cons),
                      QStringLiteral("Registro C500 : Se o modelo for 06 (energia elétrica) ou 28 (gás canalizado), os valores válidos são \"%s\". "
                                     "Se o modelo for 29 (água canalizada), o valor deve constar da Tabela 4.4.2 do Ato COTEPE/ICMS nº 09, de 18 de abril de 2008. !"),
                      QStringLiteral("[01, 02, 03, 04, 05, 06, 07, 08]"));
        // Codes from ordinals (a text already holding the code is kept).
        if (std::holds_alternative<int64_t>(r["IND_DEST"].valor()) || r["IND_DEST"].nulo())
            r["IND_DEST"] = ConverteIndDest(int(r.inteiro("IND_DEST")));
        if (!std::holds_alternative<QString>(r["FIN_DOCe"].valor()))
            r["FIN_DOCe"] = mod == QLatin1String("66") ? ConverteFinDoceEmTexto(int(r.inteiro("FIN_DOCe"))) : QString();
        if (!std::holds_alternative<QString>(r["COD_GRUPO_TENSAO"].valor()))
            r["COD_GRUPO_TENSAO"] = ConverteGrupoTensaoEmTexto(int(r.inteiro("COD_GRUPO_TENSAO")));
    };
    c500.esvazia = true;
    // Sibling of saidaPerfil with another sentence; neither looks at the direction of the
    // document. C510 is refused in PerfilB, and C600, C601, C610 and C690 in PerfilA.
    auto refPerfil = [](const char* reg, int p) {
        return recusa(perfil(p), msgPerfil(reg, "não deve ser gerado em movimentações de entrada nem saída, no %s , conforme ATO COTEPE 09/08"),
                      {QLatin1String(kPerfis[p])});
    };
    l->adiciona("C510", "C500", "NUM_ITEM:T3 COD_ITEM:T COD_CLASS:T4 QTD:V3 UNID:T VL_ITEM:M VL_DESC:M CST_ICMS:T3 CFOP:T4 "
                                "VL_BC_ICMS:M ALIQ_ICMS:M VL_ICMS:M VL_BC_ICMS_ST:M ALIQ_ST:M VL_ICMS_ST:M IND_REC:N COD_PART:T "
                                "VL_PIS:M VL_COFINS:M COD_CTA:T").verificaLista = refPerfil("C510", 1);
    l->adiciona("C590", "C500", "CST_ICMS:T3 CFOP:T4 ALIQ_ICMS:M6.2 VL_OPR:M VL_BC_ICMS:M VL_ICMS:M VL_BC_ICMS_ST:M VL_ICMS_ST:M "
                                "VL_RED_BC:M COD_OBS:T");
    l->adiciona("C591", "C590", "VL_FCP_OP:M VL_FCP_ST:M");
    l->adiciona("C595", "C500", "COD_OBS:T TXT_COMPL:T");
    l->adiciona("C597", "C595", "COD_AJ:T DESCR_COMPL_AJ:T COD_ITEM:T VL_BC_ICMS:M ALIQ_ICMS:M6.2 VL_ICMS:M VL_OUTROS:M");
    l->adiciona("C600", "C001", "COD_MOD:T2 COD_MUN:T7 SER:T4 SUB:T3 COD_CONS:T2 QTD_CONS:N QTD_CANC:N DT_DOC:D VL_DOC:M VL_DESC:M "
                                "CONS:N VL_FORN:M VL_SERV_NT:M VL_TERC:M VL_DA:M VL_BC_ICMS:M VL_ICMS:M VL_BC_ICMS_ST:M "
                                "VL_ICMS_ST:M VL_PIS:M VL_COFINS:M").verificaLista = refPerfil("C600", 0);
    l->adiciona("C601", "C600", "NUM_DOC_CANC:T").verificaLista = refPerfil("C601", 0);
    l->adiciona("C610", "C600", "COD_CLASS:T4 COD_ITEM:T QTD:M3 UNID:T VL_ITEM:M VL_DESC:M CST_ICMS:T3 CFOP:T4 ALIQ_ICMS:M "
                                "VL_BC_ICMS:M VL_ICMS:M VL_BC_ICMS_ST:M VL_ICMS_ST:M VL_PIS:M VL_COFINS:M COD_CTA:T")
        .verificaLista = refPerfil("C610", 0);
    l->adiciona("C690", "C600", "CST_ICMS:T3 CFOP:T4 ALIQ_ICMS:M6.2 VL_OPR:M VL_BC_ICMS:M VL_ICMS:M VL_RED_BC:M VL_BC_ICMS_ST:M "
                                "VL_ICMS_ST:M COD_OBS:T").verificaLista = refPerfil("C690", 0);
    l->adiciona("C700", "C001", "COD_MOD:T2 SER:T4 NRO_ORD_INI:N9 NRO_ORD_FIN:N9 DT_DOC_INI:D DT_DOC_FIN:D NOM_MEST:T CHV_COD_DIG:T");
    l->adiciona("C790", "C700", "CST_ICMS:T3 CFOP:T4 ALIQ_ICMS:M6.2 VL_OPR:M VL_BC_ICMS:M VL_ICMS:M VL_BC_ICMS_ST:M VL_ICMS_ST:M "
                                "VL_RED_BC:M COD_OBS:T");
    l->adiciona("C791", "C790", "UF:T VL_BC_ICMS_ST:M VL_ICMS_ST:M");
    auto& c800 = l->adiciona("C800", "C001",
        "COD_MOD:T2 " + cs("COD_SIT") + " NUM_CFE:T6 DT_DOC:D VL_CFE:Mc VL_PIS:Mc VL_COFINS:Mc CNPJ_CPF:T NR_SAT:T9 CHV_CFE:T "
        "VL_DESC:Mc VL_MERC:Mc VL_OUT_DA:Mc VL_ICMS:Mc VL_PIS_ST:Mc VL_COFINS_ST:Mc");
    // Only bit 1 is used, as no field of C800 is marked for bit 2. The marked fields are amounts;
    // NUM_CFE, DT_DOC, NR_SAT and CHV_CFE, which identify a void receipt, carry no mark.
    c800.situacao = [](const BlocoSped&, const Registro& r) { return anulado(r) ? 1 : 0; };
    l->adiciona("C810", "C800", "NUM_ITEM:T COD_ITEM:T! QTD:V5 UNID:T! VL_ITEM:M CST_ICMS:T3 CFOP:T4");
    l->adiciona("C815", "C810", QLatin1String(kC815), true);
    l->adiciona("C850", "C800", "CST_ICMS:T3 CFOP:T4 ALIQ_ICMS:M6.2 VL_OPR:M VL_BC_ICMS:M VL_ICMS:M COD_OBS:T");
    l->adiciona("C860", "C001", "COD_MOD:T2 NR_SAT:T DT_DOC:D DOC_INI:T DOC_FIM:T");
    l->adiciona("C870", "C860", "COD_ITEM:T! QTD:V5 UNID:T! CST_ICMS:T3 CFOP:T4");
    l->adiciona("C880", "C870", QLatin1String(kC815), true);
    l->adiciona("C890", "C860", "CST_ICMS:T3 CFOP:T4 ALIQ_ICMS:M6.2 VL_OPR:M VL_BC_ICMS:M VL_ICMS:M COD_OBS:T");
    l->adiciona("C990", "", "QTD_LIN_C:N");
    l->conclui();
    // Together with C100 and C500, which got the flag where they were declared, each register
    // directly under C001 now has esvazia; their descendants are left as they are. A new
    // first-level register needs the flag too if it is to behave like the others.
    for (const char* topo : {"C300", "C350", "C400", "C495", "C600", "C700", "C800", "C860"}) l->altera(topo).esvazia = true;
    // The first-level refusals are per list of the opening record.
    l->altera("C300").verificaLista = saidaPerfil("C300", 0);
    l->altera("C350").verificaLista = saidaPerfil("C350", 1);
    return l;
}

LayoutBloco* criaBlocoD()
{
    auto* l = new LayoutBloco;
    l->adiciona("D001", "", "IND_MOV:N");
    auto& d100 = l->adiciona("D100", "D001",
        "IND_OPER:N IND_EMIT:N COD_PART:T COD_MOD:T " + cs("COD_SIT") + " SER:T SUB:T NUM_DOC:T! CHV_CTE:Tc2 DT_DOC:D DT_A_P:D "
        "TP_CT-e:T CHV_CTE_REF:T VL_DOC:Mc VL_DESC:Mc IND_FRT:E[1,2,0,1,2,9]@ini<2012-07-01 IND_FRT:E[0,1,2,0,1,9]@ini>=2012-07-01 "
        "VL_SERV:Mc VL_BC_ICMS:Mc VL_ICMS:Mc VL_NT:Mc COD_INF:T COD_CTA:T COD_MUN_ORIG:T@ini>=2018-01-01 COD_MUN_DEST:T@ini>=2018-01-01");
    // COD_SIT 05 gives 1 | 2 = 3, the other void situations give 1, ordinary ones 0. CHV_CTE is
    // the one field marked for bit 2, so a cancelled document (02) keeps its key while an unused
    // number (05), which has none, leaves it empty.
    d100.situacao = [](const BlocoSped&, const Registro& r) { return (anulado(r) ? 1 : 0) | (codSit(r) == 5 ? 2 : 0); };
    l->adiciona("D101", "D100", "VL_FCP_UF_DEST:M VL_ICMS_UF_DEST:M VL_ICMS_UF_REM:M");
    l->adiciona("D110", "D100", "NUM_ITEM:N3 COD_ITEM:T VL_SERV:M VL_OUT:M");
    l->adiciona("D120", "D110", "COD_MUN_ORIG:T COD_MUN_DEST:T VEIC_ID:T UF_ID:T");
    l->adiciona("D130", "D100", "COD_PART_CONSG:T COD_PART_RED:T IND_FRT_RED:E[0,1,2,9] COD_MUN_ORIG:T COD_MUN_DEST:T VEIC_ID:T "
                                "VL_LIQ_FRT:M VL_SEC_CAT:M VL_DESP:M VL_PEDG:M VL_OUT:M VL_FRT:M UF_ID:T");
    l->adiciona("D140", "D100", "COD_PART_CONSG:T COD_MUN_ORIG:T COD_MUN_DEST:T IND_VEIC:N VEIC_ID:T IND_NAV:N VIAGEM:T "
                                "VL_FRT_LIQ:M VL_DESP_PORT:M VL_DESP_CAR_DESC:M VL_OUT:M VL_FRT_BRT:M VL_FRT_MM:M");
    l->adiciona("D150", "D100", "COD_MUN_ORIG:T COD_MUN_DEST:T VEIC_ID:T VIAGEM:T IND_TFA:E[0,1,2|9] VL_PESO_TX:M VL_TX_TERR:M "
                                "VL_TX_RED:M VL_OUT:M VL_TX_ADV:M");
    l->adiciona("D160", "D100", "DESPACHO:T CNPJ_CPF_REM:T IE_REM:T COD_MUN_ORI:T CNPJ_CPF_DEST:T IE_DEST:T COD_MUN_DEST:T");
    l->adiciona("D161", "D160", "IND_CARGA:E[0,1,2,3,4,5|9] CNPJ_CPF_COL:T IE_COL:T COD_MUN_COL:T CNPJ_CPF_ENTG:T IE_ENTG:T COD_MUN_ENTG:T");
    l->adiciona("D162", "D160", "COD_MOD:T SER:T NUM_DOC:T DT_DOC:D VL_DOC:M VL_MERC:M QTD_VOL:N PESO_BRT:M PESO_LIQ:M");
    l->adiciona("D170", "D100", "COD_PART_CONSG:T COD_PART_RED:T COD_MUN_ORIG:T COD_MUN_DEST:T OTM:T IND_NAT_FRT:N VL_LIQ_FRT:M "
                                "VL_GRIS:M VL_PDG:M VL_OUT:M VL_FRT:M VEIC_ID:T UF_ID:T");
    l->adiciona("D180", "D100", "NUM_SEQ:T IND_EMIT:N CNPJ_CPF_EMIT:T UF_EMIT:T IE_EMIT:T COD_MUN_ORIG:T CNPJ_CPF_TOM:T UF_TOM:T "
                                "IE_TOM:T COD_MUN_DEST:T COD_MOD:T SER:T SUB:T NUM_DOC:T DT_DOC:D VL_DOC:M");
    // A CFOP typed with punctuation is cleaned in the record before the line is made: "5.353"
    // becomes "5353". Only D190 does this; the other registers of the block take CFOP as given.
    l->adiciona("D190", "D100", "CST_ICMS:T CFOP:T ALIQ_ICMS:M VL_OPR:M VL_BC_ICMS:M VL_ICMS:M VL_RED_BC:M COD_OBS:T")
        .antesDaLinha = [](BlocoSped&, Registro& r) { r["CFOP"] = LimpaCFOP(r.texto("CFOP")); };
    l->adiciona("D195", "D100", "COD_OBS:T TXT_COMPL:T");
    l->adiciona("D197", "D195", "COD_AJ:T DESCR_COMPL_AJ:T COD_ITEM:T VL_BC_ICMS:M ALIQ_ICMS:M6.2 VL_ICMS:M VL_OUTROS:M");
    l->adiciona("D300", "D001", "COD_MOD:T SER:T SUB:T NUM_DOC_INI:T NUM_DOC_FIN:T CST_ICMS:T3 CFOP:T4 ALIQ_ICMS:M DT_DOC:D VL_OPR:M "
                                "VL_DESC:M VL_SERV:M VL_SEG:M VL_OUT_DESP:M VL_BC_ICMS:M VL_ICMS:M VL_RED_BC:M COD_OBS:T COD_CTA:T");
    l->adiciona("D301", "D300", "NUM_DOC_CANC:T");
    l->adiciona("D310", "D300", "COD_MUN_ORIG:T VL_SERV:M VL_BC_ICMS:M VL_ICMS:M");
    l->adiciona("D350", "D001", "COD_MOD:T ECF_MOD:T ECF_FAB:T ECF_CX:T");
    l->adiciona("D355", "D350", "DT_DOC:D CRO:N3 CRZ:N6 NUM_COO_FIN:N6 GT_FIN:M VL_BRT:M");
    l->adiciona("D360", "D355", "VL_PIS:M VL_COFINS:M");
    l->adiciona("D365", "D355", "COD_TOT_PAR:T VLR_ACUM_TOT:M NR_TOT:T DESCR_NR_TOT:T");
    l->adiciona("D370", "D365", "COD_MUN_ORIG:T VL_SERV:M QTD_BILH:N VL_BC_ICMS:M VL_ICMS:M");
    l->adiciona("D390", "D355", "CST_ICMS:T3 CFOP:T4 ALIQ_ICMS:M VL_OPR:M VL_BC_ISSQN:M ALIQ_ISSQN:M VL_ISSQN:M VL_BC_ICMS:M VL_ICMS:M COD_OBS:T");
    l->adiciona("D400", "D001", "COD_PART:T COD_MOD:T " + cs("COD_SIT") + " SER:T SUB:T NUM_DOC:T DT_DOC:D VL_DOC:M VL_DESC:M "
                                "VL_SERV:M VL_BC_ICMS:M VL_ICMS:M VL_PIS:M VL_COFINS:M COD_CTA:T");
    l->adiciona("D410", "D400", "COD_MOD:T SER:T SUB:T NUM_DOC_INI:T NUM_DOC_FIN:T DT_DOC:D CST_ICMS:T3 CFOP:T4 ALIQ_ICMS:M VL_OPR:M "
                                "VL_DESC:M VL_SERV:M VL_BC_ICMS:M VL_ICMS:M");
    l->adiciona("D411", "D410", "NUM_DOC_CANC:T");
    l->adiciona("D420", "D400", "COD_MUN_ORIG:T VL_SERV:M VL_BC_ICMS:M VL_ICMS:M");
    auto& d500 = l->adiciona("D500", "D001",
        "IND_OPER:N IND_EMIT:N COD_PART:T COD_MOD:T " + cs("COD_SIT") + " SER:T SUB:T NUM_DOC:T DT_DOC:D DT_A_P:D VL_DOC:Mc "
        "VL_DESC:Mc VL_SERV:Mc VL_SERV_NT:Mc VL_TERC:Mc VL_DA:Mc VL_BC_ICMS:Mc VL_ICMS:Mc COD_INF:T VL_PIS:M? VL_COFINS:M? "
        "COD_CTA:T TP_ASSINANTE:Nc");
    d500.situacao = [](const BlocoSped&, const Registro& r) { return anulado(r) ? 1 : 0; };
    d500.antesDaLinha = [](BlocoSped&, Registro& r) {
        const int64_t tp = r.inteiro("TP_ASSINANTE");
        // 1 to 6 pass and other values become 0: 7 gives 0, and so does -1. Nothing is reported,
        // so a value out of range does not stop the file.
        r["TP_ASSINANTE"] = tp >= 1 && tp <= 6 ? tp : int64_t(0);
    };
    l->adiciona("D510", "D500", "NUM_ITEM:T COD_ITEM:T COD_CLASS:T QTD:M3 UNID:T VL_ITEM:M VL_DESC:M CST_ICMS:T3 CFOP:T4 VL_BC_ICMS:M "
                                "ALIQ_ICMS:M VL_ICMS:M VL_BC_ICMS_UF:M VL_ICMS_UF:M IND_REC:E[0,1,2,3,4,5,9] COD_PART:T VL_PIS:M "
                                "VL_COFINS:M COD_CTA:T");
    l->adiciona("D530", "D500", "IND_SERV:E[0,1,2,3,4|9] DT_INI_SERV:D DT_FIN_SERV:D PER_FISCAL:T COD_AREA:T TERMINAL:T");
    l->adiciona("D590", "D500", "CST_ICMS:T3 CFOP:T4 ALIQ_ICMS:M6.2 VL_OPR:M VL_BC_ICMS:M VL_ICMS:M VL_BC_ICMS_UF:M VL_ICMS_UF:M "
                                "VL_RED_BC:M COD_OBS:T");
    l->adiciona("D600", "D001", "COD_MOD:T2 COD_MUN:N7 SER:T SUB:N? COD_CONS:T2 QTD_CONS:N DT_DOC:D VL_DOC:M VL_DESC:M "
                                "VL_SERV:M VL_SERV_NT:M VL_TERC:M VL_DA:M VL_BC_ICMS:M VL_ICMS:M VL_PIS:M VL_COFINS:M").verificaLista = [](BlocoSped& b, const Registro*) {
        // lanca ends the generation at the first list, whereas the profile refusals of block C go
        // through recusa, are only reported and let the remaining registers be checked. Profile 0
        // is PerfilA.
        if (b.contexto().perfil == 0)
            b.lanca(QStringLiteral("O RegistroD600, não deve ser gerado em movimentações de entrada nem saída, no PerfilA"));
    };
    l->adiciona("D610", "D600", "COD_CLASS:T4 COD_ITEM:T QTD:V3 UNID:T VL_ITEM:M VL_DESC:M CST_ICMS:T3 CFOP:T4 ALIQ_ICMS:M "
                                "VL_BC_ICMS:M VL_ICMS:M VL_BC_ICMS_UF:M VL_ICMS_UF:M VL_RED_BC:M VL_PIS:M VL_COFINS:M COD_CTA:T");
    l->adiciona("D690", "D600", "CST_ICMS:T3 CFOP:T4 ALIQ_ICMS:M VL_OPR:M VL_BC_ICMS:M VL_ICMS:M VL_BC_ICMS_UF:M VL_ICMS_UF:M "
                                "VL_RED_BC:M COD_OBS:T");
    l->adiciona("D695", "D001", "COD_MOD:T SER:T NRO_ORD_INI:N9 NRO_ORD_FIN:N9 DT_DOC_INI:D DT_DOC_FIN:D NOM_MEST:T CHV_COD_DIG:T");
    l->adiciona("D696", "D695", "CST_ICMS:T3 CFOP:T4 ALIQ_ICMS:M6.2 VL_OPR:M VL_BC_ICMS:M VL_ICMS:M VL_BC_ICMS_UF:M VL_ICMS_UF:M "
                                "VL_RED_BC:M COD_OBS:T");
    l->adiciona("D697", "D696", "UF:T2 VL_BC_ICMS:M VL_ICMS:M");
    l->adiciona("D990", "", "QTD_LIN_D:N");
    l->conclui();
    // Names the ten direct children of D100 in ascending order of code. D120, D161, D162 and D197
    // are absent because they belong to their own parents: D110, D160 and D195.
    l->ordemFilhos("D100", {"D101", "D110", "D130", "D140", "D150", "D160", "D170", "D180", "D190", "D195"});
    return l;
}

LayoutBloco* criaBlocoE()
{
    auto* l = new LayoutBloco;
    const QString indProcN = QStringLiteral("IND_PROC:E[0,1,2,3,9|9]");
    // Common start of E116, E250 and E316, closed by a space so that MES_REF can be appended. In
    // E116 and E250 that field needs version 004 and the register version 003; in E316 it has no
    // condition, and its ancestor E300 already needs version 010.
    const QString obrigacao = QStringLiteral("COD_OR:T VL_OR:M DT_VCTO:D COD_REC:T NUM_PROC:T IND_PROC:E[0,1,2,3,9] PROC:T TXT_COMPL:T ");
    l->adiciona("E001", "", "IND_MOV:N");
    l->adiciona("E100", "E001", "DT_INI:D DT_FIN:D");
    l->adiciona("E110", "E100", "VL_TOT_DEBITOS:M VL_AJ_DEBITOS:M VL_TOT_AJ_DEBITOS:M VL_ESTORNOS_CRED:M VL_TOT_CREDITOS:M "
                                "VL_AJ_CREDITOS:M VL_TOT_AJ_CREDITOS:M VL_ESTORNOS_DEB:M VL_SLD_CREDOR_ANT:M VL_SLD_APURADO:M "
                                "VL_TOT_DED:M VL_ICMS_RECOLHER:M VL_SLD_CREDOR_TRANSPORTAR:M DEB_ESP:M", true);
    l->adiciona("E111", "E110", "COD_AJ_APUR:T DESCR_COMPL_AJ:T VL_AJ_APUR:M");
    l->adiciona("E112", "E111", "NUM_DA:T NUM_PROC:T " + indProcN + " PROC:T TXT_COMPL:T");
    // CHV_DOCe has two places: before COD_ITEM in version 003, and at the end of the line in the
    // other versions, then only for periods from 2017 on. A 2016 file in version 010 has no key
    // field in E113.
    l->adiciona("E113", "E111", "COD_PART:T COD_MOD:T SER:T SUB:T NUM_DOC:T DT_DOC:D CHV_DOCe:T@v=003 COD_ITEM:T VL_AJ_ITEM:M "
                                "CHV_DOCe:T@v!=003@ini>=2017-01-01");
    l->adiciona("E115", "E110", "COD_INF_ADIC:T VL_INF_ADIC:M DESCR_COMPL_AJ:T");
    l->adiciona("E116", "E110", obrigacao + "MES_REF:T@v>=004 @v>=003");
    l->adiciona("E200", "E001", "UF:T DT_INI:D DT_FIN:D");
    l->adiciona("E210", "E200", "IND_MOV_ST:N VL_SLD_CRED_ANT_ST:M VL_DEVOL_ST:M VL_RESSARC_ST:M VL_OUT_CRED_ST:M VL_AJ_CREDITOS_ST:M "
                                "VL_RETENCAO_ST:M VL_OUT_DEB_ST:M VL_AJ_DEBITOS_ST:M VL_SLD_DEV_ANT_ST:M VL_DEDUCOES_ST:M "
                                "VL_ICMS_RECOL_ST:M VL_SLD_CRED_ST_TRANSPORTAR:M DEB_ESP_ST:M");
    l->adiciona("E220", "E210", "COD_AJ_APUR:T DESCR_COMPL_AJ:T VL_AJ_APUR:M");
    l->adiciona("E230", "E220", "NUM_DA:T NUM_PROC:T " + indProcN + " PROC:T TXT_COMPL:T");
    l->adiciona("E240", "E220", "COD_PART:T COD_MOD:T SER:T SUB:T NUM_DOC:T DT_DOC:D COD_ITEM:T VL_AJ_ITEM:M CHV_DOCe:T@v>=005");
    l->adiciona("E250", "E210", obrigacao + "MES_REF:T@v>=004 @v>=003");
    l->adiciona("E300", "E001", "UF:T DT_INI:D DT_FIN:D @v>=010");
    // Two lines in one declaration, divided by the end date of the period. Eight fields are
    // common; up to 2016-12-31 five more make 13, afterwards thirteen more make 21, with DIFAL and
    // FCP totals apart. VL_TOT_DEB_FCP, VL_TOT_CRED_FCP and DEB_ESP_DIFAL are declared twice
    // because their place differs; the conditions of each pair exclude each other, so no name
    // occurs twice in one file.
    l->adiciona("E310", "E300",
        "IND_MOV_FCP_DIFAL:N VL_SLD_CRED_ANT_DIFAL:M VL_TOT_DEBITOS_DIFAL:M VL_OUT_DEB_DIFAL:M "
        "VL_TOT_DEB_FCP:M@fin<=2016-12-31 VL_TOT_CREDITOS_DIFAL:M VL_TOT_CRED_FCP:M@fin<=2016-12-31 VL_OUT_CRED_DIFAL:M "
        "VL_SLD_DEV_ANT_DIFAL:M VL_DEDUCOES_DIFAL:M VL_RECOL:M@fin<=2016-12-31 VL_SLD_CRED_TRANSPORTAR:M@fin<=2016-12-31 "
        "DEB_ESP_DIFAL:M@fin<=2016-12-31 VL_RECOL_DIFAL:M@fin>2016-12-31 VL_SLD_CRED_TRANSPORTAR_DIFAL:M@fin>2016-12-31 "
        "DEB_ESP_DIFAL:M@fin>2016-12-31 VL_SLD_CRED_ANT_FCP:M@fin>2016-12-31 VL_TOT_DEB_FCP:M@fin>2016-12-31 "
        "VL_OUT_DEB_FCP:M@fin>2016-12-31 VL_TOT_CRED_FCP:M@fin>2016-12-31 VL_OUT_CRED_FCP:M@fin>2016-12-31 "
        "VL_SLD_DEV_ANT_FCP:M@fin>2016-12-31 VL_DEDUCOES_FCP:M@fin>2016-12-31 VL_RECOL_FCP:M@fin>2016-12-31 "
        "VL_SLD_CRED_TRANSPORTAR_FCP:M@fin>2016-12-31 DEB_ESP_FCP:M@fin>2016-12-31");
    l->adiciona("E311", "E310", "COD_AJ_APUR:T DESCR_COMPL_AJ:T VL_AJ_APUR:M");
    l->adiciona("E312", "E311", "NUM_DA:T NUM_PROC:T " + indProcN + " PROC:T TXT_COMPL:T");
    l->adiciona("E313", "E311", "COD_PART:T COD_MOD:T SER:T SUB:T NUM_DOC:T CHV_DOCe:T DT_DOC:D COD_ITEM:T VL_AJ_ITEM:M");
    l->adiciona("E316", "E310", obrigacao + "MES_REF:T");
    l->adiciona("E500", "E001", "IND_APUR:E[0,1] DT_INI:D DT_FIN:D");
    l->adiciona("E510", "E500", "CFOP:T4 CST_IPI:T VL_CONT_IPI:M VL_BC_IPI:M VL_IPI:M");
    l->adiciona("E520", "E500", "VL_SD_ANT_IPI:M VL_DEB_IPI:M VL_CRED_IPI:M VL_OD_IPI:M VL_OC_IPI:M VL_SC_IPI:M VL_SD_IPI:M");
    l->adiciona("E530", "E520", "IND_AJ:E[0,1] VL_AJ:M COD_AJ:T IND_DOC:E[0,1,2,3|9] NUM_DOC:T DESCR_AJ:T");
    l->adiciona("E531", "E530", "COD_PART:T COD_MOD:T SER:T SUB:T NUM_DOC:T DT_DOC:D COD_ITEM:T VL_AJ_ITEM:M CHV_NFE:T");
    l->adiciona("E990", "", "QTD_LIN_E:N");
    l->conclui();
    return l;
}

LayoutBloco* criaBlocoG()
{
    auto* l = new LayoutBloco;
    l->adiciona("G001", "", "IND_MOV:N");
    // In version 003 the line also has MODO_CIAP and SALDO_FN_ICMS; from 004 on both drop out and
    // the fields behind them move up. The last condition, standing alone, keeps the whole register
    // out of files before 003.
    l->adiciona("G110", "G001", "$INI:D $FIN:D MODO_CIAP:T@v=003 SALDO_IN_ICMS:M SALDO_FN_ICMS:M@v=003 SOM_PARC:M VL_TRIB_EXP:M "
                                "VL_TOTAL:M IND_PER_SAI:V8 ICMS_APROP:M SOM_ICMS_OC:M @v>=003");
    // VL_PARC_APROP stands here only in version 003. From 004 on the name is found in G126
    // instead, a register that begins with that version, so where the caller fills it depends on
    // the version.
    l->adiciona("G125", "G110", "COD_IND_BEM:T DT_MOV:D TIPO_MOV:E[SI,IM,IA,CI,MC,BA,AT,PE,OT] VL_IMOB_ICMS_OP:M VL_IMOB_ICMS_ST:M "
                                "VL_IMOB_ICMS_FRT:M VL_IMOB_ICMS_DIF:M NUM_PARC:N3 VL_PARC_PASS:M VL_PARC_APROP:M@v=003 @v>=003");
    l->adiciona("G126", "G125", "DT_INI:D DT_FIN:D NUM_PARC:N3 VL_PARC_PASS:M VL_TRIB_OC:M VL_TOTAL:M IND_PER_SAI:V8 VL_PARC_APROP:M @v>=004");
    l->adiciona("G130", "G125", "IND_EMIT:N COD_PART:T COD_MOD:T SERIE:T NUM_DOC:T CHV_NFE_CTE:T DT_DOC:D NUM_DA:T@v>=014");
    l->adiciona("G140", "G130", "NUM_ITEM:T3 COD_ITEM:T QTDE:V5@v>=014 UNID:T@v>=014 VL_ICMS_OP_APLICADO:M@v>=014 "
                                "VL_ICMS_ST_APLICADO:M@v>=014 VL_ICMS_FRT_APLICADO:M@v>=014 VL_ICMS_DIF_APLICADO:M@v>=014")
        .antesDaLinha = [](BlocoSped& b, Registro& r) {
        // The items live in block 0, which this layout does not know; the callback is how it asks
        // for them. An item that is not there is reported, whatever the version.
        b.VerificaFmt(b.existeItem && b.existeItem(r.texto("COD_ITEM")),
                      QStringLiteral("(G-G140) ITENS: O código do item \"%s\" não existe no registro 0200!"), r.texto("COD_ITEM"));
    };
    l->adiciona("G990", "", "QTD_LIN_G:N");
    l->conclui();
    return l;
}

LayoutBloco* criaBlocoH()
{
    auto* l = new LayoutBloco;
    l->adiciona("H001", "", "IND_MOV:N");
    // MOT_INV looks at the end of the period, H020 and H030 below at its start. Within one
    // calendar month both give the same answer: June 2012 ends on 06-30 and fails, July begins on
    // 07-01 and passes. All three also need version 005.
    l->adiciona("H005", "H001", "DT_INV:D VL_INV:M MOT_INV:E[01,02,03,04,05,06|01]@v>=005@fin>=2012-07-01");
    l->adiciona("H010", "H005", "COD_ITEM:T UNID:T QTD:V3 VL_UNIT:V6 VL_ITEM:M IND_PROP:N COD_PART:T TXT_COMPL:T COD_CTA:T "
                                "VL_ITEM_IR:M@ini>=2015-01-01");
    l->adiciona("H020", "H010", "CST_ICMS:T3 BC_ICMS:M VL_ICMS:M @v>=005 @ini>=2012-07-01");
    l->adiciona("H030", "H010", "VL_ICMS_OP:M6 VL_BC_ICMS_ST:M6 VL_ICMS_ST:M6 VL_FCP:M6 @v>=005 @ini>=2012-07-01");
    l->adiciona("H990", "", "QTD_LIN_H:N");
    l->conclui();
    return l;
}

// Checks of block K: each failure stops the file.
void exige(bool ok, const QString& msg)
{
    // Throws at once, whereas the checks of the earlier blocks mostly report and go on; in a
    // component's run the exception passes through protegido, which drops the unfinished file. The
    // message is built by the caller before the test, so it is made even when ok is true.
    if (!ok) throw EFisSPEDException(msg);
}

const QString kDentroK100 = QStringLiteral("A data deve estar compreendida no período informado nos campos DT_INI e DT_FIN do Registro K100");

bool dentro(const QDate& d, const Registro* k100)
{
    // Both ends count. An invalid date or a null K100 gives false, so the record is refused and
    // the pointer is not followed. The bounds come from the K100 record and not from b.DT_INI and
    // b.DT_FIN, because a K100 may cover only part of the file's period.
    return d.isValid() && k100 && d >= k100->data("DT_INI") && d <= k100->data("DT_FIN");
}

std::function<void(BlocoSped&, Registro&)> quantidadePositiva(const char* reg)
{
    // The text is made once, when the layout is built, and copied into the hook. Zero is refused
    // too, since the test is > 0: QTD 0 stops the file, 0.001 passes.
    const QString msg = QStringLiteral("Não é admitida quantidade negativa, valor deve ser maior que zero, informado em QTD do Registro %1")
                            .arg(QLatin1String(reg));
    return [msg](BlocoSped&, Registro& r) { exige(r.real("QTD") > 0, msg); };
}

LayoutBloco* criaBlocoK()
{
    auto* l = new LayoutBloco;
    l->adiciona("K001", "", "IND_MOV:N");
    l->adiciona("K100", "K001", "DT_INI:D DT_FIN:D").antesDaLinha = [](BlocoSped& b, Registro& r) {
        // The K100 period has to lie inside the file's, ends included: in a January file, 01/01 to
        // 31/01 and 10/01 to 20/01 both pass. b.DT_INI is the file's date and r.data("DT_INI") the
        // record's, in spite of the like names.
        const QDate i = r.data("DT_INI"), f = r.data("DT_FIN");
        exige(i.isValid() && i >= b.DT_INI && i <= b.DT_FIN, QStringLiteral("A data inicial está fora do periodo do EFD!"));
        exige(f.isValid() && f >= b.DT_INI && f <= b.DT_FIN, QStringLiteral("A data final está fora do periodo do EFD!"));
    };
    l->adiciona("K200", "K100", "DT_EST:D COD_ITEM:T QTD:V3 IND_EST:N COD_PART:T").antesDaLinha = [](BlocoSped&, Registro& r) {
        exige(r.data("DT_EST") == r.pai()->data("DT_FIN"),
              QStringLiteral("A data do estoque deve ser igual à data final do período de apuração – campo DT_FIN do Registro K100"));
        const int64_t ind = r.inteiro("IND_EST");
        // Reads as an implication: if IND_EST is 1 or 2, COD_PART must be filled. With 0 the first
        // half is true and COD_PART does not matter. Blanks alone count as empty.
        exige(!(ind == 1 || ind == 2) || !r.texto("COD_PART").trimmed().isEmpty(),
              QStringLiteral("O campo COD_PART será obrigatório conforme informação do campo IND_EST"));
    };
    l->adiciona("K210", "K100", "DT_INI_OS:D DT_FIN_OS:D COD_DOC_OS:T COD_ITEM_ORI:T QTD_ORI:Vq").antesDaLinha = [](BlocoSped& b, Registro& r) {
        // The order data is optional as a whole: with COD_DOC_OS and both dates empty, none of the
        // tests fires. Once one of the three is given, the tests pull in the others: an end date
        // needs a start, a start needs a document, and a document needs an end date inside the
        // K100 period.
        const QDate i = r.data("DT_INI_OS"), f = r.data("DT_FIN_OS");
        const bool doc = !r.texto("COD_DOC_OS").isEmpty();
        const Registro* k100 = r.pai();
        if ((doc || f.isValid()) && !i.isValid())
            b.lanca(QStringLiteral("O campo DT_INI_OS será obrigatório quando informado o campo COD_DOC_OS ou DT_FIN_OS"));
        if (i.isValid() && !doc) b.lanca(QStringLiteral("O campo COD_DOC_OS será obrigatório quando informado o campo DT_INI_OS."));
        // The start has only an upper limit: for a K100 of January, an order opened on 20/12 and
        // finished on 10/01 passes, one opened on 01/02 does not. The end is tested against both
        // limits on the next line.
        if (doc && i > k100->data("DT_FIN")) b.lanca(QStringLiteral("O campo DT_INI_OS deve ser menor ou igual a DT_FIN do registro K100."));
        if (doc && !dentro(f, k100)) b.lanca(QStringLiteral("O campo DT_FIN_OS deve estar compreendido no período de apuração do Registro K100"));
        // Needed although both dates passed the tests above: 15/01 and 10/01 each fit a January
        // K100, but are in the wrong order.
        if (i.isValid() && f.isValid() && i > f) b.lanca(QStringLiteral("O campo DT_INI_OS não pode ser maior do que o campo DT_FIN_OS"));
    };
    l->adiciona("K215", "K210", "COD_ITEM_DES:T QTD_DES:Vq");
    l->adiciona("K220", "K100", "DT_MOV:D COD_ITEM_ORI:T COD_ITEM_DEST:T QTD_ORI:Vq QTD_DEST:Vq@ini>=2018-01-01")
        .antesDaLinha = [](BlocoSped&, Registro& r) { exige(dentro(r.data("DT_MOV"), r.pai()), kDentroK100); };
    // Makes the hook for a register with a start, an end and a document number; K230 and K290 use
    // it with different messages. [=] is needed: m1 and m2 refer to temporaries that end with the
    // statement, so the closure takes its own copies, while the field names are literals that live
    // on.
    auto ordem = [](const char* ini, const char* fim, const char* doc, const QString& m1, const QString& m2) {
        return [=](BlocoSped&, Registro& r) {
            const bool temDoc = !r.texto(doc).isEmpty();
            // Cases: all three empty passes; start and document without an end passes, as an order
            // still open; an end alone fails here for lack of a start; a start alone passes here
            // and fails the next test for lack of a document.
            exige(!(temDoc || r.data(fim).isValid()) || r.data(ini).isValid(), m1);
            exige(!(r.data(ini).isValid() || r.data(fim).isValid()) || temDoc, m2);
        };
    };
    l->adiciona("K230", "K100", "DT_INI_OP:D DT_FIN_OP:D COD_DOC_OP:T COD_ITEM:T QTD_ENC:Vq").antesDaLinha =
        ordem("DT_INI_OP", "DT_FIN_OP", "COD_DOC_OP",
              QStringLiteral("O campo DT_INI_OS será obrigatório conforme informação do campo COD_DOC_OP ou DT_FIN_OP"),
              QStringLiteral("O campo COD_DOC_OP será obrigatório conforme informação do campo DT_INI_OS ou DT_FIN_OS"));
    l->adiciona("K235", "K230", "DT_SAIDA:D COD_ITEM:T QTD:Vq COD_INS_SUBST:T").antesDaLinha = [](BlocoSped&, Registro& r) {
        // An order without a start date sets no limit, and the exit date goes unchecked. With one,
        // the same day is enough: a start on 05/01 accepts exits on 05/01 and later. An empty
        // DT_SAIDA is then refused, as an invalid QDate sorts before the valid ones.
        const QDate ini = r.pai()->data("DT_INI_OP");
        exige(!ini.isValid() || r.data("DT_SAIDA") >= ini,
              QStringLiteral("A data de saída deve ser igual ou posterior ao início da produção, informado em DT_INI_OP do Registro K230"));
    };
    l->adiciona("K250", "K100", "DT_PROD:D COD_ITEM:T QTD:Vq")
        .antesDaLinha = [](BlocoSped&, Registro& r) { exige(dentro(r.data("DT_PROD"), r.pai()), kDentroK100); };
    l->adiciona("K255", "K250", "DT_CONS:D COD_ITEM:T QTD:Vq COD_INS_SUBST:T");
    l->adiciona("K260", "K100", "COD_OP_OS:T COD_ITEM:T DT_SAIDA:D QTD_SAIDA:Vq DT_RET:D QTD_RET:Vq")
        .antesDaLinha = [](BlocoSped&, Registro& r) {
        // Only the upper end is tested, so goods that left before the K100 period are accepted.
        exige(r.data("DT_SAIDA") <= r.pai()->data("DT_FIN"), QStringLiteral("A data de saída deve ser menor ou igual a DT_FIN do Registro K100"));
    };
    l->adiciona("K265", "K260", "COD_ITEM:T QTD_CONS:Vq QTD_RET:Vq");
    l->adiciona("K270", "K100", "DT_INI_AP:D DT_FIN_AP:D COD_OP_OS:T COD_ITEM:T QTD_COR_POS:Vq? QTD_COR_NEG:Vq? ORIGEM:T");
    l->adiciona("K275", "K270", "COD_ITEM:T QTD_COR_POS:Vq? QTD_COR_NEG:Vq? COD_INS_SUBST:T");
    l->adiciona("K280", "K100", "DT_EST:D COD_ITEM:T QTD_COR_POS:V3? QTD_COR_NEG:V3? IND_EST:N COD_PART:T")
        .antesDaLinha = [](BlocoSped&, Registro& r) {
        // Strictly before the start: for a K100 from 01/02, 31/01 passes and 01/02 does not.
        // isValid has to be asked as well, because an invalid QDate compares as smaller than a
        // valid one and would get through.
        exige(r.data("DT_EST").isValid() && r.data("DT_EST") < r.pai()->data("DT_INI"),
              QStringLiteral("A data do estoque que está sendo corrigido deve ser anterior à data informada no campo DT_INI do Registro K100"));
    };
    l->adiciona("K290", "K100", "DT_INI_OP:D DT_FIN_OP:D COD_DOC_OP:T").antesDaLinha =
        ordem("DT_INI_OP", "DT_FIN_OP", "COD_DOC_OP",
              QStringLiteral("O campo DT_INI_OP será obrigatório conforme informação do campo COD_DOC_OP ou DT_FIN_OP"),
              QStringLiteral("O campo COD_DOC_OP será obrigatório conforme informação do campo DT_INI_OP ou DT_FIN_OP"));
    l->adiciona("K291", "K290", "COD_ITEM:T QTD:Vq").antesDaLinha = quantidadePositiva("K291");
    l->adiciona("K292", "K290", "COD_ITEM:T QTD:Vq").antesDaLinha = quantidadePositiva("K292");
    l->adiciona("K300", "K100", "DT_PROD:D")
        .antesDaLinha = [](BlocoSped&, Registro& r) { exige(dentro(r.data("DT_PROD"), r.pai()), kDentroK100); };
    l->adiciona("K301", "K300", "COD_ITEM:T QTD:Vq").antesDaLinha = quantidadePositiva("K301");
    l->adiciona("K302", "K300", "COD_ITEM:T QTD:Vq").antesDaLinha = quantidadePositiva("K302");
    l->adiciona("K990", "", "QTD_LIN_K:N");
    l->conclui();
    return l;
}

LayoutBloco* criaBloco1()
{
    auto* l = new LayoutBloco;
    l->adiciona("1001", "", "IND_MOV:N");
    // The fields at the end follow the version: 9 in version 012, 12 in 013 with the three
    // IND_GIAF, 13 from 014 on.
    l->adiciona("1010", "1001", "IND_EXP:T IND_CCRF:T IND_COMB:T IND_USINA:T IND_VA:T IND_EE:T IND_CART:T IND_FORM:T IND_AER:T "
                                "IND_GIAF1:T@v>=013 IND_GIAF3:T@v>=013 IND_GIAF4:T@v>=013 IND_REST_RESSARC_COMPL_ICMS:T@v>=014");
    // TP_CHC has no 05 and no 15, so from the fifth entry on the place in the list and the code
    // are different numbers, unlike in kCodSit.
    l->adiciona("1100", "1001", "IND_DOC:N NRO_DE:T DT_DE:D NAT_EXP:N NRO_RE:T DT_RE:D CHC_EMB:T DT_CHC:D DT_AVB:D "
                                "TP_CHC:E[01,02,03,04,06,07,08,09,10,11,12,13,14,16,17,18,19,20,91,92,93,99] PAIS:T");
    l->adiciona("1105", "1100", "COD_MOD:T SERIE:T NUM_DOC:T CHV_NFE:T DT_DOC:D COD_ITEM:T");
    l->adiciona("1110", "1105", "COD_PART:T COD_MOD:T SER:T NUM_DOC:T DT_DOC:D CHV_NFE:T NR_MEMO:T QTD:V3 UNID:T");
    l->adiciona("1200", "1001", "COD_AJ_APUR:T SLD_CRED:M CRED_APR:M CRED_RECEB:M CRED_UTIL:M SLD_CRED_FIM:M");
    l->adiciona("1210", "1200", "TIPO_UTIL:T NR_DOC:T VL_CRED_UTIL:M CHV_DOCe:T");
    l->adiciona("1250", "1001", "VL_CREDITO_ICMS_OP:M VL_ICMS_ST_REST:M VL_FCP_ST_REST:M VL_ICMS_ST_COMPL:M VL_FCP_ST_COMPL:M");
    l->adiciona("1255", "1250", "COD_MOT_REST_COMPL:T VL_CREDITO_ICMS_OP_MOT:M VL_ICMS_ST_REST_MOT:M VL_FCP_ST_REST_MOT:M "
                                "VL_ICMS_ST_COMPL_MOT:M VL_FCP_ST_COMPL_MOT:M");
    // The eight volumes are declared once for 1300 (product and date) and 1310 (tank), so that
    // both lines keep the same columns. The text is appended last and therefore needs no closing
    // space.
    const QString volumes = QStringLiteral("ESTQ_ABERT:V3 VOL_ENTR:V3 VOL_DISP:V3 VOL_SAIDAS:V3 ESTQ_ESCR:V3 VAL_AJ_PERDA:V3 "
                                           "VAL_AJ_GANHO:V3 FECH_FISICO:V3");
    l->adiciona("1300", "1001", "COD_ITEM:T DT_FECH:D " + volumes);
    l->adiciona("1310", "1300", "NUM_TANQUE:T " + volumes);
    l->adiciona("1320", "1310", "NUM_BICO:T NR_INTERV:T MOT_INTERV:T NOM_INTERV:T CNPJ_INTERV:T CPF_INTERV:T VAL_FECHA:V3 "
                                "VAL_ABERT:V3 VOL_AFERI:V3 VOL_VENDAS:V3");
    l->adiciona("1350", "1001", "SERIE:T FABRICANTE:T MODELO:T TIPO_MEDICAO:N");
    l->adiciona("1360", "1350", "NUM_LACRE:T DT_APLICACAO:D");
    l->adiciona("1370", "1350", "NUM_BICO:T COD_ITEM:T NUM_TANQUE:T");
    l->adiciona("1390", "1001", "COD_PROD:T2");
    l->adiciona("1391", "1390", "DT_REGISTRO:D QTD_MOID:M ESTQ_INI:M QTD_PRODUZ:M ENT_ANID_HID:M OUTR_ENTR:M PERDA:M CONS:M "
                                "SAI_ANI_HID:M SAIDAS:M ESTQ_FIN:M ESTQ_INI_MEL:M PROD_DIA_MEL:M UTIL_MEL:M PROD_ALC_MEL:M OBS:T "
                                "COD_ITEM:T@v>=014 TP_RESIDUO:N2?@v>=014 QTD_RESIDUO:M@v>=014");
    l->adiciona("1400", "1001", "COD_ITEM_IPM:T MUN:T VALOR:M");
    l->adiciona("1500", "1001", "IND_OPER:T IND_EMIT:T COD_PART:T COD_MOD:T " + cs("COD_SIT") + " SER:T SUB:T "
                                "COD_CONS:E[01,02,03,04,05,06,07,08] NUM_DOC:T DT_DOC:D DT_E_S:D VL_DOC:M VL_DESC:M VL_FORN:M "
                                "VL_SERV_NT:M VL_TERC:M VL_DA:M VL_BC_ICMS:M VL_ICMS:M VL_BC_ICMS_ST:M VL_ICMS_ST:M COD_INF:T "
                                "VL_PIS:M VL_COFINS:M TP_LIGACAO:E[1,1,2,3|1] "
                                "COD_GRUPO_TENSAO:E[,01,02,03,04,05,06,07,08,09,10,11,12,13,14]");
    l->adiciona("1510", "1500", "NUM_ITEM:T COD_ITEM:T COD_CLASS:T4 QTD:V3 UNID:T VL_ITEM:M VL_DESC:M CST_ICMS:T3 CFOP:T4 "
                                "VL_BC_ICMS:M ALIQ_ICMS:M VL_ICMS:M VL_BC_ICMS_ST:M ALIQ_ST:M VL_ICMS_ST:M IND_REC:N COD_PART:T "
                                "VL_PIS:M VL_COFINS:M COD_CTA:T");
    l->adiciona("1600", "1001", "COD_PART:T TOT_CREDITO:M TOT_DEBITO:M");
    l->adiciona("1700", "1001", "COD_DISP:E[00,01,02,03,04,05] COD_MOD:T2 SER:T4 SUB:T3 NUM_DOC_INI:T12 NUM_DOC_FIN:T12 NUM_AUT:T60")
        .antesDaLinha = [](BlocoSped& b, Registro& r) {
        // pre keeps its %s while the label is added behind it; VerificaFmt then puts the number
        // in. Text such as "12A" or an empty field is reported for each of the three numbers
        // separately, so NUM_AUT cannot be left out.
        const QString pre = QStringLiteral("(1-1700) Documento Fiscal: Numeração incorreta \"%s\" para ");
        b.VerificaFmt(soDigitos(r.texto("NUM_DOC_INI")), pre + QStringLiteral("Documento Inicial"), r.texto("NUM_DOC_INI"));
        b.VerificaFmt(soDigitos(r.texto("NUM_DOC_FIN")), pre + QStringLiteral("Documento Final"), r.texto("NUM_DOC_FIN"));
        b.VerificaFmt(soDigitos(r.texto("NUM_AUT")), pre + QStringLiteral("Número Autorização"), r.texto("NUM_AUT"));
    };
    l->adiciona("1710", "1700", "NUM_DOC_INI:T12 NUM_DOC_FIN:T12").antesDaLinha = [](BlocoSped& b, Registro& r) {
        const QString pre = QStringLiteral("(1-1710) Documento Fiscal Cancelado: Numeração incorreta \"%s\" para ");
        b.VerificaFmt(soDigitos(r.texto("NUM_DOC_INI")), pre + QStringLiteral("Documento Inicial"), r.texto("NUM_DOC_INI"));
        b.VerificaFmt(soDigitos(r.texto("NUM_DOC_FIN")), pre + QStringLiteral("Documento Final"), r.texto("NUM_DOC_FIN"));
    };
    l->adiciona("1800", "1001", "VL_CARGA:M? VL_PASS:M? VL_FAT:M? IND_RAT:V6? VL_ICMS_ANT:M? VL_BC_ICMS:M? VL_ICMS_APUR:M? "
                                "VL_BC_ICMS_APUR:M? VL_DIF:M?");
    // From here to 1926 the subtree repeats the shape of E100 to E116, one level deeper: 1910
    // holds the dates, 1920 the totals, 1921 the adjustments with 1922 and 1923 below, 1925 and
    // 1926 again under 1920. IND_PROC is plain text here, not the code list used in block E.
    l->adiciona("1900", "1001", "IND_APUR_ICMS:T1 DESCR_COMPL_OUT_APUR:T");
    l->adiciona("1910", "1900", "DT_INI:D DT_FIN:D");
    l->adiciona("1920", "1910", "VL_TOT_TRANSF_DEBITOS_OA:M VL_TOT_AJ_DEBITOS_OA:M VL_ESTORNOS_CRED_OA:M VL_TOT_TRANSF_CREDITOS_OA:M "
                                "VL_TOT_AJ_CREDITOS_OA:M VL_ESTORNOS_DEB_OA:M VL_SLD_CREDOR_ANT_OA:M VL_SLD_APURADO_OA:M "
                                "VL_TOT_DED:M VL_ICMS_RECOLHER_OA:M VL_SLD_CREDOR_TRANSP_OA:M DEB_ESP_OA:M");
    l->adiciona("1921", "1920", "COD_AJ_APUR:T DESCR_COMPL_AJ:T VL_AJ_APUR:M");
    l->adiciona("1922", "1921", "NUM_DA:T NUM_PROC:T IND_PROC:T PROC:T TXT_COMPL:T");
    l->adiciona("1923", "1921", "COD_PART:T COD_MOD:T SER:T SUB:T NUM_DOC:T DT_DOC:D COD_ITEM:T VL_AJ_ITEM:M CHV_DOCe:T");
    l->adiciona("1925", "1920", "COD_INF_ADIC:T VL_INF_ADIC:M DESCR_COMPL_AJ:T");
    l->adiciona("1926", "1920", "COD_OR:T VL_OR:M DT_VCTO:D COD_REC:T NUM_PROC:T IND_PROC:T PROC:T TXT_COMPL:T MES_REF:T");
    // 1960, 1970 and 1980 need both version 013 and the state PE; conditions written side by side
    // must all hold.
    l->adiciona("1960", "1001", "IND_AP:T2 G1_01:M G1_02:M G1_03:M G1_04:M G1_05:M G1_06:M G1_07:M G1_08:M G1_09:M G1_10:M G1_11:M "
                                "@v>=013 @uf=PE");
    l->adiciona("1970", "1001", "IND_AP:T2 G3_01:M G3_02:M G3_03:M G3_04:M G3_05:M G3_06:M G3_07:M G3_T:M G3_08:M G3_09:M @v>=013 @uf=PE");
    l->adiciona("1975", "1970", "ALIQ_IMP_BASE:M G3_10:M G3_11:M G3_12:M");
    l->adiciona("1980", "1001", "IND_AP:T2 G4_01:M G4_02:M G4_03:M G4_04:M G4_05:M G4_06:M G4_07:M G4_08:M G4_09:M G4_10:M G4_11:M "
                                "G4_12:M @v>=013 @uf=PE");
    l->adiciona("1990", "", "QTD_LIN_1:N");
    l->conclui();
    return l;
}

} // namespace

namespace FisEFD {

QString LimpaCFOP(const QString& cfop)
{
    // Drops blanks, brackets, commas, hyphens, dots and slashes wherever they stand and copies the
    // rest: "5.102" gives "5102". Neither the length nor the remaining characters are checked, and
    // an empty text comes back empty.
    QString r;
    r.reserve(cfop.size());
    for (QChar c : cfop)
        if (!QStringLiteral(" (),-./").contains(c)) r += c;
    return r;
}

namespace {

// Every field checked against the guide's field table; the registers outside block 0 refer to its
// items and participants.
LayoutBloco* comGuia(LayoutBloco* l, bool referencias)
{
    // The builders have run conclui by now, so the guide is laid over finished layouts. The path
    // starts with :/ and is looked up in Qt's resources, so the table has to be registered there.
    // The same pointer goes back, which lets the call wrap a builder.
    l->aplicaGuia(QStringLiteral(":/sped/efd-icms-ipi-015-campos.csv"), referencias);
    return l;
}

} // namespace

// The first call, whatever block it asks for, builds all nine layouts; later calls only choose. If
// a builder throws, its static stays unset and the next call tries again. The layouts are not
// deleted, so references remain valid even while other statics are destroyed at exit. Since all
// callers share them, a hook must keep no state about one file and takes what it needs from its
// arguments.
const LayoutBloco& LayoutFiscal(char bloco)
{
    static const LayoutBloco* b0 = comGuia(criaBloco0(), false);
    static const LayoutBloco* bB = comGuia(criaBlocoB(), true);
    static const LayoutBloco* bC = comGuia(criaBlocoC(), true);
    static const LayoutBloco* bD = comGuia(criaBlocoD(), true);
    static const LayoutBloco* bE = comGuia(criaBlocoE(), true);
    static const LayoutBloco* bG = comGuia(criaBlocoG(), true);
    static const LayoutBloco* bH = comGuia(criaBlocoH(), true);
    static const LayoutBloco* bK = comGuia(criaBlocoK(), true);
    static const LayoutBloco* b1 = comGuia(criaBloco1(), true);
    switch (bloco) {
    case '0': return *b0;
    case 'B': return *bB;
    case 'C': return *bC;
    case 'D': return *bD;
    case 'E': return *bE;
    case 'G': return *bG;
    case 'H': return *bH;
    case 'K': return *bK;
    case '1': return *b1;
    }
    // Other letters end here, '9' too, since ComponenteSped writes block 9 itself, and so does a
    // lower-case 'c'.
    throw EFisSPEDException(QStringLiteral("Bloco %1 desconhecido.").arg(QLatin1Char(bloco)));
}

} // namespace FisEFD
