// Entry of the window tests: one application object, offscreen unless told otherwise.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Application.h"

int main(int argc, char** argv)
{
#ifdef _WIN32
    // Wine hands a program no QT_ variable of its own environment. Qt's offscreen platform
    // on Windows takes its fonts from a folder: the same fonts as the tests have natively.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        _putenv_s("QT_QPA_PLATFORM", "offscreen");
#ifdef ARDELKA_TEST_FONT_DIR
    if (std::getenv("QT_QPA_FONTDIR") == nullptr)
        _putenv_s("QT_QPA_FONTDIR", ARDELKA_TEST_FONT_DIR);
#endif
#else
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
    testing::InitGoogleTest(&argc, argv);
    TApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
