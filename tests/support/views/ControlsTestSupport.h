#pragma once

// Shared by every view test, with or without the model: the program's real
// English texts and answered message boxes.

#include "support/ZelTest.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <deque>
#include <utility>
#include <vector>

#include "services/base/MessageBoxes.h"

namespace zel::test {

// Every box a view test raises is recorded and answered with OK (or the
// next queued answer) instead of shown. Cleared before each test.
struct TViewBoxes {
    std::vector<TMessageBoxRequest> Requests;
    std::deque<int> Answers;
};
TViewBoxes& ViewBoxes();

// The leftmost and rightmost columns holding ink (a grey below
// AThreshold) in the rows from ATop up to ABottom (exclusive; the image's
// end when negative): where drawn text starts and ends. The right column is
// -1 when there is no ink.
std::pair<int, int> InkColumns(const QImage& AImage, int AThreshold = 100, int ATop = 0, int ABottom = -1);

// The English player and common packs as the texts of the lower layers,
// for the duration of a test.
class TEnglishPackTexts {
public:
    TEnglishPackTexts();
    ~TEnglishPackTexts();
    TEnglishPackTexts(const TEnglishPackTexts&) = delete;
    TEnglishPackTexts& operator=(const TEnglishPackTexts&) = delete;
};

// Receives what the desktop would open, once set as the handler of a URL
// scheme (QDesktopServices::setUrlHandler with the slot "Open").
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public Q_SLOTS:
    void Open(const QUrl& AUrl) { Opened << AUrl; }
};

// A text of the English packs, as the views see it.
QString English(const char* AKey);

}  // namespace zel::test
