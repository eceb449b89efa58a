/*
 * Builds the data sets behind the shared registers and answers whether a date is a holiday. The
 * constructor does nearly all the work: it creates each data set with its SQL, key, field labels,
 * default filter and posting rules, closes the tables, and then prepares the in-memory report
 * lines. Screens reach the result through the global dmGER, which the constructor sets and the
 * destructor clears. Order matters inside the constructor, because later data sets look up or wrap
 * what earlier statements made. The holiday check stands apart from the data sets and queries the
 * database through dmSYS, so that module must be connected first.
 */
#include "framework/dmGER.h"

#include "framework/GravacaoDados.h"
#include "framework/ModulosDados.h"
#include "framework/RotinasDados.h"
#include "framework/dmSYS.h"
#include "framework/formRelVideo.h"
#include "framework/formSplash.h"
#include "framework/geFuncoes.h"

#include <QSqlQuery>

// Null until a TdmGER is built and again once that one is destroyed, so code that may run outside
// its lifetime has to test it, as the LinhasPadrao callback does.
TdmGER* dmGER = nullptr;

BALCORA_REGISTRA_MODULO(TdmGER)

namespace {

// A flag that is empty becomes "S".
void ativoPadrao(DataSet& ds, const QString& campo = QStringLiteral("ATIVO"))
{
    // Trimming makes a value of blanks count as empty; a flag already holding "N" or "S" is left
    // as it is.
    if (ds.FieldByName(campo).AsString().trimmed().isEmpty()) ds.FieldByName(campo).SetValue(QStringLiteral("S"));
}

} // namespace

// The global is set before anything else, so code called during construction can already reach the
// module. A second TdmGER would take the global over from the first, which is why the destructor
// checks who holds it.
TdmGER::TdmGER(QObject* parent) : QObject(parent)
{
    dmGER = this;
    AtualizaSplash(QStringLiteral("Criando ambiente geral..."));

    cdsFormaPagamento = NovoRegistro(this, QStringLiteral("cdsFormaPagamento"),
                                 QStringLiteral("SELECT * FROM GER_FORMAPAGAMENTO  ORDER BY NOME"),
                                 QStringLiteral("GER_FORMAPAGAMENTO"), QStringLiteral("CODFORMAPAGAMENTO"));
    {
        // NovoRegistro has already put its own handler in BeforePost. It is kept and called first,
        // then the flag is filled; assigning a new handler without calling the old one would drop
        // that earlier step from every post.
        auto chave = cdsFormaPagamento->BeforePost;
        cdsFormaPagamento->BeforePost = [chave](DataSet& ds) {
            chave(ds);
            ativoPadrao(ds);
        };
    }
    cdsFormaPagamento->adicionaCampo(QStringLiteral("CODFORMAPAGAMENTO"), TipoCampo::Inteiro).setDisplayLabel(QStringLiteral("Código"));
    cdsFormaPagamento->adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto, 40).setDisplayLabel(QStringLiteral("Forma de Pagamento"));
    cdsFormaPagamento->adicionaCampo(QStringLiteral("CODESPECIE"), TipoCampo::Inteiro).setDisplayLabel(QStringLiteral("Espécie"));
    cdsFormaPagamento->adicionaCampo(QStringLiteral("ATIVO"), TipoCampo::Texto, 1).setDisplayLabel(QStringLiteral("Ativo?"));
    // With the filter on from the start, forms whose ATIVO is not "S" stay hidden until a caller
    // changes the filter.
    cdsFormaPagamento->setFilter(FiltroFormaPadrao());
    cdsFormaPagamento->setFiltered(true);

    // The LEFT JOIN keeps an active form even when its species is missing; AGRUPAMENTO is then
    // null.
    cdsForma = NovoDataSet(this,
                           QStringLiteral("SELECT F.CODFORMAPAGAMENTO, F.NOME, F.CODESPECIE, E.AGRUPAMENTO FROM GER_FORMAPAGAMENTO F "
                                          "LEFT JOIN GER_ESPECIE E ON E.CODESPECIE = F.CODESPECIE WHERE F.ATIVO = 'S' ORDER BY F.NOME"),
                           QStringLiteral("cdsForma"));
    cdsEspecie = NovoRegistro(this, QStringLiteral("cdsEspecie"), QStringLiteral("SELECT * FROM GER_ESPECIE ORDER BY CODESPECIE"),
                          QStringLiteral("GER_ESPECIE"), QStringLiteral("CODESPECIE"));
    // One row per AGRUPAMENTO, represented by its smallest code: species 3 and 7 in the same group
    // give a single row with CODESPECIE 3. ORDER BY 2 sorts by that smallest code.
    cdsEspecieAgrupado = NovoDataSet(this,
                                     QStringLiteral("SELECT AGRUPAMENTO, MIN(CODESPECIE) AS CODESPECIE FROM GER_ESPECIE "
                                                    "GROUP BY AGRUPAMENTO ORDER BY 2"),
                                     QStringLiteral("cdsEspecieAgrupado"));

    cdsCondicaoPagamento = NovoRegistro(this, QStringLiteral("cdsCondicaoPagamento"),
                                    QStringLiteral("SELECT * FROM GER_CONDICAOPAGAMENTO ORDER BY NOME"),
                                    QStringLiteral("GER_CONDICAOPAGAMENTO"), QStringLiteral("CODCONDICAOPAGAMENTO"));
    {
        // The list shows code, name and the active mark; the other columns are edited beside it.
        auto campo = [this](const char* nome, TipoCampo tipo, const char* rotulo, bool visivel, int tamanho = 0, int casas = 0) {
            Campo& c = cdsCondicaoPagamento->adicionaCampo(QLatin1String(nome), tipo, tamanho, casas);
            // Labels hold accented letters such as those of "Código" and must be decoded as UTF-8;
            // the column names are plain ASCII, so Latin-1 is enough for them.
            c.setDisplayLabel(QString::fromUtf8(rotulo));
            c.setVisible(visivel);
            // The field is handed back so that a call can go on to set more on it, as the two rate
            // columns do with their display format.
            return &c;
        };
        campo("CODCONDICAOPAGAMENTO", TipoCampo::Inteiro, "Código", true);
        campo("NOME", TipoCampo::Texto, "Condição de Pagamento", true, 60);
        campo("PARCELAS", TipoCampo::Inteiro, "Parcelas", false);
        campo("INTERVALO", TipoCampo::Inteiro, "Intervalo", false);
        campo("ENTRADA", TipoCampo::Inteiro, "Entrada", false);
        campo("TAXA", TipoCampo::Moeda, "Taxa", false, 15, 2)->setDisplayFormat(QStringLiteral("#0.00%"));
        campo("TIPO", TipoCampo::Texto, "Tipo", false, 1);
        campo("ATIVO", TipoCampo::Texto, "Ativo?", true, 1);
        campo("TXDESCONTOCOMISSAO", TipoCampo::Moeda, "Tx.desconto por parcela na base cálculo da comissão", false, 15, 2)
            ->setDisplayFormat(QStringLiteral("#0.00%"));
    }
    // Hides inactive conditions and also those of type "C"; a window that must show them has to
    // replace this filter.
    cdsCondicaoPagamento->setFilter(FiltroCondicaoPadrao());
    cdsCondicaoPagamento->setFiltered(true);
    // Rows of a single condition only: the parameter CODCONDICAOPAGAMENTO must be given before
    // opening, and the data set opened again when the condition changes.
    cdsParcelas = NovoDataSet(this,
                              QStringLiteral("SELECT * FROM GER_PARCELAS WHERE CODCONDICAOPAGAMENTO = :CODCONDICAOPAGAMENTO "
                                             "ORDER BY CODPARCELAS"),
                              QStringLiteral("cdsParcelas"));
    cdsParcelas->setTabelaAtualizacao(QStringLiteral("GER_PARCELAS"));
    // The instalment number repeats from one condition to the next, so both columns are needed to
    // find a row: number 1 of condition 4 and number 1 of condition 5 are different rows. With
    // CODPARCELAS alone an update would reach both.
    cdsParcelas->setCamposChave({QStringLiteral("CODCONDICAOPAGAMENTO"), QStringLiteral("CODPARCELAS")});
    ConfiguraGravacao(*cdsParcelas);
    cdsParcelas->adicionaCampo(QStringLiteral("CODCONDICAOPAGAMENTO"), TipoCampo::Inteiro).setVisible(false);
    {
        Campo& numero = cdsParcelas->adicionaCampo(QStringLiteral("CODPARCELAS"), TipoCampo::Inteiro);
        numero.setDisplayLabel(QStringLiteral("Número da Parcela"));
        // The number is part of the row's key, so the user may change the interval but not the
        // number.
        numero.setReadOnly(true);
    }
    cdsParcelas->adicionaCampo(QStringLiteral("INTERVALO"), TipoCampo::Inteiro).setDisplayLabel(QStringLiteral("Intervalo em Dias"));
    // A separate view of the same table as cdsCondicaoPagamento, with no filter set here, so it
    // includes inactive conditions and moving in it does not disturb the register's current row.
    cdsFiltraCondicaoPagamento = NovoDataSet(
        this,
        QStringLiteral("SELECT CODCONDICAOPAGAMENTO, NOME, PARCELAS, TAXA, TIPO, INTERVALO, ENTRADA, ATIVO "
                       "FROM GER_CONDICAOPAGAMENTO ORDER BY NOME"),
        QStringLiteral("cdsFiltraCondicaoPagamento"));
    cdsCondForma = NovoDataSet(this, QStringLiteral("SELECT * FROM GER_CONDICAOPAGAMENTO_FORMA"), QStringLiteral("cdsCondForma"));
    // NovoDataSet receives only SQL and a name, so the table to update, the key columns and the
    // saving are set up by hand, as for cdsParcelas. One row stands for one condition and species
    // pair.
    cdsCondForma->setTabelaAtualizacao(QStringLiteral("GER_CONDICAOPAGAMENTO_FORMA"));
    cdsCondForma->setCamposChave({QStringLiteral("CODCONDICAOPAGAMENTO"), QStringLiteral("CODESPECIE")});
    ConfiguraGravacao(*cdsCondForma);
    // A new row is tied to the condition currently selected. When that register is closed or empty
    // the column is left unset and the caller has to fill it.
    cdsCondForma->OnNewRecord = [this](DataSet& ds) {
        if (cdsCondicaoPagamento->Active() && !cdsCondicaoPagamento->IsEmpty())
            ds.FieldByName(QStringLiteral("CODCONDICAOPAGAMENTO"))
                .SetValue(cdsCondicaoPagamento->FieldByName(QStringLiteral("CODCONDICAOPAGAMENTO")).Value());
    };
    // Shows the group name for the row's CODESPECIE. The match is made against cdsEspecieAgrupado,
    // which must therefore be created earlier and which holds only the smallest code of each
    // group, so rows are expected to store that code.
    cdsCondForma->adicionaLookup(QStringLiteral("ESPECIE"), TipoCampo::Texto, cdsEspecieAgrupado, QStringLiteral("CODESPECIE"),
                                 QStringLiteral("AGRUPAMENTO"), QStringLiteral("CODESPECIE"))
        .setDisplayLabel(QStringLiteral("Espécie"));

    cdsPlanoConta = NovoRegistro(this, QStringLiteral("cdsPlanoConta"),
                             QStringLiteral("SELECT CODPLANOCONTA, CODPC, NOME, PLANO, TIPO, NIVEL, CLASSIFICACAO, COD_DRE, ATIVO "
                                            "FROM GER_PLANOCONTA ORDER BY CODPC"),
                             QStringLiteral("GER_PLANOCONTA"), QStringLiteral("CODPLANOCONTA"));
    {
        auto chave = cdsPlanoConta->BeforePost;
        // Besides the active flag, a blank NIVEL becomes "A", the level cdsPlanoConta2 selects; an
        // account saved without a level is thus offered there under its TIPO.
        cdsPlanoConta->BeforePost = [chave](DataSet& ds) {
            chave(ds);
            ativoPadrao(ds);
            if (ds.FieldByName(QStringLiteral("NIVEL")).AsString().trimmed().isEmpty())
                ds.FieldByName(QStringLiteral("NIVEL")).SetValue(QStringLiteral("A"));
        };
    }
    // TIPO has to be set before opening; accounts of another type appear only after it is changed
    // and the query runs again.
    cdsPlanoConta2 = NovoDataSet(this,
                                 QStringLiteral("SELECT CODPLANOCONTA, CODPC, NOME, TIPO FROM GER_PLANOCONTA "
                                                "WHERE ATIVO = 'S' AND NIVEL = 'A' AND TIPO = :TIPO ORDER BY NOME"),
                                 QStringLiteral("cdsPlanoConta2"));
    cdsCentroCusto = NovoRegistro(this, QStringLiteral("cdsCentroCusto"),
                              QStringLiteral("SELECT CODCENTROCUSTO, CODCC, NOME, NIVEL, ATIVO FROM GER_CENTROCUSTO ORDER BY NOME"),
                              QStringLiteral("GER_CENTROCUSTO"), QStringLiteral("CODCENTROCUSTO"));
    {
        auto chave = cdsCentroCusto->BeforePost;
        // Same chaining as for the payment forms: the earlier handler first, then the default for
        // ATIVO.
        cdsCentroCusto->BeforePost = [chave](DataSet& ds) {
            chave(ds);
            ativoPadrao(ds);
        };
    }
    // From here to the holidays the registers have no active flag in their rules, so the handler
    // from NovoRegistro stays in place unwrapped.
    cdsTpDocumento = NovoRegistro(this, QStringLiteral("cdsTpDocumento"),
                              QStringLiteral("SELECT CODTIPODOCUMENTO, NOME FROM GER_TIPODOCUMENTO ORDER BY NOME"),
                              QStringLiteral("GER_TIPODOCUMENTO"), QStringLiteral("CODTIPODOCUMENTO"));
    cdsTipoFrete = NovoRegistro(this, QStringLiteral("cdsTipoFrete"),
                                QStringLiteral("SELECT CODTIPOFRETE, NOME FROM GER_TIPOFRETE ORDER BY CODTIPOFRETE"),
                                QStringLiteral("GER_TIPOFRETE"), QStringLiteral("CODTIPOFRETE"));
    cdsTipoFrete->adicionaCampo(QStringLiteral("CODTIPOFRETE"), TipoCampo::Inteiro).setDisplayLabel(QStringLiteral("Código"));
    cdsTipoFrete->adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto, 30).setDisplayLabel(QStringLiteral("Tipo de Frete"));
    cdsDivulgacao = NovoRegistro(this, QStringLiteral("cdsDivulgacao"),
                                 QStringLiteral("SELECT CODDIVULGACAO, NOME FROM GER_DIVULGACAO ORDER BY NOME"),
                                 QStringLiteral("GER_DIVULGACAO"), QStringLiteral("CODDIVULGACAO"));
    cdsDivulgacao->adicionaCampo(QStringLiteral("CODDIVULGACAO"), TipoCampo::Inteiro).setDisplayLabel(QStringLiteral("Código"));
    cdsDivulgacao->adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto, 50).setDisplayLabel(QStringLiteral("Divulgação"));
    cdsVeiculoEntrega = NovoRegistro(this, QStringLiteral("cdsVeiculoEntrega"),
                                     QStringLiteral("SELECT CODVEICULO, NOME, PLACA FROM GER_VEICULO ORDER BY NOME"),
                                     QStringLiteral("GER_VEICULO"), QStringLiteral("CODVEICULO"));
    cdsVeiculoEntrega->adicionaCampo(QStringLiteral("CODVEICULO"), TipoCampo::Inteiro).setDisplayLabel(QStringLiteral("Código"));
    cdsVeiculoEntrega->adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto, 50).setDisplayLabel(QStringLiteral("Veículo"));
    cdsVeiculoEntrega->adicionaCampo(QStringLiteral("PLACA"), TipoCampo::Texto, 8).setDisplayLabel(QStringLiteral("Placa"));
    // COD_DRE is also a column of the plan of accounts, where it names the group an account
    // belongs to. The rows come in the order of IDENTIFICADOR, which is what the label of FORMULA
    // refers to.
    cdsGrupoDRE = NovoRegistro(this, QStringLiteral("cdsGrupoDRE"), QStringLiteral("SELECT *  FROM GER_DRE ORDER BY IDENTIFICADOR"),
                           QStringLiteral("GER_DRE"), QStringLiteral("COD_DRE"));
    cdsGrupoDRE->adicionaCampo(QStringLiteral("COD_DRE"), TipoCampo::Inteiro).setDisplayLabel(QStringLiteral("Código"));
    cdsGrupoDRE->adicionaCampo(QStringLiteral("TIPO"), TipoCampo::Texto, 1).setDisplayLabel(QStringLiteral("Tipo G/F"));
    cdsGrupoDRE->adicionaCampo(QStringLiteral("FORMULA"), TipoCampo::Texto, 30)
        .setDisplayLabel(QStringLiteral("Fórmula (Identificador)"));
    cdsFeriado = NovoRegistro(this, QStringLiteral("cdsFeriado"), QStringLiteral("SELECT CODFERIADO, FERIADO, NOME FROM GER_FERIADO ORDER BY FERIADO"),
                          QStringLiteral("GER_FERIADO"), QStringLiteral("CODFERIADO"));
    // Four characters, day then month and no year, so one row serves every year: 25 December is
    // "2512". As the order is that of text, "0112" (1 December) comes before "2504" (25 April).
    // VerificaFeriado builds its search value in this same form.
    cdsFeriado->adicionaCampo(QStringLiteral("FERIADO"), TipoCampo::Texto, 4).setDisplayLabel(QStringLiteral("Dia/Mês (ddmm)"));
    cdsFeriado->adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto, 40).setDisplayLabel(QStringLiteral("Feriado"));

    cdsEtiqueta = NovoRegistro(this, QStringLiteral("cdsEtiqueta"), QStringLiteral("SELECT * FROM GER_CONFIGURA_ETIQUETA ORDER BY NOME"),
                               QStringLiteral("GER_CONFIGURA_ETIQUETA"), QStringLiteral("ID_ETIQUETA"));
    // The capture copies the old handler before the new one is assigned, so the lambda does not
    // call itself. The test is needed because calling an empty std::function throws.
    cdsEtiqueta->BeforePost = [chave = cdsEtiqueta->BeforePost](DataSet& ds) {
        if (chave) chave(ds);
        ativoPadrao(ds);
    };

    // Must come before cdsRel is created: that data set has to stay open for the life of the
    // module, and it has no query from which it could be opened again.
    FechaTabelas(this);

    // No SQL: the single field defines the structure and CreateDataSet opens it empty in memory,
    // ready for report lines of up to 220 characters.
    cdsRel = NovoDataSet(this, QString(), QStringLiteral("cdsRel"));
    cdsRel->adicionaCampo(QStringLiteral("LINHA"), TipoCampo::Texto, 220);
    cdsRel->CreateDataSet();
    // Captures nothing and looks dmGER up on each call, so it returns an empty list when the
    // module is gone or cdsRel is closed. Reading runs through the whole data set and leaves it at
    // the end, so a caller must not count on its position afterwards.
    TformRelVideo::LinhasPadrao = [] {
        QStringList linhas;
        DataSet* rel = dmGER ? dmGER->cdsRel : nullptr;
        if (!rel || !rel->Active()) return linhas;
        for (rel->First(); !rel->Eof(); rel->Next()) linhas << rel->FieldByName(QStringLiteral("LINHA")).AsString();
        return linhas;
    };
}

TdmGER::~TdmGER()
{
    // Only the module that still holds the global clears it, together with the callback; an older
    // instance being destroyed must not cut off a newer one.
    if (dmGER == this) {
        dmGER = nullptr;
        TformRelVideo::LinhasPadrao = nullptr;
    }
}

// The cheap answers come first: an invalid date gives 0, and a weekend returns without touching
// the database, so a holiday falling on a Saturday still gives 2.
int VerificaFeriado(const QDate& data)
{
    if (!data.isValid()) return 0;
    const int fimDeSemana = VerificaFeriado(data, {});
    if (fimDeSemana) return fimDeSemana;
    // In Qt formats "MM" is the month while "mm" would be minutes. 7 September of any year becomes
    // "0709", compared as text with FERIADO.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM GER_FERIADO WHERE FERIADO = ?"),
                                 {data.toString(QStringLiteral("ddMM"))});
    // Several rows for the same day still give 1, and no row gives 0.
    return q.next() && q.value(0).toInt() > 0 ? 1 : 0;
}
