// The service order's notebook on the sale note window's main page: the walk-in vehicle of a
// workshop's order and the equipment of a technical assistance order.
#include "sales/formVendaVeiculo.h"
#include "sales/formVendaCadastro.h"
#include "sales/formVendaCaixasCadastro.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/ui/Componentes.h"
#include "stock/dmENS.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <tuple>

namespace {

// Pages of the service notebook.
constexpr int PaginaVeiculo = 0;
constexpr int PaginaEquipamento = 1;
constexpr int PaginaMedicao = 2;

// A list of keys and names read once for a page's list boxes.
DataSet* listaServico(QObject* dono, const QString& sql)
{
    auto* ds = new DataSet(dmSYS->SQLConn, sql, dono);
    ds->Open();
    return ds;
}

// A page of the service notebook: a titled box whose boxes, bound to the columns of one dataset,
// stand in a grid of label and box pairs. Every box placed joins the page's fields (edited only
// while the note is, left out of the required-field check while the page is not shown); the list
// boxes report their keys to the window (F10 presses their register button, Delete clears them).
class PaginaServico {
public:
    PaginaServico(QStackedWidget* caderno, const char* nome, const QString& titulo, DataSet* ds, QList<QWidget*>& campos,
                  QObject* teclas)
        : m_pagina(new QGroupBox(titulo, caderno)), m_grade(new QGridLayout(m_pagina)), m_ds(ds), m_campos(campos), m_teclas(teclas)
    {
        m_pagina->setObjectName(QLatin1String(nome));
        m_grade->setContentsMargins(4, 2, 4, 2);
        m_grade->setVerticalSpacing(2);
    }
    QGroupBox* pagina() const { return m_pagina; }
    QGridLayout* grade() const { return m_grade; }

    // A list box of the keys `chave` showing `exibe`, bound to `coluna` (the key's own name when none).
    DBLookupComboBox* consulta(const char* nome, DataSet* itens, const char* chave, const char* exibe, int largura,
                               const char* coluna = nullptr)
    {
        auto* c = new DBLookupComboBox(m_pagina);
        c->setObjectName(QLatin1String(nome));
        c->setLista(itens, QLatin1String(chave), QLatin1String(exibe));
        c->setCampo(m_ds, QLatin1String(coluna ? coluna : chave));
        c->installEventFilter(m_teclas);
        c->setMinimumWidth(largura);
        return c;
    }
    DBEdit* texto(const char* nome, const char* coluna, int largura = 0, int maximo = 0)
    {
        auto* e = new DBEdit(m_pagina);
        e->setObjectName(QLatin1String(nome));
        e->setCampo(m_ds, QLatin1String(coluna));
        if (largura > 0) e->setFixedWidth(largura);
        if (maximo > 0) e->setMaxLength(maximo);
        return e;
    }
    DBMemo* memo(const char* nome, const char* coluna, int altura)
    {
        auto* m = new DBMemo(m_pagina);
        m->setObjectName(QLatin1String(nome));
        m->setCampo(m_ds, QLatin1String(coluna));
        m->setTabChangesFocus(true);
        m->setFixedHeight(altura);
        m->ligacao()->AutoEdit = false;   // typed into only while the note is in edit
        return m;
    }
    // The "..." button of a box's register.
    QPushButton* botao(const char* nome, const QString& dica)
    {
        auto* b = new QPushButton(QStringLiteral("..."), m_pagina);
        b->setObjectName(QLatin1String(nome));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setFixedWidth(26);
        b->setToolTip(dica);
        return b;
    }
    // The label and its box at a row and column of the grid (the box over `colunas` columns), with
    // the register button beside the box when it has one.
    void poe(const QString& rotulo, QWidget* caixa, int linha, int coluna, QPushButton* cadastro = nullptr, int colunas = 1)
    {
        auto* l = new QLabel(rotulo, m_pagina);
        l->setBuddy(caixa);
        m_grade->addWidget(l, linha, coluna);
        if (cadastro) {
            auto* h = new QHBoxLayout;
            h->setSpacing(2);
            h->addWidget(caixa, 1);
            h->addWidget(cadastro);
            m_grade->addLayout(h, linha, coluna + 1, 1, colunas);
        } else {
            m_grade->addWidget(caixa, linha, coluna + 1, 1, colunas);
        }
        m_campos << caixa;
    }

private:
    QGroupBox* m_pagina;
    QGridLayout* m_grade;
    DataSet* m_ds;
    QList<QWidget*>& m_campos;
    QObject* m_teclas;
};

} // namespace

TpcServicoNota::TpcServicoNota(QWidget* dono, TformVendaCadastro* janela, DataSet* cidades) : QStackedWidget(dono), m_janela(janela)
{
    setObjectName(QStringLiteral("pcServico"));
    montaVeiculo(cidades);
    montaEquipamento();
    setVisible(false);
    DataSet* veiculo = dmENS->cdsVeiculoAvulso;
    DataSet* equipamento = dmENS->cdsOrcamentoEquipamento;
    const struct {
        QWidget* caixa;
        QPushButton* botao;
        DataSet* ds;
        const char* coluna;
    } codigos[] = {{dblVeiculo, nullptr, veiculo, "CODMODELO"},
                   {dblMarca, nullptr, veiculo, "CODMODELO"},
                   {dblCor, nullptr, veiculo, "CODCOR"},
                   {dblMotor, nullptr, veiculo, "CODMOTOR"},
                   {dblFuncionamento, nullptr, veiculo, "CODCARBURACAO"},
                   {dblCidPlaca, sbCidadeVeiculo, veiculo, "CODCIDADE"},
                   {dblEquip, sbEquipamento, equipamento, "CODEQUIPAMENTO"},
                   {dblModeloEquip, sbModeloEquipamento, equipamento, "CODMODELO"}};
    for (const auto& c : codigos) m_janela->caixasCadastro->registra(c.caixa, c.botao, c.ds, c.coluna);
}

void TpcServicoNota::montaVeiculo(DataSet* cidades)
{
    // The walk-in vehicle of a workshop's order.
    PaginaServico p(this, "tsVeiculo", QStringLiteral(" Veículo "), dmENS->cdsVeiculoAvulso, m_camposVeiculo, m_janela);
    // The model, and its brand shown beside it (both boxes hold the model).
    dblVeiculo = p.consulta("dblVeiculo", listaServico(this, QStringLiteral("SELECT CODMODELO, NOME FROM VCL_MODELO ORDER BY NOME")),
                            "CODMODELO", "NOME", 90);
    dblMarca = p.consulta("dblMarca",
                          listaServico(this, QStringLiteral("SELECT MO.CODMODELO, COALESCE(MA.NOME, '') AS MARCA FROM VCL_MODELO MO "
                                                     "LEFT JOIN VCL_MARCA MA ON MA.CODMARCA = MO.CODMARCA ORDER BY 2, MO.NOME")),
                          "CODMODELO", "MARCA", 90);
    dblCor = p.consulta("dblCor", listaServico(this, QStringLiteral("SELECT CODCOR, NOME FROM VCL_COR ORDER BY NOME")), "CODCOR", "NOME", 90);
    dblMotor = p.consulta("dblMotor", listaServico(this, QStringLiteral("SELECT CODMOTOR, NOME FROM VCL_MOTOR ORDER BY NOME")), "CODMOTOR",
                          "NOME", 90);
    dblFuncionamento = p.consulta("dblFuncionamento",
                                  listaServico(this, QStringLiteral("SELECT CODCARBURACAO, NOME FROM VCL_CARBURACAO ORDER BY NOME")),
                                  "CODCARBURACAO", "NOME", 90);
    dblCombustivel = p.consulta("dblCombustivel",
                                listaServico(this, QStringLiteral("SELECT CODCOMBUSTIVEL, NOME FROM VCL_COMBUSTIVEL ORDER BY NOME")),
                                "CODCOMBUSTIVEL", "NOME", 90);
    dblCidPlaca = p.consulta("dblCidPlaca", cidades, "CODCIDADE", "NOME", 90);
    sbCidadeVeiculo = p.botao("sbCidadeVeiculo", QStringLiteral("Cadastro de Cidade"));
    p.poe(QStringLiteral("Placa:"), p.texto("dbePlaca", "PLACA", 90), 0, 0);
    p.poe(QStringLiteral("Cidade:"), dblCidPlaca, 0, 2, sbCidadeVeiculo);
    p.poe(QStringLiteral("Km Atual:"), p.texto("dbeKm", "KMATUAL", 80), 0, 4);
    p.poe(QStringLiteral("Modelo:"), dblVeiculo, 1, 0);
    p.poe(QStringLiteral("Marca:"), dblMarca, 1, 2);
    p.poe(QStringLiteral("Ano:"), p.texto("dbeAno", "ANO", 60), 1, 4);
    p.poe(QStringLiteral("Ano Mod.:"), p.texto("dbeAnoModelo", "ANOMODELO", 60), 1, 6);
    p.poe(QStringLiteral("Cor:"), dblCor, 2, 0);
    p.poe(QStringLiteral("Motor:"), dblMotor, 2, 2);
    p.poe(QStringLiteral("Funcionamento:"), dblFuncionamento, 2, 4);
    p.poe(QStringLiteral("Combustível:"), dblCombustivel, 2, 6);
    p.poe(QStringLiteral("Chassi:"), p.texto("dbeChassi", "CHASSI"), 3, 0);
    p.poe(QStringLiteral("Renavam:"), p.texto("dbeRenavam", "RENAVAM"), 3, 2);
    p.poe(QStringLiteral("Box:"), p.texto("dbeBox", "BOX", 60), 3, 4);
    p.poe(QStringLiteral("Compressão:"), p.texto("dbeCompressao", "COMPRESSAO"), 3, 6);
    p.poe(QStringLiteral("Motorista:"), p.texto("dbeMotorista", "MOTORISTA"), 0, 6);
    insertWidget(PaginaVeiculo, p.pagina());
    connect(sbCidadeVeiculo, &QPushButton::clicked, this, [this, cidades] {
        ExecutaAcao([this, cidades] {
            m_janela->caixasCadastro->cadastro(dblCidPlaca, QStringLiteral("actCadCidadeExecute"), dmENS->cdsVeiculoAvulso, QStringLiteral("CODCIDADE"),
                            cidades);
        });
    });

}

// The equipment of a technical assistance order: its type and model (each with its register), the
// model's complement, the serial number, the defect the customer reported, the one found and the
// details.
void TpcServicoNota::montaEquipamento()
{
    PaginaServico p(this, "tsEquipamento", QStringLiteral(" Equipamento "), dmENS->cdsOrcamentoEquipamento, m_camposEquipamento,
                    m_janela);
    DataSet* equipamentos = listaServico(this, QStringLiteral("SELECT CODEQUIPAMENTO, NOME FROM ASS_EQUIPAMENTO ORDER BY NOME"));
    DataSet* modelos = listaServico(this, QStringLiteral("SELECT CODMODELO, NOME FROM ASS_MODELO ORDER BY NOME"));
    dblEquip = p.consulta("dblEquip", equipamentos, "CODEQUIPAMENTO", "NOME", 160);
    sbEquipamento = p.botao("sbEquipamento", QStringLiteral("Tipos de Equipamentos"));
    dblModeloEquip = p.consulta("dblModeloEquip", modelos, "CODMODELO", "NOME", 160);
    sbModeloEquipamento = p.botao("sbModeloEquipamento", QStringLiteral("Modelos de Equipamentos"));
    p.poe(QStringLiteral("Equipamento:"), dblEquip, 0, 0, sbEquipamento);
    p.poe(QStringLiteral("Modelo:"), dblModeloEquip, 0, 2, sbModeloEquipamento);
    p.poe(QStringLiteral("Complemento:"), p.texto("dbeComplementoModelo", "COMPLEMENTOMODELO", 0, 50), 1, 0);
    p.poe(QStringLiteral("Nº Série:"), p.texto("dbeNumeroSerie", "NUMEROSERIE", 0, 20), 1, 2);
    p.poe(QStringLiteral("Defeito Reclamado:"), p.memo("dbmDefeitoReclamado", "DEFEITORECLAMADO", 44), 2, 0);
    p.poe(QStringLiteral("Defeito Constatado:"), p.memo("dbmDefeitoConstatado", "DEFEITOCONSTATADO", 44), 2, 2);
    p.poe(QStringLiteral("Detalhes:"), p.memo("dbmDetalhes", "DETALHES", 44), 3, 0, nullptr, 3);
    p.grade()->setColumnStretch(1, 1);
    p.grade()->setColumnStretch(3, 1);
    insertWidget(PaginaEquipamento, p.pagina());
    for (auto [botao, acao, itens, coluna] :
         {std::tuple{sbEquipamento, "Equipamentos1Click", equipamentos, "CODEQUIPAMENTO"},
          std::tuple{sbModeloEquipamento, "ModelodeEquipamentos1Click", modelos, "CODMODELO"}}) {
        QWidget* caixa = botao == sbEquipamento ? static_cast<QWidget*>(dblEquip) : dblModeloEquip;
        connect(botao, &QPushButton::clicked, this, [this, caixa, acao = QLatin1String(acao), itens, coluna = QLatin1String(coluna)] {
            ExecutaAcao([&] { m_janela->caixasCadastro->cadastro(caixa, acao, dmENS->cdsOrcamentoEquipamento, coluna, itens); });
        });
    }
}

void TpcServicoNota::mostra(bool servico)
{
    // A service note shows its vehicle, equipment or measurement page on the main page.
    int pagina = -1;
    if (servico) {
        const QString ramo = PegaRamoAtividade().toUpper();
        if (PegaParametro(QStringLiteral("VE_EXIBIR_MEDICAO")).Ligado()) pagina = PaginaMedicao;
        else if (ramo.contains(QStringLiteral("ASSISTENCIA TECNICA"))) pagina = PaginaEquipamento;
        else if (ramo.contains(QStringLiteral("OFICINA MECANICA"))) pagina = PaginaVeiculo;
    }
    const bool mostrada = pagina >= 0 && pagina < count();
    if (mostrada) setCurrentIndex(pagina);
    setVisible(mostrada);
}

void TpcServicoNota::habilita(bool ed)
{
    for (QWidget* w : m_camposVeiculo) w->setEnabled(ed);
    for (QWidget* w : m_camposEquipamento) {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) memo->setReadOnly(!ed);
        else w->setEnabled(ed);
    }
}

void TpcServicoNota::marcaNaoExigidos(bool servico)
{
    const auto marca = [](QWidget* w, bool fora) { SetTag(w, fora ? -10 : 0); };
    const bool veiculo = servico && isVisible() && currentIndex() == PaginaVeiculo;
    for (QWidget* w : m_camposVeiculo) marca(w, !veiculo);
    const bool equipamento = servico && isVisible() && currentIndex() == PaginaEquipamento;
    for (QWidget* w : m_camposEquipamento) marca(w, !equipamento);
}
