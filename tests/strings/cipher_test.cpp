// ENCRYPT and DECRYPT: self-inversion, pinned outputs, argument handling,
// the work area, and the key digest's edge cases.
#include "strings/cipher.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "fixture.hpp"

namespace kelter::testing {
namespace {

using strings::DIGEST_START;
using strings::key_digest;

std::string hex(const std::string& s) {
  std::string out;
  char buf[3];
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    std::snprintf(buf, sizeof buf, "%02X", c);
    out += buf;
  }
  return out;
}

uint32_t fnv1a(const std::string& s) {
  uint32_t h = 0x811C9DC5;
  for (char ch : s) h = (h ^ static_cast<unsigned char>(ch)) * 0x01000193;
  return h;
}

int32_t digest(const std::string& key) {
  return key_digest(reinterpret_cast<const uint8_t*>(key.c_str()));
}

// A key of characters 80h-FFh whose terms (signed character plus position)
// add up to sum, so that the digest before doubling is DIGEST_START + sum.
std::string high_key(int32_t sum) {
  for (int32_t len = 3; len < 256; ++len) {
    const int32_t lowest = -128 * len + len * (len - 1) / 2;
    const int32_t highest = -len + len * (len - 1) / 2;
    if (sum < lowest || sum > highest) continue;
    std::string key(static_cast<size_t>(len), '\x80');
    int32_t rest = sum - lowest;
    for (char& c : key) {
      const int32_t up = std::min(rest, int32_t{127});
      c = static_cast<char>(0x80 + up);
      rest -= up;
    }
    return key;
  }
  ADD_FAILURE() << "no key for " << sum;
  return {};
}

class Cipher : public SessionTest {
 protected:
  std::string encrypt(const std::string& text, const std::string& key) {
    Value r = call("ENCRYPT", {S(text), S(key)});
    EXPECT_EQ(r.kind, Value::Kind::Character);
    return r.str();
  }
};

// These outputs are what stored texts were enciphered to: they must never
// change, or the application can no longer read its own data.
TEST_F(Cipher, OutputsArePinned) {
  const struct {
    std::string text, key, out;
  } cases[] = {
      {"Hello, world", "Weinkeller", "261C1F202B777121C5DFC3C4"},
      {"Spaetburgunder 1998", "abc", "E6D3B1A587876378664242403A2B727F747270"},
      {"Hello", "key", "43525E5052"},
      {"Riesling Kabinett, Mosel", "\x81\x84\x94K\xE9ller",
       "5587BDB6DDF5E41C4B112D235C467B637B2A20B09687979F"},
      {"\x01\x7F\x80\xFF", "\xFF\xFE\xFD\xFC", "EE8D740A"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(encrypt(c.text, c.key)), c.out) << c.text;

  // Past 32767 bytes the keystream's word arithmetic wraps.
  std::string text(40000, ' ');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(1 + (i * 7) % 255);
  EXPECT_EQ(fnv1a(encrypt(text, "Weinkeller")), 0x341F41C2u);

  EXPECT_EQ(digest("abc"), 20586496);
  EXPECT_EQ(digest("\xFF\xFF\xFF"), 19369984);  // characters are signed bytes
  std::string long_key(40000, ' ');             // positions past 32767 wrap in the word sum
  for (size_t i = 0; i < long_key.size(); ++i) long_key[i] = static_cast<char>('a' + i % 26);
  EXPECT_EQ(digest(long_key), 323264869);
}

TEST_F(Cipher, UndoesItselfForRandomTextsAndKeys) {
  std::mt19937 rng(1987);
  std::uniform_int_distribution<int> byte(1, 255);
  for (int round = 0; round < 400; ++round) {
    const size_t n = round < 390 ? static_cast<size_t>(rng() % 300) : 2000 + rng() % 40000;
    std::string text(n, ' '), key(3 + rng() % 20, ' ');
    for (char& c : text) c = static_cast<char>(byte(rng));
    for (char& c : key) c = static_cast<char>(byte(rng));
    const std::string once = encrypt(text, key);
    ASSERT_EQ(once.size(), text.size()) << round;
    EXPECT_EQ(once.find('\0'), std::string::npos) << round;
    EXPECT_EQ(encrypt(once, key), text) << round;
    EXPECT_EQ(call("DECRYPT", {S(once), S(key)}).str(), text) << round;
    EXPECT_EQ(call("DECRYPT", {S(text), S(key)}).str(), once) << round;
    EXPECT_EQ(encrypt(text, key), once) << round;
  }
}

TEST_F(Cipher, ArgumentsDecideWhatComesBack) {
  const std::string sealed = encrypt("Hello", "key");
  const struct {
    const char* what;
    std::vector<Value> args;
    std::string out;
  } cases[] = {
      {"no arguments", {}, ""},
      {"one text", {S("Hello")}, "Hello"},
      {"one number", {N(5)}, ""},
      {"three arguments", {S("Hello"), S("key"), S("x")}, "Hello"},
      {"numeric key", {S("Hello"), N(123)}, "Hello"},
      {"numeric text", {N(5), S("key")}, ""},
      {"NIL text", {Value::undef(), S("key")}, ""},
      {"empty key", {S("Hello"), S("")}, "Hello"},
      {"one-character key", {S("Hello"), S("k")}, "Hello"},
      {"two-character key", {S("Hello"), S("ke")}, "Hello"},
      {"key short before its NUL", {S("Hello"), S(std::string("ke\0y", 4))}, "Hello"},
      {"empty text", {S(""), S("key")}, ""},
      {"text with a NUL", {S(std::string("Hello\0abc", 9)), S("key")}, sealed},
      {"memo text and key", {Value::memo("Hello"), Value::memo("key")}, sealed},
      {"memo text alone", {Value::memo("Hello")}, "Hello"},
  };
  for (const auto& c : cases) {
    Value r = call("ENCRYPT", c.args);
    EXPECT_EQ(r.kind, Value::Kind::Character) << c.what;
    EXPECT_EQ(r.str(), c.out) << c.what;
  }
}

TEST_F(Cipher, ByReferenceTextIsEncipheredAndLeftAsItWas) {
  Value text = S("Hello");
  EXPECT_EQ(call("ENCRYPT", {text, S("key")}, {true, false}).str(), "CR^PR");
  EXPECT_EQ(text.str(), "Hello");
}

TEST_F(Cipher, OnlyTheFirstKeyCharacterAndTheDigestMatter) {
  ASSERT_EQ(digest("abd"), digest("acc"));  // 97 + (98+1) + (100+2) = 97 + (99+1) + (99+2)
  EXPECT_EQ(encrypt("Grauburgunder", "abd"), encrypt("Grauburgunder", "acc"));
  EXPECT_NE(encrypt("Grauburgunder", "abd"), encrypt("Grauburgunder", "bbc"));
}

TEST_F(Cipher, TextComesBackUnchangedWithoutAWorkArea) {
  s.host.set_alloc_fail(true);
  EXPECT_EQ(encrypt("Hello", "key"), "Hello");
  EXPECT_EQ(encrypt("", "key"), "");
  EXPECT_EQ(s.host.blocks(), 0u);
}

// The work area is sized in a word: 65534 bytes is the longest text that is
// transformed; a longer one comes back as it is.
TEST_F(Cipher, LongestTextIsTransformedAndLongerOnesAreNot) {
  std::string text(65534, 'x');
  const std::string once = encrypt(text, "Weinkeller");
  ASSERT_EQ(once.size(), text.size());
  EXPECT_NE(once, text);
  EXPECT_EQ(encrypt(once, "Weinkeller"), text);
  text += 'y';
  EXPECT_EQ(encrypt(text, "Weinkeller"), text);
  text += 'z';
  EXPECT_EQ(encrypt(text, "Weinkeller"), text);
}

// Keys of characters 80h-FFh can leave a digest of 0, or a negative one whose
// bits are all shifted out: doubling ends and the digest is 0. Other negative
// digests turn positive and double up to the threshold.
TEST_F(Cipher, DigestThatCannotReachTheThresholdIsZero) {
  const std::string zero_at_once = high_key(-DIGEST_START);
  const std::string shifted_out = high_key(-DIGEST_START - 2048);
  const std::string turns_positive = high_key(-DIGEST_START - 3);
  EXPECT_EQ(digest(zero_at_once), 0);
  EXPECT_EQ(digest(shifted_out), 0);
  EXPECT_EQ(digest(turns_positive), 0x40000000);

  const struct {
    const std::string& key;
    const char* out;
  } cases[] = {
      {zero_at_once, "1102017C645B4EB7BCA9809E8D8BE1E2F1FDF5E2"},
      {shifted_out, "081B18657D4257AEA5B099879492F8FBE8E4ECFB"},
      {turns_positive, "998C8FF0E8D5C03F2C270E1201056F6279737B6E"},
  };
  for (const auto& c : cases) {
    const std::string once = encrypt("Trockenbeerenauslese", c.key);
    EXPECT_EQ(hex(once), c.out) << c.key.size();
    EXPECT_EQ(encrypt(once, c.key), "Trockenbeerenauslese");
  }
}

}  // namespace
}  // namespace kelter::testing
