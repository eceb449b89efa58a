#pragma once
// The rows of the Sintegra file read from the database: the period's notes by their model's
// Sintegra record, their CFOP groups and items, the fiscal printers' reductions and coupons, the
// NFC-e, the stock and the products. Every value is bound; the inventory options choose among
// fixed texts only.

#include "fiscal/files/sintegra/GeradorSintegra.h"

#include <QDate>
#include <QSqlQuery>
#include <QVariantList>

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

struct OpcoesInventario {
    int preco = 0;      // 0 inventory price, 1 average, 2 cost, 3 purchase, 4 selling
    int ativos = 2;     // 0 active only, 1 inactive only, 2 both
    int tipo = 0;       // 0 for resale, 1 consumption/other, 2 all
    QDate data;         // stock summed up to this date
};

class FonteSintegraBanco : public Sintegra::Fonte {
public:
    FonteSintegraBanco(const Sintegra::Parametros& parametros, const OpcoesInventario& inventario);

    Sintegra::Emitente emitente() override;
    void notas(int registro, const std::function<void(const Sintegra::Nota&)>& cada) override;
    std::vector<Sintegra::GrupoCfop> grupos(const Sintegra::Nota& nota, int64_t chaveServico) override;
    std::vector<Sintegra::ItemNota> itens(const Sintegra::Nota& nota) override;
    std::vector<Sintegra::Reducao> reducoes() override;
    std::vector<Sintegra::TotalAliquota> totaisAliquota(const QDate& dia) override;
    std::vector<Sintegra::ProdutoCupomDia> produtosCupomDia(const QDate& dia) override;
    std::vector<Sintegra::ItemCupom> itensCupom(const QDate& dia) override;
    std::vector<Sintegra::ProdutoNFCe> produtosNFCe() override;
    std::vector<Sintegra::DocumentoFrete> documentosFrete() override;
    std::vector<Sintegra::Produto> inventario() override;
    std::vector<Sintegra::Produto> produtosMovidos() override;
    QString ncm(int64_t idMercadoria) override;
    QString cfopDaChave(int64_t chave) override;

    // The warning lists of the window: the notes of the period (by model record) that will be
    // missing from the file or stand in a doubtful state. Each row: number, name, CFOP, key.
    enum class Aviso { Ativas, EncerradasNaoAutorizadas, ComChaveNaoAutorizadas, SemChave };
    struct LinhaAviso {
        QString numero, razao, cfop, chave;
    };
    std::vector<LinhaAviso> avisos(Aviso tipo, int registro);

    // The parameters of a run read from the settings (dates and inventory left to the caller).
    static Sintegra::Parametros ParametrosDaEmpresa();

    // The file of a period written from the database, every row read in one snapshot of it (notes
    // closed by other workstations during the run are left for the next run).
    static Sintegra::Resultado Gera(const Sintegra::Parametros& parametros, const OpcoesInventario& inventario,
                                    const QString& pasta, const std::function<void(const QString&)>& log = {});

    // Once the file is in place: the notes it holds stamped as sent (an official file only) and
    // the service totals of this run recorded for the reconciliation, in one transaction.
    static void GravaResultado(const Sintegra::Resultado& r, bool oficial);

    FonteSintegraBanco(const FonteSintegraBanco&) = delete;
    FonteSintegraBanco& operator=(const FonteSintegraBanco&) = delete;
    ~FonteSintegraBanco() override;

private:
    class CursorDoPercurso;
    struct LinhaItem {
        int64_t idMercadoria = 0, codCfop = 0;
        std::optional<QString> cfop;
        std::optional<Currency> aliquota;
        QString codSintegra, codCst;
        Currency quantidade, valorTotal, valorIpi, baseIcms, valorIcms;
        Currency desconto, descontoNota;   // the item's own discount; the note's
        bool isento = false;
    };
    const std::vector<LinhaItem>& linhasDa(const Sintegra::Nota& nota);
    void reparteDescontoDaNota(std::vector<LinhaItem>& linhas);
    QVariantList valoresPercurso(int registro) const;
    // Each product moved in the period and its place in description order.
    const std::unordered_map<int64_t, int>& posicaoProdutos();

    Sintegra::Parametros m_p;
    OpcoesInventario m_inv;
    QString m_canceladas, m_denegadas;   // the cancelled-note and denied-note kinds
    int m_registro = 0;                               // the record of the walk under way
    std::unordered_set<int64_t> m_percorridas;        // notes of that walk reached so far
    std::unique_ptr<CursorDoPercurso> m_linhas;
    std::pair<int64_t, std::vector<LinhaItem>> m_linhasDaNota;   // the item rows of the note being walked
    std::unordered_map<int64_t, QString> m_ncm, m_cfops;
    bool m_ncmLido = false;
    std::optional<std::vector<Sintegra::Produto>> m_movidos;
    std::optional<std::unordered_map<int64_t, int>> m_posicao;
};
