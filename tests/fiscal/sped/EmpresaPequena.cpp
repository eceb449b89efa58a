/*
 * Fills two SPED writers with one month of a small company's records, then reads a written file
 * back and recounts it. Each filler completes block 0, lets the caller change or add records, and
 * goes on to the remaining blocks. New records name no parent, so the order of creation is what
 * places items under their document. Document dates are counted from the writer's period, which
 * must be set before filling. Some blocks are written in slices on the way. The reading side works
 * on the plain lines, apart from the writers, so its totals are an independent check.
 */
#include "EmpresaPequena.h"


#include <QFile>
#include <QMap>

using namespace Sped;

namespace EmpresaPequena {

// Expects a writer whose period is set and whose generation has started, because block C is partly
// written in here. codVer goes into record 0000 and also decides whether the inventory gets its
// ICMS records.
void preencheFiscal(TFisSPEDFiscal& sped, const QString& codVer, const std::function<void(TFisSPEDFiscal&)>& aposBloco0)
{
    TBloco_0& b0 = sped.Bloco_0;
    // PegaRegistro returns the block's single record, so a later call can still change a field of
    // it, while each NovoRegistro call adds another record.
    Registro& r0000 = b0.PegaRegistro0000();
    r0000["COD_VER"] = codVer;
    r0000["COD_FIN"] = 0;
    r0000["NOME"] = "Comércio de Ferragens Balcão Ltda";
    // The check digits must hold. For the first, the weighted sum of the twelve digits is 102, the
    // remainder by 11 is 3, and 11 - 3 gives 8. For the second the sum is 120, the remainder 10,
    // and 11 - 10 gives 1, hence 81.
    r0000["CNPJ"] = "11222333000181";
    r0000["UF"] = "SP";
    r0000["IE"] = "110042490114";
    r0000["COD_MUN"] = 3550308;
    r0000["IND_PERFIL"] = "A";
    // With 0 here, files from 2020 would also need record 0002 with its classification.
    r0000["IND_ATIV"] = 1;
    b0.PegaRegistro0001()["IND_MOV"] = 0;
    Registro& r0005 = b0.PegaRegistro0005();
    r0005["FANTASIA"] = "Ferragens Balcão";
    r0005["CEP"] = "01310100";
    r0005["END"] = "Avenida Paulista";
    r0005["NUM"] = "1000";
    r0005["BAIRRO"] = "Bela Vista";
    r0005["FONE"] = "1133334444";
    r0005["EMAIL"] = "fiscal@balcao.com.br";
    Registro& r0100 = b0.PegaRegistro0100();
    r0100["NOME"] = "Escritório Contábil Exato";
    r0100["CPF"] = "52998224725";
    r0100["CRC"] = "1SP123456";
    r0100["CEP"] = "01001000";
    r0100["END"] = "Praça da Sé";
    r0100["NUM"] = "10";
    r0100["COD_MUN"] = 3550308;

    Registro& cli = b0.NovoRegistro0150();
    cli["COD_PART"] = "C1";
    cli["NOME"] = "Construtora Alfa | Filial";   // a delimiter inside a text never reaches the file
    cli["COD_PAIS"] = "01058";
    cli["CNPJ"] = "11444777000161";
    cli["COD_MUN"] = 3304557;
    // The line break is deliberate. Written as it stands, it would make lerLinhas cut the record
    // in two, and confereEstrutura would report the first half for not ending in a bar.
    cli["END"] = "Rua do Ouvidor\r\n2º andar";
    cli["NUM"] = "50";
    Registro& forn = b0.NovoRegistro0150();
    forn["COD_PART"] = "F1";
    forn["NOME"] = "Distribuidora Beta";
    forn["COD_PAIS"] = "01058";
    forn["CNPJ"] = "45723174000110";
    forn["IE"] = "0623079040081";
    forn["COD_MUN"] = 3106200;
    forn["END"] = "Avenida Afonso Pena";
    forn["NUM"] = "300";

    for (const char* u : {"UN", "CX"}) {
        // A unit that is already declared is left alone, so the list cannot produce it twice.
        if (b0.ExisteUNID(QString::fromLatin1(u))) continue;
        Registro& un = b0.NovoRegistro0190();
        un["UNID"] = u;
        un["DESCR"] = QString::fromLatin1(u) == QLatin1String("UN") ? "Unidade" : "Caixa";
    }
    // The notes use P1 and P2 and the inventory P1 and P3. An item code used in another block but
    // not declared here can make the writer refuse the file, so a new code has to be added to this
    // list first.
    const char* itens[][3] = {{"P1", "Martelo unha 27 mm", "82052000"}, {"P2", "Parafuso 6 mm cx 100", "73181500"},
                              {"P3", "Trena 5 m", "90178010"}};
    for (auto& i : itens) {
        Registro& it = b0.NovoRegistro0200();
        it["COD_ITEM"] = i[0];
        it["DESCR_ITEM"] = i[1];
        it["UNID_INV"] = "UN";
        it["TIPO_ITEM"] = 0;
        it["COD_NCM"] = i[2];
        it["COD_GEN"] = "82";
        it["ALIQ_ICMS"] = Currency(18);
        it["CEST"] = "0800100";
    }
    Registro& conv = b0.NovoRegistro0220();
    conv["UNID_CONV"] = "CX";
    conv["FAT_CONV"] = 100.0;
    Registro& nat = b0.NovoRegistro0400();
    nat["COD_NAT"] = "5102";
    nat["DESCR_NAT"] = "Venda de mercadoria";
    Registro& obs = b0.NovoRegistro0460();
    obs["COD_OBS"] = "OB1";
    obs["TXT"] = "Operação com substituição tributária";

    // The last point before anything is written: block 0 can still be corrected, and block C
    // records added here come ahead of the notes below. The test for an empty function is needed
    // because calling one throws.
    if (aposBloco0) aposBloco0(sped);

    // Block C: an incoming note, an outgoing note, a cancelled one, an NFC-e.
    TBloco_C& c = sped.Bloco_C;
    c.PegaRegistroC001()["IND_MOV"] = 0;
    // One row for each note. oper is 0 for incoming and 1 for outgoing, sit is 2 for a cancelled
    // note, dia is the day within the period's month and valor is in whole reais.
    struct Nota { int oper; const char* part; const char* mod; int sit; const char* num; const char* chave; int dia; int valor; };
    // The 44-digit keys are fixed text and do not follow the period. Their digits carry the
    // issuer's CNPJ, the model, the series and the number, so a changed num or mod needs a changed
    // key: for note 88 the part after the CNPJ reads 55, 001, 000000088.
    const Nota notas[] = {
        {0, "F1", "55", 0, "1501", "35190345723174000110550010000015011000015010", 4, 1200},
        {1, "C1", "55", 0, "88", "35190311222333000181550010000000881000000880", 12, 850},
        {1, "C1", "55", 2, "89", "35190311222333000181550010000000891000000890", 13, 0},
        {1, "", "65", 0, "4021", "35190311222333000181650010000040211000040210", 20, 45},
    };
    for (const Nota& n : notas) {
        // Only year and month come from the period. The days in the table stay at 20 or below, so
        // the date exists in whatever month is asked for.
        const QDate dia(sped.DT_INI().year(), sped.DT_INI().month(), n.dia);
        Registro& doc = c.NovoRegistroC100();
        doc["IND_OPER"] = n.oper;
        // An incoming note is issued by the other party (1), an outgoing one by the company itself
        // (0).
        doc["IND_EMIT"] = n.oper == 0 ? 1 : 0;
        doc["COD_PART"] = n.part;
        doc["COD_MOD"] = n.mod;
        doc["COD_SIT"] = n.sit;
        doc["SER"] = "1";
        doc["NUM_DOC"] = n.num;
        doc["CHV_NFE"] = n.chave;
        // A cancelled note keeps only its identification. The tests expect empty fields after the
        // key.
        if (n.sit != 2) {
            doc["DT_DOC"] = dia;
            doc["DT_E_S"] = dia;
            doc["VL_DOC"] = Currency(n.valor);
            doc["IND_PGTO"] = 0;
            doc["VL_MERC"] = Currency(n.valor);
            doc["IND_FRT"] = 5;
            doc["VL_BC_ICMS"] = Currency(n.valor);
            doc["VL_ICMS"] = Currency(n.valor) * 0.18;
        }
        if (n.sit == 2) continue;
        // Each item takes half of the note, so the pair adds up to the document. For 1200 each is
        // 600.00 with 108.00 of ICMS, together the 216.00 in the note and in C190.
        for (int k = 1; k <= 2; ++k) {
            Registro& item = c.NovoRegistroC170();
            item["NUM_ITEM"] = QString::number(k);
            item["COD_ITEM"] = k == 1 ? "P1" : "P2";
            item["QTD"] = 2.0 * k;
            item["UNID"] = "UN";
            item["VL_ITEM"] = Currency(n.valor) / 2;
            item["IND_MOV"] = 0;
            item["CST_ICMS"] = "000";
            item["CFOP"] = n.oper == 0 ? "1102" : "5102";
            item["VL_BC_ICMS"] = Currency(n.valor) / 2;
            item["ALIQ_ICMS"] = Currency(18);
            item["VL_ICMS"] = Currency(n.valor) / 2 * 0.18;
            item["CST_PIS"] = "01";
            item["VL_BC_PIS"] = Currency(n.valor) / 2;
            // deRaw takes ten-thousandths, so 16500 is 1.65. Currency(18), by contrast, is a plain
            // 18.
            item["ALIQ_PIS"] = Currency::deRaw(16500);
            item["VL_PIS"] = Currency(n.valor) / 2 * 0.0165;
        }
        // One total is enough because both items share the same CST, CFOP and rate. Items that
        // differ in one of these would need a C190 for each combination.
        Registro& tot = c.NovoRegistroC190();
        tot["CST_ICMS"] = "000";
        tot["CFOP"] = n.oper == 0 ? "1102" : "5102";
        tot["ALIQ_ICMS"] = Currency(18);
        tot["VL_OPR"] = Currency(n.valor);
        tot["VL_BC_ICMS"] = Currency(n.valor);
        tot["VL_ICMS"] = Currency(n.valor) * 0.18;
    }
    // Written now as a first slice: the records above are freed.
    sped.GravaBloco_C(false);

    // The cash-register records go from the machine to its daily reduction and then to the totals,
    // and must be created in that order. The same 320 runs through all of them, and 18% of it is
    // 57.60, the raw 576000 in C490.
    Registro& ecf = c.NovoRegistroC400();
    ecf["COD_MOD"] = "2D";
    ecf["ECF_MOD"] = "MP-4200 TH FI";
    ecf["ECF_FAB"] = "BE091210100011220063";
    ecf["ECF_CX"] = "1";
    Registro& z = c.NovoRegistroC405();
    z["DT_DOC"] = sped.DT_INI().addDays(1);
    z["CRO"] = 3;
    z["CRZ"] = 412;
    z["NUM_COO_FIN"] = 1234;
    z["GT_FIN"] = Currency(154320);
    z["VL_BRT"] = Currency(320);
    Registro& tp = c.NovoRegistroC420();
    tp["COD_TOT_PAR"] = "T1800";
    tp["VLR_ACUM_TOT"] = Currency(320);
    tp["NR_TOT"] = 1;
    Registro& an = c.NovoRegistroC490();
    an["CST_ICMS"] = "000";
    an["CFOP"] = "5102";
    an["ALIQ_ICMS"] = Currency(18);
    an["VL_OPR"] = Currency(320);
    an["VL_BC_ICMS"] = Currency(320);
    an["VL_ICMS"] = Currency::deRaw(576000);
    Registro& luz = c.NovoRegistroC500();
    luz["IND_OPER"] = 0;
    luz["IND_EMIT"] = 1;
    luz["COD_PART"] = "F1";
    luz["COD_MOD"] = "06";
    luz["COD_SIT"] = 0;
    // Model 06 is checked against this class: "02" passes, while a value such as "09" is reported
    // and stops the file.
    luz["COD_CONS"] = "02";
    luz["NUM_DOC"] = "778899";
    luz["DT_DOC"] = sped.DT_INI().addDays(9);
    luz["DT_E_S"] = sped.DT_INI().addDays(9);
    luz["VL_DOC"] = Currency(412);
    luz["VL_FORN"] = Currency(412);
    Registro& luzTot = c.NovoRegistroC590();
    luzTot["CST_ICMS"] = "090";
    luzTot["CFOP"] = "1253";
    luzTot["VL_OPR"] = Currency(412);

    // Block D: a freight document and a telephone bill.
    TBloco_D& d = sped.Bloco_D;
    d.PegaRegistroD001()["IND_MOV"] = 0;
    Registro& cte = d.NovoRegistroD100();
    cte["IND_OPER"] = 0;
    cte["IND_EMIT"] = 1;
    cte["COD_PART"] = "F1";
    cte["COD_MOD"] = "57";
    cte["SER"] = "1";
    cte["NUM_DOC"] = "3321";
    cte["CHV_CTE"] = "35190345723174000110570010000033211000033210";
    cte["DT_DOC"] = sped.DT_INI().addDays(3);
    cte["DT_A_P"] = sped.DT_INI().addDays(4);
    cte["TP_CT-e"] = "0";
    cte["VL_DOC"] = Currency(150);
    cte["IND_FRT"] = 1;
    cte["VL_SERV"] = Currency(150);
    cte["VL_BC_ICMS"] = Currency(150);
    // This 18 is an amount and not the rate: 150 at the 12% given in D190.
    cte["VL_ICMS"] = Currency(18);
    cte["COD_MUN_ORIG"] = "3106200";
    cte["COD_MUN_DEST"] = "3550308";
    Registro& cteTot = d.NovoRegistroD190();
    cteTot["CST_ICMS"] = "000";
    cteTot["CFOP"] = "1.352";
    cteTot["ALIQ_ICMS"] = Currency(12);
    cteTot["VL_OPR"] = Currency(150);
    cteTot["VL_BC_ICMS"] = Currency(150);
    cteTot["VL_ICMS"] = Currency(18);
    Registro& fone = d.NovoRegistroD500();
    fone["IND_OPER"] = 0;
    fone["IND_EMIT"] = 1;
    fone["COD_PART"] = "F1";
    fone["COD_MOD"] = "22";
    fone["NUM_DOC"] = "55443";
    fone["DT_DOC"] = sped.DT_INI().addDays(14);
    fone["DT_A_P"] = sped.DT_INI().addDays(14);
    fone["VL_DOC"] = Currency(199);
    fone["VL_SERV"] = Currency(199);
    fone["TP_ASSINANTE"] = 1;
    Registro& foneTot = d.NovoRegistroD590();
    foneTot["CST_ICMS"] = "90";
    foneTot["CFOP"] = "1303";
    foneTot["VL_OPR"] = Currency(199);

    // Block E: the month's assessment.
    TBloco_E& e = sped.Bloco_E;
    e.PegaRegistroE001()["IND_MOV"] = 0;
    Registro& e100 = e.NovoRegistroE100();
    e100["DT_INI"] = sped.DT_INI();
    e100["DT_FIN"] = sped.DT_FIN();
    // E110 belongs to the E100 just created, so the period record has to come first. The figures
    // are typed in and not calculated: credits of 234.00 are the 216.00 of note 1501 plus the
    // 18.00 of the freight, and 234.00 - 226.20 leaves 7.80 to carry forward.
    Registro& e110 = e.PegaRegistroE110();
    e110["VL_TOT_DEBITOS"] = Currency::deRaw(2262000);
    e110["VL_TOT_CREDITOS"] = Currency::deRaw(2340000);
    e110["VL_SLD_CREDOR_TRANSPORTAR"] = Currency::deRaw(78000);

    // Block H: the inventory.
    TBloco_H& h = sped.Bloco_H;
    h.PegaRegistroH001()["IND_MOV"] = 0;
    Registro& h005 = h.NovoRegistroH005();
    // The stock is dated the day before the period starts, so a file for March 2019 shows
    // 28022019.
    h005["DT_INV"] = sped.DT_INI().addDays(-1);
    // Must equal the sum of the H010 lines: 10 x 35 = 350 and 30.5 x 40 = 1220, together 1570.
    h005["VL_INV"] = Currency(1570);
    // A position and not the printed code: 0 comes out as "01". It can be set for older layouts
    // too, where the writer leaves the field out.
    h005["MOT_INV"] = 0;
    for (int k = 0; k < 2; ++k) {
        Registro& h010 = h.NovoRegistroH010();
        h010["COD_ITEM"] = k == 0 ? "P1" : "P3";
        h010["UNID"] = "UN";
        h010["QTD"] = k == 0 ? 10.0 : 30.5;
        h010["VL_UNIT"] = k == 0 ? 35.0 : 40.0;
        h010["VL_ITEM"] = k == 0 ? Currency(350) : Currency(1220);
        h010["IND_PROP"] = 0;
        // The ICMS of the inventory exists from layout 005 in periods from July 2012.
        if (codVer < QLatin1String("005") || sped.DT_INI() < QDate(2012, 7, 1)) continue;
        // Reached only when layout and period both allow it. Comparing versions as text works
        // because they all have three digits with leading zeros, so "004" sorts before "005" and
        // "013".
        Registro& h020 = h.NovoRegistroH020();
        h020["CST_ICMS"] = "000";
        // Read back from the H010 above so the two cannot drift apart. The first item gives a base
        // of 350 and 63.00 of ICMS, the second 1220 and 219.60.
        h020["BC_ICMS"] = h010.dinheiro("VL_ITEM");
        h020["VL_ICMS"] = h010.dinheiro("VL_ITEM") * 0.18;
    }

    // Block 1: the indicators.
    TBloco_1& b1 = sped.Bloco_1;
    b1.PegaRegistro1001()["IND_MOV"] = 0;
    Registro& r1010 = b1.NovoRegistro1010();
    // All thirteen indicators are set whatever the layout, and the writer puts out those that the
    // layout has: 9 in layout 012 and 12 in layout 013.
    for (const char* ind : {"IND_EXP", "IND_CCRF", "IND_COMB", "IND_USINA", "IND_VA", "IND_EE", "IND_CART", "IND_FORM", "IND_AER",
                            "IND_GIAF1", "IND_GIAF3", "IND_GIAF4", "IND_REST_RESSARC_COMPL_ICMS"})
        r1010[ind] = "N";
}

// Counterpart of preencheFiscal for the PIS/COFINS writer. comBlocoI adds the financial revenues
// of block I. com0145 adds record 0145 and, with it, block P at the end. The period must be set
// beforehand, as it is read at once.
void preencheContribuicoes(Sped::EPC::TFisSPEDPisCofins& sped, const QString& codVer, bool comBlocoI, bool com0145,
                           const std::function<void(Sped::EPC::TFisSPEDPisCofins&)>& aposBloco0)
{
    using namespace Sped::EPC;
    const QDate ini = sped.DT_INI();
    // The full name is needed: with both namespaces open, TBloco_0 alone would be ambiguous,
    // because Sped has a type of that name too.
    Sped::EPC::TBloco_0& b0 = sped.Bloco_0;
    Registro& r0000 = b0.PegaRegistro0000();
    r0000["COD_VER"] = codVer;
    r0000["TIPO_ESCRIT"] = 0;
    r0000["IND_SIT_ESP"] = 5;
    r0000["NUM_REC_ANTERIOR"] = "99999";   // not written for a first file of the period
    r0000["NOME"] = "Comércio de Ferragens Balcão Ltda";
    r0000["CNPJ"] = "11222333000181";
    r0000["UF"] = "SP";
    r0000["COD_MUN"] = 3550308;
    r0000["IND_NAT_PJ"] = 0;
    r0000["IND_ATIV"] = 2;
    Registro& cont = b0.NovoRegistro0100();
    cont["NOME"] = "Escritório Contábil Exato";
    cont["CPF"] = "52998224725";
    cont["CRC"] = "1SP123456";
    cont["CEP"] = "1001000";
    cont["END"] = "Praça da Sé";
    cont["NUM"] = "10";
    cont["FONE"] = "33334444";
    cont["COD_MUN"] = 3550308;
    Registro& regime = b0.PegaRegistro0110();
    regime["COD_INC_TRIB"] = 0;
    regime["IND_APRO_CRED"] = 0;
    regime["COD_TIPO_CONT"] = 0;
    Registro& est = b0.NovoRegistro0140();
    est["COD_EST"] = "01";
    est["NOME"] = "Ferragens Balcão - Matriz";
    est["CNPJ"] = "11222333000181";
    est["UF"] = "SP";
    est["IE"] = "110042490114";
    est["COD_MUN"] = 3550308;
    if (com0145) {
        // Attached directly to the establishment through filho, so it belongs to est whatever
        // record was created last. The total of 150000 is 120000 from the activity plus 30000 from
        // the others.
        Registro& r0145 = est.filho("0145");
        r0145["COD_INC_TRIB"] = "1";
        r0145["VL_REC_TOT"] = Currency(150000);
        r0145["VL_REC_ATIV"] = Currency(120000);
        r0145["VL_REC_DEMAIS_ATIV"] = Currency(30000);
    }
    Registro& part = b0.NovoRegistro0150();
    part["COD_PART"] = "F1";
    part["NOME"] = "Distribuidora Beta";
    part["COD_PAIS"] = "01058";
    part["CNPJ"] = "45723174000110";
    part["COD_MUN"] = 3106200;
    // A participant abroad, given without a CNPJ and with a country code other than the 01058 used
    // for F1.
    Registro& ext = b0.NovoRegistro0150();
    ext["COD_PART"] = "X1";
    ext["NOME"] = "Exportadora Andina S.A.";
    ext["COD_PAIS"] = "00973";
    ext["COD_MUN"] = 9999999;
    // Avoids a second declaration if the unit is already there.
    if (!b0.ExisteUNID("UN")) {
        Registro& un = b0.NovoRegistro0190();
        un["UNID"] = "UN";
        un["DESCR"] = "Unidade";
    }
    Registro& item = b0.NovoRegistro0200();
    item["COD_ITEM"] = "P1";
    item["DESCR_ITEM"] = "Martelo unha 27 mm";
    item["UNID_INV"] = "UN";
    item["TIPO_ITEM"] = 0;
    item["COD_NCM"] = "82052000";
    item["ALIQ_ICMS"] = Currency(18);
    Registro& conta = b0.NovoRegistro0500();
    conta["DT_ALT"] = QDate(2010, 1, 1);
    conta["COD_NAT_CC"] = 3;
    conta["IND_CTA"] = 1;
    conta["NIVEL"] = "4";
    conta["COD_CTA"] = "3.1.1.01";
    conta["NOME_CTA"] = "Receita de vendas";
    // Runs before the first slice is written, so a caller can still alter block 0 or put its own
    // records ahead of those below.
    if (aposBloco0) aposBloco0(sped);

    // Block A: one service taken.
    sped.Bloco_A.SetIND_MOV(0);
    // Establishment, document and item are created from the outside in, since NovoRegistro is told
    // the record type but not the parent.
    sped.Bloco_A.NovoRegistro("A010")["CNPJ"] = "11222333000181";
    Registro& serv = sped.Bloco_A.NovoRegistro("A100");
    serv["IND_OPER"] = 0;
    serv["IND_EMIT"] = 1;
    serv["COD_PART"] = "F1";
    serv["COD_SIT"] = 0;
    serv["NUM_DOC"] = "321";
    serv["DT_DOC"] = ini.addDays(2);
    serv["DT_EXE_SERV"] = ini.addDays(2);
    serv["VL_DOC"] = 1000.0;
    serv["IND_PGTO"] = 0;
    serv["VL_BC_PIS"] = 1000.0;
    serv["VL_PIS"] = 16.5;
    serv["VL_BC_COFINS"] = 1000.0;
    serv["VL_COFINS"] = 76.0;
    // The CST fields take a position in the writer's table, so these integers must not be replaced
    // by the two-digit codes they print as. The amounts follow from the base of 1000: 1.65% is
    // 16.50 and 7.6% is 76.00.
    Registro& a170 = sped.Bloco_A.NovoRegistro("A170");
    a170["NUM_ITEM"] = 1;
    a170["COD_ITEM"] = "P1";
    a170["VL_ITEM"] = 1000.0;
    a170["NAT_BC_CRED"] = 3;
    a170["IND_ORIG_CRED"] = 0;
    a170["CST_PIS"] = 15;   // "53"
    a170["VL_BC_PIS"] = 1000.0;
    a170["ALIQ_PIS"] = 1.65;
    a170["VL_PIS"] = 16.5;
    a170["CST_COFINS"] = 15;
    a170["VL_BC_COFINS"] = 1000.0;
    a170["ALIQ_COFINS"] = 7.6;
    a170["VL_COFINS"] = 76.0;
    // Block A stays open after this, but serv and a170 must not be touched again.
    sped.GravaBloco_A(false);   // the first slice of documents

    // Block C: a sale with two items and a cancelled note.
    sped.Bloco_C.SetIND_MOV(0);
    Registro& c010 = sped.Bloco_C.NovoRegistro("C010");
    c010["CNPJ"] = "11222333000181";
    c010["IND_ESCRI"] = 1;
    // The first pass makes the sale, the second the cancelled note. Unlike in preencheFiscal, the
    // cancelled note also receives dates and amounts, and only its items are left out.
    for (int n = 0; n < 2; ++n) {
        Registro& c100 = sped.Bloco_C.NovoRegistro("C100");
        c100["IND_OPER"] = 1;
        c100["IND_EMIT"] = 0;
        c100["COD_PART"] = "F1";
        c100["COD_MOD"] = "55";
        c100["COD_SIT"] = n == 0 ? 0 : 2;
        c100["SER"] = "1";
        c100["NUM_DOC"] = QString::number(88 + n);
        // Builds 44 digits: a fixed start of 25, the number padded to 9 and a fixed end of 10. For
        // n = 0 the middle part is 000000088, for n = 1 it is 000000089.
        c100["CHV_NFE"] = QStringLiteral("3519031122233300018155001") + QString::number(88 + n).rightJustified(9, u'0') + QStringLiteral("1000000880");
        c100["DT_DOC"] = ini.addDays(11);
        c100["DT_E_S"] = ini.addDays(11);
        c100["VL_DOC"] = Currency(850);
        c100["IND_PGTO"] = 0;
        c100["VL_MERC"] = Currency(850);
        c100["IND_FRT"] = 5;
        // 1.65% of 850 is 14.025, which needs the third decimal and is therefore given raw.
        c100["VL_PIS"] = Currency::deRaw(140250);
        // 7.6% of 850 is 64.60, reached by dividing because Currency is built here from a whole
        // number.
        c100["VL_COFINS"] = Currency(646) / 10;
        if (n == 1) continue;
        // Two equal items of 425 make up the 850 of the note. PIS is rounded for each item, 7.0125
        // to 7.01, so the items add up to 14.02 against 14.025 in the document.
        for (int k = 1; k <= 2; ++k) {
            Registro& c170 = sped.Bloco_C.NovoRegistro("C170");
            c170["NUM_ITEM"] = QString::number(k);
            c170["COD_ITEM"] = "P1";
            c170["QTD"] = 2.0;
            c170["UNID"] = "UN";
            c170["VL_ITEM"] = Currency(425);
            c170["IND_MOV"] = 0;
            c170["CST_ICMS"] = 1;   // "000"
            c170["CFOP"] = "5102";
            c170["VL_BC_ICMS"] = Currency(425);
            c170["ALIQ_ICMS"] = Currency(18);
            c170["VL_ICMS"] = Currency(765) / 10;
            c170["CST_IPI"] = 14;
            c170["CST_PIS"] = 0;
            c170["VL_BC_PIS"] = 425.0;
            c170["ALIQ_PIS"] = 1.65;
            c170["VL_PIS"] = 7.01;
            c170["CST_COFINS"] = 0;
            c170["VL_BC_COFINS"] = 425.0;
            c170["ALIQ_COFINS"] = 7.6;
            c170["VL_COFINS"] = 32.3;
        }
    }
    sped.GravaBloco_C(false);
    // No new C010 is created, so the writer has to remember the establishment although the first
    // slice has already gone out.
    Registro& nfce = sped.Bloco_C.NovoRegistro("C100");   // a second slice, under the same establishment
    nfce["IND_OPER"] = 1;
    nfce["COD_MOD"] = "65";
    nfce["NUM_DOC"] = "4021";
    nfce["SER"] = "1";
    nfce["DT_DOC"] = ini.addDays(19);
    nfce["VL_DOC"] = Currency(45);
    nfce["IND_FRT"] = 5;
    // This note is summed by CFOP in a C175 and has no C170 items. On 45.00, PIS is 0.7425, given
    // as 0.74, and COFINS is 3.42.
    Registro& c175 = sped.Bloco_C.NovoRegistro("C175");
    c175["CFOP"] = "5102";
    c175["VL_OPR"] = 45.0;
    c175["CST_PIS"] = 0;
    c175["VL_BC_PIS"] = 45.0;
    c175["ALIQ_PIS"] = 1.65;
    c175["VL_PIS"] = 0.74;
    c175["CST_COFINS"] = 0;
    c175["VL_BC_COFINS"] = 45.0;
    c175["ALIQ_COFINS"] = 7.6;
    c175["VL_COFINS"] = 3.42;

    // Block D: a freight document with its PIS and COFINS.
    sped.Bloco_D.SetIND_MOV(0);
    sped.Bloco_D.NovoRegistro("D010")["CNPJ"] = "11222333000181";
    Registro& d100 = sped.Bloco_D.NovoRegistro("D100");
    d100["IND_OPER"] = "0";
    d100["IND_EMIT"] = 1;
    d100["COD_PART"] = "F1";
    d100["COD_MOD"] = "57";
    d100["NUM_DOC"] = "3321";
    d100["DT_DOC"] = ini.addDays(3);
    d100["DT_A_P"] = ini.addDays(4);
    d100["VL_DOC"] = Currency(150);
    d100["IND_FRT"] = 1;
    d100["VL_SERV"] = Currency(150);
    // The two records differ only in the tax part of their field names and in the rate, so one
    // loop fills both under the same D100. On 150.00, PIS is 2.475 (raw 24750) and COFINS 11.40
    // (raw 114000).
    for (const char* reg : {"D101", "D105"}) {
        Registro& d = sped.Bloco_D.NovoRegistro(QString::fromLatin1(reg));
        const bool pis = QLatin1String(reg) == QLatin1String("D101");
        d["IND_NAT_FRT"] = 0;
        d["VL_ITEM"] = Currency(150);
        d[pis ? "CST_PIS" : "CST_COFINS"] = 15;
        d["NAT_BC_CRED"] = 7;
        d[pis ? "VL_BC_PIS" : "VL_BC_COFINS"] = Currency(150);
        d[pis ? "ALIQ_PIS" : "ALIQ_COFINS"] = pis ? Currency::deRaw(16500) : Currency::deRaw(76000);
        d[pis ? "VL_PIS" : "VL_COFINS"] = pis ? Currency::deRaw(24750) : Currency::deRaw(114000);
    }

    // Block F: another credit operation.
    sped.Bloco_F.SetIND_MOV(0);
    sped.Bloco_F.NovoRegistro("F010")["CNPJ"] = "11222333000181";
    Registro& f100 = sped.Bloco_F.NovoRegistro("F100");
    f100["IND_OPER"] = 0;
    f100["COD_PART"] = "F1";
    f100["DT_OPER"] = ini.addDays(20);
    // This 2000 is part of the credit base of 3150 in block M, so change the two together.
    f100["VL_OPER"] = Currency(2000);
    f100["CST_PIS"] = 15;
    f100["VL_BC_PIS"] = Currency(2000);
    f100["ALIQ_PIS"] = Currency::deRaw(16500);
    f100["VL_PIS"] = Currency(33);
    f100["CST_COFINS"] = 15;
    f100["VL_BC_COFINS"] = Currency(2000);
    f100["ALIQ_COFINS"] = Currency::deRaw(76000);
    f100["VL_COFINS"] = Currency(152);
    f100["NAT_BC_CRED"] = 13;
    f100["IND_ORIG_CRED"] = 0;

    // Block I: a financial establishment's revenues.
    if (comBlocoI) {
        sped.Bloco_I.SetIND_MOV(0);
        Registro& i010 = sped.Bloco_I.NovoRegistro("I010");
        i010["CNPJ"] = "11222333000181";
        i010["IND_ATIV"] = 1;
        // On 50000, PIS at 0.65% (raw 6500) is 325 and COFINS at 4% is 2000. The detail records
        // I200 and I300 must follow their I100.
        Registro& i100 = sped.Bloco_I.NovoRegistro("I100");
        i100["VL_REC"] = Currency(50000);
        i100["CST_PIS_COFINS"] = 0;
        i100["VL_BC_PIS"] = Currency(50000);
        i100["ALIQ_PIS"] = Currency::deRaw(6500);
        i100["VL_PIS"] = Currency(325);
        i100["VL_BC_COFINS"] = Currency(50000);
        i100["ALIQ_COFINS"] = Currency(4);
        i100["VL_COFINS"] = Currency(2000);
        Registro& i200 = sped.Bloco_I.NovoRegistro("I200");
        i200["NUM_CAMPO"] = "02";
        i200["COD_DET"] = "101";
        i200["DET_VALOR"] = Currency(50000);
        sped.Bloco_I.NovoRegistro("I300")["COD_COMP"] = "3.1.01";
        // Called without the false used for the other slices, as nothing more is added to this
        // block here.
        sped.GravaBloco_I();
    }

    // Block M: the month's computation.
    TBlocoEPC& m = sped.Bloco_M;
    m.SetIND_MOV(0);
    // The base of 3150 gathers the credits of the earlier blocks: 1000 from the service, 150 from
    // the freight and 2000 from F100. At 1.65% that is 51.975, raw 519750, while VL_CRED_DESC
    // holds it rounded to 51.98.
    Registro& m100 = m.NovoRegistro("M100");
    m100["COD_CRED"] = "101";
    m100["IND_CRED_ORI"] = 0;
    m100["VL_BC_PIS"] = 3150.0;
    m100["ALIQ_PIS"] = 1.65;
    m100["VL_CRED"] = Currency::deRaw(519750);
    m100["VL_CRED_DISP"] = Currency::deRaw(519750);
    m100["IND_DESC_CRED"] = 0;
    m100["VL_CRED_DESC"] = 51.98;
    Registro& m105 = m.NovoRegistro("M105");
    m105["NAT_BC_CRED"] = 3;
    m105["CST_PIS"] = 15;
    m105["VL_BC_PIS_TOT"] = 3150.0;
    m105["VL_BC_PIS"] = 3150.0;
    // M200 and M600 are taken from the block's opening record by filho, so they hang there and not
    // under the M105 or M210 created just before.
    Registro& m200 = m.Abertura().filho("M200");
    m200["VL_TOT_CONT_NC_PER"] = Currency::deRaw(140250);
    m200["VL_TOT_CRED_DESC"] = Currency::deRaw(140250);
    // The 850 is the sale from block C, and 14.025 its PIS. The amounts are constants, so changing
    // that sale means changing them here as well.
    Registro& m210 = m.NovoRegistro("M210");
    m210["COD_CONT"] = 0;
    m210["VL_REC_BRT"] = Currency(850);
    m210["VL_BC_CONT"] = Currency(850);
    m210["VL_BC_CONT_AJUS"] = Currency(850);
    m210["ALIQ_PIS"] = 1.65;
    m210["VL_CONT_APUR"] = Currency::deRaw(140250);
    m210["VL_CONT_PER"] = Currency::deRaw(140250);
    Registro& m600 = m.Abertura().filho("M600");
    m600["VL_TOT_CONT_NC_PER"] = Currency(646) / 10;
    Registro& m610 = m.NovoRegistro("M610");
    m610["COD_CONT"] = 0;
    m610["VL_REC_BRT"] = Currency(850);
    m610["VL_BC_CONT"] = Currency(850);
    m610["ALIQ_COFINS"] = 7.6;
    m610["VL_CONT_APUR"] = Currency(646) / 10;
    m610["VL_CONT_PER"] = Currency(646) / 10;
    Registro& m400 = m.NovoRegistro("M400");
    m400["CST_PIS"] = 5;   // "06"
    m400["VL_TOT_REC"] = Currency(120);
    m.NovoRegistro("M410")["NAT_REC"] = "999";

    // Block P: the social-security contribution on gross revenue (only with its breakdown in 0145).
    if (!com0145) return;
    // Anything added from here on is also skipped when com0145 is false, so a block that does not
    // depend on 0145 belongs above the return.
    TBlocoEPC& p = sped.Bloco_P;
    p.SetIND_MOV(0);
    p.NovoRegistro("P010")["CNPJ"] = "11222333000181";
    Registro& p100 = p.NovoRegistro("P100");
    p100["DT_INI"] = ini;
    p100["DT_FIN"] = sped.DT_FIN();
    p100["VL_REC_TOT_EST"] = Currency(150000);
    p100["COD_ATIV_ECON"] = "47440000";
    p100["VL_REC_ATIV_ESTAB"] = Currency(120000);
    p100["VL_BC_CONT"] = Currency(120000);
    // Raw 25000 is 2.5%, and 2.5% of 120000 gives the 3000 repeated in P200.
    p100["ALIQ_CONT"] = Currency::deRaw(25000);
    p100["VL_CONT_APU"] = Currency(3000);
    Registro& p200 = p.NovoRegistro("P200");
    // Month and year without a separator, so March 2019 gives "032019".
    p200["PER_REF"] = ini.toString(QStringLiteral("MMyyyy"));
    p200["VL_TOT_CONT_APU"] = Currency(3000);
    p200["VL_TOT_CONT_DEV"] = Currency(3000);
    p200["COD_REC"] = "299101";
}

// Returns the lines without their endings. A file that cannot be opened and an empty one both give
// an empty list.
QStringList lerLinhas(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString texto = QString::fromLatin1(f.readAll());   // the files are ISO-8859-1
    QStringList linhas = texto.split(QStringLiteral("\r\n"));
    // The final line ending leaves one empty piece after the split, and only that one is dropped.
    // Blank lines elsewhere, or a lone line feed, stay in the result for confereEstrutura to
    // report.
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    return linhas;
}

// Returns an empty string when the totals agree and otherwise the first problem found. One pass
// counts the real lines and collects the declared totals; the comparison comes after, because the
// totals cover lines that follow them.
QString confereEstrutura(const QStringList& linhas)
{
    QMap<QString, int> porRegistro;
    QMap<QChar, int> porBloco;
    QMap<QString, int> declarado9900;
    QMap<QChar, int> declaradoX990;
    // -1 can never equal a real count, so a missing 9990 or 9999 is reported, and so is an empty
    // list.
    int declarado9990 = -1, declarado9999 = -1;
    for (const QString& l : linhas) {
        // Six characters are the shortest possible line, a four-character code between two bars.
        // Later steps index into the line and rely on this.
        if (!l.startsWith(u'|') || !l.endsWith(u'|') || l.size() < 6 || l.contains(u'\r') || l.contains(u'\n'))
            return QStringLiteral("linha malformada: ") + l;
        // The outer bars are removed first so that no empty pieces appear at the ends:
        // "|9900|C100|4|" becomes 9900, C100 and 4.
        const QStringList campos = l.mid(1, l.size() - 2).split(u'|');
        const QString reg = campos.at(0);
        if (reg.size() != 4) return QStringLiteral("registro inválido: ") + l;
        ++porRegistro[reg];
        ++porBloco[reg.at(0)];
        // The test for 9990 must come before the one for "990" endings, which it would match too.
        // A missing or non-numeric total reads as 0 and then fails the comparison.
        if (reg == QLatin1String("9900")) declarado9900[campos.value(1)] = campos.value(2).toInt();
        else if (reg == QLatin1String("9990")) declarado9990 = campos.value(1).toInt();
        else if (reg == QLatin1String("9999")) declarado9999 = campos.value(1).toInt();
        else if (reg.endsWith(QLatin1String("990"))) declaradoX990[reg.at(0)] = campos.value(1).toInt();
    }
    // A block total includes its own opening and closing lines, as porBloco does.
    for (auto it = declaradoX990.cbegin(); it != declaradoX990.cend(); ++it)
        if (it.value() != porBloco.value(it.key()))
            return QStringLiteral("bloco %1: %2990 diz %3, há %4 linhas").arg(it.key()).arg(it.key()).arg(it.value()).arg(porBloco.value(it.key()));
    // Comparing whole maps works both ways: a type without a 9900 line fails, and so does a 9900
    // line for a type that is absent. The 9900, 9990 and 9999 lines must therefore be listed as
    // well.
    if (declarado9900 != porRegistro)
        return QStringLiteral("9900 não confere com as linhas do arquivo");
    // The 9999 line counts towards block 9 too, although it comes after 9990.
    if (declarado9990 != porBloco.value(u'9')) return QStringLiteral("9990 não confere");
    if (declarado9999 != linhas.size()) return QStringLiteral("9999 diz %1, o arquivo tem %2").arg(declarado9999).arg(linhas.size());
    return QString();
}

// Writes a block's letter each time it differs from the previous one, so lines of 0000, 0001, C001
// and 9999 give "0C9". A block that is interrupted and resumed appears twice. Each line needs at
// least two characters.
QString ordemDosBlocos(const QStringList& linhas)
{
    QString ordem;
    for (const QString& l : linhas)
        if (ordem.isEmpty() || ordem.back() != l.at(1)) ordem += l.at(1);
    return ordem;
}

// Returns the lines of one record type in file order, or an empty list, so check before calling
// first(). The bar after the code makes the match exact, and matching at the start keeps
// "|9900|C100|4|" out of a search for C100.
QStringList linhasDo(const QStringList& linhas, const QString& reg)
{
    QStringList r;
    for (const QString& l : linhas)
        if (l.startsWith(u'|' + reg + u'|')) r << l;
    return r;
}

} // namespace EmpresaPequena
