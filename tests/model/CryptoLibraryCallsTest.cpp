// The crypto library is reached through stubs that load it on the first
// call (see cmake/LazySharedLibrary.cmake): a first call must arrive with
// every argument as the caller passed it (registers and the stack alike),
// also when several threads make it at once. Both use functions nothing
// else in the program calls.

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <QByteArray>

#include <array>
#include <thread>
#include <vector>

namespace zel::test {
namespace {

// Ten arguments, the last four on the stack, two of them 64-bit. Nothing
// else calls this function, so the first call here is the one that loads.
TEST(CryptoLibraryCalls, ArgumentsOnTheStackArriveWhole) {
    struct TCase {
        const char* Password;
        const char* Salt;
        quint64 Cost;
        quint64 BlockSize;
        quint64 Parallel;
        const char* Key;  // hex
    };
    // scrypt, the published test vectors.
    const TCase cases[] = {
        {"", "", 16, 1, 1,
         "77d6576238657b203b19ca42c18a0497f16b4844e3074ae8dfdffa3fede21442fcd0069ded0948f8326a753a0fc81f17e8d3e0fb2"
         "e0d3628cf35e20c38d18906"},
        {"password", "NaCl", 1024, 8, 16,
         "fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b3731622eaf30d92e22a3886ff109279d9830dac727afb9"
         "4a83ee6d8360cbdfa2cc0640"},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Password);
        const QByteArray password(item.Password);
        const QByteArray salt(item.Salt);
        const QByteArray expected = QByteArray::fromHex(item.Key);
        QByteArray key(expected.size(), '\0');
        ASSERT_EQ(EVP_PBE_scrypt(password.constData(), size_t(password.size()),
                                 reinterpret_cast<const unsigned char*>(salt.constData()), size_t(salt.size()),
                                 item.Cost, item.BlockSize, item.Parallel, 64 * 1024 * 1024,
                                 reinterpret_cast<unsigned char*>(key.data()), size_t(key.size())),
                  1);
        EXPECT_EQ(key.toHex(), expected.toHex());
    }
}

TEST(CryptoLibraryCalls, AFirstCallFromManyThreadsAtOnceAnswersEachRight) {
    // SHA-384 of "abc" and of the empty message, from the published vectors.
    const QByteArray abc = QByteArray::fromHex(
        "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7");
    const QByteArray empty = QByteArray::fromHex(
        "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b");
    constexpr int Threads = 8;
    std::vector<QByteArray> results(Threads);
    std::vector<std::thread> threads;
    for (int i = 0; i < Threads; ++i)
        threads.emplace_back([&results, i] {
            const QByteArray message = i % 2 ? QByteArray("abc") : QByteArray();
            std::array<unsigned char, SHA384_DIGEST_LENGTH> digest{};
            SHA384(reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()),
                   digest.data());
            results[i] = QByteArray(reinterpret_cast<const char*>(digest.data()), int(digest.size()));
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < Threads; ++i)
        EXPECT_EQ(results[i].toHex(), (i % 2 ? abc : empty).toHex()) << i;
}

}  // namespace
}  // namespace zel::test
