#pragma once
// The service register book ("Livro de Entrada de Serviços"): one numbered register line per
// service line of the period's exit notes or service orders, on numbered pages of 36 lines and 210
// columns, with a subtotal at the foot of each page and the total at the end. Page and register
// numbers carry on from one period to the next through ENS_SERVICO_PAGINA.

#include "platform/core/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace LivroServicos {

enum class Fonte { NotaFiscal, OrdemServico };

// Where a period starts: the stored numbers of the period printed again, else the numbers after
// the previous month's; a January period starts on page 2. `fim` is the month's last day.
struct Inicio {
    int pagina = 0, registro = 0;
    QDate fim;
};
Inicio InicioDoPeriodo(const QDate& dataInicial);

struct Opcoes {
    QDate inicio, fim;
    Fonte fonte = Fonte::NotaFiscal;
    bool aprovacao = false;         // "Modelo para Aprovação": one page of the book, empty
    bool endereco3Linhas = false;
    bool soComValor = false;        // "Apenas Serviços com Valor > 0"
    int paginaInicial = 0, registroInicial = 0;
};

// One service line of the period, as read.
struct LinhaServico {
    int idMovimento = 0;
    QString numero, nome, endereco, numeroRua, telefone, bairro, cidade, estado, servico, equipamento, tipoNota, observacaoNF;
    int codTipoNota = 0, numeroNF = 0;
    QDate entrada, emissaoNF;
    Currency valor, quantidade, descontoPercentual;
    bool temTelefone = false, temCidade = false;
    QString mercadoria;   // the movement's most valuable item (the description when no equipment)
};

std::vector<LinhaServico> Linhas(const Opcoes& o);

struct Empresa {
    QString nome, cnpj, inscEstadual, inscMunicipal;
    int tipoCancelada = 0;   // ES_NF_CANCELADA
};

struct Livro {
    QStringList linhas;      // 210 characters each
    int paginaAtual = 0;     // the next page to start
    int registroAtual = 0;   // the last register number used
};

Livro Escreve(const Opcoes& o, const Empresa& e, const std::vector<LinhaServico>& linhas);

// Stores the period's page and register range (the row of its first day, made when missing).
void GravaPaginas(const QDate& inicio, int paginaInicial, int paginaFinal, int registroInicial, int registroFinal);

// The month text of the company line: " março de 2026", or "janeiro a março de 2026" across months.
QString TextoDoMes(const QDate& inicio, const QDate& fim);

} // namespace LivroServicos
