#include "fiscal/files/sintegra/LeiautesSintegra.h"

namespace Sintegra {

using F = Fixo::Formato;

const Leiaute& Leiaute10()
{
    // The static is initialised once even if several threads make the first call together, and it
    // lives until the program ends, so callers may keep the reference. Width of a row: razao, 31
    // to 65, has 65 - 31 + 1 = 35 characters.
    static const Leiaute l("Sintegra 10", {
        {"tipo", 1, 2, F::Fixo, "10"},
        {"cnpj", 3, 16, F::Z},
        {"inscricao", 17, 30, F::A},
        {"razao", 31, 65, F::A},
        {"municipio", 66, 95, F::A},
        {"uf", 96, 97, F::A},
        {"fax", 98, 107, F::Z},
        {"dataInicial", 108, 115, F::AAAAMMDD},
        {"dataFinal", 116, 123, F::AAAAMMDD},
        {"estrutura", 124, 124, F::Fixo, "3"},
        {"natureza", 125, 125, F::Fixo, "3"},
        {"finalidade", 126, 126, F::Fixo, "1"},
    });
    return l;
}

const Leiaute& Leiaute11()
{
    static const Leiaute l("Sintegra 11", {
        {"tipo", 1, 2, F::Fixo, "11"},
        {"logradouro", 3, 36, F::A},
        {"numero", 37, 41, F::N},
        {"complemento", 42, 63, F::A},
        {"bairro", 64, 78, F::A},
        {"cep", 79, 86, F::Z},
        {"contato", 87, 114, F::A},
        {"telefone", 115, 126, F::Z},
    });
    return l;
}

const Leiaute& Leiaute50()
{
    // The five amounts are 13 columns each (57-69, 70-82, 83-95, 96-108, 109-121), which leaves
    // 122 to 125 for aliquota and the last column for situacao.
    static const Leiaute l("Sintegra 50", {
        {"tipo", 1, 2, F::Fixo, "50"},
        {"cnpj", 3, 16, F::Z},
        {"inscricao", 17, 30, F::A},
        {"data", 31, 38, F::AAAAMMDD},
        {"uf", 39, 40, F::A},
        {"modelo", 41, 42, F::A},
        {"serie", 43, 45, F::A},
        {"numero", 46, 51, F::Z},
        {"cfop", 52, 55, F::A},
        {"emitente", 56, 56, F::A},
        {"valorTotal", 57, 69, F::V},
        {"baseIcms", 70, 82, F::V},
        {"valorIcms", 83, 95, F::V},
        {"isenta", 96, 108, F::V},
        {"outras", 109, 121, F::V},
        {"aliquota", 122, 125, F::N},
        {"situacao", 126, 126, F::A},
    });
    return l;
}

const Leiaute& Leiaute53()
{
    // Same columns as Leiaute50 up to emitente at 56. From 57 on there are three amounts instead
    // of five, so situacao lands at 96 here and not at 126.
    static const Leiaute l("Sintegra 53", {
        {"tipo", 1, 2, F::Fixo, "53"},
        {"cnpj", 3, 16, F::Z},
        {"inscricao", 17, 30, F::A},
        {"data", 31, 38, F::AAAAMMDD},
        {"uf", 39, 40, F::A},
        {"modelo", 41, 42, F::A},
        {"serie", 43, 45, F::A},
        {"numero", 46, 51, F::Z},
        {"cfop", 52, 55, F::A},
        {"emitente", 56, 56, F::A},
        {"baseSt", 57, 69, F::V},
        {"icmsRetido", 70, 82, F::V},
        {"despesas", 83, 95, F::V},
        {"situacao", 96, 96, F::A},
        {"antecipacao", 97, 97, F::Fixo, "1"},
        {"brancos", 98, 126, F::Fixo},
    });
    return l;
}

const Leiaute& Leiaute54()
{
    // modelo starts at 17, where Leiaute50 has inscricao, and there is no date. The amounts are 12
    // columns wide, one less than in Leiaute50, so a value that fits there can be too long here.
    static const Leiaute l("Sintegra 54", {
        {"tipo", 1, 2, F::Fixo, "54"},
        {"cnpj", 3, 16, F::Z},
        {"modelo", 17, 18, F::A},
        {"serie", 19, 21, F::A},
        {"numero", 22, 27, F::Z},
        {"cfop", 28, 31, F::A},
        {"cst", 32, 34, F::A},
        {"item", 35, 37, F::A},
        {"produto", 38, 51, F::A},
        {"quantidade", 52, 62, F::N},
        {"valorProduto", 63, 74, F::V},
        {"descontoDespesa", 75, 86, F::V},
        {"baseIcms", 87, 98, F::V},
        {"baseSt", 99, 110, F::V},
        {"valorIpi", 111, 122, F::V},
        {"aliquota", 123, 126, F::N},
    });
    return l;
}

const Leiaute& Leiaute60M()
{
    // The letter belongs to the type code, so tipo takes three columns. The four 60 tables agree
    // up to serie at 31 and differ only from column 32 on.
    static const Leiaute l("Sintegra 60M", {
        {"tipo", 1, 3, F::Fixo, "60M"},
        {"data", 4, 11, F::AAAAMMDD},
        {"serie", 12, 31, F::A},
        {"ordem", 32, 34, F::A},
        {"modelo", 35, 36, F::A},
        {"cooInicial", 37, 42, F::N},
        {"cooFinal", 43, 48, F::N},
        {"crz", 49, 54, F::N},
        {"cro", 55, 57, F::N},
        {"vendaBruta", 58, 73, F::V},
        {"grandeTotal", 74, 89, F::V},
        {"brancos", 90, 126, F::Fixo},
    });
    return l;
}

const Leiaute& Leiaute60A()
{
    // aliquota is text (F::A) here, in 60D and in 60I, while Leiaute50 and Leiaute54 declare it as
    // F::N.
    static const Leiaute l("Sintegra 60A", {
        {"tipo", 1, 3, F::Fixo, "60A"},
        {"data", 4, 11, F::AAAAMMDD},
        {"serie", 12, 31, F::A},
        {"aliquota", 32, 35, F::A},
        {"valor", 36, 47, F::V},
        {"brancos", 48, 126, F::Fixo},
    });
    return l;
}

const Leiaute& Leiaute60D()
{
    static const Leiaute l("Sintegra 60D", {
        {"tipo", 1, 3, F::Fixo, "60D"},
        {"data", 4, 11, F::AAAAMMDD},
        {"serie", 12, 31, F::A},
        {"produto", 32, 45, F::A},
        {"quantidade", 46, 58, F::N},
        {"valor", 59, 74, F::V},
        {"baseIcms", 75, 90, F::V},
        {"aliquota", 91, 94, F::A},
        {"valorIcms", 95, 107, F::V},
        {"brancos", 108, 126, F::Fixo},
    });
    return l;
}

const Leiaute& Leiaute60I()
{
    // The unit value, base and tax use F::N, where the other 60 tables use F::V for their amounts;
    // the two formats are not interchangeable between these tables.
    static const Leiaute l("Sintegra 60I", {
        {"tipo", 1, 3, F::Fixo, "60I"},
        {"data", 4, 11, F::AAAAMMDD},
        {"serie", 12, 31, F::A},
        {"modelo", 32, 33, F::A},
        {"coo", 34, 39, F::N},
        {"item", 40, 42, F::N},
        {"produto", 43, 56, F::A},
        {"quantidade", 57, 69, F::N},
        {"valorUnitario", 70, 82, F::N},
        {"baseIcms", 83, 94, F::N},
        {"aliquota", 95, 98, F::A},
        {"valorIcms", 99, 110, F::N},
        {"brancos", 111, 126, F::Fixo},
    });
    return l;
}

const Leiaute& Leiaute61()
{
    // Two Fixo fields without a constant fill columns 3 to 30, which keeps data at 31 as in
    // Leiaute50. valorIcms is 12 columns wide (84-95) between amounts of 13.
    static const Leiaute l("Sintegra 61", {
        {"tipo", 1, 2, F::Fixo, "61"},
        {"brancos1", 3, 16, F::Fixo},
        {"brancos2", 17, 30, F::Fixo},
        {"data", 31, 38, F::AAAAMMDD},
        {"modelo", 39, 40, F::A},
        {"serie", 41, 43, F::A},
        {"subserie", 44, 45, F::Fixo},
        {"numeroInicial", 46, 51, F::Z},
        {"numeroFinal", 52, 57, F::Z},
        {"valorTotal", 58, 70, F::V},
        {"baseIcms", 71, 83, F::V},
        {"valorIcms", 84, 95, F::V},
        {"isenta", 96, 108, F::V},
        {"outras", 109, 121, F::V},
        {"aliquota", 122, 125, F::N},
        {"branco", 126, 126, F::Fixo},
    });
    return l;
}

const Leiaute& Leiaute61R()
{
    static const Leiaute l("Sintegra 61R", {
        {"tipo", 1, 3, F::Fixo, "61R"},
        {"mesAno", 4, 9, F::A},
        {"produto", 10, 23, F::A},
        {"quantidade", 24, 36, F::N},
        {"valorBruto", 37, 52, F::V},
        {"baseIcms", 53, 68, F::V},
        {"aliquota", 69, 72, F::N},
        {"brancos", 73, 126, F::Fixo},
    });
    return l;
}

const Leiaute& Leiaute70()
{
    // Matches Leiaute50 up to cfop at 55, but has no emitente, so the amounts start at 56. The
    // first is 13 columns wide and the four after it 14.
    static const Leiaute l("Sintegra 70", {
        {"tipo", 1, 2, F::Fixo, "70"},
        {"cnpj", 3, 16, F::Z},
        {"inscricao", 17, 30, F::A},
        {"data", 31, 38, F::AAAAMMDD},
        {"uf", 39, 40, F::A},
        {"modelo", 41, 42, F::A},
        {"serie", 43, 45, F::A},
        {"numero", 46, 51, F::Z},
        {"cfop", 52, 55, F::A},
        {"valorTotal", 56, 68, F::V},
        {"baseIcms", 69, 82, F::V},
        {"valorIcms", 83, 96, F::V},
        {"isenta", 97, 110, F::V},
        {"outras", 111, 124, F::V},
        {"cifFob", 125, 125, F::A},
        {"situacao", 126, 126, F::Fixo, "N"},
    });
    return l;
}

const Leiaute& Leiaute71()
{
    // modeloSerie is one constant of five characters over columns 41 to 45, which Leiaute70 splits
    // into modelo (41-42) and serie (43-45).
    static const Leiaute l("Sintegra 71", {
        {"tipo", 1, 2, F::Fixo, "71"},
        {"cnpjTomador", 3, 16, F::Z},
        {"inscricaoTomador", 17, 30, F::A},
        {"data", 31, 38, F::AAAAMMDD},
        {"ufTomador", 39, 40, F::A},
        {"modeloSerie", 41, 45, F::Fixo, "57100"},
        {"numero", 46, 51, F::N},
        {"ufOutro", 52, 53, F::A},
        {"cnpjOutro", 54, 67, F::Z},
        {"inscricaoOutro", 68, 81, F::A},
        {"dataNota", 82, 89, F::AAAAMMDD},
        {"modeloNota", 90, 91, F::A},
        {"serieNota", 92, 94, F::Fixo, "001"},
        {"numeroNota", 95, 100, F::N},
        {"valorNota", 101, 114, F::V},
        {"brancos", 115, 126, F::Fixo},
    });
    return l;
}

const Leiaute& Leiaute74()
{
    // The possessor is not chosen by the caller: posse is the constant 1, cnpjPossuidor uses
    // F::Zeros, and the two fields after it are Fixo without a constant.
    static const Leiaute l("Sintegra 74", {
        {"tipo", 1, 2, F::Fixo, "74"},
        {"data", 3, 10, F::AAAAMMDD},
        {"produto", 11, 24, F::A},
        {"quantidade", 25, 37, F::N},
        {"valor", 38, 50, F::V},
        {"posse", 51, 51, F::Fixo, "1"},
        {"cnpjPossuidor", 52, 65, F::Zeros},
        {"inscricaoPossuidor", 66, 79, F::Fixo},
        {"ufPossuidor", 80, 81, F::Fixo},
        {"brancos", 82, 126, F::Fixo},
    });
    return l;
}

const Leiaute& Leiaute75()
{
    static const Leiaute l("Sintegra 75", {
        {"tipo", 1, 2, F::Fixo, "75"},
        {"dataInicial", 3, 10, F::AAAAMMDD},
        {"dataFinal", 11, 18, F::AAAAMMDD},
        {"produto", 19, 32, F::A},
        {"ncm", 33, 40, F::A},
        {"descricao", 41, 93, F::A},
        {"unidade", 94, 99, F::A},
        {"aliquotaIpi", 100, 104, F::Zeros},
        {"aliquotaIcms", 105, 108, F::N},
        {"reducaoBaseSt", 109, 126, F::Zeros},
    });
    return l;
}

const Leiaute& Leiaute88()
{
    // The only table whose tipo is not a constant: it is five columns of F::A, so the code that
    // fills the record supplies it.
    static const Leiaute l("Sintegra 88", {
        {"tipo", 1, 5, F::A},
        {"cnpj", 6, 19, F::Z},
        {"mensagem", 20, 53, F::A},
        {"brancos", 54, 126, F::Fixo},
    });
    return l;
}

const Leiaute& Leiaute90()
{
    // Pair n has its type at 31 + 10(n - 1) and its count two columns later: pair 4 is 61-62 and
    // 63-70. The ninth ends at 120, so a tenth would not fit, in line with ParesPorRegistro90.
    // registros90 has a single column and therefore holds 9 at most.
    static const Leiaute l("Sintegra 90", {
        {"tipo", 1, 2, F::Fixo, "90"},
        {"cnpj", 3, 16, F::Z},
        {"inscricao", 17, 30, F::A},
        {"tipo1", 31, 32, F::A}, {"total1", 33, 40, F::A},
        {"tipo2", 41, 42, F::A}, {"total2", 43, 50, F::A},
        {"tipo3", 51, 52, F::A}, {"total3", 53, 60, F::A},
        {"tipo4", 61, 62, F::A}, {"total4", 63, 70, F::A},
        {"tipo5", 71, 72, F::A}, {"total5", 73, 80, F::A},
        {"tipo6", 81, 82, F::A}, {"total6", 83, 90, F::A},
        {"tipo7", 91, 92, F::A}, {"total7", 93, 100, F::A},
        {"tipo8", 101, 102, F::A}, {"total8", 103, 110, F::A},
        {"tipo9", 111, 112, F::A}, {"total9", 113, 120, F::A},
        {"brancos", 121, 125, F::Fixo},
        {"registros90", 126, 126, F::N},
    });
    return l;
}

std::vector<const Leiaute*> TodosOsLeiautes()
{
    // The pointers refer to the statics above and must not be deleted. A new table has to be
    // entered here by hand, or the checks that use this list pass it by.
    return {&Leiaute10(), &Leiaute11(), &Leiaute50(), &Leiaute53(), &Leiaute54(), &Leiaute60M(),
            &Leiaute60A(), &Leiaute60D(), &Leiaute60I(), &Leiaute61(), &Leiaute61R(), &Leiaute70(),
            &Leiaute71(), &Leiaute74(), &Leiaute75(), &Leiaute88(), &Leiaute90()};
}

} // namespace Sintegra
