#pragma once
// "Relação dos Clientes" / "Relação de Fornecedores": the customer or supplier register turned into
// lists, form letters and address labels. The filters become one statement (every value bound), a
// selection pass applies the filters the statement cannot (last purchase, largest delay, birthday,
// e-mail, route, contract) and fills the result list every output prints. Nothing here shows a
// window or writes to the database; TformCliforRelatorio is the window.
#include "platform/report/Definicao.h"
#include "platform/report/Pagina.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DataSet;
class DocumentoTexto;

namespace RelacaoCliFor {

// The report models, by position in the window's list.
enum Modelo {
    EnderecoTelefone = 0,
    Telefones = 1,
    EnderecoDocumentos = 2,
    Etiqueta = 3,
    Carta = 4,
    Email = 5,
    NascimentoDocumentos = 6,
    CpfPis = 7,
    ClienteContrato = 8
};
// Their names; the last one only for a software house's administrators.
QStringList NomesModelos(bool comContratos);

// A label model: 1-5 dot-matrix text labels, 6-8 the fixed laser sheets, or a sheet configured by
// the user (GER_CONFIGURA_ETIQUETA, kind "C").
struct ModeloEtiqueta {
    int numero = 0;            // 1..8; 0 = blank entry or configured model
    int idConfigurado = 0;     // ID_ETIQUETA of a configured model
    QString nome;              // as listed
    // Sheet of a configured model (mm).
    double paginaLargura = 0, paginaAltura = 0, margemEsquerda = 0, margemDireita = 0, margemSuperior = 0,
           margemInferior = 0, espacoColunas = 0, alturaColunas = 0;
    int linhas = 0, colunas = 0;

    bool vazio() const { return numero == 0 && idConfigurado == 0; }
    bool matricial() const { return numero >= 1 && numero <= 5; }
    int etiquetasPorLinha() const;    // dot-matrix labels side by side
    int largura() const;              // dot-matrix characters per label
    int limiteLinhas() const;         // how far "Linha" goes
    int limiteColunas() const;        // how far "Coluna" goes
};
// The blank entry, the eight fixed models, then the active configured ones of kind "C".
std::vector<ModeloEtiqueta> ModelosEtiqueta();

struct Filtro {
    int modo = 1;                     // 1 customers, 2 suppliers
    int modelo = EnderecoTelefone;
    int ordem = 1;                    // "Código", "Nome ou Razão Social", "Nome Fantasia", "Bairro/Endereço",
                                      // "Dt.Aniversário", "Cidade/Bairro/Endereço"
    int tipoCliente = 0;              // all, companies, persons, men, women
    QString cidade, estado;           // names as listed; empty = any
    int classificacao = 0, rota = 0;  // codes; 0 = any
    int categoria1 = 0, categoria2 = 0;
    bool categoriaDiferente = false;  // "<> Diferente"
    QStringList bairros, clientes;    // names listed one by one
    bool comTelefone = false;
    bool naoSairDesativados = true;   // leaves out the category of CL_CATCLI_INATIVO
    bool naoSairSpc = false;          // leaves out customers with a credit-bureau record in force
    bool somenteContratosAtivos = false;
    int atraso = 0;                   // "Com atraso menor que" N days (0 = no limit)
    bool ativos = true;               // "Ativos nos últimos" (else "Inativos")
    int dias = 0;                     // the active/inactive days (0 = no limit)
    QDate novosDesde;                 // "Novos clientes à partir de"
    QDate aniversarioInicio, aniversarioFim;   // only day and month count
    bool incluirContatos = false;     // birthdays: the companies' contacts too
    bool somenteComEmail = false;     // model 5: only records with an e-mail
    bool placas = false;              // model 2 of a transport company: vehicle plates
    ModeloEtiqueta etiqueta;          // model 3
    int linhaEtiqueta = 1, colunaEtiqueta = 1;
    QString nomeCategoria1, nomeCategoria2;   // as shown (the header of model 7)
};

// The statement of the filters: the customers (or suppliers) not deleted, with their main address
// and phone (model 1: every phone), every value bound. The last-purchase and delay options are
// counted from `hoje`.
struct Consulta {
    QString sql;
    QVariantList valores;
};
Consulta MontaConsulta(const Filtro& f, const QDate& hoje);

// The last purchase and the largest delay of each customer on the receivable side.
struct Situacao {
    QHash<int, QDate> ultimaCompra;
    QHash<int, int> maiorAtraso;
};
Situacao CarregaSituacao(const QDate& hoje);

// The result list's fields, in the order the export offers them (all but the last).
void DefineCamposSelecao(DataSet& selecao);

// Runs the statement and fills `selecao` (emptied first) with the rows the selection keeps;
// `andamento` receives each candidate's name. Returns the heading of the "other data" column.
QString MontaSelecao(const Filtro& f, const Situacao& s, const QDate& hoje, DataSet& selecao,
                     const std::function<void(const QString&)>& andamento = {});

// The title line of the lists: the options in force.
QString TituloOpcoes(const Filtro& f, const QString& tipoCliente);
// "Relação dos Clientes", "Relação dos Fornecedores", "Relação dos Motoristas" ...
QString Cabecalho(const Filtro& f);

struct Cabecalhos {
    QString empresa, logomarca;       // logo file, empty for none
    bool sairLogomarca = true;
    QString titulo, opcoes, outrosDados;
};
// The list reports (models 0, 1, 2, 5, 6, 7) of the result list.
Relatorio::Definicao DefinicaoLista(const Filtro& f, const Cabecalhos& c, const Relatorio::FonteDados* dados);

// The form letter, one page per row: `texto` is the letter model's text, printed as written.
struct DadosCarta {
    QString empresa, enderecoEmpresa, cidadeEmpresa, foneEmpresa, logomarca;
    bool sairLogomarca = true, sairEndereco = false;
    QDate hoje;
    QString texto;
};
Relatorio::Definicao DefinicaoCarta(const DadosCarta& c, const Relatorio::FonteDados* dados);

// Dot-matrix labels: four lines per label (name, address, district, city), accents removed and
// upper-cased, each field in the label's width and five blanks, labels side by side; two lines of
// one blank between rows; condensed print around the job.
void EscreveEtiquetasMatriciais(DocumentoTexto& doc, const ModeloEtiqueta& m, const Relatorio::FonteDados& dados);
// The positioning test: one row of labels filled with "*".
void EscreveTestePosicionamento(DocumentoTexto& doc, const ModeloEtiqueta& m);
// Laser sheets (fixed models 6-8 and configured ones), filled column by column.
Relatorio::Documento FolhaEtiquetas(const ModeloEtiqueta& m, const Relatorio::FonteDados& dados);

// Model 8 opens the software house's contract list (installed by that area).
void DefineRelacaoContratos(std::function<void()> abre);
bool AbreRelacaoContratos();   // false when no area installed it

} // namespace RelacaoCliFor
