#pragma once

// The Windows code pages that RTF text comes in (\ansicpg, \fcharset), and
// their decoding to Unicode.

#include <QByteArray>
#include <QString>

namespace zel::rtf {

// Whether bytes of the code page can be decoded (else they are read as Latin-1).
bool IsKnownCodePage(int ACodePage);
// The code page of a font's \fcharset; ADefault for charsets we do not map,
// 0 for symbol fonts, whose bytes stand for themselves.
int CodePageOfCharset(int ACharset, int ADefault);

// The text of bytes in a code page; a byte the code page does not map
// becomes '?', and an unknown code page reads as Latin-1. Safe to call from
// any thread.
QString DecodeCodePage(const QByteArray& ABytes, int ACodePage);

}  // namespace zel::rtf
