/*
 * Turns a manifest's INI sections into MDF-e XML text, builds the event that closes a manifest,
 * and checks both against schemas held in the program's resources. MontaMDFe reads through
 * SecaoMDFe, which reports bad values as ErroDocumento, and appends to an EscritorMDFe; the access
 * key is worked out first because the Id and the QR code text carry it. Elements come out in the
 * order of the calls and the schemas fix that order, so moving a call can make the XML invalid.
 * The schema checkers take finished XML and use ElementoXml to cut out the part that has its own
 * schema.
 */
#include "fiscal/monitor/DocumentoMDFe.h"

#include "fiscal/monitor/DocumentoIni.h"
#include "fiscal/nfe/codes/DataHora.h"
#include "fiscal/nfe/codes/TextoDataHora.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/document/ValidadorSchema.h"
#include "platform/core/Texto.h"
#include "platform/security/XmlSeguro.h"

#include <QRegularExpression>
#include <cmath>

namespace monitor {

namespace {

const QString kSchemasMDFe = QStringLiteral(":/mdfe/dados/schemas/");

// Writes the manifest element by element; empty optional values are left out, as the layout asks.
class EscritorMDFe {
public:
    // Grows only by appending. Nothing checks the nesting, so each abre needs its fecha, in
    // reverse order, before the text is taken.
    QString xml;
    void abre(const QString& nome, const QString& atributos = QString())
    {
        // The attributes go in as given, without escaping, so the caller passes ready name="value"
        // text.
        xml += QLatin1Char('<') + nome + (atributos.isEmpty() ? QString() : QLatin1Char(' ') + atributos) + QLatin1Char('>');
    }
    void fecha(const QString& nome) { xml += QStringLiteral("</") + nome + QLatin1Char('>'); }
    // A value always written (the schema says whether an empty one may stand).
    void campo(const QString& nome, const QString& valor)
    {
        // Escaping happens here, so callers pass plain text; a value escaped beforehand would come
        // out escaped twice.
        xml += QLatin1Char('<') + nome + QLatin1Char('>') + valor.trimmed().toHtmlEscaped() + QStringLiteral("</") + nome + QLatin1Char('>');
    }
    void opcional(const QString& nome, const QString& valor)
    {
        // Tested after trimming, so a value of blanks alone is left out too, while "0" is still
        // written.
        if (!valor.trimmed().isEmpty())
            campo(nome, valor);
    }
};

// The values of one section of the document, each named in the messages by section and key.
class SecaoMDFe {
public:
    // Keeps a reference to the document, not a copy, so the document must outlive the section
    // object.
    SecaoMDFe(const IniTexto& doc, const QString& nome) : m_doc(doc), m_nome(nome) {}
    QString operator()(const char* chave) const { return m_doc.primeiroPreenchido(m_nome, QLatin1String(chave)).trimmed(); }
    // Does not return, so the code after a call to it can count on the refused case being gone.
    [[noreturn]] void recusa(const char* chave, const QString& motivo) const
    {
        throw ErroDocumento(QStringLiteral("Valor inválido em [%1] %2: %3").arg(m_nome, QLatin1String(chave), motivo));
    }
    // A number written with a point or with the workstation's comma; empty stays empty.
    double numero(const char* chave) const
    {
        // Returns -1 for a key with no value. Negative numbers are refused below, so -1 cannot be
        // mistaken for one that was typed.
        QString t = (*this)(chave);
        if (t.isEmpty())
            return -1;
        // The comma becomes the decimal point only when there is no point: "1234,56" gives
        // 1234.56, "1.234" is read as 1.234, and "1.234,56" keeps its comma and is refused.
        if (!t.contains(QLatin1Char('.')))
            t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = t.toDouble(&ok);
        // The conversion also accepts "nan" and "inf", hence the finite test. The message reads
        // the key again to quote the text as typed, before the comma was changed, cut at 30
        // characters.
        if (!ok || v < 0 || !std::isfinite(v))
            recusa(chave, QStringLiteral("\"%1\" não é um número").arg((*this)(chave).left(30)));
        return v;
    }
    // Whole numbers (kilograms, cubic metres, quantities); empty when not given.
    QString inteiro(const char* chave) const
    {
        // Halves round away from zero, so "1500,5" gives "1501".
        const double v = numero(chave);
        return v < 0 ? QString() : QString::number(qint64(std::llround(v)));
    }
    QString decimal(const char* chave, int casas) const
    {
        // Fixed notation keeps large values out of exponent form and fills the decimals: "1234,5"
        // with 2 places gives "1234.50".
        const double v = numero(chave);
        return v < 0 ? QString() : QString::number(v, 'f', casas);
    }
    QString digitos(const char* chave) const { return SoNumeros((*this)(chave)); }
    bool existe() const { return m_doc.temSecao(m_nome); }

private:
    const IniTexto& m_doc;
    QString m_nome;
};

// The numbered sections of the document: "perc001" as the program writes them, or "perc001" ...
// "perc0010" as the older layout numbers them ("00" + n).
QString secaoNumeradaMDFe(const IniTexto& doc, const QString& prefixo, int n, const QString& sufixo = QString())
{
    // Both forms are the same for 1 to 9 ("001") and part at 10: "010" is tried first, then
    // "0010". Callers count up from 1 and stop at the first empty answer, so the numbers must run
    // without a gap; with perc001 and perc003 alone, the second is not read.
    const QString tres = prefixo + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + sufixo;
    if (doc.temSecao(tres))
        return tres;
    const QString antigo = prefixo + QStringLiteral("00") + QString::number(n) + sufixo;
    return doc.temSecao(antigo) ? antigo : QString();
}

// Finds a section numbered twice, the parent's number n and then its own m. Each may be in either
// form, so n = 1 and m = 10 tries "001010" and then "0010010"; the first section that exists wins
// and an empty text means there is none.
QString sufixoNumeradoMDFe(const IniTexto& doc, const QString& prefixo, int n, int m)
{
    for (const QString& meio : {QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')), QStringLiteral("00") + QString::number(n)})
        for (const QString& fim : {QStringLiteral("%1").arg(m, 3, 10, QLatin1Char('0')), QStringLiteral("00") + QString::number(m)})
            if (doc.temSecao(prefixo + meio + fim))
                return prefixo + meio + fim;
    return {};
}

// Reads a numeric code and drops its leading zeros, so "001" comes back as "1"; callers that need
// a fixed width pad it again. A key without digits gives an empty text, and it is left to the
// caller to refuse it or put a default.
QString codigoMDFe(const SecaoMDFe& s, const char* chave, int largura)
{
    const QString d = s.digitos(chave);
    if (d.isEmpty())
        return {};
    bool ok = false;
    const int v = d.toInt(&ok);
    // The width counts the digits as typed, zeros included: "0001" is refused for a width of 3
    // although its value is 1.
    if (!ok || d.size() > largura)
        s.recusa(chave, QStringLiteral("use até %1 dígitos").arg(largura));
    return QString::number(v);
}

// Writes the emitter group. Its only caller has already refused a document number that has neither
// 14 nor 11 digits.
void escreveEmitenteMDFe(EscritorMDFe& w, const SecaoMDFe& e)
{
    w.abre(QStringLiteral("emit"));
    const QString doc = e.digitos("CNPJ");
    // The document has one key for both kinds of number, so the length picks the element: 11
    // digits make a CPF.
    w.campo(doc.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), doc);
    w.opcional(QStringLiteral("IE"), e.digitos("IE"));
    w.campo(QStringLiteral("xNome"), e("xNome"));
    w.opcional(QStringLiteral("xFant"), e("xFant"));
    w.abre(QStringLiteral("enderEmit"));
    w.campo(QStringLiteral("xLgr"), e("xLgr"));
    w.campo(QStringLiteral("nro"), e("nro"));
    w.opcional(QStringLiteral("xCpl"), e("xCpl"));
    w.campo(QStringLiteral("xBairro"), e("xBairro"));
    w.campo(QStringLiteral("cMun"), e.digitos("cMun"));
    w.campo(QStringLiteral("xMun"), e("xMun"));
    w.opcional(QStringLiteral("CEP"), e.digitos("CEP"));
    w.campo(QStringLiteral("UF"), e("UF").toUpper());
    w.opcional(QStringLiteral("fone"), e.digitos("fone"));
    w.opcional(QStringLiteral("email"), e("email"));
    w.fecha(QStringLiteral("enderEmit"));
    w.fecha(QStringLiteral("emit"));
}

// The road modal. The vehicle's kind of wheelset and body are not in the program's document: taken
// from it when given, else "06" (others) and "00" (not applicable).
void escreveRodoviarioMDFe(EscritorMDFe& w, const IniTexto& doc, const QString& versaoModal)
{
    w.abre(QStringLiteral("infModal"), QStringLiteral("versaoModal=\"%1\"").arg(versaoModal));
    w.abre(QStringLiteral("rodo"));
    const SecaoMDFe antt(doc, QStringLiteral("infANTT"));
    // The group exists only to hold the RNTRC, so without one the whole group is left out rather
    // than written empty.
    if (!antt.digitos("RNTRC").isEmpty()) {
        w.abre(QStringLiteral("infANTT"));
        w.campo(QStringLiteral("RNTRC"), antt.digitos("RNTRC"));
        w.fecha(QStringLiteral("infANTT"));
    }
    const SecaoMDFe v(doc, QStringLiteral("veicTracao"));
    w.abre(QStringLiteral("veicTracao"));
    w.opcional(QStringLiteral("cInt"), v("cInt"));
    // The plate goes without hyphen or blanks and in capitals: "abc-1d23" becomes "ABC1D23".
    w.campo(QStringLiteral("placa"), v("placa").remove(QLatin1Char('-')).remove(QLatin1Char(' ')).toUpper());
    w.opcional(QStringLiteral("RENAVAM"), v("RENAVAM"));
    // Written even when no weight was given; the empty element then shows up as a schema error
    // instead of passing unnoticed.
    w.campo(QStringLiteral("tara"), v.inteiro("tara"));
    w.opcional(QStringLiteral("capKG"), v.inteiro("capKG"));
    w.opcional(QStringLiteral("capM3"), v.inteiro("capM3"));
    // One driver for each section moto001, moto002 and so on, placed inside the vehicle's group
    // and before tpRod, where the layout has them.
    for (int n = 1;; ++n) {
        const QString nome = secaoNumeradaMDFe(doc, QStringLiteral("moto"), n);
        if (nome.isEmpty())
            break;
        const SecaoMDFe c(doc, nome);
        w.abre(QStringLiteral("condutor"));
        w.campo(QStringLiteral("xNome"), c("xNome"));
        w.campo(QStringLiteral("CPF"), c.digitos("CPF"));
        w.fecha(QStringLiteral("condutor"));
    }
    w.campo(QStringLiteral("tpRod"), v("tpRod").isEmpty() ? QStringLiteral("06") : v("tpRod"));
    w.campo(QStringLiteral("tpCar"), v("tpCar").isEmpty() ? QStringLiteral("00") : v("tpCar"));
    w.opcional(QStringLiteral("UF"), v("UF").toUpper());
    w.fecha(QStringLiteral("veicTracao"));
    w.opcional(QStringLiteral("codAgPorto"), SecaoMDFe(doc, QStringLiteral("Rodo"))("codAgPorto"));
    w.fecha(QStringLiteral("rodo"));
    w.fecha(QStringLiteral("infModal"));
}

// Writes one group for each unloading place, the sections DESC001 onwards. The documents of a
// place are found by its number: infNFe001002 is the second note of DESC001. The CT-e come before
// the NF-e, as the layout orders them.
void escreveDocumentosMDFe(EscritorMDFe& w, const IniTexto& doc)
{
    w.abre(QStringLiteral("infDoc"));
    for (int n = 1;; ++n) {
        const QString nome = secaoNumeradaMDFe(doc, QStringLiteral("DESC"), n);
        if (nome.isEmpty())
            break;
        const SecaoMDFe d(doc, nome);
        w.abre(QStringLiteral("infMunDescarga"));
        w.campo(QStringLiteral("cMunDescarga"), d.digitos("cMunDescarga"));
        w.campo(QStringLiteral("xMunDescarga"), d("xMunDescarga"));
        for (int m = 1;; ++m) {
            const QString cte = sufixoNumeradoMDFe(doc, QStringLiteral("infCTe"), n, m);
            if (cte.isEmpty())
                break;
            w.abre(QStringLiteral("infCTe"));
            w.campo(QStringLiteral("chCTe"), SecaoMDFe(doc, cte).digitos("chCTe"));
            w.fecha(QStringLiteral("infCTe"));
        }
        for (int m = 1;; ++m) {
            const QString nfe = sufixoNumeradoMDFe(doc, QStringLiteral("infNFe"), n, m);
            if (nfe.isEmpty())
                break;
            // A municipality without a note (no key typed) carries only the CT-e.
            const QString chave = SecaoMDFe(doc, nfe).digitos("chNFe");
            // Skips this note but goes on counting, so notes numbered after one without a key are
            // still written.
            if (chave.isEmpty())
                continue;
            w.abre(QStringLiteral("infNFe"));
            w.campo(QStringLiteral("chNFe"), chave);
            w.fecha(QStringLiteral("infNFe"));
        }
        w.fecha(QStringLiteral("infMunDescarga"));
    }
    w.fecha(QStringLiteral("infDoc"));
}

// A total of zero counts as not given, so the optional element is left out. The value is rounded
// first, so "0,4" is dropped as well.
QString quantidadeMDFe(const SecaoMDFe& t, const char* chave)
{
    const QString q = t.inteiro(chave);
    return q == QLatin1String("0") ? QString() : q;
}

// Validates against one schema of the resource folder. An empty list means valid; otherwise the
// validator's messages are each turned into readable wording in place.
QStringList errosSchemaMDFe(const QByteArray& xml, const QString& schema)
{
    QStringList erros;
    if (XmlSeguro::validaSchema(xml, kSchemasMDFe + schema, erros))
        return {};
    for (QString& e : erros)
        e = nfe::ErroSchemaLegivel(e);
    return erros;
}

} // namespace

// The clock time is written as it stands and the state's offset is only appended, with no
// conversion: 10:30 stays 10:30 whatever the offset. The moment must therefore already be in the
// state's local time.
QString DataHoraMDFe(const QDateTime& momento, const QString& uf)
{
    return momento.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + nfe::FusoHorarioUF(uf, nfe::DataHoraDeQDateTime(momento));
}

QString ElementoXml(const QString& xml, const QString& nome)
{
    // After the name only a blank or the closing bracket may follow, so a search for infNFe does
    // not stop at an element whose name merely starts that way. The name is escaped because it
    // goes into the pattern.
    const QRegularExpression abre(QStringLiteral("<(?:[A-Za-z0-9_]+:)?%1(?:\\s[^>]*)?>").arg(QRegularExpression::escape(nome)));
    const QRegularExpressionMatch a = abre.match(xml);
    if (!a.hasMatch())
        return {};
    const QRegularExpression fecha(QStringLiteral("</(?:[A-Za-z0-9_]+:)?%1\\s*>").arg(QRegularExpression::escape(nome)));
    // The search starts after the opening tag and takes the first closing tag of that name, which
    // suits elements that do not contain another of the same name. Without a closing tag the
    // result is empty.
    const QRegularExpressionMatch f = fecha.match(xml, a.capturedEnd());
    return f.hasMatch() ? xml.mid(a.capturedStart(), f.capturedEnd() - a.capturedStart()) : QString();
}

QString TextoXml(const QString& xml, const QString& nome)
{
    const QString e = ElementoXml(xml, nome);
    if (e.isEmpty())
        return {};
    // The text lies between the end of the opening tag and the last closing tag. For an element
    // with children, their tags stay in the result.
    const int i = e.indexOf(QLatin1Char('>')) + 1;
    const int f = e.lastIndexOf(QLatin1String("</"));
    QString t = e.mid(i, f - i).trimmed();
    // The ampersand is decoded last. Done first, "&amp;lt;" would turn into "&lt;" and then into
    // "<", when the text it stands for is "&lt;".
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return t;
}

// Checks the values that make up the access key, builds the key, then writes the XML from top to
// bottom. Nearly all other fields are written as found, so a missing one surfaces later in
// ErrosSchemaMDFe and not here.
MDFeMontado MontaMDFe(const IniTexto& doc, const OpcoesMDFe& op)
{
    const SecaoMDFe ide(doc, QStringLiteral("ide"));
    const SecaoMDFe emitente(doc, QStringLiteral("emit"));
    if (!ide.existe())
        throw ErroDocumento(QStringLiteral("Documento do MDF-e sem a seção [ide]"));
    MDFeMontado r;
    r.cnpj = emitente.digitos("CNPJ");
    r.uf = emitente("UF").toUpper();
    const QString cUF = codigoMDFe(ide, "cUF", 2);
    const QString mod = ide.digitos("mod").isEmpty() ? QStringLiteral("58") : ide.digitos("mod");
    const QString serie = codigoMDFe(ide, "serie", 3);
    bool ok = false;
    r.numero = ide.digitos("nMDF").toInt(&ok);
    // At most nine digits, because the key has nine places for the number; that also keeps it
    // within an int. An empty key fails the conversion and lands here too.
    if (!ok || r.numero <= 0 || ide.digitos("nMDF").size() > 9)
        ide.recusa("nMDF", QStringLiteral("informe o número do manifesto"));
    if (cUF.isEmpty() || !nfe::ValidarCodigoUF(cUF.toInt()))
        ide.recusa("cUF", QStringLiteral("código de UF do IBGE inválido"));
    if (serie.isEmpty())
        ide.recusa("serie", QStringLiteral("informe a série"));
    const double emissao = LeDataHora(ide("dhEmi"), QStringLiteral("[ide] dhEmi"));
    // LeDataHora gives 0 for an empty text and throws by itself for a bad one, so only the missing
    // date is left to refuse.
    if (emissao == 0)
        ide.recusa("dhEmi", QStringLiteral("informe a data e hora de emissão"));
    const QDateTime momento = nfe::QDateTimeDe(emissao);
    r.emissao = momento.date();
    // Only the first digit is kept, since the key has a single place for it.
    const QString tpEmis = ide.digitos("tpEmis").isEmpty() ? QStringLiteral("1") : ide.digitos("tpEmis").left(1);
    QString cMDF = ide.digitos("cMDF");
    if (cMDF.size() > 8)
        ide.recusa("cMDF", QStringLiteral("o código numérico tem 8 dígitos"));
    // Without a code of its own, the manifest takes the last eight digits of its number: 123 gives
    // "00000123" and 123456789 gives "23456789". A shorter code that was typed is padded with
    // zeros on the left.
    cMDF = cMDF.isEmpty() ? QStringLiteral("%1").arg(r.numero % 100000000, 8, 10, QLatin1Char('0')) : cMDF.rightJustified(8, QLatin1Char('0'));
    if (r.cnpj.size() != 14 && r.cnpj.size() != 11)
        emitente.recusa("CNPJ", QStringLiteral("informe o CNPJ (14 dígitos) ou CPF (11 dígitos) do emitente"));
    // The widths must add up to 43: state 2, year and month 4, emitter 14, model 2, series 3,
    // number 9, form of issue 1, code 8. The check digit makes 44. A CPF of 11 digits gets three
    // zeros in front, and an issue in March 2025 gives "2503".
    const QString semDigito = cUF.rightJustified(2, QLatin1Char('0')) + momento.toString(QStringLiteral("yyMM")) + r.cnpj.rightJustified(14, QLatin1Char('0'))
        + mod.rightJustified(2, QLatin1Char('0')) + serie.rightJustified(3, QLatin1Char('0'))
        + QStringLiteral("%1").arg(r.numero, 9, 10, QLatin1Char('0')) + tpEmis + cMDF;
    int dv = 0;
    nfe::CalcularDigitoChave(dv, semDigito);
    r.chave = semDigito + QString::number(dv);

    EscritorMDFe w;
    w.abre(QStringLiteral("MDFe"), QStringLiteral("xmlns=\"%1\"").arg(QLatin1String(kNsMDFe)));
    // The Id is "MDFe" followed by the key, so it must be the same key that is returned to the
    // caller.
    w.abre(QStringLiteral("infMDFe"), QStringLiteral("versao=\"3.00\" Id=\"MDFe%1\"").arg(r.chave));
    w.abre(QStringLiteral("ide"));
    w.campo(QStringLiteral("cUF"), cUF);
    w.campo(QStringLiteral("tpAmb"), QString::number(op.ambiente));
    w.campo(QStringLiteral("tpEmit"), codigoMDFe(ide, "tpEmit", 1));
    // "0" (or nothing) says no carrier kind: the layout then leaves the field out.
    const QString tpTransp = codigoMDFe(ide, "tpTransp", 1);
    if (tpTransp == QLatin1String("1") || tpTransp == QLatin1String("2") || tpTransp == QLatin1String("3"))
        w.campo(QStringLiteral("tpTransp"), tpTransp);
    w.campo(QStringLiteral("mod"), mod);
    w.campo(QStringLiteral("serie"), serie);
    w.campo(QStringLiteral("nMDF"), QString::number(r.numero));
    w.campo(QStringLiteral("cMDF"), cMDF);
    w.campo(QStringLiteral("cDV"), QString::number(dv));
    // The code loses its leading zero on the way, so "01" is written as "1", the same as the value
    // used when none is given.
    w.campo(QStringLiteral("modal"), codigoMDFe(ide, "modal", 2).isEmpty() ? QStringLiteral("1") : codigoMDFe(ide, "modal", 2));
    w.campo(QStringLiteral("dhEmi"), DataHoraMDFe(momento, r.uf));
    w.campo(QStringLiteral("tpEmis"), tpEmis);
    w.campo(QStringLiteral("procEmi"), ide.digitos("procEmi").isEmpty() ? QStringLiteral("0") : ide.digitos("procEmi"));
    w.campo(QStringLiteral("verProc"), ide("verProc"));
    w.campo(QStringLiteral("UFIni"), ide("UFIni").toUpper());
    w.campo(QStringLiteral("UFFim"), ide("UFFim").toUpper());
    // Loading places, sections CARR001 onwards, come before the states crossed on the way (perc001
    // onwards), as the layout orders them.
    for (int n = 1;; ++n) {
        const QString nome = secaoNumeradaMDFe(doc, QStringLiteral("CARR"), n);
        if (nome.isEmpty())
            break;
        const SecaoMDFe c(doc, nome);
        w.abre(QStringLiteral("infMunCarrega"));
        w.campo(QStringLiteral("cMunCarrega"), c.digitos("cMunCarrega"));
        w.campo(QStringLiteral("xMunCarrega"), c("xMunCarrega"));
        w.fecha(QStringLiteral("infMunCarrega"));
    }
    for (int n = 1;; ++n) {
        const QString nome = secaoNumeradaMDFe(doc, QStringLiteral("perc"), n);
        if (nome.isEmpty())
            break;
        w.abre(QStringLiteral("infPercurso"));
        w.campo(QStringLiteral("UFPer"), SecaoMDFe(doc, nome)("UFPer").toUpper());
        w.fecha(QStringLiteral("infPercurso"));
    }
    // The trip starts when the first loading place says, else at the issue.
    const QString inicio = SecaoMDFe(doc, secaoNumeradaMDFe(doc, QStringLiteral("CARR"), 1))("dhIniViagem");
    // With no start given, the element is left out altogether; the issue time is not copied into
    // it.
    if (!inicio.isEmpty())
        w.campo(QStringLiteral("dhIniViagem"), DataHoraMDFe(nfe::QDateTimeDe(LeDataHora(inicio, QStringLiteral("dhIniViagem"))), r.uf));
    w.fecha(QStringLiteral("ide"));

    escreveEmitenteMDFe(w, emitente);
    // The modal's version comes as a loose line of the emitter's section ("infModal versaoModal="3.00"").
    QString versaoModal = SoNumeros(emitente("infModal versaoModal"));
    // Three digits are put back into the form of a version, so "300" becomes "3.00"; with any
    // other count "3.00" is used.
    versaoModal = versaoModal.size() == 3 ? versaoModal.left(1) + QLatin1Char('.') + versaoModal.mid(1) : QStringLiteral("3.00");
    escreveRodoviarioMDFe(w, doc, versaoModal);
    escreveDocumentosMDFe(w, doc);

    const SecaoMDFe tot(doc, QStringLiteral("tot"));
    w.abre(QStringLiteral("tot"));
    w.opcional(QStringLiteral("qCTe"), quantidadeMDFe(tot, "qCTe"));
    w.opcional(QStringLiteral("qNFe"), quantidadeMDFe(tot, "qNFe"));
    w.opcional(QStringLiteral("qMDFe"), quantidadeMDFe(tot, "qMDFe"));
    // The value takes two decimals and the quantity four: "1500" is written as "1500.00" in vCarga
    // and as "1500.0000" in qCarga.
    w.campo(QStringLiteral("vCarga"), tot.decimal("vCarga", 2));
    w.campo(QStringLiteral("cUnid"), tot("cUnid").isEmpty() ? QStringLiteral("01") : tot("cUnid"));
    w.campo(QStringLiteral("qCarga"), tot.decimal("qCarga", 4));
    w.fecha(QStringLiteral("tot"));

    const SecaoMDFe adic(doc, QStringLiteral("infAdic"));
    // The group is opened only when at least one of the two texts is there, so it is never written
    // empty.
    if (!adic("infAdFisco").isEmpty() || !adic("infCpl").isEmpty()) {
        w.abre(QStringLiteral("infAdic"));
        w.opcional(QStringLiteral("infAdFisco"), adic("infAdFisco"));
        w.opcional(QStringLiteral("infCpl"), adic("infCpl"));
        w.fecha(QStringLiteral("infAdic"));
    }
    const SecaoMDFe resp(doc, QStringLiteral("infRespTec"));
    if (!resp.digitos("CNPJ").isEmpty()) {
        w.abre(QStringLiteral("infRespTec"));
        w.campo(QStringLiteral("CNPJ"), resp.digitos("CNPJ"));
        w.campo(QStringLiteral("xContato"), resp("xContato"));
        w.campo(QStringLiteral("email"), resp("email"));
        w.campo(QStringLiteral("fone"), resp.digitos("fone"));
        w.fecha(QStringLiteral("infRespTec"));
    }
    w.fecha(QStringLiteral("infMDFe"));
    // Comes after infMDFe is closed, so it stands beside the element that carries the Id and not
    // inside it. Without a base address the group is left out.
    if (!op.urlQRCode.isEmpty()) {
        w.abre(QStringLiteral("infMDFeSupl"));
        // The "&" before tpAmb is escaped by campo, so a reader of the XML gets the plain "&"
        // back.
        w.campo(QStringLiteral("qrCodMDFe"), QStringLiteral("%1?chMDFe=%2&tpAmb=%3").arg(op.urlQRCode, r.chave).arg(op.ambiente));
        w.fecha(QStringLiteral("infMDFeSupl"));
    }
    w.fecha(QStringLiteral("MDFe"));
    r.xml = w.xml;
    return r;
}

QString MontaEncerramento(const EncerramentoMDFe& e)
{
    // Places 21 and 22 of the key hold the model, after state (2), year and month (4) and emitter
    // (14). Anything but 58 is the key of another kind of document.
    if (!nfe::ValidarChave(e.chave) || e.chave.mid(20, 2) != QLatin1String("58"))
        throw ErroDocumento(QStringLiteral("Chave de acesso do MDF-e inválida: %1").arg(e.chave.left(60)));
    // The length matters because the first two digits are taken below as the state of the closing
    // place.
    if (e.cidade.size() != 7)
        throw ErroDocumento(QStringLiteral("Código IBGE da cidade de encerramento inválido: %1").arg(e.cidade.left(20)));
    if (!e.data.isValid())
        throw ErroDocumento(QStringLiteral("Data de encerramento inválida"));
    if (e.protocolo.isEmpty())
        throw ErroDocumento(QStringLiteral("Informe o protocolo de autorização do MDF-e"));
    // The state comes from the key, so the event's time carries the offset of the manifest's state
    // even when the trip ends in another.
    const QString uf = nfe::CUFParaUF(e.chave.left(2).toInt());
    EscritorMDFe w;
    w.abre(QStringLiteral("eventoMDFe"), QStringLiteral("xmlns=\"%1\" versao=\"3.00\"").arg(QLatin1String(kNsMDFe)));
    // The Id joins "ID", the event type, the 44 digits of the key and the sequence in two places,
    // so sequence 1 ends it with "01".
    w.abre(QStringLiteral("infEvento"), QStringLiteral("Id=\"ID110112%1%2\"").arg(e.chave).arg(e.sequencia, 2, 10, QLatin1Char('0')));
    w.campo(QStringLiteral("cOrgao"), e.chave.left(2));
    w.campo(QStringLiteral("tpAmb"), QString::number(e.ambiente));
    w.campo(e.cnpj.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), e.cnpj);
    w.campo(QStringLiteral("chMDFe"), e.chave);
    w.campo(QStringLiteral("dhEvento"), DataHoraMDFe(e.momento, uf));
    w.campo(QStringLiteral("tpEvento"), QStringLiteral("110112"));
    w.campo(QStringLiteral("nSeqEvento"), QString::number(e.sequencia));
    w.abre(QStringLiteral("detEvento"), QStringLiteral("versaoEvento=\"3.00\""));
    w.abre(QStringLiteral("evEncMDFe"));
    w.campo(QStringLiteral("descEvento"), QStringLiteral("Encerramento"));
    w.campo(QStringLiteral("nProt"), e.protocolo);
    w.campo(QStringLiteral("dtEnc"), e.data.toString(QStringLiteral("yyyy-MM-dd")));
    // State of the city where the trip ends, which may differ from the one in cOrgao.
    w.campo(QStringLiteral("cUF"), e.cidade.left(2));
    w.campo(QStringLiteral("cMun"), e.cidade);
    w.fecha(QStringLiteral("evEncMDFe"));
    w.fecha(QStringLiteral("detEvento"));
    w.fecha(QStringLiteral("infEvento"));
    w.fecha(QStringLiteral("eventoMDFe"));
    return w.xml;
}

namespace {

// A part of a document checked on its own schema (the modal and the event detail are open content
// in the main schemas): taken out with the layout's namespace.
QByteArray parteComNamespaceMDFe(const QByteArray& xml, const QString& nome)
{
    QString e = ElementoXml(QString::fromUtf8(xml), nome);
    if (e.isEmpty())
        return {};
    const int fim = e.indexOf(QLatin1Char('>'));
    // Cut out of its parent, the element loses the namespace it inherited, and without it the
    // schema would not recognise it. The declaration goes right after the tag's name, at position
    // 5 for "<rodo", unless the tag already has one.
    if (!e.left(fim).contains(QLatin1String("xmlns=")))
        e.insert(nome.size() + 1, QStringLiteral(" xmlns=\"%1\"").arg(QLatin1String(kNsMDFe)));
    return e.toUtf8();
}

} // namespace

// Both checks run even when the first finds errors, so the operator sees the faults of the
// envelope and of the modal together. A missing modal group gets its own message, as there is
// nothing to validate.
QStringList ErrosSchemaMDFe(const QByteArray& xml)
{
    QStringList erros = errosSchemaMDFe(xml, QStringLiteral("mdfe_v3.00.xsd"));
    const QByteArray rodo = parteComNamespaceMDFe(xml, QStringLiteral("rodo"));
    erros += rodo.isEmpty() ? QStringList{QStringLiteral("falta o grupo rodo do modal rodoviário")}
                            : errosSchemaMDFe(rodo, QStringLiteral("mdfeModalRodoviario_v3.00.xsd"));
    return erros;
}

// Works like ErrosSchemaMDFe, with the closing detail in the place of the road modal.
QStringList ErrosSchemaEventoMDFe(const QByteArray& xml)
{
    QStringList erros = errosSchemaMDFe(xml, QStringLiteral("eventoMDFe_v3.00.xsd"));
    const QByteArray det = parteComNamespaceMDFe(xml, QStringLiteral("evEncMDFe"));
    erros += det.isEmpty() ? QStringList{QStringLiteral("falta o grupo evEncMDFe do encerramento")}
                           : errosSchemaMDFe(det, QStringLiteral("evEncMDFe_v3.00.xsd"));
    return erros;
}

} // namespace monitor
