#include "model/ExamEncryption.h"

#include <QFile>
#include <QRandomGenerator>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"

namespace zel {

namespace {

// The ZEL40Format prefixes always mix with the pair that pair 4 of the stream
// unit computes, whatever the scramble modes say.
constexpr int kFixedPair = 4;
constexpr int kKeySize = 32;
constexpr int kIvSize = 16;
constexpr int kAesBlock = 16;
constexpr qint64 kPieceSize = 61440;
// Bytes already in memory go to the cipher in runs this long (its length
// parameter is an int).
constexpr qint64 kOneShot = qint64(1) << 30;
constexpr int kRsaPieceSize = 245;  // 256-byte modulus less PKCS#1 v1.5 padding

[[noreturn]] void RaiseBadFormat() { throw EZELIncorrectFileFormat(); }
[[noreturn]] void RaiseKeyBlockError() { throw EZELException(LocalizedText(QStringLiteral("KEY_BLOCK_ERROR"))); }

qint64 PaddedLength(qint64 ACount) { return (ACount / kAesBlock + 1) * kAesBlock; }

const EVP_CIPHER* Aes256Cbc() {
    // Fetched once: an implicit fetch on every item costs more than
    // encrypting a short string.
    static const EVP_CIPHER* cipher = [] {
        EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
        return fetched ? static_cast<const EVP_CIPHER*>(fetched) : EVP_aes_256_cbc();
    }();
    return cipher;
}

struct TCipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* AContext) const { EVP_CIPHER_CTX_free(AContext); }
};
using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, TCipherContextDeleter>;

TCipherContext NewContext() {
    TCipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        throw std::bad_alloc();
    return context;
}

// One context per thread and direction, keyed anew for every item: a file
// holds thousands of short items, and making a context for each costs more
// than decrypting it. Returns it with the cipher to pass to the next init:
// null once the context holds AES-256-CBC, so that only key and IV change.
std::pair<EVP_CIPHER_CTX*, const EVP_CIPHER*> ItemContext(bool AEncrypt) {
    thread_local TCipherContext contexts[2];
    TCipherContext& context = contexts[AEncrypt ? 1 : 0];
    if (!context)
        context = NewContext();
    const EVP_CIPHER* cipher = EVP_CIPHER_CTX_get0_cipher(context.get()) ? nullptr : Aes256Cbc();
    return {context.get(), cipher};
}

// Items up to this size are decrypted block by block in ECB mode, under a
// context kept for a much-used key (see DecryptSmall); longer ones through a
// CBC context keyed for the item, whose set-up their length hides.
constexpr qint64 kSmallItem = 16 * 1024;

const EVP_CIPHER* Aes256Ecb() {
    static const EVP_CIPHER* cipher = [] {
        EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
        return fetched ? static_cast<const EVP_CIPHER*>(fetched) : EVP_aes_256_ecb();
    }();
    return cipher;
}

// Decrypting contexts in ECB mode without padding, kept per key offset of the
// key block: an ECB context keeps no state between whole blocks, so one keyed
// context serves every item under that key. A key offset gets its own context
// only once it has served kKeepAfter items under the same key; until then one
// shared context is keyed anew for each item. A scan reads about one item per
// question, so most offsets serve it once or twice, and a kept context (about
// a kilobyte, with its allocation and keying) would cost more than it saves;
// a load reads many items per offset and soon keeps them all. Each slot
// remembers the key it counts uses of; an item under another key (another
// file's key block at the same offset) starts the count again.
constexpr qint64 kKeySlots = KeyBlockSize - kKeySize - kIvSize + 1;
constexpr unsigned kKeepAfter = 3;

bool KeyEcbContext(EVP_CIPHER_CTX* AContext, const unsigned char* AKey) {
    // The cipher goes in only while the context has none: then only the key
    // changes. Keying again may reset the padding flag, so it is set each time.
    const EVP_CIPHER* cipher = EVP_CIPHER_CTX_get0_cipher(AContext) ? nullptr : Aes256Ecb();
    return EVP_DecryptInit_ex(AContext, cipher, nullptr, AKey, nullptr) == 1 &&
           EVP_CIPHER_CTX_set_padding(AContext, 0) == 1;
}

class TEcbKeySlots {
public:
    EVP_CIPHER_CTX* Context(qint64 AOffset, const unsigned char* AKey) {
        if (AOffset < 0 || AOffset >= kKeySlots)
            return nullptr;
        TSlot& slot = FSlots[static_cast<size_t>(AOffset)];
        if (slot.Uses > 0 && std::memcmp(slot.Key, AKey, kKeySize) == 0) {
            if (slot.Keyed)
                return slot.Context.get();
            if (slot.Uses < kKeepAfter) {
                ++slot.Uses;
                return Shared(AKey);
            }
            if (!slot.Context)
                slot.Context = NewContext();
            if (!KeyEcbContext(slot.Context.get(), AKey)) {
                // A failed keying leaves the slot empty, never holding a stale key.
                slot.Context.reset();
                slot.Uses = 0;
                return nullptr;
            }
            slot.Keyed = true;
            return slot.Context.get();
        }
        // A key new to this offset; a context kept for an older key stays,
        // to be keyed again when the new key earns it.
        std::memcpy(slot.Key, AKey, kKeySize);
        slot.Uses = 1;
        slot.Keyed = false;
        return Shared(AKey);
    }

private:
    EVP_CIPHER_CTX* Shared(const unsigned char* AKey) {
        if (!FShared)
            FShared = NewContext();
        if (!KeyEcbContext(FShared.get(), AKey)) {
            FShared.reset();
            return nullptr;
        }
        return FShared.get();
    }

    struct TSlot {
        unsigned char Key[kKeySize];
        unsigned char Uses = 0;  // items read under Key, up to kKeepAfter
        bool Keyed = false;      // Context holds Key
        TCipherContext Context;
    };
    std::vector<TSlot> FSlots = std::vector<TSlot>(static_cast<size_t>(kKeySlots));
    TCipherContext FShared;
};

// AES-256-CBC with PKCS#7 padding undone by hand: ACount bytes of AIn (whole
// blocks) decrypted block by block into AOut, each XORed with the block of
// ciphertext before it (the IV for the first). Returns the plaintext length,
// or -1 when decryption fails or the padding is not PKCS#7, as EVP's CBC
// decryption would refuse it.
qint64 DecryptSmall(qint64 AOffset, const unsigned char* AMaterial, const unsigned char* AIn, unsigned char* AOut,
                    qint64 ACount) {
    thread_local TEcbKeySlots slots;
    EVP_CIPHER_CTX* context = slots.Context(AOffset, AMaterial);
    int length = 0;
    if (!context || EVP_DecryptUpdate(context, AOut, &length, AIn, static_cast<int>(ACount)) != 1 || length != ACount)
        return -1;
    // Eight bytes at a time: the loop over bytes does not vectorize, as
    // the compiler cannot rule out that AOut overlaps AIn.
    const auto xorBlock = [](unsigned char* ATarget, const unsigned char* AWith) {
        quint64 a[2], b[2];
        std::memcpy(a, ATarget, kAesBlock);
        std::memcpy(b, AWith, kAesBlock);
        a[0] ^= b[0];
        a[1] ^= b[1];
        std::memcpy(ATarget, a, kAesBlock);
    };
    xorBlock(AOut, AMaterial + kKeySize);
    for (qint64 i = kAesBlock; i < ACount; i += kAesBlock)
        xorBlock(AOut + i, AIn + i - kAesBlock);
    const unsigned pad = AOut[ACount - 1];
    if (pad == 0 || pad > kAesBlock)
        return -1;
    for (unsigned i = 1; i <= pad; ++i)
        if (AOut[ACount - i] != pad)
            return -1;
    return ACount - pad;
}

// Room for ACount bytes at ADest's position, which moves past them. Grows the
// buffer once, without clearing it: the caller fills every byte.
unsigned char* ReserveAtPosition(TMemoryStream& ADest, qint64 ACount) {
    const qint64 position = ADest.Position();
    QByteArray data = ADest.Bytes();
    ADest.SetBytes(QByteArray());  // leaves data the only owner: no copy on resize
    const qint64 oldSize = data.size();
    if (position + ACount > oldSize) {
        // Exactly the room asked for: a resize alone would round a large
        // item up towards the next power of two, and a loaded file keeps
        // every item it decrypts.
        if (data.capacity() < position + ACount)
            data.reserve(position + ACount);
        data.resize(position + ACount);
        if (position > oldSize)
            std::fill(data.begin() + oldSize, data.begin() + position, '\0');
    }
    ADest.SetBytes(std::move(data));
    ADest.SetPosition(position + ACount);
    return reinterpret_cast<unsigned char*>(ADest.Memory() + position);
}

const unsigned char* KeyMaterial(const TMemoryStream& AKeyBlock, qint64 AOffset) {
    if (AOffset < 0 || AOffset + kKeySize + kIvSize > AKeyBlock.Size())
        RaiseBadFormat();
    return reinterpret_cast<const unsigned char*>(AKeyBlock.Bytes().constData() + AOffset);
}

// Decrypts ACount ciphertext bytes of ASource into ADest at its position. A
// failure leaves ADest as it was and raises the incorrect-format error.
void Decrypt(TStream& ASource, TStream& ADest, qint64 AOffset, const unsigned char* AMaterial, qint64 ACount) {
    if (ACount < kAesBlock || ACount % kAesBlock != 0)
        RaiseBadFormat();
    scramble::CheckAvailable(ASource, ACount);
    const qint64 destStart = ADest.Position();
    const qint64 destSize = ADest.Size();
    auto* memoryDest = dynamic_cast<TMemoryStream*>(&ADest);

    // Offsets past those of a 1024-byte key block (a larger block than this
    // system writes) go the long way.
    if (memoryDest && ACount <= kSmallItem && AOffset < kKeySlots) {
        thread_local unsigned char piece[kSmallItem];
        const auto* in = reinterpret_cast<const unsigned char*>(ASource.ViewAt(ACount));
        if (in) {
            ASource.Seek(ACount, TSeekOrigin::soCurrent);
        } else {
            ASource.ReadBuffer(piece, ACount);
            in = piece;
        }
        unsigned char* out = ReserveAtPosition(*memoryDest, ACount);
        const qint64 produced = DecryptSmall(AOffset, AMaterial, in, out, ACount);
        if (produced < 0) {
            memoryDest->SetSize(destSize);
            memoryDest->SetPosition(destStart);
            RaiseBadFormat();
        }
        memoryDest->SetSize(std::max(destSize, destStart + produced));
        memoryDest->SetPosition(destStart + produced);
        return;
    }

    const auto [context, cipher] = ItemContext(false);
    if (EVP_DecryptInit_ex(context, cipher, nullptr, AMaterial, AMaterial + kKeySize) != 1)
        RaiseBadFormat();
    bool ok = true;
    qint64 produced = 0;

    if (memoryDest) {
        unsigned char* out = ReserveAtPosition(*memoryDest, ACount + kAesBlock);
        // Ciphertext the source shows in place (all of it from memory, a
        // piece from a buffered file) is decrypted there, without a copy.
        std::unique_ptr<unsigned char[]> piece;
        for (qint64 done = 0; ok && done < ACount;) {
            qint64 n = std::min(ACount - done, kOneShot);
            auto in = reinterpret_cast<const unsigned char*>(ASource.ViewAt(n));
            if (!in) {
                n = std::min(n, kPieceSize);
                in = reinterpret_cast<const unsigned char*>(ASource.ViewAt(n));
            }
            if (in) {
                ASource.Seek(n, TSeekOrigin::soCurrent);
            } else {
                if (!piece)
                    piece.reset(new unsigned char[static_cast<size_t>(kPieceSize)]);
                ASource.ReadBuffer(piece.get(), n);
                in = piece.get();
            }
            int outLength = 0;
            ok = EVP_DecryptUpdate(context, out + produced, &outLength, in, static_cast<int>(n)) == 1;
            produced += outLength;
            done += n;
        }
        int finalLength = 0;
        ok = ok && EVP_DecryptFinal_ex(context, out + produced, &finalLength) == 1;
        produced += finalLength;
        if (!ok) {
            memoryDest->SetSize(destSize);
            memoryDest->SetPosition(destStart);
            RaiseBadFormat();
        }
        memoryDest->SetSize(std::max(destSize, destStart + produced));
        memoryDest->SetPosition(destStart + produced);
        return;
    }

    // Any other destination gets the plaintext piece by piece.
    std::vector<unsigned char> in(static_cast<size_t>(std::min(ACount, kPieceSize)));
    std::vector<unsigned char> out(in.size() + kAesBlock);
    for (qint64 done = 0; done < ACount;) {
        const qint64 n = std::min(ACount - done, kPieceSize);
        ASource.ReadBuffer(in.data(), n);
        int outLength = 0;
        if (EVP_DecryptUpdate(context, out.data(), &outLength, in.data(), static_cast<int>(n)) != 1)
            RaiseBadFormat();
        ADest.WriteBuffer(out.data(), outLength);
        done += n;
    }
    int finalLength = 0;
    if (EVP_DecryptFinal_ex(context, out.data(), &finalLength) != 1)
        RaiseBadFormat();
    ADest.WriteBuffer(out.data(), finalLength);
}

// Encrypts all of ASource into ADest at its position; returns the ciphertext
// length.
qint64 Encrypt(TStream& ASource, TStream& ADest, const unsigned char* AMaterial) {
    const qint64 size = ASource.Size();
    const qint64 cipherLength = PaddedLength(size);
    const auto [context, cipher] = ItemContext(true);
    if (EVP_EncryptInit_ex(context, cipher, nullptr, AMaterial, AMaterial + kKeySize) != 1)
        RaiseKeyBlockError();

    ASource.SetPosition(0);
    const auto* source = reinterpret_cast<const unsigned char*>(ASource.ViewAt(size));
    auto* memoryDest = dynamic_cast<TMemoryStream*>(&ADest);
    std::vector<unsigned char> inPiece;
    std::vector<unsigned char> outPiece;
    unsigned char* out = memoryDest ? ReserveAtPosition(*memoryDest, cipherLength) : nullptr;
    qint64 produced = 0;
    for (qint64 done = 0; done < size;) {
        const qint64 n = std::min(size - done, source ? kOneShot : kPieceSize);
        const unsigned char* in = source ? source + done : nullptr;
        if (!source) {
            inPiece.resize(static_cast<size_t>(n));
            ASource.ReadBuffer(inPiece.data(), n);
            in = inPiece.data();
        }
        unsigned char* target = out ? out + produced : nullptr;
        if (!target) {
            outPiece.resize(static_cast<size_t>(n + kAesBlock));
            target = outPiece.data();
        }
        int outLength = 0;
        if (EVP_EncryptUpdate(context, target, &outLength, in, static_cast<int>(n)) != 1)
            RaiseKeyBlockError();
        if (!out)
            ADest.WriteBuffer(target, outLength);
        produced += outLength;
        done += n;
    }
    unsigned char tail[kAesBlock];
    int finalLength = 0;
    if (EVP_EncryptFinal_ex(context, out ? out + produced : tail, &finalLength) != 1)
        RaiseKeyBlockError();
    if (!out)
        ADest.WriteBuffer(tail, finalLength);
    if (source)
        ASource.Seek(size, TSeekOrigin::soCurrent);
    return produced + finalLength;
}

// Reads an encrypted item's prefix and flag byte. Returns L, or 0 after
// skipping an item too short for its form (it reads as empty).
qint32 ReadItemHead(TStream& ASource, qint32 AMinimum) {
    const qint32 length = ReadScrambledInt40(ASource);
    if (length <= 0)
        return 0;
    scramble::CheckAvailable(ASource, length);
    if (length < AMinimum) {
        ASource.Seek(length, TSeekOrigin::soCurrent);
        return 0;
    }
    SkipStreamByte(ASource);  // the flag byte means nothing to these readers
    return length;
}

void AppendStart(TMemoryStream& ADest) { ADest.Seek(0, TSeekOrigin::soEnd); }

QString AsUtf8Text(TMemoryStream& AStream) { return QString::fromUtf8(AStream.Bytes()); }

}  // namespace

TMemoryStream& CurrentKeyBlock() {
    static TMemoryStream keyBlock;
    return keyBlock;
}

TMemoryStream& FillerBlock() {
    static TMemoryStream filler = [] {
        QByteArray bytes(FillerBlockSize, Qt::Uninitialized);
        for (char& b : bytes)
            b = static_cast<char>(QRandomGenerator::global()->bounded(256));
        return TMemoryStream(bytes);
    }();
    return filler;
}

// ---- sizes ----

qint64 GetAesBlobSize(const TStream& ASource) { return PaddedLength(ASource.Size()) + 10; }
qint64 GetAesStringSize(const QString& AText) { return PaddedLength(AText.toUtf8().size()) + 10; }

// ---- prefixes and plain items ----

qint32 ReadScrambledInt40(TStream& ASource) {
    quint8 state;
    return scramble::ReadInt(kFixedPair, ASource, state);
}

qint32 WriteScrambledInt40(qint32 AValue, TStream& ADest) {
    scramble::WriteInt(kFixedPair, AValue, ADest);
    return AValue;
}

qint32 SkipItem40(TStream& ASource) { return scramble::SkipItem(kFixedPair, ASource); }

quint8 PeekItemFlag(TStream& ASource) {
    const qint64 position = ASource.Position();
    try {
        ReadScrambledInt40(ASource);
        const quint8 flag = ReadStreamByte(ASource);
        ASource.SetPosition(position);
        return flag;
    } catch (...) {
        ASource.SetPosition(position);
        throw;
    }
}

QString ReadScrambledString40(TStream& ASource) { return scramble::ReadString(kFixedPair, ASource); }

qint32 WriteScrambledString40(const QString& AText, TStream& ADest) {
    return scramble::WriteString(kFixedPair, AText, ADest);
}

qint32 ReadScrambledBlob40(TStream& ASource, TMemoryStream& ADest) {
    return scramble::ReadBlob(kFixedPair, ASource, ADest);
}

qint32 WriteScrambledBlob40(TStream& ASource, TStream& ADest) { return scramble::WriteBlob(kFixedPair, ASource, ADest); }

// ---- encrypted items ----

qint32 ReadKeyXorBlob40(TStream& ASource, TMemoryStream& ADest, const TMemoryStream& AKeyBlock) {
    const qint32 length = ReadItemHead(ASource, 2);
    if (length < 2)
        return 0;
    AppendStart(ADest);
    XorWithKeyStream(ADest, ASource, AKeyBlock, length - 1);
    ADest.SetPosition(0);
    return length - 1;
}

QString ReadKeyXorString40(TStream& ASource, const TMemoryStream& AKeyBlock) {
    TMemoryStream text;
    ReadKeyXorBlob40(ASource, text, AKeyBlock);
    return AsUtf8Text(text);
}

qint32 ReadAesBlob60(TStream& ASource, TMemoryStream& ADest, const TMemoryStream& AKeyBlock) {
    const qint32 length = ReadItemHead(ASource, 2);
    if (length < 2)
        return 0;
    AppendStart(ADest);
    DecryptExamItem(ASource, ADest, AKeyBlock, length - 1);
    ADest.SetPosition(0);
    return length - 1;
}

QString ReadAesString60(TStream& ASource, const TMemoryStream& AKeyBlock) {
    TMemoryStream text;
    ReadAesBlob60(ASource, text, AKeyBlock);
    return AsUtf8Text(text);
}

qint32 ReadAesBlob(TStream& ASource, TMemoryStream& ADest, const TMemoryStream& AKeyBlock) {
    const qint32 length = ReadItemHead(ASource, 6);
    if (length < 6)
        return 0;
    AppendStart(ADest);
    DecryptExamItemAt(ASource, ADest, AKeyBlock, length - 5);
    ADest.SetPosition(0);
    return length - 5;
}

QString ReadAesString(TStream& ASource, const TMemoryStream& AKeyBlock) {
    // Files hold a string or two per question: one buffer serves them all.
    thread_local TMemoryStream text;
    // Most of them are the same few texts (a kind's default titles) in
    // every question: a short text read lately shares its characters.
    struct TRecent {
        std::string Bytes;
        QString Text;
    };
    thread_local TRecent recent[4];
    thread_local unsigned next = 0;
    text.SetSize(0);
    ReadAesBlob(ASource, text, AKeyBlock);
    const QByteArray& bytes = text.Bytes();
    if (bytes.isEmpty() || bytes.size() > 256)
        return AsUtf8Text(text);
    for (const TRecent& entry : recent)
        if (entry.Bytes.size() == size_t(bytes.size()) &&
            std::memcmp(entry.Bytes.data(), bytes.constData(), entry.Bytes.size()) == 0)
            return entry.Text;
    TRecent& entry = recent[next++ % std::size(recent)];
    entry.Bytes.assign(bytes.constData(), size_t(bytes.size()));
    entry.Text = AsUtf8Text(text);
    return entry.Text;
}

qint64 ReadAesBlobInto(TStream& ASource, char* AOut, qint64 ARoom, const TMemoryStream& AKeyBlock) {
    const qint64 start = ASource.Position();
    const qint32 length = ReadItemHead(ASource, 6);
    if (length < 6)
        return 0;
    const qint64 count = length - 5;
    const qint32 offset = ReadStreamInteger(ASource);
    if (count > ARoom || count > kSmallItem || offset < 0 || offset >= kKeySlots) {
        ASource.SetPosition(start);
        return -1;
    }
    const unsigned char* material = KeyMaterial(AKeyBlock, offset);
    if (count < kAesBlock || count % kAesBlock != 0)
        RaiseBadFormat();
    scramble::CheckAvailable(ASource, count);
    thread_local unsigned char piece[kSmallItem];
    const auto* in = reinterpret_cast<const unsigned char*>(ASource.ViewAt(count));
    if (in) {
        ASource.Seek(count, TSeekOrigin::soCurrent);
    } else {
        ASource.ReadBuffer(piece, count);
        in = piece;
    }
    const qint64 produced = DecryptSmall(offset, material, in, reinterpret_cast<unsigned char*>(AOut), count);
    if (produced < 0)
        RaiseBadFormat();
    return produced;
}

qint32 ReadKeyXorBlob40(TStream& ASource, TMemoryStream& ADest) {
    return ReadKeyXorBlob40(ASource, ADest, CurrentKeyBlock());
}
QString ReadKeyXorString40(TStream& ASource) { return ReadKeyXorString40(ASource, CurrentKeyBlock()); }
qint32 ReadAesBlob60(TStream& ASource, TMemoryStream& ADest) { return ReadAesBlob60(ASource, ADest, CurrentKeyBlock()); }
QString ReadAesString60(TStream& ASource) { return ReadAesString60(ASource, CurrentKeyBlock()); }
qint32 ReadAesBlob(TStream& ASource, TMemoryStream& ADest) { return ReadAesBlob(ASource, ADest, CurrentKeyBlock()); }
QString ReadAesString(TStream& ASource) { return ReadAesString(ASource, CurrentKeyBlock()); }

qint32 WriteAesBlob(TStream& ASource, TStream& ADest) { return WriteAesBlob(ASource, ADest, CurrentKeyBlock()); }

qint32 WriteAesString(const QString& AText, TStream& ADest) { return WriteAesString(AText, ADest, CurrentKeyBlock()); }

namespace {

struct TAesItemHead {
    qint32 Length;
    const unsigned char* Material;  // the key and IV the content is encrypted with
};

// The head of an AES item for ASize bytes of content: its length, a random
// byte and the offset of its key in the key block, drawn here.
TAesItemHead WriteAesItemHead(qint64 ASize, TStream& ADest, const TMemoryStream& AKeyBlock) {
    if (AKeyBlock.Size() < kKeySize + kIvSize)
        RaiseKeyBlockError();
    const auto offset =
        static_cast<qint32>(QRandomGenerator::global()->bounded(static_cast<quint32>(AKeyBlock.Size() - 48)));
    const auto length = static_cast<qint32>(PaddedLength(ASize) + 5);
    WriteScrambledInt40(length, ADest);
    WriteStreamByte(static_cast<quint8>(QRandomGenerator::global()->bounded(128)), ADest);
    WriteStreamInteger(offset, ADest);
    return {length, KeyMaterial(AKeyBlock, offset)};
}

}  // namespace

qint32 WriteAesBlob(TStream& ASource, TStream& ADest, const TMemoryStream& AKeyBlock) {
    const TAesItemHead head = WriteAesItemHead(ASource.Size(), ADest, AKeyBlock);
    Encrypt(ASource, ADest, head.Material);
    return head.Length;
}

namespace {

// Counts what is written to it and keeps nothing.
class TMeasuringStream : public TStream {
public:
    qint64 Read(void* /*ABuffer*/, qint64 /*ACount*/) override { throw EReadError(QStringLiteral("Stream read error")); }
    qint64 Write(const void* /*ABuffer*/, qint64 ACount) override {
        FPosition += std::max<qint64>(ACount, 0);
        FSize = std::max(FSize, FPosition);
        return ACount;
    }
    qint64 Size() const override { return FSize; }
    void SetSize(qint64 ANewSize) override { FSize = ANewSize; }

private:
    qint64 FSize = 0;
};

// Encrypts what is written to it into ADest, piece by piece, under its own
// context (the content written may write other items meanwhile). Forward
// only: a seek elsewhere raises.
class TEncryptingStream : public TStream {
public:
    TEncryptingStream(TStream& ADest, const unsigned char* AMaterial) : FDest(ADest), FContext(NewContext()) {
        if (EVP_EncryptInit_ex(FContext.get(), Aes256Cbc(), nullptr, AMaterial, AMaterial + kKeySize) != 1)
            RaiseKeyBlockError();
    }
    qint64 Read(void* /*ABuffer*/, qint64 /*ACount*/) override { throw EReadError(QStringLiteral("Stream read error")); }
    qint64 Write(const void* ABuffer, qint64 ACount) override {
        const auto* in = static_cast<const unsigned char*>(ABuffer);
        for (qint64 done = 0; done < ACount;) {
            const qint64 n = std::min(ACount - done, kPieceSize);
            int length = 0;
            if (EVP_EncryptUpdate(FContext.get(), FOut, &length, in + done, static_cast<int>(n)) != 1)
                RaiseKeyBlockError();
            FDest.WriteBuffer(FOut, length);
            done += n;
        }
        FPosition += std::max<qint64>(ACount, 0);
        return ACount;
    }
    qint64 Seek(qint64 AOffset, TSeekOrigin AOrigin) override {
        const qint64 target = AOrigin == TSeekOrigin::soBeginning ? AOffset : FPosition + AOffset;
        if (target != FPosition)
            throw EWriteError(QStringLiteral("Stream write error"));
        return FPosition;
    }
    qint64 Size() const override { return FPosition; }
    void SetSize(qint64 ANewSize) override {
        if (ANewSize != FPosition)
            throw EWriteError(QStringLiteral("Stream write error"));
    }
    void Finish() {
        int length = 0;
        if (EVP_EncryptFinal_ex(FContext.get(), FOut, &length) != 1)
            RaiseKeyBlockError();
        FDest.WriteBuffer(FOut, length);
    }

private:
    TStream& FDest;
    TCipherContext FContext;
    unsigned char FOut[kPieceSize + kAesBlock];
};

}  // namespace

qint32 WriteAesBlobOf(const TAesContentWriter& AWrite, TStream& ADest, const TMemoryStream& AKeyBlock) {
    TMeasuringStream measure;
    AWrite(measure);
    const qint64 size = measure.Size();
    const TAesItemHead head = WriteAesItemHead(size, ADest, AKeyBlock);
    auto encrypting = std::make_unique<TEncryptingStream>(ADest, head.Material);
    AWrite(*encrypting);
    if (encrypting->Position() != size)
        throw EWriteError(QStringLiteral("Stream write error"));
    encrypting->Finish();
    return head.Length;
}

qint32 WriteAesBlobOf(const TAesContentWriter& AWrite, TStream& ADest) {
    return WriteAesBlobOf(AWrite, ADest, CurrentKeyBlock());
}

qint32 WriteAesString(const QString& AText, TStream& ADest, const TMemoryStream& AKeyBlock) {
    TMemoryStream text(AText.toUtf8());
    return WriteAesBlob(text, ADest, AKeyBlock);
}

void DecryptExamItem(TStream& ASource, TStream& ADest, const TMemoryStream& AKeyBlock, qint64 ACount) {
    Decrypt(ASource, ADest, 0, KeyMaterial(AKeyBlock, 0), ACount);
}

void DecryptExamItemAt(TStream& ASource, TStream& ADest, const TMemoryStream& AKeyBlock, qint64 ACount) {
    const qint32 offset = ReadStreamInteger(ASource);
    Decrypt(ASource, ADest, offset, KeyMaterial(AKeyBlock, offset), ACount);
}

void XorWithKeyStream(TStream& ADest, TStream& ASource, const TMemoryStream& AKeyBlock, qint64 ACount) {
    if (ACount <= 0)
        return;
    const qint64 keySize = AKeyBlock.Size();
    if (keySize <= 0)
        RaiseBadFormat();  // these versions always carry a key block
    scramble::CheckAvailable(ASource, ACount);
    const char* key = AKeyBlock.Bytes().constData();
    std::vector<char> piece(static_cast<size_t>(std::min(ACount, kPieceSize)));
    for (qint64 done = 0; done < ACount;) {
        const qint64 n = std::min(ACount - done, kPieceSize);
        ASource.ReadBuffer(piece.data(), n);
        for (qint64 i = 0; i < n; ++i)
            piece[i] = static_cast<char>(piece[i] ^ key[(done + i) % keySize]);
        ADest.WriteBuffer(piece.data(), n);
        done += n;
    }
}

// ---- key block ----

void MakeKeyBlock(TMemoryStream& AKeyBlock) {
    QByteArray bytes(KeyBlockSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), KeyBlockSize) != 1)
        RaiseKeyBlockError();
    AKeyBlock.SetBytes(bytes);
}

void EncryptKeyBlock(const TMemoryStream& AKeyBlock, TMemoryStream& ADest) {
    QFile file(QStringLiteral(":/EXAM_PUBLIC_KEY"));
    if (!file.open(QIODevice::ReadOnly))
        RaiseKeyBlockError();
    const QByteArray pem = file.readAll();

    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())),
                                                  &BIO_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificate(
        bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr, &X509_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        certificate ? X509_get_pubkey(certificate.get()) : nullptr, &EVP_PKEY_free);
    if (!key)
        RaiseKeyBlockError();
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new(key.get(), nullptr),
                                                                        &EVP_PKEY_CTX_free);
    if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1)
        RaiseKeyBlockError();

    const QByteArray& plain = AKeyBlock.Bytes();
    QByteArray copy;
    for (qsizetype start = 0; start < plain.size(); start += kRsaPieceSize) {
        const qsizetype n = std::min<qsizetype>(kRsaPieceSize, plain.size() - start);
        size_t outLength = 0;
        const auto* in = reinterpret_cast<const unsigned char*>(plain.constData() + start);
        if (EVP_PKEY_encrypt(context.get(), nullptr, &outLength, in, static_cast<size_t>(n)) != 1)
            RaiseKeyBlockError();
        QByteArray block(static_cast<qsizetype>(outLength), Qt::Uninitialized);
        if (EVP_PKEY_encrypt(context.get(), reinterpret_cast<unsigned char*>(block.data()), &outLength, in,
                             static_cast<size_t>(n)) != 1)
            RaiseKeyBlockError();
        block.truncate(static_cast<qsizetype>(outLength));
        copy.append(block);
    }
    ADest.SetBytes(copy);
}

void AssignMemoryStream(TMemoryStream& ADest, TMemoryStream& ASource) {
    ADest.SetBytes(ASource.Bytes());
    ASource.SetPosition(0);
}

void CopyMemoryStream(TMemoryStream& ASource, TMemoryStream& ADest) { AssignMemoryStream(ADest, ASource); }

}  // namespace zel
