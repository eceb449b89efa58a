#pragma once
// What the occupational-medicine reports print: the commission of sellers, supervisors and
// technicians on the contract instalments paid in a period, and the exams billed (in detail or
// summed per group and exam with their shares).

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace RelatoriosMedicina {

// --- commission ---------------------------------------------------------------------------------

enum class Papel { Vendedor, Supervisor, Tecnico };
enum class OrdemComissao { Pagamento, Contrato, Cliente };

// Which instalment of the contract one due on `vencimento` is: 1 in the month of the first
// instalment, 2 in the month after, 0 otherwise.
int NumeroParcela(const QDate& vencimento, const QDate& primeiraParcela);

struct Taxas {
    double parcela1 = 0, parcela2 = 0, todas = 0;
};
// The rate of a role's three rates for instalment `n`, and its kind ("TODAS PARCELAS",
// "1ª PARCELA", "2ª PARCELA"; empty when the rate is 0).
double TaxaComissao(const Taxas& t, int n, QString* tipo = nullptr);

struct LinhaComissao {
    QString numeroContrato, cliente, plano, tipo, funcionario, ch;
    QDate vencimento, pagamento;
    Currency valor, valorPago, comissao;
    double percentual = 0;
};
// The report's rows: one per split row on the commission accounts of a receivable paid in the
// period (one paid by cheque counts in the period of the cheque's due date), for the role's
// employee (`idFuncionario` 0: every one); for the supervisor also the courses and measurements
// of MT_PC_CURSO / MT_PC_MEDICAO at 10 % to MT_ENGENHEIRO. Ordered by employee name, then as asked.
QList<LinhaComissao> Comissao(Papel papel, int idFuncionario, const QDate& inicial, const QDate& final, OrdemComissao ordem);

// --- exams --------------------------------------------------------------------------------------

enum class DataExame { Emissao, Vencimento, Pagamento };

struct LinhaExame {
    QString cliente, funcionario, exame;
    double quantidade = 0;
    Currency valor;   // quantity × unit value
    QDate emissao, vencimento, pagamento;
};
// The exams billed to instalments whose date of that kind falls in the period (one customer when
// `idCliFor` > 0), by customer name and employee.
QList<LinhaExame> ExamesDetalhados(int idCliFor, DataExame data, const QDate& inicial, const QDate& final);

struct LinhaResumoExame {
    QString grupo, exame;
    double quantidade = 0;
    Currency valor;
    double percentualValor = 0, percentualQuantidade = 0;
};
// The same exams summed per group and exam (ordered by group and exam, or by exam only), each
// with its share of the whole value and quantity.
QList<LinhaResumoExame> ResumoExames(int idCliFor, DataExame data, const QDate& inicial, const QDate& final, bool porGrupo);

// --- active contracts and customers with e-mail ------------------------------------------------

enum class Agrupamento { Nenhum, Plano, Vendedor, Engenheiro, Implantacao, Levantamento };
enum class DataContrato { Inicio, Final, Reajuste };
enum class OrdemContrato { Numero, Cliente, Reajuste, Inicio, Final };

struct FiltroContratos {
    int plano = 0, vendedor = 0, engenheiro = 0, levantamento = 0, implantacao = 0;   // 0: any
    bool filtraData = false;
    DataContrato data = DataContrato::Reajuste;
    QDate inicial, final;
    Agrupamento agrupamento = Agrupamento::Nenhum;
    OrdemContrato ordem = OrdemContrato::Numero;
};
struct LinhaContrato {
    QString numero, cliente, plano, vendedor, engenheiro, levantamento, implantador;   // staff by nickname
    QDate inicio, final, reajuste;
};
// The active contracts by the filter, ordered by the group's key first.
QList<LinhaContrato> Contratos(const FiltroContratos& f);

struct LinhaEmail {
    QString nome, fantasia, contato, email;
};
// The e-mail contacts of the customers with an active contract, and their own e-mail (no
// contact), by name.
QList<LinhaEmail> ClientesComEmail();

// --- delivery protocol --------------------------------------------------------------------------

struct ParcelaProtocolo {
    QString duplicata;
    QDate vencimento;
    Currency valor;
};
struct ClienteProtocolo {
    int idCliFor = 0;
    QString nome, fantasia, endereco, numero, complemento, bairro, cidade, estado, cep;
    QList<ParcelaProtocolo> parcelas;   // those due in the period (empty: none)
};
// The customers with an active contract (or, for a technical-assistance firm, those with
// monitoring instalments) and their receivables due in the period, by name; only the selected
// customers when `selecao` is not empty.
QList<ClienteProtocolo> ClientesProtocolo(const QDate& inicial, const QDate& final, const QList<int>& selecao, const QString& ramo);
// The protocol's text lines for pages of `linhasPagina` lines. `todos`: customers without
// instalments in the period too; `medicina`: the occupational-medicine documents line.
QStringList ProtocoloEntrega(const QList<ClienteProtocolo>& clientes, int linhasPagina, bool todos, bool medicina);

// The address labels of the same customers: one per instalment row (a customer without
// instalments in the period has one row), only rows with a value when `todos` is off. Each label
// is the name, "street number complement", "district  CEP:cep" and "city, state".
struct EtiquetaProtocolo {
    QString nome, endereco, bairro, cidade;
};
QList<EtiquetaProtocolo> EtiquetasProtocolo(const QList<ClienteProtocolo>& clientes, bool todos);

} // namespace RelatoriosMedicina
