// Times the NFC-e command document of a 50-item sale from the sale print form: the composition
// alone (the document's lines from the loaded sources) and the whole preparation from an embedded
// database (the fiscal copy of the sale, its note, items with their codes and approximate-tax
// rates, the emitter, then the lines), rolled back after each run. Prints the median and the worst.

#include "fiscal/ecf/dmECF.h"
#include "fiscal/issuing/DadosNFe.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"
#include "sales/NFCeVenda.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Takes the times by value, so the sort leaves the caller's vector in its order. The median is the
// element at size / 2, the upper of the two middle ones for an even count: with 50 times it is the
// 26th smallest. The vector must hold at least one time, because both the median and back() read
// an element.
void imprime(const char* nome, std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    std::printf("%-52s mediana %8.3f ms   pior %8.3f ms   (%zu vezes)\n", nome, t[t.size() / 2], t.back(), t.size());
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which chooses its platform plugin on construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int vezes = argc > 1 ? atoi(argv[1]) : 50;
    AmbienteFramework amb;
    TdmECF ecf;
    // Shorthand for running SQL on the test database. The list fills the question marks in order
    // and may be left out for statements without any.
    auto ex = [&](const QString& sql, const QVariantList& v = {}) { executaSql(amb.banco.db(), sql, v); };
    ex(QStringLiteral("INSERT INTO ECF_CONFIGURACAO (RAZAO, ENDERECO, NUMERO, CEP, BAIRRO, CIDADE, ESTADO, CNPJ, INSCRICAO, CODIBGE) "
                      "VALUES ('LOJA MODELO LTDA', 'RUA AUGUSTA', 100, '01305000', 'CONSOLACAO', 'SAO PAULO', 'SP', '11222333000181', "
                      "'110042490114', 3550308)"));
    // UPDATE OR INSERT without a MATCHING clause compares by primary key, so a row already holding
    // that key is overwritten instead of causing a duplicate-key error.
    ex(QStringLiteral("UPDATE OR INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (90001, 'SAO PAULO', 'SP', '3550308')"));
    ex(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (1, 1, 'C', 'F', 'CONSUMIDOR')"));
    ex(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODCIDADE, PRINCIPAL) "
                      "VALUES (1, 1, 'RUA A', 10, 90001, 1)"));
    ex(QStringLiteral("UPDATE OR INSERT INTO EST_UNIDADE (CODUNIDADE, NOME) VALUES (1, 'UN')"));
    ex(QStringLiteral("UPDATE OR INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA) VALUES (1, '18%', 18)"));
    // The NCM of the group is also the CODIGO of the EST_IBPTAX row below. The two must stay equal
    // for the items to find their approximate-tax rate.
    ex(QStringLiteral("UPDATE OR INSERT INTO EST_GRUPO (CODGRUPO, NOME, NCM, CEST) VALUES (1, 'GERAL', '73181500', '1000100')"));
    ex(QStringLiteral("UPDATE OR INSERT INTO EST_IBPTAX (CODIGO, ALIQNAC) VALUES ('73181500', 10)"));
    ex(QStringLiteral("UPDATE OR INSERT INTO ENS_MODELONF (CODMODELONF, NOME, IDENTIFICADOR) VALUES (2, 'NFC-e', '65')"));
    ex(QStringLiteral("UPDATE OR INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (1, '5102', 'VENDA')"));
    ex(QStringLiteral("UPDATE OR INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (1, 'A VISTA', 1)"));
    // CFOP, model and payment condition are given by row key, not by fiscal code: "1" is the
    // ENS_CFOP row holding 5102, and "2" is the ENS_MODELONF row holding 65.
    for (const auto& [k, v] : {std::pair{"VE_CFOP_NFCE", "1"}, std::pair{"VE_MODELO_NFCE", "2"}, std::pair{"VE_CONDICAO_PGTO_NFC", "1"},
                               std::pair{"ES_NFE_CRT", "1"}, std::pair{"VE_CST_NFCE", "102"}})
        amb.sys.MudaValorParametro(QString::fromLatin1(k), QString::fromLatin1(v));
    // The totals agree with the items inserted below: 50 items of 10 make 500, and the discount of
    // 10 leaves 490. Changing the number of items or their price means changing these values too.
    ex(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, NUMERO, ID_CLIFOR, DTEMISSAO, VALORMERCADORIAS, VALORDESCONTO, VALORNOTA) "
                      "VALUES (900000, '3', '1', 1, CURRENT_DATE, 500, 10, 490)"));
    // Product i becomes item 900000 + i of the sale, so the item keys run from 900001 to 900050.
    for (int i = 1; i <= 50; ++i) {
        ex(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, CODUNIDADE, CODGRUPO, CODCST, CODALIQUOTA, ATIVO) "
                          "VALUES (?, ?, 1, 1, '102', 1, 1)"),
           {i, QStringLiteral("PRODUTO %1").arg(i)});
        ex(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, CODCFOP, QUANTIDADE, "
                          "VALORMERCADORIA, VALORTOTAL) VALUES (?, 900000, ?, 'M', 1, 1, 10, 10)"),
           {900000 + i, i});
    }

    OpcoesNFCeVenda opcoes;
    opcoes.origem = QStringLiteral("F7");
    opcoes.dataHora = QStringLiteral("10/03/2026 10:30:15");
    std::vector<double> composicao, completo;
    // Declared outside the loop's inner block because the second measurement composes from it
    // after the transaction has ended.
    DadosNFe dados;
    int linhas = 0;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer t;
        t.start();
        {
            // The block's end is what closes the transaction, and the clock is read after it, so
            // the rollback is included in the complete time. It also lets the next run start from
            // the same sale.
            Transacao tr(dmSYS->SQLConn);   // rolled back: the sale stays without its copy
            // The order matters: the copy is written first, its movement id then identifies the
            // note to load, and the loading must happen before the rollback takes the copy away.
            const CopiaFiscal c = GravaCopiaFiscal(LeVendaCopiaFiscal(900000, QStringLiteral("F7"), 1));
            OrigemNFe origem;
            origem.idNota = origem.idMovimento = c.idMovimento;
            dados = CarregaDadosNFe(origem);
            ComponheNFCeVenda(dados, opcoes);
        }
        completo.push_back(t.nsecsElapsed() / 1e6);
        // Composes again from the data already in memory, so this figure holds no database work.
        // The line count comes from the same call.
        t.restart();
        linhas = int(ComponheNFCeVenda(dados, opcoes).linhas.size());
        composicao.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("Documento INI da NFC-e de uma venda de 50 itens (%d linhas)\n", linhas);
    imprime("composição (fontes já lidas)", composicao);
    imprime("cópia fiscal + leitura do banco + composição", completo);
    double carga = 0;
    // If the load cannot be read, the variable keeps its initial 0 and the line is still printed.
    getloadavg(&carga, 1);
    std::printf("meta da leitura do banco + composição: 30 ms (carga %.1f)\n", carga);
    return 0;
}
