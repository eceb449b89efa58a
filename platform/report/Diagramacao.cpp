#include "platform/report/Diagramacao.h"
#include "platform/report/DiagramacaoProgressiva.h"

#include "platform/core/Espera.h"
#include "platform/report/CodigoBarras.h"
#include "platform/report/Formato.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>

namespace Relatorio {

// ---- Banda and Contexto -------------------------------------------------------------------------

Elemento& Banda::acrescenta(Elemento e)
{
    elementos.push_back(std::move(e));
    return elementos.back();
}

Elemento& Banda::texto(const QRectF& area, const QString& t)
{
    Elemento e;
    e.tipo = Elemento::Tipo::Texto;
    e.area = area;
    e.texto = t;
    return acrescenta(std::move(e));
}

Elemento& Banda::campo(const QRectF& area, const QString& c, const QString& mascara)
{
    Elemento e;
    e.tipo = Elemento::Tipo::Campo;
    e.area = area;
    e.campo = c;
    e.mascara = mascara;
    return acrescenta(std::move(e));
}

Elemento& Banda::expressao(const QRectF& area, std::function<QString(const Contexto&)> f)
{
    Elemento e;
    e.tipo = Elemento::Tipo::Expressao;
    e.area = area;
    e.expressao = std::move(f);
    return acrescenta(std::move(e));
}

Elemento& Banda::sistema(const QRectF& area, const QString& modelo)
{
    Elemento e;
    e.tipo = Elemento::Tipo::Sistema;
    e.area = area;
    e.texto = modelo;
    return acrescenta(std::move(e));
}

Elemento& Banda::soma(const QRectF& area, const QString& c, Escopo escopo, const QString& mascara, int nivel)
{
    Elemento e;
    e.tipo = Elemento::Tipo::Soma;
    e.area = area;
    e.campo = c;
    e.escopo = escopo;
    e.mascara = mascara;
    e.nivelGrupo = nivel;
    return acrescenta(std::move(e));
}

Elemento& Banda::contagem(const QRectF& area, Escopo escopo, int nivel)
{
    Elemento e;
    e.tipo = Elemento::Tipo::Contagem;
    e.area = area;
    e.escopo = escopo;
    e.nivelGrupo = nivel;
    return acrescenta(std::move(e));
}

Elemento& Banda::linha(const QPointF& de, const QPointF& ate, double espessura)
{
    Elemento e;
    e.tipo = Elemento::Tipo::Linha;
    e.area = QRectF(de, ate);
    e.espessura = espessura;
    return acrescenta(std::move(e));
}

Elemento& Banda::caixa(const QRectF& area, double espessura, bool preenchida)
{
    Elemento e;
    e.tipo = Elemento::Tipo::Caixa;
    e.area = area;
    e.espessura = espessura;
    e.preenchida = preenchida;
    return acrescenta(std::move(e));
}

Elemento& Banda::imagem(const QRectF& area, const QImage& img)
{
    Elemento e;
    e.tipo = Elemento::Tipo::Imagem;
    e.area = area;
    e.imagem = img;
    return acrescenta(std::move(e));
}

Elemento& Banda::codigoBarras(const QRectF& area, TipoBarras tipo, const QString& dados, const QString& c)
{
    Elemento e;
    e.tipo = Elemento::Tipo::CodigoBarras;
    e.area = area;
    e.barras = tipo;
    e.texto = dados;
    e.campo = c;
    return acrescenta(std::move(e));
}

double Banda::alturaPara(const Contexto& c) const
{
    return alturaDe ? alturaDe(c) : altura;
}

Banda& Banda::empilha(const Banda& outra)
{
    for (Elemento e : outra.elementos) {
        e.area.translate(0, altura);
        elementos.push_back(std::move(e));
    }
    altura += outra.altura;
    return *this;
}

QVariant Contexto::valor(const QString& campo) const
{
    return fonte && linha >= 0 ? fonte->valor(linha, campo) : QVariant();
}

const QVariant& Contexto::valor(const QString& campo, QVariant& copia) const
{
    if (fonte && linha >= 0) return fonte->valorEm(linha, campo, copia);
    copia = QVariant();
    return copia;
}

Currency Contexto::soma(const QString& campo, Escopo escopo, int nivel) const
{
    return somaDe ? somaDe(campo, escopo, nivel) : Currency();
}

int Contexto::contagem(Escopo escopo, int nivel) const
{
    return contagemDe ? contagemDe(escopo, nivel) : 0;
}

QSizeF Papel::tamanhoMm() const
{
    QSizeF s = personalizado.isValid() ? personalizado : QPageSize(tamanho).size(QPageSize::Millimeter);
    if (larguraBobina > 0) return QSizeF(larguraBobina, 0);
    if (orientacao == QPageLayout::Landscape) s.transpose();
    return s;
}

bool cabe(double y, double altura, double limite, bool paginaVazia)
{
    return paginaVazia || y + altura <= limite + 1e-6;
}

// ---- Layout -------------------------------------------------------------------------------------

// Named (not anonymous) because the progressive layout's state, a class of the header, holds one.
namespace diagramacao_interna {

// Running totals of one scope: the sums in the order of the report's summed columns.
struct Totais {
    std::vector<Currency> somas;
    int linhas = 0;
    void zera()
    {
        std::fill(somas.begin(), somas.end(), Currency());
        linhas = 0;
    }
};

// What the pages given back leave for the next ones: the room of their items, and their texts
// whose room the numbers of the next rows are written in (a long list formats a number per column
// of every row).
struct Sobras {
    std::vector<std::vector<ItemPagina>> itens;
    std::vector<QString> textos;

    // Keeps what `p` leaves; a page or two of room is enough, as pages are handed over, written
    // and given back in turn.
    void guarda(Pagina& p)
    {
        constexpr size_t MaximoItens = 2, MaximoTextos = 2048;
        constexpr qsizetype MaiorTexto = 64;   // a number's text, not a long description's
        for (ItemPagina& i : p.itens)
            if (textos.size() < MaximoTextos && i.texto.isDetached() && i.texto.capacity() <= MaiorTexto) textos.push_back(std::move(i.texto));
        if (itens.size() >= MaximoItens) return;
        p.itens.clear();
        itens.push_back(std::move(p.itens));
    }

    // A text to write in: one left, or none.
    QString texto()
    {
        if (textos.empty()) return {};
        QString t = std::move(textos.back());
        textos.pop_back();
        return t;
    }
};

class Diagramador {
public:
    // `retiradas`: pages already taken from the front of `saida` (a progressive layout hands its
    // finished pages over); the pages keep their place in the job. `sobras`: what pages given back
    // left, for the next pages.
    Diagramador(const Definicao& d, int indiceRelatorio, Documento& saida, const size_t& retiradas = nenhumaRetirada,
                Sobras* sobras = nullptr)
        : m_def(d), m_indice(indiceRelatorio), m_saida(saida), m_retiradas(retiradas), m_sobras(sobras)
    {
        m_emissao = d.emissao.isValid() ? d.emissao : Espera::agora();
        m_dataEmissao = m_emissao.date().toString(QStringLiteral("dd/MM/yyyy"));
        m_horaEmissao = m_emissao.time().toString(QStringLiteral("HH:mm:ss"));
        m_tamanho = d.papel.tamanhoMm();
        m_bobina = d.papel.larguraBobina > 0;
        m_chaves.resize(d.grupos.size());
        m_chavesTexto.resize(d.grupos.size());
        m_abertos.assign(d.grupos.size(), false);
        coletaCamposSomados();
        Totais zerados;
        zerados.somas.resize(m_camposSomados.size());
        m_grupos.assign(d.grupos.size(), zerados);
        m_totalPagina = m_totalRelatorio = zerados;
    }

    // Starts the report's first page.
    void inicia()
    {
        m_primeira = int(m_retiradas + m_saida.paginas.size());
        iniciaPagina();
    }

    // Places the next detail row (with the group bands around it), reading the source's next
    // packet when every row read so far is placed. False when no row is left.
    bool proximaLinha()
    {
        const FonteDados* fonte = m_def.dados.get();
        const int linha = m_anterior + 1;
        if (!fonte) return false;
        // a source read in packets reads its next one once every row read so far is placed
        while (linha >= fonte->linhas())
            if (!fonte->leMais()) return false;
        const Contexto atual = contexto(fonte, linha);
        // the outermost level whose key changed closes the inner groups and reopens them
        int quebra = int(m_def.grupos.size());
        for (size_t g = 0; g < m_def.grupos.size(); ++g) {
            if (m_anterior < 0 || !mesmaChave(g, atual)) {
                quebra = int(g);
                break;
            }
        }
        for (size_t g = size_t(quebra); g < m_def.grupos.size(); ++g) m_abertos[g] = false;
        if (m_anterior >= 0 && quebra < int(m_def.grupos.size())) fechaGrupos(quebra, contexto(fonte, m_anterior));
        m_fonteAtual = fonte;
        m_linhaAtual = linha;
        for (size_t g = size_t(quebra); g < m_def.grupos.size(); ++g) {
            guardaChave(g, atual);
            m_grupos[g].zera();
            if (m_anterior >= 0 && m_def.grupos[g].novaPagina && !m_paginaVazia) quebraPagina();
            // a group header never stays alone at the foot of a page: it keeps the first row
            coloca(m_def.grupos[g].cabecalho, atual, m_def.detalhe.altura);
            m_abertos[g] = true;
        }
        coloca(m_def.detalhe, atual, alturaFechamento(atual));
        m_detalheNaPagina = true;
        acumula(fonte, linha);
        for (const SubDetalhe& sub : m_def.subDetalhes) subDetalhe(sub, atual);
        m_anterior = linha;
        return true;
    }

    // After the last row: the group footers, the summary, the last page's footer and the page
    // totals of every page of the report.
    void termina()
    {
        const FonteDados* fonte = m_def.dados.get();
        const Contexto ultimo = m_anterior >= 0 ? contexto(fonte, m_anterior) : contexto(nullptr, -1);
        m_detalheTerminado = true;
        m_abertos.assign(m_def.grupos.size(), false);
        fechaDetalhe();
        if (m_anterior >= 0) fechaGrupos(0, ultimo);
        coloca(m_def.resumo, ultimo);
        terminaPagina();
        preencheNumeros();
    }

    void executa()
    {
        inicia();
        while (proximaLinha()) {
        }
        termina();
    }

    // Texts placed so far that wait for the page count: (page in the job, item), in page order.
    const std::vector<std::pair<size_t, size_t>>& pendentes() const { return m_pendentes; }

    // Pages were taken from the front of the output: the page being filled moved.
    void paginasRetiradas()
    {
        if (m_pagina) m_pagina = &m_saida.paginas.back();
    }

private:
    static constexpr size_t nenhumaRetirada = 0;
    const Definicao& m_def;
    int m_indice;
    Documento& m_saida;
    const size_t& m_retiradas;
    Sobras* m_sobras;
    QString m_sobra;   // taken from m_sobras, not written in yet
    QDateTime m_emissao;
    QString m_dataEmissao, m_horaEmissao;   // {data} and {hora}, written once for every page
    QSizeF m_tamanho;
    bool m_bobina = false;
    int m_primeira = 0;
    int m_anterior = -1;               // the last detail row placed (-1 = none yet)
    Pagina* m_pagina = nullptr;
    double m_y = 0;
    bool m_paginaVazia = true;
    bool m_detalheTerminado = false;   // every detail row placed: later pages continue the summary
    std::vector<Totais> m_grupos;
    std::vector<QVariant> m_chaves;
    std::vector<QString> m_chavesTexto;                    // of the groups with a text key
    QString m_chaveNova;                                   // the room the row's text keys are written in
    std::vector<bool> m_abertos;                           // groups whose header stands, run not closed
    const FonteDados* m_fonteAtual = nullptr;              // the detail row being placed
    int m_linhaAtual = -1;
    Totais m_totalPagina, m_totalRelatorio;
    std::vector<QString> m_camposSomados;                  // upper case, each once
    std::vector<Currency> m_valoresSomados;                // the summed columns of the row being placed
    size_t m_itensPorPagina = 0;                           // the most items a page of the report held so far
    std::vector<std::pair<size_t, size_t>> m_pendentes;   // (page, item) texts with {pagina}/{paginas}
    const FonteDados* m_ultimaFonte = nullptr;             // the last detail row placed
    int m_ultimaLinha = -1;
    bool m_detalheNaPagina = false;                        // a detail row stands on this page, not yet closed

    double alturaFechamento(const Contexto& c) const
    {
        const Banda& f = m_def.fechamentoDetalhe;
        if (f.imprimeSe && !f.imprimeSe(c)) return 0;
        return qMax(0.0, f.alturaPara(c));
    }

    // Closes the detail rows of the page (the room was kept when each row was placed).
    void fechaDetalhe()
    {
        if (!m_detalheNaPagina) return;
        m_detalheNaPagina = false;
        emite(m_def.fechamentoDetalhe, contexto(m_ultimaFonte, m_ultimaLinha));
    }

    double limite() const
    {
        if (m_bobina) return std::numeric_limits<double>::max() / 4;
        return m_tamanho.height() - m_def.papel.margemBase - alturaRodape();
    }

    // Room the page footer takes on the current page (none where it does not print).
    double alturaRodape() const
    {
        const Banda& r = m_def.rodapePagina;
        if (!r.imprimeSe && !r.alturaDe) return qMax(0.0, r.altura);
        const Contexto c = contexto(m_ultimaFonte, m_ultimaLinha);
        if (r.imprimeSe && !r.imprimeSe(c)) return 0;
        return qMax(0.0, r.alturaPara(c));
    }

    void coletaCamposSomados()
    {
        auto coleta = [this](const Banda& b) {
            for (const Elemento& e : b.elementos) {
                if (e.tipo != Elemento::Tipo::Soma) continue;
                const QString campo = e.campo.toUpper();
                if (std::find(m_camposSomados.begin(), m_camposSomados.end(), campo) == m_camposSomados.end()) m_camposSomados.push_back(campo);
            }
        };
        coleta(m_def.bandaTitulo); coleta(m_def.cabecalhoPrimeiraPagina); coleta(m_def.cabecalhoPagina); coleta(m_def.cabecalhoColunas);
        coleta(m_def.detalhe); coleta(m_def.fechamentoDetalhe); coleta(m_def.resumo); coleta(m_def.rodapePagina);
        for (const Grupo& g : m_def.grupos) { coleta(g.cabecalho); coleta(g.rodape); }
        for (const SubDetalhe& s : m_def.subDetalhes) { coleta(s.cabecalho); coleta(s.detalhe); coleta(s.rodape); }
    }

    static QVariant chaveDe(const Grupo& g, const Contexto& c)
    {
        if (g.chave) return g.chave(c);
        QVariant copia;
        return c.valor(g.campoQuebra, copia);
    }

    // Whether the row has the key of the row before at the group level `g`. A text key is written
    // in the same room every row.
    bool mesmaChave(size_t g, const Contexto& c)
    {
        const Grupo& grupo = m_def.grupos[g];
        if (!grupo.chaveTexto) return chaveDe(grupo, c) == m_chaves[g];
        grupo.chaveTexto(c, m_chaveNova);
        return m_chaveNova == m_chavesTexto[g];
    }

    // Keeps the row's key at the group level `g`, where the run starts.
    void guardaChave(size_t g, const Contexto& c)
    {
        const Grupo& grupo = m_def.grupos[g];
        if (grupo.chaveTexto) grupo.chaveTexto(c, m_chavesTexto[g]);
        else m_chaves[g] = chaveDe(grupo, c);
    }

    const Totais& totais(Escopo escopo, int nivel) const
    {
        static const Totais vazio;
        switch (escopo) {
        case Escopo::Pagina: return m_totalPagina;
        case Escopo::Relatorio: return m_totalRelatorio;
        case Escopo::Grupo: return nivel >= 0 && size_t(nivel) < m_grupos.size() ? m_grupos[size_t(nivel)] : vazio;
        }
        return vazio;
    }

    Contexto contexto(const FonteDados* fonte, int linha) const
    {
        Contexto c;
        c.fonte = fonte;
        c.linha = linha;
        c.pagina = m_pagina ? m_pagina->numero : 0;
        c.emissao = m_emissao;
        c.definicao = &m_def;
        c.somaDe = [this](const QString& campo, Escopo e, int n) {
            const auto i = std::find(m_camposSomados.begin(), m_camposSomados.end(), campo.toUpper());
            const Totais& t = totais(e, n);
            return i == m_camposSomados.end() || t.somas.empty() ? Currency() : t.somas[size_t(i - m_camposSomados.begin())];
        };
        c.contagemDe = [this](Escopo e, int n) { return totais(e, n).linhas; };
        return c;
    }

    void acumula(const FonteDados* fonte, int linha)
    {
        m_ultimaFonte = fonte;
        m_ultimaLinha = linha;
        // each summed column read once for every scope
        m_valoresSomados.clear();
        QVariant copia;
        for (const QString& campo : m_camposSomados) m_valoresSomados.push_back(Formato::comoCurrency(fonte->valorEm(linha, campo, copia)));
        auto soma = [&](Totais& t) {
            ++t.linhas;
            for (size_t i = 0; i < m_valoresSomados.size(); ++i) t.somas[i] += m_valoresSomados[i];
        };
        soma(m_totalPagina);
        soma(m_totalRelatorio);
        for (Totais& g : m_grupos) soma(g);
    }

    void fechaGrupos(int ateNivel, const Contexto& ultimo)
    {
        for (int g = int(m_def.grupos.size()) - 1; g >= ateNivel; --g)
            coloca(m_def.grupos[size_t(g)].rodape, ultimo);
    }

    void subDetalhe(const SubDetalhe& sub, const Contexto& mestre)
    {
        if (!sub.fonte) return;
        const std::shared_ptr<const FonteDados> fonte = sub.fonte(mestre);
        if (!fonte || fonte->linhas() == 0) return;
        coloca(sub.cabecalho, mestre);
        for (int i = 0; i < fonte->linhas(); ++i) coloca(sub.detalhe, contexto(fonte.get(), i));
        coloca(sub.rodape, mestre);
    }

    void iniciaPagina()
    {
        Pagina p;
        p.tamanho = m_tamanho;
        p.orientacao = m_def.papel.orientacao;
        p.relatorio = m_indice;
        p.numero = int(m_retiradas + m_saida.paginas.size()) - m_primeira + 1;
        // pages of a report hold about as many items as the fullest one before (a page of more group
        // headers than the one before would move its items to a larger place)
        if (m_pagina) m_itensPorPagina = std::max(m_itensPorPagina, m_pagina->itens.size());
        if (m_sobras && !m_sobras->itens.empty()) {
            p.itens = std::move(m_sobras->itens.back());
            m_sobras->itens.pop_back();
        }
        p.itens.reserve(m_itensPorPagina);
        m_saida.paginas.push_back(std::move(p));
        m_pagina = &m_saida.paginas.back();
        m_y = m_def.papel.margemTopo;
        m_totalPagina.zera();
        const Contexto semLinha = contexto(nullptr, -1);
        if (m_pagina->numero == 1) emite(m_def.cabecalhoPrimeiraPagina, semLinha);
        emite(m_def.cabecalhoPagina, semLinha);
        if (m_pagina->numero == 1) emite(m_def.bandaTitulo, semLinha);
        if (!(m_def.cabecalhoColunas.soComDetalhe && m_detalheTerminado)) emite(m_def.cabecalhoColunas, semLinha);
        // the headers of the runs that go on over this page, for the row being placed
        for (size_t g = 0; g < m_def.grupos.size(); ++g)
            if (m_def.grupos[g].repeteCabecalho && m_abertos[g]) emite(m_def.grupos[g].cabecalho, contexto(m_fonteAtual, m_linhaAtual));
        m_paginaVazia = true;
    }

    // The page footer sees the last detail row placed on the page, and the page's totals.
    void terminaPagina()
    {
        const Contexto ultimo = contexto(m_ultimaFonte, m_ultimaLinha);
        if (m_bobina) {
            emite(m_def.rodapePagina, ultimo);
            m_pagina->tamanho.setHeight(m_y + m_def.papel.margemBase);
            return;
        }
        m_y = m_tamanho.height() - m_def.papel.margemBase - alturaRodape();
        emite(m_def.rodapePagina, ultimo);
    }

    void quebraPagina()
    {
        fechaDetalhe();
        terminaPagina();
        iniciaPagina();
    }

    // Places a band, starting a new page first when it (and `comASeguir` mm of what must follow
    // it on the same page) does not fit.
    void coloca(const Banda& banda, const Contexto& c, double comASeguir = 0)
    {
        if (banda.imprimeSe && !banda.imprimeSe(c)) return;
        const double altura = banda.alturaPara(c);
        if (altura <= 0) return;
        const bool salto = banda.novaPaginaAntes || (banda.novaPaginaSe && banda.novaPaginaSe(c));
        if ((salto && !m_paginaVazia) || !cabe(m_y, altura + comASeguir, limite(), m_paginaVazia)) {
            quebraPagina();
            // the band lands on the new page: what it prints sees that page's number
            Contexto naNova = c;
            naNova.pagina = m_pagina->numero;
            emite(banda, naNova);
        } else {
            emite(banda, c);
        }
        m_paginaVazia = false;
    }

    // Places the band's items at the current height and moves down.
    void emite(const Banda& banda, const Contexto& c)
    {
        if (banda.imprimeSe && !banda.imprimeSe(c)) return;
        const double altura = banda.alturaPara(c);
        if (altura <= 0) return;
        const QPointF origem(m_def.papel.margemEsquerda, m_y);
        for (const Elemento& e : banda.elementos) {
            if (e.imprimeSe && !e.imprimeSe(c)) continue;
            if (!e.estica) {
                item(e, c, origem);
                continue;
            }
            Elemento esticado = e;
            if (e.tipo == Elemento::Tipo::Linha) esticado.area.setBottom(altura);
            else esticado.area.setHeight(qMax(0.0, altura - e.area.top()));
            item(esticado, c, origem);
        }
        m_y += altura;
    }

    // Made in its place on the page, each member once (no default font and colour replaced): a
    // report places a text per column of every row.
    void texto(const Elemento& e, const QPointF& origem, QString t)
    {
        m_pagina->itens.emplace_back(ItemPagina::Tipo::Texto, e.area.translated(origem), std::move(t), e.fonte, e.alinhamento,
                                     e.quebraLinhas, e.rotacao, ItemPagina::EspessuraPadrao, e.cor);
    }

    // A text of a page given back for the next number to be written in (none when none is left).
    QString& sobra()
    {
        if (m_sobra.isNull() && m_sobras) m_sobra = m_sobras->texto();
        return m_sobra;
    }

    void item(const Elemento& e, const Contexto& c, const QPointF& origem)
    {
        switch (e.tipo) {
        case Elemento::Tipo::Texto:
            texto(e, origem, e.texto);
            break;
        case Elemento::Tipo::Campo: {
            QVariant copia;
            texto(e, origem, Formato::valor(c.valor(e.campo, copia), e.mascara, sobra()));
            break;
        }
        case Elemento::Tipo::Expressao:
            texto(e, origem, e.expressao ? e.expressao(c) : QString());
            break;
        case Elemento::Tipo::Sistema: {
            QString t = e.texto;
            t.replace(QLatin1String("{data}"), m_dataEmissao);
            t.replace(QLatin1String("{hora}"), m_horaEmissao);
            t.replace(QLatin1String("{titulo}"), m_def.titulo);
            // the page's own number is known now; the count only once the report is laid out
            t.replace(QLatin1String("{pagina}"), QString::number(m_pagina->numero));
            texto(e, origem, t);
            if (t.contains(QLatin1String("{paginas}")))
                m_pendentes.emplace_back(m_retiradas + m_saida.paginas.size() - 1, m_pagina->itens.size() - 1);
            break;
        }
        case Elemento::Tipo::Soma:
            texto(e, origem, Formato::valor(QVariant::fromValue(c.soma(e.campo, e.escopo, e.nivelGrupo)),
                                            e.mascara.isEmpty() ? QStringLiteral("0.####") : e.mascara, sobra()));
            break;
        case Elemento::Tipo::Contagem:
            texto(e, origem, QString::number(c.contagem(e.escopo, e.nivelGrupo)));
            break;
        case Elemento::Tipo::Linha:
        case Elemento::Tipo::Caixa: {
            ItemPagina i;
            i.tipo = e.tipo == Elemento::Tipo::Linha ? ItemPagina::Tipo::Linha : ItemPagina::Tipo::Caixa;
            i.area = e.area.translated(origem);
            i.espessura = e.espessura;
            i.cor = e.cor;
            i.preenchida = e.preenchida;
            m_pagina->itens.push_back(std::move(i));
            break;
        }
        case Elemento::Tipo::Imagem: {
            if (e.imagem.isNull()) break;
            ItemPagina i;
            i.tipo = ItemPagina::Tipo::Imagem;
            i.area = e.area.translated(origem);
            i.imagem = std::make_shared<const QImage>(e.imagem);
            m_pagina->itens.push_back(std::move(i));
            break;
        }
        case Elemento::Tipo::CodigoBarras: {
            const QString dados = e.texto.isEmpty() ? Formato::texto(c.valor(e.campo)) : e.texto;
            if (dados.isEmpty()) break;
            ItemPagina i;
            i.tipo = ItemPagina::Tipo::Barras;
            i.area = e.area.translated(origem);
            i.texto = dados;
            i.simbolo = CodigoBarras::gera(e.barras, dados);
            i.cor = e.cor;
            if (e.legenda) {
                // the data under the bars, in a strip of the area as tall as the font
                const double faixa = e.fonte.pontos * 0.3528 * 1.2;
                i.area.setHeight(qMax(1.0, i.area.height() - faixa));
                Elemento legenda = e;
                legenda.area = QRectF(e.area.left(), e.area.bottom() - faixa, e.area.width(), faixa);
                legenda.alinhamento = Alinhamento::Centro;
                m_pagina->itens.push_back(std::move(i));
                texto(legenda, origem, dados);
                break;
            }
            m_pagina->itens.push_back(std::move(i));
            break;
        }
        }
    }

    void preencheNumeros()
    {
        const int total = int(m_retiradas + m_saida.paginas.size()) - m_primeira;
        for (size_t p = std::max(size_t(m_primeira), m_retiradas); p < m_retiradas + m_saida.paginas.size(); ++p)
            m_saida.paginas[p - m_retiradas].total = total;
        // pages waiting for the count are never handed over before it is known
        for (const auto& [p, i] : m_pendentes)
            m_saida.paginas[p - m_retiradas].itens[i].texto.replace(QLatin1String("{paginas}"), QString::number(total));
        m_pendentes.clear();
    }
};

} // namespace diagramacao_interna

using diagramacao_interna::Diagramador;
using diagramacao_interna::Sobras;

// ---- Progressive layout ------------------------------------------------------------------------

struct DiagramacaoProgressiva::Estado {
    std::vector<Definicao> definicoes;
    Documento documento;
    size_t atual = 0;                           // the report being laid out
    std::unique_ptr<Diagramador> diagramador;   // of the report `atual` (none before it starts)
    bool terminada = false;
    size_t retiradas = 0;                       // pages handed over and dropped from `documento`
    Sobras sobras;                              // of pages given back

    // Pages of `documento` that will not change any more.
    size_t prontas() const
    {
        const size_t n = documento.paginas.size();
        return terminada ? n : (n > 0 ? n - 1 : 0);
    }
};

DiagramacaoProgressiva::DiagramacaoProgressiva(Definicao definicao) : DiagramacaoProgressiva(std::vector<Definicao>{std::move(definicao)}) {}

DiagramacaoProgressiva::DiagramacaoProgressiva(std::vector<Definicao> definicoes) : m(std::make_unique<Estado>())
{
    m->definicoes = std::move(definicoes);
    if (!m->definicoes.empty()) {
        const Definicao& primeira = m->definicoes.front();
        m->documento.titulo = primeira.titulo;
        m->documento.autor = primeira.autor;
        m->documento.palavrasChave = primeira.palavrasChave;
        m->documento.criador = primeira.criador;
    }
    m->terminada = m->definicoes.empty();
}

DiagramacaoProgressiva::~DiagramacaoProgressiva() = default;
DiagramacaoProgressiva::DiagramacaoProgressiva(DiagramacaoProgressiva&&) noexcept = default;
DiagramacaoProgressiva& DiagramacaoProgressiva::operator=(DiagramacaoProgressiva&&) noexcept = default;

bool DiagramacaoProgressiva::avanca()
{
    if (m->terminada) return false;
    const int antes = paginasProntas();
    if (!m->diagramador) {
        m->diagramador = std::make_unique<Diagramador>(m->definicoes[m->atual], int(m->atual), m->documento, m->retiradas, &m->sobras);
        m->diagramador->inicia();
    } else if (!m->diagramador->proximaLinha()) {
        m->diagramador->termina();
        m->diagramador.reset();
        m->terminada = ++m->atual >= m->definicoes.size();
    }
    if (aoAprontarPaginas && paginasProntas() > antes) aoAprontarPaginas(paginasProntas());
    return !m->terminada;
}

void DiagramacaoProgressiva::preparaAte(int paginas)
{
    while (!m->terminada && paginasProntas() < paginas) avanca();
}

const Documento& DiagramacaoProgressiva::termina()
{
    while (avanca()) {
    }
    return m->documento;
}

void DiagramacaoProgressiva::leituraAdiante()
{
    if (!m->definicoes.empty() && m->definicoes.back().dados) m->definicoes.back().dados->leituraAdiante();
}

bool DiagramacaoProgressiva::terminada() const { return m->terminada; }

int DiagramacaoProgressiva::paginasProntas() const
{
    // every page but the one being filled is final (its page count aside)
    return int(m->retiradas + m->prontas());
}

std::vector<Pagina> DiagramacaoProgressiva::retiraProntas()
{
    size_t n = m->prontas();
    // a page waiting for its report's page count stays, and so do the ones after it
    if (m->diagramador && !m->diagramador->pendentes().empty())
        n = std::min(n, m->diagramador->pendentes().front().first - m->retiradas);
    if (n == 0) return {};
    auto& paginas = m->documento.paginas;
    std::vector<Pagina> saida(std::make_move_iterator(paginas.begin()), std::make_move_iterator(paginas.begin() + std::ptrdiff_t(n)));
    paginas.erase(paginas.begin(), paginas.begin() + std::ptrdiff_t(n));
    m->retiradas += n;
    if (m->diagramador) m->diagramador->paginasRetiradas();
    return saida;
}

void DiagramacaoProgressiva::devolve(std::vector<Pagina> paginas)
{
    for (Pagina& p : paginas) m->sobras.guarda(p);
}

const Documento& DiagramacaoProgressiva::documento() const { return m->documento; }

Documento DiagramacaoProgressiva::parcial(const QString& totalDesconhecido) const
{
    Documento d;
    d.titulo = m->documento.titulo;
    d.autor = m->documento.autor;
    d.palavrasChave = m->documento.palavrasChave;
    d.criador = m->documento.criador;
    const size_t prontas = m->prontas();
    d.paginas.assign(m->documento.paginas.begin(), m->documento.paginas.begin() + std::ptrdiff_t(prontas));
    if (m->diagramador)
        for (const auto& [p, i] : m->diagramador->pendentes())
            if (p - m->retiradas < prontas) d.paginas[p - m->retiradas].itens[i].texto.replace(QLatin1String("{paginas}"), totalDesconhecido);
    return d;
}

Documento diagrama(const std::vector<Definicao>& definicoes)
{
    Documento d;
    if (!definicoes.empty()) {
        d.titulo = definicoes.front().titulo;
        d.autor = definicoes.front().autor;
        d.palavrasChave = definicoes.front().palavrasChave;
        d.criador = definicoes.front().criador;
    }
    for (size_t i = 0; i < definicoes.size(); ++i) Diagramador(definicoes[i], int(i), d).executa();
    return d;
}

Documento diagrama(const Definicao& definicao)
{
    Documento d;
    d.titulo = definicao.titulo;
    d.autor = definicao.autor;
    d.palavrasChave = definicao.palavrasChave;
    d.criador = definicao.criador;
    Diagramador(definicao, 0, d).executa();
    return d;
}

} // namespace Relatorio
