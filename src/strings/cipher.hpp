// The keyed, self-inverse string cipher (ENCRYPT, DECRYPT) and its internal
// routines.
#pragma once

#include <cstdint>

namespace kelter::strings {

// The cipher's constants. They are part of every enciphered text the
// application has stored: a text enciphered under other values cannot be
// deciphered, so they never change.
constexpr int32_t DIGEST_START = 0x00001279;
constexpr int32_t DIGEST_THRESHOLD = 0x00B3C5A1;  // positive, at most 2^30
constexpr int32_t SEED_DIVISOR = 59;
constexpr int16_t KEYSTREAM_MODULUS = 7919;

// A key needs this many characters before its NUL to be used.
constexpr uint16_t kMinKeyLength = 3;

// Bytes before the NUL, counted up to 65535: a longer text counts as 65535.
uint16_t text_length(const uint8_t* text);
// The signed 32-bit digest of a NUL-terminated key.
int32_t key_digest(const uint8_t* key);
// Transforms the NUL-terminated text under the key into work, which holds
// text_length(text) + 1 bytes; returns work.
uint8_t* string_cipher(const uint8_t* text, const uint8_t* key, uint8_t* work);

void ENCRYPT();
void DECRYPT();

}  // namespace kelter::strings
