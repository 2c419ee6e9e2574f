#include "DroppedFiles.h"

#include <QByteArray>
#include <QMimeData>
#include <QUrl>

#include "QtText.h"
#include "Unicode.h"

namespace {

// The name's bytes from an address "file:[//host]/path", its percent-encoding undone.
QByteArray PathBytes(const QByteArray& address)
{
    QByteArray path = address.mid(address.indexOf(':') + 1);
    if (path.startsWith("//"))
        path = path.mid(path.indexOf('/', 2));
    const qsizetype end = path.indexOf('?') >= 0 ? path.indexOf('?') : path.indexOf('#');
    return QByteArray::fromPercentEncoding(end >= 0 ? path.left(end) : path);
}

} // namespace

QStringList DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (data == nullptr || !data->hasUrls())
        return files;
    // The addresses as the dragging program wrote them: QUrl reads the bytes of a name as
    // UTF-8, and those that are not would be lost.
    const QByteArray list = data->data(QStringLiteral("text/uri-list"));
    for (const QByteArray& line : list.split('\n')) {
        const QByteArray address = line.trimmed();
        if (address.isEmpty() || address.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(address);
        if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QStringLiteral("localhost")))
            continue;
        const QByteArray bytes = PathBytes(address);
        files << ToQString(
            ardelka::FileNameFromBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    }
    return files;
}

