#pragma once

// The designer's help: HTML topics installed with the program in the data
// folder, opened in the browser; the product's web page.

#include <QString>

class QWidget;

namespace zel {

extern const QString DesignerWebAddress;

// The file of a help topic ("html/..." below the data folder).
QString HelpTopicPath(const QString& ATopic);
// Opens the topic in the browser, or says the help is not installed.
void ShowHelpTopic(QWidget* AOwner, const QString& ATopic);

}  // namespace zel
