#pragma once
// Rows of a long list kept on disk instead of in memory: each packed row (see ValoresLinha) is
// appended to a temporary file of the workstation (in the user's cache folder, else the temporary
// folder), readable only by its user, removed when the list lets go of it (and never left behind
// by a program that dies: it has no name on disk).
// Reading a row costs a read of the block it lies in; a few recent blocks are kept, so a grid
// that paints a screen of rows, or a loop over the list, reads each block once.
//
// Rows are written in blocks: a row never straddles two blocks unless it is larger than a block,
// in which case it starts on a block's boundary and the next row starts on the following one.

#include <QByteArray>

#include <cstdint>
#include <vector>

class ArquivoLinhas {
public:
    // Small blocks: a list sorted here reads its rows out of the file's order, a block per row.
    static constexpr std::size_t TamanhoBloco = 8 * 1024;
    static constexpr int BlocosGuardados = 32;

    ArquivoLinhas() = default;
    ~ArquivoLinhas();
    ArquivoLinhas(const ArquivoLinhas&) = delete;
    ArquivoLinhas& operator=(const ArquivoLinhas&) = delete;

    // Appends a packed row (`bytes` long) and gives its position; -1 when the file cannot take
    // it (it could not be created or written: the row then stays where it was).
    int64_t acrescenta(const char* dados, uint32_t bytes);
    // The packed row at `posicao`, valid until the next call on this file. Throws ErroDados
    // when the file cannot be read back.
    const char* le(uint64_t posicao);
    // Bytes written so far.
    uint64_t tamanho() const { return m_fim; }

private:
    bool abre();
    bool descarrega();
    void leDoDisco(uint64_t posicao, char* destino, std::size_t bytes);

    int m_fd = -1;
    bool m_falhou = false;
    uint64_t m_gravado = 0;   // bytes on disk (a multiple of the block)
    uint64_t m_fim = 0;       // bytes written, the buffer's included
    QByteArray m_escrita;     // the rows after m_gravado, not on disk yet
    struct Bloco {
        uint64_t indice = UINT64_MAX;
        uint64_t uso = 0;
        std::vector<char> dados;
    };
    Bloco m_blocos[BlocosGuardados];
    uint64_t m_usos = 0;
    std::vector<char> m_grande;   // the last row larger than a block that was read
};
