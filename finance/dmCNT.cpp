/*
 * Builds the datasets through which the accounts area reads and writes its tables, and holds the
 * credit, slip and instalment calculations that go with them. The constructor makes the datasets,
 * attaches their handlers and installs two callbacks that let the print code fetch the in-memory
 * rows; the destructor takes those callbacks away. Three small factories decide how a dataset
 * behaves: read only, editable, or editable with a key from a counter. The pure calculations stand
 * apart as free functions, and handlers feed them rows and store the results. The customer figures
 * share one SQL fragment, so their placeholders must be bound in matching order.
 */
#include "finance/dmCNT.h"

#include "finance/LoteBoleta.h"

#include "framework/GravacaoDados.h"
#include "framework/ModulosDados.h"
#include "framework/Parametros.h"
#include "framework/RotinasDados.h"
#include "framework/Sessao.h"
#include "framework/dmGER.h"
#include "framework/dmSYS.h"
#include "framework/FonteDataSet.h"
#include "framework/formRelVideo.h"
#include "framework/formSplash.h"
#include "framework/geImpressao.h"
#include "platform/core/Abort.h"
#include "platform/report/Formato.h"
#include "platform/ui/Dialogos.h"

#include <QSqlQuery>

#include <string_view>

// Null until a TdmCNT is constructed and null again after that one is destroyed, so the callbacks
// below test it before use.
TdmCNT* dmCNT = nullptr;

BALCORA_REGISTRA_MODULO(TdmCNT)

namespace {

// The finance constants are read once the accounts module exists.
const bool etapaConstantes = (ModulosDados::RegistraEtapa(QStringLiteral("TdmCNT"), QStringLiteral("Configurando constantes..."),
                                                          [] {
                                                              // The step may run when no module was constructed;
                                                              // it then does nothing and the rates keep their zero
                                                              // defaults.
                                                              if (dmCNT) dmCNT->ConfiguraConstantes();
                                                          }),
                              true);

// The table and key columns are given apart from the SELECT because the statement may join other
// tables, as cdsEditaPCCC does, while changes go to one table only. The keys must identify a
// single row there, or an update would reach more than the row edited.
DataSet* editavel(QObject* dono, const QString& nome, const QString& sql, const QString& tabela, const QStringList& chaves)
{
    DataSet* ds = NovoDataSet(dono, sql, nome);
    ds->setTabelaAtualizacao(tabela);
    ds->setCamposChave(chaves);
    ConfiguraGravacao(*ds);
    return ds;
}

// A register whose key, when empty on insert, takes the next value of its counter.
DataSet* registro(QObject* dono, const QString& nome, const QString& sql, const QString& tabela, const QString& chave)
{
    DataSet* ds = editavel(dono, nome, sql, tabela, {chave});
    ds->BeforePost = [chave](DataSet& d) {
        // The counter is asked for by the key column's own name. A key already filled by the
        // caller is kept, and an edited row never gets a new number.
        if (d.State() == DataSet::Estado::Insercao && d.FieldByName(chave).IsNull())
            d.FieldByName(chave).SetAsInteger(dmSYS->NovoCodigo(chave));
    };
    return ds;
}

// Without an update table, key columns or ConfiguraGravacao, these sets serve for lists and views
// that are only read.
DataSet* leitura(QObject* dono, const QString& nome, const QString& sql) { return NovoDataSet(dono, sql, nome); }

double taxa(const QString& chave)
{
    const QString t = PegaParametro(chave).Texto().trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

// A SUM over no rows comes back as NULL, so null must mean zero here for the credit figures to
// hold for a customer without receivables.
Currency moeda(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return Currency();
    return Currency::deTextoOuZero(v.toString());
}

// Receivables of a customer that count: not deleted, and not of a deleted sale.
QString receitasVivas()
{
    // The single placeholder is the customer, so callers bind whatever stands in their SELECT list
    // before it and their added conditions after it. The left join keeps receivables that have no
    // sale, whose M.STATUS is then NULL. The IS NULL tests are needed because NULL <> 'E' is not
    // true in SQL and would drop those rows.
    return QStringLiteral("FROM CNT_CONTA C LEFT JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = C.ID_MOVIMENTO "
                          "WHERE C.ID_CLIFOR = ? AND C.TIPO = 'R' AND (C.STATUS IS NULL OR C.STATUS <> 'E') "
                          "AND (M.STATUS IS NULL OR M.STATUS <> 'E')");
}

} // namespace

TdmCNT::TdmCNT(QObject* parent) : QObject(parent)
{
    (void)etapaConstantes;
    // Set before any dataset exists, so code reached through the global during construction must
    // not touch the members yet.
    dmCNT = this;
    AtualizaSplash(QStringLiteral("Criando ambiente de contas..."));
    const QString conta = QStringLiteral("CNT_CONTA");
    const QStringList idConta{QStringLiteral("ID_CONTA")};
    const QStringList chavePCCC{QStringLiteral("ID_CONTA"), QStringLiteral("CODCENTROCUSTO"), QStringLiteral("CODPLANOCONTA")};

    cdsConta = editavel(this, QStringLiteral("cdsConta"), QStringLiteral("SELECT * FROM CNT_CONTA WHERE ID_CONTA = :ID"), conta, idConta);
    cdsAlteraConta = editavel(
        this, QStringLiteral("cdsAlteraConta"),
        QStringLiteral("SELECT ID_CONTA, ID_MOVIMENTO, ID_CLIFOR, CODMOEDA, CODBANCO, CODFORMAPAGAMENTO, CODCONDICAOPAGAMENTO, "
                       "ID_CONTAPARCIAL, CODTIPODOCUMENTO, CODCAIXA, ID_CONTAORIGINAL, CODCLASSIFICACAO, ID_CONFERENTE, "
                       "TIPOPAGAMENTO, TIPO, CATEGORIA, DOCORIGINAL, DUPLICATA, DTVENCIMENTO, DTPAGAMENTO, DTLANCAMENTO, "
                       "DTEMISSAO, VALOR, JUROS, MULTA, DESCONTO, TOTALLIQUIDO, VALORPAGO, HISTORICO, REFERENCIA, NOSSONUMERO, "
                       "TIPOCONTABIL, ABERTA, STATUS, DTCONFERENCIA, ID_FECHAMENTOSEGURADORA, ID_MANIFESTO, CODFLUXOCAIXA, "
                       "DTCOMPENSADO_CONTA, CODCENTROCUSTO FROM CNT_CONTA WHERE ID_CONTA = :ID"),
        conta, idConta);
    // The money columns of the change window never go below zero.
    cdsAlteraConta->BeforePost = [](DataSet& ds) {
        // Null and zero pass. The first negative column in this order is named to the user, and
        // Abort then keeps the row from being posted.
        for (const char* c : {"VALOR", "JUROS", "MULTA", "DESCONTO", "TOTALLIQUIDO", "VALORPAGO"}) {
            Campo& f = ds.FieldByName(QString::fromLatin1(c));
            if (!f.IsNull() && f.AsCurrency() < Currency()) {
                Dialogos::MostraAviso(QStringLiteral("O campo \"%1\" não pode ser negativo!").arg(f.DisplayLabel()));
                Abort();
            }
        }
    };
    // This statement is only a starting shape that names the columns; the real instalments come
    // from the statement the caller sets.
    cdsAlterarParcelasConta = editavel(
        this, QStringLiteral("cdsAlterarParcelasConta"),
        QStringLiteral("SELECT ID_CONTA, DUPLICATA, MULTA, JUROS, DESCONTO, TOTALLIQUIDO, ABERTA, CODBANCO, CODTIPODOCUMENTO, "
                       "DTEMISSAO, DTVENCIMENTO, VALOR, DTPAGAMENTO, VALORPAGO, TIPOPAGAMENTO, CODFORMAPAGAMENTO, ID_FUNC_BAIXA "
                       "FROM CNT_CONTA WHERE ID_CONTA = -1"),
        conta, idConta);
    // Two conditions guard the rule: the Tag says the user is in the value column, and the flag
    // says the rule itself isn't posting. Without the flag each correcting Post would start the
    // rule again and ask the user once more.
    cdsAlterarParcelasConta->AfterPost = [this](DataSet& ds) {
        if (ds.Tag == TagRegraParcelas && !m_ajustandoParcelas) regraParcelasNota(ds);
    };

    // A split row is identified by instalment, cost centre and plan together, so the same
    // instalment may be spread over several pairs. The three datasets on this table share that
    // key.
    cdsPCCC = editavel(this, QStringLiteral("cdsPCCC"),
                       QStringLiteral("SELECT * FROM CNT_CONTAPCCC WHERE ID_CONTA = :ID_CONTA AND CODCENTROCUSTO = :CODCENTROCUSTO "
                                      "AND CODPLANOCONTA = :CODPLANOCONTA"),
                       QStringLiteral("CNT_CONTAPCCC"), chavePCCC);
    cdsAlteraPCCC = editavel(this, QStringLiteral("cdsAlteraPCCC"), QStringLiteral("SELECT * FROM CNT_CONTAPCCC WHERE ID_CONTA = :ID"),
                             QStringLiteral("CNT_CONTAPCCC"), chavePCCC);
    // The two names come from left joins, so a split row stays visible even when its cost centre
    // or plan has no match. They are for display; changes go to CNT_CONTAPCCC.
    cdsEditaPCCC = editavel(this, QStringLiteral("cdsEditaPCCC"),
                            QStringLiteral("SELECT P.*, CC.NOME AS CENTROCUSTO, PC.NOME AS PLANOCONTA FROM CNT_CONTAPCCC P "
                                           "LEFT JOIN GER_CENTROCUSTO CC ON CC.CODCENTROCUSTO = P.CODCENTROCUSTO "
                                           "LEFT JOIN GER_PLANOCONTA PC ON PC.CODPLANOCONTA = P.CODPLANOCONTA "
                                           "WHERE P.ID_CONTA = :ID"),
                            QStringLiteral("CNT_CONTAPCCC"), chavePCCC);
    // The window function and the statement use the same ORDER BY, so the numbers run in step with
    // the rows: the third row shows "03º". Change both together.
    cdsContaParcial = leitura(this, QStringLiteral("cdsContaParcial"),
                              QStringLiteral("SELECT C.*, LPAD(ROW_NUMBER() OVER (ORDER BY C.ID_CONTA, C.DTPAGAMENTO DESC), 2, '0') || 'º' "
                                             "AS PAGAMENTO FROM VW_CONTAS C WHERE C.ID_CONTAORIGINAL = :ID "
                                             "ORDER BY C.ID_CONTA, C.DTPAGAMENTO DESC"));
    // The negated amount takes the name VALOR, so whoever totals the column subtracts credit notes
    // without knowing about them. An instalment of 50.00 and a credit note of 20.00 add up to
    // 30.00.
    cdsListaACD = leitura(this, QStringLiteral("cdsListaACD"),
                          QStringLiteral("SELECT C.ID_CONTA, C.DUPLICATA, C.DTVENCIMENTO, C.DTPAGAMENTO, C.VALORPAGO, C.CLIFOR, "
                                         "C.CODTIPODOCUMENTO, C.HISTORICO, "
                                         "CASE WHEN C.CODTIPODOCUMENTO = :NOTACREDITO THEN -C.VALOR ELSE C.VALOR END AS VALOR, "
                                         "LPAD(ROW_NUMBER() OVER (ORDER BY C.ID_CONTA), 2, '0') || 'º' AS PAGAMENTO "
                                         "FROM VW_CONTAS C JOIN CNT_CONTASACORDODUPLICATA A ON A.ID_CONTA = C.ID_CONTA "
                                         "WHERE A.ID_ACORDODUPLICATA = :ID ORDER BY C.ID_CONTA"));
    // PAGAMENTO, the row's number in two digits and "º", comes with the rows.
    for (DataSet* ds : {cdsContaParcial, cdsListaACD}) {
        ds->adicionaCalculado(QStringLiteral("valor2"), TipoCampo::Moeda, 0, 2);
        // The copy is taken from the VALOR of the result, so in cdsListaACD it carries the
        // negative sign of a credit note too.
        ds->OnCalcFields = [](DataSet& d) { d.FieldByName(QStringLiteral("valor2")).SetValue(d.FieldByName(QStringLiteral("VALOR")).Value()); };
    }
    cdsContaAcordoDuplicata = editavel(this, QStringLiteral("cdsContaAcordoDuplicata"),
                                       QStringLiteral("SELECT * FROM CNT_CONTASACORDODUPLICATA WHERE ID_ACORDODUPLICATA = :ID"),
                                       QStringLiteral("CNT_CONTASACORDODUPLICATA"),
                                       {QStringLiteral("ID_CONTA"), QStringLiteral("ID_ACORDODUPLICATA")});
    cdsContaCli = leitura(this, QStringLiteral("cdsContaCli"),
                          QStringLiteral("SELECT C.ID_CONTA, C.DOCORIGINAL, C.DUPLICATA, C.DTVENCIMENTO, C.DTPAGAMENTO, C.VALOR, "
                                         "C.VALORPAGO, C.HISTORICO, C.LOCALCOBRANCA AS LOCAL FROM VW_CONTAS C "
                                         "WHERE C.ID_CLIFOR = :ID ORDER BY C.DTVENCIMENTO"));
    cdsContaExame = registro(this, QStringLiteral("cdsContaExame"),
                             QStringLiteral("SELECT * FROM CNT_CONTAEXAME WHERE ID_CONTA = :ID AND TIPO = 'E'"),
                             QStringLiteral("CNT_CONTAEXAME"), QStringLiteral("ID_CONTAEXAME"));
    {
        // BeforePost holds one function, so a plain assignment would throw away the counter set by
        // registro. The old handler is copied first and called from the new one.
        auto chave = cdsContaExame->BeforePost;
        cdsContaExame->BeforePost = [chave](DataSet& ds) {
            chave(ds);
            // The dataset selects only TIPO = 'E', so a line saved with an empty type would be
            // missing the next time it is opened.
            if (ds.FieldByName(QStringLiteral("TIPO")).AsString().trimmed().isEmpty())
                ds.FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("E"));
        };
    }
    // Unlike the exam lines, these get no default type: whoever inserts one must set TIPO to 'I'
    // or 'T', or this statement won't find it again.
    cdsContaImpostos = registro(this, QStringLiteral("cdsContaImpostos"),
                                QStringLiteral("SELECT * FROM CNT_CONTAEXAME WHERE ID_CONTA = :ID AND TIPO IN ('I', 'T') AND EXAME = :EXAME"),
                                QStringLiteral("CNT_CONTAEXAME"), QStringLiteral("ID_CONTAEXAME"));
    for (DataSet* ds : {cdsContaExame, cdsContaImpostos}) {
        ds->adicionaCalculado(QStringLiteral("VALORTOTAL"), TipoCampo::Moeda, 0, 2);
        ds->OnCalcFields = [](DataSet& d) {
            const double q = d.FieldByName(QStringLiteral("QUANTIDADE")).AsFloat();
            // The product is rounded to cents per line, so a total should add these rounded
            // values: 12.34 times 1.5 gives 18.51.
            d.FieldByName(QStringLiteral("VALORTOTAL")).SetAsCurrency((d.FieldByName(QStringLiteral("VALOR")).AsCurrency() * q).arredondado(2));
        };
    }

    cdsCheque = registro(this, QStringLiteral("cdsCheque"), QStringLiteral("SELECT * FROM CNT_CHEQUE WHERE ID_CHEQUE = :ID"),
                         QStringLiteral("CNT_CHEQUE"), QStringLiteral("ID_CHEQUE"));
    cdsContaCheque = leitura(this, QStringLiteral("cdsContaCheque"), QStringLiteral("SELECT * FROM VW_CONTACHEQUE WHERE ID_CONTA = :ID"));
    // A link row is keyed by instalment and cheque together, since opening by cheque alone can
    // return several instalments.
    cdsBuscaContaCheque = editavel(this, QStringLiteral("cdsBuscaContaCheque"),
                                   QStringLiteral("SELECT * FROM CNT_CONTACHEQUE WHERE ID_CHEQUE = :ID"),
                                   QStringLiteral("CNT_CONTACHEQUE"), {QStringLiteral("ID_CONTA"), QStringLiteral("ID_CHEQUE")});
    cdsBuscaCheque = leitura(this, QStringLiteral("cdsBuscaCheque"), QStringLiteral("SELECT * FROM VW_CHEQUES ORDER BY DTVENCIMENTO"));

    cdsMoeda = registro(this, QStringLiteral("cdsMoeda"), QStringLiteral("SELECT * FROM CNT_MOEDA ORDER BY NOME"),
                        QStringLiteral("CNT_MOEDA"), QStringLiteral("CODMOEDA"));
    cdsMoeda->adicionaCampo(QStringLiteral("SIMBOLO"), TipoCampo::Texto, 5).setDisplayLabel(QStringLiteral("Símbolo"));
    cdsLocal = registro(this, QStringLiteral("cdsLocal"), QStringLiteral("SELECT * FROM CNT_LOCALCOBRANCA ORDER BY NOME"),
                        QStringLiteral("CNT_LOCALCOBRANCA"), QStringLiteral("CODLOCALCOBRANCA"));
    cdsClassif = registro(this, QStringLiteral("cdsClassif"), QStringLiteral("SELECT * FROM CNT_CLASSIFICACAO ORDER BY NOME"),
                          QStringLiteral("CNT_CLASSIFICACAO"), QStringLiteral("CODCLASSIFICACAO"));
    cdsFluxoCaixa = registro(this, QStringLiteral("cdsFluxoCaixa"), QStringLiteral("SELECT * FROM CNT_TIPOFLUXOCAIXA ORDER BY NOME"),
                             QStringLiteral("CNT_TIPOFLUXOCAIXA"), QStringLiteral("CODFLUXOCAIXA"));
    cdsListaCliFor = leitura(this, QStringLiteral("cdsListaCliFor"), QStringLiteral("SELECT ID_CLIFOR, NOME FROM VW_CADCLIFOR ORDER BY NOME"));

    cdsLoteBoleta = editavel(this, QStringLiteral("cdsLoteBoleta"), QStringLiteral("SELECT * FROM CNT_LOTEBOLETA"),
                             QStringLiteral("CNT_LOTEBOLETA"), idConta);
    cdsBuscaLoteBoleta = leitura(this, QStringLiteral("cdsBuscaLoteBoleta"),
                                 QStringLiteral("SELECT L.*, LPAD(ROW_NUMBER() OVER (ORDER BY L.NOME, L.ID_CONTA), 2, '0') || 'º' AS PAGAMENTO "
                                                "FROM VW_LOTEBOLETA L ORDER BY L.NOME, L.ID_CONTA"));
    cdsBuscaLoteBoleta->adicionaCalculado(QStringLiteral("valor2"), TipoCampo::Moeda, 0, 2);
    // Borrows the handler that copies VALOR to valor2, which works because it captures nothing and
    // acts on the dataset passed in. It must stay below the loop that sets it on cdsContaParcial.
    cdsBuscaLoteBoleta->OnCalcFields = cdsContaParcial->OnCalcFields;
    cdsBuscaLoteBoleta2 = leitura(this, QStringLiteral("cdsBuscaLoteBoleta2"), LoteBoleta::SqlListaLote(QString(), QString()));
    // The names are plain character pointers, so the type is chosen by comparing through
    // string_view; comparing the pointers directly would test addresses, not text. Columns not
    // singled out become text.
    for (auto [campo, rotulo] : {std::pair{"CODIGO", "Código"}, {"NOME", "Cliente"}, {"DUPLICATA", "Duplicata"}, {"DTVENCIMENTO", "Vencimento"},
                                 {"VALOR", "Valor"}, {"NOSSONUMERO", "Nosso Número"}, {"STATUS", "Status"}, {"DOCUMENTO", "Documento"}})
        cdsBuscaLoteBoleta2->adicionaCampo(QLatin1String(campo), campo == std::string_view("VALOR")          ? TipoCampo::Moeda
                                                                 : campo == std::string_view("DTVENCIMENTO") ? TipoCampo::Data
                                                                 : campo == std::string_view("CODIGO")       ? TipoCampo::Inteiro
                                                                                                             : TipoCampo::Texto)
            .setDisplayLabel(QString::fromUtf8(rotulo));
    for (const char* c : {"FANTASIA", "RESTRICAO", "TEMRESTRICAO", "CNPJ", "ENDERECO2"})
        cdsBuscaLoteBoleta2->adicionaCalculado(QLatin1String(c), TipoCampo::Texto, 150);
    cdsBuscaLoteBoleta2->adicionaCalculado(QStringLiteral("VALOR2"), TipoCampo::Moeda, 0, 2);
    // Captures the module because the chosen bank is read each time a row is calculated. A change
    // of BancoLoteBoleta shows only in rows calculated after it.
    cdsBuscaLoteBoleta2->OnCalcFields = [this](DataSet& d) {
        auto t = [&d](const char* c) { return d.FieldByName(QLatin1String(c)).AsString(); };
        // The values fill DadosBoleta by position and are all strings, so a swapped pair would
        // compile unnoticed. Keep this order the same as the fields of the struct.
        const ChecagemBoleta r = ChecaBoleta({t("NOME"), t("NOMEFANTASIA"), t("CGC_CPF"), t("CIDADE"), t("BAIRRO"), t("CEP"), t("ENDERECO"),
                                              t("NUMERORUA"), t("COMPLEMENTO")},
                                             BancoLoteBoleta == 5);
        d.FieldByName(QStringLiteral("VALOR2")).SetValue(d.FieldByName(QStringLiteral("VALOR")).Value());
        d.FieldByName(QStringLiteral("FANTASIA")).SetValue(r.fantasia);
        d.FieldByName(QStringLiteral("RESTRICAO")).SetValue(r.restricao);
        d.FieldByName(QStringLiteral("TEMRESTRICAO")).SetValue(r.temRestricao);
        d.FieldByName(QStringLiteral("CNPJ")).SetValue(r.cnpj);
        d.FieldByName(QStringLiteral("ENDERECO2")).SetValue(r.endereco2);
    };
    cdsCobrador = registro(this, QStringLiteral("cdsCobrador"), QStringLiteral("SELECT * FROM CNT_CONTROLECOBRADOR"),
                           QStringLiteral("CNT_CONTROLECOBRADOR"), QStringLiteral("ID_CONTROLECOBRADOR"));
    cdsBuscaCobrador = leitura(this, QStringLiteral("cdsBuscaCobrador"), QStringLiteral("SELECT * FROM VW_CONTROLECOBRADOR ORDER BY DTENTREGA"));
    cdsBuscaCobrador->adicionaCalculado(QStringLiteral("VALOR2"), TipoCampo::Moeda, 0, 2);
    cdsBuscaCobrador->OnCalcFields = [](DataSet& d) {
        d.FieldByName(QStringLiteral("VALOR2")).SetValue(d.FieldByName(QStringLiteral("VALOR")).Value());
    };
    // Keyed by customer, not by instalment as the slip and booklet batches are.
    cdsLoteCob = editavel(this, QStringLiteral("cdsLoteCob"), QStringLiteral("SELECT * FROM CNT_LOTECOBRANCA ORDER BY CLIFOR"),
                          QStringLiteral("CNT_LOTECOBRANCA"), {QStringLiteral("ID_CLIFOR")});
    cdsCliforCarta = registro(this, QStringLiteral("cdsCliforCarta"),
                              QStringLiteral("SELECT * FROM CLF_CLIFORCARTA WHERE ID_CLIFOR = :ID ORDER BY DTEMISSAO DESC"),
                              QStringLiteral("CLF_CLIFORCARTA"), QStringLiteral("CODCLIFORCARTA"));
    // Return lines without a bank number or without a paid amount are left out here, so code using
    // this set needn't skip them.
    cdsRetCob = editavel(this, QStringLiteral("cdsRetCob"),
                         QStringLiteral("SELECT * FROM CNT_RETORNO_COBRANCA WHERE NOSSONUMERO IS NOT NULL AND VALORPAGO > 0"),
                         QStringLiteral("CNT_RETORNO_COBRANCA"), {QStringLiteral("ID_RETORNO_COBRANCA")});
    cdsLoteCarne = editavel(this, QStringLiteral("cdsLoteCarne"), QStringLiteral("SELECT * FROM CNT_LOTECARNE"),
                            QStringLiteral("CNT_LOTECARNE"), idConta);
    cdsExtratoCob = registro(this, QStringLiteral("cdsExtratoCob"), QStringLiteral("SELECT * FROM CNT_EXTRATOCOB"),
                             QStringLiteral("CNT_EXTRATOCOB"), QStringLiteral("ID_EXTRATOCOB"));

    // Runs before the two in-memory sets below are made, so it cannot affect them.
    FechaTabelas(this);

    cdsSaldo = NovoDataSet(this, QString(), QStringLiteral("cdsSaldo"));
    QStringList faixas;
    // Two directions, two states and four bands give 16 names, from RC10 to PG_180MAIS. The same
    // list creates the columns and later drives the print callback, so the two can't drift apart.
    for (const char* direcao : {"RC", "PG"})
        for (const char* atraso : {"", "_"})
            for (const char* dias : {"10", "30", "180", "180MAIS"}) faixas << QLatin1String(direcao) + QLatin1String(atraso) + QLatin1String(dias);
    for (const QString& f : faixas) cdsSaldo->adicionaCampo(f, TipoCampo::Decimal, 15, 2);
    cdsSaldo->CreateDataSet();

    cdsPromissoria = NovoDataSet(this, QString(), QStringLiteral("cdsPromissoria"));
    for (const char* nome : {"NUMERO", "VENCIMENTO1", "VENCIMENTO2", "EMITENTE", "EMPRESA", "CGC", "ENDERECO", "CPFCGCCLI",
                             "LOCALPAGAMENTO", "DTEMISSAO", "VALOR1", "VALOR2", "ENDERECOCLI"})
        cdsPromissoria->adicionaCampo(QLatin1String(nome), TipoCampo::Texto, 255);
    cdsPromissoria->adicionaCampo(QStringLiteral("VALOR"), TipoCampo::Moeda, 15, 2);
    cdsPromissoria->CreateDataSet();
    // Goes through the global instead of capturing this, and answers null when the module is gone
    // or there are no notes, so the caller must accept a null source.
    TformRelVideo::PromissoriasPadrao = []() -> std::shared_ptr<const Relatorio::FonteDados> {
        if (!dmCNT || !dmCNT->cdsPromissoria->Active() || dmCNT->cdsPromissoria->IsEmpty()) return nullptr;
        return std::make_shared<FonteDataSet>(*dmCNT->cdsPromissoria);
    };
    // The names are captured by value because the local list ends with the constructor. An absent,
    // closed or empty set gives an empty hash, not one filled with zeros; otherwise the values
    // come from the current row.
    geImpressao::SaldosFluxoCaixa = [faixas] {
        QHash<QString, Currency> valores;
        DataSet* s = dmCNT ? dmCNT->cdsSaldo : nullptr;
        if (!s || !s->Active() || s->IsEmpty()) return valores;
        for (const QString& f : faixas) valores.insert(f, Formato::comoCurrency(s->FieldByName(f).Value()));
        return valores;
    };
}

TdmCNT::~TdmCNT()
{
    // If a newer module has taken over the global, it has replaced the callbacks as well, so
    // destroying the older one must leave them in place.
    if (dmCNT == this) {
        dmCNT = nullptr;
        geImpressao::SaldosFluxoCaixa = nullptr;
        TformRelVideo::PromissoriasPadrao = nullptr;
    }
}

// The values are a snapshot: a changed parameter, or a new day in the case of hoje, is seen only
// after another call. Rates that can't be parsed become 0.
void TdmCNT::ConfiguraConstantes()
{
    constantes.taxaJuros = taxa(QStringLiteral("CO_TAXA_JUROS"));
    constantes.taxaMulta = taxa(QStringLiteral("CO_TAXA_MULTA"));
    constantes.taxaAntecipacao = taxa(QStringLiteral("CO_TX_ANTECIPACAO"));
    constantes.hoje = DataServidor();
}

// Works on the given strings alone, with no dataset or global state, so it can run for each
// calculated row.
ChecagemBoleta ChecaBoleta(const DadosBoleta& d, bool unibanco)
{
    ChecagemBoleta r;
    const QString nome = d.nome.trimmed();
    const QString fantasia = d.nomeFantasia.trimmed();
    // Both names are trimmed before the comparison, so stray spaces don't count as a difference,
    // but upper and lower case do.
    if (!fantasia.isEmpty() && fantasia != nome) r.fantasia = QLatin1Char('(') + fantasia + QLatin1Char(')');
    QString restricao;
    // Each text ends with a comma and a space so that the messages can simply be joined; a new
    // message must end the same way because the last two characters are cut off below.
    auto falta = [&restricao](bool vazio, const char* texto) {
        if (vazio) restricao += QString::fromUtf8(texto);
    };
    falta(d.cpfCnpj.trimmed().isEmpty(), "CPF ou CNPJ em Branco, ");
    falta(d.cidade.trimmed().isEmpty(), "Cidade em Branco, ");
    falta(d.bairro.trimmed().isEmpty(), "Bairro em Branco, ");
    falta(d.cep.trimmed().isEmpty(), "CEP em Branco, ");
    // The limit covers street, one space and number together: 26 + 1 + 3 is 30 and passes, 27 + 1
    // + 3 is 31 and is reported.
    if (unibanco && (d.rua.trimmed() + QLatin1Char(' ') + d.numero.trimmed()).size() > 30)
        restricao += QStringLiteral("Nome/Núm.Rua maior que permitido (30), ");
    if (!restricao.isEmpty()) {
        // Drops the final comma and space. When nothing is missing, temRestricao stays empty; it
        // is never set to "N".
        r.restricao = restricao.left(restricao.size() - 2);
        r.temRestricao = QStringLiteral("S");
    }
    const QString doc = d.cpfCnpj.trimmed();
    // The length alone picks the format, so the document must hold digits without punctuation.
    // 11222333444455 gives "CNPJ: 11.222.333/4444-55", 24 characters followed by 42 spaces. Other
    // lengths take the CPF layout, where 11122233344 gives "CPF: 111.222.333-44" without padding.
    if (doc.size() == 14)
        r.cnpj = (QStringLiteral("CNPJ: ") + doc.mid(0, 2) + QLatin1Char('.') + doc.mid(2, 3) + QLatin1Char('.') + doc.mid(5, 3)
                  + QLatin1Char('/') + doc.mid(8, 4) + QLatin1Char('-') + doc.mid(12, 2))
                     .leftJustified(66, QLatin1Char(' '));
    else
        r.cnpj = QStringLiteral("CPF: ") + doc.mid(0, 3) + QLatin1Char('.') + doc.mid(3, 3) + QLatin1Char('.') + doc.mid(6, 3)
                 + QLatin1Char('-') + doc.mid(9, 2);
    // The separators are added whether or not a part is filled, so an empty complement leaves two
    // spaces before the dash, as in "Rua A 10  - Centro".
    r.endereco2 = d.rua.trimmed() + QLatin1Char(' ') + d.numero.trimmed() + QLatin1Char(' ') + d.complemento.trimmed()
                  + QStringLiteral(" - ") + d.bairro.trimmed();
    return r;
}

void TdmCNT::AbreListaACD(int idAcordoDuplicata)
{
    int notaCredito = -1;
    // A parameter that can't be read leaves the type at -1, and the list still opens, only without
    // a credit-note type to negate.
    try {
        notaCredito = PegaParametro(QStringLiteral("VE_NOTACREDITO")).Inteiro(-1);
    } catch (const std::exception&) {
    }
    // Closed first so that the Open below runs the statement again with the new parameters rather
    // than keeping the previous agreement's rows.
    cdsListaACD->Close();
    cdsListaACD->setParametro(QStringLiteral("NOTACREDITO"), notaCredito);
    cdsListaACD->setParametro(QStringLiteral("ID"), idAcordoDuplicata);
    cdsListaACD->Open();
}

// Returns one value per instalment in the same order, which lets the caller match them by index.
// Paid instalments keep their value in each mode, and a difference that can't be placed leaves the
// list as it came.
QList<Currency> AjustaParcelasNota(const QList<ParcelaNota>& parcelas, int editada, Currency totalNota, AcertoParcelas acerto)
{
    QList<Currency> valores;
    Currency soma;
    for (const ParcelaNota& p : parcelas) {
        valores << p.valor;
        soma += p.valor;
    }
    // Positive when the instalments fall short of the invoice and negative when they exceed it;
    // the branches below add it with its sign.
    const Currency d = (totalNota - soma).arredondado(2);
    if (d.isZero() || acerto == AcertoParcelas::Nenhum) return valores;
    QList<int> outras;
    for (int i = 0; i < parcelas.size(); ++i)
        if (i != editada && !parcelas[i].paga) outras << i;
    // Also guards the division below. It applies to all the modes: with no other unpaid
    // instalment, nothing is changed.
    if (outras.isEmpty()) return valores;
    switch (acerto) {
    case AcertoParcelas::Ratear: {
        const Currency parte = (d / int(outras.size())).arredondado(2);
        Currency distribuido;
        for (int k = 0; k < outras.size(); ++k) {
            // The last share is what remains after the rounded ones, so no cent is lost: 10.00
            // over three gives 3.33, 3.33 and 3.34.
            const Currency v = k + 1 < outras.size() ? parte : d - distribuido;
            valores[outras[k]] += v;
            distribuido += v;
        }
        break;
    }
    case AcertoParcelas::AcertaProxima:
        // Only the instalment directly after the edited one is considered. If it is paid, or the
        // edited one is the last, the difference stays.
        if (editada + 1 < parcelas.size() && !parcelas[editada + 1].paga) valores[editada + 1] += d;
        break;
    case AcertoParcelas::AcertaUltima:
        // The last instalment may be the edited one itself. With a total of 300 and the last of
        // three instalments of 100 changed to 80, the difference of 20 goes back to it and undoes
        // the edit.
        if (!parcelas.isEmpty() && !parcelas.last().paga) valores.last() += d;
        break;
    case AcertoParcelas::Nenhum:
        break;
    }
    return valores;
}

// Runs from AfterPost, so the edited row is already saved. It copies the rows to a list, asks the
// user where the difference goes, and posts back the values computed by AjustaParcelasNota.
void TdmCNT::regraParcelasNota(DataSet& ds)
{
    // RecNo counts from 1 and the list from 0, hence the shifts by one here and wherever the
    // cursor is set. It must be read before the scan moves the cursor.
    const int editada = ds.RecNo() - 1;
    QList<ParcelaNota> parcelas;
    // Keeps attached controls from following the cursor through the scan; the cursor is back on
    // the edited row before they are enabled again.
    ds.DisableControls();
    ds.First();
    while (!ds.Eof()) {
        parcelas << ParcelaNota{ds.FieldByName(QStringLiteral("VALOR")).AsCurrency(), !ds.FieldByName(QStringLiteral("DTPAGAMENTO")).IsNull()};
        ds.Next();
    }
    ds.setRecNo(editada + 1);
    ds.EnableControls();
    Currency soma;
    for (const ParcelaNota& p : parcelas) soma += p.valor;
    // The session holds the total as a double, so it is rounded to cents before the exact
    // comparison with the sum.
    const Currency total = Currency::deDouble(sessao().ValorTotalNota).arredondado(2);
    if (soma == total) return;
    // The answer is cast straight to AcertoParcelas, so the buttons must keep the order of its
    // values: Ratear 1, AcertaProxima 2, AcertaUltima 3.
    const int botao = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Diferença na Nota:"), QStringLiteral("Ratear"),
                                         QStringLiteral("Acerta Próxima"), QStringLiteral("Acerta Última"));
    const QList<Currency> novos = AjustaParcelasNota(parcelas, editada, total, AcertoParcelas(botao));
    // The adjustments are posted without asking again.
    m_ajustandoParcelas = true;
    // Clears the flag on leaving the function, even when an Edit or Post throws. Otherwise the
    // rule would stay silent for the rest of the module's life.
    struct Desarma {
        bool& b;
        ~Desarma() { b = false; }
    } desarma{m_ajustandoParcelas};
    for (int i = 0; i < parcelas.size(); ++i) {
        // Untouched rows are not posted, which spares paid instalments a needless write. Positions
        // are used to find the rows, so they must keep their order while the values are posted.
        if (novos[i] == parcelas[i].valor) continue;
        ds.setRecNo(i + 1);
        ds.Edit();
        ds.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(novos[i]);
        ds.Post();
    }
    ds.setRecNo(editada + 1);
}

Currency PegaValorAberto(int idCliFor, int idMovimentoExcluido)
{
    // A receivable without a movement counts as movement -1. When nothing is to be excluded the
    // comparison uses -2, which matches no such row; passing -1 through would drop the receivables
    // that have no sale.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(C.VALOR) ") + receitasVivas()
                                     + QStringLiteral(" AND C.ABERTA = 1 AND COALESCE(C.ID_MOVIMENTO, -1) <> ?"),
                                 {idCliFor, idMovimentoExcluido > 0 ? idMovimentoExcluido : -2});
    return q.next() ? moeda(q.value(0)) : Currency();
}

Currency PegaValorUsado(int idCliFor, int idMovimentoExcluido)
{
    QDate desde;
    {
        // The inner block ends this query before the next one starts. A missing customer or an
        // empty date leaves desde invalid.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DTLIMITECREDITO FROM CLF_CLIENTE WHERE ID_CLIFOR = ?"), {idCliFor});
        if (q.next()) desde = q.value(0).toDate();
    }
    // ABERTA isn't tested, so settled receivables count as well as open ones. Without a limit
    // date, 1900-01-01 stands in to take in the whole history.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(C.VALOR) ") + receitasVivas()
                                     + QStringLiteral(" AND C.DTEMISSAO >= ? AND COALESCE(C.ID_MOVIMENTO, -1) <> ?"),
                                 {idCliFor, desde.isValid() ? desde : QDate(1900, 1, 1), idMovimentoExcluido > 0 ? idMovimentoExcluido : -2});
    return q.next() ? moeda(q.value(0)) : Currency();
}

Currency PegaValorAtraso(int idCliFor, const QDate& ate)
{
    // A receivable due on the given date is included, so with today's date this can be above zero
    // while PegaMaiorAtraso still gives 0.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(C.VALOR) ") + receitasVivas()
                                     + QStringLiteral(" AND C.ABERTA = 1 AND C.DTVENCIMENTO <= ?"),
                                 {idCliFor, ate.isValid() ? ate : DataServidor()});
    return q.next() ? moeda(q.value(0)) : Currency();
}

int PegaMaiorAtraso(int idCliFor)
{
    // A parameter that can't be read counts as no credit-note type instead of stopping the credit
    // check.
    const int notaCredito = [] {
        try {
            return PegaParametro(QStringLiteral("VE_NOTACREDITO")).Inteiro(-1);
        } catch (const std::exception&) {
            return -1;
        }
    }();
    // Without a credit-note type every instalment counts (a -1 compared with the empty type left all out).
    QVariantList valores{DataServidor(), idCliFor};
    // Bound only when the statement below gets its third placeholder; both tests must stay the
    // same or the values and placeholders won't match in number.
    if (notaCredito >= 0) valores << notaCredito;
    // The date comes first in the list because its placeholder stands in the SELECT, ahead of the
    // customer's. COALESCE keeps instalments with no document type in the count.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT MAX(CAST(? AS DATE) - C.DTVENCIMENTO) ") + receitasVivas() + QStringLiteral(" AND C.ABERTA = 1")
                                     + (notaCredito >= 0 ? QStringLiteral(" AND COALESCE(C.CODTIPODOCUMENTO, -1) <> ?") : QString()),
                                 valores);
    // Days not yet reached are negative: due dates 5 days ago and 3 days ahead give 5, while only
    // future ones give a negative maximum that is returned as 0. No open receivable gives NULL,
    // which also reads as 0.
    const int dias = q.next() ? q.value(0).toInt() : 0;
    return dias > 0 ? dias : 0;
}

int PegaDiasUltimaCompra(int idCliFor)
{
    // Doesn't use the shared fragment: there is no join to the sale, so a receivable counts here
    // by its own status alone, whether open or settled.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT CAST(? AS DATE) - MAX(C.DTEMISSAO) FROM CNT_CONTA C WHERE C.ID_CLIFOR = ? AND C.TIPO = 'R' "
                       "AND (C.STATUS IS NULL OR C.STATUS <> 'E')"),
        {DataServidor(), idCliFor});
    // MAX over no rows still returns one row holding NULL, so the null test is what detects a
    // customer without receivables. Taking it as 0 would look like a purchase made today.
    if (!q.next() || q.value(0).isNull()) return 999999;
    return q.value(0).toInt();
}
