#pragma once
// The cooperative's printed reports over its members, vehicles, claims and receivables: the
// result statement of a member, the sellers' commission on the monthly fees, the vehicles'
// extras, the members' extract of a due date and the adhesions of a period. Every value is
// bound; the statements go to the main window's SQL panel as they ran.

#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"
#include "platform/report/Pagina.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Cooperativa {

// "Demonstrativo de Resultado por Cliente": the member's receivables due in the period (revenue)
// against the claim instalments the member caused (expense), with the result.
Relatorio::Documento ResultadoCliente(int idCliFor, const QString& nome, const QDate& de, const QDate& ate);

// "Relatório da Comissão".
enum class DataComissao { Vencimento, Pagamento };
struct FiltroComissao {
    QDate de, ate;
    DataComissao data = DataComissao::Pagamento;
    int vendedor = 0;            // 0: every seller
    bool paginaPorVendedor = false;
};
struct LinhaComissao {
    int idFuncionario = 0;
    QString funcionario, placa, modelo, marca, ano, proprietario;
    QDate adesao;
    Currency mensalidade, comissao;
};
// The commission's work rows rebuilt for the filter (this connection's own), one per receivable
// with a monthly-fee split and vehicle of its member then in the cooperative (of the seller
// chosen); `registro` gets "Verificando contas..." and each account's member. Throws
// std::runtime_error("Dados não encontrados para as opções!") when the period has no receivable.
void MontaComissao(const FiltroComissao& f, const std::function<void(const QString&)>& registro = {});
// The rows of the sellers, by seller, member and plate; commission = fee × the seller's service
// rate / 100 to the cent, ties to even (0 without a rate or a fee).
QList<LinhaComissao> LinhasComissao();
Relatorio::Documento RelatorioComissao(const QList<LinhaComissao>& linhas, const FiltroComissao& f);

// "Relatório de Valores Adicionais": the names offered (the category's extra when the species 1
// exists, then the extras' names), and the report of one name or all.
QStringList NomesAdicionais();
Relatorio::Documento RelatorioAdicionais(const QString& nome);

// "Relação de Mensalidade e Rateio": the apportionment shares billed in the receivables due on
// the day, per member and plate.
Relatorio::Documento ExtratoClientes(const QDate& vencimento, int idCliFor, bool paginaPorCliente);
// Its definition, the rows read: the preview lays it out from the first page.
Relatorio::Definicao DefinicaoExtratoClientes(const QDate& vencimento, int idCliFor, bool paginaPorCliente);

// "Relatório de Adesões": the vehicles that joined in the period.
enum class FiltroAdesao { Novas, Substituidos, Todas };
struct LinhaAdesao {
    int codCf = 0;
    QString proprietario, placa, marca, modelo, chassi, cor, tipoAgregado;
    QDate inscricao, adesao, saida;
    Currency valorVeiculo, valorAdesao, valorAgregado, qtMensalidade;
};
QList<LinhaAdesao> Adesoes(const QDate& de, const QDate& ate, FiltroAdesao filtro, int grupo, const QString& ordem = QString());
Relatorio::Documento RelatorioAdesoes(const QList<LinhaAdesao>& linhas, const QDate& de, const QDate& ate, const QString& filtro);

// "Relatório de Associados": the member vehicles, active or gone, by member.
struct FiltroAssociados {
    bool inativos = false;
    QDate de, ate;
    bool porAdesao = true;   // active members: adhesion date, else registration date
    int cliente = 0, modelo = 0, grupo = 0, vendedor = 0, adicional = 0;
    QString nomeCliente, textoModelo, nomeGrupo, apelidoVendedor;
    bool semSubstituidos = false;
    bool comValores = false;
};
struct LinhaAssociado {
    int idCliFor = 0, codCf = 0;
    QString nome, placa, modelo, marca, ano, cor, tipo;
    QDate adesao, saida;
    Currency cotas, valorAdesao, valorAgregado, valorVeiculo, qtMensalidade, mensalidade, adicionais;
};
struct Associados {
    QList<LinhaAssociado> linhas;
    int clientes = 0;
    Currency totalMensalidade, totalVeiculos;
    std::optional<Currency> valorFixo;   // the fixed part of the vehicles' total, when configured
    QString titulo, subtitulo;
};
Associados LeAssociados(const FiltroAssociados& f);
Relatorio::Documento RelatorioAssociados(const Associados& a, bool comValores);
// Its definition over rows already read.
Relatorio::Definicao DefinicaoAssociados(const Associados& a, bool comValores);
// The list read in packets as it is laid out: the preview opens on the first page after reading
// that page's rows, and the foot's member count and totals come with the last packet.
Relatorio::Definicao DefinicaoAssociados(const FiltroAssociados& f);

} // namespace Cooperativa
