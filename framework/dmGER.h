#pragma once
// The general data module: the registers every area shares — payment species and forms, payment
// conditions with their instalment rows and rates per species, plan of accounts, cost centres,
// document types, income-statement groups and holidays. Registers apply each post and delete at
// once; a new row takes its key from its counter.

#include "platform/data/DataSet.h"

#include <QDate>
#include <QObject>

class TdmGER : public QObject {
    Q_OBJECT
public:
    explicit TdmGER(QObject* parent = nullptr);
    ~TdmGER() override;

    DataSet* cdsFormaPagamento;        // GER_FORMAPAGAMENTO by NOME; default filter "ativo = 'S'"
    DataSet* cdsForma;                 // the active forms with their species group AGRUPAMENTO
    DataSet* cdsEspecie;               // GER_ESPECIE
    DataSet* cdsEspecieAgrupado;       // the species groups with the smallest CODESPECIE of each
    DataSet* cdsCondicaoPagamento;     // GER_CONDICAOPAGAMENTO by NOME; default filter below
    DataSet* cdsParcelas;              // GER_PARCELAS of the current condition
    DataSet* cdsFiltraCondicaoPagamento;
    DataSet* cdsCondForma;             // GER_CONDICAOPAGAMENTO_FORMA; a new row takes the current condition
    DataSet* cdsPlanoConta;            // GER_PLANOCONTA by CODPC
    DataSet* cdsPlanoConta2;           // active analytic plans of one TIPO (:TIPO)
    DataSet* cdsCentroCusto;           // GER_CENTROCUSTO by NOME
    DataSet* cdsTpDocumento;           // GER_TIPODOCUMENTO by NOME
    DataSet* cdsGrupoDRE;              // GER_DRE by IDENTIFICADOR
    DataSet* cdsFeriado;               // GER_FERIADO
    DataSet* cdsTipoFrete;             // GER_TIPOFRETE (who pays the freight) by code
    DataSet* cdsDivulgacao;            // GER_DIVULGACAO (publicity channels of a sale) by name
    DataSet* cdsVeiculoEntrega;        // the shop's delivery vehicles (GER_VEICULO)
    DataSet* cdsEtiqueta;              // GER_CONFIGURA_ETIQUETA: the sheet label models by name
    // The lines of the last text report (LINHA), kept in memory: what the text preview shows when
    // its caller gave it no lines of its own. Callers empty it before writing.
    DataSet* cdsRel;

    // The filter the sale windows use to offer only active sale conditions.
    static QString FiltroCondicaoPadrao() { return QStringLiteral("ativo = 'S' and tipo <> 'C'"); }
    static QString FiltroFormaPadrao() { return QStringLiteral("ativo = 'S'"); }
};

extern TdmGER* dmGER;

// 2 for a Saturday, 1 for a Sunday or a holiday of GER_FERIADO ("ddmm"), else 0.
int VerificaFeriado(const QDate& data);
