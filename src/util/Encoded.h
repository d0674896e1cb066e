// Encoded asset files: zlib-compressed, then enciphered with XXTEA and stored under a
// mapped extension (title.png -> title.pdx). Also the compression helpers, the XXTEA
// wrappers and a repeating-key XOR.
#pragma once

#include <cstddef>
#include <string>

#include "util/FileStorage.h"

namespace darir_orer {

// The encoded copy folder + "/" + base name + mapped extension, deciphered and inflated.
// False for an unmapped extension or when any step fails.
bool readEncodedFile(const std::string& fileName, const std::string& folder, Bytes& bytes);
bool readDefaultFile(const std::string& fileName, const std::string& folder, Bytes& bytes);  // Plain copy
// The encoded copy, else the plain one; false for an empty fileName.
bool readEncodedFileOrDefaultFile(const std::string& fileName, const std::string& encodedFolder,
                                  const std::string& defaultFolder, Bytes& bytes);

void compressMemory(const Bytes& in, Bytes& out);  // Appends the zlib stream of in (level 9) to out
void compressZip(const Bytes& in, Bytes& out);     // Same as compressMemory
void uncompressZip(const Bytes& in, Bytes& out);   // out = inflated zlib or gzip stream; empty on failure

// XXTEA in the usual framing: little-endian words, the plain length appended as one more
// word. The key counts up to 16 bytes, zero-padded. out is empty on failure.
void xxtea_encrypt(const std::string& key, const Bytes& in, Bytes& out);
void xxtea_encrypt(const std::string& key, const std::string& in, Bytes& out);
void xxtea_encrypt(const std::string& key, const unsigned char* in, size_t length, Bytes& out);
void xxtea_decrypt(const std::string& key, const Bytes& in, Bytes& out);

// out[i] = in[i] XOR key[i mod key length]; an empty key leaves out = in.
void encode(const Bytes& in, Bytes& out, const Bytes& key);

}  // namespace darir_orer
