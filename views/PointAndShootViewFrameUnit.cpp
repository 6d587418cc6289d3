/*
 * Point-and-shoot view: the shared select-and-point frame, finished by InitializeFrame and named
 * with its localized kind text.
 */
#include "views/PointAndShootViewFrameUnit.h"

#include "platform/Texts.h"

namespace zel {

TPointAndShootViewFrame::TPointAndShootViewFrame(QWidget* AOwner, TViewFrameBuild ABuild)
    : TSelectAndPointViewFrame(AOwner, ABuild) {
    InitializeFrame();
}

QString TPointAndShootViewFrame::KindName() const { return LocalizedText(QStringLiteral("POINT_AND_SHOT")); }

}  // namespace zel
