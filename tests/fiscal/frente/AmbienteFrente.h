#pragma once
// A fresh database with the customer, product and fiscal-printer data modules, a stand-in front
// end's database (a second Firebird file holding only the tables and procedures the exchange
// reads and writes) and folders for the exchange files.

#include "fiscal/ecf/dmECF.h"
#include "fiscal/frente/CapturaFrente.h"
#include "stock/dmEST.h"
#include "tests/registers/AmbienteClientes.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

struct AmbienteFrente {
    // On the Firebird server (Servidor) the stand-in front ends are databases of that server too.
    explicit AmbienteFrente(BancoTeste::Modo modo = BancoTeste::Modo::Embarcado);
    ~AmbienteFrente();
    AmbienteClientes cli;
    AmbienteFramework& amb = cli.amb;
    TdmEST* est = nullptr;
    TdmECF* ecf = nullptr;
    QTemporaryDir pastas;

    void parametro(const QString& chave, const QString& valor) { amb.sys.MudaValorParametro(chave, valor); }
    void executa(const QString& sql, const QVariantList& v = {}) { executaSql(amb.banco.db(), sql, v); }
    QVariant valor(const QString& sql, const QVariantList& v = {}) { return valorSql(amb.banco.db(), sql, v); }
    // A folder under the test's temporary folder, created.
    QString pasta(const QString& nome);
    // The Chart stand-in database (created on the first call); its path.
    QString bancoChart();
    QVariant valorChart(const QString& sql, const QVariantList& v = {});
    void executaChart(const QString& sql, const QVariantList& v = {});
    // The Digisat stand-in database (created on the first call); its path.
    QString bancoDigisat();
    QVariant valorDigisat(const QString& sql, const QVariantList& v = {});
    void executaDigisat(const QString& sql, const QVariantList& v = {});
    // A fiscal printer row.
    int impressora(const QString& nome, const QString& identificacao, const QString& recepcao, const QString& ativo = QStringLiteral("S"));
    // A customer with its address, phone and documents; returns its id.
    int cliente(const QString& nome, const QString& pessoa, const QString& documento, const QString& cidade, const QString& uf);
    // A product for resale (classification "V"), active; returns its id.
    int mercadoria(const QString& descricao, double preco, double saldo = 0, const QString& classificacao = QStringLiteral("V"),
                   int ativo = 1);
    // Lines of a Windows-1252 CR LF file (the line ends checked).
    static QStringList linhas(const QString& arquivo);

private:
    BancoTeste::Modo m_modo;
    QString m_chart, m_digisat;
    QSqlDatabase m_dbChart, m_dbDigisat;
    QString lugarDoBanco(const QString& arquivo) const;
    QSqlDatabase criaBanco(const QString& arquivo, const char* esquema, const QString& conexao);
};

// The Chart front end of terminal C1 ready for capture: the coupon kind and the settings, the
// walk-in and one more customer, two products, the operator known to both sides, the cash
// register and the payment forms.
struct AmbienteCaptura : AmbienteFrente {
    int avulso = 0, cliente = 0, parafuso = 0, porca = 0, operador = 0;
    QStringList progresso;
    CapturaFrente::Progresso mostra = [this](const QString& l) { progresso << l; };

    explicit AmbienteCaptura(BancoTeste::Modo modo = BancoTeste::Modo::Embarcado) : AmbienteFrente(modo)
    {
        parametro(QStringLiteral("EC_PROG_ECF"), QStringLiteral("1"));
        parametro(QStringLiteral("EC_CODIGO_PREFERIDO"), QStringLiteral("1"));
        executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA) VALUES (5, 'CUPOM', 'S', 'S', 'N')"));
        parametro(QStringLiteral("EC_TIPONT_IMPORTA_CF"), QStringLiteral("5"));
        avulso = cli.criaCliFor(QStringLiteral("CONSUMIDOR"));
        cliente = cli.criaCliFor(QStringLiteral("JOAO"));
        parametro(QStringLiteral("VE_CLIENTE_AVULSO"), QString::number(avulso));
        parafuso = mercadoria(QStringLiteral("PARAFUSO"), 1, 0);
        porca = mercadoria(QStringLiteral("PORCA"), 1, 0);
        amb.criaPerfil(1, QStringLiteral("CAIXA"));
        operador = amb.criaUsuario(QStringLiteral("CAIXA"), QString(), 1);
        executa(QStringLiteral("INSERT INTO CXA_CAIXA (CODCAIXA, NOME) VALUES (3, 'CAIXA LOJA')"));
        parametro(QStringLiteral("EC_CAIXA1"), QStringLiteral("3"));
        for (const auto& [chave, forma] : {std::pair{"EC_FORMA_DINHEIRO", 1}, {"EC_FORMA_CARTAO", 2}, {"EC_FORMA_CHEQUE", 3}}) {
            executa(QStringLiteral("UPDATE OR INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME) VALUES (?, ?)"), {forma, QString::fromLatin1(chave)});
            parametro(QString::fromLatin1(chave), QString::number(forma));
        }
        impressora(QStringLiteral("C1"), QStringLiteral("C1"), QString());
        bancoChart();
        ecf->ConectaChart(bancoChart());
        executaChart(QStringLiteral("INSERT INTO FUNCIONA (FUCODIGO, NOME, CODINTERN) VALUES (9, 'CAIXA', ?)"), {operador});
    }
    // A coupon of terminal C1 with its items (product, quantity, unit price).
    void cupom(int vd, int numero, const QString& dataHora, double venda, int cliente, const QList<std::tuple<QString, double, double>>& itens)
    {
        executaChart(QStringLiteral("INSERT INTO VENDAPDV (CACODIGO, VDCODIGO, NUMCUPOM, DATAHORACUP, VALVENDA, DESCONTO, ACRESCIMO, FUCODIGO, "
                                    "CLCODIGO, KM) VALUES ('C1', ?, ?, ?, ?, 0, 0, 9, ?, 0)"),
                     {vd, numero, QDateTime::fromString(dataHora, Qt::ISODate), venda, cliente});
        int n = 0;
        for (const auto& [codigo, qtd, preco] : itens)
            executaChart(QStringLiteral("INSERT INTO ITEMVPDV (CACODIGO, VDCODIGO, NUMITEM, MFCODIGO, QTDITEM, PRCUNIT, VALITEM) "
                                        "VALUES ('C1', ?, ?, ?, ?, ?, ?)"),
                         {vd, ++n, codigo, qtd, preco, qtd * preco});
    }
    QString flag(int vd) { return valorChart(QStringLiteral("SELECT COALESCE(FLAGTRANS, '') FROM VENDAPDV WHERE VDCODIGO = ?"), {vd}).toString(); }
    int conta(const QString& sql, const QVariantList& v = {}) { return valor(sql, v).toInt(); }
};

// The front end's exchange files, written from the layout's position tables (Windows-1252, CR LF).
namespace ArquivosTroca {
// A fixed-width line with the given fields (1-based start position, text) over blanks.
QString linha(int tamanho, const QList<std::pair<int, QString>>& campos);
QString n(qint64 v, int largura);   // zero-padded
// A VD line (coupon) and an IT line (item).
QString cupom(int numero, const QDate& d, int cliente, qint64 desconto, qint64 acrescimo, qint64 total, QChar terminal);
QString item(int numero, const QString& codigo, int qtd, int qtdDec, qint64 valor, int valorDec, bool servico, QChar terminal);
// An RZ line (reduction): fixed totalisers by kind, rate totalisers (code, value, rate, flag).
QString reducao(const QDate& d, qint64 gt, const QMap<int, qint64>& fixos, const QList<std::tuple<QString, qint64, int, QChar>>& aliquotas,
                int cupomIni, int cupomFim, int numero, const QString& serie);
void grava(const QString& arquivo, const QStringList& linhas);
} // namespace ArquivosTroca
