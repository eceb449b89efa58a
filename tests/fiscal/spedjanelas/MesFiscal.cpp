/*
 * Fills the tables of a test database with fiscal documents and takes apart the pipe-delimited
 * register files that tests read back. The constructor writes the session, company and lookup rows
 * first, then the documents that refer to them by fixed ids, with nota writing the notes.
 * documentosComProblemas adds faulty notes to that same data when a test asks for them. The free
 * functions use no fixture state: LinhasArquivo turns a file into lines, Campos and DoRegistro
 * pick those lines apart, and ConfereTotais builds on both to recount the file against its own
 * totals.
 */
#include "tests/fiscal/spedjanelas/MesFiscal.h"

#include "framework/Sessao.h"

#include <QFile>

#include <map>
#include <gtest/gtest.h>

// The base class is constructed first, so banco, sys and the session helpers can be used here. Ids
// are literals repeated across statements (city 1, rate 2, product 101), so a changed id has to be
// followed through all later inserts, and a lookup row has to stay ahead of the rows that use it.
MesFiscal::MesFiscal()
{
    // The profile comes before the user created with the same number 1, and the session then
    // points at both.
    criaPerfil(1, QStringLiteral("FISCAL"));
    sessao().IdUsuario = criaUsuario(QStringLiteral("FISCAL"), QStringLiteral("fis-1"), 1);
    sessao().CodPerfil = 1;
    // This CNPJ also sits inside the access keys of the company's own notes below, from the
    // seventh character on. CODIBGE 3170206 is the code of city 1. Change them together.
    executa(QStringLiteral("INSERT INTO ECF_CONFIGURACAO (RAZAO, NOMEFANTASIA, ENDERECO, NUMERO, CEP, BAIRRO, CIDADE, ESTADO, TELEFONE, "
                           "FAX, CNPJ, INSCRICAO, CODIBGE, MODELO_ECF, ORDEM_ECF) VALUES ('Loja Exemplo, Ltda', 'Loja Exemplo', "
                           "'Rua das Flores, 120', 120, '38400000', 'Centro', 'Uberlândia', 'MG', '3432101010', '3432100000', "
                           "'11222333000181', '062307904.0081', 3170206, '2D', '001')"));
    // UPDATE OR INSERT without a MATCHING clause matches on the primary key in Firebird, so a
    // lookup row that is already in the database is overwritten instead of causing a duplicate
    // key.
    executa(QStringLiteral("UPDATE OR INSERT INTO CLF_ESTADO (SIGLA, NOME, ALIQ_INTERNA, ALIQ_EXTERNA, ALIQ_FCP) VALUES ('MG', 'MINAS GERAIS', 18, 12, 0)"));
    executa(QStringLiteral("UPDATE OR INSERT INTO CLF_ESTADO (SIGLA, NOME, ALIQ_INTERNA, ALIQ_EXTERNA, ALIQ_FCP) VALUES ('SP', 'SAO PAULO', 18, 12, 0)"));
    executa(QStringLiteral("UPDATE OR INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (1, 'Uberlândia', 'MG', '3170206')"));
    executa(QStringLiteral("UPDATE OR INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (2, 'São Paulo', 'SP', '3550308')"));
    // The NULL code is deliberate data: this city is the destination of CT-e 1008 and the address
    // of participant 13 in documentosComProblemas.
    executa(QStringLiteral("UPDATE OR INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (3, 'Vila Nova', 'MG', NULL)"));
    executa(QStringLiteral("UPDATE OR INSERT INTO CLF_BAIRRO (CODBAIRRO, NOME) VALUES (1, 'Centro')"));

    // Writes one participant across three tables, using the same id as key of the person and of
    // its single principal address. Names and streets go through fromUtf8 because they carry
    // accents; the document numbers are plain ASCII.
    const auto pessoa = [this](int id, const char* p, const char* nome, const char* doc, const char* ie, int cidade, const char* rua) {
        executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (?, ?, 'A', ?, ?)"),
                {id, id, QString::fromLatin1(p), QString::fromUtf8(nome)});
        // Only "J" leads to the CNPJ table. Any other value is stored as a natural person, and
        // then ie is not written anywhere.
        if (QLatin1String(p) == QLatin1String("J"))
            executa(QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ, INSCESTADUAL) VALUES (?, ?, ?)"),
                    {id, QString::fromLatin1(doc), QString::fromLatin1(ie)});
        else
            executa(QStringLiteral("INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR, CPF) VALUES (?, ?)"), {id, QString::fromLatin1(doc)});
        executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODBAIRRO, CODCIDADE, "
                               "CEP, PRINCIPAL) VALUES (?, ?, ?, 10, 1, ?, '38400000', 1)"),
                {id, id, QString::fromUtf8(rua), cidade});
    };
    // The ids are set before the first use: the pessoa calls take them as arguments, and the cupom
    // lambda further down reads consumidor through this.
    cliente = 10;
    fornecedor = 11;
    consumidor = 12;
    pessoa(cliente, "J", "Comércio Paulista Ltda", "11444777000161", "110042490114", 2, "Rua Augusta");
    pessoa(fornecedor, "J", "Distribuidora Mineira S/A", "45997418000153", "ISENTO.", 1, "Av. Rondon");
    pessoa(consumidor, "F", "José da Silva", "52998224725", "", 1, "Praça Tubal Vilela");

    executa(QStringLiteral("INSERT INTO EST_UNIDADE (CODUNIDADE, NOME, NOME_SPED) VALUES (1, 'UN', 'UN')"));
    executa(QStringLiteral("INSERT INTO EST_UNIDADE (CODUNIDADE, NOME, NOME_SPED) VALUES (2, 'KG', 'KG')"));
    executa(QStringLiteral("INSERT INTO EST_UNIDADE (CODUNIDADE, NOME, NOME_SPED) VALUES (3, 'CX', 'CX')"));
    // Codes 1, 2 and 3 stand for 18, 12 and 0 percent. nota repeats this mapping in its own code
    // and does not read the table, so a change here needs the same change there.
    executa(QStringLiteral("INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA) VALUES (1, '18%', 18)"));
    executa(QStringLiteral("INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA) VALUES (2, '12%', 12)"));
    executa(QStringLiteral("INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA) VALUES (3, 'ISENTO', 0)"));
    executa(QStringLiteral("UPDATE OR INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME) VALUES (5, 'NCM')"));
    // Names code type 5 as the one that holds the NCM, which is the type used by the
    // EST_CODIGOMERCADORIA rows below. Only products 101 and 104 get such a row; 102 and 103 have
    // no NCM.
    parametro(QStringLiteral("ES_CODIGO_NCM"), QStringLiteral("5"));
    // Balance and cost are passed as text, so the database converts the decimals as written and no
    // double comes in between.
    const auto produto = [this](int id, const char* nome, int unidade, int aliquota, const char* saldo, const char* custo, int inventario) {
        executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, CODUNIDADE, CODALIQUOTA, SALDO, PRECOCUSTO, "
                               "REL_INV, ATIVO) VALUES (?, ?, ?, ?, ?, ?, ?, 1)"),
                {id, QString::fromUtf8(nome), unidade, aliquota, QString::fromLatin1(saldo), QString::fromLatin1(custo), inventario});
    };
    produto(101, "Parafuso sextavado", 1, 1, "0", "2", 0);
    produto(102, "Arame galvanizado", 2, 2, "0", "5", 0);
    // Only 103 and 104 have stock and REL_INV 1. Their values are 5 × 4 = 20 and 2 × 10 = 20, so
    // the inventory adds up to 40.
    produto(103, "Arruela lisa", 1, 3, "5", "4", 1);
    produto(104, "Caixa de pregos", 3, 1, "2", "10", 1);
    executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                           "VALUES (1, 101, 5, '73181500')"));
    executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                           "VALUES (2, 104, 5, '73170090')"));

    // Notes refer to these types by number. Type 10, used by the coupons, is the only one with
    // SINTEGRA 'N'.
    for (auto [cod, nome, sintegra] : {std::tuple{1, "NOTA ENTRADA", "S"}, std::tuple{3, "NOTA FISCAL", "S"},
                                       std::tuple{8, "NF DENEGADA", "S"}, std::tuple{9, "NF CANCELADA", "S"},
                                       std::tuple{10, "CUPOM FISCAL", "N"}})
        executa(QStringLiteral("UPDATE OR INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, MODULO, SINTEGRA) VALUES (?, ?, 'N', ?)"),
                {cod, QString::fromLatin1(nome), QString::fromLatin1(sintegra)});
    // The two parameters must name the types 9 and 8 inserted above, as notes 1005 and 1006 are
    // told apart from ordinary ones by these numbers alone.
    parametro(QStringLiteral("ES_NF_CANCELADA"), QStringLiteral("9"));
    parametro(QStringLiteral("ES_DENEGADA_NFE"), QStringLiteral("8"));
    // nota takes the internal code on the left, not the fiscal model: modelo 3 means identifier
    // "01", and modelo 5 means "57".
    for (auto [cod, nome, id] : {std::tuple{1, "NF-e", "55"}, std::tuple{2, "NFC-e", "65"}, std::tuple{3, "Nota modelo 1", "01"},
                                 std::tuple{4, "Conta de energia", "06"}, std::tuple{5, "CT-e", "57"}})
        executa(QStringLiteral("UPDATE OR INSERT INTO ENS_MODELONF (CODMODELONF, NOME, IDENTIFICADOR) VALUES (?, ?, ?)"),
                {cod, QString::fromLatin1(nome), QString::fromLatin1(id)});
    // The cfop arguments are these internal codes too: 2 means 6102 and 3 means 1102. The first
    // digit of the CFOP gives the direction, 1 for entries and 5 or 6 for exits.
    for (auto [cod, cfop] : {std::pair{1, "5102"}, std::pair{2, "6102"}, std::pair{3, "1102"}, std::pair{4, "1353"},
                             std::pair{5, "5405"}, std::pair{6, "1253"}})
        executa(QStringLiteral("UPDATE OR INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (?, ?, 'X')"), {cod, QString::fromLatin1(cfop)});

    // Outgoing NF-e to São Paulo: two tax groups (18 % and 12 %), a discount on one item and freight.
    nota(1001, "1", 3, 1, cliente, "000101", 2, "2021-03-05", "2021-03-05", "300.00", "0", "10.00",
         QStringLiteral("3121031122233300018155001000000101112345678") + QStringLiteral("9"),
         {{101, "10", "20", 1, 2, "000", "10.00"}, {102, "20", "5", 2, 2}});
    // Incoming NF-e from the supplier in Minas Gerais: one item, one group.
    nota(1002, "2", 1, 1, fornecedor, "5501", 3, "2021-03-02", "2021-03-03", "200.00", "0", "0",
         QStringLiteral("3121034599741800015355001000005501100000001") + QStringLiteral("7"), {{101, "10", "20", 1, 3}});
    // NFC-e to the consumer.
    nota(1003, "1", 3, 2, consumidor, "000123", 1, "2021-03-08", "2021-03-08", "40.00", "0", "0",
         QStringLiteral("3121031122233300018165001000000123100000123") + QStringLiteral("4"), {{101, "2", "20", 1, 1}});
    // Paper note (model 01), no key.
    nota(1004, "1", 3, 3, cliente, "000050", 2, "2021-03-09", "2021-03-09", "25.00", "0", "0", QString(), {{102, "5", "5", 2, 2}}, "D");
    // Cancelled and denied NF-e.
    nota(1005, "1", 9, 1, cliente, "000102", 2, "2021-03-06", "2021-03-06", "80.00", "0", "0",
         QStringLiteral("31210311222333000181550010000001021000001020"), {{101, "4", "20", 1, 2}});
    // Has an item, amounts and a 44-character key like a valid note; type 8 is all that marks it
    // as denied.
    nota(1006, "1", 8, 1, cliente, "000103", 2, "2021-03-06", "2021-03-06", "60.00", "0", "0",
         QStringLiteral("31210311222333000181550010000001031000001031"), {{101, "3", "20", 1, 2}});
    // Energy bill and CT-e of the supplier.
    nota(1007, "2", 1, 4, fornecedor, "778899", 6, "2021-03-04", "2021-03-04", "150.00", "0", "0", QString(), {}, "U");
    // nota adds up ICMS from the items, and this bill has none, so it stored 0.00. The update has
    // to follow the insert; it sets 27, which is 18 % of 150, and leaves BASECALCICM at zero.
    executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET VALORICM = 27 WHERE ID_MOVIMENTO = 1007"));
    // The key holds the supplier's CNPJ and model 57, since the supplier issues this document.
    nota(1008, "2", 1, 5, fornecedor, "4321", 4, "2021-03-07", "2021-03-07", "90.00", "0", "0",
         QStringLiteral("31210345997418000153570010000043211000043210"), {}, "1");
    // Again there are no items to derive the tax from: 12 % of 90 is 10.80. The cities run from 1
    // to 3, and 3 has no IBGE code.
    executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET CODCIDADEORIGEM = 1, CODCIDADEDESTINO = 3, BASECALCICM = 90, VALORICM = 10.80 "
                           "WHERE ID_MOVIMENTO = 1008"));

    // The fiscal printer, its reduction of 10/03 and the day's coupons: one with items, one without.
    executa(QStringLiteral("INSERT INTO ECF_IMPRESSORA (CODECF, NOME, NUMERO_SERIE_ECF, ATIVO, MARCA_MODELO_IMPRESSORA) "
                           "VALUES (1, 'ECF 1', 'BE0123456789', 'S', 'BEMATECH MP-4000')"));
    // The three totaliser types cover a rate written as four digits, a letter code and no code at
    // all.
    executa(QStringLiteral("INSERT INTO ECF_TIPOREDUCAO (CODTIPOREDUCAO, NOME, SINTEGRA) VALUES (1, 'TRIBUTADO 18%', '1800')"));
    executa(QStringLiteral("INSERT INTO ECF_TIPOREDUCAO (CODTIPOREDUCAO, NOME, SINTEGRA) VALUES (2, 'SUBSTITUICAO', 'F')"));
    executa(QStringLiteral("INSERT INTO ECF_TIPOREDUCAO (CODTIPOREDUCAO, NOME, SINTEGRA) VALUES (3, 'SANGRIA', NULL)"));
    // Coupons 123 and 124 are the two inserted below, and the sale of 70 is their sum, 50 + 20.
    executa(QStringLiteral("INSERT INTO ECF_REDUCAO (CODREDUCAO, CODECF, DATA, GRANDETOTAL, CUPOM_INICIAL, CUPOM_FINAL, VENDA_LIQUIDA, "
                           "VENDA_BRUTA, NUM_REDUCAOZ, CONTADOR_REINICIO) VALUES (1, 1, '2021-03-10', 15000, 123, 124, 70, 70, 45, 2)"));
    // The 30 and the 20 of the next row match the two items of coupon 2001. The 5 of type 3 has no
    // SINTEGRA code and is not part of the 70, and the 20 of coupon 2002 appears in no detail row.
    executa(QStringLiteral("INSERT INTO ECF_REDUCAODETALHE (CODREDUCAO, CODTIPOREDUCAO, VALORVENDA) VALUES (1, 1, 30)"));
    executa(QStringLiteral("INSERT INTO ECF_REDUCAODETALHE (CODREDUCAO, CODTIPOREDUCAO, VALORVENDA) VALUES (1, 2, 20)"));
    executa(QStringLiteral("INSERT INTO ECF_REDUCAODETALHE (CODREDUCAO, CODTIPOREDUCAO, VALORVENDA) VALUES (1, 3, 5)"));
    // Coupons get a movement row only, with no ENS_NOTAFISCAL row as nota writes. All their dates
    // are 10/03, the date of the reduction, and have to move with it.
    const auto cupom = [this](int id, const char* numero, const char* mercadorias, const char* total) {
        executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, ID_CLIFOR, DTEMISSAO, DTENTRADA, "
                               "DTFECHAMENTO, VALORMERCADORIAS, VALORDESCONTO, VALORNOTA) VALUES (?, '5', 10, ?, ?, '2021-03-10', "
                               "'2021-03-10', '2021-03-10', ?, 0, ?)"),
                {id, QString::fromLatin1(numero), consumidor, QString::fromLatin1(mercadorias), QString::fromLatin1(total)});
    };
    cupom(2001, "CF000123-1", "50.00", "50.00");
    // Goods are 0 while the total is 20, which is the coupon without items.
    cupom(2002, "CF000124-1", "0", "20.00");
    // Ids 9001 and 9002 stay clear of the ids nota builds, which start at 10011 here. The quantity
    // is fractional: 1.5 × 20 = 30. BASEICMS and VALORICMS are not in the column list, so they
    // keep the column defaults.
    executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, CODCFOP, CODALIQUOTA, CODCST, "
                           "QUANTIDADE, VALORMERCADORIA, VALORTOTAL) VALUES (9001, 2001, 101, 1, 1, '000', 1.5, 20, 30)"));
    // Rate code 3 is 0 %, and CFOP code 5 is 5405; 5 × 4 gives the other 20 of the coupon.
    executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, CODCFOP, CODALIQUOTA, CODCST, "
                           "QUANTIDADE, VALORMERCADORIA, VALORTOTAL) VALUES (9002, 2001, 103, 5, 3, '060', 5, 4, 20)"));

    executa(QStringLiteral("INSERT INTO ECF_CONTADOR (ID_CONTADOR, NOME, CPF, CRC, CNPJ, CEP, ENDERECO, NUMERO, BAIRRO, FONE, EMAIL, COD_MUN) "
                           "VALUES (1, 'Ana Contadora', '52998224725', 'MG-12345', '', '38400000', 'Rua do Contador', 50, 'Centro', "
                           "'3432000000', 'ana@contab.com.br', 3170206)"));
    // The two accounts differ in the SPED flag, so a selection by that flag must return 7 and
    // leave out 8.
    executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, CODPC, SPED) VALUES (7, 'Mercadorias para revenda', '1.1.3', 'S')"));
    executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, CODPC, SPED) VALUES (8, 'Despesas gerais', '3.1', 'N')"));
    executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME, CODCC) VALUES (1, 'Loja', '01')"));
}

// Writes the movement, then the items, then the fiscal note, whose tax totals come from the items.
// Amounts arrive as text with a decimal point. mercadorias is stored as given and not compared
// with the items, so the caller keeps it equal to the sum of quantity times unit price, as in
// 1001: 10 × 20 + 20 × 5 = 300.
void MesFiscal::nota(int id, const char* tipo, int tipoNota, int modelo, int cliFor, const char* numero, int cfop, const char* emissao,
                     const char* entrada, const char* mercadorias, const char* desconto, const char* frete, const QString& chave,
                     const QList<Item>& itens, const char* serie)
{
    // desconto holds only what is not already in an item, because the item discounts are added to
    // it. For 1001 that is 0 + 10 = 10, and the total is 300 − 10 + 10 of freight = 300.
    double descontoItens = 0;
    for (const Item& it : itens) descontoItens += QByteArray(it.desconto).toDouble();
    const double descontoNota = QByteArray(desconto).toDouble() + descontoItens;
    const double total = QByteArray(mercadorias).toDouble() - descontoNota + QByteArray(frete).toDouble();
    // DTFECHAMENTO takes the entry date, which makes every note written here a closed one.
    executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, ID_CLIFOR, DTEMISSAO, DTENTRADA, DTFECHAMENTO, "
                           "VALORMERCADORIAS, VALORDESCONTO, VALORNOTA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, QString::fromLatin1(tipo), tipoNota, QString::fromLatin1(numero), cliFor, QString::fromLatin1(emissao),
             QString::fromLatin1(entrada), QString::fromLatin1(entrada), QString::fromLatin1(mercadorias), QString::number(descontoNota, 'f', 2),
             QString::number(total, 'f', 2)});
    // Worked on 1001: the first item gives 200 − 10 = 190 at 18 % = 34.20, the second 100 at 12 %
    // = 12.00, so the note gets base 290.00 and ICMS 46.20.
    double base = 0, icms = 0;
    int n = 0;
    for (const Item& it : itens) {
        const double valor = QByteArray(it.quantidade).toDouble() * QByteArray(it.unitario).toDouble();
        const double liquido = valor - QByteArray(it.desconto).toDouble();   // the ICMS base: the value less its discount
        // Any code other than 1 or 2 counts as 0 %. Such an item adds nothing to the base, and its
        // BASEICMS is stored as 0.00.
        const double aliq = it.aliquota == 1 ? 18 : it.aliquota == 2 ? 12 : 0;
        base += aliq > 0 ? liquido : 0;
        icms += liquido * aliq / 100;
        // Item ids are the note id times ten plus a counter from 1: 1001 gives 10011 and 10012. An
        // eleventh item would get 10021, the first id of note 1002, so ten items is the limit for
        // neighbouring notes. VALORTOTAL keeps the gross value; the discount only lowers BASEICMS.
        executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, CODCFOP, CODALIQUOTA, CODCST, "
                               "QUANTIDADE, VALORMERCADORIA, VALORTOTAL, BASEICMS, VALORICMS, VALORIPI, DESCONTO, VALORST) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0)"),
                {id * 10 + ++n, id, it.produto, it.cfop, it.aliquota, QString::fromLatin1(it.cst), QString::fromLatin1(it.quantidade),
                 QString::fromLatin1(it.unitario), QString::number(valor, 'f', 2), QString::number(aliq > 0 ? liquido : 0, 'f', 2),
                 QString::number(liquido * aliq / 100, 'f', 2), QString::fromLatin1(it.desconto)});
    }
    // Comes after the loop because it stores the sums. An empty chave is bound as a typed null, so
    // a document without a key has NULL in CHAVE and not an empty text.
    executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, CODMODELONF, SERIE, BASECALCICM, VALORICM, VALORFRETE, "
                           "VALORSEGURO, VALOROUTRASDESP, VALORIPI, VALORST, CHAVE) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, ?)"),
            {id, cfop, modelo, QString::fromLatin1(serie), QString::number(base, 'f', 2), QString::number(icms, 'f', 2),
             QString::fromLatin1(frete), chave.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(chave)});
}

// Relies on the participants, products and codes of the constructor. Its ids (1101 to 1104 and 13)
// are fixed, so call it once per database. Every note is a single item of 1 × 10, which leaves the
// planted problem as the point of interest.
void MesFiscal::documentosComProblemas()
{
    // 43-character key.
    nota(1101, "1", 3, 1, cliente, "000201", 2, "2021-03-12", "2021-03-12", "10.00", "0", "0",
         QStringLiteral("3121031122233300018155001000000201100000201"), {{101, "1", "10", 1, 2}});
    // An entry with an exit CFOP.
    nota(1102, "2", 1, 3, fornecedor, "7001", 1, "2021-03-12", "2021-03-12", "10.00", "0", "0", QString(), {{101, "1", "10", 1, 1}});
    // Issued after the movement date, with a key that says so.
    nota(1103, "1", 3, 3, cliente, "000202", 2, "2021-03-20", "2021-03-15", "10.00", "0", "0", QString(), {{101, "1", "10", 1, 2}});
    // A customer in a city without IBGE code.
    executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (13, 13, 'C', 'J', 'Mercearia Vila Nova')"));
    // The pessoa lambda is local to the constructor, so the three rows are written out here. This
    // CNPJ shares its first eight digits with that of cliente and differs in the branch part.
    executa(QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ, INSCESTADUAL) VALUES (13, '11444777000242', '')"));
    // City 3 is the one whose CODIGO_IBGE is NULL.
    executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODBAIRRO, CODCIDADE, CEP, "
                           "PRINCIPAL) VALUES (13, 13, 'Rua 1', 1, 1, 3, '38400000', 1)"));
    // Must follow the three inserts above; participant 13 has no member, hence the literal.
    nota(1104, "1", 3, 3, 13, "000203", 1, "2021-03-13", "2021-03-13", "10.00", "0", "0", QString(), {{101, "1", "10", 1, 1}});
}

// Uses EXPECT because ASSERT needs a function returning void. If the file does not open, the
// checks fail, the text is empty and an empty list is returned, so callers must not index the
// result blindly.
QStringList LinhasArquivo(const QString& caminho)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    // Latin-1 maps each byte to one character, so accented text compares correctly with a file
    // written in that encoding.
    const QString texto = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(texto.endsWith(QStringLiteral("\r\n")));
    QStringList linhas = texto.split(QStringLiteral("\r\n"));
    // "a\r\nb\r\n" splits into "a", "b" and "", and the last piece is no line. Just one piece is
    // dropped, so an extra blank line at the end stays in the list and is counted.
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    // An LF left inside a piece means that a line ended without its CR.
    for (const QString& l : linhas) EXPECT_FALSE(l.contains(u'\n')) << l.toStdString();
    return linhas;
}

// "|C100||1|" splits into "", "C100", "", "1", "". The outer two are cut off, while empty fields
// inside keep their place, so positions stay valid. The line needs a pipe at both ends, as the
// first and last pieces go unchecked.
QStringList Campos(const QString& linha)
{
    QStringList c = linha.split(u'|');
    if (c.size() >= 2) {
        c.removeFirst();
        c.removeLast();
    }
    return c;
}

QStringList DoRegistro(const QStringList& linhas, const QString& registro)
{
    QStringList r;
    // The closing pipe is part of the match, so asking for "C10" does not bring in the C100 lines.
    // File order is kept.
    for (const QString& l : linhas)
        if (l.startsWith(u'|' + registro + u'|')) r << l;
    return r;
}

// Every register's 9900 count equals its lines, each X990 the lines of its block, 9990 those of
// block 9 and 9999 the file's.
void ConfereTotais(const QStringList& linhas)
{
    // Lines are counted twice in one pass, by full register and by its first character, which is
    // the block.
    std::map<QString, int> porRegistro, porBloco;
    for (const QString& l : linhas) {
        const QString reg = Campos(l).value(0);
        ++porRegistro[reg];
        ++porBloco[reg.left(1)];
    }
    int contados = 0;
    for (const QString& l : DoRegistro(linhas, QStringLiteral("9900"))) {
        const QStringList c = Campos(l);
        // Field 1 of a 9900 line is the register it counts and field 2 the number of lines. The
        // 9900 lines count themselves too.
        EXPECT_EQ(c.value(2).toInt(), porRegistro[c.value(1)]) << l.toStdString();
        ++contados;
    }
    // Catches a register with no 9900 line, or with two, which the comparison above cannot see.
    EXPECT_EQ(contados, int(porRegistro.size())) << "um 9900 por registro gravado";
    for (const auto& [bloco, qtd] : porBloco) {
        const QStringList fechamento = DoRegistro(linhas, bloco + QStringLiteral("990"));
        // ASSERT leaves the function here, which protects the fechamento[0] below when the closing
        // line is missing.
        ASSERT_EQ(fechamento.size(), 1) << bloco.toStdString();
        // The closing line belongs to its block and is included in the count. 9999 starts with 9
        // as well, so block 9 includes it.
        if (bloco != QLatin1String("9")) EXPECT_EQ(Campos(fechamento[0]).value(1).toInt(), qtd) << bloco.toStdString();
        else EXPECT_EQ(Campos(fechamento[0]).value(1).toInt(), qtd - 0) << "9990 conta o bloco 9 inteiro";
    }
    // last() on an empty list is not allowed, so this check has to stop the function first.
    ASSERT_FALSE(linhas.isEmpty());
    // The total includes the 9999 line itself: a file of 120 lines must end in "|9999|120|".
    EXPECT_EQ(linhas.last(), QStringLiteral("|9999|%1|").arg(linhas.size()));
}

