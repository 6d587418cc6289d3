#pragma once

// Adding a lab from the web page a lab-authoring tool exported: the start
// parameter and the movie's file name are read from the page, and the movie
// is taken from the page's own folder. And the movie as a file again, for a
// player of it: written into a folder of this process's own.

#include <QByteArray>
#include <QString>

#include "model/ZELLab.h"
#include "model/ZELLabCollection.h"

namespace zel {

struct TLabPageFacts {
    // The decimal digits right before the first </INITEXTERNALDISPLAY> (any
    // case); empty when there are none.
    QString Param1;
    // The blanks, hyphens, digits, letters and underscores right before the
    // first ".swf" (any case), with ".swf" in small letters; empty when the
    // page names no movie.
    QString LabName;
};

// The page's text is taken in the single-byte code page of the old pages.
TLabPageFacts ParseLabPage(const QByteArray& APage);

// Reads the page and its movie into ALab (title = name). A page that names
// no movie, or whose movie is not beside it, raises EZELException with a
// message naming the movie; ALab is then left unchanged. A page or movie
// that cannot be read raises EFOpenError.
void ParseLabFromFile(TZELLab& ALab, const QString& AFileName);

// The movie written to a file of the lab's name in a private temporary
// folder (created once per process), each time it is asked for; the path.
// A stored name is reduced to the characters a parsed name may hold, so a
// name read from a file cannot point outside that folder.
QString LabFile(const TZELLab& ALab);
// The file name LabFile uses for a stored name.
QString SafeLabFileName(const QString& ALabName);

// A lab parsed from the page file, appended to the collection (which
// raises its content-changed event); nothing is added when parsing fails.
TZELLab* AddNewLab(TZELLabCollection& ACollection, const QString& AFileName);

}  // namespace zel
