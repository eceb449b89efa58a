// The test programs' answer to the embedded engine's search for ICU (see dlopen below). Kept out
// of main.cpp so that programs with a main of their own (the benchmarks) can link the test support.
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>

namespace {

// The folder and the version suffix ("72") of the ICU library Qt has already loaded, or empty.
struct IcuCarregada
{
    std::string pasta;
    std::string versao;
};

IcuCarregada icuCarregada()
{
    IcuCarregada icu;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* dados) {
            const char* nome = info->dlpi_name;
            const char* barra = nome ? std::strrchr(nome, '/') : nullptr;
            if (!barra || std::strncmp(barra + 1, "libicuuc.so.", 12) != 0) return 0;
            auto* icu = static_cast<IcuCarregada*>(dados);
            icu->pasta.assign(nome, barra);
            icu->versao = barra + 1 + 12;
            return 1;
        },
        &icu);
    return icu;
}

} // namespace

// The embedded Firebird engine looks for ICU at its first attachment by trying some 480 library
// names ("libicuuc.so.4_19", "libicuuc.so.419", ...) through the dynamic loader's whole search
// path, oldest first, until it reaches the version installed; every miss maps and unmaps the
// loader's cache, which in a multi-threaded process flushes the other cores' address
// translations. That is about 0.6 s of system time in each test process, and CTest starts one
// process per test. The engine has no setting for it, so the test programs answer those names
// here: each is looked up only in the folder of the ICU Qt has already loaded, which ends the
// search on the same library the engine would find, with one failed open per miss.
extern "C" void* dlopen(const char* arquivo, int modo) noexcept
{
    using Dlopen = void* (*)(const char*, int);
    static const Dlopen original = reinterpret_cast<Dlopen>(dlsym(RTLD_NEXT, "dlopen"));
    if (arquivo && !std::strchr(arquivo, '/') &&
        (std::strncmp(arquivo, "libicuuc.so.", 12) == 0 || std::strncmp(arquivo, "libicui18n.so.", 14) == 0)) {
        static const IcuCarregada icu = icuCarregada();
        if (!icu.pasta.empty()) return original((icu.pasta + '/' + arquivo).c_str(), modo);
    }
    return original(arquivo, modo);
}

// Referenced by the tests' main, so that this object is always linked into the test programs.
void balcoraBuscaIcuNaPastaCarregada() {}
