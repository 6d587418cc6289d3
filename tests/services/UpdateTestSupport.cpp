#include "UpdateTestSupport.h"

#include "services/base/LocalizationStore.h"
#include "services/ProgramLocalizationStores.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace zel::test {

TTestSigningKey::TTestSigningKey() {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY* key = nullptr;
    if (context && EVP_PKEY_keygen_init(context) == 1)
        EVP_PKEY_keygen(context, &key);
    EVP_PKEY_CTX_free(context);
    FKey = key;
}

TTestSigningKey::~TTestSigningKey() { EVP_PKEY_free(static_cast<EVP_PKEY*>(FKey)); }

QByteArray TTestSigningKey::PublicKeyPem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, static_cast<EVP_PKEY*>(FKey));
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(size));
    BIO_free(bio);
    return pem;
}

QByteArray TTestSigningKey::Sign(const QByteArray& AData) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    QByteArray signature(64, '\0');
    size_t size = size_t(signature.size());
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(FKey));
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                   reinterpret_cast<const unsigned char*>(AData.constData()), size_t(AData.size()));
    EVP_MD_CTX_free(context);
    signature.resize(qsizetype(size));
    return signature.toBase64() + "\n";
}

TEnglishTexts::TEnglishTexts() : FStore(std::make_unique<TDesignerLocalizationStore>(nullptr)) {
    FStore->SetSaveSettingsOnDestroy(false);
    FStore->SetCurrentLanguage(QStringLiteral("English"));
    SetGlobalLocalizationStore(FStore.get());
}

TEnglishTexts::~TEnglishTexts() { SetGlobalLocalizationStore(nullptr); }

void PublishDescription(TTestHttpServer& AServer, const TTestSigningKey& AKey, const QByteArray& ADescription) {
    AServer.PutFile(QStringLiteral("update/update.xml"), ADescription);
    AServer.PutFile(QStringLiteral("update/update.xml.sig"), AKey.Sign(ADescription));
}

TModalScript& TModalScript::Then(std::function<bool()> ACondition, std::function<void()> AAction) {
    FSteps.push_back({std::move(ACondition), std::move(AAction)});
    return *this;
}

void TModalScript::Start(int ATimeLimitMs) {
    auto* timer = new QTimer(QCoreApplication::instance());
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    std::weak_ptr<bool> alive = FAlive;
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, clock, alive, ATimeLimitMs] {
        if (alive.expired() || Finished() || FFailed) {
            timer->deleteLater();
            return;
        }
        if (FSteps[FNext].Condition()) {
            const size_t step = FNext++;
            clock->restart();
            FSteps[step].Action();
            return;
        }
        if (clock->elapsed() > ATimeLimitMs) {
            FFailed = true;
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        }
    });
    timer->start(10);
}

}  // namespace zel::test
