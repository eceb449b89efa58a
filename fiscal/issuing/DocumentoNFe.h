#pragma once
// The NF-e / NFC-e document the issuing form hands to the command monitor: the whole INI-style text
// of "NFe.CriarEnviarNFe([Identificacao]" (or "NFe.CriarNFe(" for the offline form of issue),
// composed from the note, its items, the emitter, the recipient and the form's choices. The
// composition itself reads nothing: CarregaDadosNFe (DadosNFe.h) fills these structures from the
// database, and the composer turns them into lines, with the running sums the totals need and the
// payment split the note stores.
//
// Free texts pass through TextoMonitor (no accents, no character that could end the command or
// start a new line); numbers are written with a decimal point.

#include "fiscal/nfe/document/RateioNFe.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// The emitter (ECF_CONFIGURACAO).
struct EmitenteNFe {
    QString cnpj, ie, razao, fantasia, telefone, cep, endereco, numero, complemento, bairro, cidade, uf;
    QString codIbge;   // empty: no code registered
};

// The note as the fiscal-note query shows it (movement, recipient and fiscal row).
struct NotaNFe {
    int idMovimento = 0;
    QString numero;            // NUMERONF
    QString serie;
    QString modelo;            // IDENTIFICADOR: "55" or "65"
    QString condicaoPagto;
    QString cfop;              // the note's CFOP
    QDate dtEmissao;
    // Recipient.
    QString estado, cidade, codigoIbge, cpfCnpj, pessoa, inscEstadual, email, razaoSocial, telefone, cep, endereco,
        numeroRua, complemento, bairro;
    QVariant inscProdRural;    // null when none
    // Values.
    double valorMercadorias = 0, valorNota = 0, valorFrete = 0, valorOutrasDesp = 0, valorDesconto = 0, valorIpi = 0,
           baseCalcSt = 0, valorSt = 0, baseCalcIcm = 0, valorIcm = 0;
    // Services of the note's service order (services + outside services - services discount):
    // part of VALORNOTA, but not of an NFC-e, whose items are goods only.
    double valorServicosLiquido = 0;
    bool temValorSt = false;
};

// The movement shown (its nature, CFOP, recipient's state and values; qryFone).
struct MovimentoNFe {
    QString natureza, cfop, estado;
    double valorFrete = 0, valorOutrasDesp = 0, valorMercadorias = 0;
    QStringList observacao;    // the transport window's observation, line by line
};

struct ItemNFe {
    int idMercadoria = 0;
    QString nome, complemento, unidade, cfop, cst;
    double quantidade = 0, valorMercadoria = 0, aliquota = 0, baseIcms = 0, valorSt = 0, baseSt = 0, aliquotaSt = 0, percentualIpi = 0,
           valorIpi = 0, icmsDesonerado = 0;
    QString motivoDesoneracao;
    QVariant stNfe;            // null when not set
    // Import declaration.
    QString nDI, dDI, xLocDesemb, ufDesemb, dDesemb, tpViaTransp, vAFRMM, tpIntermedio, ufTerceiro;
    int codPis = 0, codCofins = 0;
    double percPis = 0, percCofins = 0;
    QString ncm, ncmGrupo, cestGrupo;
    // Looked up per item.
    QString codigoPadrao, cest, anp;
    std::optional<double> aliqIbpt;   // ALIQNAC of the item's NCM
};

struct TransportadoraNFe {
    QString cnpj, nome, ie, logradouro, numero, bairro, cidade, uf, rntc;
};

struct VolumeNFe {
    QString quantidade, especie, marca, numero, pesoBruto, pesoLiquido;
    QString placa, ufPlaca;    // the vehicle of the transport row
    double qtd = 0;
};

struct ParcelaNFe {
    QString docOriginal;
    QDate vencimento;
    double valor = 0;
};

struct CupomNFe {
    QString ecf, coo;
};

// The payment forms of the form's "Forma Pagamento" list.
enum class FormaPagamentoNFe { Dinheiro, Cheque, CartaoCredito, CartaoDebito, CreditoLoja, MaisFormas, Outra };

// The five totals of the payment split (money, credit card, debit card, cheque, store credit).
struct TotaisPagamentoNFe {
    double dinheiro = 0, cartaoCredito = 0, cartaoDebito = 0, cheque = 0, crediario = 0;
};

struct OpcoesNFe {
    bool modoNota = false;         // invoice mode (the invoice form is open); else sale mode
    bool entrada = false;          // the direction tag: an incoming note
    int finalidade = 1;            // 1 normal, 2 complementary, 3 adjustment, 4 devolution
    int formaEmissao = 1;          // 1 normal ... 9 offline
    int consumidorFinal = 1;       // 0 no, 1 yes
    int presenca = 0;              // 0 not applicable, 1, 2, 3, 4, 5, 9
    int frete = 9;                 // modFrete
    bool destacarIcms = false;
    int indicadorIE = 9;           // 1, 2 or 9
    bool dtSaidaEmBranco = false;
    FormaPagamentoNFe formaPagamento = FormaPagamentoNFe::Outra;
    TotaisPagamentoNFe totais;     // "Mais formas de PGTO"
    QString numeroEmpenho, textoEmpenho;
    QString textoAjuste;           // the extemporaneous-cancellation text (finality 3)
    QString dataHoraEmissao;       // "dd/mm/yyyy hh:mm:ss"
    // The preview ("Visualizar DANFE"): the document is only created and validated by the monitor,
    // with the preview's own rules (finality, emitter without city code, foreign recipient,
    // exemption groups, base of the modBC 3 groups).
    bool previa = false;
};

struct ParametrosNFe {
    int crt = 3;                   // ES_NFE_CRT
    bool codigoMercadoriaPeloId = false;   // ES_COD_MER_NF-E = 1
    bool pisCofins = false;        // ES_PISCOFINS_NFE
    QString autXml;                // ES_AUT_XML
};

// Rates of the recipient's state (CLF_ESTADO), zero when unknown.
struct AliquotasUF {
    double interna = 0, externa = 0, fcp = 0;
};

struct DadosNFe {
    EmitenteNFe emitente;
    NotaNFe nota;
    MovimentoNFe movimento;
    QList<ItemNFe> itens;
    QStringList chavesReferenciadas;   // invoice mode: keys of the notes a return refers to
    QList<CupomNFe> cupons;            // invoice mode: fiscal coupons linked to the invoice
    std::optional<TransportadoraNFe> transportadora;
    std::optional<VolumeNFe> volume;
    QList<ParcelaNFe> parcelas;
    AliquotasUF aliquotas;
    ParametrosNFe parametros;
};

// What the composition stores in the fiscal note before delivering: one payment total per column
// (TOTAL_DINHEIRO, TOTAL_CARTAO_C, TOTAL_CARTAO_D, TOTAL_CHEQUE, TOTAL_CREDIARIO) it writes.
struct ComposicaoNFe {
    QStringList linhas;            // empty when the composition stopped
    QString erro;                  // the message that stopped it
    QList<QPair<QString, double>> totaisPagamento;
    QStringList avisos;            // messages shown while composing that did not stop it
};

// Looks up the IBGE code of a recipient's city through the monitor; empty when no answer came.
using BuscaCodigoIbge = std::function<QString(const QString& cidade)>;

ComposicaoNFe ComponheDocumentoNFe(const DadosNFe& dados, const OpcoesNFe& opcoes, const BuscaCodigoIbge& buscaIbge = {});

// The place of issue in [Identificacao]: "cUF" the IBGE code of the emitter's state and
// "CidadeCod" the IBGE code of its city (the place of the taxable event), added to `linhas`.
void LocalEmissaoNFe(const EmitenteNFe& emitente, QStringList& linhas);
// The recipient's document: "CPF=" with a CPF's 11 digits, "CNPJ=" with a CNPJ's (digits only).
void DocumentoDestinatarioNFe(const QString& cpfCnpj, QStringList& linhas);

// The [Emitente] section, "CNPJ" to "CRT" (`crt`, ES_NFE_CRT), added to `linhas`. An emitter city
// without code (empty or "0") stops the document: false, with `semIbge` in `r.erro`; with `segue`
// the message goes to `r.avisos` and the section is written without "CidadeCod".
bool SecaoEmitenteNFe(const EmitenteNFe& emitente, int crt, const QString& semIbge, QStringList& linhas, ComposicaoNFe& r,
                      bool segue = false);
// The national recipient's keys of [Destinatario] from "NomeRazao" to "Email", added to `linhas`:
// the street without commas, a city without code (empty or "0") looked up by its name through
// `buscaIbge` with the warning in `r.avisos` (no "CidadeCod" when none comes). A recipient without a
// street number stops the document: false, with the message in `r.erro`.
bool EnderecoDestinatarioNFe(const NotaNFe& nota, const BuscaCodigoIbge& buscaIbge, QStringList& linhas, ComposicaoNFe& r);

// The shares of the note's discount (over its goods), freight and other expenses (in the
// movement's proportions) for its items in order.
RateioItensNFe RateioDaNota(const DadosNFe& dados);

// A free text made safe for a document line: accents and "(", ")", ",", '"' removed as the monitor
// documents have always had them, and line breaks and tabs turned into blanks.
QString TextoMonitor(const QString& texto);

// The messages that stop a send.
namespace MensagensNFe {
inline const QString EmitenteSemIbge = QStringLiteral(
    "Cidade sem código do IBGE cadastrado do Emitente, favor verificar, não vai ser possível emitir o documento fiscal");
inline const QString ClienteSemNumero = QStringLiteral(
    "Cliente não tem o número informado no endereço, complete o cadastro do seu cliente para emissão da NF-e");
inline const QString DestinatarioSemIbge = QStringLiteral(
    "Destinatário sem código do IBGE informado no cadastro de cidades, o sistema esta conectando no servidor do IBGE para "
    "buscar esta informação");
inline const QString EmitenteSemCodigoPrevia = QStringLiteral("Cidade sem código cadastrado do Emitente, favor verificar");
inline const QString EstrangeiroSemIbge = QStringLiteral(
    "Cidade sem código do IBGE cadastrado do Destinatario, favor verificar, não vai ser possível emitir o documento fiscal");
inline const QString VerifiqueNcm = QStringLiteral("Verifique o NCM do produto:");
} // namespace MensagensNFe
