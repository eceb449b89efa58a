#pragma once
// "Relatório de Comissão de Serviços": the commission the database computed on the services and
// parts of closed orders and notes, one row per note and employee, grouped by employee; also the
// goods-notes commission ("Relatório de Comissão") and the orders per seller without commission
// ("Ordem de Serviço por vendedor").

#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace ComissaoServicos {

enum class Modelo { Servicos, Pecas, Ambos };
enum class Modo { Servicos, NotasVenda, Listagem };

struct Filtro {
    QDate inicio, fim;              // an emptied date counts as 30/12/1899
    Modo modo = Modo::Servicos;
    Modelo modelo = Modelo::Servicos;
    bool somenteOS = true;          // "Somente sobre Ordem de Serviço" (else orders and sale notes)
    int ordem = 0;                  // closing date, number, customer
    int tipoNota = 0;               // > 0 filters
    int funcionario = 0;            // > 0 filters
    int classificacao = 0;          // > 0 filters
    bool sairApenasClassificacao = true;   // "Sair Apenas" (else "Não Sair")
    QString nomeClassificacao;
    QList<int> condicoes;           // payment conditions left out ("Não Sair")
};

struct Linha {
    QString numero, cliente, placa, funcionario;
    QDate fechamento;
    int idMovimento = 0, idFuncionario = 0, codCondicao = 0;
    double comFuncMerc = 0, comFuncServ = 0;
    Currency valorNota, liquidoMerc, liquidoServ, comissaoMerc, comissaoServ, totalComissao, descontoMerc, valorTotal, precoBruto;
    // The printed figures after the adjustments (service commission read from the order, employees
    // without rates).
    Currency liquidoServ2, comissaoMerc2, comissaoServ2, totalComissao2;
    Currency precoLiquido() const { return liquidoMerc + descontoMerc; }
};

struct Resultado {
    std::vector<Linha> linhas;
    Currency comissaoGerente;       // VE_COMISSAO_GER % of the listed rows' net goods value
};

// The rows in report order, read a packet at a time so the report can open on its first page
// before the last row is read. The first rows are read on construction.
class Leitor {
public:
    explicit Leitor(const Filtro& f);
    ~Leitor();
    Leitor(const Leitor&) = delete;
    Leitor& operator=(const Leitor&) = delete;
    bool vazio() const;   // the period has no rows at all
    // Moves the next rows into `linhas`; false once no more rows follow.
    bool proximo(std::vector<Linha>& linhas);
    // The manager's share (VE_COMISSAO_GER %) of a net goods value.
    Currency comissaoGerente(Currency liquidoMerc) const;

private:
    struct Estado;
    std::unique_ptr<Estado> m;
};

// Every row at once.
Resultado Calcula(const Filtro& f);

struct Opcoes {
    bool logomarca = false;
    bool cabecalhoRodape = true;    // "Sair Cabeçalho/Rodapé"
    bool saltaPagina = false;       // "Saltar página qdo mudar Func. "
    bool totalGeral = true;         // "Sair Total Geral"
    bool percentual = true;         // "Sair % Comissão"
    bool totalNota = false;         // "Sair Total Nota"
    int bc = 0;                     // VE_COMISSAO_BC: 1 the goods layout
    bool detalhado = true;          // goods layout: "Relatório detalhado?"
};
QString Titulo(const Filtro& f);
Relatorio::Definicao MontaRelatorio(const Resultado& r, const Filtro& f, const Opcoes& o);
// The same report reading its rows from `leitor` as the layout reaches them.
Relatorio::Definicao MontaRelatorio(std::shared_ptr<Leitor> leitor, const Filtro& f, const Opcoes& o);

} // namespace ComissaoServicos
