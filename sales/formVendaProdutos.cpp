#include "sales/formVendaProdutos.h"

#include "finance/CadastrosFinanceiros.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formgeUsuarioEscolhe.h"
#include "framework/formusCadUsuario.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/Formatos.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/ComponentesVenda.h"
#include "sales/DescontoVenda.h"
#include "sales/GanchosVenda.h"
#include "sales/ListasContabeisVenda.h"
#include "sales/RecusaVenda.h"
#include "sales/RegrasVenda.h"
#include "sales/formVendaCadastro.h"
#include "sales/formVendaEscolhePreco.h"
#include "sales/formVendaItens.h"
#include "stock/RotinasMercadoria.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

// A list box of keys and names with an empty first item (key 0).
void encheListaLinha(QComboBox* cb, DataSet* ds, const char* chave, const char* nome)
{
    cb->clear();
    cb->addItem(QString(), 0);
    for (ds->First(); !ds->Eof(); ds->Next())
        cb->addItem(ds->FieldByName(QLatin1String(nome)).AsString().trimmed(), int(ds->FieldByName(QLatin1String(chave)).AsInteger()));
}

} // namespace

TpnProdutos::TpnProdutos(QWidget* grupo, TformVendaCadastro* janela, DataSet* usuarios)
    : QWidget(grupo), m_janela(janela), m_usuarios(usuarios)
{
    setObjectName(QStringLiteral("pnLinhaProdutos"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    // How codes are typed in the code box and what the line shows, read once.
    // The preferred code is a number, or the text "CODIGO DO SISTEMA" (the system code, five digits at most).
    const ValorParametro preferido = PegaParametro(QStringLiteral("VE_CODIGO_PREFERIDO"));
    m_codigoPreferido = preferido.Texto().trimmed().toInt();
    m_codigoSoDigitos = preferido.Igual(QStringLiteral("CODIGO DO SISTEMA"));
    m_mascaraGrade = PegaParametro(QStringLiteral("GE_MASCARA_GRADE")).Texto().trimmed();
    m_mascaraCodigo = PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto().trimmed().replace(QLatin1Char('9'), QLatin1Char('0'));
    m_grade = PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado();
    m_medidas = PegaParametro(QStringLiteral("VE_LARGURA_COMPRIMEN")).Texto().trimmed() == QStringLiteral("S");

    pnProdutos = new QWidget(this);
    pnProdutos->setObjectName(QStringLiteral("pnProdutos"));
    // Two rows, so the panel fits the window: the goods, then quantity, price and the commands.
    auto* pv = new QVBoxLayout(pnProdutos);
    pv->setContentsMargins(0, 0, 0, 0);
    auto* pl = new QHBoxLayout;
    auto* pl2 = new QHBoxLayout;
    pv->addLayout(pl);
    pv->addLayout(pl2);
    QHBoxLayout* linhaPainel = pl;
    auto rotulo = [&](const QString& texto, QWidget* editor) {
        auto* l = new QLabel(texto, pnProdutos);
        l->setBuddy(editor);
        linhaPainel->addWidget(l);
        linhaPainel->addWidget(editor);
        if (editor == edtCodigo || editor == dbeProduto3) m_camposCadastrada << l << editor;
    };
    edtCodigo = CaixaVenda(pnProdutos, "edtCodigo", 130);
    edtCodigo->setMaxLength(22);
    dbeProduto3 = CaixaVenda(pnProdutos, "dbeProduto3");
    dbeProduto3->setMaxLength(50);
    dbeProduto3->setMinimumWidth(160);
    dbeQtdeProduto = CaixaVenda(pnProdutos, "dbeQtdeProduto", 70);
    dbePrecoProduto = CaixaVenda(pnProdutos, "dbePrecoProduto", 90);
    rotulo(QStringLiteral("Código:"), edtCodigo);
    rotulo(QStringLiteral("Descrição:"), dbeProduto3);
    sbBuscarProdutos = BotaoNota(pnProdutos, "sbBuscarProdutos", QStringLiteral("..."), QStringLiteral("Cadastro de Mercadorias"));
    sbBuscarProdutos->setFixedWidth(26);
    pl->addWidget(sbBuscarProdutos);
    m_camposCadastrada << sbBuscarProdutos;
    // The grade of the line, where stock is kept by grade; otherwise the description takes its room.
    dblGrade = new QComboBox(pnProdutos);
    dblGrade->setObjectName(QStringLiteral("dblGrade"));
    dblGrade->setMinimumWidth(90);
    rotulo(QStringLiteral("Grade:"), dblGrade);
    if (m_grade) {
        m_camposCadastrada << rotuloDe(dblGrade) << dblGrade;
    } else {
        dblGrade->setVisible(false);
        rotuloDe(dblGrade)->setVisible(false);
        dbeProduto3->setFixedWidth(312);
        pl->addStretch();
    }
    linhaPainel = pl2;
    rotulo(QStringLiteral("Qtde:"), dbeQtdeProduto);
    rotulo(QStringLiteral("Preço:"), dbePrecoProduto);
    // Unregistered goods: description and cost price on the line, the cost centre and account of the
    // line's own row in the box of its additional data below (not asked on quotes).
    pnAvulsa = new QWidget(pnProdutos);
    pnAvulsa->setObjectName(QStringLiteral("pnAvulsa"));
    auto* avl = new QHBoxLayout(pnAvulsa);
    avl->setContentsMargins(0, 0, 0, 0);
    dbeMercAvulsa = CaixaVenda(pnAvulsa, "dbeMercAvulsa", 200);
    dbeMercAvulsa->setMaxLength(50);
    dbeCustoProd = CaixaVenda(pnAvulsa, "dbeCustoProd", 80);
    dbeCustoProd->setAlignment(Qt::AlignRight);
    const QString tituloCusto = PegaParametro(QStringLiteral("VE_TITULO_PC_AVULSA")).Texto().trimmed();
    gbProdComp = new QGroupBox(QStringLiteral("Dados Adicionais - Mercadoria sem cadastro"), this);
    gbProdComp->setObjectName(QStringLiteral("gbProdComp"));
    auto* pcl = new QHBoxLayout(gbProdComp);
    dblCC = new QComboBox(gbProdComp);
    dblCC->setObjectName(QStringLiteral("dblCC"));
    dblConta = new QComboBox(gbProdComp);
    dblConta->setObjectName(QStringLiteral("dblConta"));
    ListasContabeisVenda::PreencheCentros(dblCC);
    ListasContabeisVenda::PreencheContas(dblConta);
    btnCC = BotaoNota(gbProdComp, "btnCC", QStringLiteral("..."), QStringLiteral("Cadastro de Centro de Custos"));
    btnPC = BotaoNota(gbProdComp, "btnPC", QStringLiteral("..."), QStringLiteral("Cadastro do Plano de Contas"));
    btnTudo = BotaoNota(gbProdComp, "btnTudo", QStringLiteral("T"), QStringLiteral("Visualizar todas as Contas"));
    for (QPushButton* b : {btnCC, btnPC, btnTudo}) b->setFixedWidth(26);
    for (QComboBox* c : {dblCC, dblConta}) c->setMinimumWidth(200);
    for (auto [t, w] : {std::pair{QStringLiteral("Descrição:"), static_cast<QWidget*>(dbeMercAvulsa)},
                        {(tituloCusto.isEmpty() ? QStringLiteral("Preço Custo") : tituloCusto) + QLatin1Char(':'), dbeCustoProd},
                        {QStringLiteral("C.Custo:"), dblCC},
                        {QStringLiteral("Pl.Conta:"), dblConta}}) {
        const bool naLinha = w == dbeMercAvulsa || w == dbeCustoProd;
        auto* l = new QLabel(t, naLinha ? pnAvulsa : gbProdComp);
        l->setBuddy(w);
        (naLinha ? avl : pcl)->addWidget(l);
        (naLinha ? avl : pcl)->addWidget(w);
        if (w == dblCC) pcl->addWidget(btnCC);
        if (w == dblConta) pcl->addWidget(btnPC);
    }
    pcl->addWidget(btnTudo);
    pcl->addStretch();
    avl->addStretch();
    pnAvulsa->setVisible(false);
    gbProdComp->setVisible(false);
    pl->insertWidget(0, pnAvulsa);
    // The requester of the line (service notes): the staff who sign in.
    dblSolicitante = new QComboBox(pnProdutos);
    dblSolicitante->setObjectName(QStringLiteral("dblSolicitante"));
    encheListaLinha(dblSolicitante, m_usuarios, "ID_FUNCIONARIO", "APELIDO");
    dblSolicitante->setEnabled(false);
    dblSolicitante->installEventFilter(m_janela);
    rotulo(QStringLiteral("Solicitante:"), dblSolicitante);
    pl2->addStretch();
    sbSemCadastro = BotaoNota(pnProdutos, "sbSemCadastro", QStringLiteral("S/Cad."), QStringLiteral("Mercadoria sem cadastro"));
    pl2->addWidget(sbSemCadastro);
    btnSalvarProd = BotaoNota(pnProdutos, "btnSalvarProd", QStringLiteral("Ok"), QStringLiteral("Salvar a inclusão ou alteração"));
    btnCancelarProd = BotaoNota(pnProdutos, "btnCancelarProd", QStringLiteral("Canc."), QStringLiteral("Cancelar a inclusão ou alteração"));
    pl2->addWidget(btnSalvarProd);
    pl2->addWidget(btnCancelarProd);
    pnProdutos->setVisible(false);
    raiz->addWidget(pnProdutos);
    m_rotuloCodigo = qobject_cast<QLabel*>(rotuloDe(edtCodigo));
    m_rotuloCodigo->setObjectName(QStringLiteral("lblCodigo"));
    montaMedidas();
    groupLarguraComprimento->setVisible(false);
    raiz->addWidget(groupLarguraComprimento);
    raiz->addWidget(gbProdComp);
    // Unregistered goods only where the business takes them.
    sbSemCadastro->setEnabled(PegaParametro(QStringLiteral("VE_ACEITAR_MERC_SC")).Ligado());
    conecta();
}

// Goods sold by measure: pieces, width and length give the quantity.
void TpnProdutos::montaMedidas()
{
    groupLarguraComprimento = new QGroupBox(QStringLiteral("Largura x Comprimento"), this);
    groupLarguraComprimento->setObjectName(QStringLiteral("groupLarguraComprimento"));
    auto* ml = new QHBoxLayout(groupLarguraComprimento);
    dbEditQT_PECAS = CaixaVenda(groupLarguraComprimento, "dbEditQT_PECAS", 70);
    dbeditLargura = CaixaVenda(groupLarguraComprimento, "dbeditLargura", 80);
    dbeditComprimento = CaixaVenda(groupLarguraComprimento, "dbeditComprimento", 80);
    for (auto [t, w] : {std::pair{QStringLiteral("Qt.Peças:"), dbEditQT_PECAS},
                        {QStringLiteral("Largura:"), dbeditLargura},
                        {QStringLiteral("Comprimento:"), dbeditComprimento}}) {
        auto* l = new QLabel(t, groupLarguraComprimento);
        l->setBuddy(w);
        ml->addWidget(l);
        ml->addWidget(w);
        w->setAlignment(Qt::AlignRight);
        w->installEventFilter(m_janela);
    }
    BitBtn8 = BotaoNota(groupLarguraComprimento, "BitBtn8", QStringLiteral("Salvar"), QStringLiteral("Salvar"));
    BitBtn9 = BotaoNota(groupLarguraComprimento, "BitBtn9", QStringLiteral("Cancelar"), QStringLiteral("Cancelar a inclusão ou alteração"));
    ml->addWidget(BitBtn8);
    ml->addWidget(BitBtn9);
    ml->addStretch();
}

QWidget* TpnProdutos::rotuloDe(QWidget* editor) const
{
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() == editor) return l;
    return nullptr;
}

// F10 in the requester box: the users' register as a picker; the chosen user becomes the line's
// requester (the list is read again, the register may have added one).
void TpnProdutos::solicitanteDaBusca()
{
    if (!m_aberta || !dblSolicitante->isEnabled()) return;
    const int id = EscolheUsuario(this);
    if (id <= 0) return;
    m_usuarios->Refresh();
    encheListaLinha(dblSolicitante, m_usuarios, "ID_FUNCIONARIO", "APELIDO");
    dblSolicitante->setCurrentIndex(std::max(0, dblSolicitante->findData(id)));
    dblSolicitante->setFocus();
}

void TpnProdutos::abre(bool nova)
{
    if (m_aberta || !m_janela->editando()) return;
    // Where goods leave by requisition they are entered there; a line is not changed here: a
    // vehicle's data, then the unit price of the line are offered instead.
    if (!m_janela->btnRequisicao->isHidden()) {
        if (nova) {
            Dialogos::MostraAviso(QStringLiteral("Para incluir mercadoria escolha a opção \"Requisição\"!"));
            return;
        }
        DataSet* l = dmENS->cdsItensVenda;
        if (l->IsEmpty()) return;
        const int item = int(l->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).AsInteger());
        if (ganchosVenda().dadosAdicionaisLinha && !l->FieldByName(QStringLiteral("PLACA")).AsString().trimmed().isEmpty())
            ganchosVenda().dadosAdicionaisLinha(m_janela->nota().idMovimento(), item);
        if (ganchosVenda().precoUnitarioLinha) {
            const AcaoLinhaVenda preco = ganchosVenda().precoUnitarioLinha;
            m_janela->EscreveNaNota([&] { preco(m_janela->nota().idMovimento(), item); });
        }
        return;
    }
    // Selling by price type: the type is chosen once per session, before the first line.
    if (nova && PegaParametro(QStringLiteral("VE_PRECO_AVULSO")).Ligado() && TipoPrecoEscolhido() == 0) {
        TformVendaEscolheTpPreco escolha(this);
        Dialogos::Modal(escolha);
        if (TipoPrecoEscolhido() == 0) return;
    }
    // The seller of the goods typed: the note's, else, where it must be asked (VE_PEDIR_VENDEDOR),
    // the one picked; not picked there, no line is entered.
    if (nova && m_janela->nota().IdVendedorPadrao <= 0) {
        m_janela->nota().IdVendedorPadrao = int(dmENS->cdsMovimentoSaida->FieldByName(QStringLiteral("ID_USRVENDEDOR")).AsInteger());
        if (m_janela->nota().IdVendedorPadrao <= 0 && PegaParametro(QStringLiteral("VE_PEDIR_VENDEDOR")).Ligado()) {
            TformgeUsuarioEscolhe escolha(this);
            if (Dialogos::Modal(escolha) == QDialog::Accepted) m_janela->nota().IdVendedorPadrao = escolha.IdEscolhido;
            if (m_janela->nota().IdVendedorPadrao <= 0) return;
        }
    }
    m_precoEscolhidoPara = 0;
    m_linha = NotaVenda::Linha{};
    m_linha.consumo = m_janela->TipoItemPagina == QStringLiteral("S");
    // The requester is asked on service notes.
    dblSolicitante->setEnabled(m_janela->nota().prestacaoServico());
    dblSolicitante->setCurrentIndex(0);
    // Each line begins on the system code.
    defineRotuloCodigo(false);
    edtCodigo->clear();
    dbeProduto3->clear();
    dbeQtdeProduto->setText(QStringLiteral("1"));
    dbePrecoProduto->clear();
    dblGrade->clear();
    groupLarguraComprimento->setVisible(false);
    if (!nova) {
        DataSet* l = dmENS->cdsItensVenda;
        if (l->IsEmpty()) return;
        m_linha.idItem = int(l->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).AsInteger());
        m_linha.idMercadoria = m_linha.idMercadoriaAnterior = int(l->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger());
        m_linha.codGrade = int(l->FieldByName(QStringLiteral("CODGRADE")).AsInteger());
        m_linha.quantidade = l->FieldByName(QStringLiteral("QUANTIDADE")).AsFloat();
        m_linha.quantidadeAnterior = m_linha.idMercadoria > 0 ? m_linha.quantidade : 0;
        m_linha.valor = l->FieldByName(QStringLiteral("VALORMERCADORIA")).AsCurrency();
        m_linha.valorItemAnterior = l->FieldByName(QStringLiteral("VALORTOTAL")).AsCurrency();
        m_linha.idVendedor = int(l->FieldByName(QStringLiteral("ID_VENDEDOR")).AsInteger());
        m_linha.idSolicitante = int(l->FieldByName(QStringLiteral("ID_SOLICITANTE")).AsInteger());
        for (auto [valor, coluna] : {std::pair{&m_linha.largura, "LARGURA"}, {&m_linha.comprimento, "COMPRIMENTO"}, {&m_linha.qtPecas, "QT_PECAS"}})
            *valor = l->FieldByName(QLatin1String(coluna)).Value();
        dblSolicitante->setCurrentIndex(std::max(0, dblSolicitante->findData(m_linha.idSolicitante)));
        // The standard code of the line, shown as it was loaded when it is the preferred code.
        if (m_codigoPreferido == 2) edtCodigo->setText(l->FieldByName(QStringLiteral("CODIGO_PADRAO")).AsString().trimmed());
        dbeProduto3->setText(l->FieldByName(QStringLiteral("DESCRICAO")).AsString().trimmed());
        dbeQtdeProduto->setText(FormataFloat(QStringLiteral("#0.###"), m_linha.quantidade));
        dbePrecoProduto->setText(FormataFloat(QStringLiteral("#0.00###"), m_linha.valor));
        carregaGrades(m_linha.idMercadoria, m_linha.codGrade);
        MostraCodigoItem();
    }
    m_codigoAnterior = codigoDigitado();
    m_descricaoAnterior = dbeProduto3->text();
    m_aberta = true;
    m_pagina = m_janela->pageControl1->currentIndex();
    // An unregistered line is changed on its own page; "Mercadoria sem cadastro" only while inserting.
    const QString tipo = nova ? QString() : dmENS->cdsItensVenda->FieldByName(QStringLiteral("TIPO")).AsString().trimmed();
    const bool avulsa = tipo == QStringLiteral("A") || tipo == QStringLiteral("V");
    sbSemCadastro->setVisible(nova);
    mostraPaginaAvulsa(avulsa);
    if (avulsa) {
        dbeMercAvulsa->setText(dmENS->cdsItensVenda->FieldByName(QStringLiteral("DESCRICAOAVULSA")).AsString().trimmed());
        Campo& custo = dmENS->cdsItensVenda->FieldByName(QStringLiteral("VALORCUSTO"));
        if (!custo.IsNull()) dbeCustoProd->setText(FormataFloat(QStringLiteral("#0.00###"), custo.AsFloat()));
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCENTROCUSTO, CODPLANOCONTA FROM ENS_MERCADORIAAVULSA "
                                                    "WHERE ID_MOVIMENTO = ? AND ID_ITENSMOVIMENTO = ?"),
                                     {m_janela->nota().idMovimento(), m_linha.idItem});
        if (q.next()) {
            ListasContabeisVenda::MostraCentro(dblCC, q.value(0).toInt());
            ListasContabeisVenda::MostraConta(dblConta, q.value(1).toInt());
        }
    }
    pnProdutos->setVisible(true);
    m_janela->AtualizaBotoesNota();
    focaEntrada();
}

void TpnProdutos::focaEntrada()
{
    if (m_avulsa) dbeMercAvulsa->setFocus();
    else if (PegaParametro(QStringLiteral("ES_FOCO_PREFERIDO")).Texto().trimmed().startsWith(QLatin1Char('D'))) dbeProduto3->setFocus();
    else edtCodigo->setFocus();
}

// Entering the quantity: the price of the chosen price type, or one picked from the product's
// price list, for a product just resolved.
void TpnProdutos::quantidadeEntrou()
{
    // No description typed: the line becomes unregistered goods (and back, from an empty
    // unregistered description).
    if (m_aberta && dbeQtdeProduto->hasFocus() && sbSemCadastro->isVisible() && sbSemCadastro->isEnabled() &&
        (m_avulsa ? dbeMercAvulsa : dbeProduto3)->text().trimmed().isEmpty()) {
        sbSemCadastroClick();
        return;
    }
    if (!m_aberta || m_avulsa || m_linha.idMercadoria <= 0 || m_precoEscolhidoPara == m_linha.idMercadoria) return;
    m_precoEscolhidoPara = m_linha.idMercadoria;
    if (PegaParametro(QStringLiteral("VE_PRECO_AVULSO")).Ligado())
        dbePrecoProduto->setText(FormataFloat(QStringLiteral("#0.00###"), PegaPrecoMercadoria(m_linha.idMercadoria, TipoPrecoEscolhido())));
    if (PegaParametro(QStringLiteral("VE_ESCOLHE_PRECO")).Ligado()) {
        TformVendaEscolhePreco escolha(this, m_linha.idMercadoria);
        if (Dialogos::Modal(escolha) == QDialog::Accepted)
            dbePrecoProduto->setText(FormataFloat(QStringLiteral("#0.00###"), escolha.PrecoEscolhido));
        dbeQtdeProduto->setFocus();
    }
}

// The grade box lists the product's active grades; the product's only grade is taken at once.
void TpnProdutos::carregaGrades(int idMercadoria, int codGrade)
{
    dblGrade->clear();
    if (!m_grade || idMercadoria <= 0) return;
    DataSet* grades = dmEST->cdsMerGrade;
    grades->Close();
    grades->setParametro(QStringLiteral("ID"), idMercadoria);
    grades->Open();
    encheListaLinha(dblGrade, grades, "CODGRADE", "GRADE");
    grades->Close();
    if (dblGrade->count() == 2) codGrade = dblGrade->itemData(1).toInt();
    dblGrade->setCurrentIndex(std::max(0, dblGrade->findData(codGrade)));
}

// The product's active grades (codes).
QList<int> TpnProdutos::gradesAtivas(int idMercadoria) const
{
    QList<int> grades;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT MG.CODGRADE FROM EST_MERCADORIAGRADE MG JOIN EST_GRADE G ON G.CODGRADE = MG.CODGRADE "
                                                "WHERE MG.ID_MERCADORIA = ? AND (G.ATIVO = 'S' OR G.ATIVO IS NULL OR G.ATIVO = '')"),
                                 {idMercadoria});
    while (q.next()) grades << q.value(0).toInt();
    return grades;
}

// The code of the line's product as the preferred code shows it: the system code under the code
// mask, followed by the grade in the grade code mode (3); the standard code (2) stays as loaded.
void TpnProdutos::MostraCodigoItem()
{
    if (m_linha.idMercadoria <= 0 || m_codigoPreferido == 2) return;
    QString mascara = m_mascaraCodigo;
    if (m_codigoPreferido == 3 && mascara.isEmpty()) mascara = QStringLiteral("00000");
    QString codigo = FormataFloat(mascara, double(m_linha.idMercadoria));
    if (m_codigoPreferido == 3) {
        const int grade = m_grade ? dblGrade->currentData().toInt() : m_linha.codGrade;
        // Without a grade the code stays the product's own, which reads back as "no grade".
        if (grade > 0) codigo += QStringLiteral("%1").arg(grade, 3, 10, QLatin1Char('0'));
    }
    edtCodigo->setText(codigo);
}

void TpnProdutos::defineRotuloCodigo(bool alternativo)
{
    m_rotuloAlternativo = alternativo;
    m_rotuloCodigo->setText(alternativo ? QStringLiteral("Cód.Alternativo:") : QStringLiteral("Código:"));
    if (m_codigoPreferido != 3) return;
    const QString mascara = alternativo || m_mascaraGrade.isEmpty() ? QString() : Formatos::Mascara::interpreta(m_mascaraGrade).mascaraQt();
    if (edtCodigo->inputMask() != mascara) edtCodigo->setInputMask(mascara);
}

bool TpnProdutos::codigoAlternativo() const { return m_codigoPreferido == 2 || m_rotuloAlternativo; }

QString TpnProdutos::codigoDigitado() const
{
    if (edtCodigo->inputMask().isEmpty()) return edtCodigo->text().trimmed().toUpper();
    Formatos::Mascara m = Formatos::Mascara::interpreta(m_mascaraGrade);
    m.guardaLiterais = false;
    return m.valorGuardado(edtCodigo->displayText()).trimmed().toUpper();
}

// Keys typed in the code box: upper case; with the grade code mode "*" switches between the
// system code and the alternative code; a system code of at most five digits takes digits only.
// True when the key was taken here.
bool TpnProdutos::teclaCodigo(QKeyEvent* k)
{
    const QString t = k->text();
    if (t.isEmpty() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || t.at(0).unicode() < 32) return false;
    if (m_codigoPreferido == 3 && t == QStringLiteral("*")) {
        defineRotuloCodigo(!m_rotuloAlternativo);
        return true;
    }
    if (m_codigoSoDigitos) {
        if (!t.at(0).isDigit()) return true;
        QString resto = edtCodigo->text();
        if (edtCodigo->hasSelectedText()) resto.remove(edtCodigo->selectionStart(), edtCodigo->selectedText().size());
        return resto.trimmed().size() > 4;
    }
    if (t != t.toUpper()) {
        edtCodigo->insert(t.toUpper());
        return true;
    }
    return false;
}

// Picking a grade in the grade code mode: the code takes it after the product's five characters.
void TpnProdutos::dblGradeClick()
{
    if (!m_aberta || m_codigoPreferido != 3 || m_rotuloAlternativo) return;
    const QString produto = codigoDigitado().left(5);
    if (produto.isEmpty()) return;
    const int grade = dblGrade->currentData().toInt();
    edtCodigo->setText(grade > 0 ? produto + QStringLiteral("%1").arg(grade, 3, 10, QLatin1Char('0')) : produto);
    m_codigoAnterior = codigoDigitado();
}

// The first key typed in the quantity of goods sold by measure opens the measure box: on a line
// with a requester at the width, otherwise at the piece count (one piece when none is given).
void TpnProdutos::abreMedidas()
{
    if (!m_aberta || !m_medidas) return;
    const auto texto = [](const QVariant& v) { return v.isNull() ? QString() : FormataFloat(QStringLiteral("#0.#####"), v.toDouble()); };
    dbEditQT_PECAS->setText(texto(m_linha.qtPecas));
    dbeditLargura->setText(texto(m_linha.largura));
    dbeditComprimento->setText(texto(m_linha.comprimento));
    groupLarguraComprimento->setVisible(true);
    if (dblSolicitante->isEnabled()) {
        dbeditLargura->setFocus();
    } else {
        if (m_linha.qtPecas.isNull() || m_linha.qtPecas.toDouble() == 0) dbEditQT_PECAS->setText(QStringLiteral("1"));
        dbEditQT_PECAS->setFocus();
    }
}

// "Salvar" of the measure box: quantity = pieces × width × length, 2 decimals; an empty piece count
// is one piece.
void TpnProdutos::BitBtn8Click()
{
    if (!groupLarguraComprimento->isVisible()) return;
    double valores[3] = {};
    QLineEdit* caixas[3] = {dbEditQT_PECAS, dbeditLargura, dbeditComprimento};
    for (int i = 0; i < 3; ++i) {
        if (!LeNumeroDigitado(caixas[i]->text(), valores[i])) {
            Dialogos::MostraAviso(QStringLiteral("Valor inválido!"));
            caixas[i]->setFocus();
            return;
        }
    }
    const bool semPecas = dbEditQT_PECAS->text().trimmed().isEmpty();
    const double quantidade = ArredondaDecimal((semPecas ? 1.0 : valores[0]) * valores[1] * valores[2], 2, Desempate::Par);
    m_linha.qtPecas = semPecas ? QVariant() : QVariant(valores[0]);
    m_linha.largura = valores[1];
    m_linha.comprimento = valores[2];
    dbeQtdeProduto->setText(FormataFloat(QStringLiteral("#,##0.00"), quantidade));
    dbePrecoProduto->setFocus();
    groupLarguraComprimento->setVisible(false);
}

void TpnProdutos::BitBtn9Click()
{
    if (!groupLarguraComprimento->isVisible()) return;
    dbeQtdeProduto->setFocus();
    groupLarguraComprimento->setVisible(false);
}

// After the product: its grade when one is still to be chosen, else the quantity.
QWidget* TpnProdutos::focoAposProduto() const
{
    if (m_grade && dblGrade->isVisible() && dblGrade->currentData().toInt() <= 0) return dblGrade;
    return dbeQtdeProduto;
}

void TpnProdutos::mostraPaginaAvulsa(bool avulsa)
{
    m_avulsa = avulsa;
    // The page's entry box takes the focus before the other page's boxes hide, so that the focus
    // does not pass through the quantity on its way.
    if (avulsa) {
        pnAvulsa->setVisible(true);
        gbProdComp->setVisible(m_janela->nota().modo() != ModoNota::Orcamento);
        if (m_aberta) dbeMercAvulsa->setFocus();
        for (QWidget* w : m_camposCadastrada) w->setVisible(false);
    } else {
        for (QWidget* w : m_camposCadastrada) w->setVisible(true);
        if (m_aberta && pnAvulsa->isVisible()) dbeProduto3->setFocus();
        gbProdComp->setVisible(false);
        pnAvulsa->setVisible(false);
    }
    if (!avulsa) return;
    // The default cost centre and account of unregistered goods fill empty boxes.
    if (dblCC->currentIndex() <= 0) ListasContabeisVenda::MostraCentro(dblCC, PegaParametro(QStringLiteral("VE_CC_MERC_AVULSA")).Inteiro(0));
    if (dblConta->currentIndex() <= 0) ListasContabeisVenda::MostraConta(dblConta, PegaParametro(QStringLiteral("VE_PC_MERC_AVULSA")).Inteiro(0));
}

void TpnProdutos::sbSemCadastroClick()
{
    if (!m_aberta || !sbSemCadastro->isVisible() || !sbSemCadastro->isEnabled()) return;
    mostraPaginaAvulsa(!m_avulsa);
    if (m_avulsa) {
        m_linha.idMercadoria = 0;
        dbeMercAvulsa->setFocus();
    } else {
        dbeProduto3->setFocus();
    }
}

void TpnProdutos::fecha(bool outraSegue)
{
    m_aberta = false;
    groupLarguraComprimento->setVisible(false);
    mostraPaginaAvulsa(false);
    dbeMercAvulsa->clear();
    dbeCustoProd->clear();
    // The lists back to the active ones of a line (a code added for the last line, every account).
    ListasContabeisVenda::PreencheCentros(dblCC);
    ListasContabeisVenda::PreencheContas(dblConta);
    dblCC->setCurrentIndex(0);
    dblConta->setCurrentIndex(0);
    // With the next line opening at once, the entry panel stays shown and the note's boxes stay
    // locked: hiding and unlocking them only to show and lock them again repaints the window.
    if (outraSegue) return;
    pnProdutos->setVisible(false);
    m_janela->AtualizaBotoesNota();
    m_janela->gbItens->dbgProdutos->setFocus();
}

// The product of the typed code. The system code (VE_CODIGO_PREFERIDO 1 or 3, or none): its first
// characters (as many as GE_MASCARA_CODIGO) are the product, and in the grade code mode (3) the
// next three its grade. The standard code in the alternative mode (2, or "Cód.Alternativo"): the
// code that begins with the text, or equals it with group-sequence codes. Shows the product with its
// price.
bool TpnProdutos::resolveCodigo()
{
    const QString texto = codigoDigitado();
    if (texto.isEmpty() || texto == m_codigoAnterior) return true;
    // The parameters (all in one statement), the lookup and the product are read in one
    // transaction, ended before any message or choice is shown.
    std::optional<Transacao> leitura(std::in_place, dmSYS->SQLConn);
    const auto fimLeitura = [&leitura] {
        if (!leitura) return;
        leitura->commit();
        leitura.reset();
    };
    const ParametrosDaOperacao parametros;
    ParametrosDaOperacao::leTodos();
    const auto naoEncontrado = [this, &fimLeitura](const QString& mensagem) {
        fimLeitura();
        Dialogos::MostraAviso(mensagem);
        edtCodigo->setFocus();
        edtCodigo->selectAll();
        return false;
    };
    int id = 0;
    QString codigoPadrao;   // the standard code of the product picked among several
    if (codigoAlternativo()) {
        if (PegaParametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ")).Ligado()) {
            id = std::max(0, MercadoriaPorCodigoPadrao(texto, true));
        } else {
            id = MercadoriaPorCodigoPadrao(texto);
            if (id < 0) {
                // Several codes begin with the text: the user picks one.
                id = 0;
                fimLeitura();
                const int achou = AchaMercadoria(texto, QStringLiteral("C"));
                if (achou < 0) {
                    edtCodigo->setFocus();
                    return false;
                }
                if (achou > 0) {
                    id = dmEST->cdsCodigoPadrao->Tag;
                    codigoPadrao = dmEST->CodigoDoTipo(id, TdmEST::TipoParametro(QStringLiteral("ES_COD_PADRAO"))).trimmed();
                } else {
                    id = PrimeiraMercadoriaPorCodigoPadrao(texto);
                }
            }
        }
    } else {
        bool ok = false;
        int n = PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto().trimmed().size();
        if (n == 0 && m_codigoPreferido == 3) n = 5;
        texto.toLongLong(&ok);
        const QString parte = (n > 0 ? texto.left(n) : texto).trimmed();
        const qint64 codigo = parte.toLongLong();
        if (!ok) {
            fimLeitura();
            Dialogos::MostraAviso(QStringLiteral("Código Inválido!"));
            edtCodigo->setFocus();
            return false;
        }
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_MERCADORIA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ? "
                                                    "AND (STATUS IS NULL OR STATUS <> 'E') AND (ATIVO IS NULL OR ATIVO = 1)"),
                                     {codigo});
        if (q.next()) id = q.value(0).toInt();
    }
    if (id <= 0) return naoEncontrado(QStringLiteral("Código não encontrado!"));
    carregaProduto(id);
    if (!codigoPadrao.isEmpty()) edtCodigo->setText(codigoPadrao);
    // The grade in the code: the product's only grade; none in a code of the product alone; else
    // characters 6 to 8, one of the product's grades.
    if (m_codigoPreferido == 3 && !m_rotuloAlternativo) {
        const QList<int> grades = gradesAtivas(id);
        int grade = 0;
        if (grades.size() == 1) {
            grade = grades.first();
        } else if (texto.size() != 5) {
            grade = texto.mid(5, 3).toInt();
            if (!grades.contains(grade)) {
                m_linha.codGrade = 0;
                carregaGrades(id, 0);
                if (m_grade) dblGrade->setCurrentIndex(0);
                return naoEncontrado(QStringLiteral("Grade não encontrada para esta mercadoria!"));
            }
        }
        m_linha.codGrade = grade;
        carregaGrades(id, grade);
    }
    m_codigoAnterior = codigoDigitado();
    fimLeitura();
    return true;
}

// Loads a product into the open line: its description, its price when it is another product (or
// none was given), its grades.
void TpnProdutos::carregaProduto(int id)
{
    // The description, the price and the grades are read in one transaction.
    Transacao leitura(dmSYS->SQLConn);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DESCRICAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id});
    if (q.next()) dbeProduto3->setText(q.value(0).toString().trimmed());
    m_descricaoAnterior = dbeProduto3->text();
    if (id != m_linha.idMercadoria || dbePrecoProduto->text().trimmed().isEmpty())
        dbePrecoProduto->setText(FormataFloat(QStringLiteral("#0.00###"), m_janela->nota().PrecoMercadoria(id, m_linha.consumo)));
    if (id != m_linha.idMercadoria) {
        m_linha.codGrade = 0;
        carregaGrades(id, 0);
    }
    m_linha.idMercadoria = id;
    leitura.commit();
}

// "Cadastro de Mercadorias": the product search; the product chosen is loaded into the line.
void TpnProdutos::sbBuscarProdutosClick()
{
    if (!m_aberta || m_avulsa) return;
    const int id = BuscaMercadoria(this);
    if (id <= 0) return;
    produtoEscolhido(id);
    focoAposProduto()->setFocus();
}

// A product found by its description or in the product search: loaded with its code shown, the
// standard code when that is the preferred code.
void TpnProdutos::produtoEscolhido(int id)
{
    carregaProduto(id);
    if (m_codigoPreferido == 2)
        edtCodigo->setText(dmEST->CodigoDoTipo(id, TdmEST::TipoParametro(QStringLiteral("ES_COD_PADRAO"))).trimmed());
    MostraCodigoItem();
    m_codigoAnterior = codigoDigitado();
}

bool TpnProdutos::resolveDescricao()
{
    const QString texto = dbeProduto3->text().trimmed().toUpper();
    if (texto.isEmpty() || texto == m_descricaoAnterior.toUpper()) return true;
    const int achou = AchaMercadoria(texto, QStringLiteral("D"));
    if (achou == 0) {
        Dialogos::MostraAviso(QStringLiteral("Mercadoria não encontrada!"));
        edtCodigo->setFocus();
        return false;
    }
    if (achou < 0) {
        dbeProduto3->setFocus();
        return false;
    }
    produtoEscolhido(dmEST->cdsCodigoPadrao->Tag);
    return true;
}

void TpnProdutos::salva()
{
    if (!m_aberta) return;
    // The checks, the write and the next line read a dozen parameters, read once (all in one
    // statement as the line is checked).
    const ParametrosDaOperacao parametros;
    if (!m_avulsa && (!resolveCodigo() || !resolveDescricao())) return;
    double qt = 0;
    Currency preco;
    if (!LeNumeroDigitado(dbeQtdeProduto->text(), qt)) {
        Dialogos::MostraAviso(QStringLiteral("Quantidade inválida!"));
        dbeQtdeProduto->setFocus();
        return;
    }
    if (!LeValorDigitado(dbePrecoProduto->text(), preco)) {
        Dialogos::MostraAviso(QStringLiteral("Preço inválido!"));
        dbePrecoProduto->setFocus();
        return;
    }
    NotaVenda::Linha l = m_linha;
    if (m_grade && !m_avulsa) l.codGrade = dblGrade->currentData().toInt();
    l.quantidade = qt;
    l.valor = preco;
    l.avulsa = m_avulsa;
    l.exigeSolicitante = dblSolicitante->isEnabled();
    l.idSolicitante = dblSolicitante->currentData().toInt();
    if (l.avulsa) {
        Currency custo;
        if (!LeValorDigitado(dbeCustoProd->text(), custo)) {
            Dialogos::MostraAviso(QStringLiteral("Preço de custo inválido!"));
            dbeCustoProd->setFocus();
            return;
        }
        l.custoAvulsa = dbeCustoProd->text().trimmed().isEmpty() ? std::nullopt : std::optional<Currency>(custo);
        l.descricaoAvulsa = dbeMercAvulsa->text();
        l.codCentroCusto = dblCC->currentData().toInt();
        l.codPlanoConta = dblConta->currentData().toInt();
    }
    if (!descontoDaLinhaPassa(l)) return;
    const bool nova = l.idItem == 0;
    const NotaVenda::Recusa recusa = m_janela->nota().GravaItem(l);
    if (recusa != NotaVenda::Recusa::Nenhuma) MostraRecusa(m_janela->nota().recusa());
    switch (recusa) {
    case NotaVenda::Recusa::Nenhuma:
        break;
    case NotaVenda::Recusa::Valor:
    case NotaVenda::Recusa::Limite:
        dbePrecoProduto->setFocus();
        return;
    case NotaVenda::Recusa::Estoque:
        dbeQtdeProduto->setFocus();
        return;
    case NotaVenda::Recusa::Incompleta:
        focaEntrada();
        return;
    }
    // A vehicle sold: its plate, registration and city.
    if (ganchosVenda().dadosAdicionaisLinha && !l.avulsa) {
        const int placa = PegaParametro(QStringLiteral("VE_CLASSIF_PLACA")).Inteiro(0);
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCLASSIFICACAO1 FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {l.idMercadoria});
        if (placa > 0 && q.next() && q.value(0).toInt() == placa) ganchosVenda().dadosAdicionaisLinha(m_janela->nota().idMovimento(), m_janela->nota().itemGravado());
    }
    // After an insertion the next line starts at once.
    fecha(nova);
    if (nova) m_janela->AcrescentaItemNota(m_janela->nota().itemGravado());
    else m_janela->AbreItensNota();
    // The saved line is selected in the list.
    if (!dmENS->cdsItensVenda->Locate(QStringLiteral("ID_ITENSMOVIMENTO"), m_janela->nota().itemGravado())) dmENS->cdsItensVenda->Last();
    if (nova) {
        abre(true);
        m_janela->MostraCabecalho();
        if (!m_aberta) fecha();   // the next line could not open: the entry closes as after a change
        return;
    }
    m_janela->MostraCabecalho();
    m_janela->AtualizaBotoesNota();
    m_janela->gbItens->dbgProdutos->setFocus();
}

// The discount of a line that carries its list price (PVORIGINAL, brought from elsewhere; lines
// typed here have none): beyond the product's limit the user keeps it (with the right), takes the
// minimum price or the list price. False, with the cursor in the price, when refused.
bool TpnProdutos::descontoDaLinhaPassa(NotaVenda::Linha& l)
{
    if (l.avulsa || l.idItem <= 0 || l.valor.isZero()) return true;
    DataSet& it = *dmENS->cdsItensMovimentoSaida;
    if (!it.Active() || !it.Locate(QStringLiteral("ID_ITENSMOVIMENTO"), l.idItem)) return true;
    const Currency lista = it.FieldByName(QStringLiteral("PVORIGINAL")).AsCurrency();
    if (lista <= Currency()) return true;
    ParametrosDaOperacao::leTodos();
    it.Edit();
    it.FieldByName(QStringLiteral("ID_MERCADORIA")).SetValue(l.idMercadoria);
    it.FieldByName(QStringLiteral("VALORMERCADORIA")).SetAsCurrency(l.valor);
    bool passa = false;
    try {
        passa = VerificaDescontoMaximo(it, QString(), lista, QStringLiteral("VALORMERCADORIA"), m_janela->nota().perguntas);
    } catch (...) {
        it.Cancel();
        throw;
    }
    const Currency preco = it.FieldByName(QStringLiteral("VALORMERCADORIA")).AsCurrency();
    it.Cancel();
    if (preco != l.valor) {
        l.valor = preco;
        dbePrecoProduto->setText(FormataFloat(QStringLiteral("#0.00###"), preco));
    }
    if (!passa) dbePrecoProduto->setFocus();
    return passa;
}

void TpnProdutos::conecta()
{
    connect(sbSemCadastro, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbSemCadastroClick(); }); });
    connect(sbBuscarProdutos, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbBuscarProdutosClick(); }); });
    connect(btnSalvarProd, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { salva(); }); });
    connect(btnCancelarProd, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { fecha(); }); });
    connect(BitBtn8, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { BitBtn8Click(); }); });
    connect(BitBtn9, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { BitBtn9Click(); }); });
    connect(dblGrade, &QComboBox::activated, this, [this] { ExecutaAcao([this] { dblGradeClick(); }); });
    // While a line is open the cursor stays in its panel.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        const auto noPainel = [this](QWidget* w) {
            return pnProdutos->isAncestorOf(w) || groupLarguraComprimento->isAncestorOf(w) || gbProdComp->isAncestorOf(w);
        };
        if (!m_aberta || !antes || !agora || agora->window() != window() || !noPainel(antes) || noPainel(agora)) return;
        QTimer::singleShot(0, this, [this] {
            if (m_aberta) (m_avulsa ? dbeMercAvulsa : dbeProduto3)->setFocus();
        });
    });
    // The registers beside the cost centre and the account: the row chosen there is the line's.
    connect(btnCC, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int codigo = CadastrosFinanceiros::EscolheCodigo(QStringLiteral("actCadCentroCustoExecute"), QStringLiteral("CODCENTROCUSTO"));
            ListasContabeisVenda::PreencheCentros(dblCC);
            if (codigo > 0) ListasContabeisVenda::MostraCentro(dblCC, codigo);
            dblCC->setFocus();
        });
    });
    connect(btnPC, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int codigo = CadastrosFinanceiros::EscolheCodigo(QStringLiteral("actCadPlanoContasExecute"), QStringLiteral("CODPLANOCONTA"));
            ListasContabeisVenda::PreencheContas(dblConta);
            if (codigo > 0) ListasContabeisVenda::MostraConta(dblConta, codigo);
            dblConta->setFocus();
        });
    });
    // Every active analytic account, by its place in the chart.
    connect(btnTudo, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            ListasContabeisVenda::PreencheContas(dblConta, true);
            dblConta->setFocus();
        });
    });
    for (QWidget* w : std::initializer_list<QWidget*>{edtCodigo, dbeProduto3, dbeQtdeProduto, dbePrecoProduto, dbeMercAvulsa, dbeCustoProd,
                                                      dblCC, dblConta, dblGrade})
        w->installEventFilter(m_janela);
}

bool TpnProdutos::filtra(QObject* alvo, QEvent* e)
{
    // Entering the quantity or the price selects it: what is typed replaces the 1 or the list price.
    if (e->type() == QEvent::FocusIn && (alvo == dbeQtdeProduto || alvo == dbePrecoProduto || alvo == dbeCustoProd || alvo == dbEditQT_PECAS ||
                                         alvo == dbeditLargura || alvo == dbeditComprimento)) {
        auto* caixaValor = static_cast<QLineEdit*>(alvo);
        QTimer::singleShot(0, caixaValor, [caixaValor] { caixaValor->selectAll(); });
        if (alvo == dbeQtdeProduto) QTimer::singleShot(0, this, [this] { ExecutaAcao([this] { quantidadeEntrou(); }); });
    }
    // VE_REQ_AUTO_PRC: a product that has its price is not priced by hand (one without it is).
    if (e->type() == QEvent::FocusIn && alvo == dbePrecoProduto)
        dbePrecoProduto->setReadOnly(m_aberta && !m_avulsa && PegaParametro(QStringLiteral("VE_REQ_AUTO_PRC")).Ligado() &&
                                     Currency::deTextoOuZero(dbePrecoProduto->text()) > Currency());
    // Entering the description from the code: the code typed is looked up.
    if (e->type() == QEvent::FocusIn && alvo == dbeProduto3 && m_aberta && !m_avulsa &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason && static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason)
        ExecutaAcao([this] { resolveCodigo(); });
    // Leaving the description for another box of the window (not for a list, a message box or the
    // window manager) looks the description up.
    if (e->type() == QEvent::FocusOut && alvo == dbeProduto3 && m_aberta && !m_avulsa) {
        const auto razao = static_cast<QFocusEvent*>(e)->reason();
        const QWidget* novoFoco = QApplication::focusWidget();
        if (razao != Qt::PopupFocusReason && razao != Qt::ActiveWindowFocusReason && novoFoco && novoFoco != alvo && novoFoco->window() == window())
            ExecutaAcao([this] { resolveDescricao(); });
    }
    return e->type() == QEvent::KeyPress && tecla(alvo, static_cast<QKeyEvent*>(e));
}

// Enter walks the boxes (and saves the line from its last box), Esc cancels the line, F10 in the
// code box runs the product search and in the requester box the users' register.
bool TpnProdutos::tecla(QObject* alvo, QKeyEvent* k)
{
    const int t = k->key();
    const bool enter = t == Qt::Key_Return || t == Qt::Key_Enter;
    // The measure box: Enter from pieces to width to length and "Salvar"; Esc is its "Cancelar".
    if (alvo == dbEditQT_PECAS || alvo == dbeditLargura || alvo == dbeditComprimento) {
        if (t == Qt::Key_Escape) {
            ExecutaAcao([this] { BitBtn9Click(); });
            return true;
        }
        if (enter) {
            if (alvo == dbeditComprimento) ExecutaAcao([this] { BitBtn8Click(); });
            else (alvo == dbEditQT_PECAS ? dbeditLargura : dbeditComprimento)->setFocus();
            return true;
        }
        return false;
    }
    // Unregistered goods: description, cost price, then (outside quotes) cost centre and account.
    if (alvo == dbeMercAvulsa || alvo == dbeCustoProd || alvo == dblCC || alvo == dblConta) {
        if (t == Qt::Key_Escape) {
            ExecutaAcao([this] { fecha(); });
            return true;
        }
        if (enter) {
            QWidget* proximo = alvo == dbeMercAvulsa ? static_cast<QWidget*>(dbeCustoProd)
                               : alvo == dbeCustoProd
                                   ? (m_janela->nota().modo() == ModoNota::Orcamento ? static_cast<QWidget*>(dbeQtdeProduto) : dblCC)
                               : alvo == dblCC ? static_cast<QWidget*>(dblConta)
                                               : dbeQtdeProduto;
            proximo->setFocus();
            return true;
        }
        return false;
    }
    if (alvo != edtCodigo && alvo != dbeProduto3 && alvo != dblGrade && alvo != dbeQtdeProduto && alvo != dbePrecoProduto &&
        alvo != dblSolicitante)
        return false;
    if (t == Qt::Key_Escape) {
        ExecutaAcao([this] { fecha(); });
        return true;
    }
    if (alvo == edtCodigo && teclaCodigo(k)) return true;
    // Goods sold by measure: any key typed in the quantity opens the measure box.
    if (alvo == dbeQtdeProduto && m_medidas && !k->text().isEmpty() && t != Qt::Key_Tab && t != Qt::Key_Backtab &&
        !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        ExecutaAcao([this] { abreMedidas(); });
        return true;
    }
    if (alvo == dblSolicitante && t == Qt::Key_F10) {
        ExecutaAcao([this] { solicitanteDaBusca(); });
        return true;
    }
    if (alvo == edtCodigo && t == Qt::Key_F10) {
        dbeProduto3->setFocus();
        sbBuscarProdutos->click();
        return true;
    }
    if (!enter) return false;
    ExecutaAcao([this, alvo] {
        if (alvo == edtCodigo) {
            if (edtCodigo->text().trimmed().isEmpty()) dbeProduto3->setFocus();
            else if (resolveCodigo()) focoAposProduto()->setFocus();
        } else if (alvo == dbeProduto3) {
            if (resolveDescricao()) focoAposProduto()->setFocus();
        } else if (alvo == dblGrade) {
            dbeQtdeProduto->setFocus();
        } else if (alvo == dbeQtdeProduto) {
            dbePrecoProduto->setFocus();
            dbePrecoProduto->selectAll();
        } else if (alvo == dbePrecoProduto && dblSolicitante->isEnabled()) {
            dblSolicitante->setFocus();
        } else {
            salva();
        }
    });
    return true;
}
