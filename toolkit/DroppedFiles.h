#pragma once
// The files a drag carries (a file manager's drag), by the names the program opens them by.
#include <QStringList>

class QMimeData;

// The local files among the drag's addresses, in their order; empty when it carries none.
// A name's bytes that are not UTF-8 are kept as FileNameFromBytes keeps them, so that the
// very file dropped is the one opened.
QStringList DroppedFiles(const QMimeData* data);
