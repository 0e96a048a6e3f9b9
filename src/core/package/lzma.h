// Connects the LZMA codec to streams. The compressed stream is 5 property
// bytes (lc/lp/pb byte, dictionary size as uint32 LE) and the range-coded
// data, with no size field and no end marker: whoever decompresses knows the
// size from elsewhere. Callers may transform the compressed bytes on the way
// (the package format enciphers them), so the codec never sees them altered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "lib/reserved_memory.h"
#include "lib/streams.h"

// Transforms count bytes in place; may be empty, and then nothing is done.
using TPreprocessor = std::function<void(uint8_t* data, size_t count)>;
// Receives each block of decompressed bytes once it is final.
using TOutputObserver = std::function<void(const uint8_t* data, size_t count)>;

// What the codec callbacks of one adapter call work on. Owns neither stream
// and refers to the closures of the call.
struct TLZMAStreams {
    const TPreprocessor* DestPreprocessor = nullptr;    // compressing: before each write
    kwz::TStream* DestStream = nullptr;
    const TPreprocessor* SourcePreprocessor = nullptr;  // decompressing: after each read
    kwz::TStream* SourceStream = nullptr;
};

// Result codes of the codec.
enum : int {
    LZMA_RESULT_OK = 0,
    LZMA_RESULT_DATA_ERROR = 1,
    LZMA_RESULT_OUT_OF_MEMORY = 2,
    LZMA_RESULT_UNSUPPORTED = 4,
    LZMA_RESULT_PARAM_ERROR = 5,
    LZMA_RESULT_WRITE_ERROR = 9,
};

// Decompresses one stream from source's position to target's position:
// exactly outputSize bytes for an intact stream, fewer for a damaged or short
// one (that is not reported: the caller checks amount and checksum). Raises
// kwz::EInvalidOperation "LZMA Error (%d)" for other failures (unsupported
// properties 4, target accepting fewer bytes 9). Input behind the stream is
// left unread or ignored.
void LZMADecompress(kwz::TStream& source, kwz::TStream& target, uint64_t outputSize,
                    const TPreprocessor& sourcePreprocessor = {});

// The same, decoding straight into target's memory from its position on; that
// memory is the decoder's dictionary, so no dictionary of the stored size is
// allocated beside it and pages are committed only as output is produced.
// Target's capacity must hold outputSize bytes behind its position. On
// return target's size and position are behind the last byte produced, which
// were also handed to observer (if set), in order. The source is read, and
// its preprocessor run, on a helper thread a few blocks ahead of the decoder
// (during the call only), so the source may be read further than the stream
// goes.
void LZMADecompressToMemory(kwz::TStream& source, kwz::TReservedMemoryStream& target, uint64_t outputSize,
                            const TPreprocessor& sourcePreprocessor = {}, const TOutputObserver& observer = {});

// Compresses everything from source's position to its end at the given level
// (0-9; other properties at the level's defaults, except that level 9 takes
// lc 1, lp 0, pb 0 and 96 fast bytes, which suit executables; no end marker)
// and writes the stream to target's position. Any failure raises "LZMA Error (%d)".
void LZMACompress(kwz::TStream& source, kwz::TStream& target, int level,
                  const TPreprocessor& destPreprocessor = {});
