/*
 * Lists the invoices of a period, entries or exits according to TipoES, with a separate path for
 * the list of products by PIS/COFINS code. The constructor builds the filters, and the print
 * button copies them into a Filtro, mostly as list positions and radio ids, so the order of the
 * options is part of the logic. Notes are read in packets and written by an Escrita, to the
 * printer in one go or to a preview that asks for more as it needs it. The product list is
 * previewed as a graphic report and can then be saved as two files.
 */
#include "fiscal/listagens/formEstoqueRelNotas.h"

#include "fiscal/listagens/ComponentesListagens.h"
#include "fiscal/listagens/RelatorioNotas.h"
#include "framework/DestinoTexto.h"
#include "framework/ModeloRelatorio.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/Sessao.h"
#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "framework/formRelVideo.h"
#include "platform/core/ArquivoAtomico.h"
#include "platform/core/Codificacao.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/windows/Caminhos.h"
#include "platform/ui/Dialogos.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <memory>
#include <tuple>

namespace {

// The caller later reads the choice as an index, so the order of the items matters as much as
// their text.
QComboBox* lista(QWidget* dono, const QString& nome, const QStringList& itens, int padrao)
{
    auto* c = new QComboBox(dono);
    c->setObjectName(nome);
    c->addItems(itens);
    c->setCurrentIndex(padrao);
    return c;
}

// A lookup list: "none" first, then the rows of the statement (key, text).
QComboBox* consulta(QWidget* dono, const QString& nome, const QString& sql)
{
    auto* c = new QComboBox(dono);
    c->setObjectName(nome);
    // The blank entry carries the key 0, which the filter receives when nothing is chosen.
    c->addItem(QString(), 0);
    try {
        // Columns are taken by position: the statement must select the integer key first and the
        // text second.
        QSqlQuery q = dmSYS->Executa(sql);
        while (q.next()) c->addItem(q.value(1).toString(), q.value(0).toInt());
    } catch (const std::exception&) {
    }
    return c;
}

// Hands the new button group back through the last parameter, while the box is the return value to
// be laid out. Each button's id is its position in the list, so checkedId gives the index of the
// chosen text.
QGroupBox* grupoRadios(QWidget* dono, const QString& titulo, const QString& prefixo, const QStringList& itens, int padrao, QButtonGroup*& grupo)
{
    auto* g = new QGroupBox(titulo, dono);
    grupo = new QButtonGroup(g);
    auto* l = new QVBoxLayout(g);
    for (int i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(itens[i], g);
        r->setObjectName(prefixo + QString::number(i));
        grupo->addButton(r, i);
        l->addWidget(r, 0, Qt::AlignLeft);
    }
    // The default must be a valid position: button() returns null for an unknown id.
    grupo->button(padrao)->setChecked(true);
    return g;
}

} // namespace

TformEstoqueRelNotas::TformEstoqueRelNotas(QWidget* parent, QChar tipoES) : QDialog(parent), TipoES(tipoES)
{
    setObjectName(QStringLiteral("formEstoqueRelNotas"));
    // Only 'E' means entries here; any other letter gets the title for exits.
    setWindowTitle(tipoES == QLatin1Char('E') ? QStringLiteral("Relação das Notas Fiscais de Entrada")
                                              : QStringLiteral("Relação das Notas Fiscais de Saída"));
    dtpDatai = CampoData(this, QStringLiteral("dtpDatai"));
    dtpDataf = CampoData(this, QStringLiteral("dtpDataf"));
    // Opens on "Movimento"; position 0, "Emissão", is what turns on porEmissao in the filter.
    cbData = lista(this, QStringLiteral("cbData"), {QStringLiteral("Emissão"), QStringLiteral("Movimento")}, 1);
    cbOrdem = lista(this, QStringLiteral("cbOrdem"), {QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Movimento"), QStringLiteral("Número")}, 0);
    cbSit = lista(this, QStringLiteral("cbSit"), {QStringLiteral("Ativas"), QStringLiteral("Encerradas"), QStringLiteral("Todas")}, 1);
    cbTipo2 = lista(this, QStringLiteral("cbTipo2"), {QStringLiteral("Serviços"), QStringLiteral("Peças"), QStringLiteral("Todas")}, 2);
    cbTipo = lista(this, QStringLiteral("cbTipo"), {QStringLiteral("Contábil"), QStringLiteral("Não Contábil"), QStringLiteral("Todas")}, 0);
    dblCC = consulta(this, QStringLiteral("dblCC"), QStringLiteral("SELECT CODCENTROCUSTO, NOME FROM GER_CENTROCUSTO ORDER BY NOME"));
    // Joining a null in SQL makes the whole text null, hence the COALESCE: a code without a
    // description still shows as the code followed by ";".
    dblCFOP = consulta(this, QStringLiteral("dblCFOP"), QStringLiteral("SELECT CODCFOP, TRIM(CFOP) || ';' || COALESCE(NATUREZA, '') FROM ENS_CFOP ORDER BY CFOP"));
    dblTipoNota = consulta(this, QStringLiteral("dblTipoNota"), QStringLiteral("SELECT CODMODELONF, NOME FROM ENS_MODELONF ORDER BY NOME"));
    chbHist = new QCheckBox(QStringLiteral("Imprimir Comprador"), this);
    chbHist->setObjectName(QStringLiteral("chbHist"));
    chbPbruto = new QCheckBox(QStringLiteral("Sair preço bruto "), this);
    chbPbruto->setObjectName(QStringLiteral("chbPbruto"));
    eCli = new QLineEdit(this);
    eCli->setObjectName(QStringLiteral("eCli"));
    eComp = new QLineEdit(this);
    eComp->setObjectName(QStringLiteral("eComp"));
    // textEdited comes from the user's typing and not from setText, so the handler doesn't call
    // itself. setText moves the cursor to the end, so its position is put back: a letter typed
    // after the second character of "ABCD" leaves the cursor at 3, not at 5.
    for (QLineEdit* e : {eCli, eComp})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });
    auto* gNota = grupoRadios(this, QStringLiteral("Tipo de Relatório"), QStringLiteral("rbNota"),
                              {QStringLiteral("Notas"), QStringLiteral("Empréstimos"), QStringLiteral("Cupons Fiscais")}, 0, rgNota);
    if (tipoES == QLatin1Char('E')) rgNota->button(2)->hide();   // coupons are exits only
    auto* gPessoa = grupoRadios(this, QStringLiteral("Tipo de pessoa"), QStringLiteral("rbPessoa"),
                                {QStringLiteral("Física"), QStringLiteral("Jurídica"), QStringLiteral("Todas")}, 2, rgPessoa);
    // The ids 0 to 6 are cast straight to RelatorioNotas::Modelo when printing. An option added or
    // moved here needs the same change in that enum.
    auto* gMod = grupoRadios(this, QStringLiteral("Modelo"), QStringLiteral("rbMod"),
                             {QStringLiteral("Completo"), QStringLiteral("Resumido/CFOP"), QStringLiteral("Resumido"), QStringLiteral("Completo/ìtens"),
                              QStringLiteral("Resumido/Serviço"), QStringLiteral("Resumido/OS"), QStringLiteral("Apenas Produtos")},
                             0, rgMod);
    // The product codes of the product list, digits only.
    gbPisCofins = new QGroupBox(QStringLiteral(" PIS/COFINS "), this);
    gbPisCofins->setObjectName(QStringLiteral("gbPisCofins"));
    auto* lpc = new QFormLayout(gbPisCofins);
    // Goes through the addresses of the two member pointers, so that one body creates both fields
    // and stores them. The validator keeps letters out but accepts an empty text, which is why
    // ListaProdutos tests for that itself.
    for (auto [edit, nome, rotulo] : {std::tuple{&editCodPIS, "editCodPIS", "PIS"}, std::tuple{&editCodCOFINS, "editCodCOFINS", "COFINS"}}) {
        *edit = new QLineEdit(QStringLiteral("4"), gbPisCofins);
        (*edit)->setObjectName(QLatin1String(nome));
        (*edit)->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), *edit));
        lpc->addRow(QLatin1String(rotulo), *edit);
    }
    const auto habilitaPisCofins = [this] { gbPisCofins->setEnabled(rgMod->checkedId() == int(RelatorioNotas::Modelo::ApenasProdutos)); };
    // idToggled fires for the button that goes off as well as for the one that goes on. The lambda
    // ignores which it was and looks at the checked id, so the second call settles the state.
    connect(rgMod, &QButtonGroup::idToggled, this, habilitaPisCofins);
    // The default model was checked before the connection existed, so the first state has to be
    // set by hand.
    habilitaPisCofins();
    btnImpMatricial = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnImpMatricial->setObjectName(QStringLiteral("btnImpMatricial"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    for (QPushButton* b : {btnImpMatricial, btnFechar}) b->setAutoDefault(false);

    auto* lblTipo = new QLabel(QStringLiteral("Classificação"), this);
    // The classification stays "Contábil" for profiles that must not see it.
    const ParametrosLidos p({QStringLiteral("UT_PERFIL_INVISIVEL"), QStringLiteral("GE_SOMENTE_FI")});
    // A value of 0 hides nothing: the profile has to be above 0 and equal to the session's. With 7
    // in the parameter, profile 7 loses the field and profile 3 keeps it, unless GE_SOMENTE_FI is
    // on, which hides it for everyone.
    const int invisivel = p.Inteiro(QStringLiteral("UT_PERFIL_INVISIVEL"));
    if ((invisivel > 0 && invisivel == sessao().CodPerfil) || p[QStringLiteral("GE_SOMENTE_FI")].Ligado()) {
        lblTipo->hide();
        // Hiding leaves the index at its default 0, so the filter still receives "Contábil".
        cbTipo->hide();
    }
    auto* g = new QGridLayout;
    int l = 0;
    // Adds one row of label and field and moves the counter on, so the order of the calls is the
    // order on screen. A ready-made label can be passed when the code needs to hold on to it, as
    // with the one hidden above.
    auto par = [&](const QString& rotulo, QWidget* a, QLabel* r = nullptr) {
        g->addWidget(r ? r : new QLabel(rotulo, this), l, 0);
        g->addWidget(a, l++, 1);
    };
    par(QStringLiteral("Data Inicial"), dtpDatai);
    par(QStringLiteral("Data Final"), dtpDataf);
    par(QStringLiteral("Data"), cbData);
    par(QStringLiteral("Ordem"), cbOrdem);
    par(QStringLiteral("Situação"), cbSit);
    par(QStringLiteral("Tipo"), cbTipo2);
    par(QString(), cbTipo, lblTipo);
    par(QStringLiteral("Centro de Custo"), dblCC);
    par(QStringLiteral("Fornecedor"), eCli);
    par(QStringLiteral("Comprador"), eComp);
    par(QStringLiteral("CFOP"), dblCFOP);
    par(QStringLiteral(" Tipo Nota"), dblTipoNota);
    g->addWidget(chbHist, l++, 0, 1, 2);
    g->addWidget(chbPbruto, l++, 0, 1, 2);
    auto* grupos = new QHBoxLayout;
    grupos->addWidget(gNota);
    grupos->addWidget(gPessoa);
    grupos->addWidget(gMod);
    grupos->addWidget(gbPisCofins, 0, Qt::AlignTop);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnImpMatricial);
    botoes->addWidget(btnFechar);
    auto* v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(grupos);
    v->addLayout(botoes);
    connect(eCli, &QLineEdit::editingFinished, this, &TformEstoqueRelNotas::eCliExit);
    connect(btnImpMatricial, &QPushButton::clicked, this, &TformEstoqueRelNotas::btnImpMatricialClick);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

// Resolves the typed supplier name to IdFornecedor when the field is left. An empty text means no
// supplier filter.
void TformEstoqueRelNotas::eCliExit()
{
    const QString texto = eCli->text().trimmed();
    if (texto == m_nomeAnterior) return;
    // Stored before the lookup, so a second editingFinished with the same text returns at the test
    // above.
    m_nomeAnterior = texto;
    if (texto.isEmpty()) {
        IdFornecedor = 0;
        return;
    }
    IdFornecedor = ServicosCliFor::Acha(texto, QStringLiteral("F"));
    if (IdFornecedor <= 0) {
        IdFornecedor = 0;
        // The mark makes the next comparison fail. If "ABC" is not found and the field is left
        // with "ABC" again, the search runs again and does not pass as unchanged.
        m_nomeAnterior = QStringLiteral("#");
        eCli->setFocus();
    }
}

// Builds the filter from the fields, then sends it to the product list or to the note report. The
// first packet is read before any question about the output, so an empty period ends with a
// message alone.
void TformEstoqueRelNotas::btnImpMatricialClick()
{
    using namespace RelatorioNotas;
    Filtro f;
    f.direcao = TipoES;
    f.notas = rgNota->checkedId();
    f.pessoa = rgPessoa->checkedId();
    f.tipo = cbTipo2->currentIndex();
    f.classificacao = cbTipo->currentIndex();
    // Asked only for "Não Contábil". Answer 1, "Sim", gives true; the other answers all count as
    // false.
    if (f.classificacao == 1)
        f.naoContabilTipo1 = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Sair NF tipo 1:"), QStringLiteral("Sim"),
                                                QStringLiteral("Não"), QStringLiteral("*")) == 1;
    f.inicio = dtpDatai->date();
    f.fim = dtpDataf->date();
    f.porEmissao = cbData->currentIndex() == 0;
    f.situacao = cbSit->currentIndex();
    f.centroCusto = dblCC->currentData().toInt();
    f.cfop = dblCFOP->currentData().toInt();
    f.modeloNota = dblTipoNota->currentData().toInt();
    // The text decides first: a blank field means no supplier, whatever IdFornecedor still holds.
    f.idCliFor = eCli->text().trimmed().isEmpty() ? 0 : IdFornecedor;
    f.comprador = eComp->text();
    f.ordem = cbOrdem->currentIndex();
    f.imprimeComprador = chbHist->isChecked();
    const Modelo modelo = Modelo(rgMod->checkedId());
    // The two flags follow from the model: "Resumido" sets the item quantity, and the complete and
    // CFOP models set the detailed data.
    f.quantidadeItens = modelo == Modelo::Resumido;
    f.dadosDetalhados = modelo == Modelo::Completo || modelo == Modelo::CompletoItens || modelo == Modelo::ResumidoCFOP;
    // The product list shares the filter but has its own output, so it leaves before the packet
    // reading starts.
    if (modelo == Modelo::ApenasProdutos) {
        ListaProdutos(f);
        return;
    }
    try {
        // The notes are read a packet at a time and written as they come: the preview opens on the
        // first page while the rest of the month is read.
        constexpr int kNotasPorPacote = 200;
        LeituraNotas leitura(f);
        std::vector<Nota> pacote = leitura.proximas(kNotasPorPacote);
        if (pacote.empty()) {
            Dialogos::Mensagem(QStringLiteral("Não há dados para as opções!"));
            return;
        }
        const int escolha = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de impressão:"),
                                               QStringLiteral("Imp.Matricial"), QStringLiteral("Vídeo"), QStringLiteral("J.Tinta/Laser"));
        // Anything outside 1 to 3 is not an output and ends the print. The test also guards the
        // cast to Saida below, whose values follow the order of the buttons.
        if (escolha < 1 || escolha > 3) return;
        if (escolha == 1 && !Dialogos::Confirma(QStringLiteral("Impressora está pronta?"))) return;
        const Saida saida = Saida(escolha);
        Contexto ctx{ModeloRelatorio::NomeEmpresa(), DataServidor(), eCli->text().trimmed(), chbPbruto->isChecked()};
        // Only the matrix output goes to the printer destination; both preview kinds write their
        // text to a fixed file.
        DocumentoTexto doc(saida == Saida::Matricial ? DestinoImpressaoTexto() : QStringLiteral("C:\\REL.TXT"));
        Escrita escrita(modelo, saida, f, ctx, doc);
        // Writes the packet read and reads the next; after the last note the totals, and the output
        // is closed (a preview closed before that leaves no half-written file).
        bool terminada = false;
        // With 450 notes, 200 are already read on entry. The first call writes them and reads 200
        // more, the second writes those and reads 50, and the third writes the 50, finds nothing
        // left, closes the output and returns false. It must not be called again after that, or
        // the totals would be written twice.
        const auto avanca = [&]() {
            for (const Nota& n : pacote) escrita.nota(n);
            // An empty packet is the sign of the end whether the reader already knew it or found
            // out only by reading again, as can happen when the last packet is exactly full.
            pacote = leitura.terminada() ? std::vector<Nota>() : leitura.proximas(kNotasPorPacote);
            if (pacote.empty()) {
                escrita.termina();
                doc.fecha();
                terminada = true;
            }
            return !terminada;
        };
        if (saida == Saida::Matricial) {
            // The condition does all the work; the printer output has no preview to wait for.
            while (avanca()) {
            }
            return;
        }
        // Writes the first packet so that the preview has lines to open with. A period that fits
        // in one packet may be finished here, and no continuation is then set.
        avanca();
        TformRelVideo video(this);
        video.Modo = saida == Saida::Video ? QStringLiteral("V") : QStringLiteral("I");
        video.Linhas = escrita.linhas();
        if (!terminada) {
            video.LarguraContinuacao = 134;   // the item lines of "Completo/ìtens"
            // Captures local objects by reference, which holds because the modal preview returns
            // before they go out of scope.
            video.Continuacao = [&](QStringList& mais) {
                // The writer keeps all its lines, so the old count marks where the new ones start.
                // With 1200 lines before and 1950 after, the 750 from index 1200 on are appended.
                const qsizetype antes = escrita.linhas().size();
                const bool continua = avanca();
                mais += escrita.linhas().mid(antes);
                return continua;
            };
        }
        Dialogos::Modal(video);
    } catch (const std::exception& e) {
        Dialogos::MostraErro(TraduzErroBanco(QString::fromStdString(e.what())));
    }
}

// Shows the products in a preview first and offers the export only after it; declining leaves no
// files behind.
void TformEstoqueRelNotas::ListaProdutos(const RelatorioNotas::Filtro& f)
{
    using namespace RelatorioNotas;
    // Both codes are required, because an empty text would turn into 0 in toInt. The focus goes to
    // the first one that is empty.
    if (editCodPIS->text().isEmpty() || editCodCOFINS->text().isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Informe os códigos de PIS e COFINS!"));
        (editCodPIS->text().isEmpty() ? editCodPIS : editCodCOFINS)->setFocus();
        return;
    }
    try {
        const std::vector<ItemProduto> itens = Produtos(f, editCodPIS->text().toInt(), editCodCOFINS->text().toInt());
        Relatorio::Saida::previa(RelatorioProdutos(itens), QStringLiteral("Relação de produtos"));
        if (!Dialogos::Confirma(QStringLiteral("Deseja exportar para o excel"))) return;
        // Both files written whole, or neither.
        ArquivoAtomico xls(Caminhos::mapeia(QStringLiteral("C:\\cdsItensNF.xls")));
        ArquivoAtomico txt(Caminhos::mapeia(QStringLiteral("C:\\cdsItensNF.TXT")));
        // Both files are opened before either gets a line, so a problem in opening the second
        // shows up before any writing.
        xls.abre();
        txt.abre();
        // Gives each line of both files the same encoding and line end.
        const auto bytes = [](const QString& s) { return Codificacao::paraWindows1252(s) + QByteArrayLiteral("\r\n"); };
        // The titles follow the order of the values joined in the loop below; a new column has to
        // go into both.
        xls.escreve(bytes(QStringLiteral("Código,NCM,Produto,PIS,COFINS,Nº.NF/CF,Dt.Emissão,CST,Vl.Uni.,Qtde.,Vl.Total")));
        const auto csv = [](QString v) {
            // Quotes a value that holds a comma or a quote and doubles the quotes inside: 1/2",
            // LONGO becomes "1/2"", LONGO". Other values stay bare.
            if (v.contains(QLatin1Char(',')) || v.contains(QLatin1Char('"'))) v = QLatin1Char('"') + v.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            return v;
        };
        for (const ItemProduto& i : itens) {
            // The amounts go through csv as well, since a comma in the formatted number would
            // split the column. The date has a fixed pattern without commas and needs no quoting.
            xls.escreve(bytes(QStringList{csv(i.codigo), csv(i.ncm), csv(i.descricao), csv(i.codPis), csv(i.codCofins), csv(i.numero),
                                          i.emissao.toString(QStringLiteral("dd/MM/yyyy")), csv(i.cst), csv(i.valorUnitario.formatado(2, true)),
                                          csv(i.quantidade.formatado(2, true)), csv(i.valorTotal.formatado(2, true))}
                                  .join(QLatin1Char(','))));
            txt.escreve(bytes(LinhaExportacao(i)));
        }
        // Reached only when all lines of both files were written; an exception above skips the
        // confirmation of the two together.
        ArquivoAtomico::ConfirmaConjunto({&xls, &txt});
        Dialogos::Mensagem(QStringLiteral("Arquivo gerado no C:\\cdsItensNF.xls e C:\\cdsItensNF.TXT separado por ;"));
    } catch (const std::exception& e) {
        Dialogos::MostraErro(TraduzErroBanco(QString::fromStdString(e.what())));
    }
}

// Puts the items into an in-memory table and lays out a report over it. Values are stored by
// position, so each row must follow the order of the column names, and the layout finds them by
// those same names.
Relatorio::Documento TformEstoqueRelNotas::RelatorioProdutos(const std::vector<RelatorioNotas::ItemProduto>& itens) const
{
    using namespace ::Relatorio;
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("CODIGO_PADRAO"), QStringLiteral("NCM"), QStringLiteral("DESCRICAO"),
                                                             QStringLiteral("CODPIS"), QStringLiteral("CODCOFINS"), QStringLiteral("NUMERO"),
                                                             QStringLiteral("DTEMISSAO"), QStringLiteral("CODCST"), QStringLiteral("VALORMERCADORIA"),
                                                             QStringLiteral("QUANTIDADE"), QStringLiteral("VALORTOTAL")});
    Currency total;
    for (const RelatorioNotas::ItemProduto& i : itens) {
        // Adds the amounts themselves, not the formatted texts that go into the table.
        total += i.valorTotal;
        dados->acrescenta({i.codigo, i.ncm, i.descricao, i.codPis, i.codCofins, i.numero, i.emissao.toString(QStringLiteral("dd/MM/yyyy")), i.cst,
                           i.valorUnitario.formatado(2, true), i.quantidade.formatado(2, true), i.valorTotal.formatado(2, true)});
    }
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Relação de produtos"), false);
    d.dados = dados;
    // The widths add up to 191. Widening one column means taking the space from another, or the
    // row grows past the total box, whose right edge is at 120 + 70 = 190.
    ModeloRelatorio::Colunas(d, {{"CODIGO_PADRAO", "Código", 22}, {"NCM", "NCM", 16}, {"DESCRICAO", "Produto", 47}, {"CODPIS", "PIS", 8},
                                 {"CODCOFINS", "COFINS", 14}, {"NUMERO", "Nº.NF/CF", 16}, {"DTEMISSAO", "Dt.Emissão", 17}, {"CODCST", "CST", 8},
                                 {"VALORMERCADORIA", "Vl.Uni.", 14, "", Alinhamento::Direita}, {"QUANTIDADE", "Qtde.", 12, "", Alinhamento::Direita},
                                 {"VALORTOTAL", "Vl.Total", 17, "", Alinhamento::Direita}},
                          4.5);
    // Done after Colunas, because the detail elements don't exist before it.
    for (auto& e : d.detalhe.elementos) e.fonte.pontos = 7;
    // Leaves room for the total, which starts at 1 and is 5 high, so it ends at 6 of 7.
    d.resumo.altura = 7;
    d.resumo.texto({120, 1, 70, 5}, QStringLiteral("Total:   R$") + total.formatado(2, true)).negrito().tamanho(9).alinha(Alinhamento::Direita);
    return diagrama(d);
}
