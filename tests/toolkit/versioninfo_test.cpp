// The version reader: the program's own numbers, zeros for a file without any.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QPointer>

#include "VersionInfo.h"

namespace {

TEST(VersionInfo, TheProgramsOwnFileHasTheNumbersOfItsBuild)
{
    QObject owner;
    TVersionInfo info(&owner);
    EXPECT_EQ(QDir::fromNativeSeparators(info.FilePath), QCoreApplication::applicationFilePath())
        << "filled in for the own executable";
    EXPECT_EQ(info.MajorVersion(), PROJECT_VERSION_MAJOR);
    EXPECT_EQ(info.MinorVersion(), PROJECT_VERSION_MINOR);
    EXPECT_EQ(info.Release(), PROJECT_VERSION_PATCH);
    EXPECT_EQ(info.Build(), PROJECT_VERSION_TWEAK);
    // The numbers are already right before Loaded; calling it must leave them unchanged.
    info.Loaded();
    EXPECT_EQ(info.Build(), PROJECT_VERSION_TWEAK);
}

TEST(VersionInfo, AFileWithoutVersionGivesZeros)
{
    QObject owner;
    TVersionInfo info(&owner);
    // The constructor had filled in the program's own path, so Loaded must read the new one and
    // leave no earlier numbers behind.
    info.FilePath = QStringLiteral("/no/such/file.exe");
    info.Loaded();
    EXPECT_EQ(info.MajorVersion(), 0);
    EXPECT_EQ(info.MinorVersion(), 0);
    EXPECT_EQ(info.Release(), 0);
    EXPECT_EQ(info.Build(), 0);
}

TEST(VersionInfo, IsOwnedByItsWindow)
{
    // On the heap, so that the test can destroy the owner while it still watches the child.
    auto* owner = new QObject;
    // QPointer turns null when its object is destroyed, so the check never touches freed memory.
    QPointer<TVersionInfo> info = new TVersionInfo(owner);
    delete owner;
    EXPECT_TRUE(info.isNull());
}

} // namespace
