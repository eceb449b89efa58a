#pragma once
// The full-page sale note ("Nota/OS" on "J.Tinta/Laser"): the sale, quote or service order laid
// out on A5 (24 rows) or A4 (44 rows) paper with the company heading, the customer block, the item
// and service rows completed by blank rows, the totals, instalments, receipt and signature block;
// or, as the small note, text pages of 20 lines printed on the small layout or the receipt
// printer, followed by the questions for the carnê, the coupons, the survey and the fiscal coupon.

#include "platform/report/Definicao.h"
#include "sales/DocumentosVenda.h"
#include "sales/ImpressoVenda.h"

#include <QStringList>

class TformVendaImpVenda;

// A goods line of the note: grouped per product and grade (quantity = the balance sold less the
// returned) or one by one.
struct ItemNota {
    int codigo = 0;
    QString codigoPadrao, grade, descricao, grupo, ncm;
    double quantidade = 0, peso = 0, largura = 0, comprimento = 0;
    Currency valor, total, descontoUnitario;
    QString placa, renavam, cidade, estado;
};
struct ServicoNota {
    int codigo = 0;
    QString descricao, mecanico;
    int codMecanico = 0;
    double quantidade = 0;
    Currency valor;
};

// One row of the page note's item table; a row without quantity and unit value is a text row
// (headings, observations, the blank rows that complete the page).
struct LinhaNotaPagina {
    QString item, item2 = QStringLiteral("1"), codigo, descricao, quantidade, valorUnitario, valorTotal, ncm;
    Currency desconto;   // the line's discount (quantity × unit discount)
    double largura = 0, comprimento = 0, peso = 0;
    bool texto() const { return quantidade.isEmpty() && valorUnitario.isEmpty(); }
};

struct OpcoesNotaPagina {
    int tamanho = 1;             // 1 A5, 2 A4, 3 the small text note
    bool agrupado = false;       // grouped rows (the small note needs them)
    int tipoCodigo = 0;          // 0 system code, 1 standard code
    bool descontoProduto = false;   // VE_DESCONTO_PRODUTO
    bool pedeOrcamento = false;  // VE_PEDE_ORCTO: the group before the description
    int classifPlaca = 0;        // VE_CLASSIF_PLACA
    int cmServico = 0;           // VE_SAI_CM_NV
    bool observacaoGrande = false;   // VE_IMPOBS_GRANDE
    QStringList observacao;      // the note's observation lines (TERMORESPONSA, wrapped)
    bool notaServico = false;
    // Small note.
    QString margem;              // VE_ESPACO_CARNE blanks
    QString tipoNota;            // the print form's TipoNota (characters 31- the cashier)
    QString empresa;
    bool obsNotaPequena = false; // VE_IMP_OBS_NVPEQ
};

struct NotaPagina {
    QList<LinhaNotaPagina> linhas;   // sizes 1 and 2, completed to 24 / 44 rows
    QStringList texto;               // size 3: the lines, pages of 20
    QStringList recibo;              // size 3: the receipt printer's lines
    Currency pesoTotal;
};
NotaPagina MontaNotaPagina(const CabecalhoNota& nota, const QList<ItemNota>& itens, const QList<ServicoNota>& servicos,
                           const OpcoesNotaPagina& opcoes);

// The sale's goods lines (without kit components unless `comKit`) and services.
QList<ItemNota> LeItensNota(int idMovimento, bool agrupado, bool comKit);
QList<ServicoNota> LeServicosNota(int idMovimento);

// The texts around the rows of the page layouts.
struct CabecalhoPagina {
    QString titulo;                  // the note title
    EmpresaDocumento empresa;
    QString logo;                    // logo file, empty = none
    bool logoLargo = false;
    QString rotuloComprador = QStringLiteral("Comprador:");
    QString rotuloDespesas = QStringLiteral("Desp.:");
    QStringList parcelas;            // "dd/mm/yy: R$ 0,00 - " texts, empty = none
    QStringList recibo;              // the receipt and signature block
    QString titulo1, dados1, titulo2, dados2;   // the extra data lines ("#" = none)
    // The walk-in vehicle's odometer and driver ("KM:", "Motorista:"), empty = not printed.
    QString km, motorista;
    bool mostraDesconto = false;
    bool mostraNcm = false;          // code type 0 and VE_EXIBIR_MEDICAO
    bool larguraComprimento = false; // A5: the "L x C" column (VE_LARGURA_COMPRIMEN "S")
    QString totaisRequisicao;        // VE_SAIR_REQ_DEV: quantities and values sold and returned
    // The security-firm heading (VE_JT_CABECALHO 2): the firm's services and address instead of the
    // company's name and address, and its contract clauses under the rows.
    QStringList servicosFirma, enderecoFirma, clausulas;
    bool observacaoGrande = false;
    QString observacao;
    Currency quantidadeItens;
};
Relatorio::Definicao DefinicaoNotaPagina(const CabecalhoNota& nota, const NotaPagina& pagina, const CabecalhoPagina& cabecalho,
                                         int tamanho);

// The security firm's heading blocks and clauses (VE_JT_CABECALHO 2) for a layout.
QStringList ServicosFirmaSeguranca();
QStringList EnderecoFirmaSeguranca(const EmpresaDocumento& empresa);
QStringList ClausulasFirmaSeguranca(int tamanho);
// The extra data lines of a service note: the vehicle of a workshop order ("Veíc.:", "Placa/Ano:")
// or the equipment of a technical-assistance order ("Eqpto:", "Nº Série.:"). Empty titles when the
// order records none.
void DadosVeiculoOuEquipamento(int idMovimento, bool assistencia, CabecalhoPagina& c);
// The odometer and driver of the sale's walk-in vehicle, when it has one.
void KmMotorista(int idMovimento, CabecalhoPagina& c);
// "Qt.Req:… Vl.Req:… Qt.Dev:… Vl.Dev:…": the goods sold and returned on the note.
QString TotaisRequisicao(int idMovimento);

// The writer of the sale print form: "Imprimir formulário grande?" through `perguntas` when
// VE_PERGUNTAR_NV is on.
ImpressoVenda ImprimeNotaGrafica(TformVendaImpVenda& form, const PerguntasVenda& perguntas);
