#pragma once

// What the contents dialog's file viewer shows of a file: the text itself when its start reads
// as text, else a hex dump.

#include <cstddef>
#include <string>

// Whether the first min(length, 10000) bytes read as text: each byte, taken as a signed
// character (so bytes from 128 up fall below `low`), is fine within [low, high] or from 9 to
// 13 (tab to carriage return); every other byte uses up one unit of `allowance`, and the byte
// that would use up the last unit makes the answer false. False for no bytes, a length or an
// allowance of 0, or low >= high.
bool IsMostlyText(const unsigned char* bytes, std::size_t length, int allowance, int low, int high);

// The hex dump of `count` bytes: (count - count % 16 + 16) / 4 little-endian 32-bit words in
// lines of four, so whole lines of 16 bytes with always one more line begun after the last
// full one (bytes past the data read as 0). Each line is "0x%08x: " with its offset, the four
// words as "%08x ", the line's 16 bytes as characters (a byte below 32 as a signed character -
// 0 to 31 and 128 to 255 - or 127 shows as "."), then "\r\n"; one more "\r\n" ends the dump.
std::string FormatHexDump(const unsigned char* bytes, std::size_t count);
