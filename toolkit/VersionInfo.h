#pragma once
// The four numbers of an executable's fixed file version (major, minor,
// release, build). On Windows they come from the file's version resource; on
// other systems, where executables carry none, the program's own numbers are
// those its build was given, and any other file has none.
#include <QObject>
#include <QString>
#include <cstdint>

class TVersionInfo : public QObject {
    Q_OBJECT
public:
    // Reads the numbers at once.
    explicit TVersionInfo(QObject* owner);
    ~TVersionInfo() override;

    // Empty: the program's own executable, whose full path is filled in at the next read.
    QString FilePath;

    std::uint16_t MajorVersion() const { return major_; }
    std::uint16_t MinorVersion() const { return minor_; }
    std::uint16_t Release() const { return release_; }
    std::uint16_t Build() const { return build_; }

    // Reads the numbers once more; the owning window calls it when its settings
    // have been applied. The numbers are zero when the file has no version.
    void Loaded();

private:
    void ReadVersion();

    std::uint16_t major_ = 0;
    std::uint16_t minor_ = 0;
    std::uint16_t release_ = 0;
    std::uint16_t build_ = 0;
};
