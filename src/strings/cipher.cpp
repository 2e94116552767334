// The string cipher: ENCRYPT and DECRYPT are one self-inverse transformation
// of a text under a key, byte by byte, whose result never holds a NUL.
#include "strings/cipher.hpp"

#include "host/extend.hpp"

namespace kelter::strings {

using namespace kelter::host;

namespace {

constexpr uint16_t kMaxTextLength = 0xFFFF;

// A key character read as a signed byte: codes 80h-FFh are -128 to -1.
int16_t signed_byte(uint8_t c) {
  return static_cast<int8_t>(c);
}

// The low 16 bits of v read as a signed word, as 16-bit registers hold it.
int16_t word(int32_t v) {
  return static_cast<int16_t>(static_cast<uint16_t>(v));
}

// 32-bit addition and shift left that wrap like the registers do.
int32_t add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t shl32(int32_t a) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) << 1);
}

uint8_t low_byte(int16_t v) {
  return static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xFF);
}

// C++ division truncates toward zero and its remainder takes the dividend's
// sign, which is the arithmetic the keystream is defined in.
int16_t keystream_step(int32_t v) {
  return static_cast<int16_t>(v % KEYSTREAM_MODULUS + 1);
}

// ENCRYPT and DECRYPT: the text (argument 1) under the key (argument 2) when
// both are character or memo values; argument 1 unchanged when only it is;
// else the empty text.
void cipher_call() {
  const uint16_t text_type = host_arg_info(1);
  if (host_arg_info(0) == 2 && (text_type & TYPE_CHARACTER) != 0 &&
      (host_arg_info(2) & TYPE_CHARACTER) != 0) {
    const uint8_t* text = host_arg_string(1);
    const uint8_t* key = host_arg_string(2);
    const uint16_t n = text_length(text);
    const uint16_t key_length = text_length(key);
    // The work area's n + 1 bytes must be sized in a word: a text of 65535
    // bytes or more gets none and comes back unchanged, as when the host has
    // no room. The largest text that is transformed has 65534 bytes.
    const auto size = static_cast<uint16_t>(n + 1);
    uint8_t* work = n < kMaxTextLength ? host_alloc(size) : nullptr;
    if (work == nullptr || key_length < kMinKeyLength) {
      host_ret_string(text);
    } else {
      host_ret_string(string_cipher(text, key, work));  // copied at once
    }
    if (work != nullptr) host_free(work, size);
    return;
  }
  if ((text_type & TYPE_CHARACTER) != 0) {
    host_ret_string(host_arg_string(1));
  } else {
    host_ret_string("");
  }
}

}  // namespace

uint16_t text_length(const uint8_t* text) {
  uint16_t n = 0;
  while (n < kMaxTextLength && text[n] != 0) ++n;
  return n;
}

int32_t key_digest(const uint8_t* key) {
  int32_t d = DIGEST_START;
  uint16_t i = 0;
  for (const uint8_t* p = key; *p != 0; ++p) {
    d = add32(d, word(signed_byte(*p) + i));
    i = static_cast<uint16_t>(i + 1);
  }
  // Doubling brings every positive digest to the threshold without overflow.
  // A digest of 0 never gets there: it is 0 from the start, or it is a
  // negative -2^j whose set bits are all shifted out (any other negative
  // digest turns positive on the way and doubles on like one). The doubling
  // stops at 0 and 0 is the digest, the same value that a limit of 32
  // doublings would leave; its keystream starts at
  // ((0 / SEED_DIVISOR - 1) rem KEYSTREAM_MODULUS) + 1 = 0.
  while (d < DIGEST_THRESHOLD && d != 0) d = shl32(d);
  return d;
}

uint8_t* string_cipher(const uint8_t* text, const uint8_t* key, uint8_t* work) {
  const uint16_t n = text_length(text);
  const uint8_t first = key[0];
  int16_t k = keystream_step(key_digest(key) / SEED_DIVISOR - 1);
  for (uint16_t i = 0; i < n; ++i) {
    k = keystream_step(word(k + i - n - 1));
    const auto b = static_cast<uint8_t>(text[i] ^ first ^ low_byte(k));
    // A byte that would become NUL keeps its plain value, which is not NUL:
    // the result keeps the text's length, and a second pass leaves the byte
    // alone again.
    work[i] = b != 0 ? b : text[i];
  }
  work[n] = 0;
  return work;
}

void ENCRYPT() {
  cipher_call();
}
void DECRYPT() {
  cipher_call();
}

}  // namespace kelter::strings
