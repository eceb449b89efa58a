#pragma once
// The Sintegra file of one month (Convênio ICMS 57/95): records 10 to 90 written from the rows a
// source gives (the database in the program, plain values in the tests). The file is written under
// a temporary name and put in place only when complete: on any error the previous file stays as it
// was and nothing else is changed, and the caller gets a Portuguese message naming the record and
// the document. Notes to stamp as sent and service totals come back in the result, to be applied by
// the caller once the file is in place.

#include "platform/core/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

namespace Sintegra {

// The emitter: the single row of ECF_CONFIGURACAO.
struct Emitente {
    QString cnpj, inscricao, razao, cidade, estado, fax;
    QString endereco;
    int64_t numero = 0;
    QString complemento, bairro, cep, responsavel, telefone;
    QString modeloEcf, ordemEcf;
};

// One invoice of the period (the note row).
struct Nota {
    int64_t idMovimento = 0;
    QString numero, serie;
    QDate emissao, entrada;
    Currency valorNota, valorMercadorias, valorDesconto, valorDespesas;
    Currency valorOutrasDesp, valorIpi, valorIcm, valorSeguro, valorFrete, valorSt, valorStForaNota;
    Currency baseSt, baseIcm, baseIss;
    Currency aliquotaIss;            // the rate of the service row (notes with an ISS base)
    QString codTipoFrete;            // empty when not set
    QString statusNfe;               // "A" authorised, "N", "P" ...
    QString modelo;                  // ENS_MODELONF.IDENTIFICADOR ("55", "65", "57" ...)
    QString cfop;                    // the note's CFOP text (4)
    int64_t codCfop = 0;
    QString razao;
    QString pessoa;                  // "J" or "F"
    QString cnpjCpf;
    std::optional<QString> inscricao; // the company's state registration; none for a person
    QString estado;                  // participant's state, after the "*UF*" replacement
    QString estadoEndereco;          // the state of the address as registered (before it)
    bool cancelada = false;          // the note kind is the cancelled-note kind, or the NF-e was cancelled
    bool denegada = false;           // the NF-e's use was denied by the tax authority
    // Computed by Classifica():
    bool frete = false, st = false, rejeitar = false;
};

// A CFOP and rate group of one note (items summed per item CFOP and rate; plus the service row).
// The values are the items' own: value less the item's discount, IPI, base, tax, and the value of
// the exempt or untaxed items; the note's freight, insurance and other expenses are spread over
// the groups by the writer.
struct GrupoCfop {
    int64_t codCfop = 0;
    QString cfop;
    Currency aliquota;              // 0 when the rate is not known
    Currency valorMercadorias;      // the service row: the note's service value
    Currency valorTotal, valorIpi, baseIcms, valorIcms, valorIsento;
};

// An item row of a note (record 54).
struct ItemNota {
    int64_t idMercadoria = 0;
    QString codSintegra;
    Currency aliquota;
    Currency quantidade;
    Currency valorTotal, valorIpi;
    Currency desconto;               // the item's own discount (or its share of the note's)
    Currency baseIcms, baseSt;
    QString codCst, cfop;
};

// A note carried by a freight document (record 71).
struct NotaTransportada {
    QString numeroNf;
    QDate data;
    Currency valor;
    QString chaveNfe;
    QString cnpjRemetente, ieRemetente, ufRemetente;
    QString cnpjDestinatario, ieDestinatario, ufDestinatario;
};

// One of the company's own freight documents (records 70 and 71).
struct DocumentoFrete {
    int64_t numero = 0;
    QDate data;
    Currency valorTotal;
    QString cfop;
    Currency baseIcms, aliquotaIcms, valorIcms;
    QString tomador;                 // empty or "0": the sender pays; anything else the recipient
    QString ufDestinatario, ieDestinatario;
    std::vector<NotaTransportada> notas;
};

// A Z reduction of a fiscal printer (record 60M).
struct Reducao {
    QDate data;
    Currency grandeTotal, vendaLiquida, vendaBruta;
    int64_t cupomInicial = 0, cupomFinal = 0, numeroReducao = 0, contadorReinicio = 0;
    QString serieEcf, ordemEcf;
};

// The day's total of one totaliser of one printer (record 60A).
struct TotalAliquota {
    QDate data;
    QString serieEcf;
    QString sintegra;                // the totaliser code as stored (4)
    Currency valor;
};

// One product's coupon sales of one day (record 60D).
struct ProdutoCupomDia {
    QDate data;
    int64_t idMercadoria = 0;
    QString descricao, codSintegra;
    Currency aliquota;
    QString serieEcf;
    Currency quantidade;             // sum of the day's quantities
    Currency valorTotal;             // sum of the day's item totals
};

// One item of a fiscal coupon (record 60I).
struct ItemCupom {
    QString numero;                  // the coupon number as stored
    QDate data;
    int64_t idMercadoria = 0;
    QString descricao, codSintegra;
    Currency aliquota;
    QString serieEcf;
    Currency quantidade, valorUnitario, valorTotal;
};

// A product of the period's NFC-e (records 61R and 75): the values of record 61R come from the
// items of the authorised NFC-e walked for record 61.
struct ProdutoNFCe {
    int64_t idMercadoria = 0;
    QString descricao, codSintegra;
    Currency aliquota;
    QString unidade;
};

// A product in stock (record 74) or moved in the period (record 75).
struct Produto {
    int64_t idMercadoria = 0;
    QString descricao;
    Currency aliquota;
    QString unidade;
    Currency saldo, precoInventario;   // inventory rows only
};

// The rows of a run. Every list in the order its query gives.
class Fonte {
public:
    virtual ~Fonte() = default;
    virtual Emitente emitente() = 0;
    // Walks the notes of a record, in the file's order, handing each to `cada`: 50 (records 50,
    // 53, 54), 61 (NFC-e) or 70 (notes of freight models). Notes are never all held at once, so
    // a month of any size is written in the same memory; each walk starts over.
    virtual void notas(int registro, const std::function<void(const Nota&)>& cada) = 0;
    // The CFOP groups and the items of a note, asked while `cada` runs for it (at most once each
    // per walk); chaveServico is the CFOP key of the service row's parameter.
    virtual std::vector<GrupoCfop> grupos(const Nota& nota, int64_t chaveServico) = 0;
    virtual std::vector<ItemNota> itens(const Nota& nota) = 0;
    virtual std::vector<Reducao> reducoes() = 0;
    virtual std::vector<TotalAliquota> totaisAliquota(const QDate& dia) = 0;
    virtual std::vector<ProdutoCupomDia> produtosCupomDia(const QDate& dia) = 0;
    virtual std::vector<ItemCupom> itensCupom(const QDate& dia) = 0;
    virtual std::vector<ProdutoNFCe> produtosNFCe() = 0;
    virtual std::vector<DocumentoFrete> documentosFrete() = 0;
    virtual std::vector<Produto> inventario() = 0;
    virtual std::vector<Produto> produtosMovidos() = 0;
    virtual QString ncm(int64_t idMercadoria) = 0;
    // The CFOP text of a CFOP key; empty when the key is unknown.
    virtual QString cfopDaChave(int64_t chave) = 0;
};

struct Parametros {
    QDate dataInicial, dataFinal;
    QString ufEmpresa;
    bool impostoEmOutras = false;      // EC_IMPOSTO_EM_OUTRAS
    bool freteLocalIsento = false;     // EC_FRETE_LOCAL_ISEN
    bool variasImpressoras = false;    // EC_RELACAO_ECF holds a ","
    bool inventario = false;           // record 74 asked for
    int64_t servicoDentro = 0, servicoFora = 0;                 // ES_SERVICO_DENTRO / _FORA
    int64_t entradaServicoDentro = 0, entradaServicoFora = 0;   // ES_ENTCFOP_SER_DEN / _FORA
    int64_t cfopStDentro = 0, cfopStFora = 0;                   // ES_CFOP_ST_DENTRO / _FORA
};

struct Resultado {
    QString arquivo;                   // full path of the file written
    std::map<QString, int> linhas;     // lines per record type ("50", "60", "61" ...)
    int totalLinhas = 0;
    std::set<int64_t> notasGravadas;   // movements in records 50, 53 and notes' 70: stamped by an official run
    // Service CFOP totals of records 50 per movement (number, value), for the reconciliation table.
    std::map<int64_t, std::pair<QString, Currency>> servicos;
    QStringList avisos;                // reduction gaps, notes left out of the file
    Currency totalNFe;                 // model-55 notes of the note cursor
    Currency totalNFCe;                // authorised NFC-e summarised in record 61
    int quantidadeNFCe = 0;            // NFC-e rows read
    Currency totalInventario;          // record 74
};

class ErroSintegra : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fills the computed columns of a note row (frete, st, rejeitar) from its other columns.
void Classifica(Nota& nota, const Parametros& parametros);

// The file name of a period: "MOV" + "MM-YY" of the initial date + ".TXT".
QString NomeArquivo(const QDate& dataInicial);

// Writes the file into `pasta` (created when missing). `log` receives the progress lines.
// Throws ErroSintegra (previous file untouched) on any fault.
Resultado Gera(Fonte& fonte, const Parametros& parametros, const QString& pasta,
               const std::function<void(const QString&)>& log = {});

// `valor` spread over `pesos` in proportion, each share rounded to two decimals and the last
// share taking the difference, so that the shares add up to `valor`; every share on the last
// weight when the weights add up to zero.
std::vector<Currency> Reparte(Currency valor, const std::vector<Currency>& pesos);

// Whether an item goes to "isenta ou não tributada": the CST of an exempt or untaxed operation
// (x30, x40, x41, with or without its origin digit) or the rate's totaliser code "I" or "N".
bool ItemIsento(const QString& cst, const QString& codSintegra);

// Text routines of the file, shared with the windows.
QString SoNumerosIE(const QString& inscricao);
QString PreencheZerosNumero(const QString& texto, int tamanho);

} // namespace Sintegra
