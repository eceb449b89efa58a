/*
 * Prints a member's documents, edits the texts they use and prints letter models, all from one
 * dialog. The main button builds the chosen document from the member, the vehicle and up to three
 * plates and opens it in a preview. Two group boxes start hidden and are shown on demand: one
 * loads and saves the document texts, the other picks a letter model. Each has its own cancel
 * button that only hides it, while btnCancelar closes the dialog. The member and vehicle are fixed
 * at construction.
 */
#include "verticals/cooperative/formCopImpDocto.h"

#include "framework/MenuPrincipal.h"
#include "framework/dmSYS.h"
#include "registers/clientes/formCliforTextoCarta.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/cooperative/DocumentosAssociado.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace Cooperativa;

TformCopImpDocto::TformCopImpDocto(QWidget* owner, int idCliFor, int codVeiculo, const QString& tipo)
    : QDialog(owner), m_cliente(idCliFor), m_veiculo(codVeiculo)
{
    setObjectName(QStringLiteral("formCopImpDocto"));
    setWindowTitle(QStringLiteral("Imprime Cadastro/Recibo/Certificado"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbTipo = Nomeado(new QComboBox(this), "cbTipo");
    // The position of each entry is its document type: btnImprimir casts currentIndex() to
    // TipoDocumento, so "Recibo" at index 1 prints as TipoDocumento(1). Reordering, sorting or
    // inserting entries here without the same change in the enum would print another document than
    // the one named.
    cbTipo->addItems({QStringLiteral("Contrato"), QStringLiteral("Recibo"), QStringLiteral("Certificado"), QStringLiteral("Carta de Exclusão"),
                      QStringLiteral("Termo de filiação"), QStringLiteral("Termo de inscrição")});
    // Selects by the visible text, so callers must pass a label exactly as listed above. A text
    // that matches none leaves the first entry, "Contrato", selected.
    cbTipo->setCurrentText(tipo);
    f->addRow(QStringLiteral("Tipo de Impressão"), cbTipo);
    auto* veiculos = new QGroupBox(QStringLiteral("Veículos"), this);
    auto* fv = new QFormLayout(veiculos);
    edtPlaca1 = Nomeado(new QLineEdit(veiculos), "edtPlaca1");
    edtPlaca2 = Nomeado(new QLineEdit(veiculos), "edtPlaca2");
    edtPlaca3 = Nomeado(new QLineEdit(veiculos), "edtPlaca3");
    fv->addRow(QStringLiteral("Placa 1"), edtPlaca1);
    fv->addRow(QStringLiteral("Placa 2"), edtPlaca2);
    fv->addRow(QStringLiteral("Placa 3"), edtPlaca3);
    f->addRow(veiculos);
    v->addLayout(f);
    gbConfiguracoes = Nomeado(new QGroupBox(QStringLiteral("Configurações"), this), "gbConfiguracoes");
    auto* fc = new QFormLayout(gbConfiguracoes);
    memCertificado = Nomeado(new QPlainTextEdit(gbConfiguracoes), "memCertificado");
    edtContrato1 = Nomeado(new QLineEdit(gbConfiguracoes), "edtContrato1");
    edtContrato1->setMaxLength(100);
    memContrato2 = Nomeado(new QPlainTextEdit(gbConfiguracoes), "memContrato2");
    memContrato3 = Nomeado(new QPlainTextEdit(gbConfiguracoes), "memContrato3");
    fc->addRow(QStringLiteral("Certificado"), memCertificado);
    fc->addRow(QStringLiteral("Ficha de Cadastro"), edtContrato1);
    fc->addRow(QStringLiteral("Cláusulas (antes das assinaturas)"), memContrato2);
    fc->addRow(QStringLiteral("Cláusulas (depois das assinaturas)"), memContrato3);
    auto* bc = new QHBoxLayout;
    btnConfirma = Nomeado(new QPushButton(QStringLiteral("Confirma"), gbConfiguracoes), "btnConfirma");
    btnCancela = Nomeado(new QPushButton(QStringLiteral("Cancela"), gbConfiguracoes), "btnCancela");
    bc->addStretch();
    bc->addWidget(btnConfirma);
    bc->addWidget(btnCancela);
    fc->addRow(bc);
    // A hidden widget takes no room in the layout, so the dialog opens with just the type, the
    // plates and the buttons.
    gbConfiguracoes->hide();
    v->addWidget(gbConfiguracoes);
    gbOutros = Nomeado(new QGroupBox(QStringLiteral("Imprimir Outros documentos"), this), "gbOutros");
    auto* fo = new QFormLayout(gbOutros);
    cbModelo = Nomeado(new QComboBox(gbOutros), "cbModelo");
    btnCadCartas = Nomeado(new QPushButton(QStringLiteral("..."), gbOutros), "btnCadCartas");
    btnCadCartas->setToolTip(QStringLiteral("Cadastro de Cartas"));
    auto* lm = new QHBoxLayout;
    lm->addWidget(cbModelo, 1);
    lm->addWidget(btnCadCartas);
    fo->addRow(QStringLiteral("Modelo"), lm);
    btnImprimeOutro = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), gbOutros), "btnImprimeOutro");
    btnCancelaOutro = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), gbOutros), "btnCancelaOutro");
    auto* bo = new QHBoxLayout;
    bo->addStretch();
    bo->addWidget(btnImprimeOutro);
    bo->addWidget(btnCancelaOutro);
    fo->addRow(bo);
    gbOutros->hide();
    v->addWidget(gbOutros);
    btnOutros = Nomeado(new QPushButton(QStringLiteral("&Imprimir Outros Documentos"), this), "btnOutros");
    auto* b = new QHBoxLayout;
    b->addWidget(btnOutros);
    btnConfiguracoes = Nomeado(new QPushButton(QStringLiteral("Confi&gurações"), this), "btnConfiguracoes");
    btnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), this), "btnImprimir");
    btnCancelar = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), this), "btnCancelar");
    b->addWidget(btnConfiguracoes);
    b->addStretch();
    // Covers the buttons inside the group boxes too, as they belong to the same dialog: otherwise
    // Enter in a plate field could press one of them.
    for (QPushButton* p : {btnConfiguracoes, btnImprimir, btnCancelar, btnConfirma, btnCancela, btnOutros, btnCadCartas, btnImprimeOutro, btnCancelaOutro})
        p->setAutoDefault(false);
    b->addWidget(btnImprimir);
    b->addWidget(btnCancelar);
    v->addLayout(b);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // The plates are passed as typed, empty ones included, in the order 1, 2, 3. The date
            // comes from DataServidor(), not from the clock of this machine.
            const Documento d = MontaDocumento(Cooperativa::TipoDocumento(cbTipo->currentIndex()), m_cliente, m_veiculo,
                                               {edtPlaca1->text(), edtPlaca2->text(), edtPlaca3->text()}, DataServidor());
            Relatorio::Saida::previa(ImprimeDocumento(d), d.titulo);
        });
    });
    connect(btnConfiguracoes, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // Read again at each opening of the box, so edits dropped with btnCancela do not come
            // back, and texts saved elsewhere in the meantime are seen. A click while the box is
            // already open also replaces what was typed.
            const TextosDocumentos t = LeTextosDocumentos();
            memCertificado->setPlainText(t.certificado);
            edtContrato1->setText(t.contrato1);
            memContrato2->setPlainText(t.contrato2);
            memContrato3->setPlainText(t.contrato3);
            gbConfiguracoes->show();
        });
    });
    connect(btnConfirma, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // The values are given by position: certificate, contract 1, contract 2, contract 3.
            // Three of them come from similar multi-line fields, so a swapped pair would compile
            // and store the texts in each other's place.
            GravaTextosDocumentos({memCertificado->toPlainText(), edtContrato1->text(), memContrato2->toPlainText(), memContrato3->toPlainText()});
            // Reached only if saving did not throw; on an exception the box stays open and the
            // typed texts are kept.
            gbConfiguracoes->hide();
        });
    });
    connect(btnCancela, &QPushButton::clicked, gbConfiguracoes, &QWidget::hide);
    // The letter models, read again after their register was opened.
    auto modelos = [this] {
        // Must be read before clear(), which loses the selection. At the first call the list is
        // empty and this gives 0, the code of the blank entry.
        const int atual = cbModelo->currentData().toInt();
        cbModelo->clear();
        // The blank entry carries code 0, so that no model is chosen by default and
        // btnImprimeOutro can tell that nothing was picked.
        cbModelo->addItem(QString(), 0);
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCARTA, NOME FROM CLF_CARTA ORDER BY NOME"));
        while (q.next()) cbModelo->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
        // If model 12 was selected and still exists, it is selected again wherever its name now
        // sorts; if it was deleted, findData gives -1 and the blank entry is taken.
        const int k = cbModelo->findData(atual);
        cbModelo->setCurrentIndex(k >= 0 ? k : 0);
    };
    // The lambda is captured by copy because it is a local of the constructor, which has returned
    // long before the button is clicked.
    connect(btnOutros, &QPushButton::clicked, this, [this, modelos] {
        ExecutaAcao([this, modelos] {
            modelos();
            gbOutros->show();
        });
    });
    // The list is reloaded after the register's action returns, so a letter just added can be
    // chosen at once.
    connect(btnCadCartas, &QPushButton::clicked, this, [modelos] {
        ExecutaAcao([modelos] {
            MenuPrincipal::Executa(QStringLiteral("actCadCartasExecute"));
            modelos();
        });
    });
    connect(btnImprimeOutro, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int modelo = cbModelo->currentData().toInt();
            // Catches the blank entry, and also an empty list, where currentData() is invalid and
            // reads as 0.
            if (modelo <= 0) {
                Dialogos::MostraAviso(QStringLiteral("Escolha o Modelo!"));
                return;
            }
            TextoCarta::Pedido pedido;
            pedido.tipo = QStringLiteral("TG");
            // The letter is printed for the member alone: neither the vehicle nor the typed plates
            // are passed.
            ImprimeCartaCliFor(this, modelo, m_cliente, pedido);
        });
    });
    connect(btnCancelaOutro, &QPushButton::clicked, gbOutros, &QWidget::hide);
}
