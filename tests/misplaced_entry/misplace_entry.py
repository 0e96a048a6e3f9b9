#!/usr/bin/env python3
"""Writes a copy of a package whose file table gives its last file a size that
reaches far beyond the payload; size and checksum still hold.
Usage: misplace_entry.py SEED IN OUT"""
import lzma
import struct
import sys


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray(data)
    i = j = 0
    for n in range(len(out)):
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out[n] ^= s[(s[i] + s[j]) & 0xFF]
    return bytes(out)


def crc32_msb(data):
    table = []
    for b in range(256):
        r = b << 24
        for _ in range(8):
            r = ((r << 1) ^ 0x04C11DB7) if r & 0x80000000 else (r << 1)
        table.append(r & 0xFFFFFFFF)
    r = 0
    for byte in data:
        r = ((r << 8) & 0xFFFFFFFF) ^ table[(r >> 24) ^ byte]
    return r


def lzma1_filter(props):
    lclppb, dict_size = props[0], struct.unpack("<I", props[1:5])[0]
    return {"id": lzma.FILTER_LZMA1, "lc": lclppb % 9, "lp": (lclppb // 9) % 5, "pb": lclppb // 45,
            "dict_size": dict_size}


def main():
    seed, source, target = int(sys.argv[1], 0), sys.argv[2], sys.argv[3]
    key = struct.pack("<I", seed)
    package = open(source, "rb").read()
    assert package[:4] == b"IPK5"
    size = struct.unpack("<I", package[8:12])[0]
    plain = rc4(key, package[12:])
    filters = [lzma1_filter(plain[:5])]
    payload = bytearray(lzma.LZMADecompressor(lzma.FORMAT_RAW, filters=filters).decompress(plain[5:], size))
    assert len(payload) == size
    # The table: int32 count, entries (uint16 name length, name, int64 offset,
    # int64 size), then uint32 table length.
    length = struct.unpack("<I", payload[-4:])[0]
    pos = len(payload) - 4 - length
    count = struct.unpack("<i", payload[pos:pos + 4])[0]
    pos += 4
    last_size_at = None
    for _ in range(count):
        name_length = struct.unpack("<H", payload[pos:pos + 2])[0]
        pos += 2 + 2 * name_length + 8
        last_size_at = pos
        pos += 8
    assert last_size_at is not None
    payload[last_size_at:last_size_at + 8] = struct.pack("<q", 1 << 62)
    coded = plain[:5] + lzma.compress(bytes(payload), lzma.FORMAT_RAW, filters=filters)
    header = b"IPK5" + struct.pack("<II", crc32_msb(payload), len(payload))
    open(target, "wb").write(header + rc4(key, coded))


main()
