// Times the composition of the INI document of a 100-item NF-e for the command monitor: the
// composition alone (the document's lines from the loaded sources) and the whole preparation from
// an embedded database (note, items with their codes, approximate-tax rates, emitter, instalments,
// then the lines). Prints the median and the worst of each.

#include "bench/ReferenciaMotor.h"
#include "fiscal/ecf/dmECF.h"
#include "fiscal/issuing/DadosNFe.h"
#include "framework/Sessao.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Takes the times by value, so sorting leaves the caller's vector in the order measured. It needs
// at least one time. With an even count the median is the upper of the two middle values: 50 times
// give index 25, the 26th smallest.
void imprime(const char* nome, std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    std::printf("%-48s mediana %8.3f ms   pior %8.3f ms   (%zu vezes)\n", nome, t[t.size() / 2], t.back(), t.size());
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin while it is being
    // constructed; set later, it would have no effect and a machine without a display could not
    // run the program.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int vezes = argc > 1 ? atoi(argv[1]) : 50;
    AmbienteFramework amb;
    TdmECF ecf;
    auto ex = [&](const QString& sql, const QVariantList& v = {}) { executaSql(amb.banco.db(), sql, v); };
    ex(QStringLiteral("INSERT INTO ECF_CONFIGURACAO (RAZAO, ENDERECO, NUMERO, CEP, BAIRRO, CIDADE, ESTADO, CNPJ, INSCRICAO, CODIBGE) "
                      "VALUES ('LOJA MODELO LTDA', 'RUA AUGUSTA', 100, '01305000', 'CONSOLACAO', 'SAO PAULO', 'SP', '11222333000181', "
                      "'110042490114', 3550308)"));
    // UPDATE OR INSERT matches on the primary key, so this works whether or not the schema already
    // holds a row with that key. A plain INSERT would fail on a duplicate.
    ex(QStringLiteral("UPDATE OR INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (90001, 'SAO PAULO', 'SP', '3550308')"));
    ex(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (1, 1, 'C', 'J', 'CLIENTE LTDA')"));
    ex(QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ, INSCESTADUAL) VALUES (1, '11444777000161', '582016712113')"));
    ex(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODCIDADE, PRINCIPAL) "
                      "VALUES (1, 1, 'RUA A', 10, 90001, 1)"));
    ex(QStringLiteral("UPDATE OR INSERT INTO EST_UNIDADE (CODUNIDADE, NOME) VALUES (1, 'UN')"));
    ex(QStringLiteral("UPDATE OR INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA) VALUES (1, '18%', 18)"));
    ex(QStringLiteral("UPDATE OR INSERT INTO EST_GRUPO (CODGRUPO, NOME, NCM) VALUES (1, 'GERAL', '73181500')"));
    ex(QStringLiteral("UPDATE OR INSERT INTO EST_IBPTAX (CODIGO, ALIQNAC) VALUES ('73181500', 10)"));
    ex(QStringLiteral("UPDATE OR INSERT INTO ENS_MODELONF (CODMODELONF, NOME, IDENTIFICADOR) VALUES (1, 'NF-e', '55')"));
    ex(QStringLiteral("UPDATE OR INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (1, '5102', 'VENDA')"));
    // The header agrees with the items inserted below: 100 items of 10 make the 1000 of goods, and
    // 1000 less the discount of 10 gives 990.
    ex(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, NUMERO, ID_CLIFOR, DTEMISSAO, VALORMERCADORIAS, VALORDESCONTO, VALORNOTA) "
                      "VALUES (1, '1', '1', 1, CURRENT_DATE, 1000, 10, 990)"));
    ex(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, SERIE, CODMODELONF, CODCFOP, VALORFRETE) VALUES (1, '1', 1, 1, 5)"));
    // Each pass adds one product and one item that sells a single unit of it, both keyed by i, so
    // the note has 100 different products and no repeated lookup.
    for (int i = 1; i <= 100; ++i) {
        ex(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, CODUNIDADE, CODGRUPO, ATIVO) VALUES (?, ?, 1, 1, 1)"),
           {i, QStringLiteral("PRODUTO %1").arg(i)});
        ex(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, CODCFOP, CODALIQUOTA, CODCST, "
                          "QUANTIDADE, VALORMERCADORIA, VALORTOTAL, BASEICMS) VALUES (?, 1, ?, 'M', 1, 1, '000', 1, 10, 10, 10)"),
           {i, i});
    }
    amb.sys.MudaValorParametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("3"));

    // Both ids point at the single movement inserted above, and modoNota is set in the source and
    // in the options alike.
    OrigemNFe origem;
    origem.idNota = 1;
    origem.idMovimento = 1;
    origem.modoNota = true;
    OpcoesNFe opcoes;
    opcoes.modoNota = true;
    opcoes.indicadorIE = 1;
    // A fixed date and time gives every repetition the same input.
    opcoes.dataHoraEmissao = QStringLiteral("10/03/2026 10:30:15");
    // Loaded once, outside the loop, so that the first measurement holds no database time.
    const DadosNFe dados = CarregaDadosNFe(origem);
    std::vector<double> composicao, completo;
    int linhas = 0;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer t;
        t.start();
        linhas = int(ComponheDocumentoNFe(dados, opcoes).linhas.size());
        composicao.push_back(t.nsecsElapsed() / 1e6);
        // Restarting the same timer drops the composition just measured. The second figure reads
        // the sources again and composes from them, so it includes a composition of its own and is
        // not to be added to the first.
        t.restart();
        ComponheDocumentoNFe(CarregaDadosNFe(origem), opcoes);
        completo.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("Documento INI de uma NF-e de 100 itens (%d linhas)\n", linhas);
    imprime("composição (fontes já lidas)", composicao);
    imprime("leitura do banco + composição", completo);
    // Times the item query alone, on the same database and for the same note, to show how much of
    // the load belongs to the engine.
    std::printf("referência do motor: a consulta dos itens da nota sozinha, mediana %.3f ms\n",
                motorMs(amb.banco.db(), SqlItensNFe(), {0, -1, -1, -1, origem.idNota}, 20));
    // Starts at 0, which is what gets printed if the system supplies no average. The one-minute
    // load helps tell a slow run from a busy machine.
    double carga = 0;
    getloadavg(&carga, 1);
    std::printf("meta da leitura do banco + composição: 50 ms (carga %.1f)\n", carga);
    return 0;
}
