#include "core/package/lzma.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/package/read_ahead.h"
#include "lib/exceptions.h"

extern "C" {
#include <LzmaDec.h>
#include <LzmaEnc.h>
}

namespace {

constexpr size_t kBlockSize = 65536;
constexpr size_t kReadAheadBlocks = 16;  // 1 MiB: rides over the reader thread waiting for a core
constexpr uint64_t kMinDictionary = 4096;
// The encoder's dictionary grows up to the whole input (at most this much):
// the in-memory decoder uses its output as the dictionary, so a larger one
// costs the decoder nothing and lets matches reach back across all earlier
// files. The encoder needs about 11 bytes of memory per dictionary byte.
constexpr uint64_t kMaxDictionary = uint64_t(256) << 20;
constexpr size_t kPropsSize = LZMA_PROPS_SIZE;
// The highest level is what the build packs the product with, whose bytes are
// mostly executables: x86 code has no alignment, so no position bits for
// matches (pb 0) and fewer literal context bits (lc 1) fit it better than the
// defaults (lc 3, pb 2); a longer fast-byte run (fb) finds longer matches.
// Any valid values keep the stream readable: the decoder takes them from the
// property byte.
constexpr int kPackLiteralContextBits = 1;
constexpr int kPackPosBits = 0;
constexpr int kPackFastBytes = 96;
constexpr unsigned kMaxPropsByte = 9 * 5 * 5 - 1;  // (pb 4 * 5 + lp 4) * 9 + lc 8

// --- Codec callbacks ---

// Zero-filled heap memory; a failed allocation raises instead of returning
// nothing (the codec sources are built with unwind tables for that).
void* CodecAlloc(void*, size_t size) {
    void* p = std::calloc(size ? size : 1, 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void CodecFree(void*, void* address) { std::free(address); }

ISzAlloc g_alloc = {CodecAlloc, CodecFree};

// The codec passes the address of its interface struct back to the callback;
// each struct sits first in a record that leads to the streams.
struct TReader {
    ISeqInStream Interface;
    TLZMAStreams* Streams;
};

struct TWriter {
    ISeqOutStream Interface;
    TLZMAStreams* Streams;
};

// Reads up to *size bytes with one read of the source, reports how many came
// and transforms exactly those. Always succeeds: an exhausted source just
// delivers fewer bytes or none.
SRes ReadCallback(void* p, void* buffer, size_t* size) {
    TLZMAStreams& s = *static_cast<TReader*>(p)->Streams;
    size_t got = s.SourceStream->Read(buffer, *size);
    *size = got;
    if (got && s.SourcePreprocessor && *s.SourcePreprocessor)
        (*s.SourcePreprocessor)(static_cast<uint8_t*>(buffer), got);
    return SZ_OK;
}

// Transforms the block in place, then writes it; returns what the target took.
size_t WriteCallback(void* p, const void* buffer, size_t size) {
    TLZMAStreams& s = *static_cast<TWriter*>(p)->Streams;
    if (size && s.DestPreprocessor && *s.DestPreprocessor)
        (*s.DestPreprocessor)(static_cast<uint8_t*>(const_cast<void*>(buffer)), size);
    return s.DestStream->Write(buffer, size);
}

size_t ReadSource(TReader& reader, uint8_t* buffer, size_t size) {
    size_t n = size;
    ReadCallback(&reader, buffer, &n);
    return n;
}

[[noreturn]] void RaiseLZMAError(int code) {
    throw kwz::EInvalidOperation(L"LZMA Error (" + std::to_wstring(code) + L")");
}

// Data errors are left to the caller, who checks what arrived.
void CheckDecodeResult(int result) {
    if (result != SZ_OK && result != SZ_ERROR_DATA) RaiseLZMAError(result);
}

// Reads the 5 property bytes (missing ones stay zero) and checks the first.
int ReadProperties(TReader& reader, uint8_t (&props)[kPropsSize]) {
    size_t have = 0;
    while (have < kPropsSize) {
        size_t n = ReadSource(reader, props + have, kPropsSize - have);
        if (n == 0) break;
        have += n;
    }
    return props[0] > kMaxPropsByte ? SZ_ERROR_UNSUPPORTED : SZ_OK;
}

// Frees what the decoder allocated, also when an exception ends the call.
struct TDecoderGuard {
    CLzmaDec& Decoder;
    bool OwnsDictionary;
    ~TDecoderGuard() {
        if (OwnsDictionary)
            LzmaDec_Free(&Decoder, &g_alloc);
        else
            LzmaDec_FreeProbs(&Decoder, &g_alloc);
    }
};

struct TEncoderDeleter {
    void operator()(void* encoder) const { LzmaEnc_Destroy(encoder, &g_alloc, &g_alloc); }
};

// The decoding loop with the output going through a 64 KiB buffer to the
// write callback; the dictionary is a separate ring.
int DecodeThroughBuffer(TReader& reader, TWriter& writer, uint64_t outputSize) {
    uint8_t props[kPropsSize] = {};
    int result = ReadProperties(reader, props);
    if (result != SZ_OK) return result;

    CLzmaDec decoder;
    LzmaDec_Construct(&decoder);
    TDecoderGuard guard{decoder, true};
    result = LzmaDec_AllocateProbs(&decoder, props, kPropsSize, &g_alloc);
    if (result != SZ_OK) return result;
    // The dictionary ring has the stored size (at least 4 KiB) but never more
    // than the output: a ring at least as long as the output never wraps, so
    // the output is the same, and a damaged size field cannot ask for 4 GiB.
    decoder.dicBufSize = static_cast<SizeT>(
        std::max<uint64_t>(kMinDictionary, std::min<uint64_t>(decoder.prop.dicSize, outputSize)));
    decoder.dic = static_cast<Byte*>(CodecAlloc(nullptr, decoder.dicBufSize));
    std::vector<uint8_t> input(kBlockSize);
    std::vector<uint8_t> output(kBlockSize);
    LzmaDec_Init(&decoder);

    uint64_t remaining = outputSize;
    size_t inPos = 0;
    size_t inSize = 0;
    for (;;) {
        if (inPos == inSize) {
            inSize = ReadSource(reader, input.data(), kBlockSize);
            inPos = 0;
        }
        SizeT outLen = static_cast<SizeT>(std::min<uint64_t>(remaining, kBlockSize));
        SizeT inLen = inSize - inPos;
        ELzmaStatus status;
        ELzmaFinishMode mode = remaining < kBlockSize ? LZMA_FINISH_END : LZMA_FINISH_ANY;
        result = LzmaDec_DecodeToBuf(&decoder, output.data(), &outLen, input.data() + inPos, &inLen, mode, &status);
        inPos += inLen;
        if (outLen > 0 && WriteCallback(&writer, output.data(), outLen) != outLen) return SZ_ERROR_WRITE;
        remaining -= outLen;
        if (result != SZ_OK || remaining == 0) return result;
        if (inLen == 0 && outLen == 0) return SZ_ERROR_DATA;
    }
}

// The decoding loop with the target memory as the dictionary. The decoder
// checks every distance against the stored dictionary size, exactly as with
// a ring of that size, so the output is the same byte for byte; the target
// just keeps everything, which is the point. The source is read (and its
// preprocessor run) ahead on a helper thread, overlapping with decoding.
int DecodeInPlace(TReader& reader, kwz::TReservedMemoryStream& target, uint64_t outputSize,
                  const TOutputObserver& observer, size_t& produced) {
    produced = 0;
    TReadAhead input([&reader](uint8_t* buffer, size_t count) { return ReadSource(reader, buffer, count); },
                     kBlockSize, kReadAheadBlocks);
    const uint8_t* in = nullptr;
    size_t inPos = 0;
    size_t inSize = 0;

    uint8_t props[kPropsSize] = {};
    for (size_t have = 0; have < kPropsSize;) {
        if (inPos == inSize) {
            inSize = input.Next(in);
            inPos = 0;
            if (inSize == 0) break;
        }
        size_t n = std::min(kPropsSize - have, inSize - inPos);
        std::copy_n(in + inPos, n, props + have);
        have += n;
        inPos += n;
    }
    if (props[0] > kMaxPropsByte) return SZ_ERROR_UNSUPPORTED;

    CLzmaDec decoder;
    LzmaDec_Construct(&decoder);
    TDecoderGuard guard{decoder, false};
    int result = LzmaDec_AllocateProbs(&decoder, props, kPropsSize, &g_alloc);
    if (result != SZ_OK || outputSize == 0) return result;
    size_t start = static_cast<size_t>(target.Position());
    decoder.dic = target.Memory() + start;
    decoder.dicBufSize = static_cast<SizeT>(outputSize);
    LzmaDec_Init(&decoder);

    for (;;) {
        if (inPos == inSize) {
            inSize = input.Next(in);
            inPos = 0;
        }
        // Output goes in 64 KiB steps, so each step is checksummed by the
        // observer while it is still in the cache.
        size_t before = decoder.dicPos;
        size_t step = static_cast<size_t>(std::min<uint64_t>(outputSize - before, kBlockSize));
        target.Commit(start + before + step);
        SizeT inLen = inSize - inPos;
        ELzmaStatus status;
        ELzmaFinishMode mode = before + step == outputSize ? LZMA_FINISH_END : LZMA_FINISH_ANY;
        result = LzmaDec_DecodeToDic(&decoder, before + step, in + inPos, &inLen, mode, &status);
        inPos += inLen;
        size_t outLen = decoder.dicPos - before;
        produced = decoder.dicPos;
        if (outLen > 0 && observer) observer(decoder.dic + before, outLen);
        if (result != SZ_OK || produced == outputSize) return result;
        if (inLen == 0 && outLen == 0) return SZ_ERROR_DATA;
    }
}

}  // namespace

void LZMADecompress(kwz::TStream& source, kwz::TStream& target, uint64_t outputSize,
                    const TPreprocessor& sourcePreprocessor) {
    TLZMAStreams streams;
    streams.SourceStream = &source;
    streams.SourcePreprocessor = &sourcePreprocessor;
    streams.DestStream = &target;
    TReader reader{{ReadCallback}, &streams};
    TWriter writer{{WriteCallback}, &streams};
    CheckDecodeResult(DecodeThroughBuffer(reader, writer, outputSize));
}

void LZMADecompressToMemory(kwz::TStream& source, kwz::TReservedMemoryStream& target, uint64_t outputSize,
                            const TPreprocessor& sourcePreprocessor, const TOutputObserver& observer) {
    int64_t start = target.Position();
    if (start < 0 || static_cast<uint64_t>(start) > target.Capacity() ||
        outputSize > target.Capacity() - static_cast<uint64_t>(start))
        RaiseLZMAError(SZ_ERROR_PARAM);
    TLZMAStreams streams;
    streams.SourceStream = &source;
    streams.SourcePreprocessor = &sourcePreprocessor;
    streams.DestStream = &target;
    TReader reader{{ReadCallback}, &streams};
    size_t produced = 0;
    int result = SZ_OK;
    try {
        result = DecodeInPlace(reader, target, outputSize, observer, produced);
    } catch (...) {
        target.SetSize(start + static_cast<int64_t>(produced));
        target.Seek(0, kwz::SeekOrigin::End);
        throw;
    }
    target.SetSize(start + static_cast<int64_t>(produced));
    target.Seek(0, kwz::SeekOrigin::End);
    CheckDecodeResult(result);
}

void LZMACompress(kwz::TStream& source, kwz::TStream& target, int level, const TPreprocessor& destPreprocessor) {
    TLZMAStreams streams;
    streams.SourceStream = &source;
    streams.DestStream = &target;
    streams.DestPreprocessor = &destPreprocessor;
    TReader reader{{ReadCallback}, &streams};
    TWriter writer{{WriteCallback}, &streams};

    std::unique_ptr<void, TEncoderDeleter> encoder(LzmaEnc_Create(&g_alloc));
    if (!encoder) RaiseLZMAError(SZ_ERROR_MEM);
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = level;
    if (level == 9) {
        props.lc = kPackLiteralContextBits;
        props.lp = 0;
        props.pb = kPackPosBits;
        props.fb = kPackFastBytes;
    }
    const int64_t left = source.Size() - source.Position();
    if (left > 0) {
        CLzmaEncProps defaults = props;
        LzmaEncProps_Normalize(&defaults);
        const uint64_t whole = std::min<uint64_t>(static_cast<uint64_t>(left), kMaxDictionary);
        props.dictSize = static_cast<UInt32>(std::max<uint64_t>(defaults.dictSize, whole));
        props.reduceSize = static_cast<UInt32>(std::min<uint64_t>(static_cast<uint64_t>(left), 0xFFFFFFFFu));
    }
    int result = LzmaEnc_SetProps(encoder.get(), &props);
    if (result != SZ_OK) RaiseLZMAError(result);

    uint8_t header[kPropsSize];
    SizeT headerSize = kPropsSize;
    result = LzmaEnc_WriteProperties(encoder.get(), header, &headerSize);
    if (result != SZ_OK) RaiseLZMAError(result);
    if (WriteCallback(&writer, header, headerSize) != headerSize) RaiseLZMAError(SZ_ERROR_WRITE);

    result = LzmaEnc_Encode(encoder.get(), &writer.Interface, &reader.Interface, nullptr, &g_alloc, &g_alloc);
    if (result != SZ_OK) RaiseLZMAError(result);
}
