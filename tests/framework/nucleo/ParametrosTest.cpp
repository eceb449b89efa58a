/*
 * Checks how system parameters are read from SYS_PARAMETRO: the conversion of stored text, the
 * refusal of unknown keys and how long a value stays valid. Outside a ParametrosDaOperacao scope a
 * read sees the current row; inside one, the first value read is kept until the scope ends or this
 * workstation changes a parameter. A second connection plays another workstation, making the
 * changes that kept values must hide. PegaRamoAtividade follows the same rule, going from a code
 * in a parameter to a name in another table.
 */
#include "framework/Parametros.h"
#include "tests/support/AmbienteFramework.h"

#include <gtest/gtest.h>

TEST(PegaParametro, ValoresComoOsChamadoresUsam)
{
    AmbienteFramework amb;
    amb.sys.MudaValorParametro(QStringLiteral("VE_TESTAR_LIMITE"), QStringLiteral("SIM"));
    amb.sys.MudaValorParametro(QStringLiteral("VE_FECHAR_ZERADA"), QStringLiteral("NÃO"));
    amb.sys.MudaValorParametro(QStringLiteral("VE_NUM_NOTA"), QStringLiteral("2"));
    amb.sys.MudaValorParametro(QStringLiteral("VE_TITULO_VENDA"), QStringLiteral("CODIGO DO SISTEMA"));
    amb.sys.MudaValorParametro(QStringLiteral("VE_MENSAGEM1"), QString());

    EXPECT_TRUE(PegaParametro(QStringLiteral("VE_TESTAR_LIMITE")).Ligado());
    EXPECT_FALSE(PegaParametro(QStringLiteral("VE_FECHAR_ZERADA")).Ligado());
    EXPECT_TRUE(PegaParametro(QStringLiteral("VE_NUM_NOTA")).Igual(2));
    EXPECT_EQ(PegaParametro(QStringLiteral("VE_NUM_NOTA")).Inteiro(), 2);
    // Text is compared without regard to case.
    EXPECT_TRUE(PegaParametro(QStringLiteral("VE_TITULO_VENDA")).Igual(QStringLiteral("codigo do sistema")));
    // Text that is not a number throws instead of turning into 0.
    EXPECT_THROW(PegaParametro(QStringLiteral("VE_TITULO_VENDA")).Inteiro(), std::invalid_argument);

    // One key is stored empty and the other is not stored at all, yet both read alike: empty, off,
    // not equal to 0, and giving the caller's default of 7. Only ExisteParametro below tells them
    // apart.
    for (const char* chave : {"VE_MENSAGEM1", "VE_MENSAGEM2"}) {
        ValorParametro v = PegaParametro(QString::fromLatin1(chave));
        EXPECT_TRUE(v.Vazio()) << chave;
        EXPECT_FALSE(v.Ligado()) << chave;
        EXPECT_FALSE(v.Igual(0)) << chave;
        EXPECT_EQ(v.Inteiro(7), 7) << chave;
    }
    EXPECT_TRUE(ExisteParametro(QStringLiteral("VE_MENSAGEM1")));
    EXPECT_FALSE(ExisteParametro(QStringLiteral("VE_MENSAGEM2")));

    // A key the system does not know (mistyped) is refused by every reader, never read as "off".
    const QString errada = QStringLiteral("VE_TESTAR_LIMTE");
    // std::invalid_argument derives from std::logic_error, so these checks accept either type.
    EXPECT_THROW(PegaParametro(errada), std::logic_error);
    EXPECT_THROW(PegaParametroOuVazio(errada), std::logic_error);
    EXPECT_THROW(PegaParametroInteiro(errada), std::logic_error);
    // One unknown key refuses the whole list, although the other key is valid.
    EXPECT_THROW(ParametrosLidos({QStringLiteral("VE_TESTAR_LIMITE"), errada}), std::logic_error);
}

TEST(PegaParametro, LeDoBancoACadaChamada)
{
    AmbienteFramework amb;
    amb.sys.MudaValorParametro(QStringLiteral("GE_SAIR_SISTEMA"), QStringLiteral("SIM"));
    // This read comes before the outside change, so a value kept from it would show up in the next
    // check.
    EXPECT_TRUE(PegaParametro(QStringLiteral("GE_SAIR_SISTEMA")).Ligado());
    // Changed by another workstation: seen at once.
    QSqlDatabase outra = amb.banco.abreOutraConexao(QStringLiteral("outra"));
    executaSql(outra, QStringLiteral("UPDATE SYS_PARAMETRO SET VALOR = 'NÃO' WHERE NOME = 'GE_SAIR_SISTEMA'"));
    EXPECT_FALSE(PegaParametro(QStringLiteral("GE_SAIR_SISTEMA")).Ligado());
    // The new key got a numeric code and its sector.
    EXPECT_GT(valorSql(amb.banco.db(), QStringLiteral("SELECT CODPARAMETRO FROM SYS_PARAMETRO WHERE NOME = 'GE_SAIR_SISTEMA'")).toInt(), 0);
    // The sector equals the part of the key before the first underscore: GE_SAIR_SISTEMA gives GE.
    EXPECT_EQ(valorSql(amb.banco.db(), QStringLiteral("SELECT SETOR FROM SYS_PARAMETRO WHERE NOME = 'GE_SAIR_SISTEMA'")).toString(),
              QStringLiteral("GE"));
}

TEST(PegaParametro, UmaOperacaoLeCadaChaveUmaVez)
{
    AmbienteFramework amb;
    amb.sys.MudaValorParametro(QStringLiteral("VE_TESTAR_LIMITE"), QStringLiteral("SIM"));
    executaSql(amb.banco.db(), QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (3, 'CONFECCAO')"));
    amb.sys.MudaValorParametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("3"));
    QSqlDatabase outra = amb.banco.abreOutraConexao(QStringLiteral("outra"));
    {
        // The values are kept for as long as this object lives, so it needs a name; an unnamed
        // temporary would be destroyed at the end of its own statement.
        const ParametrosDaOperacao operacao;
        EXPECT_TRUE(PegaParametro(QStringLiteral("VE_TESTAR_LIMITE")).Ligado());
        EXPECT_EQ(PegaRamoAtividade(), QStringLiteral("CONFECCAO"));
        // Both rows change after their first read; until the scope ends, the reads must go on
        // giving SIM and CONFECCAO.
        executaSql(outra, QStringLiteral("UPDATE SYS_PARAMETRO SET VALOR = 'NÃO' WHERE NOME = 'VE_TESTAR_LIMITE'"));
        executaSql(outra, QStringLiteral("UPDATE SYS_RAMOATIVIDADE SET NOME = 'OFICINA' WHERE CODRAMOATIVIDADE = 3"));
        {
            const ParametrosDaOperacao dentro;   // nested: the same values
            // Spaces around the key are ignored, so this finds the value kept under the plain
            // name.
            EXPECT_TRUE(PegaParametro(QStringLiteral(" VE_TESTAR_LIMITE ")).Ligado());
        }
        // The end of the nested scope must not discard what the outer one keeps.
        EXPECT_TRUE(PegaParametro(QStringLiteral("VE_TESTAR_LIMITE")).Ligado());
        EXPECT_EQ(PegaRamoAtividade(), QStringLiteral("CONFECCAO"));
        // A key changed by this workstation is read anew.
        amb.sys.MudaValorParametro(QStringLiteral("VE_TESTAR_LIMITE"), QStringLiteral("SIM"));
        executaSql(outra, QStringLiteral("UPDATE SYS_PARAMETRO SET VALOR = 'NÃO' WHERE NOME = 'VE_TESTAR_LIMITE'"));
        // MudaValorParametro drops the kept value without storing the new one in its place: the
        // other connection writes NÃO before this read, and NÃO is what comes back.
        EXPECT_FALSE(PegaParametro(QStringLiteral("VE_TESTAR_LIMITE")).Ligado());
    }
    // The next operation reads what the database holds.
    executaSql(outra, QStringLiteral("UPDATE SYS_PARAMETRO SET VALOR = 'SIM' WHERE NOME = 'VE_TESTAR_LIMITE'"));
    EXPECT_TRUE(PegaParametro(QStringLiteral("VE_TESTAR_LIMITE")).Ligado());
    EXPECT_EQ(PegaRamoAtividade(), QStringLiteral("OFICINA"));
}

// A command that reads every key at once: keys already read keep their value, the others come from
// that one read (a key not stored reads empty), and a key changed by this workstation is read anew.
TEST(PegaParametro, OperacaoQueLeTodasAsChaves)
{
    AmbienteFramework amb;
    amb.sys.MudaValorParametro(QStringLiteral("VE_TESTAR_LIMITE"), QStringLiteral("SIM"));
    amb.sys.MudaValorParametro(QStringLiteral("VE_PLANO_AVISTA"), QStringLiteral("6"));
    QSqlDatabase outra = amb.banco.abreOutraConexao(QStringLiteral("outra"));
    ParametrosDaOperacao::leTodos();   // outside an operation: nothing kept
    // Written after the call outside the operation, so reading 7 further down proves that the
    // earlier 6 was not kept.
    executaSql(outra, QStringLiteral("UPDATE SYS_PARAMETRO SET VALOR = '7' WHERE NOME = 'VE_PLANO_AVISTA'"));
    {
        const ParametrosDaOperacao operacao;
        EXPECT_TRUE(PegaParametro(QStringLiteral("VE_TESTAR_LIMITE")).Ligado());
        executaSql(outra, QStringLiteral("UPDATE SYS_PARAMETRO SET VALOR = 'NÃO' WHERE NOME = 'VE_TESTAR_LIMITE'"));
        // Takes 7 for VE_PLANO_AVISTA and notes that VE_BLOQUEAR_ATRASO has no row, but leaves
        // VE_TESTAR_LIMITE at the SIM read before, although the database now holds NÃO.
        ParametrosDaOperacao::leTodos();
        // This update and the insert after it come too late for the full read, so both must stay
        // unseen: the key still gives 7, not 8.
        executaSql(outra, QStringLiteral("UPDATE SYS_PARAMETRO SET VALOR = '8' WHERE NOME = 'VE_PLANO_AVISTA'"));
        executaSql(outra, QStringLiteral("INSERT INTO SYS_PARAMETRO (CODPARAMETRO, NOME, VALOR) VALUES (900, 'VE_BLOQUEAR_ATRASO', '1')"));
        EXPECT_TRUE(PegaParametro(QStringLiteral("VE_TESTAR_LIMITE")).Ligado());
        EXPECT_EQ(PegaParametro(QStringLiteral(" VE_PLANO_AVISTA")).Inteiro(0), 7);
        EXPECT_TRUE(PegaParametro(QStringLiteral("VE_BLOQUEAR_ATRASO")).Vazio());
        amb.sys.MudaValorParametro(QStringLiteral("VE_PLANO_AVISTA"), QStringLiteral("9"));
        EXPECT_EQ(PegaParametro(QStringLiteral("VE_PLANO_AVISTA")).Inteiro(0), 9);
        // The change to VE_PLANO_AVISTA also ended the validity of the full read: this key, empty
        // a moment ago, now shows the row added by the other connection.
        EXPECT_EQ(PegaParametro(QStringLiteral("VE_BLOQUEAR_ATRASO")).Inteiro(0), 1);
    }
    EXPECT_FALSE(PegaParametro(QStringLiteral("VE_TESTAR_LIMITE")).Ligado());
}

TEST(PegaRamoAtividade, NomeDoRamoOuVazio)
{
    AmbienteFramework amb;
    // No activity is configured yet, which gives an empty name and no error.
    EXPECT_EQ(PegaRamoAtividade(), QString());
    executaSql(amb.banco.db(), QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (7, 'CONFECÇÃO CONSIGNADA')"));
    amb.sys.MudaValorParametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("7"));
    EXPECT_EQ(PegaRamoAtividade(), QStringLiteral("CONFECÇÃO CONSIGNADA"));
    // Code 99 has no row in SYS_RAMOATIVIDADE; that too gives an empty name.
    amb.sys.MudaValorParametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("99"));
    EXPECT_EQ(PegaRamoAtividade(), QString());
}

TEST(MostraParametrosUtilizados, UmaLinhaPorChave)
{
    AmbienteFramework amb;
    executaSql(amb.banco.db(), QStringLiteral("INSERT INTO SYS_PARAMETRO (CODPARAMETRO, NOME, VALOR, DESCRICAO, SETOR) "
                                              "VALUES (551, 'ES_COD_PADRAO', '1', 'Tipo do código padrão', 'ES')"));
    // Keys are separated by slashes, and the trailing one adds no line. Unlike the readers above,
    // the report lists a key that is not stored instead of throwing.
    const QString t = TextoParametrosUtilizados(QStringLiteral("ES_COD_PADRAO/XX_FALTA/"));
    EXPECT_EQ(t, QStringLiteral("Parâmetros utilizados:\n551 - ES_COD_PADRAO - Tipo do código padrão: 1 (Setor ES)\n"
                                "XX_FALTA: (não cadastrado)"));
}
