// Code conversions of the fiscal enumerations: the table mechanism and the tables whose entry order
// or codes are unusual.

#include "fiscal/nfe/codes/CodigosEvento.h"
#include "fiscal/nfe/codes/Conversao.h"
#include "fiscal/nfe/codes/ConversoesDocumento.h"
#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/codes/SituacaoTributaria.h"

#include <gtest/gtest.h>

using namespace nfe;

// Text that matches no code still yields a value, the one from the first table entry, so callers
// have to read ok to tell a real match from a fallback.
TEST(CodigosDocumento, TextoDesconhecidoDaPrimeiraEntradaSemSucesso)
{
    bool ok = false;
    EXPECT_EQ(TextoParaTipoAmbiente(ok, QStringLiteral("2")), TTipoAmbiente::taHomologacao);
    EXPECT_TRUE(ok);
    // Four near misses: a code outside the table, empty text, a leading zero and a leading space.
    // They show that the text is neither trimmed nor read as a number, since "01" and " 1" would
    // otherwise match the code "1".
    for (const char* t : {"3", "", "01", " 1"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(TextoParaTipoAmbiente(ok, QString::fromLatin1(t)), TTipoAmbiente::taProducao);
        EXPECT_FALSE(ok);
    }
    EXPECT_EQ(TextoParaTipoEmissao(ok, QStringLiteral("9")), TTipoEmissao::teOffLine);
    EXPECT_EQ(TipoEmissaoParaTexto(TTipoEmissao::teSVCAN), QStringLiteral("6"));
    // The loop and the "9" above left ok false, so the check after this call also proves that a
    // match sets ok back to true. The lower-case "b" is accepted.
    EXPECT_EQ(TextoParaModeloECF(ok, QStringLiteral("2b")), TModeloECF::meECR);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ModeloECFParaTexto(TModeloECF::meNenhum), QString());
}

// Codes are compared in place, letter case not counting, as the library's case-insensitive
// comparison does (which decides for a character outside ASCII).
TEST(CodigosDocumento, CodigoComparadoSemCaixaComoABiblioteca)
{
    // The list holds pairs that trip a shortcut comparison. "[" and "{" differ by the same bit as
    // an upper and lower-case letter, as do "@" and "`", yet they must stay different. "10par" and
    // "10parts" are one character short of and beyond "10part", and U+212A (the Kelvin sign) folds
    // to "k" although it lies outside ASCII.
    const char16_t* codigos[] = {u"", u"1", u"10part", u"41rep", u"SN", u"ab[", u"z", u"`", u"\u00e7a", u"k"};
    const QString textos[] = {QString(), QStringLiteral("1"), QStringLiteral("10PART"), QStringLiteral("10par"), QStringLiteral("10parts"),
                              QStringLiteral("41Rep"), QStringLiteral("sn"), QStringLiteral("AB{"), QStringLiteral("ab["), QStringLiteral("Z"),
                              QStringLiteral("@"), QStringLiteral("\u00c7A"), QStringLiteral("\u00e7"), QStringLiteral("\u212a"), QStringLiteral("11")};
    for (const char16_t* c : codigos)
        for (const QString& t : textos) {
            // Names the pair, since 10 codes against 15 texts give 150 comparisons from a single
            // source line.
            SCOPED_TRACE(QStringLiteral("%1 / %2").arg(QString::fromUtf16(c), t).toStdString());
            // The expected result is computed by QString::compare rather than listed by hand, so
            // MesmoCodigo has to agree with Qt for matches and mismatches alike.
            EXPECT_EQ(MesmoCodigo(t, c), t.compare(QStringView(c), Qt::CaseInsensitive) == 0);
        }
}

// An empty text can be a code in its own right, and then it is a successful match. TextoParaCRT
// gives crtRegimeNormal both for empty text and for the unknown "7", and ok alone separates the
// two.
TEST(CodigosDocumento, TabelasComCodigoVazio)
{
    bool ok = false;
    EXPECT_EQ(TextoParaCRT(ok, QString()), TCRT::crtRegimeNormal);
    EXPECT_TRUE(ok);
    // Writing does not mirror reading here: empty text reads as this value, but the value is
    // written as "3".
    EXPECT_EQ(CRTParaTexto(TCRT::crtRegimeNormal), QStringLiteral("3"));
    EXPECT_EQ(TextoParaCRT(ok, QStringLiteral("7")), TCRT::crtRegimeNormal);
    EXPECT_FALSE(ok);
    // For this table the empty code goes both ways, so an unset indicator survives being written
    // and read back.
    EXPECT_EQ(IndicadorPagamentoParaTexto(TIndicadorPagamento::ipNenhum), QString());
    EXPECT_EQ(TextoParaIndicadorPagamento(ok, QString()), TIndicadorPagamento::ipNenhum);
    EXPECT_TRUE(ok);
    EXPECT_EQ(OrigemProcessoParaTexto(TIndicadorProcesso::ipOutros), QStringLiteral("OUTROS"));
    EXPECT_EQ(PresencaCompradorParaTexto(TPresencaComprador::pcOutros), QStringLiteral("9"));
}

// Several situations share the two digits that are written, so text and value do not always
// round-trip. "10PART" reads as cstPart10, which is written as "10", and "10" reads back as cst10.
// Code that needs the share or pass-on variant has to keep the enumeration value, not the written
// text.
TEST(CodigosTributarios, CSTDoICMSComPartilhaRepasseEOrdemDasEntradas)
{
    bool ok = false;
    EXPECT_EQ(CSTICMSParaTexto(TCSTICMS::cstPart10), QStringLiteral("10"));
    EXPECT_EQ(CSTICMSParaTexto(TCSTICMS::cstRep60), QStringLiteral("60"));
    EXPECT_EQ(CSTICMSParaTexto(TCSTICMS::cstVazio), QString());
    EXPECT_EQ(CSTICMSParaTexto(TCSTICMS::cstICMSSN), QStringLiteral("SN"));
    EXPECT_EQ(TextoParaCSTICMS(ok, QStringLiteral("10")), TCSTICMS::cst10);
    EXPECT_EQ(TextoParaCSTICMS(ok, QStringLiteral("10PART")), TCSTICMS::cstPart10);
    EXPECT_TRUE(ok);
    EXPECT_EQ(TextoParaCSTICMS(ok, QStringLiteral("90")), TCSTICMS::cst90);
    // The neighbouring codes "90" and "91" lead to different values, which guards against an entry
    // that has slipped by one place.
    EXPECT_EQ(TextoParaCSTICMS(ok, QStringLiteral("91")), TCSTICMS::cstICMSOutraUF);
    EXPECT_EQ(TextoParaCSTICMS(ok, QStringLiteral("41rep")), TCSTICMS::cstRep41);
    // Unknown and empty text both give cstVazio. The unknown one reports failure and the empty one
    // success, so a missing CST is not an error at this level.
    EXPECT_EQ(TextoParaCSTICMS(ok, QStringLiteral("99")), TCSTICMS::cstVazio);
    EXPECT_FALSE(ok);
    EXPECT_EQ(TextoParaCSTICMS(ok, QString()), TCSTICMS::cstVazio);
    EXPECT_TRUE(ok);

    // csosnVazio is written as "0", but "0" is not accepted when read: the value returned is the
    // same, with ok false. Empty text is the form that reads successfully.
    EXPECT_EQ(CSOSNParaTexto(TCSOSN::csosnVazio), QStringLiteral("0"));
    EXPECT_EQ(TextoParaCSOSN(ok, QStringLiteral("0")), TCSOSN::csosnVazio);
    EXPECT_FALSE(ok);
    EXPECT_EQ(TextoParaCSOSN(ok, QString()), TCSOSN::csosnVazio);
    EXPECT_TRUE(ok);
}

// Several CSOSN codes are written in one shared XML group, so the suffix names the group and not
// the code: 103, 300 and 400 all go into the group with suffix 102. Values without a group give an
// empty string, which callers have to expect.
TEST(CodigosTributarios, NomesDosSubgruposDoICMS)
{
    for (TCSOSN c : {TCSOSN::csosn103, TCSOSN::csosn300, TCSOSN::csosn400})
        EXPECT_EQ(CSOSNParaSufixoGrupo(c), QStringLiteral("102"));
    EXPECT_EQ(CSOSNParaIdGrupo(TCSOSN::csosn203), QStringLiteral("10f"));
    EXPECT_EQ(CSOSNParaSufixoGrupo(TCSOSN::csosnVazio), QString());
    EXPECT_EQ(CSTICMSParaIdGrupo(TCSTICMS::cst90), QStringLiteral("12"));
    // No group id exists for cst45, while the ids of neighbouring situations can carry a letter,
    // as "10b" does for cstRep60. The ids therefore have to be handled as text.
    EXPECT_EQ(CSTICMSParaIdGrupo(TCSTICMS::cst45), QString());
    EXPECT_EQ(CSTICMSParaIdGrupo(TCSTICMS::cstRep60), QStringLiteral("10b"));
}

TEST(CodigosTributarios, OutrasTabelas)
{
    bool ok = false;
    EXPECT_EQ(ModalidadeBCParaTexto(TModalidadeBC::dbiNenhum), QString());
    // The fallback here is the "none" value, unlike the tables whose fallback is a real code.
    EXPECT_EQ(TextoParaRegimeEspecial(ok, QStringLiteral("7")), TRegimeEspecial::retNenhum);
    EXPECT_FALSE(ok);
    EXPECT_EQ(RegimeEspecialParaTexto(TRegimeEspecial::retMicroempresaMunicipal), QStringLiteral("1"));
    EXPECT_EQ(TextoParaIndicadorTotal(ok, QStringLiteral("1")), TIndicadorTotal::itSomaTotalNFe);
    // With ok ignored, a wrong text would silently turn the item into one that does not add to the
    // invoice total.
    EXPECT_EQ(TextoParaIndicadorTotal(ok, QStringLiteral("x")), TIndicadorTotal::itNaoSomaTotalNFe);
    EXPECT_FALSE(ok);
    EXPECT_EQ(TextoParaCSTIPI(ok, QStringLiteral("50")), TCSTIPI::ipi50);
    EXPECT_EQ(CSTPISParaTexto(TCSTPIS::pis99), QStringLiteral("99"));
    EXPECT_EQ(TextoParaCSTCOFINS(ok, QStringLiteral("49")), TCSTCOFINS::cof49);
    EXPECT_EQ(MotivoDesoneracaoParaTexto(TMotivoDesoneracao::mdiSolicitadoFisco), QStringLiteral("90"));
}

// Events are addressed by ordinal, as in TTipoEvento(53), so these checks pin the position of the
// enumerators as well as their codes. Inserting an enumerator in the middle would shift the
// numbers and break them.
TEST(CodigosEventos, CodigosLiteraisERegistroDeConversores)
{
    EXPECT_EQ(TipoEventoParaTexto(TTipoEvento(1)), QStringLiteral("110110"));
    EXPECT_EQ(TipoEventoParaTexto(TTipoEvento(0)), QStringLiteral("-99999"));
    EXPECT_EQ(TipoEventoParaTexto(TTipoEvento(53)), QStringLiteral("110112"));
    EXPECT_EQ(TipoEventoParaLiteral(TTipoEvento(2)), QStringLiteral("Cancelamento"));
    // Ordinal 57 has no literal and gives an empty string, while 64 gives a text that looks like
    // an enumerator name. Both results are pinned as they are.
    EXPECT_EQ(TipoEventoParaLiteral(TTipoEvento(57)), QString());
    EXPECT_EQ(TipoEventoParaLiteral(TTipoEvento(64)), QStringLiteral("teComprEntregaNFe"));

    RegistrarConversorEventoNFe();
    // This second converter for "nfe" would answer 7 to whatever it is given. The 53 expected
    // below shows that the converter registered before it still answers.
    RegistrarConversorTipoEvento([](bool& ok, const QString&) { ok = true; return TTipoEvento(7); }, QStringLiteral("nfe"));
    bool ok = false;
    EXPECT_EQ(TextoParaTipoEventoDFe(ok, QStringLiteral("110112"), QStringLiteral("nfe")), TTipoEvento(53));
    EXPECT_TRUE(ok);
    // Set to true on purpose: for a document type without a converter the function returns ordinal
    // 0 and leaves ok alone. Callers have to initialise ok themselves, because 0 with ok true is a
    // possible outcome.
    ok = true;
    EXPECT_EQ(TextoParaTipoEventoDFe(ok, QStringLiteral("110112"), QStringLiteral("CTe")), TTipoEvento(0));
    EXPECT_TRUE(ok);   // untouched
    EXPECT_EQ(TextoParaTipoEventoNFe(ok, QStringLiteral("110113")), TTipoEvento(0));
    EXPECT_FALSE(ok);
}

TEST(CodigosEventos, PagamentosCartoesESchemas)
{
    bool ok = true;
    EXPECT_EQ(FormaPagamentoParaDescricao(TFormaPagamento::fpPagamentoInstantaneo), QStringLiteral("Pagamento Instantâneo (PIX)"));
    // An unknown payment code falls back to cash, so a caller that ignores ok would record a cash
    // payment.
    EXPECT_EQ(TextoParaFormaPagamento(ok, QStringLiteral("06")), TFormaPagamento::fpDinheiro);
    EXPECT_FALSE(ok);
    EXPECT_EQ(BandeiraCartaoParaTexto(TBandeiraCartao::bcOutros), QStringLiteral("99"));
    EXPECT_EQ(BandeiraCartaoParaDescricao(TBandeiraCartao::bcAmericanExpress), QStringLiteral("AmericanExpress"));
    EXPECT_EQ(TipoIntegracaoParaTexto(TTipoIntegracao::tiNaoInformado), QString());
    // The lookup drops the version and extension, and it accepts names with or without the "sch"
    // prefix and in another letter case.
    EXPECT_EQ(TextoParaSchemaDFe(QStringLiteral("procEventoNFe_v1.00.xsd")), TSchemaDFe::schprocEventoNFe);
    EXPECT_EQ(TextoParaSchemaDFe(QStringLiteral("schresNFe")), TSchemaDFe::schresNFe);
    EXPECT_EQ(TextoParaSchemaDFe(QStringLiteral("RESNFE")), TSchemaDFe::schresNFe);
    // This conversion has no ok parameter; an unknown name is reported by an exception.
    try {
        // The prefix test does respect letter case. "SCH" is not recognised as the prefix, so
        // "sch" is put in front and the name looked up, and quoted in the message, is
        // "schSCHresNFe".
        TextoParaSchemaDFe(QStringLiteral("SCHresNFe"));
        FAIL() << "nome fora da tabela aceito";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("\"schSCHresNFe\" não é um valor TSchemaDFe válido."));
    }
}

TEST(CodigosNFe, ServicosVersoesEDescricoes)
{
    bool ok = true;
    EXPECT_EQ(TextoParaServicoNFe(ok, QStringLiteral("RecepcaoEvento")), TServicoNFe::srvRecepcaoEventoAN);
    EXPECT_EQ(TextoParaServicoNFe(ok, QStringLiteral("nfestatusservico")), TServicoNFe::srvNfeStatusServico);
    // A web service name with its version digit is not a code of the table, so it falls back to
    // srvNfeRecepcao with ok false.
    EXPECT_EQ(TextoParaServicoNFe(ok, QStringLiteral("NfeAutorizacao4")), TServicoNFe::srvNfeRecepcao);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ServicoNFeParaSchema(TServicoNFe::srvNfeAutorizacao), TSchemaNFe::schNfe);
    EXPECT_EQ(ServicoNFeParaSchema(TServicoNFe::srvNfeRetAutorizacao), TSchemaNFe::schretEnviNFe);
    EXPECT_EQ(ServicoNFeParaSchema(TServicoNFe::srvNfeRetRecepcao), TSchemaNFe::schconsReciNFe);
    EXPECT_EQ(SchemaNFeParaTexto(TSchemaNFe::schconsStatServ), QStringLiteral("consStatServ"));
    // The event envelope has no event schema of its own and gives an empty text; a concrete event
    // gives "e" followed by its event code.
    EXPECT_EQ(SchemaEventoParaTexto(TSchemaNFe::schenvEvento), QString());
    EXPECT_EQ(SchemaEventoParaTexto(TSchemaNFe::schEnvCCe), QStringLiteral("e110110"));

    // Numbers between two layouts go down to the lower one, so 3.09 is still 3.00 while 3.1 is
    // 3.10. At the ends the result is clamped: 1.10 gives 2.00 and 5 gives 4.00.
    const struct { double numero; TVersaoDF versao; } versoes[] = {
        {3.09, TVersaoDF::ve300}, {3.1, TVersaoDF::ve310}, {1.10, TVersaoDF::ve200}, {5, TVersaoDF::ve400}};
    for (const auto& v : versoes)
        EXPECT_EQ(NumeroParaVersaoDF(ok, v.numero), v.versao) << v.numero;

    EXPECT_EQ(TextoParaIndicadorEscala(ok, QString()), TIndicadorEscala::ieNenhum);
    EXPECT_EQ(TextoParaIndicadorEscala(ok, QStringLiteral("X")), TIndicadorEscala::ieRelevante);
    EXPECT_FALSE(ok);
    EXPECT_EQ(TextoParaIndicadorIntermediador(ok, QStringLiteral("1")), TIndicadorIntermediador::iiOperacaoComIntermediador);
    // An unknown code stays visible in the description, joined to the "not defined" text without a
    // separator.
    EXPECT_EQ(RestricaoVeiculoParaDescricao(5), QStringLiteral("5NÃO DEFINIDO"));
    EXPECT_EQ(CorDenatranParaDescricao(QStringLiteral("99")), QStringLiteral("99NÃO DEFINIDA"));
    EXPECT_EQ(CorDenatranParaDescricao(QStringLiteral("01")), QStringLiteral("01-AMARELO"));
    // The wording for the same freight value depends on the layout version, so the caller has to
    // pass the version of the document and not a fixed one.
    EXPECT_EQ(ModalidadeFreteParaDescricao(TModalidadeFrete::mfContaDestinatario, TVersaoDF::ve310), QStringLiteral("1 - DEST/REM"));
    EXPECT_EQ(ModalidadeFreteParaDescricao(TModalidadeFrete::mfContaDestinatario, TVersaoDF::ve400), QStringLiteral("1 - DESTINATARIO"));
    EXPECT_EQ(ModeloDFParaPrefixo(TModeloDF::moNFCe), QStringLiteral("NFCe"));
}
