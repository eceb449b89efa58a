#pragma once
// The commission on received instalments, line by line of the notes' goods (the fourth commission
// model): per paid instalment and manufacturer (or product) of the note, the share of the
// instalment in the sale, the employee's rate for that manufacturer, cash or term by the month of
// payment; or, for the salon's staff, the line's own rate on its share of the instalment.

#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"
#include "sales/reports/ComissaoVenda.h"

#include <QDate>
#include <QString>

#include <vector>

namespace ComissaoParcelas {

// The question "Informe o Modelo:" answers with 1, 2 or 3.
enum class Submodelo { Vendedor = 1, Gerencia = 2, Salao = 3 };

struct Filtro {
    QDate inicio, fim;              // the payment date
    Submodelo submodelo = Submodelo::Vendedor;
    int funcionario = -1;           // > 0: only this employee's lines
};

// Why the run cannot start ("Escolha o vendedor!"), empty when it can.
QString Recusa(const Filtro& f);

struct Linha {
    int idConta = 0, idMovimento = 0, idFuncionario = 0, codFabricante = 0;
    QString duplicata, descricao, numero, cliente, funcionario, condicao;
    QDate pagamento, emissao, fechamento;
    Currency valorPago, valorNota, liquido;
    double percentualItem = 0;      // the line's own rate (salon)
    Currency base, comissao;
    double percentual = 0;
};

std::vector<Linha> Linhas(const Filtro& f);
Relatorio::Definicao MontaRelatorio(const std::vector<Linha>& linhas, const Filtro& f, const ComissaoVenda::Opcoes& o);

} // namespace ComissaoParcelas
