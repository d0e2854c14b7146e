#!/usr/bin/env python3
"""Prints GB18030's four-byte runs of the Basic Multilingual Plane as C++ rows, from glibc's
GB18030 converter, for the Windows side of src/text/code_page.cpp (Windows before 10 and Wine
lack code page 54936).

Each row is (first code point, index of its four-byte sequence, length): a run of code points
whose sequences follow one another. A sequence b0 b1 b2 b3 has the index
(((b0 - 0x81) * 10 + b1 - 0x30) * 126 + b2 - 0x81) * 10 + b3 - 0x30.

    python3 scripts/windows/gb18030_runs.py
"""
import ctypes
import ctypes.util

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_char_p),
                                           ctypes.POINTER(ctypes.c_size_t)] * 2
FAILED = ctypes.c_size_t(-1).value
converter = libc.iconv_open(b"GB18030", b"UTF-8")


def encode(point):
    source = chr(point).encode("utf-8")
    in_buffer = ctypes.create_string_buffer(source, len(source))
    out_buffer = ctypes.create_string_buffer(16)
    in_at = ctypes.c_char_p(ctypes.addressof(in_buffer))
    out_at = ctypes.c_char_p(ctypes.addressof(out_buffer))
    in_left = ctypes.c_size_t(len(source))
    out_left = ctypes.c_size_t(16)
    if libc.iconv(converter, ctypes.byref(in_at), ctypes.byref(in_left), ctypes.byref(out_at),
                  ctypes.byref(out_left)) == FAILED:
        libc.iconv(converter, None, None, None, None)
        return None
    return out_buffer.raw[:16 - out_left.value]


runs = []
for point in range(0x80, 0x10000):
    if 0xD800 <= point < 0xE000:
        continue
    sequence = encode(point)
    if sequence is None or len(sequence) != 4:
        continue
    b0, b1, b2, b3 = sequence
    index = (((b0 - 0x81) * 10 + b1 - 0x30) * 126 + b2 - 0x81) * 10 + b3 - 0x30
    if runs and runs[-1][0] + runs[-1][2] == point and runs[-1][1] + runs[-1][2] == index:
        runs[-1][2] += 1
    else:
        runs.append([point, index, 1])

line = "   "
for first, index, length in runs:
    item = f" {{0x{first:04X}, {index}, {length}}},"
    if len(line) + len(item) > 100:
        print(line)
        line = "   "
    line += item
print(line)
