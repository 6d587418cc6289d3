#pragma once

// A lab from the web page a lab-authoring tool exported: the start
// parameter and the movie's name are read from the page, the movie from the
// page's own folder. The name is made only of letters, digits, blanks,
// hyphens and underscores, so it can never leave that folder.

#include <QString>

#include <memory>

namespace zel {

class TZELLab;

// Raises EFOpenError when the page or the movie cannot be read.
std::unique_ptr<TZELLab> ParseLabFromFile(const QString& AFileName);

}  // namespace zel
