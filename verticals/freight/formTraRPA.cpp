/*
 * Collects the filters for the owners' receipts and opens their preview. The constructor fills the
 * fields with today's date and the list of owners, and a second constructor narrows them to one
 * freight. Imprime then turns the fields into a FiltroRecibo, checks the dates, and lays out the
 * first part of the report before it decides whether there is anything to show.
 */
#include "verticals/freight/formTraRPA.h"

#include "framework/dmSYS.h"
#include "platform/report/PreviaProgressiva.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/freight/CampoData.h"
#include "verticals/freight/ConsultaFrete.h"
#include "verticals/freight/DadosFrete.h"
#include "verticals/freight/ReciboAutonomo.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Frete;

TFormTraRPA::TFormTraRPA(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormTraRPA"));
    setWindowTitle(QStringLiteral("Recibo de Pagamento de Autônomo"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbCliente = Nomeado(new QComboBox(this), "cbCliente");
    dtInicial = NovoCampoData(this, "dtInicial");
    dtFinal = NovoCampoData(this, "dtFinal");
    dtRecibo = NovoCampoData(this, "dtRecibo");
    cbVias = Nomeado(new QComboBox(this), "cbVias");
    cbVias->addItems({QStringLiteral("1 via"), QStringLiteral("2 vias")});
    edtNumeroFrete = Nomeado(new QLineEdit(this), "edtNumeroFrete");
    cbPessoa = Nomeado(new QComboBox(this), "cbPessoa");
    cbPessoa->addItems({QStringLiteral("Física"), QStringLiteral("Jurídica"), QStringLiteral("Todos")});
    cbPessoa->setCurrentIndex(2);
    cbSituacao = Nomeado(new QComboBox(this), "cbSituacao");
    cbSituacao->addItems({QStringLiteral("Ativa"), QStringLiteral("Encerrada")});
    cbSituacao->setCurrentIndex(1);
    f->addRow(QStringLiteral("Cliente:"), cbCliente);
    f->addRow(QStringLiteral("Dt Inicial"), dtInicial);
    f->addRow(QStringLiteral("Dt Final"), dtFinal);
    f->addRow(QStringLiteral("Dt Recibo"), dtRecibo);
    f->addRow(QStringLiteral("Nº vias"), cbVias);
    f->addRow(QStringLiteral("Nº Lanc.Frete"), edtNumeroFrete);
    f->addRow(QStringLiteral("Pessoa"), cbPessoa);
    f->addRow(QStringLiteral("Situação"), cbSituacao);
    v->addLayout(f);
    auto* b = new QHBoxLayout;
    btnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), this), "btnImprimir");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    btnImprimir->setAutoDefault(false);
    btnFechar->setAutoDefault(false);
    b->addStretch();
    b->addWidget(btnImprimir);
    b->addWidget(btnFechar);
    v->addLayout(b);
    EnterComoTab(this);
    ExecutaAcao([this] {
        // One date from the server fills the three fields, so they agree with each other whatever
        // this machine's clock says.
        const QDate hoje = DataServidor();
        for (QLineEdit* d : {dtInicial, dtFinal, dtRecibo}) MostraData(d, hoje);
        // The blank owner carries code 0 and stands first, so it is the choice when the window
        // opens and the fallback for an owner not in the list.
        cbCliente->addItem(QString(), 0);
        for (const ItemLista& i : Proprietarios()) cbCliente->addItem(i.nome, i.id);
    });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Imprime(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

// The delegated constructor has already created the fields and loaded the owners, which findData
// below depends on. The receipt date is left at today; only the period moves to the freight's day.
TFormTraRPA::TFormTraRPA(QWidget* owner, int codFrete) : TFormTraRPA(owner)
{
    ExecutaAcao([this, codFrete] {
        const Frete::Frete f = CarregaFrete(codFrete);
        MostraData(dtInicial, f.data);
        MostraData(dtFinal, f.data);
        edtNumeroFrete->setText(QString::number(f.numero));
        const int k = cbCliente->findData(f.codProprietario);
        cbCliente->setCurrentIndex(k >= 0 ? k : 0);
        // Status "A" selects "Ativa"; any other status selects "Encerrada".
        cbSituacao->setCurrentIndex(f.status == QLatin1String("A") ? 0 : 1);
        cbPessoa->setCurrentIndex(2);
    });
}

void TFormTraRPA::Imprime()
{
    FiltroRecibo f;
    f.idProprietario = cbCliente->currentData().toInt();
    f.inicio = LeData(dtInicial);
    f.fim = LeData(dtFinal);
    f.dataRecibo = LeData(dtRecibo);
    // The three dates are required. Stopping here keeps an invalid date out of the filter and
    // leaves the window open for correction.
    if (!f.inicio.isValid() || !f.fim.isValid() || !f.dataRecibo.isValid()) {
        Dialogos::MostraAviso(QStringLiteral("Informe datas válidas!"));
        return;
    }
    // Index 0 is one copy and index 1 is two. In the next line, a blank or non-numeric freight
    // number becomes 0.
    f.vias = cbVias->currentIndex() + 1;
    f.numeroFrete = edtNumeroFrete->text().trimmed().toInt();
    f.pessoa = cbPessoa->currentIndex() == 0 ? QStringLiteral("F") : cbPessoa->currentIndex() == 1 ? QStringLiteral("J") : QString();
    f.situacao = cbSituacao->currentIndex() == 0 ? QStringLiteral("A") : QStringLiteral("F");
    // The preview opens on the first receipts while the other owners are read.
    Relatorio::Definicao d = DefinicaoRecibos(f, LeEmpresaRecibo());
    // The data source is shared before d is moved into the layout, because d can't be relied on
    // afterwards.
    const std::shared_ptr<const Relatorio::FonteDados> recibos = d.dados;
    Relatorio::DiagramacaoProgressiva dg(std::move(d));
    dg.preparaAte(1);
    // The count is looked at only after the first part has been prepared, since the rows are read
    // as the layout advances. It answers whether there are receipts, not how many.
    if (recibos->linhas() == 0) {
        Dialogos::MostraAviso(QStringLiteral("Nenhum frete do período para os filtros escolhidos."));
        return;
    }
    Relatorio::Saida::previa(dg, windowTitle());
}
