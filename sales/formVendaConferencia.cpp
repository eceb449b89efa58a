#include "sales/formVendaConferencia.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/ui/Dialogos.h"
#include "sales/GanchosVenda.h"
#include "sales/Requisicao.h"
#include "sales/formVendaRequisitar.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString numero(double v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2); }

const bool ligado = [] {
    DefineConferenciaNota(ConfereNota);
    return true;
}();

} // namespace

TformVendaConferencia::TformVendaConferencia(QWidget* owner, int idMovimento, int idFuncionario, const QString& apelido)
    : QDialog(owner), m_idMovimento(idMovimento), m_idFuncionario(idFuncionario)
{
    setObjectName(QStringLiteral("formVendaConferencia"));
    setWindowTitle(QStringLiteral("Conferência - Funcionário: ") + apelido);
    resize(798, 480);
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto* lData = new QLabel(QStringLiteral("Dt.Compra"), this);
    dtCompra = new QDateEdit(DataServidor(), this);
    dtCompra->setObjectName(QStringLiteral("dtCompra"));
    dtCompra->setCalendarPopup(true);
    dtCompra->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    lData->setBuddy(dtCompra);
    btnFiltrar = new QPushButton(QStringLiteral("&Filtrar"), this);
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    auto* lCodigo = new QLabel(QStringLiteral("Código"), this);
    edtCodigo = new QLineEdit(this);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    lCodigo->setBuddy(edtCodigo);
    btnLocalizar = new QPushButton(QStringLiteral("&Localizar"), this);
    btnLocalizar->setObjectName(QStringLiteral("btnLocalizar"));
    for (QWidget* w : std::initializer_list<QWidget*>{lData, dtCompra, btnFiltrar, lCodigo, edtCodigo, btnLocalizar}) topo->addWidget(w);
    topo->addStretch();
    raiz->addLayout(topo);
    dbgProdutos = new QTableWidget(0, 9, this);
    dbgProdutos->setObjectName(QStringLiteral("dbgProdutos"));
    dbgProdutos->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Grade"), QStringLiteral("Cód. Produto"), QStringLiteral("Produto"),
                                            QStringLiteral("Qte"), QStringLiteral("Qt.Conf."), QStringLiteral("Difer."), QStringLiteral("Valor"),
                                            QStringLiteral("Total")});
    dbgProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgProdutos->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgProdutos->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    dbgProdutos->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    dbgProdutos->installEventFilter(this);
    raiz->addWidget(dbgProdutos, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("Atalhos: ENTER para marcar como conferido   -   ESC para Finalizar"), this));
    rodape->addStretch();
    btnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    rodape->addWidget(btnConfirmar);
    raiz->addLayout(rodape);
    for (QPushButton* b : {btnFiltrar, btnLocalizar, btnConfirmar}) b->setAutoDefault(false);
    connect(btnFiltrar, &QPushButton::clicked, this, &TformVendaConferencia::carrega);
    connect(btnLocalizar, &QPushButton::clicked, this, &TformVendaConferencia::localiza);
    connect(edtCodigo, &QLineEdit::returnPressed, this, &TformVendaConferencia::localiza);
    connect(btnConfirmar, &QPushButton::clicked, this, &TformVendaConferencia::confirma);
    carrega();
    edtCodigo->setFocus();
}

void TformVendaConferencia::carrega()
{
    m_lista = CarregaConferencia(m_idMovimento, dtCompra->date());
    mostra();
}

void TformVendaConferencia::mostra()
{
    const int atual = dbgProdutos->currentRow();
    dbgProdutos->setRowCount(m_lista.size());
    for (int i = 0; i < m_lista.size(); ++i) {
        const LinhaConferencia& l = m_lista[i];
        const QStringList textos{QString::number(l.idMercadoria).rightJustified(6, QLatin1Char('0')),
                                 l.grade,
                                 l.codigoPadrao,
                                 l.mercadoria,
                                 numero(l.quantidade),
                                 l.conferida != 0 ? numero(l.conferida) : QString(),
                                 l.completa() ? QString() : numero(l.diferenca()),
                                 l.valor.formatado(2),
                                 (l.valor * l.quantidade).formatado(2)};
        for (int c = 0; c < textos.size(); ++c) {
            auto* item = new QTableWidgetItem(textos[c]);
            if (c == 6) item->setForeground(Qt::red);
            if (c >= 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dbgProdutos->setItem(i, c, item);
        }
    }
    if (atual >= 0 && atual < m_lista.size()) dbgProdutos->setCurrentCell(atual, 0);
}

void TformVendaConferencia::localiza()
{
    const QString codigo = edtCodigo->text().trimmed();
    if (codigo.isEmpty()) return;
    // "quantity*code" keeps only the code.
    const QString texto = codigo.contains(QLatin1Char('*')) ? codigo.mid(codigo.indexOf(QLatin1Char('*')) + 1, 20) : codigo;
    const int produto = MercadoriaDoCodigo(texto);
    edtCodigo->clear();
    if (produto <= 0) {
        Dialogos::Mensagem(QStringLiteral("Código não encontrado!"));
    } else {
        const int linha = ContaUnidadeConferencia(m_lista, produto);
        if (linha < 0) {
            Dialogos::Mensagem(QStringLiteral("Mercadoria não localizada!"));
        } else {
            mostra();
            dbgProdutos->setCurrentCell(linha, 0);
        }
    }
    edtCodigo->setFocus();
}

void TformVendaConferencia::confirma()
{
    const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Confirma Conferência?\r\rPara continuar a conferência escolha \"Cancelar\"."),
                                     QStringLiteral("Sim"), QStringLiteral("Não"), QStringLiteral("Cancelar"));
    if (r == 2) {
        reject();
        return;
    }
    // Nothing listed: nothing to stamp, and the check-out goes on.
    if (r != 1 || m_lista.isEmpty()) return;
    m_conferidas = GravaConferencia(m_idMovimento, m_lista, m_idFuncionario);
    accept();
}

void TformVendaConferencia::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        confirma();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !edtCodigo->hasFocus()) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TformVendaConferencia::eventFilter(QObject* o, QEvent* e)
{
    if (o == dbgProdutos && e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        const int linha = dbgProdutos->currentRow();
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && linha >= 0 && linha < m_lista.size()) {
            AlternaLinhaConferencia(m_lista[linha]);
            mostra();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void ConfereNota(int idMovimento)
{
    const QString ramo = PegaRamoAtividade().toUpper();
    if (ramo.contains(QStringLiteral("ASSISTENCIA TECNICA")) || ramo.contains(QStringLiteral("OFICINA MECANICA"))) return;
    const int funcionario = FuncionarioDoDireitoVenda(QStringLiteral("Conferência"), QStringLiteral("O botão \"Conferência\""));
    if (funcionario <= 0) return;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT APELIDO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {funcionario});
    TformVendaConferencia janela(QApplication::activeWindow(), idMovimento, funcionario, q.next() ? q.value(0).toString().trimmed() : QString());
    Dialogos::Modal(janela);
}
