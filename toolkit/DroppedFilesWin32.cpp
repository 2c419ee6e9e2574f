#include "DroppedFiles.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

// A Windows name is UTF-16, which the addresses carry whole. Qt gives a local file with
// "/": it comes in with the system's backslash, as the file dialogs give their names.
QStringList DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (data == nullptr || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files << QDir::toNativeSeparators(url.toLocalFile());
    }
    return files;
}
