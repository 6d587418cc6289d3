#pragma once

// A web page as the clipboard or a drop brings it, put in the form Qt's
// reader shows as a browser does.

#include <QString>

namespace zel {

// Where the page's fragment mark stands inside a list, the list and the
// item the selection starts in open before the mark, so that the items keep
// their markers (the text before the mark, not selected, stays out). Text
// that follows a division and stands in no block of its own gets one, so
// that it starts a line as a browser shows it. The rest is left as it is.
QString PastedHtmlAsShown(const QString& AHtml);

}  // namespace zel
