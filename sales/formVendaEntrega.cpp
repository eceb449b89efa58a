// The note's delivery address on "2 - Dados Adicionais": street (from the street register),
// number, complement, district and city, the delivery vehicle and the carrier, written with the
// note. Each lookup takes F10 to its register and Delete or Backspace to clear it.
#include "sales/formVendaCadastro.h"

#include "framework/MenuPrincipal.h"
#include "framework/dmSYS.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/ui/Componentes.h"
#include "sales/ComponentesVenda.h"
#include "stock/dmENS.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

// Builds the box over dmENS->cdsEnderecoEntrega and hands it back for the caller to place.
// m_bairros and m_cidades are only read here, so they must be assigned beforehand: the lists and
// the click handlers below keep the pointers as they stand at this moment.
QGroupBox* TformVendaCadastro::montaEntrega(QWidget* pagina)
{
    DataSet* e = dmENS->cdsEnderecoEntrega;
    auto* g = new QGroupBox(QStringLiteral(" Endereço de Entrega "), pagina);
    g->setObjectName(QStringLiteral("gbEntrega"));
    auto* l = new QGridLayout(g);
    l->setContentsMargins(4, 2, 4, 4);
    l->setVerticalSpacing(2);
    // A width of 0 leaves the box free to grow with its grid column, as the street does; the
    // number is held at 60 and the complement at 140.
    auto texto = [&](const char* nome, const char* coluna, int largura) {
        auto* t = new DBEdit(g);
        t->setObjectName(QLatin1String(nome));
        t->setCampo(e, QLatin1String(coluna));
        if (largura > 0) t->setFixedWidth(largura);
        return t;
    };
    // Two datasets meet in each list: itens supplies the choices, shown by exibe, while the key of
    // the chosen row goes to coluna of the delivery address.
    auto lista = [&](const char* nome, const char* coluna, DataSet* itens, const char* chave, const char* exibe) {
        auto* c = new DBLookupComboBox(g);
        c->setObjectName(QLatin1String(nome));
        c->setLista(itens, QLatin1String(chave), QLatin1String(exibe));
        c->setCampo(e, QLatin1String(coluna));
        c->setMinimumWidth(160);
        return c;
    };
    // Without a focus policy the button is skipped by Tab, and clicking it leaves the focus in the
    // box being filled.
    auto botaoEntrega = [&](const char* nome, const QString& dica) {
        QPushButton* b = BotaoVenda(g, nome, QStringLiteral("..."), dica);
        b->setFixedWidth(26);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    // Both lists belong to this box alone, so they are created and opened here, before the combos
    // below are bound to them.
    m_veiculosEntrega = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT CODVEICULO, NOME FROM GER_VEICULO ORDER BY NOME"), this);
    m_veiculosEntrega->Open();
    m_transportadoras = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT CODTRANSPORTADORA, NOME FROM ENT_TRANSPORTADORA ORDER BY NOME"), this);
    m_transportadoras->Open();
    dbeRuaE = texto("dbeRuaE", "LOGRADOURO", 0);
    sbRuaE = botaoEntrega("sbRuaE", QStringLiteral("Cadastro de Endereços"));
    dbeNumeroE = texto("dbeNumeroE", "NUMERO", 60);
    dbeComplementoE = texto("dbeComplementoE", "COMPLEMENTO", 140);
    dblBairroE = lista("dblBairroE", "CODBAIRRO", m_bairros, "CODBAIRRO", "NOME");
    sbBairroE = botaoEntrega("sbBairroE", QStringLiteral("Cadastro de Bairros"));
    dblCidadeE = lista("dblCidadeE", "CODCIDADE", m_cidades, "CODCIDADE", "NOME");
    sbCidadeE = botaoEntrega("sbCidadeE", QStringLiteral("Cadastro de Cidades"));
    dblVeiculoE = lista("dblVeiculoE", "CODVEICULO", m_veiculosEntrega, "CODVEICULO", "NOME");
    sbVeiculoE = botaoEntrega("sbVeiculoE", QStringLiteral("Veículos de Entrega"));
    dblTransportadora = lista("dblTransportadora", "CODTRANSPORTADORA", m_transportadoras, "CODTRANSPORTADORA", "NOME");
    sbTransportadora = botaoEntrega("sbTransportadora", QStringLiteral("Cadastro de Transportadoras"));
    // Each entry takes up to three grid columns from coluna on: label, box, button. "Cidade:" at 3
    // puts its box in 4 and its button in 5. "Nº:" also starts at 3 but has no button, which
    // leaves column 5 free for the "Compl.:" label.
    const struct {
        const char* rotulo;
        QWidget* caixa;
        QPushButton* botao;
        int linha, coluna;
    } caixas[] = {{"Rua:", dbeRuaE, sbRuaE, 0, 0},         {"Nº:", dbeNumeroE, nullptr, 0, 3},
                  {"Compl.:", dbeComplementoE, nullptr, 0, 5}, {"Bairro:", dblBairroE, sbBairroE, 1, 0},
                  {"Cidade:", dblCidadeE, sbCidadeE, 1, 3},   {"Veículo:", dblVeiculoE, sbVeiculoE, 2, 0},
                  {"Transportadora:", dblTransportadora, sbTransportadora, 2, 3}};
    for (const auto& c : caixas) {
        // The labels hold accented letters, so they are read as UTF-8; the Latin-1 wrapper used
        // for object and column names would garble them.
        auto* r = new QLabel(QString::fromUtf8(c.rotulo), g);
        r->setBuddy(c.caixa);
        l->addWidget(r, c.linha, c.coluna);
        l->addWidget(c.caixa, c.linha, c.coluna + 1);
        if (c.botao) l->addWidget(c.botao, c.linha, c.coluna + 2);
        // The lookup keys reach the form through its own event filter; a box left out of this
        // table would not answer them.
        c.caixa->installEventFilter(this);
    }
    // Columns 1 and 4 share the spare width. The number box also sits in column 4 but keeps its
    // fixed 60.
    l->setColumnStretch(1, 1);
    l->setColumnStretch(4, 1);

    // The street is free text in LOGRADOURO rather than a code picked from a list, so it has its
    // own routine instead of an entry in the table below.
    connect(sbRuaE, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { escolheRua(dbeRuaE, dmENS->cdsEnderecoEntrega, dbeNumeroE); }); });
    const struct {
        QPushButton* botao;
        QWidget* caixa;
        const char* acao;
        const char* coluna;
        DataSet* lista;
    } registros[] = {{sbBairroE, dblBairroE, "actCadBairroExecute", "CODBAIRRO", m_bairros},
                     {sbCidadeE, dblCidadeE, "actCadCidadeExecute", "CODCIDADE", m_cidades},
                     {sbVeiculoE, dblVeiculoE, "actCadVeiculoEntregaExecute", "CODVEICULO", m_veiculosEntrega}};
    // The handler copies r, because the table is local and gone by the time a button is clicked;
    // capturing it by reference would dangle.
    for (const auto& r : registros)
        connect(r.botao, &QPushButton::clicked, this, [this, r] {
            ExecutaAcao([this, r] {
                cadastroDaCaixa(r.caixa, QLatin1String(r.acao), dmENS->cdsEnderecoEntrega, QLatin1String(r.coluna), r.lista);
            });
        });
    // The carriers' register only opens: nothing comes back from it.
    connect(sbTransportadora, &QPushButton::clicked, this, [this] {
        // The list is read again once the register call returns, so that a carrier added there can
        // be picked; the note's carrier still has to be chosen by hand.
        ExecutaAcao([this] {
            MenuPrincipal::Executa(QStringLiteral("actCadTransportadoraExecute"));
            m_transportadoras->Refresh();
        });
    });
    return g;
}
