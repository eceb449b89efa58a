/*
 * Holds the datasets of the main database and of two outside ones, Chart and Digisat. Local
 * datasets come mostly from registro; outside ones come from externo, which marks them with a
 * connection name and leaves them without an open connection. ConectaChart and ConectaDigisat
 * later open that connection and attach it to the datasets with the mark, so these must not be
 * opened before. While the module lives it also supplies the company's name, address, city and
 * telephone to TformgeImpressao. The free functions at the end read the configuration and find, or
 * create, printer codes.
 */
#include "fiscal/ecf/dmECF.h"

#include "framework/ExecutaSql.h"
#include "framework/GravacaoDados.h"
#include "framework/ModulosDados.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formSplash.h"
#include "framework/formgeImpressao.h"
#include "platform/data/ErroDados.h"
#include "platform/security/CofreSegredos.h"
#include "platform/windows/Registro.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

TdmECF* dmECF = nullptr;

BALCORA_REGISTRA_MODULO(TdmECF)

namespace {

// The two names serve twice: as Qt connection names and as the "conexao" property by which conecta
// and Desconecta pick their datasets.
const QString conexaoChart = QStringLiteral("SQLChart");
const QString conexaoDigisat = QStringLiteral("BANCOECF");
// DefineSenhaFrenteCaixa writes the encrypted password under this key and value, and conecta reads
// it from there for both outside databases; after a change of either name a stored password is no
// longer found.
const QString chaveRegistro = QStringLiteral("SOFTWARE\\Corvane Software\\Balcora");
const QString valorSenha = QStringLiteral("SenhaFrenteCaixa");

// The columns an outside table must have, checked when the dataset opens: a missing one is the
// platform's missing-field error.
void exigeColunas(DataSet& ds, const QStringList& colunas)
{
    for (const QString& c : colunas)
        if (!ds.FindField(c)) throw ErroDados(QStringLiteral("Field '%1' not found").arg(c));
}

// Empty pieces are dropped, so a doubled blank between joined lists does no harm and an empty list
// means no check at all.
QStringList colunas(const QString& lista) { return lista.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Gives numbered names with both ends included: OBS, 1, 8 becomes "OBS1 OBS2 ... OBS8". There is
// no blank at either end, so the caller must add one before joining more names.
QString serie(const QString& prefixo, int de, int ate)
{
    QStringList r;
    for (int i = de; i <= ate; ++i) r << prefixo + QString::number(i);
    return r.join(QLatin1Char(' '));
}

// Takes the first row and ignores the rest. No row gives an empty map, in which a lookup yields a
// null value, so callers get 0, false or an empty text without testing first.
QVariantMap linha(const QString& sql, const QVariantList& valores)
{
    QSqlQuery q = dmSYS->Executa(sql, valores);
    return q.next() ? LinhaComoMapa(q) : QVariantMap();
}

} // namespace

// The order of creation matters where one dataset refers to another: cdsImp and cdsTipoRed must
// exist before the lookups that use them, and cdsReducao before it becomes the master of
// cdsRedDetalhe. The outside datasets are only described here and wait for conecta.
TdmECF::TdmECF(QObject* parent) : QObject(parent)
{
    dmECF = this;
    AtualizaSplash(QStringLiteral("Criando ambiente de ECF..."));

    cdsConfig = registro(QStringLiteral("cdsConfig"), QStringLiteral("SELECT * FROM ECF_CONFIGURACAO"),
                         QStringLiteral("ECF_CONFIGURACAO"), {QStringLiteral("ID_CONFIGURACAO")});
    cdsImp = registro(QStringLiteral("cdsImp"), QStringLiteral("SELECT * FROM ECF_IMPRESSORA"), QStringLiteral("ECF_IMPRESSORA"),
                      {QStringLiteral("CODECF")}, QStringLiteral("CODECF"));
    cdsImp->adicionaCampo(QStringLiteral("NUMERO_SERIE_ECF"), TipoCampo::Texto, 20).setDisplayLabel(QStringLiteral("Número ECF"));
    cdsImp->adicionaCampo(QStringLiteral("IDENTIFICACAO"), TipoCampo::Texto, 3).setDisplayLabel(QStringLiteral("Identificação C1,C2 "));
    cdsImp->adicionaCampo(QStringLiteral("CAMINHO_EXPORTACAO"), TipoCampo::Texto, 80)
        .setDisplayLabel(QStringLiteral("Caminho da Recepção dos TXTS (Digisat)"));
    cdsImp->adicionaCampo(QStringLiteral("CAMINHO_IMPORTACAO"), TipoCampo::Texto, 80).setDisplayLabel(QStringLiteral("Caminho do Banco do ECF"));
    cdsImp->adicionaCampo(QStringLiteral("ATIVO"), TipoCampo::Texto, 1).setDisplayLabel(QStringLiteral("Ativa?"));
    cdsImp->adicionaCampo(QStringLiteral("MARCA_MODELO_IMPRESSORA"), TipoCampo::Texto, 50).setDisplayLabel(QStringLiteral("Marca/Modelo ECF"));
    cdsTerminal = registro(QStringLiteral("cdsTerminal"), QStringLiteral("SELECT * FROM ECF_TERMINAL"), QStringLiteral("ECF_TERMINAL"),
                           {QStringLiteral("TERMINAL")});
    cdsTipoRed = registro(QStringLiteral("cdsTipoRed"), QStringLiteral("SELECT * FROM ECF_TIPOREDUCAO"), QStringLiteral("ECF_TIPOREDUCAO"),
                          {QStringLiteral("CODTIPOREDUCAO")}, QStringLiteral("CODTIPOREDUCAO"));

    cdsReducao = registro(QStringLiteral("cdsReducao"), QStringLiteral("SELECT * FROM ECF_REDUCAO"), QStringLiteral("ECF_REDUCAO"),
                          {QStringLiteral("CODREDUCAO")}, QStringLiteral("CODREDUCAO"));
    cdsReducao->adicionaCampo(QStringLiteral("DATA"), TipoCampo::Data).setDisplayFormat(QStringLiteral("DD/MM/YYYY"));
    for (const char* c : {"GRANDETOTAL", "VENDA_LIQUIDA", "VENDA_BRUTA"})
        cdsReducao->adicionaCampo(QString::fromLatin1(c), TipoCampo::Decimal, 15, 8).setDisplayFormat(QStringLiteral("#0.00"));
    // Shows the NOME of the cdsImp row whose CODECF equals this row's, so the name is looked up
    // and not kept in the reduction.
    cdsReducao->adicionaLookup(QStringLiteral("ECF"), TipoCampo::Texto, cdsImp, QStringLiteral("CODECF"), QStringLiteral("NOME"),
                               QStringLiteral("CODECF"));

    // Detail of cdsReducao, whose CODREDUCAO fills the parameter. It does not go through registro,
    // because its changes are kept pending, to be sent together with the reduction.
    cdsRedDetalhe = NovoDataSet(this, QStringLiteral("SELECT * FROM ECF_REDUCAODETALHE WHERE CODREDUCAO = :CODREDUCAO"),
                                QStringLiteral("cdsRedDetalhe"));
    cdsRedDetalhe->setTabelaAtualizacao(QStringLiteral("ECF_REDUCAODETALHE"));
    cdsRedDetalhe->setCamposChave({QStringLiteral("CODREDUCAO"), QStringLiteral("CODTIPOREDUCAO")});
    cdsRedDetalhe->setGravacao(DataSet::Gravacao::Pendente);
    cdsRedDetalhe->OnPostError = PostError;
    cdsRedDetalhe->OnReconcileError = ReconcileError;
    cdsRedDetalhe->setMestre(cdsReducao, {QStringLiteral("CODREDUCAO")});
    cdsRedDetalhe->adicionaCampo(QStringLiteral("VALORVENDA"), TipoCampo::Decimal, 15, 8).setDisplayFormat(QStringLiteral("#0.00"));
    cdsRedDetalhe->adicionaLookup(QStringLiteral("TIPOREDUCAO"), TipoCampo::Texto, cdsTipoRed, QStringLiteral("CODTIPOREDUCAO"),
                                  QStringLiteral("NOME"), QStringLiteral("CODTIPOREDUCAO"));
    // Tag 999: each detail change goes to the database at once, through the reduction.
    cdsRedDetalhe->AfterPost = [this](DataSet& ds) {
        if (ds.Tag != 999) return;
        // A reduction still being edited is posted, and the pending detail goes with it; otherwise
        // there is nothing to post and the updates are applied directly.
        if (cdsReducao->emEdicao())
            cdsReducao->Post();
        else
            cdsReducao->ApplyUpdates(0);
    };
    // A deletion made while the reduction is being edited is not applied here; it stays pending
    // with the rest of that edit.
    cdsRedDetalhe->AfterDelete = [this](DataSet& ds) {
        if (ds.Tag == 999 && !cdsReducao->emEdicao()) cdsReducao->ApplyUpdates(0);
    };

    cdsBuscaMerc = NovoDataSet(this, QStringLiteral("SELECT * FROM VW_MERCADORIA_CODIGO_PADRAO WHERE CODIGO = :ID"),
                               QStringLiteral("cdsBuscaMerc"));
    cdsBuscaMerc->setPacketRecords(20);
    cdsMovimento = registro(QStringLiteral("cdsMovimento"), QStringLiteral("SELECT * FROM ENS_MOVIMENTO WHERE NUMERO = :NUM"),
                            QStringLiteral("ENS_MOVIMENTO"), {QStringLiteral("ID_MOVIMENTO")});

    // --- Chart ---------------------------------------------------------------------------------
    const QString notaChart = QStringLiteral(
        "CACODIGO VDCODIGO DATA VENDEDOR CLCODIGO CODINTERN DESCONTO ACRESCIMO VALVENDA EQUIPAME MECODIGO FUCODIGO PERIODO "
        "HORARIO NUMCUPOM QTDPESSOA QTDCUPENT HORAINIC HORAPAGT NUMORCAM NOME ENDERECO TELEFONE DOCUMENTO NUMEROCOO ");
    // notaChart ends with a blank and this part does not, so texts added after it start with one.
    // Two names run together would be demanded as a single column and the opening would fail.
    const QString notaChartFim = serie(QStringLiteral("OBS"), 1, 8) + QStringLiteral(" KM PLACA");
    cdsNota = externo(conexaoChart, QStringLiteral("cdsNota"), QStringLiteral("SELECT * FROM VENDAPDV WHERE FLAGTRANS IS NULL"),
                      notaChart + notaChartFim +
                          QStringLiteral(" LIMCREBAI BAIXAESTO CLCODPAI FLAGTRANS FICODIGO SETORUSO FACODIGO DATAHORACUP"));
    cdsNota->setTabelaAtualizacao(QStringLiteral("VENDAPDV"));
    cdsNota->setCamposChave({QStringLiteral("CACODIGO"), QStringLiteral("VDCODIGO")});
    // Rows the database accepts are written even when others are refused; each refusal is shown.
    cdsNota->AfterPost = [](DataSet& ds) { ds.ApplyUpdates(-1); };
    // A sale is identified by its number and CACODIGO together, hence the two parameters; the same
    // pair is the key of cdsNota.
    qItens = externo(conexaoChart, QStringLiteral("qItens"),
                     QStringLiteral("SELECT * FROM ITEMVPDV WHERE VDCODIGO = :ID AND CACODIGO = :ECF"),
                     QStringLiteral("CACODIGO VDCODIGO NUMITEM MFCODIGO PLCODIGO QTDITEM VALITEM FUCODIGO FUCODLAN ALIQICMS CODTRIB "
                                    "NUMDOCUM PRCUNIT MMFCODIGO NOME UNCODIGO PRECOVEN MALIQICMS CODORIGE MCODTRIB PESAVEL ALIQIPI "
                                    "CODEXTRA REFERENCI GRADE COR TAMANHO CODINTERN TIPOTRIBU PRECOVEN1 QTDESTOQ PATHFOTO AGCODIGO "
                                    "EXCLUIDO FLAGTRANS DEPROTOT ACPROTOT COMPOSTO CACODORI"));
    cdsRed = externo(conexaoChart, QStringLiteral("cdsRed"),
                     QStringLiteral("SELECT * FROM REDUZPDV WHERE FLAGTRANS IS NULL OR FLAGTRANS = 'N'"),
                     QStringLiteral("CACODIGO DATADAMOV TIPREDUCAO GTOTAL CANCELADO DESCONTOS SANGRIA RESUPRIME DESPESA RECEBIMEN "
                                    "CONTRAVAL ACRESCIMO ACREFINAC ") +
                         serie(QStringLiteral("TRIB"), 1, 16) + QLatin1Char(' ') + serie(QStringLiteral("TOTPARC"), 1, 16) +
                         QStringLiteral(" ISENTO SUBSTITUI NAOTRIBUT CTNAOICMS CTORDEMOP CTALIQUOT NUMCUPINI NUMCUPFIM MARCAECF "
                                        "VENDALIQU VENDABRUT CTORDOPIN NUMREDUCZ SERIEECF CONTREIN ") +
                         serie(QStringLiteral("ALIQTR"), 1, 16) + QLatin1Char(' ') + serie(QStringLiteral("IDPRSE"), 1, 16) +
                         QStringLiteral(" CANCEISS CODECF CODLOJECF FLAGTRANS DATAREDUZ TIPLEITURA DESCISSQN DESISSQN ACREISSQN "
                                        "ECFSEQUE ECFMARCA ECFMODELO ECFTIPO SWBVERSAO SWBDTHRGR SWBMFADIC NUSUARIO FLAGTSERV "
                                        "ORIGEM ECFCNPJ MODELODOC PAFHASHVER PAFHASHREL PAFHASHDET"));
    cdsEstoque = externo(conexaoChart, QStringLiteral("cdsEstoque"), QStringLiteral("SELECT * FROM MATERPDV WHERE MFCODIGO = :COD"), {});
    cdsEstoque->setTabelaAtualizacao(QStringLiteral("MATERPDV"));
    cdsEstoque->setCamposChave({QStringLiteral("MFCODIGO")});
    cdsEstoque->setGravacao(DataSet::Gravacao::AplicaECancela);
    cdsEstoque->AfterDelete = [](DataSet& ds) { ds.ApplyUpdates(0); };
    // Shared by cdsMov and qryCxa, which read the same table: the first by sale number, limited to
    // rows with the flag null or N, the second by sale number and CACODIGO whatever the flag.
    const QString caixa = QStringLiteral("CACODIGO DATA PERIODO TIPO VDCODIGO FPCODIGO LACODIGO FUCODIGO PLCODIGO VALOR FORMPGTO "
                                         "NUMPARCE DATACOMP HORACOMP SETORUSO FLAGTRANS");
    cdsMov = externo(conexaoChart, QStringLiteral("cdsMov"),
                     QStringLiteral("SELECT * FROM MVCAIPDV WHERE VDCODIGO = :VD AND (FLAGTRANS IS NULL OR FLAGTRANS = 'N')"), caixa);
    qryCxa = externo(conexaoChart, QStringLiteral("qryCxa"),
                     QStringLiteral("SELECT * FROM MVCAIPDV WHERE VDCODIGO = :ID AND CACODIGO = :ECF"), caixa);
    cdsParc = externo(conexaoChart, QStringLiteral("cdsParc"),
                      QStringLiteral("SELECT * FROM LACAIPDV WHERE VDCODIGO = :VD AND CACODIGO = :IMP AND (FLAGTRANS IS NULL OR FLAGTRANS = 'N')"),
                      QStringLiteral("CACODIGO DATA PERIODO TIPO VDCODIGO FPCODIGO SEQUENCIA DATALANC VALOR SITUACAO BANCO CONTA "
                                     "AGENCIA NUMCHEQUE TELEFONE CGCCPF FLAGTRANS"));
    cdsCanc = externo(conexaoChart, QStringLiteral("cdsCanc"),
                      QStringLiteral("SELECT * FROM VDACAPDV WHERE FLAGTRANS IS NULL OR FLAGTRANS = 'N'"),
                      notaChart + notaChartFim + QStringLiteral(" CODAUTOR CLCODPAI FLAGTRANS FICODIGO SETORUSO"));
    cdsCliente = externo(conexaoChart, QStringLiteral("cdsCliente"), QStringLiteral("SELECT * FROM CLIENPDV WHERE CLCODIGO = :COD"),
                         QStringLiteral("CLCODIGO TIPO NOME FANTASIA SITUACAO ENDERECO BAIRRO CICODIGO UF CEP TELEFONE EMAIL CGC "
                                        "CPF INSCRICA IDENTIDA DATANASC SEXO DESFOLHA LIMITECRE CLCODPAI"));
    cdsCliente->setTabelaAtualizacao(QStringLiteral("CLIENPDV"));
    cdsCliente->setCamposChave({QStringLiteral("CLCODIGO")});
    cdsCid = externo(conexaoChart, QStringLiteral("cdsCid"), QStringLiteral("SELECT * FROM CIDADES"), QStringLiteral("CICODIGO NOME UF CEP"));
    cdsCid->setCamposChave({QStringLiteral("CICODIGO")});
    // MAX without grouping returns one row even from an empty table, with CODIGO null. The alias
    // gives the column the name that the check on opening looks for.
    qryMaxCid = externo(conexaoChart, QStringLiteral("qryMaxCid"), QStringLiteral("SELECT MAX(CICODIGO) AS \"CODIGO\" FROM CIDADES"),
                        QStringLiteral("CODIGO"));
    cdsUsu = externo(conexaoChart, QStringLiteral("cdsUsu"), QStringLiteral("SELECT FUCODIGO,NOME,CODINTERN FROM FUNCIONA"),
                     QStringLiteral("FUCODIGO NOME CODINTERN"));
    qNota2 = externo(conexaoChart, QStringLiteral("qNota2"), QStringLiteral("SELECT * FROM VENDAPDV WHERE VDCODIGO > 18000"),
                     notaChart + QStringLiteral("NOMECLIE CGCCLIE CPFCLIE ECFSEQUE ECFSERIE ECFMARCA ECFMODELO ECFTIPO SWBVERSAO "
                                                "SWBDTHRGR SWBMFADIC DAV FLAGTSERV CENTCUSTO CODAUTOEXT ORIGEM MULTMESAS PAFINDCANC "
                                                "MODELODOC PAFHASHCAP VLRBCPIS VALORPIS VLRPISST VLRBCCFS VALORCFS VLRCFSST DATADAMOV"));

    // --- Digisat -------------------------------------------------------------------------------
    const QString vendaDig = QStringLiteral("CUPOM N_CAIXA DATA HORA OPERADOR CLIENTE VENDEDOR COMISSAO ACRESCIMO DESCONTO TOT_ISS "
                                            "TOT_ISS_D TOT_SERVICOS TOT_ICMS TOT_PRODUTOS TOT_VENDA CANCELADO SEQUENCIA CONVENIO OBS "
                                            "FLAGTRANS FLAGTRANSC");
    // Sales and cancellations come from the same table but have separate flags: FLAGTRANS here,
    // FLAGTRANSC in cdsCanDig. A sale already marked in the first can thus still be picked up when
    // it is cancelled later.
    cdsNotaDig = externo(conexaoDigisat, QStringLiteral("cdsNotaDig"),
                         QStringLiteral("SELECT * FROM VENDAS_ECF WHERE (FLAGTRANS IS NULL OR FLAGTRANS = 'N' OR FLAGTRANS = 'I') "
                                        "AND CANCELADO <> 1"),
                         vendaDig);
    cdsNotaDig->setTabelaAtualizacao(QStringLiteral("VENDAS_ECF"));
    cdsNotaDig->setCamposChave({QStringLiteral("CUPOM"), QStringLiteral("N_CAIXA")});
    cdsCanDig = externo(conexaoDigisat, QStringLiteral("cdsCanDig"),
                        QStringLiteral("SELECT * FROM VENDAS_ECF WHERE (FLAGTRANSC IS NULL OR FLAGTRANSC = 'N') AND CANCELADO = 1"), vendaDig);
    cdsCanDig->setTabelaAtualizacao(QStringLiteral("VENDAS_ECF"));
    cdsCanDig->setCamposChave({QStringLiteral("CUPOM"), QStringLiteral("N_CAIXA")});
    qItensDig = externo(conexaoDigisat, QStringLiteral("qItensDig"),
                        QStringLiteral("SELECT * FROM ITEVENDAS_ECF WHERE CUPOM = :ID AND N_CAIXA = :ECF"),
                        QStringLiteral("CUPOM N_CAIXA DATA HORA OPERADOR ITEM CODIGO BARRAS DESCRICAO QTD PRECO TRIBUTACAO ICMS ISS "
                                       "UND GRADE_X GRADE_Y GRADE_QUA GRADE_VENDIDA SERIAL DESCONTO ACRESCIMO TOTAL "
                                       "OUTRAS_DESP_ACRE CANCELADO OPERADOR_SUP LOTE TIPO TABELA_PRECO"));
    cdsEstoqueDig = externo(conexaoDigisat, QStringLiteral("cdsEstoqueDig"), QStringLiteral("SELECT * FROM ESTOQUE WHERE CODIGO = :ID"),
                            QStringLiteral("CODIGO BARRAS PADRAO_BARRAS FONTE_BARRAS NOME DESCRICAO UND_V UND_C FATOR GRUPO USA_GRADE "
                                           "GRADE_X GRADE_Y GRADE_CON GRADE_QUA GRADE_PED GRADE_OS QTD QTD_CON QTD_PED QTD_OS "
                                           "PRECO_CUSTO PRECO_CONS PRECO_REV PRECO_PZ_CONS PRECO_PZ_REV USA_INDICE ATIVO SELECIONA "
                                           "IMAGEM OBS QTD_PARCELAS QTD_MINIMO QTD_MAXIMO TIPO USA_UF OPERADOR LOCALIZACAO GRADE_CMD "
                                           "QTD_CMD TABELA_PRECO USA_SERIAL DIAS_VALIDADE GRADE_PED_COMPRA QTD_PED_COMPRA"));
    cdsEstoqueDig->setTabelaAtualizacao(QStringLiteral("ESTOQUE"));
    cdsEstoqueDig->setCamposChave({QStringLiteral("CODIGO")});
    // The line break is needed: AbreMapaDigisat replaces the first line to change the table and
    // keeps the WHERE line.
    cdsRedDig = externo(conexaoDigisat, QStringLiteral("cdsRedDig"),
                        QStringLiteral("SELECT * FROM FRENTE_MAPA_0001\nWHERE FLAGTRANS IS NULL OR FLAGTRANS = 'N'"), {});
    cdsR03 = externo(conexaoDigisat, QStringLiteral("cdsR03"), QStringLiteral("SELECT * FROM FRENTE_FISCO_R03 WHERE CRZ = :CRZ"),
                     QStringLiteral("NUMERO_FABRICACAO MF_ADICIONAL MODELO_ECF NUMERO_USUARIO CRZ TOTALIZADOR_PARCIAL VALOR_ACUMULADO"));
    qFrenteR07 = externo(conexaoDigisat, QStringLiteral("qFrenteR07"),
                         QStringLiteral("SELECT F.CCF FROM FRENTE_FISCO_R07 F WHERE F.DATA = :DT AND F.COO = :COO"), QStringLiteral("CCF"));

    // The company name heading the text reports is the emitter's.
    TformgeImpressao::NomeEmpresa = [] {
        // Read again at each call, so a changed configuration shows in the next report. RAZAONFE
        // stands in when RAZAO is blank.
        const QVariantMap e = ConfiguracaoEmitente();
        const QString razao = e.value(QStringLiteral("RAZAO")).toString().trimmed();
        return razao.isEmpty() ? e.value(QStringLiteral("RAZAONFE")).toString().trimmed() : razao;
    };
    // Blank or null parts are left out, so they leave no double spaces: ENDERECO "RUA A", NUMERO
    // "10", no COMPLEMENTO and BAIRRO "CENTRO" give "RUA A 10 CENTRO".
    TformgeImpressao::EnderecoEmpresa = [] {
        const QVariantMap e = ConfiguracaoEmitente();
        QStringList partes;
        for (const char* c : {"ENDERECO", "NUMERO", "COMPLEMENTO", "BAIRRO"}) {
            const QVariant x = e.value(QLatin1String(c));
            const QString v = x.isNull() ? QString() : x.toString().trimmed();
            if (!v.isEmpty()) partes << v;
        }
        return partes.join(QLatin1Char(' '));
    };
    TformgeImpressao::CidadeEmpresa = [] {
        const QVariantMap e = ConfiguracaoEmitente();
        const QString cep = e.value(QStringLiteral("CEP")).toString().trimmed();
        // city and state, or whichever of them is filled in (no dangling " - ")
        QStringList partes;
        for (const char* c : {"CIDADE", "ESTADO"})
            if (const QString v = e.value(QLatin1String(c)).toString().trimmed(); !v.isEmpty()) partes << v;
        const QString cidade = partes.join(QStringLiteral(" - "));
        // With CEP "12345-678", CIDADE "X" and ESTADO "SP" the result is "CEP: 12345-678  X - SP";
        // without a CEP the city part stands alone.
        return cep.isEmpty() ? cidade : QStringLiteral("CEP: ") + cep + QStringLiteral("  ") + cidade;
    };
    TformgeImpressao::TelefoneEmpresa = [] { return ConfiguracaoEmitente().value(QStringLiteral("TELEFONE")).toString().trimmed(); };
}

// The child datasets are deleted by QObject's destructor, after this body, so Desconecta can still
// close them here.
TdmECF::~TdmECF()
{
    Desconecta();
    // If another module has since taken over the pointer, it and the callbacks are left alone.
    // Since they can be null, code such as formRelatoriosCaixa tests a callback before calling it.
    if (dmECF == this) {
        dmECF = nullptr;
        TformgeImpressao::NomeEmpresa = nullptr;
        TformgeImpressao::EnderecoEmpresa = nullptr;
        TformgeImpressao::CidadeEmpresa = nullptr;
        TformgeImpressao::TelefoneEmpresa = nullptr;
    }
}

// Makes a dataset that writes to one table of the main database. The counter name is also the name
// of the field that receives the new code, so the two must match.
DataSet* TdmECF::registro(const QString& nome, const QString& sql, const QString& tabela, const QStringList& chaves,
                          const QString& contador)
{
    DataSet* ds = NovoDataSet(this, sql, nome);
    ds->setTabelaAtualizacao(tabela);
    ds->setCamposChave(chaves);
    ConfiguraGravacao(*ds);
    if (!contador.isEmpty())
        ds->BeforePost = [contador](DataSet& d) {
            // The code is taken when a new row is posted, not when it is begun, so an abandoned
            // insertion uses no number. It replaces what the field held; an edited row keeps its
            // code.
            if (d.State() == DataSet::Estado::Insercao) d.FieldByName(contador).SetAsInteger(dmSYS->NovoCodigo(contador));
        };
    return ds;
}

DataSet* TdmECF::externo(const QString& conexao, const QString& nome, const QString& sql, const QString& lista)
{
    // The connection is fetched without opening it and may not exist yet, in which case the
    // dataset holds an invalid one until conecta supplies the real one.
    auto* ds = new DataSet(QSqlDatabase::database(conexao, false), sql, this);
    ds->setObjectName(nome);
    ds->setProperty("conexao", conexao);
    ds->OnPostError = PostError;
    ds->OnReconcileError = ReconcileError;
    const QStringList exigidas = colunas(lista);
    // The list is copied into the handler, which outlives this call. The check runs at each
    // opening, so after a reconnection a database with another structure is noticed then.
    if (!exigidas.isEmpty()) ds->AfterOpen = [exigidas](DataSet& d) { exigeColunas(d, exigidas); };
    return ds;
}

// Can be called again to move to another database: the old connection is closed and removed, a new
// one is opened under the same name, and the matching datasets are closed and given it. None is
// reopened here, so the caller must open what it needs.
void TdmECF::conecta(const QString& conexao, const QString& banco)
{
    {
        // The block ends the life of this handle before removeDatabase, which warns of a
        // connection still in use while copies of it exist.
        QSqlDatabase atual = QSqlDatabase::database(conexao, false);
        if (atual.isValid()) atual.close();
    }
    if (QSqlDatabase::contains(conexao)) QSqlDatabase::removeDatabase(conexao);
    CredenciaisBanco c;
    // Nothing stored means an empty password, and decifra is not called. The decrypted bytes are
    // read as UTF-8, matching what DefineSenhaFrenteCaixa encrypts.
    const QString armazenada = Registro::le(chaveRegistro, valorSenha).toString();
    c.senha = armazenada.isEmpty() ? QString() : QString::fromUtf8(CofreSegredos::decifra(armazenada));
    QSqlDatabase db = abreConexao(conexao, LocalBanco::interpreta(banco), c);
    for (DataSet* ds : findChildren<DataSet*>())
        if (ds->property("conexao").toString() == conexao) {
            ds->Close();
            ds->setConexao(db);
        }
}

void TdmECF::ConectaChart(const QString& banco) { conecta(conexaoChart, banco); }
void TdmECF::ConectaDigisat(const QString& banco) { conecta(conexaoDigisat, banco); }

QSqlDatabase TdmECF::SQLChart() const { return QSqlDatabase::database(conexaoChart, false); }
QSqlDatabase TdmECF::sqlDigisat() const { return QSqlDatabase::database(conexaoDigisat, false); }

// Datasets are closed before the connections they read from. The connections stay registered,
// though closed, until conecta replaces them. Datasets of the main database carry no mark and are
// left alone.
void TdmECF::Desconecta()
{
    for (DataSet* ds : findChildren<DataSet*>())
        if (!ds->property("conexao").toString().isEmpty()) ds->Close();
    for (const QString& c : {conexaoChart, conexaoDigisat}) {
        if (!QSqlDatabase::contains(c)) continue;
        QSqlDatabase::database(c, false).close();
    }
}

// Takes effect at the next conecta; a connection already open is not touched.
void TdmECF::DefineSenhaFrenteCaixa(const QString& senha)
{
    Registro::grava(chaveRegistro, valorSenha, CofreSegredos::cifra(senha.toUtf8()));
}

// Keeps the digits of the identification: "ECF2" gives 2 and so the table FRENTE_MAPA_0002. The
// statement from its second line on is kept, and the dataset is reopened on the new table.
void TdmECF::AbreMapaDigisat(const QString& identificacao)
{
    QString digitos;
    for (QChar c : identificacao)
        if (c.isDigit()) digitos += c;
    QStringList linhas = cdsRedDig->SQL().split(QLatin1Char('\n'));
    linhas[0] = QStringLiteral("SELECT * FROM FRENTE_MAPA_000") + digitos;
    cdsRedDig->Close();
    cdsRedDig->setSQL(linhas.join(QLatin1Char('\n')));
    cdsRedDig->Open();
}

// Values are bound by position as code, quantity, price, while this method takes the price before
// the quantity. Both are doubles, so a swap would compile without notice.
void TdmECF::GravaSaldoChart(const QString& codigo, double preco, double quantidade)
{
    QSqlQuery q(SQLChart());
    q.prepare(QStringLiteral("EXECUTE PROCEDURE SP_GRAVA_SALDO(?, ?, ?)"));
    q.addBindValue(codigo);
    q.addBindValue(quantidade);
    q.addBindValue(preco);
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
}

void TdmECF::AlteraMercadoriaChart(const QString& codigo, const QString& descricao, const QString& unidade, const QString& pesavel,
                                   const QString& codTrib, const QString& referencia, double preco, double aliqIcms)
{
    QSqlQuery q(SQLChart());
    q.prepare(QStringLiteral("EXECUTE PROCEDURE SP_ALTERA_MERCADORIA(?, ?, ?, ?, ?, ?, ?, ?)"));
    // As in GravaSaldoChart, the order differs from the signature: aliqIcms is bound seventh and
    // preco eighth.
    for (const QVariant& v : QVariantList{codigo, descricao, unidade, pesavel, codTrib, referencia, aliqIcms, preco}) q.addBindValue(v);
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
}

// The parameter VE_CODIGO_BARRA chooses which type of code is read; an item without a code of that
// type gives an empty text.
QString TdmECF::qryBarra(int idMercadoria) const
{
    const QVariantMap r = linha(QStringLiteral("SELECT ID_MERCADORIA, CODIGO AS CODIGO_PADRAO FROM EST_CODIGOMERCADORIA "
                                               "WHERE ID_MERCADORIA = ? AND CODTIPOCODIGOMERCADORIA = ?"),
                                {idMercadoria, PegaParametro(QStringLiteral("VE_CODIGO_BARRA")).Inteiro()});
    return r.value(QStringLiteral("CODIGO_PADRAO")).toString();
}

bool TdmECF::qPesavel(int idMercadoria) const
{
    // The outer join keeps an item without a unit, whose FRACIONADO is then null and reads as
    // false, as does an unknown item. Trimming copes with padded text columns.
    const QVariantMap r = linha(QStringLiteral("SELECT U.FRACIONADO FROM EST_MERCADORIA M LEFT OUTER JOIN EST_UNIDADE U "
                                               "ON U.CODUNIDADE = M.CODUNIDADE WHERE M.ID_MERCADORIA = ?"),
                                {idMercadoria});
    return r.value(QStringLiteral("FRACIONADO")).toString().trimmed() == QLatin1String("S");
}

QVariantMap TdmECF::qryAchaClifor(int idCliFor) const
{
    return linha(QStringLiteral("SELECT * FROM VW_CLIFORENDERECO WHERE ID_CLIFOR = ?"), {idCliFor});
}

QVariantMap TdmECF::qNCMDig(const QString& numero) const
{
    return linha(QStringLiteral("SELECT * FROM ENS_NCM WHERE NUMERO = ?"), {numero});
}

QVariantMap ConfiguracaoEmitente()
{
    // A report heading may be asked for before there is a connection; the empty map then yields
    // blank texts instead of an error.
    if (!dmSYS || !dmSYS->Conectado()) return {};
    return linha(QStringLiteral("SELECT * FROM ECF_CONFIGURACAO"), {});
}

// Looks for the code in three steps: a positive EC_ECF_PADRAO wins over the serial number, then
// comes the lowest CODECF registered with that serial, and failing both a new printer is inserted.
// So asking for an unknown serial writes to the database.
int PegaCodigoECF(const QString& serie, const QString& numeroImpressora)
{
    const int padrao = PegaParametro(QStringLiteral("EC_ECF_PADRAO")).Inteiro();
    if (padrao > 0) return padrao;
    const QString s = serie.trimmed();
    const QString sql = QStringLiteral("SELECT CODECF FROM ECF_IMPRESSORA WHERE NUMERO_SERIE_ECF = ? ORDER BY CODECF");
    QVariantMap r = linha(sql, {s});
    if (!r.isEmpty()) return r.value(QStringLiteral("CODECF")).toInt();
    const int codigo = dmSYS->NovoCodigo(QStringLiteral("CODECF"));
    // The name is made from the printer number, "2" giving "ECF 2", and is cut to 30 characters.
    dmSYS->Executa(QStringLiteral("INSERT INTO ECF_IMPRESSORA (CODECF, NOME, NUMERO_SERIE_ECF) VALUES (?, ?, ?)"),
                   {codigo, (QStringLiteral("ECF ") + numeroImpressora).left(30), s.left(20)});
    return codigo;
}

QString PegaIdNCM(const QString& ncm)
{
    // Looks up the first eight characters: "1234567800" is sought as "12345678".
    const QVariantMap r = linha(QStringLiteral("SELECT ID FROM ENS_NCM WHERE NUMERO = ?"), {ncm.left(8)});
    const int id = r.value(QStringLiteral("ID")).toInt();
    // A number that is not found yields the text "0", not an empty one, so callers must compare
    // with "0" to notice it.
    return id > 0 ? QString::number(id) : QStringLiteral("0");
}
