#include "verticals/occupational/formMedTrabRelatorios.h"

#include "framework/dmSYS.h"
#include "framework/Parametros.h"
#include "framework/formRelVideo.h"
#include "framework/formgeImpressao.h"
#include "platform/core/Codificacao.h"
#include "platform/devices/Portas.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Saida.h"
#include "registers/clientes/BuscaCliFor.h"
#include "registers/clientes/RelacaoCliFor.h"
#include "verticals/occupational/RelatoriosMedicina.h"
#include "verticals/support/JanelasSuporte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <QTimer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QDateEdit* dataRelMedicina(QWidget* dono, const char* nome)
{
    auto* d = Nomeado(new QDateEdit(DataServidor(), dono), nome);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

QWidget* periodoRelMedicina(QWidget* dono, QDateEdit* a, QDateEdit* b)
{
    auto* w = new QWidget(dono);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(a);
    l->addWidget(new QLabel(QStringLiteral("à"), w));
    l->addWidget(b);
    l->addStretch();
    return w;
}

} // namespace

// --- "Comissão" ---------------------------------------------------------------------------------

TformMedTrabRelComissao::TformMedTrabRelComissao(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formMedTrabRelComissao"));
    setWindowTitle(QStringLiteral("Comissão"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbTipo = Nomeado(new QComboBox(this), "cbTipo");
    cbTipo->addItems({QStringLiteral("Vendedor"), QStringLiteral("Supervisor"), QStringLiteral("Técnico")});
    f->addRow(QStringLiteral("Tipo de Comissão"), cbTipo);
    cbFuncionario = Nomeado(new QComboBox(this), "cbFuncionario");
    PreencheFuncionarios(cbFuncionario, 0);
    f->addRow(QStringLiteral("Funcionário"), cbFuncionario);
    dtInicial = dataRelMedicina(this, "dtInicial");
    dtFinal = dataRelMedicina(this, "dtFinal");
    f->addRow(QStringLiteral("Data de Pagamento entre"), periodoRelMedicina(this, dtInicial, dtFinal));
    cbOrdem = Nomeado(new QComboBox(this), "cbOrdem");
    cbOrdem->addItems({QStringLiteral("Data de Pagamento"), QStringLiteral("Número do Contrato"), QStringLiteral("Nome do Cliente")});
    f->addRow(QStringLiteral("Ordem"), cbOrdem);
    chkMudaPagina = Nomeado(new QCheckBox(QStringLiteral("Mudar de página quando mudar Funcionário"), this), "chkMudaPagina");
    f->addRow(chkMudaPagina);
    l->addLayout(f);
    BotoesImpressao(this, l, btnImprimir, btnFechar, [this] { Imprimir(); });

    cdsComissao = new DataSet(this);
    DefineColunaImpressao(cdsComissao, "FUNCIONARIO", TipoCampo::Texto, "Funcionário", 20, 0);
    DefineColunaImpressao(cdsComissao, "NUMEROCONTRATO", TipoCampo::Texto, "Nº Contrato", 8, 1);
    DefineColunaImpressao(cdsComissao, "CLIFOR", TipoCampo::Texto, "Cliente", 30, 2);
    DefineColunaImpressao(cdsComissao, "VALOR", TipoCampo::Moeda, "Valor", 11, 3, "#,0.00");
    DefineColunaImpressao(cdsComissao, "DTVENCIMENTO", TipoCampo::Data, "Dt.Vencto", 10, 4);
    DefineColunaImpressao(cdsComissao, "CH", TipoCampo::Texto, "", 2, 5);
    DefineColunaImpressao(cdsComissao, "DTPAGAMENTO", TipoCampo::Data, "Dt.Pagto", 10, 6);
    DefineColunaImpressao(cdsComissao, "PLANO", TipoCampo::Texto, "Plano", 15, 7);
    DefineColunaImpressao(cdsComissao, "PCOMISSAO", TipoCampo::Decimal, "% Com", 7, 8, "#0.00%");
    DefineColunaImpressao(cdsComissao, "COMISSAO", TipoCampo::Moeda, "Comissão", 11, 9, "#,0.00");
    DefineColunaImpressao(cdsComissao, "TIPO", TipoCampo::Texto, "Tipo Comissão", 15, 10);
    cdsComissao->Tag = 10;
    cdsComissao->CreateDataSet();
    EnterComoTab(this);
    resize(460, 260);
}

void TformMedTrabRelComissao::Imprimir()
{
    using namespace RelatoriosMedicina;
    const Papel papel = cbTipo->currentIndex() == 1 ? Papel::Supervisor : cbTipo->currentIndex() == 2 ? Papel::Tecnico : Papel::Vendedor;
    const OrdemComissao ordem = cbOrdem->currentIndex() == 1   ? OrdemComissao::Contrato
                                : cbOrdem->currentIndex() == 2 ? OrdemComissao::Cliente
                                                               : OrdemComissao::Pagamento;
    const QList<LinhaComissao> linhas = Comissao(papel, cbFuncionario->currentData().toInt(), dtInicial->date(), dtFinal->date(), ordem);
    if (linhas.isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Não existem dados para as opções!"));
        return;
    }
    cdsComissao->EmptyDataSet();
    for (const LinhaComissao& x : linhas) {
        cdsComissao->Append();
        cdsComissao->FieldByName(QStringLiteral("FUNCIONARIO")).SetAsString(x.funcionario);
        cdsComissao->FieldByName(QStringLiteral("NUMEROCONTRATO")).SetAsString(x.numeroContrato);
        cdsComissao->FieldByName(QStringLiteral("CLIFOR")).SetAsString(x.cliente);
        cdsComissao->FieldByName(QStringLiteral("VALOR")).SetAsCurrency(x.valor);
        cdsComissao->FieldByName(QStringLiteral("DTVENCIMENTO")).SetAsDate(x.vencimento);
        cdsComissao->FieldByName(QStringLiteral("CH")).SetAsString(x.ch);
        cdsComissao->FieldByName(QStringLiteral("DTPAGAMENTO")).SetAsDate(x.pagamento);
        cdsComissao->FieldByName(QStringLiteral("PLANO")).SetAsString(x.plano);
        cdsComissao->FieldByName(QStringLiteral("PCOMISSAO")).SetAsFloat(x.percentual);
        cdsComissao->FieldByName(QStringLiteral("COMISSAO")).SetAsCurrency(x.comissao);
        cdsComissao->FieldByName(QStringLiteral("TIPO")).SetAsString(x.tipo);
        cdsComissao->Post();
    }
    cdsComissao->First();
    static const char* const ordens[] = {"DATA DE PAGAMENTO", "NUMERO DO CONTRATO", "NOME DO CLIENTE"};
    const QString titulo = QStringLiteral("Relatório da Comissão - Periodo: ") + dtInicial->date().toString(QStringLiteral("dd/MM/yyyy")) +
                           QStringLiteral(" a ") + dtFinal->date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  -  Ordem: ") +
                           QString::fromLatin1(ordens[qBound(0, cbOrdem->currentIndex(), 2)]);
    AbreImpressao(titulo, QStringLiteral("FUNCIONARIO"), *cdsComissao);
}

// --- "Relação de Exames" ------------------------------------------------------------------------

TformMedTrabRelExames::TformMedTrabRelExames(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formMedTrabRelExames"));
    setWindowTitle(QStringLiteral("Relação de Exames"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    edtCliente = Nomeado(new QLineEdit(this), "edtCliente");
    f->addRow(QStringLiteral("Cliente"), edtCliente);
    cbData = Nomeado(new QComboBox(this), "cbData");
    cbData->addItems({QStringLiteral("Data de Emissão"), QStringLiteral("Data de Vencimento"), QStringLiteral("Data de Pagamento")});
    f->addRow(QStringLiteral("Data"), cbData);
    dtInicial = dataRelMedicina(this, "dtInicial");
    dtFinal = dataRelMedicina(this, "dtFinal");
    f->addRow(QStringLiteral("Dt.Inicial"), periodoRelMedicina(this, dtInicial, dtFinal));
    cbTipo = Nomeado(new QComboBox(this), "cbTipo");
    cbTipo->addItems({QStringLiteral("Resumo"), QStringLiteral("Detalhado")});
    cbTipo->setCurrentIndex(1);
    f->addRow(QStringLiteral("Tipo de Relatório"), cbTipo);
    chkPorGrupo = Nomeado(new QCheckBox(QStringLiteral("Totalizar por Grupo"), this), "chkPorGrupo");
    chkPorGrupo->setChecked(true);
    chkSaltaPagina = Nomeado(new QCheckBox(QStringLiteral("Saltar página após cada cliente"), this), "chkSaltaPagina");
    f->addRow(chkPorGrupo);
    f->addRow(chkSaltaPagina);
    l->addLayout(f);
    BotoesImpressao(this, l, btnImprimir, btnFechar, [this] { Imprimir(); });
    connect(edtCliente, &QLineEdit::editingFinished, this, [this] {
        ExecutaAcao([this] {
            if (edtCliente->text().trimmed().isEmpty()) {
                m_cliente = 0;
                return;
            }
            if (!edtCliente->isModified()) return;
            edtCliente->setModified(false);
            m_cliente = AchaCliFor(edtCliente->text().trimmed(), QStringLiteral("C"));
            if (m_cliente <= 0) {
                m_cliente = 0;
                edtCliente->setFocus();
                return;
            }
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {m_cliente});
            if (q.next()) edtCliente->setText(q.value(0).toString().trimmed());
        });
    });

    cdsDetalhe = new DataSet(this);
    DefineColunaImpressao(cdsDetalhe, "CLIENTE", TipoCampo::Texto, "Cliente", 30, 0);
    DefineColunaImpressao(cdsDetalhe, "FUNCIONARIO", TipoCampo::Texto, "Funcionário", 30, 1);
    DefineColunaImpressao(cdsDetalhe, "EXAME", TipoCampo::Texto, "Exame", 25, 2);
    DefineColunaImpressao(cdsDetalhe, "QT", TipoCampo::Decimal, "Qte", 6, 3, "#,##0");
    DefineColunaImpressao(cdsDetalhe, "VL", TipoCampo::Moeda, "Valor", 11, 4, "#,##0.00");
    DefineColunaImpressao(cdsDetalhe, "DTEMISSAO", TipoCampo::Data, "Emissão", 10, 5);
    DefineColunaImpressao(cdsDetalhe, "DTVENCIMENTO", TipoCampo::Data, "Dt.Vencto", 10, 6);
    DefineColunaImpressao(cdsDetalhe, "DTPAGAMENTO", TipoCampo::Data, "Dt.Pagto", 10, 7);
    cdsDetalhe->Tag = 7;
    cdsDetalhe->CreateDataSet();
    cdsResumo = new DataSet(this);
    DefineColunaImpressao(cdsResumo, "GRUPO", TipoCampo::Texto, "Grupo", 25, 0);
    DefineColunaImpressao(cdsResumo, "EXAME", TipoCampo::Texto, "Exame", 30, 1);
    DefineColunaImpressao(cdsResumo, "TVALOR", TipoCampo::Moeda, "Valor", 12, 2, "#,##0.00");
    DefineColunaImpressao(cdsResumo, "PERC", TipoCampo::Decimal, "Percentual", 10, 3, "#0.00%");
    DefineColunaImpressao(cdsResumo, "TQTE", TipoCampo::Decimal, "Qte", 8, 4, "#,##0");
    DefineColunaImpressao(cdsResumo, "QPERC", TipoCampo::Decimal, "Percentual", 10, 5, "#0.00%");
    cdsResumo->Tag = 5;
    cdsResumo->CreateDataSet();
    EnterComoTab(this);
    resize(460, 300);
}

void TformMedTrabRelExames::Imprimir()
{
    using namespace RelatoriosMedicina;
    const DataExame data = cbData->currentIndex() == 1 ? DataExame::Vencimento : cbData->currentIndex() == 2 ? DataExame::Pagamento : DataExame::Emissao;
    static const char* const nomes[] = {"EMISSAO", "VENCIMENTO", "PAGAMENTO"};
    const QString periodo = QString::fromLatin1(nomes[qBound(0, cbData->currentIndex(), 2)]) + QStringLiteral(": ") +
                            dtInicial->date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") +
                            dtFinal->date().toString(QStringLiteral("dd/MM/yyyy"));
    if (cbTipo->currentIndex() == 1) {
        cdsDetalhe->EmptyDataSet();
        for (const LinhaExame& x : ExamesDetalhados(m_cliente, data, dtInicial->date(), dtFinal->date())) {
            cdsDetalhe->Append();
            cdsDetalhe->FieldByName(QStringLiteral("CLIENTE")).SetAsString(x.cliente);
            cdsDetalhe->FieldByName(QStringLiteral("FUNCIONARIO")).SetAsString(x.funcionario);
            cdsDetalhe->FieldByName(QStringLiteral("EXAME")).SetAsString(x.exame);
            cdsDetalhe->FieldByName(QStringLiteral("QT")).SetAsFloat(x.quantidade);
            cdsDetalhe->FieldByName(QStringLiteral("VL")).SetAsCurrency(x.valor);
            cdsDetalhe->FieldByName(QStringLiteral("DTEMISSAO")).SetAsDate(x.emissao);
            cdsDetalhe->FieldByName(QStringLiteral("DTVENCIMENTO")).SetAsDate(x.vencimento);
            cdsDetalhe->FieldByName(QStringLiteral("DTPAGAMENTO")).SetAsDate(x.pagamento);
            cdsDetalhe->Post();
        }
        cdsDetalhe->First();
        AbreImpressao(QStringLiteral(" Relatório de Exames - DT.") + periodo, QStringLiteral("CLIENTE"), *cdsDetalhe);
        return;
    }
    cdsResumo->EmptyDataSet();
    for (const LinhaResumoExame& x : ResumoExames(m_cliente, data, dtInicial->date(), dtFinal->date(), chkPorGrupo->isChecked())) {
        cdsResumo->Append();
        cdsResumo->FieldByName(QStringLiteral("GRUPO")).SetAsString(x.grupo);
        cdsResumo->FieldByName(QStringLiteral("EXAME")).SetAsString(x.exame);
        cdsResumo->FieldByName(QStringLiteral("TVALOR")).SetAsCurrency(x.valor);
        cdsResumo->FieldByName(QStringLiteral("PERC")).SetAsFloat(x.percentualValor);
        cdsResumo->FieldByName(QStringLiteral("TQTE")).SetAsFloat(x.quantidade);
        cdsResumo->FieldByName(QStringLiteral("QPERC")).SetAsFloat(x.percentualQuantidade);
        cdsResumo->Post();
    }
    cdsResumo->First();
    AbreImpressao(QStringLiteral(" Resumo de Exames - DT.") + periodo, chkPorGrupo->isChecked() ? QStringLiteral("GRUPO") : QString(), *cdsResumo);
}

// --- "Relação de Contratos" ---------------------------------------------------------------------

namespace {

// The staff columns a list may show or group by: the field of the list and its caption.
struct ColunaEquipe {
    const char* campo;
    const char* titulo;
};
const ColunaEquipe EquipeContratos[] = {{"VENDEDOR", "Vendedor"}, {"ENGENHEIRO", "Engenheiro"}, {"LEVANTAMENTO", "Func.Levant."},
                                        {"IMPLANTADOR", "Implantador"}};

} // namespace

TformMedTrabRelContratos::TformMedTrabRelContratos(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formMedTrabRelContratos"));
    setWindowTitle(QStringLiteral("Relação de Contratos"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbPlano = Nomeado(new QComboBox(this), "cbPlano");
    cbPlano->addItem(QString(), 0);
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODPLANO, NOME FROM TRB_PLANO ORDER BY NOME"));
        while (q.next()) cbPlano->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    }
    f->addRow(QStringLiteral("Tipo de Plano"), cbPlano);
    for (auto [caixa, nome, rotulo] : {std::tuple{&cbVendedor, "cbVendedor", "Vendedor"}, std::tuple{&cbEngenheiro, "cbEngenheiro", "Engenheiro"},
                                      std::tuple{&cbLevantamento, "cbLevantamento", "Func.Levantamento"},
                                      std::tuple{&cbImplantacao, "cbImplantacao", "Func.Implantação"}}) {
        *caixa = Nomeado(new QComboBox(this), nome);
        PreencheFuncionarios(*caixa, 0);
        f->addRow(QString::fromUtf8(rotulo), *caixa);
    }
    chkFiltrar = Nomeado(new QCheckBox(QStringLiteral("Filtrar"), this), "chkFiltrar");
    f->addRow(QStringLiteral("Tipo de Contrato"), chkFiltrar);
    cbTipoData = Nomeado(new QComboBox(this), "cbTipoData");
    cbTipoData->addItems({QStringLiteral("Início Contrato"), QStringLiteral("Final Contrato"), QStringLiteral("Reajuste")});
    cbTipoData->setCurrentIndex(2);
    f->addRow(QStringLiteral("Tipo de Data"), cbTipoData);
    dtInicial = dataRelMedicina(this, "dtInicial");
    dtFinal = dataRelMedicina(this, "dtFinal");
    f->addRow(QStringLiteral("Dt.Inicial"), periodoRelMedicina(this, dtInicial, dtFinal));
    for (QWidget* w : {static_cast<QWidget*>(cbTipoData), static_cast<QWidget*>(dtInicial), static_cast<QWidget*>(dtFinal)}) w->setEnabled(false);
    connect(chkFiltrar, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* w : {static_cast<QWidget*>(cbTipoData), static_cast<QWidget*>(dtInicial), static_cast<QWidget*>(dtFinal)}) w->setEnabled(on);
    });
    cbAgrupamento = Nomeado(new QComboBox(this), "cbAgrupamento");
    cbAgrupamento->addItems({QStringLiteral("Não Agrupar"), QStringLiteral("Por Plano"), QStringLiteral("Por Vendedor"), QStringLiteral("Por Engenheiro"),
                             QStringLiteral("Func.Implantação"), QStringLiteral("Func.Levantamento")});
    f->addRow(QStringLiteral("Agrupamento"), cbAgrupamento);
    cbOrdem = Nomeado(new QComboBox(this), "cbOrdem");
    cbOrdem->addItems({QStringLiteral("Nº Contrato"), QStringLiteral("Nome Cliente"), QStringLiteral("Dt.Reajuste"), QStringLiteral("Dt.Início Contrato"),
                       QStringLiteral("Dt.Final Contrato")});
    f->addRow(QStringLiteral("Ordem"), cbOrdem);
    cbColuna1 = Nomeado(new QComboBox(this), "cbColuna1");
    cbColuna2 = Nomeado(new QComboBox(this), "cbColuna2");
    for (const ColunaEquipe& c : EquipeContratos) {
        cbColuna1->addItem(QString::fromUtf8(c.titulo));
        cbColuna2->addItem(QString::fromUtf8(c.titulo));
    }
    cbColuna2->setCurrentIndex(1);
    f->addRow(QStringLiteral("1ª Coluna Relatório"), cbColuna1);
    f->addRow(QStringLiteral("2ª Coluna Relatório"), cbColuna2);
    l->addLayout(f);
    BotoesImpressao(this, l, btnImprimir, btnFechar, [this] { Imprimir(); });
    cdsContratos = new DataSet(dmSYS->SQLConn, QString(), this);
    EnterComoTab(this);
    resize(460, 460);
}

void TformMedTrabRelContratos::Imprimir()
{
    QString sql = QStringLiteral("SELECT CO.NUMEROCONTRATO, CL.NOME, CO.DTINICIO, P.NOME AS PLANO, CO.DTFINAL, CO.DTREAJUSTE, "
                                 "FV.APELIDO AS VENDEDOR, FE.APELIDO AS ENGENHEIRO, FL.APELIDO AS LEVANTAMENTO, FI.APELIDO AS IMPLANTADOR "
                                 "FROM TRB_CONTRATO CO JOIN CLF_CLIFOR CL ON CL.ID_CLIFOR = CO.ID_CLIFOR "
                                 "LEFT JOIN TRB_PLANO P ON P.CODPLANO = CO.CODPLANO "
                                 "LEFT JOIN USR_FUNCIONARIO FV ON FV.ID_FUNCIONARIO = CO.ID_VENDEDOR "
                                 "LEFT JOIN USR_FUNCIONARIO FE ON FE.ID_FUNCIONARIO = CO.ID_ENGENHEIRO "
                                 "LEFT JOIN USR_FUNCIONARIO FL ON FL.ID_FUNCIONARIO = CO.ID_FUNC_LEVANTAMENTO "
                                 "LEFT JOIN USR_FUNCIONARIO FI ON FI.ID_FUNCIONARIO = CO.ID_FUNC_IMPLANTACAO WHERE CO.SITUACAO = 'A'");
    QVariantMap v;
    const struct {
        QComboBox* caixa;
        const char* coluna;
    } filtros[] = {{cbPlano, "CODPLANO"}, {cbVendedor, "ID_VENDEDOR"}, {cbEngenheiro, "ID_ENGENHEIRO"}, {cbLevantamento, "ID_FUNC_LEVANTAMENTO"},
                   {cbImplantacao, "ID_FUNC_IMPLANTACAO"}};
    for (const auto& x : filtros)
        if (x.caixa->currentData().toInt() > 0) {
            sql += QStringLiteral(" AND CO.%1 = :%1").arg(QLatin1String(x.coluna));
            v.insert(QLatin1String(x.coluna), x.caixa->currentData());
        }
    if (chkFiltrar->isChecked()) {
        static const char* const datas[] = {"CO.DTINICIO", "CO.DTFINAL", "CO.DTREAJUSTE"};
        sql += QStringLiteral(" AND %1 BETWEEN :DTI AND :DTF").arg(QLatin1String(datas[qBound(0, cbTipoData->currentIndex(), 2)]));
        v.insert(QStringLiteral("DTI"), dtInicial->date());
        v.insert(QStringLiteral("DTF"), dtFinal->date());
    }
    static const char* const grupos[] = {"", "PLANO", "VENDEDOR", "ENGENHEIRO", "IMPLANTADOR", "LEVANTAMENTO"};
    static const char* const ordens[] = {"CO.NUMEROCONTRATO", "CL.NOME", "CO.DTREAJUSTE", "CO.DTINICIO", "CO.DTFINAL"};
    const QString grupo = QLatin1String(grupos[qBound(0, cbAgrupamento->currentIndex(), 5)]);
    sql += QStringLiteral(" ORDER BY ") + (grupo.isEmpty() ? QString() : grupo + QStringLiteral(", ")) +
           QLatin1String(ordens[qBound(0, cbOrdem->currentIndex(), 4)]);
    cdsContratos->Close();
    cdsContratos->setSQL(sql);
    for (auto it = v.cbegin(); it != v.cend(); ++it) cdsContratos->setParametro(it.key(), it.value());
    const ColunaEquipe& c1 = EquipeContratos[qBound(0, cbColuna1->currentIndex(), 3)];
    const ColunaEquipe& c2 = EquipeContratos[qBound(0, cbColuna2->currentIndex(), 3)];
    cdsContratos->Open();
    for (int i = 0; i < cdsContratos->FieldCount(); ++i) cdsContratos->Fields(i).Tag = 0;
    auto coluna = [&](const char* campo, const QString& titulo, int largura, int tag) {
        Campo& f = cdsContratos->FieldByName(QLatin1String(campo));
        f.setDisplayLabel(titulo);
        f.setDisplayWidth(largura);
        f.Tag = tag;
    };
    coluna(c1.campo, QString::fromUtf8(c1.titulo), 12, 1);
    coluna("NOME", QStringLiteral("Nome"), 35, 2);
    coluna("NUMEROCONTRATO", QStringLiteral("Contrato"), 8, 3);
    coluna("DTINICIO", QStringLiteral("Dt.Inicio"), 10, 4);
    coluna("PLANO", QStringLiteral("Tipo Plano"), 15, 5);
    coluna("DTFINAL", QStringLiteral("Dt.Final"), 10, 6);
    coluna("DTREAJUSTE", QStringLiteral("Dt.Reajuste"), 10, 7);
    if (QLatin1String(c2.campo) != QLatin1String(c1.campo)) coluna(c2.campo, QString::fromUtf8(c2.titulo), 12, 8);
    cdsContratos->Tag = 8;
    AbreImpressao(QStringLiteral("Relação dos Contratos"), grupo, *cdsContratos);
    cdsContratos->Close();
}

// --- "Relação de Clientes com email" ------------------------------------------------------------

TformMedTrabRelEmail::TformMedTrabRelEmail(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formMedTrabRelEmail"));
    setWindowTitle(QStringLiteral("Relação de Clientes com email"));
    cdsEmail = new DataSet(dmSYS->SQLConn, QString(), this);
    resize(300, 80);
    QTimer::singleShot(50, this, [this] {
        ExecutaAcao([this] {
            if (Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Imprimir Relatório com emails:"), QStringLiteral("Imprimir"),
                                   QStringLiteral("Cancelar")) == 1)
                Imprimir();
        });
        close();
    });
}

void TformMedTrabRelEmail::Imprimir()
{
    cdsEmail->Close();
    cdsEmail->setSQL(QStringLiteral("SELECT C.NOME, J.NOMEFANTASIA, T.NOME AS CONTATO, T.EMAIL FROM CLF_TELEFONEJURIDICA T "
                                    "JOIN CLF_CLIFOR C ON C.ID_CLIFOR = T.ID_CLIFOR LEFT JOIN CLF_PESSOAJURIDICA J ON J.ID_CLIFOR = C.ID_CLIFOR "
                                    "JOIN TRB_CONTRATO CO ON CO.ID_CLIFOR = C.ID_CLIFOR "
                                    "WHERE C.TIPO IN ('C', 'A') AND CO.SITUACAO = 'A' AND TRIM(T.EMAIL) <> '' "
                                    "UNION ALL SELECT C.NOME, J.NOMEFANTASIA, CAST('' AS VARCHAR(50)), C.EMAIL FROM CLF_CLIFOR C "
                                    "LEFT JOIN CLF_PESSOAJURIDICA J ON J.ID_CLIFOR = C.ID_CLIFOR JOIN TRB_CONTRATO CO ON CO.ID_CLIFOR = C.ID_CLIFOR "
                                    "WHERE C.TIPO IN ('C', 'A') AND CO.SITUACAO = 'A' AND TRIM(C.EMAIL) <> '' ORDER BY 1, 3"));
    cdsEmail->Open();
    const struct {
        const char* campo;
        const char* titulo;
        int largura;
    } colunas[] = {{"NOME", "Nome", 35}, {"NOMEFANTASIA", "Nome Fantasia", 25}, {"CONTATO", "Contato", 20}, {"EMAIL", "email", 35}};
    int tag = 0;
    for (const auto& c : colunas) {
        Campo& f = cdsEmail->FieldByName(QLatin1String(c.campo));
        f.setDisplayLabel(QString::fromUtf8(c.titulo));
        f.setDisplayWidth(c.largura);
        f.Tag = ++tag;
    }
    cdsEmail->Tag = tag;
    AbreImpressao(QStringLiteral("Relação dos Clientes com email"), QString(), *cdsEmail);
    cdsEmail->Close();
}

// --- "Protocolo de Entrega" ---------------------------------------------------------------------

QString TformMedTrabProtocolo::DestinoImpressora = QStringLiteral("LPT1");

TformMedTrabProtocolo::TformMedTrabProtocolo(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formMedTrabProtocolo"));
    setWindowTitle(QStringLiteral("Protocolo de Entrega"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    dtInicial = dataRelMedicina(this, "dtInicial");
    dtFinal = dataRelMedicina(this, "dtFinal");
    f->addRow(QStringLiteral("Vencto Inicial"), periodoRelMedicina(this, dtInicial, dtFinal));
    edtCliente = Nomeado(new QLineEdit(this), "edtCliente");
    f->addRow(QStringLiteral("Cliente:"), edtCliente);
    lstSelecao = Nomeado(new QListWidget(this), "lstSelecao");
    f->addRow(QStringLiteral("Seleção"), lstSelecao);
    auto* botoes = new QHBoxLayout;
    btnLimpa = Nomeado(new QPushButton(QStringLiteral("Limpa Seleção"), this), "btnLimpa");
    btnDeleta = Nomeado(new QPushButton(QStringLiteral("Deleta linha"), this), "btnDeleta");
    btnDeleta->setToolTip(QStringLiteral("Deleta linha em que está posicionado o cursor"));
    botoes->addWidget(btnLimpa);
    botoes->addWidget(btnDeleta);
    botoes->addStretch();
    f->addRow(botoes);
    chkTodos = Nomeado(new QCheckBox(QStringLiteral("Todos os clientes ativos mesmo sem parcelas "), this), "chkTodos");
    const bool medicina = PegaRamoAtividade().toUpper().contains(QLatin1String("MEDICINA DO TRABALHO"));
    chkTodos->setChecked(medicina);
    chkTodos->setVisible(medicina);
    f->addRow(chkTodos);
    l->addLayout(f);
    BotoesImpressao(this, l, btnImprimir, btnFechar, [this] { Imprimir(); });
    btnEtiqueta = Nomeado(new QPushButton(QStringLiteral("&Etiqueta"), this), "btnEtiqueta");
    l->addWidget(btnEtiqueta, 0, Qt::AlignRight);
    connect(btnEtiqueta, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Etiquetas(); }); });
    // Enter moves to the next control; in the customer box it searches the name.
    edtCliente->setProperty("enterProprio", true);
    connect(edtCliente, &QLineEdit::returnPressed, this, [this] {
        ExecutaAcao([this] {
            const int id = AchaCliFor(edtCliente->text().trimmed(), QStringLiteral("C"));
            if (id <= 0) {
                edtCliente->setFocus();
                return;
            }
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
            const QString nome = q.next() ? q.value(0).toString().trimmed() : QString();
            lstSelecao->addItem(QString::number(id).rightJustified(6, QLatin1Char('0')) + QStringLiteral(" - ") + nome.left(40));
            m_selecao << id;
            edtCliente->clear();
        });
    });
    connect(btnLimpa, &QPushButton::clicked, this, [this] {
        lstSelecao->clear();
        m_selecao.clear();
    });
    connect(btnDeleta, &QPushButton::clicked, this, [this] {
        const int linha = lstSelecao->currentRow();
        if (linha < 0 || linha >= m_selecao.size()) return;
        delete lstSelecao->takeItem(linha);
        m_selecao.removeAt(linha);
    });
    EnterComoTab(this);
    resize(480, 420);
}

void TformMedTrabProtocolo::Imprimir()
{
    const int tipo = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de impressão:"), QStringLiteral("Imp.Matricial"),
                                        QStringLiteral("Vídeo"), QStringLiteral("J.Tinta/Laser"));
    if (tipo < 1 || tipo > 3) return;
    const QString ramo = PegaRamoAtividade();
    const QStringList linhas = RelatoriosMedicina::ProtocoloEntrega(
        RelatoriosMedicina::ClientesProtocolo(dtInicial->date(), dtFinal->date(), m_selecao, ramo), tipo == 1 ? 62 : 88,
        chkTodos->isVisible() && chkTodos->isChecked(), ramo.toUpper().contains(QLatin1String("MEDICINA DO TRABALHO")));
    if (tipo == 1) {
        QByteArray bytes;
        for (const QString& x : linhas) bytes += Codificacao::paraWindows1252(x) + "\r\n";
        Portas::envia(DestinoImpressora, bytes);
        return;
    }
    TformRelVideo v(this);
    v.Modo = tipo == 2 ? QStringLiteral("V") : QStringLiteral("I80");
    v.Linhas = linhas;
    Dialogos::Modal(v);
}

void TformMedTrabProtocolo::Etiquetas()
{
    const QList<RelatoriosMedicina::EtiquetaProtocolo> etiquetas = RelatoriosMedicina::EtiquetasProtocolo(
        RelatoriosMedicina::ClientesProtocolo(dtInicial->date(), dtFinal->date(), m_selecao, PegaRamoAtividade()),
        chkTodos->isVisible() && chkTodos->isChecked());
    Relatorio::TabelaMemoria dados({QStringLiteral("NOME"), QStringLiteral("ENDERECO"), QStringLiteral("BAIRRO"), QStringLiteral("CIDADE")});
    // The sheet prints name, address, then the third and fourth lines: the city comes before the district.
    for (const RelatoriosMedicina::EtiquetaProtocolo& e : etiquetas) dados.acrescenta({e.nome, e.endereco, e.cidade, e.bairro});
    RelacaoCliFor::ModeloEtiqueta carta;
    for (const RelacaoCliFor::ModeloEtiqueta& m : RelacaoCliFor::ModelosEtiqueta())
        if (m.numero == 7) carta = m;
    Relatorio::Saida::previa(RelacaoCliFor::FolhaEtiquetas(carta, dados), QStringLiteral("Etiquetas"));
}
